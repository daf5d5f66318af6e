// The satellite court view: crosshair, brackets, the flight to the court,
// static and the reveal of the court's picture.
#include "MenuSatellitePic.h"

#include "GameRand.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuImage.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// map is where WORLDMAP ends its flight, picture the image revealed afterwards, and the marker
// pair the top left of the 4 by 4 marker in overlay coordinates.
struct Court {
    float map[3];
    const char *picture;
    int markerX, markerY;
};

// Indexed by COURTSELECTED from 0, so the order is fixed by the scripts' numbering. Courts may
// share a picture and a map position and differ only in the marker, as entries 3, 8 and 12 do.
const Court kCourts[SATELLITE_COURTS] = {
    {{-5.6f, 3.2f, 8.5f}, "mapaus", 209, 198}, {{2.4f, 2.8f, 8.5f}, "mapbra", 216, 191},
    {{4.1f, -0.5f, 8.5f}, "mapcan", 255, 166}, {{0.1f, 0.1f, 8.5f}, "mapcro", 209, 135},
    {{-0.1f, -0.1f, 8.5f}, "mapcze", 198, 127}, {{0.4f, 0.0f, 8.5f}, "mapfra", 231, 168},
    {{-0.1f, -0.1f, 8.5f}, "mapcze", 180, 102}, {{0.4f, 0.0f, 8.5f}, "mapfra", 194, 105},
    {{0.1f, 0.1f, 8.5f}, "mapcro", 200, 171},  {{-1.2f, 1.8f, 8.5f}, "mapken", 188, 191},
    {{4.5f, 1.1f, 8.5f}, "mapmex", 194, 169},  {{0.8f, 0.8f, 8.5f}, "mapmor", 209, 129},
    {{0.1f, 0.1f, 8.5f}, "mapcro", 214, 110},  {{0.8f, 0.8f, 8.5f}, "mapmor", 219, 109},
    {{0.0f, -0.6f, 8.5f}, "mapswe", 217, 129}, {{5.3f, 0.7f, 8.5f}, "mapusa", 200, 142},
};

// Corner texture coordinates of the static, corners 0 to 3.
const float kStaticCorners[7][8] = {
    {0, 0, 1, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1, 1},
    {1, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 1},
};

// Engine render-state values.
constexpr int kBlendSrcColour = 3;
constexpr int kBlendInvSrcColour = 4;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendInvSrcAlpha = 6;
constexpr int kFilterNearest = 1;
constexpr int kFilterLinear = 2;

// Converting a float that does not fit an int is undefined, so infinities, NaN and huge values
// give 0. Others lose their fraction towards zero: 7.9 gives 7.
int Truncate(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? (int)value : 0;
}

} // namespace

// Begins unstopped at timer 0, so the sequence starts counting once the object is visible, even
// before a CALL 0.
CMenuSatellitePic::CMenuSatellitePic()
    : CMenuComponent(SATELLITE_PIC_KIND), m_Stopped(0), m_CrosshairX(0), m_CrosshairY(0), m_Timer(0), m_Zoom(16.0f),
      m_MapPosition{0.0f, 0.0f, 2.5f}
{
}

// Looks the name up through the parent. The result may be null, and callers must check it.
CMenuComponent *CMenuSatellitePic::Find(const char *name)
{
    return GetParent() != nullptr ? GetParent()->FindObject(name) : nullptr;
}

// Read from the script variable at each call, not cached, so a change during the flight bends it
// towards the new court. The result is always a valid index into kCourts.
int CMenuSatellitePic::SelectedCourt()
{
    const int court = gc_MenuScriptHandler.GetVariableIntValue("COURTSELECTED");
    if (court < 0 || court >= SATELLITE_COURTS) {
        Trace(0, TRACE_MENUS, "CMenuSatellitePic: COURTSELECTED %d names no court, court 0 shown\n", court);
        return 0;
    }
    return court;
}

// Ignored once the picture phase starts at 310. Before that, a new value restarts the sequence if
// the timer is below 5 or the move exceeds 2; smaller drift is stored without a restart. At tick
// 20, going from 100 to 102 keeps the timer, while 103 resets it.
void CMenuSatellitePic::MoveCrosshair(int32_t *axis, int value)
{
    if (m_Timer >= 310)
        return;
    if (value != *axis && (m_Timer < 5 || std::abs(value - *axis) > 2))
        m_Timer = 0;
    *axis = value;
}

