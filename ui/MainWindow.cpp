// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormatCatalogue.h"
#include "ui/GuiUserPrompt.h"
#include "ui/QtDispatcher.h"
#include "widgets/AppIcon.h"
#include "widgets/FormatChooserList.h"
#include "widgets/GuiPost.h"
#include "widgets/JobListModel.h"
#include "widgets/JobListView.h"
#include "widgets/ParameterCombo.h"
#include "widgets/SeekBar.h"
#include "widgets/Themes.h"
#include "widgets/VideoPanel.h"

namespace {

// The hidden legacy format list, kept for the "OutPutFormat" key.
const char* const kLegacyFormats[] = {
    "iPod Video MPEG-4 (*.mp4)", "iPod Video H.264  (*.mp4)", "iPod (320 x 240) MPEG-4 Excellent (*.mp4)",
    "iPod (320 x 240) MPEG-4 Normal (*.mp4)", "iPod (320 x 240) MPEG-4 Mini (*.mp4)",
    "Apple TV MPEG-4 High 480P (640 x 480) (*.mp4)", "Apple TV MPEG-4 Low  480P (640 x 480) (*.mp4)",
    "Apple TV MPEG-4 Normal 480P (640 x 480) (*.mp4)", "iPod Touch MPEG-4 Excellent (*.mp4)",
    "iPod Touch MPEG-4 (480 x 320) (*.mp4)", "iPod Touch MPEG-4 (320 x 240) (*.mp4)",
    "iPod Touch MPEG-4 Wide Screen (*.mp4)", "iPhone MPEG-4 Extra Video (*.mp4)", "iPhone MPEG-4 Wide Screen (*.mp4)",
    "Apple H.264 (320 x 240) (*.mp4)", "Apple H.264 480P (640 x 480)  (*.mp4)", "Apple H.264 720p (1280 x 720) (*.mp4)",
    "AVI Audio-Video Interleaved (*.avi)", "DivX Movie (*.avi)", "Xvid Movie (*.avi)", "iRiver PMP Video (*.avi)",
    "Creative Zen Player Video (*.avi)", "Archos Player Video (*.avi)", "PS3 MPEG-4 Video (480P)(*.mp4)",
    "PS3 MPEG-4 Video (480P) Excellent(*.mp4)", "PS3 MPEG-4 Video (720P)(*.mp4)", "PS3 MPEG-4 Video (1080P)(*.mp4)",
    "PSP MPEG-4 Excellent Quality(*.mp4)", "PSP MPEG-4 Normal Quality(*.mp4)", "PSP MPEG-4 Mini Size(*.mp4)",
    "PSP H.264/AVC Video (*.mp4)", "PSP Video (480P)(*.mp4)", "M4V MPEG-4 Video (No Audio Track)(*.m4v)",
    "MP4 MPEG-4 Video (*.mp4)", "M4A MPEG-4 Audio (*.m4a)", "MP3 MPEG Layer-3 Audio (*.mp3)",
    "AAC Advenced Audio Codec (*.aac)", "WMA - Windows Meida Audio (*.wma)", "OGG Vorbis Audio Codec (*.ogg)"};

// Takes the icon of that name from the desktop theme; where the theme has none, it takes the
// style's standard pixmap, so a button always has an icon.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// A settings file given by the services wins; an empty one means the file is located from the
// program folder.
std::string SettingsPathFor(const TMainWindowServices& s, const std::string& programFolder) {
    return s.settingsFile.empty() ? LocateSettingsFile(programFolder) : s.settingsFile;
}

std::string ProgramFolderOf(const TMainWindowServices& s) {
    // Only a folder given by the services is normalised here. It gets a trailing '/' so file names
    // can be appended, e.g. "/opt/app" becomes "/opt/app/" while "/opt/app/" stays as it is.
    if (s.programFolder.empty()) return ProgramFolder();
    return s.programFolder.back() == '/' ? s.programFolder : s.programFolder + '/';
}

// Captions without the accelerator marks, for accessible names.
QString Plain(QString caption) { return caption.replace("&&", "\x01").remove('&').replace('\x01', '&'); }

// The hint doubles as the accessible name because these buttons show only an icon. StrongFocus
// lets them take the focus by Tab and by click.
QToolButton* PreviewButton(const QString& name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The label's accelerator moves the focus to the buddy, and the buddy is named for screen readers
// by the caption without accelerator marks or colon, e.g. "Frame Si&ze:" gives "Frame Size".
QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    buddy->setAccessibleName(Plain(text).remove(':'));
    return l;
}

}  // namespace

