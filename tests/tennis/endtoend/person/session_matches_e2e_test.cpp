// Three matches in one start of the program, back to back, as a person
// reaches them from the menus: the arcade's first round, a doubles
// exhibition, then a singles exhibition, each of one set of one game, the person's player
// played by a scripted person (ScriptedPerson.h) who serves its slowest and
// plays no ball back (so the computer wins each match in a few points) and
// taps Space between points, as a person skipping the close-ups would:
// Space between points skips the scene after a point once its short delay
// is over (the camera key, Delete, skips nothing), and the winner's scene at
// the match end cannot be skipped. Every match is judged alike, so that
// whatever one match leaves behind shows in the next:
// - its end: the final call-out ("Game, set and match", or in the arcade the
//   winner's and "Game over"), then the winner's scene with the games of the
//   match on the panel, held for the scene's own length as its director
//   tells it at its start, and the fade complete
//   before the menus come back (the fade that ended one match's scene once
//   ended the next match's on its first frame: no call-out, no scene, the
//   menus at once);
// - the court screen, on entering it and on coming back to it after a
//   person scrolled its list: the highlighted row, the picture and the
//   facts name the player Enter takes;
// - what each court start finds: no call-out, panel, fade, exit, scene,
//   replay, hold, score or camera of the last match;
// - every player on court drawn in their own kit and skin: the shirt's and
//   the skin's pixels of each player's figure, each player in the broadcast
//   view (one too far there to tell its skin also carried nearer the camera
//   for a closer look) and the winner in the close-up of the winner's scene.
// The frames looked at are saved as session-<match>-<view>.png.
#include "DrivenGame.h"
#include "ScriptedPerson.h"
#include "TestOutput.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Cinematic.h"
#include "GameState.h"
#include "GameScreenHost.h"
#include "Hud.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "MatchScore.h"
#include "Pad.h"
#include "PlayerInfo.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppPresent.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

// (The program's leak suppressions for the models cached at its end are
// scripted_person_e2e_test.cpp's.)

namespace {

CTennisApp &App() { return *GetTennisApp(); }
CTennisAppMatch *Match() { return dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match()); }

// ------------------------------------------------------------ the kits

// The demo roster's kits as the data builder writes them
// (tools/demodata/chars): roster player p wears kit p % 8, its shirt and
// its skin on arms, legs, hands and neck.
constexpr int kKits = 8;
const int kShirts[kKits][3] = {{206, 40, 44},  {40, 84, 200},   {36, 150, 72}, {236, 204, 40},
                               {238, 238, 238}, {120, 52, 160}, {236, 122, 30}, {40, 170, 190}};
const int kSkins[kKits][3] = {{232, 190, 160}, {196, 140, 100}, {140, 86, 56},  {224, 172, 140},
                              {178, 120, 84},  {104, 66, 44},   {240, 204, 178}, {160, 106, 70}};

