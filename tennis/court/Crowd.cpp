// The crowd's sections, its three animations and their time scales, drawing
// by mask, and the release of sections with their arena.
#include "Crowd.h"
#include "GlobalOrder.h"

#include <cstdint>

#include "Court.h"
#include "CrowdPlugin.h"
#include "trace.h"

// Keeps three crowd sections, each a cloned stand model plus a crowd made by the installed
// plug-in. AddCrowd fills a slot, Update advances the animations, Render draws the chosen slots,
// and DestroyAll or a refill of the slot releases what it held. The sections share one time scale
// and one stored set of build parameters. A plug-in has to be installed before AddCrowd, which
// fails without one.
GLOBAL_OBJECT(GLOBAL_SLOT_CROWD) CCrowd gc_Crowd;
GLOBAL_WITNESS(GLOBAL_SLOT_CROWD, gc_Crowd);

namespace {

ICrowdPlugin *s_Plugin = nullptr;

// Fidget, clap and cheer; the plug-in runs through one in `duration` seconds.
RpCrowdAnimation s_Fidget = {12.0f,
                             16,
                             {{0, 0, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 0}, {1, 1, 3, 0}, {2, 1, 3, 1}, {2, 3, 3, 0},
                              {2, 3, 3, 1}, {2, 3, 0, 1}, {0, 4, 0, 1}, {0, 4, 0, 1}, {0, 4, 0, 2}, {0, 4, 1, 2},
                              {4, 4, 1, 1}, {4, 4, 1, 3}, {4, 2, 2, 2}, {3, 2, 2, 2}}};
// Clap and cheer hold the same eight steps and differ only in duration, 5 against 2 seconds.
RpCrowdAnimation s_Clap = {5.0f,
                           8,
                           {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}, {0, 1, 3, 2}, {1, 0, 2, 3},
                            {2, 3, 1, 0}, {3, 2, 0, 1}}};
RpCrowdAnimation s_Cheer = {2.0f,
                            8,
                            {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}, {0, 1, 3, 2}, {1, 0, 2, 3},
                             {2, 3, 1, 0}, {3, 2, 0, 1}}};
// One index k picks the record here, the rate in s_Rates and the name in s_TextureNames, and also
// goes to the plug-in, so the three tables must keep the order of eCrowdAnim.
RpCrowdAnimation *const s_Anims[CROWD_TEXTURES] = {&s_Fidget, &s_Clap, &s_Cheer};
// Animation steps shown per second of frame time.
const float s_Rates[CROWD_TEXTURES] = {12.0f, 8.0f, 12.0f};

const char *const s_TextureNames[CROWD_TEXTURES] = {"crowd_fidget", "crowd_clap", "crowd_cheer"};

// Divides the wanted steps per second by the record's own. Fidget has 16 steps in 12 s, or 1.33 a
// second, so 12 / 1.33 gives 9; clap gives 8 / 1.6 = 5 and cheer 12 / 4 = 3.
float TimeScale(int k) { return s_Rates[k] / ((float)s_Anims[k]->numSteps / s_Anims[k]->duration); }

RpAtomic *FirstAtomic(RpAtomic *atomic, void *data)
{
    *static_cast<RpAtomic **>(data) = atomic;
    // Null ends the clump's walk, so the first atomic visited is the one kept; a clump without
    // atomics leaves the caller's pointer untouched.
    return nullptr;
}

// A texture found already in the dictionary comes back with a reference of
// ours, which is given back: the dictionary and the plug-in hold their own.
RwTexture *ReadCrowdTexture(const char *name)
{
    RwTexture *texture = RwTextureRead(name, nullptr);
    // A count of 1 means the texture was just read, and that reference must stay.
    if (texture && texture->refCount > 1)
        RwTextureDestroy(texture);
    return texture;
}

void *StateValue(uintptr_t value) { return reinterpret_cast<void *>(value); }

}  // namespace

void CCrowd::SetPlugin(ICrowdPlugin *plugin) { s_Plugin = plugin; }
ICrowdPlugin *CCrowd::GetPlugin() { return s_Plugin; }

const RpCrowdAnimation *CCrowd::GetAnimation(int k)
{
    return k >= 0 && k < CROWD_TEXTURES ? s_Anims[k] : nullptr;
}

CCrowd::CCrowd() = default;

void CCrowd::DestroySection(CCrowdSection &section)
{
    if (section.pClump)
        RpClumpDestroy(section.pClump);
    if (section.pCrowd && s_Plugin)
        s_Plugin->Destroy(section.pCrowd);
    // Clearing the slot makes a second destroy harmless and lets Update and Render skip it.
    section = CCrowdSection{};
}

