// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping a batch: every queued task's end is heard once, whatever the moment of the stop and
// whatever order the engine's terminate threads deliver in, and a batch that goes away before the
// engine has delivered everything is never called again. Run it under ASan and TSan too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/BatchControl.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/JobList.h"
#include "app/ParameterLists.h"
#include "base/MainThread.h"
#include "engine/EngineComponent.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTasks = 5;

class TSilentPrompt : public IUserPrompt {
public:
    void ShowMessage(const std::string& text) override { ADD_FAILURE() << text; }
    void ShowMessageBox(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Beep() override {}
};

class TNullView : public IProgressView {
public:
    void ShowProgress(const TProgressTexts&) override {}
    void SetBar(int) override {}
    bool OpenFolderAfterConversion() const override { return false; }
    bool ShutDownAfterConversion() const override { return false; }
    void Close() override { ++closed; }
    int closed = 0;
};

// Five distinct sources (the list takes a path once) and a settings file with the default format.
struct TStopFixture {
    TStopFixture() {
        dir = testmedia::TempDir();
        fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), dir + "/quillmar.ini");
        for (int i = 0; i < kTasks; ++i) {
            sources.push_back(dir + "/clip" + std::to_string(i) + ".mkv");
            fs::copy_file(testmedia::Fixture("av.mkv"), sources.back());
        }
        dispatcher = std::make_shared<TQueueDispatcher>();
        SetMainThreadDispatcher(dispatcher);
    }
    ~TStopFixture() { SetMainThreadDispatcher(nullptr); }

    std::string dir;
    std::vector<std::string> sources;
    std::shared_ptr<TQueueDispatcher> dispatcher;
};

// One engine and job list per round, as the program keeps them, with a fresh output folder.
struct TRound {
    explicit TRound(TStopFixture& f, int round)
        : settings(f.dir + "/quillmar.ini"),
          formats(testmedia::SourceDataFile("quillmarformat.ini")),
          jobs(engine, settings.Store(), formats, [](const std::string& s, const std::string&) { return s; }) {
        settings.SetOutPutDir(f.dir + "/out" + std::to_string(round));
        EXPECT_EQ(jobs.Add(f.sources, ""), kTasks);
        batch = std::make_unique<TBatchControl>(engine, jobs, settings, formats, prompt, view);
        batch->OpenFolder = [](const std::string&) {};
        batch->ShutdownComputer = [] { ADD_FAILURE() << "not asked for"; };
    }

    TAppSettings settings;
    const TIniStore formats;
    TSilentPrompt prompt;
    TNullView view;
    ZAReravIRE engine;
    TJobList jobs;
    std::unique_ptr<TBatchControl> batch;
};

TEST(BatchStop, EveryQueuedTaskEndsOnceWhenStoppedAtAnyMoment) {
    TStopFixture f;
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 1500);
    for (int round = 0; round < 8; ++round) {
        const int delay = round == 0 ? 0 : delayMs(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", stop after " +
                     std::to_string(delay) + " ms");
        TRound r(f, round);
        std::vector<int> ends(kTasks, 0);
        int batchEnds = 0;
        int endsAfterBatch = 0;
        r.batch->OnTaskEnded = [&](const TTerminateInfo& info, int row) {
            ASSERT_GE(info.TaskIndex, 0);
            ASSERT_LT(info.TaskIndex, kTasks);
            EXPECT_EQ(row, info.TaskIndex);
            ++ends[static_cast<size_t>(info.TaskIndex)];
            if (batchEnds > 0) ++endsAfterBatch;
        };
        r.batch->OnBatchEnded = [&] { ++batchEnds; };

        ASSERT_TRUE(r.batch->Start());
        f.dispatcher->ServeUntil([&] { return batchEnds > 0; }, delay);
        r.batch->Stop();
        ASSERT_TRUE(f.dispatcher->ServeUntil([&] { return batchEnds > 0; }, 120000));
        // Whatever the engine still delivers for this run comes now; none of it may count again.
        r.engine.Stop(true);
        f.dispatcher->ServeUntil([] { return false; }, 100);

        EXPECT_EQ(ends, std::vector<int>(kTasks, 1));
        EXPECT_EQ(batchEnds, 1);
        EXPECT_EQ(endsAfterBatch, 0);
        EXPECT_EQ(r.view.closed, 1);
        EXPECT_FALSE(r.batch->Running());
        EXPECT_EQ(r.engine.TaskCount(), 0);
    }
}

// The batch goes while the engine still runs or still delivers the ends of a stopped run (the
// command line leaves its scope this way on an error): the batch stops the engine, and nothing the
// engine delivers afterwards reaches the batch or its handlers.
TEST(BatchStop, BatchDestroyedDuringARunIsNeverCalledAgain) {
    TStopFixture f;
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 1500);
    for (int round = 0; round < 6; ++round) {
        const int delay = delayMs(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", destroy after " +
                     std::to_string(delay) + " ms");
        TRound r(f, round);
        bool destroying = false;
        int callsWhileGone = 0;
        bool batchEnded = false;
        r.batch->OnTaskEnded = [&](const TTerminateInfo&, int) { callsWhileGone += destroying; };
        r.batch->OnBatchEnded = [&] {
            batchEnded = true;
            callsWhileGone += destroying;
        };
        ASSERT_TRUE(r.batch->Start());
        f.dispatcher->ServeUntil([&] { return batchEnded; }, delay);
        if (round % 2) {
            // Some rounds: the ends of the tasks that never started are already waiting for the
            // main thread when the batch goes.
            r.engine.Stop(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        destroying = true;
        r.batch.reset();
        // The engine's late deliveries are served here and while it shuts down.
        f.dispatcher->ServeUntil([] { return false; }, 200);
        r.engine.Stop(true);
        EXPECT_EQ(callsWhileGone, 0);
    }
}

}  // namespace
