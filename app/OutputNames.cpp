// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutputNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/AppText.h"
#include "app/ConversionOptions.h"
#include "app/GlobalUnit.h"
#include "app/ParameterLists.h"

namespace fs = std::filesystem;

namespace {

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// Existing in any form: a dangling link counts, so the encoder never writes through it. A name the
// system cannot look up at all (a path too long, a folder that may not be searched) counts as free:
// creating the file then fails with that reason instead of the search running on for ever.
bool Exists(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && status.type() != fs::file_type::not_found;
}

// A file name holds at most NAME_MAX bytes: a longer base name is cut, at a character boundary,
// so that "<base>_(new_N)<suffix>" fits for every N.
std::string FittingBase(std::string base, size_t suffixBytes) {
    constexpr size_t kNumberRoom = sizeof("_(new_)") - 1 + 10;  // the longest int
    const size_t limit = NAME_MAX > kNumberRoom + suffixBytes + 1 ? NAME_MAX - kNumberRoom - suffixBytes : 1;
    if (base.size() <= limit) return base;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 character
    base.resize(cut);
    return base;
}

// "<folder>/<base>_(new)<suffix>" for n 0, "<folder>/<base>_(new_n)<suffix>" after.
struct TNameSeries {
    std::string stem;
    std::string suffix;
    TNameSeries(std::string folder, const std::string& source, const std::string& suffixText) : suffix(suffixText) {
        if (folder.empty() || folder.back() != '/') folder += '/';
        stem = folder + FittingBase(fs::path(source).stem().string(), suffix.size());
    }
    std::string operator()(int n) const {
        return stem + (n == 0 ? "_(new)" : "_(new_" + std::to_string(n) + ")") + suffix;
    }
};

}  // namespace

bool OutputNameTaken(const std::string& path) { return Exists(path) || Exists(path + kPartialSuffix); }

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that flag: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

std::string FinishOutput(const std::string& final) {
    const std::string partial = final + kPartialSuffix;
    if (RenameNoReplace(partial, final)) return "";
    return "\"" + partial + "\" cannot be renamed to \"" + final + "\": " + std::strerror(errno) + ".";
}

TOutputReservation::~TOutputReservation() { Close(); }

TOutputReservation::TOutputReservation(TOutputReservation&& other) noexcept { *this = std::move(other); }

TOutputReservation& TOutputReservation::operator=(TOutputReservation&& other) noexcept {
    if (this == &other) return *this;
    Close();
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    nameTaken_ = other.nameTaken_;
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    other.path_.clear();
    return *this;
}

void TOutputReservation::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TOutputReservation::Abandon() {
    Close();
    struct stat st {};
    const std::string partial = PartialPath();
    if (!path_.empty() && ::lstat(partial.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
        st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(partial.c_str());
    path_.clear();
}

TOutputReservation TOutputReservation::Create(const std::string& path) {
    TOutputReservation r;
    const std::string partial = path + kPartialSuffix;
    const auto fail = [&](int err) {
        r.nameTaken_ = err == EEXIST;
        r.error_ = "Cannot create the output file \"" + partial + "\": " + std::strerror(err) + ".";
        return std::move(r);
    };
    if (Exists(path)) return fail(EEXIST);
    // O_EXCL fails on any existing name, a dangling link included, so the encoder never writes
    // through a link nor into someone else's file.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return fail(err);
    }
    // Another job may have finished this name between the look above and the create: its
    // ".partial" was gone, its final file is there now. Looking again after the create closes
    // that gap, since a finish always comes after its own ".partial" existed.
    if (Exists(path)) {
        ::unlink(partial.c_str());
        ::close(fd);
        return fail(EEXIST);
    }
    r.path_ = path;
    r.fd_ = fd;
    r.device_ = st.st_dev;
    r.inode_ = st.st_ino;
    return r;
}

std::string FolderReplacedMessage(const std::string& folder, const std::string& fallback) {
    return FillIn(AppText("OutputNames", "Cannot create output directory:%1.It will create default directory %2!"),
                  {folder, fallback});
}

std::string UsableOutputFolder(TAppSettings& settings, IUserPrompt& prompt) {
    const std::string folder = settings.OutPutDir();
    if (EnsureFolder(folder)) return folder;
    const std::string fallback = DefaultOutputDir();
    prompt.ShowMessageBox(AppText("ConversionOptions", kCaptionWarning), FolderReplacedMessage(folder, fallback));
    EnsureFolder(fallback);
    settings.SetOutPutDir(fallback);
    // The configured folder cannot hold the file, so this call uses the fallback as well.
    return fallback;
}

std::string BuildOutputName(TAppSettings& settings, IUserPrompt& prompt, const std::string& source,
                            const std::string& suffix) {
    return FreeOutputName(UsableOutputFolder(settings, prompt), source, suffix);
}

std::string FreeOutputName(std::string folder, const std::string& source, const std::string& suffix) {
    return NextOutputName(std::move(folder), source, suffix, {});
}

std::string NextOutputName(std::string folder, const std::string& source, const std::string& suffix,
                           const std::set<std::string>& planned) {
    const TNameSeries name(std::move(folder), source, suffix);
    int n = 0;
    while (planned.count(name(n)) > 0 || OutputNameTaken(name(n))) ++n;
    return name(n);
}

std::string FinalOutputName(const std::string& destination) {
    static constexpr std::string_view kPartial = ".partial";
    if (destination.size() > kPartial.size() && destination.ends_with(kPartial))
        return destination.substr(0, destination.size() - kPartial.size());
    return destination;
}

TOutputReservation ReserveOutputName(std::string folder, const std::string& source, const std::string& suffix) {
    const TNameSeries name(std::move(folder), source, suffix);
    for (int n = 0;; ++n) {
        TOutputReservation r = TOutputReservation::Create(name(n));
        if (r.Ok() || !r.NameTaken() || n == INT_MAX) return r;
    }
}

TOutputReservation ReservePlannedOutput(const std::string& planned, const std::string& source,
                                        const std::string& suffix) {
    const std::string folder = fs::path(planned).parent_path().string();
    EnsureFolder(folder);
    TOutputReservation r = TOutputReservation::Create(planned);
    if (r.Ok() || !r.NameTaken()) return r;
    return ReserveOutputName(folder, source, suffix);
}
