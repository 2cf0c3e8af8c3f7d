// SPDX-License-Identifier: GPL-3.0-or-later
// A batch whose conversions at once the program chooses, run through the real engine: the same
// files as one at a time, the longest job first, and Stop, Pause and Resume while several jobs run
// (with a fake machine whose cores always look idle, so the second job starts for sure).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/BatchControl.h"
#include "app/BatchJournal.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/ParameterLists.h"
#include "base/MainThread.h"
#include "engine/EngineComponent.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

class TFailingPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { ADD_FAILURE() << text; }
    void ShowMessageBox(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

class TTaskView : public IProgressView {
public:
    void ShowProgress(const TProgressTexts& t) override { ++lines[t.TaskIndex]; }
    void SetBar(int) override {}
    bool OpenFolderAfterConversion() const override { return false; }
    bool ShutDownAfterConversion() const override { return false; }
    void Close() override {}
    int Lines() const {
        int n = 0;
        for (const auto& [task, count] : lines) n += count;
        return n;
    }
    std::map<int, int> lines;
};

// Two short pictures and two sound-only files (the list's order: sound, picture, sound, picture).
struct TAutoFixture {
    TAutoFixture() {
        dir = testmedia::TempDir();
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
        const auto make = [&](const std::string& name, const std::string& args) {
            sources.push_back(dir + "/" + name);
            ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y " + args + " " + testmedia::Quote(sources.back())), 0);
        };
        make("tone1.wav", "-f lavfi -i sine=frequency=330:duration=6");
        make("small.mkv", "-f lavfi -i testsrc=size=320x240:rate=25:duration=4 -f lavfi -i sine=duration=4 -c:v mpeg4 -q:v 5 -c:a pcm_s16le");
        make("tone2.wav", "-f lavfi -i sine=frequency=550:duration=5");
        make("large.mkv", "-f lavfi -i testsrc=size=640x480:rate=25:duration=4 -f lavfi -i sine=duration=4 -c:v mpeg4 -q:v 5 -c:a pcm_s16le");
        dispatcher = std::make_shared<TQueueDispatcher>();
        SetMainThreadDispatcher(dispatcher);
    }
    ~TAutoFixture() { SetMainThreadDispatcher(nullptr); }

    std::string dir;
    std::vector<std::string> sources;
    std::shared_ptr<TQueueDispatcher> dispatcher;
};

// One batch of the fixture's files into the MPEG-4 AVI format.
struct TAutoRun {
    TAutoRun(TAutoFixture& f, const std::string& out, int parallel)
        : settings(f.dir + "/quillmar.ini"),
          formats(testmedia::SourceDataFile("quillmarformat.ini")),
          jobs(engine, settings.Store(), formats, [](const std::string& s, const std::string&) { return s; }) {
        settings.SetOutPutDir(out);
        settings.SetFormatCode(2100);
        EXPECT_EQ(jobs.Add(f.sources, ""), static_cast<int>(f.sources.size()));
        batch = std::make_unique<TBatchControl>(engine, jobs, settings, formats, prompt, view);
        batch->ParallelTasks = parallel;
        batch->OpenFolder = [](const std::string&) {};
        batch->ShutdownComputer = [] { ADD_FAILURE() << "not asked for"; };
        batch->OnBatchEnded = [this] { ended = true; };
        batch->OnTaskProgress = [this](const TProgressInfo&, int) { most = std::max(most, batch->RunningTasks().size()); };
    }

    TAppSettings settings;
    const TIniStore formats;
    TFailingPrompt prompt;
    TTaskView view;
    ZAReravIRE engine;
    TJobList jobs;
    std::unique_ptr<TBatchControl> batch;
    bool ended = false;
    size_t most = 0;  // the most tasks seen running at once
};

// The decoded frames and samples of a file (the ffmpeg tool's framemd5).
std::string FrameChecksums(const std::string& path) {
    std::string out;
    EXPECT_EQ(testmedia::Run("ffmpeg -nostdin -v error -i " + testmedia::Quote(path) +
                                 " -map 0:v? -map 0:a? -fflags +bitexact -flags +bitexact -f framemd5 -",
                             &out),
              0)
        << path;
    return out;
}

// A machine whose cores always look idle and whose memory is plenty, on the real clock.
TMachineLoad IdleMachine() {
    TMachineLoad load = SystemMachineLoad();
    load.CpuUs = [] { return int64_t{0}; };
    load.AvailableBytes = [] { return int64_t{64} << 30; };
    load.Cores = 2;
    return load;
}

}  // namespace

