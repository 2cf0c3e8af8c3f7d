// SPDX-License-Identifier: GPL-3.0-or-later
// Sound tracks and subtitles through quillmar-cli convert: which tone comes out, how many tracks,
// what the subtitles become in each container, burned subtitles in the pictures, a subtitle file
// beside the source (in Latin-1), and the errors that fail one job while the batch goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/BatchJournal.h"
#include "app/GlobalUnit.h"
#include "app/TrackChoice.h"
#include "support/CliConvert.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using namespace testmedia;

namespace {

constexpr int kMp4 = 2500;
constexpr int kMkv = 2501;
constexpr int kFlac = 2507;

// 3 s of a blue picture with one sound track, no subtitles.
std::string PlainSource() {
    return GeneratedOnce("plainblue.mkv",
                         "-f lavfi -i color=c=blue:s=320x240:r=25:d=3 -f lavfi -i sine=frequency=440:duration=3 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// One entry per stream of the kind ("a", "s"): "codec,language".
std::vector<std::string> Streams(const std::string& file, const char* kind) {
    std::string text;
    Run("ffprobe -v error -select_streams " + std::string(kind) +
            " -show_entries stream=codec_name:stream_tags=language -of csv=p=0 " + Quote(file),
        &text);
    return Lines(text);
}

// The frequency of the file's sound stream `n`, from its zero crossings.
double ToneOf(const std::string& file, int n) {
    std::string pcm;
    Run("ffmpeg -v error -i " + Quote(file) + " -map 0:a:" + std::to_string(n) + " -ac 1 -ar 44100 -f s16le -", &pcm);
    const size_t samples = pcm.size() / 2;
    if (samples < 44100) return -1;
    int crossings = 0;
    int16_t previous = 0;
    for (size_t i = 4410; i < samples - 4410; ++i) {
        int16_t s;
        std::memcpy(&s, pcm.data() + 2 * i, 2);
        if ((previous < 0) != (s < 0)) ++crossings;
        previous = s;
    }
    return crossings / 2.0 / ((samples - 8820) / 44100.0);
}

// Bright pixels in the lower half and in the upper half of the picture at `seconds`.
struct TBright {
    int lower = -1, upper = -1;
};
TBright BrightAt(const std::string& file, double seconds) {
    std::string gray;
    Run("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quote(file) +
            " -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt gray -",
        &gray);
    TBright b;
    if (gray.size() != 320u * 240u) return b;
    b.lower = b.upper = 0;
    for (size_t i = 0; i < gray.size(); ++i)
        if (static_cast<unsigned char>(gray[i]) > 150) ++(i < gray.size() / 2 ? b.upper : b.lower);
    return b;
}

std::string SubtitleText(const std::string& file, int n) {
    std::string text;
    Run("ffmpeg -v error -i " + Quote(file) + " -map 0:s:" + std::to_string(n) + " -f srt -", &text);
    return text;
}

}  // namespace

TEST(TrackChoiceText, LanguagesAndSpecs) {
    EXPECT_EQ(CanonicalLanguage("de"), "deu");
    EXPECT_EQ(CanonicalLanguage("GER"), "deu");
    EXPECT_EQ(CanonicalLanguage("fre"), "fra");
    EXPECT_EQ(CanonicalLanguage("xyz"), "xyz");
    EXPECT_EQ(StoredLanguage("de"), "ger");
    EXPECT_EQ(StoredLanguage("eng"), "eng");
    struct {
        const char* spec;
        bool audio, subtitles;
    } const cases[] = {{"all", true, false},   {"1", true, false},       {"deu", true, false},
                       {"de", true, false},    {"german", false, false}, {"", false, false},
                       {"none", false, true},  {"keep", false, true},    {"burn", false, true},
                       {"burn:3", false, true}, {"burn:en", false, true}, {"burn:", false, false},
                       {"keep:1", false, false}, {"burn:english", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ValidAudioSpec(c.spec), c.audio) << c.spec;
        EXPECT_EQ(ValidSubtitleSpec(c.spec), c.subtitles) << c.spec;
    }
    EXPECT_EQ(LanguageOfSubtitleName("/x/film.de.srt"), "deu");
    EXPECT_EQ(LanguageOfSubtitleName("/x/film.srt"), "");
    EXPECT_EQ(LanguageOfSubtitleName("/x/my.film.srt"), "");
    EXPECT_TRUE(IsUtf8("Gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_FALSE(IsUtf8("Gr\xfc\xdf" "e"));
    EXPECT_FALSE(IsUtf8("cut \xc3"));
}

TEST(TrackChoiceText, SubtitleFileBesideThePlainNameFirst) {
    const std::string dir = TempDir();
    WriteFile(dir + "/film.mkv", "x");
    EXPECT_FALSE(SubtitleFileBeside(dir + "/film.mkv").has_value());
    WriteFile(dir + "/film.fr.srt", "x");
    WriteFile(dir + "/film2.srt", "x");
    WriteFile(dir + "/film.commentary.srt", "x");
    auto found = SubtitleFileBeside(dir + "/film.mkv");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Path, dir + "/film.fr.srt");
    EXPECT_EQ(found->Language, "fra");
    WriteFile(dir + "/film.ass", "x");
    found = SubtitleFileBeside(dir + "/film.mkv");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Path, dir + "/film.ass");
}

TEST(TrackChoiceJournal, ChoiceSurvivesTheJournal) {
    TJournalBatch batch;
    TJournalJob& job = batch.Jobs.emplace_back();
    job.Source = "/a/film.mkv";
    job.Destination = "/b/film.mp4";
    job.Record.AudioTracks = "deu,2";
    job.Record.Subtitles = "burn:eng";
    job.Record.SubtitleFile = "/a/film.de.srt";
    std::string problem;
    const auto back = ParseJournal(SerializeJournal(batch), problem);
    ASSERT_TRUE(back.has_value()) << problem;
    EXPECT_EQ(back->Jobs.at(0).Record.AudioTracks, "deu,2");
    EXPECT_EQ(back->Jobs.at(0).Record.Subtitles, "burn:eng");
    EXPECT_EQ(back->Jobs.at(0).Record.SubtitleFile, "/a/film.de.srt");
}

TEST(TrackConvert, DefaultSoundIsTheTrackTheSourceMarks) {
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4);
    ASSERT_EQ(c.exitCode, 0) << c.log;
    ASSERT_EQ(Streams(c.output, "a").size(), 1u) << c.log;
    EXPECT_NEAR(ToneOf(c.output, 0), 1000, 30);
}

TEST(TrackConvert, SoundByLanguageOrNumber) {
    struct {
        const char* args;
        double tone;
    } const cases[] = {{"--audio deu", 1000}, {"--audio en", 440}, {"--audio 1", 440}};
    for (const auto& k : cases) {
        const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4, {}, k.args);
        ASSERT_EQ(c.exitCode, 0) << k.args << c.log;
        ASSERT_EQ(Streams(c.output, "a").size(), 1u) << k.args;
        EXPECT_NEAR(ToneOf(c.output, 0), k.tone, 30) << k.args;
    }
}

