// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <variant>

#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "app/OutputNames.h"

namespace fs = std::filesystem;

namespace {

// This must be the journal's first line. ParseJournal refuses any text that starts otherwise, so a
// journal written with a different header is ignored.
constexpr std::string_view kHeader = "quillmar batch journal 1";
// Begins the last line. The checksum of all the text before that line follows it.
constexpr std::string_view kEndPrefix = "end ";
// Opens each job's section. Entries before the first one belong to the batch itself.
constexpr std::string_view kJobLine = "[job]";
// Far beyond any real batch; a bigger file is not a journal of ours.
constexpr uintmax_t kMaxJournalBytes = 64u << 20;
// Coarse file-system clocks may stamp a file written just after the start a little earlier.
constexpr int64_t kClockSlackNs = 2'000'000'000;

// ---- fields ----

template <typename C>
using TMember = std::variant<int32_t C::*, int64_t C::*, uint32_t C::*, bool C::*, std::string C::*>;

// Pairs a key with the member it stands for, so one table drives both WriteFields and ReadField.
template <typename C>
struct TField {
    const char* name;
    TMember<C> member;
};

// Keys are matched exactly, so a key missing from this table makes a journal fail as an unknown
// entry. No key here may begin with Font, because ParseJournal sends such keys to kFontFields.
const TField<TlvFilesRecord> kRecordFields[] = {
    {"AddIndex", &TlvFilesRecord::AddIndex},
    {"SourceFile", &TlvFilesRecord::SourceFile},
    {"DestFile", &TlvFilesRecord::DestFile},
    {"DurationSec", &TlvFilesRecord::DurationSec},
    {"TrimStart", &TlvFilesRecord::TrimStart},
    {"TrimLength", &TlvFilesRecord::TrimLength},
    {"Zoom", &TlvFilesRecord::Zoom},
    {"CropTop", &TlvFilesRecord::CropTop},
    {"CropLeft", &TlvFilesRecord::CropLeft},
    {"CropBottom", &TlvFilesRecord::CropBottom},
    {"CropRight", &TlvFilesRecord::CropRight},
    {"CropViewTop", &TlvFilesRecord::CropViewTop},
    {"CropViewLeft", &TlvFilesRecord::CropViewLeft},
    {"CropViewBottom", &TlvFilesRecord::CropViewBottom},
    {"CropViewRight", &TlvFilesRecord::CropViewRight},
    {"WaterText", &TlvFilesRecord::WaterText},
    {"TextX", &TlvFilesRecord::TextX},
    {"TextY", &TlvFilesRecord::TextY},
    {"TextHorizPct", &TlvFilesRecord::TextHorizPct},
    {"TextVertPct", &TlvFilesRecord::TextVertPct},
    {"ImageFile", &TlvFilesRecord::ImageFile},
    {"ImageX", &TlvFilesRecord::ImageX},
    {"ImageY", &TlvFilesRecord::ImageY},
    {"ImageHorizPct", &TlvFilesRecord::ImageHorizPct},
    {"ImageVertPct", &TlvFilesRecord::ImageVertPct},
    {"ImageAlpha", &TlvFilesRecord::ImageAlpha},
    {"ImageBlendStyle", &TlvFilesRecord::ImageBlendStyle},
    {"Brightness", &TlvFilesRecord::Brightness},
    {"Contrast", &TlvFilesRecord::Contrast},
    {"Saturation", &TlvFilesRecord::Saturation},
    {"Exposure", &TlvFilesRecord::Exposure},
    {"ProcessText", &TlvFilesRecord::ProcessText},
    {"ProcessImage", &TlvFilesRecord::ProcessImage},
    {"AudioTracks", &TlvFilesRecord::AudioTracks},
    {"Subtitles", &TlvFilesRecord::Subtitles},
    {"SubtitleFile", &TlvFilesRecord::SubtitleFile},
};

// The watermark font's fields, written with the prefix "Font".
const TField<TWaterFont> kFontFields[] = {
    {"Name", &TWaterFont::Name},           {"Size", &TWaterFont::Size},
    {"Color", &TWaterFont::Color},         {"Bold", &TWaterFont::Bold},
    {"Italic", &TWaterFont::Italic},       {"Underline", &TWaterFont::Underline},
    {"StrikeOut", &TWaterFont::StrikeOut},
};

// Indexed by TJournalJobState. ParseJournal compares jsPending through jsFailed against these
// names, so their order must follow the enum's.
const char* const kStateNames[] = {"pending", "running", "done", "failed"};

// Integers are written in std::to_string's decimal form, which FromText reads back exactly. Bools
// become 1 or 0.
template <typename T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) return value;
    else if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
    else return std::to_string(value);
}

