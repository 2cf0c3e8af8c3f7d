// SPDX-License-Identifier: GPL-3.0-or-later
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/SystemResources.h"

// A process narrowed to some cores (taskset, a container's cpuset) plans for those alone.
TEST(SystemResources, UsableCoresFollowTheAffinityMask) {
    // Written only by the worker thread and read after join, so it needs no atomic.
    int seen = 0;
    // A thread of its own: narrowing it leaves the test's other threads alone.
    std::thread([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        // With pid 0, sched_getaffinity reads the calling thread's mask, so only this worker's
        // mask is read and later narrowed.
        ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Keeps only the lowest CPU of the current mask; the break stops after the first, so `one`
        // holds exactly one CPU on any machine.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        // Counted on the narrowed thread: a result of 1 shows the count follows the caller's
        // affinity mask, not the number of processors.
        seen = UsableCores();
    }).join();
    EXPECT_EQ(seen, 1);
    // The test's own thread kept its full mask, so here the count lies between one and what the
    // hardware reports.
    EXPECT_GE(UsableCores(), 1);
    EXPECT_LE(UsableCores(), static_cast<int>(std::thread::hardware_concurrency()));
}

TEST(SystemResources, AvailableMemoryIsPartOfTheTotal) {
    const int64_t total = TotalMemoryBytes();
    const int64_t available = AvailableMemoryBytes();
    ASSERT_GT(total, 0);  // every Linux has /proc/meminfo
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);
}

namespace {

using TFiles = std::vector<std::pair<std::string, std::string>>;  // path under sys/fs/cgroup, text

// A /proc and /sys/fs/cgroup of its own in a temporary folder: this /proc/self/cgroup ("" for
// none) and these cgroup files.
class TFakeSystem {
public:
    TFakeSystem(const std::string& cgroup, const TFiles& files) {
        // The process id keeps concurrent test runs apart and the counter keeps the cases of one
        // run apart; remove_all clears whatever an earlier process with the same id left there.
        root_ = std::filesystem::temp_directory_path() /
                ("quillmar-sysres-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(root_);
        // Every fake system gets this same meminfo, so kAvailable is the answer whenever no cgroup
        // limit leaves less.
        Write("proc/meminfo", "MemTotal:       8388608 kB\nMemFree:  1024 kB\nMemAvailable:   4194304 kB\n");
        // An empty cgroup text leaves /proc/self/cgroup absent, as the "no cgroup file" cases
        // need.
        if (!cgroup.empty()) Write("proc/self/cgroup", cgroup);
        for (const auto& [path, text] : files) Write("sys/fs/cgroup/" + path, text);
    }
    ~TFakeSystem() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ec);
    }
    std::string Root() const { return root_.string(); }

private:
    void Write(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, before the code
        // under test reads the file.
        std::ofstream(file) << text;
    }

    static inline int counter_ = 0;
    std::filesystem::path root_;
};

// 4194304 kB from the fake meminfo times 1024 is 4 << 30 bytes.
constexpr int64_t kAvailable = 4LL << 30;  // the fake MemAvailable

}  // namespace

// Containers and services cap memory through their cgroup: v2 on current systems, v1 where the
// old hierarchies are mounted. Either way a batch must not plan with memory the cap denies it.
TEST(SystemResources, MemoryLeftUnderACgroupLimit) {
    struct Case {
        const char* what;
        std::string cgroup;
        TFiles files;
        int64_t expected;
    };
    // Each line is hierarchy id, controllers and path; the memory controller sits at /svc, so its
    // files go under memory/svc.
    const std::string v1 = "4:memory:/svc\n1:cpu,cpuacct:/svc\n0::/\n";
    // The expected value is MemAvailable capped by limit minus usage, not below zero: 1000000 -
    // 400000 = 600000; 16 GiB - 0 exceeds 4 GiB, so MemAvailable stays; 1000 - 5000 gives 0; v1
    // gives 2000000 - 500000 = 1500000. The huge v1 value, whether read as no limit or as a limit
    // far above MemAvailable, leaves kAvailable.
    const std::vector<Case> cases = {
        {"no cgroup file", "", {}, kAvailable},
        {"v2 limit below MemAvailable", "0::/svc\n", {{"svc/memory.max", "1000000\n"}, {"svc/memory.current", "400000\n"}},
         600000},
        {"v2 without a limit", "0::/svc\n", {{"svc/memory.max", "max\n"}, {"svc/memory.current", "400000\n"}}, kAvailable},
        {"v2 limit above MemAvailable", "0::/svc\n",
         {{"svc/memory.max", std::to_string(16LL << 30)}, {"svc/memory.current", "0"}}, kAvailable},
        {"v2 group over its limit", "0::/svc\n", {{"svc/memory.max", "1000"}, {"svc/memory.current", "5000"}}, 0},
        {"v1 limit", v1,
         {{"memory/svc/memory.limit_in_bytes", "2000000\n"}, {"memory/svc/memory.usage_in_bytes", "500000\n"}}, 1500000},
        {"v1 without a limit", v1,
         {{"memory/svc/memory.limit_in_bytes", "9223372036854771712\n"}, {"memory/svc/memory.usage_in_bytes", "5\n"}},
         kAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The TFakeSystem temporary lives to the end of the full expression, so its folder exists
        // during the call and is removed right after.
        EXPECT_EQ(AvailableMemoryUnder(TFakeSystem(c.cgroup, c.files).Root()), c.expected);
    }
}

TEST(SystemResources, CpuQuotaOfTheCgroupInWholeCores) {
    struct Case {
        const char* what;
        std::string cgroup;
        TFiles files;
        int expected;
    };
    // A quota is rounded up to whole cores: 150000 / 100000 is 1.5, giving 2, and 300000 / 100000
    // gives 3. No cgroup file, "max" or a quota of -1 each give -1. The v1 cases find the files
    // under the joined "cpu,cpuacct" folder or the plain "cpu" one.
    const std::vector<Case> cases = {
        {"no cgroup file", "", {}, -1},
        {"v2 one and a half cores", "0::/svc\n", {{"svc/cpu.max", "150000 100000\n"}}, 2},
        {"v2 without a quota", "0::/svc\n", {{"svc/cpu.max", "max 100000\n"}}, -1},
        {"v1 under its joined name", "3:cpu,cpuacct:/svc\n0::/\n",
         {{"cpu,cpuacct/svc/cpu.cfs_quota_us", "100000\n"}, {"cpu,cpuacct/svc/cpu.cfs_period_us", "100000\n"}}, 1},
        {"v1 under the controller's name", "3:cpu,cpuacct:/svc\n0::/\n",
         {{"cpu/svc/cpu.cfs_quota_us", "300000\n"}, {"cpu/svc/cpu.cfs_period_us", "100000\n"}}, 3},
        {"v1 without a quota", "3:cpu:/svc\n0::/\n",
         {{"cpu/svc/cpu.cfs_quota_us", "-1\n"}, {"cpu/svc/cpu.cfs_period_us", "100000\n"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CoreQuotaUnder(TFakeSystem(c.cgroup, c.files).Root()), c.expected);
    }
}
