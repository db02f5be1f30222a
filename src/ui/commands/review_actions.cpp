// SPDX-License-Identifier: MIT
#include "ui/commands/review_actions.h"

#include "matching/match_band.h"
#include "ui/commands/list_edits.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/dialogs/new_filename_dlg.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/byte_names.h"
#include "ui/list/match_band_style.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/session/session.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUndoStack>

namespace {

/// Where the doubtful threshold is kept among the program's settings.
const QString kDoubtfulBelowKey = QStringLiteral("Settings/DoubtfulBelow");

/// What an empty list says while `rows` are shown and the list holds others.
QString EmptyListText(RowsShown rows) {
    // Only the filters get a text of their own; each names the filter that came up empty and how
    // to show every row again.
    switch (rows) {
    case RowsShown::All:
        break;
    case RowsShown::Doubtful:
        return ReviewActions::tr("No doubtful matches. Ctrl+1 shows all rows.");
    case RowsShown::WithoutMatch:
        return ReviewActions::tr("Every row has a match. Ctrl+1 shows all rows.");
    case RowsShown::NewNameUsedTwice:
        return ReviewActions::tr("No New Name is used twice. Ctrl+1 shows all rows.");
    case RowsShown::UnusableNewName:
        return ReviewActions::tr("Every New Name can be a file name. Ctrl+1 shows all rows.");
    }
    // Reached for All, and for any value the switch does not list: an empty text, so a list with
    // no rows at all under "All Rows" shows no hint.
    return {};
}

} // namespace

// Every command of the review is built here, as actions of the window. Key presses on the list are
// sent through eventFilter first.
ReviewActions::ReviewActions(QWidget& window, Session& session, const JobRunner& jobs,
                             CSortListCtrl& list, const QCheckBox& ignoreBrackets, ListEdits& edits)
    : QObject(&window), m_window(window), m_session(session), m_jobs(jobs), m_list(list),
      m_ignoreBrackets(ignoreBrackets), m_edits(edits) {
    // Fills m_showActions with one action for each of the five RowsShown values. ShowRows looks
    // its action up with at(), which throws for a value that has none.
    CreateActions();
    CreateUndoActions();
    // Key presses on the list pass through eventFilter before the list sees them. The decision
    // keys are used up there, and every other key goes on to the list.
    list.installEventFilter(this);
    connect(&list, &QWidget::customContextMenuRequested, this, &ReviewActions::OnListRightClick);
    // Delete arrives from the list's own keyPressed signal and is dropped while a job runs, so no
    // row goes from under the job.
    connect(&list, &CSortListCtrl::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Delete && !m_jobs.IsRunning()) {
            DeleteSelectedRows();
        }
    });
    // A double click edits the New Names of the selected rows, as F2 does, but never while a job
    // runs.
    connect(&list, &CSortListCtrl::listDoubleClicked, this, [this] {
        if (!m_jobs.IsRunning()) {
            EditSelectedNames();
        }
    });
}

