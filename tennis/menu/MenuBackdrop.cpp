// The backdrop's three layers, in the 640 x 448 overlay. The grid's drift
// advances per drawn frame, not per second, as the menus always have.
#include "MenuBackdrop.h"

#include "MenuImage.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"

#include <cmath>

namespace {

// Draws the menu background in a fixed order: a gradient over the whole overlay, then the grid
// tiles, then the world map added on top. Each picture layer sets its own blend states, flushes
// its quads and puts the normal blend back for whatever is drawn next. The drift angle here is
// shared by the whole program and moves on once per drawn frame.
float s_Angle = 0.0f;

constexpr int kBlendOne = 2;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendInvSrcAlpha = 6;

void CornerColours(IMenuOverlay &o, const int top[3], const int bottom[3], int alpha)
{
    // Corners 0 and 1 take the top colour and corners 2 and 3 the bottom one, which gives a
    // vertical gradient with one alpha throughout.
    for (int corner = 0; corner < 4; ++corner) {
        const int *colour = corner < 2 ? top : bottom;
        o.SetVertexRed(corner, colour[0]);
        o.SetVertexGreen(corner, colour[1]);
        o.SetVertexBlue(corner, colour[2]);
        o.SetVertexAlpha(corner, alpha);
    }
}

void NormalBlend(IMenuOverlay &o)
{
    o.SetRenderState(MENU_RS_SRCBLEND, kBlendSrcAlpha);
    o.SetRenderState(MENU_RS_DESTBLEND, kBlendInvSrcAlpha);
}

}  // namespace

float CMenuBackdrop::GetAngle() { return s_Angle; }
void CMenuBackdrop::SetAngle(float radians) { s_Angle = radians; }

void CMenuBackdrop::Render()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    IMenuOverlay *overlay = handler != nullptr ? handler->GetOverlay() : nullptr;
    // Leaving here also skips the angle step below, so the drift stands still while the backdrop
    // is hidden.
    if (!IsVisible() || overlay == nullptr)
        return;
    IMenuOverlay &o = *overlay;

    static const int kGradientTop[3] = {97, 136, 145};
    static const int kGradientBottom[3] = {139, 173, 113};
    o.ClearTexture();
    o.SetQuadRect(0.0f, 0.0f, 640.0f, 448.0f);
    CornerColours(o, kGradientTop, kGradientBottom, (int)(GetRenderAlpha() * 255.0f));
    o.DrawQuad();
    o.Flush();

    if (CMenuImage *grid = handler->FindImage("grid")) {
        o.SetImageTexture(grid);
        // The alpha follows the pulse: 16 at pulse 0, 80 at pulse 1.
        o.SetQuadColour(255, 255, 255, (int)(o.GetPulse() * 64.0f) + 16);
        o.SetRenderState(MENU_RS_SRCBLEND, kBlendSrcAlpha);
        o.SetRenderState(MENU_RS_DESTBLEND, kBlendOne);
        // The offsets run from -96 to 0 across and from -192 to 0 down. Three tiles of 256 make
        // 768, so even at the far end they reach 672 and 576 and still cover 640 x 448.
        float ox = cosf(s_Angle) * 48.0f - 48.0f;
        float oy = sinf(2.0f * s_Angle) * 96.0f - 96.0f;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                o.SetQuadRect((float)(column * 256) + ox, (float)(row * 256) + oy, 256.0f, 256.0f);
                o.SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
                o.DrawTexturedQuad();
            }
        }
        o.Flush();
        NormalBlend(o);
    }

    // Advances whether or not the grid is loaded. Both curves repeat after a full turn, so the
    // wrap at about 2 pi shows no jump.
    s_Angle += 0.01f;
    if (s_Angle >= 6.283f)
        s_Angle -= 6.283f;

    if (CMenuImage *map = handler->FindImage("worldmap")) {
        static const int kMapTop[3] = {24, 34, 36};
        static const int kMapBottom[3] = {34, 43, 28};
        o.SetRenderState(MENU_RS_SRCBLEND, kBlendOne);
        o.SetRenderState(MENU_RS_DESTBLEND, kBlendOne);
        o.SetImageTexture(map);
        CornerColours(o, kMapTop, kMapBottom, (int)(GetRenderAlpha() * 16.0f));
        o.SetQuadRect(0.0f, 80.0f, 640.0f, 368.0f);
        o.SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
        o.DrawTexturedQuad();
        o.Flush();
        NormalBlend(o);
    }
}
