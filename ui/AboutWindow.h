// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about window (TfrmAbout): program picture, name and version, the web site link, "&Ok".
//
// Threads: the GUI thread.
#include <QDialog>

class TGlobalObject;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    TfrmAbout(const TGlobalObject& global, QWidget* parent = nullptr);
};
