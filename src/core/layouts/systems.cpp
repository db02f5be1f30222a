// SPDX-License-Identifier: MIT
// Reads the table of systems from data/systems.tsv's format, and finds a system by the name of a
// folder.
#include "layouts/systems.h"

#include "layouts/folder_name_key.h"
#include "layouts/systems_text.h"

#include <algorithm>
#include <utility>

namespace tallowick {
namespace {

// The columns every table has; each other column holds a front end's names for the folders.
constexpr std::string_view kIdColumn = "id";
constexpr std::string_view kExtensionsColumn = "extensions";
constexpr std::string_view kOtherNamesColumn = "other_names";

std::string LineError(std::size_t line, std::string_view reason) {
    return "line " + std::to_string(line) + ": " + std::string(reason);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The non-empty words of `text` between `separator`s, so that "a  b" and a trailing separator
// give no empty word.
std::vector<std::string> Words(std::string_view text, char separator) {
    std::vector<std::string> words;
    for (const std::string_view word : Split(text, separator)) {
        if (!word.empty()) {
            words.emplace_back(word);
        }
    }
    return words;
}

bool IsLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Ids are folder names on every system, so they keep to what ES-DE's own names use.
bool IsValidId(std::string_view id) {
    return !id.empty() &&
           std::ranges::all_of(id, [](char c) { return IsLowerAlnum(c) || c == '-'; });
}

bool IsValidExtension(std::string_view extension) {
    return std::ranges::all_of(extension, IsLowerAlnum);
}

/// Where the header puts each column.
struct Columns {
    std::size_t count = 0;
    std::size_t id = 0;
    std::size_t extensions = 0;
    std::size_t otherNames = 0;
    /// The front ends' columns of folder names: where each is, and its name.
    std::vector<std::pair<std::size_t, std::string>> folders;
};

struct ParsedHeader {
    std::optional<Columns> columns = std::nullopt;
    std::string error = {};
};

std::optional<std::size_t> IndexOf(const std::vector<std::string_view>& names,
                                   std::string_view name) {
    const auto found = std::ranges::find(names, name);
    return found == names.end() ? std::nullopt
                                : std::optional(static_cast<std::size_t>(found - names.begin()));
}

ParsedHeader ParseHeader(std::string_view line) {
    const std::vector<std::string_view> names = Split(line, '\t');
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) {
            return {.error = "the header's column " + std::to_string(i + 1) + " has no name"};
        }
        if (IndexOf(names, names[i]) != i) {
            return {.error = "the header names the column \"" + std::string(names[i]) + "\" twice"};
        }
    }
    const std::optional<std::size_t> id = IndexOf(names, kIdColumn);
    const std::optional<std::size_t> extensions = IndexOf(names, kExtensionsColumn);
    const std::optional<std::size_t> otherNames = IndexOf(names, kOtherNamesColumn);
    for (const auto& [index, name] :
         {std::pair(id, kIdColumn), std::pair(extensions, kExtensionsColumn),
          std::pair(otherNames, kOtherNamesColumn)}) {
        if (!index) {
            return {.error = "the header has no column \"" + std::string(name) + "\""};
        }
    }
    Columns columns{.count = names.size(),
                    .id = *id,
                    .extensions = *extensions,
                    .otherNames = *otherNames,
                    .folders = {}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != *id && i != *extensions && i != *otherNames) {
            columns.folders.emplace_back(i, names[i]);
        }
    }
    return {.columns = std::move(columns)};
}

struct ParsedLine {
    std::optional<System> system = std::nullopt;
    std::string error = {};
};

ParsedLine ParseSystem(std::string_view line, const Columns& columns) {
    const std::vector<std::string_view> cells = Split(line, '\t');
    if (cells.size() != columns.count) {
        return {.error = std::to_string(cells.size()) + " columns where the header has " +
                         std::to_string(columns.count)};
    }
    const std::string_view id = cells[columns.id];
    if (!IsValidId(id)) {
        return {.error = "the id \"" + std::string(id) +
                         "\" is not lower-case ASCII letters, digits and '-'"};
    }
    System system{.id = std::string(id),
                  .folders = {},
                  .extensions = Words(cells[columns.extensions], ' '),
                  .otherNames = Words(cells[columns.otherNames], '|')};
    for (const auto& [index, column] : columns.folders) {
        system.folders.push_back({.column = column, .name = std::string(cells[index])});
    }
    for (const std::string& extension : system.extensions) {
        if (!IsValidExtension(extension)) {
            return {.error = "the extension \"" + extension +
                             "\" is not lower-case ASCII letters and digits without the dot"};
        }
    }
    return {.system = std::move(system)};
}

} // namespace

std::string_view System::FolderIn(std::string_view column) const {
    if (column == kIdColumn) {
        return id;
    }
    const auto found = std::ranges::find(folders, column, &FrontEndFolder::column);
    return found == folders.end() ? std::string_view{} : std::string_view(found->name);
}

SystemTable::Read SystemTable::Parse(std::string_view text) {
    SystemTable table;
    std::optional<Columns> columns;
    std::size_t lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || (!columns && line.starts_with('#'))) {
            continue;
        }
        if (!columns) {
            ParsedHeader header = ParseHeader(line);
            if (!header.columns) {
                return {.error = LineError(lineNumber, header.error)};
            }
            columns = std::move(header.columns);
            continue;
        }
        ParsedLine parsed = ParseSystem(line, *columns);
        if (!parsed.system) {
            return {.error = LineError(lineNumber, parsed.error)};
        }
        if (table.WithId(parsed.system->id) != nullptr) {
            return {.error = LineError(lineNumber, "the id \"" + parsed.system->id +
                                                       "\" is that of a line before")};
        }
        table.m_systems.push_back(std::move(*parsed.system));
    }
    if (!columns) {
        return {.error = "no header line naming the columns id, extensions and other_names"};
    }
    table.IndexNames();
    return {.table = std::move(table)};
}

const std::vector<System>& SystemTable::Systems() const {
    return m_systems;
}

const System* SystemTable::WithId(std::string_view id) const {
    const auto found = std::ranges::find(m_systems, id, &System::id);
    return found == m_systems.end() ? nullptr : &*found;
}

const System* SystemTable::Named(std::string_view folderName) const {
    const auto found = m_byName.find(FolderNameKey(folderName));
    if (found == m_byName.end() || found->second == kClaimedTwice) {
        return nullptr;
    }
    return &m_systems[found->second];
}

void SystemTable::IndexNames() {
    for (std::size_t index = 0; index < m_systems.size(); ++index) {
        const System& system = m_systems[index];
        Claim(system.id, index);
        for (const FrontEndFolder& folder : system.folders) {
            Claim(folder.name, index);
        }
        for (const std::string& name : system.otherNames) {
            Claim(name, index);
        }
    }
}

void SystemTable::Claim(std::string_view name, std::size_t system) {
    std::string form = FolderNameKey(name);
    // An empty cell names nothing, and neither does a name of punctuation only.
    if (form.empty()) {
        return;
    }
    const auto [entry, added] = m_byName.try_emplace(std::move(form), system);
    if (!added && entry->second != system) {
        entry->second = kClaimedTwice;
    }
}

const SystemTable& BuiltInSystems() {
    // The tests read the same text and fail on any error, so an empty table here is never seen.
    static const SystemTable table =
        SystemTable::Parse(BuiltInSystemsText()).table.value_or(SystemTable());
    return table;
}

} // namespace tallowick
