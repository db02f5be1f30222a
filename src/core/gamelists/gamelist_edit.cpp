// SPDX-License-Identifier: MIT
// See gamelist_edit.h: the edit is a list of splices into the scanned text, made at once.
#include "gamelists/gamelist_edit.h"

#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <variant>

namespace tallowick {

namespace {

// A game's entries, each element once.
struct GameEntries {
    std::string rom;
    std::vector<std::pair<std::string_view, std::string>> media;
};

// Groups the entries by ROM in the order each ROM first appears, and within a game keeps one value
// per element, the last one given. For example, (a.zip, image, x), (b.zip, image, y), (a.zip,
// image, z) gives a.zip with image z, then b.zip with image y.
std::vector<GameEntries> ByGame(std::span<const MediaEntry> entries) {
    std::vector<GameEntries> games;
    // Keyed by views of the entries' names, which outlive the grouping.
    std::unordered_map<std::string_view, std::size_t> index;
    for (const MediaEntry& entry : entries) {
        // The index stored is games.size(), which is the slot of the game pushed next, so it is
        // right only when the key is new; an existing key keeps its first slot.
        const auto [found, added] = index.try_emplace(entry.romFile, games.size());
        if (added) {
            games.push_back({entry.romFile, {}});
        }
        auto& media = games[found->second].media;
        const auto same = std::ranges::find_if(
            media, [&](const auto& set) { return set.first == entry.element; });
        if (same != media.end()) {
            same->second = entry.value;
        } else {
            media.emplace_back(entry.element, entry.value);
        }
    }
    return games;
}

// Why `value` cannot be written where the run's journal records it, or nothing.
std::optional<std::string> WhyNotWritten(std::string_view value) {
    // Shifting by 10 gives the limit in whole KiB, rounded down, for the message.
    if (value.size() > kLongestGamelistEntry) {
        return "it is longer than " + std::to_string(kLongestGamelistEntry >> 10) +
               " KiB, more than a gamelist's entry is written";
    }
    if (const auto why = WhyNotXmlText(value)) {
        return "it cannot be written in XML: " + *why;
    }
    return std::nullopt;
}

// Why a game's entry cannot be written, or nothing.
std::optional<std::string> WhyRefused(const GameEntries& game) {
    // Tested before the XML and length checks, so a name too long for a file is the reason given
    // even when other checks would also fail.
    if (game.rom.size() > NAME_MAX) {
        return "its ROM's name is longer than " + std::to_string(NAME_MAX) +
               " bytes, more than a file's name can be";
    }
    if (const auto why = WhyNotWritten(game.rom)) {
        return "its ROM's name: " + *why;
    }
    // Only the first element that cannot be written is named, and it refuses the whole game, not
    // just that element.
    for (const auto& [element, value] : game.media) {
        if (const auto why = WhyNotWritten(value)) {
            return "the path of its " + std::string(element) + ": " + *why;
        }
    }
    return std::nullopt;
}

// Where new games go and the whitespace they are written with, copied from the games there.
struct NewGameStyle {
    // The offset where the text of all new games is spliced in, and how many bytes of the original
    // it replaces there.
    std::uint32_t at = 0;
    std::uint32_t removed = 0; ///< of a gameList written "<gameList/>": its "/>"
    std::string gameSeparator;
    std::string childSeparator;
    std::string closeSeparator;
    /// What comes before and after the games: for a "<gameList/>", the ">" its "/>" gives way to
    /// and the end tag it lacked.
    std::string opening;
    std::string closing;
};

// With entries in the list, new games follow the last one, preceded by the whitespace that
// precedes it. An empty "<gameList/>" has its "/>" replaced by ">", the games and an end tag.
// Otherwise the games go in at the start of the list's content.
NewGameStyle StyleOf(std::string_view text, const GamelistScan& scan) {
    NewGameStyle style;
    const std::string newline(LineEndingOf(text));
    const std::string listIndent(IndentationAt(text, scan.list.start));
    if (scan.lastEntryEnd != 0) {
        style.at = scan.lastEntryEnd;
        style.gameSeparator = WhitespaceBefore(text, scan.lastEntryStart);
    } else {
        style.gameSeparator = newline + listIndent + "\t";
        // A self-closing list has no content and no end tag, so its end and its content start
        // coincide; the last two bytes before the end are the "/>".
        if (scan.list.end == scan.list.contentStart) {
            style.at = scan.list.end - 2;
            style.removed = 2;
            style.opening = ">";
            style.closing = newline + listIndent + "</gameList>";
        } else {
            style.at = scan.list.contentStart;
            // "<gameList></gameList>": its end tag goes on a line of its own after the games.
            const std::string_view content =
                text.substr(scan.list.contentStart, scan.list.contentEnd - scan.list.contentStart);
            // Content with no newline means the end tag would follow the last new game on the same
            // line, so a line break and the list's indentation are added before it.
            if (content.find('\n') == std::string_view::npos) {
                style.closing = newline + listIndent;
            }
        }
    }
    // The latest game with at least one child gives the indentation of children and the whitespace
    // before "</game>".
    const auto model = std::find_if(scan.games.rbegin(), scan.games.rend(),
                                    [](const ScannedGame& game) { return game.count > 0; });
    if (model != scan.games.rend()) {
        style.childSeparator = WhitespaceBefore(text, scan.ChildrenOf(*model).back().span.start);
        style.closeSeparator = WhitespaceBefore(text, model->span.contentEnd);
    } else if (style.gameSeparator.find('\n') != std::string::npos) {
        style.childSeparator = style.gameSeparator + "\t";
        style.closeSeparator = style.gameSeparator;
    }
    return style;
}

// Gathers splices for games already in the text and the text of new games, and records each
// outcome in the result. Text must be called once, after every Edit, because it consumes the
// splices.
class Editor {
public:
    Editor(std::string_view text, const GamelistScan& scan, const GamelistEditOptions& options,
           EditedGamelist& result)
        : m_text(text), m_scan(scan), m_options(options), m_games(scan, options.systemFolder),
          m_style(StyleOf(text, scan)), m_result(result) {}