// A number must fill the whole text. An empty text, "12x", a minus sign on an unsigned field, or a
// value outside the type's range all fail. Strings always succeed, even when empty.
template <typename T>
bool FromText(std::string_view text, T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = std::string(text);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (text != "0" && text != "1") return false;
        value = text == "1";
        return true;
    } else {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size() && !text.empty();
    }
}

// Values are one line each: backslashes and control characters are written as escapes.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A backslash is doubled so Unescape can tell it from an escape. A newline becomes \x0A,
    // keeping every entry on one line. '=' and bytes of 0x80 and above pass unchanged; since the
    // parser splits a line at its first '=', values may contain one.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        unsigned value = 0;
        // Needs four characters from i: the backslash, the x and two digits.
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        const auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
        if (ec != std::errc() || end != text.data() + i + 4) return false;
        out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

template <typename C>
void WriteFields(std::string& out, const C& object, const TField<C>* fields, size_t count, const char* prefix) {
    // Writes one prefix+key=value line per table entry, in table order.
    for (size_t i = 0; i < count; ++i) {
        const std::string value = std::visit([&](auto member) { return ToText(object.*member); }, fields[i].member);
        out += prefix;
        out += fields[i].name;
        out += '=';
        out += Escape(value);
        out += '\n';
    }
}

// Sets the field called key; nothing when no field has that name, false for a value it cannot hold.
template <typename C>
std::optional<bool> ReadField(C& object, const TField<C>* fields, size_t count, std::string_view key, std::string_view value) {
    // Linear search by exact name; the first match decides.
    for (size_t i = 0; i < count; ++i)
        if (key == fields[i].name) return std::visit([&](auto member) { return FromText(value, object.*member); }, fields[i].member);
    return std::nullopt;
}

}  // namespace

