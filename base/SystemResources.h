// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this process may use of the machine, read from /proc and its cgroup (v2, or the v1
// hierarchies that older systems and some containers still mount). Any thread may call these;
// each reads the files afresh.
#include <cstdint>
#include <string>

// The cores this process may run on: its affinity mask, within a cgroup CPU quota; at least 1.
int UsableCores();
// Memory free for new work now: MemAvailable, or what the cgroup's limit leaves if that is less;
// -1 when neither is known.
int64_t AvailableMemoryBytes();
// MemTotal; -1 when unknown.
int64_t TotalMemoryBytes();

// The readings behind those, from the files under `root` instead of "/" (a test's own tree).
int CoreQuotaUnder(const std::string& root);  // whole cores, rounded up; -1: none set
int64_t AvailableMemoryUnder(const std::string& root);
