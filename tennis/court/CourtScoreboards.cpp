// The 3D boards: visibility by the camera's heading against each board's
// bearing, and one board's three blocks of 3D text.
#include "CourtScoreboards.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Angles.h"
#include "ScoreboardHost.h"

namespace {

// Keeps a fixed list of boards and draws those the camera heading allows as blocks of 3D text.
// AddBoard fills the list, and Render picks boards and calls DrawBoard with blending and culling
// set for text, then puts back the states it found. DrawBoard takes names and scores from the
// scoreboard host on every call, queues the texts of a block and renders them with that block's
// matrix.
constexpr int kNameSize = 64;

void *StateValue(uintptr_t value) { return reinterpret_cast<void *>(value); }

// Measured from +z towards +x and brought into 0 to 360: a vector along +z gives 0, and one along
// -x turns from -90 into 270.
float Heading(const RwV3d &v)
{
    float h = ATan2Deg(v.x, v.z);
    return h < 0.0f ? h + 360.0f : h;
}

// A roster name, cut to the buffer and upper-cased.
void UpperName(const char *name, char *out)
{
    std::snprintf(out, kNameSize, "%s", name ? name : "");
    for (char *c = out; *c; c++)
        *c = (char)std::toupper((unsigned char)*c);
}

// A block's matrix: the board's frame followed by its own shift.
void BlockMatrix(RwMatrix *m, const RwV3d &pos, const RwV3d &at, const RwV3d &up, float dx, float dy)
{
    RwV3d right;
    // up cross at gives the right axis: up +y and at +z yield +x. The result is not normalised, so
    // the two should be unit length and at right angles.
    RwV3dCrossProduct(&right, &up, &at);
    RwMatrixSetIdentity(m);
    *RwMatrixGetRight(m) = right;
    *RwMatrixGetUp(m) = up;
    *RwMatrixGetAt(m) = at;
    RwV3d p = pos;
    p.x += right.x * dx + up.x * dy;
    p.y += right.y * dx + up.y * dy;
    p.z += right.z * dx + up.z * dy;
    *RwMatrixGetPos(m) = p;
    // The axes were written straight into the matrix after it was marked as identity; without this
    // call RenderWare could go on treating it as one.
    RwMatrixUpdate(m);
}

}  // namespace

void CCourtScoreboards::AddBoard(const RwV3d *position, const RwV3d *at, const RwV3d *up, float size)
{
    if (m_NumBoards >= COURT_MAX_SCOREBOARDS || !position || !at || !up)
        return;
    m_BoardPos[m_NumBoards] = *position;
    m_BoardAt[m_NumBoards] = *at;
    m_BoardUp[m_NumBoards] = *up;
    m_BoardSize[m_NumBoards] = size;
    m_NumBoards++;
}

void CCourtScoreboards::Render()
{
    IScoreboardHost *host = GetScoreboardHost();
    if (!host)
        return;
    void *cull = nullptr, *src = nullptr, *dst = nullptr;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, StateValue(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, StateValue(rwBLENDINVSRCALPHA));
    const float h = Heading(host->GetCameraAt());
    for (int i = 0; i < m_NumBoards && i < COURT_MAX_SCOREBOARDS; i++) {
        // Taken as it is, not folded into +-180: 350 against 10 is drawn.
        const float d = Heading(m_BoardAt[i]) - h;
        // A small difference means camera and board look the same way, so the camera would see the
        // back. With the camera at 0, a board at 40 is skipped and one at 180, facing it, is
        // drawn.
        if (d >= -70.5f && d <= 70.5f)
            continue;
        DrawBoard(m_BoardPos[i], m_BoardAt[i], m_BoardUp[i], m_BoardSize[i]);
    }
    RwRenderStateSet(rwRENDERSTATECULLMODE, cull);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, src);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, dst);
}

void DrawBoard(const RwV3d &pos, const RwV3d &at, const RwV3d &up, float a)
{
    IScoreboardHost *host = GetScoreboardHost();
    if (!host || host->IsFirstDefaultGameCamera())
        return;
    const float small = 0.5f * 0.72f * a, large = 1.2f * 0.72f * a;
    RwMatrix m;
    char name[kNameSize];

    // Names.
    static const float singlesY[2] = {0.0f, -0.48f};
    // The gap between the second and third name leaves -0.24 free for the "VS" line, with each
    // pair on its own side of it.
    static const float doublesY[4] = {0.0f, -0.12f, -0.36f, -0.48f};
    const bool doubles = host->IsDoubles();
    const int players = doubles ? 4 : 2;
    for (int n = 0; n < players; n++) {
        // The buffer is refilled for each player before the block is rendered, so this works only
        // if Add3DText keeps its own copy.
        UpperName(host->GetPlayerNameByIndex(n), name);
        host->Add3DText(0.6f * a, (doubles ? doublesY[n] : singlesY[n]) * a, 0.0f, small, name, true);
    }
    host->Add3DText(0.6f * a, -0.24f * a, 0.0f, small, "VS", true);
    BlockMatrix(&m, pos, at, up, 0.0f, 0.0f);
    host->Render3DText(&m);

    // Points: a two-character text shows as two separate characters.
    const char *points[2] = {host->GetPoints(0), host->GetPoints(1)};
    for (int team = 0; team < 2; team++) {
        const char *text = points[team] ? points[team] : "";
        if (std::strlen(text) >= 2) {
            // "40" puts "4" at 0.27 and "0" at 0.48 times the size. A single character skips this
            // loop and stands at 0.48, in line with the last digit of the other team.
            const char first[2] = {text[0], '\0'};
            host->Add3DText(0.27f * a, team == 0 ? 0.0f : -0.33f * a, 0.0f, large, first, true);
        }
    }
    for (int team = 0; team < 2; team++) {
        const char *text = points[team] ? points[team] : "";
        const char *rest = std::strlen(text) >= 2 ? text + 1 : text;
        host->Add3DText(0.48f * a, team == 0 ? 0.0f : -0.33f * a, 0.0f, large, rest, true);
    }
    BlockMatrix(&m, pos, at, up, -0.9f * a, -0.03f * a);
    host->Render3DText(&m);

    // Sets won and the games of the current set.
    char text[16];
    for (int team = 0; team < 2; team++) {
        std::snprintf(text, sizeof text, "%d", host->GetSetsWon(team));
        host->Add3DText(0.19f * a, team == 0 ? 0.0f : -0.33f * a, 0.0f, large, text, true);
    }
    for (int team = 0; team < 2; team++) {
        std::snprintf(text, sizeof text, "%d", host->GetCurrentSetGames(team));
        host->Add3DText(0.59f * a, team == 0 ? 0.0f : -0.33f * a, 0.0f, large, text, true);
    }
    // The shift runs along the board's own right and up axes, so this block stays beside the
    // points however the board is turned.
    BlockMatrix(&m, pos, at, up, 1.4f * a, -0.03f * a);
    host->Render3DText(&m);
}
