// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state that folder watchers share, in one folder (by default inside the output folder, so
// that watchers on several machines see the same): per version of a source, a claim while one
// watcher converts it and a record once it is converted (or failed), so that each version is
// converted once, across restarts and among several watchers. A version is the file's identity
// and contents as the file system tells them: inode, size and modification time, so a renamed
// file is the same version and a replaced one is a new one.
//
// A claim is the file "claims/KEY" made exclusively, locked (flock) by the watcher converting it
// for as long as it does; a claim whose lock nobody holds and that has no record belongs to a
// watcher that stopped or died, and is taken over. Records ("done/KEY") are written whole before
// the claim's lock is released. Files of another user or links there are never taken as ours.
//
// Threads: the watcher's main thread.
#include <sys/stat.h>

#include <string>

class TWatchState {
public:
    explicit TWatchState(std::string folder);
    // Creates the folders; "" when usable, else why.
    std::string Open();
    const std::string& Folder() const { return folder_; }

    static std::string KeyOf(const struct stat& st);
    bool Done(const std::string& key) const;

    enum class TClaim { Taken, Busy, Done };
    // Taken: this watcher converts the version now and holds lockFd until Finish or Release.
    TClaim Claim(const std::string& key, const std::string& source, int& lockFd);
    // Records the version as handled (report: the convert's lines) and lets the claim go.
    bool Finish(const std::string& key, const std::string& report, int lockFd);
    // Lets the claim go unrecorded: the version is converted (or resumed) again later.
    static void Release(int lockFd);
    // The version's own folder: its convert's journal and report.
    std::string JobFolder(const std::string& key) const { return folder_ + "/jobs/" + key; }

private:
    std::string folder_;
};
