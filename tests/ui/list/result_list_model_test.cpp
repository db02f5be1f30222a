// SPDX-License-Identifier: MIT
#include "layouts/systems.h"
#include "ui/list/match_band_style.h"
#include "ui/list/result_list_model.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using tallowick::MatchBand;
using tallowick::MatchKind;
using tallowick::ResultRow;

// Tests a list model that holds one row per ROM file, with its closest match, New Name, score and,
// when asked for, a copy target. Each test builds a ResultModel wrapper, which also attaches Qt's
// model tester so that every insertion, removal and data change is checked against the item-model
// rules as it happens. The tests cover how rows are shown (tints, tooltips, fonts, score and
// target text), which dataChanged ranges are emitted, and whether the running counts stay equal to
// a full recount through edits, reorders, removals, put-backs, swaps and re-proposals. The
// metatype declarations let QTest data columns carry the project's enums and row struct.
Q_DECLARE_METATYPE(MatchBand)
Q_DECLARE_METATYPE(tallowick::MatchKind)
Q_DECLARE_METATYPE(tallowick::Layout)
Q_DECLARE_METATYPE(tallowick::ResultRow)

namespace {

/// The three result columns and a score column, checked throughout by the model tester.
class ResultModel {
public:
    // Appends three text columns and then the score column, so the score column is index 3; the
    // tests read it by that literal number.
    ResultModel() {
        for (const char* heading : {"ROM Name", "Closest Match", "New Name"}) {
            model.AppendColumn(QString::fromLatin1(heading));
        }
        model.AppendScoreColumn(QStringLiteral("Score"));
    }
    // Wraps the result in a list row whose other fields keep their defaults, so an appended row
    // starts neither chosen nor edited.
    int Append(const ResultRow& row) { return model.AppendRow({.result = row}); }
    QByteArray Text(int row, int column) const {
        // Turns the model's std::string into a QByteArray so that QCOMPARE can check it against
        // plain string literals.
        return QByteArray::fromStdString(*model.Text(row, column));
    }
    QVariant Data(int row, int column, int role) const {
        return model.data(model.index(row, column), role);
    }

    ResultListModel model;
    // Declared after the model, so it is built once the model exists and destroyed before it. The
    // QtTest mode turns any broken model rule into a failure of the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

/// The counts of the model's rows, each row looked at once.
ListCounts Recount(const ResultListModel& model) {
    // Only the fields filled here are meaningful; rows and unmatched stay at their defaults, so
    // callers compare unmatched against the model's own rows minus matched instead.
    ListCounts counts;
    QHash<QByteArray, int> uses;
    for (int row = 0; row < model.rowCount(); ++row) {
        const ListRow& record = *model.Row(row);
        const MatchBand band = model.Band(record);
        counts.matched += tallowick::IsMatched(band) ? 1 : 0;
        counts.doubtful += band == MatchBand::Doubtful ? 1 : 0;
        counts.unusableNewNames += IsNewNameUnusable(record) ? 1 : 0;
        // A row that has both a chosen match and an edited New Name still counts once.
        counts.handMade += record.matchOrigin == MatchOrigin::Chosen ||
                                   record.newNameOrigin == NewNameOrigin::Edited
                               ? 1
                               : 0;
        // Only rows that would copy something take part in the duplicate check; two unmatched rows
        // sharing an empty New Name, for example, do not clash.
        if (record.HasMatch() && !IsNewNameUnusable(record)) {
            ++uses[QByteArray::fromStdString(record.result.newName)];
        }
    }
    // Each name used more than once adds one name plus every row using it. For example, Game.png
    // on three rows and A.png on one give newNamesUsedTwice 1 and rowsWithNewNameUsedTwice 3.
    for (const int count : std::as_const(uses)) {
        counts.newNamesUsedTwice += count > 1 ? 1 : 0;
        counts.rowsWithNewNameUsedTwice += count > 1 ? count : 0;
    }
    return counts;
}

} // namespace

// QTest runs each private slot as a test function; a slot ending in _data supplies the rows its
// namesake is run once per.
class ResultListModelTest : public QObject {
    Q_OBJECT

private slots:
    // The band thresholds follow from the expected texts: 1.7 or more is Strong, 1.5 up to below
    // 1.7 is Fair, and below 1.5 is Doubtful. The banded scores are exact binary fractions (1.75,
    // 1.5, 1.375), so their score text is predictable.
    void tintsAndTellsEachBand_data() {
        QTest::addColumn<float>("score");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<MatchBand>("band");
        QTest::addColumn<QString>("scoreLine");
        QTest::addColumn<MatchKind>("matchedBy");

        QTest::newRow("identical") << 2.0F << true << MatchBand::Identical
                                   << "Score: 2, identical name" << MatchKind::Exact;
        QTest::newRow("strong") << 1.75F << true << MatchBand::Strong
                                << "Score: 1.75, score of 1.7 or more" << MatchKind::Fuzzy;
        QTest::newRow("fair") << 1.5F << true << MatchBand::Fair
                              << "Score: 1.5, score from 1.5 to below 1.7" << MatchKind::Fuzzy;
        QTest::newRow("doubtful") << 1.375F << true << MatchBand::Doubtful
                                  << "Score: 1.375, doubtful: score below 1.5" << MatchKind::Fuzzy;
        // Its score tells only how alike the whole names are: no band's, whatever it is.
        QTest::newRow("by title") << 1.085F << true << MatchBand::Title
                                  << "Matched by title; names alike 1.085" << MatchKind::Title;
        // The score line is left empty because the unmatched branch checks only that "Score:" is
        // absent.
        QTest::newRow("no match") << 0.0F << false << MatchBand::None << "" << MatchKind::None;
    }

