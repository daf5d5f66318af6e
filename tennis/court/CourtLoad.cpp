// Loading and unloading an arena: Load's steps around COURT.INF (defaults,
// the arena directory, the court dictionary, the camera file, the shared
// textures, clouds, fades and the court lines), the BSP world, the saved
// rasters of replaceable textures, and Destroy, which leaves nothing of the
// arena behind for the next one. The officials' steps come with them.
#include "Court.h"

#include "CourtScoreboards.h"
#include "Crowd.h"
#include "Flag.h"
#include "Onscreen.h"
#include "ScoreboardTexture.h"
#include "trace.h"
#include <initializer_list>

#include <cstdio>
#include <cstring>

// Runs first in Load, before ReadCourtInf, so whatever that reading sets replaces these defaults
// and nothing set here carries over from the arena before. The marks are only switched off, not
// wiped: a scuff slot keeps its corners, a splat slot its place and size.
void CCourt::ResetForLoad(bool singles)
{
    m_nOfficials = 0;
    m_FloorWearAlpha = 0.0f;
    m_LastFloorWear = 0.0f;
    // The count is raised inside the trace call's argument, so taking the trace out would also
    // stop the counting.
    Trace(0, TRACE_COURT, "Times Entered Court is %d\n", ++s_TimesLoaded);
    m_ChairsOffset = 2.8f;
    m_ChairsXOffset = -7.8f;
    m_ChairsYOffset = 0.1f;
    m_bPlayersVisible = true;
    m_ArenaSize = 2;
    m_nCameraFlashes = 0;
    m_CourtWidth = 21.973f;
    m_CourtLength = 42.34f;
    m_ReplayCameraHeight = 3.0f;
    m_nColCylinders = 0;
    m_BallScale = 1.0f;
    m_pCourtLines = nullptr;
    for (bool &enabled : m_bLineJudgeEnabled)
        enabled = true;
    for (bool &enabled : m_bBallBoyEnabled)
        enabled = true;
    m_BallColour = {1.0f, 1.0f, 1.0f, 1.0f};
    m_bSingles = singles;
    // A fade of 0 is how a ball mark is hidden: RenderBallMark draws nothing at or below it.
    m_Marks.ballMark.fade = 0.0f;
    for (CourtSplat &splat : m_Marks.splats)
        splat.active = false;
    ClearScuffMarks();
}

