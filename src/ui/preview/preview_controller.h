// SPDX-License-Identifier: MIT
// The preview's place in the main window: when it is made and where it stands, which row it
// shows and which it reads ahead, and the keys it hands back to the list. The preview window
// itself is only given rows to show.
#pragma once

#include "ui/preview/preview_placement.h"

#include <QByteArray>
#include <QObject>

class PreviewWindow;
class CSortListCtrl;
class QAction;
class QWidget;
class RowDecisions;
class Session;
struct WindowContext;

/// The preview window of the main window: placed beside it the first time it is shown, it shows
/// the list's current row and reads the rows around it ahead, and a candidate chosen in it
/// becomes the current row's match.
class PreviewController : public QObject {
    Q_OBJECT

public:
    /// Shows the rows of `list`, the view of the context's rows; a candidate chosen in the
    /// preview is a decision of `decisions`, as one chosen in the list.
    PreviewController(const WindowContext& context, CSortListCtrl& list, RowDecisions& decisions);

    /// Shows or hides the preview window.
    void SetPreviewShown(bool shown);
    /// Shows and hides the preview window (F3), checked while it is shown.
    QAction& PreviewAction() const { return *m_action; }
    /// The preview window once made, else nullptr.
    PreviewWindow* PreviewWindowIfMade() const { return m_preview; }

signals:
    /// The user closed the preview window.
    void hidden();

protected:
    /// Hands the keys that move through the list or decide a row on from the preview window to
    /// the list, so that the user may work in either window; and places the preview anew when
    /// the main window grows or moves under it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Shows the current row once the events at hand are done, however many changes they make.
    void ScheduleShowingCurrentRow();
    /// Shows the current row in the preview window, if that is open.
    void ShowCurrentRowNow();
    /// Makes `fileName`, a file of the source folder, the current row's match: an edit that can
    /// be undone, and a decision that closing the window asks to save.
    void ChooseForCurrentRow(const QByteArray& fileName);
    /// Puts `window` beside the main window, or over its list where there is no room beside
    /// it: never over the line of counts or the folder lines (see PreviewFrame).
    void Place(QWidget& window) const;
    /// What the preview is placed among now.
    PreviewSurroundings Surroundings() const;
    /// Places the shown preview anew when it covers more of the main window than its list.
    void PlaceAnewIfInTheWay();

    QWidget& m_window;
    const Session& m_session;
    CSortListCtrl& m_list;
    RowDecisions& m_decisions;
    QAction* m_action;                  ///< a Qt child of the window
    PreviewWindow* m_preview = nullptr; ///< made when first asked for; a Qt child of the window
    bool m_showingScheduled = false;
    bool m_placingScheduled = false;
};
