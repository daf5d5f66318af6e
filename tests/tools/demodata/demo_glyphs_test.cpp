// Every text the demo's pages show has a glyph in the font it is drawn with:
// each font the menu scripts name (and the cup tables' font) holds every
// character of the scripts' texts and the roster's names and home towns, and the name
// editor's font every key it offers and every letter a name can become. A
// font slot that only shares another's atlas has no glyphs of its own, so a
// script naming it would draw nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "CharsDemo.h"
#include "CharsDemoTowns.h"
#include "FontLayouts.h"
#include "ScriptsDemo.h"

namespace {

// The glyph table each of the overlay's font slots is defined from; null for
// the slots that share slot 2's atlas without glyphs, and the free slots.
const char *const kSlotGlyphs[15] = {"ocrb14",   "tahmoa34",   "veranda13b", nullptr,          nullptr,
                                     "scrfntm",  nullptr,      "arial12b",   "courier",        "SC_FONT1",
                                     "SC_FONT1 large", "tahoma22b", "changeends", nullptr,     nullptr};
// The cup's draw and tie tables print in slot 7 from code.
constexpr int kCupTableFont = 7;

// The name editor's keys in grid order (the last six are its action keys),
// and the small letters a name's capitalising makes of its capitals.
const char kEditorKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"
                           "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\x8A"
                           "\xD9\xDA\xDB\xDC\xDD\x9F\x8E\xBB\xAB\x95\xB6\x93\x94";
int SmallLetter(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDD && c != 0xD7)
        return c + 32;
    return c == 0x8A ? 0x9A : c == 0x8E ? 0x9E : c == 0x9F ? 0xFF : c;
}

std::set<int> Glyphs(int slot)
{
    std::set<int> codes;
    const SFontGlyphLayout *layout =
        slot >= 0 && slot < 15 && kSlotGlyphs[slot] != nullptr ? FindFontGlyphLayout(kSlotGlyphs[slot]) : nullptr;
    if (layout != nullptr)
        for (const SFontGlyphRect &glyph : layout->glyphs)
            codes.insert(glyph.code);
    return codes;
}

// Characters of text that the font lacks (blanks and line breaks need none).
std::string Missing(const std::set<int> &glyphs, const std::string &text)
{
    std::string missing;
    for (unsigned char c : text)
        if (c > ' ' && !glyphs.count(c) && missing.find((char)c) == std::string::npos)
            missing += (char)c;
    return missing;
}

// The texts of the scripts: every quoted word, with the script's "\n" as a line break.
std::set<std::string> ScriptTexts()
{
    std::set<std::string> texts;
    for (const CDemoScript &script : DemoScripts())
        for (const std::string &line : script.m_Lines) {
            if (line.find("//") != std::string::npos && line.find('"') > line.find("//"))
                continue;
            for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
                const size_t close = line.find('"', open + 1);
                if (close == std::string::npos)
                    break;
                std::string text = line.substr(open + 1, close - open - 1);
                for (size_t at; (at = text.find("\\n")) != std::string::npos;)
                    text.replace(at, 2, "\n");
                texts.insert(text);
                open = close + 1;
            }
        }
    return texts;
}

// Fonts the scripts draw with: the first number after each FONT.
std::set<int> ScriptFonts(const char *onlyPage = nullptr, const char *onlyObject = nullptr)
{
    std::set<int> fonts;
    for (const CDemoScript &script : DemoScripts()) {
        std::string page, object;
        for (const std::string &line : script.m_Lines) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            if (command == "MENU" || command == "DIALOG")
                words >> page;
            else if (command == "OBJECT")
                words >> object >> object;
            int font = -1;
            if (command == "FONT" && (words >> font) &&
                (onlyPage == nullptr || (page == onlyPage && object == onlyObject)))
                fonts.insert(font);
        }
    }
    return fonts;
}

TEST(DemoGlyphs, EveryFontThePagesUseHoldsEveryCharacterOfTheirTexts)
{
    std::set<std::string> texts = ScriptTexts();
    for (int p = 0; p < kDemoRosterPlayers; p++) {
        texts.insert(DemoRosterName(p));
        texts.insert(DemoRosterHomeTown(p));
    }
    texts.insert("(c)");
    ASSERT_GT(texts.size(), 100u);
    std::set<int> fonts = ScriptFonts();
    ASSERT_FALSE(fonts.empty());
    fonts.insert(kCupTableFont);
    for (int font : fonts) {
        const std::set<int> glyphs = Glyphs(font);
        EXPECT_FALSE(glyphs.empty()) << "the scripts draw with font " << font << ", which has no glyphs";
        if (glyphs.empty())
            continue;
        for (const std::string &text : texts)
            EXPECT_EQ(Missing(glyphs, text), "") << "font " << font << " lacks them for \"" << text << "\"";
    }
}

TEST(DemoGlyphs, TheNameEditorsFontHoldsEveryKeyAndEveryLetterANameCanHold)
{
    const std::set<int> fonts = ScriptFonts("NAMEEDITMENU", "EDITOR");
    ASSERT_EQ(fonts.size(), 1u) << "the name editor names its font once";
    const std::set<int> glyphs = Glyphs(*fonts.begin());
    ASSERT_EQ(std::strlen(kEditorKeys), 72u);
    std::string letters;
    for (unsigned char c : std::string(kEditorKeys))
        letters += (char)SmallLetter(c);
    EXPECT_EQ(Missing(glyphs, kEditorKeys), "");
    EXPECT_EQ(Missing(glyphs, letters), "");
}

} // namespace
