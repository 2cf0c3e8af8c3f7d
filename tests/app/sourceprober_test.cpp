// SPDX-License-Identifier: GPL-3.0-or-later
// Probing an Add's sources on a worker: results in order, cancel without results, and folders
// expanded into the media files the open dialog's filter knows.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/SourceProber.h"
#include "engine/EngineComponent.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

TEST(SourceProber, ProbesOnAWorkerAndReportsInOrder) {
    ZAReravIRE engine;
    ASSERT_TRUE(engine.LoadLibraries(""));
    const std::vector<std::string> paths = {testmedia::Fixture("short.wav"), testmedia::Fixture("random.bin"),
                                            testmedia::Fixture("av.mkv")};
    std::mutex m;
    std::condition_variable cv;
    std::vector<TProbedSource> result;
    std::vector<int> progress;
    bool done = false;
    const auto caller = std::this_thread::get_id();
    bool onWorker = true;
    TSourceProber prober;
    prober.Start(
        paths,
        [&](int n, int total) {
            std::lock_guard lock(m);
            EXPECT_EQ(total, 3);
            progress.push_back(n);
        },
        [&](std::vector<TProbedSource> sources) {
            std::lock_guard lock(m);
            onWorker = std::this_thread::get_id() != caller;
            result = std::move(sources);
            done = true;
            cv.notify_all();
        });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; }));
    }
    prober.Cancel();  // joins
    EXPECT_TRUE(prober.Idle());
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_TRUE(result[0].Opened);
    EXPECT_FALSE(result[1].Opened);
    EXPECT_TRUE(result[2].Opened);
    EXPECT_EQ(result[2].Path, paths[2]);
}

TEST(SourceProber, CancelledRunDeliversNothing) {
    const std::vector<std::string> paths(5, testmedia::Fixture("short.wav"));
    std::atomic<bool> started{false}, delivered{false};
    std::atomic<int> probed{0};
    TSourceProber prober;
    prober.Start(
        paths,
        [&](int n, int) {
            probed = n;
            started = true;
            // Hold the worker after its first file until the cancel has been asked for.
            while (!prober.Cancelling()) std::this_thread::yield();
        },
        [&](std::vector<TProbedSource>) { delivered = true; });
    while (!started) std::this_thread::yield();
    prober.Cancel();
    EXPECT_TRUE(prober.Idle());
    EXPECT_FALSE(delivered);
    EXPECT_EQ(probed, 1);
}

TEST(SourceProber, FoldersExpandToTheirMediaFilesRecursively) {
    const std::string dir = testmedia::TempDir() + "/media";
    fs::create_directories(dir + "/b/c");
    for (const char* name : {"b/c/deep.MKV", "a.mp3", "notes.txt", "b/clip.Mp4", "image.bmp", "noext"})
        testmedia::WriteFile(dir + "/" + name, "x");
    const std::vector<std::string> expanded = ExpandMediaPaths({dir, "/some/file.txt"});
    EXPECT_EQ(expanded, (std::vector<std::string>{dir + "/a.mp3", dir + "/b/c/deep.MKV", dir + "/b/clip.Mp4",
                                                  "/some/file.txt"}));
    EXPECT_TRUE(IsMediaFileName("x.VOB"));
    EXPECT_TRUE(IsMediaFileName("x.ram"));
    EXPECT_FALSE(IsMediaFileName("x.txt"));
    EXPECT_FALSE(IsMediaFileName("x"));
}
