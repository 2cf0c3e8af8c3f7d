// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FormatSettingsDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormatSettingsChoices.h"
#include "app/GlobalUnit.h"
#include "ui/DialogButtons.h"
#include "ui/GuiUserPrompt.h"
#include "widgets/FormatChooserList.h"
#include "widgets/GuiPost.h"
#include "widgets/ParameterCombo.h"

namespace {

// The combos follow kPanelBoxes; these are the ones the dialog checks.
constexpr size_t kVideoSize = 0, kVideoBitRate = 2, kSampleRate = 5, kAudioBitRate = 8;

// PlaceFormatList scales this by the real row height. With 24-pixel rows the cap is 247 * 24 / 20
// = 296 pixels.
constexpr int kListHeightLimit = 247;  // in rows of 20 pixels: about twelve rows

}  // namespace

// With no prompt given, the dialog owns a GUI prompt of its own, so prompt_ is never null. The
// combos and every validation report through it.
TfrmSettings::TfrmSettings(TAppSettings& settings, const TIniStore& formatFile, IUserPrompt* prompt, QWidget* parent)
    : QDialog(parent), settings_(settings), formatFile_(formatFile) {
    setObjectName("frmSettings");
    setWindowTitle(tr("Settings"));
    setMinimumSize(475, 370);
    if (!prompt) ownPrompt_ = std::make_unique<TGuiUserPrompt>(this);
    prompt_ = prompt ? prompt : ownPrompt_.get();

    edt1_ = MakeFormatField(this);
    imgbtn1_ = MakeFormatButton(Qt::DownArrow);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(BuddyCaption(tr("Output &Format:"), edt1_));
    formatRow->addSpacing(6);
    formatRow->addWidget(edt1_, 1);
    formatRow->addWidget(imgbtn1_);

    // Array positions must follow kPanelBoxes: the constants kVideoSize, kVideoBitRate,
    // kSampleRate and kAudioBitRate index into this order. Only those four combos get true as the
    // second argument.
    combos_[0] = new ParameterCombo("cmbVideoSize", true, ParameterCombo::kfFrameSize);
    combos_[1] = new ParameterCombo("cmbVideoEncoder", false, ParameterCombo::kfNone);
    combos_[2] = new ParameterCombo("cmbVideoBitRate", true, ParameterCombo::kfNumeric);
    combos_[3] = new ParameterCombo("cmbFrameRate", false, ParameterCombo::kfNone);
    combos_[4] = new ParameterCombo("cmbZoom", false, ParameterCombo::kfNone);
    combos_[5] = new ParameterCombo("cmbSamplerate", true, ParameterCombo::kfNumeric);
    combos_[6] = new ParameterCombo("cmbAudioEncoder", false, ParameterCombo::kfNone);
    combos_[7] = new ParameterCombo("cmbChannel", false, ParameterCombo::kfNone);
    combos_[8] = new ParameterCombo("cmbAudioBitRate", true, ParameterCombo::kfNumeric);
    combos_[9] = new ParameterCombo("cmbVolume", false, ParameterCombo::kfNone);
    for (ParameterCombo* c : combos_) c->SetPrompt(prompt_);

    // Lays five captions and combos out two per row. i=0 goes to (0,0), i=1 to (0,2), i=2 to
    // (1,0), i=3 to (1,2) and i=4 to (2,0). Captions sit in columns 0 and 2 and combos in the
    // stretched columns 1 and 3. Each grid is kept in grids_ for FitBoxes.
    const auto group = [this](const char* title, const char* name, const char* const (&captions)[5], size_t first) {
        auto* box = new QGroupBox(tr(title));
        box->setObjectName(name);
        auto* g = new QGridLayout(box);
        grids_.push_back(g);
        for (size_t i = 0; i < 5; ++i) {
            const int row = static_cast<int>(i / 2), column = static_cast<int>(i % 2) * 2;
            g->addWidget(BuddyCaption(tr(captions[i]), combos_[first + i]), row, column);
            g->addWidget(combos_[first + i], row, column + 1);
        }
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        return box;
    };
    // QT_TR_NOOP only marks the captions for translation; tr() inside the group lambda translates
    // them when they are used.
    const char* const videoCaptions[] = {QT_TR_NOOP("Frame &Size:"), QT_TR_NOOP("&Encoder:"),
                                         QT_TR_NOOP("&BitRate (Kbps):"), QT_TR_NOOP("F&rameRate (Fps):"),
                                         QT_TR_NOOP("&Zoom:")};
    const char* const audioCaptions[] = {QT_TR_NOOP("Sam&pleRate (Hz):"), QT_TR_NOOP("E&ncoder:"),
                                         QT_TR_NOOP("C&hannel:"), QT_TR_NOOP("B&itRate (Kbps):"),
                                         QT_TR_NOOP("&Volume:")};

    // The Default and OK buttons are connected further down, after the list exists.
    const TDialogButtons buttons = MakeDefaultOkCancelRow(this);

    auto* v = new QVBoxLayout(this);
    v->addLayout(formatRow);
    v->addWidget(group(QT_TR_NOOP("Video Options"), "grpbxVideo", videoCaptions, 0));
    v->addWidget(group(QT_TR_NOOP("Audio Options"), "grpbxAudio", audioCaptions, 5));
    v->addStretch();
    v->addLayout(buttons.row);

    // The list floats over the boxes, below the format field.
    lst1_ = new FormatChooserList(this);
    // Choosing in the floating list goes through FormatChosen, which reloads the boxes for the new
    // format.
    connect(lst1_, &FormatChooserList::formatChosen, this, &TfrmSettings::FormatChosen);

    // Each combo is tied to the panel box at the same index. The captured box reference points
    // into the member panel_, so it stays valid as long as the dialog does.
    for (size_t i = 0; i < combos_.size(); ++i) {
        ParameterCombo* combo = combos_[i];
        TParameterBox& box = panel_.*kPanelBoxes[i];
        // The panel follows what the user does; a value the widget cannot show (a typed frame
        // rate in a plain list) stays in the panel until the user picks another.
        connect(combo, &ParameterCombo::itemChosen, this, [combo, &box] { combo->ReadBox(box); });
        connect(combo, &ParameterCombo::textEdited, this, [combo, &box] { combo->ReadBox(box); });
        // Leaving any combo asks for a check; CheckLeftBox itself decides which indices are
        // validated.
        connect(combo, &ParameterCombo::focusLeft, this, [this, i] { CheckLeftBox(i); });
    }
    connect(imgbtn1_, &QToolButton::clicked, this, &TfrmSettings::ShowFormatList);
    connect(buttons.btnDefault, &QPushButton::clicked, this, &TfrmSettings::Default);
    connect(buttons.btnOk, &QPushButton::clicked, this, &TfrmSettings::Ok);
    // An application-wide filter lets eventFilter see events for the format field and its arrow.
    // The destructor removes it again.
    qApp->installEventFilter(this);
    guipost::InstallOrderFilter();
    // The floating list closes when the application loses activation, so it does not stay open
    // over another window.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) lst1_->hide();
    });
}

