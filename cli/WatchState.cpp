// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/WatchState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "cli/SharedFolders.h"

TWatchState::TWatchState(std::string folder) : folder_(std::move(folder)) {}

// The state folder is checked first so that the three subfolders are created inside a folder
// already known to be ours; the first problem found is returned.
std::string TWatchState::Open() {
    for (const std::string& f : {folder_, folder_ + "/claims", folder_ + "/done", folder_ + "/jobs"})
        if (std::string problem = OwnFolder(f); !problem.empty()) return problem;
    return "";
}

// Hex inode, size and modification seconds, then nanoseconds: inode 26, size 1024, 100 s and 5 ns
// give "1a-400-64.000000005"; the longest key is 60 characters, within the buffer.
std::string TWatchState::KeyOf(const struct stat& st) {
    char key[80];
    std::snprintf(key, sizeof key, "%" PRIx64 "-%" PRIx64 "-%" PRIx64 ".%09ld", static_cast<uint64_t>(st.st_ino),
                  static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return key;
}

// A record counts only when ReadOwnFile accepts it, so a link or another user's file there never
// marks a version done.
bool TWatchState::Done(const std::string& key) const { return ReadOwnFile(folder_ + "/done/" + key).has_value(); }

TWatchState::TClaim TWatchState::Claim(const std::string& key, const std::string& source, int& lockFd) {
    lockFd = -1;
    if (Done(key)) return TClaim::Done;
    const std::string path = folder_ + "/claims/" + key;
    // Creating exclusively makes a new claim; when the name already exists, the existing claim is
    // opened so that a lock nobody holds can be taken over.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    // Another user's claim (or something else under its name) is never taken over.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        return TClaim::Busy;
    }
    // Under the lock: a watcher that held it before may have finished the version meanwhile.
    if (Done(key)) {
        ::close(fd);
        return TClaim::Done;
    }
    const std::string note = source + "\n";
    // The file is emptied and then holds the source's name; a failure here is ignored because the
    // lock alone marks the claim.
    if (::ftruncate(fd, 0) == 0 && ::write(fd, note.data(), note.size()) < 0) {
        // The note is for people looking; the lock is what counts.
    }
    lockFd = fd;
    return TClaim::Taken;
}

// The record is written before the lock is released, so a watcher that gets the lock next sees the
// version as done; the lock is released even when writing fails.
bool TWatchState::Finish(const std::string& key, const std::string& report, int lockFd) {
    const bool written = ReplaceOwnFile(folder_ + "/done/" + key, report);
    Release(lockFd);
    return written;
}

// Closing the descriptor drops its flock; -1, as Claim leaves it when it returns Busy or Done, is
// ignored.
void TWatchState::Release(int lockFd) {
    if (lockFd >= 0) ::close(lockFd);
}
