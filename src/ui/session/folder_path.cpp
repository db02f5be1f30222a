// SPDX-License-Identifier: MIT
// The one form of a folder in the desktop program; see folder_path.h.
#include "ui/session/folder_path.h"

#include "listing/file_listing.h"
#include "ui/base/byte_names.h"

#include <utility>

FolderPath::FolderPath(std::string path) : m_path(std::move(path)) {
    if (!m_path.empty() && !m_path.ends_with('/')) {
        m_path += '/';
    }
}

std::string FolderPath::Picked() const {
    std::string picked = m_path;
    tallowick::StripTrailingSeparator(picked);
    return picked;
}

QString FolderPath::Shown() const {
    return ShownPath(Picked());
}
