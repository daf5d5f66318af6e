// The tennis court screen: camera presets and ease, match layouts, the
// choice of players with their markers, pictures and statistics.
#include "MenuTennisCourt.h"

#include "GameScreenHost.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuHost.h"
#include "MenuList.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "MenuSpline.h"
#include "PlayerInfo.h"
#include "rpspline.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using Vector = CMenuTennisCourt::Vector;

// Drives the court page: a camera that drifts along two splines and is pulled towards presets, and
// a selection that fills the places of a match one by one. OnCall is the entry for script codes
// and sets the layout, the preset and the next place. ChoosePlayer looks up a step by layout and
// next place, applies it, and calls OnCall again with the step's camera code, which moves both the
// view and the next place on. Update works out the camera from the state OnCall left, and Render
// aims it before drawing the court and the markers.
struct Preset {
    int code;
    Vector position, aim;
    float positionPull, aimPull, ease;
    int place;  // -1: the next place is kept
};

// Codes 6 to 9 also pick the next place, 0 to 3, which is how a step's camera code leads to the
// following step. A pull of 1 lands on the preset, less leaves part of the spline's drift in the
// view, and more overshoots it.
const Preset kPresets[] = {
    {1, {-5.25f, 7.75f, 19.25f}, {0, 0, 2}, 1.1f, 0.85f, 0.03f, -1},
    {2, {12, 28.75f, 7.25f}, {0, 0, 0}, 1.15f, 0.65f, 0.03f, -1},
    {6, {13.5f, 15, 29.25f}, {12, 5, -53}, 1.1f, 0.85f, 0.03f, 0},
    {7, {-11.5f, 15, 29.25f}, {42, 8, -31}, 1.1f, 0.85f, 0.03f, 1},
    {8, {3.5f, 7, -25}, {-60, 13, 89}, 1.1f, 0.85f, 0.03f, 2},
    {9, {-6.5f, 9, -27.75f}, {-17, 13, 92}, 1.1f, 0.85f, 0.03f, 3},
    {30, {0, 2, 38}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {31, {0, 14, 47.5f}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {32, {0, -6, 58}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {33, {0, 23, 63}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {34, {0, -16, 70.5f}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {35, {0, 2, 80.5f}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {36, {0, -11, 90.5f}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
    {40, {0, 8.6f, 36.5f}, {0, -32, -7}, 1.0f, 1.0f, 0.13f, -1},
    {41, {9, 29, 50}, {13, 0, -2}, 1.05f, 0.5f, 0.13f, -1},
    {42, {-2, -7, 58}, {-42, 0, -12}, 1.05f, 0.5f, 0.13f, -1},
    {43, {11, 35, 67}, {0, 0, 0}, 1.05f, 0.5f, 0.13f, -1},
};

// The pad that opened the selection, in the layouts' slot table.
constexpr int P = 99;
// No pad is assigned by a choosing step.
constexpr int NONE = -99;

// Just the first `places` entries of order and markers count; a two-place layout leaves the others
// zero.
struct Layout {
    int slots[4][2];    // (pad, court position) of player slots 0 to 3
    int order[4];       // places in choosing order
    int markers[4];     // their markers
    int places;
};

// Indexed by m_MatchLayout - 1. In the third layout place 3 is third in choosing order, so its
// marker is -2.
const Layout kLayouts[7] = {
    {{{P, 0}, {-1, 3}, {-1, -1}, {-1, -1}}, {0, 3}, {1, -1}, 2},
    {{{P, 0}, {-2, 3}, {-1, -1}, {-1, -1}}, {0, 3}, {1, 2}, 2},
    {{{P, 0}, {-1, 1}, {-1, 3}, {-1, 2}}, {0, 1, 3, 2}, {1, -1, -2, -3}, 4},
    {{{P, 0}, {-2, 1}, {-1, 3}, {-1, 2}}, {0, 1, 3, 2}, {1, 2, -1, -2}, 4},
    {{{P, 0}, {-1, 1}, {-2, 3}, {-1, 2}}, {0, 1, 3, 2}, {1, -1, 2, -2}, 4},
    {{{P, 0}, {-2, 1}, {-2, 3}, {-1, 2}}, {0, 1, 3, 2}, {1, 2, 3, -1}, 4},
    {{{P, 0}, {-2, 1}, {-2, 3}, {-2, 2}}, {0, 1, 3, 2}, {1, 2, 3, 4}, 4},
};

// One choice: the slot it fills, the pad given to that slot, the item's
// marker, the camera code of the next place (0: the selection finishes), the
// list's new colour (red -1: unchanged), whether it also finishes in game
// mode 3 and whether every pad may then drive the list.
struct Step {
    int slot, pad, marker, camera;
    // Red alone is tested for -1, because {-1} leaves green and blue at 0.
    int colour[3];
    bool finishInMode3, allPads;
};

// Steps of each layout for next place 0, 1, 3 and any other.
const Step kSteps[7][4] = {
    {{0, 0, 1, 9, {207, 204, 206}, true, false},
     {1, NONE, -1, 0, {-1}, false, false},
     {1, NONE, -1, 0, {-1}, false, false},
     {1, NONE, -1, 0, {-1}, false, false}},
    {{0, 0, 1, 9, {235, 155, 90}, false, false},
     {1, 1, 2, 0, {-1}, false, false},
     {1, 1, 2, 0, {-1}, false, false},
     {1, 1, 2, 0, {-1}, false, false}},
    {{0, NONE, 1, 7, {207, 204, 206}, false, false},
     {1, NONE, -1, 9, {-1}, false, false},
     {2, NONE, -2, 8, {-1}, false, false},
     {3, NONE, -3, 0, {-1}, false, false}},
    {{0, NONE, 1, 7, {235, 155, 90}, false, false},
     {1, 1, 2, 9, {170, 172, 177}, true, false},
     {2, NONE, -1, 8, {-1}, false, false},
     {3, NONE, -2, 0, {-1}, false, false}},
    {{0, NONE, 1, 7, {207, 204, 206}, false, false},
     {1, NONE, -1, 9, {235, 155, 90}, false, false},
     {2, 1, 2, 8, {202, 163, 166}, false, false},
     {3, NONE, -2, 0, {-1}, false, false}},
    {{0, NONE, 1, 7, {235, 155, 90}, false, false},
     {1, 1, 2, 9, {151, 248, 148}, false, false},
     {2, 2, 3, 8, {160, 210, 212}, false, false},
     {3, NONE, -1, 0, {-1}, false, false}},
    {{0, NONE, 1, 7, {235, 155, 90}, false, true},
     {1, 1, 2, 9, {151, 248, 148}, false, false},
     {2, 2, 3, 8, {147, 168, 253}, false, false},
     {3, 3, 4, 0, {-1}, false, false}},
};

// Indexed by the same place numbers as m_NextPlace and Layout::order; places 0 and 1 lie at
// positive z, 2 and 3 at negative z.
const Vector kPlaces[4] = {{2.5f, 1, 13}, {-2, 1, 9}, {2.5f, 1, -9}, {-2.5f, 1, -14}};

// The factor is not clamped, and the presets rely on that: from 0 to 10 with t = 1.1 gives 11.
Vector Lerp(const Vector &a, const Vector &b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

bool Finite(const Vector &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Converting a NaN or an out-of-range float to int is undefined in C++, so such values become 0.
// The limit of 2.0e9 lies just under the largest 32-bit int.
int Truncate(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? (int)value : 0;
}

} // namespace

// A next place of -1 highlights no marker, and m_CameraPlaced keeps Render from aiming the camera
// before Update has worked out a view.
CMenuTennisCourt::CMenuTennisCourt()
    : CMenuComponent(TENNIS_COURT_KIND), m_MatchLayout(0), m_NextPlace(-1), m_PresetActive(false),
      m_PresetPosition{}, m_PresetAim{}, m_PositionPull(1.0f), m_AimPull(1.0f), m_Progress(0.0f), m_EaseRate(0.03f),
      m_StartPosition{}, m_StartAim{}, m_CameraPosition{}, m_CameraAim{}, m_PositionParameter(0.0f),
      m_AimParameter(0.0f), m_CameraPlaced(false)
{
}

Vector CMenuTennisCourt::PlacePoint(int place)
{
    return place >= 0 && place < 4 ? kPlaces[place] : Vector{0, 0, 0};
}

// Returns 0 for a place the layout does not use, which Render takes as nothing to draw; 0 is no
// marker in the tables.
int CMenuTennisCourt::PlaceMarker(int layout, int place)
{
    if (layout < 1 || layout > 7)
        return 0;
    const Layout &l = kLayouts[layout - 1];
    for (int i = 0; i < l.places; ++i)
        if (l.order[i] == place)
            return l.markers[i];
    return 0;
}

// Falls back to the global handler when the root is not one, so callers use the result without a
// null test.
CMenuScriptHandler *CMenuTennisCourt::Handler()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    return handler != nullptr ? handler : &gc_MenuScriptHandler;
}

// Searches from the parent, so the named objects are found on the same page; null without a parent
// or a match.
CMenuComponent *CMenuTennisCourt::Find(const char *name)
{
    return GetParent() != nullptr ? GetParent()->FindObject(name) : nullptr;
}

// Also null when the object of that name is not a list.
CMenuList *CMenuTennisCourt::PlayerList()
{
    return dynamic_cast<CMenuList *>(Find("PLAYERSUBMENU"));
}

bool CMenuTennisCourt::Update(float seconds)
{
    CMenuScriptHandler *handler = Handler();
    CMenuSpline *positionSpline = handler->FindSpline("MMENUP.SPL");
    CMenuSpline *aimSpline = handler->FindSpline("MMENUA.SPL");
    // Without its splines the camera stays where it is and nothing of the
    // component moves; answering "still moving" would hold the page's
    // transitions (and its visible list) for ever.
    if (positionSpline == nullptr || positionSpline->GetSpline() == nullptr || aimSpline == nullptr ||
        aimSpline->GetSpline() == nullptr)
        return false;
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    RpSplineFindMatrix(positionSpline->GetSpline(), rpSPLINEPATHSMOOTH, m_PositionParameter, nullptr, &matrix);
    const Vector p = {matrix.pos.x, matrix.pos.y, matrix.pos.z};
    // Reset so that nothing of the position spline's matrix carries over into the aim.
    RwMatrixSetIdentity(&matrix);
    RpSplineFindMatrix(aimSpline->GetSpline(), rpSPLINEPATHSMOOTH, m_AimParameter, nullptr, &matrix);
    const Vector a = {matrix.pos.x, matrix.pos.y, matrix.pos.z};

    // Each update covers a fixed share of what remains: at 0.03 the progress runs 0.03, 0.0591 and
    // so on, about 95 per cent after 100 updates. It depends on the number of calls, not on
    // seconds.
    m_Progress += (1.0f - m_Progress) * m_EaseRate;
    if (m_Progress > 1.0f)
        m_Progress = 1.0f;
    Vector targetPosition = p, targetAim = a;
    // The pull is measured from the moving spline point, so a preset with a pull other than 1
    // still sways a little as the splines advance.
    if (m_PresetActive) {
        targetPosition = Lerp(p, m_PresetPosition, m_PositionPull);
        targetAim = Lerp(a, m_PresetAim, m_AimPull);
    }
    // Blended from where the camera stood when the preset was set or dropped, which keeps the
    // change of view free of a jump.
    m_CameraPosition = Lerp(m_StartPosition, targetPosition, m_Progress);
    m_CameraAim = Lerp(m_StartAim, targetAim, m_Progress);
    m_CameraPlaced = true;

    // The two parameters run at different rates, about 1000 updates a round for the position and
    // 3700 for the aim, so the views do not repeat together. Subtracting 1 keeps the remainder at
    // the wrap.
    m_PositionParameter += 0.001f;
    if (m_PositionParameter > 1.0f)
        m_PositionParameter -= 1.0f;
    m_AimParameter += 0.00027f;
    if (m_AimParameter > 1.0f)
        m_AimParameter -= 1.0f;
    return CMenuComponent::Update(seconds);
}

void CMenuTennisCourt::Render()
{
    if (!IsVisible())
        return;
    // Without its splines the camera has no place yet; aiming it at the point
    // it stands on (within a micron: the splines' rounding) would give it no
    // direction. It keeps its last view.
    const Vector d = {m_CameraAim.x - m_CameraPosition.x, m_CameraAim.y - m_CameraPosition.y,
                      m_CameraAim.z - m_CameraPosition.z};
    IMenuHost *host = Handler()->GetHost();
    if (m_CameraPlaced && Finite(m_CameraPosition) && Finite(m_CameraAim) && d.x * d.x + d.y * d.y + d.z * d.z > 1.0e-12f &&
        host != nullptr) {
        const float from[3] = {m_CameraPosition.x, m_CameraPosition.y, m_CameraPosition.z};
        const float at[3] = {m_CameraAim.x, m_CameraAim.y, m_CameraAim.z};
        host->CameraLookAt(1, from, at);
    }
    for (const char *name : {"LINES", "NET"}) {
        CMenuComponent *object = Find(name);
        if (object == nullptr)
            continue;
        // Both objects are shown just for this draw and left hidden afterwards, whatever they were
        // before.
        object->SetVisible(true);
        object->Render();
        object->SetVisible(false);
    }
    if (m_MatchLayout < 1 || m_MatchLayout > 7)
        return;
    // A later marker covers an earlier one where they overlap: place 0 over 1, and 2 over 3.
    static const int kDrawOrder[4] = {1, 0, 3, 2};
    const Layout &layout = kLayouts[m_MatchLayout - 1];
    for (int place : kDrawOrder) {
        const int marker = PlaceMarker(m_MatchLayout, place);
        if (marker == 0 || (layout.places == 2 && place != 0 && place != 3))
            continue;
        DrawPlaceMarker(marker, kPlaces[place], place == m_NextPlace);
    }
}

void CMenuTennisCourt::DrawPlaceMarker(int marker, const Vector &point, bool highlighted)
{
    // No computer's marker where the person chooses no opponent: the arcade
    // ladder picks its own (mode 3), and a practice (modes 1 and 6) has none.
    const int gameMode = Handler()->GetVariableIntValue("GAMEMODE");
    if (marker < 0 && (gameMode == 3 || gameMode == 1 || gameMode == 6))
        return;
    IMenuOverlay *overlay = Handler()->GetOverlay();
    if (overlay == nullptr)
        return;
    const float in[3] = {point.x, point.y, point.z};
    float view[3];
    // A point at or behind the camera has no place on the screen. The negated test also turns away
    // a NaN depth.
    if (!GetGameScreenHost().TransformToView(in, view) || !(view[2] > 0.0f))
        return;
    // Dividing by depth gives a fraction of the 640 by 448 screen: a view point of (2, 1, 4) lands
    // at x 320, y 112.
    const int x = Truncate(view[0] / view[2] * 640.0f);
    const int y = Truncate(view[1] / view[2] * 448.0f);
    overlay->SetImage(4);
    int height;
    // Cells are 60 pixels apart, positive markers in the upper row and negative ones in the row
    // starting at 74. Marker 2 starts at x 60 and marker -1 at x 0.
    if (marker > 0) {
        overlay->SetQuadUVPixels((float)(60 * (marker - 1)), 0.0f, 59.0f, 74.0f);
        height = 74;
    } else {
        overlay->SetQuadUVPixels((float)(60 * (-marker - 1)), 74.0f, 59.0f, 56.0f);
        height = 56;
    }
    // The marker of the place being chosen pulses: a pulse of 0 gives alpha 32, a pulse of 1 gives
    // 255.
    const int alpha = highlighted ? Truncate(overlay->GetPulse() * 223.0f) + 32 : 255;
    overlay->SetQuadColour(255, 255, 255, alpha);
    overlay->SetQuadRect((float)(x - 30), (float)(y - height / 2), 59.0f, (float)height);
    overlay->DrawTexturedQuad();
}

// Copies the preset into members, so the nudge codes in OnCall can shift it without touching the
// table. A code not in the table changes nothing.
void CMenuTennisCourt::SetPreset(int code)
{
    for (const Preset &preset : kPresets) {
        if (preset.code != code)
            continue;
        m_PresetActive = true;
        m_PresetPosition = preset.position;
        m_PresetAim = preset.aim;
        m_PositionPull = preset.positionPull;
        m_AimPull = preset.aimPull;
        m_StartPosition = m_CameraPosition;
        m_StartAim = m_CameraAim;
        // Code 6 starts with the ease complete, so the next update cuts straight to the first
        // place; the others glide.
        m_Progress = code == 6 ? 1.0f : 0.0f;
        m_EaseRate = preset.ease;
        // Presets with place -1 move just the camera and leave the selection where it was.
        if (preset.place >= 0)
            m_NextPlace = preset.place;
        return;
    }
}

// Codes outside the ranges tested here fall through to SetPreset, so a new preset code must stay
// clear of them.
void CMenuTennisCourt::OnCall(int code)
{
    // Drops the preset and layout and eases back to the bare spline path; m_NextPlace is left
    // alone.
    if (code == 0) {
        m_PresetActive = false;
        m_MatchLayout = 0;
        m_Progress = 0.0f;
        m_EaseRate = 0.03f;
        m_StartPosition = m_CameraPosition;
        m_StartAim = m_CameraAim;
    } else if (code >= 10 && code <= 16) {
        // Codes 10 to 16 give layouts 1 to 7 and also hand the slots to the game, with P replaced
        // by the pad of the last event. Codes 20 to 26 set the layout alone: 12 and 22 both give
        // layout 3.
        m_MatchLayout = code - 9;
        const int pad = Handler()->GetLastEventPad();
        int players[4][2];
        for (int slot = 0; slot < 4; ++slot) {
            const int *entry = kLayouts[m_MatchLayout - 1].slots[slot];
            players[slot][0] = entry[0] == P ? pad : entry[0];
            players[slot][1] = entry[1];
        }
        GetGameScreenHost().SetGamePlayers(players);
    } else if (code >= 20 && code <= 26) {
        m_MatchLayout = code - 19;
    } else if (code == 50) {
        if (CMenuList *list = PlayerList()) {
            list->SetColor(244, 236, 73, 255);
            // All pads are shut out first, so the list then answers to the pad of slot 0 alone.
            // OnCall(6) makes place 0 the next one and cuts the camera there.
            list->AllowNoPads();
            list->AllowPad(GetGameScreenHost().GetControllerAssignment(0));
            OnCall(6);
        }
    } else if (code >= 51 && code <= 82) {
        // Codes 51 to 82 stand for player indices 0 to 31, as do 100 to 131 below.
        ShowStatistics(code - 51);
    } else if (code >= 100 && code <= 131) {
        ChoosePlayer(code - 100);
    } else if (code >= 1000 && code <= 1005) {
        // Odd codes add half a unit and even ones take it away; the pairs go x, z, y, so 1002
        // lowers z and 1005 raises y. The shift lasts until the next preset is set, and 1100 to
        // 1105 do the same for the position.
        const float step = (code & 1) != 0 ? 0.5f : -0.5f;
        float *axis = code <= 1001 ? &m_PresetAim.x : code <= 1003 ? &m_PresetAim.z : &m_PresetAim.y;
        *axis += step;
    } else if (code >= 1100 && code <= 1105) {
        const float step = (code & 1) != 0 ? 0.5f : -0.5f;
        float *axis =
            code <= 1101 ? &m_PresetPosition.x : code <= 1103 ? &m_PresetPosition.z : &m_PresetPosition.y;
        *axis += step;
    } else {
        SetPreset(code);
    }
}

// All the checks come before the first change, so a refused choice leaves the selection as it was.
// A player already taken is a disabled item and cannot be chosen twice.
void CMenuTennisCourt::ChoosePlayer(int index)
{
    CMenuList *list = PlayerList();
    if (list == nullptr || !list->IsItemEnabled(index))
        return;
    if (GameScreenPlayerInfo(index, "CMenuTennisCourt choice") == nullptr)
        return;
    const int gameMode = Handler()->GetVariableIntValue("GAMEMODE");
    if (m_MatchLayout < 1 || m_MatchLayout > 7)
        return;
    // Maps the place to its column in kSteps: place 3 is column 2, and place 2, last in the
    // four-place order, is column 3. With layout 4 and next place 1, the step fills slot 1 from
    // pad 1, sets marker 2 and calls code 9, which makes place 3 next.
    const int column = m_NextPlace == 0 ? 0 : m_NextPlace == 1 ? 1 : m_NextPlace == 3 ? 2 : 3;
    const Step &step = kSteps[m_MatchLayout - 1][column];
    IGameScreenHost &host = GetGameScreenHost();
    // NONE leaves the slot's pad as it was assigned before.
    if (step.pad != NONE)
        host.SetControllerAssignment(step.slot, step.pad);
    host.SetPlayerModel(step.slot, index);
    // Must come before ShowPlayerPicture, which greys the picture and shows the selected sign for
    // a disabled item.
    list->EnableItem(index, false);
    ShowPlayerPicture(index);
    SetListMarker(step.marker, index);
    if (step.camera == 0) {
        Finish();
        return;
    }
    // Changes m_NextPlace; the step was looked up before this and stays valid, as it refers to the
    // constant table.
    OnCall(step.camera);
    if (step.colour[0] >= 0)
        list->SetColor(step.colour[0], step.colour[1], step.colour[2], 255);
    if (step.allPads)
        list->AllowAllPads();
    // In mode 3 a marked step ends the selection early: the first choice in layout 1, the second
    // in layout 4.
    if (step.finishInMode3 && gameMode == 3)
        Finish();
}

// Goes to the page the parent names as next; without a parent nothing happens.
void CMenuTennisCourt::Finish()
{
    if (GetParent() == nullptr)
        return;
    Handler()->GotoMenuByName(GetParent()->GetNextPageName());
}

void CMenuTennisCourt::SetListMarker(int marker, int item)
{
    CMenuList *list = PlayerList();
    if (list == nullptr)
        return;
    void *raster = GetGameScreenHost().GetOverlayImageRaster(4);
    // Icons are 16 pixels apart in the image DrawPlaceMarker also uses: marker 3 starts at x 32 in
    // the row at 140, marker -3 at x 32 in the row at 160.
    if (marker > 0)
        list->SetItemIcon(item, raster, 15, 19, (marker - 1) * 16, 140, 15, 19);
    else
        list->SetItemIcon(item, raster, 15, 15, (-marker - 1) * 16, 160, 15, 15);
}

void CMenuTennisCourt::ShowPlayerPicture(int index)
{
    CMenuComponent *selected = Find("PLAYERSELECTED");
    // Hidden first, so the sign does not linger from the previous player when this one is still
    // free or there is no picture object.
    if (selected != nullptr)
        selected->SetVisible(false);
    CMenuComponent *picture = Find("PLAYERPICY");
    if (picture == nullptr)
        return;
    char image[32];
    snprintf(image, sizeof image, "player%d", GameScreenPictureNumber(index));
    picture->SetImage(image);
    picture->SetColor(255, 255, 255, 255);
    picture->SetVisible(true);
    CMenuList *list = PlayerList();
    if (list != nullptr && !list->IsItemEnabled(index)) {
        picture->SetColor(128, 128, 128, 255);
        if (selected != nullptr)
            selected->SetVisible(true);
    }
}

// Fills the page's STAT texts from the player's record and ends with the picture. Without a record
// the earlier texts stay, and a text object the page lacks is skipped.
void CMenuTennisCourt::ShowStatistics(int index)
{
    const CPlayerInfo *info = GameScreenPlayerInfo(index, "CMenuTennisCourt statistics");
    if (info == nullptr)
        return;
    const bool metric = GetGameScreenHost().IsMetric();
    char text[256];
    auto set = [this](const char *name, const char *value) {
        if (CMenuComponent *object = Find(name))
            object->SetText(value);
    };
    set("STATNAME", info->m_Name);
    char hometown[PLAYER_PLACE_SIZE];
    snprintf(hometown, sizeof hometown, "%s", info->m_HomeTown);
    snprintf(text, sizeof text, "%s\n  %s", hometown, DefineText(info->m_Country));
    set("STATCOUNTRY", text);
    // Height is kept in inches: 74 shows as 1.88m or as 6' 2".
    if (metric)
        snprintf(text, sizeof text, "%.2fm", (double)((float)info->m_Height * 0.0254f));
    else
        snprintf(text, sizeof text, "%d' %d\"", info->m_Height / 12, info->m_Height % 12);
    set("STATHEIGHT", text);
    snprintf(text, sizeof text, "%d", info->m_Year);
    set("STATDOB", text);
    // Speed is kept in miles per hour; 120 shows as 192 KPH.
    if (metric)
        snprintf(text, sizeof text, "%d KPH", Truncate((float)info->m_ServeSpeed * 1.6f));
    else
        snprintf(text, sizeof text, "%d MPH", info->m_ServeSpeed);
    set("STATSPEED", text);
    set("STATSTRENGTH", "");
    static const struct {
        int bit;
        const char *define;
    } kSurfaces[] = {{PLAYER_HARD, "CSURFACE22"},
                     {PLAYER_GRASS, "CSURFACE20"},
                     {PLAYER_CLAY, "CSURFACE21"},
                     {PLAYER_CARPET, "CSURFACE23"}};
    // The buffer still holds the speed text, and the loop appends to what is there.
    text[0] = '\0';
    for (const auto &surface : kSurfaces) {
        if ((info->m_Surfaces & surface.bit) == 0)
            continue;
        // A surface without a text is skipped before the separator is chosen, so no stray comma
        // appears. The names follow the table's order.
        CMenuDefine *define = FindDefine(surface.define);
        if (define == nullptr || define->GetText() == nullptr)
            continue;
        const size_t used = strlen(text);
        // The size passed is the room left, so a long list is cut at the buffer's end and stays
        // terminated.
        snprintf(text + used, sizeof text - used, "%s%s", used != 0 ? ", " : "", define->GetText());
    }
    set("STATSURFACE", text);
    ShowPlayerPicture(index);
}
