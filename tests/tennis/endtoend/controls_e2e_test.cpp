// The Controls page walked by key presses on the built archives: for the
// first and the second person every row that binds a control (the camera's
// too) waits for a key, takes the one pressed and shows its name, and Escape
// then leaves the page; the keys are in Bindings.DAT once the program has
// ended normally, and the next start uses them and shows them on the page.
// A key two controls share is named in a note, the pause key's included,
// whether a capture took it or the file came so; the keys' names follow the
// language chosen at the start.
#include "DrivenGame.h"
#include "FileBytes.h"
#include "PageFit.h"
#include "ShownText.h"

#include "Bindings.h"
#include "KeyNames.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Text(const std::string &object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object.c_str()) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

// The notes of a shared key: after a capture, and for a set that came so.
std::string Notes()
{
    return Shown("ClashNote") + " | " + Shown("ClashPair");
}

std::function<bool()> Settled(const std::string &page, const std::string &focus)
{
    return [page, focus] { return OnPage(page, focus)() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; };
}

// A row of the page: its button and the label that shows the control's key.
// The row of control n is the page's n-th; the slice and topspin rows bind
// controls 6 and 7, whose labels are named the other way round.
struct SRow {
    const char *m_Button;
    const char *m_Label;
};
const SRow kRows[9] = {
    {"MOVELEFT", "MoveLeftBind"}, {"MOVERIGHT", "MoveRightBind"}, {"MOVEUP", "MoveUpBind"},
    {"MOVEDOWN", "MoveDownBind"}, {"NORMALSHOT", "NormalShotBind"}, {"LOBSHOT", "LobShotBind"},
    {"SLICE", "TopSpinBind"},     {"TOPSPIN", "SliceBind"},         {"CAMERA", "CameraBind"},
};

// The keys each person's nine controls get (scan codes, letters none of the
// defaults of the same person has) and their names.
struct SKey {
    int m_Code;
    const char *m_Name;
};
const SKey kNewKeys[2][9] = {
    {{16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}},
    {{44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {33, "F"}, {25, "P"}},
};

// On the Controls page with the person's set chosen: each row down from the
// player, Enter, "Press a key", the key, its name; then Escape to the main menu.
void BindEveryRow(std::vector<SDrivenStep> &steps, int person)
{
    for (int c = 0; c < 9; c++) {
        const std::string row = kRows[c].m_Button, label = kRows[c].m_Label;
        const SKey key = kNewKeys[person][c];
        steps.push_back({"down to " + row, DIK_DOWN, OnPage("CONTROLSMENU", row)});
        steps.push_back({row + " awaits a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; },
                         [label] { EXPECT_EQ(Text(label), "Press a key"); }});
        steps.push_back({row + " bound", key.m_Code,
                         [label, key] { return DrivenInt("GETKEY") == 0 && Text(label) == key.m_Name; },
                         [person, c, key] {
                             const BindingEntry &entry = GbindingTables[person].m_Entries[c];
                             EXPECT_EQ(entry.m_Kind, BINDING_KEYBOARD) << "control " << c;
                             EXPECT_EQ(entry.m_Code, key.m_Code) << "control " << c;
                         },
                         60});
    }
    steps.push_back({"controls left", DIK_ESCAPE,
                     [] { return OnPage("MAINMENU", "CONTROLS")() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; }});
}

// The page shows the person's nine new keys.
void ShowsNewKeys(int person)
{
    EXPECT_EQ(Text("PlayerSelect"), person == 0 ? "Player 1" : "Player 2");
    for (int c = 0; c < 9; c++)
        EXPECT_EQ(Text(kRows[c].m_Label), kNewKeys[person][c].m_Name) << kRows[c].m_Label;
}

TEST(ControlsEndToEnd, EveryRowTakesAKeyKeptOverANewStart)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    auto settled = [](const std::string &page, const std::string &focus) {
        return [page, focus] { return OnPage(page, focus)() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; };
    };

    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, settled("CONTROLSMENU", "PlayerSelect"),
                     [] { EXPECT_EQ(Text("PlayerSelect"), "Player 1"); }});
    BindEveryRow(steps, 0);
    steps.push_back({"controls again", DIK_RETURN, settled("CONTROLSMENU", "PlayerSelect"), [] { ShowsNewKeys(0); }});
    steps.push_back({"player 2's keys", DIK_RIGHT, [] { return DrivenInt("BINDSET") == 257; }});
    BindEveryRow(steps, 1);
    ASSERT_EQ(DrivenWalk(game, steps), "");

    // The program ended normally: the file holds both persons' keys and names.
    const std::vector<unsigned char> file = FileBytes(game.Folder() / "Bindings.DAT");
    ASSERT_EQ(file.size(), BINDINGS_FILE_SIZE);
    for (int person = 0; person < 2; person++) {
        for (int c = 0; c < 9; c++) {
            SCOPED_TRACE(testing::Message() << "person " << person + 1 << ", control " << c);
            const size_t entry = (size_t)person * 80 + (size_t)c * 8;
            EXPECT_EQ(file[entry], BINDING_KEYBOARD);
            EXPECT_EQ(file[entry + 4], kNewKeys[person][c].m_Code);
            const size_t name = 336 + (size_t)person * 9 * 16 + (size_t)c * 16;
            EXPECT_STREQ(reinterpret_cast<const char *>(&file[name]), kNewKeys[person][c].m_Name);
        }
    }

    // The next start reads them back and the page shows them.
    std::vector<SDrivenStep> again = TitleToMainMenu();
    MainMenuMove(again, "EXHIBITION", "CONTROLS");
    again.push_back({"controls after a new start", DIK_RETURN, settled("CONTROLSMENU", "PlayerSelect"), [] {
                         EXPECT_EQ(GbindingTables[0].m_Entries[CONTROL_CAMERA].m_Code, kNewKeys[0][8].m_Code);
                         EXPECT_EQ(GbindingTables[1].m_Entries[CONTROL_CAMERA].m_Code, kNewKeys[1][8].m_Code);
                         ShowsNewKeys(0);
                     }});
    again.push_back({"player 2's keys", DIK_RIGHT, [] { return DrivenInt("BINDSET") == 257; }, [] { ShowsNewKeys(1); }});
    EXPECT_EQ(DrivenWalk(game, again), "");
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
    EXPECT_EQ(game.Log().find("ASSERT"), std::string::npos) << "the log took an assertion";
}

