// SPDX-License-Identifier: MIT
// See gamelist_scan.h. Expat reads the text: it checks every rule of well-formed XML, reads the
// entities a file's DOCTYPE declares, and tells the byte each start and end tag lies at, without
// building a tree; so a scan is one pass over the text whatever its depth, and the memory it
// takes is that of the games' elements.
#include "gamelists/gamelist_scan.h"

#include "rows/name_parts.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <memory>
#include <optional>

namespace tallowick {

namespace {

constexpr std::size_t kListDepth = 1;
constexpr std::size_t kGameDepth = 2;
constexpr std::size_t kChildDepth = 3;
constexpr std::size_t kNone = SIZE_MAX;

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Where the parser is in the text, as Expat tells it for the event in hand.
struct TagAt {
    std::size_t index = 0;
    std::size_t length = 0;
};

class Scanner {
public:
    Scanner(std::string_view text, std::span<const std::string_view> valued)
        : m_text(text), m_valued(valued),
          // UTF-8 whatever the declaration says: a declaration of another encoding is refused.
          m_parser(XML_ParserCreate("UTF-8")) {}

    std::variant<GamelistScan, std::string> Scan() {
        if (!m_parser) {
            return std::string("no memory to read it");
        }
        if (m_text.size() > kLargestGamelist) {
            return "it is larger than " + std::to_string(kLargestGamelist >> 20) +
                   " MiB; a gamelist is edited up to that size";
        }
        if (m_text.starts_with("\xFE\xFF") || m_text.starts_with("\xFF\xFE")) {
            return std::string("it is written in UTF-16; only a gamelist in UTF-8 is edited");
        }
        XML_SetUserData(m_parser.get(), this);
        XML_SetXmlDeclHandler(m_parser.get(), &Scanner::OnDeclaration);
        XML_SetElementHandler(m_parser.get(), &Scanner::OnStart, &Scanner::OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &Scanner::OnText);
        const XML_Status status =
            XML_Parse(m_parser.get(), m_text.data(), static_cast<int>(m_text.size()), XML_TRUE);
        if (m_problem) {
            return std::move(*m_problem);
        }
        if (status != XML_STATUS_OK) {
            return "it is not well-formed XML (line " +
                   std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ", column " +
                   std::to_string(XML_GetCurrentColumnNumber(m_parser.get()) + 1) +
                   "): " + XML_ErrorString(XML_GetErrorCode(m_parser.get()));
        }
        return std::move(m_scan);
    }

private:
    static Scanner& Of(void* data) { return *static_cast<Scanner*>(data); }

    static void OnDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                              int /*standalone*/) {
        if (encoding != nullptr && !EqualIgnoringAsciiCase(encoding, "UTF-8")) {
            Of(data).Refuse("it is written in " + std::string(encoding) +
                            "; only a gamelist in UTF-8 is edited");
        }
    }

    static void OnStart(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
        Of(data).Start(name);
    }
    static void OnEnd(void* data, const XML_Char* /*name*/) { Of(data).End(); }
    static void OnText(void* data, const XML_Char* text, int length) {
        Scanner& scanner = Of(data);
        if (scanner.m_value != kNone && scanner.m_depth == kChildDepth) {
            scanner.m_scan.values[scanner.m_value].append(text, static_cast<std::size_t>(length));
        }
    }

    void Refuse(std::string why) {
        if (!m_problem) {
            m_problem = std::move(why);
        }
        XML_StopParser(m_parser.get(), XML_FALSE);
    }

