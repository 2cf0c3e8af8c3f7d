// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: the job list, the format chooser, the parameter boxes, the output
// folder, the menus and the themes.
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <array>
#include <optional>
#include <set>

#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "app/SystemActions.h"
#include "ui/AboutWindow.h"
#include "ui/DirectoryChooser.h"
#include "ui/GuiUserPrompt.h"
#include "ui/MainWindow.h"
#include "widgets/FormatChooserList.h"
#include "widgets/GuiPost.h"
#include "widgets/JobListModel.h"
#include "widgets/JobListView.h"
#include "widgets/ParameterCombo.h"
#include "widgets/Themes.h"

QString TfrmMain::OpenDialogFilter() {
    // Qt wants "description (patterns)" lines; the descriptions keep their text, the pattern lists
    // follow in parentheses, which the dialog hides.
    const QStringList parts = QString::fromLatin1(kOpenDialogFilter).split('|');
    QStringList filters;
    // Stepping by two with i + 1 < size drops a trailing description that has no pattern part.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        filters << QCoreApplication::translate("OpenDialogFilter", parts[i].toLatin1().constData()) + " (" +
                       patterns.join(' ') + ")";
    }
    return filters.join(";;");
}

// Runs a command so that any exception is shown through services_.prompt and then swallowed. The
// slot or menu handler that called it returns normally, and the rest of the caller goes on.
void TfrmMain::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        ShowApplicationException(std::current_exception(), services_.prompt);
    }
}

// services_.chooseFiles, when set, replaces the file dialog, so the choice can come from outside
// the dialog.
void TfrmMain::Add() {
    QStringList files;
    if (services_.chooseFiles) {
        files = services_.chooseFiles();
    } else {
        QFileDialog dialog(this, tr("Add"));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(OpenDialogFilter());
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (dialog.exec() == QDialog::Accepted) files = dialog.selectedFiles();
    }
    // Cancelled: nothing changes, and a waiting preview request stays.
    if (files.isEmpty()) return;
    // Files picked in the dialog are added without a report of the ones that were skipped.
    QueuePaths(files, false);
}

// Paths that come from outside the dialog are reported: the skipped ones get a message once
// probing ends.
void TfrmMain::AddPaths(const QStringList& paths) { QueuePaths(paths, true); }

// The paths are made absolute. The media libraries are loaded before anything is queued; if that
// fails, the error goes to the log and the whole batch is dropped. Otherwise the expanded batch
// waits in pendingAdds_. A new probe starts only when none is running; otherwise ProbingFinished
// takes the batch up later.
void TfrmMain::QueuePaths(const QStringList& paths, bool report) {
    std::vector<std::string> list;
    for (const QString& p : paths) list.push_back(QFileInfo(p).absoluteFilePath().toStdString());
    if (!engine_.LoadLibraries(programFolder_ + "LibAV")) {
        mmoLog_->appendPlainText(QString::fromStdString(engine_.LastErrorMessage()));
        return;
    }
    pendingAdds_.push_back({ExpandMediaPaths(list), report});
    if (!probing_) StartProbing();
}

// True while a batch is being probed or still waiting in the queue.
bool TfrmMain::Adding() const { return probing_ || !pendingAdds_.empty(); }

