#include "CameraFrames.h"

#include "Camera.h"
#include "CameraDef.h"
#include "Cinematic.h"
#include "BallBoy.h"
#include "CharDraw.h"
#include "CharFile.h"
#include "Court.h"
#include "CourtPasses.h"
#include "LineJudge.h"
#include "Umpire.h"
#include "GameRand.h"
#include "Hud.h"
#include "Player.h"
#include "PlayerSequence.h"
#include "SkinnedVertices.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppMatchHosts.h"
#include "TennisAppPresent.h"

#include "rpcollis.h"
#include "rwcore.h"
#include "rpworld.h"

#include <algorithm>
#include <cstdio>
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
    // Put back exactly as it stood (a replayed figure stands where its
    // recording puts it, not at its position in the match).
    const RwMatrix kept = *RwFrameGetMatrix(frame);
    const RwV3d away = {500.0f, 0.0f, 500.0f};
    RwFrameTranslate(frame, &away, rwCOMBINEPOSTCONCAT);
    const SDrivenFrame without = Drawn(game);
    RwFrameTransform(frame, &kept, rwCOMBINEREPLACE);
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

namespace {

// A point's place on the camera's screen in the view window's units (-1 to
// 1 across and down) and its depth along the camera's look; false when it
// lies on or behind the near plane.
// With nearest, the point must lie beyond that depth instead.
bool OnTheScreen(RwCamera *camera, const RwV3d &p, float *x, float *y, float *depth, float nearest = -1.0f)
{
    const RwMatrix *eye = RwFrameGetLTM(RwCameraGetFrame(camera));
    const RwV2d *window = RwCameraGetViewWindow(camera);
    const RwV3d d = {p.x - eye->pos.x, p.y - eye->pos.y, p.z - eye->pos.z};
    *depth = d.x * eye->at.x + d.y * eye->at.y + d.z * eye->at.z;
    if (*depth <= (nearest >= 0.0f ? nearest : RwCameraGetNearClipPlane(camera)))
        return false;
    *x = (d.x * eye->right.x + d.y * eye->right.y + d.z * eye->right.z) / (*depth * window->x);
    *y = (d.x * eye->up.x + d.y * eye->up.y + d.z * eye->up.z) / (*depth * window->y);
    return true;
}

// A figure's box on the screen of the camera, in the view window's units,
// and the nearest and farthest depth of the figure in front of the near
// plane: every vertex of the skinned figure as it stands now, so a seated
// umpire's box runs from the feet of his high chair on the ground to the
// top of his head. False when no part of it is in front of the near plane.
struct SScreenBox {
    float m_Box[4];  // left, right, bottom, top
    float m_Near, m_Far;
};
bool FigureBox(RwCamera *camera, CAnimChar &figure, SScreenBox *out)
{
    bool any = false;
    for (const RwV3d &v : SkinnedVertices(&figure)) {
        float x, y, depth;
        if (!OnTheScreen(camera, v, &x, &y, &depth))
            continue;
        if (!any) {
            *out = {{x, x, y, y}, depth, depth};
            any = true;
        }
        out->m_Box[0] = std::min(out->m_Box[0], x), out->m_Box[1] = std::max(out->m_Box[1], x);
        out->m_Box[2] = std::min(out->m_Box[2], y), out->m_Box[3] = std::max(out->m_Box[3], y);
        out->m_Near = std::min(out->m_Near, depth), out->m_Far = std::max(out->m_Far, depth);
    }
    return any;
}

// A figure inside the picture, the near plane left aside: the box on the
// screen of its vertices in front of the camera, clipped to the picture
// (false when none is in it), and whether some of those lies nearer than
// the near plane, where nothing is drawn.
constexpr float kAhead = 0.05f;
bool FigureInView(RwCamera *camera, CAnimChar &figure, float box[4], bool *nearPlaneCut)
{
    const float nearClip = RwCameraGetNearClipPlane(camera);
    bool any = false;
    *nearPlaneCut = false;
    for (const RwV3d &v : SkinnedVertices(&figure)) {
        float x, y, depth;
        if (!OnTheScreen(camera, v, &x, &y, &depth, kAhead) || std::fabs(x) > 1.0f || std::fabs(y) > 1.0f)
            continue;
        *nearPlaneCut = *nearPlaneCut || depth <= nearClip;
        if (!any)
            box[0] = box[1] = x, box[2] = box[3] = y;
        any = true;
        box[0] = std::min(box[0], x), box[1] = std::max(box[1], x);
        box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
    }
    return any;
}

// The share of the rectangle (in the view window's units) that the box covers.
float Covered(const float box[4], float left, float right, float bottom, float top)
{
    const float across = std::max(0.0f, std::min(box[1], right) - std::max(box[0], left));
    const float down = std::max(0.0f, std::min(box[3], top) - std::max(box[2], bottom));
    return across * down / ((right - left) * (top - bottom));
}

// The official's screen probes, placed as the character places them, in the
// 640 x 448 screen of the camera's view, and each one's depth (a probe behind
// the camera keeps its view x and y, as the character keeps them).
void Probes(RwCamera *camera, COfficial &official, RwV2d probes[CHAR_SCREEN_PROBES], float depths[CHAR_SCREEN_PROBES])
{
    const RwMatrix *view = RwCameraGetViewMatrix(camera);
    const RwV3d at = *official.GetPosition();
    for (int i = 0; i < CHAR_SCREEN_PROBES; i++) {
        const RwV3d &offset = kCharScreenProbeOffsets[i];
        const RwV3d point = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
        RwV3d v;
        RwV3dTransformPoints(&v, &point, 1, view);
        probes[i] = v.z > 0.0f ? RwV2d{v.x / v.z * 640.0f, v.y / v.z * 448.0f} : RwV2d{v.x, v.y};
        depths[i] = v.z;
    }
}

bool OnScreen(const RwV2d &p) { return p.x >= 0.0f && p.x <= 640.0f && p.y >= 0.0f && p.y <= 448.0f; }

// Whether the court draws the official's body for the camera, by the
// character's own rule: not when its test point lies behind the camera, nor
// when every one of its screen probes falls off the screen (so an official
// the camera stands in shows nothing).
bool BodyDrawn(RwCamera *camera, COfficial &official)
{
    const RwV3d at = *official.GetPosition();
    const CSequenceData *seq = official.GetSequenceData();
    if (seq == nullptr || CharBehindCamera(RwCameraGetViewMatrix(camera), {at.x, seq->m_HeightOffset, at.z}))
        return false;
    RwV2d probes[CHAR_SCREEN_PROBES];
    float depths[CHAR_SCREEN_PROBES];
    Probes(camera, official, probes, depths);
    return !CharAllOffScreen(probes);
}

// Whether some screen probe of the official lies on the screen beyond the
// near plane: something of him is in the picture. (One beside the camera
// passes the character's own test by a probe behind it, and is drawn, but
// nothing of him shows.)
bool SomeProbeSeen(RwCamera *camera, COfficial &official)
{
    const float nearClip = RwCameraGetNearClipPlane(camera);
    RwV2d probes[CHAR_SCREEN_PROBES];
    float depths[CHAR_SCREEN_PROBES];
    Probes(camera, official, probes, depths);
    for (int i = 0; i < CHAR_SCREEN_PROBES; i++)
        if (depths[i] > nearClip && OnScreen(probes[i]))
            return true;
    return false;
}

// Whether the official's feet lie within kHeadlessReach of the camera.
bool Near(RwCamera *camera, COfficial &official)
{
    const RwV3d eye = RwFrameGetLTM(RwCameraGetFrame(camera))->pos;
    const RwV3d feet = RwFrameGetLTM(official.GetFrame())->pos;
    const RwV3d d = {feet.x - eye.x, feet.y - eye.y, feet.z - eye.z};
    return d.x * d.x + d.y * d.y + d.z * d.z <= kHeadlessReach * kHeadlessReach;
}

// Whether a near official's body hangs into the picture from its edge: a
// body the court draws, within kHeadlessReach, some screen probe of it on
// the screen beyond the near plane, while his head (its bone, the head's
// middle) lies beyond the near plane too but off the screen.
bool CutByTheEdge(RwCamera *camera, COfficial &official)
{
    RwV3d head{};
    if (!BodyDrawn(camera, official) || !Near(camera, official) || !official.GetHeadPos(&head))
        return false;
    const float nearClip = RwCameraGetNearClipPlane(camera);
    RwV3d v;
    RwV3dTransformPoints(&v, &head, 1, RwCameraGetViewMatrix(camera));
    if (v.z <= nearClip || OnScreen({v.x / v.z * 640.0f, v.y / v.z * 448.0f}))
        return false;
    return SomeProbeSeen(camera, official);
}

// Whether the official's body is drawn for the camera without its head: a
// body the court draws, within kHeadlessReach of the camera and partly in
// the picture, whose feet lie beyond the near plane while the top of its head
// is in front of it (cut away, wherever the picture's top is).
bool DrawnWithoutHead(RwCamera *camera, COfficial &official)
{
    RwV3d head{};
    if (!BodyDrawn(camera, official) || !Near(camera, official) || !official.GetHeadPos(&head) ||
        !SomeProbeSeen(camera, official))
        return false;
    const RwMatrix *eye = RwFrameGetLTM(RwCameraGetFrame(camera));
    const RwV3d feet = RwFrameGetLTM(official.GetFrame())->pos;
    const RwV3d d = {feet.x - eye->pos.x, feet.y - eye->pos.y, feet.z - eye->pos.z};
    const float nearClip = RwCameraGetNearClipPlane(camera);
    const RwV3d top = {head.x, head.y + 0.15f, head.z};  // the head's bone is at its middle
    const RwV3d toTop = {top.x - eye->pos.x, top.y - eye->pos.y, top.z - eye->pos.z};
    const float feetDepth = d.x * eye->at.x + d.y * eye->at.y + d.z * eye->at.z;
    const float topDepth = toTop.x * eye->at.x + toTop.y * eye->at.y + toTop.z * eye->at.z;
    return feetDepth > nearClip && topDepth <= nearClip;
}

// The officials of the court, each with its kind, index and name.
struct SOfficial {
    COfficial *m_Official;
    int m_Kind;
    int m_Index;
    std::string m_Who;
};
std::vector<SOfficial> Officials()
{
    std::vector<SOfficial> officials;
    if (gc_Court.GetUmpire() != nullptr)
        officials.push_back({gc_Court.GetUmpire(), okUMPIRE, 0, "the umpire"});
    for (int i = 0; i < gc_Court.GetNumLineJudges(); i++)
        if (gc_Court.GetLineJudge(i) != nullptr)
            officials.push_back({gc_Court.GetLineJudge(i), okLINEJUDGE, i, "line judge " + std::to_string(i)});
    for (int i = 0; i < gc_Court.GetNumBallBoys(); i++)
        if (gc_Court.GetBallBoy(i) != nullptr)
            officials.push_back({gc_Court.GetBallBoy(i), okBALLBOY, i, "ball boy " + std::to_string(i)});
    return officials;
}

// The shares of the camera's picture that the official's figure's box
// covers: of its middle (the middle third across and down), of the whole
// picture, and of the box of the player the view shows (only when some of
// the official stands nearer than the player's farthest point); all 0 for a
// body the court does not draw.
struct SShares {
    float m_Middle = 0.0f, m_Whole = 0.0f, m_OverPlayer = 0.0f, m_Height = 0.0f;
};
SShares Shares(RwCamera *camera, COfficial &official, CAnimChar *player)
{
    constexpr float kThird = 1.0f / 3.0f;
    SShares shares;
    SScreenBox box, seen;
    if (!BodyDrawn(camera, official) || !FigureBox(camera, official, &box))
        return shares;
    shares.m_Middle = Covered(box.m_Box, -kThird, kThird, -kThird, kThird);
    shares.m_Whole = Covered(box.m_Box, -1.0f, 1.0f, -1.0f, 1.0f);
    if (box.m_Box[1] > -1.0f && box.m_Box[0] < 1.0f)
        shares.m_Height = std::max(0.0f, std::min(box.m_Box[3], 1.0f) - std::max(box.m_Box[2], -1.0f)) / 2.0f;
    if (player != nullptr && FigureBox(camera, *player, &seen) && box.m_Near < seen.m_Far &&
        seen.m_Box[1] > seen.m_Box[0] && seen.m_Box[3] > seen.m_Box[2])
        shares.m_OverPlayer =
            Covered(box.m_Box, seen.m_Box[0], seen.m_Box[1], seen.m_Box[2], seen.m_Box[3]);
    return shares;
}

// The player a view shows (views 0 to 3), or none.
CPlayer *ViewPlayer(int view)
{
    CTennisApp *app = GetTennisApp();
    CTennisAppMatch *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    if (match == nullptr || view < 0 || view > 3)
        return nullptr;
    return match->GetPlayer(app->GetViewPlayer(view));
}

std::string Named(const SOfficial &o)
{
    const RwV3d at = RwFrameGetLTM(o.m_Official->GetFrame())->pos;
    return o.m_Who + " at (" + std::to_string((int)std::lround(at.x)) + ", " + std::to_string((int)std::lround(at.y)) +
           ", " + std::to_string((int)std::lround(at.z)) + ")";
}

} // namespace

