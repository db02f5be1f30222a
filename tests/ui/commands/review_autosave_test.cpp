// SPDX-License-Identifier: MIT
// The review a window keeps on disk: what it holds is the list at every step, each change
// costs a record of what it changed (a sort or a new threshold none), the compacted review is
// the list too, and a normal end of the window takes it away.
#include "temporary_settings.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/review_autosave.h"
#include "ui/commands/row_decisions.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/session/review_file.h"
#include "ui/session/review_record.h"
#include "ui/window/tallowick_dlg.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>

#include <QTest>

namespace {

constexpr int kRows = 3000;

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

class ReviewAutosaveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TemporarySettings> m_settings;
    std::unique_ptr<CTallowickDlg> m_dialog;

    ResultListModel& Model() const { return m_dialog->Parts().resultListCtrl.RowsModel(); }
    const std::string& Path() const { return m_dialog->Parts().reviewAutosave.Path(); }

    /// Lets the turn of the event loop end, when changes are written; gives the file's size.
    std::uintmax_t Written() const {
        QCoreApplication::processEvents();
        return SizeOf(Path());
    }

    /// True when the review on disk holds the list's rows, each by its number, and nothing else.
    bool ReviewIsTheList() const {
        std::ifstream file(Path(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(file), {});
        const std::optional<review_record::Review> review = review_record::ReadReview(text);
        if (!review) {
            return false;
        }
        std::map<review_record::RowId, ListRow> rows;
        for (int row = 0; row < Model().rowCount(); ++row) {
            rows[Model().IdOf(row)] = *Model().Row(row);
        }
        return review->rows == rows;
    }

private slots:
    void init() {
        m_settings = std::make_unique<TemporarySettings>();
        m_dialog = std::make_unique<CTallowickDlg>();
        for (int i = 0; i < kRows; ++i) {
            const std::string name = "Game " + std::to_string(i);
            tallowick::ResultRow row = tallowick::MakeResultRow(name + ".sms", name + ".png", 2.0F);
            row.candidates = {{name + ".png", 2.0F}, {name + " (Beta).png", 1.5F}};
            row.system = "mastersystem";
            row.media = "screenshot";
            Model().AppendRow(MakeListRow(std::move(row), 0));
        }
    }
    void cleanup() {
        m_dialog.reset();
        m_settings.reset();
    }

    // The list is written once; then each decision costs about one row's record, a change of
    // the list's look or order none, and every step leaves the list on disk.
    void eachChangeCostsWhatItChanged() {
        const std::uintmax_t filled = Written();
        QVERIFY(filled > 0);
        QVERIFY(ReviewIsTheList());
        const std::uintmax_t oneRow = filled / kRows;

        m_dialog->Parts().rowDecisions.ChooseMatchOf(10, "Game 10 (Beta).png", 1.5F);
        const std::uintmax_t decided = Written();
        QVERIFY(decided > filled && decided - filled < 2 * oneRow);
        QVERIFY(ReviewIsTheList());

        std::vector<int> reversed(static_cast<std::size_t>(kRows));
        std::iota(reversed.rbegin(), reversed.rend(), 0);
        Model().Reorder(reversed);
        Model().SetDoubtfulBelow(1.9);
        QCOMPARE(Written(), decided);

        m_dialog->Parts().listEdits.DeleteRows({5, 2000});
        const std::uintmax_t deleted = Written();
        QVERIFY(deleted > decided && deleted - decided < oneRow);
        QVERIFY(ReviewIsTheList());
        m_dialog->Parts().listEdits.Undo();
        const std::uintmax_t putBack = Written();
        QVERIFY(putBack > deleted && putBack - deleted < 3 * oneRow);
        QVERIFY(ReviewIsTheList());
    }

    // Appended records are compacted now and then into the list as it stands.
    void compactedReviewIsTheList() {
        std::uintmax_t size = Written();
        bool compacted = false;
        // A hundred New Names at a time, each time other ones, until the review is compacted.
        constexpr int kRowsAtATime = 100;
        for (int edit = 0; edit < 200 && !compacted; ++edit) {
            std::vector<int> rows(kRowsAtATime);
            std::iota(rows.begin(), rows.end(), edit * kRowsAtATime % kRows);
            const std::string name = "Edit " + std::to_string(edit) + ".png";
            m_dialog->Parts().listEdits.ChangeRows(QStringLiteral("Edit"), rows, [&] {
                for (const int row : rows) {
                    Model().SetText(row, kColumnNewName, name);
                }
            });
            m_dialog->Parts().reviewAutosave.Flush();
            const std::uintmax_t now = SizeOf(Path());
            compacted = now < size;
            size = now;
        }
        QVERIFY(compacted);
        QVERIFY(ReviewIsTheList());
    }

    // Only a crash or a kill leaves the review behind.
    void normalEndRemovesTheReview() {
        QVERIFY(Written() > 0);
        const std::string path = Path();
        m_dialog.reset();
        QVERIFY(!std::filesystem::exists(path));
        QVERIFY(ReviewFile::ClaimUnowned(ReviewsFolder()).empty());
    }
};

QTEST_MAIN(ReviewAutosaveTest)
#include "review_autosave_test.moc"