// A colour's hue and saturation as its share of each channel, which the
// court's lights scale but do not turn.
struct SShare {
    float r, g, b;
};
SShare Share(int r, int g, int b)
{
    const float sum = (float)(r + g + b) + 1e-3f;
    return {r / sum, g / sum, b / sum};
}
float Distance(SShare a, SShare b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

// What a figure's pixels show. Pixels of a colour (greys left out: white
// shirts and shorts, shoes, the shaded sides) are each counted for the kit
// whose shirt or skin is nearest in hue; the skins' hues lie close together,
// so for the skin the mean hue of its pixels is kept as well.
struct SKitSeen {
    int m_Pixels = 0;  // the figure's pixels in the frame
    int m_Shirt[kKits] = {};
    int m_Skin[kKits] = {};
    SShare m_SkinSum = {0.0f, 0.0f, 0.0f};
    int SkinPixels() const
    {
        int n = 0;
        for (int k = 0; k < kKits; k++)
            n += m_Skin[k];
        return n;
    }
    SShare SkinHue() const
    {
        const float n = (float)std::max(1, SkinPixels());
        return {m_SkinSum.r / n, m_SkinSum.g / n, m_SkinSum.b / n};
    }
    int BestShirt() const { return (int)(std::max_element(m_Shirt, m_Shirt + kKits) - m_Shirt); }
    std::string Describe() const
    {
        std::string text = std::to_string(m_Pixels) + " pixels; shirts";
        for (int k = 0; k < kKits; k++)
            text += " " + std::to_string(m_Shirt[k]);
        text += "; skins";
        for (int k = 0; k < kKits; k++)
            text += " " + std::to_string(m_Skin[k]);
        const SShare hue = SkinHue();
        char mean[64];
        snprintf(mean, sizeof mean, " (hue %.3f %.3f %.3f)", hue.r, hue.g, hue.b);
        return text + mean;
    }
};

// The pixels of a figure at the far end of the broadcast view, at most (the
// nearer ones are 110 and more).
constexpr int kFarFigure = 100;

// A kit's shirt of a colour (the white one is told from greys by nothing).
bool ColouredShirt(int kit) { return kit != 4; }

SKitSeen KitSeen(const SDrivenFrame &with, const SDrivenFrame &without)
{
    SKitSeen seen;
    if (with.m_Width != without.m_Width || with.m_Height != without.m_Height)
        return seen;
    for (size_t at = 0; at + 2 < with.m_Rgb.size(); at += 3) {
        const RwUInt8 *p = with.m_Rgb.data() + at;
        const RwUInt8 *q = without.m_Rgb.data() + at;
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 36)
            continue;
        seen.m_Pixels++;
        const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
        if (high - low < 40)
            continue;
        const SShare share = Share(p[0], p[1], p[2]);
        float best = 1e9f;
        int kind = -1, kit = -1;
        for (int k = 0; k < kKits; k++)
            for (int part = 0; part < 2; part++) {
                if (part == 0 && !ColouredShirt(k))
                    continue;
                const int *c = part == 0 ? kShirts[k] : kSkins[k];
                const float d = Distance(share, Share(c[0], c[1], c[2]));
                if (d < best) {
                    best = d;
                    kind = part;
                    kit = k;
                }
            }
        if (best > 0.08f)
            continue;
        if (kind == 0) {
            seen.m_Shirt[kit]++;
        } else {
            seen.m_Skin[kit]++;
            seen.m_SkinSum.r += share.r;
            seen.m_SkinSum.g += share.g;
            seen.m_SkinSum.b += share.b;
        }
    }
    return seen;
}

// One player's figure in the frame as it stands: the frame drawn again, then
// drawn with the figure carried 500 m away; the pixels that change are its.
SKitSeen FigureKit(CDrivenGame &game, CPlayer *player, const std::string &save)
{
    game.RedrawFrame();
    const SDrivenFrame with = game.LastFrame();
    if (!save.empty())
        with.Save(TestOutputPath(save.c_str()));
    RwFrame *frame = player->GetFrame();
    const RwV3d away = {500.0f, 0.0f, 500.0f};
    RwFrameTranslate(frame, &away, rwCOMBINEPOSTCONCAT);
    game.RedrawFrame();
    const SDrivenFrame without = game.LastFrame();
    player->SetPositionV(player->GetPosition());
    return KitSeen(with, without);
}

// A figure too far in the broadcast view to tell its skin, looked at closer:
// carried across the net to the same place on the near half, where the near
// players stand in that view (still facing the camera, so its face and the
// front of its arms show), every other player carried away meanwhile; then
// looked at as FigureKit does. Everyone is put back where they stood.
SKitSeen CloserKit(CDrivenGame &game, CPlayer *player, const std::vector<CPlayer *> &players, const std::string &save)
{
    const RwV3d away = {500.0f, 0.0f, 500.0f};
    for (CPlayer *other : players)
        if (other != nullptr && other != player)
            RwFrameTranslate(other->GetFrame(), &away, rwCOMBINEPOSTCONCAT);
    const RwV3d across = {0.0f, 0.0f, -2.0f * player->GetPosition()->z};
    RwFrameTranslate(player->GetFrame(), &across, rwCOMBINEPOSTCONCAT);
    const SKitSeen seen = FigureKit(game, player, save);
    for (CPlayer *other : players)
        if (other != nullptr)
            other->SetPositionV(other->GetPosition());
    return seen;
}

