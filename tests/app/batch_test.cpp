// SPDX-License-Identifier: GPL-3.0-or-later
// Destination naming and running a batch of the job list through the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/OutputNames.h"
#include "app/ParameterLists.h"
#include "engine/EngineComponent.h"
#include "engine/task/FFmpegTask.h"
#include "base/MainThread.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

class TRecordingPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { boxes.push_back("|" + text); }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        boxes.push_back(caption + "|" + text);
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
    std::vector<std::string> boxes;
};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Destination names follow "<base>_(new)<suffix>" in the output folder, and each taken name moves
// the search on to _(new_1), _(new_2) and so on. Only the base name of the source counts: its
// folder and extension are dropped.
TEST(BuildOutputName, SkipsEveryTakenNameInTurn) {
    const std::string dir = testmedia::TempDir() + "/names_out";
    TAppSettings settings(testmedia::TempDir() + "/names.ini");
    settings.SetOutPutDir(dir);  // no trailing '/', not there yet: created on demand
    TRecordingPrompt prompt;

    const std::string first = BuildOutputName(settings, prompt, "/media/a/clip.avi", ".mp4");
    EXPECT_EQ(first, dir + "/clip_(new).mp4");
    EXPECT_TRUE(fs::is_directory(dir));
    // Same base name from another folder: same destination while nothing exists.
    EXPECT_EQ(BuildOutputName(settings, prompt, "/media/b/clip.mkv", ".mp4"), first);

    // Once the first candidate exists as a file, the same base name moves on to _(new_1). The
    // source has no folder here, which makes no difference to the result.
    Touch(first);
    EXPECT_EQ(BuildOutputName(settings, prompt, "clip.avi", ".mp4"), dir + "/clip_(new_1).mp4");
    Touch(dir + "/clip_(new_1).mp4");
    EXPECT_EQ(BuildOutputName(settings, prompt, "clip.avi", ".mp4"), dir + "/clip_(new_2).mp4");
    // A dangling link is taken too: writing through it would create a file elsewhere.
    fs::create_symlink(dir + "/nowhere", dir + "/clip_(new_2).mp4");
    // The symlink points at a target that does not exist, yet its name still counts as taken, so
    // the search goes on to _(new_3).
    EXPECT_EQ(BuildOutputName(settings, prompt, "clip.avi", ".mp4"), dir + "/clip_(new_3).mp4");
    // The numbering is kept per suffix: clip_(new).mp3 is free even though four .mp4 names with
    // that base are taken.
    EXPECT_EQ(BuildOutputName(settings, prompt, "clip.avi", ".mp3"), dir + "/clip_(new).mp3");
    // No message was shown, because the configured folder could be created.
    EXPECT_TRUE(prompt.boxes.empty());
}

// A base name too long for a file name is cut to fit, never inside a character, and the search for
// a free name ends even where the system cannot look names up.
TEST(BuildOutputName, LongNamesAreCutToFitAndTheSearchEnds) {
    // FreeOutputName is given the folder directly, so the folder is made here first; Touch can
    // then create the candidate files in it.
    const std::string dir = testmedia::TempDir() + "/long_names";
    fs::create_directories(dir);
    // 130 two-byte letters make 260 bytes. The suffix "_(new).mp4" takes 10 bytes of the 255 a
    // name may hold, which leaves at most 245 for the base. Because 245 is odd, a cut at 245 would
    // fall inside a letter, so the cut has to end on an even byte count such as 244.
    const std::string accented = [] {
        std::string s;
        for (int i = 0; i < 130; ++i) s += "\xC3\xA9";  // "é", two bytes each
        return s;
    }();
    // The 250 'a's need a cut as well, since 250 + 10 = 260 bytes is over 255, but every byte
    // there is a character boundary.
    for (const std::string& base : {std::string(250, 'a'), accented}) {
        const std::string first = FreeOutputName(dir, "/media/" + base + ".mkv", ".mp4");
        const std::string name = fs::path(first).filename().string();
        EXPECT_LE(name.size(), 255u);
        // Every first name ends with the 10 bytes "_(new).mp4", so name.size() - 10 is the number
        // of base bytes that were kept.
        EXPECT_EQ(name.compare(name.size() - 10, 10, "_(new).mp4"), 0) << name;
        EXPECT_EQ(base.compare(0, name.size() - 10, name, 0, name.size() - 10), 0) << "a prefix of the base name";
        // A byte whose top two bits are 10 is a UTF-8 continuation byte. If the first byte left
        // out of the name were one, the cut would have split a letter.
        EXPECT_NE(static_cast<unsigned char>(base[name.size() - 10]) & 0xC0, 0x80) << "cut inside a character";
        Touch(first);
        ASSERT_TRUE(fs::exists(first)) << "the name can be created";
        const std::string second = FreeOutputName(dir, base + ".mkv", ".mp4");
        EXPECT_EQ(fs::path(second).filename().string(), name.substr(0, name.size() - 10) + "_(new_1).mp4");
        Touch(second);
        EXPECT_TRUE(fs::exists(second));
    }
    // A folder path longer than the system takes: the name is given (creating it fails then).
    const std::string deep = dir + "/" + std::string(5000, 'd');
    // A single folder component of 5000 'd's lies past what the system can look up. The expected
    // result is the plain first candidate, so the search has to give up without counting on.
    EXPECT_EQ(FreeOutputName(deep, "clip.avi", ".mp4"), deep + "/clip_(new).mp4");
}

