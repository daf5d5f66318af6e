// The demo game from its first frame: the program started with the built
// archives and walked through its menus by key presses, each step checked by
// the menus' state and, at fixed points, by the presented frame's pixels.
// The title and main menu frames are saved as the docs' pictures.
#include "DrivenGame.h"
#include "FileBytes.h"
#include "PageFit.h"
#include "TestOutput.h"

#include "Bindings.h"
#include "GameState.h"
#include "Camera.h"
#include "Court.h"
#include "CourtDrawHost.h"
#include "MenuHost.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "SoundManager.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "PakFile.h"
#include "Shell.h"
#include "WorldGroupTournament.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <strings.h>

// The model cache forgets its models without destroying them when the
// application ends (the program exits right after), so every model still
// cached then is left to the exit. Leaks while the game runs are found by
// counting the engine's blocks instead.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:CClumps::LoadDFF\n";
}

namespace {

// The demo scripts' colours: the title card, a button with and without the focus.
constexpr int kTitleCard[3] = {20, 110, 60};
constexpr int kLit[3] = {240, 200, 40};
constexpr int kUnlit[3] = {30, 60, 120};
// The score panel's bar and doors as the demo's "igscore" draws them over a court.
constexpr int kPanelBar[3] = {26, 56, 122};
constexpr int kPanelDoor[3] = {11, 24, 62};

// The keyboard's J (scan code 0x24): pad 0's first shot button in the default
// bindings, which serves and swings.
constexpr int kShotKey = 0x24;
// Space: pad 0's action button 1, which starts the next point.
constexpr int kSkipKey = DIK_SPACE;
// Frames of a match played before the person leaves it.
constexpr int kMatchFrames = 240;

// A point of a main-menu button's bar clear of its text (buttons 28 high, 30 apart from y 110).
int ButtonY(int index) { return 110 + 30 * index + 24; }
constexpr int kButtonX = 430;

// Where the test was started: pictures and artefacts go there, not into the
// game's folder (the program runs in a folder of its own).
const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

// The page history and the last frame, saved in the build's test folder.
std::string Failure(const CDrivenGame &game, const std::string &failed, const std::string &artefact)
{
    std::ostringstream out;
    out << failed << "\npages:";
    for (const std::string &page : game.Pages())
        out << " " << (page.empty() ? "(none)" : page);
    if (game.LastFrame().Save(artefact))
        out << "\nlast frame saved as " << artefact;
    return out.str();
}

// The menus keep names as the scripts declare them, in upper case unless quoted.
// Lines of the log that report something missing or failed, or an assertion. The patch
// archive is optional, no movie is packed, and the image reader and the
// archive's lookups ask for each picture's other formats and for the patch's
// copy before the file the archive holds, which the opened files below check.
std::string Complaints(const std::string &log)
{
    // "(null)": a name looked up and not found reached the log in place of a real text.
    static const char *const kComplaints[] = {"ERROR", "Couldn't", "NOT FOUND", "not found", "FAILED", "Failed",
                                              "UNKNOWN", "no model", "ASSERT", "(null)"};
    // The demo player tuning files keep a keyword of the other file on purpose
    // (their readers' tests need it); the script reader names its numbers.
    static const char *const kExpected[] = {"Couldn't open PATCH.PAK file", "VIDEO PLAYER: Failed to play movie",
                                            "*** FAILED TO OPEN FILE ", "FAILED TO FIND DIRECTORY ",
                                            "*** INF COMMAND 3 UNKNOWN ***", "*** INF COMMAND 1.5 UNKNOWN ***"};
    // A court's cameras need not hold the replay camera: the court makes it when the lookup fails.
    static const char *const kCourtExpected[] = {"Camera not found Replay Cam"};
    std::istringstream in(log);
    std::string line, found;
    while (std::getline(in, line)) {
        bool complaint = false;
        for (const char *word : kComplaints)
            complaint = complaint || line.find(word) != std::string::npos;
        for (const char *expected : kExpected)
            complaint = complaint && line.find(expected) == std::string::npos;
        for (const char *expected : kCourtExpected)
            complaint = complaint && line.find(expected) == std::string::npos;
        if (complaint)
            found += line + "\n";
    }
    return found;
}

// Every file the run asked the main archive for that the archive does not
// hold. (The builder's manifest test proves each file of the archive has
// exactly one owning row.)
std::string OpenedButMissing(const std::string &log, int *opened)
{
    CPakFile archive(PAK_MAIN);
    if (!archive.OpenArchive((std::string(OSTELIN_GAME_FOLDER) + "/DATAPC.PAK").c_str()))
        return "the built archive does not open";
    static const std::string kOpen = "*** PAK OPEN: ";
    std::istringstream in(log);
    std::string line, missing;
    std::set<std::string> names;
    while (std::getline(in, line))
        if (line.rfind(kOpen, 0) == 0)
            names.insert(line.substr(kOpen.size()));
    for (const std::string &name : names)
        if (archive.GetFileSize(name.c_str()) <= 0)
            missing += name + "\n";
    *opened = (int)names.size();
    return missing;
}

void ExpectColour(const SDrivenFrame &frame, int x, int y, const int (&rgb)[3], const char *what)
{
    ASSERT_GT(frame.m_Width, 0) << what << ": no frame read back";
    EXPECT_TRUE(frame.Near(x, y, rgb[0], rgb[1], rgb[2])) << what << " at " << x << "," << y;
}

TEST(OstelinEndToEnd, TitleToAnExhibitionCourtAndACupTieSavedAndLoaded)
{
    CDrivenGame game;
    const SDrivenFrame &frame = game.LastFrame();
    std::string court;
    bool courtSeen = false;
    int tie = -1;
    std::vector<unsigned char> saved(WORLD_GROUP_RECORD_SIZE);
    size_t courtFrom = 0;
    bool pointPlayed = false;
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"),
         [&] {
             ExpectColour(frame, 100, 240, kTitleCard, "title card, beside its picture");
             EXPECT_FALSE(frame.Near(320, 100, kTitleCard[0], kTitleCard[1], kTitleCard[2])) << "above the card";
             frame.Save(Here("frontend-title.png"));
         },
         120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION"),
         [&] {
             EXPECT_EQ(DrivenInt("LANGUAGE"), 0);
             EXPECT_EQ(DrivenInt("LANGUAGE_SELECT_DONE"), 1);
             ExpectColour(frame, kButtonX, ButtonY(0), kLit, "exhibition lit");
             ExpectColour(frame, kButtonX, ButtonY(1), kUnlit, "cup unlit");
         }},
        // The docs' picture once every button has come in.
        {"main menu at rest", 0, PageAtRest(game), [&] { frame.Save(Here("frontend-main-menu.png")); }},
        {"cup focused", DIK_DOWN, OnPage("MAINMENU", "CUP"),
         [&] {
             ExpectColour(frame, kButtonX, ButtonY(0), kUnlit, "exhibition unlit");
             ExpectColour(frame, kButtonX, ButtonY(1), kLit, "cup lit");
         }},
        {"exhibition focused", DIK_UP, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE"),
         [&] {
             EXPECT_EQ(DrivenInt("GAMEMODE"), 2);
             court = DrivenString("COURTNAME");
             EXPECT_FALSE(court.empty());
         }},
        {"next court", DIK_RIGHT, [&] { return DrivenString("COURTNAME") != court; },
         [&] { EXPECT_EQ(DrivenInt("CHOSENCOURT"), 1); }},
        {"court back", DIK_LEFT, [&] { return DrivenString("COURTNAME") == court; }},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        // The players: the person's on pad 0, then the computer's opponent.
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }, [&] { courtFrom = game.FrameTimes().size(); }},
        // The court starts; a few seconds of the match are played (the shot button pressed now and
        // then), then the person pauses and quits the match, back to the main menu. A match side
        // that leaves the court by itself comes back without the pause.
        {"opponent and court start", DIK_RETURN,
         [&] {
             const std::vector<SDrivenFrameTime> &frames = game.FrameTimes();
             int courtFrames = 0;
             for (size_t i = courtFrom; i < frames.size(); i++)
                 courtFrames += frames[i].m_Court ? 1 : 0;
             courtSeen = courtFrames > 0;
             pointPlayed = pointPlayed || gc_GameState.IsPointInPlay();
             if (courtFrames >= kMatchFrames && DrivenCourtOnScreen()) {
                 game.CaptureFrame();
                 // The score panel under the court: its bar and its left door (the demo panel's blues).
                 ExpectColour(frame, 120, 420, kPanelBar, "score panel bar");
                 ExpectColour(frame, 30, 410, kPanelDoor, "score panel door");
                 frame.Save(Here("frontend-match.png"));
                 return true;
             }
             return courtSeen && OnPage("MAINMENU", "EXHIBITION")();
         },
         [&] {
             EXPECT_EQ(DrivenInt("SELECTION"), 101);
             EXPECT_TRUE(pointPlayed) << "the action button started no point";
         },
         3000, nullptr, kSkipKey, 30},
        {"paused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "RESUMEMATCH")(); }, [] {}, 300,
         [] { return DrivenCourtOnScreen() ? DIK_ESCAPE : 0; }},
        {"quit focused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "QUITMATCH")(); }, [] {}, 300,
         [] { return DrivenCourtOnScreen() ? DIK_DOWN : 0; }},
        {"court left", 0, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU", "EXHIBITION")(); },
         [&] { EXPECT_TRUE(courtSeen); }, 600, [] { return DrivenCourtOnScreen() ? DIK_RETURN : 0; }},
        {"cup focused again", DIK_DOWN, OnPage("MAINMENU", "CUP")},
        {"cup country", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER"),
         [&] { EXPECT_EQ(DrivenInt("GAMEMODE"), 5); }},
        {"next country", DIK_RIGHT, [] { return DrivenInt("DCCOUNTRY") == 1; }},
        {"cup draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"),
         [&] {
             // Exactly the person's tie is marked, and its rubbers are still to play.
             const SWorldGroupTournament &cup = *GetWorldGroupTournament();
             EXPECT_EQ(cup.m_Country, 1);
             ASSERT_GE(cup.m_CurrentTie, 0);
             ASSERT_LT(cup.m_CurrentTie, WORLD_GROUP_TIES);
             tie = cup.m_CurrentTie;
             EXPECT_EQ(cup.m_Ties[tie].m_NextRubber, 0);
             // The first round's bars are 38 high, 44 apart from y 40; the draw's cells leave their lower edge.
             if (tie < 8) {
                 ExpectColour(frame, 80, 40 + 44 * tie + 37, kLit, "the person's tie lit");
                 ExpectColour(frame, 80, 40 + 44 * (tie == 0 ? 1 : 0) + 37, kUnlit, "another tie unlit");
             }
             frame.Save(Here("frontend-cup-draw.png"));
         }},
        // The home side chooses the surface first; an away tie goes straight to its rubbers.
        {"tie or surface", DIK_RETURN,
         [] { return OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty(); }},
        {"current tie", 0, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"), [&] { courtFrom = game.FrameTimes().size(); },
         300, [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }},
        // The first rubber: the court starts, the person quits it after a few seconds (or the match
        // side leaves by itself), and the result is recorded: the tie goes on with its next rubber.
        {"rubber started", DIK_RETURN,
         [&] {
             const std::vector<SDrivenFrameTime> &frames = game.FrameTimes();
             int courtFrames = 0;
             for (size_t i = courtFrom; i < frames.size(); i++)
                 courtFrames += frames[i].m_Court ? 1 : 0;
             return (courtFrames >= kMatchFrames && DrivenCourtOnScreen()) ||
                    (courtFrames > 0 && OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")());
         },
         [] { EXPECT_EQ(DrivenInt("GAMEMODE"), 5); }, 3000, nullptr, kShotKey, 30},
        {"rubber paused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "RESUMEMATCH")(); }, [] {},
         300, [] { return DrivenCourtOnScreen() ? DIK_ESCAPE : 0; }},
        {"rubber quit focused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "QUITMATCH")(); },
         [] {}, 300, [] { return DrivenCourtOnScreen() ? DIK_DOWN : 0; }},
        {"rubber recorded", 0,
         [&] {
             return !DrivenCourtOnScreen() && OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() &&
                    GetWorldGroupTournament()->m_Ties[tie].m_NextRubber == 1;
         },
         [&] {
             const SWorldGroupTie &played = GetWorldGroupTournament()->m_Ties[tie];
             EXPECT_EQ(played.m_Rubbers[0] + played.m_Rubbers[1], 1) << "one rubber won by one side";
         },
         600, [] { return DrivenCourtOnScreen() ? DIK_RETURN : 0; }},
        {"skip focused", DIK_DOWN, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "SKIPMATCH")},
        {"save focused", DIK_DOWN, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "SAVECUP"),
         [&] { WriteWorldGroupRecord(*GetWorldGroupTournament(), saved.data()); }},
        // The main menu comes back focused on the button it was left from.
        {"saved", DIK_RETURN, OnPage("MAINMENU", "CUP"), [] { EXPECT_EQ(DrivenInt("SAVERESULT"), 1); }},
        // A new cup for another country replaces the one in memory ...
        {"country again", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER")},
        {"another country", DIK_RIGHT, [] { return DrivenInt("DCCOUNTRY") == 2; }},
        {"new cup", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"),
         [&] { EXPECT_EQ(GetWorldGroupTournament()->m_Country, 2); }},
        {"main menu from the draw", DIK_ESCAPE, OnPage("MAINMENU", "CUP")},
        // ... and loading slot 1 brings back the saved one, at the same tie.
        {"load focused", DIK_DOWN, OnPage("MAINMENU", "LOADCUP")},
        {"loaded", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"),
         [&] {
             std::vector<unsigned char> now(WORLD_GROUP_RECORD_SIZE);
             WriteWorldGroupRecord(*GetWorldGroupTournament(), now.data());
             EXPECT_EQ(now, saved) << "the loaded cup differs from the saved one";
             EXPECT_EQ(GetWorldGroupTournament()->m_CurrentTie, tie);
             EXPECT_EQ(GetWorldGroupTournament()->m_Ties[tie].m_NextRubber, 1);
         }},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << Failure(game, failed, Here("e2e-last-frame.png"));
    const std::string log = game.Log();
    EXPECT_EQ(Complaints(log), "");
    int opened = 0;
    EXPECT_EQ(OpenedButMissing(log, &opened), "");
    EXPECT_GT(opened, 50) << "the run opened fewer files than the frontend reads";
    EXPECT_NE(log.find("Found texture miscpc - renaming it to misc.\n"), std::string::npos);
    EXPECT_NE(log.find("Opened voiceover pak: AVPC\\AUDIO_ENGLISH.PAK...\n"), std::string::npos);
    EXPECT_NE(log.find("\nvaldrix_pc_"), std::string::npos);
    EXPECT_TRUE(log.ends_with(".log - 0 issue(s), 0 dilemma(s)\n"));
    if (getenv("E2E_DUMP")) std::cout << log;
}