struct SKitCheck {
    std::string m_View;  // "broadcast", "closer look" or "close-up"
    std::string m_Name;  // the player's
    int m_Kit = -1;      // the kit the roster gives the player
    SKitSeen m_Seen;
};

// The player of a slot and the kit its roster record gives it.
int KitOfSlot(int slot) { return ((App().GetPlayerModel(slot) % kKits) + kKits) % kKits; }

// ------------------------------------------------------------ the ending

// What one match's end showed, frame by frame.
struct SEnding {
    int m_OverFrame = -1;    // the first frame the match was decided
    int m_EndFrame = -1;     // the first frame after it without that court (menus or the next round)
    int m_SceneFrames = 0;   // frames of the winner's scene (the scene at the match end)
    int m_CalloutFrames = 0; // frames the final call-out was on screen
    int m_GamesFrames = 0;   // frames the panel stood open on the games of the match
    int m_MostFade = 0;      // the fade's highest level before the court was left
    std::string m_Page;      // the page shown when the court was left
    // The winner's scene's own length in its seconds (see SceneLength); -1
    // before it ran.
    float m_SceneLength = -1.0f;
    float m_FadeAt = -1.0f;  // the scene's seconds when the fade started
};

// The winner's scene just begun: its length in its seconds, as the dice
// chose it and as its director tells it (its time, its camera's count to
// the fade, the end of a player's sequence that ends the scene).
float SceneLength() { return App().Present().Cinematic().GetSceneLength(); }

// "Game, set and match", or in the arcade the winner's name and, when the
// person lost, "Game over".
bool FinalCallout(int code) { return code == hudGAMESETMATCH || code == hudWINNER || code == hudGAMEOVER; }

// What a match finds on its first frame on court: each match must find it as
// the first of the start did, whatever the last one left.
struct SCourtStart {
    int m_Callouts = 0;       // call-out slots in use
    bool m_PanelUp = false;   // the score panel standing above its rise from below the screen
    int m_PanelView = 0;
    bool m_FadingOut = false; // the match end's fade
    bool m_ExitRequested = false;
    bool m_Split = false;     // a close-up or a winner's scene running
    bool m_Replaying = false;
    bool m_Held = false;      // the match held (a replay's)
    int m_MatchOver = 0;
    int m_EndScene = 0;       // the end-of-match scene
    int m_Points = 0;         // both teams' points and games
    int m_PadsEnabled = 0;
    std::string m_Camera;     // the broadcast view's camera
    std::string Describe() const
    {
        char text[256];
        snprintf(text, sizeof text,
                 "call-outs %d, panel up %d view %d, fading out %d, exit %d, split %d, replay %d, held %d, "
                 "over %d, end scene %d, points and games %d, pads enabled %d, camera %s",
                 m_Callouts, m_PanelUp, m_PanelView, m_FadingOut, m_ExitRequested, m_Split, m_Replaying, m_Held,
                 m_MatchOver, m_EndScene, m_Points, m_PadsEnabled, m_Camera.c_str());
        return text;
    }
    bool operator==(const SCourtStart &) const = default;
};

