// SPDX-License-Identifier: MIT
// The folders line under the list; see folder_lines.h.
#include "ui/window/folder_lines.h"

#include "ui/session/session.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>

namespace {} // namespace

// Each label takes an Ignored width, a minimum of 0 and a stretch of 1, so the three share the
// line equally whatever their text. Their text is then cut to the width they get, and a long path
// never widens the window.
FolderLines::FolderLines(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QLabel*& label : m_labels) {
        label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, 1);
    }
    m_labels[0]->setObjectName(QStringLiteral("sourceFolderLine"));
    m_labels[1]->setObjectName(QStringLiteral("romFolderLine"));
    m_labels[2]->setObjectName(QStringLiteral("destFolderLine"));
}

void FolderLines::ShowFoldersOf(const Session& session) {
    // A folder not picked gives empty text, so its label shows nothing and has no tooltip.
    const auto line = [](const QString& role, const FolderPath& folder) {
        return folder.IsEmpty() ? QString() : role.arg(folder.Shown());
    };
    m_texts[0] = line(tr("Files to rename: %1"), session.SourceFolder());
    m_texts[1] = line(tr("ROM folder: %1"), session.RomFolder());
    m_texts[2] = line(tr("Destination: %1"), session.DestFolder());
    QStringList romFolders;
    for (const FolderPath& folder : session.RomFolders()) {
        romFolders << folder.Shown();
    }
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setToolTip(m_texts[i]);
    }
    // Shown once there is a folder to show.
    setVisible(!m_texts[0].isEmpty() || !m_texts[1].isEmpty() || !m_texts[2].isEmpty());
    // Set after the loop above, so with several ROM folders this list, one folder per line,
    // replaces the ROM label's one-line tooltip.
    if (romFolders.size() > 1) {
        m_labels[1]->setToolTip(tr("The list holds the rows of the ROM folders:\n%1")
                                    .arg(romFolders.join(QLatin1Char('\n'))));
    }
    // The labels are cut again from the full texts kept in m_texts, since a label's own text may
    // already be cut short.
    ShowFitting();
}

void FolderLines::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowFitting();
}

void FolderLines::ShowFitting() {
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        // Cut in the middle, so a path keeps both its start and its last folder.
        m_labels[i]->setText(m_labels[i]->fontMetrics().elidedText(m_texts[i], Qt::ElideMiddle,
                                                                   m_labels[i]->width()));
    }
}