// Returns false when the name is too long or COURT.INF cannot be read. In the second case the new
// texture dictionary stays in place and current until the next Load or Destroy frees it. A missing
// texture, model cache or dust emitter does not fail the load.
bool CCourt::Load(const char *name, bool singles)
{
    ResetForLoad(singles);
    int length = std::snprintf(m_ArenaDirectory, sizeof m_ArenaDirectory, singles ? "ARENAS%s%s%s" : "ARENAS%s%s.DBL%s",
                               "\\", name, "\\");
    // The directory members hold the arena directory less its separator.
    if (length < 0 || length > COURT_DIRECTORY_SIZE) {
        Trace(-1, TRACE_COURT, "INF ERROR: ARENA NAME %s TOO LONG\n", name);
        m_ArenaDirectory[0] = '\0';
        return false;
    }
    // Both are engine-wide settings that apply to textures made afterwards, so they come before
    // the first read.
    RwTextureSetMipmapping(FALSE);
    RwTextureSetAutoMipmapping(FALSE);

    // A dictionary left by a load whose COURT.INF was missing is replaced.
    if (m_pTexDictionary)
        RwTexDictionaryDestroy(m_pTexDictionary);
    for (RwTexture *&board : m_pClockBoards)
        board = nullptr;
    // Made current before anything is read, because the engine adds each texture it reads to the
    // current dictionary.
    m_pTexDictionary = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(m_pTexDictionary);
    // The directory already ends in its separator here, so it can go to the engine without
    // SetCourtImagePath.
    RwImageSetPath(m_ArenaDirectory);
    if (m_pHost)
        m_pHost->SetMenuTexDictionary(3, m_pTexDictionary);

    if (!ReadCourtInf(m_ArenaDirectory, singles))
        return false;

    // Set after ReadCourtInf so that any ball colour it chooses reaches the lights; otherwise they
    // get the white from ResetForLoad.
    if (m_pBallKeyLight)
        RpLightSetColor(m_pBallKeyLight, &m_BallColour);
    if (m_pBallAmbientLight) {
        // The ambient light gets half the key light's colour, so a white ball has 0.5 in each
        // channel.
        RwRGBAReal half = {m_BallColour.red * 0.5f, m_BallColour.green * 0.5f, m_BallColour.blue * 0.5f, 1.0f};
        RpLightSetColor(m_pBallAmbientLight, &half);
    }
    char path[300];
    std::snprintf(path, sizeof path, "%sCAMERA.INF", m_ArenaDirectory);
    if (m_pHost)
        m_pHost->LoadCameraInf(path);
    ReadCourtTextures();
    // Selected again ahead of each kind of official, so that none of them depends on which
    // dictionary the step before left current.
    SetCurrentTexDictionary();
    LoadUmpire();
    SetCurrentTexDictionary();
    LoadLineJudges();
    SetCurrentTexDictionary();
    LoadBallBoys();

    std::snprintf(path, sizeof path, "%sCOURT.TXD", m_ArenaDirectory);
    if (m_pHost && m_pTexDictionary)
        m_pHost->WriteTexDictionary(m_pTexDictionary, path);
    // Each texture in the dictionary is offered to SaveReplacedTexture by name. The engine takes a
    // plain function pointer, so the lambda captures nothing and the court travels in the data
    // argument. Returning the texture keeps the walk going; null would end it.
    if (m_pTexDictionary)
        RwTexDictionaryForAllTextures(
            m_pTexDictionary,
            [](RwTexture *texture, void *data) {
                static_cast<CCourt *>(data)->SaveReplacedTexture(RwTextureGetName(texture));
                return texture;
            },
            this);
    PlaceClouds();
    if (m_pModels)
        m_pModels->SetDirectory("MODELS");
    if (m_ArenaSize > 1) {
        if (m_pHost)
            m_pHost->SetScreenCellSize(1, 64);
        FadeAllDffs();
    } else if (m_pHost) {
        m_pHost->SetScreenCellSize(1, 16);
    }
    TidyCourtLines();
    if (m_pHost)
        m_pHost->DumpTexDictionary(m_pTexDictionary);
    UpdateClock();
    // Also puts the wear counter itself back to 0. It needs the floor model in the cache, so it
    // follows the reading of COURT.INF.
    SetFloorWear(0);
    // Destroy ends the emitter, so each arena normally makes its own; one still standing is kept.
    // A failure here is only traced.
    if (!m_ClayDust.Exists() && !m_ClayDust.Create(ClayDustParams(m_pOnscreen ? m_pOnscreen->GetImageTexture(9) : nullptr)))
        Trace(0, TRACE_COURT, "Clay dust emitter not made\n");
    return true;
}

// The engine puts image names straight behind the search path, so the
// court's directories (kept without their separator) get one here.
void SetCourtImagePath(const char *directory)
{
    char path[COURT_DIRECTORY_SIZE + 24];
    size_t length = std::strlen(directory);
    bool separated = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    // An empty directory stays empty: adding a separator would turn it into the root of the drive.
    std::snprintf(path, sizeof path, separated || length == 0 ? "%s" : "%s\\", directory);
    RwImageSetPath(path);
}

// A texture for the arena. The court dictionary owns every texture read while
// it is current; a texture the search found already there comes back with
// one more reference, which is given back at once so that destroying the
// dictionary destroys the texture.
RwTexture *ReadCourtTexture(const char *name, const char *mask)
{
    RwTexture *texture = RwTextureRead(name, mask);
    // The count is above 1 here, so this only gives a reference back and the pointer returned
    // below stays valid.
    if (texture && texture->refCount > 1)
        RwTextureDestroy(texture);
    return texture;
}

