// SPDX-License-Identifier: MIT
// The review's decisions on the rows; see row_decisions.h.
#include "ui/commands/row_decisions.h"

#include "matching/match_band.h"
#include "ui/base/byte_names.h"
#include "ui/base/count_text.h"
#include "ui/base/message_box.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/unpaired_rows.h"
#include "ui/commands/window_context.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/dialogs/new_filename_dlg.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_selection.h"
#include "ui/session/session.h"
#include "ui/settings/stored_settings.h"

#include <algorithm>
#include <optional>

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

std::vector<int> RowsOf(const std::vector<MatchChoice>& choices) {
    std::vector<int> rows;
    rows.reserve(choices.size());
    for (const MatchChoice& choice : choices) {
        rows.push_back(choice.row);
    }
    return rows;
}

std::vector<MatchChoice> NoMatchFor(const std::vector<int>& rows) {
    std::vector<MatchChoice> choices;
    choices.reserve(rows.size());
    for (const int row : rows) {
        choices.push_back({row, {}, 0.0F});
    }
    return choices;
}

} // namespace

// Only references are kept, so the WindowContext's window, session, jobs, model, selection, edits
// and picker must outlive this object; it is parented to the window.
RowDecisions::RowDecisions(const WindowContext& context)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_model(context.model), m_selection(context.selection),
      m_edits(context.edits), m_picker(context.picker) {}

// With nothing selected and no mark (negative), the result is empty, and DecideAndGoOn then does
// nothing.
std::vector<int> RowDecisions::RowsInHand() const {
    std::vector<int> rows = m_selection.SelectedRows();
    if (rows.empty() && m_selection.SelectionMark() >= 0) {
        rows.push_back(m_selection.SelectionMark());
    }
    return rows;
}

// Rows gone from the model or with too few candidates are skipped: with `rank` 2, a row with two
// candidates gets nothing while one with three gets its third. If no row qualifies, the choices
// are empty and nothing changes.
void RowDecisions::ChooseCandidateOfRowsInHand(std::size_t rank) {
    std::vector<MatchChoice> choices;
    for (const int row : RowsInHand()) {
        const ListRow* content = m_model.Row(row);
        if (content != nullptr && rank < content->result.candidates.size()) {
            const tallowick::Candidate& candidate = content->result.candidates[rank];
            choices.push_back({row, ToBytes(candidate.fileName), candidate.score});
        }
    }
    DecideAndGoOn(tr("Choose Match"), choices);
}

void RowDecisions::ChooseNoMatchForRowsInHand() {
    DecideAndGoOn(tr("No Match"), NoMatchFor(RowsInHand()));
}

void RowDecisions::ChooseMatchOf(int row, const QByteArray& fileName, float score) {
    ChooseMatches(tr("Choose Match"), {{row, fileName, score}});
}

void RowDecisions::ChooseNoMatchFor(const std::vector<int>& rows) {
    ChooseMatches(tr("No Match"), NoMatchFor(rows));
}

void RowDecisions::ChooseMatches(const QString& name, const std::vector<MatchChoice>& choices) {
    // While a job runs the request is dropped without a word.
    if (m_jobs.IsRunning()) {
        return;
    }
    // The rows of the choices, duplicates kept, are the rows the edit records.
    m_edits.ChangeRows(name, RowsOf(choices), [&] { m_model.SetMatches(choices); });
}

void RowDecisions::DecideAndGoOn(const QString& name, const std::vector<MatchChoice>& choices) {
    if (choices.empty() || m_jobs.IsRunning()) {
        return;
    }
    // The highest row among the choices, not the last listed: choices on rows 7, 3 and 5 give 7.
    const int last =
        std::max_element(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            return a.row < b.row;
        })->row;
    // Undone, the decided rows are in hand again; done again, the row after them.
    m_edits.ChangeRows(name, RowsOf(choices), [&] {
        m_model.SetMatches(choices);
        // Under a filter the rows decided may be gone from sight: the first row shown after
        // them.
        const int next = m_selection.FirstShownFrom(last + (m_selection.IsRowShown(last) ? 1 : 0));
        m_selection.GoToRow(next >= 0 ? next : m_selection.LastShownUpTo(last));
    });
}

