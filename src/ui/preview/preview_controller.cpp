// SPDX-License-Identifier: MIT
// The preview's place in the main window; see preview_controller.h.
#include "ui/preview/preview_controller.h"

#include "ui/base/window_action.h"
#include "ui/commands/row_decisions.h"
#include "ui/commands/window_context.h"
#include "ui/list/result_list_model.h"
#include "ui/list/row_changes.h"
#include "ui/list/sort_list_ctrl.h"
#include "ui/preview/preview_placement.h"
#include "ui/preview/preview_window.h"
#include "ui/session/session.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

PreviewController::PreviewController(const WindowContext& context, CSortListCtrl& list,
                                     RowDecisions& decisions)
    : QObject(&context.window), m_window(context.window), m_session(context.session), m_list(list),
      m_decisions(decisions),
      m_action(AddWindowAction(context.window, tr("Preview"), QKeySequence(Qt::Key_F3))) {
    m_action->setCheckable(true);
    // F3 also closes the preview from the preview itself.
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::toggled, this, &PreviewController::SetPreviewShown);
    connect(this, &PreviewController::hidden, m_action, [this] { m_action->setChecked(false); });
    ConnectToRowChanges(list.RowsModel(), this, &PreviewController::ScheduleShowingCurrentRow);
    m_window.installEventFilter(this);
    connect(list.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PreviewController::ShowCurrentRowNow);
}

void PreviewController::SetPreviewShown(bool shown) {
    if (!shown) {
        if (m_preview != nullptr) {
            m_preview->hide();
        }
        return;
    }
    if (m_preview == nullptr) {
        m_preview = new PreviewWindow(&m_window);
        m_preview->setObjectName(QStringLiteral("preview"));
        connect(m_preview, &PreviewWindow::candidateChosen, this,
                &PreviewController::ChooseForCurrentRow);
        connect(m_preview, &PreviewWindow::hidden, this, &PreviewController::hidden);
        m_preview->installEventFilter(this);
        Place(*m_preview);
    }
    m_preview->show();
    ShowCurrentRowNow();
}

bool PreviewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // Once the window manager is done with the main window's frame too.
        if (!std::exchange(m_placingScheduled, true)) {
            QTimer::singleShot(0, this, &PreviewController::PlaceAnewIfInTheWay);
        }
        return false;
    }
    if (watched != m_preview || event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    static constexpr std::array kListKeys = {
        Qt::Key_Up,  Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,  Qt::Key_Home,
        Qt::Key_End, Qt::Key_N,    Qt::Key_F2,     Qt::Key_Backspace, Qt::Key_Delete};
    const bool digit = key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9;
    if (!digit && std::find(kListKeys.begin(), kListKeys.end(), key.key()) == kListKeys.end()) {
        return false;
    }
    QKeyEvent handedOn(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                       static_cast<quint16>(key.count()));
    QCoreApplication::sendEvent(&m_list, &handedOn);
    return true;
}

void PreviewController::ScheduleShowingCurrentRow() {
    if (!m_showingScheduled) {
        m_showingScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_showingScheduled = false;
            ShowCurrentRowNow();
        });
    }
}

void PreviewController::ShowCurrentRowNow() {
    if (m_preview == nullptr || !m_preview->isVisible()) {
        return;
    }
    const int current = m_list.SelectionMark();
    const ListRow* row = m_list.Row(current);
    // In a collection, the row's own pair's art folder.
    m_preview->ShowRow(m_session.SourceFolderOf(row != nullptr ? row->romFolder : -1), row);
    // The rows the user most likely goes to next: the one shown below, then the one above.
    const std::array neighbours = {m_list.Row(m_list.ShownRowBeside(current, +1)),
                                   m_list.Row(m_list.ShownRowBeside(current, -1))};
    m_preview->Prefetch(neighbours, [this](const ListRow& each) -> const std::string& {
        return m_session.SourceFolderOf(each.romFolder);
    });
}

void PreviewController::ChooseForCurrentRow(const QByteArray& fileName) {
    const int row = m_list.SelectionMark();
    const ListRow* content = m_list.Row(row);
    if (content == nullptr) {
        return;
    }
    m_decisions.ChooseMatchOf(
        row, fileName, ScoreOfChoice(*content, fileName, m_session.Matching().ignoreBrackets));
}

PreviewSurroundings PreviewController::Surroundings() const {
    const QScreen* screen = m_window.screen();
    return {screen != nullptr ? screen->availableGeometry() : QRect(), m_window.frameGeometry(),
            QRect(m_list.mapToGlobal(QPoint(0, 0)), m_list.size())};
}

void PreviewController::PlaceAnewIfInTheWay() {
    m_placingScheduled = false;
    if (m_preview != nullptr && m_preview->isVisible() &&
        PreviewInTheWay(Surroundings(), m_preview->frameGeometry())) {
        Place(*m_preview);
    }
}

void PreviewController::Place(QWidget& window) const {
    const PreviewSurroundings around = Surroundings();
    if (around.screen.isEmpty()) {
        return;
    }
    // Until the preview is first shown its frame is not known: the main window's stands in.
    const QSize decoration = m_window.frameGeometry().size() - m_window.geometry().size();
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QRect frame = PreviewFrame(around, window.size() + decoration, minimum + decoration);
    window.move(frame.topLeft());
    window.resize(frame.size() - decoration);
}
