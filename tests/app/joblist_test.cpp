// SPDX-License-Identifier: GPL-3.0-or-later
// The job list: Add's probing, skipping and record defaults, Remove's selection, Clear, checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/IniStore.h"
#include "app/JobList.h"
#include "engine/EngineComponent.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder with a 2.9 s silent WAV copied under several names, a text file and a
// folder that both end in ".wav", and settings that pick format 205 with zoom "pan" and the
// extension "avi". Each test builds its list through MakeList, so every list sees these files and
// stores.
class JobList : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testmedia::TempDir();
        // 2.9 seconds of sound: the list shows whole seconds, cut off.
        const std::string clip = dir_ + "/clip.wav";
        // The WAV must exist before it is copied below, and a failed ASSERT in SetUp stops the
        // test before its body runs.
        ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 2.9 -c:a pcm_s16le " +
                                 testmedia::Quote(clip)),
                  0);
        // "CLIP.wav" differs from "clip.wav" only in case, and the first test expects Add to keep
        // it as a row of its own.
        for (const char* name : {"b.wav", "c.wav", "d.wav", "e.wav", "CLIP.wav"})
            fs::copy_file(clip, dir_ + "/" + name);
        // A ".wav" name on text content: probing it fails, so Add must skip it rather than add a
        // row.
        std::ofstream(dir_ + "/notmedia.wav") << "this is no media file";
        // A directory with a media-like name, which Add must skip as a non-file.
        fs::create_directory(dir_ + "/folder.wav");
        // Format 205's section in the settings gives the record its Zoom, and the format file's
        // FileExt gives the destination's extension. The rows end in "_ipod.avi", so the suffix
        // handed to the namer is "_ipod" plus that extension.
        settings_.WriteString("settings", "FormatCode", "205");
        settings_.WriteString("formatInfo205", "parazoom", "pan");
        formats_.WriteString("formatInfo205", "FileExt", "avi");
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // The namer puts outputs in an "out" subfolder as stem + "_(new)" + suffix. For example,
    // ".../b.wav" with "_ipod.avi" becomes ".../out/b_(new)_ipod.avi". The lambda captures this,
    // so a list must not outlive its fixture.
    TJobList MakeList() {
        return TJobList(engine_, settings_, formats_, [this](const std::string& source, const std::string& suffix) {
            return dir_ + "/out/" + fs::path(source).stem().string() + "_(new)" + suffix;
        });
    }

    std::string dir_;
    TIniStore settings_{testmedia::TempDir() + "/quillmar.ini"};
    TIniStore formats_{testmedia::TempDir() + "/quillmarformat.ini"};
    // The tests read this engine's task count to see which tasks Add and Clear leave behind.
    ZAReravIRE engine_;
};

// Six chosen paths give three rows: the folder, the second "clip.wav" and "notmedia.wav" are
// skipped. AddIndex keeps each row's position in the chosen vector (clip 0, b 4, CLIP 5), not its
// row number.
TEST_F(JobList, AddProbesEachFileAndSkipsFoldersDuplicatesAndUnreadableFiles) {
    TJobList list = MakeList();
    const std::vector<std::string> chosen = {Path("clip.wav"), Path("folder.wav"), Path("clip.wav"),
                                             Path("notmedia.wav"), Path("b.wav"), Path("CLIP.wav")};
    // Add returns the number of rows it added, not the number of paths it was given.
    EXPECT_EQ(list.Add(chosen, ""), 3);
    ASSERT_EQ(list.Count(), 3);
    struct Expected {
        std::string name;
        int addIndex;
    } expected[] = {{"clip", 0}, {"b", 4}, {"CLIP", 5}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const TJobRow& row = list.Row(i);
        EXPECT_EQ(row.Caption, Path(expected[i].name + ".wav"));
        EXPECT_TRUE(row.Checked);
        // 2.9 s is shown as "2": the seconds are cut off, not rounded.
        EXPECT_EQ(row.Length, "2");
        EXPECT_EQ(row.TrimmedLength, "2");
        // DestinationName holds the file name only, while the record's DestFile holds the full
        // path the namer built.
        EXPECT_EQ(row.DestinationName, expected[i].name + "_(new)_ipod.avi");
        EXPECT_EQ(row.Progress, "");
        ASSERT_NE(row.Record, nullptr);
        const TlvFilesRecord& r = *row.Record;
        EXPECT_EQ(r.AddIndex, expected[i].addIndex);
        EXPECT_EQ(r.SourceFile, row.Caption);
        EXPECT_EQ(r.DestFile, dir_ + "/out/" + expected[i].name + "_(new)_ipod.avi");
        EXPECT_EQ(r.DurationSec, 2);
        EXPECT_EQ(r.Zoom, "pan");
        EXPECT_EQ(r.TrimStart, 0);
        EXPECT_EQ(r.TrimLength, 0);
        EXPECT_EQ(r.WaterFont.Name, "MS Sans Serif");
        EXPECT_EQ(r.WaterFont.Size, 8);
        EXPECT_EQ(r.ImageAlpha, 168);
        EXPECT_FALSE(r.Picture().NeedsDecoration());
    }
    EXPECT_EQ(list.Selected(), 0);
    // Add's own probing tasks are removed from the engine once it finishes.
    EXPECT_EQ(engine_.TaskCount(), 0);  // the probing tasks are gone

    // A second Add of the same files adds nothing; a new one goes to the end.
    EXPECT_EQ(list.Add({Path("CLIP.wav"), Path("c.wav")}, ""), 1);
    EXPECT_EQ(list.Row(3).Caption, Path("c.wav"));
    // AddIndex counts within this call: "c.wav" is position 1 of the second vector, although it
    // lands on row 3.
    EXPECT_EQ(list.Row(3).Record->AddIndex, 1);
}

