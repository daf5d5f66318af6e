// The clubhouse visited again and again in one start, walked by key presses
// on the built archives: every visit shows what the first shows, the
// highlights film running in its frame (its picture changing on the page)
// and the club's news typed out from its first letter, as slowly as at first
// even after it was read again faster.
#include "DrivenGame.h"

#include "MenuMpegMovie.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "MenuTeletype.h"
#include "dinput.h"
#include "rwcore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

CMenuComponent *Object(const char *name)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject(name) : nullptr;
}

CMenuTeletype *News() { return dynamic_cast<CMenuTeletype *>(Object("NEWS")); }
CMenuMpegMovie *Film() { return dynamic_cast<CMenuMpegMovie *>(Object("HIGHLIGHTS")); }

// The film's picture as it stands in its raster, folded to one number (0: no picture).
uint64_t FilmPicture()
{
    CMenuMpegMovie *film = Film();
    RwRaster *raster = film != nullptr && film->IsRunning() ? film->GetRaster() : nullptr;
    RwUInt8 *bits = raster != nullptr ? RwRasterLock(raster, 0, rwRASTERLOCKREAD) : nullptr;
    if (bits == nullptr)
        return 0;
    uint64_t sum = 1469598103934665603ull;
    const int stride = RwRasterGetStride(raster);
    for (int y = 0; y < RwRasterGetHeight(raster); y++)
        for (int x = 0; x < RwRasterGetWidth(raster) * 4; x++)
            sum = (sum ^ bits[(size_t)y * stride + x]) * 1099511628211ull;
    RwRasterUnlock(raster);
    return sum;
}

// The film's box on the screen (overlay units 400..600 x 90..226, inside its
// frame) against the same box of another frame: pixels that differ.
int FilmBoxChanges(const SDrivenFrame &a, const SDrivenFrame &b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height)
        return -1;
    int changed = 0;
    for (int y = 96 * a.m_Height / 448; y < 220 * a.m_Height / 448; y++)
        for (int x = 406 * a.m_Width / 640; x < 594 * a.m_Width / 640; x++) {
            const RwUInt8 *p = a.m_Rgb.data() + ((size_t)y * a.m_Width + x) * 3;
            changed += b.Near(x, y, p[0], p[1], p[2], 12) ? 0 : 1;
        }
    return changed;
}

// One visit from the main menu's clubhouse button and back to it. The frames
// the news took to type out on the first visit go to *typing; later visits
// must take as many.
void Visit(std::vector<SDrivenStep> &steps, CDrivenGame &game, int visit, std::shared_ptr<int> typing)
{
    const std::string which = " (visit " + std::to_string(visit) + ")";
    auto entered = std::make_shared<int>(0);
    auto first = std::make_shared<uint64_t>(0);
    steps.push_back({"clubhouse" + which, DIK_RETURN, OnPage("CLUBMENU", "FLAGBUTTON"), [&game, entered] {
                         *entered = game.Frames();
                         ASSERT_NE(News(), nullptr);
                         EXPECT_FALSE(News()->HasEnded()) << "the news stands whole at once";
                         EXPECT_EQ(News()->GetLettersShown(), 0) << "the news starts from its first letter";
                     }});
    steps.push_back({"film shown" + which, 0, [] { return FilmPicture() != 0; },
                     [first] { *first = FilmPicture(); }});
    // Within a second and a half another picture, which the page shows: the
    // film's box drawn again without the film is another picture.
    steps.push_back({"film moves on" + which, 0,
                     [first] { return FilmPicture() != 0 && FilmPicture() != *first; },
                     [&game] {
                         game.CaptureFrame();
                         const SDrivenFrame shown = game.LastFrame();
                         Film()->SetVisible(false);
                         game.RedrawFrame();
                         Film()->SetVisible(true);
                         EXPECT_GT(FilmBoxChanges(shown, game.LastFrame()), 5000) << "the film is not on the page";
                     },
                     90});
    steps.push_back({"news typed" + which, 0, [] { return News() != nullptr && News()->HasEnded(); },
                     [&game, entered, typing, visit] {
                         const int frames = game.Frames() - *entered;
                         if (visit == 1)
                             *typing = frames;
                         else
                             EXPECT_NEAR(frames, *typing, 2) << "the news types at another pace than at first";
                     },
                     900});
    steps.push_back({"clubhouse left" + which, DIK_ESCAPE,
                     [] { return OnPage("MAINMENU", "CLUB")() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; }});
}

TEST(ClubhouseEndToEnd, EveryVisitPlaysTheFilmAndTypesTheNews)
{
    CDrivenGame game;
    auto typing = std::make_shared<int>(0);
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "CLUB");
    Visit(steps, game, 1, typing);
    // The news read again, at its quicker pace, before the first visit ends.
    steps.insert(steps.end() - 1, {{"news button", DIK_DOWN, OnPage("CLUBMENU", "NEWSBUTTON")},
                                   {"news again", DIK_RETURN, [] { return News() != nullptr && !News()->HasEnded(); }},
                                   {"back to the flag", DIK_UP, OnPage("CLUBMENU", "FLAGBUTTON")}});
    for (int visit = 2; visit <= 3; visit++)
        Visit(steps, game, visit, typing);
    EXPECT_EQ(DrivenWalk(game, steps), "");
    EXPECT_GT(*typing, 300) << "the first visit's news typed in a blink";
}

}  // namespace