// Every action is given to the window as parent and added to it. That keeps it alive as long as
// the window, and its keys work from any widget in the window.
void ReviewActions::CreateActions() {
    const auto makeAction = [this](const QString& text, const QKeySequence& keys) {
        auto* action = new QAction(text, &m_window);
        action->setShortcut(keys);
        m_window.addAction(action); // the keys work wherever the focus is in the window
        return action;
    };
    // A QActionGroup is exclusive by default, so checking one Show action unchecks the one shown
    // before.
    m_showGroup = new QActionGroup(&m_window);
    const auto makeShow = [&](const QString& text, int key, RowsShown rows,
                              std::optional<tallowick::MatchBand> swatch = std::nullopt) {
        // The filters take Ctrl with a digit, because the plain digits are decision keys in the
        // list and OnDecisionKey lets any key with Ctrl through.
        QAction* action = makeAction(text, QKeySequence(Qt::CTRL | key));
        action->setCheckable(true);
        action->setActionGroup(m_showGroup);
        if (swatch) {
            // The icon is the swatch of the band the filter shows, the same one the rows of that
            // band carry.
            action->setIcon(BandSwatch(*swatch));
        }
        connect(action, &QAction::triggered, this, [this, rows] { ShowRows(rows); });
        m_showActions[rows] = action;
    };
    makeShow(tr("All Rows"), Qt::Key_1, RowsShown::All);
    // Checked from the start to agree with m_rowsShown, which also starts as All.
    m_showActions[RowsShown::All]->setChecked(true);
    makeShow(tr("Doubtful Matches"), Qt::Key_2, RowsShown::Doubtful,
             tallowick::MatchBand::Doubtful);
    makeShow(tr("Rows Without a Match"), Qt::Key_3, RowsShown::WithoutMatch,
             tallowick::MatchBand::None);
    makeShow(tr("New Names Used Twice"), Qt::Key_4, RowsShown::NewNameUsedTwice);
    makeShow(tr("Unusable New Names"), Qt::Key_5, RowsShown::UnusableNewName);
    // An empty key sequence: this command is reached only from the menus.
    m_actDoubtfulThreshold = makeAction(tr("Doubtful Below..."), {});
    connect(m_actDoubtfulThreshold, &QAction::triggered, this,
            &ReviewActions::AskDoubtfulThreshold);
    m_actPreview = makeAction(tr("Preview"), QKeySequence(Qt::Key_F3));
    m_actPreview->setCheckable(true);
    // F3 also closes the preview from the preview itself.
    m_actPreview->setShortcutContext(Qt::ApplicationShortcut);
    // Spelt out: the standard keys of "Save As" are none on some desktops.
    m_actSaveList =
        makeAction(tr("Save List As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Undo Last Copy, Open List and Save List are given no handler here: the window reaches them
    // through the accessors in the header.
    m_actUndoLastCopy = makeAction(tr("Undo Last Copy..."), {});
    m_actOpenList = makeAction(tr("Open List..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    // A plain N is a window shortcut. OnDecisionKey also takes N for the keys the preview hands on
    // to the list.
    m_actNextDoubtful = makeAction(tr("Next Doubtful Row"), QKeySequence(Qt::Key_N));
    connect(m_actNextDoubtful, &QAction::triggered, this, [this] { GoToDoubtfulRow(+1); });
    m_actPreviousDoubtful =
        makeAction(tr("Previous Doubtful Row"), QKeySequence(Qt::SHIFT | Qt::Key_N));
    connect(m_actPreviousDoubtful, &QAction::triggered, this, [this] { GoToDoubtfulRow(-1); });
    m_actClearDoubtful = makeAction(tr("Clear Doubtful Matches..."), {});
    connect(m_actClearDoubtful, &QAction::triggered, this, &ReviewActions::ClearDoubtfulMatches);
}

// Two actions mirror the undo stack of the list edits: their texts name the edit they undo or
// redo, and they are enabled only when the stack can undo or redo.
void ReviewActions::CreateUndoActions() {
    QUndoStack& stack = m_edits.Stack();
    const auto makeAction = [this](const QList<QKeySequence>& keys, bool canNow,
                                   const std::function<void()>& act) {
        auto* action = new QAction(&m_window);
        action->setShortcuts(keys);
        action->setEnabled(canNow);
        m_window.addAction(action);
        // A triggered action does nothing while a job runs, even when it is enabled.
        connect(action, &QAction::triggered, this, [this, act] {
            if (!m_jobs.IsRunning()) {
                act();
            }
        });
        return action;
    };
    // Ctrl+Shift+Z on every desktop, besides what the platform has for Redo (Ctrl+Y on some).
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    // The platform's Redo keys are added after Ctrl+Shift+Z, without repeats: where the platform
    // gives Ctrl+Shift+Z and Ctrl+Y, the list ends up Ctrl+Shift+Z, Ctrl+Y.
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(keys)) {
            redoKeys << keys;
        }
    }
    m_actUndo = makeAction(QKeySequence::keyBindings(QKeySequence::Undo), stack.canUndo(),
                           [&stack] { stack.undo(); });
    m_actRedo = makeAction(redoKeys, stack.canRedo(), [&stack] { stack.redo(); });
    // For an undo text of "Choose Match" the action reads "Undo Choose Match"; with an empty text
    // it reads plain "Undo".
    const auto showUndo = [this](const QString& edit) {
        m_actUndo->setText(edit.isEmpty() ? tr("Undo") : tr("Undo %1").arg(edit));
    };
    const auto showRedo = [this](const QString& edit) {
        m_actRedo->setText(edit.isEmpty() ? tr("Redo") : tr("Redo %1").arg(edit));
    };
    // Set once now, because the stack's signals fire only when the texts change.
    showUndo(stack.undoText());
    showRedo(stack.redoText());
    connect(&stack, &QUndoStack::undoTextChanged, this, showUndo);
    connect(&stack, &QUndoStack::redoTextChanged, this, showRedo);
    connect(&stack, &QUndoStack::canUndoChanged, m_actUndo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, m_actRedo, &QAction::setEnabled);
}

// The indices of the rows are handed to ChangeRows with the change itself, which ChangeRows runs
// through the callback. The model is changed only inside that callback.
void ReviewActions::ChooseMatches(const QString& name, const std::vector<MatchChoice>& choices) {
    std::vector<int> rows;
    rows.reserve(choices.size());
    for (const MatchChoice& choice : choices) {
        rows.push_back(choice.row);
    }
    m_edits.ChangeRows(name, rows, [&] { m_list.Model().ChooseMatches(choices); });
}

void ReviewActions::RestoreDoubtfulThreshold() {
    // A missing key gives tallowick::kDefaultDoubtfulBelow, so the threshold has a value before
    // the user has ever set one.
    const QSettings settings;
    m_list.Model().SetDoubtfulBelow(
        settings.value(kDoubtfulBelowKey, tallowick::kDefaultDoubtfulBelow).toDouble());
}

// The menu is built anew on each right click. Its own actions are not connected to anything. Each
// one is a key in `commands`, and the one chosen is run after exec returns.
void ReviewActions::OnListRightClick(const QPoint& position) {
    if (m_jobs.IsRunning()) {
        return;
    }
    QMenu menu(&m_window);
    menu.setObjectName(QStringLiteral("rowMenu"));
    // What each of the menu's own actions does; the window-wide ones do it themselves.
    std::map<const QAction*, std::function<void()>> commands;
    const std::vector<int> selected = m_list.SelectedRows();
    if (!selected.empty()) {
        QAction* rename = menu.addAction(tr("Rename"));
        // Disabled while the session has no destination folder.
        rename->setEnabled(!m_session.DestFolder().empty());
        commands[rename] = [this] { emit renameAsked(); };
        // The keys that do the same in the list, shown beside the commands.
        QAction* modify = menu.addAction(tr("Modify"));
        modify->setShortcut(QKeySequence(Qt::Key_F2));
        commands[modify] = [this] { EditSelectedNames(); };
        QAction* remove = menu.addAction(tr("Delete"));
        remove->setShortcut(QKeySequence(QKeySequence::Delete));
        commands[remove] = [this] { DeleteSelectedRows(); };
        menu.addSeparator();
        AddChooseMatchMenu(menu, selected, commands);
    }
    menu.addAction(m_actPreview);
    AddListCommands(menu);

    // exec returns null when the menu is dismissed. A window-wide action chosen here is also not
    // in `commands`, so nothing runs twice.
    const QAction* chosen = menu.exec(m_list.viewport()->mapToGlobal(position));
    if (const auto command = commands.find(chosen); command != commands.end()) {
        command->second();
    }
}

// The candidates are offered only when one row is selected. No Match and Other File apply to any
// number of rows.
void ReviewActions::AddChooseMatchMenu(QMenu& menu, const std::vector<int>& rows,
                                       std::map<const QAction*, std::function<void()>>& commands) {
    QMenu* choose = menu.addMenu(tr("Choose Match"));
    choose->setObjectName(QStringLiteral("chooseMatchMenu"));
    if (rows.size() == 1) {
        AddCandidateActions(*choose, rows.front(), commands);
    }
    // A choice with an empty name and a score of 0 leaves its row without a match.
    commands[choose->addAction(tr("No Match"))] = [this, rows] {
        std::vector<MatchChoice> choices;
        for (const int row : rows) {
            choices.push_back({row, {}, 0.0F});
        }
        ChooseMatches(tr("No Match"), choices);
    };
    QAction* other = choose->addAction(tr("Other File..."));
    // Disabled while the session has no folder of files to rename to pick from.
    other->setEnabled(!m_session.SourceFolder().empty());
    commands[other] = [this, rows] { ChooseOtherFile(rows); };
}

void ReviewActions::AddCandidateActions(QMenu& menu, int row,
                                        std::map<const QAction*, std::function<void()>>& commands) {
    const ResultListModel& model = m_list.Model();
    const ListRow* content = model.Row(row);
    if (content == nullptr) {
        return;
    }
    // Held as bytes, so that each candidate's name can be compared with it as it stands.
    const QByteArray current = ToBytes(content->result.closestMatch);
    const auto addChoice = [&](const QByteArray& fileName, float score) {
        // The score goes where a menu puts a shortcut: right-aligned, in a column of its own.
        QAction* action =
            menu.addAction(BandSwatch(tallowick::BandOf(true, score, model.DoubtfulBelow())),
                           // A tab would start the score's column early; an ampersand, a shortcut.
                           QString::fromUtf8(fileName)
                                   .replace(QLatin1Char('&'), QStringLiteral("&&"))
                                   .replace(QLatin1Char('\t'), QLatin1Char(' ')) +
                               QLatin1Char('\t') + ShortScoreString(score));
        action->setCheckable(true);
        // Checked only where the name is the row's current match, byte for byte.
        action->setChecked(fileName == current);
        if (action->isChecked()) {
            // Next to a swatch, a style may show the check only faintly.
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        // fileName is captured by copy: the command runs after this function has returned, once
        // the menu closes.
        commands[action] = [this, row, fileName, score] {
            ChooseMatches(tr("Choose Match"), {{row, fileName, score}});
        };
    };
    // A match chosen from elsewhere is among the choices too, so that it shows as the current.
    if (content->HasMatch() && content->MatchRank() == 0) {
        addChoice(current, content->result.score);
    }
    for (const tallowick::Candidate& candidate : content->result.candidates) {
        addChoice(QByteArray::fromStdString(candidate.fileName), candidate.score);
    }
    // With no match and no candidates nothing was added, so no separator stands above No Match.
    if (!menu.isEmpty()) {
        menu.addSeparator();
    }
}

void ReviewActions::ChooseOtherFile(const std::vector<int>& rows) {
    const std::string& sourceFolder = m_session.SourceFolder();
    const std::optional<QString> picked = m_picker->PickFile(
        tr("Choose Match"), QFile::decodeName(QByteArray::fromStdString(sourceFolder)), &m_window);
    // A cancelled picker gives nothing or an empty name, and then the rows keep their matches.
    if (!picked || picked->isEmpty()) {
        return;
    }
    const QByteArray path = QFile::encodeName(*picked);
    // Split after the last slash, so the folder keeps its slash: "/a/b/x.png" gives "/a/b/" and
    // "x.png". With no slash, the folder is empty and the name is the whole path.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1);
    const QByteArray fileName = path.mid(slash + 1);
    // "Go!" copies a match from the folder of files to rename, and from nowhere else.
    if (!m_session.IsSourceFolder(folder.toStdString())) {
        QMessageBox box(QMessageBox::Warning, m_window.windowTitle(),
                        tr("%1 is not in the folder of files to rename, %2.")
                            .arg(QString::fromUtf8(path), QString::fromUtf8(ToBytes(sourceFolder))),
                        QMessageBox::Ok, &m_window);
        box.setObjectName(QStringLiteral("otherFileRefused"));
        box.exec();
        return;
    }
    const ResultListModel& model = m_list.Model();
    std::vector<MatchChoice> choices;
    for (const int row : rows) {
        // A row the model no longer holds is skipped.
        if (const ListRow* content = model.Row(row)) {
            choices.push_back(
                {row, fileName, ScoreOfChoice(*content, fileName, m_ignoreBrackets.isChecked())});
        }
    }
    // The file was not listed when the rows were made; a copy must not replace it either.
    m_session.ProtectSourceFile(fileName.toStdString());
    ChooseMatches(tr("Other File"), choices);
}

void ReviewActions::AddListCommands(QMenu& menu) {
    QMenu* show = menu.addMenu(tr("Show"));
    show->setObjectName(QStringLiteral("showMenu"));
    // In the order they were made: All, Doubtful, Without a Match, Used Twice, Unusable, with
    // Ctrl+1 to Ctrl+5.
    show->addActions(m_showGroup->actions());
    show->addSeparator();
    show->addAction(m_actNextDoubtful);
    show->addAction(m_actPreviousDoubtful);
    show->addSeparator();
    show->addAction(m_actDoubtfulThreshold);
    menu.addAction(m_actClearDoubtful);
    menu.addSeparator();
    menu.addAction(m_actUndo);
    menu.addAction(m_actRedo);
    menu.addSeparator();
    menu.addAction(m_actOpenList);
    menu.addAction(m_actSaveList);
    menu.addAction(m_actUndoLastCopy);
}

// Only key presses on the list are looked at. Returning true uses the key up, so the list never
// sees it.
bool ReviewActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_list && event->type() == QEvent::KeyPress) {
        return OnDecisionKey(static_cast<const QKeyEvent&>(*event));
    }
    return QObject::eventFilter(watched, event);
}

bool ReviewActions::OnDecisionKey(const QKeyEvent& event) {
    const int key = event.key();
    // The keypad flag is dropped, so the digits of the keypad decide just as the digits of the top
    // row do.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Any modifier other than Shift, such as Ctrl with a digit for the Show filters, is left to
    // the list and the window. While a job runs, no key is taken.
    if (m_jobs.IsRunning() || (modifiers & ~Qt::ShiftModifier) != Qt::NoModifier) {
        return false;
    }
    if (key == Qt::Key_N) {
        // Here for the keys the preview hands on; in the main window the action takes them.
        GoToDoubtfulRow(modifiers == Qt::ShiftModifier ? -1 : +1);
        return true;
    }
    // Shift counts only with N; Shift with any other key is not a decision.
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    if (key == Qt::Key_F2) {
        EditSelectedNames();
        return true;
    }
    std::vector<MatchChoice> choices;
    // 0 and Backspace leave every row to decide without a match.
    const bool noMatch = key == Qt::Key_0 || key == Qt::Key_Backspace;
    if (noMatch) {
        for (const int row : RowsToDecide()) {
            choices.push_back({row, {}, 0.0F});
        }
    } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Qt's digit keys are consecutive, so key 1 picks rank 0 and key 9 rank 8. A row with
        // fewer candidates is skipped: key 3 on a row with 2 candidates changes nothing.
        const auto rank = static_cast<std::size_t>(key - Qt::Key_1);
        for (const int row : RowsToDecide()) {
            const ListRow* content = m_list.Row(row);
            if (content != nullptr && rank < content->result.candidates.size()) {
                const tallowick::Candidate& candidate = content->result.candidates[rank];
                choices.push_back(
                    {row, QByteArray::fromStdString(candidate.fileName), candidate.score});
            }
        }
    } else {
        // Every other key goes on to the list.
        return false;
    }
    // The key is used up even when no row got a choice; DecideAndGoOn then does nothing.
    DecideAndGoOn(noMatch ? tr("No Match") : tr("Choose Match"), choices);
    return true;
}