// Format 2404 has no section in either file, so Add falls back to the "mp4" extension and the
// "lbox" zoom.
TEST_F(JobList, AddWithoutTheFormatsSectionUsesMp4AndLetterbox) {
    settings_.WriteString("settings", "FormatCode", "2404");
    TJobList list = MakeList();
    ASSERT_EQ(list.Add({Path("clip.wav")}, ""), 1);
    EXPECT_EQ(list.Row(0).DestinationName, "clip_(new)_ipod.mp4");
    EXPECT_EQ(list.Row(0).Record->Zoom, "lbox");
}

// Records what a view of the list hears, one line per call.
class RecordingObserver : public IJobListObserver {
public:
    void RowsAboutToBeAdded(int first, int last) override { Log("adding", first, last); }
    void RowsAdded() override { calls.push_back("added"); }
    void RowsAboutToBeRemoved(int first, int last) override { Log("removing", first, last); }
    void RowsRemoved() override { calls.push_back("removed"); }
    void RowChanged(int row) override { Log("changed", row); }
    void SelectionChanged(int row) override { Log("selected", row); }
    // Returns the log and empties it, so each check sees only the calls made since the previous
    // Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    // -2 marks "no second number" because -1 is a real value here: SelectionChanged(-1) must log
    // "selected -1".
    void Log(const char* what, int a, int b = -2) {
        calls.push_back(std::string(what) + " " + std::to_string(a) + (b == -2 ? "" : " " + std::to_string(b)));
    }
    std::vector<std::string> calls;
};

TEST_F(JobList, TellsItsViewWhatChanged) {
    TJobList list = MakeList();
    RecordingObserver view;
    list.SetObserver(&view);
    ASSERT_EQ(list.Add({Path("clip.wav"), Path("b.wav"), Path("c.wav")}, ""), 3);
    // Adding to an empty list sends one inclusive range (0 to 2), then "added", then selects the
    // first row.
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"adding 0 2", "added", "selected 0"}));

    // Adding nothing new neither notifies nor moves the selection.
    list.Select(2);
    // Drops the "selected 2" from Select, so the next Take holds only what the failed Add sent.
    view.Take();
    EXPECT_EQ(list.Add({Path("b.wav"), Path("notmedia.wav")}, ""), 0);
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_TRUE(view.Take().empty());

    list.Remove();
    // The selected row was the last one, so once it is removed the new last row (1) is selected.
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"removing 2 2", "removed", "selected 1"}));
    list.SetProgress(0, "50%");
    list.SetProgress(0, "50%");  // unchanged: no call
    list.CheckAll();             // all checked already: no call
    list.UncheckSelected();
    // Only the first SetProgress and the uncheck of the selected row 1 produce calls.
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"changed 0", "changed 1"}));
    EXPECT_EQ(list.Row(0).Progress, "50%");
    list.Clear();
    // Clear sends one range over every row and leaves nothing selected (-1).
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"removing 0 1", "removed", "selected -1"}));
}

TEST_F(JobList, AddLeavesTheEnginesQueuedTasksAlone) {
    // A batch in progress owns the engine's tasks: adding files must not clear them.
    ASSERT_TRUE(engine_.LoadLibraries(""));
    // The engine holds a queued task before the list exists, as it does while a batch runs.
    ASSERT_GE(engine_.AddTask(Path("clip.wav")), 0);
    TJobList list = MakeList();
    EXPECT_NO_THROW(EXPECT_EQ(list.Add({Path("b.wav")}, ""), 1));
    EXPECT_EQ(engine_.TaskCount(), 1);
    // The worker-side probe gives the same row as Add.
    const TProbedSource probed = ProbeSource(Path("c.wav"));
    EXPECT_TRUE(probed.Opened);
    // DurationUs is in microseconds, so 2.9 s divided by 1000000 gives 2.
    EXPECT_EQ(probed.DurationUs / 1000000, 2);
    EXPECT_FALSE(ProbeSource(Path("folder.wav")).Opened);
    EXPECT_FALSE(ProbeSource(Path("notmedia.wav")).Opened);
    // Two identical probed sources add one row; it lands on row 1 after "b.wav".
    EXPECT_EQ(list.AddProbed({probed, probed}), 1);
    EXPECT_EQ(list.Row(1).Length, "2");
}

