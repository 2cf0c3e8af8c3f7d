// SPDX-License-Identifier: GPL-3.0-or-later
// quillmar-cli submit: converts files on a Slurm cluster as one array job. The run folder, in the
// output folder (which the nodes share), holds the sources (NUL separated), the convert options
// and the job script; each array task runs the ordinary `convert` on its share of the sources
// (submit-task), so outputs, names, checks and messages are those of a local run. The result of
// each source is the convert's report, stored once its convert has ended; the submitting process
// follows the results and prints them as they come. --resume submits again, into the same run
// folder, only the sources that have no "done" result; a source whose task was stopped resumes
// from its own journal in the run folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ParameterLists.h"
#include "cli/CliCommand.h"
#include "cli/PassedOptions.h"
#include "cli/SharedFolders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: quillmar-cli submit --output-dir DIR [--format CODE] [--settings FILE] [job options]\n"
    "         [--slurm-opt ARG]... [--chunk N] [--no-wait] [--resume] FILE...";
constexpr const char* kRunsFolder = ".quillmar-runs";
// Slurm's default largest array index is 1000: more sources than that go several to a task.
constexpr size_t kMaxTasks = 1000;

struct TSubmitArgs {
    std::string outputDir;
    std::vector<std::string> convertOptions;  // passed to every convert as they stand
    std::vector<std::string> slurmOptions;
    std::vector<std::string> files;
    size_t chunk = 0;  // 0: as many as needed to stay within kMaxTasks
    bool wait = true;
    bool resume = false;
};

bool ParseSubmitArgs(const std::vector<std::string>& args, TSubmitArgs& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = IsPassedOption(a) || a == "--output-dir" || a == "--slurm-opt" || a == "--chunk";
        if (takesValue && i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        int count = 0;
        if (a == "--no-wait") {
            out.wait = false;
        } else if (a == "--resume") {
            out.resume = true;
        } else if (a == "--slurm-opt") {
            out.slurmOptions.push_back(args[++i]);
        } else if (a == "--chunk") {
            if (!ParseCount(a, args[++i], count, error)) return false;
            out.chunk = static_cast<size_t>(count);
        } else if (a == "--output-dir") {
            out.outputDir = AbsolutePath(args[++i]);
        } else if (takesValue) {
            if (!TakePassedOption(a, args[i + 1], out.convertOptions, error)) return false;
            ++i;
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            error = "unknown option " + a + (a == "--jobs" ? " (each task converts one source at a time)" : "");
            return false;
        } else {
            out.files.push_back(AbsolutePath(a));
        }
    }
    if (out.outputDir.empty()) {
        error = "--output-dir is needed: the folder on the storage that every node shares";
        return false;
    }
    if (out.files.empty()) {
        error = "no files to convert";
        return false;
    }
    return true;
}

std::string ResultPath(const std::string& run, size_t index) { return run + "/results/" + std::to_string(index); }

bool IsDone(const std::optional<std::string>& result) { return result && result->rfind("done: ", 0) == 0; }

// "0-3,7,9-12" for sorted indices.
std::string ArraySpec(const std::vector<size_t>& tasks) {
    std::string spec;
    for (size_t i = 0; i < tasks.size();) {
        size_t j = i;
        while (j + 1 < tasks.size() && tasks[j + 1] == tasks[j] + 1) ++j;
        if (!spec.empty()) spec += ',';
        spec += std::to_string(tasks[i]);
        if (j > i) spec += "-" + std::to_string(tasks[j]);
        i = j + 1;
    }
    return spec;
}

// The run folder of an earlier submission of the same sources and options, or "".
std::string FindEarlierRun(const std::string& runs, const std::string& sources, const std::string& options) {
    std::string best;
    fs::file_time_type bestTime{};
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(runs, ec)) {
        const std::string run = entry.path().string();
        if (!OwnFolder(run).empty()) continue;
        if (ReadOwnFile(run + "/sources") != sources || ReadOwnFile(run + "/options") != options) continue;
        const fs::file_time_type time = fs::last_write_time(run + "/sources", ec);
        if (!ec && (best.empty() || time > bestTime)) {
            best = run;
            bestTime = time;
        }
    }
    return best;
}

// Whether Slurm still lists any task of job.
bool Queued(const std::string& job) {
    std::string listed;
    const int rc = RunCapture({"squeue", "-h", "-j", job, "-o", "%i"}, listed);
    // A job Slurm has forgotten is "invalid": it is not queued either.
    return rc == 0 && listed.find_first_not_of(" \n") != std::string::npos;
}

