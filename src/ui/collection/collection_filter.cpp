// SPDX-License-Identifier: MIT
// The filters of a collection's rows by system and media type; see collection_filter.h.
#include "ui/collection/collection_filter.h"

#include "ui/base/byte_names.h"
#include "ui/list/result_list_model.h"

#include <set>

#include <QActionGroup>
#include <QMenu>

// Emits changed() only when the system really differs, so picking the system already chosen in the
// menu does not filter the list again.
void CollectionFilter::SetSystem(std::string system) {
    if (system != m_system) {
        m_system = std::move(system);
        emit changed();
    }
}

// Emits changed() only on a real change, like SetSystem.
void CollectionFilter::SetMedia(std::string media) {
    if (media != m_media) {
        m_media = std::move(media);
        emit changed();
    }
}

// One changed() for both fields together, and none at all when neither was set.
void CollectionFilter::Clear() {
    if (IsActive()) {
        m_system.clear();
        m_media.clear();
        emit changed();
    }
}

// While nothing is chosen, `rows` comes back as it was, even when it is empty. Otherwise the
// result keeps a row only when it passes the chosen system, the chosen media type and `rows`. An
// empty `rows` lets every row through. Example: system "snes" and no media type keeps every "snes"
// row of any media type that `rows` also keeps.
RowFilterProxy::RowFilter CollectionFilter::Narrow(RowFilterProxy::RowFilter rows) const {
    if (!IsActive()) {
        return rows;
    }
    // A copy of what is chosen now: the filter outlives no change of it (see changed()).
    return [rows = std::move(rows), system = m_system, media = m_media](const ListRow& row) {
        // An empty field in the filter matches any row. A chosen field never matches a row whose
        // own field is empty, because "" differs from any chosen value.
        return (system.empty() || row.result.system == system) &&
               (media.empty() || row.result.media == media) && (!rows || rows(row));
    };
}

// The choices come from the rows the model holds now, so the menus are built anew each time they
// are added.
void CollectionFilter::AddMenus(QMenu& menu, const ResultListModel& model) {
    std::set<std::string> systems;
    std::set<std::string> media;
    for (const ListRow& row : model.Rows()) {
        // Only rows with a system count, so media types are gathered only from those rows.
        if (!row.result.system.empty()) {
            systems.insert(row.result.system);
            media.insert(row.result.media);
        }
    }
    // No row has a system, so the model holds no collection and no menus are added.
    if (systems.empty()) {
        return;
    }
    // Each submenu's actions share one QActionGroup, which is exclusive by default, so only one
    // choice shows as checked. The checked one is the choice equal to `chosen`, which is "All"
    // when `chosen` is empty.
    const auto addMenu = [&](const QString& title, const QString& name,
                             const std::set<std::string>& values, const std::string& chosen,
                             void (CollectionFilter::*set)(std::string)) {
        QMenu* submenu = menu.addMenu(title);
        submenu->setObjectName(name);
        auto* group = new QActionGroup(submenu);
        const auto addChoice = [&](const QString& text, const std::string& value) {
            QAction* action = submenu->addAction(text);
            action->setCheckable(true);
            action->setChecked(value == chosen);
            action->setActionGroup(group);
            // The value is captured by copy, so each action keeps its own. Triggering it calls
            // SetSystem or SetMedia through the member pointer. For "All" the value is empty,
            // which clears only that field.
            connect(action, &QAction::triggered, this, [this, set, value] { (this->*set)(value); });
        };
        addChoice(tr("All"), {});
        submenu->addSeparator();
        // A std::set iterates in sorted byte order, so the choices come sorted with no duplicates.
        for (const std::string& value : values) {
            addChoice(ShownName(value), value);
        }
    };
    addMenu(tr("System"), QStringLiteral("systemMenu"), systems, m_system,
            &CollectionFilter::SetSystem);
    addMenu(tr("Media Type"), QStringLiteral("mediaMenu"), media, m_media,
            &CollectionFilter::SetMedia);
}
