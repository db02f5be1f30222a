// SPDX-License-Identifier: MIT
// How the result list copes with a very large ROM folder: appending 100,000 rows one by one,
// as the lookup pass does, sorting them by a column, as a header click does, and deleting half
// of 20,000 rows, scattered, as "Delete" on a large selection does. Then, on 100,000 rows as a
// lookup pass leaves them (every band of match, rows without one, New Names used twice), what a
// user does next: switching the rows shown, choosing matches, the counts that follow, and a
// large Delete, its undo and its redo.
#include "matching/lookup_pass.h"
#include "matching/match_band.h"
#include "rows/name_parts.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/row_decisions.h"
#include "ui/list/result_list_model.h"
#include "ui/list/rows_shown.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/window/result_list_actions.h"
#include "ui/window/tallowick_dlg.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;

/// Real ROM and image names, repeated until there are enough; made-up ones without the data.
std::vector<std::string> LoadNames() {
    std::vector<std::string> corpus;
    for (const char* file : {"/combined/roms.txt", "/combined/images.txt"}) {
        std::ifstream in(std::string(TALLOWICK_DATA_DIR) + file);
        for (std::string line; std::getline(in, line);) {
            corpus.push_back(line);
        }
    }
    if (corpus.empty()) {
        for (int i = 0; i < 1000; ++i) {
            corpus.push_back("Game " + std::to_string(i * 7919 % 1000) + " (USA).zip");
        }
    }
    std::vector<std::string> names;
    names.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        names.push_back(corpus[(static_cast<std::size_t>(i) * 7919) % corpus.size()]);
    }
    return names;
}

const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = LoadNames();
    return names;
}

void Fill(CSortListCtrl& list) {
    const std::vector<std::string>& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& other = names[names.size() - 1 - i];
        list.AppendRow({names[i], other, other});
    }
}

std::unique_ptr<CSortListCtrl> ShownResultList() {
    auto list = std::make_unique<CSortListCtrl>(1003);
    list->DefineColumns("ROM Name,240; Closest Match,240;  New Name,240;");
    list->resize(720, 400);
    list->show();
    QApplication::processEvents();
    return list;
}

void BM_AppendRows(benchmark::State& state) {
    Names();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = ShownResultList();
        state.ResumeTiming();
        Fill(*list);
        QApplication::processEvents(); // the view catches up with the new rows
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendRows)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state) {
    auto list = ShownResultList();
    Fill(*list);
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        list->SortByColumn(static_cast<int>(state.range(0)), ascending);
        QApplication::processEvents();
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortByColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every other row of 20,000, all at once (DeleteRows) or one by one from the last (DeleteRow),
// on a list that is shown.
void BM_DeleteScatteredRows(benchmark::State& state) {
    constexpr int kListRows = 20'000;
    const bool atOnce = state.range(0) != 0;
    std::vector<int> everyOther;
    for (int row = 0; row < kListRows; row += 2) {
        everyOther.push_back(row);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto list = ShownResultList();
        const std::vector<std::string>& names = Names();
        for (int i = 0; i < kListRows; ++i) {
            list->AppendRow({names[static_cast<std::size_t>(i)], names[0], names[0]});
        }
        QApplication::processEvents();
        state.ResumeTiming();
        if (atOnce) {
            list->RemoveRowsWithoutUndo(everyOther);
        } else {
            for (auto row = everyOther.rbegin(); row != everyOther.rend(); ++row) {
                list->DeleteRow(*row);
            }
        }
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(everyOther.size()));
}
BENCHMARK(BM_DeleteScatteredRows)
    ->ArgName("at_once")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// ---- 100,000 rows as a lookup pass leaves them ----

/// One ROM in this many is also in a second ROM folder under another extension: its row and the
/// row before copy to the same New Name.
constexpr int kTwinEvery = 250;
constexpr std::size_t kMostCandidates = 9;

std::vector<std::string> ReadNames(const char* file) {
    std::vector<std::string> names;
    std::ifstream in(std::string(TALLOWICK_DATA_DIR) + file);
    for (std::string line; std::getline(in, line);) {
        names.push_back(line);
    }
    return names;
}

/// kRows ROM names with different base names: the data's, then the same again tagged as other
/// dumps; made-up ones without the data.
std::vector<std::string> DistinctRomNames() {
    std::vector<std::string> distinct;
    std::unordered_set<std::string_view> bases;
    const std::vector<std::string> data = ReadNames("/combined/roms.txt");
    for (const std::string& name : data) {
        if (bases.insert(tallowick::BaseNameOf(name)).second) {
            distinct.push_back(name);
        }
    }
    if (distinct.empty()) {
        for (int i = 0; i < 1000; ++i) {
            distinct.push_back("Game " + std::to_string(i) + " (USA).zip");
        }
    }
    std::vector<std::string> names;
    names.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::string& name = distinct[i % distinct.size()];
        const std::size_t dump = i / distinct.size();
        names.push_back(dump == 0 ? name
                                  : std::string(tallowick::BaseNameOf(name)) + " [b" +
                                        std::to_string(dump) + "]" +
                                        std::string(tallowick::ExtensionOf(name)));
    }
    return names;
}

