// The court screen's 3D court on the built archives: at points along the
// menu camera's drift, the pixels the court component draws (its lines, net
// and place markers: a frame with it against the next frame without it) must
// cover a fair area and stay clear of the player list on the left of the
// page. The frames with the court are saved as court-screen-N.png. After each
// choice of a player the camera flies to the next place, and the court stays
// between the list and the picture (court-choice-<case>-N.png). The cup's
// country chooser, visited after that page, still sees its world map from
// where the menu worlds start.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "GameScreenHost.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "PlayerInfo.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <strings.h>

namespace {

// The test's folder (the game runs in a folder of its own).
const std::filesystem::path s_Here = TestOutputFolder();

CMenuComponent *Court()
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject("COURT") : nullptr;
}

// The pixels of the court: where two frames differ by more than a little.
struct SCourtPixels {
    int m_Count = 0;
    int m_InList = 0;  // of them inside the player list's rectangle
    int m_Left = 9999, m_Right = -1, m_Top = 9999, m_Bottom = -1;
};

// The player list of the page: POSWH 40 120 200 300.
constexpr int kListLeft = 40, kListTop = 120, kListRight = 240, kListBottom = 420;

SCourtPixels Difference(const SDrivenFrame &with, const SDrivenFrame &without)
{
    SCourtPixels court;
    if (with.m_Width != without.m_Width || with.m_Height != without.m_Height)
        return court;
    for (int y = 0; y < with.m_Height; y++)
        for (int x = 0; x < with.m_Width; x++) {
            const RwUInt8 *a = with.m_Rgb.data() + ((size_t)y * with.m_Width + x) * 3;
            const RwUInt8 *b = without.m_Rgb.data() + ((size_t)y * with.m_Width + x) * 3;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 24)
                continue;
            // The list's scroll arrows, 4 to 10 pixels above and below it
            // around its middle, blink every 12 frames: two frames in a row
            // may straddle a blink.
            constexpr int kMiddle = (kListLeft + kListRight) / 2;
            if (x >= kMiddle - 12 && x < kMiddle + 12 &&
                ((y >= kListTop - 12 && y < kListTop - 2) || (y >= kListBottom + 2 && y < kListBottom + 12)))
                continue;
            court.m_Count++;
            if (x >= kListLeft && x < kListRight && y >= kListTop && y < kListBottom)
                court.m_InList++;
            court.m_Left = std::min(court.m_Left, x);
            court.m_Right = std::max(court.m_Right, x);
            court.m_Top = std::min(court.m_Top, y);
            court.m_Bottom = std::max(court.m_Bottom, y);
        }
    return court;
}

// From the title to the players page, with the exhibition's set-up moved
// `setup` places to the right on the way.
std::vector<SDrivenStep> ToThePlayersPage(int setup)
{
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
    };
    for (int n = 1; n <= setup; n++)
        steps.push_back({"set-up " + std::to_string(n), DIK_RIGHT, [n] { return DrivenInt("MATCHSETUP") == n; }});
    steps.insert(steps.end(), {{"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
                               {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300}});
    return steps;
}

// A plain court in the page's free middle: lines, net and two markers of 59
// pixels across, a good part of the middle across and down, nothing over the
// names on the left or the picture and facts on the right.
void ExpectCourtInTheFreeColumn(const SCourtPixels &court)
{
    EXPECT_GE(court.m_Count, 3000);
    EXPECT_GE(court.m_Right - court.m_Left, 120);
    EXPECT_GE(court.m_Bottom - court.m_Top, 150);
    EXPECT_EQ(court.m_InList, 0);
    EXPECT_GE(court.m_Left, kListRight);
    EXPECT_LT(court.m_Right, 440);
}

