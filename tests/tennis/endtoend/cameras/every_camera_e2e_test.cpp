// Every camera a match cuts to, in singles and in doubles, on every court the
// menus offer, each loaded as a person loads it (chosen on the exhibition
// page, played, then left from the pause page): the cameras of the arena's
// camera file switched to by name and run as the game runs them (spline
// cameras looked at along their path), the corner camera of the replays at
// each of its four corners (for a ball in that quarter and one run on to the
// corner's ball boy) and the
// cameras the cut scenes place round the players, where the court start
// stood them and where a point may leave them. Each must stand with no
// wall, stand or board between it and the court's centre, and the frames
// drawn from the file's cameras and the replay corners must show a fair part
// of the court. The default camera must show the crowd of the end stand it
// looks at. On the first court of each run no official's body (the umpire's
// high chair with him, ball boys among them) may fill the middle of any of
// these pictures, nor fill a picture, nor hide the player it shows, nor be
// drawn without his head, nor be left undrawn inside a picture or cut by its
// near plane; and there the first frame of a cut scene drawn
// through views not yet shown (the split halves, the inset) must be the same
// frame as drawn again.
#include "CameraFrames.h"

#include "Ball.h"
#include "Camera.h"
#include "CameraDef.h"
#include "Cinematic.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "Player.h"
#include "MenuScriptHandler.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppPresent.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <strings.h>

using namespace camera_frames;