// A selection mark below 0 stands for no current row, so the result can be empty.
std::vector<int> ReviewActions::RowsToDecide() const {
    std::vector<int> rows = m_list.SelectedRows();
    if (rows.empty() && m_list.SelectionMark() >= 0) {
        rows.push_back(m_list.SelectionMark());
    }
    return rows;
}

void ReviewActions::DecideAndGoOn(const QString& name, const std::vector<MatchChoice>& choices) {
    if (choices.empty()) {
        return;
    }
    // The decided row with the highest index; the row after it in sight becomes current.
    const int last =
        std::max_element(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
            return a.row < b.row;
        })->row;
    std::vector<int> rows;
    for (const MatchChoice& choice : choices) {
        rows.push_back(choice.row);
    }
    // Undone, the decided rows are in hand again; done again, the row after them.
    m_edits.ChangeRows(name, rows, [&] {
        m_list.Model().ChooseMatches(choices);
        // Under a filter the rows decided may be gone from sight: the first row shown after
        // them.
        const int next = m_list.FirstShownFrom(last + (m_list.IsRowShown(last) ? 1 : 0));
        m_list.GoToRow(next >= 0 ? next : m_list.LastShownUpTo(last));
    });
}

// The search moves through the rows shown, one by one, in the direction of `step`.
void ReviewActions::GoToDoubtfulRow(int step) {
    const ResultListModel& model = m_list.Model();
    const auto doubtful = [&model](int row) {
        return model.Band(*model.Row(row)) == tallowick::MatchBand::Doubtful;
    };
    const int current = m_list.SelectionMark();
    // A current row the user has not gone to yet (the list makes its first row current when it
    // takes the focus) is where the search starts; else the row after it, or the end of the
    // list the user starts at.
    const bool goneTo = current >= 0 && m_list.SelectedRows() == std::vector<int>{current};
    // Current row 4 selected alone: the search starts beside it, at the next or the previous row
    // shown. Row 4 current but not selected, and shown: it starts at 4 itself. No current row: at
    // the first row shown for +1, at the last for -1.
    int row = current >= 0 && !goneTo && m_list.IsRowShown(current) ? current
              : current >= 0 ? m_list.ShownRowBeside(current, step)
              : step > 0     ? m_list.FirstShownFrom(0)
                             : m_list.LastShownUpTo(model.rowCount() - 1);
    // Walks until it finds a doubtful row, or -1 past the end of the rows shown.
    while (row >= 0 && !doubtful(row)) {
        row = m_list.ShownRowBeside(row, step);
    }
    // With no doubtful row in that direction, the current row stays as it was.
    if (row >= 0) {
        m_list.GoToRow(row);
    }
    // The decisions that follow are keys of the list.
    m_list.setFocus();
}

