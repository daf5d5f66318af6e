// The player's head models: the two models the roster record names (the
// full one and the one drawn at low detail) from the model cache, with their
// textures found in the player's kit dictionary of the detail shown or read
// from the TEXTURES folder, and the full model's own looping animation, which
// the player owns. A file that is missing or cannot be read is traced and
// leaves that part out; the player plays on without it.
#include "Player.h"

#include "CharFile.h"
#include "CharTexDictionary.h"
#include "Clumps.h"
#include "DictionaryTextureHold.h"
#include "PlayerInfo.h"
#include "rpskin.h"
#include "rtanim.h"
#include "trace.h"

#include <cstdio>

namespace {

// The model's first atomic whose geometry carries a skin. Without the skin
// plug-in no model has one (its accessors would reach outside the objects).
RpAtomic *FirstSkinnedAtomic(RpClump *clump)
{
    RpAtomic *found = nullptr;
    if (RpGeometryGetPluginOffset(rwID_SKINPLUGIN) < 0 || RpAtomicGetPluginOffset(rwID_SKINPLUGIN) < 0)
        return nullptr;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) -> RpAtomic * {
            RpGeometry *g = RpAtomicGetGeometry(atomic);
            if (g != nullptr && RpSkinGeometryGetSkin(g) != nullptr) {
                *static_cast<RpAtomic **>(data) = atomic;
                return nullptr;
            }
            return atomic;
        },
        &found);
    return found;
}

// The head animation can drive the hierarchy: standard key frames, at least
// two for each of its nodes.
bool HeadAnimationFits(const RpHAnimHierarchy *hierarchy, const RtAnimAnimation *anim)
{
    return hierarchy != nullptr && hierarchy->currentAnim != nullptr && anim->interpInfo != nullptr &&
           anim->interpInfo->typeID == rpHANIMSTDKEYFRAMETYPEID &&
           static_cast<long long>(anim->numFrames) >= 2LL * hierarchy->numNodes;
}

RpClump *LoadHead(const char *name, const char *player)
{
    if (name[0] == '\0')
        return nullptr;
    char file[PLAYER_MODEL_SIZE + 8];
    snprintf(file, sizeof(file), "%s.DFF", name);
    RpClump *clump = gc_Clumps.LoadDFF(file, true);
    if (clump == nullptr)
        Trace(-1, TRACE_PLAYER, "Player %s: cannot load head model %s\n", player, file);
    return clump;
}

} // namespace

bool CPlayer::LoadModel()
{
    ReleaseHeadModels();
    const CPlayerInfo *info = m_pPlayerInfo;
    if (info == nullptr || info->m_HeadModel[0] == '\0')
        return true;
    GetCharFileServices().SetImagePath("TEXTURES");
    CCharTexDictionary *kit = GetTexDictionary(GetTexDictionaryIndex());
    RwTexDictionary *kitDictionary = kit != nullptr ? kit->GetDictionary() : nullptr;
    RwTexDictionarySetCurrent(kitDictionary);
    gc_Clumps.SetDirectory("CHARS");

    // The heads' textures read into the kit stay as long as the kit or a head
    // (this player's or a copy of it in another player's) uses them.
    CDictionaryTextureHold added(kitDictionary);
    RpClump *head = LoadHead(info->m_HeadModel, info->m_Name);
    RpClump *head2 = nullptr;
    bool whole = head != nullptr;
    if (head != nullptr && info->m_HeadModelLow[0] != '\0') {
        head2 = LoadHead(info->m_HeadModelLow, info->m_Name);
        whole = head2 != nullptr;
    }
    added.Hold();
    if (head == nullptr)
        return false;
    SetHeadClumps(head, head2);

    char path[PLAYER_MODEL_SIZE + 16];
    snprintf(path, sizeof(path), "CHARS\\%s.ANM", info->m_HeadModel);
    Trace(5, TRACE_PLAYER, "Attemping to read digimask anm file %s\n", path);
    RtAnimAnimation *anim = RtAnimAnimationRead(path);
    m_pHeadAtomic = FirstSkinnedAtomic(head);
    if (m_pHeadAtomic != nullptr && m_pHeadHierarchy != nullptr)
        RpSkinAtomicSetHAnimHierarchy(m_pHeadAtomic, m_pHeadHierarchy);
    if (anim == nullptr) {
        Trace(-1, TRACE_PLAYER, "Player %s: cannot read head animation %s\n", info->m_Name, path);
        whole = false;
    } else if (!HeadAnimationFits(m_pHeadHierarchy, anim)) {
        Trace(-1, TRACE_PLAYER, "Player %s: head animation %s does not fit head model %s\n", info->m_Name, path,
              info->m_HeadModel);
        RtAnimAnimationDestroy(anim);
        whole = false;
    } else {
        SetHeadModelAnim(nullptr, anim);
    }
    // A character already built hangs the new models on its head bone now;
    // otherwise the first update does.
    if (HasAtomics())
        AttachHead();
    return whole;
}

void CPlayer::ReleaseHeadModels()
{
    RpClump *heads[2] = {m_pHeadClump, m_pHeadClump2};
    RtAnimAnimation *anim = m_pHeadModelAnim;
    if (heads[0] == nullptr && heads[1] == nullptr && anim == nullptr)
        return;
    DestroyHeadFrame();
    m_pHeadClump = m_pHeadClump2 = nullptr;
    m_pHeadHierarchy = nullptr;
    m_pHeadAtomic = nullptr;
    m_pHeadModelAnim = nullptr;
    // The hierarchies go with the models, which stop using the animation.
    for (RpClump *clump : heads)
        if (clump != nullptr)
            gc_Clumps.UnloadClump(clump);
    if (anim != nullptr)
        RtAnimAnimationDestroy(anim);
}

float CPlayer::GetHeadScale() { return m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_HeadScale : 1.0f; }

RwV3d CPlayer::GetHeadOffset()
{
    return m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_HeadOffset : RwV3d{0.0f, 0.0f, 0.0f};
}
