#pragma once
// The button row of the dialogs that edit settings: "&Default" on the left, "&Ok" (the button
// Enter presses) and "&Cancel" on the right.
//
// Threads: the GUI thread.
class QDialog;
class QHBoxLayout;
class QPushButton;

struct TDialogButtons {
    QHBoxLayout* row = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Makes the row; Cancel rejects the dialog, the other two are the caller's to connect.
TDialogButtons MakeDefaultOkCancelRow(QDialog* dialog);