TEST(CourtScreenEndToEnd, TheCourtDriftsInTheFreePartOfThePage)
{
    CDrivenGame game;
    const SDrivenFrame &frame = game.LastFrame();
    // Five points 200 updates apart: the camera's position goes once round
    // its loop in 1000 updates.
    constexpr int kPoints = 5, kApart = 200;
    std::vector<SCourtPixels> seen;
    SDrivenFrame with;
    int frames = 0;
    auto sample = [&] {
        CMenuComponent *court = Court();
        if (court == nullptr)
            return true;  // the check below finds too few samples
        frames++;
        if (frames % kApart == 0) {
            game.CaptureFrame();
            with = frame;
            court->SetVisible(false);
        } else if (frames % kApart == 1 && frames > kApart) {
            game.CaptureFrame();
            court->SetVisible(true);
            seen.push_back(Difference(with, frame));
            with.Save((s_Here / ("court-screen-" + std::to_string(seen.size()) + ".png")).string());
        }
        return (int)seen.size() == kPoints;
    };
    std::vector<SDrivenStep> steps = ToThePlayersPage(0);
    steps.push_back({"court drifts", 0, sample, [] {}, kPoints * kApart + 10});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    ASSERT_EQ((int)seen.size(), kPoints);
    for (size_t i = 0; i < seen.size(); i++) {
        const SCourtPixels &court = seen[i];
        SCOPED_TRACE("point " + std::to_string(i + 1) + ": " + std::to_string(court.m_Count) + " pixels, " +
                     std::to_string(court.m_InList) + " in the list, x " + std::to_string(court.m_Left) + " to " +
                     std::to_string(court.m_Right) + ", y " + std::to_string(court.m_Top) + " to " +
                     std::to_string(court.m_Bottom));
        ExpectCourtInTheFreeColumn(court);
    }
}

// Each choice on the players page flies the camera to the place chosen
// next. Once it has eased there (150 updates) and while it drifts on (300
// and 600 updates later), the court must still lie between the list and the
// picture. Singles go to the far place once; doubles to the near left, far
// left and far right places, and a second Return on a player already taken
// must not move the view on; going back and coming again starts afresh.
struct SChoiceCase {
    const char *m_Name;
    int m_Setup;        // MATCHSETUP: 0 one person v computer, 2 doubles with one person
    int m_Choices;      // choices checked (the next one would leave the page)
    bool m_TakenAgain;  // Return on the first player again before the second choice
    bool m_ComeAgain;   // back to the exhibition, then a first choice again
    // The docs' picture: in singles the opponent's choice under way, the
    // fourth player highlighted; in doubles the page held after two choices.
    const char *m_Picture;
};

void PrintTo(const SChoiceCase &test, std::ostream *out) { *out << test.m_Name; }

const SChoiceCase kChoiceCases[] = {
    {"singles", 0, 1, false, false, "menu-court-screen.png"},
    {"doubles", 2, 3, true, false, "menu-players-doubles.png"},
    {"singles-again", 0, 1, false, true, nullptr},
};

class CourtChoiceEndToEnd : public ::testing::TestWithParam<SChoiceCase> {};

