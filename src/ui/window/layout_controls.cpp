// SPDX-License-Identifier: MIT
// The layout, system and media type of the copies; see layout_controls.h.
#include "ui/window/layout_controls.h"

#include "layouts/front_ends.h"
#include "layouts/systems.h"
#include "ui/base/byte_names.h"
#include "ui/session/layout_names.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

namespace {

// Translates under the "LayoutControls" context, so these free functions share the class's
// translations.
QString Tr(const char* text) {
    return QCoreApplication::translate("LayoutControls", text);
}

/// What each front end with names of its own calls the system's folder, in the order of the
/// table's columns, for the item's tooltip.
QString SystemFolders(const tallowick::System& system) {
    // An entry whose column maps to no front end, or whose name is empty, is left out; each other
    // entry gives a line such as "<layout's shown name>: <folder name>".
    QStringList folders;
    for (const tallowick::FrontEndFolder& folder : system.folders) {
        const tallowick::FrontEnd* frontEnd = tallowick::FrontEndOfColumn(folder.column);
        if (frontEnd != nullptr && !folder.name.empty()) {
            folders << QStringLiteral("%1: %2").arg(LayoutShownName(frontEnd->layout),
                                                    ShownName(folder.name));
        }
    }
    return folders.join(QLatin1Char('\n'));
}

// "Not known" is item 0 and has no data; Preset and Choice tell it apart from a real value by that
// invalid data.
QComboBox* MakeBox(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItem(Tr("Not known"));
    return box;
}

} // namespace

// The layout box is made first, so its initial OnLayoutChanged runs while m_line is still null: it
// sets only the tooltip and emits nothing.
LayoutControls::LayoutControls(QWidget& window) : QObject(&window) {
    MakeLayoutBox(window);
    MakeLine(window);
}

void LayoutControls::MakeLayoutBox(QWidget& window) {
    m_layoutBox = new QComboBox(&window);
    m_layoutBox->setObjectName(QStringLiteral("layoutCombo"));
    // Each item's data is its layout as an int, which Choice and SetLayout map back and forth.
    for (const tallowick::Layout layout : tallowick::AllLayouts()) {
        m_layoutBox->addItem(LayoutShownName(layout), static_cast<int>(layout));
        m_layoutBox->setItemData(m_layoutBox->count() - 1,
                                 QString::fromStdString(tallowick::LayoutDescription(layout)),
                                 Qt::ToolTipRole);
    }
    connect(m_layoutBox, &QComboBox::currentIndexChanged, this, &LayoutControls::OnLayoutChanged);
    OnLayoutChanged();
}

void LayoutControls::MakeLine(QWidget& window) {
    m_line = new QWidget(&window);
    m_line->setObjectName(QStringLiteral("layoutLine"));
    auto* layout = new QHBoxLayout(m_line);
    layout->setContentsMargins(0, 0, 0, 0);

    m_systemBox = MakeBox(QStringLiteral("systemCombo"), m_line);
    // Pointers into the built-in systems, sorted case-insensitively by shown name for the list.
    std::vector<const tallowick::System*> systems;
    for (const tallowick::System& system : tallowick::BuiltInSystems().Systems()) {
        systems.push_back(&system);
    }
    std::ranges::sort(systems, [](const tallowick::System* a, const tallowick::System* b) {
        return SystemShownName(*a).compare(SystemShownName(*b), Qt::CaseInsensitive) < 0;
    });
    for (const tallowick::System* system : systems) {
        // The data is the system's id as a string; Choice looks the system up by it again.
        m_systemBox->addItem(SystemShownName(*system), ShownName(system->id));
        m_systemBox->setItemData(m_systemBox->count() - 1, SystemFolders(*system), Qt::ToolTipRole);
    }
    // As wide as its longest name where the window has the room, narrower where it has not (its
    // list shows them whole).
    m_systemBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The size hint, taken while the box adjusts to its contents, is the width of its longest name
    // and becomes its maximum. After that the box asks for only 12 characters, and its Expanding
    // policy lets it grow up to that maximum as room allows.
    m_systemBox->setMaximumWidth(m_systemBox->sizeHint().width());
    m_systemBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_systemBox->setMinimumContentsLength(12);
    m_systemBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The popup is at least as wide as its widest item, so the list shows every name whole even
    // when the box is narrow.
    m_systemBox->view()->setMinimumWidth(m_systemBox->view()->sizeHintForColumn(0));

    m_mediaBox = MakeBox(QStringLiteral("mediaCombo"), m_line);
    for (const tallowick::MediaType media : tallowick::AllMediaTypes()) {
        m_mediaBox->addItem(MediaShownName(media), static_cast<int>(media));
    }
    m_mediaBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_mediaBox->setMinimumContentsLength(10);
    m_mediaBox->view()->setMinimumWidth(m_mediaBox->view()->sizeHintForColumn(0));

    m_note = new QLabel(m_line);
    m_note->setObjectName(QStringLiteral("toldNote"));
    m_note->setEnabled(false); // greyed: it only says where the values came from
    // The room that is left, its text cut short to it (see eventFilter).
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The note is cut to its width again on each resize (see eventFilter).
    m_note->installEventFilter(this);

    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* made = new QLabel(text, m_line);
        made->setBuddy(buddy);
        made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return made;
    };
    m_mediaBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The room beyond what each needs goes to the system's names first, then to the note.
    layout->addWidget(label(Tr("&System:"), m_systemBox));
    layout->addWidget(m_systemBox, 3);
    // A gap of one average character keeps the system's group apart from the media's.
    layout->addSpacing(m_line->fontMetrics().averageCharWidth());
    layout->addWidget(label(Tr("&Media:"), m_mediaBox));
    layout->addWidget(m_mediaBox);
    layout->addWidget(m_note, 1);

    // Each box says which value changed, so OnValueChanged marks only that one as chosen by hand.
    connect(m_systemBox, &QComboBox::currentIndexChanged, this, [this] { OnValueChanged(true); });
    connect(m_mediaBox, &QComboBox::currentIndexChanged, this, [this] { OnValueChanged(false); });
    // Hidden until OnLayoutChanged sees a layout other than Plain.
    m_line->hide();
}

