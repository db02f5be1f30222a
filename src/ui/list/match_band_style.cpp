// SPDX-License-Identifier: MIT
// The tints, legend and score texts of the match bands; see match_band_style.h.
#include "ui/list/match_band_style.h"

#include "rows/score_text.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

using tallowick::MatchBand;

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("MatchBand", text);
}

QString ThresholdText(double score) {
    return QString::number(score, 'g', 7);
}

// Rich text draws colours opaque: the tint as it shows over the palette's base colour.
QColor OpaqueTint(MatchBand band) {
    const QColor tint = BandTint(band);
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    const auto blend = [&](int over, int under) {
        return (over * tint.alpha() + under * (255 - tint.alpha())) / 255;
    };
    return {blend(tint.red(), base.red()), blend(tint.green(), base.green()),
            blend(tint.blue(), base.blue())};
}

} // namespace

QColor BandTint(MatchBand band) {
    switch (band) {
    case MatchBand::Identical:
        return {0x2e, 0xa0, 0x43, 96};
    case MatchBand::Strong:
        return {0x8c, 0xc8, 0x3c, 80};
    case MatchBand::Fair:
        return {0xf0, 0xc0, 0x10, 104};
    case MatchBand::Doubtful:
        return {0xe8, 0x4c, 0x22, 128};
    case MatchBand::Chosen:
        return {0x3c, 0x78, 0xd8, 88};
    case MatchBand::Title:
        return {0x9a, 0x5c, 0xd0, 80};
    case MatchBand::None:
        break;
    }
    return {0x80, 0x80, 0x80, 72};
}

QIcon BandSwatch(MatchBand band) {
    QPixmap swatch(12, 12);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), OpaqueTint(band));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

QString BandDescription(MatchBand band, double doubtfulBelow) {
    const QString strong = ThresholdText(tallowick::kStrongScore);
    const QString doubtful = ThresholdText(doubtfulBelow);
    switch (band) {
    case MatchBand::Identical:
        return Tr("identical name");
    case MatchBand::Strong:
        // A threshold above the strong score leaves the scores below it doubtful.
        return Tr("score of %1 or more")
            .arg(ThresholdText(std::max(tallowick::kStrongScore, doubtfulBelow)));
    case MatchBand::Fair:
        return doubtfulBelow < tallowick::kStrongScore
                   ? Tr("score from %1 to below %2").arg(doubtful, strong)
                   : Tr("score below %1").arg(strong);
    case MatchBand::Doubtful:
        return Tr("doubtful: score below %1").arg(doubtful);
    case MatchBand::Chosen:
        return Tr("chosen by hand");
    case MatchBand::Title:
        return Tr("matched by title, never doubtful");
    case MatchBand::None:
        break;
    }
    return Tr("no match");
}

QString ScoreString(float score) {
    return QString::fromStdString(tallowick::ScoreText(score));
}

QString ShortScoreString(float score) {
    const QLocale locale;
    QString text = locale.toString(static_cast<double>(score), 'f', 3);
    // "2.000" reads as "2", "1.500" as "1.5".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(locale.decimalPoint())) {
        text.chop(locale.decimalPoint().size());
    }
    return text;
}

QString BandLegend(double doubtfulBelow) {
    QString rows;
    for (const MatchBand band :
         {MatchBand::Identical, MatchBand::Strong, MatchBand::Fair, MatchBand::Doubtful,
          MatchBand::Title, MatchBand::Chosen, MatchBand::None}) {
        if (band == MatchBand::Fair && doubtfulBelow >= tallowick::kStrongScore) {
            continue; // every score below the strong ones is doubtful then
        }
        rows +=
            QStringLiteral("<tr><td style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</td>"
                           "<td>&nbsp;%2</td></tr>")
                .arg(OpaqueTint(band).name(), BandDescription(band, doubtfulBelow).toHtmlEscaped());
    }
    return QStringLiteral("<b>%1</b><table>%2</table>")
        .arg(Tr("The Closest Match is tinted by its score:").toHtmlEscaped(), rows);
}
