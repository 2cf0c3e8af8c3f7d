// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SystemResources.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A "Key:  123 kB" line of /proc/meminfo in bytes; -1 when missing.
int64_t MemInfoBytes(const std::string& key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    int64_t kb = 0;
    std::string unit;
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == key + ":") return kb * 1024;
    }
    return -1;
}

// The cgroup (v2) folder of this process, "" when there is none.
std::string CgroupFolder() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("0::", 0) == 0) return "/sys/fs/cgroup" + line.substr(3);
    return "";
}

// A number in a cgroup file, or -1 when the file is missing or says "max".
int64_t CgroupValue(const std::string& folder, const char* file, int64_t* second = nullptr) {
    if (folder.empty()) return -1;
    std::ifstream in(folder + "/" + file);
    std::string first;
    if (!(in >> first) || first == "max") return -1;
    if (second && !(in >> *second)) return -1;
    try {
        return std::stoll(first);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : static_cast<int>(std::thread::hardware_concurrency());
    int64_t period = 0;
    const int64_t quota = CgroupValue(CgroupFolder(), "cpu.max", &period);
    if (quota > 0 && period > 0) cores = std::min<int>(cores, static_cast<int>(std::ceil(double(quota) / double(period))));
    return std::max(cores, 1);
}

int64_t AvailableMemoryBytes() {
    int64_t available = MemInfoBytes("MemAvailable");
    const std::string cgroup = CgroupFolder();
    const int64_t limit = CgroupValue(cgroup, "memory.max");
    const int64_t used = CgroupValue(cgroup, "memory.current");
    if (limit > 0 && used >= 0) available = available < 0 ? limit - used : std::min(available, limit - used);
    return available;
}

int64_t TotalMemoryBytes() { return MemInfoBytes("MemTotal"); }
