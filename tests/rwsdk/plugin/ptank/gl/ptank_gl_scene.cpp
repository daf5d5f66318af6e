// The particle scene (see ptank_gl_scene.h).
#include "ptank_gl_scene.h"

#include <array>
#include <cstring>

#include "four_texel_texture.h"
#include "scene_camera.h"

namespace ostelin::test
{

namespace
{

// 45 degrees in radians, the turn of the red atlas quad.
constexpr RwReal kQuarterPi = 0.78539816f;

// Copies one value per particle into the tank array chosen by piece, value i going to particle i.
// The caller must match T to that array's element and pass no more values than the tank was
// created for, since neither is checked. When the lock fails the array is left as it was, without
// a report.
template <typename T> void Fill(RpAtomic *tank, RwUInt32 piece, const std::vector<T> &values)
{
    RpPTankLockRecord rec{};
    if (!RpPTankAtomicLock(tank, &rec, piece, 0x40000000))
        return;
    // Steps by the stride the lock reports, not by sizeof(T), so the copy holds however far apart
    // the tank keeps its elements.
    for (size_t i = 0; i < values.size(); i++)
        std::memcpy(rec.data + i * static_cast<size_t>(rec.stride), &values[i], sizeof(T));
    RpPTankAtomicUnlock(tank);
}

// A square tank of one particle in a constant colour.
RpAtomic *Square(RwV3d at, RwReal size, RwRGBA colour)
{
    // Only positions get an array of their own; size and colour are set below as constants of the
    // whole tank.
    RpAtomic *tank = RpPTankAtomicCreate(1, rpPTANKDFLAGPOSITION, 0);
    if (!tank)
        return nullptr;
    Fill(tank, rpPTANKDFLAGPOSITION, std::vector<RwV3d>{at});
    const RwV2d extent{size, size};
    RpPTankAtomicSetConstantSize(tank, &extent);
    RpPTankAtomicSetConstantColor(tank, &colour);
    RpPTankAtomicSetVertexAlpha(tank, FALSE);
    RpPTankAtomicSetActiveParticlesCount(tank, 1);
    return tank;
}

// Turns an opaque tank into a blended one, undoing the FALSE that Square set for vertex alpha. A
// null tank passes straight through, so the calls can be nested and the failure still reaches the
// list in ParticleSceneCreate.
RpAtomic *Blended(RpAtomic *tank, RwBlendFunction src, RwBlendFunction dst)
{
    if (tank)
    {
        RpPTankAtomicSetVertexAlpha(tank, TRUE);
        RpPTankAtomicSetBlendModes(tank, src, dst);
    }
    return tank;
}

// Panel A. The arrays are matched by index: particle 1, for example, sits at (8, 0, 10), measures
// 2.5 x 1.5, is not turned and shows the green texel.
RpAtomic *AtlasQuads(RwTexture *atlas)
{
    const RwUInt32 flags = rpPTANKDFLAGPOSITION | rpPTANKDFLAGSIZE | rpPTANKDFLAGCOLOR | rpPTANKDFLAG2DROTATE |
                           rpPTANKDFLAGVTX2TEXCOORDS;
    RpAtomic *tank = RpPTankAtomicCreate(3, flags, 0);
    if (!tank)
        return nullptr;
    RpPTankAtomicSetTexture(tank, atlas);
    Fill(tank, rpPTANKDFLAGPOSITION, std::vector<RwV3d>{{8, 3, 10}, {8, 0, 10}, {8, -3, 10}});
    Fill(tank, rpPTANKDFLAGSIZE, std::vector<RwV2d>{{2, 2}, {2.5f, 1.5f}, {2, 2}});
    // The third quad shows the atlas's white texel, so modulation by (0, 128, 255) gives exactly
    // that colour on screen.
    Fill(tank, rpPTANKDFLAGCOLOR, std::vector<RwRGBA>{{255, 255, 255, 255}, {255, 255, 255, 255}, {0, 128, 255, 255}});
    Fill(tank, rpPTANKDFLAG2DROTATE, std::vector<RwReal>{kQuarterPi, 0.0f, 0.0f});
    // One atlas texel each, by its two corners: red, green, white.
    using Pairs = std::array<RwReal, 4>;
    Fill(tank, rpPTANKDFLAGVTX2TEXCOORDS,
         std::vector<Pairs>{{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f, 1.0f}});
    RpPTankAtomicSetVertexAlpha(tank, FALSE);
    RpPTankAtomicSetActiveParticlesCount(tank, 3);
    return tank;
}

RpAtomic *VertexColourQuad()
{
    RpAtomic *tank = RpPTankAtomicCreate(1, rpPTANKDFLAGPOSITION | rpPTANKDFLAGVTXCOLOR, 0);
    if (!tank)
        return nullptr;
    Fill(tank, rpPTANKDFLAGPOSITION, std::vector<RwV3d>{{4, 0, 10}});
    using Corners = std::array<RwRGBA, 4>;
    // One element holds all four corners of a particle, in the order bottom left, bottom right,
    // top right, top left as seen on screen.
    Fill(tank, rpPTANKDFLAGVTXCOLOR,
         std::vector<Corners>{{{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}}});
    const RwV2d extent{3, 3};
    RpPTankAtomicSetConstantSize(tank, &extent);
    RpPTankAtomicSetVertexAlpha(tank, FALSE);
    RpPTankAtomicSetActiveParticlesCount(tank, 1);
    return tank;
}

RpAtomic *Sprites(RwTexture *atlas)
{
    const RwUInt32 flags = rpPTANKDFLAGPOSITION | rpPTANKDFLAGSIZE | rpPTANKDFLAGCOLOR | rpPTANKDFLAGCNSVTX2TEXCOORDS;
    RpAtomic *tank = RpPTankAtomicCreate(2, flags, rpPTANKD3D8FLAGSUSEPOINTSPRITES);
    if (!tank)
        return nullptr;
    RpPTankAtomicSetTexture(tank, atlas);
    Fill(tank, rpPTANKDFLAGPOSITION, std::vector<RwV3d>{{-4, 2.5f, 10}, {-4, -2, 10}});
    // Width and height are equal because a point sprite is square.
    Fill(tank, rpPTANKDFLAGSIZE, std::vector<RwV2d>{{1, 1}, {2, 2}});
    Fill(tank, rpPTANKDFLAGCOLOR, std::vector<RwRGBA>{{255, 255, 255, 255}, {255, 255, 255, 255}});
    RpPTankAtomicSetVertexAlpha(tank, FALSE);
    RpPTankAtomicSetActiveParticlesCount(tank, 2);
    return tank;
}

} // namespace

// Builds the camera, then the atlas, then the tanks that use it. After a false return the caller
// still has to call ParticleSceneDestroy to free what was made.
bool ParticleSceneCreate(ParticleScene *scene)
{
    if (!SceneCameraCreate(&scene->camera, &scene->frame, kParticleSceneWidth, kParticleSceneHeight, {1.0f, 0.5f}))
        return false;
    scene->atlas = FourTexelTextureCreate();
    if (!scene->atlas)
        return false;
    // Tanks take their blending from the render states current at creation: set them in an update.
    if (!RwCameraBeginUpdate(scene->camera))
        return false;
    // The list order is the drawing order, so each blended square comes after the opaque one it
    // mixes with, and its z of 9.98 puts it just in front. Blue with alpha 128 over red gives
    // about (127, 0, 128); green added to red gives yellow.
    const RpAtomic *made[] = {
        AtlasQuads(scene->atlas),
        VertexColourQuad(),
        Square({0, 0, 10}, 3, {255, 128, 0, 255}),
        Sprites(scene->atlas),
        Square({-8, 1, 10}, 2.5f, {255, 0, 0, 255}),
        Blended(Square({-8, 2, 9.98f}, 2.5f, {0, 0, 255, 128}), rwBLENDSRCALPHA, rwBLENDINVSRCALPHA),
        Square({-8, -2, 10}, 2.5f, {255, 0, 0, 255}),
        Blended(Square({-8, -3, 9.98f}, 2.5f, {0, 255, 0, 255}), rwBLENDONE, rwBLENDONE),
    };
    RwCameraEndUpdate(scene->camera);
    bool all = true;
    // Goes on past a null entry, so that each tank that was made is stored and can be destroyed
    // later.
    for (const RpAtomic *tank : made)
    {
        if (tank)
            scene->tanks.push_back(const_cast<RpAtomic *>(tank));
        else
            all = false;
    }
    return all;
}

bool ParticleSceneRender(ParticleScene *scene)
{
    if (!RwCameraBeginUpdate(scene->camera))
        return false;
    RwCameraClear(scene->camera, const_cast<RwRGBA *>(&kParticleSceneClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    bool drawn = true;
    // The render call stands before the && so that one failed tank does not keep the later ones
    // from being drawn.
    for (RpAtomic *tank : scene->tanks)
        drawn = RpAtomicRender(tank) != nullptr && drawn;
    RwCameraEndUpdate(scene->camera);
    return drawn;
}

// Also clears up a scene that was only partly built. The tanks go before the atlas they are
// textured with, and the final reset leaves no stale pointers behind.
void ParticleSceneDestroy(ParticleScene *scene)
{
    for (RpAtomic *tank : scene->tanks)
        RpPTankAtomicDestroy(tank);
    scene->tanks.clear();
    if (scene->atlas)
        RwTextureDestroy(scene->atlas);
    scene->atlas = nullptr;
    SceneCameraDestroy(&scene->camera, &scene->frame);
    *scene = ParticleScene{};
}

} // namespace ostelin::test
