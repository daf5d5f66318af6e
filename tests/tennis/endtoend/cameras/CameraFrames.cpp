#include "CameraFrames.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Cinematic.h"
#include "Court.h"
#include "GameRand.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatchHosts.h"
#include "TennisAppPresent.h"

#include "rpcollis.h"
#include "rpworld.h"

#include <algorithm>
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

// The world's materials whose pictures have one of the names.
std::vector<RpMaterial *> Materials(std::initializer_list<const char *> names)
{
    std::vector<RpMaterial *> found;
    RpWorld *world = gc_Court.GetWorld();
    if (world == nullptr)
        return found;
    for (RwInt32 i = 0; i < RpWorldGetNumMaterials(world); i++) {
        RpMaterial *material = RpWorldGetMaterial(world, i);
        RwTexture *texture = material != nullptr ? RpMaterialGetTexture(material) : nullptr;
        const char *name = texture != nullptr ? RwTextureGetName(texture) : "";
        for (const char *wanted : names)
            if (strcasecmp(name, wanted) == 0)
                found.push_back(material);
    }
    return found;
}

std::vector<RpMaterial *> SurfaceMaterials(bool withRunOff)
{
    return withRunOff ? Materials({"court", "runoff"}) : Materials({"court"});
}

bool Changed(const SDrivenFrame &a, const SDrivenFrame &b, size_t pixel)
{
    for (size_t c = 0; c < 3; c++)
        if (std::abs((int)a.m_Rgb[pixel * 3 + c] - (int)b.m_Rgb[pixel * 3 + c]) > kChanged)
            return true;
    return false;
}

// The frame drawn with the materials bare: without their pictures they show
// the plain white of their lighting, so the pixels that change are theirs.
SDrivenFrame DrawnBare(CDrivenGame &game, const std::vector<RpMaterial *> &materials)
{
    std::vector<RwTexture *> pictures;
    for (RpMaterial *material : materials) {
        pictures.push_back(RpMaterialGetTexture(material));
        RwTextureAddRef(pictures.back());
        RpMaterialSetTexture(material, nullptr);
    }
    const SDrivenFrame bare = Drawn(game);
    for (size_t i = 0; i < materials.size(); i++) {
        RpMaterialSetTexture(materials[i], pictures[i]);
        RwTextureDestroy(pictures[i]);
    }
    return bare;
}

RpCollisionTriangle *Hit(RpIntersection *, RpWorldSector *, RpCollisionTriangle *triangle, RwReal, void *data)
{
    *static_cast<bool *>(data) = true;
    return nullptr;
}

// The cut scene's picture in picture over view 0's, in view 0's pixels, or
// an empty rectangle when none is shown.
RwRect Inset()
{
    CTennisApp *app = GetTennisApp();
    RwCamera *camera = gc_Camera.GetCamera(4);
    RwRaster *raster = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (app == nullptr || !app->IsSplitScreen() || (app->Present().Cinematic().GetFlags() & 0x8) == 0 ||
        raster == nullptr)
        return {0, 0, 0, 0};
    return {raster->xOffset, raster->yOffset, raster->width, raster->height};
}

// The court's crowd pass stood in for by one that notes the mask the court
// asks for and draws the sections of another.
void (*s_RenderCrowd)(CCourt &, int) = nullptr;
int s_AskedMask = -1;
int s_DrawnMask = 7;

void RenderCrowdAs(CCourt &court, int mask)
{
    s_AskedMask = mask;
    s_RenderCrowd(court, s_DrawnMask >= 0 ? s_DrawnMask : mask);
}

// The frame drawn with the crowd's sections in the mask (-1: those the court
// asks for) and the game's random numbers from the seed, so that the camera
// flashes that pop at random in the stands pop alike in every such frame.
SDrivenFrame DrawnWithCrowd(CDrivenGame &game, int mask, unsigned int seed)
{
    CourtPasses &passes = gc_Court.Passes();
    s_RenderCrowd = passes.renderCrowd;
    s_DrawnMask = mask;
    passes.renderCrowd = RenderCrowdAs;
    GameSrand(seed);
    const SDrivenFrame frame = Drawn(game);
    passes.renderCrowd = s_RenderCrowd;
    return frame;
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
    for (size_t pixel = 0; pixel < a.m_Rgb.size() / 3; pixel++)
        pixels += Changed(a, b, pixel) ? 1 : 0;
    return pixels;
}