void TfrmMain::StartProbing() {
    // An empty queue or a closing window ends the chain of batches here.
    if (pendingAdds_.empty() || closing_) return;
    probing_ = true;
    std::vector<std::string> paths = std::move(pendingAdds_.front().paths);
    reportSkipped_ = pendingAdds_.front().report;
    pendingAdds_.pop_front();
    // Paths already listed are not probed again.
    std::vector<std::string> fresh;
    // Only rows already in the list are compared, by exact Caption text; the batch is not checked
    // against itself here.
    for (std::string& p : paths) {
        bool listed = false;
        for (int r = 0; r < jobs_->Count() && !listed; ++r) listed = jobs_->Row(r).Caption == p;
        if (!listed) fresh.push_back(std::move(p));
    }
    // An empty batch gives the range 0..0.
    addProgress_->setRange(0, static_cast<int>(fresh.size()));
    addProgress_->setValue(0);
    // The bar appears only when probing takes more than a moment.
    QTimer::singleShot(300, addProgress_, [this] {
        if (probing_) addProgress_->show();
    });
    // The prober's callbacks are handed to the GUI thread through guipost::Post. self is checked
    // before posting and again when the posted code runs, since the window may be gone by then.
    QPointer<TfrmMain> self(this);
    prober_.Start(
        std::move(fresh),
        [self](int done, int) {
            if (self) guipost::Post(self, [self, done] { if (self) self->addProgress_->setValue(done); });
        },
        [self](std::vector<TProbedSource> sources) {
            if (!self) return;
            guipost::Post(self, [self, sources = std::move(sources)]() mutable {
                if (self) self->ProbingFinished(std::move(sources));
            });
        });
}

void TfrmMain::ProbingFinished(std::vector<TProbedSource> sources) {
    // The finished worker is joined here, before StartProbing can call Start again.
    prober_.Cancel();  // joins the finished worker
    probing_ = false;
    // The bar stays up while another batch waits, so it does not flicker between batches.
    if (pendingAdds_.empty()) addProgress_->hide();
    // If AddProbed throws, the error is shown and the steps below still run, so the queue keeps
    // moving.
    Guarded([&] { jobs_->AddProbed(sources); });
    RefreshDestinations();
    if (jobs_->Selected() >= 0) lvFiles_->scrollTo(model_->index(jobs_->Selected(), 0));
    // The text is built while the sources are still at hand. The next batch is started before the
    // message is shown, so probing goes on while the message is up.
    const std::string skipped = reportSkipped_ ? SkippedSourcesText(sources) : "";
    StartProbing();
    if (!skipped.empty()) prompt_->ShowMessage(skipped);
}

void TfrmMain::Remove() { jobs_->Remove(); }

void TfrmMain::Clear() { jobs_->Clear(); }

void TfrmMain::ShowAbout() {
    TfrmAbout about(global_, this);
    about.exec();
}

