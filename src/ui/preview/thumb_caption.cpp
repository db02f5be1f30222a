// SPDX-License-Identifier: MIT
// What a thumbnail of the preview says; see thumb_caption.h.
#include "ui/preview/thumb_caption.h"

#include "ui/base/byte_names.h"
#include "ui/list/match_band_style.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace {

/// How many characters from the start of `name` fit in `width` pixels. Whole graphemes only: a
/// letter is never parted from its accents, nor a surrogate from its pair.
qsizetype FittingLength(const QString& name, const QFontMetrics& metrics, int width) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype fitting = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        if (metrics.horizontalAdvance(name.left(end)) > width) {
            break;
        }
        fitting = end;
    }
    return fitting;
}

/// What the second line of a name holds, the first holding its first `firstLength` characters.
QString RestOfName(const QString& name, qsizetype firstLength) {
    return name.mid(firstLength).trimmed();
}

/// Where the first line of a name too long for one ends: at the last space that the words before
/// it fit, where the rest then fits the second line whole or the first line is half full at
/// least; else after the last character that fits, rather than waste the first line on a short
/// word before a long one.
qsizetype FirstLineEnd(const QString& name, const QFontMetrics& metrics, int width) {
    const qsizetype fitting = FittingLength(name, metrics, width);
    // From `fitting` itself: a space just past what fits ends a word that fits whole.
    const qsizetype space = name.lastIndexOf(QLatin1Char(' '), fitting);
    if (space <= 0) {
        return fitting;
    }
    const bool restFits = metrics.horizontalAdvance(RestOfName(name, space)) <= width;
    const bool halfFull = metrics.horizontalAdvance(name.left(space)) * 2 >= width;
    return restFits || halfFull ? space : fitting;
}

/// A thumbnail's name in lines of `width` pixels: one where it fits; else two, the first as
/// much of its start as fits and the second the rest, cut short in its middle. Names of one
/// game differ mostly after their title, which a single line cut in the middle hides.
QStringList NameLines(const QString& name, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(name) <= width) {
        return {name};
    }
    const qsizetype end = FirstLineEnd(name, metrics, width);
    return {name.left(end), metrics.elidedText(RestOfName(name, end), Qt::ElideMiddle, width)};
}

} // namespace

QString ThumbToolTip(const QByteArray& fileName, std::size_t index, const QString& problem) {
    QString text = ShownName(BytesView(fileName)) + '\n';
    if (!problem.isEmpty()) {
        text += problem + '\n';
    }
    text += QCoreApplication::translate("PreviewWindow", "Press %1 to choose it.").arg(index + 1);
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString ThumbText(std::size_t index, float score, const QString& name, const QFontMetrics& metrics,
                  int width) {
    QStringList lines = NameLines(name, metrics, width);
    lines.resize(2);
    // A button takes '&' for the mark of its shortcut key; doubled, it shows as itself.
    return QStringLiteral("%1  %2\n%3")
        .arg(QString::number(index + 1), ShortScoreString(score),
             lines.join(QLatin1Char('\n')).replace(QLatin1Char('&'), QStringLiteral("&&")));
}
