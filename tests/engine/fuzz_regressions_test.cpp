// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets found, each pinned with a small generated input of the same kind. Leaks
// show as failures under the ASan build (LeakSanitizer at exit); the checks here hold everywhere.
#include "engine/transcode_support.h"

using namespace transcodetest;

namespace {

// A paletted picture scaled to another size: the scaler's slice threads leaked their contexts.
TEST(FuzzRegressions, PalettedPictureScalesWithoutLeaking) {
    const std::string dir = testmedia::TempDir();
    const std::string source = MakeMedia(dir, "pal.mkv",
                                         "-f lavfi -i testsrc2=size=64x48:rate=10:duration=0.5 -pix_fmt pal8 -c:v png");
    const std::string output = dir + "/out.avi";
    const TRunResult run = RunTask({"-i", source, "-s", "32x32", "-vcodec", "mpeg4", output});
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
    const TFileFacts out = Probe(output);
    ASSERT_NE(out.Stream("video"), nullptr);
    EXPECT_EQ(out.Stream("video")->width, 32);
    EXPECT_EQ(out.Stream("video")->packets, 5);
}

}  // namespace