// The initialisers read one another: programFolder_ comes from services_, and global_, settings_
// and formatFile_ come from programFolder_. This only works while the members are declared in that
// same order.
TfrmMain::TfrmMain(TMainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      programFolder_(ProgramFolderOf(services_)),
      global_(programFolder_),
      settings_(SettingsPathFor(services_, programFolder_)),
      formatFile_(services_.formatFile.empty() ? LocateFormatFile(programFolder_) : services_.formatFile) {
    setObjectName("frmMain");
    // Workers reach this window only through the dispatcher, so it is in place before the engine
    // or the player is used.
    if (!dynamic_cast<TQtMainThreadDispatcher*>(&MainThreadDispatcher())) InstallQtMainThreadDispatcher();
    // global_ is told the paths that were actually chosen, whether given by the services or
    // located.
    global_.SetSettingsFile(settings_.Store().Path());
    global_.SetFormatFile(formatFile_.Path());
    try {
        // A missing settings file starts as a copy of the shipped one; an existing one is kept as it is.
        EnsureSettingsFile(settings_.Store().Path(), ShippedSettingsFile(programFolder_));
    } catch (const std::exception&) {
        // Unwritable place: the defaults apply, and every later write reports its own failure.
    }
    // The GUI prompt is always made, parented to this window; a prompt from the services, such as
    // a test's, takes its place for every message.
    guiPrompt_ = std::make_unique<TGuiUserPrompt>(this);
    prompt_ = services_.prompt ? services_.prompt : guiPrompt_.get();
    // Destination names are the source with its extension replaced by the suffix.
    // "/a/b.c/clip.avi" with ".mp4" gives "/a/b.c/clip.mp4". "/a/b.c/clip" has its last dot before
    // its last slash, so it counts as having no extension and gives "/a/b.c/clip.mp4".
    jobs_ = std::make_unique<TJobList>(engine_, settings_.Store(), formatFile_,
                                       [](const std::string& source, const std::string& suffix) {
                                           const size_t dot = source.find_last_of('.');
                                           const size_t slash = source.find_last_of('/');
                                           const bool hasExt = dot != std::string::npos &&
                                                               (slash == std::string::npos || dot > slash);
                                           return (hasExt ? source.substr(0, dot) : source) + suffix;
                                       });
    // The job list stops and starts the preview through these callbacks rather than touching the
    // player itself.
    jobs_->OnStopPreview = [this] { Stop(); };
    jobs_->OnStartPreview = [this] { Play(); };

    setWindowTitle(QString::fromStdString(MainWindowCaption(global_)));
    setWindowIcon(ProgramIcon());

    model_ = new JobListModel(*jobs_, this);
    BuildMenus();
    BuildToolBar();

    auto* central = new QWidget;
    central->setObjectName("pnlClient");
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(7, 4, 7, 7);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    lvFiles_ = new JobListView(*model_);
    lvFiles_->setAccessibleName(tr("Job list"));
    lvFiles_->setMinimumSize(360, 160);
    // Delete removes the selected job while the list has the focus.
    auto* removeKey = new QAction(lvFiles_);
    removeKey->setShortcut(QKeySequence::Delete);
    // With this context, Delete only fires while the focus is in the list or its children, so
    // Delete typed into a text field still edits the text.
    removeKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvFiles_->addAction(removeKey);
    connect(removeKey, &QAction::triggered, this, [this] { Remove(); });
    grid->addWidget(lvFiles_, 0, 0);
    grid->addWidget(BuildPreviewGroup(), 0, 1);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    boxes->addWidget(BuildVideoGroup(), 1);
    boxes->addWidget(BuildAudioGroup(), 1);
    grid->addLayout(boxes, 1, 0, 1, 2);
    grid->addWidget(BuildOutputGroup(), 2, 0, 1, 2);
    // The job list's column takes twice the extra width that the preview column takes, and the
    // first row takes all the extra height.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    // Hidden controls kept for their settings and the log.
    auto* cbOutputFormat = new QComboBox(central);
    cbOutputFormat->setObjectName("cbOutputFormat");
    cbOutputFormat->hide();
    for (const char* name : kLegacyFormats) cbOutputFormat->addItem(QString::fromLatin1(name));
    // The stored index is restored before the handler is connected, so restoring it writes nothing
    // back.
    cbOutputFormat->setCurrentIndex(settings_.OutPutFormat());
    connect(cbOutputFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { Guarded([&] { settings_.SetOutPutFormat(i); }); });
    mmoLog_ = new QPlainTextEdit(central);
    mmoLog_->setObjectName("mmoLog");
    mmoLog_->setReadOnly(true);
    mmoLog_->hide();
    for (const char* name : {"btnStop", "btnPause", "btnResume"}) {
        // Each caption is the object name without its "btn" prefix, e.g. "btnStop" gives "Stop".
        auto* b = new QPushButton(QString::fromLatin1(name).mid(3), central);
        b->setObjectName(name);
        b->hide();
    }

    // The list is a child of the central widget, so PlaceFormatList works in that widget's
    // coordinates.
    lst1_ = new FormatChooserList(central);
    connect(lst1_, &FormatChooserList::formatChosen, this, &TfrmMain::FormatChosen);
    setCentralWidget(central);

    ConnectBoxes();
    ConnectPlayer();
    // Rows added, removed or (un)checked change which name each row gets.
    namesTimer_ = new QTimer(this);
    // The timer is single-shot with no interval, so RefreshDestinations runs once the pending
    // events have been handled, after the changes that set it off.
    namesTimer_->setSingleShot(true);
    namesTimer_->setInterval(0);
    connect(namesTimer_, &QTimer::timeout, this, &TfrmMain::RefreshDestinations);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TfrmMain::RefreshDestinationsLater);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::RefreshDestinationsLater);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TfrmMain::RefreshDestinationsLater);
    connect(lvFiles_, &JobListView::pathsDropped, this, &TfrmMain::AddPaths);
    connect(lvFiles_, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click only plays when a job is selected.
        if (jobs_->Selected() >= 0) Play();
    });
    connect(lvFiles_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu's commands are enabled for the current selection before it opens, as is done
        // for the Edit button.
        UpdateEditEnabling(popupMenu_);
        popupMenu_->popup(lvFiles_->viewport()->mapToGlobal(pos));
    });
    // The filter is installed application-wide so that eventFilter sees the events of the format
    // field, its arrow and the list wherever they go. The destructor removes it first.
    qApp->installEventFilter(this);
    guipost::InstallOrderFilter();
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // When the application stops being active, the format list is hidden so it does not stay
        // over other applications' windows.
        if (state != Qt::ApplicationActive && lst1_) lst1_->hide();
    });

    // A short word where a snapshot went; nothing else lives there.
    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(false);

    // Start-up applies the stored theme.
    ApplyTheme(settings_.SkinIndex());
    // The window opens at least 786 by 522, or larger if its layout asks for more.
    resize(sizeHint().expandedTo(QSize(786, 522)));
}

