// SPDX-License-Identifier: MIT
// See gamelist_scan.h. Expat reads the text: it checks every rule of well-formed XML, reads the
// entities a file's DOCTYPE declares, and tells the byte each start and end tag lies at, without
// building a tree; so a scan is one pass over the text whatever its depth, and the memory it
// takes is that of the games' elements, which the bounds on entities keep near the file's size.
#include "gamelists/gamelist_scan.h"

#include "files/folders_below.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Expat is built with DTD support (Debian's is), but its header declares the bounds on what
// entities may expand to only where XML_DTD is defined, which only Expat's own build does.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

namespace tallowick {

namespace {

constexpr std::size_t kListDepth = 1;
constexpr std::size_t kGameDepth = 2;
constexpr std::size_t kChildDepth = 3;
constexpr std::size_t kNone = SIZE_MAX;
// Expat's own bound on entities, which also covers what they put in attributes (never handed
// to the scan): past kEntityAllowance of text read, entities may at most double it.
constexpr float kMostEntityAmplification = 2.0F;

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Where the parser is in the text, as Expat tells it for the event in hand.
struct TagAt {
    std::size_t index = 0;
    std::size_t length = 0;
};

std::string EntitiesTooLarge() {
    return "its entities expand it to more than its own size and " +
           std::to_string(kEntityAllowance >> 20) + " MiB; a gamelist is edited up to that";
}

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
        XML_Parser parser = m_parser.get();
        XML_SetUserData(parser, this);
        XML_SetXmlDeclHandler(parser, &Scanner::OnDeclaration);
        XML_SetElementHandler(parser, &Scanner::OnStart, &Scanner::OnEnd);
        XML_SetCharacterDataHandler(parser, &Scanner::OnText);
        XML_SetSkippedEntityHandler(parser, &Scanner::OnSkippedEntity);
        // Never fetched: a reference to an external entity reads as nothing, as one skipped.
        XML_SetExternalEntityRefHandler(parser, &Scanner::OnExternalEntity);
        XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kEntityAllowance);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMostEntityAmplification);
        const XML_Status status =
            XML_Parse(parser, m_text.data(), static_cast<int>(m_text.size()), XML_TRUE);
        if (m_problem) {
            return std::move(*m_problem);
        }
        if (status != XML_STATUS_OK) {
            return ParseError();
        }
        return std::move(m_scan);
    }