// The number carries both command and argument: 0 restarts, 1 stops, 1150 puts the crosshair at X
// 150 and 2150 at Y 150. Nudges of one unit are -1 and -2 for Y down and up in value, -3 and -4
// likewise for X.
void CMenuSatellitePic::OnCall(int number)
{
    if (number == 0) {
        m_Stopped = 0;
        m_Timer = 0;
        m_MapPosition[0] = 0.0f;
        m_MapPosition[1] = 0.0f;
        m_MapPosition[2] = 2.5f;
        if (CMenuComponent *map = Find("WORLDMAP")) {
            map->SetPosition(m_MapPosition[0], m_MapPosition[1], m_MapPosition[2]);
            // Needed on a restart because Update hides the map when the flight arrives.
            map->SetVisible(true);
        }
        if (CMenuComponent *view = Find("VIEWTYPETEXT")) {
            const char *text = DefineText("VIRMAPVIEW");
            if (view->GetText() == nullptr || strcmp(view->GetText(), text) != 0)
                view->SetText(text);
        }
        if (CMenuComponent *info = Find("COURTINFOTEXT")) {
            char name[32];
            // Text names count from 1, so court 0 shows COURTINFO1.
            snprintf(name, sizeof name, "COURTINFO%d", gc_MenuScriptHandler.GetVariableIntValue("COURTSELECTED") + 1);
            const char *text = DefineText(name);
            // A repeated CALL 0 for the same court leaves a text that is already showing
            // untouched.
            const bool showing = info->IsVisible() && info->GetText() != nullptr && strcmp(info->GetText(), text) == 0;
            if (!showing) {
                info->SetText(text);
                info->SetVisible(true);
            }
        }
    } else if (number == 1) {
        m_Stopped = 1;
    } else if (number >= 1000 && number <= 1999) {
        MoveCrosshair(&m_CrosshairX, number - 1000);
    } else if (number >= 2000 && number <= 2999) {
        MoveCrosshair(&m_CrosshairY, number - 2000);
    } else if (number >= -4 && number <= -1) {
        int32_t *axis = number >= -2 ? &m_CrosshairY : &m_CrosshairX;
        *axis += (number == -1 || number == -3) ? -1 : 1;
        // Unlike MoveCrosshair, a nudge restarts the sequence at any time, even during the picture
        // phase.
        m_Timer = 0;
    }
}

// The timer counts updates, not seconds. Up to 45 the crosshair shows, then the map flies until it
// arrives or 300 is reached; Render draws static from 300 to 309 and the picture from 310. Hidden
// or stopped, the count stands still but the base update still runs.
bool CMenuSatellitePic::Update(float seconds)
{
    if (IsVisible() && m_Stopped == 0) {
        ++m_Timer;
        // The picture is chosen once, before the flight, and the zoom is rewound because Render
        // only ever raises it.
        if (m_Timer == 45) {
            m_Zoom = 16.0f;
            SetImage(kCourts[SelectedCourt()].picture);
        }
        CMenuComponent *crosshair = Find("CROSSHAIR");
        if (m_Timer <= 45) {
            if (crosshair != nullptr)
                crosshair->SetVisible(true);
        } else if (m_Timer <= 300) {
            if (crosshair != nullptr)
                crosshair->SetVisible(false);
            const float *target = kCourts[SelectedCourt()].map;
            bool arrived = true;
            for (int i = 0; i < 3; ++i) {
                // Each tick covers a fifth of what is left: Z goes from 2.5 to 3.7, then 4.66,
                // towards 8.5. From the CALL 0 position all axes are within 0.01 after 29 ticks,
                // at about timer 74.
                m_MapPosition[i] += (target[i] - m_MapPosition[i]) * 0.2f;
                arrived = arrived && std::fabs(target[i] - m_MapPosition[i]) <= 0.01f;
            }
            CMenuComponent *map = Find("WORLDMAP");
            if (map != nullptr)
                map->SetPosition(m_MapPosition[0], m_MapPosition[1], m_MapPosition[2]);
            if (arrived) {
                // Skips the rest of the flight phase. The next update counts to 301, so this
                // arrival step is not repeated.
                m_Timer = 300;
                if (map != nullptr)
                    map->SetVisible(false);
                if (CMenuComponent *view = Find("VIEWTYPETEXT"))
                    view->SetText(DefineText("SATMAPVIEW"));
            }
        }
    }
    return CMenuComponent::Update(seconds);
}

// Draws with the overlay's current colour and texture, so callers clear the texture and set the
// colour first.
void CMenuSatellitePic::DrawBar(IMenuOverlay *overlay, float x, float y, float w, float h)
{
    overlay->SetQuadRect(x, y, w, h);
    overlay->DrawQuad();
}

