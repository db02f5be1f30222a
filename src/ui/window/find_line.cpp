// SPDX-License-Identifier: MIT
// The main window's find line; see find_line.h.
#include "ui/window/find_line.h"

#include "ui/base/byte_names.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace {

// A row holds the text when its ROM Name or its Closest Match, as ShownName renders them, contains
// it in any case: "mario" finds a row whose Closest Match is "Super Mario World".
bool HoldsText(const ListRow& row, const QString& text) {
    return ShownName(row.result.romName).contains(text, Qt::CaseInsensitive) ||
           ShownName(row.result.closestMatch).contains(text, Qt::CaseInsensitive);
}

} // namespace

// The action is a child of the window and added to it, so Ctrl+F works while this line is still
// hidden; the line itself starts hidden at the end of the constructor.
FindLine::FindLine(CSortListCtrl& list, QWidget* window)
    : QWidget(window), m_list(list), m_action(new QAction(tr("Find..."), window)),
      m_text(new QLineEdit(this)), m_status(new QLabel(this)) {
    m_action->setShortcut(QKeySequence::Find);
    window->addAction(m_action); // the key works wherever the focus is in the window
    connect(m_action, &QAction::triggered, this, &FindLine::OpenLine);

    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(tr("Find a ROM Name or Closest Match · Enter: next · Esc: close"));
    m_text->setClearButtonEnabled(true);
    m_text->installEventFilter(this);
    // Each edit searches from the current row on (step 0), so typing more letters stays on the
    // current row as long as it still holds the text.
    connect(m_text, &QLineEdit::textEdited, this, [this] { GoToRowHoldingText(0); });
    m_status->setObjectName(QStringLiteral("findStatus"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_status);
    hide();
}

void FindLine::OpenLine() {
    // Read before show(), so openChanged fires only when a hidden line opens; Ctrl+F on an open
    // line just selects its text again.
    const bool wasOpen = IsOpen();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    if (!wasOpen) {
        emit openChanged(true);
    }
}

void FindLine::CloseLine() {
    if (!IsOpen()) {
        return;
    }
    hide();
    // Focus goes back to the list, so the keys typed next reach the list rather than a hidden line
    // edit.
    m_list.setFocus(Qt::OtherFocusReason);
    emit openChanged(false);
}

bool FindLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_text || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    // Taken here: the line edit would hand Enter and Esc on to the window, whose default button
    // is "Go!" and whose Esc ends the program.
    const auto& key = static_cast<const QKeyEvent&>(*event);
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GoToRowHoldingText(key.modifiers() & Qt::ShiftModifier ? -1 : +1);
        return true;
    case Qt::Key_Escape:
        CloseLine();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

std::vector<int> FindLine::RowsHoldingText() const {
    const QString text = m_text->text();
    std::vector<int> rows;
    // Empty text finds no rows; ShowStatus then clears the status instead of saying "No row holds
    // it".
    if (text.isEmpty()) {
        return rows;
    }
    const ResultListModel& model = m_list.RowsModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        // Only rows the filter shows count. Rows are pushed in rising order, which the lower_bound
        // in GoToRowHoldingText needs.
        if (m_list.IsRowShown(row) && HoldsText(*model.Row(row), text)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void FindLine::GoToRowHoldingText(int step) {
    const std::vector<int> rows = RowsHoldingText();
    if (rows.empty()) {
        ShowStatus(-1, 0);
        return;
    }
    // The current row, against which the search starts.
    const int current = m_list.SelectionMark();
    // The first row holding the text at the current row or after it (before it, going back).
    auto found = step < 0 ? std::ranges::lower_bound(rows, current)
                          : std::ranges::lower_bound(rows, current + (step > 0 ? 1 : 0));
    // With rows {3, 8, 12} and current 8: step 0 finds 8, step +1 searches from 9 and finds 12,
    // and step -1 finds 8 and steps back to 3. From 3 going back the search is at begin and wraps
    // to 12; from 12 going forward it reaches end and wraps to 3.
    if (step < 0) {
        found = found == rows.begin() ? rows.end() - 1 : found - 1;
    } else if (found == rows.end()) {
        found = rows.begin();
    }
    m_list.GoToRow(*found);
    // The 0-based place among the rows found; ShowStatus adds one for the user.
    ShowStatus(static_cast<int>(found - rows.begin()), static_cast<int>(rows.size()));
}

void FindLine::ShowStatus(int current, int found) {
    // The default locale groups digits, so 1163 matches show as "1,163" where the locale does.
    const QLocale locale;
    if (m_text->text().isEmpty()) {
        m_status->clear();
    } else if (found == 0) {
        m_status->setText(tr("No row holds it"));
    } else {
        // Place 1 among 5 rows found shows as "2 of 5".
        m_status->setText(tr("%1 of %2").arg(locale.toString(current + 1), locale.toString(found)));
    }
}

QString FindLine::Status() const {
    return m_status->text();
}
