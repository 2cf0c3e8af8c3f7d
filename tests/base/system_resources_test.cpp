// SPDX-License-Identifier: GPL-3.0-or-later
#include <sched.h>

#include <thread>

#include <gtest/gtest.h>

#include "base/SystemResources.h"

// A process narrowed to some cores (taskset, a container's cpuset) plans for those alone.
TEST(SystemResources, UsableCoresFollowTheAffinityMask) {
    int seen = 0;
    // A thread of its own: narrowing it leaves the test's other threads alone.
    std::thread([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        seen = UsableCores();
    }).join();
    EXPECT_EQ(seen, 1);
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
