// Every statement the shipped menu scripts hold, carried out in front of a
// player: the menus are walked by key presses on the built archives (the
// clubhouse with its dialog, the court view, the cup
// chooser, the name editor renaming, the players' page, a
// match started, paused, skipped to its next point, paused again and left,
// the game quit) and the menu engine's own run counts must show each keyword
// of the scripts run at least once and each OBJECT type of them drawn (a
// plain object, which has no look, does not count as drawn). The
// pages are saved as the docs' pictures where the test runs
// (menu-clubhouse.png, menu-court-view.png, menu-cup-news.png).
#include "DrivenGame.h"
#include "PageFit.h"
#include "TestOutput.h"

#include "CustomNameEditor.h"
#include "MenuKeywords.h"
#include "MenuPage.h"
#include "MenuSatellitePic.h"
#include "MenuScriptHandler.h"
#include "MenuTeletype.h"
#include "PakFile.h"
#include "SoundManager.h"
#include "TennisApp.h"
#include "dinput.h"
#include "rpworld.h"
#include "rwcore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

std::function<bool()> OnSettledPage(const std::string &page, const std::string &focus = "")
{
    // Keys pressed while a page still leaves are not taken: wait for it to go.
    return [page, focus] {
        return SameName(DrivenPage(), page) && (focus.empty() || SameName(DrivenFocus(), focus)) &&
               gc_MenuScriptHandler.GetLeavingPage() == nullptr;
    };
}

CMenuComponent *Object(const char *name)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject(name) : nullptr;
}