// Each person binds a control to the set's pause key (Escape, 2): the key
// is taken, and the note says Pause has it too.
TEST(ControlsEndToEnd, AKeyThePauseControlHasIsNamedInTheNote)
{
    CDrivenGame game;
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, Settled("CONTROLSMENU", "PlayerSelect"), [] {
                         EXPECT_EQ(Notes(), "(hidden) | (hidden)");
                         EXPECT_EQ(Text("PauseBind"), "Escape");
                     }});
    const struct {
        int m_Person;
        int m_Row; // control, and the presses down from the player's button less one
        int m_Key;
        const char *m_Name;
    } cases[] = {{0, CONTROL_ACTION2, DIK_ESCAPE, "Escape"}, {1, CONTROL_CAMERA, DIK_2, "2"}};
    for (const auto &c : cases) {
        const std::string row = kRows[c.m_Row].m_Button, label = kRows[c.m_Row].m_Label;
        if (c.m_Person == 1)
            steps.push_back({"player 2's keys", DIK_RIGHT, [] { return DrivenInt("BINDSET") == 257; },
                             [] { EXPECT_EQ(Text("PauseBind"), "2"); }});
        Down(steps, c.m_Row + 1, "CONTROLSMENU", row);
        steps.push_back({row + " awaits a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; }});
        steps.push_back({row + " on the pause key", c.m_Key,
                         [label, c] { return DrivenInt("GETKEY") == 0 && Text(label) == c.m_Name; }, [c] {
                             EXPECT_EQ(GbindingTables[c.m_Person].m_Entries[c.m_Row].m_Code, c.m_Key);
                             EXPECT_EQ(Notes(), "The same key as Pause | (hidden)");
                         },
                         60});
        for (int up = 0; up <= c.m_Row; up++)
            steps.push_back({"back up", DIK_UP, Always()});
        steps.push_back({"player button", 0, OnPage("CONTROLSMENU", "PlayerSelect")});
    }
    steps.push_back({"controls left", DIK_ESCAPE, Settled("MAINMENU", "CONTROLS")});
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

// A Bindings.DAT written with one key on two controls (the game takes the
// file as it is): the page shows the keys the game reads, not the names the
// file kept, and a note names the row and the other control, Pause included.
TEST(ControlsEndToEnd, AFileWithOneKeyOnTwoControlsShowsTheNote)
{
    const struct {
        const char *m_Name;
        int m_Table, m_Control, m_Code;
        const char *m_Label, *m_Key, *m_Pair;
    } cases[] = {
        {"player 1's Right on Left", 0, CONTROL_RIGHT, 203, "MoveRightBind", "Left", "Right:\nthe same key as Left"},
        {"player 2's camera on pause", 1, CONTROL_CAMERA, DIK_2, "CameraBind", "2",
         "Change camera:\nthe same key as Pause"},
        {"player 1's top spin on Lob's J", 0, CONTROL_ACTION4, 36, "SliceBind", "J", "Top spin:\nthe same key as Lob"},
    };
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetDefaultBindingTables();
        Bytes file(BINDINGS_FILE_SIZE);
        WriteBindings(file.data());
        // Only the code changes: the name the file keeps for the control stays the old key's.
        const size_t entry = (size_t)c.m_Table * 80 + (size_t)c.m_Control * 8;
        file[entry] = BINDING_KEYBOARD;
        file[entry + 4] = (unsigned char)c.m_Code;
        WriteBytes(game.Folder() / "Bindings.DAT", file);

        std::vector<SDrivenStep> steps = TitleToMainMenu();
        MainMenuMove(steps, "EXHIBITION", "CONTROLS");
        // Each person's set as it opens: the person's with the shared key
        // names the row and the other control, the other has no note.
        auto shows = [c](int table) {
            if (c.m_Table != table) {
                EXPECT_EQ(Notes(), "(hidden) | (hidden)");
                return;
            }
            EXPECT_EQ(Text(c.m_Label), c.m_Key);
            EXPECT_EQ(Notes(), "(hidden) | " + std::string(c.m_Pair));
        };
        // The notes stay up a while: the page is judged with them shown.
        auto read = [&game] {
            return SDrivenStep{"note read", 0, [&game, at = std::make_shared<int>(-1)] {
                                   if (*at < 0)
                                       *at = game.Frames();
                                   return game.Frames() >= *at + 20;
                               }};
        };
        steps.push_back({"controls", DIK_RETURN, Settled("CONTROLSMENU", "PlayerSelect"), [shows] { shows(0); }});
        steps.push_back(read());
        steps.push_back({"player 2's keys", DIK_RIGHT, [] { return DrivenInt("BINDSET") == 257; },
                         [shows] { shows(1); }});
        steps.push_back(read());
        steps.push_back({"controls left", DIK_ESCAPE, Settled("MAINMENU", "CONTROLS")});
        EXPECT_EQ(DrivenWalk(game, steps), "");
    }
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
}

// The language chosen at the start names the keys on the Controls page.
TEST(ControlsEndToEnd, KeyNamesFollowTheLanguageChosenAtTheStart)
{
    const struct {
        const char *m_Button;
        int m_Down;
        const char *m_Left, *m_Escape;
    } cases[] = {{"FRENCH", 1, "Gauche", "Echap"}, {"SPANISH", 4, "Izquierda", "ESC"}, {"ENGLISH", 0, "Left", "Escape"}};
    CDrivenGame game;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Button);
        std::vector<SDrivenStep> steps = {{"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
                                          {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")}};
        Down(steps, c.m_Down, "LanguageSelectionMenu", c.m_Button);
        steps.push_back({"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")});
        MainMenuMove(steps, "EXHIBITION", "CONTROLS");
        steps.push_back({"controls", DIK_RETURN, Settled("CONTROLSMENU", "PlayerSelect"), [c] {
                             EXPECT_EQ(Text("MoveLeftBind"), c.m_Left);
                             EXPECT_EQ(Text("PauseBind"), c.m_Escape);
                         }});
        steps.push_back({"controls left", DIK_ESCAPE, Settled("MAINMENU", "CONTROLS")});
        EXPECT_EQ(DrivenWalk(game, steps), "");
    }
    Glanguage = LANGUAGE_ENGLISH;
}

} // namespace
