// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pop-up format list: the catalogue as collapsible groups, one bold row per category with an
// expand/collapse glyph and the category's icon, and, under an expanded category, its formats.
// A press near the left edge of a category row toggles it; a press on a format row chooses it.
// The collapse states live in the settings file's "lstformat" section.
//
// Threads: the GUI thread.
#include <QListWidget>
#include <functional>
#include <string>

class QLineEdit;
class QToolButton;
class TIniStore;

// The read-only field ("edt1") that shows the chosen format's name, with the window's event
// filter installed, and its arrow button ("imgbtn1") that opens the list.
QLineEdit* MakeFormatField(QObject* eventFilter);
QToolButton* MakeFormatButton(Qt::ArrowType arrow);
// A stored format name as the user reads it: the catalogue's name in the user's language; a name
// the catalogue does not know stays as it is.
QString FormatDisplayName(const std::string& storedName);

// What each row carries.
struct TItemInfo {
    bool ItemIsFormat = false;
    bool ItemIsCategory = false;
    QString ItemCaption;  // kept for the record; nothing reads it
    bool ItemCollapsed = false;
    int ItemCode = 0;     // category rows: the category index; format rows: the format code
};
Q_DECLARE_METATYPE(TItemInfo)

class FormatChooserList : public QListWidget {
    Q_OBJECT
public:
    explicit FormatChooserList(QWidget* parent = nullptr);

    // Fills the rows from the catalogue and the stored collapse states.
    void Build(const TIniStore& settings);
    void SaveCollapseStates(TIniStore& settings) const;
    // Expands a collapsed category row, collapses an expanded one.
    void ToggleCategory(int row);
    // Selects the row whose stored or shown name equals name (trimmed, any letter case); none when
    // absent.
    void SelectByName(const QString& name);
    TItemInfo Info(int row) const;
    // The height the pop-up takes for its rows (bounded as the window allows).
    int PopupHeight(int limit) const;
    int RowHeight() const;
    // For the window's event filter over the application: a left press outside the list, the
    // field and its button hides the list; a press, double click, Space, Return, Down or F4 on the
    // field calls show (which opens or closes the list) and is taken (true).
    bool FilterFieldEvent(QObject* watched, QEvent* event, const QWidget* field, const QWidget* button,
                          const std::function<void()>& show);

Q_SIGNALS:
    // name: the catalogue's (stored) name, not its translation.
    void formatChosen(int code, const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidgetItem* MakeRow(const QString& text, const TItemInfo& info) const;
    void Choose(int row);
};
