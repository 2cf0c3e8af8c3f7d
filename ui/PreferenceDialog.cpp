// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PreferenceDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/GlobalUnit.h"
#include "app/SystemActions.h"
#include "ui/DirectoryChooser.h"
#include "ui/DialogButtons.h"
#include "ui/GuiUserPrompt.h"

namespace {

// Default puts this value into both the slider and the spin box.
constexpr int kDefaultsJpgCmp = 20;  // what Default puts into the quality controls

// The position of an item is its button id, and Ok stores that id as the priority.
const char* const kPriorityItems[] = {
    QT_TRANSLATE_NOOP("TfrmPreference", "Idle"), QT_TRANSLATE_NOOP("TfrmPreference", "Normal"),
    QT_TRANSLATE_NOOP("TfrmPreference", "Lower"), QT_TRANSLATE_NOOP("TfrmPreference", "Lowest")};

const char* const kCompressionHint =
    QT_TRANSLATE_NOOP("TfrmPreference",
                      "Use Compression Quality to set the compression quality of the \n"
                      "JPEG image when writing out a snapshot jpeg image. Higher compression \n"
                      "results in a poorer picture quality, but a smaller file size. \n"
                      "\n"
                      " The higher the Compression Quality value (up to a maximum of 100), \n"
                      "the better the image quality, but the larger the file size. \n"
                      "The lower the Compression Quality value (to a minimum of 1),\n"
                      " the smaller the resulting file size, but at the expense of picture quality.");

// A stored switch shows checked only when it is exactly 1, as the snapshot reads it.
bool StoredSwitch(TAppSettings& settings, const char* key) {
    // A missing key reads as 1 and shows checked; any other stored value, 2 for example, shows
    // unchecked.
    return settings.Store().ReadInteger(kSettingsSection, key, 1) == 1;
}

}  // namespace

