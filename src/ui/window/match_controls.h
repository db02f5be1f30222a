// SPDX-License-Identifier: MIT
// The window's controls for how names are matched ("Ignore everything in () and []'s", "Match by
// title"), read as and set from one match-options value: the rest of the program speaks of the
// options, never of the check boxes, so that a new way to match is a new choice among these
// controls (and its place in the window), not a change to every part that looks names up.
#pragma once

#include "matching/match_options.h"

#include <QObject>

class QCheckBox;

/// The match options as the window's check boxes show them.
class MatchControls : public QObject {
    Q_OBJECT

public:
    /// Takes the two check boxes, children of the window as this is.
    MatchControls(QCheckBox& ignoreBrackets, QCheckBox& matchByTitle, QObject* parent);

    /// `options` with the mode and the bracket option as the controls choose them.
    tallowick::MatchOptions Chosen(tallowick::MatchOptions options) const;
    /// Shows `options` without telling anyone (see changed()).
    void Show(const tallowick::MatchOptions& options);

signals:
    /// The user chose other options.
    void changed();

private:
    QCheckBox& m_ignoreBrackets;
    QCheckBox& m_matchByTitle;
};
