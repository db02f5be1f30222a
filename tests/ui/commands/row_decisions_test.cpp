// SPDX-License-Identifier: MIT
// The review's decisions and their edits on a model and a selection alone, without a window.
#include "fake_selection.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/row_decisions.h"
#include "ui/commands/window_context.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/session/session.h"

#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

using tallowick::ResultRow;

namespace {

/// A review of four rows: A and D with two candidates, B with two, C with one; what the rows
/// stand for is in their scores (see each test).
struct Review {
    Review() {
        for (const char* heading : {"ROM Name", "Closest Match", "New Name"}) {
            model.AppendColumn(QString::fromLatin1(heading));
        }
    }
    void Add(const std::string& rom, std::vector<tallowick::Candidate> candidates) {
        const std::string base = rom.substr(0, rom.find('.'));
        const tallowick::Candidate& first = candidates.front();
        model.AppendRow({.result = {rom, first.fileName, base + ".png", first.score, candidates,
                                    tallowick::MatchKind::Fuzzy}});
    }
    std::string Match(int row) const { return model.Row(row)->result.closestMatch; }
    std::string NewName(int row) const { return model.Row(row)->result.newName; }

    QWidget window;
    Session session;
    JobRunner jobs{window};
    ResultListModel model;
    FakeSelection selection{model};
    ListEdits edits{model, selection, nullptr};
    FolderPickerSlot picker;
    WindowContext context{.window = window,
                          .session = session,
                          .jobs = jobs,
                          .model = model,
                          .selection = selection,
                          .edits = edits,
                          .picker = picker};
    RowDecisions decisions{context};
};

void AddFourRows(Review& review) {
    review.Add("A.zip", {{"a1.png", 1.9F}, {"a2.jpg", 1.6F}});
    review.Add("B.zip", {{"b1.png", 1.3F}, {"b2.png", 1.2F}});
    review.Add("C.zip", {{"c1.png", 1.8F}});
    review.Add("D.zip", {{"d1.png", 1.2F}, {"d2.png", 1.1F}});
}

} // namespace

class RowDecisionsTest : public QObject {
    Q_OBJECT

private slots:
    // A candidate goes to each row in hand that has one, its New Name follows the match's
    // extension, and the row after the last one decided is in hand next; one undo puts back
    // the rows and what was in hand.
    void aCandidateGoesToTheRowsInHandThenTheNextRow() {
        Review review;
        AddFourRows(review);
        review.selection.selected = {0, 2};
        review.selection.mark = 2;

        review.decisions.ChooseCandidateOfRowsInHand(1);
        QCOMPARE(review.Match(0), "a2.jpg");
        QCOMPARE(review.NewName(0), "A.jpg");
        QCOMPARE(review.Match(2), "c1.png"); // it has no second candidate
        QCOMPARE(review.selection.mark, 1);
        QCOMPARE(review.selection.selected, std::vector<int>{1});
        QCOMPARE(review.model.Counts().handMade, 1);

        review.edits.Undo();
        QCOMPARE(review.Match(0), "a1.png");
        QCOMPARE(review.NewName(0), "A.png");
        QCOMPARE(review.selection.selected, (std::vector<int>{0, 2}));
        QCOMPARE(review.selection.mark, 2);
        QCOMPARE(review.model.Counts().handMade, 0);
    }

    // With no row selected the current row is in hand; a row under a filter that hides the rows
    // after it gives way to the last row shown.
    void noMatchForTheCurrentRowWhenNoneIsSelected() {
        Review review;
        AddFourRows(review);
        review.selection.mark = 2;
        review.selection.hidden = {3};

        review.decisions.ChooseNoMatchForRowsInHand();
        QCOMPARE(review.Match(2), "");
        QCOMPARE(review.NewName(2), "");
        QCOMPARE(review.model.Row(2)->matchOrigin, MatchOrigin::Chosen);
        QCOMPARE(review.selection.mark, 2);
        QCOMPARE(review.edits.Count(), 1);
    }

    // A decision that changes nothing is no edit to undo.
    void aDecisionThatChangesNothingIsNoEdit() {
        Review review;
        AddFourRows(review);
        review.selection.selected = {2};
        review.decisions.ChooseCandidateOfRowsInHand(1); // C has one candidate only
        review.decisions.ChooseMatchOf(0, "a1.png", 1.9F);
        QCOMPARE(review.edits.Count(), 1); // A's match is chosen by hand now
        review.decisions.ChooseMatchOf(0, "a1.png", 1.9F);
        QCOMPARE(review.edits.Count(), 1);
    }

    // N and Shift+N: only doubtful rows that are shown, in either direction.
    void goesToTheDoubtfulRowsShown() {
        Review review;
        AddFourRows(review); // B (1.3) and D (1.2) are doubtful
        review.selection.hidden = {1};
        review.selection.GoToRow(0);

        review.decisions.GoToDoubtfulRow(+1);
        QCOMPARE(review.selection.mark, 3);
        review.decisions.GoToDoubtfulRow(-1); // B is hidden: nothing before D
        QCOMPARE(review.selection.mark, 3);
        review.selection.hidden.clear();
        review.decisions.GoToDoubtfulRow(-1);
        QCOMPARE(review.selection.mark, 1);
    }

    // Deleted rows go in one edit and come back where they stood, with their own numbers.
    void deletesTheSelectedRowsAndPutsThemBack() {
        Review review;
        AddFourRows(review);
        review.decisions.DeleteSelectedRows(); // none selected: the first row is only marked
        QCOMPARE(review.edits.Count(), 0);
        QCOMPARE(review.selection.mark, 0);

        const ResultListModel::RowId idOfD = review.model.IdOf(3);
        review.selection.selected = {1, 3};
        review.decisions.DeleteSelectedRows();
        QCOMPARE(review.model.rowCount(), 2);
        QCOMPARE(review.model.Row(1)->result.romName, "C.zip");

        review.edits.Undo();
        QCOMPARE(review.model.rowCount(), 4);
        QCOMPARE(review.model.Row(3)->result.romName, "D.zip");
        QCOMPARE(review.model.RowOfId(idOfD), 3);
        QCOMPARE(review.selection.selected, (std::vector<int>{1, 3}));
    }

    // Closing asks about hand edits only: a lookup run anew is no decision of the user's, and
    // an undo back to the saved list leaves nothing unsaved.
    void onlyHandEditsAreUnsaved() {
        Review review;
        AddFourRows(review);
        const std::vector<int> all = {0, 1, 2, 3};
        review.edits.ChangeRows(
            "Bracket Option", all,
            [&] { review.model.Repropose(std::vector<int>{1}, std::vector<ResultRow>{{}}); },
            ListEdits::Maker::Lookup);
        QCOMPARE(review.edits.Count(), 1);
        QVERIFY(!review.edits.HasUnsavedHandEdits());

        review.decisions.ChooseNoMatchFor({0});
        QVERIFY(review.edits.HasUnsavedHandEdits());
        review.edits.MarkSaved();
        QVERIFY(!review.edits.HasUnsavedHandEdits());
        review.edits.Undo();
        QVERIFY(review.edits.HasUnsavedHandEdits());
        review.edits.Redo();
        QVERIFY(!review.edits.HasUnsavedHandEdits());
    }
};

QTEST_MAIN(RowDecisionsTest)
#include "row_decisions_test.moc"