void ReviewActions::DeleteSelectedRows() {
    const std::vector<int> selected = m_list.SelectedRows();
    if (selected.empty()) {
        m_list.SetSelectionMark(0); // nothing to undo: the first row is only marked
        return;
    }
    // All the selected rows go as one edit.
    m_edits.DeleteRows(selected);
}

// Checking the action here keeps the Show menu in step when the filter is set from elsewhere. The
// signal lets the window follow as well.
void ReviewActions::ShowRows(RowsShown rows) {
    m_rowsShown = rows;
    m_list.SetRowFilter(RowFilterFor(rows, m_list.Model()));
    m_list.SetEmptyText(EmptyListText(rows));
    m_showActions.at(rows)->setChecked(true);
    emit rowsShownChanged(rows);
}

void ReviewActions::ClearDoubtfulMatches() {
    if (m_jobs.IsRunning()) {
        return;
    }
    const ResultListModel& model = m_list.Model();
    std::vector<MatchChoice> noMatch;
    // Every row of the model is scanned, the hidden ones under a filter as well.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.Band(*model.Row(row)) == tallowick::MatchBand::Doubtful) {
            noMatch.push_back({row, {}, 0.0F});
        }
    }
    if (noMatch.empty()) {
        QMessageBox box(QMessageBox::Information, m_window.windowTitle(),
                        tr("No proposed match scores below %1.").arg(model.DoubtfulBelow()),
                        QMessageBox::Ok, &m_window);
        box.setObjectName(QStringLiteral("clearDoubtful"));
        box.exec();
        return;
    }
    // For several rows the count fills %1 first, in the locale's digit grouping. The threshold
    // then fills %2 through question.arg below. For 1200 rows and 0.6 that reads "1,200 doubtful
    // matches score below 0.6."
    const QString question =
        noMatch.size() == 1 ? tr("1 doubtful match scores below %1.")
                            : tr("%1 doubtful matches score below %2.")
                                  .arg(QLocale().toString(static_cast<qulonglong>(noMatch.size())));
    QMessageBox box(QMessageBox::Question, m_window.windowTitle(),
                    question.arg(model.DoubtfulBelow()), QMessageBox::NoButton, &m_window);
    box.setObjectName(QStringLiteral("clearDoubtful"));
    box.setInformativeText(
        tr("Their rows are left without a match, and \"Go!\" copies nothing for them."));
    QPushButton* clear = box.addButton(tr("Clear Them"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(clear);
    box.exec();
    // Only Clear Them changes rows; Cancel and Esc leave them as they were.
    if (box.clickedButton() == clear) {
        ChooseMatches(tr("Clear Doubtful Matches"), noMatch);
    }
}

void ReviewActions::AskDoubtfulThreshold() {
    ResultListModel& model = m_list.Model();
    bool ok = false;
    // From 0 to 2, with two decimals and a step of 0.05.
    const double score = QInputDialog::getDouble(
        &m_window, tr("Doubtful Matches"), tr("Matches that score below this are doubtful:"),
        model.DoubtfulBelow(), 0.0, 2.0, 2, &ok, Qt::WindowFlags(), 0.05);
    // Cancel leaves both the list and the settings unchanged.
    if (!ok) {
        return;
    }
    model.SetDoubtfulBelow(score);
    QSettings settings;
    // Kept where RestoreDoubtfulThreshold reads it back on the next start.
    settings.setValue(kDoubtfulBelowKey, score);
}

void ReviewActions::EditSelectedNames() {
    const std::vector<int> rows = m_list.SelectedRows();
    // The names edited before the user stops are one edit.
    m_edits.ChangeRows(tr("Modify"), rows, [&] { EditNames(rows); });
}

// One dialog serves every row in turn; rows are taken in the order the selection gives them.
void ReviewActions::EditNames(const std::vector<int>& rows) {
    const ResultListModel& model = m_list.Model();
    CNewFilenameDlg dialog(&m_window);
    for (std::size_t place = 0; place < rows.size(); ++place) {
        const int row = rows[place];
        const ListRow& content = *model.Row(row);
        const QByteArray ownName = ToBytes(content.result.newName);
        const bool copied = content.HasMatch();
        dialog.SetRow(ToBytes(content.result.romName), static_cast<int>(place) + 1,
                      static_cast<int>(rows.size()), copied,
                      [&model, ownName, copied](const QByteArray& name) {
                          // The row itself counts among the rows copying to its own name.
                          const bool own = copied && name == ownName;
                          // The check for a name that other rows already use. A matched row named
                          // "x" with one other row also copying to "x" counts 2, above its own 1,
                          // so it clashes. A row without a match clashes as soon as any row copies
                          // to the name.
                          return model.RowsCopyingTo(BytesView(name)) > (own ? 1 : 0);
                      });
        dialog.m_strName = ownName;
        const int result = dialog.exec(); // after Esc m_strName still holds the row's name
        // Skip The Rest stops here; the names already set stay part of the one edit.
        if (result == CNewFilenameDlg::kSkipTheRest) {
            return;
        }
        // After Esc the row's own name is written back, unchanged.
        m_list.SetCellText(row, kColumnNewName, BytesView(dialog.m_strName));
    }
}