// The shared textures: scuffs, flare, flash, splat and the speed digits.
void CCourt::ReadCourtTextures()
{
    // The search path stays on this directory when the method returns; a later reader that needs
    // another one must set it, as LoadBSP does.
    SetCourtImagePath("textures");
    if (m_bScuffMarks) {
        m_pScuffTexture = ReadCourtTexture("scuff2.bmp", "scuff2.bmp");
        if (!m_pScuffTexture)
            Trace(-1, TRACE_COURT, "!!! FAILED TO LOAD BALL SCUFF TEXTURE !!!\n");
    }
    m_pFlareTexture = ReadCourtTexture("lf", nullptr);
    m_pCameraFlashTexture = ReadCourtTexture("camflash", nullptr);
    m_pSplatTexture = ReadCourtTexture("bsplat", "bsplat");
    if (m_bScoreboard || m_bServeSpeed)
        for (int i = 0; i < 10; i++) {
            char digit[24];
            std::snprintf(digit, sizeof digit, "speed%d", i);
            m_pSpeedDigits[i] = ReadCourtTexture(digit, nullptr);
        }
    if (m_bScoreboard && !m_pScoreboardTexture) {
        m_pScoreboardTexture = new CScoreboardTexture;
        if (m_pScoreboardTexture)
            m_pScoreboardTexture->Bind(this);
    }
}

// The cloud height, speed and shade are set even when there is no cloud model to move.
void CCourt::PlaceClouds()
{
    m_CloudPosition = 21.5f;
    m_CloudSpeed = 0.025f;
    if (m_pModels)
        if (RpClump *clouds = m_pModels->Find("CLOUDSV.DFF"))
            m_pModels->SetClumpPosition(clouds, 0.0f, 0.0f, m_CloudPosition);
    m_CloudShade = 0.0f;
    m_LightingMode = clNORMAL;
}

// The lines are given an alpha of 180 out of 255, and the vertices in the band of z from -7 to -6
// are shifted by -0.095, so one at -6.4 goes to -6.495. That is still inside the band, so a second
// call on the same clump would shift it again.
void CCourt::TidyCourtLines()
{
    RpClump *lines = m_pModels ? m_pModels->Find("LINES.DFF") : nullptr;
    if (!lines)
        return;
    m_pModels->SetClumpVertexAlpha(lines, 180);
    m_pModels->OffsetClumpVerticesZ(lines, -7.0f, -6.0f, -0.095f);
}

void CCourt::FadeAllDffs()
{
    for (int i = m_nDffs - 1; i >= 0; i--)
        if (m_pDffs[i])
            FadeClumpByDistance(m_pDffs[i], 5.0f, 255, 20.0f, 140);
}

void CCourt::DarkenOuterSectors()
{
    // The leading colons pick the free function; without them the name would find this method,
    // which takes no arguments.
    if (m_pWorld)
        ::DarkenOuterSectors(m_pWorld, 0.9f);
}