    // Only the Closest Match cell is tinted; the tooltip of every cell tells the whole row.
    void tintsAndTellsEachBand() {
        QFETCH(float, score);
        QFETCH(bool, matched);
        QFETCH(MatchBand, band);
        QFETCH(QString, scoreLine);
        QFETCH(MatchKind, matchedBy);
        ResultModel list;
        // An unmatched row has both an empty Closest Match and an empty New Name.
        const std::string match = matched ? "A Long Game Name (Europe).png" : "";
        const std::string newName = matched ? "A Long Game Name (USA).png" : "";
        // The match is placed second among the candidates, so the tooltip is expected to say
        // "Candidate 2 of 2", which gives the match's position in the list.
        list.Append({"A Long Game Name (USA).zip",
                     match,
                     newName,
                     score,
                     {{"Other.png", 2.0F}, {"A Long Game Name (Europe).png", score}},
                     matchedBy});

        // The tint is compared for every band, the no-match band included, against BandTint's
        // colour.
        QCOMPARE(list.Data(0, kColumnClosestMatch, Qt::BackgroundRole).value<QBrush>().color(),
                 BandTint(band));
        QVERIFY(!list.Data(0, kColumnRomName, Qt::BackgroundRole).isValid());
        // BandRole gives the band as its enum's integer, and it is read here from column 0.
        QCOMPARE(list.Data(0, 0, ResultListModel::BandRole).toInt(), static_cast<int>(band));
        const QString tip = list.Data(0, kColumnNewName, Qt::ToolTipRole).toString();
        QCOMPARE(tip, list.Data(0, kColumnRomName, Qt::ToolTipRole).toString());
        QVERIFY2(tip.contains("ROM Name: A Long Game Name (USA).zip"), qPrintable(tip));
        if (matched) {
            QVERIFY2(tip.contains("Closest Match: A Long Game Name (Europe).png"), qPrintable(tip));
            QVERIFY2(tip.contains(scoreLine), qPrintable(tip));
            // Only title matches leave out the "Score:" line, since their score measures
            // whole-name likeness rather than a band.
            QVERIFY2(tip.contains("Score:") == (band != MatchBand::Title), qPrintable(tip));
            QVERIFY2(tip.contains("Candidate 2 of 2"), qPrintable(tip));
            // Column 3 is the score column, and it must read exactly as ScoreString formats this
            // score.
            QCOMPARE(list.Data(0, 3, Qt::DisplayRole).toString(), ScoreString(score));
        } else {
            QVERIFY2(tip.contains("Closest Match: none"), qPrintable(tip));
            QVERIFY2(!tip.contains("Score:"), qPrintable(tip));
            QCOMPARE(list.Data(0, 3, Qt::DisplayRole).toString(), QString());
        }
    }

    // The Score column shows three decimals at most; the tooltip the score in full.
    void scoresAreShortInTheColumnAndWholeInTheTooltip() {
        ResultModel list;
        // 33/26 is 1.2692307..., so the column shows it rounded to three decimals, while 2.0 shows
        // as "2" with no trailing zeros.
        list.Append({"Game.zip", "Gamer.png", "Game.png", 33.0F / 26});
        list.Append({"Other.zip", "Other.png", "Other.png", 2.0F});
        QCOMPARE(list.Data(0, 3, Qt::DisplayRole).toString(), "1.269");
        QCOMPARE(list.Data(1, 3, Qt::DisplayRole).toString(), "2");
        const QString tip = list.Data(0, 0, Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains("Score: 1.2692307"), qPrintable(tip));
    }

