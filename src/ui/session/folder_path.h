// SPDX-License-Identifier: MIT
// How the desktop program holds a folder from its pick to the copy: one form everywhere, made
// once where a folder comes in (a pick, a saved list) and given out in the one form each reader
// needs, so that no part adds or takes off a '/' of its own.
#pragma once

#include <string>
#include <string_view>

#include <QString>

/// A folder's path as bytes, empty until picked. Held with one '/' at its end (the root is
/// "/"), so that a file's path is the folder's and the file's name put together.
class FolderPath {
public:
    FolderPath() = default;
    /// The folder at `path`, written with one '/' at its end or none; an empty path is none.
    explicit FolderPath(std::string path);

    bool IsEmpty() const { return m_path.empty(); }
    /// The path with its '/' at the end: what the core takes and what names are appended to.
    const std::string& Bytes() const { return m_path; }
    /// The path as it was picked and as a saved list names it: without the '/' at its end, but
    /// "/" for the root.
    std::string Picked() const;
    /// The path as a person reads it: as picked, decoded as the system decodes file names.
    QString Shown() const;
    /// The path of the file `name` in the folder.
    std::string FileIn(std::string_view name) const { return m_path + std::string(name); }

    bool operator==(const FolderPath&) const = default;

private:
    std::string m_path;
};