SCourtStart LookAtCourtStart()
{
    SCourtStart start;
    CHud &hud = App().Present().Hud();
    for (int slot = 0; slot < hudCALLOUTSLOTS; slot++)
        start.m_Callouts += hud.GetCallout(slot).m_Active ? 1 : 0;
    start.m_PanelUp = hud.GetPanel().m_Top < hudPANELHIDDEN - 60;
    start.m_PanelView = hud.GetPanel().m_View;
    start.m_FadingOut = App().IsFadingOut();
    start.m_ExitRequested = App().IsExitRequested();
    start.m_Split = App().IsSplitScreen();
    start.m_Replaying = App().IsReplaying();
    start.m_Held = App().IsMatchHeld();
    start.m_MatchOver = App().GetMatchOverState();
    start.m_EndScene = gc_GameState.GetEndOfMatchScene();
    const CMatchScore &score = gc_GameState.GetScore();
    for (int team = 0; team < 2; team++)
        start.m_Points += score.GetPointsValue(team) + score.GetGamesInSet(team, 0) + score.GetSetsWon(team);
    for (int pad = 0; pad < App().GetPadCount(); pad++)
        start.m_PadsEnabled += App().GetPad(pad) != nullptr && App().GetPad(pad)->IsEnabled() ? 1 : 0;
    const int view = gc_Camera.GetCurrentView();
    gc_Camera.SetCurrentView(0);
    const CCameraDef *camera = gc_Camera.GetCurrentCameraDef();
    start.m_Camera = camera != nullptr && camera->GetName() != nullptr ? camera->GetName() : "(none)";
    gc_Camera.SetCurrentView(view);
    return start;
}

// ------------------------------------------------------------ the court screen

struct SCourtScreen {
    std::string m_When;
    std::string m_Row;      // the highlighted row's text
    std::string m_Picked;   // the roster name of the player at the selection (whom Enter takes)
    std::string m_Facts;    // STATNAME
    std::string m_Picture;  // PLAYERPICY's image
    std::string m_Wanted;   // the picture of the selected player
    bool m_RowShown = false; // the highlighted row lies in the list's window
};

CMenuComponent *Object(const char *name)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject(name) : nullptr;
}

SCourtScreen LookAtCourtScreen(const std::string &when)
{
    SCourtScreen seen;
    seen.m_When = when;
    auto *list = dynamic_cast<CMenuList *>(Object("PLAYERSUBMENU"));
    CMenuComponent *facts = Object("STATNAME");
    CMenuComponent *picture = Object("PLAYERPICY");
    if (list == nullptr || facts == nullptr || picture == nullptr)
        return seen;
    const int selection = list->GetSelection();
    if (selection >= 0 && selection < list->GetCount() && list->GetItem(selection).m_Text != nullptr)
        seen.m_Row = list->GetItem(selection).m_Text;
    const int rows = std::max(1, (int)list->GetHeight() / std::max(1, list->GetRowHeight()));
    seen.m_RowShown = list->GetCursorRow() >= 0 && list->GetCursorRow() < rows;
    const CPlayerInfo *info = App().GetPlayerInfo(selection);
    seen.m_Picked = info != nullptr ? info->m_Name : "(none)";
    seen.m_Facts = facts->GetText() != nullptr ? facts->GetText() : "";
    seen.m_Picture = picture->GetImageName() != nullptr ? picture->GetImageName() : "";
    seen.m_Wanted = "player" + std::to_string(GameScreenPictureNumber(selection));
    return seen;
}

void ExpectCourtScreenAgrees(const SCourtScreen &seen)
{
    SCOPED_TRACE("court screen " + seen.m_When + ": row \"" + seen.m_Row + "\", facts \"" + seen.m_Facts +
                 "\", picture " + seen.m_Picture);
    EXPECT_TRUE(seen.m_RowShown) << "the highlighted row is scrolled out of the list";
    EXPECT_NE(seen.m_Row.find(seen.m_Picked), std::string::npos) << "the row does not name " << seen.m_Picked;
    EXPECT_EQ(seen.m_Facts, seen.m_Picked) << "the facts are another player's than Enter takes";
    EXPECT_TRUE(SameName(seen.m_Picture, seen.m_Wanted)) << "the picture is another player's than Enter takes";
}

// ------------------------------------------------------------ the walk

