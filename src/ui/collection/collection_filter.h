// SPDX-License-Identifier: MIT
// The filters of a collection's rows by system and by media type, beside the filters of the
// Show menu: which system and media type the list shows, and the menus that choose them.
#pragma once

#include "ui/list/row_filter_proxy.h"

#include <string>

#include <QObject>

class QMenu;
class ResultListModel;

/// The system and the media type whose rows the list shows; empty for all of them. Rows
/// outside a collection have neither, and show only while both are empty.
class CollectionFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::string& System() const { return m_system; }
    const std::string& Media() const { return m_media; }
    void SetSystem(std::string system);
    void SetMedia(std::string media);
    /// Shows every system and media type again, as for a new job.
    void Clear();
    bool IsActive() const { return !m_system.empty() || !m_media.empty(); }

    /// `rows` narrowed to the rows of the system and media type chosen.
    RowFilterProxy::RowFilter Narrow(RowFilterProxy::RowFilter rows) const;
    /// Adds "System" and "Media Type" to `menu`, each with "All" and every system or media type
    /// of `model`'s rows, when the model holds a collection's rows.
    void AddMenus(QMenu& menu, const ResultListModel& model);

signals:
    /// The system or the media type chosen changed.
    void changed();

private:
    std::string m_system;
    std::string m_media;
};
