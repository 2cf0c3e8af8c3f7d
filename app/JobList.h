// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The job list without widgets: one row per source file with its check box, its column texts and
// the job record it owns. Add probes every chosen file once through the engine; Remove and Clear
// drop rows; the check commands set the check boxes. The main window mirrors the rows in its list
// view and draws them with the colours below.
//
// Threads: the GUI thread only (the engine's operations are main-thread operations too), except
// ProbeSource and ProbeSources, which any thread may call (the GUI probes on a worker and adds the
// results here).
#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/JobRecord.h"

class TCustomEngineComponent;
class TIniStore;

struct TJobColumn {
    const char* caption;
    int width;
};
inline constexpr TJobColumn kJobColumns[] = {{QT_TRANSLATE_NOOP("JobListModel", "Source"), 140},
                                             {QT_TRANSLATE_NOOP("JobListModel", "Length"), 65},
                                             {QT_TRANSLATE_NOOP("JobListModel", "Trimmed Length"), 90},
                                             {QT_TRANSLATE_NOOP("JobListModel", "Destination File"), 120},
                                             {QT_TRANSLATE_NOOP("JobListModel", "Progress"), 60}};

struct TJobRow {
    bool Checked = true;
    std::string Caption;          // the source path
    std::string Length;           // whole seconds
    std::string TrimmedLength;    // whole seconds; the trim dialog replaces it
    std::string DestinationName;  // file name of the destination shown (SetDestination)
    std::string Progress;         // "", "NN%", or how the last conversion ended: "Failed", "Stopped"
    std::string Failure;          // why the row's last conversion did not complete; "" when it did
    std::string Written;          // the file the row's last conversion wrote; "" when none
    bool HasPictures = true;      // false: a source with sound only (nothing to crop or decorate)
    std::unique_ptr<TlvFilesRecord> Record;  // never null
};

// What Add needs to know of one source; made by ProbeSource, on any thread.
struct TProbedSource {
    std::string Path;
    bool Opened = false;        // false: not a readable media file, or a folder
    int64_t DurationUs = -1;    // -1: unknown
    std::string Error;          // why it was not Opened, for the user
    bool HasPictures = true;    // false when the probe found no video stream
};
// Opens the file with a probe of its own (no engine task, so it is safe while a batch runs).
// The media libraries must be loaded; a file that cannot be probed, for any reason, is not Opened.
TProbedSource ProbeSource(const std::string& path);
// ProbeSource for every path, several at once (one thread per usable core, at most one per path),
// the results in the paths' order. Once *cancel is set no further probe begins (those paths stay
// unopened, without an error). onProgress(done, total) after each probe, never two calls at once,
// on the probing threads. Any thread may call it.
std::vector<TProbedSource> ProbeSources(const std::vector<std::string>& paths,
                                        const std::atomic<bool>* cancel = nullptr,
                                        const std::function<void(int done, int total)>& onProgress = {});
// "These files were not added:" and one line "path: why" for each source that was not Opened;
// "" when every source was (folders and sources already listed are no failures).
std::string SkippedSourcesText(const std::vector<TProbedSource>& sources);

// What the views of the list hear. Each "AboutTo" call comes before the rows change, its
// partner after; rows are inclusive ranges.
class IJobListObserver {
public:
    virtual ~IJobListObserver() = default;
    virtual void RowsAboutToBeAdded(int first, int last) = 0;
    virtual void RowsAdded() = 0;
    virtual void RowsAboutToBeRemoved(int first, int last) = 0;
    virtual void RowsRemoved() = 0;
    // A cell or the check box of one row changed.
    virtual void RowChanged(int row) = 0;
    virtual void SelectionChanged(int row) = 0;
};

// The provisional destination for a source and a suffix ("_ipod." + extension).
using TOutputNameBuilder = std::function<std::string(const std::string& source, const std::string& suffix)>;