// Returns the world without storing it in m_pWorld, or null when the file or its world chunk is
// not found or the read fails. m_BSPDirectory and m_TexDirectory must be set beforehand, since the
// image path is switched to the first for the read and to the second afterwards.
RpWorld *CCourt::LoadBSP(const char *path)
{
    char imagePath[COURT_DIRECTORY_SIZE + 16];
    std::snprintf(imagePath, sizeof imagePath, "ARENAS%s%s", "\\", m_BSPDirectory);
    SetCourtImagePath(imagePath);
    Trace(0, TRACE_COURT, "Attempting to load BSP file %s\n", path);
    RpWorld *world = nullptr;
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (!stream) {
        Trace(-1, TRACE_COURT, "   Failed to find BSP file: %s\n", path);
    } else {
        if (!RwStreamFindChunk(stream, rwID_WORLD, nullptr, nullptr)) {
            Trace(-1, TRACE_COURT, "   Failed to find BSP chunk\n");
        } else {
            world = RpWorldStreamRead(stream);
            if (m_pHost)
                m_pHost->DumpTexDictionary(RwTexDictionaryGetCurrent());
        }
        RwStreamClose(stream, nullptr);
    }
    // Comes before the null test, so a failed load leaves the search path on the arena's textures
    // too.
    SetCourtImagePath(m_TexDirectory);
    m_nWorldSectors = 0;
    if (!world)
        return nullptr;
    RpWorldForAllWorldSectors(
        world,
        [](RpWorldSector *sector, void *data) {
            ++*static_cast<int32_t *>(data);
            return sector;
        },
        &m_nWorldSectors);
    Trace(0, TRACE_COURT, "Total World Sectors = %d\n", m_nWorldSectors);
    // Read before the filter goes in, so that what is kept is the world's own callback.
    m_SavedSectorRender = RpWorldGetSectorRenderCallBack(world);
    InstallCourtSectorFilter(this, world);
    return world;
}

// Notes the texture and its present raster in the first free slot, a free slot being one with a
// null texture. No reference is taken, so the slots mean something only while the textures live,
// and Destroy empties them first.
void CCourt::SaveReplacedTexture(const char *name)
{
    int slot = 0;
    while (slot < COURT_MAX_REPLACEMENTS && m_pReplacementTextures[slot])
        slot++;
    if (slot == COURT_MAX_REPLACEMENTS) {
        DebugPrint("NO FREE REPLACEMENT TEXTURES SLOTS\n");
        return;
    }
    RwTexture *texture = m_pTexDictionary && name ? RwTexDictionaryFindNamedTexture(m_pTexDictionary, name) : nullptr;
    if (!texture)
        return;
    m_pReplacementTextures[slot] = texture;
    m_pReplacementRasters[slot] = RwTextureGetRaster(texture);
}

void CCourt::RestoreReplacedTextures()
{
    // Last slot first, so that if a texture was saved twice its earliest raster is the one that
    // stays: slots fill from 0 upwards, and the lowest is written back last.
    for (int slot = COURT_MAX_REPLACEMENTS - 1; slot >= 0; slot--) {
        if (m_pReplacementTextures[slot])
            RwTextureSetRaster(m_pReplacementTextures[slot], m_pReplacementRasters[slot]);
        m_pReplacementTextures[slot] = nullptr;
        m_pReplacementRasters[slot] = nullptr;
    }
}

// Must run while m_pWorld is still there, because a light has to leave its world before it is
// destroyed.
void CCourt::ClearLights()
{
    for (int i = 0; i < m_nLights; i++) {
        m_LightNames[i][0] = '\0';
        RpLight *light = m_pLights[i];
        m_pLights[i] = nullptr;
        if (!light)
            continue;
        if (m_pWorld && RpLightGetType(light) != rpLIGHTTYPESPOT && RpLightGetWorld(light))
            RpWorldRemoveLight(m_pWorld, light);
        // Destroying a light does not destroy its frame. The frame is fetched first, detached so
        // that the light does not point at freed memory, then destroyed by itself.
        RwFrame *frame = RpLightGetFrame(light);
        RpLightSetFrame(light, nullptr);
        if (frame)
            RwFrameDestroy(frame);
        RpLightDestroy(light);
    }
    m_nLights = 0;
    if (m_pAmbientLight) {
        if (m_pWorld && RpLightGetWorld(m_pAmbientLight))
            RpWorldRemoveLight(m_pWorld, m_pAmbientLight);
        RpLightDestroy(m_pAmbientLight);
        m_pAmbientLight = nullptr;
    }
    m_LightingMode = clNORMAL;
}

