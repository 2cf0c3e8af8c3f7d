// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program asks of the desktop and the system: open a folder in the file browser, power
// the computer off. Neither blocks the calling (GUI) thread for long.
//
// Threads: any; each call stands alone.
#include <functional>
#include <string>
#include <vector>

// Starts a program with its arguments (no shell) and returns at once; a detached thread reaps it.
// False when it could not be started.
bool StartProgramDetached(const std::vector<std::string>& argv);

// Opens the folder with the desktop's handler for folders, without waiting for it.
void OpenFolderInBrowser(const std::string& folder);

// Asks logind over the system bus to power off. False when the bus or logind refused or is absent.
bool PowerOffThroughLogind();

// Powers off through `logind`, and when that fails through `fallback`. Both are injected so tests
// never reach the real system.
void PowerOffComputer(const std::function<bool()>& logind, const std::function<void()>& fallback);
// The same with the real logind call and `systemctl poweroff` as the fallback.
void PowerOffComputer();
