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
    NoInterpreter,  // no interpreter of the engine takes it (the object interpreter and the
                    // handler both give 0 for it): a line of it does nothing
    Accepted,       // the handler accepts it and does nothing
    Console,        // a console's memory-card question the single PC card answers with a constant
    Debugging,      // a developer's aid
    NoLook,         // a plain object type: it has no recipe, and SETRENDERCOMPONENT gives
                    // recipes only to objects made from one, so it draws nothing
};

const std::map<std::string, Why> &Unused()
{
    static const std::map<std::string, Why> words = {
        {"REMOVEIMAGE", Why::NoInterpreter},
        {"EXTERNALTEXT", Why::NoInterpreter},
        {"CUSTOMDATA", Why::NoInterpreter},
        {"FLASH", Why::NoInterpreter},
        {"SETFLASH", Why::NoInterpreter},
        {"SETCUSTOMDATA", Why::NoInterpreter},
        {"INITCUSTOM", Why::NoInterpreter},
        {"SLEEP", Why::NoInterpreter},
        {"ABORTLOCALEFFECT", Why::NoInterpreter},
        {"SETWORLD", Why::NoInterpreter},
        {"GETNUMBEROFFILES", Why::NoInterpreter},
        {"SETNUMBEROFFILES", Why::NoInterpreter},
        {"GETFILENAME", Why::NoInterpreter},
        {"FILELOAD", Why::NoInterpreter},
        {"GETSAVEFILE", Why::NoInterpreter},
        {"FILEFORMAT", Why::NoInterpreter},
        {"FILESAVE", Why::NoInterpreter},
        {"UPDATESCORES", Why::Accepted},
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
        {"OBJECT TEXT", Why::NoLook},
        {"OBJECT CUSTOM1", Why::NoLook},
        {"OBJECT CUSTOM2", Why::NoLook},
        {"OBJECT CUSTOM3", Why::NoLook},
        {"OBJECT CUSTOM4", Why::NoLook},
        {"OBJECT CUSTOM5", Why::NoLook},
        {"OBJECT CUSTOM6", Why::NoLook},
        {"OBJECT CUSTOM7", Why::NoLook},
        {"OBJECT CUSTOM8", Why::NoLook},
        {"OBJECT CUSTOM9", Why::NoLook},
        {"OBJECT CUSTOM10", Why::NoLook},
        {"OBJECT CUSTOM11", Why::NoLook},
        {"OBJECT CUSTOM12", Why::NoLook},
        {"OBJECT CUSTOM13", Why::NoLook},
        {"OBJECT CUSTOM14", Why::NoLook},
        {"OBJECT CUSTOM15", Why::NoLook},
        {"OBJECT CUSTOM16", Why::NoLook},
        {"OBJECT CUSTOMPAUSEINFO", Why::NoLook},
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
        const bool listed = unused.count("OBJECT " + type) != 0;
        if (types.count(type) != 0) {
            if (listed)
                listedAndUsed.insert("OBJECT " + type);
        } else {
            EXPECT_TRUE(listed) << "OBJECT type " << type << " is used by no page and has no reason to stay unused";
        }
    }
    for (const std::string &word : listedAndUsed)
        ADD_FAILURE() << word << " is used by a page: take it off the unused list";
    // Every listed word is a keyword or (after "OBJECT ") an object type of the engine.
    for (const auto &[word, why] : unused) {
        if (word.rfind("OBJECT ", 0) == 0)
            EXPECT_NE(LookupObjectType(word.c_str() + 7), 0) << word;
        else
            EXPECT_GE(LookupKeyword(word.c_str()), 0) << word;
    }
}

}  // namespace
