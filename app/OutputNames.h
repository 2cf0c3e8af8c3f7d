#pragma once
// Destination names of a batch: "<base>_(new)<suffix>" in the output folder, or the first free
// "<base>_(new_N)<suffix>"; a base name too long for a file name is shortened to fit. An output
// folder that cannot be created is reported once through the prompt and replaced, in the
// settings too, by the default output folder.
//
// A batch takes its names (TOutputReservation): each destination is created, empty and
// exclusively, the moment its name is chosen, so no other batch of this or any other process,
// on this machine or another one sharing the folder, can choose it too.
//
// Threads: the GUI thread (quillmar-cli: its main thread); the settings file is read and written
// at every call. A TOutputReservation belongs to the thread that made it.
#include <set>
#include <string>
#include <sys/types.h>

class TAppSettings;
class IUserPrompt;

inline constexpr const char* kMsgCannotCreateOutputDir = "Cannot create output directory:";

// A destination created empty for one job. Holds the new file open until Close, so the engine
// can write through it (TOutputOptions::FileDescriptor) whatever happens to the name meanwhile.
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
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }
    // The open file while held; -1 after Close.
    int Fd() const { return fd_; }
    // Lets go of the open file; the file stays.
    void Close();
    // Gives the name back: removes the file when it is still the empty one made here.
    void Abandon();

    // Creates path, empty, unless something of that name exists (even a dangling link).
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
