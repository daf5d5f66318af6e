// What a new player meets, played through the program as they would play it:
// the title, the controls page, a name changed in the name editor and then
// chosen for an exhibition, the first point that starts by itself, a served
// ball, pause and resume, a practice court with a hit ball, and a doubles
// match. Each step checks what the player sees: texts on the pages, the
// stadium board's names, and every camera of the court's CAMERA.INF with a
// clear sight of the court (nothing of the arena between it and the court's
// centre). The frames of doubles, practice and
// the name editor are saved as the docs' pictures.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Court.h"
#include "CustomNameEditor.h"
#include "GameState.h"
#include "MenuDefine.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "ScoreboardHost.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"
#include "rpcollis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

// The backs of the demo arena's stands (its scoreboard stands on the far one)
// and their height there.
constexpr float kStandsHalfWidth = 10.99f + 6.0f;
constexpr float kStandsHalfLength = 21.17f + 5.95f;
constexpr float kStandsHeight = 6.5f;
// Frames the program gets for a court to load and its opening shot to end.
constexpr int kCourtFrames = 1200;

CMenuComponent *PageObject(const char *name)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject(name) : nullptr;
}

std::string PageText(const char *name)
{
    CMenuComponent *object = PageObject(name);
    return object != nullptr && object->GetText() != nullptr ? object->GetText() : "(none)";
}

std::string DefineText(const char *name)
{
    CMenuDefine *define = FindDefine(name);
    return define != nullptr && define->GetText() != nullptr ? define->GetText() : "(none)";
}

std::string ListItem(const char *list, int item)
{
    auto *menuList = dynamic_cast<CMenuList *>(PageObject(list));
    if (menuList == nullptr || item >= menuList->GetCount() || menuList->GetItem(item).m_Text == nullptr)
        return "(none)";
    return menuList->GetItem(item).m_Text;
}

CPlayer *CourtPlayer(int slot)
{
    auto *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    return match != nullptr ? match->GetPlayer(slot) : nullptr;
}

int CourtPlayerCount()
{
    int count = 0;
    for (int slot = 0; slot < 4; slot++)
        count += CourtPlayer(slot) != nullptr ? 1 : 0;
    return count;
}

bool BallLaunched()
{
    CBall *ball = gc_GameState.GetBall();
    return ball != nullptr && ball->IsLaunched();
}

// The cameras' sight of the court: a line from the camera to a point a metre
// above the court's centre meets no triangle of the arena's world (ground,
// boards, stands, scoreboards). Every camera position seen is checked; the
// ones that fail are kept with the camera's name.
class CSightCheck {
public:
    // Whether the arena's world has a triangle between the two points.
    static bool Blocked(const RwV3d &from, const RwV3d &to)
    {
        RpWorld *world = gc_Court.GetWorld();
        if (world == nullptr)
            return false;
        if (!RpCollisionWorldQueryData(world))
            RpCollisionWorldBuildData(world, nullptr);
        RpIntersection line{};
        line.type = rpINTERSECTLINE;
        line.t.line.start = from;
        line.t.line.end = to;
        bool hit = false;
        RpCollisionWorldForAllIntersections(
            world, &line,
            [](RpIntersection *, RpWorldSector *, RpCollisionTriangle *, RwReal, void *data) -> RpCollisionTriangle * {
                *static_cast<bool *>(data) = true;
                return nullptr;  // one is enough
            },
            &hit);
        return hit;
    }
    // The current camera of the match's view.
    void Check()
    {
        const int view = gc_Camera.GetCurrentView();
        gc_Camera.SetCurrentView(0);
        CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        RwV3d from;
        gc_Camera.GetPosition(&from);
        gc_Camera.SetCurrentView(view);
        if (gc_Court.GetWorld() == nullptr || def == nullptr || !gc_GameState.IsGameOnscreen())
            return;
        const RwV3d to = {gc_Court.GetCentreX(), gc_Court.GetCentreY() + 1.0f, gc_Court.GetCentreZ()};
        const std::string name = def->GetName() != nullptr ? def->GetName() : "(unnamed)";
        m_Seen.insert(name);
        // The line test sees a triangle's front only: the sight is tried both ways.
        // Behind the stands' backs and below their top is outside the arena;
        // above them the line shows whether the stand or the scoreboard is in the way.
        const bool outside =
            (std::fabs(from.x - to.x) > kStandsHalfWidth || std::fabs(from.z - to.z) > kStandsHalfLength) &&
            from.y - to.y + 1.0f < kStandsHeight;
        if ((outside || Blocked(from, to) || Blocked(to, from)) && m_Blocked.count(name) == 0) {
            std::ostringstream at;
            at << name << " at " << from.x - to.x << " " << from.y - to.y + 1.0f << " " << from.z - to.z;
            m_Blocked[name] = at.str();
        }
    }
    // Every definition of the court made current in turn and run for a few
    // seconds (splines run along, timed switches happen), each position checked.
    void SweepEveryCamera()
    {
        // The query sees the arena: a line down through the court meets the ground.
        const RwV3d centre = {gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ()};
        EXPECT_TRUE(Blocked({centre.x, centre.y + 5.0f, centre.z}, {centre.x, centre.y - 1.0f, centre.z}));
        const int view = gc_Camera.GetCurrentView();
        gc_Camera.SetCurrentView(0);
        std::vector<std::string> names;
        // The replay camera is the court's own, placed by each replay before it is seen.
        for (CCameraDef *def = gc_Camera.GetFirstCameraDef(); def != nullptr; def = def->GetNext())
            if (def->GetName() != nullptr && std::strcmp(def->GetName(), "Replay Cam") != 0)
                names.push_back(def->GetName());
        for (const std::string &name : names) {
            gc_Camera.SetCamera(name.c_str(), false, 1, false);
            for (int frame = 0; frame < 240; frame++) {
                Check();
                gc_Camera.Process(1.0f / 60.0f);
            }
        }
        gc_Camera.SelectDefaultCamera();
        gc_Camera.SetCurrentView(view);
        m_Swept = (int)names.size();
    }
    std::string Blocked() const
    {
        std::string all;
        for (const auto &[name, where] : m_Blocked)
            all += where + "\n";
        return all;
    }
    const std::set<std::string> &Seen() const { return m_Seen; }
    int Swept() const { return m_Swept; }

private:
    std::set<std::string> m_Seen;
    std::map<std::string, std::string> m_Blocked;
    int m_Swept = 0;
};

