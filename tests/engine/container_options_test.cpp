// SPDX-License-Identifier: GPL-3.0-or-later
// Options that belong to one muxer or demuxer, or to the encoder's quantiser and statistics, take
// effect the way the ffmpeg tool's do: the disc targets' pack mux rate and start time, the MP4
// index placed first, a looped picture, the GIF loop count, the muxer preload, a fixed quantiser,
// the video statistics file and PSNR in the report; and an option nothing took is said.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/transcode_support.h"

using namespace transcodetest;

namespace {

const std::string& Dir() {
    static const std::string dir = testmedia::TempDir();
    return dir;
}
std::string Out(const std::string& name) { return Dir() + "/" + name; }

// The same conversion with the ffmpeg tool; its output path.
std::string Tool(const std::string& args, const std::string& name) {
    const std::string path = Out(name);
    std::string log;
    EXPECT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y " + args + " " + testmedia::Quote(path), &log, true), 0) << log;
    return path;
}

long FileSize(const std::string& path) { return static_cast<long>(testmedia::ReadFile(path).size()); }

// Top-level box types of an MP4 file, in file order.
std::vector<std::string> TopBoxes(const std::string& path) {
    const std::string b = testmedia::ReadFile(path);
    std::vector<std::string> boxes;
    for (size_t at = 0; at + 8 <= b.size();) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<uint8_t>(b[at + i]);
        boxes.push_back(b.substr(at + 4, 4));
        if (size == 1 && at + 16 <= b.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<uint8_t>(b[at + i]);
        }
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// The loop count of a GIF's application extension; -1 when it has none (plays once).
int GifLoopCount(const std::string& path) {
    const std::string b = testmedia::ReadFile(path);
    const size_t at = b.find("NETSCAPE2.0");
    if (at == std::string::npos || at + 15 > b.size()) return -1;
    return static_cast<uint8_t>(b[at + 13]) | static_cast<uint8_t>(b[at + 14]) << 8;
}

long VideoPackets(const std::string& path) {
    const TFileFacts facts = Probe(path);
    const TStreamFacts* v = facts.Stream("video");
    return v ? v->packets : -1;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Each disc target writes the pack mux rate and the start time (the muxer's preload) the tool
// writes, which the players of those discs expect.
TEST(ContainerOptions, DiscTargetsWriteTheToolsMuxRateAndStartTime) {
    struct Case {
        const char* target;
        long muxRate;  // bits per second
    };
    const Case cases[] = {{"pal-vcd", 1411200}, {"ntsc-vcd", 1411200}, {"pal-svcd", -1},
                          {"ntsc-svcd", -1},    {"pal-dvd", 10080000}, {"ntsc-dvd", 10080000}};
    const std::string src = testmedia::Fixture("short.mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string ours = Out(std::string("ours-") + c.target + ".mpg");
        const TRunResult run = RunTask({"-i", src, "-target", c.target, ours});
        ASSERT_TRUE(run.finished) << run.error;
        const std::string tool = Tool("-i " + testmedia::Quote(src) + " -target " + c.target,
                                      std::string("tool-") + c.target + ".mpg");
        EXPECT_EQ(PackMuxRate(ours), PackMuxRate(tool));
        if (c.muxRate > 0) {
            EXPECT_EQ(PackMuxRate(ours), c.muxRate);
        }
        EXPECT_NEAR(StartTime(ours), StartTime(tool), 0.0015);
    }
}

TEST(ContainerOptions, MuxPreloadMovesTheStartLikeTheTool) {
    const std::string src = testmedia::Fixture("short.mp4");
    const std::string ours = Out("preload.mpg");
    ASSERT_TRUE(RunTask({"-i", src, "-muxpreload", "0.2", "-vcodec", "mpeg2video", "-acodec", "mp2", ours}).finished);
    const std::string tool =
        Tool("-i " + testmedia::Quote(src) + " -muxpreload 0.2 -c:v mpeg2video -c:a mp2", "preload-tool.mpg");
    EXPECT_NEAR(StartTime(ours), StartTime(tool), 0.0015);
    EXPECT_LT(StartTime(ours), 0.4);  // the default preload starts at 0.5 s and later
}

TEST(ContainerOptions, FaststartPutsTheIndexBeforeThePictures) {
    const std::string src = testmedia::Fixture("short.mp4");
    const std::string ours = Out("fast.mp4"), plain = Out("slow.mp4");
    ASSERT_TRUE(RunTask({"-i", src, "-movflags", "+faststart", "-vcodec", "mpeg4", ours}).finished);
    ASSERT_TRUE(RunTask({"-i", src, "-vcodec", "mpeg4", plain}).finished);
    const std::string tool = Tool("-i " + testmedia::Quote(src) + " -movflags +faststart -c:v mpeg4", "fast-tool.mp4");
    auto moovFirst = [](const std::string& path) {
        const std::vector<std::string> boxes = TopBoxes(path);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov"), mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        EXPECT_TRUE(moov != boxes.end() && mdat != boxes.end()) << path;
        return moov < mdat;
    };
    EXPECT_TRUE(moovFirst(tool));
    EXPECT_TRUE(moovFirst(ours));
    EXPECT_FALSE(moovFirst(plain));
}

// A picture looped for one second gives a second of pictures, by the demuxer's own "loop" and by
// "loop_input".
TEST(ContainerOptions, LoopedPictureGivesTheToolsPictureCount) {
    const std::string picture = MakeMedia(Dir(), "picture.png", "-f lavfi -i testsrc=size=64x48 -frames:v 1");
    const long toolCount = VideoPackets(Tool("-loop 1 -i " + testmedia::Quote(picture) + " -t 1 -c:v mpeg4", "loop-tool.mkv"));
    EXPECT_EQ(toolCount, 25);
    const std::string a = Out("loop-a.mkv"), b = Out("loop-b.mkv");
    ASSERT_TRUE(RunTask({"-loop", "1", "-i", picture, "-t", "1", "-vcodec", "mpeg4", a}).finished);
    ASSERT_TRUE(RunTask({"-loop_input", "1", "-i", picture, "-t", "1", "-vcodec", "mpeg4", b}).finished);
    EXPECT_EQ(VideoPackets(a), toolCount);
    EXPECT_EQ(VideoPackets(b), toolCount);
}

TEST(ContainerOptions, LoopOutputGivesTheGifItsLoopCount) {
    const std::string src = testmedia::Fixture("short.mp4");
    const std::string three = Out("three.gif"), plain = Out("forever.gif");
    ASSERT_TRUE(RunTask({"-i", src, "-loop_output", "3", "-s", "64x48", three}).finished);
    ASSERT_TRUE(RunTask({"-i", src, "-s", "64x48", plain}).finished);
    EXPECT_EQ(GifLoopCount(Tool("-i " + testmedia::Quote(src) + " -loop 3 -s 64x48", "three-tool.gif")), 3);
    EXPECT_EQ(GifLoopCount(three), 3);
    EXPECT_EQ(GifLoopCount(plain), 0);
}

TEST(ContainerOptions, AnOptionNoComponentTookIsSaid) {
    const std::string src = testmedia::Fixture("short.mp4");
    const TRunResult run = RunTask({"-i", src, "-movflags", "+faststart", "-vcodec", "mpeg4", Out("nomov.avi")});
    ASSERT_TRUE(run.finished) << run.error;
    EXPECT_TRUE(run.Logged("Option \"movflags\" was not used")) << "avi has no index to move";
    const TRunResult taken = RunTask({"-i", src, "-movflags", "+faststart", "-vcodec", "mpeg4", Out("mov.mp4")});
    EXPECT_FALSE(taken.Logged("was not used"));
}

// A fixed quantiser reaches the encoder with every picture: a coarse one gives a far smaller file,
// as with the tool.
TEST(VideoQuality, QscaleGivesTheToolsSizes) {
    const std::string src = testmedia::Fixture("av.mp4");
    std::vector<long> ours, tool;
    for (const char* q : {"2", "20"}) {
        const std::string out = Out(std::string("q") + q + ".avi");
        ASSERT_TRUE(RunTask({"-i", src, "-an", "-vcodec", "mpeg4", "-qscale", q, out}).finished);
        ours.push_back(FileSize(out));
        tool.push_back(FileSize(Tool("-i " + testmedia::Quote(src) + " -an -c:v mpeg4 -q:v " + q, std::string("tq") + q + ".avi")));
    }
    EXPECT_LT(ours[1] * 2, ours[0]);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(ours[i], tool[i] * 8 / 10) << i;
        EXPECT_LT(ours[i], tool[i] * 12 / 10) << i;
    }
}

// sameq codes each picture at its source picture's quantiser: a source coded at 20 stays about
// that coarse instead of taking the encoder's bit rate.
TEST(VideoQuality, SameqKeepsTheSourcesQuantiser) {
    const std::string src = MakeMedia(Dir(), "q20src.avi", "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -c:v mpeg4 -q:v 20");
    const std::string same = Out("sameq.avi"), fixed = Out("fixed20.avi"), fine = Out("fixed2.avi");
    ASSERT_TRUE(RunTask({"-i", src, "-vcodec", "mpeg4", "-sameq", same}).finished);
    ASSERT_TRUE(RunTask({"-i", src, "-vcodec", "mpeg4", "-qscale", "20", fixed}).finished);
    ASSERT_TRUE(RunTask({"-i", src, "-vcodec", "mpeg4", "-qscale", "2", fine}).finished);
    EXPECT_GT(FileSize(same), FileSize(fixed) * 3 / 4);
    EXPECT_LT(FileSize(same), FileSize(fixed) * 4 / 3);
    EXPECT_LT(FileSize(same) * 2, FileSize(fine));
}

// One line per coded picture, in the tool's line format; PSNR on its line and in the report.
TEST(VideoQuality, VstatsWritesALinePerPictureLikeTheTool) {
    const std::string src = testmedia::Fixture("short.mp4");
    const std::string stats = Out("vstats.log"), toolStats = Out("vstats-tool.log");
    const TRunResult run = RunTask({"-i", src, "-an", "-vcodec", "mpeg4", "-psnr", "-vstats_file", stats, Out("vs.avi")});
    ASSERT_TRUE(run.finished) << run.error;
    Tool("-i " + testmedia::Quote(src) + " -an -c:v mpeg4 -psnr -vstats_file " + testmedia::Quote(toolStats), "vs-tool.avi");
    const std::vector<std::string> lines = Lines(testmedia::ReadFile(stats)), toolLines = Lines(testmedia::ReadFile(toolStats));
    ASSERT_EQ(lines.size(), toolLines.size());
    ASSERT_EQ(lines.size(), 25u);
    // The tool of today puts its output and stream numbers first and counts pictures from 0.
    const std::string fields =
        R"(frame= +(\d+) q= *[0-9.]+ PSNR= +[0-9.]+ f_size= +\d+ s_size= +\d+kB time= [0-9.]+ br= +[0-9.]+kbits/s )"
        R"(avg_br= +[0-9.]+kbits/s type= ([IPB]))";
    const std::regex format(fields), toolFormat("out= +0 st= +0 " + fields);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m, t;
        ASSERT_TRUE(std::regex_match(lines[i], m, format)) << lines[i];
        ASSERT_TRUE(std::regex_match(toolLines[i], t, toolFormat)) << "the tool's line: " << toolLines[i];
        EXPECT_EQ(std::stoul(m[1]), i + 1);
        EXPECT_EQ(m[2], t[2]) << "picture type of picture " << i;
    }
    EXPECT_EQ(lines.front().substr(lines.front().size() - 7), "type= I");
    EXPECT_TRUE(run.Logged("PSNR=Y:"));
}

TEST(VideoQuality, VstatsFileThatCannotBeMadeFailsTheRun) {
    const TRunResult run = RunTask({"-i", testmedia::Fixture("short.mp4"), "-vcodec", "mpeg4", "-vstats_file",
                                    "/nonexistent-folder/v.log", Out("vsfail.avi")});
    EXPECT_EQ(run.error, "fopen fail: /nonexistent-folder/v.log");
    EXPECT_FALSE(run.finished);
}

TEST(VideoQuality, RtpOutputsLogTheirSessionDescription) {
    const TRunResult run = RunTask({"-i", testmedia::Fixture("short.mp4"), "-an", "-vcodec", "mpeg4", "-vframes", "3",
                                    "-f", "rtp", "rtp://127.0.0.1:45678"});
    ASSERT_TRUE(run.finished) << run.error;
    EXPECT_TRUE(run.Logged("SDP:\r\nv=0"));
}
