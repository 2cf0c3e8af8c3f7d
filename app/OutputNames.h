// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Destination names of a batch: "<base>_(new)<suffix>" in the output folder, or the first free
// "<base>_(new_N)<suffix>"; a base name too long for a file name is shortened to fit. An output
// folder that cannot be created is reported once through the prompt and replaced, in the
// settings too, by the default output folder.
//
// A batch takes its names (TOutputReservation): the moment a name is chosen, its work file
// "<name>.partial" is created, empty and exclusively, and a name counts as taken while either
// it or its ".partial" exists, so no other batch of this or any other process, on this machine
// or another one sharing the folder, can choose it too. The output is written under the
// ".partial" name and renamed to the name itself only once it is complete (Finish), without ever
// replacing a file: an interrupted run (a stop, a signal, a kill, a power loss) never leaves a
// cut-short file under a final name.
//
// Threads: the GUI thread (quillmar-cli: its main thread); the settings file is read and written
// at every call. A TOutputReservation belongs to the thread that made it.
#include <set>
#include <string>
#include <sys/types.h>

class TAppSettings;
class IUserPrompt;

inline constexpr const char* kMsgCannotCreateOutputDir = "Cannot create output directory:";

inline constexpr const char* kPartialSuffix = ".partial";

// A destination taken for one job: its work file "<Path()>.partial", created empty, held open
// until Close, so the engine can write through it (TOutputOptions::FileDescriptor) whatever
// happens to the name meanwhile.
class TOutputReservation {
public:
    TOutputReservation() = default;
    ~TOutputReservation();
    TOutputReservation(TOutputReservation&& other) noexcept;
    TOutputReservation& operator=(TOutputReservation&& other) noexcept;
    TOutputReservation(const TOutputReservation&) = delete;
    TOutputReservation& operator=(const TOutputReservation&) = delete;

    // False when no name could be taken; Error() then says why, naming the file.
    bool Ok() const { return !path_.empty(); }
    // The final name; the file is at PartialPath() until Finish.
    const std::string& Path() const { return path_; }
    std::string PartialPath() const { return path_.empty() ? "" : path_ + kPartialSuffix; }
    const std::string& Error() const { return error_; }
    // The open file while held; -1 after Close.
    int Fd() const { return fd_; }
    // Lets go of the open file; the file stays.
    void Close();
    // Gives the name back: removes the work file when it is still the empty one made here.
    void Abandon();

    // Creates "<path>.partial", empty, unless something of either name exists (even a dangling link).
    static TOutputReservation Create(const std::string& path);
    // After a failed Create: the name was taken (rather than the file not creatable).
    bool NameTaken() const { return nameTaken_; }

private:
    std::string path_;
    bool nameTaken_ = false;
    std::string error_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Moves a finished job's work file "<final>.partial" to final, never over an existing file.
// "" when done; else why not, naming both files (the work file stays as it is).
std::string FinishOutput(const std::string& final);
// Renames without ever replacing a file: false with errno EEXIST when to exists.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Whether an output name is taken: it, or its ".partial", exists in any form.
bool OutputNameTaken(const std::string& path);

// The configured output folder, created when missing; else (after the warning) the default one,
// which is stored as the setting.
std::string UsableOutputFolder(TAppSettings& settings, IUserPrompt& prompt);
// The warning that folder cannot be made and fallback is used instead; in English it starts with
// kMsgCannotCreateOutputDir.
std::string FolderReplacedMessage(const std::string& folder, const std::string& fallback);

// The destination path for source (only its base name counts) with suffix (".mp4") as it stands
// now, for showing: never an existing file, directory or link, not even a dangling one.
std::string BuildOutputName(TAppSettings& settings, IUserPrompt& prompt, const std::string& source,
                            const std::string& suffix);
// The first free "<base>_(new)<suffix>" or "<base>_(new_N)<suffix>" in folder, by the same rule.
std::string FreeOutputName(std::string folder, const std::string& source, const std::string& suffix);
// The same, also passing over the paths in `planned` (names earlier jobs of the same Start take):
// what the next Start would write, for showing. Nothing is created.
std::string NextOutputName(std::string folder, const std::string& source, const std::string& suffix,
                           const std::set<std::string>& planned);
// A destination as the user finds it: a batch writes into "<name>.partial" and renames the file
// to <name> once its output passed the check, so a name ending in ".partial" stands for <name>.
std::string FinalOutputName(const std::string& destination);

// Takes the first free name in folder for source, by the rule of FreeOutputName.
TOutputReservation ReserveOutputName(std::string folder, const std::string& source, const std::string& suffix);
// A resumed job's destination: the path chosen when its batch started while nothing has that name,
// else the first free name for source in that path's folder, which is created when missing.
TOutputReservation ReservePlannedOutput(const std::string& planned, const std::string& source,
                                        const std::string& suffix);