// The stadium board's names of the players on court, asked for all together
// as the board asks.
std::vector<std::string> BoardNames(int perTeam)
{
    IScoreboardHost *host = GetScoreboardHost();
    std::vector<const char *> names;
    for (int team = 0; team < 2; team++)
        for (int index = 0; index < perTeam; index++)
            names.push_back(host != nullptr ? host->GetPlayerName(team, index, 9, 180) : nullptr);
    std::vector<std::string> texts;
    for (const char *name : names)
        texts.push_back(name != nullptr ? name : "(none)");
    return texts;
}

// Down a main-menu column to the button.
// The key-grid cell of a key as the editor draws it: keys widest + 2 apart,
// a new row when the next key would pass the editor's width.
struct SKeyCell {
    int m_Row = 0, m_Column = 0;
};
SKeyCell KeyCell(int key, int widest, int width)
{
    SKeyCell cell;
    int x = 0;
    for (int i = 0; i < key; i++) {
        x += widest + 2;
        cell.m_Column++;
        if (x + widest > width) {
            x = 0;
            cell.m_Row++;
            cell.m_Column = 0;
        }
    }
    return cell;
}

CCustomNameEditor *Editor() { return dynamic_cast<CCustomNameEditor *>(PageObject("EDITOR")); }

// Escape while a name is spelt goes back to the list of players and leaves
// the name as it was; Escape on the list then leaves the page.
TEST(OstelinPlayThrough, EscapeWhileSpellingANameGoesBackToTheList)
{
    CDrivenGame game;
    std::string startName;
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "EDITNAME");
    steps.push_back({"name editor", DIK_RETURN, OnPage("NAMEEDITMENU", "PLAYERSUBMENU"),
                     [&] { startName = DefineText("PLAYERNAME1"); }});
    steps.push_back({"first player chosen", DIK_RETURN, OnPage("NAMEEDITMENU", "EDITOR")});
    // The cursor starts on the clear key: the name is emptied, but not kept.
    steps.push_back({"cleared", DIK_RETURN, [] { return std::string(Editor()->GetText()).empty(); }});
    steps.push_back({"spelling left", DIK_ESCAPE, OnPage("NAMEEDITMENU", "PLAYERSUBMENU"), [&] {
                         EXPECT_EQ(DefineText("PLAYERNAME1"), startName);
                         EXPECT_EQ(ListItem("PLAYERSUBMENU", 0), startName);
                         EXPECT_EQ(PageText("EDITHEAD"), "Choose the player to rename");
                         EXPECT_EQ(Editor()->GetKeyCursor(), -1);
                     }});
    steps.push_back({"name editor left", DIK_ESCAPE, OnPage("MAINMENU", "EDITNAME")});
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

