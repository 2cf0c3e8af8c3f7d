// SPDX-License-Identifier: GPL-3.0-or-later
// What quillmar-cli convert keeps of a source and tells about it: the tags and cover picture of
// music files (and a video's title) in every container that holds them, the channel layout of
// surround sound taken "as source", a trim start past the end named as such, the length left after
// a trim start as the progress total, and no stray Qt notices on stderr.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/IniStore.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

// A test's folder with a private home (the journal and default output folder live there) and
// settings.
struct TPlace {
    std::string dir = testmedia::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string out = dir + "/out";
    std::string settings = dir + "/quillmar.ini";
    TPlace() {
        fs::create_directories(dir + "/home");
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), settings);
    }
    // Runs convert (stdout and stderr in *log unless errLog is given); its exit status.
    int Convert(const std::string& args, std::string* log, std::string* errLog = nullptr,
                const std::string& env = "") const {
        const std::string command = "env " + env + " HOME=" + Quote(dir + "/home") + " timeout 300 " +
                                    Quote(testmedia::CliPath()) + " convert --settings " + Quote(settings) +
                                    " --output-dir " + Quote(out) + " " + args;
        if (!errLog) return testmedia::Run(command, log, true);
        const std::string errFile = dir + "/stderr.txt";
        const int rc = testmedia::Run(command + " 2>" + Quote(errFile), log);
        *errLog = testmedia::ReadFile(errFile);
        return rc;
    }
    std::string Make(const std::string& name, const std::string& args) const {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y " + args + " " + Quote(path)), 0) << name;
        return path;
    }
};

// ffprobe's flat description of a file: "format.tags.title" -> "T", "streams.stream.1.codec_type"
// -> "video", ...; keys in lower case.
std::map<std::string, std::string> Facts(const std::string& path) {
    std::string text;
    testmedia::Run("ffprobe -v error -show_entries format_tags:stream_tags:stream=codec_type,channels,channel_layout:"
                   "stream_disposition=attached_pic -of flat " +
                       Quote(path),
                   &text);
    std::map<std::string, std::string> facts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        facts[key] = value;
    }
    return facts;
}

// A tag of the file or of its first stream (Ogg keeps them with the stream).
std::string Tag(const std::map<std::string, std::string>& facts, const std::string& name) {
    for (const std::string& key : {"format.tags." + name, "streams.stream.0.tags." + name}) {
        const auto it = facts.find(key);
        if (it != facts.end()) return it->second;
    }
    return "";
}

bool HasCover(const std::map<std::string, std::string>& facts) {
    for (int i = 0; i < 4; ++i) {
        const std::string s = "streams.stream." + std::to_string(i) + ".";
        const auto type = facts.find(s + "codec_type");
        const auto pic = facts.find(s + "disposition.attached_pic");
        if (type != facts.end() && type->second == "video" && pic != facts.end() && pic->second == "1") return true;
    }
    return false;
}

// The one file in a folder.
std::string OnlyFile(const std::string& dir) {
    const std::vector<std::string> names = testmedia::FolderEntries(dir);
    EXPECT_EQ(names.size(), 1u) << dir;
    return names.empty() ? "" : dir + "/" + names.front();
}

}  // namespace

// A tagged MP3 with a cover picture keeps title, artist, album, date and track in every audio
// container that stores tags, and its cover where the container stores one (MP3, M4A, FLAC).
TEST(ConvertKeeps, MusicTagsAndCoverGoWhereverTheContainerHoldsThem) {
    const TPlace place;
    const std::string source = place.Make(
        "tagged.mp3", "-f lavfi -i sine=duration=2 -f lavfi -i testsrc2=size=160x120:rate=1:duration=1 -map 0 -map 1 "
                      "-c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic -metadata title=Tune "
                      "-metadata artist=Someone -metadata album=Record -metadata date=2001 -metadata track=3/9");
    struct TCase {
        int code;
        bool cover;
    };
    for (const TCase c : {TCase{2400, true}, TCase{2402, true}, TCase{2403, false}, TCase{2404, false},
                          TCase{2405, false}, TCase{2506, false}, TCase{2507, true}}) {
        SCOPED_TRACE(c.code);
        fs::remove_all(place.out);
        std::string log;
        ASSERT_EQ(place.Convert("--format " + std::to_string(c.code) + " " + Quote(source), &log), 0) << log;
        const std::string output = OnlyFile(place.out);
        const auto facts = Facts(output);
        EXPECT_EQ(Tag(facts, "title"), "Tune");
        EXPECT_EQ(Tag(facts, "artist"), "Someone");
        EXPECT_EQ(Tag(facts, "album"), "Record");
        EXPECT_EQ(Tag(facts, "date"), "2001");
        EXPECT_EQ(Tag(facts, "track").substr(0, 1), "3");
        EXPECT_EQ(HasCover(facts), c.cover);
        if (c.cover) {
            EXPECT_EQ(testmedia::Run("ffmpeg -v error -i " + Quote(output) + " -f null -"), 0);
        }
    }
}

