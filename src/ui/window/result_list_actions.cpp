// SPDX-License-Identifier: MIT
// The result list's menu, keys and filters; see result_list_actions.h.
#include "ui/window/result_list_actions.h"

#include "matching/match_band.h"
#include "ui/base/byte_names.h"
#include "ui/base/window_action.h"
#include "ui/collection/collection_filter.h"
#include "ui/commands/list_edits.h"
#include "ui/commands/row_decisions.h"
#include "ui/commands/window_context.h"
#include "ui/jobs/job_runner.h"
#include "ui/list/match_band_style.h"
#include "ui/list/result_list_model.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/session/session.h"

#include <algorithm>
#include <optional>

#include <QAction>
#include <QActionGroup>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>

namespace {

/// What an empty list says while `rows` are shown and the list holds others.
QString EmptyListText(RowsShown rows) {
    // All has no message of its own: the list then shows every row, so it is empty only when it
    // holds none.
    switch (rows) {
    case RowsShown::All:
        break;
    case RowsShown::Doubtful:
        return ResultListActions::tr("No doubtful matches. Ctrl+1 shows all rows.");
    case RowsShown::WithoutMatch:
        return ResultListActions::tr("Every row has a match. Ctrl+1 shows all rows.");
    case RowsShown::NewNameUsedTwice:
        return ResultListActions::tr("No New Name is used twice. Ctrl+1 shows all rows.");
    case RowsShown::UnusableNewName:
        return ResultListActions::tr("Every New Name can be a file name. Ctrl+1 shows all rows.");
    }
    // Reached for All and for any value no case names, giving an empty text.
    return {};
}

} // namespace

// Parented to the window, so it lives as long as the window; the collection filter is a child of
// this object.
ResultListActions::ResultListActions(const WindowContext& context, CSortListCtrl& list,
                                     RowDecisions& decisions, WindowActions windowActions)
    : QObject(&context.window), m_window(context.window), m_session(context.session),
      m_jobs(context.jobs), m_list(list), m_decisions(decisions), m_edits(context.edits),
      m_windowActions(windowActions), m_collectionFilter(new CollectionFilter(this)) {
    // A change of system or media type applies the row kind shown now again, narrowed by the new
    // choice.
    connect(m_collectionFilter, &CollectionFilter::changed, this,
            [this] { ShowRows(m_rowsShown); });
    CreateActions();
    CreateUndoActions();
    // Key presses reach eventFilter() before the list handles them, so the decision keys can be
    // taken from it.
    list.installEventFilter(this);
    connect(&list, &QWidget::customContextMenuRequested, this,
            &ResultListActions::OnListRightClick);
    // Delete comes through the list's own signal rather than the event filter, which passes it on
    // as no decision key.
    connect(&list, &CSortListCtrl::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Delete) {
            m_decisions.DeleteSelectedRows();
        }
    });
    connect(&list, &CSortListCtrl::listDoubleClicked, &decisions, &RowDecisions::EditSelectedNames);
}

