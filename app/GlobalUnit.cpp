// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GlobalUnit.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Version.h"
#include "app/AppText.h"
#include "base/Types.h"

namespace fs = std::filesystem;

namespace {

// Adds '/' only when it is missing, so an empty folder becomes "/" and a folder that already ends
// in '/' comes back unchanged. Every folder built here passes through it, so file names can be
// appended directly.
std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Characters, not bytes: a UTF-8 sequence counts once.
size_t CharacterCount(const std::string& s) {
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). For "ü", encoded as C3
    // BC, only the lead byte counts, giving 1.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// An empty value leaves the field as it was, so these setters never blank a product string.
void SetIfNotEmpty(std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
}

// Values of three characters or fewer are ignored, and the length is counted with CharacterCount,
// so three non-ASCII letters are refused just like three ASCII ones.
void SetIfLongerThanThree(std::string& field, const std::string& value) {
    if (CharacterCount(value) > 3) field = value;
}

// An unset variable and one set to the empty string both give "", which callers treat as absent.
std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Always throws. The message names both paths and the reason, and [[noreturn]] lets callers use it
// as the last step of an error branch.
[[noreturn]] void CopyFailed(const std::string& target, const std::string& shipped, const std::string& reason) {
    throw std::runtime_error("Cannot create the settings file \"" + target + "\" from \"" + shipped + "\": " + reason +
                             ". Check that its folder exists and is writable.");
}

}  // namespace

// ---- TGlobalObject ---------------------------------------------------------------------------

TGlobalObject::TGlobalObject() : TGlobalObject(ProgramFolder()) {}

// The folder is normalised once and passed to both locators, so both paths are resolved from the
// file system at construction. The product strings are compiled-in constants that still pass
// through the setters and their rules.
TGlobalObject::TGlobalObject(const std::string& programFolder) {
    const std::string folder = WithTrailingSlash(programFolder);
    SetSettingsFile(LocateSettingsFile(folder));
    SetFormatFile(LocateFormatFile(folder));
    SetProductTitle(kProductTitle);
    SetVersionText(kInitialVersionText);
    SetWebSiteUrl(kWebSiteUrl);
    SetHelpUrl(kHelpUrl);
}

void TGlobalObject::SetHelpUrl(const std::string& value) { SetIfNotEmpty(helpUrl_, value); }
// The path setters use the length rule instead of the emptiness rule, so a path that is too short
// leaves the member as it was, which starts empty.
void TGlobalObject::SetSettingsFile(const std::string& value) { SetIfLongerThanThree(settingsFile_, value); }
void TGlobalObject::SetFormatFile(const std::string& value) { SetIfLongerThanThree(formatFile_, value); }
void TGlobalObject::SetProductTitle(const std::string& value) { SetIfNotEmpty(productTitle_, value); }
void TGlobalObject::SetVersionText(const std::string& value) { SetIfNotEmpty(versionText_, value); }
void TGlobalObject::SetWebSiteUrl(const std::string& value) { SetIfNotEmpty(webSiteUrl_, value); }

std::string MainWindowCaption(const TGlobalObject& global) { return global.ProductTitle() + global.VersionText(); }

std::string GetFileVersionText() {
    return GetFileVersionText(QUILLMAR_VERSION_MAJOR, QUILLMAR_VERSION_MINOR, QUILLMAR_VERSION_PATCH,
                              QUILLMAR_VERSION_TWEAK);
}

std::string GetFileVersionText(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
    return " " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
           std::to_string(build) + " ";
}

// ---- Folders and files -------------------------------------------------------------------

