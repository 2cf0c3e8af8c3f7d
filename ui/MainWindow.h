// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window (TfrmMain): toolbar, job list, preview, the ten parameter boxes, the format
// chooser and the output folder. It owns the engine, the player and the job list and routes the
// user's commands to app/; the logic lives there.
//
// Threads: the GUI thread. The player's and the prober's reports arrive as queued calls.
// The class is split by feature: MainWindow.cpp (building, show, close), MainWindow_Commands.cpp
// (job list, format, boxes, folder, menus, themes), MainWindow_Preview.cpp (player, snapshot),
// MainWindow_Dialogs.cpp (format settings, preference and file information dialogs).
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/BatchJournal.h"
#include "app/GlobalUnit.h"
#include "app/JobList.h"
#include "app/ParameterLists.h"
#include "app/SourceProber.h"
#include "engine/EngineComponent.h"
#include "player/FFPlayer.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class FormatChooserList;
class JobListModel;
class JobListView;
class ParameterCombo;
class SeekBar;
class VideoPanel;
class TGuiUserPrompt;
class TfrmProgress;
class TBatchControl;
struct TBatchRun;
struct TBatchRunDeleter {
    void operator()(TBatchRun* run) const;
};
class TfrmFileInfo;
class TfrmPreference;
class TfrmSettings;

