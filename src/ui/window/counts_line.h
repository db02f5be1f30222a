// SPDX-License-Identifier: MIT
// The line of the main window that counts the list's rows, or says which rows a filter shows.
// Its texts are functions of their own, apart from the label that shows them.
#pragma once

#include "ui/list/result_list_model.h"
#include "ui/list/rows_shown.h"

#include <QLabel>
#include <QString>
#include <QTimer>

class CSortListCtrl;

/// The counts of the list as one line: "1,163 rows · 914 matched · 37 doubtful · 249 without a
/// match · 3 New Names used twice"; the parts that count nothing are left out, except the rows.
QString CountsText(const ListCounts& counts);

/// What the main window's line says when a filter is on: "Showing 147 doubtful of 1,163 rows ·
/// Show All: Ctrl+1"; empty for all rows.
QString FilterText(RowsShown shown, int shownRows, int rows);

/// A line of the main window that shows the list's counts, or, while a filter is on, which rows
/// the list shows, in bold; cut short with "…" where it has not the room. Its tooltip holds the
/// whole line, the counts and the legend of the list's tints.
class CountsLine : public QLabel {
    Q_OBJECT

public:
    explicit CountsLine(QWidget* parent = nullptr);

    /// Shows the counts and the rows shown of `list` from now on, once the changes at hand are
    /// done, however many they are.
    void Follow(const CSortListCtrl& list);
    /// The filter now on.
    void SetRowsShown(RowsShown shown);
    /// The system and media type of a collection's rows that the list is narrowed to, as the
    /// line names them ("megadrive logo"); empty for all of them.
    void SetNarrowedTo(const QString& narrowedTo);
    /// The counts, however much of the line shows them.
    QString FullText() const { return m_countsText; }
    /// What the line says of the filter; empty for all rows.
    QString FilterLine() const { return m_filterText; }
    /// Says `note` before the counts for a few seconds, for what happened aside of the rows.
    void ShowNote(const QString& note);
    QString Note() const { return m_note; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshCounts();
    void ShowFitting();
    void ScheduleRefresh();

    QString m_countsText;
    QString m_filterText;
    QString m_note;
    QTimer* m_noteTimer;                   ///< a Qt child
    const CSortListCtrl* m_list = nullptr; ///< followed; not owned
    RowsShown m_shown = RowsShown::All;
    QString m_narrowedTo;
    bool m_refreshScheduled = false;
};
