// SPDX-License-Identifier: MIT
#include "ui/window/counts_line.h"

#include "ui/list/match_band_style.h"
#include "ui/list/row_changes.h"

#include <QLocale>
#include <QTimer>

namespace {

/// `count` in the user's digits, in the phrase for one or for several.
QString Counted(int count, const char* one, const char* several) {
    return CountsLine::tr(count == 1 ? one : several).arg(QLocale().toString(count));
}

} // namespace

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

CountsLine::CountsLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The line is cut to the room it has, so it never asks for more.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void CountsLine::SetCounts(const ListCounts& counts, double doubtfulBelow) {
    // An empty list has nothing to count yet.
    m_fullText = counts.rows > 0 ? CountsText(counts) : QString();
    setToolTip(
        QStringLiteral("<p>%1</p>%2").arg(m_fullText.toHtmlEscaped(), BandLegend(doubtfulBelow)));
    ShowFitting();
}

void CountsLine::Follow(const SortListModel& model) {
    m_model = &model;
    ConnectToRowChanges(model, this, &CountsLine::ScheduleUpdate);
    SetCounts(model.Counts(), model.DoubtfulBelow());
}

void CountsLine::ScheduleUpdate() {
    // A pass appends its rows one by one: counted once they are all there.
    if (!m_updateScheduled) {
        m_updateScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_updateScheduled = false;
            SetCounts(m_model->Counts(), m_model->DoubtfulBelow());
        });
    }
}

void CountsLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

void CountsLine::ShowFitting() {
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, width()));
}
