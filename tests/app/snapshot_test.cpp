// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot files: BMP and JPEG writers, the preferences choosing the four files, the folder rule.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "app/GlobalUnit.h"
#include "app/ParameterLists.h"
#include "app/Snapshot.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

class RecordingPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& t) override { shown.push_back(t); }
    void ShowMessageBox(const std::string& c, const std::string& t) override { shown.push_back(c + ": " + t); }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
    std::vector<std::string> shown;
};

// Left half red, right half blue.
TBitmap24 TwoColours(int w, int h) {
    TBitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Bits() + static_cast<size_t>(y) * b.Stride() + x * 3;
            p[0] = x < w / 2 ? 0 : 255;  // blue
            p[1] = 0;
            p[2] = x < w / 2 ? 255 : 0;  // red
        }
    return b;
}

}  // namespace

TEST(Snapshot, WritesTheChosenFilesWithTheRightPictures) {
    const std::string dir = testmedia::TempDir();
    TAppSettings settings(dir + "/quillmar.ini");
    // The folder and its parent do not exist yet, so the first snapshot with pictures has to
    // create both before it can write.
    settings.SetSnapOutPutDir(dir + "/snaps/new");  // made with its parents
    RecordingPrompt prompt;
    std::vector<std::string> opened;
    const auto open = [&](const std::string& f) { opened.push_back(f); };

    // A bitmap made with no size gives no files and never calls the open callback.
    EXPECT_TRUE(TakeSnapshot(TBitmap24(), 10, 10, settings, prompt, open).empty());
    EXPECT_TRUE(opened.empty());

    // The small files are asked for at 20x30, which is not the 64x48 picture's shape, so the width
    // and height checks below show that they are scaled to exactly that size.
    const auto written = TakeSnapshot(TwoColours(64, 48), 20, 30, settings, prompt, open);
    ASSERT_EQ(written.size(), 4u);
    // The paths come back in the order of kSnapshotNames, inside the configured folder.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(written[i], dir + "/snaps/new/" + kSnapshotNames[i]);
    // The open callback runs once per snapshot with the folder, written with a trailing slash, not
    // with any one file.
    EXPECT_EQ(opened, std::vector<std::string>{dir + "/snaps/new/"});
    const struct {
        const char* name;
        int w, h;
    } expected[] = {{"Snapshot_full.bmp", 64, 48}, {"Snapshot_small.bmp", 20, 30}, {"Snapshot_full.jpg", 64, 48},
                    {"Snapshot_small.jpg", 20, 30}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        QImage img(QString::fromStdString(dir + "/snaps/new/" + e.name));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), e.w);
        EXPECT_EQ(img.height(), e.h);
        // The pixel two columns in from the left is in the red half and the one two columns in
        // from the right is in the blue half. For the 20-wide files these are x=2 and x=17. The
        // limit of 200 leaves room for JPEG loss.
        EXPECT_GT(qRed(img.pixel(2, e.h / 2)), 200);
        EXPECT_GT(qBlue(img.pixel(e.w - 3, e.h / 2)), 200);
    }

    settings.SetSnapJpg(false);
    settings.SetSnapSmallSize(false);
    // Removing the folder makes the next snapshot create it again, so the folder listing below
    // holds only what that one run wrote.
    fs::remove_all(dir + "/snaps/new");
    // With JPEG and small size both switched off, only the full-size BMP is left to write.
    EXPECT_EQ(TakeSnapshot(TwoColours(8, 8), 4, 4, settings, prompt, open).size(), 1u);
    EXPECT_EQ(testmedia::FolderEntries(dir + "/snaps/new"), std::vector<std::string>{"Snapshot_full.bmp"});
    // No run in this test shows anything to the user.
    EXPECT_TRUE(prompt.shown.empty());
}

TEST(Snapshot, FolderThatCannotBeMadeIsReportedAndTheWriteFails) {
    const std::string dir = testmedia::TempDir();
    testmedia::WriteFile(dir + "/file", "x");
    TAppSettings settings(dir + "/quillmar.ini");
    // A regular file cannot have a subfolder, so creating this folder has to fail.
    settings.SetSnapOutPutDir(dir + "/file/sub");  // below a file: cannot exist
    RecordingPrompt prompt;
    // A null open callback is passed here. The error reaches the caller as std::runtime_error
    // after the warning has been shown.
    EXPECT_THROW(TakeSnapshot(TwoColours(8, 8), 4, 4, settings, prompt, nullptr), std::runtime_error);
    ASSERT_EQ(prompt.shown.size(), 1u);
    // The message joins caption and text with ": ", as RecordingPrompt does, and is matched
    // character for character.
    EXPECT_EQ(prompt.shown[0], "Warning: Cannot create output directory:" + dir +
                                   "/file/sub.It will create default directory " + DefaultOutputDir() + "!");
    // After the failure, the settings point at the default folder.
    EXPECT_EQ(settings.SnapOutPutDir(), DefaultOutputDir());
}

// A second snapshot keeps the first: its files carry the set's number.
TEST(Snapshot, LaterSetsAreNumberedAndKeepTheFirst) {
    const std::string dir = testmedia::TempDir();
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetSnapOutPutDir(dir + "/snaps");
    RecordingPrompt prompt;
    const auto first = TakeSnapshot(TwoColours(8, 8), 4, 4, settings, prompt, nullptr);
    // The first set's bytes are read before the second snapshot, so the check after it shows that
    // the earlier file was left as it was.
    const std::string firstBytes = testmedia::ReadFile(first[0]);
    const auto second = TakeSnapshot(TwoColours(16, 8), 4, 4, settings, prompt, nullptr);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], dir + "/snaps/Snapshot_full_2.bmp");
    EXPECT_EQ(second[3], dir + "/snaps/Snapshot_small_2.jpg");
    EXPECT_EQ(testmedia::ReadFile(first[0]), firstBytes);
    // A set counts as taken as long as any of its files is there.
    fs::remove(dir + "/snaps/Snapshot_full_2.bmp");
    // Snapshot_full_2.bmp is gone but the other three files of set 2 remain, so the next set is
    // numbered 3, not 2.
    EXPECT_EQ(TakeSnapshot(TwoColours(8, 8), 4, 4, settings, prompt, nullptr)[0], dir + "/snaps/Snapshot_full_3.bmp");
}
