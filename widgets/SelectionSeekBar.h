// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A seek bar with a selection: a highlighted stretch of the groove between two values (the trim
// dialog marks the trimmed part with it). An empty selection shows nothing.
//
// Threads: the GUI thread.
#include "widgets/SeekBar.h"

class SelectionSeekBar : public SeekBar {
    Q_OBJECT
public:
    using SeekBar::SeekBar;

    void SetSelection(int start, int end);
    void ClearSelection() { SetSelection(0, 0); }
    int SelectionStart() const { return selStart_; }
    int SelectionEnd() const { return selEnd_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int selStart_ = 0, selEnd_ = 0;
};