std::string ProgramFolder() {
    std::error_code ec;
    // /proc/self/exe is a symbolic link to the running program on Linux. When it cannot be read,
    // the current folder is used instead, and "." when even that fails, giving "./".
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return WithTrailingSlash(exe.parent_path().string());
    const fs::path cwd = fs::current_path(ec);
    return WithTrailingSlash(ec ? std::string(".") : cwd.string());
}

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (home.empty()) {
        // getpwuid_r needs a caller-supplied buffer for the strings of the record. If the lookup
        // fails or finds no entry, home simply stays empty.
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    // The root folder is the last resort, so the result is never empty. Trailing slashes are then
    // stripped while more than one character remains, e.g. "/home/u//" becomes "/home/u" and "/"
    // stays "/".
    if (home.empty()) home = "/";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

std::string UserConfigFolder() {
    std::string base = EnvValue("XDG_CONFIG_HOME");
    // Relative values are to be ignored.
    if (base.empty() || base.front() != '/') base = (HomeFolder() == "/" ? "" : HomeFolder()) + "/.config";
    // The result always ends in "quillmar/", e.g. XDG_CONFIG_HOME="/cfg/" gives "/cfg/quillmar/",
    // and a home of "/" gives "/.config/quillmar/".
    return WithTrailingSlash(base) + "quillmar/";
}

std::string InstalledDataFolder(const std::string& programFolder) {
    // Because of the trailing '/', the first parent_path() yields the folder itself and the second
    // yields the prefix: "/usr/bin/" becomes "/usr/bin", then "/usr", so the result is
    // "/usr/share/quillmar/".
    fs::path bin = fs::path(WithTrailingSlash(programFolder)).parent_path();  // drops the trailing '/'
    return WithTrailingSlash((bin.parent_path() / "share" / "quillmar").string());
}

std::string DefaultOutputDir() {
    // A home of "/" becomes "" so the result is "/quillmar" rather than "//quillmar".
    const std::string home = HomeFolder();
    return (home == "/" ? "" : home) + "/quillmar";
}

bool IsInstalledProgramFolder(const std::string& programFolder) {
    // Same trailing-slash step: "/usr/local/bin/" gives the path "/usr/local/bin", whose filename
    // is "bin". "/opt/app/" gives "app" and counts as not installed.
    return fs::path(WithTrailingSlash(programFolder)).parent_path().filename() == "bin";
}

std::string ChooseSettingsFile(const std::string& programFolder, bool existsBesideProgram, bool programFolderWritable,
                               const std::string& userConfigFolder) {
    // A bin folder is shared by every program of the system (or of the user's prefix): settings
    // there would be everybody's, or root's alone after one run as root.
    const bool besideProgram =
        !IsInstalledProgramFolder(programFolder) && (existsBesideProgram || programFolderWritable);
    // E.g. "/opt/app/" with a writable folder gives "/opt/app/quillmar.ini", while "/usr/bin/"
    // always goes to the user folder whatever the two flags say.
    if (besideProgram) return WithTrailingSlash(programFolder) + kSettingsFileName;
    return WithTrailingSlash(userConfigFolder) + kSettingsFileName;
}

std::string LocateSettingsFile(const std::string& programFolder) {
    const std::string folder = WithTrailingSlash(programFolder);
    std::error_code ec;
    // An error from exists() counts as false. access() checks writability for the real user ID,
    // not the effective one.
    const bool exists = fs::exists(folder + kSettingsFileName, ec);
    const bool writable = ::access(folder.c_str(), W_OK) == 0;
    return ChooseSettingsFile(folder, exists, writable, UserConfigFolder());
}

std::string LocateFormatFile(const std::string& programFolder) {
    const std::string beside = WithTrailingSlash(programFolder) + kFormatFileName;
    std::error_code ec;
    // A format file beside the program wins even for an installed program. The installed path is
    // returned even when no file exists there.
    if (fs::exists(beside, ec)) return beside;
    return InstalledDataFolder(programFolder) + kFormatFileName;
}

std::string ShippedSettingsFile(const std::string& programFolder) {
    // Uses the same <prefix>/share/quillmar/ folder as LocateFormatFile.
    return InstalledDataFolder(programFolder) + kSettingsFileName;
}

std::string SettingsFileProblem(const std::string& path) {
    struct stat st {};
    // A missing file (ENOENT) is not a problem, since it will be created from the shipped copy.
    // Any other stat error is reported with the system's text.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::string("it cannot be looked up: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    // Opening the file separately lets a permission failure carry its strerror text. The
    // descriptor is closed at once and the content is read by ReadWholeFile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("it cannot be read: ") + std::strerror(errno);
    ::close(fd);
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return "it cannot be read";
    if (text->find('\0') != std::string::npos) return "it is not a text file";
    // Scans line by line, skipping leading blanks, tabs, carriage returns and UTF-8
    // byte-order-mark bytes. The first line whose next character is '[' with a ']' after it makes
    // the file usable, e.g. "  [settings]".
    for (size_t start = 0; start < text->size();) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string_view line(text->data() + start, end - start);
        const size_t first = line.find_first_not_of(" \t\r\xEF\xBB\xBF");
        if (first != std::string_view::npos && line[first] == '[' && line.find(']', first) != std::string_view::npos) return "";
        start = end + 1;
    }
    // An empty file passes, while a non-empty one with no section line is refused.
    return text->empty() ? "" : "it holds no \"[section]\" line, so no setting can be read from it";
}

