// SPDX-License-Identifier: MIT
// See gamelist_takeback.h: like the edit, a list of splices into the scanned text, made at once.
#include "gamelists/gamelist_takeback.h"

#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <variant>

namespace tallowick {

namespace {

// What an element not read whole holds, for a person to read: its start, as it is written.
std::string WrittenContent(std::string_view text, const ElementSpan& span) {
    // The element's content is shown cut to kShown bytes: content of 200 bytes becomes its first
    // 120 followed by "...", while one of 120 or fewer is shown whole.
    constexpr std::size_t kShown = 120;
    const std::string_view content =
        text.substr(span.contentStart, span.contentEnd - span.contentStart);
    return content.size() <= kShown ? std::string(content)
                                    : std::string(content.substr(0, kShown)) + "...";
}

// Edits go through Take one at a time, in the order the journal gives them, and Text is called
// once at the end; all splices are against the one scan, so offsets never shift between edits.
class Taker {
public:
    Taker(std::string_view text, const GamelistScan& scan, std::string_view systemFolder,
          TakeBackResult& result)
        : m_text(text), m_scan(scan), m_games(scan, systemFolder), m_result(result) {}

    void Take(const TakeBack& edit) {
        // The slot is pushed before the outcome is worked out, so current stays one per edit;
        // TakeElement fills it through back() only where the element Changed.
        m_result.current.emplace_back();
        const bool game = edit.kind == GamelistEdit::Kind::GameAdded ||
                          edit.kind == GamelistEdit::Kind::GamePresent;
        m_result.outcomes.push_back(game ? TakeGame(edit) : TakeElement(edit));
    }

    // The text with the splices made; a game taken away goes whole, with what was taken out of
    // it. Nothing where splices overlap.
    std::optional<std::string> Text() {
        // Game removals are sorted by start so upper_bound can find, for each element splice, the
        // last removal starting at or before it.
        std::ranges::sort(m_gamesRemoved, {}, &Splice::at);
        // An element splice inside a removed game is dropped, as the game goes whole: a removal at
        // 100 of length 50 covers [100, 150), so a splice at 120 goes and one at 150 stays.
        std::erase_if(m_splices, [&](const Splice& splice) {
            const auto after = std::ranges::upper_bound(m_gamesRemoved, splice.at, {}, &Splice::at);
            return after != m_gamesRemoved.begin() &&
                   splice.at < std::prev(after)->at + std::prev(after)->removed;
        });
        std::ranges::move(m_gamesRemoved, std::back_inserter(m_splices));
        return Spliced(m_text, std::move(m_splices));
    }

private:
    TakenBackAs TakeElement(const TakeBack& edit) {
        const ScannedGame* game = m_games.Find(edit.rom);
        if (game == nullptr) {
            return TakenBackAs::GameGone;
        }
        const GameChild* child = ChildNamed(m_scan, *game, edit.element);
        // The first edit of an element counts and later ones are AlreadyBack; this runs before the
        // keep check, so a kept edit still claims the element.
        if (child != nullptr && !m_handled.insert(child).second) {
            return TakenBackAs::AlreadyBack;
        }
        if (edit.keep) {
            return TakenBackAs::AlreadyBack;
        }
        // Where the run replaced an element (restoreXml set) and it is gone now, it has Changed
        // with no current value; where the run added it, gone is what the undo wants.
        if (child == nullptr) {
            return edit.restoreXml ? TakenBackAs::Changed : TakenBackAs::AlreadyBack;
        }
        if (!child->whole) {
            m_result.current.back() = WrittenContent(m_text, child->span);
            return TakenBackAs::Changed;
        }
        const std::string& value = *m_scan.ValueOf(*child);
        // A value that already equals what is to be restored means an undo got this far.
        if (value != edit.value) {
            if (edit.restoreValue && value == *edit.restoreValue) {
                return TakenBackAs::AlreadyBack;
            }
            m_result.current.back() = value;
            return TakenBackAs::Changed;
        }
        const ElementSpan& span = child->span;
        // A restore replaces the whole element as written, tags included; a removal also takes the
        // whitespace before it, so no blank line is left.
        if (edit.restoreXml) {
            m_splices.push_back({span.start, span.end - span.start, *edit.restoreXml});
        } else {
            const auto from = static_cast<std::uint32_t>(
                span.start - WhitespaceBefore(m_text, span.start).size());
            m_splices.push_back({from, span.end - from, {}});
            // Recorded so that a later TakeGame of the same game ignores this element, since it
            // goes.
            m_removed.insert(child);
        }
        return TakenBackAs::TakenBack;
    }

