// SPDX-License-Identifier: MIT
// The list's undo steps within their budget of memory: lookups run anew over every row let the
// oldest steps go, the newest is always undone exactly, and a decision made by hand that is let
// go unsaved still keeps the window from closing without a question.
#include "fake_selection.h"
#include "ui/commands/list_edits.h"
#include "ui/list/result_list_model.h"

#include <string>
#include <vector>

#include <QSignalSpy>
#include <QTest>

using tallowick::ResultRow;

namespace {

constexpr int kRows = 200;

/// The row for ROM `index` as a lookup in `mode` (0 or 1) would find it: nine candidates with
/// long names, so that a step over every row weighs something.
ResultRow LookedUp(int index, int mode) {
    const std::string title = "A Game Whose Name Is Long Enough To Count " + std::to_string(index);
    ResultRow row;
    row.romName = title + " (USA).zip";
    for (int rank = 0; rank < 9; ++rank) {
        row.candidates.push_back(
            {title + " (Mode " + std::to_string(mode) + ") (Rank " + std::to_string(rank) + ").png",
             1.9F - static_cast<float>(rank) / 10.0F});
    }
    row.closestMatch = row.candidates.front().fileName;
    row.newName = title + " (USA).png";
    row.score = row.candidates.front().score;
    row.matchedBy = tallowick::MatchKind::Fuzzy;
    return row;
}

/// A list of kRows rows and its edits, within `budget` bytes.
struct EditedList {
    explicit EditedList(std::size_t budget) : edits(model, selection, nullptr, budget) {
        for (const char* heading : {"ROM Name", "Closest Match", "New Name"}) {
            model.AppendColumn(QString::fromLatin1(heading));
        }
        for (int index = 0; index < kRows; ++index) {
            model.AppendRow({.result = LookedUp(index, 0)});
            all.push_back(index);
        }
    }

    /// A lookup anew in `mode`, as "Match by Title" runs it, as one step.
    void LookUpAgain(int mode, const QString& name) {
        std::vector<ResultRow> rows;
        for (int index = 0; index < kRows; ++index) {
            rows.push_back(LookedUp(index, mode));
        }
        edits.ChangeRows(
            name, all, [&] { model.Repropose(all, rows); }, ListEdits::Maker::Lookup);
    }
    std::string Match(int row) const { return model.Row(row)->result.closestMatch; }

    ResultListModel model;
    FakeSelection selection{model};
    ListEdits edits;
    std::vector<int> all;
};

/// About what one step over every row holds.
std::size_t BytesOfAStepOverEveryRow() {
    EditedList list(ListEdits::kMemoryBudget);
    list.LookUpAgain(1, "Match by Title");
    return list.edits.ApproximateBytes();
}

} // namespace

class ListEditsTest : public QObject {
    Q_OBJECT

private slots:
    // Steps over every row beyond the budget let the oldest go, say so, and the steps kept are
    // undone and done again exactly, as often as asked.
    void stepsBeyondTheBudgetLetTheOldestGo() {
        const std::size_t step = BytesOfAStepOverEveryRow();
        EditedList list(step * 5 / 2);
        QSignalSpy letGo(&list.edits, &ListEdits::editLetGo);
        for (int rerun = 1; rerun <= 6; ++rerun) {
            list.LookUpAgain(rerun % 2, QStringLiteral("Rerun %1").arg(rerun));
        }
        QCOMPARE(list.edits.Count(), 2);
        QVERIFY(list.edits.ApproximateBytes() <= step * 5 / 2);
        QCOMPARE(letGo.count(), 4);
        QCOMPARE(letGo.last().at(0).toString(), "Rerun 4");

        const std::string matchOfMode0 = LookedUp(7, 0).closestMatch;
        const std::string matchOfMode1 = LookedUp(7, 1).closestMatch;
        QCOMPARE(list.Match(7), matchOfMode0);
        for (int round = 0; round < 2; ++round) {
            list.edits.Undo();
            QCOMPARE(list.Match(7), matchOfMode1);
            list.edits.Undo();
            QCOMPARE(list.Match(7), matchOfMode0);
            QVERIFY(!list.edits.CanUndo());
            list.edits.Redo();
            list.edits.Redo();
            QCOMPARE(list.Match(7), matchOfMode0);
            QVERIFY(!list.edits.CanRedo());
        }
        QCOMPARE(list.edits.UndoName(), "Rerun 6");
    }

    // The newest step is kept however large, so that what was just done can be undone.
    void theNewestStepIsKeptOverTheBudget() {
        EditedList list(1);
        list.LookUpAgain(1, "Match by Title");
        list.LookUpAgain(0, "Match by Title");
        QCOMPARE(list.edits.Count(), 1);
        list.edits.Undo();
        QCOMPARE(list.Match(0), LookedUp(0, 1).closestMatch);
    }

    // A decision by hand let go before it was saved leaves the list unsaved until it is saved;
    // one let go after it was saved does not.
    void aHandDecisionLetGoUnsavedStaysUnsaved() {
        const std::size_t step = BytesOfAStepOverEveryRow();
        for (const bool savedFirst : {false, true}) {
            EditedList list(step * 3 / 2);
            list.edits.ChangeRows(QStringLiteral("Choose Match"), {3},
                                  [&] { list.model.SetText(3, kColumnNewName, "Mine.png"); });
            if (savedFirst) {
                list.edits.MarkSaved();
            }
            list.LookUpAgain(1, "Match by Title");
            list.LookUpAgain(0, "Match by Title");
            QCOMPARE(list.edits.Count(), 1);
            QCOMPARE(list.edits.HasUnsavedHandEdits(), !savedFirst);
            list.edits.MarkSaved();
            QVERIFY(!list.edits.HasUnsavedHandEdits());
        }
    }
};

QTEST_MAIN(ListEditsTest)
#include "list_edits_test.moc"