// When the configured folder cannot be made, the name falls back to the default folder under HOME.
// That folder is created and written back into the settings, and one warning is shown.
TEST(BuildOutputName, UncreatableFolderFallsBackToTheDefaultAndStoresIt) {
    const std::string home = testmedia::TempDir() + "/names_home";
    fs::create_directories(home);
    // HOME is saved and pointed into the temporary folder, so that DefaultOutputDir resolves
    // there.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);

    const std::string blocker = testmedia::TempDir() + "/names_blocker";
    // A regular file where a parent folder should be makes blocker + "/out" impossible to create.
    Touch(blocker);  // a file where a parent folder should be
    const std::string bad = blocker + "/out";
    TAppSettings settings(testmedia::TempDir() + "/names_bad.ini");
    settings.SetOutPutDir(bad);
    TRecordingPrompt prompt;

    const std::string name = BuildOutputName(settings, prompt, "/x/clip.avi", ".mp4");
    const std::string fallback = DefaultOutputDir();
    // HOME is restored before any ASSERT can return early; an early return would leave it changed
    // for the tests that follow.
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");

    // The default folder is a fixed subfolder of HOME.
    ASSERT_EQ(fallback, home + "/quillmar");
    EXPECT_EQ(name, fallback + "/clip_(new).mp4");
    EXPECT_TRUE(fs::is_directory(fallback));
    EXPECT_EQ(settings.OutPutDir(), fallback);
    // Exactly one box is expected. Its caption is "Warning", and its text names both the bad
    // folder and the fallback folder.
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0], "Warning|Cannot create output directory:" + bad +
                                   ".It will create default directory " + fallback + "!");
}

std::string DataFile(const char* name) { return testmedia::SourceDataFile(name); }

// Records every progress line as an event carrying its task index and "[n/total]" label, and every
// TaskEnded as an end event, all in arrival order. Ended() counts the end events at the moment it
// is called, which lets an after-conversion action note how many tasks had ended by then.
class TRecordingView : public IProgressView {
public:
    void ShowProgress(const TProgressTexts& texts) override {
        last = texts;
        ++shown;
        events.push_back({texts.TaskIndex, false, texts.Task});
    }
    // bar starts at -1 so that a test can tell whether SetBar was ever called; one test expects
    // 100 at the end.
    void SetBar(int percent) override { bar = percent; }
    // Only a completed task is labelled "ok"; any other end gets an empty text, which the
    // concurrency test would reject.
    void TaskEnded(int taskIndex, bool completed) override { events.push_back({taskIndex, true, completed ? "ok" : ""}); }
    bool OpenFolderAfterConversion() const override { return openFolder; }
    bool ShutDownAfterConversion() const override { return shutDown; }
    void Close() override { ++closed; }
    int Ended() const {
        int n = 0;
        for (const auto& e : events) n += e.ended;
        return n;
    }
    struct TEvent {
        int task;
        bool ended;       // TaskEnded, else a ShowProgress line
        std::string text;  // the line's task label; "ok" for a completed task
    };
    TProgressTexts last;
    std::vector<TEvent> events;
    // closed counts Close calls, and one batch is expected to close the view exactly once.
    int shown = 0, bar = -1, closed = 0;
    // Opening the folder is asked for by default and shutting down is not, so a batch calls
    // OpenFolder unless a test changes these flags.
    bool openFolder = true, shutDown = false;
};

