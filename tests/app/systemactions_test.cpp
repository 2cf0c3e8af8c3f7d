// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a folder does not wait for the browser; powering off asks logind first and falls back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/SystemActions.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

TEST(SystemActions, StartedProgramRunsOnWithoutTheCaller) {
    const std::string dir = testmedia::TempDir();
    const std::string fifo = dir + "/gate", marker = dir + "/done";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The program cannot finish before the test opens the gate, so a call that waited would hang here.
    ASSERT_TRUE(StartProgramDetached({"sh", "-c", "read line < \"$0\"; touch \"$1\"", fifo, marker}));
    EXPECT_FALSE(fs::exists(marker));
    std::ofstream(fifo) << "go\n";
    for (int i = 0; i < 1000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_FALSE(StartProgramDetached({"/nonexistent/quillmar-no-such-program"}));
    EXPECT_FALSE(StartProgramDetached({}));
}

TEST(SystemActions, PowerOffFallsBackOnlyWhenLogindRefuses) {
    struct Case {
        bool logindAnswers;
        int expectedFallbacks;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        int logindCalls = 0, fallbacks = 0;
        PowerOffComputer(
            [&] {
                ++logindCalls;
                return c.logindAnswers;
            },
            [&] { ++fallbacks; });
        EXPECT_EQ(logindCalls, 1);
        EXPECT_EQ(fallbacks, c.expectedFallbacks) << c.logindAnswers;
    }
    int fallbacks = 0;
    PowerOffComputer(nullptr, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
}