void TfrmMain::OpenAddress(const std::string& url) {
    if (services_.openUrl) services_.openUrl(QString::fromStdString(url));
    else QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void TfrmMain::ChooseSkin(int index) {
    // An index out of range, or the skin already stored, changes nothing.
    if (index < 0 || index >= kThemeCount || index == settings_.SkinIndex()) return;
    const bool visible = isVisible();
    // The window is hidden while the theme is applied and shown again afterwards; the new index is
    // stored last.
    if (visible) hide();
    ApplyTheme(index);
    for (int i = 0; i < skinActions_.size(); ++i) skinActions_[i]->setChecked(i == index);
    model_->RefreshTints();
    if (visible) show();
    settings_.SetSkinIndex(index);
}

// ---- Output folder -------------------------------------------------------------------------

void TfrmMain::Browse() {
    QString chosen;
    if (services_.chooseFolder) {
        // Both choosers open at the root.
        chosen = services_.chooseFolder("/");
    } else {
        TfmDirectory chooser(this);  // opens at the root
        if (chooser.exec() == QDialog::Accepted) chosen = chooser.Folder();
    }
    // Only a chosen folder that differs from the box is stored, and it is stored before the box
    // shows it.
    if (!chosen.isEmpty() && chosen != edDirectory_->text()) {
        settings_.SetOutPutDir(chosen.toStdString());
        edDirectory_->setText(chosen);
    }
}

void TfrmMain::OpenOutputFolder() {
    // A text of two characters or fewer, an empty box included, opens nothing.
    if (edDirectory_->text().size() <= 2) return;
    const std::string folder = edDirectory_->text().toStdString();
    if (services_.openFolder) services_.openFolder(folder);
    else OpenFolderInBrowser(folder);
}

// ---- Format chooser and parameter boxes -----------------------------------------------------

void TfrmMain::ShowFormatList() {
    // The same command both opens the list and closes it.
    if (lst1_->isVisible()) {
        lst1_->hide();
        return;
    }
    // The stored format name is selected, falling back to kChooserDefaultFormatName.
    lst1_->SelectByName(QString::fromStdString(settings_.FormatName(kChooserDefaultFormatName)));
    PlaceFormatList();
    lst1_->show();
    lst1_->raise();
    lst1_->setFocus();
    if (lst1_->currentItem()) lst1_->scrollToItem(lst1_->currentItem(), QAbstractItemView::PositionAtCenter);
}

void TfrmMain::FormatChosen(int code, const QString& name) {
    // Everything runs inside Guarded: if a step throws, the steps after it are not done and the
    // error is shown.
    Guarded([&] {
        settings_.SetFormatName(name.toStdString());
        settings_.SetFormatCode(code);
        currentFormatName_ = name.toStdString();
        currentFormatCode_ = code;
        lst1_->hide();
        edt1_->setText(FormatDisplayName(name.toStdString()));
        LoadCurrentFormat();
        showWritten_ = false;
        RefreshDestinations();
        edt1_->setFocus();
    });
}

void TfrmMain::LoadCurrentFormat() {
    // LoadFormat fills panel_ for the current code, and ShowBoxes copies panel_ into the combos.
    LoadFormat(panel_, formatFile_, settings_.Store(), currentFormatCode_);
    ShowBoxes();
}

void TfrmMain::ShowBoxes() {
    // combos_[i] pairs with the panel box that kPanelBoxes[i] points to, so both must keep the
    // same order.
    for (size_t i = 0; i < combos_.size(); ++i) {
        TParameterBox& box = panel_.*kPanelBoxes[i];
        combos_[i]->ShowBox(box);
        // focusRequested is a one-shot request, cleared once it is served. If several boxes ask,
        // the last one in the order keeps the focus.
        if (box.focusRequested) {
            box.focusRequested = false;
            combos_[i]->setFocus();
        }
    }
}

void TfrmMain::ReserveBoxWidths() {
    // The format file's lists, by key, read in one pass: every value any format offers.
    static constexpr const char* kKeys[] = {"VideoSize", "VideoEncoder", "VideoBitRate", "FrameRate", nullptr,
                                            "SampleRate", "AudioEncoder", "Channel", "AudioBitRate", "Volume"};
    // One set per box, in the order of kKeys. Box 4 has no key and takes kZoomItems instead, so
    // combos_ must not hold more than ten boxes.
    std::array<std::set<std::string>, 10> offered;
    for (const char* zoom : kZoomItems) offered[4].insert(zoom);
    // A format file that cannot be read counts as empty: widths then come from the zoom items and
    // the current items only.
    const std::optional<std::string> text = ReadWholeFile(formatFile_.Path());
    for (const QString& line : QString::fromStdString(text.value_or("")).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without '=', or with '=' first (no key), are skipped.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        for (size_t i = 0; i < offered.size(); ++i) {
            // Keys are matched without regard to case.
            if (!kKeys[i] || key.compare(QLatin1String(kKeys[i]), Qt::CaseInsensitive) != 0) continue;
            for (const QString& item : line.mid(eq + 1).split(',', Qt::SkipEmptyParts))
                offered[i].insert(item.trimmed().toStdString());
        }
    }
    for (size_t i = 0; i < combos_.size(); ++i) {
        ParameterCombo* combo = combos_[i];
        // A box of the same kind holding every item measures the width they need.
        ParameterCombo scratch(QString(), combo->isEditable(), ParameterCombo::kfNone);
        scratch.setFont(combo->font());
        scratch.setStyle(combo->style());
        TParameterBox all;
        all.SetItems({offered[i].begin(), offered[i].end()});
        // The items now in the panel are added too, so values that the format file lacks also fit.
        for (const std::string& item : (panel_.*kPanelBoxes[i]).items) all.items.push_back(item);
        scratch.ShowBox(all);
        // The minimum width only grows: a width reserved earlier is never narrowed.
        combo->setMinimumWidth(std::max(combo->minimumWidth(), scratch.sizeHint().width()));
    }
}

// inRule_ makes a rule that starts while another one runs return at once. ReadBox copies the
// combo's state into the box first, so the rule sees the latest input. A fresh TParameterRules is
// made for every run.
void TfrmMain::RunRule(ParameterCombo* combo, TParameterBox& box, const std::function<void(TParameterRules&)>& rule) {
    if (inRule_) return;
    inRule_ = true;
    combo->ReadBox(box);
    Guarded([&] {
        TParameterRules rules(formatFile_, settings_.Store(), *prompt_, currentFormatCode_);
        rule(rules);
    });
    // The boxes are refreshed, and inRule_ is cleared, even when the rule threw, because Guarded
    // has already swallowed the error.
    ShowBoxes();
    inRule_ = false;
}

void TfrmMain::ConnectBoxes() {
    using R = TParameterRules;
    struct Wiring {
        int index;
        void (*onChosen)(R&, TParameterBox&);
        bool onEdit;  // the same rule runs at every edit of the text
    };
    // The index selects both the combo and its panel box. Entries 2, 5 and 8 also rerun on every
    // text edit.
    const Wiring wiring[] = {
        {0, [](R& r, TParameterBox& b) { r.VideoSizeSelect(b); }, false},
        {1, [](R& r, TParameterBox& b) { r.VideoEncoderChange(b); }, false},
        {2, [](R& r, TParameterBox& b) { r.VideoBitRateChange(b); }, true},
        {3, [](R& r, TParameterBox& b) { r.FrameRateChange(b); }, false},
        {4, [](R& r, TParameterBox& b) { r.ZoomChange(b); }, false},
        {5, [](R& r, TParameterBox& b) { r.SampleRateChange(b); }, true},
        {6, [](R& r, TParameterBox& b) { r.AudioEncoderChange(b); }, false},
        {7, [](R& r, TParameterBox& b) { r.ChannelChange(b); }, false},
        {8, [](R& r, TParameterBox& b) { r.AudioBitRateChange(b); }, true},
        {9, [](R& r, TParameterBox& b) { r.VolumeChange(b); }, false},
    };
    for (const Wiring& w : wiring) {
        ParameterCombo* combo = combos_[static_cast<size_t>(w.index)];
        TParameterBox& box = panel_.*kPanelBoxes[w.index];
        const auto handler = w.onChosen;
        // box refers to a member of panel_, which lives as long as this window and its
        // connections.
        const auto run = [this, combo, &box, handler] {
            RunRule(combo, box, [&](R& rules) { handler(rules, box); });
        };
        connect(combo, &ParameterCombo::itemChosen, this, run);
        if (w.onEdit) connect(combo, &ParameterCombo::textEdited, this, run);
    }
    // The frame size is checked when the box is left.
    ParameterCombo* size = combos_[0];
    connect(size, &ParameterCombo::focusLeft, this, [this, size] {
        // The check does not run when focus went to a modal dialog or the window is closing.
        if (QApplication::activeModalWidget() || closing_) return;
        RunRule(size, panel_.cmbVideoSize, [this](R& rules) { rules.CheckVideoSize(panel_.cmbVideoSize); });
    });
}

// Works like RunRule, except that every box is read before Default resets the whole panel.
void TfrmMain::Default() {
    if (inRule_) return;
    inRule_ = true;
    for (size_t i = 0; i < combos_.size(); ++i) combos_[i]->ReadBox(panel_.*kPanelBoxes[i]);
    Guarded([&] {
        TParameterRules rules(formatFile_, settings_.Store(), *prompt_, currentFormatCode_);
        rules.Default(panel_);
    });
    ShowBoxes();
    inRule_ = false;
}
