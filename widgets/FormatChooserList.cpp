// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FormatChooserList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "app/FormatCatalogue.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"

namespace {

constexpr int kGlyphWidth = 20;  // a press left of this on a category row toggles it

// A small coloured tile with the category's initial: the category icon. The device categories
// spread over the colour circle; today's formats stand apart in slate.
void DrawCategoryIcon(QPainter* p, const QRect& r, int category, const QString& caption) {
    // The hue grows with the category number. For example, if kTodaysFormatsCategory were 12,
    // category 3 would get 3*360/12 = hue 90. The multiplication comes before the integer division
    // to keep the steps even.
    const QColor c = category == kTodaysFormatsCategory
                         ? QColor(62, 84, 112)
                         : QColor::fromHsv((category * 360 / kTodaysFormatsCategory) % 360, 150, 200);
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(c);
    p->setPen(c.darker(140));
    p->drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
    QFont f = p->font();
    // The font is two thirds of the tile height, at least 8 pixels; a 16-pixel tile gives 10.
    f.setPixelSize(std::max(8, r.height() * 2 / 3));
    f.setBold(true);
    p->setFont(f);
    p->setPen(Qt::white);
    // Only the caption's first letter is drawn, in upper case; an empty caption draws no letter.
    p->drawText(r, Qt::AlignCenter, caption.left(1).toUpper());
}

// Plus in a box when collapsed, minus when expanded.
void DrawGlyph(QPainter* p, const QRect& r, bool collapsed) {
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(QColor(90, 90, 90));
    p->setBrush(Qt::white);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    const QPoint c = r.center();
    // The arm is half the width less 3. An 11-pixel box gives 2, so each stroke is 5 pixels long.
    const int arm = r.width() / 2 - 3;
    p->drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    // The vertical stroke, drawn only when collapsed, turns the minus into a plus.
    if (collapsed) p->drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
}

class FormatRowDelegate : public QStyledItemDelegate {
public:
    // Parented to the list, so the list deletes it. The pointer is kept for reading Info and
    // RowHeight.
    FormatRowDelegate(FormatChooserList* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // save and restore keep this row's pen, brush, font and antialiasing from leaking into the
        // next row painted.
        p->save();
        const QRect r = option.rect;
        const TItemInfo info = list_->Info(index.row());
        // A selected row keeps a 2-pixel margin of the background around a blue inner box with a
        // darker outline.
        if (option.state & QStyle::State_Selected) {
            p->fillRect(r, QColor(246, 247, 248));
            const QRect inner = r.adjusted(2, 2, -2, -2);
            p->fillRect(inner, QColor(185, 204, 236));
            p->setPen(QColor(122, 160, 218));
            p->drawRect(inner.adjusted(-1, -1, 0, 0));
        } else {
            p->fillRect(r, QColor(246, 247, 248));
        }
        const QString text = index.data().toString();
        // The icon is 16 pixels, less when the row is short: a 20-pixel row keeps 16, an 18-pixel
        // row gives 14.
        const int icon = std::min(16, r.height() - 4);
        if (info.ItemIsCategory) {
            // The 11-pixel glyph starts at x 3, inside kGlyphWidth, so a press on it falls in the
            // toggle zone.
            DrawGlyph(p, QRect(r.left() + 3, r.top() + (r.height() - 11) / 2, 11, 11), info.ItemCollapsed);
            DrawCategoryIcon(p, QRect(r.left() + 22, r.top() + (r.height() - icon) / 2, icon, icon), info.ItemCode,
                             text);
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(Qt::black);
            // Category text starts 45 pixels in, past the glyph and the icon that begins at 22.
            const QRect textRect = r.adjusted(45, 0, -3, 0);
            p->drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
        } else {
            p->setFont(option.font);
            p->setPen(QColor(0, 0, 128));
            // Format rows have no glyph or icon and are indented 25 pixels.
            const QRect textRect = r.adjusted(25, 0, -3, 0);
            p->drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                        option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Every row takes RowHeight whatever its content, in line with the uniform item sizes set
        // on the list.
        s.setHeight(list_->RowHeight());
        return s;
    }

private:
    FormatChooserList* list_;
};

// The catalogue's texts are stored and matched in English and shown in the user's language.
QString CatalogueText(std::string_view english) {
    // Looked up under the context "FormatCatalogue"; when no translation is loaded, Qt returns the
    // English text.
    return QCoreApplication::translate("FormatCatalogue", std::string(english).c_str());
}

QString StoredName(int code) {
    const std::optional<TFormatEntry> entry = FindFormatByCode(code);
    // An unknown code gives an empty string.
    return entry ? QString::fromUtf8(entry->name.data(), static_cast<qsizetype>(entry->name.size())) : QString();
}

}  // namespace

QString FormatDisplayName(const std::string& storedName) {
    const std::optional<TFormatEntry> entry = FindFormatByName(storedName);
    // A stored name missing from the catalogue is shown as it is, untranslated.
    return entry ? CatalogueText(entry->name) : QString::fromStdString(storedName);
}

FormatChooserList::FormatChooserList(QWidget* parent) : QListWidget(parent) {
    setObjectName("lst1");
    setAccessibleName(tr("Output formats"));
    setItemDelegate(new FormatRowDelegate(this));
    // Tracking delivers moves with no button held, so mouseMoveEvent can make the current row
    // follow the pointer.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(246, 247, 248));
    setPalette(p);
    // Starts hidden; it appears only when a caller shows it.
    hide();
}

// At least 20 pixels. A 13-pixel font gives 19, raised to 20; an 18-pixel font gives 24.
int FormatChooserList::RowHeight() const { return std::max(20, fontMetrics().height() + 6); }

QListWidgetItem* FormatChooserList::MakeRow(const QString& text, const TItemInfo& info) const {
    auto* item = new QListWidgetItem(text);
    // The row's TItemInfo rides in Qt::UserRole; Info reads it back.
    item->setData(Qt::UserRole, QVariant::fromValue(info));
    return item;
}

TItemInfo FormatChooserList::Info(int row) const {
    const QListWidgetItem* it = item(row);
    // A row outside the list gives a default TItemInfo, so checks on it treat the row as neither a
    // category nor a format.
    return it ? it->data(Qt::UserRole).value<TItemInfo>() : TItemInfo{};
}

void FormatChooserList::Build(const TIniStore& settings) {
    // Hidden before clear, so the popup never shows while half built.
    hide();
    clear();
    for (const TFormatCategory& category : FormatCategories()) {
        TItemInfo info;
        info.ItemIsCategory = true;
        info.ItemCode = category.index;
        // Each category's state is read under its index as key, and it starts collapsed when the
        // key is missing.
        info.ItemCollapsed = settings.ReadBool(kLstFormatSection, std::to_string(category.index), true);
        if (category.index <= 2) info.ItemCaption = QString::fromUtf8(category.caption.data(), category.caption.size());
        addItem(MakeRow(CatalogueText(category.caption), info));
        // A collapsed category adds no format rows; ToggleCategory inserts them when it is opened.
        if (info.ItemCollapsed) continue;
        for (size_t pos = 0; pos < category.formats.size(); ++pos) {
            // Empty catalogue slots are skipped, but pos still counts them, so each format's code
            // keeps its catalogue position.
            if (category.formats[pos].empty()) continue;
            TItemInfo f;
            f.ItemIsFormat = true;
            f.ItemCode = FormatCode(category.index, static_cast<int>(pos));
            addItem(MakeRow(CatalogueText(category.formats[pos]), f));
        }
    }
}

void FormatChooserList::SaveCollapseStates(TIniStore& settings) const {
    // Only category rows are written, one key per index, which Build reads back on the next open.
    for (int row = 0; row < count(); ++row) {
        const TItemInfo info = Info(row);
        if (info.ItemIsCategory)
            settings.WriteString(kLstFormatSection, std::to_string(info.ItemCode), info.ItemCollapsed ? "1" : "0");
    }
}

void FormatChooserList::ToggleCategory(int row) {
    TItemInfo info = Info(row);
    if (!info.ItemIsCategory) return;
    if (info.ItemCollapsed) {
        // Takes ItemCode as the category's position in FormatCategories(), the same number Build
        // stored as category.index.
        const TFormatCategory& category = FormatCategories()[static_cast<size_t>(info.ItemCode)];
        // Formats go in directly below the category row, in catalogue order.
        int at = row + 1;
        for (size_t pos = 0; pos < category.formats.size(); ++pos) {
            if (category.formats[pos].empty()) continue;
            TItemInfo f;
            f.ItemIsFormat = true;
            f.ItemCaption = "Apple iPod";
            f.ItemCode = FormatCode(info.ItemCode, static_cast<int>(pos));
            insertItem(at++, MakeRow(CatalogueText(category.formats[pos]), f));
        }
    } else {
        while (row + 1 < count() && Info(row + 1).ItemIsFormat) delete takeItem(row + 1);
    }
    // Info returns a copy, so the flipped state counts only once it is written back to the item.
    info.ItemCollapsed = !info.ItemCollapsed;
    item(row)->setData(Qt::UserRole, QVariant::fromValue(info));
}

void FormatChooserList::SelectByName(const QString& name) {
    // Matching ignores case and surrounding spaces. It accepts either the shown, possibly
    // translated, text or the stored English name, so a stored name is found in any language.
    const QString wanted = name.trimmed();
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0 ||
            (Info(row).ItemIsFormat && StoredName(Info(row).ItemCode).compare(wanted, Qt::CaseInsensitive) == 0)) {
            // The first match wins. A format under a collapsed category has no row, so it is not
            // found.
            setCurrentRow(row);
            scrollToItem(item(row));
            return;
        }
    }
    // With no match, nothing is current or selected.
    setCurrentRow(-1);
    clearSelection();
}