    // A New Name typed by hand stands out, in italics; nothing else does.
    void aNewNameEditedByHandIsInItalics() {
        ResultModel list;
        list.Append({"Game.zip", "Game.png", "Game.png", 2.0F});
        // value<QFont>() on an unset font role yields a default font, which is not italic, so
        // cells without a font role count as plain.
        const auto italic = [&](int column) {
            return list.Data(0, column, Qt::FontRole).value<QFont>().italic();
        };
        QVERIFY(!italic(kColumnNewName));
        // Writing the New Name through SetText marks it as edited by hand.
        list.model.SetText(0, kColumnNewName, "Mine.png");
        QVERIFY(italic(kColumnNewName));
        QVERIFY(!italic(kColumnRomName) && !italic(kColumnClosestMatch));
    }

    // The Target column places each row's copy in the layout chosen, from its match and its New
    // Name as they stand.
    void eachRowTellsItsTarget_data() {
        QTest::addColumn<tallowick::Layout>("layout");
        QTest::addColumn<QString>("system");
        QTest::addColumn<ResultRow>("row");
        QTest::addColumn<QString>("target");
        using enum tallowick::Layout;
        // The match is a JPEG, so layouts that demand PNG change the extension while others keep
        // it.
        const ResultRow game{"Game (USA).sms", "Game (Japan).jpg", "Game (USA).jpg", 1.8F};
        QTest::newRow("RetroArch: its thumbnail folders, as PNG")
            << RetroArch << "mastersystem" << game
            << "Sega - Master System - Mark III/Named_Snaps/Game (USA).png";
        // The expected target shows RetroArch's rule replacing "&" and ":" with "_": "A & B: C"
        // becomes "A _ B_ C".
        QTest::newRow("RetroArch: its name rule")
            << RetroArch << "mastersystem"
            << ResultRow{"A & B: C.sms", "A & B C.png", "A & B: C.png", 1.8F}
            << "Sega - Master System - Mark III/Named_Snaps/A _ B_ C.png";
        QTest::newRow("ES-DE keeps JPEG")
            << EsDe << "mastersystem" << game << "mastersystem/screenshots/Game (USA).jpg";
        // Without a match there is nothing to copy, so the target text is empty.
        QTest::newRow("no match, no target")
            << RetroArch << "mastersystem" << ResultRow{"Game (USA).sms", "", "", 0.0F} << "";
        // A video match gets a reason instead of a path when the media type is screenshots.
        QTest::newRow("no place for a video among screenshots")
            << RetroArch << "mastersystem"
            << ResultRow{"Game (USA).sms", "Game (USA).mp4", "Game (USA).mp4", 1.8F}
            << "skipped: not a picture (screenshots were asked for)";
        // An empty id finds no built-in system, so no system and no media are set, and the cell
        // says what is missing.
        QTest::newRow("no system")
            << RetroArch << "" << game << "needs the system and the media type";
        // The plain layout needs neither a system nor a media type, so the target is the New Name
        // itself.
        QTest::newRow("plain: the New Name") << Plain << "" << game << "Game (USA).jpg";
    }

    void eachRowTellsItsTarget() {
        QFETCH(tallowick::Layout, layout);
        QFETCH(QString, system);
        QFETCH(ResultRow, row);
        QFETCH(QString, target);
        ResultModel list;
        const int column = list.model.AppendTargetColumn(QStringLiteral("Target"));
        list.Append(row);
        // WithId gives a pointer, which is null for an id it does not know, such as the empty one.
        const tallowick::System* known = tallowick::BuiltInSystems().WithId(system.toStdString());
        // The media type is set only when a system was found, so the "no system" row has neither.
        list.model.SetCopyLayout({.layout = layout,
                                  .system = known,
                                  .media = known != nullptr
                                               ? std::optional(tallowick::MediaType::Screenshot)
                                               : std::nullopt});
        // The target column is read after the layout is set, so this also checks that the column
        // is worked out from the row as it stands now.
        QCOMPARE(list.Data(0, column, Qt::DisplayRole).toString(), target);
    }