// FNV-1a: any change to the journal's text shows as a different sum.
std::string JournalChecksum(std::string_view text) {
    // 64-bit FNV-1a: each byte is XORed into the hash, which is then multiplied, wrapping modulo
    // 2^64. The result is printed as 16 lowercase hex digits.
    uint64_t h = 1469598103934665603ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

int TJournalBatch::Unfinished() const {
    int count = 0;
    // Pending, running and failed jobs all count: every job that is not done.
    for (const TJournalJob& job : Jobs) count += job.State != jsDone;
    return count;
}

// Writes the header, the batch's four entries, then one [job] section per job: state, source,
// destination, the record's fields, then the font's with the prefix Font.
std::string SerializeJournal(const TJournalBatch& batch) {
    std::string out(kHeader);
    out += '\n';
    out += "FormatCode=" + std::to_string(batch.FormatCode) + '\n';
    out += "ParallelTasks=" + std::to_string(batch.ParallelTasks) + '\n';
    out += "SettingsFile=" + Escape(batch.SettingsFile) + '\n';
    out += "StartedNs=" + std::to_string(batch.StartedNs) + '\n';
    for (const TJournalJob& job : batch.Jobs) {
        out += std::string(kJobLine) + '\n';
        out += std::string("State=") + kStateNames[job.State] + '\n';
        out += "Source=" + Escape(job.Source) + '\n';
        out += "Destination=" + Escape(job.Destination) + '\n';
        WriteFields(out, job.Record, kRecordFields, std::size(kRecordFields), "");
        WriteFields(out, job.Record.WaterFont, kFontFields, std::size(kFontFields), "Font");
    }
    // The sum covers everything written so far, header included.
    out += std::string(kEndPrefix) + JournalChecksum(out) + '\n';
    return out;
}

// The frame is checked before any entry is read: final newline, end line, checksum, header. On
// failure, problem holds a short reason and nothing is returned.
std::optional<TJournalBatch> ParseJournal(std::string_view text, std::string& problem) {
    const auto fail = [&](std::string why) -> std::optional<TJournalBatch> {
        problem = std::move(why);
        return std::nullopt;
    };
    // The last line closes the journal with the sum of everything before it.
    if (text.empty() || text.back() != '\n') return fail("it is cut short");
    // Searching from size-2 skips the final newline and finds the one before the end line: "a\nend
    // x\n" gives lastStart 2. A single-line text finds none, lastStart is 0, and the empty body
    // then fails the header test.
    const size_t lastStart = text.find_last_of('\n', text.size() - 2) + 1;  // npos + 1 == 0
    const std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    if (last.substr(0, kEndPrefix.size()) != kEndPrefix) return fail("it is cut short");
    if (last.substr(kEndPrefix.size()) != JournalChecksum(text.substr(0, lastStart)))
        return fail("its check sum does not match");
    std::string_view body = text.substr(0, lastStart);
    if (body.substr(0, kHeader.size() + 1) != std::string(kHeader) + '\n') return fail("it is not a journal of this version");
    body.remove_prefix(kHeader.size() + 1);

    TJournalBatch batch;
    TJournalJob* job = nullptr;
    int lineNumber = 1;
    std::string value;
    while (!body.empty()) {
        ++lineNumber;
        // The body stops just after a newline, so every line in it ends with one and end is never
        // npos here.
        const size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        const std::string where = "line " + std::to_string(lineNumber);
        if (line == kJobLine) {
            job = &batch.Jobs.emplace_back();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail(where + " is not an entry");
        const std::string_view key = line.substr(0, eq);
        if (!Unescape(line.substr(eq + 1), value)) return fail(where + " holds a damaged value");
        std::optional<bool> ok;
        // Before any [job] line, only the four batch keys are known; any other key leaves ok empty
        // and fails as an unknown entry.
        if (!job) {
            if (key == "FormatCode") ok = FromText(value, batch.FormatCode);
            else if (key == "ParallelTasks") ok = FromText(value, batch.ParallelTasks);
            else if (key == "SettingsFile") ok = FromText(value, batch.SettingsFile);
            else if (key == "StartedNs") ok = FromText(value, batch.StartedNs);
        } else if (key == "State") {
            ok = false;
            for (int s = jsPending; s <= jsFailed; ++s)
                if (value == kStateNames[s]) {
                    job->State = static_cast<TJournalJobState>(s);
                    ok = true;
                }
        } else if (key == "Source") {
            ok = FromText(value, job->Source);
        } else if (key == "Destination") {
            ok = FromText(value, job->Destination);
        } else if (key.substr(0, 4) == "Font") {
            ok = ReadField(job->Record.WaterFont, kFontFields, std::size(kFontFields), key.substr(4), value);
        } else {
            ok = ReadField(job->Record, kRecordFields, std::size(kRecordFields), key, value);
        }
        // An empty ok means no field has this key; false means the field could not hold the value.
        if (!ok) return fail(where + " is an unknown entry");
        if (!*ok) return fail(where + " holds a value out of range");
    }
    // A key repeated within a section overwrites its earlier value. A section lacking either entry
    // ends up with an empty source or destination and fails here.
    for (const TJournalJob& j : batch.Jobs)
        if (j.Source.empty() || j.Destination.empty()) return fail("a job has no source or no destination");
    return batch;
}

// Creates each folder along the path in turn, with mode 0700 (less the umask) for new ones;
// folders already there keep their mode. Searching from pos+1 skips a leading slash, so "/a/b"
// tries "/a", then "/a/b".
bool MakePrivateFolders(const std::string& path) {
    std::string prefix;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        prefix = path.substr(0, pos);
        if (prefix.empty()) continue;
        // EEXIST is accepted even for something that is not a folder; the final stat rejects that
        // case.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JournalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored in favour of ~/.local/state.
    const std::string base = state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    // Drops one trailing slash so the subfolder name is not joined with a double slash.
    return (base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base) + "/quillmar";
}

std::string GuiJournalFile() { return JournalFolder() + "/batch.journal"; }

std::string CliJournalFile() { return JournalFolder() + "/cli-batch.journal"; }

namespace {

// Destination -> its "<name>.partial", for the moves of this process not yet taken.
std::map<std::string, std::string>& SetAsideMoves() {
    // Shared by the whole process: SetAsidePartialOutputs fills it and TakeSetAsideOutput empties
    // it entry by entry.
    static std::map<std::string, std::string> moves;
    return moves;
}

}  // namespace

std::string TakeSetAsideOutput(const std::string& destination) {
    // Each set-aside file is handed out once. Its entry is erased, so a second call returns "", as
    // does a destination that has none.
    const auto found = SetAsideMoves().find(destination);
    if (found == SetAsideMoves().end()) return "";
    std::string partial = std::move(found->second);
    SetAsideMoves().erase(found);
    return partial;
}

// For each job not done, checks its work file and then the destination itself. Each file found is
// removed if empty or otherwise renamed aside, and one entry per file found reports what happened.
std::vector<TSetAsideOutput> SetAsidePartialOutputs(const TJournalBatch& batch) {
    std::vector<TSetAsideOutput> moved;
    for (const TJournalJob& job : batch.Jobs) {
        if (job.State == jsDone) continue;
        // The work file "<name>.partial" of the job's run; a file under the name itself is what an
        // older version left, which wrote there directly.
        for (const bool work : {true, false}) {
            const std::string from = work ? job.Destination + kPartialSuffix : job.Destination;
            struct stat st {};
            // lstat means a symlink is never moved or removed. Only regular files owned by the
            // effective user are touched.
            if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
            const int64_t modifiedNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
            if (modifiedNs < batch.StartedNs - kClockSlackNs) continue;  // older than the batch: not its output
            TSetAsideOutput entry{from, "", ""};
            // An empty file holds nothing to keep (the engine makes outputs as it queues its tasks).
            if (st.st_size == 0) {
                if (::unlink(from.c_str()) != 0) entry.Error = std::strerror(errno);
                moved.push_back(std::move(entry));
                continue;
            }
            // Out of the way of the job's new work file, kept until its new run completes.
            for (int n = 1; n < 1000; ++n) {
                const std::string to = job.Destination + kPartialSuffix + "." + std::to_string(n);
                if (RenameNoReplace(from, to)) {
                    entry.To = to;
                    // Remembered under the destination so the job's new run can find the file
                    // through TakeSetAsideOutput.
                    SetAsideMoves()[job.Destination] = to;
                    break;
                }
                if (errno != EEXIST) {
                    entry.Error = std::strerror(errno);
                    break;
                }
            }
            // All 999 names were taken.
            if (entry.To.empty() && entry.Error.empty()) entry.Error = "no free name beside it";
            moved.push_back(std::move(entry));
        }
    }
    return moved;
}

std::string SetAsideText(const TSetAsideOutput& moved) {
    // Three cases: neither To nor Error means the file was removed; a To means it was renamed;
    // otherwise the Error text is shown.
    if (moved.Error.empty() && moved.To.empty()) return "The unfinished output \"" + moved.From + "\" was empty and is removed.";
    if (moved.Error.empty()) return "The unfinished output \"" + moved.From + "\" was renamed to \"" + moved.To + "\".";
    return "The unfinished output \"" + moved.From + "\" could not be renamed (" + moved.Error + "); it is not a finished conversion.";
}

TBatchJournal::TBatchJournal(std::string path) : path_(std::move(path)) {}

TBatchJournal::~TBatchJournal() { Unlock(); }

bool TBatchJournal::Lock(std::string* problem) {
    // Already held. The descriptor in lockFd_ keeps the flock until Unlock closes it.
    if (lockFd_ >= 0) return true;
    const auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    const std::string folder = fs::path(path_).parent_path().string();
    if (!MakePrivateFolders(folder)) return fail("The folder \"" + folder + "\" cannot be created: " + std::strerror(errno) + ".");
    const std::string lockPath = path_ + ".lock";
    // The holder removes the lock file as it lets go, so a process may open a file that is
    // unlinked (or replaced) before its flock succeeds: only a lock on the file that still has
    // the name counts, else it tries again with the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_NOFOLLOW refuses a symlink at the lock's name, and O_CLOEXEC keeps the descriptor out
        // of child processes.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return fail("The lock \"" + lockPath + "\" cannot be opened: " + std::strerror(errno) + ".");
        // LOCK_NB never waits. A lock held elsewhere fails with EWOULDBLOCK, reported as another
        // process running this batch.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return fail("Another Quillmar process is running the batch of \"" + path_ + "\".");
            return fail("The lock \"" + lockPath + "\" cannot be taken: " + std::strerror(err) + ".");
        }
        struct stat held {}, named {};
        // The device and inode must match the file now under the name. A mismatch means the holder
        // unlinked it in between, so the loop opens the new file.
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lockFd_ = fd;
            return true;
        }
        ::close(fd);
    }
    // Gives up after 100 files that each vanished between open and flock.
    return fail("The lock \"" + lockPath + "\" keeps changing; try again.");
}