TEST(TrackConvert, AllSoundTracksToMatroska) {
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMkv, {}, "--audio all");
    ASSERT_EQ(c.exitCode, 0) << c.log;
    const auto sound = Streams(c.output, "a");
    ASSERT_EQ(sound.size(), 2u) << c.log;
    EXPECT_NE(sound[0].find("eng"), std::string::npos);
    EXPECT_NE(sound[1].find("ger"), std::string::npos);
    EXPECT_NEAR(ToneOf(c.output, 0), 440, 30);
    EXPECT_NEAR(ToneOf(c.output, 1), 1000, 30);
    // Matroska takes the text subtitles as they are.
    const auto subtitles = Streams(c.output, "s");
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0].substr(0, subtitles[0].find(',')), "subrip");
    EXPECT_EQ(subtitles[1].substr(0, subtitles[1].find(',')), "ass");
}

TEST(TrackConvert, KeepGivesMovTextInMp4AndTheTextSurvives) {
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4, {}, "--subtitles keep");
    ASSERT_EQ(c.exitCode, 0) << c.log;
    const auto subtitles = Streams(c.output, "s");
    ASSERT_EQ(subtitles.size(), 2u) << c.log;
    EXPECT_EQ(subtitles[0], "mov_text,eng");
    EXPECT_EQ(subtitles[1], "mov_text,fre");
    EXPECT_NE(SubtitleText(c.output, 0).find("Hello there"), std::string::npos);
    EXPECT_NE(SubtitleText(c.output, 1).find("Bonjour"), std::string::npos);
    // At its time (MP4 puts the sound's priming, some 23 ms, before every track without an edit list).
    EXPECT_NE(SubtitleText(c.output, 0).find("00:00:01,0"), std::string::npos) << SubtitleText(c.output, 0);
    EXPECT_NE(SubtitleText(c.output, 0).find("--> 00:00:02,0"), std::string::npos);
}

