// SPDX-License-Identifier: MIT
// A gamelist edited in place and its edits taken back: every byte the edit does not set kept
// (indentation, entities, whitespace, comments), new games and elements in the file's own style,
// names XML cannot carry refused alone, files that are no gamelist or beyond the limits refused
// whole, and an edit taken back giving the very bytes it started from.
#include "gamelists/gamelist_edit.h"
#include "gamelists/gamelist_scan.h"
#include "gamelists/gamelist_takeback.h"
#include "gamelists/gamelist_text.h"
#include "rows/name_parts.h"

#include <gtest/gtest.h>

namespace tallowick {
namespace {

constexpr std::string_view kSystemFolder = "/roms/mastersystem";

EditedGamelist Edit(std::string_view text, std::vector<MediaEntry> entries,
                    bool replaceUsersMedia = false) {
    return EditGamelist(text, entries,
                        {.systemFolder = std::string(kSystemFolder),
                         .replaceUsersMedia = replaceUsersMedia,
                         .isEarlierCopy = [](std::string_view value) {
                             return value.starts_with("./images/ours-");
                         }});
}

// The edits as the undo takes them back: newest first, each element put back as it was, what the
// edit found there left as it is.
std::vector<TakeBack> TakeBacksOf(const EditedGamelist& edited) {
    std::vector<TakeBack> takeBacks;
    for (auto edit = edited.edits.rbegin(); edit != edited.edits.rend(); ++edit) {
        takeBacks.push_back(
            {.kind = edit->kind,
             .rom = edit->rom,
             .element = edit->element,
             .value = edit->value,
             .restoreXml = edit->before ? std::optional(edit->beforeXml) : std::nullopt,
             .restoreValue = edit->before,
             .keep = edit->kind == GamelistEdit::Kind::GamePresent ||
                     edit->kind == GamelistEdit::Kind::ElementPresent});
    }
    return takeBacks;
}

// A game the run added, to take back.
TakeBack GameAdded(std::string rom) {
    return {.kind = GamelistEdit::Kind::GameAdded,
            .rom = std::move(rom),
            .element = {},
            .value = {},
            .restoreXml = std::nullopt,
            .restoreValue = std::nullopt,
            .keep = false};
}

// A gamelist as a person keeps it: two spaces, a DOCTYPE entity, whitespace that means
// something to its owner, comments, an absolute path, a picture of their own.
constexpr std::string_view kUsers = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE gameList [ <!ENTITY pub "Sega &amp; Co"> ]>
<gameList>
  <!-- mine -->
  <game id="1">
    <path>./Alex Kidd (USA).sms</path>
    <name>Alex Kidd</name>
    <publisher>&pub;</publisher>
    <desc>   </desc>
  </game>
  <game>
    <path>/roms/mastersystem/Wonder Boy (Europe).sms</path>
    <name>Wonder Boy</name>
    <image>./images/my-own.png</image>
  </game>
  <game>
    <path>Zillion (USA).sms</path>
    <image>./images/ours-zillion.png</image>
    <thumbnail/>
  </game>
</gameList>
)";

TEST(EditGamelist, ChangesOnlyTheElementsItSetsInTheFilesOwnStyle) {
    const EditedGamelist edited = Edit(
        kUsers, {{"Alex Kidd (USA).sms", "image", "./images/Alex Kidd (USA)-image.png"},
                 {"Wonder Boy (Europe).sms", "image", "./images/Wonder Boy (Europe)-image.png"},
                 {"Zillion (USA).sms", "image", "./images/Zillion (USA)-image.png"},
                 {"Zillion (USA).sms", "thumbnail", "./images/Zillion (USA)-thumb.png"},
                 {"Rock'n <Roll> & \"Co\".sms", "image", "./images/Rock-image.png"}});
    ASSERT_EQ(edited.problem, "");
    EXPECT_EQ(edited.text, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE gameList [ <!ENTITY pub "Sega &amp; Co"> ]>
<gameList>
  <!-- mine -->
  <game id="1">
    <path>./Alex Kidd (USA).sms</path>
    <name>Alex Kidd</name>
    <publisher>&pub;</publisher>
    <desc>   </desc>
    <image>./images/Alex Kidd (USA)-image.png</image>
  </game>
  <game>
    <path>/roms/mastersystem/Wonder Boy (Europe).sms</path>
    <name>Wonder Boy</name>
    <image>./images/my-own.png</image>
  </game>
  <game>
    <path>Zillion (USA).sms</path>
    <image>./images/Zillion (USA)-image.png</image>
    <thumbnail>./images/Zillion (USA)-thumb.png</thumbnail>
  </game>
  <game>
    <path>./Rock'n &lt;Roll&gt; &amp; "Co".sms</path>
    <name>Rock'n &lt;Roll&gt; &amp; "Co"</name>
    <image>./images/Rock-image.png</image>
  </game>
</gameList>
)");
    ASSERT_EQ(edited.kept.size(), 1U);
    EXPECT_EQ(edited.kept[0].rom, "Wonder Boy (Europe).sms");
    EXPECT_EQ(edited.kept[0].value, "./images/my-own.png");

    const EditedGamelist replacing = Edit(
        kUsers, {{"Wonder Boy (Europe).sms", "image", "./images/Wonder Boy (Europe)-image.png"}},
        true);
    EXPECT_NE(replacing.text.find("<image>./images/Wonder Boy (Europe)-image.png</image>"),
              std::string::npos);
    EXPECT_TRUE(replacing.kept.empty());

    // Edited again with the same entries, it changes nothing, and notes what it found there: the
    // undo of the run before leaves it to this one.
    const EditedGamelist again =
        Edit(edited.text, {{"Alex Kidd (USA).sms", "image", "./images/Alex Kidd (USA)-image.png"}});
    EXPECT_EQ(again.text, edited.text);
    ASSERT_EQ(again.edits.size(), 2U);
    EXPECT_EQ(again.edits[0].kind, GamelistEdit::Kind::GamePresent);
    EXPECT_EQ(again.edits[1].kind, GamelistEdit::Kind::ElementPresent);
}

// New games and elements copy the whitespace of their siblings, whatever it is; a gamelist with
// none gets the front ends' own layout of tabs.
TEST(EditGamelist, NewEntriesTakeTheIndentationOfTheirSiblings) {
    const std::vector<MediaEntry> entries = {{"A.sms", "image", "./images/A-image.png"},
                                             {"B.sms", "video", "./videos/B-video.mp4"}};
    const struct {
        std::string_view existing;
        std::string_view edited;
    } cases[] = {
        {"", "<?xml version=\"1.0\"?>\n<gameList>\n\t<game>\n\t\t<path>./A.sms</path>\n\t\t<name>A"
             "</name>\n\t\t<image>./images/A-image.png</image>\n\t</game>\n\t<game>\n\t\t<path>./B"
             ".sms</path>\n\t\t<name>B</name>\n\t\t<video>./videos/B-video.mp4</video>\n\t</game>"
             "\n</gameList>\n"},
        {"<gameList>\r\n    <game>\r\n        <path>./A.sms</path>\r\n    </game>\r\n</gameList>",
         "<gameList>\r\n    <game>\r\n        <path>./A.sms</path>\r\n        <image>./images/A-im"
         "age.png</image>\r\n    </game>\r\n    <game>\r\n        <path>./B.sms</path>\r\n      "
         "  <name>B</name>\r\n        <video>./videos/B-video.mp4</video>\r\n    </game>\r\n</gam"
         "eList>"},
        {"<gameList><game><path>./A.sms</path></game></gameList>",
         "<gameList><game><path>./A.sms</path><image>./images/A-image.png</image></game><game><pa"
         "th>./B.sms</path><name>B</name><video>./videos/B-video.mp4</video></game></gameList>"},
        {"  <gameList/>",
         "  <gameList>\n  \t<game>\n  \t\t<path>./A.sms</path>\n  \t\t<name>A</name>\n  \t\t<image"
         ">./images/A-image.png</image>\n  \t</game>\n  \t<game>\n  \t\t<path>./B.sms</path>\n  "
         "\t\t<name>B</name>\n  \t\t<video>./videos/B-video.mp4</video>\n  \t</game>\n  "
         "</gameList>"},
    };
    for (const auto& [existing, expected] : cases) {
        const EditedGamelist edited = Edit(existing, entries);
        EXPECT_EQ(edited.problem, "") << existing;
        EXPECT_EQ(edited.text, expected) << existing;
    }
}

TEST(EditGamelist, RefusesTheEntriesXmlCannotCarryAndWritesTheRest) {
    const EditedGamelist edited =
        Edit("", {{"Bad\x01Name.sms", "image", "./images/Bad-image.png"},
                  {"Caf\xE9.sms", "image", "./images/Cafe-image.png"},
                  {"Fine.sms", "image", "./images/Fine\xEF\xBF\xBE-image.png"},
                  {"Good\tTab.sms", "image", "./images/Good-image.png"}});
    ASSERT_EQ(edited.problem, "");
    ASSERT_EQ(edited.refused.size(), 3U);
    EXPECT_NE(edited.refused[0].why.find("U+0001"), std::string::npos) << edited.refused[0].why;
    EXPECT_NE(edited.refused[1].why.find("not UTF-8"), std::string::npos) << edited.refused[1].why;
    EXPECT_NE(edited.refused[2].why.find("U+FFFE"), std::string::npos) << edited.refused[2].why;
    EXPECT_NE(edited.text.find("<path>./Good&#9;Tab.sms</path>"), std::string::npos) << edited.text;
    EXPECT_EQ(edited.text.find("Bad"), std::string::npos);
    EXPECT_TRUE(std::holds_alternative<GamelistScan>(ScanGamelist(edited.text, {})));
}

// What is no gamelist, or one beyond the limits, is refused whole, quickly, with why.
TEST(EditGamelist, RefusesWhatIsNoGamelistToEditWithWhy) {
    const auto nested = [](std::size_t depth) {
        std::string text = "<gameList><game><path>./A.sms</path><desc>";
        for (std::size_t i = 0; i < depth; ++i) {
            text += "<a>";
        }
        for (std::size_t i = 0; i < depth; ++i) {
            text += "</a>";
        }
        return text + "</desc></game></gameList>";
    };
    const struct {
        std::string text;
        std::string_view why;
    } cases[] = {
        {"<gameList><game>", "not well-formed"},
        {"<games><game/></games>", "not <gameList>"},
        {"<gameList>&undeclared;</gameList>", "undefined entity"},
        {"<gameList><game><path>./A.sms</path></game></gameList>\x01", "not well-formed"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gameList/>", "ISO-8859-1"},
        {"<!DOCTYPE g [<!ENTITY e \"<game><path>./A.sms</path></game>\">]><gameList>&e;"
         "</gameList>",
         "entity"},
        {nested(40'000), "nested more than 256"},
        {"<gameList>" + std::string(kLargestGamelist, ' ') + "</gameList>", "larger than"},
    };
    for (const auto& [text, why] : cases) {
        const EditedGamelist edited = Edit(text, {{"A.sms", "image", "./images/A-image.png"}});
        EXPECT_NE(edited.problem.find(why), std::string::npos)
            << text.substr(0, 80) << ": " << edited.problem;
        EXPECT_EQ(edited.text, "");
    }
    // Within the limits, nesting is the user's and stays as it is.
    const std::string deep = nested(200);
    const EditedGamelist edited = Edit(deep, {{"A.sms", "image", "./images/A-image.png"}});
    EXPECT_EQ(edited.text, deep.substr(0, deep.size() - 18) +
                               "<image>./images/A-image.png</image></game></gameList>");
}

// A game recorded by an absolute path is found where the folders are mounted elsewhere (written
// on the device, edited from a computer), by the system's folder and the ROM's name; one in
// another system's folder is another game.
TEST(EditGamelist, FindsAGameByItsAbsolutePathWhereverTheFoldersAreMounted) {
    const struct {
        std::string_view path;
        bool found;
    } cases[] = {
        {"/roms/mastersystem/A.sms", true},
        {"/userdata/roms/mastersystem/A.sms", true},
        {"/media/usb0/mastersystem/A.sms", true},
        {"/userdata/roms/snes/A.sms", false},
        {"/userdata/roms/mastersystem/sub/A.sms", false},
    };
    for (const auto& [path, found] : cases) {
        const std::string text = "<gameList>\n  <game>\n    <path>" + std::string(path) +
                                 "</path>\n  </game>\n</gameList>\n";
        const EditedGamelist edited = Edit(text, {{"A.sms", "image", "./images/A-image.png"}});
        ASSERT_EQ(edited.problem, "") << path;
        EXPECT_EQ(edited.text.find("<path>./A.sms</path>") == std::string::npos, found)
            << path << ":\n"
            << edited.text;
    }
}

// Entities that expand one another: a few kilobytes of DOCTYPE that would read as hundreds of
// megabytes. Refused with why, by the run's edit and by the undo's, wherever they expand (a value
// kept, an element not kept, an attribute) and however large the file around them: Expat's own
// bound wakes only past 8 MiB and then allows a hundredfold.
TEST(EditGamelist, RefusesEntitiesThatExpandFarBeyondTheFile) {
    std::string entities = "<!ENTITY a0 \"" + std::string(1000, 'x') + "\">";
    for (int i = 1; i <= 3; ++i) {
        entities += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            entities += "&a" + std::to_string(i - 1) + ";";
        }
        entities += "\">";
    }
    std::string megabytes; // 20 MB once expanded
    for (int i = 0; i < 20; ++i) {
        megabytes += "&a3;";
    }
    const std::string padding(std::size_t{9} << 20, 'p');
    const struct {
        std::string_view where;
        std::string game;
    } cases[] = {
        {"image", "<game><path>./A.sms</path><image>" + megabytes + "</image></game>"},
        {"path", "<game><path>./A.sms" + megabytes + "</path></game>"},
        {"desc", "<game><path>./A.sms</path><desc>" + megabytes + "</desc></game>"},
        {"attribute", "<game id=\"" + megabytes + "\"><path>./A.sms</path></game>"},
    };
    for (const auto& [where, game] : cases) {
        for (const std::string_view comment : {std::string_view(), std::string_view(padding)}) {
            SCOPED_TRACE(std::string(where) + (comment.empty() ? "" : ", in 9 MiB"));
            const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE gameList [" + entities +
                                     "]>\n<gameList><!--" + std::string(comment) + "-->\n" + game +
                                     "\n</gameList>\n";
            const EditedGamelist edited = Edit(text, {{"A.sms", "image", "./images/A-image.png"}});
            EXPECT_NE(edited.problem.find("entities expand it"), std::string::npos)
                << edited.problem;
            const TakeBack added = GameAdded("A.sms");
            const TakeBackResult back = TakeBackEdits(text, {&added, 1}, kSystemFolder);
            EXPECT_NE(back.problem.find("entities expand it"), std::string::npos) << back.problem;
        }
    }
}

// What a value cannot be read whole from (an entity of a DTD never read, one defined outside
// the file, a value longer than the run's journal keeps) is the user's: kept, and said; asked to
// replace it, the edit refuses the element, as the undo could not put it back. A <path> that
// cannot be read whole refuses the file: which game it is cannot be told.
TEST(EditGamelist, KeepsWhatItCannotReadWholeAsTheUsers) {
    const std::string head = "<!DOCTYPE gameList SYSTEM \"gamelist.dtd\" [<!ENTITY ext SYSTEM "
                             "\"art.xml\">]>\n<gameList>\n  <game>\n    <path>./A.sms</path>\n    ";
    const std::string tail = "\n  </game>\n</gameList>\n";
    const struct {
        std::string image;
        bool replacedWhenAsked;
    } cases[] = {
        {"<image>&myart;</image>", false},
        {"<image>&ext;</image>", false},
        {"<image>" + std::string(kLongestGamelistEntry + 1, 'a') + "</image>", false},
        {"<image><b>x</b></image>", true},
    };
    for (const auto& [image, replacedWhenAsked] : cases) {
        SCOPED_TRACE(image.substr(0, 40));
        const std::string text = head + image + tail;
        const std::vector<MediaEntry> entries = {{"A.sms", "image", "./images/A-image.png"}};
        const EditedGamelist edited = Edit(text, entries);
        EXPECT_EQ(edited.problem, "");
        EXPECT_EQ(edited.text, text);
        EXPECT_EQ(edited.kept.size(), 1U);
        const EditedGamelist replacing = Edit(text, entries, true);
        EXPECT_EQ(replacing.text != text, replacedWhenAsked);
        EXPECT_EQ(replacing.refused.size(), replacedWhenAsked ? 0U : 1U);
    }
    std::string pathed = head + tail;
    pathed.replace(pathed.find("./A.sms"), 7, "&myrom;");
    const EditedGamelist refused = Edit(pathed, {{"B.sms", "image", "./images/B-image.png"}});
    EXPECT_NE(refused.problem.find("an entity the file does not define"), std::string::npos)
        << refused.problem;
}

// A game taken back twice (a journal line repeated) is taken back once, never spliced out twice
// into a text that is no gamelist.
TEST(TakeBackEdits, TakesAGameBackOnceHoweverOftenItIsAsked) {
    const std::string start(kNewGamelist);
    const EditedGamelist edited = Edit(start, {{"A.sms", "image", "./images/A-image.png"}});
    ASSERT_EQ(edited.problem, "");
    std::vector<TakeBack> twice = TakeBacksOf(edited);
    ASSERT_EQ(twice.back().kind, GamelistEdit::Kind::GameAdded);
    twice.push_back(twice.back());
    const TakeBackResult back = TakeBackEdits(edited.text, twice, kSystemFolder);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(back.outcomes,
              (std::vector<TakenBackAs>{TakenBackAs::TakenBack, TakenBackAs::TakenBack,
                                        TakenBackAs::AlreadyBack}));
    EXPECT_EQ(back.text, start);
}

// Taken back, an edit gives back the bytes it started from; one that the user changed since is
// left, and a game the run added stays once it holds more than the run gave it.
TEST(TakeBackEdits, GivesBackTheTextAsItWasUnlessChangedSince) {
    for (const std::string_view existing :
         {kUsers, std::string_view(""),
          std::string_view(
              "<gameList>\r\n  <game><path>./Alex Kidd (USA).sms</path></game>\r\n</gameList>")}) {
        const std::string start(Trim(existing).empty() ? kNewGamelist : existing);
        const EditedGamelist edited =
            Edit(start, {{"Alex Kidd (USA).sms", "image", "./images/A-image.png"},
                         {"Zillion (USA).sms", "image", "./images/Z-image.png"},
                         {"Zillion (USA).sms", "thumbnail", "./images/Z-thumb.png"},
                         {"New (USA).sms", "video", "./videos/N-video.mp4"}});
        ASSERT_EQ(edited.problem, "");
        const TakeBackResult back = TakeBackEdits(edited.text, TakeBacksOf(edited), kSystemFolder);
        EXPECT_EQ(back.problem, "");
        EXPECT_EQ(back.text, start);
    }

    const EditedGamelist edited = Edit(kUsers, {{"Alex Kidd (USA).sms", "image", "./images/A.png"},
                                                {"New (USA).sms", "image", "./images/N.png"}});
    std::string changed = edited.text;
    changed.replace(changed.find("./images/A.png"), 14, "./images/mine.png");
    changed.replace(changed.find("<name>New (USA)</name>"), 22,
                    "<name>New (USA)</name><rating>1</rating>");
    std::vector<TakeBack> takeBacks = TakeBacksOf(edited);
    ASSERT_EQ(takeBacks.size(), 4U);
    EXPECT_EQ(takeBacks[3].kind, GamelistEdit::Kind::GamePresent); // Alex Kidd, found there
    const TakeBackResult back = TakeBackEdits(changed, takeBacks, kSystemFolder);
    ASSERT_EQ(back.outcomes.size(), 4U);
    EXPECT_EQ(back.outcomes[0], TakenBackAs::TakenBack); // the new game's image
    EXPECT_EQ(back.outcomes[1], TakenBackAs::GameKept);
    EXPECT_EQ(back.outcomes[2], TakenBackAs::Changed);
    EXPECT_EQ(back.current[2], "./images/mine.png");
    EXPECT_EQ(back.outcomes[3], TakenBackAs::AlreadyBack);
    EXPECT_NE(back.text.find("<rating>1</rating>"), std::string::npos);
    EXPECT_NE(back.text.find("./images/mine.png"), std::string::npos);
    EXPECT_EQ(back.text.find("./images/N.png"), std::string::npos);
}

} // namespace
} // namespace tallowick