    // A new layout, a new match or a new New Name changes the target, and the views are told;
    // the tooltip names the target too, but in the plain folder, where it is the New Name.
    void theTargetFollowsTheLayoutAndTheNames() {
        ResultModel list;
        const int column = list.model.AppendTargetColumn(QStringLiteral("Target"));
        list.Append({"Game (USA).sms", "Game (Japan).png", "Game (USA).png", 1.8F});
        list.Append({"Other (USA).sms", "Other (USA).png", "Other (USA).png", 2.0F});
        QSignalSpy changes(&list.model, &QAbstractItemModel::dataChanged);
        // The spy's first two arguments are dataChanged's top-left and bottom-right indexes. A row
        // counts as told when some emitted range covers it in the target column.
        const auto told = [&](int row) {
            return std::ranges::any_of(changes, [&](const QList<QVariant>& change) {
                const QModelIndex first = change[0].toModelIndex();
                const QModelIndex last = change[1].toModelIndex();
                return first.row() <= row && row <= last.row() && first.column() <= column &&
                       column <= last.column();
            });
        };
        // Before any layout is set, the tooltip has no Target line.
        QVERIFY(!list.Data(0, 0, Qt::ToolTipRole).toString().contains("Target"));

        // For ES-DE with the snes system and box fronts, the expected targets fall under
        // "snes/covers/".
        list.model.SetCopyLayout({.layout = tallowick::Layout::EsDe,
                                  .system = tallowick::BuiltInSystems().WithId("snes"),
                                  .media = tallowick::MediaType::BoxFront});
        // A new layout changes every row's target, so both rows must be covered by a change.
        QVERIFY(told(0) && told(1));
        QCOMPARE(list.Data(1, column, Qt::DisplayRole).toString(), "snes/covers/Other (USA).png");
        const QString tip = list.Data(1, 0, Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains("Target: snes/covers/Other (USA).png"), qPrintable(tip));

        changes.clear();
        // Renaming row 1 must move its target, and the change must be told for that row.
        list.model.SetText(1, kColumnNewName, "Renamed.png");
        QVERIFY(told(1));
        QCOMPARE(list.Data(1, column, Qt::DisplayRole).toString(), "snes/covers/Renamed.png");
        // Row 0's New Name was not edited, and its new match keeps the .png extension, so its
        // target stays Game (USA).png.
        const MatchChoice choice[] = {{0, "Other (USA).png", 1.0F}};
        list.model.SetMatches(choice);
        QCOMPARE(list.Data(0, column, Qt::DisplayRole).toString(), "snes/covers/Game (USA).png");
        // Taking row 0's match away empties its target.
        const MatchChoice none[] = {{0, "", 0.0F}};
        list.model.SetMatches(none);
        QCOMPARE(list.Data(0, column, Qt::DisplayRole).toString(), "");
    }

    // A score of 1.6 is Fair under the default threshold of 1.5. Raising the threshold to 1.65
    // makes it Doubtful, with one change told and the kept doubtful count following.
    void doubtfulThresholdRetintsTheList() {
        ResultModel list;
        list.Append({"Game.zip", "Gamer.png", "Game.png", 1.6F});
        QSignalSpy changes(&list.model, &QAbstractItemModel::dataChanged);
        list.model.SetDoubtfulBelow(1.65);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(list.Data(0, 0, ResultListModel::BandRole).toInt(),
                 static_cast<int>(MatchBand::Doubtful));
        QCOMPARE(list.model.Counts().doubtful, 1);
    }

    // A chosen match proposes its New Name as the lookup pass would, unless the user wrote the
    // New Name; no match takes the New Name away. A chosen match is never doubtful.
    void choosingAMatchSetsTheNewNameUnlessEdited() {
        ResultModel list;
        // The rows start as a doubtful match (1.4), a row whose New Name is edited below, and an
        // unmatched row.
        list.Append({"Alpha (USA).zip", "Alpha.png", "Alpha (USA).png", 1.4F});
        list.Append({"Beta.zip", "Beta.png", "Beta.png", 2.0F});
        list.Append({"Gamma.zip", "", "", 0.0F});
        list.model.SetText(1, kColumnNewName, "Mine.png");
        QSignalSpy changes(&list.model, &QAbstractItemModel::dataChanged);

        // Row 9 does not exist, and the expected results show it is passed over without effect.
        // Row 0's New Name becomes its ROM's base name plus the chosen match's .jpg extension,
        // giving "Alpha (USA).jpg". Row 1 loses its match, but its edited name stays.
        const MatchChoice choices[] = {
            {0, "Alpha (World).jpg", 1.9F}, {1, "", 0.0F}, {2, "Gamma.webm", 1.2F}, {9, "x", 1}};
        list.model.SetMatches(choices);

        // Rows 0 to 2 changed, and they are adjacent, so they are told in a single range.
        QCOMPARE(changes.size(), 1); // one change for all the rows
        QCOMPARE(list.Text(0, kColumnClosestMatch), "Alpha (World).jpg");
        QCOMPARE(list.Text(0, kColumnNewName), "Alpha (USA).jpg");
        QCOMPARE(list.Text(1, kColumnClosestMatch), "");
        QCOMPARE(list.Text(1, kColumnNewName), "Mine.png");
        QCOMPARE(list.Text(2, kColumnNewName), "Gamma.webm");
        // A cleared match also resets the score to 0.
        QCOMPARE(list.model.Row(1)->result.score, 0.0F);
        QCOMPARE(list.model.Row(2)->matchOrigin, MatchOrigin::Chosen);
        // Chosen by hand at 1.2: a band of its own, not doubtful, however low.
        QCOMPARE(list.Data(2, 0, ResultListModel::BandRole).toInt(),
                 static_cast<int>(MatchBand::Chosen));
        QVERIFY(list.Data(2, 0, Qt::ToolTipRole).toString().contains("Score: 1.2, chosen by hand"));
        // Rows 0 and 2 are now chosen matches, so they sit in the Chosen band. That leaves no
        // doubtful rows even though row 0 was doubtful before.
        const ListCounts counts = list.model.Counts();
        QCOMPARE(counts.matched, 2);
        QCOMPARE(counts.unmatched, 1);
        QCOMPARE(counts.doubtful, 0);
    }