namespace {

CTennisApp &App() { return *GetTennisApp(); }

// The court's surface in a frame of 640 x 448: a twenty-fifth of it at the
// least (a close shot of a player shows the court round the feet, a
// broadcast camera taken to a corner by a ball gone out sees it aslant).
constexpr int kCourtPixels = 640 * 448 / 25;
// The crowd of the end stand a broadcast camera looks at.
constexpr int kEndStandPixels = 640 * 448 / 200;
// A frame drawn again from the same state: a two-hundredth of it may change
// (the bounce dust each drawing advances, the lens flare's flicker).
constexpr int kRedrawnPixels = 640 * 448 / 200;

// The failures found, one line each.
struct SFindings {
    std::ostringstream m_Lines;
    int m_Count = 0;
    int m_Saved = 0;
    std::string m_Prefix;  // the run's, in the pictures' names
    // The officials looked for too: the cameras and the officials' places
    // are the same on every court, so one court a run is enough.
    bool m_Officials = false;
    void Add(const std::string &line, const SDrivenFrame *frame)
    {
        m_Lines << "  " << line << "\n";
        if (frame != nullptr && m_Saved < 12)
            frame->Save(PicturePath("every-camera-" + m_Prefix + "-" + std::to_string(m_Saved++) + ".png"));
        m_Count++;
    }
};

RwV3d ViewPosition(int view) { return RwFrameGetLTM(gc_Camera.GetViewFrame(view))->pos; }

std::string Where(const RwV3d &p)
{
    std::ostringstream s;
    s.precision(3);
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}

// No official's body in the middle of the view's picture, none filling it,
// none hiding its player (the limits are CameraFrames.h's): where the
// officials' boxes are worth it, the frame drawn (the cut scene's views
// through the split screen) and their pixels counted.
void LookForOfficials(int view, const std::string &what, SFindings &findings, CDrivenGame &game)
{
    const SOfficialSeen official = OfficialInTheMiddle(view);
    if (!official.m_Headless.empty())
        findings.Add(what + " at " + Where(ViewPosition(view)) + ": " + official.m_Headless +
                         " is drawn without his head",
                     nullptr);
    const bool inView = official.m_InViewShare >= kInViewShare || !official.m_NearPlaneCut.empty();
    if (!WorthDrawing(official) && !inView)
        return;
    if (view != 0)
        App().SetSplitScreenActive(true);
    const SDrivenFrame shown = Drawn(game);
    const SOfficialPixels pixels = WorthDrawing(official) ? OfficialPixels(game, shown, view) : SOfficialPixels{};
    std::string fault = OfficialPixelsFault(official, pixels);
    const SInViewPixels drawn = InViewPixels(game, view, official);
    const std::string undrawn = OfficialUndrawnFault(official, drawn);
    fault += (fault.empty() || undrawn.empty() ? "" : "; ") + undrawn;
    if (view != 0)
        App().SetSplitScreenActive(false);
    if (getenv("E2E_CAMERAS") != nullptr)
        fprintf(stderr,
                "%s view %d: officials %d of %d pixels, %d of the middle's %d, player %d hidden %d, %s in view "
                "%.3f drawn %d%s\n",
                what.c_str(), view, pixels.m_Whole, pixels.m_View, pixels.m_Middle, pixels.m_MiddleArea,
                pixels.m_Player, pixels.m_PlayerHidden, official.m_InView.c_str(), official.m_InViewShare,
                drawn.m_Official, fault.empty() ? "" : " FAULT");
    if (!fault.empty())
        findings.Add(what + " at " + Where(ViewPosition(view)) + ": " + fault, &shown);
}

// View 0 as it stands: nothing between it and the court, the court in the
// frame drawn, and (when asked) no official in the middle of it.
void LookAtView0(CDrivenGame &game, const std::string &what, SFindings &findings)
{
    const RwV3d at = ViewPosition(0);
    if (WorldBetween(at))
        findings.Add(what + " at " + Where(at) + ": the arena stands between it and the court", nullptr);
    const SDrivenFrame shown = Drawn(game);
    const int court = CourtPixels(game, shown);
    if (court < kCourtPixels)
        findings.Add(what + " at " + Where(at) + ": court " + std::to_string(court) + " pixels", &shown);
    if (findings.m_Officials)
        LookForOfficials(0, what, findings, game);
}

// Each camera of the file, switched to as the game does and run for up to
// four seconds; a camera on a path is looked at every second of it.
void LookThroughTheFilesCameras(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    gc_Camera.SetCurrentView(0);
    std::vector<std::string> names;
    for (CCameraDef *def = gc_Camera.GetFirstCameraDef(); def != nullptr; def = def->GetNext())
        if (def->GetName() != nullptr && SameName(def->GetName(), "Replay Cam") == false)
            names.push_back(def->GetName());
    for (const std::string &name : names) {
        gc_Camera.SetCurrentView(0);
        // The players these cameras follow are those the game gives them.
        App().SetViewPlayer(0, 0);
        // A camera that follows a player keeps the clip planes it works out
        // for him; each is given its own back once looked at. (The cut
        // scene's inset, aimed at a team, never follows a player: looked at
        // here through view 0, it would keep a near plane beyond the line
        // judge below it, and the cut scenes after would draw him cut away.)
        CCameraDef *named = gc_Camera.FindCameraDef(name.c_str());
        const float nearClip = named != nullptr ? named->GetNearClip() : 0.0f;
        const float farClip = named != nullptr ? named->GetFarClip() : 0.0f;
        gc_Camera.SetCamera(name.c_str(), false, 1, true);
        CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        // Splines run along; the game's own cameras glide to where they settle.
        const bool moves = def != nullptr && (def->GetType() == 1 || def->GetDestKind() == 1 ||
                                              (def->GetType() >= 20 && def->GetType() <= 24));
        for (int update = 0; update <= (moves ? 240 : 0); update++) {
            // A frame drawn leaves the menus' view current.
            gc_Camera.SetCurrentView(0);
            if (gc_Camera.GetCurrentCameraDef() != def)
                break;
            if (update % 60 == 0)
                LookAtView0(game, arena + " " + name + " after " + std::to_string(update) + " updates", findings);
            gc_Camera.Process(1.0f / 60.0f);
        }
        if (named != nullptr)
            named->SetClip(nearClip, farClip);
    }
}

// The default cameras follow the rally and the ball with it: each placed
// (as after a replay) for a ball gone out past each baseline and sideline,
// where the point leaves it, and looked at once it has settled.
void LookAfterTheBallGoneOut(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    CBall *ball = gc_GameState.GetBall();
    if (ball == nullptr)
        return;
    const RwV3d spots[] = {{0, 1, 19}, {0, 1, -19}, {9, 1, 19}, {-9, 1, -19}, {10, 1, 0}, {-10, 1, 0}};
    gc_Camera.SetCurrentView(0);
    std::vector<std::string> names;
    for (CCameraDef *def = gc_Camera.GetFirstCameraDef(); def != nullptr; def = def->GetNext())
        if (def->GetName() != nullptr && def->GetType() >= 20 && def->GetType() <= 23)
            names.push_back(def->GetName());
    for (const std::string &name : names)
        for (const RwV3d &spot : spots) {
            ball->SetPosition(gc_Court.GetCentreX() + spot.x, gc_Court.GetCentreY() + spot.y,
                              gc_Court.GetCentreZ() + spot.z);
            gc_Camera.SetCurrentView(0);
            gc_Camera.SetCamera(name.c_str(), false, 1, true);
            // Where the camera settles while the ball lies there.
            for (int update = 0; update < 240; update++)
                gc_Camera.Process(1.0f / 60.0f);
            LookAtView0(game, arena + " " + name + " with the ball at " + Where(spot), findings);
        }
}

// The replays' corner camera, placed as a replay places it for a ball in
// each quarter: in the quarter's court; and where officials are looked for,
// for a ball bouncing on past the baseline toward the corner's ball boy (a
// replay follows it until it nears the arena's edge, 3 m inside the court's
// length and width), the lens widened as the replay widens it after a bounce
// (a view window of 0.26 for a ball bouncing a metre up). That picture shows
// the run-off, not the court, and only its officials are looked at.
void LookFromTheReplayCorners(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    CCameraDef *def = gc_Camera.FindCameraDef("Replay Cam");
    if (def == nullptr) {
        findings.Add(arena + ": no replay camera", nullptr);
        return;
    }
    CBall *ball = gc_GameState.GetBall();
    struct SSpot {
        RwV3d m_At;
        float m_Fov;
    };
    const SSpot spots[] = {{{3.0f, 1.0f, 6.0f}, 0.2f}, {{7.5f, 0.1f, 17.5f}, 0.26f}};
    for (int look = 0; look < (findings.m_Officials ? 8 : 4); look++) {
        const int corner = look % 4;
        const RwV3d &spot = spots[look / 4].m_At;
        const float sx = corner & 1 ? 1.0f : -1.0f, sz = corner & 2 ? 1.0f : -1.0f;
        if (ball != nullptr)
            ball->SetPosition(gc_Court.GetCentreX() + sx * spot.x, gc_Court.GetCentreY() + spot.y,
                              gc_Court.GetCentreZ() + sz * spot.z);
        def->SetFOV(spots[look / 4].m_Fov, 0.0f, 1.0f, false);
        def->SetPosition(sx * gc_Court.GetCourtWidth() / 2, gc_Court.GetReplayCameraHeight(),
                         sz * gc_Court.GetCourtLength() / 2);
        def->SetFarClip(100.0f);
        def->SetNearClip(5.0f);
        gc_Camera.SetCurrentView(0);
        gc_Camera.SetCamera("Replay Cam", false, 1, true);
        const std::string what = arena + " replay corner " + std::to_string(corner) + " with the ball at " + Where(spot);
        if (look < 4) {
            LookAtView0(game, what, findings);
        } else {
            LookForOfficials(0, what, findings, game);
        }
    }
}

// A cut scene started as the director starts one, its dice (the game's own
// generator) seeded first: the views it films, and in chosen its flags and
// each view's camera ("view:camera").
std::vector<int> StartCutScene(CCinematic &cinematic, unsigned int seed, unsigned int flags, std::string *chosen)
{
    GameSrand(seed);
    cinematic.SetFlags(flags);
    cinematic.SetDuration(3.5f);
    cinematic.Start();
    cinematic.Update(1.0f / 60.0f);
    const unsigned int now = cinematic.GetFlags();
    std::vector<int> views;
    if (now & cinTWOVIEWS)
        views = {2, 3};
    else
        views = {0};
    if (now & cinPICTUREINPICTURE)
        views.push_back(4);
    *chosen = "flags " + std::to_string(now);
    for (int view : views) {
        gc_Camera.SetCurrentView(view);
        const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
        *chosen += " " + std::to_string(view) + ":" + (def != nullptr && def->GetName() != nullptr ? def->GetName() : "?");
    }
    gc_Camera.SetCurrentView(0);
    return views;
}

// The cut scene's frame as the program draws it, twice: the first drawing of
// views the run has not shown before must show what the second shows. (The
// inset's first frame, drawn with its camera's first clip planes, showed
// only the net and the players on black.) Both drawings see the same camera
// flashes in the stands.
void LookAtTheFirstFrame(CDrivenGame &game, const std::string &what, SFindings &findings)
{
    App().SetSplitScreenActive(true);
    const unsigned int flashes = (unsigned int)GameRand();
    GameSrand(flashes);
    const SDrivenFrame first = Drawn(game);
    GameSrand(flashes);
    const SDrivenFrame again = Drawn(game);
    App().SetSplitScreenActive(false);
    const int changed = Differing(first, again);
    if (changed > kRedrawnPixels)
        findings.Add(what + ": its first frame differs from the same frame drawn again in " +
                         std::to_string(changed) + " pixels",
                     &first);
}

// The cut scenes' cameras, placed by the director for many draws of its dice.
// The seed in a finding brings its scene back: each seed's scenes are
// started once more at the end and must choose the same cameras.
void LookFromTheCutScenes(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    CCinematic &cinematic = App().Present().Cinematic();
    const unsigned int kinds[] = {cinTWOVIEWS, cinMAINVIEW, cinMAINVIEW | cinFILMTEAM1, 0, cinFILMTEAM1};
    std::vector<std::string> chosen;
    std::set<int> shown;  // the views drawn so far in the run
    for (unsigned int seed = 1; seed <= 4; seed++)
        for (unsigned int flags : kinds) {
            chosen.emplace_back();
            const std::vector<int> views = StartCutScene(cinematic, seed, flags, &chosen.back());
            const bool unshown = std::any_of(views.begin(), views.end(), [&](int v) { return shown.count(v) == 0; });
            if (findings.m_Officials && unshown) {
                LookAtTheFirstFrame(game,
                                    arena + " cut scene (seed " + std::to_string(seed) + ", flags " +
                                        std::to_string(flags) + ") " + chosen.back(),
                                    findings);
                shown.insert(views.begin(), views.end());
            }
            for (int view : views) {
                gc_Camera.SetCurrentView(view);
                const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
                const RwV3d at = ViewPosition(view);
                const std::string what = arena + " cut scene (seed " + std::to_string(seed) + ", flags " +
                                         std::to_string(flags) + ") view " + std::to_string(view) + " camera " +
                                         (def != nullptr && def->GetName() != nullptr ? def->GetName() : "?");
                if (WorldBetween(at))
                    findings.Add(what + " at " + Where(at) + ": the arena stands between it and the court", nullptr);
                if (!findings.m_Officials)
                    continue;
                // From the cut until its lens has gone from its first width
                // to its last (the close cameras' take 250 updates), along
                // its path; a single view is drawn, for its pixels.
                for (int update = 0; update <= 250; update++) {
                    if (update % 50 == 0) {
                        const std::string when = what + " after " + std::to_string(update) + " updates";
                        LookForOfficials(view, when, findings, game);
                    }
                    gc_Camera.SetCurrentView(view);
                    gc_Camera.Process(1.0f / 60.0f);
                }
            }
            gc_Camera.SetCurrentView(0);
            cinematic.Finish();
        }
    size_t at = 0;
    for (unsigned int seed = 1; seed <= 4; seed++)
        for (unsigned int flags : kinds) {
            std::string again;
            StartCutScene(cinematic, seed, flags, &again);
            cinematic.Finish();
            if (again != chosen[at])
                findings.Add(arena + " cut scene (seed " + std::to_string(seed) + ", flags " + std::to_string(flags) +
                                 ") chose " + chosen[at] + ", then from the same seed " + again,
                             nullptr);
            at++;
        }
}

// Where a point may leave the players when a cut scene films them, each at
// his own end, the spot turned with the court half (a partner 3 m nearer
// the middle across): the baseline's middle and corners, half way up, and by
// the net (the director stands them 2 m off it) on either side, on the
// umpire's side at one end and on the other at the other, clear of the net's
// ball boys, who kneel turned with their half too. The close cameras run their paths round
// the players wherever they stand: a player by the net on the umpire's side
// is filmed past the chair and the umpire from the sweep's start behind the
// chair, and from high over him the close camera has the chair and the
// umpire in view beside their shadow; each must show them drawn whole.
struct SPlayerSpot {
    float m_X, m_Z;
};
const SPlayerSpot kPlayerSpots[] = {{0.0f, 12.0f}, {-4.0f, 12.0f}, {4.0f, 12.0f}, {-4.5f, 7.0f},
                                    {4.5f, 7.0f},  {-4.0f, 2.0f},  {4.0f, 2.0f}};

void LookFromTheCutScenesWherever(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    CCinematic &cinematic = App().Present().Cinematic();
    CTennisAppMatch *match = dynamic_cast<CTennisAppMatch *>(&App().Match());
    if (match == nullptr)
        return;
    std::vector<RwV3d> kept;
    for (int slot = 0; slot < 4; slot++)
        kept.push_back(match->GetPlayer(slot) != nullptr ? *match->GetPlayer(slot)->GetPosition() : RwV3d{});
    const unsigned int kinds[] = {cinTWOVIEWS, cinMAINVIEW, cinMAINVIEW | cinFILMTEAM1};
    for (const SPlayerSpot &spot : kPlayerSpots) {
        for (unsigned int flags : kinds) {
            for (unsigned int seed = 1; seed <= 2; seed++) {
                std::string chosen;
                GameSrand(seed);
                for (int team = 0; team < 2; team++)
                    for (int index = 0; index < 2; index++) {
                        CPlayer *player = dynamic_cast<CPlayer *>(gc_GameState.GetPlayer(team, index));
                        if (player == nullptr)
                            continue;
                        const float end = player->GetPosition()->z > 0.0f ? 1.0f : -1.0f;
                        const float x = index == 1 ? spot.m_X - std::copysign(3.0f, spot.m_X) : spot.m_X;
                        player->SetPosition(end * x, 0.0f, end * spot.m_Z);
                    }
                const std::vector<int> views = StartCutScene(cinematic, seed, flags, &chosen);
                for (int view : views) {
                    gc_Camera.SetCurrentView(view);
                    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
                    const std::string what = arena + " cut scene (players at " + std::to_string(spot.m_X) + ", " +
                                             std::to_string(spot.m_Z) + ", seed " + std::to_string(seed) +
                                             ", flags " + std::to_string(flags) + ") view " + std::to_string(view) +
                                             " camera " +
                                             (def != nullptr && def->GetName() != nullptr ? def->GetName() : "?");
                    for (int update = 0; update <= 250; update++) {
                        if (update % 25 == 0)
                            LookForOfficials(view, what + " after " + std::to_string(update) + " updates", findings,
                                             game);
                        gc_Camera.SetCurrentView(view);
                        gc_Camera.Process(1.0f / 60.0f);
                    }
                }
                gc_Camera.SetCurrentView(0);
                cinematic.Finish();
            }
        }
    }
    for (int slot = 0; slot < 4; slot++)
        if (match->GetPlayer(slot) != nullptr)
            match->GetPlayer(slot)->SetPositionV(&kept[slot]);
}

// The default camera, a broadcast camera at one end, settled: the crowd
// of the end stand it looks at (beyond the far baseline, in the middle of
// its picture) must be in its frame.
void LookAtTheEndStand(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    for (int update = 0; update < 120; update++)
        gc_Camera.Process(1.0f / 60.0f);
    const int pixels = EndStandPixels(game);
    if (pixels < kEndStandPixels)
        findings.Add(arena + " " + ViewCamera() + ": the end stand's crowd " + std::to_string(pixels) + " pixels",
                     nullptr);
}

// The arena just loaded looked at through every camera.
void LookAtTheArena(CDrivenGame &game, const std::string &arena, SFindings &findings)
{
    gc_Camera.SetCurrentView(0);
    gc_Camera.SelectDefaultCamera();
    gc_GameState.SkipToGame();
    LookAtTheEndStand(game, arena, findings);
    LookThroughTheFilesCameras(game, arena, findings);
    LookAfterTheBallGoneOut(game, arena, findings);
    LookFromTheReplayCorners(game, arena, findings);
    LookFromTheCutScenes(game, arena, findings);
    if (findings.m_Officials)
        LookFromTheCutScenesWherever(game, arena, findings);
}

// The courts the menus offer (the court index's order), each loaded in
// singles or doubles by a run of the program that chose it on the
// exhibition page; a run looks at a few of them, one after the other.
struct SForm {
    const char *m_Name;
    bool m_Doubles;
    int m_FirstCourt;
    int m_Courts;
};
class EveryCameraEndToEnd : public testing::TestWithParam<SForm> {};

std::string MenuCourt(int index) { return DrivenString(("COURTNAMES[" + std::to_string(index) + "]").c_str()); }

TEST_P(EveryCameraEndToEnd, SeesTheCourtOnEveryArena)
{
    const SForm form = GetParam();
    const bool doubles = form.m_Doubles;
    CDrivenGame game;
    game.SetPixelsEvery(30);  // only the cameras' looks read pixels, and each draws its own frame
    SFindings findings;
    findings.m_Prefix = form.m_Name;
    std::vector<std::string> looked;
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    for (int court = form.m_FirstCourt; court < form.m_FirstCourt + form.m_Courts; court++) {
        const std::string at = " (court " + std::to_string(court) + ")";
        steps.push_back({"exhibition" + at, DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
        // The court choice stepped right to the court (it stays chosen from the last run through).
        steps.push_back({"court chosen" + at, 0, [court] { return DrivenInt("CHOSENCOURT") == court; }, [] {}, 300,
                         nullptr, DIK_RIGHT, 8});
        steps.push_back({"set-up focused" + at, DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
        steps.push_back({"set-up" + at, 0, [doubles] { return DrivenInt("MATCHSETUP") == (doubles ? 2 : 0); }, [] {},
                         300, nullptr, DIK_RIGHT, 8});
        steps.push_back({"play focused" + at, DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
        steps.push_back({"players" + at, DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
        for (int n = 0; n < (doubles ? 3 : 1); n++) {
            steps.push_back(
                {"choice " + std::to_string(n) + at, DIK_RETURN, [n] { return DrivenInt("SELECTION") == 100 + n; }});
            steps.push_back({"next " + std::to_string(n) + at, DIK_DOWN, [] { return true; }});
        }
        steps.push_back({"court" + at, DIK_RETURN,
                         [] { return DrivenCourtOnScreen() && !App().IsFadingIn() && App().GetFadeLevel() == 0; },
                         [&game, &findings, &looked, doubles, court] {
                             const std::string arena = MenuCourt(court);
                             ASSERT_FALSE(arena.empty());
                             EXPECT_EQ(DrivenString("COURTNAME"), arena);
                             EXPECT_EQ(gc_GameState.IsSingles(), !doubles);
                             // The arena's own folder was loaded, in the match's form.
                             const std::string folder =
                                 std::string("ARENAS\\") + arena + (doubles ? ".DBL\\" : "\\");
                             EXPECT_TRUE(SameName(gc_Court.GetArenaDirectory(), folder))
                                 << gc_Court.GetArenaDirectory() << " for " << folder;
                             findings.m_Officials = looked.empty();
                             LookAtTheArena(game, arena, findings);
                             looked.push_back(arena);
                         },
                         3000});
        steps.push_back({"paused" + at, DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH"), [] {}, 600});
        steps.push_back({"quit focused" + at, DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
        steps.push_back({"court left" + at, DIK_RETURN,
                         [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU", "EXHIBITION")(); }, [] {}, 600});
    }
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(looked.size(), (size_t)form.m_Courts);
    EXPECT_EQ(findings.m_Count, 0) << findings.m_Lines.str();
}

// Four runs a form, four courts each: the menus' sixteen courts in singles and in doubles.
INSTANTIATE_TEST_SUITE_P(Forms, EveryCameraEndToEnd,
                         testing::Values(SForm{"singles_courts_0_to_3", false, 0, 4},
                                         SForm{"singles_courts_4_to_7", false, 4, 4},
                                         SForm{"singles_courts_8_to_11", false, 8, 4},
                                         SForm{"singles_courts_12_to_15", false, 12, 4},
                                         SForm{"doubles_courts_0_to_3", true, 0, 4},
                                         SForm{"doubles_courts_4_to_7", true, 4, 4},
                                         SForm{"doubles_courts_8_to_11", true, 8, 4},
                                         SForm{"doubles_courts_12_to_15", true, 12, 4}),
                         [](const testing::TestParamInfo<SForm> &info) { return std::string(info.param.m_Name); });

} // namespace