TEST(BatchLabels, FileLabelAndPriority) {
    // "/" + 45 letters + ".mp4" is exactly 50 characters and stays whole. The 60-character path
    // keeps its first 44 characters and then gets "..." and the extension without its dot, 50
    // characters in all.
    const std::string path50 = "/" + std::string(45, 'a') + ".mp4";
    EXPECT_EQ(ShortFileLabel(path50), path50);
    const std::string path60 = "/" + std::string(55, 'b') + ".mp4";
    EXPECT_EQ(ShortFileLabel(path60), path60.substr(0, 44) + "...mp4");
    // A 61-character path with no extension keeps its first 44 characters and gets two dots
    // instead of three.
    EXPECT_EQ(ShortFileLabel("/" + std::string(60, 'c')), "/" + std::string(43, 'c') + "..");
    // Characters count, not bytes: 50 two-byte letters stay whole; 60 are cut between letters.
    std::string wide50, wide60;
    // 50 two-byte letters are 100 bytes but only 50 characters, so the label stays whole.
    for (int i = 0; i < 50; ++i) wide50 += "\xc3\xa9";
    EXPECT_EQ(ShortFileLabel(wide50), wide50);
    // 56 letters plus ".mkv" make 60 characters. The label is the first 44 letters followed by
    // "...mkv", so the cut falls between letters.
    for (int i = 0; i < 56; ++i) wide60 += "\xc3\xa9";
    wide60 += ".mkv";
    std::string first44;
    for (int i = 0; i < 44; ++i) first44 += "\xc3\xa9";
    EXPECT_EQ(ShortFileLabel(wide60), first44 + "...mkv");

    // Settings 0 to 3 map to idle, normal, lower and lowest. Any other value, such as 4 or -1,
    // makes PriorityOfSetting return false.
    const struct {
        int setting;
        bool valid;
        TThreadPriority priority;
    } cases[] = {{0, true, tpIdle}, {1, true, tpNormal}, {2, true, tpLower}, {3, true, tpLowest}, {4, false, tpHigher},
                 {-1, false, tpHigher}};
    for (const auto& c : cases) {
        // p starts at tpHigher, which no valid setting yields, so an unchanged p shows that an
        // invalid setting writes nothing.
        TThreadPriority p = tpHigher;
        EXPECT_EQ(PriorityOfSetting(c.setting, p), c.valid) << c.setting;
        EXPECT_EQ(p, c.priority) << c.setting;
    }
}