// Removing the filter keeps qApp from calling eventFilter on a destroyed dialog.
TfrmSettings::~TfrmSettings() { qApp->removeEventFilter(this); }

// Only shows made by the program reload the format; spontaneous ones keep the user's edits.
void TfrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Rebuilds the list from the store and shows the stored format. It then loads the panel for the
// stored code and fills and sizes the boxes. An exception is reported and the dialog stays open.
void TfrmSettings::FormShow() {
    try {
        TIniStore& store = settings_.Store();
        lst1_->Build(store);
        edt1_->setText(FormatDisplayName(settings_.FormatName(kChooserDefaultFormatName)));
        lst1_->SelectByName(edt1_->text());
        currentFormatCode_ = settings_.FormatCode();
        currentFormatName_ = settings_.FormatName();
        LoadDialogFormat(panel_, formatFile_, store, currentFormatCode_);
        ShowBoxes();
        FitBoxes();
    } catch (...) {
        ShowApplicationException(std::current_exception(), prompt_);
    }
}

// Each of the four columns gets the largest size-hint width found at that column in either grid.
void TfrmSettings::FitBoxes() {
    // The two groups' columns line up, each as wide as its widest label or box, and the window
    // grows when the format's items need more room than it has.
    for (int column = 0; column < 4; ++column) {
        int width = 0;
        for (QGridLayout* g : grids_)
            for (int row = 0; row < g->rowCount(); ++row)
                if (QLayoutItem* item = g->itemAtPosition(row, column)) width = std::max(width, item->sizeHint().width());
        for (QGridLayout* g : grids_) g->setColumnMinimumWidth(column, width);
    }
    // The layout is activated so sizeHint reflects the new minimums. expandedTo only grows the
    // window and never shrinks it.
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

// Copies every panel box into its combo. focusRequested is one-shot and is cleared once honoured.
// If several boxes ask, the last one in index order keeps the focus.
void TfrmSettings::ShowBoxes() {
    for (size_t i = 0; i < combos_.size(); ++i) {
        TParameterBox& box = panel_.*kPanelBoxes[i];
        combos_[i]->ShowBox(box);
        if (box.focusRequested) {
            box.focusRequested = false;
            combos_[i]->setFocus();
        }
    }
}

// checking_ stops re-entry, for example when a validation message moves focus and fires focusLeft
// again. The combo is read before validating, and ShowBoxes afterwards shows any correction or
// focus request.
void TfrmSettings::CheckLeftBox(size_t index) {
    // Only a box the user leaves inside this window: not while a message box is up, nor when
    // the window itself goes.
    QWidget* modal = QApplication::activeModalWidget();
    if (checking_ || !isVisible() || (modal && modal != this)) return;
    if (index != kVideoSize && index != kVideoBitRate && index != kSampleRate && index != kAudioBitRate) return;
    checking_ = true;
    TParameterBox& box = panel_.*kPanelBoxes[index];
    combos_[index]->ReadBox(box);
    // The frame size is checked against the dialog's video encoder. The audio bit rate is a
    // decimal capped by the audio encoder, the video bit rate an integer with its own cap, and the
    // sample rate an integer with no cap given.
    if (index == kVideoSize) ValidateFrameSizeBox(box, *prompt_, DialogVideoEncoder(panel_));
    else if (index == kAudioBitRate)
        ValidateNumberBox(box, nrDecimal, kMsgAudioBitRateInvalid, *prompt_, kAudioBitRateName,
                          MaxAudioBitRateKbps(DialogAudioEncoder(panel_)));
    else if (index == kVideoBitRate)
        ValidateNumberBox(box, nrInteger, kMsgVideoBitRateInvalid, *prompt_, kVideoBitRateName, MaxVideoBitRateKbps());
    else
        ValidateNumberBox(box, nrInteger, kMsgSampleRateInvalid, *prompt_);
    ShowBoxes();
    checking_ = false;
}

void TfrmSettings::Default() {
    SelectDialogDefaults(panel_, formatFile_, currentFormatCode_);
    ShowBoxes();
}

// Shares checking_ with CheckLeftBox, so neither runs inside the other. The dialog is accepted
// only after the checks pass and the choices, collapse states and format are stored. A failure or
// exception leaves it open.
void TfrmSettings::Ok() {
    if (checking_) return;
    checking_ = true;
    // What is typed is what the boxes show, whether or not an edit signal came.
    for (size_t i : {kVideoSize, kVideoBitRate, kSampleRate, kAudioBitRate}) combos_[i]->ReadBox(panel_.*kPanelBoxes[i]);
    try {
        if (CheckDialogBoxes(panel_, *prompt_)) {
            StoreDialogChoices(panel_, currentFormatName_, currentFormatCode_, formatFile_, settings_.Store(), *prompt_);
            lst1_->SaveCollapseStates(settings_.Store());
            settings_.SetFormatName(currentFormatName_);
            settings_.SetFormatCode(currentFormatCode_);
            accept();
        }
    } catch (...) {
        ShowApplicationException(std::current_exception(), prompt_);
    }
    ShowBoxes();
    checking_ = false;
}

// The panel is reloaded for the new code and refitted, because the new format's items may need
// more room. Focus then returns to the field.
void TfrmSettings::FormatChosen(int code, const QString& name) {
    currentFormatCode_ = code;
    currentFormatName_ = name.toStdString();
    edt1_->setText(FormatDisplayName(name.toStdString()));
    lst1_->hide();
    try {
        ReloadDialogFormat(panel_, formatFile_, settings_.Store(), code);
    } catch (...) {
        ShowApplicationException(std::current_exception(), prompt_);
    }
    ShowBoxes();
    FitBoxes();
    edt1_->setFocus();
}

// Works as a toggle: pressing the arrow while the list is shown hides it.
void TfrmSettings::ShowFormatList() {
    if (lst1_->isVisible()) {
        lst1_->hide();
        return;
    }
    lst1_->SelectByName(QString::fromStdString(currentFormatName_));
    PlaceFormatList();
    lst1_->show();
    lst1_->raise();
    lst1_->setFocus();
    // Centres the selected format so it is visible when the list opens.
    if (lst1_->currentItem()) lst1_->scrollToItem(lst1_->currentItem(), QAbstractItemView::PositionAtCenter);
}

// The list is a child of the dialog, so the field's last pixel row is mapped into dialog
// coordinates. For a 370-pixel dialog whose field ends at y=30, with 20-pixel rows, the height cap
// is min(247, 336) = 247.
void TfrmSettings::PlaceFormatList() {
    // Downwards from the format field, as wide as the field and its arrow.
    const QPoint fieldBottom = edt1_->mapTo(this, QPoint(0, edt1_->height() - 1));
    const int width = edt1_->width() + imgbtn1_->width();
    const int limit = std::min(kListHeightLimit * lst1_->RowHeight() / 20, height() - fieldBottom.y() - 4);
    lst1_->setGeometry(fieldBottom.x(), fieldBottom.y(), width, lst1_->PopupHeight(limit));
}

// Events the list handles for the field or arrow are consumed. Its callback opens the list.
bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    // The field is made (and filtered) before the list exists.
    if (lst1_ && lst1_->FilterFieldEvent(watched, event, edt1_, imgbtn1_, [this] { ShowFormatList(); })) return true;
    return QDialog::eventFilter(watched, event);
}
