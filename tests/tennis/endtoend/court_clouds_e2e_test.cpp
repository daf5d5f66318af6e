// The cloud layer of an exhibition court as a person sees it: the shadows
// of clouds drifting over the arena. The frame drawn with the layer and the
// same frame with the layer carried away differ: the layer darkens a fair
// part of the picture, a little (a faint shade, never a blot), and brightens
// nothing; a few seconds later the shade lies elsewhere.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "Camera.h"
#include "Court.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <strings.h>

namespace {

// The run works in the game's folder; pictures go where the test started.
const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const std::string &name) { return (s_Here / name).string(); }

// The frame drawn again as it stands, with or without the cloud layer (the
// court places the layer itself before drawing it: it is hidden, not moved).
RpAtomic *ShowAtomic(RpAtomic *atomic, void *show)
{
    const RwUInt8 flags = RpAtomicGetFlags(atomic);
    RpAtomicSetFlags(atomic, show != nullptr ? flags | rpATOMICRENDER : flags & ~rpATOMICRENDER);
    return atomic;
}
SDrivenFrame Drawn(CDrivenGame &game, RpClump *clouds, bool withClouds)
{
    if (!withClouds)
        RpClumpForAllAtomics(clouds, ShowAtomic, nullptr);
    GetTennisApp()->RenderFrame();
    game.CaptureFrame();
    RpClumpForAllAtomics(clouds, ShowAtomic, clouds);
    return game.LastFrame();
}

// The rectangle of the frame that the net and its shadow may cover (the
// net's strands are drawn with whatever texture filter the court's last
// textured model left, so they change when the layer is left out).
struct SBox {
    int m_X0 = 1 << 30, m_Y0 = 1 << 30, m_X1 = -1, m_Y1 = -1;
    bool Holds(int x, int y) const { return x >= m_X0 && x <= m_X1 && y >= m_Y0 && y <= m_Y1; }
};
SBox NetOnScreen(const SDrivenFrame &frame)
{
    SBox box;
    const RwMatrix *view = RwCameraGetViewMatrix(gc_Camera.GetCamera(0));
    for (float x : {-6.6f, 6.6f})
        for (float y : {0.0f, 1.2f})
            for (float z : {-3.0f, 3.0f}) {
                RwV3d p = {x, y, z};
                RwV3dTransformPoints(&p, &p, 1, view);
                if (p.z <= 0.0f)
                    continue;
                const int sx = (int)(p.x / p.z * (float)frame.m_Width), sy = (int)(p.y / p.z * (float)frame.m_Height);
                box.m_X0 = std::min(box.m_X0, sx), box.m_X1 = std::max(box.m_X1, sx);
                box.m_Y0 = std::min(box.m_Y0, sy), box.m_Y1 = std::max(box.m_Y1, sy);
            }
    return box;
}

// What the layer does to a frame outside the net: the pixels it darkens (a
// channel down by more than 2), the strongest darkening as a share of the
// clear value (of channels bright enough to tell), and the channels it
// brightens. Pixels that differ between two draws with the layer (the lens
// flare fading in) are left out.
struct SShade {
    std::vector<bool> m_Darker;
    int m_Darkened = 0;
    float m_Strongest = 0.0f;
    int m_Brightened = 0;
};
SShade ShadeOf(const SDrivenFrame &clear, const SDrivenFrame &clouded, const SDrivenFrame &again, const SBox &net)
{
    SShade shade;
    shade.m_Darker.assign(clear.m_Rgb.size() / 3, false);
    if (clear.m_Rgb.size() != clouded.m_Rgb.size() || clear.m_Rgb.size() != again.m_Rgb.size())
        return shade;
    for (size_t at = 0; at + 2 < clear.m_Rgb.size(); at += 3) {
        const int pixel = (int)(at / 3);
        bool steady = !net.Holds(pixel % clear.m_Width, pixel / clear.m_Width);
        for (int c = 0; c < 3; c++)
            steady = steady && std::abs((int)clouded.m_Rgb[at + c] - (int)again.m_Rgb[at + c]) <= 2;
        if (!steady)
            continue;
        bool darker = false;
        for (int c = 0; c < 3; c++) {
            const int before = clear.m_Rgb[at + c], after = clouded.m_Rgb[at + c];
            if (after > before + 2)
                shade.m_Brightened++;
            if (after < before - 2) {
                darker = true;
                if (before >= 48)
                    shade.m_Strongest = std::max(shade.m_Strongest, (float)(before - after) / (float)before);
            }
        }
        shade.m_Darker[(size_t)pixel] = darker;
        shade.m_Darkened += darker ? 1 : 0;
    }
    return shade;
}

TEST(CourtCloudsEndToEnd, TheDriftingCloudLayerShadesTheCourtFaintly)
{
    CDrivenGame game;
    int frames = 0;
    SShade first;
    SBox firstNet;
    float firstPosition = 0.0f;
    auto look = [&](const char *picture) {
        RpClump *clouds = gc_Court.FindClump("CLOUDSV.DFF");
        ASSERT_NE(clouds, nullptr);
        const SDrivenFrame clear = Drawn(game, clouds, false), clouded = Drawn(game, clouds, true),
                           again = Drawn(game, clouds, true);
        const SBox net = NetOnScreen(clear);
        const SShade shade = ShadeOf(clear, clouded, again, net);
        // A court of 640 x 448 pixels: the shade covers several thousand.
        EXPECT_GT(shade.m_Darkened, 5000) << "the cloud layer shows";
        EXPECT_LT(shade.m_Strongest, 0.3f) << "a faint shade";
        EXPECT_EQ(shade.m_Brightened, 0) << "shadows brighten nothing";
        if (::testing::Test::HasFailure())
            clouded.Save(Here(picture));
        if (first.m_Darker.empty()) {
            first = shade;
            firstNet = net;
            firstPosition = gc_Court.GetCloudPosition();
            return;
        }
        // The same view: what changed is the layer.
        ASSERT_EQ(net.m_X0, firstNet.m_X0);
        ASSERT_EQ(net.m_Y1, firstNet.m_Y1);
        EXPECT_GT(gc_Court.GetCloudPosition(), firstPosition + 0.9f) << "the layer drifts";
        int moved = 0;
        for (size_t i = 0; i < shade.m_Darker.size() && i < first.m_Darker.size(); i++)
            moved += shade.m_Darker[i] != first.m_Darker[i] ? 1 : 0;
        EXPECT_GT(moved, 1000) << "the shade moved with the layer";
    };
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        {"court faded in", DIK_RETURN,
         [&] { return DrivenCourtOnScreen() && GetTennisApp()->GetFadeLevel() == 0; },
         [&] { look("clouds-first.png"); }, 3000},
        // 0.025 m a frame: a metre further on, still in the opening shot.
        {"the clouds drifted", 0, [&] { return ++frames > 40; }, [&] { look("clouds-later.png"); }, 300},
        {"paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")},
        {"quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")},
        {"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); }, [] {}, 600},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
}

} // namespace
