// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, and which editing actions the chosen row allows.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/CropDialog.h"
#include "ui/EffectDialog.h"
#include "ui/MainWindow.h"
#include "ui/TracksDialog.h"
#include "ui/TrimDialog.h"
#include "widgets/Themes.h"

namespace {
// What an editing action needs before it can be used, kept in its data: a chosen row, and one
// with pictures.
enum TActionNeeds { kNeedsRow = 1, kNeedsPictures = 2 };

// Stores the needs mask in the action's data and returns the same action, so the call can wrap
// addAction. UpdateEditEnabling reads the mask back with toInt. An action without data reads 0 and
// keeps its state.
QAction* Needing(QAction* action, int needs) {
    action->setData(needs);
    return action;
}
}  // namespace

void TfrmMain::BuildMenus() {
    // Wraps a member-function command in Guarded; the object name is set only when one is given.
    const auto add = [this](QMenu* menu, const QString& caption, auto slot, const char* name = nullptr) {
        QAction* a = menu->addAction(caption);
        if (name) a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, slot] { Guarded([&] { (this->*slot)(); }); });
        return a;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, tr("&Add"), &TfrmMain::Add, "mnuAdd");
    add(file, tr("&Remove"), &TfrmMain::Remove, "mnuRemove");
    add(file, tr("&Clear"), &TfrmMain::Clear, "mnuClear");
    add(file, tr("&Start"), &TfrmMain::StartBatch, "mnuStart");
    file->addSeparator();
    QAction* settingsItem = file->addAction(tr("Se&ttings"));
    // The Settings item is made hidden, but its handler is still connected.
    settingsItem->setVisible(false);
    connect(settingsItem, &QAction::triggered, this, [this] { Guarded([&] { ShowFormatSettings(); }); });
    QAction* exit = file->addAction(tr("&Exit"));
    exit->setObjectName("mnuExit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));  // on every desktop, not only where Quit has it
    // The first action in File is Add, so an item put before it would take the Open shortcut
    // instead.
    file->actions().constFirst()->setShortcut(QKeySequence::Open);  // Add
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // A new dialog for every opening, on the selected row's job.
    const auto effects = [this](QMenu* menu) {
        QAction* a = Needing(menu->addAction(tr("&Video Effect && Water Mark")), kNeedsRow | kNeedsPictures);
        connect(a, &QAction::triggered, this, [this] {
            Stop();
            TlvFilesRecord* job = jobs_->SelectedRecord();
            if (!job) return;
            TfrmWaterMark dialog(*job, {programFolder_, nullptr, nullptr}, this);
            dialog.exec();
        });
    };
    // Crop and Trim stop the preview, then edit the selected job in their dialog.
    const auto editDialog = [this](QMenu* menu, const QString& caption, void (*show)(QWidget*, TJobList&),
                                   int needs) {
        // The dialog function gets the whole job list and runs inside Guarded, after the preview
        // has stopped.
        connect(Needing(menu->addAction(caption), needs), &QAction::triggered, this, [this, show] {
            Stop();
            Guarded([&] { show(this, *jobs_); });
        });
    };
    editMenu_ = menuBar()->addMenu(tr("&Edit"));
    editDialog(editMenu_, tr("&Crop"), &ShowCropDialog, kNeedsRow | kNeedsPictures);
    editDialog(editMenu_, tr("&Trim"), &ShowTrimDialog, kNeedsRow);
    editDialog(editMenu_, tr("Audio and &Subtitles"), &ShowTracksDialog, kNeedsRow);
    effects(editMenu_);
    editMenu_->addSeparator();
    const auto check = [this](QMenu* menu, const QString& caption, void (TJobList::*command)()) {
        QAction* a = Needing(menu->addAction(caption), kNeedsRow);
        connect(a, &QAction::triggered, this, [this, command] { ((*jobs_).*command)(); });
    };
    // Crop has C: Check All takes A, so every item of the menu has a letter of its own.
    check(editMenu_, tr("Check &All"), &TJobList::CheckAll);
    check(editMenu_, tr("&Uncheck All"), &TJobList::UncheckAll);
    check(editMenu_, tr("&Reverse Check"), &TJobList::ReverseCheck);
    editMenu_->addSeparator();
    check(editMenu_, tr("C&heck"), &TJobList::CheckSelected);
    check(editMenu_, tr("U&ncheck"), &TJobList::UncheckSelected);
    // Enabling is worked out again each time the Edit menu opens, from the row chosen at that
    // moment.
    connect(editMenu_, &QMenu::aboutToShow, this, [this] { UpdateEditEnabling(editMenu_); });

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    QAction* preference = tools->addAction(tr("&Preference"));
    connect(preference, &QAction::triggered, this, [this] { Guarded([&] { ShowPreference(); }); });
    skinMenu_ = tools->addMenu(tr("&Skin"));
    // skinActions_ follows the theme indices, which ChooseSkin and the check marks rely on.
    for (int i = 0; i < kThemeCount; ++i) {
        QAction* a = skinMenu_->addAction(QCoreApplication::translate("Themes", kThemeNames[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { Guarded([&] { ChooseSkin(i); }); });
        skinActions_ << a;
    }
    // The check marks are synced from the stored index whenever the menu opens.
    connect(skinMenu_, &QMenu::aboutToShow, this, [this] {
        const int stored = settings_.SkinIndex();
        for (int i = 0; i < skinActions_.size(); ++i) skinActions_[i]->setChecked(i == stored);
    });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QAction* helpPage = help->addAction(tr("&Help"));
    helpPage->setShortcut(QKeySequence::HelpContents);
    connect(helpPage, &QAction::triggered, this, [this] { OpenAddress(global_.HelpUrl()); });
    help->addSeparator();
    connect(help->addAction(tr("&Web Site")), &QAction::triggered, this, [this] { OpenAddress(global_.WebSiteUrl()); });
    connect(help->addAction(tr("&Support and Contact")), &QAction::triggered, this,
            [this] { OpenAddress(kSupportUrl); });
    connect(help->addAction(tr("&About")), &QAction::triggered, this, &TfrmMain::ShowAbout);

    // The popup menu is owned by the window. Add gets no needs, so it is never disabled.
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName("PopupMenu1");
    editDialog(popupMenu_, tr("&Crop"), &ShowCropDialog, kNeedsRow | kNeedsPictures);
    editDialog(popupMenu_, tr("&Trim"), &ShowTrimDialog, kNeedsRow);
    editDialog(popupMenu_, tr("Audio and &Subtitles"), &ShowTracksDialog, kNeedsRow);
    effects(popupMenu_);
    popupMenu_->addSeparator();
    add(popupMenu_, tr("Add"), &TfrmMain::Add);
    Needing(add(popupMenu_, tr("Remove"), &TfrmMain::Remove), kNeedsRow);
    Needing(add(popupMenu_, tr("Clear"), &TfrmMain::Clear), kNeedsRow);
    Needing(add(popupMenu_, tr("Start"), &TfrmMain::StartBatch), kNeedsRow);
    popupMenu_->addSeparator();
    QAction* info = Needing(popupMenu_->addAction(tr("Video Infomation")), kNeedsRow);
    connect(info, &QAction::triggered, this, [this] { Guarded([&] { ShowFileInfo(); }); });
}

void TfrmMain::UpdateEditEnabling(QMenu* menu) {
    // Both a list that is not empty and a selected row are needed.
    const bool rowChosen = jobs_->Count() > 0 && jobs_->Selected() >= 0;
    // Crop and the effects work on pictures: a file with sound only has none.
    const bool pictures = rowChosen && jobs_->Row(jobs_->Selected()).HasPictures;
    menu->setToolTipsVisible(true);
    for (QAction* a : menu->actions()) {
        const int needs = a->data().toInt();
        // An action with both bits first takes rowChosen, then pictures, which can only be true
        // when a row is chosen. The pictures state therefore wins.
        if (needs & kNeedsRow) a->setEnabled(rowChosen);
        if (needs & kNeedsPictures) {
            a->setEnabled(pictures);
            // The hint appears only for a chosen row that has no pictures, and is cleared
            // otherwise, so an old hint does not stay.
            a->setToolTip(rowChosen && !pictures
                              ? tr("The selected file has sound only: there are no pictures to crop or decorate.")
                              : QString());
        }
    }
}
