// SPDX-License-Identifier: MIT
// A gamelist.xml located, not rebuilt: where its <gameList> is, each of its games and each of a
// game's elements, as byte ranges of the text, with the values of the elements asked for. What
// an edit splices into and what an undo takes out of; apart from both, as both read a gamelist
// the same way and within the same limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tallowick {

/// The most a gamelist may be to be edited: a gamelist of every game a system has is a few
/// megabytes and a few levels deep; past these it is refused with why, unread further.
inline constexpr std::size_t kLargestGamelist = std::size_t{64} << 20;
inline constexpr std::size_t kDeepestGamelist = 256; ///< elements nested
inline constexpr std::size_t kMostGamelistElements = 2'000'000;
/// What the entities of a gamelist's DOCTYPE may add to its text: read with them expanded, a
/// gamelist is at most its own size and this much more. Past it, it is refused: a few kilobytes
/// of entities that expand one another would otherwise take gigabytes.
inline constexpr std::size_t kEntityAllowance = std::size_t{1} << 20;
/// The longest a game's element may be for an edit to set it, both as written and as its value
/// reads, and the longest value an edit writes: the run's journal records each whole, and reads
/// back none longer.
inline constexpr std::size_t kLongestGamelistEntry = 64 * 1024;

/// Where an element lies in the text: [start, end) the whole element, [contentStart,
/// contentEnd) what its tags enclose (empty, at the end of its tag, for one written "<a/>").
struct ElementSpan {
    std::uint32_t start = 0;
    std::uint32_t contentStart = 0;
    std::uint32_t contentEnd = 0;
    std::uint32_t end = 0;
};

/// An element of a game.
struct GameChild {
    std::string_view name; ///< a view of the scanned text
    ElementSpan span;
    /// Into GamelistScan::values, for the elements whose values were asked for; kNoValue else.
    std::uint32_t value = kNoValue;
    /// Whether the value was read whole: false where it is longer than kLongestGamelistEntry
    /// (only its start is kept) or holds an entity the file does not define (an external DTD's,
    /// never read), which reads as nothing. A value not read whole equals no other.
    bool whole = true;
    static constexpr std::uint32_t kNoValue = UINT32_MAX;
};

/// A <game> of the <gameList>: its span and its own elements, children[first, first + count).
struct ScannedGame {
    ElementSpan span;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    /// Its first <path>, into GamelistScan::children; kNoPath where it has none.
    std::uint32_t path = kNoPath;
    static constexpr std::uint32_t kNoPath = UINT32_MAX;
};

/// A gamelist as scanned: views of its text, which must outlive it.
struct GamelistScan {
    ElementSpan list; ///< the <gameList>
    /// Where the gameList's last element (a game or another) starts and ends; both 0 when it
    /// holds none.
    std::uint32_t lastEntryStart = 0;
    std::uint32_t lastEntryEnd = 0;
    std::vector<ScannedGame> games;
    std::vector<GameChild> children;
    /// The text of the elements asked for (an element holding elements has none of its own),
    /// entities and character references read.
    std::vector<std::string> values;

    std::span<const GameChild> ChildrenOf(const ScannedGame& game) const {
        return std::span(children).subspan(game.first, game.count);
    }
    /// The value of `child`, or nullptr when it was not asked for.
    const std::string* ValueOf(const GameChild& child) const {
        return child.value == GameChild::kNoValue ? nullptr : &values[child.value];
    }
    /// The value of the game's first <path> where it was read whole, else nullptr.
    const std::string* PathOf(const ScannedGame& game) const {
        if (game.path == ScannedGame::kNoPath || !children[game.path].whole) {
            return nullptr;
        }
        return ValueOf(children[game.path]);
    }
};

/// Scans `text` as a gamelist: well-formed XML 1.0 in UTF-8 (the declaration naming no other
/// encoding) whose root is <gameList>, no larger, deeper or fuller than the limits above, whose
/// entities add no more than kEntityAllowance to it. Keeps the values of the games' elements
/// named in `valued` (and of <path>). Games and their elements made by an entity of the file's
/// DOCTYPE cannot be edited in place, nor can a game be told whose <path> holds an entity the
/// file does not define: either refuses the file. Gives the scan, or why the text is not a
/// gamelist that can be edited ("not well-formed XML at line 3: mismatched tag").
std::variant<GamelistScan, std::string> ScanGamelist(std::string_view text,
                                                     std::span<const std::string_view> valued);

/// Whether `xml` is one element named `element` (a plain name: letters, digits, '_' and '-') and
/// nothing else, that a game may hold as it is (no entity but XML's own in it), whose value reads
/// `value`.
bool IsOneElement(std::string_view xml, std::string_view element, std::string_view value);

/// The games of a scan by the ways a gamelist names a ROM file: "./Game.zip", "Game.zip", the
/// system's folder joined with it, or an absolute path that ends in the system's folder's name
/// and it.
class GamesByPath {
public:
    GamesByPath(const GamelistScan& scan, std::string_view systemFolder);
    /// The first game of the ROM file, or nullptr: by its path as written, else by an absolute
    /// path that ends in the system's folder and the ROM's name (the folders mounted elsewhere).
    const ScannedGame* Find(std::string_view romFile) const;

private:
    /// The last folder of `path` and its file name ("snes/Game.zip").
    static std::string_view FolderAndName(std::string_view path);

    const GamelistScan& m_scan;
    std::string m_systemFolder;
    std::unordered_map<std::string_view, std::size_t> m_byPath;
    std::unordered_map<std::string_view, std::size_t> m_byFolderAndName; ///< absolute paths'
};

/// The first element named `name` of the game, or nullptr.
const GameChild* ChildNamed(const GamelistScan& scan, const ScannedGame& game,
                            std::string_view name);

/// The file a media element's value names, as a path below the destination: the value is a
/// path from the system's folder ("./images/Game-image.png"), or an absolute one within
/// `systemFolder` (absolute); `folder` is the system's folder below the destination. Nothing
/// for a value that names no file there.
std::optional<std::string> MediaPathBelowDestination(std::string_view value,
                                                     std::string_view systemFolder,
                                                     std::string_view folder);

} // namespace tallowick