void TBatchJournal::Unlock() {
    if (lockFd_ < 0) return;
    // Removed while held, so no empty lock file stays behind: whoever opened it meanwhile sees
    // that the name has gone and takes a new file.
    ::unlink((path_ + ".lock").c_str());
    ::close(lockFd_);  // drops the lock
    lockFd_ = -1;
}

// A missing journal is not a problem: nullopt comes back with an empty problem. Every other
// failure sets problem, which is how a caller tells the two apart.
std::optional<TJournalBatch> TBatchJournal::Load(std::string& problem) const {
    problem.clear();
    std::error_code ec;
    // symlink_status does not follow links, so a symlink fails below as not a regular file.
    const fs::file_status status = fs::symlink_status(path_, ec);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    const auto damaged = [&](const std::string& why) {
        problem = "The batch journal \"" + path_ + "\" is ignored: " + why + ".";
        return std::nullopt;
    };
    if (ec) return damaged(ec.message());
    if (!fs::is_regular_file(status)) return damaged("it is not a regular file");
    // On error, file_size with an error_code returns the largest uintmax_t, so a size that cannot
    // be read also counts as too big.
    if (fs::file_size(path_, ec) > kMaxJournalBytes) return damaged("it is far too big");
    const std::optional<std::string> text = ReadWholeFile(path_);
    if (!text) return damaged("it cannot be read");
    std::string why;
    auto batch = ParseJournal(*text, why);
    if (!batch) return damaged(why);
    return batch;
}

// The folder chain is created first, and a failure there throws. The text written carries its own
// checksum line.
void TBatchJournal::Write(const TJournalBatch& batch) {
    const std::string folder = fs::path(path_).parent_path().string();
    if (!MakePrivateFolders(folder))
        throw std::runtime_error("Cannot write the file \"" + path_ + "\": its folder cannot be created.");
    ReplaceFileAtomically(path_, SerializeJournal(batch));
}

// Any failure, including a missing file, is ignored.
void TBatchJournal::Remove() { ::unlink(path_.c_str()); }
