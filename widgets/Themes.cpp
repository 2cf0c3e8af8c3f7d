// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Themes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <optional>

namespace {

// Changes only when ApplyTheme gets as far as applying a theme.
int gCurrent = 0;

// Accent (buttons, highlight) and window colour of each coloured theme; "Default" has none.
struct TThemeColors {
    QColor window, button, highlight;
};
// Indexed by theme number, in the same order as kThemeNames. Entry 0 is empty because theme 0
// takes the desktop palette instead.
const TThemeColors kColors[] = {
    {},
    {QColor(226, 226, 226), QColor(208, 208, 208), QColor(112, 112, 112)},
    {QColor(250, 238, 218), QColor(246, 212, 160), QColor(222, 120, 20)},
    {QColor(240, 228, 240), QColor(220, 196, 226), QColor(128, 64, 150)},
    {QColor(248, 226, 226), QColor(236, 186, 186), QColor(180, 36, 36)},
    {QColor(228, 244, 228), QColor(190, 226, 190), QColor(40, 130, 60)},
    {QColor(226, 240, 250), QColor(188, 220, 242), QColor(40, 120, 190)},
};

const QPalette& DesktopPalette() {
    // The palette the program started with: "Default" keeps the desktop's own colours.
    static const QPalette palette = QApplication::palette();
    return palette;
}

QPalette ThemePalette(const TThemeColors& c) {
    // The QPalette(button, window) constructor derives the other roles from these two colours; the
    // lines that follow override the text, base and highlight roles.
    QPalette p(c.button, c.window);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, c.window.lighter(104));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

QString ThemeStyleSheet(const TThemeColors& c) {
    // %1 is the lightened window colour at the top of the toolbar gradient, %2 is the button
    // colour at its bottom, and %3 is the highlight used for the border line. Group-box titles are
    // bold, and their children are reset to normal weight.
    return QStringLiteral(
               "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
               " border-bottom: 1px solid %3; }"
               "QGroupBox { font-weight: bold; }"
               "QGroupBox > * { font-weight: normal; }")
        .arg(c.window.lighter(108).name(), c.button.name(), c.highlight.name());
}

}  // namespace

void ApplyTheme(int index) {
    // An out-of-range index falls back to theme 0.
    if (index < 0 || index >= kThemeCount) index = 0;
    const QPalette& desktop = DesktopPalette();
    auto* app = qobject_cast<QApplication*>(QApplication::instance());
    // If the instance is not a QApplication, nothing is applied and the current theme stays as it
    // was.
    if (!app) return;
    // Fusion is set for every theme, Default included.
    app->setStyle(QStyleFactory::create("Fusion"));
    if (index == 0) {
        app->setPalette(desktop);
        // Replacing the whole style sheet drops an earlier theme's toolbar rule and keeps only the
        // group-box rule.
        app->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } QGroupBox > * { font-weight: normal; }"));
    } else {
        app->setPalette(ThemePalette(kColors[index]));
        app->setStyleSheet(ThemeStyleSheet(kColors[index]));
    }
    gCurrent = index;
}

int CurrentTheme() { return gCurrent; }