private:
    static Scanner& Of(void* data) { return *static_cast<Scanner*>(data); }

    std::string ParseError() const {
        const XML_Error error = XML_GetErrorCode(m_parser.get());
        if (error == XML_ERROR_AMPLIFICATION_LIMIT_BREACH) {
            return EntitiesTooLarge();
        }
        return "it is not well-formed XML (line " +
               std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ", column " +
               std::to_string(XML_GetCurrentColumnNumber(m_parser.get()) + 1) +
               "): " + XML_ErrorString(error);
    }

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
        Of(data).Text(std::string_view(text, static_cast<std::size_t>(length)));
    }
    static void OnSkippedEntity(void* data, const XML_Char* name, int /*parameterEntity*/) {
        Of(data).UnknownEntity(name);
    }
    static int OnExternalEntity(XML_Parser parser, const XML_Char* /*context*/,
                                const XML_Char* /*base*/, const XML_Char* systemId,
                                const XML_Char* /*publicId*/) {
        Of(XML_GetUserData(parser)).UnknownEntity(systemId);
        return XML_STATUS_OK;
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

    // Every byte of text Expat gives counts, at any depth: what entities expand to is bounded
    // before it is kept, and a value is kept no longer than an edit can journal.
    void Text(std::string_view text) {
        m_textRead += text.size();
        if (m_textRead > m_text.size() + kEntityAllowance) {
            Refuse(EntitiesTooLarge());
            return;
        }
        if (m_value == kNone || m_depth != kChildDepth) {
            return;
        }
        std::string& value = m_scan.values[m_value];
        if (value.size() + text.size() > kLongestGamelistEntry) {
            m_scan.children[m_child].whole = false;
            text = text.substr(0, kLongestGamelistEntry -
                                      std::min(value.size(), kLongestGamelistEntry));
        }
        value += text;
    }

    void UnknownEntity(const XML_Char* name) {
        if (m_value != kNone && m_depth == kChildDepth) {
            m_scan.children[m_child].whole = false;
            m_unknownEntity = name != nullptr ? name : "";
        }
    }

    // Whether the element that starts here may be read on; refuses the file where it may not.
    bool MayStart(const XML_Char* name, const TagAt& tag) {
        if (m_depth > kDeepestGamelist) {
            Refuse("its elements are nested more than " + std::to_string(kDeepestGamelist) +
                   " deep; a gamelist is edited up to that depth");
            return false;
        }
        if (++m_elements > kMostGamelistElements) {
            Refuse("it holds more than " + std::to_string(kMostGamelistElements) +
                   " elements; a gamelist is edited up to that many");
            return false;
        }
        if (Watched() && m_text[tag.index] != '<') {
            Refuse("its <" + std::string(name) +
                   "> is written by an entity of its DOCTYPE, which cannot be edited in place");
            return false;
        }
        return true;
    }

    void Start(const XML_Char* name) {
        ++m_depth;
        const TagAt tag = Here();
        if (!MayStart(name, tag)) {
            return;
        }
        const auto start = static_cast<std::uint32_t>(tag.index);
        const auto contentStart = static_cast<std::uint32_t>(tag.index + tag.length);
        const ElementSpan span{start, contentStart, contentStart, contentStart};
        if (m_depth == kListDepth) {
            StartList(name, span);
        } else if (m_depth == kGameDepth) {
            m_scan.lastEntryStart = start;
            if (std::strcmp(name, "game") == 0) {
                StartGame(span);
            }
        } else if (m_depth == kChildDepth && m_game != kNone) {
            StartChild(tag, std::strlen(name), span);
        }
    }

    void StartList(const XML_Char* name, const ElementSpan& span) {
        if (std::strcmp(name, "gameList") != 0) {
            Refuse("its root element is <" + std::string(name) + ">, not <gameList>");
            return;
        }
        m_scan.list = span;
    }

    void StartGame(const ElementSpan& span) {
        m_game = m_scan.games.size();
        ScannedGame& game = m_scan.games.emplace_back();
        game.span = span;
        game.first = static_cast<std::uint32_t>(m_scan.children.size());
    }

    void StartChild(const TagAt& tag, std::size_t nameLength, const ElementSpan& span) {
        m_child = m_scan.children.size();
        GameChild& child = m_scan.children.emplace_back();
        child.name = m_text.substr(tag.index + 1, nameLength);
        child.span = span;
        if (child.name == "path" || std::ranges::find(m_valued, child.name) != m_valued.end()) {
            child.value = static_cast<std::uint32_t>(m_scan.values.size());
            m_value = m_scan.values.size();
            m_scan.values.emplace_back();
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
            close(m_scan.children[m_child].span);
            EndChild();
        } else if (m_depth == kGameDepth) {
            if (m_game != kNone) {
                close(m_scan.games[m_game].span);
                m_game = kNone;
            }
            m_scan.lastEntryEnd = static_cast<std::uint32_t>(tag.index + tag.length);
        } else if (m_depth == kListDepth) {
            close(m_scan.list);
        }
        --m_depth;
    }

    void EndChild() {
        ScannedGame& game = m_scan.games[m_game];
        ++game.count;
        if (m_scan.children[m_child].name == "path" && game.path == ScannedGame::kNoPath) {
            game.path = static_cast<std::uint32_t>(m_child);
            // What it names cannot be told: it may be any ROM, the one of a run's entry too.
            if (!m_unknownEntity.empty()) {
                Refuse("the <path> of a game holds &" + m_unknownEntity +
                       ";, an entity the file does not define, so which ROM it names cannot be "
                       "told");
            }
        }
        m_unknownEntity.clear();
        m_child = kNone;
        m_value = kNone;
    }

    std::string_view m_text;
    std::span<const std::string_view> m_valued;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> m_parser;
    GamelistScan m_scan;
    std::optional<std::string> m_problem;
    std::size_t m_depth = 0;
    std::size_t m_elements = 0;
    std::size_t m_textRead = 0;  ///< bytes of text Expat gave, entities expanded
    std::size_t m_game = kNone;  ///< the game open, into m_scan.games
    std::size_t m_child = kNone; ///< the game's element open, into m_scan.children
    std::size_t m_value = kNone; ///< the value it is read into, into m_scan.values
    std::string m_unknownEntity; ///< the last entity of the open value that reads as nothing
};

} // namespace