std::string Text(const char *object)
{
    CMenuComponent *found = Object(object);
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

bool Ran(int token) { return GetMenuKeywordRuns(token) > 0; }

// Pixels of the box (in the overlay's 640 x 448 units) within tolerance of the colour.
int CountNear(const SDrivenFrame &frame, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 24)
{
    int count = 0;
    for (int y = y0 * frame.m_Height / 448; y < y1 * frame.m_Height / 448; y++)
        for (int x = x0 * frame.m_Width / 640; x < x1 * frame.m_Width / 640; x++)
            count += frame.Near(x, y, r, g, b, tolerance) ? 1 : 0;
    return count;
}

// The materials of menu world 0: a court's four (surface, run-off, lines,
// net), the empty stage's one.
int MenuWorldMaterials()
{
    const CMenuWorld *world = gc_MenuScriptHandler.GetMenuWorld(0);
    return world != nullptr && world->m_World != nullptr ? (int)RpWorldGetNumMaterials(world->m_World) : 0;
}

// Whether a dictionary slot holds the title card's textures.
bool SlotHoldsTitleCard(int slot)
{
    RwTexDictionary *dictionary = gc_MenuScriptHandler.GetTexDictionary(slot);
    return dictionary != nullptr && RwTexDictionaryFindNamedTexture(dictionary, "titlecard") != nullptr;
}

// The scripts the program reads, as the archive holds them.
const char *const kScripts[] = {"Objects", "ObjExPC", "ObjUS", "globals", "title", "languagepc", "english",
                                "mainmenu", "exhib", "cup", "modes", "options", "tourn", "club", "estrings"};

// The keywords and OBJECT types of the scripts: the first word of each line
// outside COMPONENT recipes and comments, and the word after OBJECT.
void ReadScriptWords(std::set<int> *tokens, std::map<int, std::string> *types)
{
    for (const char *name : kScripts) {
        const std::string path = std::string("SCRIPTS\\") + name + ".scr";
        int handle = gc_DataPak.OpenFile(path.c_str());
        ASSERT_GT(handle, 0) << path;
        std::string text;
        char buffer[4096];
        for (int n; (n = gc_DataPak.ReadFile(buffer, sizeof buffer, handle)) > 0;)
            text.append(buffer, (size_t)n);
        gc_DataPak.CloseFile(handle);
        std::istringstream lines(text);
        bool recipe = false;
        for (std::string line; std::getline(lines, line);) {
            const size_t comment = line.find("//");
            if (comment != std::string::npos)
                line.erase(comment);
            std::istringstream words(line);
            std::string first, second;
            if (!(words >> first))
                continue;
            for (char &c : first)
                c = (char)toupper((unsigned char)c);
            if (recipe) {
                recipe = first != "ENDCOMPONENT";
                continue;
            }
            recipe = first == "COMPONENT";
            const int token = LookupKeyword(first.c_str());
            if (token >= 0)
                tokens->insert(token);
            if (first == "OBJECT" && words >> second) {
                const int type = LookupObjectType(second.c_str());
                if (type != 0)
                    (*types)[type] = second;
            }
        }
    }
}

// Keywords of the scripts that this walk does not run, with the reason.
const std::map<std::string, const char *> &NotWalked()
{
    static const std::map<std::string, const char *> words = {};
    return words;
}

// The music channel of the sound manager.
constexpr int kMusicChannel = 3;

TEST(MenuWordsEndToEnd, EveryScriptStatementRunsAndEveryObjectTypeDraws)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const SDrivenFrame &frame = game.LastFrame();
    std::set<int> tokens;
    std::map<int, std::string> types;
    ResetMenuRunCounts();
    auto satellite = [] { return dynamic_cast<CMenuSatellitePic *>(Object("SATVIEW")); };
    auto news = [](const char *name) { return dynamic_cast<CMenuTeletype *>(Object(name)); };
    std::vector<SDrivenStep> steps = {
        // The card's picture, both halves of the compressed image from the
        // dictionary the page read into slot 0: its gold frame left and right.
        {"title", 0,
         [&] {
             if (!OnSettledPage("TitleScreen", "TITLE")())
                 return false;
             game.CaptureFrame();
             return CountNear(frame, 190, 120, 200, 250, 230, 200, 60) > 40 &&
                    CountNear(frame, 440, 120, 450, 250, 230, 200, 60) > 40;
         },
         [&] {
             EXPECT_TRUE(SlotHoldsTitleCard(0));
             ReadScriptWords(&tokens, &types);
         },
         120},
        // Left with the title: the frontend's own dictionary holds slot 0.
        {"language", DIK_RETURN, OnSettledPage("LanguageSelectionMenu", "ENGLISH"), [] {
             EXPECT_TRUE(Ran(TOKEN_DESTROYTEXDICTIONARY));
             EXPECT_NE(gc_MenuScriptHandler.GetTexDictionary(0), nullptr);
             EXPECT_FALSE(SlotHoldsTitleCard(0));
         }},
        {"main menu", DIK_RETURN, OnSettledPage("MAINMENU", "EXHIBITION"),
         [] {
             EXPECT_TRUE(gc_Sound.IsChannelPlaying(kMusicChannel)) << "the menu music starts";
             // The page's control-change list ticked as the focus came to its first button.
             EXPECT_TRUE(Ran(TOKEN_SFX2));
         }},
    };
    MainMenuMove(steps, "EXHIBITION", "CLUB");
    steps.insert(steps.end(), {
        {"clubhouse", DIK_RETURN, [] { return OnSettledPage("CLUBMENU", "FLAGBUTTON")() && Ran(TOKEN_ONMENUVISIBLE); }},
        {"next flag", DIK_RIGHT, [] { return DrivenInt("FLAGCHOICE") == 1; },
         [] { EXPECT_EQ(Text("FLAGNAME"), "Great Britain"); }},
        {"back to the first", DIK_LEFT, [] { return DrivenInt("FLAGCHOICE") == 0; }},
        {"round to the last", DIK_LEFT, [] { return DrivenInt("FLAGCHOICE") == 3; },
         [] { EXPECT_EQ(Text("FLAGNAME"), "Australia"); }},
        {"pressure up", DIK_UP, [] { return Ran(TOKEN_GETPADPRESSUREUP); }},
        {"news typed", 0, [&] { return news("NEWS") != nullptr && news("NEWS")->HasEnded() && DrivenInt("NEWSDONE") == 1; },
         [&] { frame.Save(Here("menu-clubhouse.png")); }, 1200},
        {"news button", DIK_DOWN, OnSettledPage("CLUBMENU", "NEWSBUTTON")},
        {"speech", DIK_F1, [] { return Ran(TOKEN_PLAYSPEECH); }},
        {"news again", DIK_RETURN, [&] { return Ran(TOKEN_RESTARTTT) && !news("NEWS")->HasEnded(); }},
        {"defaults", DIK_DOWN, OnSettledPage("CLUBMENU", "DEFAULTS")},
        {"asked", DIK_RETURN, [] { return SameName(DrivenDialog(), "CLUBCONFIRM") && Ran(TOKEN_ONDIALOGVISIBLE); }},
        {"yes", DIK_LEFT, [] { return SameName(DrivenFocus(), "YES"); }},
        // The answer shows in the labels' look, white on the page.
        {"put back", DIK_RETURN, [] { return DrivenDialog().empty() && Text("ANSWER") == "Settings put back"; },
         [&] {
             game.CaptureFrame();
             EXPECT_GT(CountNear(frame, 40, 294, 240, 318, 255, 255, 255, 40), 40) << "the answer's text";
         }},
        {"asked again", DIK_RETURN, [] { return SameName(DrivenDialog(), "CLUBCONFIRM"); }},
        {"kept", DIK_ESCAPE, [] { return DrivenDialog().empty() && Text("ANSWER") == "Settings kept"; }},
        {"back button", DIK_DOWN, OnSettledPage("CLUBMENU", "CLUBBACK")},
        // The main menu comes back focused on the button it was left from.
        {"previous page", DIK_RETURN, OnSettledPage("MAINMENU", "CLUB")},
        {"clubhouse again", DIK_RETURN, OnSettledPage("CLUBMENU", "FLAGBUTTON")},
        {"news button again", DIK_DOWN, OnSettledPage("CLUBMENU", "NEWSBUTTON")},
        {"circle", DIK_ESCAPE, OnSettledPage("MAINMENU", "CLUB"), [] {
             EXPECT_TRUE(gc_Sound.IsChannelPlaying(kMusicChannel)) << "the music goes on after the clubhouse";
         }},
    });
    MainMenuMove(steps, "CLUB", "EXHIBITION");
    steps.insert(steps.end(), {
        {"exhibition", DIK_RETURN, OnSettledPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"second court", DIK_RIGHT, [] { return DrivenInt("CHOSENCOURT") == 1; }},
        {"set-up", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "SETUP")},
        {"play", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "PLAY")},
        {"back", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "BACK")},
        {"court view button", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "VIEWCOURT")},
        {"court view", DIK_RETURN, OnSettledPage("COURTVIEWMENU", "VIEWBACK")},
        {"satellite picture", 0, [&] { return satellite() != nullptr && satellite()->GetZoom() >= 255.0f; },
         [&] {
             EXPECT_EQ(Text("VIEWTYPETEXT"), "Satellite view");
             EXPECT_EQ(Text("COURTINFOTEXT"), "Brazil\nHard court");
             // Beside the picture, in the page's empty half, the menu world's
             // court of the chosen court's surface (the page's back is black).
             EXPECT_EQ(MenuWorldMaterials(), 4);
             const int black = CountNear(frame, 380, 200, 560, 330, 0, 0, 0, 12);
             EXPECT_LT(black, 180 * 130 / 2) << "the court stands there";
             frame.Save(Here("menu-court-view.png"));
             // The picture's own blending does not carry over to what follows
             // it: the focused "Back" bar keeps its dark text.
             int ink = 0;
             for (int y = 402; y < 426; y++)
                 for (int x = 362; x < 598; x++)
                     ink += frame.Near(x, y, 20, 30, 70, 40) ? 1 : 0;
             EXPECT_GT(ink, 40) << "the Back button's text";
         },
         900},
        // The empty stage is back: no other page shows the court. The page
        // comes back focused on the button it was left from.
        {"exhibition again", DIK_RETURN, OnSettledPage("EXHIBITIONMENU", "VIEWCOURT"),
         [] { EXPECT_EQ(MenuWorldMaterials(), 1); }},
        {"main", DIK_ESCAPE, OnSettledPage("MAINMENU", "EXHIBITION")},
        {"cup button", DIK_DOWN, OnSettledPage("MAINMENU", "CUP")},
        {"cup chooser", DIK_RETURN, OnSettledPage("DCCOUNTRYMENU", "CHOOSER")},
        {"cup country", DIK_RIGHT, [] { return DrivenInt("DCCOUNTRY") == 1; }},
        {"cup news", 0, [&] { return news("CUPNEWS") != nullptr && news("CUPNEWS")->HasEnded(); },
         [&] { frame.Save(Here("menu-cup-news.png")); }, 600},
        {"cup draw", DIK_RETURN, OnSettledPage("DCDRAWMENU", "PLAYTIE")},
        {"tie", DIK_RETURN,
         [] { return OnSettledPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty(); }},
        {"current tie", 0, OnSettledPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"), [] {}, 300,
         [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }},
        {"skip focused", DIK_DOWN, OnSettledPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "SKIPMATCH")},
        {"save focused", DIK_DOWN, OnSettledPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "SAVECUP")},
        {"cup saved", DIK_RETURN, OnSettledPage("MAINMENU", "CUP")},
    });
    MainMenuMove(steps, "CUP", "LOADCUP");
    steps.insert(steps.end(), {
        {"cup loaded", DIK_RETURN, OnSettledPage("DCDRAWMENU", "PLAYTIE")},
        {"main from the draw", DIK_ESCAPE, OnSettledPage("MAINMENU", "LOADCUP")},
    });
    MainMenuMove(steps, "LOADCUP", "CONTROLS");
    steps.insert(steps.end(), {
        {"controls", DIK_RETURN, OnSettledPage("CONTROLSMENU")},
        {"pad button", 0, OnSettledPage("CONTROLSMENU", "PADSETUP"), [] {}, 300, nullptr, DIK_DOWN, 8},
        {"pad settings", DIK_RETURN, OnSettledPage("PADSETTINGSMENU")},
        {"controls again", DIK_ESCAPE, OnSettledPage("CONTROLSMENU", "PADSETUP")},
        {"main from the controls", DIK_ESCAPE, OnSettledPage("MAINMENU", "CONTROLS")},
    });
    MainMenuMove(steps, "CONTROLS", "TOURNAMENT");
    steps.insert(steps.end(), {
        {"tournaments", DIK_RETURN, OnSettledPage("TOURNMENU", "TOURNCHOICE")},
        {"tournament player", DIK_DOWN, OnSettledPage("TOURNMENU", "PLAYERCHOICE")},
        {"tournament start", DIK_DOWN, OnSettledPage("TOURNMENU", "STARTTOURN")},
        {"tournament draw", DIK_RETURN, OnSettledPage("TOURNDRAWMENU")},
        {"main from the tournament", DIK_ESCAPE, OnSettledPage("MAINMENU", "TOURNAMENT")},
    });
    MainMenuMove(steps, "TOURNAMENT", "EDITNAME");
    steps.insert(steps.end(), {
        {"name editor", DIK_RETURN, OnSettledPage("NAMEEDITMENU", "PLAYERSUBMENU")},
        {"renaming", DIK_RETURN, OnSettledPage("NAMEEDITMENU", "EDITOR")},
        // Escape while renaming goes back to the list; Escape there leaves.
        {"list from the renaming", DIK_ESCAPE, OnSettledPage("NAMEEDITMENU", "PLAYERSUBMENU")},
        {"main from the names", DIK_ESCAPE, OnSettledPage("MAINMENU", "EDITNAME")},
        // Left after renaming, the page comes back as at its first visit: no
        // name under the keyboard, no key or edit cursor.
        {"name editor again", DIK_RETURN, OnSettledPage("NAMEEDITMENU", "PLAYERSUBMENU"),
         [] {
             auto *editor = dynamic_cast<CCustomNameEditor *>(Object("EDITOR"));
             ASSERT_NE(editor, nullptr);
             EXPECT_STREQ(editor->GetText() != nullptr ? editor->GetText() : "", "");
             EXPECT_EQ(editor->GetKeyCursor(), -1);
             EXPECT_EQ(editor->GetEditCursor(), -1);
         }},
        {"main from the names again", DIK_ESCAPE, OnSettledPage("MAINMENU", "EDITNAME")},
    });
    MainMenuMove(steps, "EDITNAME", "EXHIBITION");
    steps.insert(steps.end(), {
        {"match court", DIK_RETURN, OnSettledPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"match set-up", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "SETUP")},
        {"match play", DIK_DOWN, OnSettledPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnSettledPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        {"court", DIK_RETURN, [] { return DrivenCourtOnScreen() && GetTennisApp()->GetFadeLevel() == 0; },
         [] { EXPECT_FALSE(gc_Sound.IsChannelPlaying(kMusicChannel)) << "the menu music stops for the court"; },
         3000},
        {"paused", DIK_ESCAPE, OnSettledPage("PauseMenu", "RESUMEMATCH")},
        {"next point focused", DIK_UP, OnSettledPage("PauseMenu", "NEXTPOINT")},
        {"next point", DIK_RETURN,
         [] { return Ran(TOKEN_SKIPTOGAME) && DrivenCourtOnScreen() && !SameName(DrivenPage(), "PauseMenu"); }},
        {"paused again", DIK_ESCAPE, OnSettledPage("PauseMenu", "RESUMEMATCH")},
        {"quit focused", DIK_DOWN, OnSettledPage("PauseMenu", "QUITMATCH")},
        {"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnSettledPage("MAINMENU", "EXHIBITION")(); }, [] {},
         600},
    });
    // The game ends from its own Quit button.
    MainMenuMove(steps, "EXHIBITION", "QUITGAME");
    steps.push_back({"quit", DIK_RETURN, [] { return Ran(TOKEN_QUIT); }});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    // Every page walked fits the screen and reads.
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
    // Every sound and piece of music the pages asked for was there.
    std::istringstream log(game.Log());
    for (std::string line; std::getline(log, line);)
        EXPECT_TRUE(line.find("Failed to create and play sound") == std::string::npos &&
                    line.find("Failed to create and play music") == std::string::npos)
            << line;
    ASSERT_FALSE(tokens.empty());
    const std::map<std::string, const char *> &notWalked = NotWalked();
    for (int token : tokens) {
        const std::string word = GetKeywordName(token);
        if (notWalked.count(word) == 0)
            EXPECT_TRUE(Ran(token)) << word << " never ran";
        else
            EXPECT_FALSE(Ran(token)) << word << " ran: take it off the list of words this walk does not reach";
    }
    for (const auto &[type, name] : types)
        EXPECT_GT(GetMenuObjectDraws(type), 0) << "no " << name << " object was drawn";
}

}  // namespace