// The demo's exhibition match (one set of one game) played to its end: the
// person on pad 0 presses only the action button, which starts each point and
// skips what comes between points; the computer wins the game, the screen
// fades, the court is left by itself and the main menu comes back.
// The player list of the court screen (at 40, 120, 200 wide and 300 high,
// rows 18 high) holds more names than it shows: its down arrow blinks under
// it, on while the frame counter modulo 12 is above 4, in the list's colour.
struct SListArrows {
    int m_Frames = 0, m_Lit = 0, m_LitWhileHidden = 0, m_Shown = 0;
    bool Watch(CDrivenGame &game)
    {
        game.CaptureFrame();
        const SDrivenFrame &frame = game.LastFrame();
        if (frame.m_Width <= 0)
            return false;
        const RwUInt8 *p = frame.m_Rgb.data() + ((size_t)426 * frame.m_Width + 140) * 3;
        const bool lit = p[0] > 120 && p[1] > 110 && p[2] + 40 < p[0];
        const bool shown = gc_MenuScriptHandler.GetHost()->GetFrameCounter() % 12 > 4;
        m_Shown += shown ? 1 : 0;
        m_Lit += shown && lit ? 1 : 0;
        m_LitWhileHidden += !shown && lit ? 1 : 0;
        return ++m_Frames >= 24;
    }
};