void ResultListActions::CreateActions() {
    m_showGroup = new QActionGroup(&m_window);
    // Each filter is a checkable Ctrl+digit action of the window in one exclusive group, so
    // checking one unchecks the one shown before.
    const auto makeShow = [&](const QString& text, int key, RowsShown rows,
                              std::optional<tallowick::MatchBand> swatch = std::nullopt) {
        QAction* action = AddWindowAction(m_window, text, QKeySequence(Qt::CTRL | key));
        action->setCheckable(true);
        action->setActionGroup(m_showGroup);
        if (swatch) {
            action->setIcon(BandSwatch(*swatch));
        }
        connect(action, &QAction::triggered, this, [this, rows] {
            // Only All clears the system and media choice; the other kinds keep it and are
            // narrowed by it in ShowRows().
            if (rows == RowsShown::All) {
                m_collectionFilter->Clear(); // every row: of every system and media type too
            }
            ShowRows(rows);
        });
        // ShowRows() looks the action up with at(), so each RowsShown it is given must have an
        // action made here.
        m_showActions[rows] = action;
    };
    makeShow(tr("All Rows"), Qt::Key_1, RowsShown::All);
    // Matches the initial m_rowsShown, so the menu and the list agree before any filter is chosen.
    m_showActions[RowsShown::All]->setChecked(true);
    makeShow(tr("Doubtful Matches"), Qt::Key_2, RowsShown::Doubtful,
             tallowick::MatchBand::Doubtful);
    makeShow(tr("Rows Without a Match"), Qt::Key_3, RowsShown::WithoutMatch,
             tallowick::MatchBand::None);
    makeShow(tr("New Names Used Twice"), Qt::Key_4, RowsShown::NewNameUsedTwice);
    makeShow(tr("Unusable New Names"), Qt::Key_5, RowsShown::UnusableNewName);
    m_doubtfulThresholdAction = AddWindowAction(m_window, tr("Doubtful Below..."), {});
    connect(m_doubtfulThresholdAction, &QAction::triggered, &m_decisions,
            &RowDecisions::AskDoubtfulThreshold);
    m_nextDoubtfulAction =
        AddWindowAction(m_window, tr("Next Doubtful Row"), QKeySequence(Qt::Key_N));
    connect(m_nextDoubtfulAction, &QAction::triggered, this, [this] { GoToDoubtfulRow(+1); });
    m_previousDoubtfulAction =
        AddWindowAction(m_window, tr("Previous Doubtful Row"), QKeySequence(Qt::SHIFT | Qt::Key_N));
    connect(m_previousDoubtfulAction, &QAction::triggered, this, [this] { GoToDoubtfulRow(-1); });
    m_clearDoubtfulAction = AddWindowAction(m_window, tr("Clear Doubtful Matches..."), {});
    connect(m_clearDoubtfulAction, &QAction::triggered, &m_decisions,
            &RowDecisions::ClearDoubtfulMatches);
}

void ResultListActions::CreateUndoActions() {
    // Each action is added to the window, not to a menu, so its shortcuts work wherever the focus
    // is; the row menu shows the same object.
    const auto makeAction = [this](const QList<QKeySequence>& keys,
                                   const std::function<void()>& act) {
        auto* action = new QAction(&m_window);
        action->setShortcuts(keys);
        m_window.addAction(action);
        connect(action, &QAction::triggered, this, [this, act] {
            // The running job is checked when the action fires, so a key pressed during a job does
            // nothing.
            if (!m_jobs.IsRunning()) {
                act();
            }
        });
        return action;
    };
    // Ctrl+Shift+Z on every desktop, besides what the platform has for Redo (Ctrl+Y on some).
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    // For example, with Ctrl+Y as the platform's Redo, the keys are Ctrl+Shift+Z then Ctrl+Y; a
    // binding already in the list is not added again.
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(keys)) {
            redoKeys << keys;
        }
    }
    m_undoAction =
        makeAction(QKeySequence::keyBindings(QKeySequence::Undo), [this] { m_edits.Undo(); });
    m_redoAction = makeAction(redoKeys, [this] { m_edits.Redo(); });
    // With UndoName() "Delete", the text reads "Undo Delete"; an empty name gives plain "Undo".
    const auto showEdits = [this] {
        const QString undo = m_edits.UndoName();
        const QString redo = m_edits.RedoName();
        m_undoAction->setText(undo.isEmpty() ? tr("Undo") : tr("Undo %1").arg(undo));
        m_redoAction->setText(redo.isEmpty() ? tr("Redo") : tr("Redo %1").arg(redo));
        m_undoAction->setEnabled(m_edits.CanUndo());
        m_redoAction->setEnabled(m_edits.CanRedo());
    };
    // Run once here, so the texts and enabled states are right before the first edit is made.
    showEdits();
    connect(&m_edits, &ListEdits::changed, this, showEdits);
}

