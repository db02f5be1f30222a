// SPDX-License-Identifier: MIT
// File names cross between the core and the user interface here, as bytes both ways, so that
// none is decoded to text and back on its way; and how a name or a path is shown to a person.
// Below every other room of the desktop program, since every one of them shows names.
#pragma once

#include <string_view>

#include <QByteArray>
#include <QString>

// Names are bytes in the core (std::string) and in the user interface (QByteArray); these pass
// them between the two unchanged, whatever the bytes.

/// The bytes of `bytes` as the core reads them; valid as long as `bytes` is not changed.
inline std::string_view BytesView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

/// A copy of the core's bytes.
inline QByteArray ToBytes(std::string_view text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

/// The name as a person reads it in the list, a message or a tooltip: decoded as UTF-8, bytes
/// that are not UTF-8 shown as replacement characters.
inline QString ShownName(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// A path (of a folder or a file) as a person reads it: its bytes decoded as the system decodes
/// file names.
QString ShownPath(std::string_view path);