// Two good sources around one the engine refuses: the good ones convert with the default
// format, the refused one fails alone and the engine's task numbers keep naming the right rows.
TEST(BatchControl, ConvertsGoodSourcesAndKeepsTaskRowsAligned) {
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir();
    const std::string out = dir + "/out";
    const std::string bad = dir + "/bad.mp4";
    fs::copy_file(testmedia::Fixture("av.mp4"), bad);
    // The shipped settings hold the default format's parameter choices.
    fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");

    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(out);
    const TIniStore formats(DataFile("quillmarformat.ini"));
    TRecordingPrompt prompt;
    TRecordingView view;
    {
        // The engine and batch live in this block, so they are destroyed before the dispatcher is
        // cleared and before the outputs are probed.
        ZAReravIRE engine;
        // The job list names destinations through BuildOutputName, so the _(new)/_(new_N) rule
        // applies inside the batch.
        TJobList jobs(engine, settings.Store(), formats, [&](const std::string& source, const std::string& suffix) {
            return BuildOutputName(settings, prompt, source, suffix);
        });
        ASSERT_EQ(jobs.Add({testmedia::Fixture("av.avi"), bad, testmedia::Fixture("av.mkv")}, ""), 3);
        std::ofstream(bad, std::ios::trunc) << "no longer a media file";

        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        std::vector<std::string> opened;
        batch.OpenFolder = [&](const std::string& folder) { opened.push_back(folder); };
        // view.shutDown is false, so any call to ShutdownComputer fails the test.
        batch.ShutdownComputer = [] { ADD_FAILURE() << "not asked for"; };
        std::vector<std::pair<int, bool>> ended;
        // OnTaskEnded receives the job row and not the engine's task index: tasks 0 and 1 report
        // rows 0 and 2.
        batch.OnTaskEnded = [&](const TTerminateInfo& info, int row) {
            ended.emplace_back(row, info.Completed && !info.Failed);
        };
        bool batchEnded = false;
        batch.OnBatchEnded = [&] { batchEnded = true; };

        // Start succeeds even though one source is refused; the refusal is recorded instead of
        // stopping the batch.
        ASSERT_TRUE(batch.Start());
        // TaskRows maps each engine task index to its job row. Refused row 1 gets no task, so task
        // 1 belongs to row 2.
        EXPECT_EQ(batch.TaskRows(), (std::vector<int>{0, 2}));
        ASSERT_EQ(batch.Refused().size(), 1u);
        EXPECT_EQ(batch.Refused()[0].Row, 1);
        EXPECT_FALSE(batch.Refused()[0].Message.empty());
        // ServeUntil runs queued callbacks until batchEnded is set or the limit passes; it returns
        // false on timeout.
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return batchEnded; }, 120000));

        EXPECT_EQ(ended, (std::vector<std::pair<int, bool>>{{0, true}, {2, true}}));
        EXPECT_EQ(jobs.Row(0).Progress, "100%");
        EXPECT_EQ(jobs.Row(1).Progress, "Failed");
        EXPECT_EQ(jobs.Row(2).Progress, "100%");
        EXPECT_GT(view.shown, 0);
        EXPECT_EQ(view.bar, 100);
        EXPECT_EQ(view.closed, 1);
        // OpenFolder runs once, with the output folder, because view.openFolder is true.
        EXPECT_EQ(opened, (std::vector<std::string>{out}));
        EXPECT_EQ(engine.TaskCount(), 0);
        EXPECT_FALSE(batch.Running());
    }
    SetMainThreadDispatcher(nullptr);

    // The two sources share a base name: the second got its own destination in the same batch.
    for (const char* name : {"av_(new).mp4", "av_(new_1).mp4"}) {
        // ffprobe prints one codec type per stream line, so a good output must list both a video
        // and an audio stream.
        std::string probe;
        ASSERT_EQ(testmedia::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " +
                                     testmedia::Quote(out + "/" + name),
                                 &probe),
                  0)
            << name;
        EXPECT_NE(probe.find("video"), std::string::npos) << name << ": " << probe;
        EXPECT_NE(probe.find("audio"), std::string::npos) << name;
    }
    // The refused source leaves no output behind.
    EXPECT_FALSE(fs::exists(out + "/bad_(new).mp4"));
}

