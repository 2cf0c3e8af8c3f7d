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
#include "support/BitmapSubtitles.h"
#include "support/CliConvert.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using namespace testmedia;

namespace {

// These are output format codes for the CLI's --format option. The batch tests below pass 2500
// directly, which is the same code as kMp4.
constexpr int kMp4 = 2500;
constexpr int kMkv = 2501;
constexpr int kFlac = 2507;

// 3 s of a blue picture with one sound track, no subtitles.
std::string PlainSource() {
    // This source has no subtitle stream at all. TheBatchGoesOnPastAFileWithoutTheTrack relies on
    // that to make a burn request fail.
    return GeneratedOnce("plainblue.mkv",
                         "-f lavfi -i color=c=blue:s=320x240:r=25:d=3 -f lavfi -i sine=frequency=440:duration=3 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

// Empty lines are dropped, so the trailing newline of ffprobe's output adds no entry, and empty
// output gives an empty vector.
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
    // The stream is decoded to mono signed 16-bit little-endian samples at 44100 Hz, two bytes per
    // sample.
    Run("ffmpeg -v error -i " + Quote(file) + " -map 0:a:" + std::to_string(n) + " -ac 1 -ar 44100 -f s16le -", &pcm);
    const size_t samples = pcm.size() / 2;
    // Anything under one second of sound returns -1. This also keeps samples - 4410 below from
    // wrapping.
    if (samples < 44100) return -1;
    int crossings = 0;
    int16_t previous = 0;
    // The first and last 4410 samples (0.1 s each) are skipped, leaving out the edges of the
    // stream.
    for (size_t i = 4410; i < samples - 4410; ++i) {
        int16_t s;
        std::memcpy(&s, pcm.data() + 2 * i, 2);
        if ((previous < 0) != (s < 0)) ++crossings;
        previous = s;
    }
    // Each cycle crosses zero twice. For 3 s at 440 Hz there are 132300 samples; the 123480-sample
    // window is 2.8 s and holds about 2464 crossings, and 2464 / 2 / 2.8 = 440.
    return crossings / 2.0 / ((samples - 8820) / 44100.0);
}

// Bright pixels in the lower half and in the upper half of the picture at `seconds`.
struct TBright {
    // Both counts stay at -1 when the picture could not be read, which no real count can equal.
    int lower = -1, upper = -1;
};
TBright BrightAt(const std::string& file, double seconds) {
    std::string gray;
    Run("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quote(file) +
            " -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt gray -",
        &gray);
    TBright b;
    // Anything other than 320*240 bytes means the frame was not decoded, and both counts stay at
    // -1.
    if (gray.size() != 320u * 240u) return b;
    b.lower = b.upper = 0;
    for (size_t i = 0; i < gray.size(); ++i)
        if (static_cast<unsigned char>(gray[i]) > 150) ++(i < gray.size() / 2 ? b.upper : b.lower);
    return b;
}

// The picture at `seconds` in grey, scaled to 320x240 (empty when it cannot be read).
std::string GreyAt(const std::string& file, double seconds) {
    std::string grey;
    Run("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quote(file) +
            " -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt gray -",
        &grey);
    return grey.size() == 320u * 240u ? grey : std::string();
}
// There is no bounds check: grey must be a full 320x240 picture, with 0 <= x < 320 and 0 <= y <
// 240.
int GreyPixel(const std::string& grey, int x, int y) { return static_cast<unsigned char>(grey[y * 320 + x]); }

// Red, green and blue of one pixel of the picture at `seconds` (320x240).
std::vector<int> RgbAt(const std::string& file, double seconds, int x, int y) {
    std::string rgb;
    Run("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quote(file) +
            " -frames:v 1 -vf scale=320:240 -f rawvideo -pix_fmt rgb24 -",
        &rgb);
    if (rgb.size() != 320u * 240u * 3u) return {};
    // Each pixel takes three bytes in red, green, blue order, row after row of 320 pixels.
    const size_t at = (static_cast<size_t>(y) * 320 + x) * 3;
    return {static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
            static_cast<unsigned char>(rgb[at + 2])};
}

// A one-colour BMP picture for a watermark.
std::string ColourPicture(const std::string& colour, int width, int height) {
    // The file name carries the colour and the size, so pictures of different colours or sizes get
    // their own files.
    const std::string path = TempDir() + "/" + colour + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
    // A failed ffmpeg run is recorded as a test failure, but the path is still returned, and the
    // option that uses it then fails the convert.
    EXPECT_EQ(Run("ffmpeg -nostdin -v error -y -f lavfi -i color=c=" + colour + ":s=" + std::to_string(width) + "x" +
                  std::to_string(height) + " -frames:v 1 -pix_fmt bgr24 " + Quote(path)),
              0);
    return path;
}

std::string SubtitleText(const std::string& file, int n) {
    std::string text;
    // Subtitle stream n is written out as SRT, whose HH:MM:SS,mmm times the keep test searches
    // for.
    Run("ffmpeg -v error -i " + Quote(file) + " -map 0:s:" + std::to_string(n) + " -f srt -", &text);
    return text;
}

}  // namespace

TEST(TrackChoiceText, LanguagesAndSpecs) {
    // Two-letter codes and other three-letter forms are mapped to one three-letter form. A code
    // that is not recognised, such as "xyz", is returned unchanged.
    EXPECT_EQ(CanonicalLanguage("de"), "deu");
    EXPECT_EQ(CanonicalLanguage("GER"), "deu");
    EXPECT_EQ(CanonicalLanguage("fre"), "fra");
    EXPECT_EQ(CanonicalLanguage("xyz"), "xyz");
    // The stored form differs from the canonical one for German ("ger" against "deu"), which is
    // what ffprobe reports in the Matroska test below.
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
    // The language comes only from a recognised code just before the extension. "my.film.srt"
    // gives nothing, because "film" is no language code.
    EXPECT_EQ(LanguageOfSubtitleName("/x/film.de.srt"), "deu");
    EXPECT_EQ(LanguageOfSubtitleName("/x/film.srt"), "");
    EXPECT_EQ(LanguageOfSubtitleName("/x/my.film.srt"), "");
    // The first string holds valid two-byte sequences, the second holds the same letters as single
    // Latin-1 bytes, and the third ends halfway through a sequence.
    EXPECT_TRUE(IsUtf8("Gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_FALSE(IsUtf8("Gr\xfc\xdf" "e"));
    EXPECT_FALSE(IsUtf8("cut \xc3"));
}

TEST(TrackChoiceText, SubtitleFileBesideThePlainNameFirst) {
    const std::string dir = TempDir();
    WriteFile(dir + "/film.mkv", "x");
    // The video file alone beside itself does not count as a subtitle file.
    EXPECT_FALSE(SubtitleFileBeside(dir + "/film.mkv").has_value());
    WriteFile(dir + "/film.fr.srt", "x");
    WriteFile(dir + "/film2.srt", "x");
    WriteFile(dir + "/film.commentary.srt", "x");
    // "film2.srt" has a different stem and "commentary" is no language code, so only "film.fr.srt"
    // matches.
    auto found = SubtitleFileBeside(dir + "/film.mkv");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Path, dir + "/film.fr.srt");
    EXPECT_EQ(found->Language, "fra");
    WriteFile(dir + "/film.ass", "x");
    // A subtitle file named exactly after the source is chosen ahead of one carrying a language
    // code.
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
    // When parsing fails, problem holds the reason and is printed with the failed assertion.
    const auto back = ParseJournal(SerializeJournal(batch), problem);
    ASSERT_TRUE(back.has_value()) << problem;
    EXPECT_EQ(back->Jobs.at(0).Record.AudioTracks, "deu,2");
    EXPECT_EQ(back->Jobs.at(0).Record.Subtitles, "burn:eng");
    EXPECT_EQ(back->Jobs.at(0).Record.SubtitleFile, "/a/film.de.srt");
}

TEST(TrackConvert, DefaultSoundIsTheTrackTheSourceMarks) {
    const TCliConverted c = ConvertWithShippedSettings(MultiTrackSource(), kMp4);
    ASSERT_EQ(c.exitCode, 0) << c.log;
    // By default exactly one sound track is kept, and its 1000 Hz tone is that of the source's
    // second track, which is the German one according to the Matroska test.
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
    // The two tracks keep the source's order: English at 440 Hz first, then German at 1000 Hz.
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
    // MP4 turns both text subtitles into mov_text, and the French track is tagged "fre".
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
        // On the blue picture only the burned line is bright. It is probed before, inside and
        // after its one-to-two-second span, and must stay in the lower half while it shows.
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

TEST(TrackConvert, BitmapBurnChangesPicturesOnlyWhereAndWhenTheSubtitleShows) {
    // The DVD subtitle's canvas is 720x576: the bar lands on the 320x240 picture scaled.
    const TCliConverted burned = ConvertWithShippedSettings(BitmapSubtitleSource(), kMp4, {}, "--subtitles burn");
    ASSERT_EQ(burned.exitCode, 0) << burned.log;
    EXPECT_TRUE(Streams(burned.output, "s").empty());
    // The same conversion without subtitles is the reference for every pixel outside the bar.
    const TCliConverted plain = ConvertWithShippedSettings(BitmapSubtitleSource(), kMp4, {}, "--subtitles none");
    ASSERT_EQ(plain.exitCode, 0) << plain.log;
    const TSubtitleBox box = BitmapSubtitleBox();
    constexpr int kEdge = 3;  // coding blurs the bar's edges a little
    for (const double seconds : {0.5, 1.2, 1.8, 2.5}) {
        const bool shows = seconds > 1 && seconds < 2;
        const std::string b = GreyAt(burned.output, seconds), p = GreyAt(plain.output, seconds);
        ASSERT_FALSE(b.empty() || p.empty()) << seconds;
        int inside = 0, insideCount = 0, changedOutside = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // "in" is the box shrunk by kEdge and "near" is the box grown by kEdge. Pixels in
                // the band between the two are not checked at all.
                const bool in = x >= box.x0 + kEdge && x < box.x1 - kEdge && y >= box.y0 + kEdge && y < box.y1 - kEdge;
                const bool near = x >= box.x0 - kEdge && x < box.x1 + kEdge && y >= box.y0 - kEdge && y < box.y1 + kEdge;
                if (in) {
                    inside += GreyPixel(b, x, y) > 200;
                    ++insideCount;
                } else if (!near && std::abs(GreyPixel(b, x, y) - GreyPixel(p, x, y)) > 4) {
                    ++changedOutside;
                }
            }
        EXPECT_EQ(changedOutside, 0) << seconds;
        if (shows) {
            // While the subtitle shows, every inner pixel must be brighter than 200. At other
            // times none may be.
            EXPECT_EQ(inside, insideCount) << seconds;
            // White as the subtitle's palette says, not tinted by the blue below it.
            const std::vector<int> rgb = RgbAt(burned.output, seconds, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
            ASSERT_EQ(rgb.size(), 3u);
            for (const int v : rgb) EXPECT_GT(v, 235) << seconds;
        }
        else EXPECT_EQ(inside, 0) << seconds;
    }
}

TEST(TrackConvert, ABrokenBitmapTrackFailsItsJobAloneNamingTheFileAndTrack) {
    const std::string dir = TempDir();
    const std::string settings = dir + "/settings.ini";
    // The shipped settings file is copied beside the test's output, so the run uses its own copy.
    fs::copy_file(ShippedSettingsFile(fs::path(CliPath()).parent_path().string()), settings);
    const std::string broken = BrokenBitmapSubtitleSource(), good = BitmapSubtitleSource();
    std::string log;
    const int rc = testmedia::Run(Quote(CliPath()) + " convert --format 2500 --settings " + Quote(settings) +
                                      " --output-dir " + Quote(dir + "/out") + " --subtitles burn " + Quote(broken) +
                                      " " + Quote(good),
                                  &log, true);
    // Exit code 1 reports that some job failed. The "done:" line below shows that the second file
    // was still converted.
    EXPECT_EQ(rc, 1);
    // The failure names the file, the stream number and its codec.
    EXPECT_NE(log.find("failed: " + broken + ": \"" + broken +
                       "\", stream 2 (dvd_subtitle): the subtitles cannot be burned in: none of them holds a picture"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("done: " + good), std::string::npos) << log;
}

// A burned subtitle lies under the watermark and inside what the crop keeps.
TEST(TrackConvert, BurnedSubtitlesComeAfterTheCropAndBeforeTheWatermark) {
    const TSubtitleBox box = BitmapSubtitleBox();
    const int midX = (box.x0 + box.x1) / 2, midY = (box.y0 + box.y1) / 2;
    {
        // An opaque black picture over the left half of the bar, and over the text's line.
        const std::string bar = "--subtitles burn --image " + Quote(ColourPicture("black", 40, 60)) + " --image-pos " +
                                std::to_string(box.x0 - 10) + ",160 --alpha 255 --blend 1";
        const TCliConverted c = ConvertWithShippedSettings(BitmapSubtitleSource(), kMp4, {}, bar);
        ASSERT_EQ(c.exitCode, 0) << c.log;
        const std::string g = GreyAt(c.output, 1.5);
        ASSERT_FALSE(g.empty());
        EXPECT_LT(GreyPixel(g, box.x0 + 10, midY), 40);  // the watermark's pixels
        EXPECT_GT(GreyPixel(g, midX + 40, midY), 200);   // the subtitle beside it
        const std::string text = "--subtitles burn:eng --image " + Quote(ColourPicture("black", 320, 50)) +
                                 " --image-pos 0,190 --alpha 255 --blend 1";
        const TCliConverted t = ConvertWithShippedSettings(MultiTrackSource(), kMp4, {}, text);
        ASSERT_EQ(t.exitCode, 0) << t.log;
        EXPECT_EQ(BrightAt(t.output, 1.5).lower, 0);
    }
    {
        // The crop would take the bar's lower rows off (rows 190 and below): the bar moves up whole.
        const TCliConverted c = ConvertWithShippedSettings(BitmapSubtitleSource(), kMp4, {}, "--subtitles burn --zoom full --crop 0,50,0,0");
        ASSERT_EQ(c.exitCode, 0) << c.log;
        const std::string g = GreyAt(c.output, 1.5);
        ASSERT_FALSE(g.empty());
        int rows = 0;
        for (int y = 0; y < 240; ++y) rows += GreyPixel(g, midX, y) > 200;
        // 25 rows of the bar, stretched by 240/190 back to the output's height.
        EXPECT_GE(rows, (box.y1 - box.y0) * 240 / 190 - 2);
        EXPECT_GT(GreyPixel(g, midX, 236), 200);  // the bar ends at the picture's foot
    }
}

TEST(TrackConvert, Latin1SubtitleFileBesideTheSourceIsFoundAndReadRight) {
    // A folder whose name needs quoting in a filter description.
    const std::string dir = TempDir() + "/it's, [a] film";
    fs::create_directories(dir);
    const std::string source = dir + "/film.mkv";
    fs::copy_file(PlainSource(), source);
    // The text is written in Latin-1, one byte for each accented letter.
    WriteFile(dir + "/film.de.srt", "1\n00:00:01,000 --> 00:00:02,000\nGr\xfc\xdf" "e aus K\xf6ln\n\n");

    const TCliConverted kept = ConvertWithShippedSettings(source, kMkv);
    ASSERT_EQ(kept.exitCode, 0) << kept.log;
    const auto subtitles = Streams(kept.output, "s");
    ASSERT_EQ(subtitles.size(), 1u) << kept.log;
    // The language comes from ".de" in the file name and is stored as "ger".
    EXPECT_NE(subtitles[0].find("ger"), std::string::npos) << subtitles[0];
    // The same line comes out as UTF-8.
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
    // The length is given explicitly because the string starts with a zero byte.
    WriteFile(dir + "/film.srt", std::string("\x00\x01garbage\xff\xfe", 11));
    const TCliConverted plain = ConvertWithShippedSettings(source, kMkv);
    ASSERT_EQ(plain.exitCode, 0) << plain.log;
    // Without a subtitle choice, the unreadable file is left out, the run still succeeds, and the
    // log says why.
    EXPECT_TRUE(Streams(plain.output, "s").empty());
    EXPECT_NE(plain.log.find("The subtitle file \"" + dir + "/film.srt\" cannot be used"), std::string::npos) << plain.log;
    const TCliConverted asked = ConvertWithShippedSettings(source, kMkv, {}, "--subtitles keep");
    // Once keep is asked for, that same file fails the job.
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
        // Each failure is logged as "failed: <source>: " followed by the reason checked below.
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
    // The first file has no subtitles, so burning fails it. The second file is still converted,
    // and the run's exit code is 1.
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
    // The default run succeeds, and its log says the subtitles were left out.
    EXPECT_NE(plain.log.find("the output format holds no subtitles"), std::string::npos) << plain.log;
}
