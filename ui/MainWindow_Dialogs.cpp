// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's dialogs: format settings, preference and file information. Each is made on
// first use and kept for the next showing.
#include <QLineEdit>

#include "ui/FileInfoWindow.h"
#include "ui/FormatSettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/PreferenceDialog.h"
#include "widgets/FormatChooserList.h"

void TfrmMain::RebuildFormatChooser() {
    currentFormatCode_ = settings_.FormatCode();
    currentFormatName_ = settings_.FormatName();
    lst1_->Build(settings_.Store());
    edt1_->setText(FormatDisplayName(settings_.FormatName(kChooserDefaultFormatName)));
    LoadCurrentFormat();
    lst1_->SelectByName(edt1_->text());
    RefreshDestinations();
}

void TfrmMain::ShowFormatSettings() {
    // The dialog builds its chooser from the stored collapse states: this window's go first.
    lst1_->SaveCollapseStates(settings_.Store());
    if (!frmSettings_) frmSettings_ = new TfrmSettings(settings_, formatFile_, services_.prompt, this);
    if (frmSettings_->exec() == QDialog::Accepted) RebuildFormatChooser();
}

void TfrmMain::ShowPreference() {
    if (!frmPreference_) {
        TPreferenceServices services;
        services.chooseFolder = services_.chooseFolder;
        services.openFolder = services_.openFolder;
        services.prompt = services_.prompt;
        frmPreference_ = new TfrmPreference(settings_, std::move(services), this);
    }
    frmPreference_->exec();
}

void TfrmMain::ShowFileInfo() {
    if (!frmFileInfo_) frmFileInfo_ = new TfrmFileInfo(programFolder_ + "LibAV", this);
    const int row = jobs_->Selected();
    frmFileInfo_->SetSourceFile(jobs_->Count() > 0 && row >= 0 ? jobs_->Row(row).Record->SourceFile : std::string());
    frmFileInfo_->exec();
}
