// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter box: a combo box whose items are drawn the way the main window draws all its list
// items (focused item on a light blue field with a darker frame, the others on white), that
// mirrors app's TParameterBox, and, when editable, filters typed keys with app's key rules.
//
// Threads: the GUI thread.
#include <QComboBox>

#include "app/ParameterLists.h"

class ParameterCombo : public QComboBox {
    Q_OBJECT
public:
    enum TKeyFilter { kfNone, kfNumeric, kfFrameSize };

    ParameterCombo(const QString& objectName, bool editable, TKeyFilter filter, QWidget* parent = nullptr);

    // Shows the box's items, text, selection, enabling and colour without emitting any signal.
    void ShowBox(const TParameterBox& box);
    // What the widget holds now, as the rules see it (items are kept from the last ShowBox).
    void ReadBox(TParameterBox& box) const;

    // Where key messages go; null: keys are not filtered.
    void SetPrompt(IUserPrompt* prompt) { prompt_ = prompt; }

Q_SIGNALS:
    // The user chose an item (not sent by ShowBox).
    void itemChosen();
    // The user edited the text of an editable box (not sent by ShowBox).
    void textEdited();
    // Keyboard focus left the box.
    void focusLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs the key rule; true when the key must be dropped.
    bool KeyRefused(QKeyEvent* key);

    TKeyFilter filter_;
    IUserPrompt* prompt_ = nullptr;
    bool showing_ = false;
};