bool EnsureSettingsFile(const std::string& settingsPath, const std::string& shippedPath) {
    std::error_code ec;
    // symlink_status makes even a dangling symbolic link count as existing, so it is never
    // replaced.
    if (fs::exists(fs::symlink_status(settingsPath, ec))) return false;
    // Without a shipped regular file there is nothing to copy, and that is not an error.
    if (!fs::is_regular_file(shippedPath, ec)) return false;

    std::string content;
    // The whole shipped file is read into memory in binary mode, so the bytes are copied
    // unchanged. A std::ios_base::failure becomes the same runtime_error.
    try {
        std::ifstream in(shippedPath, std::ios::binary);
        if (!in) CopyFailed(settingsPath, shippedPath, "the shipped file cannot be read");
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) CopyFailed(settingsPath, shippedPath, "the shipped file cannot be read");
    } catch (const std::ios_base::failure& e) {
        CopyFailed(settingsPath, shippedPath, e.what());
    }

    const fs::path target(settingsPath);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // Missing parent folders are created first; a failure throws before any file is made.
    fs::create_directories(dir, ec);
    if (ec) CopyFailed(settingsPath, shippedPath, ec.message());

    // The copy is written under a temporary name and then moved into place without replacing
    // anything, so a reader never sees half a file and a file made meanwhile wins.
    fs::path tmp;
    int fd = -1;
    // The temporary name is hidden and unique per process and attempt, e.g.
    // ".quillmar.ini.new1234-0". With O_EXCL an existing name fails with EEXIST and the next
    // attempt number is tried, up to 100. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = dir / ("." + target.filename().string() + ".new" + std::to_string(::getpid()) + "-" +
                     std::to_string(attempt));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) CopyFailed(settingsPath, shippedPath, std::strerror(errno));
    // Removes the temporary file before throwing, so a failed copy leaves nothing behind. Callers
    // close the descriptor before calling it.
    auto fail = [&](int err) {
        ::unlink(tmp.c_str());
        CopyFailed(settingsPath, shippedPath, std::strerror(err));
    };
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop resumes from done. EINTR repeats the
    // call.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            fail(err);
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed to disk before the name appears, so the final file is never seen without
    // its content.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        fail(err);
    }
    if (::close(fd) != 0) fail(errno);
    // RENAME_NOREPLACE makes the move fail with EEXIST instead of overwriting a file created
    // meanwhile.
    int moved = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // File systems without that rename flag: a hard link refuses to replace just the same.
        moved = ::link(tmp.c_str(), target.c_str());
        // unlink may change errno, so the link's error is saved and restored for the check below.
        // After a successful link, removing the temporary name leaves the data under the target.
        const int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
    }
    if (moved != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        // Losing the race to another creator is reported as false, not as an error.
        if (err == EEXIST) return false;
        CopyFailed(settingsPath, shippedPath, std::strerror(err));
    }
    return true;
}

// ---- TAppSettings ----------------------------------------------------------------------------

TAppSettings::TAppSettings(std::string settingsFile) : store_(std::move(settingsFile)) {}

int TAppSettings::SkinIndex() const {
    const int index = store_.ReadInteger(kSettingsSection, kKeySkinIndex, 0);
    // E.g. a stored 7 or -1 both give 0.
    return index >= 0 && index < kSkinCount ? index : 0;
}
void TAppSettings::SetSkinIndex(int index) { store_.WriteInteger(kSettingsSection, kKeySkinIndex, index); }

std::string TAppSettings::OutPutDir() const {
    // DefaultOutputDir() is evaluated on every call, even when the key is present.
    return store_.ReadString(kSettingsSection, kKeyOutPutDir, DefaultOutputDir());
}
void TAppSettings::SetOutPutDir(const std::string& dir) { store_.WriteString(kSettingsSection, kKeyOutPutDir, dir); }

int TAppSettings::OutPutFormat() const { return store_.ReadInteger(kSettingsSection, kKeyOutPutFormat, 0); }
void TAppSettings::SetOutPutFormat(int value) { store_.WriteInteger(kSettingsSection, kKeyOutPutFormat, value); }

int TAppSettings::FormatCode() const {
    return store_.ReadInteger(kSettingsSection, kKeyFormatCode, kDefaultFormatCode);
}
void TAppSettings::SetFormatCode(int code) { store_.WriteInteger(kSettingsSection, kKeyFormatCode, code); }

std::string TAppSettings::FormatName(const std::string& def) const {
    return store_.ReadString(kSettingsSection, kKeyFormatName, def);
}
void TAppSettings::SetFormatName(const std::string& name) {
    store_.WriteString(kSettingsSection, kKeyFormatName, name);
}

int TAppSettings::Volume() const {
    const int volume = store_.ReadInteger(kSettingsSection, kKeyVolume, 0);
    // E.g. a stored 200 and a stored -1 both give 64.
    return volume >= 0 && volume <= kVolumeMax ? volume : kVolumeOutOfRange;
}
void TAppSettings::SetVolume(int volume) { store_.WriteInteger(kSettingsSection, kKeyVolume, volume); }