bool CCrowd::AddCrowd(int slot, RpClump *clump, int densityU, int densityV, int texCols, int texRows, float height)
{
    if (slot < 0 || slot >= CROWD_SECTIONS || !clump)
        return false;
    CCrowdSection &section = m_Sections[slot];
    // What the slot held (an earlier arena's section) goes first.
    DestroySection(section);
    // The section keeps this clone for Rebuild, while the crowd itself is built over the caller's
    // clump.
    section.pClump = RpClumpClone(clump);
    RwFrameUpdateObjects(RpClumpGetFrame(clump));
    RpAtomic *base = nullptr;
    RpClumpForAllAtomics(clump, FirstAtomic, &base);

    for (int k = 0; k < CROWD_TEXTURES; k++) {
        section.pTextures[k] = ReadCrowdTexture(s_TextureNames[k]);
        // Returning here leaves the clone in the slot with a null pCrowd, so it is not drawn, and
        // the next DestroySection frees it.
        if (!section.pTextures[k])
            return false;
        RwTextureSetFilterMode(section.pTextures[k], rwFILTERLINEAR);
    }
    RwTextureSetAutoMipmapping(TRUE);
    for (int k = 0; k < CROWD_TEXTURES; k++)
        m_pAnims[k] = s_Anims[k];

    RpCrowdParam param = {};
    param.base = base;
    param.densityU = (RwUInt32)densityU;
    param.densityV = (RwUInt32)densityV;
    param.up = {0.0f, 1.0f, 0.0f};
    param.height = height;
    param.numTextures = CROWD_TEXTURES;
    param.numTexCols = (RwUInt32)texCols;
    param.numTexRows = (RwUInt32)texRows;
    param.textures = section.pTextures;
    param.numAnims = CROWD_TEXTURES;
    param.anims = m_pAnims;
    section.pCrowd = s_Plugin ? s_Plugin->Create(&param) : nullptr;
    if (!section.pCrowd)
        return false;
    s_Plugin->SetCurrentTexture(section.pCrowd, (unsigned)m_StartTexture);
    s_Plugin->SetCurrentAnim(section.pCrowd, caFIDGET);
    m_AnimRate = s_Rates[caFIDGET];
    m_AnimTimeScale = TimeScale(caFIDGET);

    // Only the first section built stores its parameters; Rebuild uses them for every slot.
    if (m_DensityU == 0) {
        m_DensityU = (unsigned)densityU;
        m_DensityV = (unsigned)densityV;
        m_TexCols = texCols;
        m_TexRows = texRows;
        m_BillboardHeight = height;
    }
    return true;
}

bool CCrowd::Update(float dt)
{
    // While fidgeting, a frame of 1/60 s adds 9/60 = 0.15 s of plug-in time, which is 0.2 of a
    // step, or 12 steps a second.
    for (CCrowdSection &section : m_Sections)
        if (section.pCrowd && s_Plugin)
            s_Plugin->AddAnimTime(section.pCrowd, dt * m_AnimTimeScale);
    return true;
}

void CCrowd::Render(int mask)
{
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, StateValue(1));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateValue(1));
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLFRONT));
    // Bit n selects slot n: a mask of 5 draws slots 0 and 2.
    for (int slot = 0; slot < CROWD_SECTIONS; slot++)
        if ((mask & (1 << slot)) && m_Sections[slot].pCrowd && s_Plugin)
            s_Plugin->Render(m_Sections[slot].pCrowd);
    RwRenderStateSet(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
}

void CCrowd::SetAnimation(int k)
{
    for (CCrowdSection &section : m_Sections) {
        if (!section.pCrowd || !s_Plugin)
            continue;
        s_Plugin->SetCurrentTexture(section.pCrowd, (unsigned)k);
        s_Plugin->SetCurrentAnim(section.pCrowd, (unsigned)k);
    }
    // Set even when no section is built; k indexes the tables unchecked, so callers must pass an
    // eCrowdAnim value.
    m_AnimRate = s_Rates[k];
    m_AnimTimeScale = TimeScale(k);
}

void CCrowd::DestroyAll()
{
    for (CCrowdSection &section : m_Sections)
        DestroySection(section);
}

void CCrowd::Rebuild()
{
    RpClump *clones[CROWD_SECTIONS] = {};
    // DestroyAll frees the sections' own clones, so copies are taken first to build from.
    for (int slot = 0; slot < CROWD_SECTIONS; slot++)
        if (m_Sections[slot].pClump)
            clones[slot] = RpClumpClone(m_Sections[slot].pClump);
    DestroyAll();
    // Texture reads look in the current dictionary, so the court's must be current before
    // AddCrowd.
    gc_Court.SetCurrentTexDictionary();
    for (int slot = 0; slot < CROWD_SECTIONS; slot++) {
        if (!clones[slot])
            continue;
        AddCrowd(slot, clones[slot], (int)m_DensityU, (int)m_DensityV, m_TexCols, m_TexRows, m_BillboardHeight);
        // AddCrowd made its own clone, so this copy is released whether or not the section was
        // built.
        RpClumpDestroy(clones[slot]);
    }
}
