// SPDX-License-Identifier: MIT
#pragma once

#include "ui/list/sort_list_model.h"

#include <QLabel>
#include <QString>

/// The counts of the list as one line: "1,163 rows · 914 matched · 37 doubtful · 249 without a
/// match · 3 New Names used twice"; the parts that count nothing are left out, except the rows.
QString CountsText(const ListCounts& counts);

/// A line of the main window that shows the list's counts, cut short with "…" where it has not
/// the room; its tooltip holds the whole line and the legend of the list's tints.
class CountsLine : public QLabel {
    Q_OBJECT

public:
    explicit CountsLine(QWidget* parent = nullptr);

    void SetCounts(const ListCounts& counts, double doubtfulBelow);
    /// Shows the counts of `model` from now on, once the changes at hand are done, however
    /// many they are.
    void Follow(const SortListModel& model);
    /// The whole line, however much of it is shown.
    QString FullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowFitting();
    void ScheduleUpdate();

    QString m_fullText;
    const SortListModel* m_model = nullptr; ///< followed; not owned
    bool m_updateScheduled = false;
};
