// SPDX-License-Identifier: MIT
// The table of systems that the front ends' layouts share: for each system, the folder name each
// front end gives it, its ROM extensions and the other names collections give its folders. Read
// from data/systems.tsv's text, which the core holds compiled in; its columns are read by the
// header's names, so that a front end's column is added to the file and named by its record
// (front_ends.h) without a change here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallowick {

/// A front end's name for a system's folder, from the column of the table that gives it.
struct FrontEndFolder {
    std::string column; ///< the column's name in the header: "es_de"
    std::string name;   ///< "mastersystem"; empty where the column gives the system none
};

/// One system of the table: the names front ends give its folder, and how folders are
/// otherwise named.
struct System {
    std::string id; ///< our short name: "mastersystem"
    /// One per column of the table other than id, extensions and other_names, in the header's
    /// order: the folder names of the front ends whose records name the column.
    std::vector<FrontEndFolder> folders;
    std::vector<std::string> extensions; ///< lower-case, without the dot
    std::vector<std::string> otherNames;

    /// The name the table's `column` gives the system's folder: the id for "id"; empty where
    /// the column gives none or the table has no such column.
    std::string_view FolderIn(std::string_view column) const;
};

/// The table of systems, read from its text; errors as values.
class SystemTable {
public:
    /// Reads the table's text (data/systems.tsv's format): comment lines starting with '#', a
    /// header naming the columns (id, extensions, other_names, and a column of folder names per
    /// front end that names its systems' folders its own way), then a system a line. On a
    /// malformed line: no table, and `error` says which line and why.
    struct Read;
    static Read Parse(std::string_view text);

    const std::vector<System>& Systems() const;
    /// The system with this id, or nullptr.
    const System* WithId(std::string_view id) const;
    /// The system a folder name stands for: its id, any front end's name for it, or one of its
    /// other names, compared with case, spaces and punctuation aside ("Sega - Master System -
    /// Mark III", "MasterSystem", "master_system"); nullptr when none or when two systems claim it.
    const System* Named(std::string_view folderName) const;

private:
    // Marks a compared name that two systems claim.
    static constexpr std::size_t kClaimedTwice = static_cast<std::size_t>(-1);

    void IndexNames();
    void Claim(std::string_view name, std::size_t system);

    std::vector<System> m_systems;
    /// Each name in its compared form, to the index of the system it stands for.
    std::unordered_map<std::string, std::size_t> m_byName;
};

struct SystemTable::Read {
    std::optional<SystemTable> table = std::nullopt;
    std::string error = {};
};

/// The table kept with the program: data/systems.tsv, compiled into the core at build time (so
/// the installed programs need no data file).
const SystemTable& BuiltInSystems();

} // namespace tallowick