/// Names of source pictures: the data's names of the same games in other conventions, as PNGs.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (const std::string& name : ReadNames("/combined/images.txt")) {
        names.push_back(std::string(tallowick::BaseNameOf(name)) + ".png");
    }
    if (names.empty()) {
        for (int i = 0; i < 1000; ++i) {
            names.push_back("Game " + std::to_string(i) + " (Europe).png");
        }
    }
    return names;
}

/// A band drawn at random: about 30 % identical, 30 % strong, 15 % fair, 15 % doubtful and 10 %
/// without a match, or only matched bands when `matched`.
tallowick::MatchBand DrawBand(std::mt19937& random, bool matched) {
    const auto percent = random() % (matched ? 90 : 100);
    if (percent < 30) {
        return tallowick::MatchBand::Identical;
    }
    if (percent < 60) {
        return tallowick::MatchBand::Strong;
    }
    if (percent < 75) {
        return tallowick::MatchBand::Fair;
    }
    return percent < 90 ? tallowick::MatchBand::Doubtful : tallowick::MatchBand::None;
}

/// A score in `band` at the default doubtful threshold, in steps of 0.01.
float DrawScore(std::mt19937& random, tallowick::MatchBand band) {
    const auto step = [&](unsigned steps) { return static_cast<float>(random() % steps) / 100; };
    switch (band) {
    case tallowick::MatchBand::Identical:
        return 2.0F;
    case tallowick::MatchBand::Strong:
        return 1.7F + step(29);
    case tallowick::MatchBand::Fair:
        return 1.5F + step(20);
    case tallowick::MatchBand::Doubtful:
        return 0.8F + step(70);
    case tallowick::MatchBand::Chosen: // never drawn: the lookup proposes every match, by name
    case tallowick::MatchBand::Title:
    case tallowick::MatchBand::None:
        break;
    }
    return 0.0F;
}

/// The candidates of a row matched to `match`: the match first, then up to kMostCandidates in
/// all, each scoring less than the one before.
std::vector<tallowick::Candidate> DrawCandidates(std::mt19937& random, const std::string& match,
                                                 float score,
                                                 const std::vector<std::string>& pictures) {
    std::vector<tallowick::Candidate> candidates{{match, score}};
    const std::size_t count = 1 + random() % kMostCandidates;
    while (candidates.size() < count && candidates.back().score > 0.1F) {
        candidates.push_back(
            {pictures[random() % pictures.size()], candidates.back().score - 0.05F});
    }
    return candidates;
}

struct PlannedRow {
    tallowick::ResultRow row;
    int romFolder = 0;
};

std::vector<PlannedRow> PlanResultRows() {
    const std::vector<std::string> roms = DistinctRomNames();
    const std::vector<std::string> pictures = PictureNames();
    std::mt19937 random(20240611);
    std::vector<PlannedRow> planned;
    planned.reserve(kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        const bool twin = i % kTwinEvery == kTwinEvery - 1;
        const bool twinOfNext = i % kTwinEvery == kTwinEvery - 2;
        const std::string rom =
            twin ? std::string(tallowick::BaseNameOf(roms[i - 1])) + ".7z" : roms[i];
        const tallowick::MatchBand band = DrawBand(random, twin || twinOfNext);
        if (band == tallowick::MatchBand::None) {
            planned.push_back({tallowick::MakeResultRow(rom, {}, 0.0F)});
            continue;
        }
        const std::string match = band == tallowick::MatchBand::Identical
                                      ? std::string(tallowick::BaseNameOf(rom)) + ".png"
                                      : pictures[random() % pictures.size()];
        const float score = DrawScore(random, band);
        tallowick::ResultRow row = tallowick::MakeResultRow(rom, match, score);
        row.candidates = DrawCandidates(random, match, score, pictures);
        planned.push_back({std::move(row), twin ? 1 : 0});
    }
    return planned;
}

