// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven colour themes: the Fusion style, a palette and a short style sheet each, applied to
// the whole application so that dialogs, menus and pop-ups follow the main window.
//
// Threads: the GUI thread.
#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <cstdint>

// Menu captions; translated where they are shown (context "Themes").
inline constexpr const char* kThemeNames[] = {
    QT_TRANSLATE_NOOP("Themes", "Default"),   QT_TRANSLATE_NOOP("Themes", "Gray"),
    QT_TRANSLATE_NOOP("Themes", "Orange"),    QT_TRANSLATE_NOOP("Themes", "Purple"),
    QT_TRANSLATE_NOOP("Themes", "Red"),       QT_TRANSLATE_NOOP("Themes", "Green"),
    QT_TRANSLATE_NOOP("Themes", "Light blue")};
inline constexpr int kThemeCount = 7;

// Applies theme index (0..6; anything else is "Default") to the running application.
void ApplyTheme(int index);
// The theme last applied (0 before any).
int CurrentTheme();

// A stored colour (0x00BBGGRR) as a QColor.
inline QColor ColorOfBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