// A video's title survives in MP4, AVI and WMV.
TEST(ConvertKeeps, AVideosTitleStays) {
    const TPlace place;
    const std::string source =
        place.Make("titled.mkv", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                                 "-c:v mpeg4 -c:a libvorbis -metadata title=Holiday");
    for (const int code : {205, 803, 602}) {
        SCOPED_TRACE(code);
        fs::remove_all(place.out);
        std::string log;
        ASSERT_EQ(place.Convert("--format " + std::to_string(code) + " " + Quote(source), &log), 0) << log;
        EXPECT_EQ(Tag(Facts(OnlyFile(place.out)), "title"), "Holiday");
    }
}

// 5.1 sound with Channel "as source" (AC-3, side speakers) keeps six channels with a layout every
// reader names: AAC and Opus take the back-speaker variant they code natively (in M4A the side one
// reads as "unknown", and Opus refuses it), AC-3 and Vorbis keep theirs.
TEST(ConvertKeeps, SurroundAsSourceKeepsItsLayout) {
    const TPlace place;
    const std::string source = testmedia::Fixture("6ch.mkv");
    ASSERT_FALSE(source.empty());
    const struct {
        int code;
        const char* layout;
    } cases[] = {{2402, "5.1"}, {2506, "5.1"}, {2405, "5.1"}, {2406, "5.1(side)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TIniStore(place.settings).WriteString("formatInfo" + std::to_string(c.code), "paraChannel", "as source");
        fs::remove_all(place.out);
        std::string log;
        ASSERT_EQ(place.Convert("--format " + std::to_string(c.code) + " " + Quote(source), &log), 0) << log;
        const auto facts = Facts(OnlyFile(place.out));
        EXPECT_EQ(facts.at("streams.stream.0.channels"), "6");
        EXPECT_EQ(facts.at("streams.stream.0.channel_layout"), c.layout);
    }
}

// A trim start past the end of one source fails that job naming the file and the trim, leaves no
// output of it, and the next job still converts; the progress total of a trim start without a
// length is what is left after it.
TEST(ConvertKeeps, TrimStartsAreCheckedAndCountedFromTheStart) {
    const TPlace place;
    const std::string shortSource =
        place.Make("short.mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 "
                                "-c:v mpeg4 -c:a aac");
    const std::string longSource =
        place.Make("long.mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=9 -f lavfi -i sine=duration=9 "
                               "-c:v mpeg4 -c:a aac");
    std::string log;
    EXPECT_EQ(place.Convert("--format 205 --trim-start 6 " + Quote(shortSource) + " " + Quote(longSource), &log), 1);
    EXPECT_NE(log.find("failed: " + shortSource + ": " + shortSource + ": the trim start 00:00:06.000 lies outside the file"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("done: " + longSource), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(place.out + "/short_(new).mp4"));
    EXPECT_TRUE(fs::exists(place.out + "/long_(new).mp4"));
    // 9 s less the 6 s trimmed: the total says 3 (2 with rounding), never 9.
    EXPECT_EQ(log.find(" / 9 Second"), std::string::npos) << log;
    EXPECT_TRUE(log.find(" / 3 Second") != std::string::npos || log.find(" / 2 Second") != std::string::npos) << log;
}

// A text watermark needs Qt's fonts; a session without a runtime folder (a script, cron, ssh)
// gets no notice about it on stderr.
TEST(ConvertKeeps, TextWatermarksKeepStderrClean) {
    const TPlace place;
    const std::string source = testmedia::Fixture("short.mp4");
    ASSERT_FALSE(source.empty());
    std::string log, errors;
    ASSERT_EQ(place.Convert("--format 205 --text Draft " + Quote(source), &log, &errors, "-u XDG_RUNTIME_DIR"), 0)
        << log << errors;
    EXPECT_EQ(errors.find("XDG_RUNTIME_DIR"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("QStandardPaths"), std::string::npos) << errors;
}