std::optional<bool> TAppSettings::Mute() const {
    // Only exactly 0 or 1 decides; a stored 2 gives nullopt, so the caller leaves its check box
    // untouched.
    switch (store_.ReadInteger(kSettingsSection, kKeyMute, 0)) {
        case 0: return false;
        case 1: return true;
        default: return std::nullopt;
    }
}
void TAppSettings::SetMute(bool mute) { store_.WriteBool(kSettingsSection, kKeyMute, mute); }

int TAppSettings::Priority() const { return store_.ReadInteger(kSettingsSection, kKeyPriority, kDefaultPriority); }
void TAppSettings::SetPriority(int priority) { store_.WriteInteger(kSettingsSection, kKeyPriority, priority); }

std::string TAppSettings::SnapOutPutDir() const {
    return store_.ReadString(kSettingsSection, kKeySnapOutPutDir, DefaultOutputDir());
}
void TAppSettings::SetSnapOutPutDir(const std::string& dir) {
    // An empty folder is stored as the default, so a later read never yields "".
    store_.WriteString(kSettingsSection, kKeySnapOutPutDir, dir.empty() ? DefaultOutputDir() : dir);
}

// The snapshot switches are on only at 1 (2 or -1 is off), as the preference dialog shows them.
bool TAppSettings::SnapFullSize() const { return store_.ReadInteger(kSettingsSection, kKeySnapFullSize, 1) == 1; }
bool TAppSettings::SnapSmallSize() const { return store_.ReadInteger(kSettingsSection, kKeySnapSmallSize, 1) == 1; }
bool TAppSettings::SnapBmp() const { return store_.ReadInteger(kSettingsSection, kKeySnapBmp, 1) == 1; }
bool TAppSettings::SnapJpg() const { return store_.ReadInteger(kSettingsSection, kKeySnapJpg, 1) == 1; }
void TAppSettings::SetSnapFullSize(bool on) { store_.WriteBool(kSettingsSection, kKeySnapFullSize, on); }
void TAppSettings::SetSnapSmallSize(bool on) { store_.WriteBool(kSettingsSection, kKeySnapSmallSize, on); }
void TAppSettings::SetSnapBmp(bool on) { store_.WriteBool(kSettingsSection, kKeySnapBmp, on); }
void TAppSettings::SetSnapJpg(bool on) { store_.WriteBool(kSettingsSection, kKeySnapJpg, on); }

int TAppSettings::JpgCmp() const { return store_.ReadInteger(kSettingsSection, kKeyJpgCmp, kDefaultJpgCmp); }
void TAppSettings::SetJpgCmp(int quality) {
    // E.g. 0 or -5 is dropped silently and the stored quality stays.
    if (quality > 0) store_.WriteInteger(kSettingsSection, kKeyJpgCmp, quality);
}

// hardware_concurrency() may return 0 when the count is unknown; the max with 1u keeps the result
// at least 1.
int MaxConversionsAtOnce() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int TAppSettings::ConversionsAtOnce() const {
    const int count = store_.ReadInteger(kSettingsSection, kKeyConversionsAtOnce, kDefaultConversionsAtOnce);
    // E.g. a stored -3 gives 0 (automatic), and a stored 64 on an 8-core machine gives 8. The
    // lower bound 0 never exceeds the upper bound, which is at least 1.
    return std::clamp(count, kConversionsAtOnceAutomatic, MaxConversionsAtOnce());
}
void TAppSettings::SetConversionsAtOnce(int count) {
    store_.WriteInteger(kSettingsSection, kKeyConversionsAtOnce, count);
}

// Any nonzero value, e.g. 2 or -1, counts as on, while the setter writes only 0 or 1.
bool TAppSettings::AutoDeinterlace() const { return store_.ReadInteger(kSettingsSection, kKeyAutoDeinterlace, 1) != 0; }
void TAppSettings::SetAutoDeinterlace(bool on) { store_.WriteInteger(kSettingsSection, kKeyAutoDeinterlace, on ? 1 : 0); }

// ---- Exceptions nobody caught ------------------------------------------------------------

std::string AppExceptionMessage(const std::string& message) {
    // Compared as unsigned, so a message ending in a non-ASCII letter gets its full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

TExceptionReport DescribeException(std::exception_ptr error) {
    // An empty pointer gives the default report: box None and an empty message.
    if (!error) return {};
    try {
        // The handlers are tried in order, so the FFmpegException clause comes first. Anything not
        // derived from std::exception gets a fixed text from AppText, which bypasses
        // AppExceptionMessage.
        std::rethrow_exception(error);
    } catch (const FFmpegException& e) {
        return {TExceptionBox::Warning, AppExceptionMessage(e.what())};
    } catch (const std::exception& e) {
        return {TExceptionBox::Error, AppExceptionMessage(e.what())};
    } catch (...) {
        return {TExceptionBox::Error, AppText("GlobalUnit", "An unexpected error occurred.")};
    }
}