void ResultListActions::OnListRightClick(const QPoint& position) {
    // No menu opens during a job, since any of its commands could change the rows under it.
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
        // Rename is offered but disabled while no destination folder is set.
        rename->setEnabled(!m_session.DestFolder().IsEmpty());
        commands[rename] = [this] { emit renameAsked(); };
        // The keys that do the same in the list, shown beside the commands.
        QAction* modify = menu.addAction(tr("Modify"));
        modify->setShortcut(QKeySequence(Qt::Key_F2));
        commands[modify] = [this] { m_decisions.EditSelectedNames(); };
        QAction* remove = menu.addAction(tr("Delete"));
        remove->setShortcut(QKeySequence(QKeySequence::Delete));
        commands[remove] = [this] { m_decisions.DeleteSelectedRows(); };
        menu.addSeparator();
        AddChooseMatchMenu(menu, selected, commands);
    }
    menu.addAction(m_windowActions.preview);
    AddListCommands(menu);

    // exec() blocks until the menu closes and yields nullptr when nothing is chosen; nullptr never
    // enters the map, so nothing runs.
    const QAction* chosen = menu.exec(m_list.viewport()->mapToGlobal(position));
    if (const auto command = commands.find(chosen); command != commands.end()) {
        command->second();
    }
}

void ResultListActions::AddChooseMatchMenu(
    QMenu& menu, const std::vector<int>& rows,
    std::map<const QAction*, std::function<void()>>& commands) {
    QMenu* choose = menu.addMenu(tr("Choose Match"));
    choose->setObjectName(QStringLiteral("chooseMatchMenu"));
    // Candidates are listed only for a single selected row; No Match and Other File apply to any
    // selection.
    if (rows.size() == 1) {
        AddCandidateActions(*choose, rows.front(), commands);
    }
    // The rows are captured by value, so the command acts on the rows of the click even though it
    // runs after the menu has closed.
    commands[choose->addAction(tr("No Match"))] = [this, rows] {
        m_decisions.ChooseNoMatchFor(rows);
    };
    QAction* other = choose->addAction(tr("Other File..."));
    // Rows of a collection whose pairs are not known are told why Other File cannot help them.
    const auto ofCollection = [this](int row) {
        const ListRow* content = m_list.RowsModel().Row(row);
        return content != nullptr && !content->result.system.empty();
    };
    // Enabled when there is a source folder, a collection's pairs, or at least one selected row
    // with a system, e.g. no source folder and no pairs but one row of a system still enables it.
    other->setEnabled(!m_session.SourceFolder().IsEmpty() || !m_session.CollectionPairs().empty() ||
                      std::any_of(rows.begin(), rows.end(), ofCollection));
    commands[other] = [this, rows] { m_decisions.ChooseOtherFile(rows); };
}