// The title to the main menu, and on the Options page a match of one set of
// one game at the easiest difficulty, then back to the main menu.
std::vector<SDrivenStep> ShortMatches()
{
    std::vector<SDrivenStep> steps = TitleToMatchRules(1, 1);
    Down(steps, 1, "OPTIONSMENU", "LEVEL");
    SetValue(steps, "DIFFICULTYLEVEL", 1, 3);
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU")});
    return steps;
}

class CSession {
public:
    explicit CSession(CDrivenGame &game) : m_Game(game), m_Person(game, 0, SPersonKeys::Player1())
    {
        m_Person.SetPlaysRallies(false);
    }

    // Called before each of the program's frames: the person's look and
    // hands, and the test's looks at the match.
    void Frame()
    {
        const bool court = DrivenCourtOnScreen() && Match() != nullptr;
        if (court)
            m_Person.Frame();
        if (m_Match < 0 || m_Match >= (int)m_Endings.size())
            return;
        SEnding &ending = m_Endings[m_Match];
        const int frame = m_Game.Frames();
        const bool split = court && App().IsSplitScreen();
        if (ending.m_EndFrame >= 0)
            return;
        const bool over = court && App().GetMatchOverState() != 0;
        if (ending.m_OverFrame < 0) {
            if (over)
                ending.m_OverFrame = frame;
            else if (court && !split && !App().IsReplaying() && gc_GameState.IsPointInPlay() && ++m_InPlay == 90)
                LookAtKits("broadcast");
            return;
        }
        if (!over) {
            ending.m_EndFrame = frame;
            ending.m_Page = DrivenPage();
            return;
        }
        CHud &hud = App().Present().Hud();
        for (int slot = 0; slot < hudCALLOUTSLOTS; slot++) {
            const CHudCallout &callout = hud.GetCallout(slot);
            if (callout.m_Active && FinalCallout(callout.m_Code) && callout.m_ShownTime > 0.0f) {
                ending.m_CalloutFrames++;
                break;
            }
        }
        const CHudPanel &panel = hud.GetPanel();
        if (panel.m_View == 2 && panel.m_Top == hudPANELSHOWN && panel.m_DoorHalfWidth == hudDOORSOPEN)
            ending.m_GamesFrames++;
        ending.m_MostFade = std::max(ending.m_MostFade, App().GetFadeLevel());
        if (split && ending.m_SceneLength < 0.0f)
            ending.m_SceneLength = SceneLength();
        if (App().IsFadingOut() && ending.m_FadeAt < 0.0f)
            ending.m_FadeAt = App().Present().Cinematic().GetElapsed();
        if (split && ++ending.m_SceneFrames == 120)
            LookAtKits("close-up");
    }

    // The next match begins to be watched, on its first frame on court.
    void NextMatch()
    {
        m_Match++;
        m_Endings.emplace_back();
        m_Starts.push_back(LookAtCourtStart());
        m_InPlay = 0;
    }
    const std::vector<SCourtStart> &Starts() const { return m_Starts; }

