// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder chooser (TfmDirectory): a tree of the file system's folders from "/". The pseudo
// file systems (/proc, /sys, /dev, /run) cannot be chosen, and a folder on an optical disc is
// refused with a message.
//
// Threads: the GUI thread.
#include <QDialog>
#include <functional>
#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

// The folders "Ok" is disabled on: the four pseudo file systems directly under "/".
bool IsRefusedFolder(const QString& path);
// Whether path lies on an iso9660 or udf mount, as the mount table text (/proc/self/mounts
// format) says; the longest matching mount point decides.
bool IsOnOpticalDisc(const std::string& path, const std::string& mountTable);

class TfmDirectory : public QDialog {
    Q_OBJECT
public:
    explicit TfmDirectory(QWidget* parent = nullptr);
    // Opens the tree at folder (the root when it does not exist).
    void SetFolder(const QString& folder);
    // The chosen folder; empty when nothing was chosen.
    QString Folder() const { return folder_; }
    QString SelectedFolder() const;
    // The mount table read for the CD-ROM check (tests give their own).
    void SetMountTable(std::string table) { mountTable_ = std::move(table); }
    // Where the CD-ROM message goes; null: an information box (tests record it instead).
    std::function<void(const QString& text)> ShowMessage;

private:
    void UpdateOk();
    void AcceptChoice();

    QFileSystemModel* model_;
    QTreeView* stview_selectdir_;
    QPushButton* btnOk_;
    QString folder_;
    std::string mountTable_;
};
