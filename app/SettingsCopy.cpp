// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/BatchJournal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "convert-settings-";
// A copy's folder while it is made, before its run has locked it.
constexpr const char* kMakingPrefix = ".making-convert-settings-";
// A folder being made that is older than this was left by a run killed in those few instructions.
constexpr time_t kMakingSeconds = 60;

std::string Failure(const std::string& what, int err) { return what + ": " + std::strerror(err) + "."; }

}  // namespace

TSettingsCopy::TSettingsCopy(const std::string& parent, const std::string& source) {
    std::error_code ec;
    MakePrivateFolders(parent);
    // Made under a name the sweep passes over, locked, and only then given its sweepable name: a
    // folder named like a copy is always locked by its run, so a free one is stale at any age.
    std::string pattern = parent + "/" + kMakingPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(Failure("Cannot make a folder for the private settings copy in \"" + parent + "\"", errno));
    lockFd_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        fs::remove_all(pattern, ec);
        if (lockFd_ >= 0) ::close(lockFd_);
        throw std::runtime_error(Failure("Cannot lock the folder \"" + pattern + "\"", err));
    }
    folder_ = parent + "/" + kFolderPrefix + pattern.substr(pattern.size() - 6);
    if (::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, folder_.c_str(), RENAME_NOREPLACE) != 0 &&
        ((errno != EINVAL && errno != ENOSYS) || ::rename(pattern.c_str(), folder_.c_str()) != 0)) {
        const int err = errno;
        fs::remove_all(pattern, ec);
        ::close(lockFd_);
        throw std::runtime_error(Failure("Cannot name the folder \"" + folder_ + "\"", err));
    }
    path_ = folder_ + "/quillmar.ini";
    if (source.empty() || !fs::exists(source, ec)) return;
    fs::copy_file(source, path_, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove_all(folder_, ec);
        ::close(lockFd_);
        throw std::runtime_error("Cannot copy the settings file \"" + source + "\" for this run: " + why + ".");
    }
}

TSettingsCopy::~TSettingsCopy() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    ::close(lockFd_);
}

void RemoveStaleSettingsCopies(const std::string& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool copy = name.rfind(kFolderPrefix, 0) == 0;
        const bool making = name.rfind(kMakingPrefix, 0) == 0;
        if (!copy && !making) continue;
        const std::string folder = it->path().string();
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (making && std::time(nullptr) - st.st_mtime < kMakingSeconds) continue;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // Held by its run: still in use. Free: its run has gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            fs::remove_all(folder, removeError);
        }
        ::close(fd);
    }
}
