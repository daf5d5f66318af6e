// Pads as people play on them, made in the test's process as SDL virtual
// game controllers before the program starts (so it finds them as a person's
// pads plugged in): in "Doubles, four people" the third and fourth person
// play on the first and second pad, and the exhibition's note names whoever
// has no pad plugged in; a control bound on the Controls page from the
// second pad plays on the second pad, a key bound after it leaves the
// player's pad controls there, and the page names the pad read right after
// each capture; a pad unplugged in the middle of a match stops only its
// own person, lets go of everything it held, and plays again once plugged
// back in, a button held through it counting as one press; two pads of one
// model plugged back in the other order go back to their persons where SDL
// tells them apart by serial number.
#include "DrivenGame.h"
#include "ShownText.h"
#include "VirtualJoystick.h"

#include "Bindings.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"
#include "dinput_testctl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

CTennisAppMatch *Match() { return dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match()); }

// The pads plugged in, first to last; SDL's joystick part is held for them
// across the program's starts.
class CPlugged {
public:
    explicit CPlugged(int count)
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        m_Up = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
        for (int i = 0; i < count; i++)
            PlugIn(i);
    }
    ~CPlugged()
    {
        m_Pads.clear();
        if (m_Up)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    bool Ok() const
    {
        for (const auto &pad : m_Pads)
            if (pad == nullptr || !pad->Ok())
                return false;
        return m_Up;
    }
    void PlugIn(int n)
    {
        if ((int)m_Pads.size() <= n)
            m_Pads.resize(n + 1);
        m_Pads[n] = std::make_unique<VirtualJoystick>();
    }
    void Unplug(int n) { m_Pads[n].reset(); }
    // SDL reports that serial number for the pad plugged in as n now.
    void GiveSerial(int n, const char *serial) { DInputTestSetPadSerial(m_Pads[n]->Id(), serial); }
    // The stick pushed left, or let go.
    void Left(int n, bool pushed)
    {
        if (m_Pads[n] != nullptr)
            m_Pads[n]->SetAxis(SDL_CONTROLLER_AXIS_LEFTX, pushed ? -32768 : 0);
    }
    void Button(int n, int button, bool down)
    {
        if (m_Pads[n] != nullptr)
            m_Pads[n]->SetButton(button, down);
    }

private:
    bool m_Up = false;
    std::vector<std::unique_ptr<VirtualJoystick>> m_Pads;
};

// The persons (1 to 4, in order) whose player reads the given action now.
std::string Reading(int action)
{
    std::string persons;
    for (int person = 1; person <= 4; person++)
        for (int slot = 0; slot < 4 && Match() != nullptr; slot++) {
            CPlayer *player = Match()->GetPlayer(slot);
            if (player != nullptr && player->GetPadSlot() == person - 1 &&
                player->GetControlMap().GetActionState(action, false) > 0)
                persons += (persons.empty() ? "" : " ") + std::to_string(person);
        }
    return persons;
}

// A step that waits so many frames.
SDrivenStep Wait(const std::string &name, CDrivenGame &game, int frames, std::function<void()> check = [] {})
{
    return {name, 0, [&game, frames, at = std::make_shared<int>(-1)] {
                if (*at < 0)
                    *at = game.Frames();
                return game.Frames() >= *at + frames;
            },
            std::move(check), frames + 10};
}

// From the main menu: the exhibition with that set-up, the note read on the
// page, the players of the court (2 or 4) chosen, and the first point of the
// match begun.
void ToExhibitionMatch(std::vector<SDrivenStep> &steps, int setup, int players, const std::string &note)
{
    ExhibitionToLastPlayer(steps, setup, players,
                           [note] { EXPECT_EQ(Shown("PADNOTE"), note) << "the exhibition's pad note"; });
    steps.push_back({"court", DIK_RETURN,
                     [players] { return DrivenCourtOnScreen() && Match() != nullptr && Match()->GetPlayer(players - 1); },
                     [] {}, 3000});
    steps.push_back({"first point", 0, [] { return gc_GameState.IsPointInPlay(); }, [] {}, 900});
}

// A step that runs `act` at once, between two frames.
SDrivenStep Act(const std::string &name, std::function<void()> act)
{
    return {name, 0, Always(), [] {}, 10, [act] {
                act();
                return 0;
            }};
}

