// Fixture of the material effects' Direct3D 8 half: the engine on the real
// driver over the stand-in device with an adapter profile of the test's
// choosing, the world and material effects attached, a camera to draw in.
// Helpers build a textured quad (two triangles, normals, one material) on a
// frame, switched to the effects pipeline, and textures of given formats;
// DrawFrame records the device calls of one camera update.
#pragma once

#include <memory>
#include <vector>

#include "matfxd3d8.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{

class MatFXD3D8Test : public WorldD3D8Test
{
  protected:
    void BeforeStop() override;
    bool AttachWorld() override;

    // Starts on the profile after edit (when given) changed adapter 0.
    bool StartOn(D3D8TestProfile profile, void (*edit)(D3D8TestAdapter &) = nullptr);

    // A texture of a 2 x 2 (or width x height) raster of the format; owned by the fixture.
    RwTexture *MakeTexture(const char *name, RwInt32 format = rwRASTERFORMAT888, RwInt32 width = 2,
                           RwInt32 height = 2);
    // A quad atomic on the effects pipeline; its material (white, opaque) is material().
    // flags: extra geometry flags (textured is added when base is given).
    RpAtomic *MakeQuad(RwTexture *base, RwUInt32 flags = 0);
    RpMaterial *MaterialOf(RpAtomic *atomic) const;

    // Replaces the atomic pipeline's lighting step: Direct3D lighting on (the default here) or off.
    static void SetLighting(bool on);

    // Records the device calls of a camera update that renders the atomic; TRUE when it rendered.
    bool DrawFrame(RpAtomic *atomic);

    // Recorded calls of a kind with a first argument (stage or state) and, when given, a second.
    static size_t Count(D3D8TestCallKind kind);
    static std::vector<DWORD> StageStates(DWORD stage, DWORD type);
    static std::vector<DWORD> RenderStates(DWORD state);
    static size_t Draws();

    std::vector<RwTexture *> m_Textures;
    std::vector<RpAtomic *> m_Atomics;
    std::vector<RwFrame *> m_Frames;
    std::unique_ptr<TestCamera> m_Camera;
};

} // namespace ostelin::test