// What the window gets from outside; tests replace the choosers, openers and messages.
struct TMainWindowServices {
    std::string programFolder;  // empty: the running program's folder
    std::string settingsFile;   // empty: located as usual
    std::string formatFile;     // empty: located as usual
    IUserPrompt* prompt = nullptr;                                   // null: message boxes
    std::function<QStringList()> chooseFiles;                        // null: the file-open dialog
    std::function<QString(const QString& start)> chooseFolder;      // null: the folder chooser
    std::function<void(const std::string& folder)> openFolder;       // null: the file browser
    std::function<void(const QString& url)> openUrl;                 // null: the default handler
    std::function<void()> powerOff;                                  // null: logind, else systemctl
    // A desktop notification; clicked runs when the user clicks it. Null: the desktop's service.
    std::function<void(const QString& summary, const QString& body, std::function<void()> clicked)> notify;
    std::function<int64_t()> clockUs;                                // null: the steady clock
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(TMainWindowServices services = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Adds paths (files, and folders searched for media) without blocking the window; then one
    // message lists the files that could not be added and why.
    void AddPaths(const QStringList& paths);
    // Whether an Add is still probing.
    bool Adding() const;
    TJobList& Jobs() { return *jobs_; }
    TFFPlayer& Player() { return player_; }
    TAppSettings& Settings() { return settings_; }
    const TGlobalObject& Global() const { return global_; }
    // The file-open dialog's filter, in Qt's form.
    static QString OpenDialogFilter();
    // The progress window and the batch, made on first use and kept.
    TfrmProgress& ProgressWindow();
    TBatchControl& Batch();

    // Commands (the buttons and menus run these).
    void Add();
    void Remove();
    void Clear();
    void Play();
    void Pause();
    void Stop();
    void Snapshot();
    void ChooseSkin(int index);
    void Default();
    void ShowFormatList();
    // The system ends the program (a log-out, SIGTERM): open dialogs are cancelled and the window
    // closes as File > Exit does, except that a running batch stays resumable.
    void CloseForSystem();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Building (MainWindow.cpp).
    void BuildMenus();
    void BuildToolBar();
    QWidget* BuildPreviewGroup();
    QWidget* BuildVideoGroup();
    QWidget* BuildAudioGroup();
    QWidget* BuildOutputGroup();
    void FormShow();
    void UpdateEditEnabling(QMenu* menu);
    void PlaceFormatList();

    // Commands (MainWindow_Commands.cpp).
    void QueuePaths(const QStringList& paths, bool report);
    void StartProbing();
    void ProbingFinished(std::vector<TProbedSource> sources);
    void LoadCurrentFormat();
    // The Destination File column: what the next Start writes for each row (checked rows in list
    // order take their names first, as Start does), while a batch runs the file it writes, after
    // it the file it wrote, until the format or the folder changes.
    void RefreshDestinations();
    // Soon, once: after a change of the rows (added, removed, checked).
    void RefreshDestinationsLater();
    void ShowBoxes();
    // Makes each box as wide as the widest item any format offers in it, so that choosing a
    // format never widens the window.
    void ReserveBoxWidths();
    void ConnectBoxes();
    void RunRule(ParameterCombo* combo, TParameterBox& box, const std::function<void(TParameterRules&)>& rule);
    void FormatChosen(int code, const QString& name);
    void Browse();
    void OpenOutputFolder();
    void ShowAbout();
    void OpenAddress(const std::string& url);
    // The dialogs, each created on first use (MainWindow_Dialogs.cpp).
    void ShowFormatSettings();
    void ShowPreference();
    void ShowFileInfo();
    // The chooser and the boxes from the stored format (at show, and after the settings dialog).
    void RebuildFormatChooser();
    // Runs fn; what it throws goes to the application's exception handler.
    void Guarded(const std::function<void()>& fn);

    // Batch (MainWindow_Batch.cpp).
    TBatchRun& BatchRun();
    void StartBatch();
    void StopBatch();
    // Closing the window: stops the batch and closes its window, whatever the engine still delivers.
    void StopBatchForClosing();
    // Stops a batch being prepared and waits for its end (the window is going).
    void AbandonBatchPreparation();
    void PauseBatch(bool paused);
    void BatchProgressed(const TProgressInfo& info);
    void BatchTaskEnded(const TTerminateInfo& info, int row);
    void BatchEnded();
    // The end of a start's preparation (TBatchControl::OnPrepared).
    void BatchPrepared(bool started, std::exception_ptr error);
    // At start-up, once the window is on the screen (so that a message has it behind it): says
    // when the format file is missing, then offers to resume an unfinished batch.
    void WhenShown();
    // Offers to resume the jobs a batch of an earlier run left unfinished.
    void OfferResume();
    void ResumeJobs(const TJournalBatch& stored);
    // A line about the batch journal, for the log.
    void JournalLog(const std::string& text);
    // A button of this window itself (toolbar or hidden batch button) by name, or null.
    QAbstractButton* OwnButton(const char* name);
    // Enables or disables the named buttons of the window.
    void EnableButtons(std::initializer_list<std::pair<const char*, bool>> buttons);
    // Frames in the engine's own preview window instead of the progress window's picture.
    void ShowEnginePreview(bool on);

    // Preview (MainWindow_Preview.cpp).
    void ConnectPlayer();
    void SetPreviewButtons(bool play, bool pause, bool stop, bool snap);
    void FileOpened(int64_t durationUs, int width, int height);
    void PositionChanged(int64_t positionUs);
    void EndOfFile();
    void OpenSelectedInPlayer();
    // The player has opened the file (or failed) on its read thread.
    void PreviewOpened();

    TMainWindowServices services_;
    std::string programFolder_;  // with a trailing '/'
    TGlobalObject global_;
    TAppSettings settings_;
    TIniStore formatFile_;
    std::unique_ptr<TGuiUserPrompt> guiPrompt_;
    IUserPrompt* prompt_;
    ZAReravIRE engine_;
    std::unique_ptr<TJobList> jobs_;
    TSourceProber prober_;
    // Paths waiting to be probed, and whether to report those that cannot be added (the Add
    // dialog's choice skips them silently).
    struct TPendingAdd {
        std::vector<std::string> paths;
        bool report = true;
    };
    std::deque<TPendingAdd> pendingAdds_;
    bool reportSkipped_ = false;  // for the run being probed
    bool probing_ = false;  // from StartProbing until its results are in the list
    TParameterPanel panel_;
    int currentFormatCode_ = kDefaultFormatCode;
    std::string currentFormatName_;
    bool shown_ = false;
    bool closing_ = false;
    bool inRule_ = false;
    int shownWaits_ = 0;            // WhenShown waited this often for the window to show
    bool showWritten_ = false;      // the column names the files the last batch wrote
    bool refreshingNames_ = false;  // RefreshDestinations is changing the rows
    QTimer* namesTimer_ = nullptr;

    // Preview state.
    bool paused_ = false;
    bool stopped_ = true;
    int64_t durationUs_ = 0;

    // Widgets (owned by Qt's parent chain).
    JobListModel* model_ = nullptr;
    JobListView* lvFiles_ = nullptr;
    VideoPanel* pan1_ = nullptr;
    QLabel* lblTime_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    SeekBar* trcPreview_ = nullptr;
    QCheckBox* ckMute_ = nullptr;
    QToolButton* imgbtnPlay_ = nullptr;
    QToolButton* imgbtnPAuse_ = nullptr;
    QToolButton* imgbtnStop_ = nullptr;
    QToolButton* imgbtnSnap_ = nullptr;
    QSlider* trcVolume_ = nullptr;
    std::array<ParameterCombo*, 10> combos_{};
    QLineEdit* edt1_ = nullptr;
    QToolButton* imgbtn1_ = nullptr;
    QLineEdit* edDirectory_ = nullptr;
    FormatChooserList* lst1_ = nullptr;
    QPlainTextEdit* mmoLog_ = nullptr;
    QProgressBar* addProgress_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QMenu* skinMenu_ = nullptr;
    QToolButton* btnEdit_ = nullptr;
    QList<QAction*> skinActions_;
    TfrmSettings* frmSettings_ = nullptr;
    TfrmPreference* frmPreference_ = nullptr;
    TfrmFileInfo* frmFileInfo_ = nullptr;

    // Stopped last, before the widgets it draws into.
    TFFPlayer player_;
    // The journal of this window's batches; outlives the batch, which records into it.
    TBatchJournal journal_{GuiJournalFile()};
    // Goes first: the batch still uses the engine, the job list and the settings as it goes.
    std::unique_ptr<TBatchRun, TBatchRunDeleter> batch_;
};
