// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli watch: converts each media file that arrives in the watched folders, once. A file is
// taken when it is complete: closed after writing or moved in, and quiet for a moment; a file that
// changes without telling (a copy over the network, found by the regular look through the
// folders) once its size and time stayed the same for the settling interval. Temporary and hidden
// names and the program's own outputs are ignored. Each file is converted by a convert of its own
// (a bad file can only fail itself), which prints one line as `convert` does; the shared state
// (WatchState.h) makes sure that each version of a file is converted once, across restarts and
// among several watchers. SIGTERM or SIGINT ends the watcher: running converts stop, and their jobs
// resume at the next start.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/PassedOptions.h"
#include "cli/SharedFolders.h"
#include "cli/WatchState.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

constexpr const char* kUsage =
    "usage: quillmar-cli watch DIR... --output-dir DIR [--format CODE] [--settings FILE] [job options]\n"
    "         [--recursive] [--settle SEC] [--state DIR] [--jobs N]";
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_MODIFY | IN_CREATE | IN_ATTRIB |
                             IN_DELETE | IN_DONT_FOLLOW | IN_ONLYDIR;

std::atomic<int> gStop{0};
extern "C" void NoteStop(int signal) { gStop = signal; }

struct TWatchArgs {
    std::vector<std::string> folders;
    std::string outputDir;
    std::string stateDir;
    std::vector<std::string> convertOptions;
    double settleSeconds = 5;
    int jobs = 1;
    bool recursive = false;
};

bool ParseWatchArgs(const std::vector<std::string>& args, TWatchArgs& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = IsPassedOption(a) || a == "--output-dir" || a == "--settle" || a == "--state" || a == "--jobs";
        if (takesValue && i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        if (a == "--recursive") {
            out.recursive = true;
        } else if (a == "--output-dir") {
            out.outputDir = AbsolutePath(args[++i]);
        } else if (a == "--state") {
            out.stateDir = AbsolutePath(args[++i]);
        } else if (a == "--settle") {
            char* end = nullptr;
            out.settleSeconds = std::strtod(args[++i].c_str(), &end);
            if (!end || *end || !(out.settleSeconds >= 0.1 && out.settleSeconds <= 86400)) {
                error = "--settle needs seconds between 0.1 and 86400";
                return false;
            }
        } else if (a == "--jobs") {
            if (!ParseCount(a, args[++i], out.jobs, error)) return false;
        } else if (takesValue) {
            if (!TakePassedOption(a, args[i + 1], out.convertOptions, error)) return false;
            ++i;
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else {
            out.folders.push_back(AbsolutePath(a));
        }
    }
    if (out.folders.empty()) error = "no folder to watch";
    else if (out.outputDir.empty()) error = "--output-dir is needed";
    if (!error.empty()) return false;
    if (out.stateDir.empty()) out.stateDir = out.outputDir + "/.quillmar-watch";
    out.convertOptions.insert(out.convertOptions.end(), {"--output-dir", out.outputDir});
    return true;
}

// A line on stderr with the wall-clock time, for the log (the journal of a systemd unit).
void Log(const char* format, const std::string& name, const std::string& more = "") {
    char stamp[40];
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    struct tm local {};
    localtime_r(&seconds, &local);
    const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d", static_cast<int>(ms));
    std::fprintf(stderr, "%s watch: ", stamp);
    std::fprintf(stderr, format, LineSafeText(name).c_str(), more.c_str());
    std::fputc('\n', stderr);
}

// Names that are not (yet) media files of their own: hidden files, downloads and copies in
// progress, backups, and the work files and outputs of this program.
bool Ignored(const std::string& name) {
    static const std::regex output(R"(.*_\(new(_[0-9]+)?\)(\.[^.]*)?|.*\.partial(\.[0-9]+)?)");
    const auto endsWith = [&](const char* end) {
        const size_t n = std::strlen(end);
        return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
    };
    return name.empty() || name[0] == '.' || endsWith("~") || endsWith(".part") || endsWith(".crdownload") ||
           endsWith(".tmp") || endsWith(".swp") || std::regex_match(name, output);
}

class TWatcher {
public:
    TWatcher(const TWatchArgs& args, TWatchState& state) : args_(args), state_(state) {}
    // Runs until a signal; the exit status.
    int Run();

private:
    struct TCandidate {
        off_t size = -1;
        struct timespec mtime {};
        TClock::time_point changed;
        bool closed = false;  // closed after writing, or moved in, since the last change
    };
    struct TRunning {
        std::string source;
        std::string key;
        int lockFd = -1;
        std::string report;
    };

    bool AddFolder(const std::string& folder);
    void Scan(const std::string& folder);
    void Note(const std::string& path, bool closed);
    void ReadEvents();
    void Review();
    bool Start(const std::string& path, const struct stat& st);
    void Reap(bool wait);
    bool Excluded(const std::string& path) const;

    const TWatchArgs& args_;
    TWatchState& state_;
    int inotify_ = -1;
    std::map<int, std::string> folders_;  // watch descriptor -> folder
    std::map<std::string, TCandidate> candidates_;
    std::set<std::string> seen_;  // keys handled (or busy elsewhere) by this process
    std::map<pid_t, TRunning> running_;
    TClock::time_point lastScan_{};
};

bool TWatcher::Excluded(const std::string& path) const {
    const auto within = [&](const std::string& folder) {
        return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                  path[folder.size()] == '/');
    };
    // The output folder is left alone unless it is itself watched (then its outputs are known by name).
    const bool outputWatched = std::find(args_.folders.begin(), args_.folders.end(), args_.outputDir) != args_.folders.end();
    return within(state_.Folder()) || (!outputWatched && within(args_.outputDir));
}

