// The key-name tables: shape of every language's table, the names the
// game's screens show, and which part each lookup searches.
#include "KeyNames.h"

#include <gtest/gtest.h>

#include <cstring>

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