// The court screen's menu camera stands where the court's splines and presets
// put it, not at the menu worlds' start (0, 0, 10).
void ExpectCourtScreenCamera()
{
    const RwV3d &at = RwFrameGetMatrix(gc_Camera.GetViewFrame(1))->pos;
    const float dz = at.z - 10.0f;
    EXPECT_GT(at.x * at.x + at.y * at.y + dz * dz, 25.0f)
        << "menu camera at (" << at.x << ", " << at.y << ", " << at.z << ")";
}

// The match's score as the arena's scoreboard shows it: points, the current
// set's games and the set.
std::string ScoreboardScore()
{
    const CMatchScore &score = gc_GameState.GetScore();
    const int set = score.GetCurrentSet();
    return std::to_string(score.GetPointsValue(0)) + "-" + std::to_string(score.GetPointsValue(1)) + ", games " +
           std::to_string(score.GetGamesInSet(0, set)) + "-" + std::to_string(score.GetGamesInSet(1, set)) +
           ", set " + std::to_string(set);
}

// The arena scoreboard's picture as a frame drawn now shows it: the
// scoreboard camera's raster, read back; empty when it cannot be read.
std::vector<RwUInt8> ScoreboardPixels()
{
    RwRaster *raster = gc_Camera.GetScoreboardRaster();
    RwUInt8 *bits = raster != nullptr ? RwRasterLock(raster, 0, rwRASTERLOCKREAD) : nullptr;
    if (bits == nullptr)
        return {};
    std::vector<RwUInt8> pixels(bits, bits + (size_t)RwRasterGetStride(raster) * RwRasterGetHeight(raster));
    RwRasterUnlock(raster);
    return pixels;
}

