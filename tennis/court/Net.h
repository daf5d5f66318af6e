// CNet: the tennis net between its posts. The mesh, the top band (the tape's
// tube) and the centre strap are built immediate-mode strips in court
// coordinates (centre at the origin, the net in the plane z = 0); the drawn
// mesh is reset from a rest copy every frame and moved by a ripple or bulge
// while a ball contact's strength counts down. The contact rule is match
// logic: the ball asks for the sag and the posts and reports every contact,
// and the net changes the ball's velocity in place.
//
// The width and the rebuild flag belong to the class: the ball's questions
// must be answerable before any net is built (the sag is then 0). Everything
// the net draws lives in fixed arrays inside the object; nothing is allocated
// per frame.
#pragma once

#include <cstdint>

#include "rpworld.h"

class INetHost;

constexpr int NET_MAX_VERTS = 500;
constexpr int NET_BAND_VERTS = 30;
constexpr int NET_STRAP_VERTS = 30;
constexpr int NET_MESH_TEXTURES = 5;
constexpr float NET_SINGLES_WIDTH = 10.058f;
constexpr float NET_DOUBLES_WIDTH = 12.802f;
constexpr float NET_CENTRE_SAG = 0.156f;

enum eNetContact { ncTOPBAND = 0, ncSTRAP = 1, ncMESH = 2, ncPOST = 3 };

class CNet {
public:
    // The generator of the top band's ripple; GameRand unless a test installs its own.
    using Random = int (*)();

    CNet();
    ~CNet();
    CNet(const CNet &) = delete;
    CNet &operator=(const CNet &) = delete;

    static void SetHost(INetHost *host);
    static void SetRandom(Random random);
    // The shared width (0 before the first build) and rebuild flag; tests
    // set the flag again to start from program start.
    static float GetWidth();
    static void ResetShared();

    void Create(float x, float y, float z);
    void SetDoubles(bool doubles);
    void SetPosition(float x, float y, float z);
    void CreatePosts();
    void DestroyPosts();
    void ReleaseClumps();

    // How far the top lies below its height at the posts, at x.
    static float GetSag(float x);
    // x of the post line, or of the posts' outer edge.
    float GetPostX(bool outer) const;

    void BuildMesh();
    void BuildTopBand(float width);
    void BuildCentreStrap(float width);

    // Puts the ball back on its side and changes its velocity in place;
    // while a real contact is shown every contact is ignored.
    void BallContact(RwV3d *position, RwV3d *velocity, int type, bool real, bool fromNegativeZ);
    void Update(float dt);
    void Render();
    void RenderShadow();

    bool IsSingles() const { return m_bSingles; }
    bool IsLatched() const { return m_bLatched; }
    int GetContactType() const { return m_ContactType; }
    float GetStrength() const { return m_Strength; }
    const RwV3d &GetPosition() const { return m_Position; }
    int GetVertCount() const { return m_VertCount; }
    const RwIm3DVertex *GetVerts() const { return m_Verts; }
    const RwIm3DVertex *GetRestVerts() const { return m_RestVerts; }
    int GetBandVertCount() const { return m_nBandVerts; }
    const RwIm3DVertex *GetBandVerts() const { return m_BandVerts; }
    int GetStrapVertCount() const { return m_nStrapVerts; }
    const RwIm3DVertex *GetStrapVerts() const { return m_StrapVerts; }
    const RwIm3DVertex *GetShadowVerts() const { return m_ShadowVerts; }
    int GetShadowAlpha() const { return m_ShadowAlpha; }
    RpClump *GetPost(int i) const { return m_pPost[i]; }

private:
    void RippleTopBand();
    void BulgeMesh();
    void DrawStrip(RwIm3DVertex *verts, int count, RwRaster *raster, bool opaque);

    RpClump *m_pPost[2] = {nullptr, nullptr};  // clones of NETPOSTS.DFF; owned
    RpClump *m_pNetModel = nullptr;            // NETNEW.DFF, cached
    RpClump *m_pStrapModel = nullptr;          // NETSTRAP.DFF, cached
    RwTexture *m_pStrapTexture = nullptr;
    RwTexture *m_pBandTexture = nullptr;       // near the camera
    RwTexture *m_pBandFarTexture = nullptr;
    RwTexture *m_pMeshTexture[NET_MESH_TEXTURES] = {};  // by camera distance level
    RwV3d m_Position = {0, 0, 0};
    bool m_bLatched = false;
    int m_ContactType = 0;                     // eNetContact
    RwV3d m_ContactVelocity = {0, 0, 0};       // the ball's, before the contact
    RwV3d m_ContactPoint = {0, 0, 0};
    float m_Strength = 0.0f;                   // seconds of movement left
    bool m_bSingles = true;
    RwIm3DVertex m_Verts[NET_MAX_VERTS];       // as drawn
    RwIm3DVertex m_RestVerts[NET_MAX_VERTS];
    RwIm3DVertex m_BandVerts[NET_BAND_VERTS];
    int m_nBandVerts = 0;
    RwIm3DVertex m_StrapVerts[NET_STRAP_VERTS];
    int m_nStrapVerts = 0;
    int m_VertCount = 0;
    RwIm3DVertex m_ShadowVerts[6];
    RwImVertexIndex m_ShadowIndices[12];
    int m_ShadowAlpha = 0;                     // 0..255
};
