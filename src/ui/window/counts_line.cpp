// SPDX-License-Identifier: MIT
// The counts line and its texts; see counts_line.h.
#include "ui/window/counts_line.h"

#include "ui/list/match_band_style.h"
#include "ui/list/row_changes.h"
#include "ui/list/sort_list_ctrl.h"

#include <QLocale>
#include <QTimer>

namespace {

/// How long a note stays on the line.
constexpr int kNoteMilliseconds = 10'000;

/// `count` in the user's digits, in the phrase for one or for several.
QString Counted(int count, const char* one, const char* several) {
    // Picks the phrase by `count == 1`, so zero takes the plural: 0 gives "0 rows" and 1 gives "1
    // row". The digits follow the default locale.
    return CountsLine::tr(count == 1 ? one : several).arg(QLocale().toString(count));
}

} // namespace

// The row count always comes first; each other part is added only when it is above zero, and
// "matched" only when there are rows. For example, 3 rows with 2 matched and 1 unmatched give "3
// rows · 2 matched · 1 without a match".
QString CountsText(const ListCounts& counts) {
    QStringList parts{Counted(counts.rows, "%1 row", "%1 rows")};
    if (counts.rows > 0) {
        parts << Counted(counts.matched, "%1 matched", "%1 matched");
    }
    if (counts.doubtful > 0) {
        parts << Counted(counts.doubtful, "%1 doubtful", "%1 doubtful");
    }
    if (counts.unmatched > 0) {
        parts << Counted(counts.unmatched, "%1 without a match", "%1 without a match");
    }
    if (counts.newNamesUsedTwice > 0) {
        parts << Counted(counts.newNamesUsedTwice, "%1 New Name used twice",
                         "%1 New Names used twice");
    }
    if (counts.unusableNewNames > 0) {
        parts << Counted(counts.unusableNewNames, "%1 unusable New Name", "%1 unusable New Names");
    }
    if (counts.handMade > 0) {
        parts << Counted(counts.handMade, "%1 row chosen or edited by hand",
                         "%1 rows chosen or edited by hand");
    }
    return parts.join(QStringLiteral(" · "));
}

// The single-shot timer clears the note 10 seconds after ShowNote and redraws the line without it.
CountsLine::CountsLine(QWidget* parent) : QLabel(parent), m_noteTimer(new QTimer(this)) {
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(kNoteMilliseconds);
    connect(m_noteTimer, &QTimer::timeout, this, [this] {
        m_note.clear();
        ShowFitting();
    });
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The line is cut to the room it has, so it never asks for more.
    setMinimumWidth(0);
    // With an ignored horizontal policy the layout may shrink the label below its text, and
    // ShowFitting elides the text to whatever width is left.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Returns an empty string for All, which makes the callers fall back to the plain counts. For
// example, Doubtful with 2 of 10 rows shown gives "Showing 2 doubtful of 10 rows · Show All:
// Ctrl+1".
QString FilterText(RowsShown shown, int shownRows, int rows) {
    const QLocale locale;
    const QString counted = locale.toString(shownRows);
    QString showing;
    switch (shown) {
    case RowsShown::All:
        return {};
    case RowsShown::Doubtful:
        showing = CountsLine::tr("Showing %1 doubtful").arg(counted);
        break;
    case RowsShown::WithoutMatch:
        showing = CountsLine::tr("Showing %1 without a match").arg(counted);
        break;
    case RowsShown::NewNameUsedTwice:
        showing = CountsLine::tr("Showing %1 with a New Name used twice").arg(counted);
        break;
    case RowsShown::UnusableNewName:
        showing = CountsLine::tr("Showing %1 with an unusable New Name").arg(counted);
        break;
    }
    return CountsLine::tr("%1 of %2 rows · Show All: Ctrl+1").arg(showing, locale.toString(rows));
}

// Must be called before any refresh, because RefreshCounts and ScheduleRefresh dereference m_list.
// It listens to both the rows model and the list's own model, so that changes to the rows and
// changes to the filter each trigger a recount.
void CountsLine::Follow(const CSortListCtrl& list) {
    m_list = &list;
    ConnectToRowChanges(list.RowsModel(), this, &CountsLine::ScheduleRefresh);
    // The rows shown change apart from the rows themselves, with the filter.
    ConnectToRowChanges(*list.model(), this, &CountsLine::ScheduleRefresh);
    RefreshCounts();
}

void CountsLine::SetRowsShown(RowsShown shown) {
    m_shown = shown;
    RefreshCounts();
}

void CountsLine::SetNarrowedTo(const QString& narrowedTo) {
    m_narrowedTo = narrowedTo;
    RefreshCounts();
}

// The flag merges every change made before the event loop runs again into a single zero-delay
// refresh.
void CountsLine::ScheduleRefresh() {
    // A pass appends its rows one by one: counted once they are all there.
    if (!m_refreshScheduled) {
        m_refreshScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_refreshScheduled = false;
            RefreshCounts();
        });
    }
}

// A narrowed view either stands alone when no filter is set or is appended as "… · X only" to the
// filter text.
void CountsLine::RefreshCounts() {
    const ResultListModel& model = m_list->RowsModel();
    const ListCounts counts = model.Counts();
    // An empty list has nothing to count yet.
    m_countsText = counts.rows > 0 ? CountsText(counts) : QString();
    m_filterText = FilterText(m_shown, m_list->ShownRowCount(), counts.rows);
    if (!m_narrowedTo.isEmpty()) {
        const QLocale locale;
        m_filterText = m_filterText.isEmpty() ? tr("Showing %1 of %2 rows: %3 · Show All: Ctrl+1")
                                                    .arg(locale.toString(m_list->ShownRowCount()),
                                                         locale.toString(counts.rows), m_narrowedTo)
                                              : tr("%1 · %2 only").arg(m_filterText, m_narrowedTo);
    }
    // The line turns bold whenever it shows a filter rather than the plain counts.
    QFont font = this->font();
    font.setBold(!m_filterText.isEmpty());
    setFont(font);
    // The texts are escaped because the tooltip is rich text. The filter text goes above the
    // counts in bold, and the band legend comes last.
    QString tip = QStringLiteral("<p>%1</p>").arg(m_countsText.toHtmlEscaped());
    if (!m_filterText.isEmpty()) {
        tip.prepend(QStringLiteral("<p><b>%1</b></p>").arg(m_filterText.toHtmlEscaped()));
    }
    setToolTip(tip + BandLegend(model.DoubtfulBelow()));
    ShowFitting();
}

void CountsLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

// Restarting the timer means a newer note gets the full 10 seconds again.
void CountsLine::ShowNote(const QString& note) {
    m_note = note;
    m_noteTimer->start();
    ShowFitting();
}

// The filter text replaces the counts, and any note comes in front of them. The result is elided
// at the right to the current width, which is why resizeEvent calls this again.
void CountsLine::ShowFitting() {
    QString line = m_filterText.isEmpty() ? m_countsText : m_filterText;
    if (!m_note.isEmpty()) {
        line = line.isEmpty() ? m_note : m_note + QStringLiteral(" · ") + line;
    }
    setText(fontMetrics().elidedText(line, Qt::ElideRight, width()));
}