const std::vector<PlannedRow>& LargeResult() {
    static const std::vector<PlannedRow> rows = PlanResultRows();
    return rows;
}

/// Lets the list finish what a change started: its delayed layout, then the repaint, which it
/// posts while laying out and which only a further turn of the event loop handles.
void LetListCatchUp() {
    QApplication::processEvents();
    QApplication::processEvents();
}

/// The result list as the main window has it, at a size a user would give it, with every row of
/// LargeResult.
std::unique_ptr<CSortListCtrl> ShownLargeResultList() {
    auto list = ShownResultList();
    list->AppendScoreColumn(QStringLiteral("Score"), 60);
    list->resize(900, 600);
    for (const PlannedRow& planned : LargeResult()) {
        list->RowsModel().AppendRow(MakeListRow(planned.row, planned.romFolder));
    }
    LetListCatchUp();
    return list;
}

int ShownRowCount(const CSortListCtrl& list) {
    int shown = 0;
    for (int row = 0; row < list.RowCount(); ++row) {
        shown += list.IsRowShown(row) ? 1 : 0;
    }
    return shown;
}

void BM_SwitchRowsShown(benchmark::State& state, RowsShown from, RowsShown to) {
    const auto list = ShownLargeResultList();
    const ResultListModel& model = list->RowsModel();
    for (auto _ : state) {
        state.PauseTiming();
        list->SetRowFilter(RowFilterFor(from, model));
        LetListCatchUp();
        state.ResumeTiming();
        list->SetRowFilter(RowFilterFor(to, model));
        LetListCatchUp();
    }
    state.counters["shown"] = ShownRowCount(*list);
}
BENCHMARK_CAPTURE(BM_SwitchRowsShown, all_to_doubtful, RowsShown::All, RowsShown::Doubtful)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchRowsShown, doubtful_to_without_match, RowsShown::Doubtful,
                  RowsShown::WithoutMatch)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchRowsShown, without_match_to_used_twice, RowsShown::WithoutMatch,
                  RowsShown::NewNameUsedTwice)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SwitchRowsShown, used_twice_to_all, RowsShown::NewNameUsedTwice,
                  RowsShown::All)
    ->Unit(benchmark::kMillisecond);

/// Choosing from the menu of a row in sight: its second candidate, then its first again, in turn.
void BM_ChooseMatchOfOneRow(benchmark::State& state) {
    const auto list = ShownLargeResultList();
    ResultListModel& model = list->RowsModel();
    int row = 0;
    while (model.Row(row)->result.candidates.size() < 2) {
        ++row;
    }
    const std::vector<tallowick::Candidate> candidates = model.Row(row)->result.candidates;
    std::size_t turn = 0;
    for (auto _ : state) {
        const tallowick::Candidate& candidate = candidates[++turn % 2];
        const MatchChoice choice{row, QByteArray::fromStdString(candidate.fileName),
                                 candidate.score};
        model.SetMatches({&choice, 1});
        LetListCatchUp();
    }
}
BENCHMARK(BM_ChooseMatchOfOneRow)->Unit(benchmark::kMillisecond);

/// 1,000 rows, other ones each time for the first hundred times: every 100th row of the list, or
/// a block of consecutive rows.
std::vector<int> ThousandRows(std::int64_t iteration, bool scattered) {
    constexpr int kChosen = 1000;
    constexpr int kSpacing = kRows / kChosen;
    std::vector<int> rows;
    for (int i = 0; i < kChosen; ++i) {
        rows.push_back(scattered ? static_cast<int>(iteration % kSpacing) + i * kSpacing
                                 : static_cast<int>(iteration * kChosen % kRows) + i);
    }
    return rows;
}

