// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ParameterCombo.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/AppText.h"

namespace {

// Draws one item of the drop-down list: the focused one narrowed by 2 pixels, filled light blue
// and framed one pixel further out; the others on white; text single-line with an ellipsis.
class ParameterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect;
        const bool focused = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->fillRect(r, Qt::white);
        if (focused) {
            const QRect inner = r.adjusted(2, 2, -2, -2);
            painter->fillRect(inner, QColor(185, 204, 236));
            painter->setPen(QColor(122, 160, 218));
            painter->drawRect(inner.adjusted(-1, -1, 0, 0));
        }
        painter->setPen(Qt::black);
        const QRect textRect = r.adjusted(3, 0, -3, 0);
        const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), option.fontMetrics.height() + 6));
        return s;
    }
};

}  // namespace

ParameterCombo::ParameterCombo(const QString& objectName, bool editable, TKeyFilter filter, QWidget* parent)
    : QComboBox(parent), filter_(filter) {
    setObjectName(objectName);
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new ParameterItemDelegate(this));
    // Wide enough for the longest item, so nothing is cut at any font size.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setMinimumContentsLength(6);
    if (editable) {
        // No inline completion: a completed text would show one value while the key rules and
        // the stored value saw what was typed.
        setCompleter(nullptr);
        lineEdit()->installEventFilter(this);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!showing_) Q_EMIT textEdited();
        });
    }
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (!showing_) Q_EMIT itemChosen();
    });
}

namespace {

QString ShownItem(const std::string& item) {
    const QString translated = QCoreApplication::translate("ParameterItems", item.c_str());
    const QString text = QString::fromStdString(item);
    const qsizetype point = text.indexOf(u'.');
    if (translated != text || point < 0) return translated;
    bool number = false;
    const double value = text.toDouble(&number);  // the C locale: stored values use '.'
    return number ? QString::fromStdString(DecimalText(value, static_cast<int>(text.size() - point - 1))) : translated;
}

}  // namespace

void ParameterCombo::ShowBox(const TParameterBox& box) {
    showing_ = true;
    const QSignalBlocker block(this);
    QStringList items;
    // Fixed choices show in the user's language (the zoom modes and channel layouts have a
    // translation, decimal numbers take the language's decimal separator); a box that takes typed
    // values shows them as they are, since they are the values.
    for (const std::string& item : box.items)
        items << (isEditable() ? QString::fromStdString(item) : ShownItem(item));
    bool same = count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = itemText(i) == items[i];
    if (!same) {
        clear();
        addItems(items);
    }
    setCurrentIndex(box.itemIndex);
    if (isEditable()) setEditText(QString::fromStdString(box.text));
    setEnabled(box.enabled);
    QPalette p = palette();
    p.setColor(QPalette::Text, box.greyText ? QColor(128, 128, 128) : QColor(Qt::black));
    p.setColor(QPalette::ButtonText, box.greyText ? QColor(128, 128, 128) : QColor(Qt::black));
    setPalette(p);
    if (box.dropDownCount > 0) setMaxVisibleItems(std::min(box.dropDownCount, 20));
    showing_ = false;
}

void ParameterCombo::ReadBox(TParameterBox& box) const {
    box.text = currentText().toStdString();
    // A typed text selects the item it equals; anything else is no item.
    if (isEditable()) {
        box.itemIndex = box.IndexOf(box.text);
    } else {
        box.itemIndex = currentIndex();
        // The value, not its translation.
        if (box.itemIndex >= 0 && box.itemIndex < box.Count()) box.text = box.items[static_cast<size_t>(box.itemIndex)];
    }
}

bool ParameterCombo::KeyRefused(QKeyEvent* key) {
    if (!prompt_ || filter_ == kfNone) return false;
    const QString text = key->text();
    const bool navigation = key->key() != Qt::Key_Backspace &&
                            (text.isEmpty() || !text[0].isPrint() || (key->modifiers() & Qt::ControlModifier));
    if (navigation) return false;
    const char32_t ch = key->key() == Qt::Key_Backspace ? U'\b' : text.toUcs4().value(0);
    // A key replaces the selected text: the rule looks at what stays.
    QString staying = currentText();
    if (isEditable() && lineEdit()->hasSelectedText())
        staying.remove(lineEdit()->selectionStart(), lineEdit()->selectedText().size());
    const TKeyVerdict verdict =
        filter_ == kfNumeric ? NumericKeyVerdict(ch) : FrameSizeKeyVerdict(staying.toStdString(), ch);
    return !ApplyKeyVerdict(verdict, *prompt_);
}

bool ParameterCombo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && KeyRefused(static_cast<QKeyEvent*>(event))) return true;
    return QComboBox::eventFilter(watched, event);
}

void ParameterCombo::keyPressEvent(QKeyEvent* event) {
    if (isEditable() && KeyRefused(event)) return;
    QComboBox::keyPressEvent(event);
}

void ParameterCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The line edit holds the focus of an editable box: leaving either one counts.
    if (!view()->isVisible()) Q_EMIT focusLeft();
}
