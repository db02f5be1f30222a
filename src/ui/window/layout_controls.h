// SPDX-License-Identifier: MIT
// The main window's choice of how the copies are laid out: the layout, beside the destination,
// and the system and the media type that a front end's layout needs, on a line of their own that
// shows only while such a layout is chosen. The system and the media type are preset from what
// the folders' names tell; the window places the controls and passes the choice on.
#pragma once

#include "layouts/laid_out_rows.h"
#include "layouts/told_job.h"

#include <QObject>

class QComboBox;
class QLabel;
class QWidget;

/// The layout's combo box ("Plain folder" and the front ends, each item's tooltip what the
/// layout makes of the destination) and the line of the system's and the media type's combo
/// boxes, each with "Not known" first, and a note of which values the folders' names told. A
/// value the user chose by hand stays for the job: until a new job starts with its own folders.
class LayoutControls : public QObject {
    Q_OBJECT

public:
    /// Makes the controls as Qt children of `window`; the plain layout is chosen.
    explicit LayoutControls(QWidget& window);

    /// The layout's combo box ("layoutCombo"), always shown.
    QComboBox& LayoutBox() const { return *m_layoutBox; }
    /// The line of the system and the media type ("layoutLine"), hidden while the plain layout
    /// is chosen.
    QWidget& SystemMediaLine() const { return *m_line; }
    /// What the line says of the values that the folders' names told: "(from the folder
    /// names)" for both, or which one; empty when they told none that stands.
    QString ToldNote() const;

    /// The layout, system and media type chosen.
    tallowick::LayoutChoice Choice() const;
    /// Chooses `layout`, as the user would.
    void SetLayout(tallowick::Layout layout);

    /// Presets the system and the media type to what the job's folders' names tell ("Not
    /// known" where they tell nothing), each unless the user chose it by hand for the job. A
    /// `newJob` starts with nothing chosen by hand, but for what was chosen before the first job.
    void PresetFromFolderNames(const tallowick::ToldJob& told, bool newJob);

signals:
    /// The layout, the system or the media type changed.
    void choiceChanged();

protected:
    /// Cuts the note short to its width whenever that changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeLayoutBox(QWidget& window);
    void MakeLine(QWidget& window);
    void OnLayoutChanged();
    /// The user chose a system (`system`) or a media type by hand, or PresetFromFolderNames set it.
    void OnValueChanged(bool system);
    /// Sets the combo box to the item whose data is `value` ("Not known" for none); gives
    /// whether that is a value.
    static bool Preset(QComboBox& box, const QVariant& value);
    void ShowToldNote();

    QComboBox* m_layoutBox = nullptr; ///< a Qt child of the window, as is the line
    QWidget* m_line = nullptr;
    QComboBox* m_systemBox = nullptr; ///< a Qt child of the line, as is the note
    QComboBox* m_mediaBox = nullptr;
    QLabel* m_note = nullptr;
    bool m_systemByHand = false;
    bool m_mediaByHand = false;
    bool m_systemTold = false; ///< the system shown is the one the folders' names told
    bool m_mediaTold = false;
    bool m_jobStarted = false;
    bool m_presetting =
        false; ///< while PresetFromFolderNames sets the values, which are then not set by hand
};