bool TWatcher::AddFolder(const std::string& folder) {
    if (Excluded(folder)) return false;
    const int wd = inotify_add_watch(inotify_, folder.c_str(), kEvents);
    if (wd < 0) {
        Log("cannot watch %s: %s", folder, std::strerror(errno));
        return false;
    }
    folders_[wd] = folder;
    return true;
}

void TWatcher::Scan(const std::string& folder) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (args_.recursive && name[0] != '.' && !Excluded(path)) {
                const bool known = std::any_of(folders_.begin(), folders_.end(), [&](const auto& f) { return f.second == path; });
                if (known || AddFolder(path)) Scan(path);
            }
        } else if (S_ISREG(st.st_mode) && !Ignored(name) && !candidates_.count(path) && !seen_.count(TWatchState::KeyOf(st))) {
            Note(path, false);
        }
    }
}

void TWatcher::Note(const std::string& path, bool closed) {
    const std::string name = fs::path(path).filename().string();
    if (Ignored(name) || Excluded(path)) return;
    TCandidate& c = candidates_[path];
    c.changed = TClock::now();
    c.closed = closed;
    // What it is as it was closed (or moved in): any later change means it is written again.
    struct stat st {};
    if (closed && ::lstat(path.c_str(), &st) == 0) {
        c.size = st.st_size;
        c.mtime = st.st_mtim;
    }
}

void TWatcher::ReadEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: the next look through the folders finds what they said.
                lastScan_ = {};
                continue;
            }
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end() || event->len == 0) continue;
            const std::string path = folder->second + "/" + event->name;
            if (event->mask & IN_ISDIR) {
                if (args_.recursive && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->name[0] != '.' && AddFolder(path))
                    Scan(path);
            } else if (event->mask & (IN_MOVED_FROM | IN_DELETE)) {
                candidates_.erase(path);
            } else {
                Note(path, (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0);
            }
        }
    }
}

// Takes each candidate that has settled: quiet for a moment after it was closed or moved in, or
// for the settling interval when it changed without telling.
void TWatcher::Review() {
    const auto now = TClock::now();
    const auto settle = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(args_.settleSeconds));
    const auto quick = std::min<TClock::duration>(settle, std::chrono::milliseconds(500));
    for (auto it = candidates_.begin(); it != candidates_.end();) {
        if (static_cast<int>(running_.size()) >= args_.jobs) return;
        TCandidate& c = it->second;
        struct stat st {};
        if (::lstat(it->first.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            it = candidates_.erase(it);  // gone (or replaced by something else) before it settled
            continue;
        }
        if (st.st_size != c.size || st.st_mtim.tv_sec != c.mtime.tv_sec || st.st_mtim.tv_nsec != c.mtime.tv_nsec) {
            // A file first seen already old (it arrived while nobody watched) has settled long ago.
            const bool first = c.size < 0;
            const auto age = std::chrono::system_clock::now().time_since_epoch() - std::chrono::seconds(st.st_mtim.tv_sec);
            if (!(first && !c.closed && age > settle + std::chrono::seconds(1))) c.changed = now;
            else c.changed = now - settle;
            c.size = st.st_size;
            c.mtime = st.st_mtim;
            if (!first) c.closed = false;
        }
        if (now - c.changed < (c.closed ? quick : settle)) {
            ++it;
            continue;
        }
        const std::string path = it->first;
        it = candidates_.erase(it);
        Start(path, st);
    }
}