TEST(OstelinEndToEnd, AnExhibitionMatchPlayedToItsEndReturnsToTheMainMenu)
{
    CDrivenGame game;
    game.SetPixelsEvery(30);  // whole matches: the court is rasterised every half second and at each look
    const SDrivenFrame &frame = game.LastFrame();
    bool courtSeen = false, matchOver = false;
    int setsWon[2] = {};
    SListArrows arrows;
    // The frame after each change of the score is looked at, as a picture
    // saved then shows it: the arena's scoreboard in it is the board drawn
    // afresh for that score, not the one before (the board is drawn once, at
    // the frame's render after the change, which may be a frame drawn without
    // pixels). The frame after the first point is saved.
    std::string boardScore;
    std::vector<RwUInt8> board;
    int boardsLooked = 0;
    game.SetEachFrame([&] {
        if (!DrivenCourtOnScreen() || !gc_Court.IsScoreboardWanted() || gc_GameState.GetScore().IsMatchOver() ||
            ScoreboardScore() == boardScore)
            return;
        if (boardScore.empty()) {
            // The arena's clock boards show the program's clock (held still
            // in a driven game), not the minute the test runs in.
            const time_t now = ShellClockNow();
            std::tm local{};
            ASSERT_NE(localtime_r(&now, &local), nullptr);
            int hours = -1, minutes = -1;
            EXPECT_TRUE(gc_Court.GetDrawHost()->GetLocalTime(&hours, &minutes));
            EXPECT_EQ(hours * 60 + minutes, local.tm_hour * 60 + local.tm_min);
        }
        const std::string score = ScoreboardScore();
        game.RedrawFrame();
        const std::vector<RwUInt8> shown = ScoreboardPixels();
        if (boardsLooked++ == 1)
            game.LastFrame().Save(Here("e2e-after-the-first-point.png"));
        gc_Court.UpdateScoreboard();
        game.RedrawFrame();
        EXPECT_FALSE(shown.empty()) << "the scoreboard's raster was not read";
        EXPECT_TRUE(shown == ScoreboardPixels()) << "at " << score << " the frame shows the board of another score";
        EXPECT_TRUE(boardScore.empty() || shown != board) << "the board stayed as it was from " << boardScore << " to "
                                                          << score;
        boardScore = score;
        board = shown;
    });
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE"),
         [] {
             EXPECT_EQ(DrivenInt("SETSPERMATCH"), 1);
             EXPECT_EQ(DrivenInt("GAMESPERSET"), 1);
         }},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"list arrows", 0, [&] { return arrows.Watch(game); },
         [&] {
             EXPECT_GT(arrows.m_Shown, 0);
             EXPECT_EQ(arrows.m_Lit, arrows.m_Shown) << "the down arrow drawn on every frame it shows";
             EXPECT_EQ(arrows.m_LitWhileHidden, 0) << "and on none of the others";
             ExpectCourtScreenCamera();
         },
         60},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        {"match played and left", DIK_RETURN,
         [&] {
             courtSeen = courtSeen || DrivenCourtOnScreen();
             if (DrivenCourtOnScreen() && gc_GameState.GetScore().IsMatchOver() && !matchOver) {
                 matchOver = true;
                 setsWon[0] = gc_GameState.GetScore().GetSetsWon(0);
                 setsWon[1] = gc_GameState.GetScore().GetSetsWon(1);
             }
             return courtSeen && !DrivenCourtOnScreen() && OnPage("MAINMENU", "EXHIBITION")();
         },
         [&] {
             EXPECT_TRUE(matchOver) << "the court was left before the match was decided";
             EXPECT_EQ(setsWon[0] + setsWon[1], 1) << "one set was played and won";
             EXPECT_GE(boardsLooked, 4) << "the arena's scoreboard was looked at after too few points";
         },
         12000, nullptr, kSkipKey, 30},
        // The menus answer again, lit as before the match.
        {"cup focused after the match", DIK_DOWN, OnPage("MAINMENU", "CUP"),
         [&] {
             ExpectColour(frame, kButtonX, ButtonY(0), kUnlit, "exhibition unlit after the match");
             ExpectColour(frame, kButtonX, ButtonY(1), kLit, "cup lit after the match");
         }},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << Failure(game, failed, Here("e2e-match-end-last-frame.png"));
    EXPECT_EQ(Complaints(game.Log()), "");
}