    // The counts follow every change of the rows, New Names used twice included; a row
    // without a match copies nothing, so its New Name is in no one's way.
    void countsFollowTheRows() {
        ResultModel list;
        list.Append({"Game.zip", "Game.png", "Game.png", 2.0F});
        list.Append({"Game.7z", "Game.png", "Game.png", 1.8F});
        // Rows 0 and 1 share Game.png, row 2 is doubtful at 1.3, and the last two rows are
        // unmatched with equal empty names.
        list.Append({"Other.zip", "Othello.png", "Other.png", 1.3F});
        list.Append({"None.zip", "", "", 0.0F});
        list.Append({"None.7z", "", "", 0.0F});
        const auto check = [&](int rows, int matched, int doubtful, int twice) {
            const ListCounts counts = list.model.Counts();
            QCOMPARE(counts.rows, rows);
            QCOMPARE(counts.matched, matched);
            QCOMPARE(counts.doubtful, doubtful);
            QCOMPARE(counts.unmatched, rows - matched);
            QCOMPARE(counts.newNamesUsedTwice, twice);
        };
        // There are 3 matched rows, 1 doubtful row and 1 name used twice (Game.png); the two empty
        // names do not count.
        check(5, 3, 1, 1);
        QVERIFY(list.model.IsNewNameUsedTwice(*list.model.Row(1)));
        QVERIFY(!list.model.IsNewNameUsedTwice(*list.model.Row(3)));

        // Now three rows use Game.png, which is still one name used twice.
        list.model.SetText(2, kColumnNewName, "Game.png");
        check(5, 3, 1, 1);
        QVERIFY(list.model.IsNewNameUsedTwice(*list.model.Row(2)));
        // After row 0 is renamed and row 1 is removed, Other.zip's Game.png is unique again,
        // leaving 4 rows, 2 matched and no name used twice.
        list.model.SetText(0, kColumnNewName, "Game (1).png");
        list.model.RemoveRows({1});
        check(4, 2, 1, 0);
        // Reversing the rows does not change the counts. The appended Game.rom then clashes with
        // Other.zip's Game.png.
        list.model.Reorder({3, 2, 1, 0});
        list.Append({"Game.rom", "Game.png", "Game.png", 2.0F});
        check(5, 3, 1, 1);
        // The row appended last stands at index 4 after the reorder, so removing it undoes the
        // clash.
        list.model.RemoveRow(4);
        check(4, 2, 1, 0);
        list.model.RemoveAllRows();
        check(0, 0, 0, 0);
    }

    // A change is told for the rows it changed, not for those between them; a row whose New Name
    // another row takes, or gives back, is told too, as the rows shown may follow it.
    void changesAreToldForTheChangedRowsOnly() {
        ResultModel list;
        // Each row starts with its own unique New Name, so no name is shared at the start.
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
            list.Append({std::string(name) + ".zip", std::string(name) + ".png",
                         std::string(name) + ".png", 1.8F});
        }
        QSignalSpy changes(&list.model, &QAbstractItemModel::dataChanged);
        // Each call returns the row ranges told since the last call and empties the spy, so each
        // step is checked on its own.
        const auto rowsTold = [&] {
            QList<QPair<int, int>> told;
            for (const QList<QVariant>& change : std::as_const(changes)) {
                told << qMakePair(change[0].toModelIndex().row(), change[1].toModelIndex().row());
            }
            changes.clear();
            return told;
        };