bool TWatcher::Start(const std::string& path, const struct stat& st) {
    const std::string key = TWatchState::KeyOf(st);
    if (seen_.count(key)) return false;
    int lockFd = -1;
    const TWatchState::TClaim claim = state_.Claim(key, path, lockFd);
    if (claim != TWatchState::TClaim::Taken) {
        // Done, or another watcher converts it now: a look through the folders later tells whether
        // that watcher finished it.
        if (claim == TWatchState::TClaim::Done) seen_.insert(key);
        return false;
    }
    seen_.insert(key);
    const std::string job = state_.JobFolder(key);
    TRunning run{path, key, lockFd, job + "/report"};
    std::string problem = OwnFolder(job);
    TChild child{{SelfProgram(), "convert"}, {{"XDG_STATE_HOME", job}}, -1};
    if (ReadOwnFile(job + "/quillmar/cli-batch.journal")) {
        child.argv.push_back("--resume");
    } else {
        child.argv.insert(child.argv.end(), args_.convertOptions.begin(), args_.convertOptions.end());
        child.argv.push_back(path);
    }
    RemoveOwnFile(run.report);
    if (problem.empty()) {
        child.outFd = ::open(run.report.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (child.outFd < 0) problem = "its report \"" + run.report + "\" cannot be made: " + std::strerror(errno);
    }
    const pid_t pid = problem.empty() ? StartChild(child, problem) : -1;
    if (child.outFd >= 0) ::close(child.outFd);
    if (pid < 0) {
        Log("cannot convert %s: %s", path, problem);
        TWatchState::Release(lockFd);
        return false;
    }
    Log("converting %s%s", path, child.argv.back() == "--resume" ? " (resuming its unfinished job)" : "");
    running_[pid] = std::move(run);
    return true;
}

// Reports and records each convert that has ended (all of them, waiting, when wait is set).
void TWatcher::Reap(bool wait) {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        const pid_t done = ::waitpid(it->first, &status, wait ? 0 : WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++it;
            continue;
        }
        const TRunning& run = it->second;
        std::string report = ReadOwnFile(run.report).value_or("");
        const bool reportedDone = report.rfind("done: ", 0) == 0;
        // Our stop's SIGTERM may reach a convert that has already reported its file done, on its
        // way out: the file is complete, and the job is not failed for it.
        const bool stoppedOnItsWayOut =
            gStop != 0 && reportedDone && done > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
        const bool ended = done > 0 && ((WIFEXITED(status) && WEXITSTATUS(status) <= 1) || stoppedOnItsWayOut);
        if (gStop != 0 && !reportedDone) {
            // Stopped with us (a Ctrl-C reaches it too, and a second signal ends it at once): its
            // journal resumes it at the next start.
            Log("stopped %s; it resumes at the next start", run.source);
            TWatchState::Release(run.lockFd);
        } else {
            if (!ended)
                report = "failed: " + LineSafeText(run.source) + ": its conversion ended abnormally (" +
                         (done > 0 && WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status))) : "no status") + ")\n";
            std::fputs(report.c_str(), stdout);
            std::fflush(stdout);
            Log("finished %s%s", run.source, report.rfind("done: ", 0) == 0 ? "" : " (failed)");
            if (!state_.Finish(run.key, report, run.lockFd)) Log("cannot record %s as converted: %s", run.source, std::strerror(errno));
        }
        it = running_.erase(it);
    }
}

int TWatcher::Run() {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
        std::fprintf(stderr, "quillmar-cli watch: inotify cannot be used: %s\n", std::strerror(errno));
        return 1;
    }
    for (const std::string& folder : args_.folders) {
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !AddFolder(folder)) {
            std::fprintf(stderr, "quillmar-cli watch: \"%s\" is not a folder that can be watched.\n", folder.c_str());
            ::close(inotify_);
            return 1;
        }
    }
    Log("watching %s%s", args_.folders.front(), args_.folders.size() > 1 ? " and more" : "");
    const auto rescan = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(args_.settleSeconds));
    while (gStop == 0) {
        if (TClock::now() - lastScan_ >= rescan) {
            // Files that came without events: before the start, over the network, or in lost events.
            for (const std::string& folder : args_.folders) Scan(folder);
            lastScan_ = TClock::now();
        }
        Reap(false);
        Review();
        pollfd fd{inotify_, POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) ReadEvents();
    }
    for (const auto& [pid, run] : running_) ::kill(pid, SIGTERM);
    Reap(true);
    ::close(inotify_);
    Log("ended by %s", strsignal(gStop.load()));
    return 0;
}

int RunWatch(const std::vector<std::string>& args) {
    TWatchArgs opts;
    std::string error;
    if (!ParseWatchArgs(args, opts, error)) {
        std::fprintf(stderr, "quillmar-cli watch: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    if (const std::string problem = FormatFileProblem(); !problem.empty()) {
        std::fprintf(stderr, "quillmar-cli watch: %s\n", problem.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(opts.outputDir, ec);
    TWatchState state(opts.stateDir);
    if (std::string problem = state.Open(); !problem.empty()) {
        std::fprintf(stderr, "quillmar-cli watch: the state folder cannot be used: %s.\n", problem.c_str());
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    gStop = 0;
    TWatcher watcher(opts, state);
    return watcher.Run();
}

CliRegistrar reg("watch",
                 "watch DIR... --output-dir DIR [convert options] [--recursive] [--settle SEC] [--state DIR] [--jobs N]\n"
                 "                             convert each file that arrives in the folders, once, until ended\n"
                 "                             (SIGTERM, Ctrl-C); see quillmar-watch@.service",
                 RunWatch);

}  // namespace