// Each file converts to what one at a time makes of it, to the same names, whatever ran beside it
// and in whatever order; the largest picture starts first.
TEST(BatchAutomatic, SameFilesAsOneAtATime) {
    TAutoFixture f;
    std::map<std::string, std::string> made[2];
    for (const int parallel : {1, kConversionsAutomatic}) {
        SCOPED_TRACE(parallel == 1 ? "one at a time" : "automatic");
        TAutoRun r(f, f.dir + (parallel == 1 ? "/one" : "/auto"), parallel);
        if (parallel != 1) r.batch->MachineLoad = IdleMachine;
        std::vector<int> started;
        r.batch->OnTaskProgress = [&](const TProgressInfo& info, int) {
            if (std::find(started.begin(), started.end(), info.TaskIndex) == started.end()) started.push_back(info.TaskIndex);
            r.most = std::max(r.most, r.batch->RunningTasks().size());
        };
        ASSERT_TRUE(r.batch->Start());
        ASSERT_TRUE(f.dispatcher->ServeUntil([&] { return r.ended; }, 240000));
        ASSERT_FALSE(started.empty());
        if (parallel == 1) {
            EXPECT_EQ(r.most, 1u);
            EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3}));
        } else {
            EXPECT_EQ(started.front(), 3);  // 640x480 outweighs 320x240 and the sound
            EXPECT_GE(r.most, 2u);
        }
        const std::vector<TTerminateInfo> outcomes = r.batch->Outcomes();
        const std::vector<std::string> destinations = r.batch->Destinations();
        for (size_t t = 0; t < outcomes.size(); ++t) {
            EXPECT_TRUE(outcomes[t].Completed && !outcomes[t].Failed) << destinations[t] << ": " << outcomes[t].ErrorMessage;
            EXPECT_EQ(r.jobs.Row(r.batch->TaskRows()[t]).Progress, "100%");
            made[parallel == 1 ? 0 : 1][fs::path(destinations[t]).filename().string()] = FrameChecksums(destinations[t]);
        }
    }
    ASSERT_EQ(made[0].size(), f.sources.size());
    for (const auto& [name, sums] : made[0]) {
        ASSERT_EQ(made[1].count(name), 1u) << name;
        EXPECT_EQ(made[1][name], sums) << name << " differs";
        EXPECT_NE(sums.find("#tb 0"), std::string::npos) << name;
    }
}

// Pause holds every running job and starts no further one, however idle the cores look; Resume
// lets them all go on; Stop ends the running ones and reports the ones never started, and the
// journal goes with the batch.
TEST(BatchAutomatic, StopPauseAndResumeWithSeveralJobsRunning) {
    TAutoFixture f;
    // Longer pictures, so that two run together for a while.
    for (int i = 0; i < 3; ++i) {
        f.sources.push_back(f.dir + "/long" + std::to_string(i) + ".mkv");
        ASSERT_EQ(testmedia::Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=60 "
                                 "-c:v mpeg4 -q:v 5 " + testmedia::Quote(f.sources.back())),
                  0);
    }
    TAutoRun r(f, f.dir + "/stopped", kConversionsAutomatic);
    r.batch->MachineLoad = IdleMachine;
    TBatchJournal journal(f.dir + "/journal.ini");
    r.batch->UseJournal(&journal);
    std::vector<TTerminateInfo> ends;
    r.batch->OnTaskEnded = [&](const TTerminateInfo& info, int) { ends.push_back(info); };
    ASSERT_TRUE(r.batch->Start());
    ASSERT_TRUE(f.dispatcher->ServeUntil([&] { return r.batch->RunningTasks().size() == 2 && r.view.lines.size() >= 2; }, 120000));
    const std::vector<int> pair = r.batch->RunningTasks();
    // The three long ones come first: the 60 s pictures outweigh everything else.
    for (const int task : pair) EXPECT_GE(task, 4) << "task " << task;
    {
        std::string problem;
        const auto stored = journal.Load(problem);
        ASSERT_TRUE(stored) << problem;
        int running = 0;
        for (const TJournalJob& job : stored->Jobs) running += job.State == jsRunning;
        EXPECT_EQ(running, 2);
    }

    r.batch->Pause();
    // A report already on its way may still come; after that none, and nothing starts.
    f.dispatcher->ServeUntil([] { return false; }, 300);
    const int linesPaused = r.view.Lines();
    f.dispatcher->ServeUntil([] { return false; }, 2500);
    EXPECT_EQ(r.view.Lines(), linesPaused);
    EXPECT_EQ(r.batch->RunningTasks(), pair);
    EXPECT_TRUE(ends.empty());

    r.batch->Resume();
    std::map<int, int> before = r.view.lines;
    ASSERT_TRUE(f.dispatcher->ServeUntil([&] {
        return r.view.lines[pair[0]] > before[pair[0]] && r.view.lines[pair[1]] > before[pair[1]];
    }, 120000)) << "both jobs report again";

    r.batch->Stop();
    ASSERT_TRUE(f.dispatcher->ServeUntil([&] { return r.ended; }, 120000));
    EXPECT_EQ(ends.size(), f.sources.size());
    for (const TTerminateInfo& e : ends) EXPECT_FALSE(e.Completed) << "task " << e.TaskIndex;
    // Only the two that ran wrote anything, and a stopped job's work never takes the final name.
    size_t written = 0;
    for (const std::string& d : r.batch->Destinations()) {
        EXPECT_FALSE(fs::exists(d)) << d;
        written += fs::exists(d + ".partial") && fs::file_size(d + ".partial") > 0;
    }
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(r.batch->RunningTasks().empty());
    EXPECT_FALSE(fs::exists(journal.Path()));
}
