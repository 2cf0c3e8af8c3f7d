// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and odd sources that once crashed the transcoder or were converted into outputs without
// their sound or picture: each must now convert properly or fail with a one-line message.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/transcode_support.h"

using namespace transcodetest;
namespace fs = std::filesystem;
using testmedia::Quote;

namespace {

std::string Cli() { return Quote(testmedia::CliPath()); }

// An MPEG program stream whose sound starts after the part the stream information reads (7 s of
// picture only) and before the tail read for the duration: the demuxer adds the sound stream
// while the run reads packets.
std::string LateStreamSource(const std::string& dir) {
    const std::string head = MakeMedia(dir, "head.mpg",
                                       "-f lavfi -i testsrc2=size=64x48:rate=25:duration=7 -c:v mpeg1video -f mpeg");
    const std::string middle = MakeMedia(dir, "middle.mpg",
                                         "-f lavfi -i testsrc2=size=64x48:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                                         "-c:v mpeg1video -c:a mp2 -output_ts_offset 7 -f mpeg");
    // Intra-only at top quality: big enough that the tail read never reaches the sound.
    const std::string tail = MakeMedia(dir, "tail.mpg",
                                       "-f lavfi -i testsrc2=size=64x48:rate=25:duration=6 -c:v mpeg1video -q:v 1 "
                                       "-g 1 -output_ts_offset 8 -f mpeg");
    const std::string path = dir + "/late.mpg";
    testmedia::WriteFile(path, testmedia::ReadFile(head) + testmedia::ReadFile(middle) + testmedia::ReadFile(tail));
    return path;
}

TEST(DamagedMedia, StreamAddedMidFileIsIgnored) {
    const std::string dir = testmedia::TempDir();
    const std::string source = LateStreamSource(dir);
    ASSERT_EQ(Probe(source).streams.size(), 1u) << "the sound must be unknown when the file is opened";

    // Alone: the picture converts to its end.
    const std::string alone = dir + "/alone.mkv";
    TRunResult run = RunTask({"-i", source, "-vcodec", "mpeg4", alone});
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
    TFileFacts out = Probe(alone);
    ASSERT_EQ(out.streams.size(), 1u);
    EXPECT_GT(out.duration, 12.5);

    // With a second input behind it, the late stream's index names the second input's sound in
    // the joined table: its packets must not reach that decoder (the sound would grow by seconds).
    const std::string withSound = dir + "/with_sound.mkv";
    run = RunTask({"-i", source, "-i", testmedia::Fixture("short.wav"), "-vcodec", "mpeg4", "-acodec", "pcm_s16le",
                   withSound});
    ASSERT_TRUE(run.error.empty()) << run.error;
    out = Probe(withSound);
    ASSERT_NE(out.Stream("audio"), nullptr);
    EXPECT_LT(DecodeAudio(withSound).size(), 44100u * 11 / 10);

    // Both commands convert it and exit 0.
    std::string log;
    EXPECT_EQ(testmedia::Run(Cli() + " engine -i " + Quote(source) + " " + Quote(dir + "/cli.avi"), &log, true), 0)
        << log;
    EXPECT_EQ(testmedia::Run(Cli() + " convert --settings " + Quote(dir + "/s.ini") + " --output-dir " +
                                 Quote(dir + "/out") + " " + Quote(source),
                             &log, true),
              0)
        << log;
}

// Replaces the payload of every video chunk ("00dc") of an AVI file with filler bytes.
std::string WithoutDecodableVideo(const std::string& avi) {
    std::string b = testmedia::ReadFile(avi);
    size_t i = b.find("movi");
    if (i == std::string::npos) return b;
    for (i += 4; i + 8 <= b.size();) {
        uint32_t size;
        std::memcpy(&size, b.data() + i + 4, 4);  // little-endian, as the test machines are
        if (b.compare(i, 4, "idx1") == 0 || i + 8 + size > b.size()) break;
        if (b.compare(i, 4, "00dc") == 0) std::memset(b.data() + i + 8, 0x5a, size);
        i += 8 + size + (size & 1);
    }
    return b;
}

// Files that hold nothing to convert under a sound or video name: both commands fail with a
// one-line message naming the file and leave no output.
TEST(DamagedMedia, NothingToConvertFailsInBothCommands) {
    const std::string dir = testmedia::TempDir();
    const std::string random = testmedia::ReadFile(testmedia::Fixture("random.bin"));
    const std::pair<const char*, std::string> sources[] = {
        {"empty.flac", ""},
        {"empty.mp3", ""},
        {"random.flac", random},
        {"random.mp3", random},
        {"novideo.avi", WithoutDecodableVideo(testmedia::Fixture("av.avi"))},
    };
    for (const auto& [name, bytes] : sources) {
        SCOPED_TRACE(name);
        const std::string source = dir + "/" + name;
        testmedia::WriteFile(source, bytes);
        const std::string outDir = dir + "/out-" + name;
        fs::create_directories(outDir);

        std::string log;
        EXPECT_EQ(testmedia::Run(Cli() + " engine -i " + Quote(source) + " " + Quote(outDir + "/e.mp4"), &log, true),
                  1);
        EXPECT_NE(log.find(source + ": "), std::string::npos) << log;

        log.clear();
        EXPECT_EQ(testmedia::Run(Cli() + " convert --settings " + Quote(dir + "/s.ini") + " --output-dir " +
                                     Quote(outDir) + " " + Quote(source),
                                 &log),
                  1);
        EXPECT_NE(log.find(std::string("failed: ") + source + ": "), std::string::npos) << log;
        EXPECT_EQ(log.find("cannot be opened"), std::string::npos) << "the reason is named: " << log;
        EXPECT_TRUE(testmedia::FolderEntries(outDir).empty()) << "an output was written for " << name;
    }
}

}  // namespace