SOfficialSeen OfficialInTheMiddle(int view)
{
    SOfficialSeen seen;
    RwCamera *camera = gc_Camera.GetCamera(view);
    if (camera == nullptr || RwCameraGetFrame(camera) == nullptr)
        return seen;
    CPlayer *player = ViewPlayer(view);
    for (const SOfficial &o : Officials()) {
        if (o.m_Official->IsHidden())
            continue;
        if (view == 0 && seen.m_Headless.empty() && DrawnWithoutHead(camera, *o.m_Official))
            seen.m_Headless = Named(o);
        const SShares shares = Shares(camera, *o.m_Official, player);
        if (shares.m_Middle > seen.m_Middle) {
            seen.m_Middle = shares.m_Middle;
            seen.m_Who = Named(o);
        }
        seen.m_Whole = std::max(seen.m_Whole, shares.m_Whole);
        if (shares.m_Height > seen.m_Height) {
            seen.m_Height = shares.m_Height;
            seen.m_Tallest = Named(o);
        }
        seen.m_OverPlayer = std::max(seen.m_OverPlayer, shares.m_OverPlayer);
        float box[4];
        bool cut = false;
        if (!FigureInView(camera, *o.m_Official, box, &cut))
            continue;
        if (cut && seen.m_NearPlaneCut.empty())
            seen.m_NearPlaneCut = Named(o);
        const float share = Covered(box, -1.0f, 1.0f, -1.0f, 1.0f);
        if (share > seen.m_InViewShare) {
            seen.m_InViewShare = share;
            seen.m_InView = Named(o);
            seen.m_InViewKind = o.m_Kind, seen.m_InViewIndex = o.m_Index;
        }
    }
    return seen;
}

