// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this process may use of the machine, read from /proc and its cgroup (v2). Any thread may
// call these; each reads the files afresh.
#include <cstdint>

// The cores this process may run on: its affinity mask, within a cgroup CPU quota; at least 1.
int UsableCores();
// Memory free for new work now: MemAvailable, or what the cgroup's limit leaves if that is less;
// -1 when neither is known.
int64_t AvailableMemoryBytes();
// MemTotal; -1 when unknown.
int64_t TotalMemoryBytes();