TEST(TrackConvert, NoneDropsSubtitles) {
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMkv, {}, "--subtitles none");
    ASSERT_EQ(c.exitCode, 0) << c.log;
    EXPECT_TRUE(Streams(c.output, "s").empty());
}

TEST(TrackConvert, BurnChangesPicturesOnlyWhereAndWhenTheSubtitleShows) {
    for (const char* args : {"--subtitles burn:eng", "--subtitles burn:fr"}) {
        const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4, {}, args);
        ASSERT_EQ(c.exitCode, 0) << args << c.log;
        EXPECT_TRUE(Streams(c.output, "s").empty()) << args;
        const TBright before = BrightAt(c.output, 0.5), during = BrightAt(c.output, 1.5), after = BrightAt(c.output, 2.5);
        EXPECT_EQ(before.lower, 0) << args;
        EXPECT_GT(during.lower, 100) << args;
        EXPECT_EQ(during.upper, 0) << args;
        EXPECT_EQ(after.lower, 0) << args;
    }
}

TEST(TrackConvert, BurnAfterTrimKeepsTheSubtitleAtItsSourceTime) {
    // From 0.5 s: the line shows 0.5 s to 1.5 s into the output.
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4, {}, "--trim-start 0.5 --subtitles burn:eng");
    ASSERT_EQ(c.exitCode, 0) << c.log;
    EXPECT_EQ(BrightAt(c.output, 0.2).lower, 0);
    EXPECT_GT(BrightAt(c.output, 1.0).lower, 100);
    EXPECT_EQ(BrightAt(c.output, 1.8).lower, 0);
}

TEST(TrackConvert, Latin1SubtitleFileBesideTheSourceIsFoundAndReadRight) {
    // A folder whose name needs quoting in a filter description.
    const std::string dir = TempDir() + "/it's, [a] film";
    fs::create_directories(dir);
    const std::string source = dir + "/film.mkv";
    fs::copy_file(PlainSource(), source);
    WriteFile(dir + "/film.de.srt", "1\n00:00:01,000 --> 00:00:02,000\nGr\xfc\xdf" "e aus K\xf6ln\n\n");

    const TCliConverted kept = ConvertWithShippedSettings(source, kMkv);
    ASSERT_EQ(kept.exitCode, 0) << kept.log;
    const auto subtitles = Streams(kept.output, "s");
    ASSERT_EQ(subtitles.size(), 1u) << kept.log;
    EXPECT_NE(subtitles[0].find("ger"), std::string::npos) << subtitles[0];
    EXPECT_NE(SubtitleText(kept.output, 0).find("Gr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln"), std::string::npos)
        << SubtitleText(kept.output, 0);

    const TCliConverted burned = ConvertWithShippedSettings(source, kMp4, {}, "--subtitles burn");
    ASSERT_EQ(burned.exitCode, 0) << burned.log;
    EXPECT_EQ(BrightAt(burned.output, 0.5).lower, 0);
    EXPECT_GT(BrightAt(burned.output, 1.5).lower, 100);
}

