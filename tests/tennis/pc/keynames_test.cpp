// The key-name tables: shape of every language's table, the names the
// game's screens show, the keyboard layout's characters over them, and which
// part each lookup searches.
#include "KeyNames.h"

#include "dinput.h"
#include "dinput_testctl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct LanguageGuard {
    ~LanguageGuard() { Glanguage = LANGUAGE_ENGLISH; }
};

TEST(KeyNames, EveryTableHasTheSameCodesInTheSameOrder)
{
    const CKeyName *english = GetKeyNameTable(LANGUAGE_ENGLISH);
    ASSERT_NE(nullptr, english);
    EXPECT_EQ(nullptr, GetKeyNameTable(LANGUAGE_COUNT));
    EXPECT_EQ(nullptr, GetKeyNameTable(-1));
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        const CKeyName *table = GetKeyNameTable(language);
        for (int i = 0; i < KEY_NAME_ENTRIES; i++) {
            SCOPED_TRACE(testing::Message() << "language " << language << " entry " << i);
            if (i < KEY_NAME_JOYSTICK_ENTRIES) {
                EXPECT_EQ(i, table[i].m_Code);
            } else if (i > KEY_NAME_JOYSTICK_ENTRIES) {
                EXPECT_LT(table[i - 1].m_Code, table[i].m_Code); // keyboard part ascending
            }
            EXPECT_EQ(english[i].m_Code, table[i].m_Code);
            ASSERT_NE(nullptr, table[i].m_Name);
            EXPECT_GT(std::strlen(table[i].m_Name), 0u);
            EXPECT_LE(std::strlen(table[i].m_Name), 15u);
        }
        EXPECT_EQ(1, table[KEY_NAME_JOYSTICK_ENTRIES].m_Code);
        EXPECT_EQ(237, table[KEY_NAME_ENTRIES - 1].m_Code);
    }
}

TEST(KeyNames, LocalisedNames)
{
    LanguageGuard guard;
    const struct {
        int language;
        int scanCode;
        const char *name;
    } keys[] = {
        {LANGUAGE_ENGLISH, 1, "Escape"},    {LANGUAGE_FRENCH, 1, "Echap"},    {LANGUAGE_SPANISH, 1, "ESC"},
        {LANGUAGE_SPANISH, 14, "Retroceso"}, {LANGUAGE_ENGLISH, 233, "Web Forw,"}, {LANGUAGE_ENGLISH, 51, ","},
        {LANGUAGE_FRENCH, 16, "A"},          {LANGUAGE_FRENCH, 30, "Q"},        {LANGUAGE_FRENCH, 44, "W"},
        {LANGUAGE_FRENCH, 39, "M"},          {LANGUAGE_GERMAN, 21, "Z"},        {LANGUAGE_GERMAN, 44, "Y"},
        {LANGUAGE_ENGLISH, 211, "Delete"},   {LANGUAGE_ITALIAN, 28, "Invio"},
    };
    for (const auto &k : keys) {
        Glanguage = k.language;
        EXPECT_STREQ(k.name, GetKeyName(k.scanCode)) << k.language << "/" << k.scanCode;
    }
    const char *sticks[LANGUAGE_COUNT][4] = {{"Joy Left", "Joy Right", "Joy Up", "Joy Down"},
                                             {"Joy Gauche", "Joy Droite", "Joy Haut", "Joy Bas"},
                                             {"Joy Links", "Joy Rechts", "Joy Oben", "Joy Unten"},
                                             {"Joy Sinistra", "Joy Destra", "Joy Su", "Joy Giu"},
                                             {"Joy Izq.", "Joy Derecha", "Joy Arriba", "Joy Abajo"}};
    for (int language = 0; language < LANGUAGE_COUNT; language++) {
        Glanguage = language;
        for (int d = 0; d < 4; d++)
            EXPECT_STREQ(sticks[language][d], GetJoystickCodeName(32 + d));
        EXPECT_STREQ("Joy 1", GetJoystickCodeName(0));
        EXPECT_STREQ("Joy 32", GetJoystickCodeName(31));
    }
    Glanguage = 9; // out of range: English
    EXPECT_STREQ("Escape", GetKeyName(1));
}

// Once the keyboard's layout is known, a key that types a character is named
// by it in every language; the keys with words keep the language's words.
TEST(KeyNames, AKeyThatTypesACharacterIsNamedByTheLayout)
{
    LanguageGuard guard;
    struct LayoutGuard {
        ~LayoutGuard() { DInputTestReset(); }
    } layout;
    // (scan code, what the layout types) of an American and of a French keyboard.
    const std::vector<std::pair<int, int>> american = {{16, 'q'}, {17, 'w'}, {21, 'y'}, {30, 'a'}, {39, ';'},
                                                       {44, 'z'}, {12, '-'}, {1, 27},   {28, '\r'}, {57, ' '}};
    const std::vector<std::pair<int, int>> french = {{16, 'a'}, {17, 'z'}, {30, 'q'}, {39, 'm'}, {44, 'w'},
                                                     {50, ','}, {41, 0xB2}, {1, 27},  {28, '\r'}, {57, ' '}};
    const struct {
        const std::vector<std::pair<int, int>> *layout;
        int language;
        int scanCode;
        const char *name;
    } cases[] = {
        {&american, LANGUAGE_FRENCH, 16, "Q"},  {&american, LANGUAGE_FRENCH, 30, "A"},
        {&american, LANGUAGE_FRENCH, 17, "W"},  {&american, LANGUAGE_FRENCH, 39, ";"},
        {&american, LANGUAGE_GERMAN, 21, "Y"},  {&american, LANGUAGE_GERMAN, 44, "Z"},
        {&american, LANGUAGE_FRENCH, 12, "-"},  {&american, LANGUAGE_FRENCH, 1, "Echap"},
        {&american, LANGUAGE_FRENCH, 28, "Entree"}, {&american, LANGUAGE_FRENCH, 57, "Espace"},
        {&american, LANGUAGE_FRENCH, 211, "Suppr"}, {&american, LANGUAGE_SPANISH, 1, "ESC"},
        {&french, LANGUAGE_ENGLISH, 16, "A"},   {&french, LANGUAGE_ENGLISH, 39, "M"},
        {&french, LANGUAGE_ENGLISH, 50, ","},   {&french, LANGUAGE_ENGLISH, 1, "Escape"},
        {&french, LANGUAGE_FRENCH, 41, "Exposant 2"}, // no plain character: the language's name
        {&french, LANGUAGE_FRENCH, 16, "A"},    {&french, LANGUAGE_GERMAN, 203, "Links"},
    };
    for (const auto &c : cases) {
        DInputTestReset();
        for (const auto &[code, character] : *c.layout)
            DInputTestSetKeyCharacter(code, character);
        Glanguage = c.language;
        EXPECT_STREQ(c.name, GetKeyName(c.scanCode)) << c.language << "/" << c.scanCode;
    }
}

TEST(KeyNames, EachLookupSearchesOnlyItsOwnPart)
{
    EXPECT_STREQ("4", GetKeyName(5));         // not the joystick entry "Joy 6"
    EXPECT_EQ(nullptr, GetKeyName(0));        // key 0 has no name
    EXPECT_EQ(nullptr, GetKeyName(84));
    EXPECT_EQ(nullptr, GetKeyName(-1));
    EXPECT_STREQ("Joy 2", GetJoystickCodeName(1));
    EXPECT_EQ(nullptr, GetJoystickCodeName(36));
    EXPECT_EQ(nullptr, GetJoystickCodeName(203));
}

} // namespace