// With "Conversions at once" 2 stored, the first two tasks run together and the third follows;
// the view gets every running task's own lines, each task's end after its last line, and the
// after-conversion actions run once, only after every task has ended (the short last task ends
// while the long second one still runs).
TEST(BatchControl, StoredConversionsAtOnceRunTogetherAndActionsWaitForAll) {
    // MaxConversionsAtOnce caps the stored setting, so on one core the two tasks could not overlap
    // and the test is skipped.
    if (MaxConversionsAtOnce() < 2) GTEST_SKIP() << "a single core runs one conversion at a time";
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir();
    std::vector<std::string> sources;
    // Test-pattern video with a sine tone, 10 s and 40 s long, in MPEG-4 and PCM. This makes the
    // first two tasks long enough that both are still running right after Start.
    for (const int seconds : {10, 40}) {
        sources.push_back(dir + "/clip" + std::to_string(seconds) + ".mkv");
        const std::string d = std::to_string(seconds);
        ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" + d +
                                 " -f lavfi -i sine=duration=" + d + " -c:v mpeg4 -q:v 5 -c:a pcm_s16le " +
                                 testmedia::Quote(sources.back())),
                  0);
    }
    sources.push_back(testmedia::Fixture("short.mp4"));
    fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(dir + "/out");
    // With two conversions at once, task 2 has to wait for one of the first two tasks to end.
    settings.SetConversionsAtOnce(2);
    const TIniStore formats(DataFile("quillmarformat.ini"));
    TRecordingPrompt prompt;
    TRecordingView view;
    // With shutDown set, the batch also runs ShutdownComputer. Both actions record view.Ended()
    // when they run, so the values show whether they waited for every task.
    view.shutDown = true;
    std::vector<int> actionsAfter;  // tasks ended when each action ran
    {
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [&](const std::string& source, const std::string& suffix) {
            return BuildOutputName(settings, prompt, source, suffix);
        });
        ASSERT_EQ(jobs.Add(sources, ""), 3);
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        batch.OpenFolder = [&](const std::string&) { actionsAfter.push_back(view.Ended()); };
        batch.ShutdownComputer = [&] { actionsAfter.push_back(view.Ended()); };
        bool ended = false;
        batch.OnBatchEnded = [&] { ended = true; };
        ASSERT_TRUE(batch.Start());
        // The third waits for a free place; the first two (10 s and 40 s) cannot have ended yet.
        EXPECT_FALSE(engine.Task(2).Running());
        EXPECT_TRUE(engine.Task(0).Running());
        EXPECT_TRUE(engine.Task(1).Running());
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return ended; }, 240000));
        for (int r = 0; r < 3; ++r) EXPECT_EQ(jobs.Row(r).Progress, "100%") << r;
        for (const std::string& d : batch.Destinations()) EXPECT_TRUE(fs::exists(d)) << d;
    }
    SetMainThreadDispatcher(nullptr);

    // For each task, every progress line must carry "[n/3]" with n counted from 1, no line may
    // come after its end, and there must be exactly one end, marked "ok".
    for (int task = 0; task < 3; ++task) {
        SCOPED_TRACE("task " + std::to_string(task));
        int lines = 0, ends = 0;
        for (const auto& e : view.events) {
            if (e.task != task) continue;
            if (e.ended) {
                ++ends;
                EXPECT_EQ(e.text, "ok");
            } else {
                EXPECT_EQ(ends, 0) << "a line after the task's end";
                EXPECT_EQ(e.text, "[" + std::to_string(task + 1) + "/3]");
                ++lines;
            }
        }
        EXPECT_GT(lines, 0);
        EXPECT_EQ(ends, 1);
    }
    // Both actions saw three ended tasks, so neither ran while the 40 s task was still going.
    EXPECT_EQ(actionsAfter, (std::vector<int>{3, 3}));
}

// A trim start of 10 s and a trim length of 5 s convert five seconds from second 10.
TEST(BatchControl, TrimmedJobConvertsItsRange) {
    auto dispatcher = std::make_shared<TQueueDispatcher>();
    SetMainThreadDispatcher(dispatcher);
    const std::string dir = testmedia::TempDir();
    // A 20 s source, long enough to hold the range from 10 s to 15 s.
    const std::string source = dir + "/twenty.mkv";
    ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=20 -f lavfi -i "
                             "sine=duration=20 -c:v mpeg4 -c:a pcm_s16le " +
                             testmedia::Quote(source)),
              0);
    fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");
    TAppSettings settings(dir + "/quillmar.ini");
    settings.SetOutPutDir(dir + "/out");
    const TIniStore formats(DataFile("quillmarformat.ini"));
    TRecordingPrompt prompt;
    TRecordingView view;
    std::string destination;
    {
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [](const std::string& s, const std::string&) { return s; });
        ASSERT_EQ(jobs.Add({source}, ""), 1);
        // 10'000'000 stands for 10 s and 5'000'000 for 5 s, so the trim values count microseconds.
        jobs.Row(0).Record->TrimStart = 10'000'000;
        jobs.Row(0).Record->TrimLength = 5'000'000;
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        bool ended = false;
        batch.OnBatchEnded = [&] { ended = true; };
        ASSERT_TRUE(batch.Start());
        // Destinations is filled by Start, so it can be read before the conversion has finished.
        destination = batch.Destinations().at(0);
        ASSERT_TRUE(dispatcher->ServeUntil([&] { return ended; }, 120000));
        EXPECT_EQ(jobs.Row(0).Progress, "100%");
    }
    SetMainThreadDispatcher(nullptr);
    std::string duration;
    ASSERT_EQ(testmedia::Run("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                 testmedia::Quote(destination), &duration),
              0);
    // 0.3 s of slack allows for frame and audio-packet rounding at the cut points.
    EXPECT_NEAR(std::stod(duration), 5.0, 0.3);
}

