// SPDX-License-Identifier: GPL-3.0-or-later
// The pipelined run (encoders and muxers on a stage thread of their own) against the one-thread
// run: with deterministic encoders both must write the same bytes, hand the hook the same pictures
// and report the same end.
#include <filesystem>

#include "engine/transcode_support.h"

using namespace transcodetest;
namespace fs = std::filesystem;

namespace {

// Matroska outputs carry random identifiers unless written bit-exact. Placeholders in the arguments: {av.mp4} and {av.mkv} are fixtures, {out} the output, {dir} a
// folder of the run's own (for two-pass logs).
struct TPipelineCase {
    const char* name;
    const char* args;
    const char* output;  // file name: its extension picks the format
    bool hook = false;
};
std::ostream& operator<<(std::ostream& os, const TPipelineCase& c) { return os << c.name; }

struct THookCall {
    int frameNumber;
    int64_t ptsUs;
    bool operator==(const THookCall&) const = default;
};

struct TModeRun {
    TRunResult run;
    std::string bytes;
    std::vector<THookCall> hookCalls;
    std::vector<int64_t> progressTimes;  // the output time of every progress report
};

std::string Expand(std::string text, const std::string& dir, const std::string& out) {
    auto replace = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    };
    replace("{av.mp4}", testmedia::Fixture("av.mp4"));
    replace("{av.mkv}", testmedia::Fixture("av.mkv"));
    replace("{dir}", dir);
    replace("{out}", out);
    return text;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A mark that moves with the frame number, so that a picture handed back out of order shows.
void DrawMark(const TBitmapView& b, int frameNumber) {
    const int x0 = (frameNumber * 7) % std::max(1, b.width - 16);
    for (int y = 4; y < 20 && y < b.height; ++y)
        for (int x = x0; x < x0 + 16 && x < b.width; ++x) {
            uint8_t* p = b.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(frameNumber * 13);
            p[1] = 255;
            p[2] = static_cast<uint8_t>(255 - frameNumber);
        }
}

TModeRun RunInMode(const TPipelineCase& c, const std::string& dir, bool oneThread) {
    TModeRun result;
    const std::string out = dir + "/" + c.output;
    result.run = RunTask(Words(Expand(c.args, dir, out)), [&](TCustomFFmpeg& task) {
        task.SetOneThread(oneThread);
        task.SetProgressInterval(0);  // a report after every packet: the reports must keep up too
        task.SetOnProgress([&](TFFBaseComponent*, int, int, int, float, float, int64_t, int64_t timeUs, int64_t) {
            result.progressTimes.push_back(timeUs);
        });
        if (!c.hook) return;
        task.VideoPreprocessor().SetCustomHook(
            [&](TFFBaseComponent*, const TBitmapView& b, int n, int64_t pts, bool&, bool&) {
                result.hookCalls.push_back({n, pts});
                DrawMark(b, n);
            });
    });
    result.bytes = testmedia::ReadFile(out);
    return result;
}

class TranscodePipeline : public ::testing::TestWithParam<TPipelineCase> {};

TEST_P(TranscodePipeline, WritesWhatTheOneThreadRunWrites) {
    const TPipelineCase& c = GetParam();
    const std::string base = testmedia::TempDir() + "/" + c.name;
    const std::string pipeDir = base + "_pipe", oneDir = base + "_one";
    fs::create_directories(pipeDir);
    fs::create_directories(oneDir);

    const TModeRun one = RunInMode(c, oneDir, true);
    const TModeRun pipe = RunInMode(c, pipeDir, false);
    ASSERT_TRUE(one.run.error.empty()) << one.run.error;
    ASSERT_TRUE(pipe.run.error.empty()) << pipe.run.error;
    EXPECT_TRUE(one.run.finished);
    EXPECT_TRUE(pipe.run.finished);
    ASSERT_GT(one.bytes.size(), 1000u);
    EXPECT_TRUE(pipe.bytes == one.bytes) << "outputs differ: " << pipe.bytes.size() << " vs " << one.bytes.size() << " bytes";
    EXPECT_EQ(pipe.hookCalls, one.hookCalls);
    if (c.hook) {
        EXPECT_FALSE(one.hookCalls.empty());
    }
    // Reports come as often in both runs; the last one (after the trailer) is the same.
    ASSERT_FALSE(one.progressTimes.empty());
    ASSERT_FALSE(pipe.progressTimes.empty());
    EXPECT_EQ(pipe.progressTimes.back(), one.progressTimes.back());
    // A first pass leaves its statistics for the second: they must match too.
    for (const fs::directory_entry& e : fs::directory_iterator(oneDir)) {
        if (e.path().extension() != ".log") continue;
        const std::string twin = pipeDir + "/" + e.path().filename().string();
        EXPECT_TRUE(testmedia::ReadFile(twin) == testmedia::ReadFile(e.path().string())) << twin;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, TranscodePipeline,
    ::testing::Values(
        TPipelineCase{"mpeg4_aac_mp4", "-i {av.mp4} -s 160x120 -vcodec mpeg4 -b 300k -acodec aac -ab 96k {out}", "a.mp4"},
        TPipelineCase{"x264_aac_mp4", "-i {av.mkv} -vcodec libx264 -b 300k -acodec aac {out}", "a.mp4"},
        TPipelineCase{"mp3", "-i {av.mp4} -vn -acodec libmp3lame -ab 128k {out}", "a.mp3"},
        // Copied packets reach the muxer through the stage, in order with the encoded ones (a
        // conversion that only copies has nothing to encode and keeps to the worker).
        TPipelineCase{"copy_video_encode_audio", "-fflags +bitexact -i {av.mkv} -vcodec copy -acodec libmp3lame {out}",
                      "a.mkv"},
        TPipelineCase{"join", "-i {av.mp4} -i {av.mkv} -vcodec mpeg4 -acodec aac -join {out}", "a.mp4"},
        TPipelineCase{"start_and_length", "-ss 0.5 -t 1 -i {av.mp4} -vcodec mpeg4 -acodec aac {out}", "a.mp4"},
        TPipelineCase{"two_pass_first", "-passlogfile {dir}/stats -i {av.mp4} -an -vcodec mpeg4 -b 200k -pass 1 {out}",
                      "p1.avi"},
        TPipelineCase{"filter_chain", "-fflags +bitexact -i {av.mp4} -vf hflip -s 160x120 -vcodec mpeg4 -acodec aac {out}",
                      "a.mkv"},
        TPipelineCase{"hook", "-i {av.mp4} -s 160x120 -vcodec mpeg4 -acodec aac {out}", "a.mp4", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The second pass reads what the first wrote; both passes of both runs must agree.
TEST(TranscodePipeline, SecondPassWritesWhatTheOneThreadRunWrites) {
    const std::string dir = testmedia::TempDir() + "/two_pass";
    fs::create_directories(dir);
    std::string outputs[2];
    for (const bool oneThread : {true, false}) {
        const std::string prefix = dir + (oneThread ? "/one" : "/pipe");
        for (const char* pass : {"1", "2"}) {
            const std::string out = prefix + "_pass" + pass + ".mp4";
            const TRunResult run =
                RunTask({"-passlogfile", prefix, "-i", testmedia::Fixture("av.mp4"), "-vcodec", "mpeg4", "-b", "200k",
                         "-acodec", "aac", "-pass", pass, out},
                        [&](TCustomFFmpeg& task) { task.SetOneThread(oneThread); });
            ASSERT_TRUE(run.error.empty()) << run.error;
            outputs[oneThread ? 0 : 1] = testmedia::ReadFile(out);
        }
    }
    ASSERT_GT(outputs[0].size(), 1000u);
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

}  // namespace