void RowDecisions::ChooseOtherFile(const std::vector<int>& rows) {
    // In a collection each row's match comes from its own pair's art folder.
    const ListRow* first = rows.empty() ? nullptr : m_model.Row(rows.front());
    // The first row's folder decides the source folder for all; with no rows, or a first row the
    // model lacks, it is looked up with -1.
    const int romFolder = first != nullptr ? first->romFolder : -1;
    const std::string& sourceFolder = m_session.SourceFolderOf(romFolder);
    // Every row is checked before the picker opens: one row without its pair in the session, or
    // with another source folder, refuses the whole action and changes nothing.
    for (const int row : rows) {
        const ListRow* content = m_model.Row(row);
        if (content != nullptr && !m_session.HoldsPairOf(content->result)) {
            ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("rowsWithoutTheirPairs"),
                        tr("No other file can be chosen: %1").arg(RowsWithoutTheirPairsText()));
            return;
        }
        if (content != nullptr && m_session.SourceFolderOf(content->romFolder) != sourceFolder) {
            ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("otherFileRefused"),
                        tr("The rows selected are of several systems or media types, whose "
                           "files lie in different folders. Select rows of one system and "
                           "media type for Other File."));
            return;
        }
    }
    const std::optional<QString> picked =
        m_picker.Picker().PickFile(tr("Choose Match"), ShownPath(sourceFolder), &m_window);
    // Cancelling, or an empty name, leaves the rows as they were.
    if (!picked || picked->isEmpty()) {
        return;
    }
    const QByteArray path = QFile::encodeName(*picked);
    // The folder keeps its trailing slash: "/roms/a.zip" gives slash 5, folder "/roms/", name
    // "a.zip". With no slash, lastIndexOf gives -1, so the folder is empty and the name is the
    // whole path.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray fileName = path.mid(slash + 1);
    // "Go!" copies a match from the folder of files to rename, and from nowhere else.
    if (!m_session.IsSourceFolderOf(romFolder, folder.toStdString())) {
        ShowMessage(m_window, QMessageBox::Warning, QStringLiteral("otherFileRefused"),
                    tr("%1 is not in the folder of files to rename, %2.")
                        .arg(QString::fromUtf8(path), QString::fromUtf8(ToBytes(sourceFolder))));
        return;
    }
    // Each row's score is worked out against that row, so one file may score differently on
    // different rows; rows the model lacks are left out.
    std::vector<MatchChoice> choices;
    for (const int row : rows) {
        if (const ListRow* content = m_model.Row(row)) {
            choices.push_back(
                {row, fileName,
                 ScoreOfChoice(*content, fileName, m_session.Matching().ignoreBrackets)});
        }
    }
    // The file was not listed when the rows were made; a copy must not replace it either.
    m_session.ProtectFile(sourceFolder + fileName.toStdString());
    ChooseMatches(tr("Other File"), choices);
}