TEST(TrackConvert, AnUnreadableSubtitleFileBesideIsLeftOutUnlessAskedFor) {
    const std::string dir = TempDir();
    const std::string source = dir + "/film.mkv";
    fs::copy_file(PlainSource(), source);
    WriteFile(dir + "/film.srt", std::string("\x00\x01garbage\xff\xfe", 11));
    const TCliConverted plain = ConvertWithShippedSettings(source, kMkv);
    ASSERT_EQ(plain.exitCode, 0) << plain.log;
    EXPECT_TRUE(Streams(plain.output, "s").empty());
    EXPECT_NE(plain.log.find("The subtitle file \"" + dir + "/film.srt\" cannot be used"), std::string::npos) << plain.log;
    const TCliConverted asked = ConvertWithShippedSettings(source, kMkv, {}, "--subtitles keep");
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.log.find("it holds no subtitles the program can read"), std::string::npos) << asked.log;
}

TEST(TrackConvert, ChoicesThatCannotBeMetFailTheirJobAlone) {
    struct {
        const char* args;
        int code;
        const char* message;
    } const cases[] = {
        {"--audio ita", kMp4, "has no sound track in the language \"ita\" (sound tracks: 1 (eng), 2 (ger))"},
        {"--audio 3", kMp4, "stream 3 is not a sound track"},
        {"--subtitles burn:spa", kMp4, "has no subtitles in the language \"spa\""},
        {"--subtitles burn", kFlac, "subtitles cannot be burned in: the output has no pictures"},
        {"--subtitle-file /nonexistent/x.srt --subtitles burn", kMp4,
         "The subtitle file \"/nonexistent/x.srt\" cannot be used: it cannot be read"},
    };
    for (const auto& k : cases) {
        const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), k.code, {}, k.args);
        EXPECT_EQ(c.exitCode, 1) << k.args;
        EXPECT_NE(c.log.find("failed: " + MultiTrackSource() + ": "), std::string::npos) << k.args << c.log;
        EXPECT_NE(c.log.find(k.message), std::string::npos) << k.args << c.log;
    }
}

TEST(TrackConvert, TheBatchGoesOnPastAFileWithoutTheTrack) {
    const std::string dir = TempDir();
    const std::string settings = dir + "/settings.ini";
    fs::copy_file(ShippedSettingsFile(fs::path(CliPath()).parent_path().string()), settings);
    std::string log;
    const int rc = testmedia::Run(Quote(CliPath()) + " convert --format 2500 --settings " + Quote(settings) + " --output-dir " +
                           Quote(dir + "/out") + " --subtitles burn " + Quote(PlainSource()) + " " + Quote(MultiTrackSource()),
                       &log, true);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(log.find("failed: " + PlainSource() + ": \"" + PlainSource() + "\" has no subtitles to burn in."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("done: " + MultiTrackSource()), std::string::npos) << log;
}

TEST(TrackConvert, AContainerWithoutSubtitlesSaysSo) {
    // AVI holds no subtitles: asked to keep them, the job fails saying so; by default the output
    // goes without them and the run says what it left out.
    const int kAvi = 803;
    const TCliConverted asked = ConvertWithShippedSettings(MultiTrackSource(), kAvi, {}, "--subtitles keep");
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.log.find("the output format holds no subtitles; choose burn or none"), std::string::npos) << asked.log;
    const TCliConverted plain = ConvertWithShippedSettings(MultiTrackSource(), kAvi);
    ASSERT_EQ(plain.exitCode, 0) << plain.log;
    EXPECT_NE(plain.log.find("the output format holds no subtitles"), std::string::npos) << plain.log;
}
