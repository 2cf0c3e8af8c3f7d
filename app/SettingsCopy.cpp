#include "app/SettingsCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/BatchJournal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "convert-settings-";
constexpr time_t kYoungSeconds = 60;

std::string Failure(const std::string& what, int err) { return what + ": " + std::strerror(err) + "."; }

}  // namespace

TSettingsCopy::TSettingsCopy(const std::string& parent, const std::string& source) {
    std::error_code ec;
    MakePrivateFolders(parent);
    std::string pattern = parent + "/" + kFolderPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(Failure("Cannot make a folder for the private settings copy in \"" + parent + "\"", errno));
    folder_ = pattern;
    lockFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        fs::remove_all(folder_, ec);
        throw std::runtime_error(Failure("Cannot lock the folder \"" + folder_ + "\"", err));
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
    const std::string prefix = kFolderPrefix;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        const std::string folder = it->path().string();
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || std::time(nullptr) - st.st_mtime < kYoungSeconds)
            continue;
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