TEST_P(CourtChoiceEndToEnd, TheCourtStaysBetweenTheListAndThePictureAfterEachChoice)
{
    const SChoiceCase &test = GetParam();
    CDrivenGame game;
    const SDrivenFrame &frame = game.LastFrame();
    struct SSeen {
        std::string m_View;
        SCourtPixels m_Court;
    };
    std::vector<SSeen> seen;
    // The held view, sampled 150, 450 and 750 updates after the choice.
    auto held = [&](const std::string &view) {
        auto frames = std::make_shared<int>(0);
        auto with = std::make_shared<SDrivenFrame>();
        auto samples = std::make_shared<int>(0);
        return [&, view, frames, with, samples] {
            CMenuComponent *court = Court();
            if (court == nullptr)
                return false;
            const int at = ++*frames;
            if (at % 300 == 150) {
                game.CaptureFrame();
                *with = frame;
                court->SetVisible(false);
            } else if (at % 300 == 151) {
                game.CaptureFrame();
                court->SetVisible(true);
                seen.push_back({view + " sample " + std::to_string(++*samples), Difference(*with, frame)});
                with->Save((s_Here / ("court-choice-" + std::string(test.m_Name) + "-" + std::to_string(seen.size()) +
                                      ".png"))
                               .string());
                // The docs' picture of the doubles' court screen after two choices.
                if (test.m_Picture != nullptr && test.m_Setup == 2 && view == "choice 2" && *samples == 1)
                    with->Save((s_Here / test.m_Picture).string());
            }
            return *samples == 3;
        };
    };
    // The n-th player (list item n - 1) has been taken.
    auto taken = [](int n) {
        return [n] {
            CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
            auto *list = page != nullptr ? dynamic_cast<CMenuList *>(page->FindObject("PLAYERSUBMENU")) : nullptr;
            return list != nullptr && !list->IsItemEnabled(n - 1);
        };
    };
    std::vector<SDrivenStep> steps = ToThePlayersPage(test.m_Setup);
    for (int n = 1; n <= test.m_Choices; n++) {
        const std::string choice = "choice " + std::to_string(n);
        if (n == 2 && test.m_TakenAgain) {
            int waited = 0;
            steps.push_back({"first player again", DIK_RETURN, [waited]() mutable { return ++waited >= 30; },
                             [&] { EXPECT_FALSE(taken(2)()) << "a Return on a taken player chose the next one"; }});
        }
        if (n > 1)
            steps.push_back({"player " + std::to_string(n), DIK_DOWN, [n] { return DrivenInt("STATPLAYER") == 50 + n; }});
        steps.push_back({choice, DIK_RETURN, taken(n)});
        steps.push_back({choice + " held", 0, held(choice), [] {}, 800});
    }
    if (test.m_Picture != nullptr && test.m_Setup == 0) {
        for (int n = 2; n <= 4; n++)
            steps.push_back({"to player " + std::to_string(n), DIK_DOWN, [n] { return DrivenInt("STATPLAYER") == 50 + n; }});
        steps.push_back({"page at rest", 0, PageAtRest(game),
                         [&] { frame.Save((s_Here / test.m_Picture).string()); }});
    }
    if (test.m_ComeAgain) {
        // The exhibition page comes back with Play, which led here, focused.
        steps.insert(steps.end(), {{"back", DIK_ESCAPE, OnPage("EXHIBITIONMENU", "PLAY")},
                                   {"players again", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300},
                                   {"choice 1 again", DIK_RETURN, taken(1)},
                                   {"choice 1 again held", 0, held("choice 1 again"), [] {}, 800}});
    }
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    ASSERT_EQ((int)seen.size(), 3 * (test.m_Choices + (test.m_ComeAgain ? 1 : 0)));
    for (const SSeen &sample : seen) {
        const SCourtPixels &court = sample.m_Court;
        SCOPED_TRACE(sample.m_View + ": " + std::to_string(court.m_Count) + " pixels, x " + std::to_string(court.m_Left) +
                     " to " + std::to_string(court.m_Right) + ", y " + std::to_string(court.m_Top) + " to " +
                     std::to_string(court.m_Bottom));
        ExpectCourtInTheFreeColumn(court);
    }
}