        const MatchChoice noMatch[] = {{1, "", 0.0F}, {4, "", 0.0F}, {5, "", 0.0F}};
        list.model.SetMatches(noMatch);
        // Rows 4 and 5 are adjacent and are joined into one range, while row 1 gets its own range
        // rather than a single span from 1 to 5.
        QCOMPARE(rowsTold(), (QList<QPair<int, int>>{{1, 1}, {4, 5}}));

        // Both row 3 and row 0, whose name is now shared, are told. They come as two ranges, not
        // as a range from 0 to 3.
        list.model.SetText(3, kColumnNewName, "A.png"); // row 0's New Name is used twice now
        QCOMPARE(rowsTold(), (QList<QPair<int, int>>{{0, 0}, {3, 3}}));
        list.model.SetText(3, kColumnNewName, "D.png"); // and once again
        QCOMPARE(rowsTold(), (QList<QPair<int, int>>{{0, 0}, {3, 3}}));
        // Removing a row is reported by the row-removal signals, so no dataChanged is expected.
        list.model.RemoveRows({0});
        QCOMPARE(rowsTold(), (QList<QPair<int, int>>{}));
    }

    // The counts are kept as the rows change; whatever the changes, they are what counting every
    // row again gives.
    void keptCountsAreThoseOfARecount() {
        ResultModel list;
        // A fixed seed makes the 400 random steps the same on every run.
        std::mt19937 random(7);
        const auto pick = [&](int count) { return static_cast<int>(random() % count); };
        const auto score = [&] { return 1.0F + static_cast<float>(pick(11)) * 0.1F; };
        // A path-like name and an empty name are among the choices. An empty base stays empty
        // without an extension, so rows with missing names and cleared matches occur.
        const std::array<std::string, 5> names = {"A", "B", "C", "../D", ""};
        const auto name = [&](const char* extension) {
            const std::string& base = names[static_cast<std::size_t>(pick(5))];
            return base.empty() ? base : base + extension;
        };
        for (int step = 0; step < 400; ++step) {
            const int rows = list.model.rowCount();
            const int row = rows == 0 ? 0 : pick(rows);
            // An empty list can only grow, so the first step always appends. After that, six
            // equally likely actions are picked, with the default case moving the doubtful
            // threshold.
            switch (rows == 0 ? 0 : pick(6)) {
            case 0:
                list.Append({name(".zip"), name(".png"), name(".png"), score()});
                break;
            case 1:
                list.model.SetText(row, kColumnNewName, name(".png"));
                break;
            case 2: {
                // An empty picked name clears the row's match, so this also covers removing
                // matches.
                const MatchChoice choice[] = {
                    {row, QByteArray::fromStdString(name(".jpg")), score()}};
                list.model.SetMatches(choice);
                break;
            }
            case 3:
                list.model.RemoveRows({row});
                break;
            case 4: {
                std::vector<int> order(static_cast<std::size_t>(rows));
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), random);
                list.model.Reorder(order);
                break;
            }
            default:
                list.model.SetDoubtfulBelow(1.0 + pick(11) * 0.1);
                break;
            }
            // Checked after every step, so the first step whose update goes wrong fails the test
            // at once.
            const ListCounts kept = list.model.Counts();
            const ListCounts counted = Recount(list.model);
            QCOMPARE(kept.matched, counted.matched);
            QCOMPARE(kept.doubtful, counted.doubtful);
            QCOMPARE(kept.unusableNewNames, counted.unusableNewNames);
            QCOMPARE(kept.handMade, counted.handMade);
            QCOMPARE(kept.newNamesUsedTwice, counted.newNamesUsedTwice);
            QCOMPARE(kept.rowsWithNewNameUsedTwice, counted.rowsWithNewNameUsedTwice);
            QCOMPARE(kept.unmatched, kept.rows - kept.matched);
        }
    }

    // Rows removed and put back stand where they stood, under their own numbers, with the
    // counts they had, whether the list was sorted or rows were appended in between.
    void rowsPutBackStandWhereTheyStood_data() {
        QTest::addColumn<std::vector<int>>("removed");
        QTest::addColumn<bool>("sortedBetween");
        QTest::addColumn<bool>("appendedBetween");
        QTest::newRow("scattered") << std::vector<int>{1, 3, 4, 6} << false << false;
        QTest::newRow("first and last") << std::vector<int>{0, 7} << false << false;
        QTest::newRow("all") << std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7} << false << false;
        QTest::newRow("sorted between") << std::vector<int>{0, 2, 5} << true << false;
        QTest::newRow("appended between") << std::vector<int>{2, 6, 7} << false << true;
    }
    void rowsPutBackStandWhereTheyStood() {
        QFETCH(std::vector<int>, removed);
        QFETCH(bool, sortedBetween);
        QFETCH(bool, appendedBetween);
        ResultModel list;
        // Two rows copy to Game.png, one is doubtful, one has no match.
        const ResultRow rows[] = {{"A.zip", "A.png", "A.png", 2.0F},
                                  {"Game.zip", "Game.png", "Game.png", 2.0F},
                                  {"B.zip", "", "", 0.0F},
                                  {"Game.rom", "Game.png", "Game.png", 1.9F},
                                  {"C.zip", "See.png", "C.png", 1.2F},
                                  {"D.zip", "D.png", "D.png", 2.0F},
                                  {"E.zip", "E.png", "E.png", 1.8F},
                                  {"F.zip", "F.png", "F.png", 1.7F}};
        for (const ResultRow& row : rows) {
            list.Append(row);
        }
        const auto texts = [&] {
            QByteArrayList all;
            for (int row = 0; row < list.model.rowCount(); ++row) {
                all << list.Text(row, kColumnRomName);
            }
            return all;
        };
        const QByteArrayList before = texts();
        // Each row's id is recorded in its original order, so they can be checked after the rows
        // come back.
        std::vector<ResultListModel::RowId> ids;
        for (int row = 0; row < list.model.rowCount(); ++row) {
            ids.push_back(list.model.IdOf(row));
        }

        // RemoveRows returns one record per removed row, and these records are what PutBackRows
        // takes.
        std::vector<ResultListModel::RemovedRow> taken = list.model.RemoveRows(removed);
        QCOMPARE(static_cast<int>(taken.size()), static_cast<int>(removed.size()));
        if (sortedBetween) {
            // iota over reverse iterators fills the order as n-1 down to 0. Reversing twice
            // restores the order while still running the reorder path.
            std::vector<int> order(static_cast<std::size_t>(list.model.rowCount()));
            std::iota(order.rbegin(), order.rend(), 0);
            list.model.Reorder(order);
            list.model.Reorder(order);
        }
        if (appendedBetween) {
            // Game.bin gives the shared name a third user. It is expected to end up after the
            // eight original rows.
            list.Append({"Game.bin", "Game.png", "Game.png", 2.0F});
        }
        // The rows that stayed, held as the selection holds them: they follow their rows.
        std::vector<std::pair<QPersistentModelIndex, ResultListModel::RowId>> held;
        for (int row = 0; row < list.model.rowCount(); ++row) {
            // Persistent indexes only follow their rows if the model signals insertions correctly,
            // which is checked against RowOfId below.
            held.emplace_back(list.model.index(row, kColumnNewName), list.model.IdOf(row));
        }
        list.model.PutBackRows(std::move(taken));

        // Only the first eight rows are compared, because an appended row stays after them.
        QCOMPARE(texts().mid(0, static_cast<qsizetype>(before.size())), before);
        for (const auto& [index, id] : held) {
            QCOMPARE(index.row(), list.model.RowOfId(id));
            QCOMPARE(index.column(), int(kColumnNewName));
        }
        for (std::size_t row = 0; row < ids.size(); ++row) {
            QCOMPARE(list.model.IdOf(static_cast<int>(row)), ids[row]);
            QCOMPARE(list.model.RowOfId(ids[row]), static_cast<int>(row));
        }
        const ListCounts kept = list.model.Counts();
        const ListCounts counted = Recount(list.model);
        QCOMPARE(kept.matched, counted.matched);
        QCOMPARE(kept.doubtful, counted.doubtful);
        QCOMPARE(kept.newNamesUsedTwice, counted.newNamesUsedTwice);
        QCOMPARE(kept.rowsWithNewNameUsedTwice, counted.rowsWithNewNameUsedTwice);
        // Whatever was removed, all rows are back, so Game.png is again the only name used twice.
        QCOMPARE(kept.newNamesUsedTwice, 1);
        QVERIFY(list.model.IsNewNameUsedTwice(*list.model.Row(1)));
    }

    // Rows put back where fewer rows stand than when they went (others removed since) stand
    // where they stood as far as the rows reach, then after them, in their order.
    void rowsPutBackBeyondTheEndGoAfterTheOthers() {
        ResultModel list;
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
            list.Append({name, "", "", 0.0F});
        }
        // This leaves A, C and D. Removing rows 0 and 2 then leaves only C.
        std::vector<ResultListModel::RemovedRow> taken = list.model.RemoveRows({1, 4, 5});
        list.model.RemoveRows({0, 2}); // A and D; C stays

        // B's place, 1, is now the end, and E's place, 4, lies beyond it, so E and F follow in
        // their order. That gives C, B, E, F.
        list.model.PutBackRows(std::move(taken));

        QByteArrayList names;
        for (int row = 0; row < list.model.rowCount(); ++row) {
            names << list.Text(row, kColumnRomName);
            QCOMPARE(list.model.RowOfId(list.model.IdOf(row)), row);
        }
        QCOMPARE(names, (QByteArrayList{"C", "B", "E", "F"}));
    }

    // Records given back by number go to their rows wherever those stand now, with the counts,
    // and what the rows held comes back in their place.
    void recordsAreSwappedByTheRowsNumbers() {
        ResultModel list;
        list.Append({"A.zip", "A.png", "A.png", 2.0F});
        list.Append({"B.zip", "B.png", "B.png", 2.0F});
        list.Append({"C.zip", "C.png", "C.png", 2.0F});
        const ResultListModel::RowId idOfB = list.model.IdOf(1);
        // A copy of B's record is kept before its match is cleared.
        const ListRow wasB = *list.model.Row(1);
        const MatchChoice noMatch[] = {{1, "", 0.0F}};
        list.model.SetMatches(noMatch);
        // The reorder puts B first, so SwapRows must find B by id rather than by its old number.
        list.model.Reorder({1, 2, 0});
        QCOMPARE(list.model.Counts().matched, 2);

        const ListRow withoutMatch = *list.model.Row(0);
        std::pair<ResultListModel::RowId, ListRow> restored[] = {{idOfB, wasB}};
        // SwapRows takes the pairs by reference and writes the displaced record back into them.
        list.model.SwapRows(restored);
        QCOMPARE(list.Text(0, kColumnRomName), "B.zip");
        QVERIFY(*list.model.Row(0) == wasB);
        QVERIFY(restored[0].second == withoutMatch);
        QCOMPARE(list.model.Counts().matched, 3);
        // The restored record has its original match, so the hand-chosen empty match is gone, and
        // matched and handMade return to 3 and 0.
        QCOMPARE(list.model.Counts().handMade, 0);
    }

    // A new pass over the same ROM files renews what the user left to it and keeps what the
    // user chose or wrote.
    void reproposingKeepsTheUsersChoices() {
        ResultModel list;
        list.Append({"Alpha.zip", "Alpa.png", "Alpha.png", 1.6F});
        list.Append({"Beta.zip", "Bet.png", "Beta.png", 1.6F});
        list.Append({"Gamma.zip", "Gam.png", "Gamma.png", 1.6F});
        // The rows are set up as three kinds: row 0 is left as proposed, row 1 gets a chosen
        // match, and row 2 gets an edited New Name.
        const MatchChoice choice[] = {{1, "Beta (1).jpg", 1.9F}};
        list.model.SetMatches(choice);
        list.model.SetText(2, kColumnNewName, "Mine.png");

        const ResultRow again[] = {
            {"Alpha.zip", "Alpha.jpg", "Alpha.jpg", 2.0F, {{"Alpha.jpg", 2.0F}}},
            {"Beta.zip", "Beta.gif", "Beta.gif", 2.0F, {{"Beta.gif", 2.0F}}},
            {"Gamma.zip", "Gamma.gif", "Gamma.gif", 2.0F, {{"Gamma.gif", 2.0F}}},
        };
        // The row indexes pair one by one with the new results in the given order.
        const int indexes[] = {0, 1, 2};
        list.model.Repropose(indexes, again);
        // Row 1's chosen match and row 2's edited name survive the new pass, so two rows still
        // count as hand-made.
        QCOMPARE(list.model.Counts().handMade, 2);

        // Row 0 was left as proposed, so it takes the new match, name and score in full.
        QCOMPARE(list.Text(0, kColumnClosestMatch), "Alpha.jpg");
        QCOMPARE(list.Text(0, kColumnNewName), "Alpha.jpg");
        QCOMPARE(list.model.Row(0)->result.score, 2.0F);
        // Row 1 keeps its chosen match, score and derived New Name, but its candidates are
        // renewed.
        QCOMPARE(list.Text(1, kColumnClosestMatch), "Beta (1).jpg");
        QCOMPARE(list.Text(1, kColumnNewName), "Beta.jpg");
        QCOMPARE(list.model.Row(1)->result.score, 1.9F);
        QCOMPARE(list.model.Row(1)->result.candidates, again[1].candidates);
        // Row 2 takes the new match but keeps its edited New Name.
        QCOMPARE(list.Text(2, kColumnClosestMatch), "Gamma.gif");
        QCOMPARE(list.Text(2, kColumnNewName), "Mine.png");
    }
};

// Creates the application object and runs every test slot. The moc include is needed because the
// QObject class is defined in this .cpp file.
QTEST_MAIN(ResultListModelTest)
#include "result_list_model_test.moc"