// Prints each source's result once it exists; when the array has left the queue, the sources
// still without one failed. The number of failures.
int FollowResults(const std::string& run, const std::string& job, const std::vector<std::string>& sources,
                  std::vector<size_t> waiting) {
    int failed = 0;
    bool gone = false;
    for (;;) {
        std::vector<size_t> still;
        for (const size_t index : waiting) {
            const std::optional<std::string> result = ReadOwnFile(ResultPath(run, index));
            if (!result) {
                still.push_back(index);
                continue;
            }
            std::fputs(result->c_str(), stdout);
            if (result->find("done: ") != 0) ++failed;
            std::fflush(stdout);
        }
        waiting = std::move(still);
        if (waiting.empty()) break;
        if (gone) {
            for (const size_t index : waiting) {
                std::printf("failed: %s: its cluster task ended without a result (cancelled, out of time or its node "
                            "failed); submit again with --resume to convert it\n",
                            LineSafeText(sources[index]).c_str());
                ++failed;
            }
            break;
        }
        // The array's end is only believed after a last look at the results it may have left.
        gone = !Queued(job);
        if (!gone) std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    std::fflush(stdout);
    return failed;
}

int RunSubmit(const std::vector<std::string>& args) {
    TSubmitArgs opts;
    std::string error;
    if (!ParseSubmitArgs(args, opts, error)) {
        std::fprintf(stderr, "quillmar-cli submit: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    if (const std::string problem = FormatFileProblem(); !problem.empty()) {
        std::fprintf(stderr, "quillmar-cli submit: %s\n", problem.c_str());
        return 1;
    }
    const std::string runs = opts.outputDir + "/" + kRunsFolder;
    if (std::string problem = OwnFolder(runs); !problem.empty()) {
        std::fprintf(stderr, "quillmar-cli submit: %s.\n", problem.c_str());
        return 1;
    }
    const std::string sources = JoinNul(opts.files);
    std::vector<std::string> options = opts.convertOptions;
    options.insert(options.end(), {"--output-dir", opts.outputDir});
    const std::string optionsText = JoinNul(options);

    std::string run = opts.resume ? FindEarlierRun(runs, sources, optionsText) : "";
    size_t chunk = opts.chunk > 0 ? opts.chunk : (opts.files.size() + kMaxTasks - 1) / kMaxTasks;
    if (!run.empty()) {
        const std::string earlier = FieldOf(ReadOwnFile(run + "/run").value_or(""), "job");
        if (!earlier.empty() && Queued(earlier)) {
            std::fprintf(stderr, "quillmar-cli submit --resume: job %s of \"%s\" is still queued or running; wait for it or scancel it first.\n",
                         earlier.c_str(), run.c_str());
            return 1;
        }
        const std::string stored = FieldOf(ReadOwnFile(run + "/run").value_or(""), "chunk");
        if (IsIntegerText(stored) && IntegerOfText(stored) > 0) chunk = static_cast<size_t>(IntegerOfText(stored));
    } else {
        if (opts.resume) std::fprintf(stderr, "quillmar-cli submit --resume: no earlier run of these files; submitting them all.\n");
        std::string pattern = runs + "/run-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "quillmar-cli submit: no run folder can be made in \"%s\": %s.\n", runs.c_str(), std::strerror(errno));
            return 1;
        }
        run = pattern;
        // The script names no source: each task reads its share from the list.
        const std::string script = "#!/bin/sh\nexec " + ShellQuote(SelfProgram()) + " submit-task " + ShellQuote(run) + "\n";
        if (!CreateOwnFile(run + "/sources", sources) || !CreateOwnFile(run + "/options", optionsText) ||
            !CreateOwnFile(run + "/job.sh", script, 0700) || !OwnFolder(run + "/results").empty() ||
            !OwnFolder(run + "/state").empty() || !OwnFolder(run + "/log").empty()) {
            std::fprintf(stderr, "quillmar-cli submit: the run folder \"%s\" cannot be written: %s.\n", run.c_str(), std::strerror(errno));
            return 1;
        }
    }

    // The tasks whose share holds a source without a finished conversion.
    std::vector<size_t> tasks;
    std::vector<size_t> waiting;
    for (size_t index = 0; index < opts.files.size(); ++index) {
        if (IsDone(ReadOwnFile(ResultPath(run, index)))) continue;
        // The earlier try's report (stopped, failed) is not this one's.
        RemoveOwnFile(ResultPath(run, index));
        waiting.push_back(index);
        if (tasks.empty() || tasks.back() != index / chunk) tasks.push_back(index / chunk);
    }
    if (tasks.empty()) {
        std::fprintf(stderr, "quillmar-cli submit --resume: every file of \"%s\" is converted already.\n", run.c_str());
        return 0;
    }
    // A later --resume knows the chunk size even before sbatch answers.
    ReplaceOwnFile(run + "/run", "chunk " + std::to_string(chunk) + "\n");
    std::vector<std::string> sbatch = {"sbatch", "--parsable", "--array=" + ArraySpec(tasks), "--job-name=quillmar",
                                       "--chdir=" + run, "--output=log/%A_%a.log", "--ntasks=1", "--requeue"};
    sbatch.insert(sbatch.end(), opts.slurmOptions.begin(), opts.slurmOptions.end());
    sbatch.push_back(run + "/job.sh");
    std::string answer;
    const int rc = RunCapture(sbatch, answer);
    const std::string job = answer.substr(0, answer.find_first_of(";\n"));
    if (rc != 0 || job.empty() || !IsIntegerText(job)) {
        std::fprintf(stderr, "quillmar-cli submit: sbatch refused the job (exit %d): %s\n", rc, answer.c_str());
        return 1;
    }
    ReplaceOwnFile(run + "/run", "chunk " + std::to_string(chunk) + "\njob " + job + "\n");
    std::fprintf(stderr, "quillmar-cli submit: job %s, %zu task(s), %zu file(s); run folder \"%s\"\n", job.c_str(), tasks.size(),
                 waiting.size(), run.c_str());
    if (!opts.wait) return 0;
    return FollowResults(run, job, opts.files, waiting) > 0 ? 1 : 0;
}