tallowick::LayoutChoice LayoutControls::Choice() const {
    tallowick::LayoutChoice choice;
    choice.layout = static_cast<tallowick::Layout>(m_layoutBox->currentData().toInt());
    // "Not known" has no data, so the choice keeps its default system; the same holds for the
    // media type below.
    if (const QVariant id = m_systemBox->currentData(); id.isValid()) {
        choice.system = tallowick::BuiltInSystems().WithId(id.toString().toStdString());
    }
    if (const QVariant media = m_mediaBox->currentData(); media.isValid()) {
        choice.media = static_cast<tallowick::MediaType>(media.toInt());
    }
    return choice;
}

void LayoutControls::SetLayout(tallowick::Layout layout) {
    m_layoutBox->setCurrentIndex(m_layoutBox->findData(static_cast<int>(layout)));
}

void LayoutControls::PresetFromFolderNames(const tallowick::ToldJob& told, bool newJob) {
    // Before the first job m_jobStarted is false, so a system picked by hand then stays for that
    // job. From the second new job on, both by-hand marks are cleared and the folder names preset
    // both values again.
    if (newJob) {
        // What was chosen before the first job is chosen for it.
        if (m_jobStarted) {
            m_systemByHand = false;
            m_mediaByHand = false;
        }
        m_jobStarted = true;
    }
    {
        // m_presetting stays true until the block ends, so the currentIndexChanged that Preset
        // causes returns early in OnValueChanged and is not taken as a choice by hand;
        // choiceChanged then fires once, below.
        const QScopedValueRollback presetting(m_presetting, true);
        if (!m_systemByHand) {
            // A value chosen by hand keeps its told flag, which OnValueChanged already cleared.
            m_systemTold =
                Preset(*m_systemBox,
                       told.system != nullptr ? QVariant(ShownName(told.system->id)) : QVariant());
        }
        if (!m_mediaByHand) {
            m_mediaTold = Preset(*m_mediaBox,
                                 told.media ? QVariant(static_cast<int>(*told.media)) : QVariant());
        }
    }
    ShowToldNote();
    emit choiceChanged();
}

bool LayoutControls::Preset(QComboBox& box, const QVariant& value) {
    // "Not known" is the first item, the one without data.
    box.setCurrentIndex(value.isValid() ? std::max(0, box.findData(value)) : 0);
    return box.currentIndex() > 0;
}

QString LayoutControls::ToldNote() const {
    // Both told gives the general note, one told names which, and none gives empty.
    if (m_systemTold && m_mediaTold) {
        return Tr("(from the folder names)");
    }
    if (m_systemTold) {
        return Tr("(system from the folder names)");
    }
    return m_mediaTold ? Tr("(media from the folder name)") : QString();
}

void LayoutControls::ShowToldNote() {
    const QString note = ToldNote();
    // Cut at its right end to the label's current width; the tooltip keeps the whole note.
    m_note->setText(m_note->fontMetrics().elidedText(note, Qt::ElideRight, m_note->width()));
    m_note->setToolTip(note);
}

bool LayoutControls::eventFilter(QObject* watched, QEvent* event) {
    // The resize is still passed on to the base filter, so the label handles it as usual.
    if (watched == m_note && event->type() == QEvent::Resize) {
        ShowToldNote();
    }
    return QObject::eventFilter(watched, event);
}

void LayoutControls::OnLayoutChanged() {
    const auto layout = static_cast<tallowick::Layout>(m_layoutBox->currentData().toInt());
    m_layoutBox->setToolTip(Tr("Layout of the copies in the destination:\n%1")
                                .arg(QString::fromStdString(tallowick::LayoutDescription(layout))));
    if (m_line != nullptr) {
        // The line shows for every layout but Plain; the signal fires because the layout is part
        // of the choice.
        m_line->setVisible(layout != tallowick::Layout::Plain);
        emit choiceChanged();
    }
}

void LayoutControls::OnValueChanged(bool system) {
    if (m_presetting) {
        return; // PresetFromFolderNames says the choice changed once it set both
    }
    (system ? m_systemByHand : m_mediaByHand) = true;
    (system ? m_systemTold : m_mediaTold) = false;
    ShowToldNote();
    emit choiceChanged();
}
