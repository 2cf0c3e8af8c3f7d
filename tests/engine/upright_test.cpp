// SPDX-License-Identifier: GPL-3.0-or-later
// Sources stored turned (a display matrix, as phones write it) come out upright: the probe gives
// the size as shown and the engine turns every picture exactly as the ffmpeg tool shows it.
#include <cmath>
#include <string>

#include "base/FFmpegLoader.h"
#include "engine/transcode_support.h"
#include "probe/AVProbe.h"

namespace {

using namespace transcodetest;

struct TTurnCase {
    const char* fixture;
    int shownWidth, shownHeight;  // the pictures are stored 240x320
};
const TTurnCase kCases[] = {
    {"portrait.mp4", 240, 320}, {"rotated.mp4", 320, 240}, {"rotated180.mp4", 240, 320}, {"rotated270.mp4", 320, 240}};

// The first picture as the tool shows it (turned by the display matrix when there is one), RGB.
std::string FirstPictureRgb(const std::string& path) {
    std::string rgb;
    testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
                   &rgb);
    return rgb;
}

class Upright : public ::testing::Test {
protected:
    void SetUp() override {
        TFFmpegLoader& loader = TFFmpegLoader::Instance();
        ASSERT_TRUE(loader.Load(EngineLibraries())) << loader.LastError();
    }
};

TEST_F(Upright, ProbeGivesTheSizeAndAspectAsShown) {
    for (const TTurnCase& c : kCases) {
        SCOPED_TRACE(c.fixture);
        TAVProbe probe;
        ASSERT_TRUE(probe.LoadFile(testmedia::Fixture(c.fixture))) << probe.LastErrorMessage();
        const TVideoStreamInfo v = probe.VideoStreamInfo(probe.FirstVideoStream());
        EXPECT_EQ(v.Width, c.shownWidth);
        EXPECT_EQ(v.Height, c.shownHeight);
        EXPECT_NEAR(v.DisplayAspectRatio, static_cast<double>(c.shownWidth) / c.shownHeight, 0.01);
    }
}

TEST_F(Upright, EngineTurnsThePicturesAsTheToolShowsThemAndWritesThemUpright) {
    const std::string dir = testmedia::TempDir();
    for (const TTurnCase& c : kCases) {
        SCOPED_TRACE(c.fixture);
        const std::string source = testmedia::Fixture(c.fixture);
        const std::string out = dir + "/" + c.fixture + ".mkv";
        // Lossless, so that the pictures compare byte for byte.
        const TRunResult run = RunTask({"-i", source, "-vcodec", "ffv1", "-an", out});
        ASSERT_TRUE(run.finished) << run.error;
        const TFileFacts facts = Probe(out);
        const TStreamFacts* video = facts.Stream("video");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, c.shownWidth);
        EXPECT_EQ(video->height, c.shownHeight);
        EXPECT_EQ(video->packets, 30);

        // The output carries no turn of its own: what it stores is what is shown.
        EXPECT_EQ(testmedia::RotationOf(out), "");

        const std::string expected = FirstPictureRgb(source);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.shownWidth * c.shownHeight * 3));
        EXPECT_TRUE(FirstPictureRgb(out) == expected) << "the first picture differs from the tool's";
    }
}

// A copied stream keeps its pictures as stored, and with them the turn that shows them upright.
TEST_F(Upright, StreamCopyKeepsTheTurn) {
    const std::string dir = testmedia::TempDir();
    for (const char* name : {"rotated.mp4", "rotated270.mp4"}) {
        SCOPED_TRACE(name);
        const std::string source = testmedia::Fixture(name);
        const std::string out = dir + "/copy-" + name;
        const TRunResult run = RunTask({"-i", source, "-vcodec", "copy", "-acodec", "copy", out});
        ASSERT_TRUE(run.finished) << run.error;
        EXPECT_NE(testmedia::RotationOf(source), "");
        EXPECT_EQ(testmedia::RotationOf(out), testmedia::RotationOf(source));
        EXPECT_TRUE(FirstPictureRgb(out) == FirstPictureRgb(source));
    }
}

// A crop and a size given with a turned source are in the picture as shown.
TEST_F(Upright, CropAndSizeApplyToThePictureAsShown) {
    const std::string out = testmedia::TempDir() + "/cropped.mkv";
    const TRunResult run = RunTask({"-i", testmedia::Fixture("rotated.mp4"), "-croptop", "40", "-cropright", "80",
                                    "-s", "120x100", "-vcodec", "ffv1", "-an", out});
    ASSERT_TRUE(run.finished) << run.error;
    const TFileFacts facts = Probe(out);
    const TStreamFacts* video = facts.Stream("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->width, 120);
    EXPECT_EQ(video->height, 100);
    // The tool's own turn, crop and scale give the same picture within the scalers' rounding
    // (about 3 per byte; a band 40 pixels off gives 18 and more).
    std::string expected;
    testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(testmedia::Fixture("rotated.mp4")) +
                       " -frames:v 1 -vf crop=240:200:0:40,scale=120:100:flags=bicubic -f rawvideo -pix_fmt rgb24 -",
                   &expected);
    const std::string actual = FirstPictureRgb(out);
    ASSERT_EQ(actual.size(), expected.size());
    double difference = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        difference += std::abs(static_cast<int>(static_cast<uint8_t>(actual[i])) - static_cast<uint8_t>(expected[i]));
    EXPECT_LT(difference / static_cast<double>(actual.size()), 8.0) << "mean difference per byte";
}

}  // namespace