bool WorthDrawing(const SOfficialSeen &seen)
{
    return seen.m_Middle > kOfficialBoxPrefilter || seen.m_Whole > kOfficialWholeBoxPrefilter ||
           seen.m_OverPlayer > kOfficialOverPlayerPrefilter || seen.m_Height > kOfficialHeight;
}

std::vector<int> ShownViews()
{
    CTennisApp *app = GetTennisApp();
    if (app == nullptr || !app->IsSplitScreen())
        return {0};
    const unsigned int flags = app->Present().Cinematic().GetFlags();
    std::vector<int> views = (flags & cinTWOVIEWS) != 0 ? std::vector<int>{2, 3} : std::vector<int>{0};
    if ((flags & cinPICTUREINPICTURE) != 0)
        views.push_back(4);
    return views;
}

float Score(const SOfficialSeen &seen)
{
    return std::max({seen.m_Middle / kOfficialBoxPrefilter, seen.m_Whole / kOfficialWholeBoxPrefilter,
                     seen.m_OverPlayer / kOfficialOverPlayerPrefilter, seen.m_Height / kOfficialHeight});
}

SOfficialSeen OfficialInTheMiddleOfTheScreen(int *view, std::vector<SOfficialSeen> *each)
{
    SOfficialSeen most;
    std::string headless;
    for (int shown : ShownViews()) {
        const SOfficialSeen seen = OfficialInTheMiddle(shown);
        if (each != nullptr)
            each->push_back(seen);
        if (headless.empty() && !seen.m_Headless.empty())
            headless = seen.m_Headless + " in view " + std::to_string(shown);
        if (Score(seen) > Score(most) || most.m_Who.empty()) {
            most = seen;
            if (view != nullptr)
                *view = shown;
        }
    }
    most.m_Headless = headless;
    return most;
}

