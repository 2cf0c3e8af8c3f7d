// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch journal: while a batch runs, a small file in the user's state folder records what it
// takes to run each job again (source, destination, format, the job record) and how far each job
// has come, so that a batch cut short by a crash, a kill or a power loss can be resumed. The file is
// replaced whole at every change (TIniStore's atomic write), so it is always readable; a journal
// that still exists when no process holds its lock belongs to a batch that never ended.
//
// Ownership between processes: a process that records or resumes a batch holds an exclusive lock
// (flock) on "<journal>.lock" for as long as it does; a second process never offers nor overwrites
// a journal whose lock it cannot take. The kernel drops the lock when its holder dies. The holder
// removes the lock file as it lets go; a lock counts only on the file that still bears the name.
//
// Threads: the GUI thread (quillmar-cli: its main thread); nothing here is shared.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/JobRecord.h"

enum TJournalJobState { jsPending, jsRunning, jsDone, jsFailed };

struct TJournalJob {
    TJournalJobState State = jsPending;
    std::string Source;
    std::string Destination;  // the output path chosen when the batch started
    TlvFilesRecord Record;    // trim, zoom, crop, effects and watermark as the job used them
};

struct TJournalBatch {
    int FormatCode = 1;
    int ParallelTasks = 0;     // conversions at once; 0: the stored setting
    std::string SettingsFile;  // the settings file the batch read its format's values from
    int64_t StartedNs = 0;     // wall clock at the start, ns since 1970: no older file is the batch's
    std::vector<TJournalJob> Jobs;

    // Jobs that did not end done (pending, running or failed): the ones a resume runs again.
    int Unfinished() const;
};

// The journal's text and back. ParseJournal returns nothing and says why when the text is not a
// whole journal of this version.
std::string SerializeJournal(const TJournalBatch& batch);
std::optional<TJournalBatch> ParseJournal(std::string_view text, std::string& problem);
// The sum the journal's last line ("end " and the sum) carries for all the text before it.
std::string JournalChecksum(std::string_view text);

// $XDG_STATE_HOME/quillmar (when absolute), else ~/.local/state/quillmar; without a trailing '/'.
std::string JournalFolder();
// Creates each missing folder of path with the owner's rights only, as state folders want; false
// (errno set) when path is not a folder in the end.
bool MakePrivateFolders(const std::string& path);
// The desktop program's journal and the command line's, kept apart so neither resumes the other's.
std::string GuiJournalFile();
std::string CliJournalFile();

// An output of an unfinished job moved out of the way, or why it could not be.
struct TSetAsideOutput {
    std::string From;
    std::string To;     // "" when it stayed where it was, or was empty and is removed
    std::string Error;  // "" when moved or removed
};
// Moves the cut-short work file "<name>.partial" of every job that did not end done to a free
// "<name>.partial.N" name (N from 1), so that the job's new run can take its name again; an
// empty one is removed. A file under the name itself (left by a version that wrote there
// directly) goes to the first free "<name>.partial.N" the same way. Only a
// regular file of this user at those names that was written since the batch started counts as
// the batch's; anything else is left alone. Never replaces an existing file.
// The process remembers each move, so that the job's next run can remove its "<name>.partial"
// once its complete output exists (TakeSetAsideOutput).
std::vector<TSetAsideOutput> SetAsidePartialOutputs(const TJournalBatch& batch);
// The "<name>.partial" that SetAsidePartialOutputs made in this process of the output at
// destination, forgotten from then on; "" when it made none. GUI thread (the command line's main
// thread), like SetAsidePartialOutputs.
std::string TakeSetAsideOutput(const std::string& destination);
// One line for the user about an output set aside (or not).
std::string SetAsideText(const TSetAsideOutput& moved);

class TBatchJournal {
public:
    explicit TBatchJournal(std::string path);
    ~TBatchJournal();  // releases the lock; the file stays
    TBatchJournal(const TBatchJournal&) = delete;
    TBatchJournal& operator=(const TBatchJournal&) = delete;

    const std::string& Path() const { return path_; }
    // Takes the lock (creating the folder 0700 as needed) without waiting. False, with problem
    // filled, when another process holds it or it cannot be taken. True at once when held.
    bool Lock(std::string* problem = nullptr);
    void Unlock();
    bool Locked() const { return lockFd_ >= 0; }
    // The stored journal. Nothing when there is none (problem "") or it is damaged (problem says
    // what and names the file).
    std::optional<TJournalBatch> Load(std::string& problem) const;
    // Replaces the stored journal; throws std::runtime_error naming the file on failure.
    void Write(const TJournalBatch& batch);
    // Deletes the stored journal (nothing when there is none).
    void Remove();

private:
    std::string path_;
    int lockFd_ = -1;
};