INSTANTIATE_TEST_SUITE_P(CourtScreenEndToEnd, CourtChoiceEndToEnd, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<SChoiceCase> &info) {
                             std::string name = info.param.m_Name;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace

// The pixels of the frame the cup chooser's world map covers: a frame with the
// map against the next frame without it.
TEST(CourtScreenEndToEnd, TheCupsMapShowsInItsWindowAfterThePlayersPageMovedTheCamera)
{
    CDrivenGame game;
    const SDrivenFrame &frame = game.LastFrame();
    int waited = 0, mapPixels = -1;
    SDrivenFrame with;
    auto measure = [&] {
        CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
        CMenuComponent *map = page != nullptr ? page->FindObject("WORLDMAP") : nullptr;
        if (map == nullptr)
            return false;
        waited++;
        if (waited == 60) {
            game.CaptureFrame();
            with = frame;
            map->SetVisible(false);
        } else if (waited == 61) {
            game.CaptureFrame();
            map->SetVisible(true);
            mapPixels = Difference(with, frame).m_Count;
            with.Save((s_Here / "cup-chooser-after-players.png").string());
        }
        return mapPixels >= 0;
    };
    int onPlayers = 0;
    std::vector<SDrivenStep> steps = ToThePlayersPage(0);
    steps.insert(steps.end(), {
        {"camera flown", 0, [&] { return ++onPlayers >= 120; }, [] {}, 130},
        {"back to the exhibition", DIK_ESCAPE, OnPage("EXHIBITIONMENU")},
        {"back to the main menu", DIK_ESCAPE, OnPage("MAINMENU")},
        {"cup focused", DIK_DOWN, OnPage("MAINMENU", "CUP")},
        {"cup chooser", DIK_RETURN, OnPage("DCCOUNTRYMENU"), [] {}, 300},
        {"map", 0, measure, [] {}, 100},
    });
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    // The map turns in the window of the second menu camera, which the
    // players page does not move: there it shows whatever that page did to
    // the first camera (which once left it a small patch of the page's middle).
    EXPECT_GT(mapPixels, 2000) << mapPixels << " of the frame's pixels";
}

// A person who scrolled the player list down, left the page and came back
// finds the highlighted row, the picture and the facts naming one player,
// the one Enter takes: the list keeps how far it was scrolled, so the row
// under the cursor is not the roster's first.
TEST(CourtScreenEndToEnd, ComingBackTheHighlightPictureAndFactsNameThePlayerEnterTakes)
{
    CDrivenGame game;
    struct SSeen {
        int m_Selection = -1, m_Taken = -1;
        std::string m_Name, m_Facts, m_Picture, m_Wanted;
    } seen;
    std::vector<SDrivenStep> steps = ToThePlayersPage(0);
    for (int n = 1; n < 18; n++)
        steps.push_back({"down the list", DIK_DOWN, [n] { return DrivenInt("STATPLAYER") == 51 + n; }});
    // The exhibition page comes back focused on Play, the button that led on.
    steps.insert(steps.end(), {{"back", DIK_ESCAPE, OnPage("EXHIBITIONMENU", "PLAY")},
                               {"players again", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"),
                                [&seen] {
                                    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
                                    auto *list = dynamic_cast<CMenuList *>(page->FindObject("PLAYERSUBMENU"));
                                    ASSERT_NE(list, nullptr);
                                    seen.m_Selection = list->GetSelection();
                                    const CPlayerInfo *info = GetTennisApp()->GetPlayerInfo(seen.m_Selection);
                                    seen.m_Name = info != nullptr ? info->m_Name : "(none)";
                                    const char *facts = page->FindObject("STATNAME")->GetText();
                                    const char *picture = page->FindObject("PLAYERPICY")->GetImageName();
                                    seen.m_Facts = facts != nullptr ? facts : "";
                                    seen.m_Picture = picture != nullptr ? picture : "";
                                    seen.m_Wanted = "player" + std::to_string(GameScreenPictureNumber(seen.m_Selection));
                                }},
                               {"taken", DIK_RETURN, [] { return DrivenInt("SELECTION") >= 100; },
                                [&seen] { seen.m_Taken = DrivenInt("SELECTION") - 100; }}});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    ASSERT_GE(seen.m_Selection, 0);
    EXPECT_EQ(seen.m_Facts, seen.m_Name) << "the facts name another player than the highlighted row";
    EXPECT_EQ(seen.m_Picture, seen.m_Wanted) << "the picture is another player's than the highlighted row";
    EXPECT_EQ(seen.m_Taken, seen.m_Selection) << "Enter took another player than the highlighted row";
}