TEST(OstelinPlayThrough, TitleControlsNameEditorExhibitionPausePracticeAndDoubles)
{
    CDrivenGame game;
    game.SetPixelsEvery(30);  // whole matches: the court is rasterised every half second and at each look
    const SDrivenFrame &frame = game.LastFrame();
    CSightCheck sight;
    std::string startName;
    float practiceXLow = 1e9f, practiceXHigh = -1e9f;
    bool practiceHit = false, pointByItself = false;
    auto court = std::make_shared<size_t>(0);
    auto sightEachFrame = [&sight](std::function<bool()> done) {
        return [&sight, done] {
            sight.Check();
            return done();
        };
    };
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] { EXPECT_EQ(PageText("PROMPT"), "Press Enter to start"); }, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    // The controls page names every key a match needs.
    Down(steps, 6, "MAINMENU", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PLAYERSELECT"), [] {
                         EXPECT_EQ(PageText("CAMERA"), "Change camera");
                         EXPECT_EQ(PageText("CameraBind"), "Delete");
                         EXPECT_EQ(PageText("PauseRow"), "Pause");
                         EXPECT_EQ(PageText("PauseBind"), "Escape");
                         EXPECT_NE(PageText("SkipNote").find("Space"), std::string::npos);
                     }});
    steps.push_back({"second player's keys", DIK_RIGHT, [] { return PageText("PlayerSelect") == "Player 2"; },
                     [] { EXPECT_EQ(PageText("PauseBind"), "2"); }});
    steps.push_back({"controls left", DIK_ESCAPE, OnPage("MAINMENU", "CONTROLS")});
    // The name editor: the first player renamed "Ab".
    MainMenuMove(steps, "CONTROLS", "EDITNAME");
    steps.push_back({"name editor", DIK_RETURN, OnPage("NAMEEDITMENU", "PLAYERSUBMENU"),
                     [&] { startName = DefineText("PLAYERNAME1"); }});
    steps.push_back({"first player chosen", DIK_RETURN, OnPage("NAMEEDITMENU", "EDITOR"), [&] {
                         CCustomNameEditor *editor = Editor();
                         ASSERT_NE(editor, nullptr);
                         EXPECT_EQ(editor->GetEditedPlayer(), 0);
                         EXPECT_EQ(editor->GetKeyCursor(), editor->GetKeyCount() - 4) << "the cursor on the clear key";
                         EXPECT_EQ(PageText("EDITHEAD"), "Renaming");
                         EXPECT_EQ(PageText("WHOSE"), startName);
                         game.CaptureFrame();
                         frame.Save(Here("menu-name-editor.png"));
                     }});
    steps.push_back({"one row down", DIK_DOWN,
                     [] { return Editor() != nullptr && Editor()->GetKeyCursor() != Editor()->GetKeyCount() - 4; },
                     [] {
                         CCustomNameEditor *editor = Editor();
                         const int widest = gc_Onscreen.GetFontMaxGlyphWidth(editor->GetFont());
                         const int width = (int)editor->GetWidth();
                         const int count = editor->GetKeyCount();
                         const SKeyCell from = KeyCell(count - 4, widest, width);
                         const SKeyCell to = KeyCell(editor->GetKeyCursor(), widest, width);
                         const SKeyCell last = KeyCell(count - 1, widest, width);
                         EXPECT_EQ(to.m_Column, from.m_Column) << "widest " << widest << " width " << width;
                         EXPECT_EQ(to.m_Row, from.m_Row == last.m_Row ? 0 : from.m_Row + 1);
                     }});
    steps.push_back({"back up", DIK_UP, [] { return Editor()->GetKeyCursor() == Editor()->GetKeyCount() - 4; }});
    steps.push_back({"cleared", DIK_RETURN, [] { return std::string(Editor()->GetText()).empty(); }});
    for (int i = 0; i < 4; i++)
        steps.push_back({"to A", DIK_RIGHT, [i] { return Editor()->GetKeyCursor() == (68 + i + 1) % 72; }});
    steps.push_back({"A typed", DIK_RETURN, [] { return std::string(Editor()->GetText()) == "A"; }});
    steps.push_back({"to B", DIK_RIGHT, [] { return Editor()->GetKeyCursor() == 1; }});
    steps.push_back({"B typed", DIK_RETURN, [] { return std::string(Editor()->GetText()) == "Ab"; }});
    for (int key : {0, 71, 70, 69})
        steps.push_back({"to done", DIK_LEFT, [key] { return Editor()->GetKeyCursor() == key; }});
    steps.push_back({"done", DIK_RETURN, OnPage("NAMEEDITMENU", "PLAYERSUBMENU"), [] {
                         EXPECT_STREQ(GetTennisApp()->GetPlayerInfo(0)->m_Name, "Ab");
                         EXPECT_EQ(DefineText("PLAYERNAME1"), "1 - Ab");
                         EXPECT_EQ(ListItem("PLAYERSUBMENU", 0), "1 - Ab");
                         // The keyboard is back as the page first showed it: no name under it.
                         EXPECT_STREQ(Editor()->GetText() != nullptr ? Editor()->GetText() : "", "");
                         EXPECT_EQ(Editor()->GetKeyCursor(), -1);
                     }});
    steps.push_back({"name editor left", DIK_ESCAPE, OnPage("MAINMENU", "EDITNAME")});
    // An exhibition: the renamed player against the next in the list.
    MainMenuMove(steps, "EDITNAME", "EXHIBITION");
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    steps.push_back({"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
    steps.push_back({"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"),
                     [] { EXPECT_EQ(ListItem("PLAYERSUBMENU", 0), "1 - Ab"); }});
    steps.push_back({"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }});
    steps.push_back({"next in the list", DIK_DOWN, [] { return true; }});
    // No key is pressed once the court is up: the opening shot ends and the first point starts.
    steps.push_back({"first point by itself", DIK_RETURN,
                     sightEachFrame([&] {
                         pointByItself = DrivenCourtOnScreen() && gc_GameState.IsPointInPlay();
                         return pointByItself;
                     }),
                     [] {
                         EXPECT_EQ(gc_GameState.GetGameMode(), 2);
                         const std::vector<std::string> names = BoardNames(1);
                         EXPECT_EQ(names[0], "Ab");
                         EXPECT_NE(names[0], names[1]) << "the board shows one name twice";
                     },
                     kCourtFrames});
    // The person serves with the shot key of the README.
    steps.push_back({"served", 0, sightEachFrame(BallLaunched), [] {}, 900, nullptr, DIK_RETURN, 20});
    // Escape pauses, Escape goes on; Resume goes on too.
    steps.push_back({"paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH"),
                     [] { EXPECT_TRUE(GetTennisApp()->IsPaused()); }});
    steps.push_back({"resumed by Escape", DIK_ESCAPE,
                     [] { return !GetTennisApp()->IsPaused() && DrivenCourtOnScreen() && !OnPage("PauseMenu")(); }});
    steps.push_back({"paused again", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"resumed", DIK_RETURN, [] { return !GetTennisApp()->IsPaused() && DrivenCourtOnScreen(); }});
    steps.push_back({"some play", 0, sightEachFrame([court] { return ++*court > 300; }), [] {}, 400});
    steps.push_back({"every camera", 0, [&] {
                         sight.SweepEveryCamera();
                         return true;
                     }});
    steps.push_back({"quit", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); }, [] {},
                     600});
    // Practice: the person alone, serving; the keys move the player.
    Down(steps, 3, "MAINMENU", "PRACTICE");
    steps.push_back({"practice", DIK_RETURN, OnPage("PracticeMenu", "COURTCHOICE")});
    steps.push_back({"practice play focused", DIK_DOWN, OnPage("PracticeMenu", "PLAY")});
    steps.push_back({"practice player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    steps.push_back({"practice point", DIK_RETURN,
                     sightEachFrame([] { return DrivenCourtOnScreen() && gc_GameState.IsPointInPlay(); }), [] {
                         EXPECT_EQ(gc_GameState.GetGameMode(), 6);
                         EXPECT_EQ(CourtPlayerCount(), 1);
                         ASSERT_NE(CourtPlayer(0), nullptr);
                         EXPECT_GE(CourtPlayer(0)->GetPadSlot(), 0) << "the person's own player";
                         const int view = gc_Camera.GetCurrentView();
                         gc_Camera.SetCurrentView(0);
                         CCameraDef *camera = gc_Camera.GetCurrentCameraDef();
                         gc_Camera.SetCurrentView(view);
                         ASSERT_NE(camera, nullptr);
                         EXPECT_STREQ(camera->GetName(), "PRACTICECAM");
                     },
                     kCourtFrames});
    steps.push_back({"practice serve", 0,
                     sightEachFrame([&] {
                         practiceHit = practiceHit || BallLaunched();
                         return practiceHit;
                     }),
                     [] {}, 900, nullptr, DIK_RETURN, 20});
    // The served ball's point ends by itself, and the next ball comes by
    // itself after a short pause, with no key pressed.
    steps.push_back({"practice ball over", 0, sightEachFrame([] { return !gc_GameState.IsPointInPlay(); }), [] {},
                     900});
    steps.push_back({"practice next ball", 0, [] { return gc_GameState.IsPointInPlay(); }, [] {}, 150});
    steps.push_back({"practice moves", 0,
                     [&] {
                         sight.Check();
                         if (CPlayer *player = CourtPlayer(0)) {
                             practiceXLow = std::min(practiceXLow, player->GetPosition()->x);
                             practiceXHigh = std::max(practiceXHigh, player->GetPosition()->x);
                         }
                         return practiceXHigh - practiceXLow > 0.3f;
                     },
                     [&] {
                         game.CaptureFrame();
                         frame.Save(Here("practice.png"));
                     },
                     1800, nullptr, DIK_LEFT, 4});
    steps.push_back({"practice paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"practice quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"practice left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); },
                     [] {}, 600});
    // Doubles, the person with the computer against the computer's pair.
    MainMenuMove(steps, "PRACTICE", "EXHIBITION");
    steps.push_back({"doubles exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"doubles set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    for (int n = 1; n <= 2; n++)
        steps.push_back({"set-up " + std::to_string(n), DIK_RIGHT, [n] { return DrivenInt("MATCHSETUP") == n; }});
    steps.push_back({"doubles play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
    steps.push_back({"doubles players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    for (int n = 0; n < 3; n++) {
        steps.push_back({"doubles choice " + std::to_string(n), DIK_RETURN,
                         [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"doubles next " + std::to_string(n), DIK_DOWN, [] { return true; }});
    }
    steps.push_back({"doubles first point", DIK_RETURN,
                     sightEachFrame([] { return DrivenCourtOnScreen() && gc_GameState.IsPointInPlay(); }),
                     [] {
                         EXPECT_TRUE(GetTennisApp()->IsDoubles());
                         EXPECT_EQ(CourtPlayerCount(), 4);
                         const std::vector<std::string> names = BoardNames(2);
                         EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 4u)
                             << names[0] << ", " << names[1] << ", " << names[2] << ", " << names[3];
                     },
                     kCourtFrames});
    steps.push_back({"doubles play", 0, sightEachFrame([court] { return ++*court > 1200; }),
                     [&] { frame.Save(Here("match-doubles.png")); }, 1200, nullptr, DIK_RETURN, 30});
    steps.push_back({"every doubles camera", 0, [&] {
                         sight.SweepEveryCamera();
                         return true;
                     }});
    steps.push_back({"doubles paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    // The pause page for the docs, once its buttons have come in (taken last:
    // frames added earlier would change the practice's play).
    steps.push_back({"pause page at rest", 0, PageAtRest(game),
                     [&] {
                         game.CaptureFrame();
                         frame.Save(Here("menu-pause.png"));
                     }});
    steps.push_back({"doubles quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"doubles left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); },
                     [] {}, 600});

    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    std::ostringstream pages;
    for (const std::string &page : game.Pages())
        pages << " " << (page.empty() ? "(none)" : page);
    EXPECT_EQ(failed, "") << "pages:" << pages.str();
    if (!failed.empty())
        game.LastFrame().Save(Here("e2e-playthrough-last-frame.png"));
    EXPECT_TRUE(pointByItself);
    EXPECT_EQ(sight.Blocked(), "") << "cameras whose sight of the court the arena blocks";
    EXPECT_GE(sight.Swept(), 10);
    for (const char *name : {"INTROCAM", "STARTPOINT", "MAIN1", "MAIN2", "MAIN4", "PRACTICECAM", "SCORECAM", "CINEMATIC1"})
        EXPECT_EQ(sight.Seen().count(name), 1u) << name;
}

} // namespace