// One array task: converts its share, one convert per source, each report stored as that source's
// result once its convert has ended. A source that already has a "done" result (a requeued task)
// is not converted again; one whose earlier run left a journal resumes it.
std::atomic<bool> gTerminated{false};
extern "C" void NoteTermination(int) { gTerminated = true; }

int RunSubmitTask(const std::vector<std::string>& args) {
    const char* taskText = std::getenv("SLURM_ARRAY_TASK_ID");
    if (args.size() != 1 || !taskText || !IsIntegerText(taskText)) {
        std::fprintf(stderr, "usage: quillmar-cli submit-task RUN-FOLDER (run by the array job script, with SLURM_ARRAY_TASK_ID)\n");
        return 2;
    }
    const std::string& run = args[0];
    const std::optional<std::string> sourcesText = ReadOwnFile(run + "/sources");
    const std::optional<std::string> optionsText = ReadOwnFile(run + "/options");
    const std::string chunkText = FieldOf(ReadOwnFile(run + "/run").value_or(""), "chunk");
    if (std::string problem = OwnFolder(run); !problem.empty() || !sourcesText || !optionsText || !IsIntegerText(chunkText)) {
        std::fprintf(stderr, "quillmar-cli submit-task: \"%s\" is no run folder of this user%s\n", run.c_str(),
                     problem.empty() ? "" : (": " + problem).c_str());
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    const std::vector<std::string> sources = SplitNul(*sourcesText);
    const std::vector<std::string> options = SplitNul(*optionsText);
    const size_t chunk = static_cast<size_t>(std::max(1, IntegerOfText(chunkText)));
    const size_t task = static_cast<size_t>(IntegerOfText(taskText));
    int failed = 0;
    for (size_t index = task * chunk; index < sources.size() && index < (task + 1) * chunk && !gTerminated; ++index) {
        const std::string result = ResultPath(run, index);
        if (IsDone(ReadOwnFile(result))) continue;
        const std::string state = run + "/state/" + std::to_string(index);
        if (std::string problem = OwnFolder(state); !problem.empty()) {
            std::fprintf(stderr, "quillmar-cli submit-task: %s\n", problem.c_str());
            ++failed;
            continue;
        }
        TChild child{{SelfProgram(), "convert"}, {{"XDG_STATE_HOME", state}}, -1};
        if (ReadOwnFile(state + "/quillmar/cli-batch.journal")) {
            child.argv.push_back("--resume");
        } else {
            child.argv.insert(child.argv.end(), options.begin(), options.end());
            child.argv.push_back(sources[index]);
        }
        const std::string report = result + ".partial";
        RemoveOwnFile(report);
        child.outFd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        std::string error;
        const pid_t pid = child.outFd >= 0 ? StartChild(child, error) : -1;
        if (child.outFd >= 0) ::close(child.outFd);
        if (pid < 0) {
            std::fprintf(stderr, "quillmar-cli submit-task: %s\n", error.empty() ? std::strerror(errno) : error.c_str());
            ++failed;
            continue;
        }
        const int status = WaitChild(pid);
        // A convert that ended by itself has said everything; one killed has not: no result then.
        if (status <= 1) ::rename(report.c_str(), result.c_str());
        if (status != 0) ++failed;
    }
    return failed > 0 ? 1 : 0;
}

CliRegistrar reg("submit",
                 "submit --output-dir DIR [convert options] [--slurm-opt ARG]... [--chunk N] [--no-wait] [--resume] FILE...\n"
                 "                             convert files on a Slurm cluster as one array job (sbatch), then\n"
                 "                             print each file's result as convert does; --resume submits again\n"
                 "                             only the files of the same run that are not converted",
                 RunSubmit);
CliRegistrar regTask("submit-task", "submit-task RUN-FOLDER    one task of a submitted array (run by its job script)",
                     RunSubmitTask);

}  // namespace
