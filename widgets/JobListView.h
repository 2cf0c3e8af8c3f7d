// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The job list's view: report view with check boxes, whole-row selection, read-only, no sorting;
// the selected row on the theme's selection colour with a one-pixel frame; long texts cut with an
// ellipsis. Keeps its selection and the job list's in step, and takes dropped files and folders.
//
// Threads: the GUI thread.
#include <QStringList>
#include <QTreeView>

class JobListModel;

class JobListView : public QTreeView {
    Q_OBJECT
public:
    explicit JobListView(JobListModel& model, QWidget* parent = nullptr);

Q_SIGNALS:
    // Local files and folders dropped on the list.
    void pathsDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The columns' widths: the design's, widened for larger fonts and for the captions as shown.
    void SizeColumns();

    JobListModel& model_;
};
