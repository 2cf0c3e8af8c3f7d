// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/JobList.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/AppText.h"
#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "base/SystemResources.h"
#include "engine/EngineComponent.h"
#include "probe/AVProbe.h"

namespace {

// Packs the channels as 0x00BBGGRR, red in the low byte: Rgb(255, 0, 0) gives 0x000000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Keeps only the last path element, so "dir/clip.mp4" gives "clip.mp4".
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The error_code overload makes a missing or unreadable path count as "not a folder" instead of
// throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

TJobList::TJobList(TCustomEngineComponent& engine, const TIniStore& settings, const TIniStore& formatFile,
                   TOutputNameBuilder outputName)
    : engine_(engine), settings_(settings), formatFile_(formatFile), outputName_(std::move(outputName)) {}

// Linear scan with an exact string comparison, so the same file spelled differently counts as a
// new path.
bool TJobList::Contains(const std::string& path) const {
    return std::any_of(rows_.begin(), rows_.end(), [&](const TJobRow& r) { return r.Caption == path; });
}

// A folder comes back unopened with an empty Error, which SkippedSourcesText leaves out.
TProbedSource ProbeSource(const std::string& path) {
    TProbedSource source;
    source.Path = path;
    if (IsFolder(path)) return source;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        source.Error = AppText("JobList", "the file does not exist");
        return source;
    }
    // On failure file_size reports a non-zero error value, and !ec also rules that case out, so
    // only a regular file of zero bytes is refused here.
    if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec) {
        source.Error = AppText("JobList", "the file is empty");
        return source;
    }
    // Runs on workers: nothing may escape (unloaded libraries, for one, throw).
    try {
        TAVProbe probe;
        if (!probe.LoadFile(path)) {
            source.Error =
                FillIn(AppText("JobList", "it cannot be read as video or audio (%1)"), {probe.LastErrorMessage()});
            return source;
        }
        source.DurationUs = probe.FileStreamInfo().Duration;
        source.HasPictures = probe.FirstVideoStream() >= 0;
        // Opened is set last, so a throw anywhere above leaves the source unopened with the
        // exception's text as Error.
        source.Opened = true;
    } catch (const std::exception& e) {
        source.Opened = false;
        source.Error = e.what();
    }
    return source;
}