// The text of an object of the page shown now ("(none)" when there is none).
std::string PageText(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

// The players on court and how many of them people drive.
struct SCourtPlayers {
    int m_Players = 0, m_People = 0;
};
SCourtPlayers CourtPlayers()
{
    SCourtPlayers count;
    auto *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    for (int slot = 0; match != nullptr && slot < 4; slot++)
        if (CPlayer *player = match->GetPlayer(slot)) {
            count.m_Players++;
            count.m_People += player->GetPadSlot() >= 0 ? 1 : 0;
        }
    return count;
}

// The key the controls page binds to the first person's topspin: Q (scan code 0x10).
constexpr int kTopspinKey = 0x10;

// Frames of a brief match: enough for the court to start and play a little.
constexpr int kBriefFrames = 120;

// A court started by key, played briefly, checked, then left from the pause
// page; the menus come back on page (focus).
void AddBriefCourt(std::vector<SDrivenStep> &steps, CDrivenGame &game, const std::string &name, int key,
                   std::function<void()> check, const std::string &page, const std::string &focus)
{
    auto from = std::make_shared<size_t>(0);
    steps.push_back({name + " chosen", 0, [] { return true; }, [from, &game] { *from = game.FrameTimes().size(); }});
    steps.push_back({name + " on court", key,
                     [from, &game] {
                         int court = 0;
                         for (size_t i = *from; i < game.FrameTimes().size(); i++)
                             court += game.FrameTimes()[i].m_Court ? 1 : 0;
                         return court >= kBriefFrames && DrivenCourtOnScreen();
                     },
                     check, 3000});
    steps.push_back({name + " paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({name + " quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({name + " left", DIK_RETURN, [page, focus] { return !DrivenCourtOnScreen() && OnPage(page, focus)(); },
                     [] {}, 600});
}

// Every new page from the main menu: a volume changed and saved, a key
// bound, a practice court (the scored practice, which leaves to the main menu), a doubles match of two people against the
// computer and an arcade round, each played briefly; then the program
// starts again in the same folder and finds the volume and the key.
TEST(OstelinEndToEnd, ModesOptionsAndKeysFromTheMainMenuAndTheNextStart)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const std::vector<SDrivenStep> toMainMenu = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    auto down = [](std::vector<SDrivenStep> &steps, int times, const char *page, const char *focus) {
        for (int i = 0; i < times; i++)
            steps.push_back({std::string("down to ") + focus, DIK_DOWN,
                             i + 1 < times ? std::function<bool()>([] { return true; }) : OnPage(page, focus)});
    };
    std::vector<SDrivenStep> steps = toMainMenu;
    // Options: the effects volume one step up, heard by the sound manager, saved.
    down(steps, 5, "MAINMENU", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX"), [] { EXPECT_EQ(PageText("SFXVALUE"), "200"); }});
    steps.push_back({"louder", DIK_RIGHT, [] { return DrivenInt("SFXVOLUME") == 215 && gc_Sound.GetSfxVolume() == 215; },
                     [&] { EXPECT_EQ(PageText("SFXVALUE"), "215"); }, 60});
    steps.push_back({"options at rest", 0, PageAtRest(game),
                     [&] { game.LastFrame().Save(Here("frontend-options.png")); }});
    down(steps, 10, "OPTIONSMENU", "SAVE");
    // The main menu comes back focused on the button it was left from.
    steps.push_back({"saved", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"), [&] {
                         EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
                         const std::vector<unsigned char> settings = FileBytes(game.Folder() / "settings.cfg");
                         ASSERT_EQ(settings.size(), 1574u);
                         EXPECT_EQ(settings[5], 215) << "the effects volume's byte";
                     }});
    // Controls: the first person's topspin (control 7) becomes Q.
    MainMenuMove(steps, "OPTIONS", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PLAYERSELECT"),
                     [] { EXPECT_EQ(PageText("PlayerSelect"), "Player 1"); }});
    down(steps, 8, "CONTROLSMENU", "TOPSPIN");
    steps.push_back({"topspin awaits a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; },
                     [] { EXPECT_EQ(PageText("SliceBind"), "Press a key"); }});
    steps.push_back({"topspin bound", kTopspinKey, [] { return PageText("SliceBind") == "Q" && DrivenInt("GETKEY") == 0; },
                     [&] {
                         EXPECT_EQ(GbindingTables[0].m_Entries[7].m_Kind, BINDING_KEYBOARD);
                         EXPECT_EQ(GbindingTables[0].m_Entries[7].m_Code, kTopspinKey);
                     },
                     60});
    steps.push_back({"controls at rest", 0, PageAtRest(game),
                     [&] { game.LastFrame().Save(Here("frontend-controls.png")); }});
    steps.push_back({"controls left", DIK_ESCAPE, OnPage("MAINMENU", "CONTROLS")});
    // Practice: one player, the person's, on the chosen court.
    MainMenuMove(steps, "CONTROLS", "PRACTICE");
    steps.push_back({"practice", DIK_RETURN, OnPage("PracticeMenu", "COURTCHOICE")});
    steps.push_back({"practice play focused", DIK_DOWN, OnPage("PracticeMenu", "PLAY")});
    steps.push_back({"practice player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    AddBriefCourt(steps, game, "practice", DIK_RETURN,
                  [] {
                      EXPECT_EQ(gc_GameState.GetGameMode(), 6);
                      EXPECT_EQ(CourtPlayers().m_Players, 1);
                      EXPECT_EQ(CourtPlayers().m_People, 1);
                  },
                  "MAINMENU", "PRACTICE");
    // Doubles: two people as partners (pads 0 and 1) against the computer's pair.
    MainMenuMove(steps, "PRACTICE", "EXHIBITION");
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    for (int n = 1; n <= 3; n++)
        steps.push_back({"set-up " + std::to_string(n), DIK_RIGHT, [n] { return DrivenInt("MATCHSETUP") == n; }});
    steps.push_back({"doubles play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY"),
                     [] { EXPECT_EQ(PageText("SETUP"), "Doubles, two partners"); }});
    steps.push_back({"doubles players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    for (int n = 0; n < 3; n++) {
        steps.push_back({"doubles choice " + std::to_string(n), DIK_RETURN,
                         [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"doubles next " + std::to_string(n), DIK_DOWN, [] { return true; }});
    }
    steps.push_back({"doubles last choice", DIK_RETURN, [] { return DrivenInt("SELECTION") == 103; }});
    AddBriefCourt(steps, game, "doubles", DIK_RETURN,
                  [] {
                      EXPECT_EQ(gc_GameState.GetGameMode(), 2);
                      EXPECT_TRUE(GetTennisApp()->IsDoubles());
                      EXPECT_EQ(CourtPlayers().m_Players, 4);
                      EXPECT_EQ(CourtPlayers().m_People, 2);
                      EXPECT_EQ(GetTennisApp()->GetControllerAssignment(0), 0);
                      EXPECT_EQ(GetTennisApp()->GetControllerAssignment(1), 1);
                  },
                  "MAINMENU", "EXHIBITION");
    // The arcade: the person's player only; the game picks the opponent and the first round's court.
    down(steps, 4, "MAINMENU", "ARCADE");
    steps.push_back({"arcade", DIK_RETURN, OnPage("ARCADEMENU", "ARCADESINGLES")});
    steps.push_back({"arcade player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    AddBriefCourt(steps, game, "arcade", DIK_RETURN,
                  [] {
                      EXPECT_EQ(gc_GameState.GetGameMode(), 3);
                      EXPECT_EQ(DrivenInt("ARCADEROUND"), 1);
                      EXPECT_EQ(DrivenString("COURTNAME"), "MOROCCO");
                      EXPECT_EQ(CourtPlayers().m_Players, 2);
                      EXPECT_EQ(CourtPlayers().m_People, 1);
                      // The ladder's first round met an opponent the game drew, not the person's own.
                      const CTennisApp &app = *GetTennisApp();
                      EXPECT_EQ(app.GetArcadeLadder().GetUsedCount(), 2);
                      EXPECT_NE(app.GetPlayerModel(0), app.GetPlayerModel(1));
                      EXPECT_TRUE(app.GetArcadeLadder().IsUsed(app.GetPlayerModel(1)));
                  },
                  "MAINMENU", "ARCADE");
    // The main menu says how the arcade ended, in the round it ended; the page is judged with the note shown.
    steps.push_back({"arcade note", 0,
                     [&game, at = std::make_shared<int>(-1)] {
                         if (*at < 0 && gc_MenuScriptHandler.IsPageVisible())
                             *at = game.Frames();
                         return *at >= 0 && game.Frames() >= *at + 3;
                     },
                     [&game] {
                         EXPECT_EQ(PageText("SAVENOTE"), "You left the arcade\nin round 1.");
                         game.LastFrame().Save(Here("menu-arcade-note.png"));
                     }});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    ASSERT_EQ(failed, "") << Failure(game, failed, Here("e2e-modes-last-frame.png"));
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
    EXPECT_EQ(Complaints(game.Log()), "");
    // The bindings are kept when the program ends.
    const std::vector<unsigned char> bindings = FileBytes(game.Folder() / "Bindings.DAT");
    ASSERT_EQ(bindings.size(), 912u);
    EXPECT_EQ(bindings[7 * 8], 0) << "the topspin is a key";
    EXPECT_EQ(bindings[7 * 8 + 4], kTopspinKey);

    // The next start: the saved volume and the bound key are in use.
    std::vector<SDrivenStep> again = toMainMenu;
    again.back().m_Check = [] {
        EXPECT_EQ(DrivenInt("SFXVOLUME"), 215);
        EXPECT_EQ(gc_Sound.GetSfxVolume(), 215);
        EXPECT_EQ(GbindingTables[0].m_Entries[7].m_Code, kTopspinKey);
    };
    down(again, 6, "MAINMENU", "CONTROLS");
    again.push_back({"controls again", DIK_RETURN, OnPage("CONTROLSMENU", "PLAYERSELECT"),
                     [] { EXPECT_EQ(PageText("SliceBind"), "Q"); }});
    // Player 2's keys: the camera control has no key by default, and says so.
    again.push_back({"player 2's keys", DIK_RIGHT, [] { return DrivenInt("BINDSET") == 257; },
                     [] {
                         EXPECT_EQ(PageText("PlayerSelect"), "Player 2");
                         EXPECT_EQ(PageText("MoveLeftBind"), "A");
                         EXPECT_EQ(PageText("CameraBind"), "None");
                     }});
    EXPECT_EQ(game.Run(again, &failed), 0);
    EXPECT_EQ(failed, "") << Failure(game, failed, Here("e2e-next-start-last-frame.png"));
    EXPECT_EQ(Complaints(game.Log()), "");
}

} // namespace
