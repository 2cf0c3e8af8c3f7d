// SPDX-License-Identifier: GPL-3.0-or-later
// The job list's Destination File column names the file the next Start writes: it follows the
// format and the output folder the user chooses, gives two sources of one name the names Start
// gives them, and after a batch names the files written.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "UiTestSupport.h"
#include "app/BatchControl.h"
#include "app/IniStore.h"
#include "app/OutputNames.h"
#include "widgets/JobListView.h"

using namespace uitest;

namespace {

constexpr int kWebmFormat = 2503;  // a format whose files end in .webm

struct DestinationFixture {
    DestinationFixture() {
        f.services.settingsFile = f.settingsFile;
        std::filesystem::copy_file(testmedia::SourceDataFile("quillmar.ini"), f.settingsFile);
        out = f.folder + "/out";
        TIniStore(f.settingsFile).WriteString("settings", "OutPutDir", out);
    }
    TfrmMain& Shown(const std::vector<std::string>& files) {
        w = f.Make();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QStringList paths;
        for (const std::string& file : files) paths << QString::fromStdString(file);
        w->AddPaths(paths);
        EXPECT_TRUE(WaitFor([&] { return !w->Adding() && w->Jobs().Count() == static_cast<int>(files.size()); }));
        return *w;
    }
    // The column's text as the list shows it.
    std::string Shown(int row) {
        auto* list = Find<JobListView>(*w, "lvFiles");
        return list->model()->index(row, 3).data(Qt::DisplayRole).toString().toStdString();
    }
    WindowFixture f;
    std::string out;
    std::unique_ptr<TfrmMain> w;
};

TEST(DestinationColumn, FollowsTheFormatAndTheFolder) {
    DestinationFixture d;
    TfrmMain& w = d.Shown({testmedia::Fixture("av.mp4")});
    EXPECT_EQ(d.Shown(0), "av_(new).mp4");

    // Right after the format is chosen with the mouse, the column has the new extension.
    ChooseFormat(w, kWebmFormat);
    ASSERT_EQ(w.Settings().FormatCode(), kWebmFormat);
    EXPECT_EQ(d.Shown(0), "av_(new).webm");

    // Another folder, where that name is taken: the next free one.
    const std::string other = d.f.folder + "/other";
    std::filesystem::create_directories(other);
    testmedia::WriteFile(other + "/av_(new).webm", "x");
    d.f.chosenFolder = QString::fromStdString(other);
    Click(Find<QPushButton>(w, "btnBrows"));
    EXPECT_EQ(d.Shown(0), "av_(new_1).webm");
    EXPECT_EQ(w.Jobs().Row(0).Record->DestFile, other + "/av_(new_1).webm");
}

// Two sources of the same name from two folders: the first checked one takes "_(new)", the next
// "_(new_1)", as Start names them; unchecking the first gives its name to the second.
TEST(DestinationColumn, TwoSourcesOfOneNameGetTheNamesStartGivesThem) {
    DestinationFixture d;
    const std::string a = d.f.folder + "/a", b = d.f.folder + "/b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    std::filesystem::copy_file(testmedia::Fixture("av.mp4"), a + "/clip.mp4");
    std::filesystem::copy_file(testmedia::Fixture("av.mp4"), b + "/clip.mp4");
    TfrmMain& w = d.Shown({a + "/clip.mp4", b + "/clip.mp4"});
    EXPECT_EQ(d.Shown(0), "clip_(new).mp4");
    EXPECT_EQ(d.Shown(1), "clip_(new_1).mp4");

    auto* list = Find<JobListView>(w, "lvFiles");
    const QRect firstRow = list->visualRect(list->model()->index(0, 0));
    // The check box sits at the start of the row.
    Click(list->viewport(), QPoint(firstRow.left() + 10, firstRow.center().y()));
    ASSERT_FALSE(w.Jobs().Row(0).Checked);
    ASSERT_TRUE(WaitFor([&] { return d.Shown(1) == "clip_(new).mp4"; })) << d.Shown(1);
}

// After the batch each converted row names the file written (never a work-in-progress name); a
// change of format shows the next name again.
TEST(DestinationColumn, NamesTheFilesTheBatchWrote) {
    DestinationFixture d;
    TfrmMain& w = d.Shown({testmedia::Fixture("av.mp4")});
    std::filesystem::create_directories(d.out);
    testmedia::WriteFile(d.out + "/av_(new).mp4", "taken after the file was added");
    Click(Find<QToolButton>(w, "btnStart"));
    ASSERT_TRUE(WaitFor([&] { return !w.Batch().Running(); }, 120000)) << "the batch did not end";
    ASSERT_EQ(w.Jobs().Row(0).Progress, "100%");
    const std::string written = FinalOutputName(w.Batch().Destinations()[0]);
    EXPECT_EQ(written, d.out + "/av_(new_1).mp4");
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(d.Shown(0), "av_(new_1).mp4");

    ChooseFormat(w, kWebmFormat);
    EXPECT_EQ(d.Shown(0), "av_(new).webm");
}

TEST(OutputNames, FinalOutputNameDropsTheWorkInProgressEnding) {
    EXPECT_EQ(FinalOutputName("/o/clip_(new).mp4.partial"), "/o/clip_(new).mp4");
    EXPECT_EQ(FinalOutputName("/o/clip_(new).mp4"), "/o/clip_(new).mp4");
    EXPECT_EQ(FinalOutputName(".partial"), ".partial");
}

}  // namespace
