// SPDX-License-Identifier: MIT
// The check boxes read as match options and set from them; see match_controls.h.
#include "ui/window/match_controls.h"

#include <QCheckBox>
#include <QSignalBlocker>

MatchControls::MatchControls(QCheckBox& ignoreBrackets, QCheckBox& matchByTitle, QObject* parent)
    : QObject(parent), m_ignoreBrackets(ignoreBrackets), m_matchByTitle(matchByTitle) {
    // Both boxes feed one signal, so listeners learn only that the options changed and read them
    // back through Chosen().
    connect(&m_ignoreBrackets, &QCheckBox::toggled, this, &MatchControls::changed);
    connect(&m_matchByTitle, &QCheckBox::toggled, this, &MatchControls::changed);
}

// Only the mode and the bracket option are overwritten; every other field of `options` comes back
// as passed, so callers hand in the current options.
tallowick::MatchOptions MatchControls::Chosen(tallowick::MatchOptions options) const {
    options.mode =
        m_matchByTitle.isChecked() ? tallowick::MatchMode::Title : tallowick::MatchMode::Name;
    options.ignoreBrackets = m_ignoreBrackets.isChecked();
    return options;
}

void MatchControls::Show(const tallowick::MatchOptions& options) {
    // Without the blockers, setChecked would emit toggled and so changed(), as if the user had
    // chosen.
    const QSignalBlocker quietBrackets(m_ignoreBrackets);
    const QSignalBlocker quietTitle(m_matchByTitle);
    m_ignoreBrackets.setChecked(options.ignoreBrackets);
    m_matchByTitle.setChecked(options.mode == tallowick::MatchMode::Title);
}
