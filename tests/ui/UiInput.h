// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Input for the GUI tests, delivered as the window system delivers it: to the top-level window
// that holds the widget, never straight to the widget.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace uitest {

// Input as the window system delivers it: to the top-level window that holds the widget, at the
// widget's point in window coordinates, so application-wide filters, focus changes and pop-ups
// see what they see for a user. `at` is in the widget's coordinates; without it, its centre.
inline QPoint PointInWindow(const QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }
inline QWindow* WindowOf(const QWidget* widget) {
    QWindow* handle = widget->window()->windowHandle();
    EXPECT_NE(handle, nullptr) << "the widget's window is not shown";
    return handle;
}
inline void Click(const QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(WindowOf(widget), button, modifiers, PointInWindow(widget, at));
}
inline void Click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    Click(widget, widget->rect().center(), button);
}
inline void DoubleClick(const QWidget* widget, QPoint at) {
    QTest::mouseDClick(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void DoubleClick(const QWidget* widget) { DoubleClick(widget, widget->rect().center()); }
inline void Press(const QWidget* widget, QPoint at) {
    QTest::mousePress(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void Release(const QWidget* widget, QPoint at) {
    QTest::mouseRelease(WindowOf(widget), Qt::LeftButton, {}, PointInWindow(widget, at));
}
inline void MoveTo(const QWidget* widget, QPoint at) { QTest::mouseMove(WindowOf(widget), PointInWindow(widget, at)); }
// Keys go to the window, which hands them to its focus widget; `widget` gets the focus first, as
// a click or Tab would give it.
inline void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    if (widget->window()->focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(WindowOf(widget), key, modifiers);
}
inline void Type(QWidget* widget, const QString& text) {
    if (widget->window()->focusWidget() != widget) widget->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) QTest::keyClick(WindowOf(widget), c.toLatin1());
}
// A key for the window as a whole (shortcuts, menus): whatever has the focus there.
inline void WindowKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(WindowOf(&window), key, modifiers);
}

// Chooses an item of a combo box with the mouse: a click on its arrow opens the list, a click on
// the item chooses it.
inline void ChooseItem(QComboBox* combo, int index) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    Click(combo, arrow.isValid() ? arrow.center() : combo->rect().center());
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000)) << "the list did not open";
    const QModelIndex item = view->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    Click(view->viewport(), view->visualRect(item).center());
    EXPECT_FALSE(view->isVisible());
}

// The row of a list that shows `text`, or -1.
inline int RowOf(const QListWidget* list, const QString& text) {
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->text() == text) return r;
    return -1;
}
// Clicks a list's row `x` pixels from its left edge (scrolled into view first).
inline void ClickRow(QListWidget* list, int row, int x) {
    list->scrollToItem(list->item(row));
    Click(list->viewport(), QPoint(x, list->visualItemRect(list->item(row)).center().y()));
}

}  // namespace uitest
