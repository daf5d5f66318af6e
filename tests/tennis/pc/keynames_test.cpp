// The key-name tables: shape of every language's table, the names the
// game's screens show, the keyboard layout's characters over them (read from
// SDL's keymap, or set by a test for layouts with letters beyond ASCII), and
// which part each lookup searches.
#include "KeyNames.h"

#include "dinput.h"
#include "dinput_testctl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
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
        {&french, LANGUAGE_FRENCH, 41, "\xB2"}, // beyond ASCII: the character, as the fonts draw it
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

// A German and a French keyboard as their layouts type each key unshifted
// (0: a dead accent, which types nothing by itself): every key gets a name
// of its own in every language, a letter or sign beyond ASCII as the
// character the menus' fonts draw (Latin-1), and a table's sign that another
// key types gives way to the key's code.
TEST(KeyNames, EveryKeyOfAGermanOrFrenchKeyboardHasANameOfItsOwn)
{
    LanguageGuard guard;
    struct LayoutGuard {
        ~LayoutGuard() { DInputTestReset(); }
    } layout;
    const std::vector<std::pair<int, int>> german = {
        {2, '1'},   {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},   {8, '7'},   {9, '8'},  {10, '9'},
        {11, '0'},  {12, 0xDF}, {13, 0},  {16, 'q'}, {17, 'w'}, {18, 'e'},  {19, 'r'},  {20, 't'}, {21, 'z'},
        {22, 'u'},  {23, 'i'}, {24, 'o'}, {25, 'p'}, {26, 0xFC}, {27, '+'}, {30, 'a'},  {31, 's'}, {32, 'd'},
        {33, 'f'},  {34, 'g'}, {35, 'h'}, {36, 'j'}, {37, 'k'}, {38, 'l'},  {39, 0xF6}, {40, 0xE4}, {41, 0},
        {43, '#'},  {44, 'y'}, {45, 'x'}, {46, 'c'}, {47, 'v'}, {48, 'b'},  {49, 'n'},  {50, 'm'}, {51, ','},
        {52, '.'},  {53, '-'}, {86, '<'},
    };
    const std::vector<std::pair<int, int>> french = {
        {2, '&'},   {3, 0xE9}, {4, '"'},  {5, '\''}, {6, '('},  {7, '-'},   {8, 0xE8},  {9, '_'},  {10, 0xE7},
        {11, 0xE0}, {12, ')'}, {13, '='}, {16, 'a'},  {17, 'z'}, {18, 'e'},  {19, 'r'},  {20, 't'}, {21, 'y'},
        {22, 'u'},  {23, 'i'}, {24, 'o'}, {25, 'p'},  {26, 0},   {27, '$'},  {30, 'q'},  {31, 's'}, {32, 'd'},
        {33, 'f'},  {34, 'g'}, {35, 'h'}, {36, 'j'},  {37, 'k'}, {38, 'l'},  {39, 'm'},  {40, 0xF9}, {41, 0xB2},
        {43, '*'},  {44, 'w'}, {45, 'x'}, {46, 'c'},  {47, 'v'}, {48, 'b'},  {49, 'n'},  {50, ','}, {51, ';'},
        {52, ':'},  {53, '!'}, {86, '<'},
    };
    const struct {
        const std::vector<std::pair<int, int>> *layout;
        int scanCode;
        const char *name;
    } named[] = {
        {&german, 12, "\xDF"}, {&german, 39, "\xD6"}, {&german, 26, "\xDC"}, {&german, 40, "\xC4"},
        {&german, 53, "-"},     {&german, 21, "Z"},     {&french, 40, "\xD9"}, {&french, 41, "\xB2"},
        {&french, 3, "\xC9"},  {&french, 7, "-"},      {&french, 55, "Key 55"}, // the keypad's "*", typed by 43
    };
    for (const auto *keyboard : {&german, &french}) {
        DInputTestReset();
        for (const auto &[code, character] : *keyboard)
            DInputTestSetKeyCharacter(code, character);
        for (int language = 0; language < LANGUAGE_COUNT; language++) {
            Glanguage = language;
            SCOPED_TRACE(testing::Message() << (keyboard == &german ? "German" : "French") << " keyboard, language "
                                            << language);
            for (const auto &n : named)
                if (n.layout == keyboard)
                    EXPECT_STREQ(n.name, GetKeyName(n.scanCode)) << "scan code " << n.scanCode;
            std::map<std::string, int> owners;
            for (int code = 1; code < 256; code++) {
                const char *name = GetKeyName(code);
                if (name == nullptr)
                    continue;
                auto [at, added] = owners.emplace(name, code);
                EXPECT_TRUE(added) << "\"" << name << "\" names keys " << at->second << " and " << code;
            }
        }
    }
}

// Without a layout set by a test, the names come from SDL's own keymap (the
// American one under the offscreen driver): the French table calls the key
// beside Tab "A", the keymap names it by the Q it types.
TEST(KeyNames, TheLayoutIsReadFromSDLsKeymap)
{
    LanguageGuard guard;
    DInputTestReset();
    EXPECT_EQ(0, DInputKeyCharacter(16)) << "no layout before SDL's video is up";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    const struct {
        int scanCode;
        int character;
        const char *french; // the name with the French table
    } keys[] = {
        {16, 'Q', "Q"}, {30, 'A', "A"}, {44, 'Z', "Z"}, {39, ';', ";"}, {12, '-', "-"}, {41, '`', "`"},
        {1, 0, "Echap"}, {57, 0, "Espace"}, {71, 0, "Pave num 7"}, {59, 0, "F1"}, {203, 0, "Gauche"},
    };
    Glanguage = LANGUAGE_FRENCH;
    for (const auto &k : keys) {
        EXPECT_EQ(k.character, DInputKeyCharacter(k.scanCode)) << k.scanCode;
        EXPECT_STREQ(k.french, GetKeyName(k.scanCode)) << k.scanCode;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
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