    TakenBackAs TakeGame(const TakeBack& edit) {
        const ScannedGame* game = m_games.Find(edit.rom);
        // A game not found is AlreadyBack rather than GameGone, as taking back an added game only
        // wants it gone.
        if (game == nullptr || !m_handledGames.insert(game).second || edit.keep) {
            return TakenBackAs::AlreadyBack;
        }
        if (!HoldsOnlyWhatTheRunGave(*game, edit)) {
            return TakenBackAs::GameKept;
        }
        const ElementSpan& span = game->span;
        const auto from =
            static_cast<std::uint32_t>(span.start - WhitespaceBefore(m_text, span.start).size());
        m_gamesRemoved.push_back({from, span.end - from, {}});
        return TakenBackAs::TakenBack;
    }

    // Whether the game holds its <path> and <name> as the run wrote them, and nothing else but
    // whitespace and the elements taken away.
    bool HoldsOnlyWhatTheRunGave(const ScannedGame& game, const TakeBack& edit) const {
        // The children are walked in text order; any non-whitespace between them, or a child other
        // than the run's <path> or <name>, keeps the game.
        std::uint32_t from = game.span.contentStart;
        for (const GameChild& child : m_scan.ChildrenOf(game)) {
            if (!Trim(m_text.substr(from, child.span.start - from)).empty()) {
                return false;
            }
            from = child.span.end;
            if (m_removed.contains(&child)) {
                continue;
            }
            const std::string* value = m_scan.ValueOf(child);
            // Both names are always scanned with values (<path> always, "name" added by
            // TakeBackEdits), so value is set here; a ROM "Game.zip" must have the <path>
            // "./Game.zip".
            const bool given = (child.name == "path" && *value == "./" + edit.rom) ||
                               (child.name == "name" && *value == edit.value);
            if (!given) {
                return false;
            }
        }
        // Text after the last child, before </game>, must be whitespace too.
        return Trim(m_text.substr(from, game.span.contentEnd - from)).empty();
    }

    std::string_view m_text;
    const GamelistScan& m_scan;
    GamesByPath m_games;
    TakeBackResult& m_result;
    std::vector<Splice> m_splices;
    std::vector<Splice> m_gamesRemoved; ///< each a game's whole span, with the whitespace before
    std::unordered_set<const GameChild*> m_handled;
    std::unordered_set<const GameChild*> m_removed;
    std::unordered_set<const ScannedGame*> m_handledGames;
};

TakeBackResult Unreadable(std::string why) {
    return {.text = {}, .outcomes = {}, .current = {}, .problem = std::move(why)};
}

} // namespace

TakeBackResult TakeBackEdits(std::string_view text, std::span<const TakeBack> edits,
                             std::string_view systemFolder) {
    TakeBackResult result;
    // "name" is always asked for, for HoldsOnlyWhatTheRunGave; each element named by an edit is
    // added once, and a game's empty element is skipped.
    std::vector<std::string_view> elements = {"name"};
    for (const TakeBack& edit : edits) {
        if (!edit.element.empty() && std::ranges::find(elements, edit.element) == elements.end()) {
            elements.push_back(edit.element);
        }
    }
    auto scanned = ScanGamelist(text, elements);
    if (auto* problem = std::get_if<std::string>(&scanned)) {
        result.problem = std::move(*problem);
        return result;
    }
    Taker taker(text, std::get<GamelistScan>(scanned), systemFolder, result);
    for (const TakeBack& edit : edits) {
        taker.Take(edit);
    }
    auto taken = taker.Text();
    if (!taken) {
        return Unreadable("the journal's changes to it overlap");
    }
    result.text = std::move(*taken);
    // The result is scanned again with no values kept, so that text that would break the
    // gamelist's rules or limits is refused rather than written.
    if (auto rescanned = ScanGamelist(result.text, {});
        auto* problem = std::get_if<std::string>(&rescanned)) {
        return Unreadable("it would not be a gamelist once they are taken out: " + *problem);
    }
    return result;
}

} // namespace tallowick