TfrmMain::~TfrmMain() {
    // The filter goes first, so no event reaches this window while it is being torn down.
    qApp->removeEventFilter(this);
    closing_ = true;
    // The callbacks are cleared before Stop, so any notice raised while stopping reaches no part
    // of a window that is going away.
    player_.SetOnPosition({});
    player_.SetOnState({});
    player_.SetOnFileOpen({});
    player_.Stop(true);
    prober_.Cancel();
    // A batch being prepared stops while the window's parts are all here to serve its calls.
    AbandonBatchPreparation();
    engine_.SetOnProgress({});
    engine_.SetOnTerminate({});
    engine_.SetOnCustomHook({});
    engine_.Stop(true);
    // Events already posted to this window are dropped, so none of them runs against a
    // half-destroyed window.
    QCoreApplication::removePostedEvents(this);
    // The views read the job list, which goes before the engine (whose shut-down still serves
    // events): they go first.
    delete takeCentralWidget();
    // takeCentralWidget deleted the views with the central widget, so the model they read can go
    // now.
    delete model_;
    model_ = nullptr;
}

void TfrmMain::BuildToolBar() {
    QToolBar* bar = addToolBar(tr("Toolbar"));
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // A null command means the button gets no generic handler; Edit and Exit are wired below by
    // their names.
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        const char* icon;
        QStyle::StandardPixmap fallback;
        void (TfrmMain::*command)();
    };
    const Button buttons[] = {
        {"btnAdd", QT_TR_NOOP("&Add"), QT_TR_NOOP("Add files"), "list-add", QStyle::SP_FileDialogNewFolder,
         &TfrmMain::Add},
        {"btnRemove", QT_TR_NOOP("&Remove"), QT_TR_NOOP("Remove the selected file"), "list-remove",
         QStyle::SP_DialogDiscardButton, &TfrmMain::Remove},
        {"btnClear", QT_TR_NOOP("&Clear"), QT_TR_NOOP("Remove every file"), "edit-clear", QStyle::SP_DialogResetButton,
         &TfrmMain::Clear},
        // The menus keep their letters (F, E, T, H): no control of the window reuses one.
        {"BtnEdit", QT_TR_NOOP("Ed&it"), QT_TR_NOOP("Edit the selected file"), "document-properties",
         QStyle::SP_FileIcon, nullptr},
        {"btnStart", QT_TR_NOOP("&Start"), QT_TR_NOOP("Convert the checked files"), "media-record",
         QStyle::SP_MediaPlay, &TfrmMain::StartBatch},
        {"btnExit", QT_TR_NOOP("E&xit"), QT_TR_NOOP("Exit"), "application-exit", QStyle::SP_DialogCloseButton, nullptr},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton;
        button->setObjectName(b.name);
        button->setText(tr(b.caption));
        button->setToolTip(tr(b.hint));
        button->setAccessibleName(Plain(tr(b.caption)));
        button->setAccessibleDescription(tr(b.hint));
        button->setIcon(ThemeIcon(b.icon, b.fallback));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::TabFocus);
        button->setMinimumWidth(64);
        bar->addWidget(button);
        if (b.command) {
            // The member pointer is copied into the lambda because b refers into a local array
            // that is gone once this method returns.
            const auto command = b.command;
            connect(button, &QToolButton::clicked, this, [this, command] { Guarded([&] { (this->*command)(); }); });
        }
        if (QString(b.name) == "BtnEdit") {
            btnEdit_ = button;
            connect(button, &QToolButton::clicked, this, [this] {
                UpdateEditEnabling(popupMenu_);
                // The Edit menu opens under the button, at its bottom-left corner.
                popupMenu_->popup(btnEdit_->mapToGlobal(btnEdit_->rect().bottomLeft()));
            });
        }
        if (QString(b.name) == "btnExit") connect(button, &QToolButton::clicked, this, &QWidget::close);
    }
    auto* settingsButton = new QToolButton;
    settingsButton->setObjectName("btnSettings");
    settingsButton->setText(tr("&Settings"));
    // The button is made and connected, but the toolbar action that carries it is hidden, so it
    // does not show on the toolbar.
    bar->addWidget(settingsButton)->setVisible(false);
    connect(settingsButton, &QToolButton::clicked, this, [this] { Guarded([&] { ShowFormatSettings(); }); });
}

