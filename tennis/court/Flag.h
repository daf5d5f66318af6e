// CFlag: a national flag waving on its pole. The cloth is a triangle strip of
// immediate-mode vertices cut from the "flags" atlas (5 columns x 4 rows of
// flags, numbered down each column first) and drooping toward its far edge;
// the pole is a thin crossed strip. The flag has no update of its own: the
// wave, a sine of the system clock, rewrites the cloth's z while drawing.
//
// The court makes one from its FLAG line and draws it in its render list; the
// frontend's animated-flag component owns one and draws it inside the 2D
// overlay (without the pole). The atlas lives in a menu texture dictionary,
// which the menus make reachable through SetTexDictionaryQuery; the clock is
// timeGetTime unless a test installs its own.
#pragma once

#include <cstdint>

#include "rwcore.h"

constexpr int FLAG_MAX_CLOTH_VERTS = 900;
constexpr int FLAG_MAX_POLE_VERTS = 20;
constexpr int FLAG_ATLAS_CELLS = 20;            // 5 columns of 4 flags
constexpr float FLAG_CELL_U = 0.1953125f;       // one atlas cell, in u
constexpr float FLAG_CELL_V = 0.203125f;        // one atlas cell, in v

class CFlag {
public:
    // The menu texture dictionary in slot 0..7, or null.
    using TexDictionaryQuery = RwTexDictionary *(*)(int slot);
    // Milliseconds of the system clock.
    using Clock = uint32_t (*)();
    static constexpr int MENU_TEXDICT_SLOTS = 8;

    CFlag();
    virtual ~CFlag() = default;

    // The menus install the query that finds their dictionaries; null: none.
    static void SetTexDictionaryQuery(TexDictionaryQuery query);
    // Null restores timeGetTime.
    static void SetClock(Clock clock);

    // The pole's foot; the cloth's origin hangs from the pole's top.
    void SetPosition(const RwV3d &position);
    void SetPosition(float x, float y, float z) { SetPosition(RwV3d{x, y, z}); }
    // Takes effect at the next Create.
    void SetSize(float width, float height, float poleHeight);
    void SetWindAngle(float degrees);
    void SetWaveAmplitude(float amplitude) { m_WaveAmplitude = amplitude; }
    // Every cloth vertex's colour, 0..255 each.
    void SetColour(int r, int g, int b, int a);
    // Finds the atlas and the pole's texture, then builds cloth and pole for
    // flag 0..19 (others are clamped with a trace line).
    void Create(int flagIndex);
    void BuildMesh(int flagIndex);
    // Waves the cloth and draws it; in a menu without the pole, between the
    // overlay's batches.
    void Render(bool inMenu);

    int GetNumFlagVerts() const { return m_iNumFlagVerts; }
    int GetNumPoleVerts() const { return m_iNumPoleVerts; }
    const RwIm3DVertex *GetFlagVerts() const { return m_vFlagVerts; }
    const RwIm3DVertex *GetPoleVerts() const { return m_vPoleVerts; }
    const RwV3d &GetFlagPos() const { return m_vFlagPos; }
    const RwV3d &GetPolePos() const { return m_vPolePos; }
    const RwV3d &GetAt() const { return m_vAt; }
    const RwV3d &GetRight() const { return m_vRight; }
    RwTexture *GetFlagTexture() const { return m_pFlagTexture; }
    RwTexture *GetPoleTexture() const { return m_pPoleTexture; }

private:
    void Wave(uint32_t clock);
    void DrawStrip(RwIm3DVertex *verts, int count, RwMatrix *matrix);

    float m_Width = 2.0f;           // along the streaming direction, metres
    float m_Height = 1.0f;
    float m_PoleHeight = 2.0f;
    float m_WaveAmplitude = 0.1f;   // sideways, metres
    int16_t m_iNumFlagVerts = 0;
    int16_t m_iNumPoleVerts = 0;    // 0 or 10
    RwTexture *m_pFlagTexture = nullptr;  // the atlas; not owned
    RwTexture *m_pPoleTexture = nullptr;  // "flagpole.bmp"; not owned
    RwIm3DVertex m_vFlagVerts[FLAG_MAX_CLOTH_VERTS];
    RwIm3DVertex m_vPoleVerts[FLAG_MAX_POLE_VERTS];
    RwV3d m_vFlagPos = {0, 0, 0};   // origin of the cloth
    RwV3d m_vPolePos = {0, 0, 0};   // foot of the pole
    RwV3d m_vAt = {0, 0, 0};        // across the cloth: the wave's direction
    RwV3d m_vRight = {0, 0, 0};     // the cloth's streaming direction
};