    const std::vector<SEnding> &Endings() const { return m_Endings; }
    const std::vector<std::vector<SKitCheck>> &Kits() const { return m_Kits; }
    std::vector<SCourtScreen> &CourtScreens() { return m_CourtScreens; }
    const CScriptedPerson &Person() const { return m_Person; }

private:
    // Every player in view: in the broadcast view all of them (and each too
    // far to tell its skin in a closer look), in the close-up the player the
    // camera follows.
    void LookAtKits(const std::string &view)
    {
        m_Kits.resize(m_Match + 1);
        const int players = gc_GameState.IsSingles() ? 2 : 4;
        std::vector<CPlayer *> all;
        for (int slot = 0; slot < players; slot++)
            all.push_back(Match()->GetPlayer(slot));
        for (int slot = 0; slot < players; slot++) {
            if (view == "close-up" && slot != App().GetViewPlayer(0))
                continue;
            CPlayer *player = Match()->GetPlayer(slot);
            SKitCheck check;
            check.m_View = view;
            check.m_Kit = KitOfSlot(slot);
            // A slot without its player is looked at as no pixels.
            check.m_Name = player == nullptr            ? "(no player in slot " + std::to_string(slot) + ")"
                           : player->GetInfo() != nullptr ? player->GetInfo()->m_Name
                                                          : "(none)";
            const std::string save =
                slot == 0 || view == "close-up" ? "session-" + std::to_string(m_Match + 1) + "-" + view + ".png" : "";
            if (player != nullptr)
                check.m_Seen = FigureKit(m_Game, player, save);
            m_Kits[m_Match].push_back(check);
            if (view == "broadcast" && player != nullptr && check.m_Seen.m_Pixels < kFarFigure) {
                check.m_View = "closer look";
                check.m_Seen = CloserKit(m_Game, player, all,
                                         "session-" + std::to_string(m_Match + 1) + "-closer-" + std::to_string(slot) + ".png");
                m_Kits[m_Match].push_back(check);
            }
        }
    }

    CDrivenGame &m_Game;
    CScriptedPerson m_Person;
    int m_Match = -1;
    int m_InPlay = 0;
    std::vector<SEnding> m_Endings;
    std::vector<SCourtStart> m_Starts;
    std::vector<std::vector<SKitCheck>> m_Kits;
    std::vector<SCourtScreen> m_CourtScreens;
};

// The court starts with the last choice; the match is played until its
// court is left (or, in the arcade, the next round's court has started).
void Play(std::vector<SDrivenStep> &steps, CSession &session, const std::string &name)
{
    steps.push_back({name + " court", DIK_RETURN, [] { return DrivenCourtOnScreen() && Match() != nullptr; },
                     [] {}, 1500});
    steps.back().m_Check = [&session] { session.NextMatch(); };
    steps.push_back({name + " played", 0,
                     [&session] {
                         const SEnding &ending = session.Endings().back();
                         return ending.m_EndFrame >= 0;
                     },
                     [] {}, 20000});
}

