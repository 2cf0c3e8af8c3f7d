// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DirectoryChooser.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "app/GlobalUnit.h"

bool IsRefusedFolder(const QString& path) {
    static const QStringList refused = {"/proc", "/sys", "/dev", "/run"};
    QString p = path;
    while (p.size() > 1 && p.endsWith('/')) p.chop(1);
    return refused.contains(p);
}

bool IsOnOpticalDisc(const std::string& path, const std::string& mountTable) {
    std::istringstream lines(mountTable);
    std::string line;
    size_t best = 0;
    bool optical = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> type)) continue;
        // The table escapes blanks in mount points as \040.
        for (size_t at; (at = mountPoint.find("\\040")) != std::string::npos;) mountPoint.replace(at, 4, " ");
        // The match must end at a path boundary: "/media/cd" contains "/media/cd/x" but not
        // "/media/cdrom", and "/" contains every path because it ends in '/'.
        const bool inside = path == mountPoint ||
                            (path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                             (mountPoint.back() == '/' || (path.size() > mountPoint.size() && path[mountPoint.size()] == '/')));
        // With >=, a later line for an equally long mount point wins, so the last mount listed on
        // a point decides.
        if (inside && mountPoint.size() >= best) {
            best = mountPoint.size();
            optical = type == "iso9660" || type == "udf";
        }
    }
    // A path under no listed mount point gives false.
    return optical;
}

TfmDirectory::TfmDirectory(QWidget* parent) : QDialog(parent) {
    setObjectName("fmDirectory");
    setWindowTitle(tr("Brows"));
    setMinimumSize(322, 351);
    // The table is read once, when the dialog is built; if the file cannot be read, the table is
    // empty and no folder counts as optical.
    std::ifstream mounts("/proc/self/mounts");
    std::stringstream text;
    text << mounts.rdbuf();
    mountTable_ = text.str();

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath("/");
    stview_selectdir_ = new QTreeView;
    stview_selectdir_->setObjectName("stview_selectdir");
    stview_selectdir_->setModel(model_);
    // The parent of "/" is the root index, so "/" shows as the tree's single top item.
    stview_selectdir_->setRootIndex(model_->index("/").parent());
    // Only the name column stays visible.
    for (int c = 1; c < model_->columnCount(); ++c) stview_selectdir_->hideColumn(c);
    stview_selectdir_->header()->hide();
    auto* label = new QLabel(tr("Please select an output directory:"));
    label->setBuddy(stview_selectdir_);
    stview_selectdir_->setAccessibleName(tr("Please select an output directory:"));

    btnOk_ = new QPushButton(tr("Ok"));
    btnOk_->setObjectName("btnOk");
    btnOk_->setDefault(true);
    auto* btnCancel = new QPushButton(tr("Cancel"));
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(stview_selectdir_, 1);
    v->addLayout(buttons);

    // Ok's enabled state follows the current item.
    connect(stview_selectdir_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfmDirectory::UpdateOk);
    connect(btnOk_, &QPushButton::clicked, this, &TfmDirectory::AcceptChoice);
    // Cancel clears folder_, so Folder() reads empty afterwards.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        folder_.clear();
        reject();
    });
    SetFolder("/");
    resize(360, 420);
}

void TfmDirectory::SetFolder(const QString& folder) {
    QModelIndex index = model_->index(QDir(folder).exists() ? folder : "/");
    stview_selectdir_->setCurrentIndex(index);
    stview_selectdir_->scrollTo(index);
    stview_selectdir_->expand(index);
    // Called directly as well because setCurrentIndex sends no currentChanged when the index is
    // already current.
    UpdateOk();
}

QString TfmDirectory::SelectedFolder() const { return model_->filePath(stview_selectdir_->currentIndex()); }

void TfmDirectory::UpdateOk() { btnOk_->setEnabled(!IsRefusedFolder(SelectedFolder())); }

void TfmDirectory::AcceptChoice() {
    const QString chosen = SelectedFolder();
    // The optical-disc check happens only when Ok is pressed, against mountTable_.
    if (IsOnOpticalDisc(chosen.toStdString(), mountTable_)) {
        // A refused choice leaves Folder() empty, and the dialog stays open for another choice.
        folder_.clear();
        const QString text = tr("Output folder cannot be located in CD-ROM.Please select another folder.");
        if (ShowMessage) ShowMessage(text);
        else QMessageBox::information(this, QString::fromLatin1(kProductTitle), text);
        return;
    }
    folder_ = chosen;
    accept();
}
