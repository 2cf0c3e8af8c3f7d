// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/JobListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <iterator>

#include "widgets/JobListModel.h"
#include "widgets/Themes.h"

namespace {

// The selected row: filled with the selection colour (stronger with the focus) inside a frame.
class JobRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (opt.state & QStyle::State_Selected) {
            const bool focused = opt.widget && opt.widget->hasFocus();
            const bool selected = true;
            painter->fillRect(opt.rect, ColorOfBgr(JobRowBackground(index.row(), CurrentTheme(), selected, focused)));
            painter->save();
            painter->setPen(ColorOfBgr(JobRowSelectionFrame(focused)));
            painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
            painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
            if (index.column() == 0) painter->drawLine(opt.rect.topLeft(), opt.rect.bottomLeft());
            if (index.column() == index.model()->columnCount() - 1)
                painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
            painter->restore();
            // Drawn straight by the style: the delegate's own paint would fill the row's tint again.
            opt.state &= ~QStyle::State_Selected;
            opt.backgroundBrush = Qt::NoBrush;
            opt.palette.setColor(QPalette::Text, Qt::black);
        }
        const QWidget* widget = opt.widget;
        (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
};

}  // namespace

JobListView::JobListView(JobListModel& model, QWidget* parent) : QTreeView(parent), model_(model) {
    setObjectName("lvFiles");
    setModel(&model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setTextElideMode(Qt::ElideMiddle);  // the file name at the end stays readable
    setAllColumnsShowFocus(true);
    setItemDelegate(new JobRowDelegate(this));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    // Spare width goes to the file names, not to the percentages.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    SizeColumns();

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_.Jobs().Select(current.isValid() ? current.row() : -1); });
    connect(&model_, &JobListModel::selectedRowChanged, this, [this](int row) {
        const QModelIndex current = selectionModel()->currentIndex();
        if (row < 0) {
            selectionModel()->clearSelection();
            return;
        }
        if (current.isValid() && current.row() == row && selectionModel()->isRowSelected(row, {})) return;
        selectionModel()->setCurrentIndex(model_.index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void JobListView::SizeColumns() {
    for (int c = 0; c < static_cast<int>(std::size(kJobColumns)); ++c) {
        // Widths are for 96 dpi; larger fonts widen them in proportion.
        const int scaled = kJobColumns[c].width * fontMetrics().height() / 13;
        // Room for the caption as the header draws it (a translation may be longer than the design's).
        setColumnWidth(c, std::max({kJobColumns[c].width, scaled, header()->sectionSizeHint(c)}));
    }
}

void JobListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    // A theme or font chosen later draws the captions at another size.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) SizeColumns();
}

void JobListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void JobListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void JobListView::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    Q_EMIT pathsDropped(paths);
}
