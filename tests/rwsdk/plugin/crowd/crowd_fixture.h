// Fixture of the crowd tests: the engine on the real Direct3D 8 driver over the
// stand-in device with the world, random and crowd plug-ins, a camera looking
// along +z at the base plane z = 0, and builders of small bases.
//
// A base vertex at texture (u, v) sits at (u, -v, 0): texture v grows down the
// stands as world y falls. Grid bases hold cols x rows quads split along either
// diagonal; their triangles can be listed in any order.
#pragma once

#include <memory>
#include <vector>

#include "crowdpriv.h"
#include "rprandom.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{

struct BaseVertex
{
    RwReal u, v;
};

struct BaseTriangle
{
    RwUInt16 a, b, c;
    RwInt32 material;   // index of the base's materials
};

struct BaseDesc
{
    std::vector<BaseVertex> vertices;
    std::vector<BaseTriangle> triangles;
    RwInt32 numMaterials = 1;
    bool textured = true;
    bool prelit = false;
};

// cols x rows quads over u0..u1, v0..v1; diagonal top-left to bottom-right, or the other.
BaseDesc GridBase(int cols, int rows, bool tlbr, RwReal u0 = 0, RwReal u1 = 1, RwReal v0 = 0, RwReal v1 = 1);

class CrowdTest : public WorldD3D8Test
{
  protected:
    bool AttachWorld() override
    {
        return RpWorldPluginAttach() && RpRandomPluginAttach() && RpCrowdPluginAttach();
    }
    void BeforeStop() override;

    // Starts the engine and makes the camera and the atlases and animations of Param.
    bool StartCrowd(bool freeLists = true);

    // A base atomic (frame at the origin) built from the desc; owned by the fixture.
    RpAtomic *MakeBase(const BaseDesc &desc);
    // Parameters over the base: densities, up (0, 1, 0), height 0.25, rows atlas rows.
    RpCrowdParam Param(RpAtomic *base, RwUInt32 densityU = 4, RwUInt32 densityV = 4);
    // Creates and keeps the crowd for tear-down.
    RpCrowd *Create(const RpCrowdParam &param);
    void Destroy(RpCrowd *crowd);

    // Records the device calls of one camera update drawing the crowd.
    void DrawFrame(RpCrowd *crowd);

    // The base's triangles as bytes, to see it unchanged.
    static std::vector<RwUInt8> Snapshot(RpAtomic *base);

    std::unique_ptr<TestCamera> m_Camera;
    std::vector<RwTexture *> m_Textures;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RpCrowd *> m_Crowds;
    RpCrowdAnimation m_Anim16{};   // 16 steps; step e member j shows row 4e + j
    RpCrowdAnimation m_Anim8{};    // 8 steps; the same rows
    RwTexture *m_TexturePtrs[2] = {};
    RpCrowdAnimation *m_AnimPtrs[2] = {};
};

} // namespace ostelin::test