// Only builds and wires the controls; the stored values are loaded in FormShow, each time the
// dialog is shown.
TfrmPreference::TfrmPreference(TAppSettings& settings, TPreferenceServices services, QWidget* parent)
    : QDialog(parent), settings_(settings), services_(std::move(services)) {
    setObjectName("frmPreference");
    setWindowTitle(tr("Preference"));
    setMinimumSize(480, 390);

    auto* snapshot = new QGroupBox(tr("Snapshot"));
    snapshot->setObjectName("grpSnapshot");
    auto* g = new QGridLayout(snapshot);
    edtSnapDirectory_ = new QLineEdit;
    edtSnapDirectory_->setObjectName("edtSnapDirectory");
    edtSnapDirectory_->setReadOnly(true);
    edtSnapDirectory_->setMinimumWidth(200);
    // The read-only folder box gets the Midlight base colour, so it looks unlike an editable box.
    QPalette light = edtSnapDirectory_->palette();
    light.setColor(QPalette::Base, light.color(QPalette::Midlight));
    edtSnapDirectory_->setPalette(light);
    auto* btnOpen = new QPushButton(tr("&Open"));
    btnOpen->setObjectName("btnOpen");
    auto* btnBrows = new QPushButton(tr("&Brows"));
    btnBrows->setObjectName("btnBrows");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtSnapDirectory_, 1);
    folderRow->addWidget(btnOpen);
    folderRow->addWidget(btnBrows);
    g->addWidget(BuddyCaption(tr("Snapshot folder:"), edtSnapDirectory_), 0, 0);
    g->addLayout(folderRow, 0, 1, 1, 3);

    const auto check = [](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(name);
        return box;
    };
    ckFullSize_ = check("ckFullSize", tr("Full Size"));
    ckSmallSize_ = check("ckSmallSize", tr("Small Size"));
    ckBmp_ = check("ckBmp", tr("BMP"));
    ckJpg_ = check("ckJpg", tr("JPG"));
    g->addWidget(new QLabel(tr("Snapshot size:")), 1, 0);
    g->addWidget(ckFullSize_, 1, 1);
    g->addWidget(ckSmallSize_, 1, 2);
    g->addWidget(new QLabel(tr("Snapshot format:")), 2, 0);
    g->addWidget(ckBmp_, 2, 1);
    g->addWidget(ckJpg_, 2, 2);

    trcCmp_ = new QSlider(Qt::Horizontal);
    trcCmp_->setObjectName("trcCmp");
    // The slider and the spin box share the range 1..100. They are linked both ways below; the
    // link settles because valueChanged fires only on a real change.
    trcCmp_->setRange(1, 100);
    trcCmp_->setTickPosition(QSlider::TicksBelow);
    trcCmp_->setTickInterval(10);
    spedCmp_ = new QSpinBox;
    spedCmp_->setObjectName("spedCmp");
    spedCmp_->setRange(1, 100);
    // Arrows only: the quality is stepped, never typed.
    spedCmp_->findChild<QLineEdit*>()->setReadOnly(true);
    spedCmp_->setToolTip(tr(kCompressionHint));
    spedCmp_->setAccessibleName(tr("Jpg Compression Quality value"));
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(trcCmp_, 1);
    qualityRow->addWidget(spedCmp_);
    g->addWidget(BuddyCaption(tr("Jpg Compression Quality:"), trcCmp_), 3, 0);
    g->addLayout(qualityRow, 3, 1, 1, 3);
    auto* qualityNote = new QLabel(tr("(The higher the value, the better the image quality.)"));
    qualityNote->setObjectName("lblCmpNote");
    g->addWidget(qualityNote, 4, 1, 1, 3);
    g->setColumnStretch(3, 1);

    auto* priority = new QGroupBox(tr("Work priority"));
    priority->setObjectName("rdGrpPriority");
    auto* p = new QHBoxLayout(priority);
    // The group is exclusive, and each button's id 0..3 is its position in kPriorityItems.
    rdGrpPriority_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* item = new QRadioButton(tr(kPriorityItems[i]));
        item->setObjectName(QStringLiteral("rdPriority%1").arg(i));
        rdGrpPriority_->addButton(item, i);
        p->addWidget(item, 1);
    }

    // The item's data is the stored value: 0 automatic, else that many at once.
    cmbConversions_ = new QComboBox;
    cmbConversions_->setObjectName("cmbConversions");
    cmbConversions_->addItem(tr("Automatic"), kConversionsAtOnceAutomatic);
    cmbConversions_->addItem(tr("One at a time"), 1);
    // If MaxConversionsAtOnce is below 2, only Automatic and One at a time are offered.
    for (int n = 2; n <= MaxConversionsAtOnce(); ++n) cmbConversions_->addItem(QString::number(n), n);
    cmbConversions_->setToolTip(
        tr("How many files of a batch are converted at the same time. Automatic starts another one "
           "whenever the processor cores are not all busy and there is memory for it."));
    auto* conversionsRow = new QHBoxLayout;
    conversionsRow->addWidget(BuddyCaption(tr("Conversions &at once:"), cmbConversions_));
    conversionsRow->addWidget(cmbConversions_);
    conversionsRow->addStretch();

    ckDeinterlace_ = new QCheckBox(tr("Dei&nterlace interlaced sources"));
    ckDeinterlace_->setObjectName("ckDeinterlace");
    ckDeinterlace_->setToolTip(
        tr("TV recordings and camcorder tapes are converted without combing (DV output keeps its fields)"));

    const TDialogButtons buttons = MakeDefaultOkCancelRow(this);

    auto* v = new QVBoxLayout(this);
    v->addWidget(snapshot);
    v->addWidget(priority);
    v->addLayout(conversionsRow);
    v->addWidget(ckDeinterlace_);
    v->addStretch();
    v->addLayout(buttons.row);

    // The rule is set in both directions, so neither box of a pair can be turned off while its
    // partner is also off.
    KeepOneOf(ckFullSize_, ckSmallSize_);
    KeepOneOf(ckSmallSize_, ckFullSize_);
    KeepOneOf(ckBmp_, ckJpg_);
    KeepOneOf(ckJpg_, ckBmp_);
    // The quality follows JPG as it ends up, after the pair rule had its say.
    connect(ckJpg_, &QCheckBox::toggled, this, &TfrmPreference::FollowJpg);
    // Sets the starting enabled state; afterwards the toggled connection keeps it up to date.
    FollowJpg();
    connect(trcCmp_, &QSlider::valueChanged, spedCmp_, &QSpinBox::setValue);
    connect(spedCmp_, qOverload<int>(&QSpinBox::valueChanged), trcCmp_, &QSlider::setValue);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmPreference::Open);
    connect(btnBrows, &QPushButton::clicked, this, &TfrmPreference::Brows);
    connect(buttons.btnDefault, &QPushButton::clicked, this, &TfrmPreference::Default);
    connect(buttons.btnOk, &QPushButton::clicked, this, &TfrmPreference::Ok);
}

void TfrmPreference::KeepOneOf(QCheckBox* box, QCheckBox* partner) {
    // Turning a box off while its partner is off turns it straight back on. For example, with Full
    // on and Small off, unchecking Full leaves it checked.
    connect(box, &QCheckBox::toggled, this, [box, partner](bool on) {
        if (!on && !partner->isChecked()) box->setChecked(true);
    });
}

void TfrmPreference::ShowFolder(const QString& folder) {
    // From its start: a long path shows where it lies; the hint holds it whole.
    edtSnapDirectory_->setText(folder);
    edtSnapDirectory_->setCursorPosition(0);
    edtSnapDirectory_->setToolTip(folder);
}

void TfrmPreference::FollowJpg() {
    trcCmp_->setEnabled(ckJpg_->isChecked());
    spedCmp_->setEnabled(ckJpg_->isChecked());
}

