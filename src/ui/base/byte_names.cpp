// SPDX-License-Identifier: MIT
// Paths as a person reads them; see byte_names.h.
#include "ui/base/byte_names.h"

#include <QFile>

QString ShownPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