void RowDecisions::ClearDoubtfulMatches() {
    if (m_jobs.IsRunning()) {
        return;
    }
    std::vector<int> doubtful;
    // Each row is judged by the model's current threshold, so the count depends on
    // AskDoubtfulThreshold's last value.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (m_model.Band(*m_model.Row(row)) == tallowick::MatchBand::Doubtful) {
            doubtful.push_back(row);
        }
    }
    if (doubtful.empty()) {
        ShowMessage(m_window, QMessageBox::Information, QStringLiteral("clearDoubtful"),
                    tr("No proposed match scores below %1.").arg(m_model.DoubtfulBelow()));
        return;
    }
    // In the plural text the count fills %1 and the threshold later fills %2; in the singular one
    // the threshold fills %1. With 3 rows below 0.5: "3 doubtful matches score below 0.5."
    const QString question =
        doubtful.size() == 1
            ? tr("1 doubtful match scores below %1.")
            : tr("%1 doubtful matches score below %2.").arg(CountText(doubtful.size()));
    QMessageBox box(QMessageBox::Question, m_window.windowTitle(),
                    question.arg(m_model.DoubtfulBelow()), QMessageBox::NoButton, &m_window);
    box.setObjectName(QStringLiteral("clearDoubtful"));
    box.setInformativeText(
        tr("Their rows are left without a match, and \"Go!\" copies nothing for them."));
    QPushButton* clear = box.addButton(tr("Clear Them"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(clear);
    box.exec();
    // Cancel, Esc or closing the box leaves every match in place.
    if (box.clickedButton() == clear) {
        ChooseMatches(tr("Clear Doubtful Matches"), NoMatchFor(doubtful));
    }
}

void RowDecisions::AskDoubtfulThreshold() {
    bool ok = false;
    // The dialog starts at the model's threshold and accepts 0.0 to 2.0 with two decimals, in
    // steps of 0.05.
    const double score = QInputDialog::getDouble(
        &m_window, tr("Doubtful Matches"), tr("Matches that score below this are doubtful:"),
        m_model.DoubtfulBelow(), 0.0, 2.0, 2, &ok, Qt::WindowFlags(), 0.05);
    if (!ok) {
        return;
    }
    // Not an edit: the new threshold is not undone with the rows, and it is stored for later
    // starts.
    m_model.SetDoubtfulBelow(score);
    stored_settings::StoreDoubtfulBelow(score);
}

// Not stored again here; the model simply takes the stored value.
void RowDecisions::RestoreDoubtfulThreshold() {
    m_model.SetDoubtfulBelow(stored_settings::StoredDoubtfulBelow());
}

void RowDecisions::GoToDoubtfulRow(int step) {
    const auto doubtful = [this](int row) {
        return m_model.Band(*m_model.Row(row)) == tallowick::MatchBand::Doubtful;
    };
    const int current = m_selection.SelectionMark();
    // A current row the user has not gone to yet (the list makes its first row current when it
    // takes the focus) is where the search starts; else the row after it, or the end of the
    // list the user starts at.
    const bool goneTo = current >= 0 && m_selection.SelectedRows() == std::vector<int>{current};
    int row = current >= 0 && !goneTo && m_selection.IsRowShown(current) ? current
              : current >= 0 ? m_selection.ShownRowBeside(current, step)
              : step > 0     ? m_selection.FirstShownFrom(0)
                             : m_selection.LastShownUpTo(m_model.rowCount() - 1);
    // Walks shown rows by `step` until a doubtful one or a negative row at the end; none found
    // leaves the selection as it was.
    while (row >= 0 && !doubtful(row)) {
        row = m_selection.ShownRowBeside(row, step);
    }
    if (row >= 0) {
        m_selection.GoToRow(row);
    }
}

void RowDecisions::DeleteSelectedRows() {
    if (m_jobs.IsRunning()) {
        return;
    }
    const std::vector<int> selected = m_selection.SelectedRows();
    if (selected.empty()) {
        // Row 0 is marked even when the list is empty.
        m_selection.SetSelectionMark(0); // nothing to undo: the first row is only marked
        return;
    }
    m_edits.DeleteRows(selected);
}

void RowDecisions::EditSelectedNames() {
    if (m_jobs.IsRunning()) {
        return;
    }
    const std::vector<int> rows = m_selection.SelectedRows();
    // The names edited before the user stops are one edit.
    m_edits.ChangeRows(tr("Modify"), rows, [&] { EditNames(rows); });
}

void RowDecisions::EditNames(const std::vector<int>& rows) {
    CNewFilenameDlg dialog(&m_window);
    // The dialog shows the row's place among all of them, as the second of five rows.
    for (std::size_t place = 0; place < rows.size(); ++place) {
        const int row = rows[place];
        const ListRow& content = *m_model.Row(row);
        const QByteArray ownName = ToBytes(content.result.newName);
        const bool copied = content.HasMatch();
        dialog.SetRow(ToBytes(content.result.romName), static_cast<int>(place) + 1,
                      static_cast<int>(rows.size()), copied,
                      [this, ownName, copied, &content](const QByteArray& name) {
                          // The row itself counts among the rows copying to its own name.
                          const bool own = copied && name == ownName;
                          return m_model.RowsCopyingTo(
                                     CopiedName(content.result, BytesView(name))) > (own ? 1 : 0);
                      });
        dialog.m_strName = ownName;
        const int result = dialog.exec(); // after Esc m_strName still holds the row's name
        // Skip the Rest stops at once; names set on earlier rows stay in the edit.
        if (result == CNewFilenameDlg::kSkipTheRest) {
            return;
        }
        // After Esc this writes the row's unchanged name back.
        m_model.SetText(row, kColumnNewName, BytesView(dialog.m_strName));
    }
}