// The command line: a bad source in the middle fails alone, the others convert, the exit status
// says a job failed, and the output folder given applies to this run only.
TEST(ConvertCommand, BadSourceFailsAloneAndTheStoredSettingsStay) {
    const std::string dir = testmedia::TempDir();
    const std::string settingsFile = dir + "/quillmar.ini";
    fs::copy_file(DataFile("quillmar.ini"), settingsFile);
    const std::string before = TIniStore(settingsFile).ReadString("settings", "OutPutDir", "<none>");
    const std::string bad = dir + "/bad.mp4";
    std::ofstream(bad) << "no media here";
    const std::string out = dir + "/out";

    // Usage errors exit with status 2: zero jobs, an unknown format code, an unknown option, and
    // no arguments at all.
    const struct {
        std::vector<std::string> args;
        int status;
    } usage[] = {{{"--jobs", "0", "x.mp4"}, 2}, {{"--format", "99999", "x.mp4"}, 2}, {{"--bogus", "x.mp4"}, 2}, {{}, 2}};
    for (const auto& u : usage) {
        std::string cmd = testmedia::Quote(testmedia::CliPath()) + " convert";
        for (const auto& a : u.args) cmd += " " + testmedia::Quote(a);
        EXPECT_EQ(testmedia::Run(cmd + " 2>/dev/null"), u.status) << cmd;
    }

    std::string text;
    const int status = testmedia::Run(testmedia::Quote(testmedia::CliPath()) + " convert --settings " +
                                          testmedia::Quote(settingsFile) + " --output-dir " + testmedia::Quote(out) +
                                          " " + testmedia::Quote(testmedia::Fixture("av.avi")) + " " +
                                          testmedia::Quote(bad) + " " + testmedia::Quote(testmedia::Fixture("av.mkv")) +
                                          " 2>/dev/null",
                                      &text);
    EXPECT_NE(status, 0);
    // The failed job is reported as "failed: <source>: <reason>".
    EXPECT_NE(text.find("failed: " + bad + ": "), std::string::npos) << text;
    // Each converted job is reported as "done: <source> -> <destination>". The two "av" sources
    // got _(new) and _(new_1).
    EXPECT_NE(text.find("done: " + testmedia::Fixture("av.avi") + " -> " + out + "/av_(new).mp4"), std::string::npos)
        << text;
    EXPECT_NE(text.find("done: " + testmedia::Fixture("av.mkv") + " -> " + out + "/av_(new_1).mp4"), std::string::npos)
        << text;
    for (const char* name : {"av_(new).mp4", "av_(new_1).mp4"}) {
        std::string probe;
        EXPECT_EQ(testmedia::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " +
                                 testmedia::Quote(out + "/" + name), &probe),
                  0)
            << name;
        EXPECT_NE(probe.find("video"), std::string::npos) << name << ": " << probe;
    }
    // --output-dir applies only to this run and does not overwrite the settings file.
    EXPECT_EQ(TIniStore(settingsFile).ReadString("settings", "OutPutDir", "<none>"), before);
}