    void Edit(const GameEntries& entries) {
        const ScannedGame* game = m_games.Find(entries.rom);
        if (game == nullptr) {
            AddGame(entries);
            return;
        }
        // Noted first, as a game added is, and only where the run has media in it.
        const std::size_t noted = m_result.edits.size();
        m_result.edits.push_back({GamelistEdit::Kind::GamePresent, entries.rom, {}, {}, {}, {}});
        for (const auto& [element, value] : entries.media) {
            SetElement(*game, entries.rom, element, value);
        }
        if (m_result.edits.size() == noted + 1) {
            m_result.edits.pop_back();
        }
    }

    std::optional<std::string> Text() {
        if (!m_newGames.empty()) {
            m_splices.push_back(
                {m_style.at, m_style.removed, m_style.opening + m_newGames + m_style.closing});
        }
        // All splices are measured against the original text and applied together. An empty result
        // means they overlap, which EditGamelist turns into a refusal.
        return Spliced(m_text, std::move(m_splices));
    }

private:
    void SetElement(const ScannedGame& game, const std::string& rom, std::string_view element,
                    const std::string& value) {
        const GameChild* child = ChildNamed(m_scan, game, element);
        if (child == nullptr) {
            AddElement(game, rom, element, value);
            return;
        }
        const std::string& current = *m_scan.ValueOf(*child);
        // Equal and whole: nothing is written; the value is recorded as already present.
        if (child->whole && current == value) {
            m_result.edits.push_back(
                {GamelistEdit::Kind::ElementPresent, rom, std::string(element), value, {}, {}});
            return;
        }
        const ElementSpan& span = child->span;
        const std::string_view content =
            m_text.substr(span.contentStart, span.contentEnd - span.contentStart);
        // The predicate is optional and asked only about whole values; without it no value counts
        // as an earlier copy.
        const bool earlierCopy =
            child->whole && m_options.isEarlierCopy && m_options.isEarlierCopy(current);
        // Non-blank content is left alone unless it is an earlier copy or the options allow
        // replacing the user's media. Where the parsed value reads as blank but the content does
        // not, the raw content is recorded instead.
        if (!Trim(content).empty() && !earlierCopy && !m_options.replaceUsersMedia) {
            m_result.kept.push_back({rom, std::string(element),
                                     Trim(current).empty() ? std::string(content) : current});
            return;
        }
        const std::string_view written = m_text.substr(span.start, span.end - span.start);
        // The undo restores the element from its written form, so an element that cannot be
        // recorded exactly is refused rather than changed.
        if (!child->whole || written.size() > kLongestGamelistEntry ||
            !IsOneElement(written, element, current)) {
            m_result.refused.push_back(
                {rom, std::string(element),
                 "the run's journal cannot record it as it is written (longer than " +
                     std::to_string(kLongestGamelistEntry >> 10) +
                     " KiB, or an entity of the file's DOCTYPE in it)"});
            return;
        }
        // A self-closing element has its content end equal to its end, so the whole element is
        // rewritten. Otherwise only the text between the tags is replaced, keeping the tags and
        // their attributes.
        const bool hasEndTag = span.end != span.contentEnd;
        m_splices.push_back(
            hasEndTag
                ? Splice{span.contentStart, span.contentEnd - span.contentStart, XmlText(value)}
                : Splice{span.start, span.end - span.start, XmlElement(element, value)});
        // before and beforeXml keep the old value and the element's exact bytes for the undo.
        m_result.edits.push_back({GamelistEdit::Kind::ElementSet, rom, std::string(element), value,
                                  current, std::string(written)});
    }