QWidget* TfrmMain::BuildPreviewGroup() {
    auto* group = new QGroupBox;
    group->setObjectName("grpPreview");
    group->setAccessibleName(tr("Preview"));
    auto* v = new QVBoxLayout(group);
    v->setContentsMargins(5, 5, 5, 5);
    v->setSpacing(3);
    pan1_ = new VideoPanel;
    pan1_->setMinimumSize(243, 171);
    v->addWidget(pan1_, 1);

    auto* times = new QHBoxLayout;
    lblTime_ = new QLabel("00:00:00");
    lblTime_->setObjectName("lblTime");
    // The shown time is the label's name for a screen reader; what it is, its description.
    lblTime_->setAccessibleDescription(tr("Position"));
    lblPTS_ = new QLabel("00:00:00");
    lblPTS_->setObjectName("lblPTS");
    lblPTS_->setAccessibleDescription(tr("Duration"));
    times->addWidget(lblTime_);
    times->addStretch();
    times->addWidget(lblPTS_);
    v->addLayout(times);

    auto* seek = new QHBoxLayout;
    trcPreview_ = new SeekBar;
    ckMute_ = new QCheckBox(tr("Mute"));
    ckMute_->setObjectName("ckMute");
    ckMute_->setAccessibleName(tr("Mute"));
    seek->addWidget(trcPreview_, 1);
    seek->addWidget(ckMute_);
    v->addLayout(seek);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    imgbtnPlay_ = PreviewButton("imgbtnPlay", tr("play"), ThemeIcon("media-playback-start", QStyle::SP_MediaPlay));
    imgbtnPAuse_ = PreviewButton("imgbtnPAuse", tr("pause"), ThemeIcon("media-playback-pause", QStyle::SP_MediaPause));
    imgbtnStop_ = PreviewButton("imgbtnStop", tr("stop"), ThemeIcon("media-playback-stop", QStyle::SP_MediaStop));
    imgbtnSnap_ =
        PreviewButton("imgbtnSnap", tr("capture image"), ThemeIcon("camera-photo", QStyle::SP_DialogSaveButton));
    // The tab order follows the order the buttons are added: play, pause, stop, capture.
    for (QToolButton* b : {imgbtnPlay_, imgbtnPAuse_, imgbtnStop_, imgbtnSnap_}) buttons->addWidget(b);
    buttons->addStretch();
    trcVolume_ = new QSlider(Qt::Horizontal);
    trcVolume_->setObjectName("trcVolume");
    // The slider's range is 0 to kVolumeMax; FormShow restores the stored value into it.
    trcVolume_->setRange(0, kVolumeMax);
    trcVolume_->setMinimumWidth(48);
    auto* lbl2 = BuddyLabel(tr("Volume:"), trcVolume_);
    lbl2->setObjectName("lbl2");
    buttons->addWidget(lbl2);
    buttons->addWidget(trcVolume_);
    v->addLayout(buttons);

    connect(imgbtnPlay_, &QToolButton::clicked, this, [this] { Guarded([&] { Play(); }); });
    connect(imgbtnPAuse_, &QToolButton::clicked, this, [this] { Guarded([&] { Pause(); }); });
    connect(imgbtnStop_, &QToolButton::clicked, this, [this] { Guarded([&] { Stop(); }); });
    connect(imgbtnSnap_, &QToolButton::clicked, this, [this] { Guarded([&] { Snapshot(); }); });
    return group;
}