void CCourt::UnloadDffs()
{
    for (int i = 0; i < m_nDffs; i++) {
        if (m_pDffs[i] && m_pModels)
            m_pModels->UnloadClump(m_pDffs[i]);
        m_pDffs[i] = nullptr;
        m_bDffVisible[i] = false;
    }
    m_nDffs = 0;
    m_pCourtLines = nullptr;
    if (m_pColCylinderClump && m_pModels)
        m_pModels->UnloadClump(m_pColCylinderClump);
    m_pColCylinderClump = nullptr;
}

// The order runs from users to what they use: officials, crowd, lights and props go before the
// world, and the texture dictionary goes after all of them.
void CCourt::Destroy()
{
    Trace(0, TRACE_COURT, "Destroying the court!!!!!\n");
    // The saved rasters go back while their textures live: the world and the
    // props hold the textures, and no replacement slot may outlive them.
    RestoreReplacedTextures();
    if (m_pHost)
        m_pHost->SetMenuTexDictionary(3, nullptr);
    RwTexDictionarySetCurrent(nullptr);
    m_nDoors = 0;
    m_StartCamera[0] = '\0';
    m_nRenderOps = 0;
    DestroyOfficials();
    m_bUmpire = false;
    m_nBallBoys = 0;
    m_nLineJudges = 0;
    // The crowd sections hold clumps of the arena's crowd models.
    gc_Crowd.DestroyAll();
    delete[] m_pFlags;
    m_pFlags = nullptr;
    m_nFlags = 0;
    m_CloudSpeed = 0.0f;
    // Ball lights taken out of the world with it.
    if (m_LightingMode == clBALL && m_pWorld) {
        for (RpLight *light : {m_pBallKeyLight, m_pBallAmbientLight})
            if (light && RpLightGetWorld(light))
                RpWorldRemoveLight(m_pWorld, light);
    }
    // Must follow the ball light step: ClearLights sets the mode to clNORMAL, and the clBALL test
    // would then leave those lights in a world about to be destroyed.
    ClearLights();
    UnloadDffs();
    if (m_pWorld) {
        if (m_pCamera) {
            RpWorldRemoveCamera(m_pWorld, m_pCamera);
            m_pCamera = nullptr;
        }
        // The cache would otherwise go on adding later clumps to a freed world.
        if (m_pModels)
            m_pModels->SetWorld(nullptr);
        ForgetCourtSectorFilter(this);
        RpWorldDestroy(m_pWorld);
        m_pWorld = nullptr;
    }
    // A camera set while no world was loaded is forgotten too: it is not
    // ours, and the next arena must not take it out of its world.
    m_pCamera = nullptr;
    m_Centre = {0.0f, 0.0f, 0.0f};
    delete m_pScoreboardTexture;
    m_pScoreboardTexture = nullptr;
    delete m_pScoreboards;
    m_pScoreboards = nullptr;
    // The dictionary owns these textures, so the pointers are only dropped here; destroying it
    // below frees them.
    for (RwTexture *&digit : m_pSpeedDigits)
        digit = nullptr;
    for (RpClump *&marker : m_pMarkers)
        if (marker) {
            if (m_pModels)
                m_pModels->UnloadClump(marker);
            marker = nullptr;
        }
    for (RwTexture *&board : m_pClockBoards)
        board = nullptr;
    if (m_pTexDictionary) {
        RwTexDictionaryDestroy(m_pTexDictionary);
        m_pTexDictionary = nullptr;
    }
    if (m_pHost)
        m_pHost->DestroyCameraDefs();
    for (RwTexture *&dust : m_pDustTextures)
        dust = nullptr;
    m_nDustTextures = 0;
    for (CourtSplat &splat : m_Marks.splats)
        splat.active = false;
    // These went with the dictionary. Once null, RenderScuffs and RenderBallSplats skip their
    // passes.
    m_pFlareTexture = m_pSplatTexture = m_pCameraFlashTexture = m_pScuffTexture = nullptr;
    m_nLensFlares = 0;
    m_nLightGlows = 0;
    ResetReaction();
    m_ClayDust.Destroy();
}