namespace {

// The court's official pass stood in for by one that leaves one official out.
void (*s_RenderOfficial)(CCourt &, int, int) = nullptr;
int s_LeftOutKind = -1, s_LeftOutIndex = -1;

void RenderOfficialBut(CCourt &court, int kind, int index)
{
    if (kind != s_LeftOutKind || index != s_LeftOutIndex)
        s_RenderOfficial(court, kind, index);
}

} // namespace

SOfficialCut OfficialCutByTheEdge(CDrivenGame &game)
{
    SOfficialCut cut;
    RwCamera *camera = gc_Camera.GetCamera(0);
    if (camera == nullptr || RwCameraGetFrame(camera) == nullptr)
        return cut;
    CourtPasses &passes = gc_Court.Passes();
    for (const SOfficial &o : Officials()) {
        if (o.m_Official->IsHidden() || !CutByTheEdge(camera, *o.m_Official) || passes.renderOfficial == nullptr)
            continue;
        if (cut.m_Shown.m_Rgb.empty())
            cut.m_Shown = Drawn(game);
        s_RenderOfficial = passes.renderOfficial;
        s_LeftOutKind = o.m_Kind, s_LeftOutIndex = o.m_Index;
        passes.renderOfficial = RenderOfficialBut;
        const SDrivenFrame without = Drawn(game);
        passes.renderOfficial = s_RenderOfficial;
        const int pixels = Differing(cut.m_Shown, without);
        if (pixels > cut.m_Pixels)
            cut.m_Who = Named(o), cut.m_Pixels = pixels;
    }
    return cut;
}