std::vector<TProbedSource> ProbeSources(const std::vector<std::string>& paths, const std::atomic<bool>* cancel,
                                        const std::function<void(int done, int total)>& onProgress) {
    std::vector<TProbedSource> sources(paths.size());
    // Paths are filled in first so that slots never probed after a cancel still name their file,
    // unopened and with no Error.
    for (size_t i = 0; i < paths.size(); ++i) sources[i].Path = paths[i];
    // Opening a source is mostly the libraries reading and guessing its format on one core: a
    // folder of many files opens as many times faster as there are cores.
    const size_t threads = std::min<size_t>(static_cast<size_t>(UsableCores()), paths.size());
    std::atomic<size_t> next{0};
    std::mutex progressMutex;
    int done = 0;
    const auto work = [&] {
        // The atomic counter hands each index to exactly one thread, and each thread writes only
        // its own slot of sources, so the vector needs no lock.
        for (size_t i; (i = next++) < paths.size();) {
            if (cancel && *cancel) return;
            sources[i] = ProbeSource(paths[i]);
            if (!onProgress) continue;
            std::lock_guard lock(progressMutex);
            // Checked again under the lock because the flag may have been set while this probe
            // ran.
            if (cancel && *cancel) return;  // a cancelled run reports nothing more
            // done is counted under the mutex, so reports arrive one at a time and count up from 1
            // to total even though probes finish out of order.
            onProgress(++done, static_cast<int>(paths.size()));
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    // The calling thread probes too, and every helper is joined before sources is read.
    work();
    for (std::thread& helper : helpers) helper.join();
    return sources;
}

std::string SkippedSourcesText(const std::vector<TProbedSource>& sources) {
    std::string text;
    for (const TProbedSource& s : sources)
        if (!s.Opened && !s.Error.empty()) text += "\n" + s.Path + ": " + s.Error;
    return text.empty() ? text : AppText("JobList", "These files were not added:") + text;
}

int TJobList::Add(const std::vector<std::string>& paths, const std::string& libraryFolder) {
    // Nothing is probed without the media libraries; ProbeSource needs them loaded.
    if (!engine_.LoadLibraries(libraryFolder)) return 0;
    // Sources listed already stay unopened, which AddProbed skips without a word.
    std::vector<std::string> fresh;
    for (const std::string& path : paths)
        if (!Contains(path)) fresh.push_back(path);
    std::vector<TProbedSource> probed = ProbeSources(fresh);
    std::vector<TProbedSource> sources;
    sources.reserve(paths.size());
    // Rebuilds the list in the callers' order; f advances through probed in step with fresh, since
    // both skip exactly the listed paths. A listed path gets an unopened entry with no Error, so
    // it is neither added nor reported.
    for (size_t i = 0, f = 0; i < paths.size(); ++i)
        sources.push_back(Contains(paths[i]) ? TProbedSource{paths[i], false, -1, ""} : std::move(probed[f++]));
    return AddProbed(sources);
}

int TJobList::AddProbed(const std::vector<TProbedSource>& sources) {
    // Read at every call, so a format chosen after construction applies to the next Add; with no
    // FileExt the suffix is "_ipod.mp4".
    const int code = settings_.ReadInteger(kSettingsSection, kKeyFormatCode, kDefaultFormatCode);
    const std::string section = FormatSection(code);
    const std::string suffix = "_ipod." + formatFile_.ReadString(section, "FileExt", "mp4");
    const std::string zoom = settings_.ReadString(section, "parazoom", "lbox");

    std::vector<TJobRow> added;
    for (size_t i = 0; i < sources.size(); ++i) {
        const TProbedSource& source = sources[i];
        const std::string& path = source.Path;
        const auto sameSource = [&](const TJobRow& r) { return r.Caption == path; };
        // Skips unopened sources, paths already listed and a path repeated within this call, which
        // Add probes twice when it appears twice in the input.
        if (!source.Opened || Contains(path) || std::any_of(added.begin(), added.end(), sameSource)) continue;
        const std::string dest = outputName_(path, suffix);
        // Truncates: 90,500,000 us becomes 90 s; an unknown duration of -1 becomes 0.
        const int32_t seconds = source.DurationUs > 0 ? static_cast<int32_t>(source.DurationUs / 1000000) : 0;

        TJobRow row;
        row.Caption = path;
        row.HasPictures = source.HasPictures;
        row.Length = row.TrimmedLength = std::to_string(seconds);
        row.DestinationName = FileNameOf(dest);
        row.Record = std::make_unique<TlvFilesRecord>();
        // The index counts every source passed in, skipped ones included.
        row.Record->AddIndex = static_cast<int32_t>(i);
        row.Record->SourceFile = path;
        row.Record->DestFile = dest;
        row.Record->DurationSec = seconds;
        row.Record->Zoom = zoom;
        added.push_back(std::move(row));
    }
    const int count = static_cast<int>(added.size());
    if (count > 0) {
        const int first = Count();
        // The observer hears the inclusive range before the rows exist and RowsAdded after.
        if (observer_) observer_->RowsAboutToBeAdded(first, first + count - 1);
        for (TJobRow& row : added) rows_.push_back(std::move(row));
        if (observer_) observer_->RowsAdded();
        // Selects the list's first row, not the first new one; Select reports nothing when row 0
        // was already selected.
        Select(0);
    }
    // A pending preview request is consumed even when no row was added.
    if (PreviewRequested) {
        PreviewRequested = false;
        if (OnStartPreview) OnStartPreview();
    }
    return count;
}

void TJobList::SetChecked(int index, bool checked) {
    // Row uses at(), so an index outside the rows throws std::out_of_range.
    TJobRow& row = Row(index);
    // Unchanged values return early so the view hears no RowChanged for them.
    if (row.Checked == checked) return;
    row.Checked = checked;
    NotifyRow(index);
}

void TJobList::SetProgress(int index, const std::string& text) {
    TJobRow& row = Row(index);
    if (row.Progress == text) return;
    row.Progress = text;
    NotifyRow(index);
}

void TJobList::SetFailure(int index, const std::string& reason) {
    TJobRow& row = Row(index);
    if (row.Failure == reason) return;
    row.Failure = reason;
    NotifyRow(index);
}

void TJobList::SetWritten(int index, const std::string& path) {
    TJobRow& row = Row(index);
    if (row.Written == path) return;
    row.Written = path;
    NotifyRow(index);
}

void TJobList::SetDestination(int index, const std::string& path) {
    TJobRow& row = Row(index);
    const std::string name = FileNameOf(path);
    // DestFile is stored even when only the folder changed and the shown name stays the same.
    row.Record->DestFile = path;
    if (row.DestinationName == name) return;
    row.DestinationName = name;
    NotifyRow(index);
}

void TJobList::SetTrimmedLength(int index, const std::string& text) {
    TJobRow& row = Row(index);
    if (row.TrimmedLength == text) return;
    row.TrimmedLength = text;
    NotifyRow(index);
}

void TJobList::Select(int index) {
    // Any index outside 0..Count()-1 is turned into -1.
    const int next = (index >= 0 && index < Count()) ? index : -1;
    if (next == selected_) return;
    selected_ = next;
    if (observer_) observer_->SelectionChanged(selected_);
}

void TJobList::Remove() {
    if (selected_ < 0 || selected_ >= Count()) return;
    const int removed = selected_;
    if (observer_) observer_->RowsAboutToBeRemoved(removed, removed);
    rows_.erase(rows_.begin() + removed);
    // The index stays while the rows shift under it; the view hears of it through Select.
    selected_ = -1;
    if (observer_) observer_->RowsRemoved();
    if (rows_.empty()) {
        StopPreview();
    } else {
        // Removing the last of five rows (index 4) selects index 3; otherwise the row that moved
        // into the removed index is selected.
        Select(std::min(removed, Count() - 1));
    }
}

void TJobList::Clear() {
    if (rows_.empty()) return;
    // Called before the rows go, and only when there were rows, as the early return above ensures.
    engine_.ClearTasks();
    if (observer_) observer_->RowsAboutToBeRemoved(0, Count() - 1);
    rows_.clear();
    selected_ = -1;
    if (observer_) observer_->RowsRemoved();
    // Sent directly because selected_ was reset without going through Select.
    if (observer_) observer_->SelectionChanged(-1);
    StopPreview();
}

void TJobList::StopPreview() {
    if (OnStopPreview) OnStopPreview();
}

void TJobList::SetAllChecks(const std::function<bool(bool)>& f) {
    // Goes through SetChecked so only rows whose box really changes are reported.
    for (int i = 0; i < Count(); ++i) SetChecked(i, f(Row(i).Checked));
}

void TJobList::SetSelectedCheck(bool checked) {
    if (selected_ >= 0 && selected_ < Count()) SetChecked(selected_, checked);
}

uint32_t JobRowBackground(int rowIndex, int themeIndex, bool selected, bool focused) {
    if (selected) return focused ? Rgb(185, 204, 236) : Rgb(229, 236, 248);
    // Even rows are white whatever the theme or selection focus.
    if (rowIndex % 2 == 0) return Rgb(255, 255, 255);
    static constexpr uint32_t kTints[] = {Rgb(226, 230, 246), Rgb(236, 236, 236), Rgb(248, 242, 224),
                                          Rgb(246, 230, 241), Rgb(247, 225, 225), Rgb(226, 247, 225),
                                          Rgb(225, 240, 247)};
    // Row 3 with theme 2 gives Rgb(248, 242, 224); a theme index outside the table falls back to a
    // plain grey.
    if (themeIndex >= 0 && themeIndex < static_cast<int>(std::size(kTints))) return kTints[themeIndex];
    return Rgb(235, 235, 235);
}

// A darker blue frame with focus, a lighter one without.
uint32_t JobRowSelectionFrame(bool focused) { return focused ? Rgb(122, 160, 218) : Rgb(152, 181, 226); }