// The court screen looked at once the page has settled.
SDrivenStep LookAtCourtScreenStep(CSession &session, const std::string &when)
{
    auto waited = std::make_shared<int>(0);
    return {"court screen " + when, 0, [waited] { return OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")() && ++*waited > 10; },
            [&session, when] { session.CourtScreens().push_back(LookAtCourtScreen(when)); }};
}

TEST(SessionEndToEnd, EveryMatchOfAStartEndsAndLooksAsTheFirst)
{
    CDrivenGame game;
    game.SetPixelsEvery(30);  // the court is rasterised every half second and at each look
    CSession session(game);
    game.SetEachFrame([&session] { session.Frame(); });

    std::vector<SDrivenStep> steps = ShortMatches();
    // The arcade's first round, lost (a won round goes on to the next). The
    // person takes the roster's 18th player, scrolled to down the list.
    MainMenuMove(steps, "OPTIONS", "ARCADE");  // the menu comes back on the button last chosen
    steps.insert(steps.end(), {{"arcade", DIK_RETURN, OnPage("ARCADEMENU", "ARCADESINGLES")},
                               {"arcade players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")}});
    steps.push_back(LookAtCourtScreenStep(session, "entered first"));
    for (int n = 1; n < 18; n++)
        steps.push_back({"down the list", DIK_DOWN, [n] { return DrivenInt("STATPLAYER") == 51 + n; }});
    steps.push_back(LookAtCourtScreenStep(session, "scrolled"));
    Play(steps, session, "arcade");

    // A doubles exhibition, its four players the next free ones in the list.
    steps.insert(steps.end(), {{"back at the main menu", 0, OnPage("MAINMENU"), [] {}, 600}});
    MainMenuMove(steps, "ARCADE", "EXHIBITION");
    steps.insert(steps.end(), {{"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
                               {"set-up", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
                               {"doubles 1", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 1; }},
                               {"doubles 2", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 2; }},
                               {"play", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
                               {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")}});
    steps.push_back(LookAtCourtScreenStep(session, "after the first match"));
    for (int n = 0; n < 3; n++) {
        steps.push_back({"doubles choice " + std::to_string(n), DIK_RETURN, [n] { return DrivenInt("COURTCHOICES") == n + 1; }});
        steps.push_back({"doubles next " + std::to_string(n), DIK_DOWN, Always()});
    }
    Play(steps, session, "doubles");

    // An exhibition against the next player in the list.
    steps.insert(steps.end(), {{"main menu again", 0, OnPage("MAINMENU"), [] {}, 600}});
    MainMenuMove(steps, "EXHIBITION", "EXHIBITION");
    steps.insert(steps.end(), {{"exhibition again", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
                               {"set-up again", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
                               {"singles 1", DIK_LEFT, [] { return DrivenInt("MATCHSETUP") == 1; }},
                               {"singles 0", DIK_LEFT, [] { return DrivenInt("MATCHSETUP") == 0; }},
                               {"play again", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
                               {"players again", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")}});
    steps.push_back(LookAtCourtScreenStep(session, "after the second match"));
    steps.push_back({"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") >= 100; }});
    steps.push_back({"opponent", DIK_DOWN, Always()});
    Play(steps, session, "exhibition");

    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    if (!failed.empty())
        game.LastFrame().Save(TestOutputPath("session-last-frame.png"));
    fprintf(stderr, "person: %s (%d frames)\n", session.Person().Figures().Describe().c_str(), game.Frames());

    // Each match's end, alike: the final call-out shown; the winner's scene
    // (the players' end-of-match sequences under the winner's camera) for
    // its own length, the fade starting as it ends; the games of the match
    // on the panel all the while and through the fade's delay after the
    // scene; the fade complete before the court is left. A scene cut short,
    // or no scene, starts the fade early or never.
    const char *const names[] = {"arcade", "doubles", "exhibition"};
    ASSERT_EQ(session.Endings().size(), 3u);
    for (size_t m = 0; m < session.Endings().size(); m++) {
        const SEnding &ending = session.Endings()[m];
        const std::string seen = std::string("the ") + names[m] + " match: decided at frame " +
                                 std::to_string(ending.m_OverFrame) + ", left at " + std::to_string(ending.m_EndFrame) +
                                 " for \"" + ending.m_Page + "\", winner's scene " + std::to_string(ending.m_SceneFrames) +
                                 " frames, call-out " + std::to_string(ending.m_CalloutFrames) + ", games panel " +
                                 std::to_string(ending.m_GamesFrames) + ", fade " + std::to_string(ending.m_MostFade) +
                                 " started at " + std::to_string(ending.m_FadeAt) + " s of the scene's " +
                                 std::to_string(ending.m_SceneLength) + " s";
        fprintf(stderr, "%s\n", seen.c_str());
        SCOPED_TRACE(seen);
        ASSERT_GE(ending.m_OverFrame, 0) << "the match was never decided";
        EXPECT_GE(ending.m_CalloutFrames, 120) << "the final call-out was not shown";
        ASSERT_GT(ending.m_SceneLength, 0.0f) << "no winner's scene";
        // Within one update of the scene's seconds either way.
        EXPECT_GE(ending.m_FadeAt, ending.m_SceneLength - 2.0f / 60) << "the winner's scene was cut short";
        EXPECT_LE(ending.m_FadeAt, ending.m_SceneLength + 2.0f / 60) << "the winner's scene outlasted its length";
        EXPECT_GE(ending.m_SceneFrames, (int)(ending.m_FadeAt * 60) - 2) << "the scene's seconds ran faster than its frames";
        EXPECT_GE(ending.m_GamesFrames, ending.m_EndFrame - ending.m_OverFrame - 60)
            << "the games of the match were not shown to the end";
        EXPECT_EQ(ending.m_MostFade, 255) << "the court was left before the fade was complete";
        EXPECT_TRUE(SameName(ending.m_Page, "MAINMENU")) << "the menus did not come back";
    }

    // Each match starts as the first did: nothing of the last one's end is
    // still running or shown.
    ASSERT_EQ(session.Starts().size(), 3u);
    for (size_t m = 1; m < session.Starts().size(); m++)
        EXPECT_EQ(session.Starts()[m], session.Starts()[0])
            << "the " << names[m] << " match started with " << session.Starts()[m].Describe()
            << "\nthe first started with " << session.Starts()[0].Describe();

    // The court screen agrees with itself on entering and on coming back.
    ASSERT_EQ(session.CourtScreens().size(), 4u);
    for (const SCourtScreen &seen : session.CourtScreens())
        ExpectCourtScreenAgrees(seen);

    // Every player in their own kit and skin, in every match: each player
    // in the broadcast view (a far one's skin in a closer look), the winner
    // in the close-up.
    ASSERT_EQ(session.Kits().size(), 3u);
    for (size_t m = 0; m < session.Kits().size(); m++) {
        int closeUps = 0, broadcast = 0;
        std::vector<std::string> skinJudged, seenPlayers;
        for (const SKitCheck &check : session.Kits()[m]) {
            if (std::find(seenPlayers.begin(), seenPlayers.end(), check.m_Name) == seenPlayers.end())
                seenPlayers.push_back(check.m_Name);
            closeUps += check.m_View == "close-up" ? 1 : 0;
            broadcast += check.m_View == "broadcast" ? 1 : 0;
            SCOPED_TRACE(std::string("the ") + names[m] + " match, " + check.m_View + ", " + check.m_Name + " (kit " +
                         std::to_string(check.m_Kit + 1) + "): " + check.m_Seen.Describe());
            const SKitSeen &seen = check.m_Seen;
            EXPECT_GE(seen.m_Pixels, 40) << "the player is hardly in view";
            int otherShirts = 0;
            for (int k = 0; k < kKits; k++)
                otherShirts += k != check.m_Kit ? seen.m_Shirt[k] : 0;
            if (ColouredShirt(check.m_Kit)) {
                EXPECT_GE(seen.m_Shirt[check.m_Kit], 8) << "the player's own shirt is not seen";
                EXPECT_EQ(seen.BestShirt(), check.m_Kit) << "the player wears another kit's shirt";
            } else {
                EXPECT_LE(otherShirts * 10, seen.m_Pixels) << "the player wears a coloured shirt, not their white one";
            }
            // Light skins and dark ones lie about 0.2 apart in hue, the
            // neighbours within a kind under 0.06. A figure at the far end
            // of the broadcast view is some 70 pixels, a fifth of them its
            // shirt and a handful its arms, legs and neck, too few to tell a
            // skin from its neighbours: its shirt is judged there, its skin
            // in the closer look.
            if (check.m_View == "broadcast" && seen.m_Pixels < kFarFigure)
                continue;
            skinJudged.push_back(check.m_Name);
            const int *own = kSkins[check.m_Kit];
            if (seen.SkinPixels() < 8) {
                ADD_FAILURE() << "the player's skin is not seen";
                continue;
            }
            EXPECT_LE(Distance(seen.SkinHue(), Share(own[0], own[1], own[2])), 0.07f)
                << "the player has another player's skin";
        }
        EXPECT_EQ(closeUps, 1) << "the winner's scene's close-up was not looked at in the " << names[m] << " match";
        for (const std::string &name : seenPlayers)
            EXPECT_NE(std::find(skinJudged.begin(), skinJudged.end(), name), skinJudged.end())
                << name << "'s skin was never judged in the " << names[m] << " match";
        EXPECT_EQ(broadcast, m == 1 ? 4 : 2) << "not every player was looked at in the broadcast view in the "
                                             << names[m] << " match";
    }
}

} // namespace