namespace {

// The view's picture in the frame's pixels: view 0's is the whole frame,
// a cut scene's halves and its inset are parts of it.
RwRect ViewRect(int view, const SDrivenFrame &shown)
{
    RwCamera *camera = gc_Camera.GetCamera(view);
    RwRaster *raster = camera != nullptr ? RwCameraGetRaster(camera) : nullptr;
    if (view == 0 || raster == nullptr || RwRasterGetParent(raster) == raster)
        return {0, 0, shown.m_Width, shown.m_Height};
    const int x = std::clamp<int>(raster->xOffset, 0, shown.m_Width);
    const int y = std::clamp<int>(raster->yOffset, 0, shown.m_Height);
    return {x, y, std::min<int>(raster->width, shown.m_Width - x), std::min<int>(raster->height, shown.m_Height - y)};
}

// The frame drawn again with the player carried away (none: as it stands)
// and the officials' bodies left out or drawn; the player is put back
// exactly where he stood.
SDrivenFrame DrawnWithout(CDrivenGame &game, CPlayer *player, bool officials)
{
    CourtPasses &passes = gc_Court.Passes();
    void (*renderOfficial)(CCourt &, int, int) = passes.renderOfficial;
    if (!officials)
        passes.renderOfficial = [](CCourt &, int, int) {};
    RwFrame *frame = player != nullptr ? player->GetFrame() : nullptr;
    RwMatrix kept{};
    if (frame != nullptr) {
        kept = *RwFrameGetMatrix(frame);
        const RwV3d away = {500.0f, 0.0f, 500.0f};
        RwFrameTranslate(frame, &away, rwCOMBINEPOSTCONCAT);
    }
    const SDrivenFrame drawn = Drawn(game);
    if (frame != nullptr)
        RwFrameTransform(frame, &kept, rwCOMBINEREPLACE);
    passes.renderOfficial = renderOfficial;
    return drawn;
}

} // namespace

