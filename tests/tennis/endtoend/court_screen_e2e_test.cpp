// The court screen's 3D court on the built archives: at points along the
// menu camera's drift, the pixels the court component draws (its lines, net
// and place markers: a frame with it against the next frame without it) must
// cover a fair area and stay clear of the player list on the left of the
// page. The frames with the court are saved as court-screen-N.png. The cup's
// country chooser, visited after that page, still sees its world map from
// where the menu worlds start.
#include "DrivenGame.h"

#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>

namespace {

// The test's folder (the game runs in a folder of its own).
const std::filesystem::path s_Here = std::filesystem::current_path();

bool SameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::function<bool()> OnPage(const std::string &page, const std::string &focus = "")
{
    return [page, focus] { return SameName(DrivenPage(), page) && (focus.empty() || SameName(DrivenFocus(), focus)); };
}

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
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300},
        {"court drifts", 0, sample, [] {}, kPoints * kApart + 10},
    };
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
        // Lines, net and two markers of 59 pixels across.
        EXPECT_GE(court.m_Count, 3000);
        // Plainly a court: a good part of the page's free middle across and down.
        EXPECT_GE(court.m_Right - court.m_Left, 120);
        EXPECT_GE(court.m_Bottom - court.m_Top, 150);
        // Clear of the names: none in the list, and right of it.
        EXPECT_EQ(court.m_InList, 0);
        EXPECT_GE(court.m_Left, kListRight);
        EXPECT_LT(court.m_Right, 440);
    }
}

} // namespace

// The share of the frame the cup chooser's world map covers: a frame with the
// map against the next frame without it.
TEST(CourtScreenEndToEnd, TheCupsMapFillsItsPageAfterThePlayersPageMovedTheCamera)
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
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300},
        {"camera flown", 0, [&] { return ++onPlayers >= 120; }, [] {}, 130},
        {"back to the exhibition", DIK_ESCAPE, OnPage("EXHIBITIONMENU")},
        {"back to the main menu", DIK_ESCAPE, OnPage("MAINMENU")},
        {"cup focused", DIK_DOWN, OnPage("MAINMENU", "CUP")},
        {"cup chooser", DIK_RETURN, OnPage("DCCOUNTRYMENU"), [] {}, 300},
        {"map", 0, measure, [] {}, 100},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    // Seen from where the menu worlds start the map fills most of the page;
    // from the players page's camera it was a small patch.
    EXPECT_GT(mapPixels, frame.m_Width * frame.m_Height / 2) << mapPixels << " of the frame's pixels";
}
