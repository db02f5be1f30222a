// SPDX-License-Identifier: MIT
// The tooltip of a row of the result list; see row_tooltip.h.
#include "ui/list/row_tooltip.h"

#include "ui/base/byte_names.h"
#include "ui/list/match_band_style.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextDocument>

namespace {

// A count of 0 or more fills each %n of the translated text and picks its plural form; the default
// of -1 leaves the text as it is.
QString Tr(const char* text, int count = -1) {
    return QCoreApplication::translate("RowToolTip", text, nullptr, count);
}

} // namespace

// One line per fact, in a fixed order, joined by line breaks at the end; the lines for an empty
// ROM folder, system or target are left out.
QString RowToolTip(const ListRow& row, const QString& romFolder, tallowick::MatchBand band,
                   double doubtfulBelow, const QString& target) {
    QStringList lines;
    lines << Tr("ROM Name: %1").arg(ShownName(row.result.romName));
    if (!romFolder.isEmpty()) {
        lines << Tr("ROM folder: %1").arg(romFolder);
    }
    if (!row.result.system.empty()) {
        lines << Tr("System: %1, media: %2")
                     .arg(ShownName(row.result.system), ShownName(row.result.media));
    }
    if (!row.HasMatch()) {
        lines << Tr("Closest Match: none");
    } else {
        lines << Tr("Closest Match: %1").arg(ShownName(row.result.closestMatch));
    }
    const QString newName = ShownName(row.result.newName);
    lines << (row.newNameOrigin == NewNameOrigin::Edited
                  ? Tr("New Name: %1 (edited by hand)").arg(newName)
                  : Tr("New Name: %1").arg(newName));
    if (!target.isEmpty()) {
        lines << Tr("Target: %1").arg(target);
    }
    // The Title band is checked before whether the row has a match, so its line takes the place of
    // the score and band; a row with no match in another band gets no score line at all.
    if (band == tallowick::MatchBand::Title) {
        // Its score is no band's: it tells only how alike the whole names are.
        lines << Tr("Matched by title; names alike %1").arg(ShortScoreString(row.result.score));
    } else if (row.HasMatch()) {
        lines << Tr("Score: %1, %2")
                     .arg(ScoreString(row.result.score), BandDescription(band, doubtfulBelow));
        if (row.matchOrigin == MatchOrigin::Proposed) {
            lines << Tr("Matched by %1").arg(MatchedByText(row));
        }
    }
    // Where the match stands: a match not chosen by hand at rank 3 among 5 candidates reads
    // "Candidate 3 of 5"; a match chosen by hand, or a rank of 0, tells instead how many
    // candidates there are, and nothing when there are none.
    const int count = static_cast<int>(row.result.candidates.size());
    if (row.matchOrigin == MatchOrigin::Chosen) {
        if (!row.HasMatch()) {
            lines << Tr("No match, chosen by hand");
        }
    } else if (row.MatchRank() > 0) {
        lines << Tr("Candidate %1 of %2").arg(row.MatchRank()).arg(count);
    }
    if (row.matchOrigin == MatchOrigin::Chosen || row.MatchRank() == 0) {
        if (count > 0) {
            lines << Tr("%n candidate(s) to choose from", count);
        }
    }
    // As plain text: a name such as "<b>.png" must not be taken for markup.
    return Qt::convertFromPlainText(lines.join(QLatin1Char('\n')), Qt::WhiteSpaceNormal);
}