    void AddElement(const ScannedGame& game, const std::string& rom, std::string_view element,
                    const std::string& value) {
        // A game is found by its <path>: it holds one element at least.
        const GameChild& last = m_scan.ChildrenOf(game).back();
        // The new element is inserted right after the last child, using the same whitespace that
        // precedes that child.
        m_splices.push_back(
            {last.span.end, 0,
             std::string(WhitespaceBefore(m_text, last.span.start)) + XmlElement(element, value)});
        m_result.edits.push_back(
            {GamelistEdit::Kind::ElementSet, rom, std::string(element), value, std::nullopt, {}});
    }

    // Writes <path> as "./" plus the ROM name and <name> as its base name, then each media element
    // in the order of the entries. One GameAdded edit is recorded first, followed by an ElementSet
    // for each element.
    void AddGame(const GameEntries& entries) {
        const std::string name(BaseNameOf(entries.rom));
        std::string game = m_style.gameSeparator + "<game>" + m_style.childSeparator +
                           XmlElement("path", "./" + entries.rom) + m_style.childSeparator +
                           XmlElement("name", name);
        m_result.edits.push_back(
            {GamelistEdit::Kind::GameAdded, entries.rom, {}, name, std::nullopt, {}});
        for (const auto& [element, value] : entries.media) {
            game += m_style.childSeparator + XmlElement(element, value);
            m_result.edits.push_back({GamelistEdit::Kind::ElementSet,
                                      entries.rom,
                                      std::string(element),
                                      value,
                                      std::nullopt,
                                      {}});
        }
        m_newGames += game + m_style.closeSeparator + "</game>";
    }

    std::string_view m_text;
    const GamelistScan& m_scan;
    const GamelistEditOptions& m_options;
    GamesByPath m_games;
    NewGameStyle m_style;
    EditedGamelist& m_result;
    std::vector<Splice> m_splices;
    std::string m_newGames;
};

// The distinct element names across all games, in order of first appearance, for the scan to look
// for.
std::vector<std::string_view> ElementsOf(std::span<const GameEntries> games) {
    std::vector<std::string_view> elements;
    for (const GameEntries& game : games) {
        for (const auto& [element, value] : game.media) {
            if (std::ranges::find(elements, element) == elements.end()) {
                elements.push_back(element);
            }
        }
    }
    return elements;
}

// What an edit gives when its text would not be a gamelist.
EditedGamelist Refused(const std::string& why) {
    return {.text = {},
            .edits = {},
            .kept = {},
            .refused = {},
            .problem = "the edited gamelist would not be one: " + why};
}

} // namespace

EditedGamelist EditGamelist(std::string_view existing, std::span<const MediaEntry> entries,
                            const GamelistEditOptions& options) {
    EditedGamelist result;
    // Blank or whitespace-only input is edited as a new gamelist.
    const std::string_view text = Trim(existing).empty() ? kNewGamelist : existing;
    const std::vector<GameEntries> games = ByGame(entries);
    const std::vector<std::string_view> elements = ElementsOf(games);
    auto scanned = ScanGamelist(text, elements);
    // A text that cannot be scanned yields a result holding only the problem.
    if (auto* problem = std::get_if<std::string>(&scanned)) {
        result.problem = std::move(*problem);
        return result;
    }
    Editor editor(text, std::get<GamelistScan>(scanned), options, result);
    for (const GameEntries& game : games) {
        if (const auto why = WhyRefused(game)) {
            result.refused.push_back({game.rom, {}, *why});
        } else {
            editor.Edit(game);
        }
    }
    const auto edited = editor.Text();
    if (!edited) {
        return Refused("the edits overlap");
    }
    result.text = *edited;
    // The rescan looks for no elements; it checks only that the output is still a gamelist. If it
    // fails, the whole result, edits included, is replaced by a refusal.
    if (auto rescanned = ScanGamelist(result.text, {});
        auto* problem = std::get_if<std::string>(&rescanned)) {
        return Refused(*problem);
    }
    return result;
}

} // namespace tallowick
