// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preference dialog (TfrmPreference): the snapshot folder, sizes, formats and JPEG quality,
// the work priority of the conversion threads, and how many conversions of a batch run at once.
// Ok writes everything into the "settings" section; the one exception is a folder chosen with
// Brows, which is stored at once. Every showing reads the stored values again.
//
// Threads: the GUI thread.
#include <QDialog>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class TAppSettings;
class IUserPrompt;

// What the dialog gets from outside; tests replace the chooser and the file browser.
struct TPreferenceServices {
    std::function<QString(const QString& start)> chooseFolder;  // null: the folder chooser
    std::function<void(const std::string& folder)> openFolder;  // null: the file browser
    IUserPrompt* prompt = nullptr;                                // null: message boxes
};

class TfrmPreference : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreference(TAppSettings& settings, TPreferenceServices services = {}, QWidget* parent = nullptr);

    // The buttons' commands.
    void Default();
    void Ok();
    void Brows();
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Unchecking box while partner is unchecked leaves box checked (for clicks and for changes
    // made by the program alike).
    void KeepOneOf(QCheckBox* box, QCheckBox* partner);
    void SetPriorityItem(int position);
    // The item of a stored "Conversions at once" (0: Automatic).
    void SetConversionsItem(int atOnce);
    // The quality controls are enabled while JPG is checked.
    void FollowJpg();
    void ShowFolder(const QString& folder);

    TAppSettings& settings_;
    TPreferenceServices services_;

    QLineEdit* edtSnapDirectory_ = nullptr;
    QCheckBox* ckFullSize_ = nullptr;
    QCheckBox* ckSmallSize_ = nullptr;
    QCheckBox* ckBmp_ = nullptr;
    QCheckBox* ckJpg_ = nullptr;
    QCheckBox* ckDeinterlace_ = nullptr;
    QSlider* trcCmp_ = nullptr;
    QSpinBox* spedCmp_ = nullptr;
    QButtonGroup* rdGrpPriority_ = nullptr;
    QComboBox* cmbConversions_ = nullptr;
};