int CourtPixels(CDrivenGame &game, const SDrivenFrame &shown, bool withRunOff)
{
    const std::vector<RpMaterial *> surface = SurfaceMaterials(withRunOff);
    if (surface.empty())
        return -1;
    return Differing(shown, DrawnBare(game, surface));
}

SFloorAndSides FloorAndSides(CDrivenGame &game, const SDrivenFrame &shown)
{
    const std::vector<RpMaterial *> floor = SurfaceMaterials(true), sides = Materials({"sides"});
    if (floor.empty() || sides.empty())
        return {-1, -1, -1};
    const SDrivenFrame bareFloor = DrawnBare(game, floor), bareSides = DrawnBare(game, sides);
    if (bareFloor.m_Width != shown.m_Width || bareFloor.m_Height != shown.m_Height ||
        bareSides.m_Width != shown.m_Width || bareSides.m_Height != shown.m_Height)
        return {-1, -1, -1};
    // Rows run from the top: down each column, boards and stands met after
    // the floor stand between the camera and it. The picture in picture is
    // another camera's and is passed over.
    SFloorAndSides counts{0, 0, 0};
    const RwRect inset = Inset();
    const int width = shown.m_Width, height = shown.m_Height;
    for (int x = 0; x < width; x++) {
        bool floorAbove = false;
        for (int y = 0; y < height; y++) {
            const size_t pixel = (size_t)y * (size_t)width + (size_t)x;
            if (x >= inset.x && x < inset.x + inset.w && y >= inset.y && y < inset.y + inset.h)
                continue;
            if (Changed(shown, bareFloor, pixel)) {
                counts.m_Floor++;
                floorAbove = true;
            } else if (floorAbove && Changed(shown, bareSides, pixel)) {
                counts.m_SidesInFront++;
            }
        }
        counts.m_FloorColumns += floorAbove ? 1 : 0;
    }
    return counts;
}

int EndStandPixels(CDrivenGame &game)
{
    if (gc_Court.Passes().renderCrowd == nullptr)
        return -1;
    s_AskedMask = -1;
    const unsigned int seed = (unsigned int)GameRand();
    const SDrivenFrame shown = DrawnWithCrowd(game, -1, seed);
    if (s_AskedMask != 5 && s_AskedMask != 6)
        return -1;
    return Differing(shown, DrawnWithCrowd(game, 4, seed));
}

SCrowdSeen CrowdPixels(CDrivenGame &game, bool countShown)
{
    if (gc_Court.Passes().renderCrowd == nullptr)
        return {-1, -1, -1, -1};
    s_AskedMask = -1;
    const unsigned int seed = (unsigned int)GameRand();
    const SDrivenFrame shown = DrawnWithCrowd(game, -1, seed);
    const int mask = s_AskedMask;
    const int leftOut = Differing(DrawnWithCrowd(game, 7, seed), shown);
    if (!countShown)
        return {mask, -1, leftOut, -1};
    // A broadcast camera's mask holds the long stands' section (4) and one end stand's.
    const int endStand = mask == 5 || mask == 6 ? Differing(shown, DrawnWithCrowd(game, 4, seed)) : -1;
    return {mask, Differing(shown, DrawnWithCrowd(game, 0, seed)), leftOut, endStand};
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

int MeterPixels(CDrivenGame &game, const SDrivenFrame &shown)
{
    const bool marks = ArePlayerCaptionsShown();
    SetPlayerCaptionsShown(false);
    const SDrivenFrame without = Drawn(game);
    SetPlayerCaptionsShown(marks);
    if (without.m_Width != shown.m_Width || without.m_Height != shown.m_Height)
        return -1;
    int pixels = 0;
    for (size_t pixel = 0; pixel < shown.m_Rgb.size() / 3; pixel++) {
        const int r = shown.m_Rgb[pixel * 3], g = shown.m_Rgb[pixel * 3 + 1], b = shown.m_Rgb[pixel * 3 + 2];
        if (Changed(shown, without, pixel) && std::max(r, g) >= 80 && 3 * b < std::max(r, g))
            pixels++;
    }
    return pixels;
}

std::string ViewCamera()
{
    const int view = gc_Camera.GetCurrentView();
    gc_Camera.SetCurrentView(0);
    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    gc_Camera.SetCurrentView(view);
    return def != nullptr && def->GetName() != nullptr ? def->GetName() : "";
}

int ViewCameraType()
{
    const int view = gc_Camera.GetCurrentView();
    gc_Camera.SetCurrentView(0);
    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    gc_Camera.SetCurrentView(view);
    return def != nullptr ? def->GetType() : -1;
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