void Select(CSortListCtrl& list, const std::vector<int>& rows) {
    QItemSelection selection;
    for (const int row : rows) {
        selection.select(list.RowsModel().index(row, 0), list.RowsModel().index(row, 0));
    }
    list.selectionModel()->select(selection,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

/// "Choose Match > No Match" on 1,000 selected rows, scattered over the list or in one block.
void BM_ChooseNoMatchOfThousandRows(benchmark::State& state) {
    const auto list = ShownLargeResultList();
    const bool scattered = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<int> rows = ThousandRows(state.iterations(), scattered);
        Select(*list, rows);
        LetListCatchUp();
        std::vector<MatchChoice> noMatch;
        for (const int row : rows) {
            noMatch.push_back({row, {}, 0.0F});
        }
        state.ResumeTiming();
        list->RowsModel().SetMatches(noMatch);
        LetListCatchUp();
    }
}
BENCHMARK(BM_ChooseNoMatchOfThousandRows)
    ->ArgName("scattered")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

/// The counts the main window shows under the list, with the mix of the rows as counters.
void BM_CountRows(benchmark::State& state) {
    const auto list = ShownLargeResultList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->RowsModel().Counts());
        LetListCatchUp();
    }
    const ListCounts counts = list->RowsModel().Counts();
    state.counters["matched"] = counts.matched;
    state.counters["doubtful"] = counts.doubtful;
    state.counters["unmatched"] = counts.unmatched;
    state.counters["used_twice"] = counts.newNamesUsedTwice;
}
BENCHMARK(BM_CountRows)->Unit(benchmark::kMillisecond);

void BM_SortLargeResultByClosestMatch(benchmark::State& state) {
    const auto list = ShownLargeResultList();
    bool ascending = true;
    for (auto _ : state) {
        list->SortByColumn(kColumnClosestMatch, ascending);
        LetListCatchUp();
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortLargeResultByClosestMatch)->Unit(benchmark::kMillisecond);

// ---- The main window with 100,000 rows: what follows one change of the list ----

/// The main window, shown at a size a user would give it, its list holding LargeResult.
std::unique_ptr<CTallowickDlg> ShownLargeWindow() {
    auto window = std::make_unique<CTallowickDlg>();
    window->resize(1000, 700);
    window->show();
    for (const PlannedRow& planned : LargeResult()) {
        window->Parts().resultListCtrl.RowsModel().AppendRow(
            MakeListRow(planned.row, planned.romFolder));
    }
    LetListCatchUp();
    return window;
}

/// A New Name typed for one row, as "Modify" gives it, with the window's filter on, and all the
/// window does after it: the filter, the counts line, the preview. The row's name alternates
/// between one of its own and the name of another row, so that the name crosses between used
/// once and used twice every time.
void BM_WindowEditNewName(benchmark::State& state, RowsShown shown) {
    const auto window = ShownLargeWindow();
    window->Parts().resultListActions.ShowRows(shown);
    LetListCatchUp();
    CSortListCtrl& list = window->Parts().resultListCtrl;
    constexpr int kRow = kRows / 2;
    const QByteArray own = list.CellBytes(kRow, kColumnNewName);
    const QByteArray other = list.CellBytes(kRow + 2, kColumnNewName);
    std::size_t turn = 0;
    for (auto _ : state) {
        const QByteArray& name = ++turn % 2 == 1 ? other : own;
        list.SetCellText(kRow, kColumnNewName, std::string_view(name.data(), name.size()));
        LetListCatchUp();
    }
}
BENCHMARK_CAPTURE(BM_WindowEditNewName, all, RowsShown::All)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEditNewName, doubtful, RowsShown::Doubtful)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEditNewName, without_match, RowsShown::WithoutMatch)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEditNewName, used_twice, RowsShown::NewNameUsedTwice)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowEditNewName, unusable, RowsShown::UnusableNewName)
    ->Unit(benchmark::kMillisecond);

/// "No Match" for two rows far apart, the fourth and the last, then their matches back, in turn.
void BM_WindowNoMatchOfTwoFarRows(benchmark::State& state) {
    const auto window = ShownLargeWindow();
    ResultListModel& model = window->Parts().resultListCtrl.RowsModel();
    const std::array rows = {3, kRows - 1};
    std::vector<MatchChoice> matches;
    for (const int row : rows) {
        const ListRow& content = *model.Row(row);
        matches.push_back(
            {row, QByteArray::fromStdString(content.result.closestMatch), content.result.score});
    }
    const std::vector<MatchChoice> noMatch = {{rows[0], {}, 0.0F}, {rows[1], {}, 0.0F}};
    std::size_t turn = 0;
    for (auto _ : state) {
        model.SetMatches(++turn % 2 == 1 ? noMatch : matches);
        LetListCatchUp();
    }
}
BENCHMARK(BM_WindowNoMatchOfTwoFarRows)->Unit(benchmark::kMillisecond);

