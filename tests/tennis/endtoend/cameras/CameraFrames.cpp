#include "CameraFrames.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Court.h"
#include "Player.h"
#include "TennisApp.h"

#include "rpcollis.h"
#include "rpworld.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace camera_frames {

namespace {

const std::filesystem::path s_Here = std::filesystem::current_path();

// A channel that moves by more than this is a changed pixel (the lens
// flare's flicker and the filtering of a redrawn frame stay below it).
constexpr int kChanged = 24;

std::vector<RpMaterial *> SurfaceMaterials(bool withRunOff)
{
    std::vector<RpMaterial *> found;
    RpWorld *world = gc_Court.GetWorld();
    if (world == nullptr)
        return found;
    for (RwInt32 i = 0; i < RpWorldGetNumMaterials(world); i++) {
        RpMaterial *material = RpWorldGetMaterial(world, i);
        RwTexture *texture = material != nullptr ? RpMaterialGetTexture(material) : nullptr;
        const char *name = texture != nullptr ? RwTextureGetName(texture) : "";
        if (strcasecmp(name, "court") == 0 || (withRunOff && strcasecmp(name, "runoff") == 0))
            found.push_back(material);
    }
    return found;
}

RpCollisionTriangle *Hit(RpIntersection *, RpWorldSector *, RpCollisionTriangle *triangle, RwReal, void *data)
{
    *static_cast<bool *>(data) = true;
    return nullptr;
}

} // namespace

SDrivenFrame Drawn(CDrivenGame &game)
{
    game.RedrawFrame();
    return game.LastFrame();
}

int Differing(const SDrivenFrame &a, const SDrivenFrame &b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height)
        return -1;
    int pixels = 0;
    for (size_t at = 0; at + 2 < a.m_Rgb.size(); at += 3)
        for (int c = 0; c < 3; c++)
            if (std::abs((int)a.m_Rgb[at + c] - (int)b.m_Rgb[at + c]) > kChanged) {
                pixels++;
                break;
            }
    return pixels;
}

int CourtPixels(CDrivenGame &game, const SDrivenFrame &shown, bool withRunOff)
{
    const std::vector<RpMaterial *> surface = SurfaceMaterials(withRunOff);
    if (surface.empty())
        return -1;
    // The surface drawn without its pictures shows the plain white of its lighting.
    std::vector<RwTexture *> pictures;
    for (RpMaterial *material : surface) {
        pictures.push_back(RpMaterialGetTexture(material));
        RwTextureAddRef(pictures.back());
        RpMaterialSetTexture(material, nullptr);
    }
    const SDrivenFrame bare = Drawn(game);
    for (size_t i = 0; i < surface.size(); i++) {
        RpMaterialSetTexture(surface[i], pictures[i]);
        RwTextureDestroy(pictures[i]);
    }
    return Differing(shown, bare);
}

int FigurePixels(CDrivenGame &game, const SDrivenFrame &shown, CPlayer *player)
{
    RwFrame *frame = player != nullptr ? player->GetFrame() : nullptr;
    if (frame == nullptr)
        return -1;
    const RwV3d away = {500.0f, 0.0f, 500.0f};
    RwFrameTranslate(frame, &away, rwCOMBINEPOSTCONCAT);
    const SDrivenFrame without = Drawn(game);
    player->SetPositionV(player->GetPosition());
    return Differing(shown, without);
}

std::string ViewCamera()
{
    const int view = gc_Camera.GetCurrentView();
    gc_Camera.SetCurrentView(0);
    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    gc_Camera.SetCurrentView(view);
    return def != nullptr && def->GetName() != nullptr ? def->GetName() : "";
}

bool WorldBetween(const RwV3d &from)
{
    RpWorld *world = gc_Court.GetWorld();
    if (world == nullptr)
        return false;
    if (!RpCollisionWorldQueryData(world))
        RpCollisionWorldBuildData(world, nullptr);
    const RwV3d centre = {gc_Court.GetCentreX(), gc_Court.GetCentreY() + 0.5f, gc_Court.GetCentreZ()};
    // The line query meets a triangle's front only: the line is tried both ways.
    bool hit = false;
    for (int way = 0; way < 2 && !hit; way++) {
        RpIntersection line{};
        line.type = rpINTERSECTLINE;
        line.t.line.start = way == 0 ? from : centre;
        line.t.line.end = way == 0 ? centre : from;
        RpCollisionWorldForAllIntersections(world, &line, Hit, &hit);
    }
    return hit;
}

std::string PicturePath(const std::string &name) { return (s_Here / name).string(); }

} // namespace camera_frames