int FormatChooserList::PopupHeight(int limit) const {
    // Adds one row's height to the rows'. For example, 10 rows of 20 give 220, cut to limit when
    // that is smaller.
    const int rows = count() * RowHeight() + RowHeight();
    return std::min(rows, limit);
}

void FormatChooserList::Choose(int row) {
    const TItemInfo info = Info(row);
    // Presses on category rows and on missing rows emit nothing.
    if (!info.ItemIsFormat) return;
    // Sends the code with the stored English name, not the shown text.
    Q_EMIT formatChosen(info.ItemCode, StoredName(info.ItemCode));
}

void FormatChooserList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press below the last row is ignored, and the base class never sees it.
    if (!index.isValid()) return;
    const TItemInfo info = Info(index.row());
    // The row becomes current first, so a pressed category is highlighted as well as toggled.
    setCurrentRow(index.row());
    if (info.ItemIsCategory && event->position().x() < kGlyphWidth) {
        ToggleCategory(index.row());
    } else if (info.ItemIsFormat) {
        Choose(index.row());
    }
}

void FormatChooserList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // The press before the double click already toggled a row near the glyph.
    if (Info(index.row()).ItemIsCategory && event->position().x() >= kGlyphWidth) ToggleCategory(index.row());
}

void FormatChooserList::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a change of row sets it, so moving within one row does not reset the current row over
    // and over.
    if (index.isValid() && index.row() != currentRow()) setCurrentRow(index.row());
}

