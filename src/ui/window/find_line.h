// SPDX-License-Identifier: MIT
// The main window's find line: Ctrl+F finds rows by a part of their names, in the place of the
// counts line, without the list's own type-to-find, whose keys the review keys shared.
#pragma once

#include <vector>

#include <QWidget>

class CSortListCtrl;
class QAction;
class QLabel;
class QLineEdit;

/// A line that finds rows of the list whose ROM Name or Closest Match holds the text typed, as
/// it is typed, case aside: the first such row shown from the current one on becomes current
/// and selected. Enter goes to the next such row and Shift+Enter to the one before, round the
/// list; Esc closes the line and nothing else (it never ends the program, never runs "Go!").
/// It says how many rows hold the text and which of them is current.
class FindLine : public QWidget {
    Q_OBJECT

public:
    FindLine(CSortListCtrl& list, QWidget* window);

    /// "Find..." (Ctrl+F): opens the line, or selects its text when it is open.
    QAction& FindAction() const { return *m_action; }
    bool IsOpen() const { return !isHidden(); }
    void OpenLine();
    void CloseLine();

    QLineEdit& TextLine() const { return *m_text; }
    /// "2 of 5", "No row holds it", or empty before any text.
    QString Status() const;

signals:
    /// The line opened or closed.
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Goes to the row that holds the text: from the current row on (`step` 0), after it (+1) or
    /// before it (-1), round the list.
    void GoToRowHoldingText(int step);
    /// The rows shown that hold the text, in the list's order.
    std::vector<int> RowsHoldingText() const;
    void ShowStatus(int current, int found);

    CSortListCtrl& m_list;
    // Qt children.
    QAction* m_action;
    QLineEdit* m_text;
    QLabel* m_status;
};