void ResultListActions::AddCandidateActions(
    QMenu& menu, int row, std::map<const QAction*, std::function<void()>>& commands) {
    const ResultListModel& model = m_list.RowsModel();
    const ListRow* content = model.Row(row);
    // A row the model does not know adds no choices, leaving only No Match and Other File.
    if (content == nullptr) {
        return;
    }
    // The current match as bytes, compared with each choice's file name to check the one in use.
    const QByteArray current = ToBytes(content->result.closestMatch);
    const auto addChoice = [&](const QByteArray& fileName, float score) {
        // The score goes where a menu puts a shortcut: right-aligned, in a column of its own.
        QAction* action =
            menu.addAction(BandSwatch(tallowick::ScoreBandOf(true, score, model.DoubtfulBelow())),
                           // A tab would start the score's column early; an ampersand, a shortcut.
                           QString::fromUtf8(fileName)
                                   .replace(QLatin1Char('&'), QStringLiteral("&&"))
                                   .replace(QLatin1Char('\t'), QLatin1Char(' ')) +
                               QLatin1Char('\t') + ShortScoreString(score));
        action->setCheckable(true);
        action->setChecked(fileName == current);
        if (action->isChecked()) {
            // Next to a swatch, a style may show the check only faintly.
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        // The file name and score are copied into the command, since the menu and its row view are
        // gone when it runs.
        commands[action] = [this, row, fileName, score] {
            m_decisions.ChooseMatchOf(row, fileName, score);
        };
    };
    // A match chosen from elsewhere is among the choices too, so that it shows as the current.
    if (content->HasMatch() && content->MatchRank() == 0) {
        addChoice(current, content->result.score);
    }
    for (const tallowick::Candidate& candidate : content->result.candidates) {
        addChoice(QByteArray::fromStdString(candidate.fileName), candidate.score);
    }
    // The separator sits only between choices and No Match; with no choices the submenu starts
    // with No Match.
    if (!menu.isEmpty()) {
        menu.addSeparator();
    }
}

void ResultListActions::AddListCommands(QMenu& menu) {
    QMenu* show = menu.addMenu(tr("Show"));
    show->setObjectName(QStringLiteral("showMenu"));
    // The same action objects as the Ctrl+digit shortcuts, so their check marks stay in step with
    // the list.
    show->addActions(m_showGroup->actions());
    show->addSeparator();
    m_collectionFilter->AddMenus(*show, m_list.RowsModel());
    show->addSeparator();
    show->addAction(m_nextDoubtfulAction);
    show->addAction(m_previousDoubtfulAction);
    show->addSeparator();
    show->addAction(m_doubtfulThresholdAction);
    menu.addAction(m_windowActions.find);
    menu.addAction(m_clearDoubtfulAction);
    menu.addSeparator();
    menu.addAction(m_undoAction);
    menu.addAction(m_redoAction);
    menu.addSeparator();
    menu.addAction(m_windowActions.openList);
    menu.addAction(m_windowActions.saveList);
    menu.addAction(m_windowActions.undoLastCopy);
    // Coverage is offered only while the list holds a collection.
    if (!m_session.CollectionPairs().empty()) {
        menu.addSeparator();
        menu.addAction(m_windowActions.coverage);
    }
}

// Disabling the N actions keeps the window shortcut from taking N typed into the find line.
void ResultListActions::SetReviewKeysEnabled(bool enabled) {
    m_reviewKeysEnabled = enabled;
    m_nextDoubtfulAction->setEnabled(enabled);
    m_previousDoubtfulAction->setEnabled(enabled);
}

bool ResultListActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_list && event->type() == QEvent::KeyPress) {
        // True consumes the key before the list sees it; false lets the list handle it as usual.
        return OnDecisionKey(static_cast<const QKeyEvent&>(*event));
    }
    return QObject::eventFilter(watched, event);
}

bool ResultListActions::OnDecisionKey(const QKeyEvent& event) {
    const int key = event.key();
    // The keypad flag is dropped, so digits of the number pad act like the top row: keypad 3
    // becomes plain 3, candidate index 2.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Any modifier beyond Shift, such as Ctrl or Alt, hands the key on untouched.
    if (!m_reviewKeysEnabled || m_jobs.IsRunning() ||
        (modifiers & ~Qt::ShiftModifier) != Qt::NoModifier) {
        return false;
    }
    if (key == Qt::Key_N) {
        // Here for the keys the preview hands on; in the main window the action takes them.
        GoToDoubtfulRow(modifiers == Qt::ShiftModifier ? -1 : +1);
        return true;
    }
    // Shift counts only for N; Shift with any other key is passed on.
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    if (key == Qt::Key_F2) {
        m_decisions.EditSelectedNames();
    } else if (key == Qt::Key_0 || key == Qt::Key_Backspace) {
        m_decisions.ChooseNoMatchForRowsInHand();
    } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key_1 to Key_9 are consecutive, so pressing 3 gives index 2, the third candidate.
        m_decisions.ChooseCandidateOfRowsInHand(static_cast<std::size_t>(key - Qt::Key_1));
    } else {
        return false;
    }
    return true;
}

void ResultListActions::ShowRows(RowsShown rows) {
    m_rowsShown = rows;
    // The kind's filter is narrowed by the system and media choice before the list gets it.
    m_list.SetRowFilter(m_collectionFilter->Narrow(RowFilterFor(rows, m_list.RowsModel())));
    m_list.SetEmptyText(EmptyListText(rows));
    // Checking here keeps the menu right when rows are shown from elsewhere, as for the copy
    // controller's request.
    m_showActions.at(rows)->setChecked(true);
    emit rowsShownChanged(rows);
}

void ResultListActions::GoToDoubtfulRow(int step) {
    m_decisions.GoToDoubtfulRow(step);
    // The focus returns to the list, so the next digit or N goes to the decision keys.
    m_list.setFocus();
}