// Picks what to draw from the timer that Update advances, but raises m_Zoom itself, so the picture
// sharpens per call of Render rather than per update.
void CMenuSatellitePic::Render()
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    if (!IsVisible() || m_Stopped != 0 || overlay == nullptr)
        return;
    const float cx = (float)m_CrosshairX, cy = (float)m_CrosshairY;
    const float W = GetWidth(), H = GetHeight();
    const float f = GetRenderAlpha();
    // Used as the alpha of the green lines, not as a colour level: corner 0 alpha 200 at render
    // alpha 0.5 gives 100.
    const int green = Truncate((float)GetAlpha(0) * f);

    if (m_Timer >= 5 && m_Timer < 45) {
        // p runs from 0 at tick 5 to 1 at tick 20 and then holds. The four corner brackets start
        // around the edges of the object's area and close to a 50 by 50 frame, from cx - 25 to cx
        // + 25 and cy - 2 to cy + 48.
        const float p = std::min((float)(m_Timer - 5) / 15.0f, 1.0f);
        const float left = cx * p - 25.0f, top = cy * p - 2.0f;
        const float right = W - (W - cx) * p - 25.0f, bottom = H - (H - cy) * p - 2.0f;
        overlay->UseScreenScale();
        overlay->ClearTexture();
        overlay->SetQuadColour(0, 255, 0, green);
        DrawBar(overlay, left, top, 25, 1);
        DrawBar(overlay, left, top + 1, 1, 25);
        DrawBar(overlay, right + 25, top, 25, 1);
        DrawBar(overlay, right + 50, top + 1, 1, 25);
        DrawBar(overlay, right + 25, bottom + 50, 25, 1);
        DrawBar(overlay, right + 50, bottom + 25, 1, 25);
        DrawBar(overlay, left, bottom + 50, 25, 1);
        DrawBar(overlay, left, bottom + 25, 1, 25);
    }
    if (m_Timer >= 45) {
        // g falls from 1 at tick 45 to 0 at tick 60. The frame starts exactly where the brackets
        // closed and opens to 75, 25, 331, 281, around the picture area. With cx 200, L is 175 at
        // tick 45, 155 at tick 48 and 75 at the end.
        const float g = 1.0f - std::min((float)(m_Timer - 45) / 15.0f, 1.0f);
        const float L = 75.0f - (75.0f - (cx - 25.0f)) * g;
        const float T = 25.0f - (25.0f - (cy - 2.0f)) * g;
        const float R = 331.0f - (331.0f - (cx + 25.0f)) * g;
        const float B = 281.0f - (281.0f - (cy + 48.0f)) * g;
        overlay->ClearTexture();
        overlay->SetQuadColour(0, 255, 0, green);
        DrawBar(overlay, L, T, R - L, 1);
        DrawBar(overlay, R, T, 1, B - T);
        DrawBar(overlay, L, T, 1, B - T);
        DrawBar(overlay, L, B, R - L, 1);
    }
    CMenuComponent *root = GetRoot();
    if (m_Timer >= 300 && m_Timer <= 309) {
        CMenuImage *image = root != nullptr ? root->FindImage("static") : nullptr;
        if (image != nullptr && image->GetTexture() != nullptr) {
            // A new random corner order at each draw turns or mirrors the one image, which makes
            // the static flicker.
            const float *uv = kStaticCorners[GameRand() % 7];
            overlay->SetImageTexture(image);
            overlay->SetQuadColour(255, 255, 255, 255);
            overlay->SetQuadRect(76, 26, 255, 255);
            overlay->SetQuadCornerUVs(uv[0], uv[1], uv[2], uv[3], uv[4], uv[5], uv[6], uv[7]);
            overlay->DrawTexturedQuad();
        }
    }
    if (m_Timer >= 310) {
        // Grows by 4 up to 128, by 6 up to 194, then by 8, capped at 255. Starting from 16 this
        // takes 28, 11 and 8 draws, 47 in all.
        m_Zoom += m_Zoom > 192.0f ? 8.0f : m_Zoom > 127.0f ? 6.0f : 4.0f;
        if (m_Zoom > 255.0f)
            m_Zoom = 255.0f;
        CMenuImage *image = root != nullptr && GetImageName() != nullptr ? root->FindImage(GetImageName()) : nullptr;
        if (image != nullptr && image->GetTexture() != nullptr) {
            overlay->SetImageTexture(image);
            overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), Truncate((float)GetAlpha(0) * f));
            overlay->SetQuadRect(76, 26, 255, 255);
            if (m_Zoom < 255.0f) {
                // The quad keeps its size while the texture range grows, starting at 1 to 18 when
                // the zoom is 20. Nearest filtering keeps the stretched texels as hard blocks.
                overlay->SetQuadUVPixels(1, 1, m_Zoom - 2.0f, m_Zoom - 2.0f);
                overlay->SetRenderState(MENU_RS_SRCBLEND, kBlendSrcColour);
                overlay->SetRenderState(MENU_RS_DESTBLEND, kBlendInvSrcColour);
                overlay->SetRenderState(MENU_RS_FILTER, kFilterNearest);
                overlay->DrawTexturedQuad();
                overlay->SetRenderState(MENU_RS_FILTER, kFilterLinear);
                // The overlay's own blending back for what is drawn after the
                // picture (without the backdrop nothing else would reset it).
                overlay->SetRenderState(MENU_RS_SRCBLEND, kBlendSrcAlpha);
                overlay->SetRenderState(MENU_RS_DESTBLEND, kBlendInvSrcAlpha);
            } else {
                overlay->SetQuadUVPixels(1, 1, 254, 254);
                overlay->DrawTexturedQuad();
            }
        }
        // Drawn after the picture so that it lies on top, and only at full zoom. The pulse works
        // through alpha: 0.5 at render alpha 1 gives 127.
        if (m_Zoom >= 255.0f) {
            const Court &court = kCourts[SelectedCourt()];
            overlay->ClearTexture();
            overlay->SetQuadColour(0, 255, 0, Truncate(overlay->GetPulse() * 255.0f * f));
            DrawBar(overlay, (float)court.markerX, (float)court.markerY, 4, 4);
        }
    }
}
