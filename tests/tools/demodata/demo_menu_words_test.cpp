// The menu scripts the builder writes against the menu engine's own tables:
// every script keyword and OBJECT type is used by some page, except the
// words listed below with the reason they stay unused. A word that falls out
// of use without a reason here fails, and so does a listed word that is used
// again (its reason would no longer be true).
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "MenuKeywords.h"
#include "ScriptsDemo.h"

namespace {

enum class Why {
    NoEffect,   // no interpreter of the engine acts on it: a line of it does nothing
    Console,    // a console's memory-card question the single PC card answers with a constant
    Debugging,  // a developer's aid
    PlainType,  // a plain object with nothing of its own to draw
    InUseForTheRun,  // what it would free is shown from until the program ends
    NotYet,          // wanted by a page, held back by a fault not yet mended
};

const std::map<std::string, Why> &Unused()
{
    static const std::map<std::string, Why> words = {
        {"REMOVEIMAGE", Why::NoEffect},
        {"EXTERNALTEXT", Why::NoEffect},
        {"CUSTOMDATA", Why::NoEffect},
        {"FLASH", Why::NoEffect},
        {"SETFLASH", Why::NoEffect},
        {"SETCUSTOMDATA", Why::NoEffect},
        {"INITCUSTOM", Why::NoEffect},
        {"SLEEP", Why::NoEffect},
        {"ABORTLOCALEFFECT", Why::NoEffect},
        {"SETWORLD", Why::NoEffect},
        {"GETNUMBEROFFILES", Why::NoEffect},
        {"SETNUMBEROFFILES", Why::NoEffect},
        {"GETFILENAME", Why::NoEffect},
        {"FILELOAD", Why::NoEffect},
        {"GETSAVEFILE", Why::NoEffect},
        {"FILEFORMAT", Why::NoEffect},
        {"FILESAVE", Why::NoEffect},
        // Stored with the page, but nothing ever runs the block.
        {"ONMENUCNTRLCHANGE", Why::NoEffect},
        // Accepted and ignored.
        {"UPDATESCORES", Why::NoEffect},
        {"FORMATMEMORYCARD", Why::Console},
        {"GETMEMCARDSLOT", Why::Console},
        {"GETMEMCARDSLOTCF", Why::Console},
        {"GETMEMCARDSLOTID", Why::Console},
        {"GETMEMCARDSLOTIDCF", Why::Console},
        {"EUGETMEMCARDSLOTID", Why::Console},
        {"EUGETMEMCARDSLOTIDCF", Why::Console},
        {"DOESMEMCARDSLOTCF", Why::Console},
        {"PRINTF", Why::Debugging},
        {"BREAKPOINT", Why::Debugging},
        // Slot 2's dictionary, the title's, is also where the overlay's fonts
        // and every picture the scripts read at start-up go (no other slot
        // holds a dictionary then). Read from its file before those pictures,
        // the title's card works, but the pictures' textures were still
        // allocated at the program's end (67 in the application tests' memory
        // check); read later, it takes their dictionary's place and they are
        // lost. Not yet mended.
        {"LOADTEXDICTIONARY", Why::NotYet},
        // Needs the title's dictionary above: its two textures are the card's halves.
        {"LOADCOMPRESSEDIMAGE", Why::NotYet},
        // Every slot's dictionary is shown from for the whole run: 2 as above,
        // 0 the frontend's pictures, 1 the common textures, 3 the court's (the
        // court lets it go itself).
        {"DESTROYTEXDICTIONARY", Why::InUseForTheRun},
        // The players' page would load the menu court's surface, but the menu
        // world draws after the page and so over the court screen's place
        // markers; it wants drawing before the page's 3D objects first.
        {"LOADWORLD", Why::NotYet},
        {"CUSTOM1", Why::PlainType},
        {"CUSTOM2", Why::PlainType},
        {"CUSTOM3", Why::PlainType},
        {"CUSTOM4", Why::PlainType},
        {"CUSTOM5", Why::PlainType},
        {"CUSTOM6", Why::PlainType},
        {"CUSTOM7", Why::PlainType},
        {"CUSTOM8", Why::PlainType},
        {"CUSTOM9", Why::PlainType},
        {"CUSTOM10", Why::PlainType},
        {"CUSTOM11", Why::PlainType},
        {"CUSTOM12", Why::PlainType},
        {"CUSTOM13", Why::PlainType},
        {"CUSTOM14", Why::PlainType},
        {"CUSTOM15", Why::PlainType},
        {"CUSTOM16", Why::PlainType},
    };
    return words;
}

std::string Upper(std::string word)
{
    for (char &c : word)
        c = (char)toupper((unsigned char)c);
    return word;
}

// The statement keywords and OBJECT types the scripts hold: the first word
// of every line outside COMPONENT recipes (whose drawing language is not the
// script's) and comments, and the word after OBJECT.
void CollectWords(std::set<std::string> *keywords, std::set<std::string> *types)
{
    for (const CDemoScript &script : DemoScripts()) {
        bool recipe = false;
        for (std::string line : script.m_Lines) {
            const size_t comment = line.find("//");
            if (comment != std::string::npos)
                line.erase(comment);
            std::istringstream words(line);
            std::string first, second;
            if (!(words >> first))
                continue;
            first = Upper(first);
            if (recipe) {
                recipe = first != "ENDCOMPONENT";
                continue;
            }
            recipe = first == "COMPONENT";
            if (LookupKeyword(first.c_str()) >= 0)
                keywords->insert(first);
            if (first == "OBJECT" && words >> second)
                types->insert(second);
        }
    }
}

TEST(DemoMenuWords, EveryKeywordAndObjectTypeIsUsedOrListedWithItsReason)
{
    std::set<std::string> keywords, types;
    CollectWords(&keywords, &types);
    const std::map<std::string, Why> &unused = Unused();
    std::set<std::string> listedAndUsed;
    for (int i = 0; i < MENU_KEYWORD_COUNT; i++) {
        const std::string word = GetKeywordAt(i);
        const bool listed = unused.count(word) != 0;
        if (keywords.count(word) != 0) {
            if (listed)
                listedAndUsed.insert(word);
        } else {
            EXPECT_TRUE(listed) << "keyword " << word << " is used by no page and has no reason to stay unused";
        }
    }
    for (int i = 0; i < MENU_OBJECT_TYPE_COUNT; i++) {
        const std::string type = GetObjectTypeNameAt(i);
        const bool listed = unused.count(type) != 0;
        if (types.count(type) != 0) {
            if (listed)
                listedAndUsed.insert(type);
        } else {
            EXPECT_TRUE(listed) << "OBJECT type " << type << " is used by no page and has no reason to stay unused";
        }
    }
    for (const std::string &word : listedAndUsed)
        ADD_FAILURE() << word << " is used by a page: take it off the unused list";
    // Every listed word is a word of the engine.
    for (const auto &[word, why] : unused)
        EXPECT_TRUE(LookupKeyword(word.c_str()) >= 0 || word.rfind("CUSTOM", 0) == 0) << word;
}

}  // namespace