void FormatChooserList::keyPressEvent(QKeyEvent* event) {
    // Keyboard use: Enter chooses a format or toggles a category, Escape closes, arrows move.
    const int row = currentRow();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // When nothing is current, currentRow is -1 and these keys do nothing.
            if (row >= 0) {
                if (Info(row).ItemIsCategory) ToggleCategory(row);
                else Choose(row);
            }
            return;
        case Qt::Key_Escape:
            hide();
            return;
        case Qt::Key_Right:
        case Qt::Key_Left:
            // Right toggles only a collapsed category, to open it; Left only an expanded one, to
            // close it. Other cases do nothing.
            if (row >= 0 && Info(row).ItemIsCategory && Info(row).ItemCollapsed == (event->key() == Qt::Key_Right))
                ToggleCategory(row);
            return;
        default:
            // Up, Down, Page and the other keys keep the list's usual handling.
            QListWidget::keyPressEvent(event);
    }
}

bool FormatChooserList::FilterFieldEvent(QObject* watched, QEvent* event, const QWidget* field,
                                         const QWidget* button, const std::function<void()>& show) {
    const QEvent::Type type = event->type();
    // A double-click counts as a press, so a fast second click on the field is handled like the
    // first.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool left = press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // A press reaches the top-level window first and only then the widget under the pointer: only
    // the widget says where it landed, so presses seen on a window are left alone.
    auto* w = qobject_cast<QWidget*>(watched);
    // While the list is visible, a left press on any widget other than the list, its children, the
    // button or the field closes it.
    if (type == QEvent::MouseButtonPress && left && isVisible() && w) {
        const bool inside = w == this || isAncestorOf(w) || w == button || w == field;
        if (!inside) hide();
    }
    // Events on other objects go on unchanged.
    if (watched != field) return false;
    if (press) {
        if (left) show();
        // Every press on the field is consumed, so the field's own press handling never runs; only
        // a left press opens the list.
        return true;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space, Return, Enter, Down and F4 open the list; any other key reaches the field.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down ||
            key == Qt::Key_F4) {
            show();
            return true;
        }
    }
    return false;
}

QLineEdit* MakeFormatField(QObject* eventFilter) {
    auto* field = new QLineEdit;
    field->setObjectName("edt1");
    field->setReadOnly(true);
    // The arrow cursor replaces the text beam over a field that cannot be edited.
    field->setCursor(Qt::ArrowCursor);
    // Only a left press acts on the field: no editing menu for a text nobody edits.
    field->setContextMenuPolicy(Qt::NoContextMenu);
    // The same object is later given to FilterFieldEvent, which acts only on events from this
    // field.
    field->installEventFilter(eventFilter);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, QColor(246, 247, 248));
    p.setColor(QPalette::Text, Qt::black);
    field->setPalette(p);
    // Returned without a parent, so it belongs to whatever layout or widget the caller puts it in.
    return field;
}

QToolButton* MakeFormatButton(Qt::ArrowType arrow) {
    auto* button = new QToolButton;
    button->setObjectName("imgbtn1");
    button->setArrowType(arrow);
    // The same translated text serves as the tooltip and the accessible name.
    const QString hint = QCoreApplication::translate("FormatChooserList", "Choose the output format");
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}
