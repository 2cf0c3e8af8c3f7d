// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run's private copy of a settings file (quillmar-cli convert with --format, --output-dir or
// --zoom: choices for this run only). It lives in its own folder under the batch journals'
// folder, locked while the run holds it; a run that is killed or crashes leaves the folder behind
// unlocked, and the next run removes it. /tmp is not used: nothing there would clear it.
//
// Threads: the thread that made it; RemoveStaleSettingsCopies is safe against other processes
// that hold or make copies at the same time (also on a folder several machines share).
#include <string>

class TSettingsCopy {
public:
    // Copies source (none, or "" for a missing one: the copy starts empty) into a new folder under
    // parent. Throws std::runtime_error naming the folder or file when that cannot be done.
    TSettingsCopy(const std::string& parent, const std::string& source);
    // Removes the copy and its folder.
    ~TSettingsCopy();
    TSettingsCopy(const TSettingsCopy&) = delete;
    TSettingsCopy& operator=(const TSettingsCopy&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    int lockFd_ = -1;  // the folder, flock'ed for the life of the copy
};

// Removes the copies under parent that no run holds any more (left by a kill or a crash), at any
// age: a copy's folder gets its name only once its run has locked it.
void RemoveStaleSettingsCopies(const std::string& parent);
