// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/SystemResources.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// A "Key:  123 kB" line of /proc/meminfo in bytes; -1 when missing.
int64_t MemInfoBytes(const std::string& root, const std::string& key) {
    // Each call opens the file afresh; when it is missing, the loop ends at once and -1 comes
    // back.
    std::ifstream in(root + "/proc/meminfo");
    std::string name;
    int64_t kb = 0;
    std::string unit;
    while (in >> name >> kb) {
        // Skips the unit and the rest of the line, so the next name is read from the next line.
        std::getline(in, unit);
        // The key must carry its colon. For example, "MemAvailable: 2048 kB" gives 2048 * 1024 =
        // 2097152 bytes.
        if (name == key + ":") return kb * 1024;
    }
    return -1;
}

// The folder of this process's cgroup that holds `controller`'s files: the v2 group ("0::path")
// unless a v1 hierarchy carries the controller ("N:cpu,cpuacct:path"); "" when there is none.
std::string CgroupFolder(const std::string& root, const std::string& controller) {
    std::ifstream in(root + "/proc/self/cgroup");
    const std::string base = root + "/sys/fs/cgroup";
    std::string line, unified;
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        // The second colon is searched for only when a first one exists; a line with fewer than
        // two colons is skipped.
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        // An empty controller list marks the v2 line. It is returned only if no v1 line names the
        // controller.
        if (controllers.empty()) {
            unified = base + path;
            continue;
        }
        std::stringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name != controller) continue;
            // Mounted under the hierarchy's controllers ("cpu,cpuacct"), or under the one's name.
            std::error_code ec;
            const std::string joined = base + "/" + controllers + path;
            // For example, "4:cpu,cpuacct:/a" gives /sys/fs/cgroup/cpu,cpuacct/a if that folder
            // exists, otherwise /sys/fs/cgroup/cpu/a.
            return std::filesystem::is_directory(joined, ec) ? joined : base + "/" + controller + path;
        }
    }
    return unified;
}

// A number in a cgroup file, or -1 when the file is missing or says "max".
int64_t CgroupValue(const std::string& folder, const char* file, int64_t* second = nullptr) {
    // Without this check, an unknown cgroup would read files at the top of the file system.
    if (folder.empty()) return -1;
    std::ifstream in(folder + "/" + file);
    std::string first;
    if (!(in >> first) || first == "max") return -1;
    // A "max" quota returns -1 before this, so the caller's period stays 0.
    if (second && !(in >> *second)) return -1;
    try {
        return std::stoll(first);
    } catch (...) {
        return -1;
    }
}

}  // namespace

int CoreQuotaUnder(const std::string& root) {
    const std::string folder = CgroupFolder(root, "cpu");
    int64_t quota = -1, period = 0;
    // Only a v2 group has cpu.max, which holds "quota period" on one line.
    if (std::filesystem::exists(folder + "/cpu.max")) {
        quota = CgroupValue(folder, "cpu.max", &period);
    } else {
        quota = CgroupValue(folder, "cpu.cfs_quota_us");  // v1: -1 when unlimited
        period = CgroupValue(folder, "cpu.cfs_period_us");
    }
    if (quota <= 0 || period <= 0) return -1;
    // For example, a quota of 150000 with a period of 100000 is 1.5 and rounds up to 2; a quota of
    // 50000 still gives 1.
    return std::max(1, static_cast<int>(std::ceil(double(quota) / double(period))));
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : static_cast<int>(std::thread::hardware_concurrency());
    const int quota = CoreQuotaUnder("");
    // The quota can only lower the affinity count, never raise it.
    if (quota > 0) cores = std::min(cores, quota);
    return std::max(cores, 1);
}

int64_t AvailableMemoryUnder(const std::string& root) {
    int64_t available = MemInfoBytes(root, "MemAvailable");
    const std::string folder = CgroupFolder(root, "memory");
    int64_t limit = CgroupValue(folder, "memory.max");
    int64_t used = CgroupValue(folder, "memory.current");
    // Both values are -1 only when the v2 files are absent, since v2 writes a number in
    // memory.current.
    if (limit < 0 && used < 0) {
        // v1 says "no limit" with a number near 2^63.
        limit = CgroupValue(folder, "memory.limit_in_bytes");
        used = CgroupValue(folder, "memory.usage_in_bytes");
        const int64_t total = MemInfoBytes(root, "MemTotal");
        // A v1 limit at or above MemTotal cannot bind, so it counts as no limit.
        if (total > 0 && limit >= total) limit = -1;
    }
    if (limit > 0 && used >= 0) {
        const int64_t left = std::max<int64_t>(limit - used, 0);
        // For example, a limit of 1 GiB with 768 MiB used leaves 256 MiB, which beats a
        // MemAvailable of 4 GiB. Usage above the limit gives 0.
        available = available < 0 ? left : std::min(available, left);
    }
    return available;
}

int64_t AvailableMemoryBytes() { return AvailableMemoryUnder(""); }

int64_t TotalMemoryBytes() { return MemInfoBytes("", "MemTotal"); }
