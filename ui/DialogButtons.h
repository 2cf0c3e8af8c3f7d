// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parts the settings dialogs share: the button row ("&Default" on the left, "&Ok", the button
// Enter presses, and "&Cancel" on the right) and captions that name their field.
//
// Threads: the GUI thread.
class QDialog;
class QHBoxLayout;
class QLabel;
class QString;
class QWidget;
class QPushButton;

struct TDialogButtons {
    QHBoxLayout* row = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Makes the row; Cancel rejects the dialog, the other two are the caller's to connect.
TDialogButtons MakeDefaultOkCancelRow(QDialog* dialog);

// A caption for field: its accelerator moves the focus there, and its text (without "&" and ":")
// is the field's accessible name.
QLabel* BuddyCaption(const QString& text, QWidget* field);