/// The steps of a Delete on the window's list that a benchmark can time.
enum class DeleteStep { Delete, Undo, Redo };

/// 19,999 rows of the window's 100,000 to delete: standing together (as after Select All on a
/// list of 19,999), or every fifth row (scattered).
std::vector<int> RowsToDelete(bool scattered) {
    constexpr int kDeleted = 19'999;
    const int step = scattered ? 5 : 1;
    std::vector<int> rows;
    for (int row = kRows - step * kDeleted; row < kRows; row += step) {
        rows.push_back(row);
    }
    return rows;
}

/// A Delete of selected rows (see RowsToDelete) as the Delete key gives it, its undo as Ctrl+Z
/// gives it (the rows back in their places and selected again), and its redo, each with the
/// window caught up after it. Only `timed` is timed; the step that leaves the list ready for it
/// again is not.
void BM_WindowDeleteStep(benchmark::State& state, DeleteStep timed) {
    const auto window = ShownLargeWindow();
    CSortListCtrl& list = window->Parts().resultListCtrl;
    RowDecisions& decisions = window->Parts().rowDecisions;
    ResultListActions& listActions = window->Parts().resultListActions;
    const std::vector<int> rows = RowsToDelete(state.range(0) != 0);
    list.SelectRows(rows);
    LetListCatchUp();
    const auto run = [&](DeleteStep step) {
        switch (step) {
        case DeleteStep::Delete:
            decisions.DeleteSelectedRows();
            break;
        case DeleteStep::Undo:
            listActions.UndoAction().trigger();
            break;
        case DeleteStep::Redo:
            listActions.RedoAction().trigger();
            break;
        }
        LetListCatchUp();
    };
    const auto untimed = [&](DeleteStep step) {
        state.PauseTiming();
        run(step);
        state.ResumeTiming();
    };
    if (timed != DeleteStep::Delete) {
        run(DeleteStep::Delete);
    }
    if (timed == DeleteStep::Redo) {
        run(DeleteStep::Undo);
    }
    for (auto _ : state) {
        run(timed);
        untimed(timed == DeleteStep::Undo ? DeleteStep::Redo : DeleteStep::Undo);
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
void BM_WindowDelete(benchmark::State& state) {
    BM_WindowDeleteStep(state, DeleteStep::Delete);
}
void BM_WindowUndoDelete(benchmark::State& state) {
    BM_WindowDeleteStep(state, DeleteStep::Undo);
}
void BM_WindowRedoDelete(benchmark::State& state) {
    BM_WindowDeleteStep(state, DeleteStep::Redo);
}
BENCHMARK(BM_WindowDelete)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowUndoDelete)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRedoDelete)->ArgName("scattered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Ctrl+2, then Ctrl+1: doubtful rows only, then every row.
void BM_WindowSwitchRowsShown(benchmark::State& state) {
    const auto window = ShownLargeWindow();
    std::size_t turn = 0;
    for (auto _ : state) {
        window->Parts().resultListActions.ShowRows(++turn % 2 == 1 ? RowsShown::Doubtful
                                                                   : RowsShown::All);
        LetListCatchUp();
    }
}
BENCHMARK(BM_WindowSwitchRowsShown)->Unit(benchmark::kMillisecond);

/// The counts the window shows, asked for right after one row changed.
void BM_WindowCountsAfterAChange(benchmark::State& state) {
    const auto window = ShownLargeWindow();
    ResultListModel& model = window->Parts().resultListCtrl.RowsModel();
    constexpr int kRow = kRows / 2;
    const ListRow& content = *model.Row(kRow);
    const std::array choices = {MatchChoice{kRow, {}, 0.0F},
                                MatchChoice{kRow,
                                            QByteArray::fromStdString(content.result.closestMatch),
                                            content.result.score}};
    std::size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.SetMatches({&choices[++turn % 2], 1});
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.Counts());
    }
}
BENCHMARK(BM_WindowCountsAfterAChange)->Unit(benchmark::kMicrosecond);

} // namespace