std::variant<GamelistScan, std::string> ScanGamelist(std::string_view text,
                                                     std::span<const std::string_view> valued) {
    return Scanner(text, valued).Scan();
}

bool IsOneElement(std::string_view xml, std::string_view element, std::string_view value) {
    // As the edit writes it, the most common: told without a parser, as a journal's records are
    // read by the thousand.
    if (!WhyNotXmlText(value) && xml == XmlElement(element, value)) {
        return true;
    }
    constexpr std::string_view kOpen = "<gameList><game>";
    const std::string text = std::string(kOpen) + std::string(xml) + "</game></gameList>";
    const std::string_view valued[] = {element};
    const auto scanned = ScanGamelist(text, valued);
    const auto* scan = std::get_if<GamelistScan>(&scanned);
    if (scan == nullptr || scan->children.size() != 1) {
        return false;
    }
    const GameChild& child = scan->children.front();
    const std::string* read = scan->ValueOf(child);
    return child.name == element && child.span.start == kOpen.size() &&
           child.span.end == kOpen.size() + xml.size() && read != nullptr && child.whole &&
           *read == value;
}

GamesByPath::GamesByPath(const GamelistScan& scan, std::string_view systemFolder)
    : m_scan(scan), m_systemFolder(WithoutTrailingSlashes(systemFolder)) {
    m_byPath.reserve(scan.games.size());
    for (std::size_t i = 0; i < scan.games.size(); ++i) {
        if (const std::string* path = scan.PathOf(scan.games[i])) {
            m_byPath.try_emplace(*path, i);
            if (path->starts_with('/')) {
                m_byFolderAndName.try_emplace(FolderAndName(*path), i);
            }
        }
    }
}

std::string_view GamesByPath::FolderAndName(std::string_view path) {
    const std::size_t name = path.rfind('/');
    const std::size_t folder = name == 0 ? std::string_view::npos : path.rfind('/', name - 1);
    return folder == std::string_view::npos ? path : path.substr(folder + 1);
}

const ScannedGame* GamesByPath::Find(std::string_view romFile) const {
    for (const std::string& path :
         {"./" + std::string(romFile), std::string(romFile), JoinPath(m_systemFolder, romFile)}) {
        if (const auto found = m_byPath.find(path); found != m_byPath.end()) {
            return &m_scan.games[found->second];
        }
    }
    // Written where the folders are mounted elsewhere ("/userdata/roms/snes/Game.zip" on the
    // device, the destination on a computer): told by the system's folder and the ROM's name.
    const std::string path = JoinPath(m_systemFolder, romFile);
    const auto found = m_byFolderAndName.find(FolderAndName(path));
    return found == m_byFolderAndName.end() ? nullptr : &m_scan.games[found->second];
}

const GameChild* ChildNamed(const GamelistScan& scan, const ScannedGame& game,
                            std::string_view name) {
    const auto children = scan.ChildrenOf(game);
    const auto found = std::ranges::find(children, name, &GameChild::name);
    return found == children.end() ? nullptr : &*found;
}

std::optional<std::string> MediaPathBelowDestination(std::string_view value,
                                                     std::string_view systemFolder,
                                                     std::string_view folder) {
    std::string_view path = value;
    if (path.starts_with('/')) {
        const std::string within = std::string(WithoutTrailingSlashes(systemFolder)) + '/';
        if (!path.starts_with(within)) {
            return std::nullopt;
        }
        path.remove_prefix(within.size());
    }
    while (path.starts_with("./")) {
        path.remove_prefix(2);
    }
    std::string target = JoinPath(folder, path);
    if (!IsPathBelow(target)) {
        return std::nullopt;
    }
    return target;
}

} // namespace tallowick