SOfficialPixels OfficialPixels(CDrivenGame &game, const SDrivenFrame &shown, int view)
{
    SOfficialPixels seen;
    const SDrivenFrame without = DrawnWithout(game, nullptr, false);
    if (without.m_Width != shown.m_Width || without.m_Height != shown.m_Height)
        return seen;
    const RwRect r = ViewRect(view, shown);
    seen.m_View = r.w * r.h;
    seen.m_MiddleArea = (r.w - r.w / 3 - r.w / 3) * (r.h - r.h / 3 - r.h / 3);
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            if (!Changed(shown, without, (size_t)y * shown.m_Width + x))
                continue;
            seen.m_Whole++;
            const bool middle = x >= r.x + r.w / 3 && x < r.x + r.w - r.w / 3 && y >= r.y + r.h / 3 &&
                                y < r.y + r.h - r.h / 3;
            seen.m_Middle += middle ? 1 : 0;
        }
    CPlayer *player = ViewPlayer(view);
    if (player == nullptr || seen.m_Whole == 0)
        return seen;
    // The player's figure with no official drawn, and what of it the frame
    // as it stands shows: the rest an official covers.
    const SDrivenFrame bare = DrawnWithout(game, player, false);
    const SDrivenFrame gone = DrawnWithout(game, player, true);
    seen.m_Player = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++) {
            const size_t pixel = (size_t)y * shown.m_Width + x;
            if (!Changed(without, bare, pixel))
                continue;
            seen.m_Player++;
            seen.m_PlayerHidden += Changed(shown, gone, pixel) ? 0 : 1;
        }
    return seen;
}

SInViewPixels InViewPixels(CDrivenGame &game, int view, const SOfficialSeen &boxes)
{
    SInViewPixels seen;
    CourtPasses &passes = gc_Court.Passes();
    CTennisApp *app = GetTennisApp();
    if (boxes.m_InViewShare < kInViewShare || boxes.m_InViewKind < 0 || passes.renderOfficial == nullptr ||
        app == nullptr)
        return seen;
    // The pictures alone: the score panel, the call-outs, the cut scene's
    // caption and the players' marks drawn over them are left out. Both
    // drawings see the same flashes in the stands, and the game's draws
    // are left as they were: the match goes on as if nobody had looked.
    CHud &hud = app->Present().Hud();
    const bool marks = ArePlayerCaptionsShown();
    const unsigned int draws = GameRandState();
    hud.SetReplayBanner(false);
    SetPlayerCaptionsShown(false);
    const SDrivenFrame shown = Drawn(game);
    s_RenderOfficial = passes.renderOfficial;
    s_LeftOutKind = boxes.m_InViewKind, s_LeftOutIndex = boxes.m_InViewIndex;
    passes.renderOfficial = RenderOfficialBut;
    GameSrand(draws);
    const SDrivenFrame without = Drawn(game);
    passes.renderOfficial = s_RenderOfficial;
    GameSrand(draws);
    hud.SetReplayBanner(true);
    SetPlayerCaptionsShown(marks);
    if (without.m_Width != shown.m_Width || without.m_Height != shown.m_Height)
        return seen;
    const RwRect r = ViewRect(view, shown);
    seen.m_View = r.w * r.h;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            seen.m_Official += Changed(shown, without, (size_t)y * shown.m_Width + x) ? 1 : 0;
    return seen;
}

std::string OfficialUndrawnFault(const SOfficialSeen &boxes, const SInViewPixels &seen)
{
    std::string fault;
    if (!boxes.m_NearPlaneCut.empty())
        fault = boxes.m_NearPlaneCut + " is cut by the near plane";
    const float box = boxes.m_InViewShare * (float)seen.m_View;
    if (seen.m_View > 0 && boxes.m_InViewShare >= kInViewShare && (float)(seen.m_Official * kInViewDrawnShare) < box)
        fault += std::string(fault.empty() ? "" : "; ") + boxes.m_InView + " is inside the picture (his box " +
                 std::to_string((int)std::lround(box)) + " pixels) but drawn in " +
                 std::to_string(seen.m_Official);
    return fault;
}

