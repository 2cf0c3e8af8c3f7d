// SPDX-License-Identifier: GPL-3.0-or-later
// Probing an Add's sources on a worker (several at once): results in order, cancel without
// results, and folders expanded into the media files the open dialog's filter knows.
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

// Several probes at once (a thread per core) tell each source exactly what one probe at a time
// tells, in the paths' order, also for sources that fail; progress counts up once per source.
TEST(SourceProber, ProbesSideBySideAsOneByOne) {
    ZAReravIRE engine;
    ASSERT_TRUE(engine.LoadLibraries(""));
    const std::string dir = testmedia::TempDir() + "/side";
    fs::create_directories(dir + "/folder.mkv");
    testmedia::WriteFile(dir + "/empty.wav", "");
    std::vector<std::string> paths;
    for (int round = 0; round < 3; ++round)
        for (const char* name : {"av.mkv", "audio.mp3", "random.bin", "h720.mp4", "short.wav", "av.ts"})
            paths.push_back(testmedia::Fixture(name));
    paths.insert(paths.begin() + 4, {dir + "/folder.mkv", dir + "/empty.wav", dir + "/missing.mp4"});

    std::vector<int> progress;
    const std::vector<TProbedSource> together =
        ProbeSources(paths, nullptr, [&](int done, int total) {
            EXPECT_EQ(total, static_cast<int>(paths.size()));
            progress.push_back(done);  // never two calls at once: no lock here
        });
    ASSERT_EQ(together.size(), paths.size());
    ASSERT_EQ(progress.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(progress[i], static_cast<int>(i) + 1);
        const TProbedSource alone = ProbeSource(paths[i]);
        EXPECT_EQ(together[i].Path, paths[i]);
        EXPECT_EQ(together[i].Opened, alone.Opened);
        EXPECT_EQ(together[i].DurationUs, alone.DurationUs);
        EXPECT_EQ(together[i].HasPictures, alone.HasPictures);
        EXPECT_EQ(together[i].Error, alone.Error);
    }
    EXPECT_TRUE(together[0].Opened && together[0].HasPictures);
    EXPECT_FALSE(together[4].Opened);  // the folder
    EXPECT_NE(together[5].Error, "");  // empty
    EXPECT_NE(together[6].Error, "");  // missing

    // Cancelled before it begins: nothing is opened, nothing reported, no error made up.
    std::atomic<bool> cancel{true};
    int reported = 0;
    for (const TProbedSource& s : ProbeSources(paths, &cancel, [&](int, int) { ++reported; })) {
        EXPECT_FALSE(s.Opened);
        EXPECT_EQ(s.Error, "");
    }
    EXPECT_EQ(reported, 0);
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
