// A small court drawn through the world's default pipelines, built from engine
// calls only: a floor sector of 16 x 16 cells with a checker texture, lit; a
// textured cube turned 45 degrees standing on it, lit from the world's +x by a
// directional light; a point light a unit over the floor's left; a prelit quad
// without lighting; an ambient light. The camera sits at the origin looking
// along +z with a view window of 1 x 1, so a point (x, y, z) lands at pixel
// (w/2 - x w/(2z), h/2 - y h/(2z)): the world's +x is the picture's left.
//
// Used by the drawing test, the viewer that saves the picture and the frame
// benchmark; the engine must be started with the world plug-in attached.
#pragma once

#include <vector>

#include "rpworld.h"

namespace ostelin::test
{

class WorldGLScene
{
  public:
    WorldGLScene() = default;
    ~WorldGLScene() { Destroy(); }
    WorldGLScene(const WorldGLScene &) = delete;
    WorldGLScene &operator=(const WorldGLScene &) = delete;

    // Builds everything with a camera of the size (with a depth buffer); false on a failure.
    bool Build(RwInt32 width, RwInt32 height);
    // Takes everything down (also after a failed build).
    void Destroy();
    // One frame: begin update, clear to the clear colour, RpWorldRender, end update.
    bool Render();

    static constexpr RwRGBA kClear = {0, 0, 255, 255};
    static constexpr RwRGBA kPrelit = {255, 96, 0, 255};

    RwCamera *camera = nullptr;
    RpWorld *world = nullptr;
    std::vector<RpClump *> clumps;
    std::vector<RpLight *> lights;

  private:
    bool BuildFloor();
    RpClump *AddClump(RpGeometry *geometry, RwReal turn, RwV3d position);
    RwTexture *Texture(RwInt32 size, RwUInt8 light, RwUInt8 dark);
    RpLight *AddLight(RwInt32 type, RwRGBAReal colour, RwV3d position, RwReal turn, RwReal radius);

    std::vector<RwTexture *> m_Textures;
    RwFrame *m_CameraFrame = nullptr;
};

} // namespace ostelin::test