std::string OfficialPixelsFault(const SOfficialSeen &boxes, const SOfficialPixels &seen)
{
    if (seen.m_View <= 0)
        return "";
    std::string fault;
    if (boxes.m_Height > kOfficialHeight && seen.m_Whole >= kOfficialSeenPixels)
        fault += boxes.m_Tallest + " stands over " + std::to_string((int)std::lround(boxes.m_Height * 100.0f)) +
                 "% of its picture's height";
    if (seen.m_Middle * kOfficialMiddleShare > seen.m_MiddleArea)
        fault += std::string(fault.empty() ? "" : "; ") + "officials cover " + std::to_string(seen.m_Middle) + " pixels of the middle of its picture";
    if (seen.m_Whole * kOfficialWholeShare > seen.m_View)
        fault += std::string(fault.empty() ? "" : "; ") + "officials fill " + std::to_string(seen.m_Whole) + " of its " +
                 std::to_string(seen.m_View) + " pixels";
    if (seen.m_Player >= kHiddenPlayerAtLeast && seen.m_PlayerHidden * kPlayerHiddenShare > seen.m_Player)
        fault += std::string(fault.empty() ? "" : "; ") + "officials hide " + std::to_string(seen.m_PlayerHidden) +
                 " of the " + std::to_string(seen.m_Player) + " pixels of its player";
    return fault;
}

std::vector<std::string> FiguresPlacedWrong(bool placed)
{
    struct SFigure {
        std::string m_Who;
        RwV3d m_Feet;  // from the court's centre
    };
    std::vector<SFigure> figures;
    const RwV3d centre = {gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ()};
    auto fromCentre = [&](RwFrame *frame) {
        const RwV3d at = RwFrameGetLTM(frame)->pos;
        return RwV3d{at.x - centre.x, at.y - centre.y, at.z - centre.z};
    };
    CTennisAppMatch *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    for (int slot = 0; match != nullptr && slot < 4; slot++) {
        CPlayer *player = match->GetPlayer(slot);
        if (player != nullptr && player->GetFrame() != nullptr)
            figures.push_back({"player " + std::to_string(slot), fromCentre(player->GetFrame())});
    }
    for (const SOfficial &o : Officials())
        if (!o.m_Official->IsHidden() && o.m_Official->GetFrame() != nullptr)
            figures.push_back({o.m_Who, fromCentre(o.m_Official->GetFrame())});
    std::vector<std::string> faults;
    auto where = [](const RwV3d &p) {
        char text[64];
        snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
        return std::string(text);
    };
    const float halfWidth = gc_Court.GetCourtWidth() / 2.0f, halfLength = gc_Court.GetCourtLength() / 2.0f;
    for (size_t i = 0; i < figures.size(); i++) {
        const SFigure &f = figures[i];
        if (std::fabs(f.m_Feet.x) > halfWidth || std::fabs(f.m_Feet.z) > halfLength)
            faults.push_back(f.m_Who + " stands outside the boards at " + where(f.m_Feet));
        for (size_t j = i + 1; placed && j < figures.size(); j++) {
            const SFigure &g = figures[j];
            if (f.m_Who.rfind("player", 0) != 0 && g.m_Who.rfind("player", 0) != 0)
                continue;
            const float dx = f.m_Feet.x - g.m_Feet.x, dz = f.m_Feet.z - g.m_Feet.z;
            if (dx * dx + dz * dz < kFiguresApart * kFiguresApart && std::fabs(f.m_Feet.y - g.m_Feet.y) < 1.0f)
                faults.push_back(f.m_Who + " at " + where(f.m_Feet) + " and " + g.m_Who + " at " + where(g.m_Feet) +
                                 " stand inside each other");
        }
    }
    return faults;
}

bool SeatedPlayerLowestPoint(int slot, float *lowest)
{
    CTennisAppMatch *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    CPlayer *player = match != nullptr ? match->GetPlayer(slot) : nullptr;
    if (player == nullptr || (player->GetSeq() != seqSITRACKET && player->GetSeq() != seqSITBAG))
        return false;
    const std::vector<RwV3d> body = SkinnedVertices(player);
    if (body.empty())
        return false;
    *lowest = body.front().y;
    for (const RwV3d &v : body)
        *lowest = std::min(*lowest, v.y);
    *lowest -= gc_Court.GetCentreY();
    return true;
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