// Left as a person leaves, so the program ends on its menus.
void LeaveMatch(std::vector<SDrivenStep> &steps)
{
    steps.push_back({"paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); },
                     [] {}, 600});
}

// Each pad's stick pushed left in turn: the persons whose player reads it.
void EachPadMoves(std::vector<SDrivenStep> &steps, CDrivenGame &game, CPlugged &pads,
                  const std::vector<std::string> &persons)
{
    for (int n = 0; n < (int)persons.size(); n++) {
        const std::string pad = "pad " + std::to_string(n + 1);
        steps.push_back({pad + " pushed", 0, Always(), [] {}, 10, [&pads, n] {
                             pads.Left(n, true);
                             return 0;
                         }});
        steps.push_back(Wait(pad + " held", game, 20,
                             [pad, want = persons[n]] { EXPECT_EQ(Reading(caLEFT), want) << pad << " moves"; }));
        steps.push_back({pad + " let go", 0, Always(), [] {}, 10, [&pads, n] {
                             pads.Left(n, false);
                             return 0;
                         }});
        steps.push_back(Wait(pad + " at rest", game, 20, [pad] { EXPECT_EQ(Reading(caLEFT), "") << pad; }));
    }
}

// "Doubles, four people" with one, two and four pads: the third person on
// the first pad, the fourth on the second, and no one else on a pad; the
// note under the exhibition's buttons names the persons left without one.
TEST(PadsEndToEnd, PersonsThreeAndFourPlayOnTheFirstAndSecondPad)
{
    const struct {
        int m_Pads;
        const char *m_Note;
        std::vector<std::string> m_Moves; // who moves on each pad
    } cases[] = {
        {1, "Persons 3 and 4 play on pads,\nand only one is connected", {"3"}},
        {2, "(hidden)", {"3", "4"}},
        {4, "(hidden)", {"3", "4", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Pads << " pads");
        CPlugged pads(c.m_Pads);
        ASSERT_TRUE(pads.Ok()) << SDL_GetError();
        CDrivenGame game;
        std::vector<SDrivenStep> steps = TitleToMainMenu();
        ToExhibitionMatch(steps, 6, 4, c.m_Note);
        EachPadMoves(steps, game, pads, c.m_Moves);
        LeaveMatch(steps);
        EXPECT_EQ(DrivenWalk(game, steps), "");
    }
}

// Player 1's Shot bound on the Controls page from the second pad's first
// button: the page names it JOY1_BUTTON0, and in a match that button plays
// the shot, the first pad's does not, and player 1's keys still move him.
TEST(PadsEndToEnd, AControlBoundFromTheSecondPadPlaysOnTheSecondPad)
{
    CPlugged pads(2);
    ASSERT_TRUE(pads.Ok()) << SDL_GetError();
    CDrivenGame game;
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PlayerSelect")});
    Down(steps, 5, "CONTROLSMENU", "NORMALSHOT");
    steps.push_back({"shot awaits an input", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; }});
    steps.push_back({"second pad's button", 0,
                     [] { return DrivenInt("GETKEY") == 0 && Shown("NormalShotBind") == "JOY1_BUTTON0"; },
                     [] {
                         EXPECT_EQ(GbindingTables[0].m_Entries[CONTROL_ACTION1].m_Kind, BINDING_JOYSTICK);
                         EXPECT_EQ(GjoystickNumber[0], 1u);
                         EXPECT_EQ(Shown("MoveLeftBind"), "Left");
                     },
                     60, [&pads] {
                         pads.Button(1, SDL_CONTROLLER_BUTTON_A, true);
                         return 0;
                     }});
    steps.push_back({"button let go", 0, Always(), [] {}, 10, [&pads] {
                         pads.Button(1, SDL_CONTROLLER_BUTTON_A, false);
                         return 0;
                     }});
    steps.push_back({"controls left", DIK_ESCAPE, OnPage("MAINMENU", "CONTROLS")});
    MainMenuMove(steps, "CONTROLS", "EXHIBITION");
    ToExhibitionMatch(steps, 0, 2, "(hidden)");
    const struct {
        int m_Pad;
        const char *m_Who;
    } presses[] = {{0, ""}, {1, "1"}};
    for (const auto &p : presses) {
        const std::string pad = "pad " + std::to_string(p.m_Pad + 1);
        steps.push_back({pad + "'s button", 0, Always(), [] {}, 10, [&pads, p] {
                             pads.Button(p.m_Pad, SDL_CONTROLLER_BUTTON_A, true);
                             return 0;
                         }});
        steps.push_back(Wait(pad + "'s button held", game, 10,
                             [pad, p] { EXPECT_EQ(Reading(caNORMAL), p.m_Who) << pad << "'s button plays the shot"; }));
        steps.push_back({pad + "'s button let go", 0, Always(), [] {}, 10, [&pads, p] {
                             pads.Button(p.m_Pad, SDL_CONTROLLER_BUTTON_A, false);
                             return 0;
                         }});
        steps.push_back(Wait(pad + " at rest", game, 20));
    }
    steps.push_back({"the Left key", 0, Always(), [] {}, 10, [&game] {
                         game.HoldKey(DIK_LEFT, true);
                         return 0;
                     }});
    steps.push_back(Wait("the Left key held", game, 10, [&game] {
        EXPECT_EQ(Reading(caLEFT), "1");
        game.HoldKey(DIK_LEFT, false);
    }));
    LeaveMatch(steps);
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

// On the Controls page, over two pads: player 1's Shot bound from the first
// pad, his Change camera from the second, then his Lob from a key; then
// player 4's Change camera (None at first) from a key. Right after each
// capture every row names the pad the game reads for that player; a key
// leaves the player's pad where it was. In "Doubles, four people" the
// second pad's button then plays player 1's shot and player 4's, the first
// pad's player 3's, and each pad's stick moves its own person.
TEST(PadsEndToEnd, AKeyBoundAfterAPadLeavesThePlayersPadWhereThePageNamesIt)
{
    const int kKeyJ = 36, kKeyC = 46; // scan codes
    CPlugged pads(2);
    ASSERT_TRUE(pads.Ok()) << SDL_GetError();
    CDrivenGame game;
    // The rows of a set that read a pad name the one the game reads.
    auto rowsNameThePadRead = [](int set, std::vector<std::pair<const char *, const char *>> rows) {
        const std::string pad = "JOY" + std::to_string(GjoystickNumber[set - 1]) + "_";
        for (const auto &[label, input] : rows)
            EXPECT_EQ(Shown(label), input[0] == '_' ? pad + (input + 1) : std::string(input)) << label;
    };
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PlayerSelect")});
    // A pad button bound to the focused row: pressed until the capture takes it, then let go.
    auto bindPadButton = [&](const std::string &row, const char *label, int pad, int button, std::string name,
                             std::function<void()> check) {
        steps.push_back({row + " awaits an input", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; }});
        steps.push_back({row + " from pad " + std::to_string(pad + 1), 0,
                         [label, name] { return DrivenInt("GETKEY") == 0 && Shown(label) == name; }, check, 60,
                         [&pads, pad, button] {
                             pads.Button(pad, button, true);
                             return 0;
                         }});
        steps.push_back(Act(row + ": button let go", [&pads, pad, button] { pads.Button(pad, button, false); }));
        steps.push_back(Wait(row + ": at rest", game, 5));
    };
    auto up = [&steps](int times, const std::string &focus) {
        for (int n = 1; n <= times; n++)
            steps.push_back({"up to " + focus, DIK_UP, n < times ? Always() : OnPage("CONTROLSMENU", focus)});
    };
    Down(steps, 5, "CONTROLSMENU", "NORMALSHOT");
    bindPadButton("shot", "NormalShotBind", 0, SDL_CONTROLLER_BUTTON_A, "JOY0_BUTTON0", [] {});
    Down(steps, 4, "CONTROLSMENU", "CAMERA");
    bindPadButton("camera", "CameraBind", 1, SDL_CONTROLLER_BUTTON_Y, "JOY1_BUTTON3", [=] {
        EXPECT_EQ(GjoystickNumber[0], 1u);
        rowsNameThePadRead(1, {{"NormalShotBind", "_BUTTON0"}, {"CameraBind", "_BUTTON3"}, {"MoveLeftBind", "Left"}});
    });
    up(3, "LOBSHOT");
    steps.push_back({"lob awaits a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; }});
    steps.push_back({"lob from J", kKeyJ, [] { return DrivenInt("GETKEY") == 0 && Shown("LobShotBind") == "J"; }, [=] {
                         EXPECT_EQ(GjoystickNumber[0], 1u) << "player 1's pad";
                         rowsNameThePadRead(1, {{"NormalShotBind", "_BUTTON0"}, {"CameraBind", "_BUTTON3"},
                                                {"LobShotBind", "J"}});
                     }, 60});
    up(6, "PlayerSelect");
    for (int set = 2; set <= 4; set++)
        steps.push_back(
            {"player " + std::to_string(set), DIK_RIGHT, [set] { return DrivenInt("BINDSET") == 255 + set; }});
    Down(steps, 9, "CONTROLSMENU", "CAMERA");
    steps.push_back({"player 4's camera awaits a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; },
                     [] { EXPECT_EQ(GbindingTables[3].m_Entries[CONTROL_CAMERA].m_Code, 0); }});
    steps.push_back({"player 4's camera from C", kKeyC,
                     [] { return DrivenInt("GETKEY") == 0 && Shown("CameraBind") == "C"; }, [=] {
                         EXPECT_EQ(GjoystickNumber[2], 0u) << "player 3's pad";
                         EXPECT_EQ(GjoystickNumber[3], 1u) << "player 4's pad";
                         rowsNameThePadRead(4, {{"MoveLeftBind", "_LEFT"}, {"NormalShotBind", "_BUTTON0"}});
                     }, 60});
    steps.push_back({"controls left", DIK_ESCAPE, OnPage("MAINMENU", "CONTROLS")});
    MainMenuMove(steps, "CONTROLS", "EXHIBITION");
    ToExhibitionMatch(steps, 6, 4, "(hidden)");
    const struct {
        int m_Pad;
        const char *m_Shot; // the persons whose shot the pad's first button plays
    } presses[] = {{0, "3"}, {1, "1 4"}};
    for (const auto &p : presses) {
        const std::string pad = "pad " + std::to_string(p.m_Pad + 1);
        steps.push_back(Act(pad + "'s button", [&pads, p] { pads.Button(p.m_Pad, SDL_CONTROLLER_BUTTON_A, true); }));
        steps.push_back(Wait(pad + "'s button held", game, 10,
                             [pad, p] { EXPECT_EQ(Reading(caNORMAL), p.m_Shot) << pad << "'s button"; }));
        steps.push_back(
            Act(pad + "'s button let go", [&pads, p] { pads.Button(p.m_Pad, SDL_CONTROLLER_BUTTON_A, false); }));
        steps.push_back(Wait(pad + " at rest", game, 20));
    }
    EachPadMoves(steps, game, pads, {"3", "4"});
    LeaveMatch(steps);
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

// Two pads of one model, both unplugged on the main menu: the exhibition's
// note for "Doubles, four people" says no pad is connected. Plugged back in
// the middle of the match in the other order, the second pad first: where
// SDL reports the pads' serial numbers each person plays on his own pad
// again; where it reports none the pads cannot be told apart, and the
// first pad back goes to the third person, whose pad was found first.
TEST(PadsEndToEnd, TwoPadsOfOneModelPluggedBackInTheOtherOrder)
{
    const struct {
        bool m_Serials;
        std::vector<std::string> m_Moves; // who moves on each pad once both are back
    } cases[] = {
        {true, {"3", "4"}},
        {false, {"4", "3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Serials ? "pads with serial numbers" : "pads without");
        CPlugged pads(2);
        ASSERT_TRUE(pads.Ok()) << SDL_GetError();
        CDrivenGame game;
        const char *const serials[2] = {"pad-serial-1", "pad-serial-2"};
        auto plugIn = [&pads, &c, serials](int n) {
            pads.PlugIn(n);
            if (c.m_Serials)
                pads.GiveSerial(n, serials[n]);
        };
        std::vector<SDrivenStep> steps = TitleToMainMenu();
        steps.push_back(Act("serial numbers", [&] {
            for (int n = 0; n < 2 && c.m_Serials; n++)
                pads.GiveSerial(n, serials[n]);
        }));
        steps.push_back(Act("both pads unplugged", [&pads] {
            pads.Unplug(0);
            pads.Unplug(1);
        }));
        steps.push_back(Wait("both pads gone", game, 10));
        ToExhibitionMatch(steps, 6, 4, "Persons 3 and 4 play on pads,\nand no pad is connected");
        steps.push_back(Act("second pad plugged back in", [plugIn] { plugIn(1); }));
        steps.push_back(Wait("second pad back", game, 30));
        steps.push_back(Act("first pad plugged back in", [plugIn] { plugIn(0); }));
        steps.push_back(Wait("first pad back", game, 30));
        EachPadMoves(steps, game, pads, c.m_Moves);
        LeaveMatch(steps);
        EXPECT_EQ(DrivenWalk(game, steps), "");
    }
}

// The first of two pads unplugged in the middle of "Doubles, four people",
// then plugged in again, each stick pushed left and each camera button held
// throughout: the fourth person reads his pad at every frame, the third lets
// go of everything while his pad is gone and moves again once it is back;
// and each held camera button, one of them through a failed read too, is one
// press.
TEST(PadsEndToEnd, APadUnpluggedMidMatchStopsOnlyItsPersonAndPlaysAgainPluggedBackIn)
{
    CPlugged pads(2);
    ASSERT_TRUE(pads.Ok()) << SDL_GetError();
    CDrivenGame game;
    int cameraPresses[2] = {}, fourthStill = 0, frames = 0;
    bool watching = false;
    game.SetEachFrame([&] {
        if (!watching)
            return;
        frames++;
        for (int n = 0; n < 2; n++)
            if (CPad *pad = GetTennisApp()->GetPad(2 + n); pad != nullptr && pad->CameraControlPressed())
                cameraPresses[n]++;
        if (frames > 20 && Reading(caLEFT).find('4') == std::string::npos)
            fourthStill++;
    });
    auto hold = [&pads](int n, bool down) {
        pads.Left(n, down);
        pads.Button(n, SDL_CONTROLLER_BUTTON_X, down);
    };
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    ToExhibitionMatch(steps, 6, 4, "(hidden)");
    steps.push_back({"both pads held", 0, Always(), [] {}, 10, [&] {
                         // Persons 3 and 4 change the camera with their pad's third button.
                         for (int table : {2, 3})
                             GbindingTables[table].m_Entries[CONTROL_CAMERA] = {BINDING_JOYSTICK, SDL_CONTROLLER_BUTTON_X};
                         hold(0, true);
                         hold(1, true);
                         watching = true;
                         return 0;
                     }});
    steps.push_back(Wait("both move", game, 20, [] { EXPECT_EQ(Reading(caLEFT), "3 4"); }));
    steps.push_back({"a read of the first pad fails", 0, Always(), [] {}, 10, [] {
                         DInputTestFail(DINPUT_TEST_GET_DEVICE_STATE, 0, DIERR_INPUTLOST);
                         return 0;
                     }});
    steps.push_back(Wait("read again", game, 20, [] { EXPECT_EQ(Reading(caLEFT), "3 4"); }));
    steps.push_back({"first pad unplugged", 0, Always(), [] {}, 10, [&pads] {
                         pads.Unplug(0);
                         return 0;
                     }});
    steps.push_back(Wait("first pad gone", game, 30, [] { EXPECT_EQ(Reading(caLEFT), "4"); }));
    steps.push_back({"first pad plugged back in", 0, Always(), [] {}, 10, [&] {
                         pads.PlugIn(0);
                         hold(0, true);
                         return 0;
                     }});
    steps.push_back(Wait("first pad back", game, 30, [&] {
        EXPECT_EQ(Reading(caLEFT), "3 4");
        watching = false;
        hold(0, false);
        hold(1, false);
    }));
    LeaveMatch(steps);
    EXPECT_EQ(DrivenWalk(game, steps), "");
    EXPECT_EQ(fourthStill, 0) << "frames the fourth person's pad read nothing";
    EXPECT_EQ(cameraPresses[0], 1) << "the third person's camera button";
    EXPECT_EQ(cameraPresses[1], 1) << "the fourth person's camera button";
    EXPECT_GT(frames, 100);
}

} // namespace
