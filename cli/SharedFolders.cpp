// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SharedFolders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Loops until every byte is written, because write may write only part of the text; an interrupted
// call is retried, and a zero-byte write counts as failure.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Folders above folder are created with default permissions and any error there is ignored; only
// the last folder gets 0700, and the mkdir below reports its own failure.
std::string OwnFolder(const std::string& folder) {
    std::error_code ec;
    const fs::path parent = fs::path(folder).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // EEXIST is accepted here so that an existing entry falls through to the checks below, which
    // decide whether it is usable.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder \"" + folder + "\" cannot be created: " + std::strerror(errno);
    struct stat st {};
    // lstat rather than stat, so a symbolic link is seen as a link and refused instead of being
    // judged by its target.
    if (::lstat(folder.c_str(), &st) != 0) return "the folder \"" + folder + "\" cannot be read: " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "\"" + folder + "\" is a symbolic link; it is not followed";
    if (!S_ISDIR(st.st_mode)) return "\"" + folder + "\" is not a folder";
    if (st.st_uid != ::geteuid()) return "the folder \"" + folder + "\" belongs to another user";
    return "";
}

std::optional<std::string> ReadOwnFile(const std::string& path) {
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps opening a FIFO from blocking
    // until a writer appears.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    // The checks run with fstat on the opened descriptor, so they judge the same file that is then
    // read, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        text.emplace();
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // A read error discards what was already read, so a partial text is never
                // returned.
                text.reset();
                break;
            }
            text->append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

bool CreateOwnFile(const std::string& path, const std::string& contents, mode_t mode) {
    // O_EXCL makes the open fail when anything, a link included, already has the name, so an
    // existing file is never overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, contents);
    // errno is saved before close and unlink can change it, so on failure the caller sees the
    // error the write gave.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        errno = err;
    }
    return ok;
}

bool ReplaceOwnFile(const std::string& path, const std::string& contents, mode_t mode) {
    std::random_device random;
    // A random suffix keeps writers of the same path from colliding on one temporary name; placing
    // it beside path keeps the rename within one file system, where rename replaces the target at
    // once.
    const std::string temporary = path + ".new-" + std::to_string(random());
    if (!CreateOwnFile(temporary, contents, mode)) return false;
    if (::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

void RemoveOwnFile(const std::string& path) {
    struct stat st {};
    // The link itself is removed, never its target, and an entry of any other kind or owned by
    // another user is left alone.
    if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == ::geteuid())
        ::unlink(path.c_str());
}

// Every item is followed by a NUL, so {"a", ""} gives "a\0\0" and an empty list gives "".
std::string JoinNul(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += item;
        text += '\0';
    }
    return text;
}

// Only NUL-terminated items are taken, the inverse of JoinNul: "a\0\0" gives "a" and "", and text
// after the last NUL is dropped.
std::vector<std::string> SplitNul(std::string_view text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string_view::npos; start = end + 1)
        items.emplace_back(text.substr(start, end - start));
    return items;
}

// Single quotes make every character literal; each quote inside is closed, escaped and reopened:
// it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string SelfProgram() {
    std::error_code ec;
    // Reads the Linux link to the running program; when it cannot be read, the bare name is
    // returned and posix_spawnp looks it up in PATH.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "quillmar-cli" : self.string();
}

pid_t StartChild(const TChild& child, std::string& error) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // An inherited variable is dropped when child.env names the same key, matched as the
        // prefix "KEY=", so the child's value replaces it rather than appearing twice.
        for (const auto& [key, value] : child.env) replaced = replaced || entry.rfind(key + "=", 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& [key, value] : child.env) environment.push_back(key + "=" + value);
    std::vector<char*> argv;
    // posix_spawnp takes non-const char pointers but does not modify the strings; they stay valid
    // because child.argv and environment outlive the call.
    for (const std::string& a : child.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Copies outFd onto the child's standard output; a copy made this way does not carry
    // close-on-exec, so it survives even when outFd was opened with O_CLOEXEC.
    if (child.outFd >= 0) posix_spawn_file_actions_adddup2(&actions, child.outFd, STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself instead of setting errno, hence strerror(rc).
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "\"" + child.argv[0] + "\" cannot be started: " + std::strerror(rc);
        return -1;
    }
    return pid;
}

int WaitChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 127;
    // A signal is mapped above 128 as shells do: a child ended by signal 9 gives 137; a failed
    // wait also gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Output is read to the end before waiting, so a child that fills the pipe is never left blocked
// while this process waits on it.
int RunCapture(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 127;
    TChild child{argv, {}, fds[1]};
    std::string error;
    const pid_t pid = StartChild(child, error);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        output = error;
        return 127;
    }
    char buffer[4096];
    // The loop ends when every holder of the write end has closed it, normally when the child
    // exits; an interrupted read is retried.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    return WaitChild(pid);
}

// Returns the rest of the first line starting with key and a space: for key "state", the line
// "state running" gives "running", while "stated x" does not match.
std::string FieldOf(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// Text without control characters is returned unquoted, even when it holds quotes or backslashes;
// otherwise "a\nb" becomes "a\\nb" inside double quotes, and other control bytes become \x escapes
// such as \x1b.
std::string LineSafeText(const std::string& text) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (control(c)) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}
