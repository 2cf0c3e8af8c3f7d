// SPDX-License-Identifier: GPL-3.0-or-later
// Black-bar detection on letterboxed and pillarboxed pictures, and quillmar-cli convert --crop auto.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GlobalUnit.h"
#include "base/FFmpegLoader.h"
#include "probe/BlackBars.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

// Checks that DetectBlackBars measures the bars of letterboxed and pillarboxed fixtures, reports
// none on pictures without them, and explains failures on files with no picture. It also checks
// that quillmar-cli convert with --crop auto removes them. The fixture's SetUp loads the engine
// libraries before each TEST_F body. ExpectNear allows each margin to miss by 4 pixels.
// ConvertedBars runs one conversion into a temporary folder and measures the single file it
// writes. The cancellation test uses plain TEST, so that SetUp does not run for it.
class BlackBars : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed ASSERT in SetUp ends the test before its body runs, with the loader's error
        // text attached.
        ASSERT_TRUE(LoadLibraries("", EngineLibraries(), error)) << error;
    }
};

// Each margin may be off by up to 4 pixels but must be even: an expected 80 accepts 76 to 84, yet
// 81 still fails the evenness check. Width and Height are not compared here, so the caller checks
// them exactly.
void ExpectNear(const TBlackBars& found, const TBlackBars& expected) {
    EXPECT_NEAR(found.Top, expected.Top, 4);
    EXPECT_NEAR(found.Bottom, expected.Bottom, 4);
    EXPECT_NEAR(found.Left, expected.Left, 4);
    EXPECT_NEAR(found.Right, expected.Right, 4);
    for (int m : {found.Top, found.Bottom, found.Left, found.Right}) EXPECT_EQ(m % 2, 0) << m;
}

TEST_F(BlackBars, FoundWithinFourPixelsAndNoneWithoutBars) {
    struct Case {
        const char* fixture;
        TBlackBars expected;
    };
    const Case cases[] = {
        {"pillarbox.mp4", {0, 0, 80, 80, 640, 360}},
        // Its first second fades in from black: the dark pictures must not hide the bars.
        {"letterbox.mp4", {60, 60, 0, 0, 640, 480}},
        {"short.mp4", {0, 0, 0, 0, 320, 240}},
        {"h720.mp4", {0, 0, 0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const TBlackBarsResult r = DetectBlackBars(testmedia::Fixture(c.fixture));
        // ASSERT inside the loop returns from the whole test, so the first file that cannot be
        // read skips every later case.
        ASSERT_TRUE(r.Ok) << r.Error;
        ExpectNear(r.Bars, c.expected);
        // The picture size must match exactly, unlike the margins.
        EXPECT_EQ(r.Bars.Width, c.expected.Width);
        EXPECT_EQ(r.Bars.Height, c.expected.Height);
    }
}

TEST_F(BlackBars, FilesWithoutPicturesSayWhy) {
    for (const char* fixture : {"audio.wav", "random.bin"}) {
        const std::string path = testmedia::Fixture(fixture);
        const TBlackBarsResult r = DetectBlackBars(path);
        EXPECT_FALSE(r.Ok) << fixture;
        // The error must name the file that was asked for, so a message without the path fails.
        EXPECT_NE(r.Error.find(path), std::string::npos) << r.Error;
    }
    // For a path that does not exist, only the failure is checked, not the wording of the message.
    EXPECT_FALSE(DetectBlackBars(testmedia::TempDir() + "/missing.mp4").Ok);
}

// Converts `source` with the H.264 format at full screen and returns the output's bars.
TBlackBars ConvertedBars(const std::string& source, const std::string& cropOption) {
    const std::string dir = testmedia::TempDir();
    const std::string settings = dir + "/settings.ini";
    // The settings file shipped beside the CLI binary is copied, so the conversion starts from the
    // shipped defaults.
    fs::copy_file(ShippedSettingsFile(fs::path(testmedia::CliPath()).parent_path().string()), settings);
    fs::create_directories(dir + "/out");
    std::string log;
    const int rc = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --format 2303 --zoom full " +
                                      cropOption + " --settings " + testmedia::Quote(settings) + " --output-dir " +
                                      testmedia::Quote(dir + "/out") + " " + testmedia::Quote(source),
                                  &log, true);
    EXPECT_EQ(rc, 0) << log;
    const auto entries = testmedia::FolderEntries(dir + "/out");
    // The conversion must write exactly one file. Otherwise the test is failed with the CLI log,
    // and TBlackBars{} is returned so the caller's checks still run.
    if (entries.size() != 1) {
        ADD_FAILURE() << log;
        return {};
    }
    const TBlackBarsResult r = DetectBlackBars(dir + "/out/" + entries[0]);
    EXPECT_TRUE(r.Ok) << r.Error;
    return r.Bars;
}

TEST_F(BlackBars, ConvertWithCropAutoCutsEachFilesBars) {
    const std::string source = testmedia::Fixture("pillarbox.mp4");
    const TBlackBars kept = ConvertedBars(source, "");
    // Together, the bars on the two sides must stay above 80 pixels after a plain conversion;
    // otherwise the cropped result below would prove nothing.
    EXPECT_GT(kept.Left + kept.Right, 80);  // the bars survive a plain conversion
    const TBlackBars cut = ConvertedBars(source, "--crop auto");
    // After auto crop, at most 8 pixels of bars may remain on all four sides together.
    EXPECT_LE(cut.Left + cut.Right + cut.Top + cut.Bottom, 8);

    std::string out;
    // "automatic" is not accepted as a spelling of auto. The 2>&1 sends stderr into `out`, so the
    // usage message can be searched for.
    EXPECT_NE(testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --crop automatic " +
                                 testmedia::Quote(source) + " 2>&1",
                             &out),
              0);
    EXPECT_NE(out.find("--crop needs T,B,L,R: four whole numbers of 0 or more, or auto"), std::string::npos) << out;
}

}  // namespace

// A search told to stop ends at its next point, with no bars and no error.
TEST(BlackBarsCancel, ACancelledSearchEndsWithoutAResult) {
    // The flag is already set before the call, so the search stops at its first check.
    std::atomic<bool> cancel{true};
    const TBlackBarsResult r = DetectBlackBars(testmedia::Fixture("letterbox.mp4"), 10, &cancel);
    EXPECT_TRUE(r.Cancelled);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.empty());
    // With the search cancelled, the bars must equal a value-initialised TBlackBars.
    EXPECT_EQ(r.Bars, TBlackBars{});
}
