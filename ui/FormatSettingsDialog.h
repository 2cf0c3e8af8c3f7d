// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The format settings dialog (TfrmSettings): the stored parameter choices of one output format,
// edited in a modal window with a format chooser of its own (opening downwards) and the same ten
// parameter boxes as the main window. Every choice stays in the dialog until Ok writes them all
// at once, together with the chosen format; Cancel writes nothing. The caller rebuilds its own
// chooser when the dialog was accepted.
//
// Threads: the GUI thread.
#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "app/ParameterLists.h"

class QGridLayout;
class QLineEdit;
class QToolButton;
class FormatChooserList;
class ParameterCombo;
class TAppSettings;
class TIniStore;

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    // prompt: where the boxes' messages go (null: message boxes).
    TfrmSettings(TAppSettings& settings, const TIniStore& formatFile, IUserPrompt* prompt, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    int CurrentFormatCode() const { return currentFormatCode_; }
    const std::string& CurrentFormatName() const { return currentFormatName_; }

    // The commands of the buttons and of the format field.
    void Default();
    void Ok();
    void ShowFormatList();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormatChosen(int code, const QString& name);
    void PlaceFormatList();
    void ShowBoxes();
    // Aligns the two groups' columns and lets the window grow to show every item whole.
    void FitBoxes();
    // Leaving a typed box runs its check; nothing is stored.
    void CheckLeftBox(size_t index);

    TAppSettings& settings_;
    const TIniStore& formatFile_;
    std::unique_ptr<IUserPrompt> ownPrompt_;
    IUserPrompt* prompt_;
    TParameterPanel panel_;
    int currentFormatCode_ = 0;
    std::string currentFormatName_;
    bool checking_ = false;

    std::array<ParameterCombo*, 10> combos_{};
    std::vector<QGridLayout*> grids_;
    QLineEdit* edt1_ = nullptr;
    QToolButton* imgbtn1_ = nullptr;
    FormatChooserList* lst1_ = nullptr;
};
