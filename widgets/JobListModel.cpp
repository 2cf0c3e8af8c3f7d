// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/JobListModel.h"

#include <QBrush>
#include <iterator>

#include "app/TrackChoice.h"
#include "widgets/Themes.h"

// Registers the model as the job list's observer, so the list's Rows* calls wrap each insertion
// and removal in the begin/end calls that Qt views require. The destructor clears the observer so
// the list cannot call into a model that no longer exists.
JobListModel::JobListModel(TJobList& jobs, QObject* parent) : QAbstractTableModel(parent), jobs_(jobs) {
    jobs_.SetObserver(this);
}

JobListModel::~JobListModel() { jobs_.SetObserver(nullptr); }

// The table is flat: only the invisible root has rows, and every valid parent has none.
int JobListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : jobs_.Count(); }

int JobListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kJobColumns));
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= jobs_.Count()) return {};
    const TJobRow& row = jobs_.Row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole: {
            // The entries follow the column order, so index.column() picks the cell's text. The
            // five entries must stay in step with kJobColumns, which sets columnCount.
            const std::string* texts[] = {&row.Caption, &row.Length, &row.TrimmedLength, &row.DestinationName,
                                          &row.Progress};
            QString text = QString::fromStdString(*texts[index.column()]);
            // Why the last conversion failed, wherever the pointer rests on the row.
            if (role == Qt::ToolTipRole && !row.Failure.empty())
                text += (text.isEmpty() ? "" : "\n") + tr("Not converted: %1").arg(QString::fromStdString(row.Failure));
            // The sound and subtitle choice, on the source's cell.
            if (role == Qt::ToolTipRole && index.column() == 0)
                text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(TrackChoiceSummary(*row.Record));
            // The Destination File column keeps the provisional name: say which file was written.
            if (role == Qt::ToolTipRole && !row.Written.empty())
                text += (text.isEmpty() ? "" : "\n") + tr("Written to %1").arg(QString::fromStdString(row.Written));
            // Tooltip lines are joined with a newline only when text already exists, so no tooltip
            // starts with a blank line. Example: caption "a.mp4" with a failure "x" gives
            // "a.mp4\nNot converted: x" on the source's cell.
            return text;
        }
        case Qt::CheckStateRole:
            if (index.column() == 0) return row.Checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::BackgroundRole:
            // The tint depends only on the row index and the theme, always as unselected and
            // unfocused. JobListView's delegate paints the selected row itself.
            return QBrush(ColorOfBgr(JobRowBackground(index.row(), CurrentTheme(), false, false)));
        case Qt::ForegroundRole:
            return QBrush(Qt::black);
        default:
            return {};
    }
}

// Only the first column's check box can be written. Any value other than Qt::Checked unchecks the
// row.
bool JobListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= jobs_.Count())
        return false;
    jobs_.SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(kJobColumns)))
        return {};
    // The caption is translated on each call, so the header follows the current language.
    return tr(kJobColumns[section].caption);
}

Qt::ItemFlags JobListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

void JobListModel::RowChanged(int row) {
    // Covers every column of the row, since a change in the job list may touch any of its cells.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void JobListModel::RefreshTints() {
    // Emits one signal spanning all cells. It does nothing when the list is empty, where no valid
    // last index exists.
    if (jobs_.Count() > 0) Q_EMIT dataChanged(index(0, 0), index(jobs_.Count() - 1, columnCount() - 1));
}