class TJobList {
public:
    // The list reads "FormatCode" and "parazoom" from settings and "FileExt" from formatFile at
    // every Add; outputName forms the provisional destinations.
    TJobList(TCustomEngineComponent& engine, const TIniStore& settings, const TIniStore& formatFile,
             TOutputNameBuilder outputName);

    // Adds the chosen paths in their order. Loads the engine's libraries from libraryFolder first
    // and adds nothing, silently, when that fails (the engine keeps the reason). Folders, paths
    // already in the list (compared exactly) and files that cannot be opened are skipped
    // silently. Selects the first row when rows were added. Returns the number of rows added.
    // Creates no engine task, so it may run while a batch does.
    int Add(const std::vector<std::string>& paths, const std::string& libraryFolder);
    // The same with the sources already probed (in the order chosen); no library check.
    int AddProbed(const std::vector<TProbedSource>& sources);
    // The selected row, or nothing when no row is selected; the engine is not touched.
    void Remove();
    // Every row; the engine's task list is cleared only when there were rows.
    void Clear();

    void CheckAll() { SetAllChecks([](bool) { return true; }); }
    void UncheckAll() { SetAllChecks([](bool) { return false; }); }
    void ReverseCheck() { SetAllChecks([](bool c) { return !c; }); }
    void CheckSelected() { SetSelectedCheck(true); }
    void UncheckSelected() { SetSelectedCheck(false); }

    int Count() const { return static_cast<int>(rows_.size()); }
    const TJobRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    TJobRow& Row(int index) { return rows_.at(static_cast<size_t>(index)); }
    void SetChecked(int index, bool checked);
    // The row's "Progress" cell (the batch writes it).
    void SetProgress(int index, const std::string& text);
    // Why the row's conversion did not complete ("" clears it; the batch writes it).
    void SetFailure(int index, const std::string& reason);
    // The file the row's conversion wrote ("" clears it; the batch writes it).
    void SetWritten(int index, const std::string& path);
    // The destination the row shows: the file the next Start writes, or the one its batch wrote
    // (the window works it out); the record's DestFile follows it.
    void SetDestination(int index, const std::string& path);
    // A dialog changed the row's record (its tool tip shows the track choice).
    void RecordChanged(int index) { NotifyRow(index); }
    // The row's "Trimmed Length" cell (the trim dialog writes it).
    void SetTrimmedLength(int index, const std::string& text);

    int Selected() const { return selected_; }
    // -1 or an index outside the rows selects nothing.
    void Select(int index);

    // The one view that follows the rows (null: none). Not owned.
    void SetObserver(IJobListObserver* observer) { observer_ = observer; }
    // The selected row's record, or null.
    TlvFilesRecord* SelectedRecord() { return selected_ < 0 ? nullptr : Row(selected_).Record.get(); }

    // Called when the list becomes empty through Remove or Clear: the preview has to stop.
    std::function<void()> OnStopPreview;
    // Set by the preview when it wanted to play with an empty list; Add then calls OnStartPreview
    // once and forgets the request.
    bool PreviewRequested = false;
    std::function<void()> OnStartPreview;

private:
    void SetAllChecks(const std::function<bool(bool)>& f);
    void SetSelectedCheck(bool checked);
    bool Contains(const std::string& path) const;
    void StopPreview();
    void NotifyRow(int row) {
        if (observer_) observer_->RowChanged(row);
    }

    TCustomEngineComponent& engine_;
    const TIniStore& settings_;
    const TIniStore& formatFile_;
    TOutputNameBuilder outputName_;
    std::vector<TJobRow> rows_;
    int selected_ = -1;
    IJobListObserver* observer_ = nullptr;
};

// ---- Row colours (0x00BBGGRR) ----
// Background of a row: white for even rows, the theme's tint for odd ones; the selection colour
// (by focus) for the selected row. themeIndex is the "skinIndex" (0..6).
uint32_t JobRowBackground(int rowIndex, int themeIndex, bool selected, bool focused);
// The 1-pixel frame around the selected row.
uint32_t JobRowSelectionFrame(bool focused);
