// SPDX-License-Identifier: GPL-3.0-or-later
// A process killed (SIGKILL) while it writes the settings file, a thousand times at random
// moments: the file read afterwards is always whole, the version before the write or after it,
// and the temporary files of killed writers do not pile up in the settings folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "app/IniStore.h"
#include "support/TestMedia.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 1000;

// Version k of the one value each write changes: long enough that a write takes a while.
std::string Payload(unsigned k) { return std::to_string(k) + ":" + std::string(4000, static_cast<char>('a' + k % 26)); }

// The generation of a whole file (the shipped text with a payload of some version), or -1.
long GenerationOf(const std::string& text, const std::string& base) {
    const std::string key = "\npayload=";
    const size_t start = text.find(key);
    if (start == std::string::npos) return -1;
    const size_t valueStart = start + key.size();
    const size_t end = text.find('\n', valueStart);
    if (end == std::string::npos) return -1;
    const std::string value = text.substr(valueStart, end - valueStart);
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0) return -1;
    const unsigned k = static_cast<unsigned>(std::stoul(value.substr(0, colon)));
    if (value != Payload(k)) return -1;
    // Everything around the payload is the shipped text, byte for byte.
    const size_t baseStart = base.find(key);
    const size_t baseEnd = base.find('\n', baseStart + key.size());
    if (text.compare(0, valueStart, base, 0, baseStart + key.size()) != 0) return -1;
    if (text.compare(end, std::string::npos, base, baseEnd, std::string::npos) != 0) return -1;
    return k;
}

size_t TemporaryFiles(const std::string& dir) {
    size_t n = 0;
    for (const std::string& name : testmedia::FolderEntries(dir)) n += name != "quillmar.ini";
    return n;
}

TEST(SettingsCrash, KilledWritersLeaveTheOldOrTheNewFileWhole) {
    const std::string dir = testmedia::TempDir();
    const std::string path = dir + "/quillmar.ini";
    fs::copy_file(testmedia::SourceDataFile("quillmar.ini"), path);
    // Kill moments spread over a few writes' time as this machine takes it, so that kills fall
    // both between and inside writes however loaded it is.
    const auto before = std::chrono::steady_clock::now();
    for (unsigned k = 1; k <= 5; ++k) TIniStore(path).WriteString("settings", "payload", Payload(k));
    const auto writeUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before).count() / 5;
    const unsigned spreadUs = static_cast<unsigned>(3 * writeUs + 1);
    TIniStore(path).WriteString("settings", "payload", Payload(0));
    const std::string base = testmedia::ReadFile(path);
    ASSERT_EQ(GenerationOf(base, base), 0);

    std::mt19937 random(19);
    long last = 0;
    int midWrite = 0, advanced = 0;
    for (int i = 0; i < kKills; ++i) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            try {
                TIniStore store(path);
                if (write(ready[1], "r", 1) != 1) _exit(4);
                for (unsigned k = static_cast<unsigned>(last) + 1;; ++k) store.WriteString("settings", "payload", Payload(k));
            } catch (...) {
                _exit(3);
            }
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % spreadUs));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;

        const long generation = GenerationOf(testmedia::ReadFile(path), base);
        ASSERT_GE(generation, last) << "after kill " << i << " the file is damaged or older";
        advanced += generation > last;
        last = generation;
        midWrite += TemporaryFiles(dir) > 0;
        ASSERT_LE(TemporaryFiles(dir), 1u) << "temporary files of killed writers pile up";
    }
    RecordProperty("advanced", advanced);
    RecordProperty("inside_writes", midWrite);
    // The kills fell both between and inside writes.
    EXPECT_GT(advanced, kKills / 20);
    EXPECT_GT(midWrite, kKills / 20);
    // The next write clears what the last killed writer left.
    TIniStore(path).WriteString("settings", "payload", Payload(static_cast<unsigned>(last) + 1));
    EXPECT_EQ(TemporaryFiles(dir), 0u);
    EXPECT_EQ(GenerationOf(testmedia::ReadFile(path), base), last + 1);
}

}  // namespace