// Ctrl-C during a conversion stops it through the engine: the output is a playable, shorter file
// and the job counts as failed.
TEST(ConvertCommand, InterruptStopsCleanly) {
    const std::string dir = testmedia::TempDir();
    const std::string source = dir + "/long.mkv";
    // 60 s of source keeps the conversion running long enough to be interrupted in the middle.
    ASSERT_EQ(testmedia::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=60 -f lavfi -i "
                             "sine=duration=60 -c:v mpeg4 -c:a pcm_s16le " +
                             testmedia::Quote(source)),
              0);
    fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");
    const std::string out = dir + "/out";
    // Runs the converter in the background with stderr to a file and polls up to 600 × 0.05 s = 30
    // s for a '%' progress mark. It then sends SIGINT, waits, and prints the exit status.
    const std::string script =
        testmedia::Quote(testmedia::CliPath()) + " convert --settings " + testmedia::Quote(dir + "/quillmar.ini") +
        " --output-dir " + testmedia::Quote(out) + " " + testmedia::Quote(source) + " 2>" + testmedia::Quote(dir + "/err") +
        " & pid=$!; for i in $(seq 1 600); do grep -q '%' " + testmedia::Quote(dir + "/err") +
        " && break; sleep 0.05; done; kill -INT $pid; wait $pid; echo status=$?";
    std::string text;
    testmedia::Run("bash -c " + testmedia::Quote(script), &text);
    // An interrupted job counts as failed with this reason, and the process exits with 1.
    EXPECT_NE(text.find("failed: " + source + ": stopped before the end"), std::string::npos) << text;
    EXPECT_NE(text.find("status=1"), std::string::npos) << text;
    // The cut-short output never takes the final name.
    EXPECT_FALSE(fs::exists(out + "/long_(new).mp4"));

    // The output cut short stays under the name with ".partial" added.
    std::string duration;
    ASSERT_EQ(testmedia::Run("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                 testmedia::Quote(out + "/long_(new).mp4.partial"),
                             &duration),
              0);
    const double seconds = std::stod(duration);
    EXPECT_GT(seconds, 0.0);
    // A positive duration below 59 s shows the file is readable yet shorter than the 60 s source.
    EXPECT_LT(seconds, 59.0);
}

// A start that cannot begin says why and leaves everything as it was: no task, no output folder,
// the rows untouched. Without the format file every format would be the default MP4.
TEST(BatchControl, StartThatCannotBeginWarnsAndQueuesNothing) {
    // The folder "gone" is never created, so this format file cannot exist.
    const std::string missingFormats = testmedia::TempDir() + "/gone/quillmarformat.ini";
    const struct {
        const char* name;
        bool checked;
        std::string formatFile;
        std::string message;
    } cases[] = {
        {"nothing checked", false, DataFile("quillmarformat.ini"),
         "Warning|Please select a file by clicking the check box!"},
        {"no format file", true, missingFormats,
         "Warning|The format file \"" + missingFormats +
             "\" is missing, so no format can be made as it should. Please reinstall Quillmar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testmedia::TempDir();
        fs::copy_file(DataFile("quillmar.ini"), dir + "/quillmar.ini");
        TAppSettings settings(dir + "/quillmar.ini");
        settings.SetOutPutDir(dir + "/out");
        // TIniStore is built on the missing file without failing; it is Start that notices the
        // file is absent.
        const TIniStore formats(c.formatFile);
        TRecordingPrompt prompt;
        TRecordingView view;
        ZAReravIRE engine;
        TJobList jobs(engine, settings.Store(), formats, [](const std::string& s, const std::string&) { return s; });
        ASSERT_EQ(jobs.Add({testmedia::Fixture("av.mp4")}, ""), 1);
        // With no row checked, Start has nothing to convert.
        if (!c.checked) jobs.UncheckAll();
        const std::string progressBefore = jobs.Row(0).Progress;
        TBatchControl batch(engine, jobs, settings, formats, prompt, view);
        // Start returns false and shows exactly one box. It queues no task and creates no output
        // folder.
        EXPECT_FALSE(batch.Start());
        EXPECT_EQ(prompt.boxes, (std::vector<std::string>{c.message}));
        EXPECT_TRUE(batch.TaskRows().empty());
        EXPECT_FALSE(batch.Running());
        EXPECT_EQ(engine.TaskCount(), 0);
        EXPECT_EQ(jobs.Row(0).Progress, progressBefore);
        EXPECT_FALSE(fs::exists(dir + "/out"));
    }
}

}  // namespace
