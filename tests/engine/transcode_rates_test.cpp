// SPDX-License-Identifier: GPL-3.0-or-later
// Frame rates through the transcoder: rates an encoder cannot carry as they are, and filter chains
// that change the rate or hold pictures back.
#include "engine/transcode_support.h"

using namespace transcodetest;

namespace {

// Pictures in a file's first video stream, as ffprobe counts them.
long PictureCount(const std::string& path) {
    const TFileFacts facts = Probe(path);
    const TStreamFacts* v = facts.Stream("video");
    return v ? v->packets : -1;
}

std::string VideoRate(const std::string& path) {
    std::string out;
    testmedia::Run("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of default=nw=1:nk=1 " +
                       testmedia::Quote(path),
                   &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

struct TRateCase {
    const char* name;
    const char* source;
    const char* options;  // between the input and the output
    const char* output;
    const char* rate;     // the output's rate as ffprobe gives it
};
std::ostream& operator<<(std::ostream& os, const TRateCase& c) { return os << c.name; }

class EncoderRate : public ::testing::TestWithParam<TRateCase> {};

// A rate stored as 1000000/66667 (15 fps) is reduced to one the encoder can code instead of
// failing; MPEG-1 takes the nearest of their listed rates.
TEST_P(EncoderRate, OddSourceRateConvertsAtTheNearestRateTheEncoderCarries) {
    const TRateCase& c = GetParam();
    const std::string source = testmedia::Fixture(c.source);
    ASSERT_FALSE(source.empty());
    const std::string output = testmedia::TempDir() + "/" + c.output;
    std::vector<std::string> args = {"-i", source};
    std::istringstream words(c.options);
    for (std::string w; words >> w;) args.push_back(w);
    args.push_back(output);
    const TRunResult run = RunTask(args);
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(VideoRate(output), c.rate);
    EXPECT_TRUE(DecodesCleanly(output));
    const TFileFacts out = Probe(output);
    ASSERT_NE(out.Stream("video"), nullptr);
    EXPECT_NEAR(out.duration, 1.0, 0.15);  // MPEG-PS counts from the first to the last picture start
}

INSTANTIATE_TEST_SUITE_P(
    Rates, EncoderRate,
    ::testing::Values(TRateCase{"mpeg4", "rate15.avi", "-vcodec mpeg4 -an", "mpeg4.mp4", "15/1"},
                      TRateCase{"h263p", "rate15.avi", "-vcodec h263p -s 176x144 -an", "h263p.avi", "15/1"},
                      TRateCase{"msmpeg4", "rate15.avi", "-vcodec msmpeg4 -an", "msmpeg4.avi", "15/1"},
                      TRateCase{"mpeg1_listed", "rate15.avi", "-vcodec mpeg1video -an", "mpeg1.mpg", "24000/1001"},
                      TRateCase{"variable", "vfr.mkv", "-vcodec mpeg4 -an", "vfr.avi", "30/1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fps filter sets the encoder's rate: as many pictures as the ffmpeg tool writes (one more or
// less), not the two that survive when the encoder keeps the source's rate.
TEST(FilterChainRate, FpsFilterGivesAsManyPicturesAsTheTool) {
    const std::string source = testmedia::Fixture("long.mp4");
    ASSERT_FALSE(source.empty());
    const std::string dir = testmedia::TempDir();
    const TRunResult run = RunTask({"-i", source, "-vf", "fps=7", "-vcodec", "mpeg4", "-an", dir + "/ours.mp4"});
    ASSERT_TRUE(run.error.empty()) << run.error;
    const std::string tool = MakeMedia(dir, "tool.mp4", "-i " + testmedia::Quote(source) + " -vf fps=7 -c:v mpeg4 -an");
    ASSERT_FALSE(tool.empty());
    const long expected = PictureCount(tool);
    ASSERT_GT(expected, 50);
    EXPECT_NEAR(PictureCount(dir + "/ours.mp4"), expected, 1);
    EXPECT_EQ(VideoRate(dir + "/ours.mp4"), "7/1");
}

// A chain that gives its pictures only at the end of the stream (reverse holds them all) must be
// drained; so must the last pictures of a rate change.
TEST(FilterChainRate, ChainsAreDrainedAtTheEnd) {
    const std::string source = testmedia::Fixture("short.mp4");  // 25 pictures
    ASSERT_FALSE(source.empty());
    const std::string dir = testmedia::TempDir();
    for (const char* chain : {"reverse", "fps=50"}) {
        SCOPED_TRACE(chain);
        const std::string output = dir + "/" + std::string(chain).substr(0, 3) + ".mkv";
        const TRunResult run = RunTask({"-i", source, "-vf", chain, "-vcodec", "mpeg4", "-an", output});
        ASSERT_TRUE(run.error.empty()) << run.error;
        EXPECT_NEAR(PictureCount(output), std::string(chain) == "reverse" ? 25 : 50, 1);
    }
}

// Mean brightness (0..255) of each picture of a file's first video stream, in order.
std::vector<int> PictureBrightness(const std::string& path) {
    std::string bytes;
    testmedia::Run("ffmpeg -v error -i " + testmedia::Quote(path) +
                       " -map 0:v:0 -vf scale=1:1:flags=area -f rawvideo -pix_fmt gray -",
                   &bytes);
    std::vector<int> out;
    for (const char c : bytes) out.push_back(static_cast<unsigned char>(c));
    return out;
}

// A source whose pictures stop for 0.8 s (dark up to 0.96 s, bright from 1.8 s on) converted to a
// constant rate of 25 fps: the gap shows the dark picture before it, as players hold it; the
// bright one comes at its time (within the one-frame slack of the rate sync), not 0.8 s early.
TEST(VariableRate, AGapHoldsThePictureBeforeIt) {
    const std::string dir = testmedia::TempDir();
    const std::string source =
        MakeMedia(dir, "gap.mkv",
                  "-f lavfi -i \"color=c=black:s=64x64:r=25:d=3,format=yuv420p,"
                  "geq=lum='if(gte(T\\,1.8)\\,235\\,16)':cb=128:cr=128,select='not(between(t\\,1.0\\,1.79))'\" "
                  "-vsync passthrough -c:v ffv1");
    ASSERT_FALSE(source.empty());
    for (const char* name : {"gap.avi", "gap.mp4"}) {
        SCOPED_TRACE(name);
        const std::string output = dir + "/" + name;
        const TRunResult run = RunTask({"-i", source, "-vcodec", "mpeg4", "-qscale", "2", "-r", "25", output});
        ASSERT_TRUE(run.error.empty()) << run.error;
        const std::vector<int> luma = PictureBrightness(output);
        ASSERT_GE(luma.size(), 74u);
        for (size_t i = 0; i < 44; ++i) EXPECT_LT(luma[i], 60) << "picture " << i << " at " << i * 0.04 << " s";
        for (size_t i = 46; i < luma.size(); ++i) EXPECT_GT(luma[i], 180) << "picture " << i;
    }
}

}  // namespace