// With PreviewRequested set, the first Add that adds rows calls OnStartPreview and clears the
// flag, so the second Add does not call it again.
TEST_F(JobList, AddStartsARequestedPreviewOnce) {
    TJobList list = MakeList();
    int started = 0;
    list.OnStartPreview = [&] { ++started; };
    list.PreviewRequested = true;
    list.Add({Path("clip.wav")}, "");
    list.Add({Path("b.wav")}, "");
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(list.PreviewRequested);
}

TEST_F(JobList, RemoveSelectsTheRowNowInPlace) {
    TJobList list = MakeList();
    int stops = 0;
    list.OnStopPreview = [&] { ++stops; };
    ASSERT_EQ(list.Add({Path("clip.wav"), Path("b.wav"), Path("c.wav"), Path("d.wav"), Path("e.wav")}, ""), 5);

    list.Select(4);  // the last row: the new last row is selected
    list.Remove();
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Selected(), 3);
    EXPECT_EQ(list.Row(3).Caption, Path("d.wav"));

    list.Select(1);  // a middle row: its follower moves up and is selected
    list.Remove();
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(list.Row(1).Caption, Path("c.wav"));

    list.Select(-1);  // nothing selected: nothing happens
    list.Remove();
    EXPECT_EQ(list.Count(), 3);

    // Three rows remain. The first two removals leave rows, so OnStopPreview is not called; the
    // third empties the list, and the preview stops once.
    list.Select(0);
    list.Remove();
    list.Remove();
    EXPECT_EQ(stops, 0);
    list.Remove();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_EQ(list.SelectedRecord(), nullptr);
    EXPECT_EQ(stops, 1);
}

// Clear on an empty list touches neither the engine nor the preview. With rows, it empties the
// engine's tasks, including one queued outside the list, and stops the preview once.
TEST_F(JobList, ClearTouchesTheEngineOnlyWithRows) {
    TJobList list = MakeList();
    int stops = 0;
    list.OnStopPreview = [&] { ++stops; };
    ASSERT_TRUE(engine_.LoadLibraries(""));
    ASSERT_GE(engine_.AddTask(Path("clip.wav")), 0);
    list.Clear();  // empty list: the engine's task stays
    EXPECT_EQ(engine_.TaskCount(), 1);
    EXPECT_EQ(stops, 0);

    ASSERT_EQ(list.Add({Path("clip.wav"), Path("b.wav")}, ""), 2);
    ASSERT_GE(engine_.AddTask(Path("clip.wav")), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_EQ(engine_.TaskCount(), 0);
    EXPECT_EQ(stops, 1);
}

TEST_F(JobList, CheckCommands) {
    TJobList list = MakeList();
    ASSERT_EQ(list.Add({Path("clip.wav"), Path("b.wav"), Path("c.wav")}, ""), 3);
    // Spells the check marks as a string, one '1' or '0' per row, so each step compares the whole
    // list.
    auto checks = [&] {
        std::string s;
        for (int i = 0; i < list.Count(); ++i) s += list.Row(i).Checked ? '1' : '0';
        return s;
    };
    EXPECT_EQ(checks(), "111");
    list.Select(1);
    list.UncheckSelected();
    EXPECT_EQ(checks(), "101");
    // ReverseCheck flips every row, whatever is selected: "101" becomes "010".
    list.ReverseCheck();
    EXPECT_EQ(checks(), "010");
    list.Select(2);
    list.CheckSelected();
    EXPECT_EQ(checks(), "011");
    list.UncheckAll();
    EXPECT_EQ(checks(), "000");
    list.CheckAll();
    EXPECT_EQ(checks(), "111");
    // With nothing selected, UncheckSelected changes no row.
    list.Select(-1);
    list.UncheckSelected();
    EXPECT_EQ(checks(), "111");
}

// Each case gives row, theme, selection and focus; the colour varies with all four, for example
// rows 0 and 1 differ under theme 0. Themes 7 and -1 give the same colour for row 1.
TEST(JobRowColours, ThemeTintsAndSelection) {
    struct Case {
        int row, theme;
        bool selected, focused;
        uint32_t colour;  // 0x00BBGGRR
    } cases[] = {
        {0, 0, false, false, 0xFFFFFF},  {1, 0, false, false, 0xF6E6E2}, {3, 1, false, false, 0xECECEC},
        {1, 2, false, true, 0xE0F2F8},   {1, 6, false, false, 0xF7F0E1}, {1, 7, false, false, 0xEBEBEB},
        {1, -1, false, false, 0xEBEBEB}, {2, 0, true, true, 0xECCCB9},   {1, 0, true, false, 0xF8ECE5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.theme));
        EXPECT_EQ(JobRowBackground(c.row, c.theme, c.selected, c.focused), c.colour);
    }
    // The selection frame's colour depends on focus alone.
    EXPECT_EQ(JobRowSelectionFrame(true), 0xDAA07Au);
    EXPECT_EQ(JobRowSelectionFrame(false), 0xE2B598u);
}

}  // namespace