    TagAt Here() const {
        return {static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser.get())),
                static_cast<std::size_t>(XML_GetCurrentByteCount(m_parser.get()))};
    }

    bool Watched() const {
        return m_depth == kListDepth || m_depth == kGameDepth ||
               (m_depth == kChildDepth && m_game != kNone);
    }

    void Start(const XML_Char* name) {
        ++m_depth;
        if (m_depth > kDeepestGamelist) {
            Refuse("its elements are nested more than " + std::to_string(kDeepestGamelist) +
                   " deep; a gamelist is edited up to that depth");
            return;
        }
        if (++m_elements > kMostGamelistElements) {
            Refuse("it holds more than " + std::to_string(kMostGamelistElements) +
                   " elements; a gamelist is edited up to that many");
            return;
        }
        const TagAt tag = Here();
        if (Watched() && m_text[tag.index] != '<') {
            Refuse("its <" + std::string(name) +
                   "> is written by an entity of its DOCTYPE, which cannot be edited in place");
            return;
        }
        const auto start = static_cast<std::uint32_t>(tag.index);
        if (m_depth == kGameDepth) {
            m_scan.lastEntryStart = start;
        }
        const auto contentStart = static_cast<std::uint32_t>(tag.index + tag.length);
        if (m_depth == kListDepth) {
            if (std::strcmp(name, "gameList") != 0) {
                Refuse("its root element is <" + std::string(name) + ">, not <gameList>");
                return;
            }
            m_scan.list = {start, contentStart, contentStart, contentStart};
        } else if (m_depth == kGameDepth && std::strcmp(name, "game") == 0) {
            m_game = m_scan.games.size();
            ScannedGame& game = m_scan.games.emplace_back();
            game.span = {start, contentStart, contentStart, contentStart};
            game.first = static_cast<std::uint32_t>(m_scan.children.size());
        } else if (m_depth == kChildDepth && m_game != kNone) {
            m_child = m_scan.children.size();
            GameChild& child = m_scan.children.emplace_back();
            child.name = m_text.substr(tag.index + 1, std::strlen(name));
            child.span = {start, contentStart, contentStart, contentStart};
            if (child.name == "path" || std::ranges::find(m_valued, child.name) != m_valued.end()) {
                child.value = static_cast<std::uint32_t>(m_scan.values.size());
                m_value = m_scan.values.size();
                m_scan.values.emplace_back();
            }
        }
    }

    void End() {
        // An element written "<a/>" has no end tag: Expat tells the end of its start tag, and no
        // length.
        const TagAt tag = Here();
        const auto close = [&](ElementSpan& span) {
            span.contentEnd = static_cast<std::uint32_t>(tag.index);
            span.end = static_cast<std::uint32_t>(tag.index + tag.length);
        };
        if (m_depth == kChildDepth && m_child != kNone) {
            GameChild& child = m_scan.children[m_child];
            close(child.span);
            ++m_scan.games[m_game].count;
            if (child.name == "path" && !m_pathSeen) {
                m_scan.games[m_game].path = m_scan.values[m_value];
                m_pathSeen = true;
            }
            m_child = kNone;
            m_value = kNone;
        } else if (m_depth == kGameDepth) {
            if (m_game != kNone) {
                close(m_scan.games[m_game].span);
                m_game = kNone;
                m_pathSeen = false;
            }
            m_scan.lastEntryEnd = static_cast<std::uint32_t>(tag.index + tag.length);
        } else if (m_depth == kListDepth) {
            close(m_scan.list);
        }
        --m_depth;
    }

    std::string_view m_text;
    std::span<const std::string_view> m_valued;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> m_parser;
    GamelistScan m_scan;
    std::optional<std::string> m_problem;
    std::size_t m_depth = 0;
    std::size_t m_elements = 0;
    std::size_t m_game = kNone;  ///< the game open, into m_scan.games
    std::size_t m_child = kNone; ///< the game's element open, into m_scan.children
    std::size_t m_value = kNone; ///< the value it is read into, into m_scan.values
    bool m_pathSeen = false;     ///< the open game's first <path> was read
};

} // namespace

std::variant<GamelistScan, std::string> ScanGamelist(std::string_view text,
                                                     std::span<const std::string_view> valued) {
    return Scanner(text, valued).Scan();
}

GamesByPath::GamesByPath(const GamelistScan& scan, std::string_view systemFolder)
    : m_scan(scan), m_systemFolder(WithoutTrailingSlashes(systemFolder)) {
    m_byPath.reserve(scan.games.size());
    for (std::size_t i = 0; i < scan.games.size(); ++i) {
        m_byPath.try_emplace(scan.games[i].path, i);
    }
}

const ScannedGame* GamesByPath::Find(std::string_view romFile) const {
    for (const std::string& path :
         {"./" + std::string(romFile), std::string(romFile), JoinPath(m_systemFolder, romFile)}) {
        if (const auto found = m_byPath.find(path); found != m_byPath.end()) {
            return &m_scan.games[found->second];
        }
    }
    return nullptr;
}

const GameChild* ChildNamed(const GamelistScan& scan, const ScannedGame& game,
                            std::string_view name) {
    const auto children = scan.ChildrenOf(game);
    const auto found = std::ranges::find(children, name, &GameChild::name);
    return found == children.end() ? nullptr : &*found;
}

} // namespace tallowick
