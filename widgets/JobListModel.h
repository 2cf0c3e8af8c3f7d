// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Qt model over app's job list: five columns, a check box in the first, row tints from the
// theme. It follows the list through IJobListObserver, so whatever changes the rows (Add, the
// batch's progress, the check commands) shows at once.
//
// Threads: the GUI thread.
#include <QAbstractTableModel>

#include "app/JobList.h"

class JobListModel : public QAbstractTableModel, private IJobListObserver {
    Q_OBJECT
public:
    explicit JobListModel(TJobList& jobs, QObject* parent = nullptr);
    ~JobListModel() override;

    TJobList& Jobs() { return jobs_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Repaints every row (after a theme change).
    void RefreshTints();

Q_SIGNALS:
    // The list's selected row changed (-1: none).
    void selectedRowChanged(int row);

private:
    void RowsAboutToBeAdded(int first, int last) override { beginInsertRows({}, first, last); }
    void RowsAdded() override { endInsertRows(); }
    void RowsAboutToBeRemoved(int first, int last) override { beginRemoveRows({}, first, last); }
    void RowsRemoved() override { endRemoveRows(); }
    void RowChanged(int row) override;
    void SelectionChanged(int row) override { Q_EMIT selectedRowChanged(row); }

    TJobList& jobs_;
};