// Only shows asked for by the program reload the stored values. A show from the window system,
// such as a restore, keeps what is on screen. Each exec after a Cancel starts again from the
// settings.
void TfrmPreference::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TfrmPreference::FormShow() {
    try {
        ShowFolder(QString::fromStdString(settings_.SnapOutPutDir()));
        // Set both of a pair first, then keep one on: a hand-edited file may have both off.
        const auto showPair = [&](QCheckBox* first, bool firstOn, QCheckBox* second, bool secondOn) {
            first->setChecked(true);
            second->setChecked(secondOn);
            first->setChecked(firstOn);
        };
        showPair(ckFullSize_, StoredSwitch(settings_, kKeySnapFullSize), ckSmallSize_,
                 StoredSwitch(settings_, kKeySnapSmallSize));
        showPair(ckBmp_, StoredSwitch(settings_, kKeySnapBmp), ckJpg_, StoredSwitch(settings_, kKeySnapJpg));
        FollowJpg();  // also when JPG kept its state
        // A stored quality outside 1..100 is clamped by the controls.
        spedCmp_->setValue(settings_.JpgCmp());
        trcCmp_->setValue(settings_.JpgCmp());
        SetPriorityItem(settings_.Priority());
        SetConversionsItem(settings_.ConversionsAtOnce());
        ckDeinterlace_->setChecked(settings_.AutoDeinterlace());
    } catch (...) {
        ShowApplicationException(std::current_exception(), services_.prompt);
    }
}

void TfrmPreference::SetPriorityItem(int position) {
    // button() gives null for an id outside 0..3.
    if (QAbstractButton* item = rdGrpPriority_->button(position)) {
        item->setChecked(true);
        return;
    }
    // A stored value outside the items selects none.
    rdGrpPriority_->setExclusive(false);
    for (QAbstractButton* item : rdGrpPriority_->buttons()) item->setChecked(false);
    rdGrpPriority_->setExclusive(true);
}

void TfrmPreference::SetConversionsItem(int atOnce) {
    // findData gives -1 for a value that is not offered, so Automatic, at index 0, is selected.
    cmbConversions_->setCurrentIndex(std::max(cmbConversions_->findData(atOnce), 0));
}

// Only fills the controls; nothing is stored until Ok.
void TfrmPreference::Default() {
    ShowFolder(QString::fromStdString(DefaultOutputDir()));
    // The partner goes on before the other goes off, so the pair rule lets it go.
    ckBmp_->setChecked(true);
    ckJpg_->setChecked(false);
    ckFullSize_->setChecked(true);
    ckSmallSize_->setChecked(false);
    SetPriorityItem(kDefaultPriority);
    spedCmp_->setValue(kDefaultsJpgCmp);
    trcCmp_->setValue(kDefaultsJpgCmp);
    SetConversionsItem(kDefaultConversionsAtOnce);
    ckDeinterlace_->setChecked(true);
}

void TfrmPreference::Ok() {
    // The values are stored one by one: if a setter throws, the earlier ones stay stored, the
    // error is shown and the dialog stays open.
    try {
        settings_.SetSnapOutPutDir(edtSnapDirectory_->text().toStdString());
        settings_.SetSnapBmp(ckBmp_->isChecked());
        settings_.SetSnapJpg(ckJpg_->isChecked());
        settings_.SetSnapFullSize(ckFullSize_->isChecked());
        settings_.SetSnapSmallSize(ckSmallSize_->isChecked());
        settings_.SetJpgCmp(spedCmp_->value());
        settings_.SetPriority(rdGrpPriority_->checkedId());
        settings_.SetConversionsAtOnce(cmbConversions_->currentData().toInt());
        settings_.SetAutoDeinterlace(ckDeinterlace_->isChecked());
        accept();
    } catch (...) {
        ShowApplicationException(std::current_exception(), services_.prompt);
    }
}

void TfrmPreference::Brows() {
    QString chosen;
    // The chooser opens at the root, as the main window's does.
    if (services_.chooseFolder) {
        chosen = services_.chooseFolder("/");
    } else {
        TfmDirectory chooser(this);
        if (chooser.exec() == QDialog::Accepted) chosen = chooser.Folder();
    }
    // An empty choice, or the folder already shown, changes nothing.
    if (chosen.isEmpty() || chosen == edtSnapDirectory_->text()) return;
    try {
        // Stored at once: Cancel does not take a chosen folder back.
        settings_.SetSnapOutPutDir(chosen.toStdString());
        ShowFolder(chosen);
    } catch (...) {
        ShowApplicationException(std::current_exception(), services_.prompt);
    }
}

void TfrmPreference::Open() {
    // A text of two characters or fewer opens nothing. The folder opened is the stored one, which
    // after Default can differ from the one shown.
    if (edtSnapDirectory_->text().size() <= 2) return;
    const std::string folder = settings_.SnapOutPutDir();
    if (services_.openFolder) services_.openFolder(folder);
    else OpenFolderInBrowser(folder);
}