namespace {

// One parameter box of a group: which box, its label, its cell (row, and 0 or 1 for the column pair).
struct TBoxPlace {
    ParameterCombo* combo;
    QString label;
    int row, column;
};

// Each box takes two grid columns, its label at column*2 and the box at column*2+1; e.g. column 1
// puts the label in grid column 2 and the box in 3. Stretch on columns 1 and 3 widens the boxes,
// not the labels.
QGroupBox* BoxGroup(const char* name, const QString& title, std::initializer_list<TBoxPlace> places) {
    auto* group = new QGroupBox(title);
    group->setObjectName(name);
    auto* g = new QGridLayout(group);
    for (const TBoxPlace& p : places) {
        g->addWidget(BuddyLabel(p.label, p.combo), p.row, p.column * 2);
        g->addWidget(p.combo, p.row, p.column * 2 + 1);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return group;
}

}  // namespace

QWidget* TfrmMain::BuildVideoGroup() {
    // The indices of combos_ are fixed: 0 to 4 are the video boxes and 5 to 9 the audio ones.
    combos_[0] = new ParameterCombo("cmbVideoSize", true, ParameterCombo::kfFrameSize);
    combos_[1] = new ParameterCombo("cmbVideoEncoder", false, ParameterCombo::kfNone);
    combos_[2] = new ParameterCombo("cmbVideoBitRate", true, ParameterCombo::kfNumeric);
    combos_[3] = new ParameterCombo("cmbFrameRate", false, ParameterCombo::kfNone);
    combos_[4] = new ParameterCombo("cmbZoom", false, ParameterCombo::kfNone);
    return BoxGroup("grpbxVideo", tr("Video Options"),
                    {{combos_[0], tr("Frame Si&ze:"), 0, 0},
                     {combos_[1], tr("E&ncoder:"), 0, 1},
                     {combos_[2], tr("&BitRate (Kbps):"), 1, 0},
                     {combos_[3], tr("FrameRate (F&ps):"), 1, 1},
                     {combos_[4], tr("Z&oom:"), 2, 0}});
}

QWidget* TfrmMain::BuildAudioGroup() {
    combos_[5] = new ParameterCombo("cmbSamplerate", true, ParameterCombo::kfNumeric);
    combos_[6] = new ParameterCombo("cmbAudioEncoder", false, ParameterCombo::kfNone);
    combos_[7] = new ParameterCombo("cmbChannel", false, ParameterCombo::kfNone);
    combos_[8] = new ParameterCombo("cmbAudioBitRate", true, ParameterCombo::kfNumeric);
    combos_[9] = new ParameterCombo("cmbVolume", false, ParameterCombo::kfNone);
    // This sets the prompt on all ten boxes, so the video group must already have been built. The
    // constructor calls BuildVideoGroup before BuildAudioGroup; swapping them would reach null
    // entries.
    for (ParameterCombo* c : combos_) c->SetPrompt(prompt_);
    // On screen the audio bitrate (combos_[8]) comes before the channel (combos_[7]), so the array
    // order differs from the grid order.
    return BoxGroup("grpbxAudio", tr("Audio Options"),
                    {{combos_[5], tr("Sa&mpleRate (Hz):"), 0, 0},
                     {combos_[6], tr("Enco&der:"), 0, 1},
                     {combos_[8], tr("BitRate (&Kbps):"), 1, 0},
                     {combos_[7], tr("Channe&l:"), 1, 1},
                     {combos_[9], tr("&Volume:"), 2, 0}});
}

QWidget* TfrmMain::BuildOutputGroup() {
    auto* group = new QGroupBox;
    group->setObjectName("grpOutput");
    group->setAccessibleName(tr("Output"));
    auto* g = new QGridLayout(group);
    edt1_ = MakeFormatField(this);
    edt1_->setTextMargins(4, 2, 0, 0);
    edt1_->setMinimumWidth(260);
    imgbtn1_ = MakeFormatButton(Qt::UpArrow);
    auto* btnDefault = new QPushButton(tr("Default"));
    btnDefault->setObjectName("btnDefault");
    btnDefault->setAccessibleName(tr("Default"));
    edDirectory_ = new QLineEdit;
    edDirectory_->setObjectName("edDirectory");
    edDirectory_->setReadOnly(true);
    // The read-only directory field takes the format field's palette, so both output fields look
    // alike.
    edDirectory_->setPalette(edt1_->palette());
    auto* btnBrows = new QPushButton(tr("Brows"));
    btnBrows->setObjectName("btnBrows");
    auto* btnOpen = new QPushButton(tr("Open"));
    btnOpen->setObjectName("btnOpen");
    // Alt+S is the toolbar's Start: a second button with the letter would only take turns with it.
    auto* start = new QPushButton(ThemeIcon("media-record", QStyle::SP_MediaPlay), tr("Start"));
    start->setObjectName("SpeedButton1");
    start->setMinimumSize(94, 49);
    start->setIconSize(QSize(24, 24));
    start->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(edt1_, 1);
    formatRow->addWidget(imgbtn1_);
    g->addWidget(BuddyLabel(tr("O&utput Format:"), edt1_), 0, 0);
    g->addLayout(formatRow, 0, 1);
    g->addWidget(btnDefault, 0, 2);
    g->addWidget(BuddyLabel(tr("Output Director&y:"), edDirectory_), 1, 0);
    g->addWidget(edDirectory_, 1, 1);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addWidget(btnBrows);
    folderButtons->addWidget(btnOpen);
    g->addLayout(folderButtons, 1, 2);
    // The Start button spans both rows of the fourth column; its minimum column width keeps it
    // from being squeezed.
    g->addWidget(start, 0, 3, 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnMinimumWidth(3, 110);

    connect(imgbtn1_, &QToolButton::clicked, this, &TfrmMain::ShowFormatList);
    connect(btnDefault, &QPushButton::clicked, this, [this] { Guarded([&] { Default(); }); });
    connect(btnBrows, &QPushButton::clicked, this, [this] { Guarded([&] { Browse(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { Guarded([&] { OpenOutputFolder(); }); });
    connect(start, &QPushButton::clicked, this, [this] { Guarded([&] { StartBatch(); }); });
    connect(edDirectory_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Changes before the first show are ignored. FormShow fills the field from the settings
        // during the first showEvent, while shown_ is still false, so that text is not written
        // back.
        if (!shown_) return;
        Guarded([&] { settings_.SetOutPutDir(text.toStdString()); });
        showWritten_ = false;
        // Destinations are refreshed at once, not through the timer, because every name depends on
        // the folder.
        RefreshDestinations();
    });
    addProgress_ = new QProgressBar;
    addProgress_->setObjectName("pbAdding");
    addProgress_->setAccessibleName(tr("Adding files"));
    addProgress_->setTextVisible(true);
    // The progress text shows the value over the maximum, e.g. "Adding files: 3 / 10"; the bar
    // stays hidden until files are being added.
    addProgress_->setFormat(tr("Adding files: %v / %m"));
    addProgress_->hide();
    g->addWidget(addProgress_, 2, 0, 1, 4);
    return group;
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow. WhenShown is queued so that it runs after the window has
    // appeared, and shown_ is set only after FormShow for the reason given at the directory field.
    if (!shown_) {
        Guarded([&] { FormShow(); });
        QTimer::singleShot(0, this, [this] { Guarded([&] { WhenShown(); }); });
    }
    shown_ = true;
}

void TfrmMain::FormShow() {
    SetPreviewButtons(true, false, false, false);
    jobs_->PreviewRequested = false;
    trcPreview_->setEnabled(false);
    stopped_ = true;
    paused_ = false;
    edDirectory_->setText(QString::fromStdString(settings_.OutPutDir()));
    {
        // Restoring is no user choice: nothing is stored. The player plays at the restored
        // volume, except that a stored 0 leaves it at its own until the slider moves.
        const QSignalBlocker block(trcVolume_);
        trcVolume_->setValue(settings_.Volume());
        if (trcVolume_->value() != 0) player_.SetAudioVolume(trcVolume_->value());
    }
    // Mute is optional: with nothing stored, the checkbox keeps its state, and the player takes
    // the checkbox's state either way.
    if (const auto mute = settings_.Mute()) ckMute_->setChecked(*mute);
    player_.SetMute(ckMute_->isChecked());
    global_.SetVersionText(GetFileVersionText());
    setWindowTitle(QString::fromStdString(MainWindowCaption(global_)));
    RebuildFormatChooser();
    ReserveBoxWidths();
    // The boxes now hold their items and have their widths: make room for them all, now rather
    // than at the first change of format.
    centralWidget()->layout()->activate();
    layout()->activate();
    // The window only grows here, to its size hint and minimum size hint, and never shrinks below
    // what the user had.
    resize(size().expandedTo(sizeHint()).expandedTo(minimumSizeHint()));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // closing_ is set first so that resizeEvent stops placing the list while the engine is
    // shutting down. The running batch is stopped before the engine's callbacks are cleared.
    closing_ = true;
    StopBatchForClosing();
    // The list's collapse states are saved through Guarded, so a failed write does not stop the
    // close.
    Guarded([&] { lst1_->SaveCollapseStates(settings_.Store()); });
    prober_.Cancel();
    engine_.SetOnProgress({});
    engine_.SetOnTerminate({});
    engine_.SetOnCustomHook({});
    engine_.Stop(true);
    // Volume and mute were stored when the user chose them: closing is no choice.
    player_.Stop(true);
    event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // When the list's filter consumes an event for the field or arrow it returns true, which ends
    // the event here; every other event gets the normal handling.
    if (lst1_ && lst1_->FilterFieldEvent(watched, event, edt1_, imgbtn1_, [this] { ShowFormatList(); })) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // While closing, the engine's shut-down still serves events, after the list went.
    if (!closing_ && lst1_ && lst1_->isVisible()) PlaceFormatList();
}

void TfrmMain::PlaceFormatList() {
    // The list opens upwards from the format field, as wide as the field and its arrow.
    QWidget* parent = lst1_->parentWidget();
    const QPoint fieldTop = edt1_->mapTo(parent, QPoint(0, 0));
    const int width = edt1_->width() + imgbtn1_->width();
    // The height is capped by the space above the field but is never less than four rows, and
    // never more than nineteen. E.g. with 20-pixel rows and the field's top at y 300, the limit is
    // max(80, 296) = 296, below 380, so PopupHeight gets 296.
    const int limit = std::max(lst1_->RowHeight() * 4, fieldTop.y() - 4);
    const int height = lst1_->PopupHeight(std::min(limit, 19 * lst1_->RowHeight()));
    // The list's bottom edge meets the field's top edge; if PopupHeight returns 200 for a field at
    // y 300, the list spans y 100 to 300.
    lst1_->setGeometry(fieldTop.x(), fieldTop.y() - height, width, height);
}
