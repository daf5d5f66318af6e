// The animated character's model: its skinned atomic clones, the skin
// hierarchy they are bound to, the pose hierarchies of the blend and of each
// channel, the choice of character and the teardown; see AnimChar.h.
//
// Every hierarchy is made once per skeleton and kept: a frame never allocates.
// A character whose models give no skeleton of a known size gets nothing at
// all, so the per-frame code never meets a null pose.
#include "AnimChar.h"

#include "AnimCharReplayBuffer.h"
#include "CharFile.h"
#include "CharTexDictionary.h"
#include "Court.h"
#include "rpskin.h"
#include "trace.h"

#include <cstring>
#include <vector>

namespace {

// Destroys a hierarchy made on a frame of the character. The parent frame is
// forgotten first: it may already be gone.
void DestroyHierarchy(RpHAnimHierarchy **hierarchy)
{
    if (*hierarchy == nullptr)
        return;
    (*hierarchy)->parentFrame = nullptr;
    RpHAnimHierarchyDestroy(*hierarchy);
    *hierarchy = nullptr;
}

// Whether atomics can carry a skin hierarchy in this program (the skin
// plug-in is attached).
bool SkinPluginAttached() { return RpAtomicGetPluginOffset(rwID_SKINPLUGIN) >= 0; }

// Raster size of each texture shadow for a number of court lights: 128 for
// one light, halved for every fourfold more.
int TextureShadowSize(int lights)
{
    int size = 128;
    for (int count = lights; count > 1; count /= 4)
        size /= 2;
    return size;
}

// A frame's children, first to last.
std::vector<RwFrame *> Children(const RwFrame *frame)
{
    std::vector<RwFrame *> children;
    for (RwFrame *c = frame->child; c != nullptr; c = c->next)
        children.push_back(c);
    return children;
}

// Whether clone is a copy of model's tree, as RwFrameCloneHierarchy makes it
// (each frame's children in the reverse order of the model's).
bool IsCloneOf(const RwFrame *clone, const RwFrame *model)
{
    const std::vector<RwFrame *> a = Children(clone), b = Children(model);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!IsCloneOf(a[i], b[b.size() - 1 - i]))
            return false;
    return true;
}

// Each frame of such a clone takes its model frame's modelling matrix.
void CopyModellingMatrices(RwFrame *clone, const RwFrame *model)
{
    clone->matrix = model->matrix;
    const std::vector<RwFrame *> a = Children(clone), b = Children(model);
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        CopyModellingMatrices(a[i], b[b.size() - 1 - i]);
}

} // namespace

// The court's lights, for the texture shadows.
static int (*s_CourtLightCount)() = nullptr;
static int ShadowCourtLights()
{
    return s_CourtLightCount != nullptr ? s_CourtLightCount() : CShadow::GetCourt()->GetNumLights();
}
void SetAnimCharCourtLightCount(int (*count)()) { s_CourtLightCount = count; }
int AnimCharTextureShadowSize(int lights) { return TextureShadowSize(lights); }

RpHAnimHierarchy *CAnimChar::CreatePoseHierarchy()
{
    CCharacterData *first = m_pCharFile != nullptr ? m_pCharFile->GetCharacter(0) : nullptr;
    return first != nullptr ? first->CreateHierarchy(m_pRootFrame, false) : nullptr;
}

void CAnimChar::WearOwnKit(CCharacterData &character)
{
    // The materials are the model's, shared by every character built from
    // it: a kit that is not read leaves them in the textures of whoever was
    // drawn last. The character file reads the kit its model was given last,
    // so a second player of the model (doubles, the next match, the menus'
    // player) has its own read here.
    CCharTexDictionary *kits[2] = {};
    bool missing = false;
    for (int detail = 0; detail < 2; detail++) {
        CCharTexDictionary *kit = m_pTexDicts[detail];
        if (kit == nullptr || kit->GetName()[0] == '\0')
            continue;
        kits[detail] = kit;
        missing = missing || kit->GetDictionary() == nullptr || !character.HoldsTexDictionary(kit);
    }
    if (missing)
        character.WearKit(kits[0], kits[1]);
    // The figure holds its kits as well: the character gives back the oldest
    // kits it read once it has read more than it keeps, whoever wears them.
    // The new references are taken before the old ones go back, so a kit
    // worn before and now is never left without one.
    CCharTexDictionary *worn[2] = {};
    for (int detail = 0; detail < 2; detail++)
        if (kits[detail] != nullptr && kits[detail]->GetDictionary() != nullptr && kits[detail]->Create())
            worn[detail] = kits[detail];
    ReleaseWornKits();
    m_pWornKits[0] = worn[0];
    m_pWornKits[1] = worn[1];
}

void CAnimChar::ReleaseWornKits()
{
    for (CCharTexDictionary *&kit : m_pWornKits) {
        if (kit != nullptr && kit->GetRefCount() > 0)
            kit->Destroy();
        kit = nullptr;
    }
}

bool CAnimChar::CreateAtomics()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics() Entered\n");
    if (m_nAtomics != 0)
        return true; // made already; a change of character destroys them first
    if (m_pCharFile == nullptr || m_pCharFile->GetCharacterCount() == 0)
        return false;
    CCharacterData *character = m_pCharFile->GetCharacter(m_iChar);
    if (character == nullptr || character->m_nAtomics == 0)
        return false;

    bool madeRoot = false;
    if (m_pRootFrame == nullptr) {
        m_pRootFrame = character->CloneFrameHierarchy();
        if (m_pRootFrame == nullptr) {
            Trace(0, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics: '%s' has no frames\n", character->m_Name);
            return false;
        }
        madeRoot = true;
    }
    DestroyHierarchy(&m_pHeadSubHierarchy);
    DestroyHierarchy(&m_pSkinHierarchy);
    ForgetSkinMatrices();
    m_pSkinHierarchy = character->CreateHierarchy(m_pRootFrame, true);
    m_bSkinPosed = 0;
    if (m_pSkinHierarchy == nullptr) {
        // No model of the character or the file has a skeleton of a known
        // size: a character without one would blend null poses.
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics: no skeleton for '%s', no atomics made\n",
              character->m_Name);
        DiscardModel(madeRoot);
        return false;
    }
    int head = RpHAnimIDGetIndex(m_pSkinHierarchy, gc_AnimCharBoneIds[ANIMCHAR_BONE_HEAD]);
    if (head >= 0)
        m_pHeadSubHierarchy =
            RpHAnimHierarchyCreateSubHierarchy(m_pSkinHierarchy, head, RpHAnimHierarchyGetFlags(m_pSkinHierarchy),
                                               m_pSkinHierarchy->currentAnim->maxInterpKeyFrameSize);

    if (m_pPose != nullptr && m_pPose->numNodes != m_pSkinHierarchy->numNodes) {
        DestroyHierarchy(&m_pPose);
        DestroyHierarchy(&m_pBlendPose);
        DestroyHierarchy(&m_pPrevPose);
    }
    if (m_HeadSeq != -1)
        ApplyHeadSequence();
    if (m_pPose == nullptr) {
        m_pPose = CreatePoseHierarchy();
        m_pBlendPose = CreatePoseHierarchy();
        m_pPrevPose = CreatePoseHierarchy();
        if (m_pPose == nullptr || m_pBlendPose == nullptr || m_pPrevPose == nullptr) {
            Trace(0, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics: no pose hierarchy for '%s', no atomics made\n",
                  character->m_Name);
            DiscardModel(madeRoot);
            return false;
        }
    }

    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    int count = character->m_nAtomics;
    if (m_ppAtomics == nullptr)
        m_ppAtomics = static_cast<RpAtomic **>(memory->rwmalloc(sizeof(RpAtomic *) * (size_t)count));
    if (m_ppAtomics == nullptr) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics: no memory for %d atomics\n", count);
        DiscardModel(madeRoot);
        return false;
    }
    bool skin = SkinPluginAttached();
    m_nAtomics = 0;
    for (int i = 0; i < count; i++) {
        RpAtomic *source = m_pCharFile->GetCharacterAtomic(m_iChar, i);
        RpAtomic *clone = source != nullptr ? RpAtomicClone(source) : nullptr;
        if (clone == nullptr)
            continue;
        RpAtomicSetFrame(clone, m_pRootFrame);
        if (skin)
            RpSkinAtomicSetHAnimHierarchy(clone, m_pSkinHierarchy);
        m_ppAtomics[m_nAtomics++] = clone;
    }
    if (m_nAtomics == 0) {
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics: no atomic of '%s' could be copied\n", character->m_Name);
        memory->rwfree(m_ppAtomics);
        m_ppAtomics = nullptr;
        DiscardModel(madeRoot);
        return false;
    }
    character->AddRef();
    WearOwnKit(*character);

    if (m_pTextureKinds == nullptr)
        m_pTextureKinds = static_cast<int *>(memory->rwmalloc(sizeof(int) * ANIMCHAR_TEXTURE_KINDS));
    if (m_pTextureKinds != nullptr) {
        int32_t slots[ANIMCHAR_TEXTURE_KINDS] = {};
        m_pCharFile->GetCharacterTextureSlots(m_iChar, slots, ANIMCHAR_TEXTURE_KINDS);
        for (int i = 0; i < ANIMCHAR_TEXTURE_KINDS; i++)
            m_pTextureKinds[i] = slots[i];
    }

    AttachBoneFrames();

    if (m_bCastsShadows && !m_bTextureShadowReady) {
        CreateTextureShadows(TextureShadowSize(ShadowCourtLights()));
        m_bTextureShadowReady = 1;
    }
    RebuildChannelPoses();
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::CreateAtomics() Exiting\n");
    return true;
}

bool CAnimChar::TakeSkeleton(CAnimChar &giver)
{
    if (&giver == this || giver.m_pCharFile != m_pCharFile || m_pCharFile == nullptr || m_pRootFrame != nullptr ||
        m_pPose != nullptr || m_nAtomics != 0 || giver.m_pRootFrame == nullptr || giver.m_pPose == nullptr ||
        giver.m_pBlendPose == nullptr || giver.m_pPrevPose == nullptr)
        return false;
    for (const CAnimChannel &c : m_Ring.m_Channels)
        if (c.m_pPose != nullptr || c.m_pPose1 != nullptr || c.m_pPose2 != nullptr)
            return false;
    // Down to the bare frames and the poses, in Destroy's order.
    giver.DestroyBoneFrames();
    giver.DestroyHeadFrame();
    giver.m_pHeadClump = giver.m_pHeadClump2 = nullptr;
    giver.m_pHeadHierarchy = nullptr;
    giver.m_pHeadModelAnim = nullptr;
    giver.m_pHeadAtomic = nullptr;
    giver.DestroyHeldClump();
    if (giver.m_nAtomics != 0) {
        // The frames take the model's pose while its character is loaded (a
        // bare giver took it when it was given them).
        CCharacterData *character = m_pCharFile->GetCharacter(giver.m_iChar);
        RwFrame *model = character != nullptr && character->m_pClump != nullptr ? RpClumpGetFrame(character->m_pClump)
                                                                                 : nullptr;
        if (model == nullptr || !IsCloneOf(giver.m_pRootFrame, model))
            return false;
        CopyModellingMatrices(giver.m_pRootFrame, model);
        RwFrameUpdateObjects(giver.m_pRootFrame);
    }
    giver.DestroyAtomic();
    DestroyHierarchy(&giver.m_pHeadSubHierarchy);
    DestroyHierarchy(&giver.m_pSkinHierarchy);
    giver.ForgetSkinMatrices();
    if (giver.m_bTextureShadowReady) {
        giver.DestroyTextureShadows();
        giver.m_bTextureShadowReady = 0;
    }
    for (RpHAnimHierarchy *CAnimChar::*pose :
         {&CAnimChar::m_pPose, &CAnimChar::m_pBlendPose, &CAnimChar::m_pPrevPose}) {
        this->*pose = giver.*pose;
        giver.*pose = nullptr;
    }
    for (int i = 0; i < ANIMCHAR_CHANNELS; i++) {
        CAnimChannel &to = m_Ring.m_Channels[i], &from = giver.m_Ring.m_Channels[i];
        for (RpHAnimHierarchy *CAnimChannel::*pose :
             {&CAnimChannel::m_pPose, &CAnimChannel::m_pPose1, &CAnimChannel::m_pPose2}) {
            to.*pose = from.*pose;
            from.*pose = nullptr;
        }
    }
    m_pRootFrame = giver.m_pRootFrame;
    giver.m_pRootFrame = nullptr;
    m_iChar = giver.m_iChar; // whose frames they are
    return true;
}

void CAnimChar::DiscardModel(bool rootFrame)
{
    DestroyHierarchy(&m_pPose);
    DestroyHierarchy(&m_pBlendPose);
    DestroyHierarchy(&m_pPrevPose);
    DestroyHierarchy(&m_pHeadSubHierarchy);
    DestroyHierarchy(&m_pSkinHierarchy);
    ForgetSkinMatrices();
    if (rootFrame && m_pRootFrame != nullptr) {
        RwFrameDestroyHierarchy(m_pRootFrame);
        m_pRootFrame = nullptr;
    }
}

void CAnimChar::RebuildChannelPoses()
{
    if (m_pSkinHierarchy == nullptr)
        return;
    int nodes = m_pSkinHierarchy->numNodes;
    for (int i = 0; i < ANIMCHAR_CHANNELS; i++) {
        int slot = m_Ring.SlotAt(i);
        CAnimChannel &c = m_Ring.m_Channels[slot];
        if (c.m_pPose != nullptr && c.m_pPose->numNodes != nodes) {
            DestroyHierarchy(&c.m_pPose);
            DestroyHierarchy(&c.m_pPose1);
            DestroyHierarchy(&c.m_pPose2);
        }
        if (c.m_pPose == nullptr)
            c.m_pPose = CreatePoseHierarchy();
        if (c.m_pPose1 == nullptr)
            c.m_pPose1 = CreatePoseHierarchy();
        if (c.m_pPose2 == nullptr)
            c.m_pPose2 = CreatePoseHierarchy();
    }
    SetRingPoses();
}

void CAnimChar::RestartChannels()
{
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++) {
        CAnimChannel &c = m_Ring.m_Channels[slot];
        if (!c.m_bActive)
            continue;
        InitChannel(slot, c.m_Seq, c.m_BlendTime, c.m_Speed, c.m_bHeld != 0, c.m_Time, c.m_Start, c.m_End);
    }
    UpdatePosition();
}

void CAnimChar::SetCharacter(int index)
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetCharacter(%d) Entered\n", index);
    if (index == m_iChar && m_nAtomics != 0)
        return;
    int count = m_pCharFile != nullptr ? m_pCharFile->GetCharacterCount() : 0;
    if (count == 0) {
        // Wrapping would give character -1 of an empty file.
        Trace(0, TRACE_ANIMCHAR, "CAnimChar::SetCharacter(%d): the character file has no characters\n", index);
        return;
    }
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    CCharacterData *character = m_pCharFile->GetCharacter(index);
    if (character != nullptr && !character->IsLoaded())
        GetCharFileServices().QueueCharacterModel(m_pCharFile, this, index);
    // The kits worn now stay held through the change (a change of detail
    // wears the same ones), until the new atomics have taken theirs: given
    // back with the old atomics, the last reference would destroy a kit
    // that the new character then reads again. A model still loading keeps
    // them held until its atomics are built.
    CCharTexDictionary *wornBefore[2] = {m_pWornKits[0], m_pWornKits[1]};
    m_pWornKits[0] = m_pWornKits[1] = nullptr;
    DestroyAtomic();
    m_iChar = index;
    if (CreateAtomics()) {
        for (CCharTexDictionary *kit : wornBefore)
            if (kit != nullptr && kit->GetRefCount() > 0)
                kit->Destroy();
    } else {
        m_pWornKits[0] = wornBefore[0];
        m_pWornKits[1] = wornBefore[1];
    }
    if (m_pHeadClump != nullptr && m_nAtomics != 0)
        AttachHead();
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::SetCharacter() Exiting\n");
}

void CAnimChar::SetCharacterByName(const char *name)
{
    int index = m_pCharFile != nullptr && name != nullptr ? m_pCharFile->FindCharacter(name) : -1;
    if (index < 0)
        Trace(-1, TRACE_ANIMCHAR, "Unable to find char file %s\n", name != nullptr ? name : "(null)");
    SetCharacter(index);
}

void CAnimChar::DestroyAtomic()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::DestroyAtomic() Entered\n");
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    if (m_pTextureKinds != nullptr) {
        memory->rwfree(m_pTextureKinds);
        m_pTextureKinds = nullptr;
    }
    if (m_nAtomics != 0) {
        if (CCharacterData *character = m_pCharFile != nullptr ? m_pCharFile->GetCharacter(m_iChar) : nullptr)
            character->Release();
        for (int i = 0; i < m_nAtomics; i++) {
            RpAtomicSetFrame(m_ppAtomics[i], nullptr);
            RpAtomicDestroy(m_ppAtomics[i]);
        }
        memory->rwfree(m_ppAtomics);
        m_ppAtomics = nullptr;
        m_nAtomics = 0;
    }
    ReleaseWornKits();
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::DestroyAtomic() Exiting\n");
}

void CAnimChar::Destroy()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Destroy() Entered\n");
    // Frames and poses outlive a failed or released build of a character, so
    // they are freed whether or not atomics exist.
    DestroyBoneFrames();
    // The head models are the model cache's: their frames leave the skeleton
    // before it goes.
    DestroyHeadFrame();
    // The owner frees the head models after this: they are forgotten.
    m_pHeadClump = m_pHeadClump2 = nullptr;
    m_pHeadHierarchy = nullptr;
    m_pHeadModelAnim = nullptr;
    m_pHeadAtomic = nullptr;
    DestroyAtomic();
    DiscardModel(true);
    if (m_bTextureShadowReady) {
        DestroyTextureShadows();
        m_bTextureShadowReady = 0;
    }
    for (CAnimChannel &c : m_Ring.m_Channels) {
        DestroyHierarchy(&c.m_pPose);
        DestroyHierarchy(&c.m_pPose1);
        DestroyHierarchy(&c.m_pPose2);
        c.m_bActive = 0;
    }
    m_Ring.Empty();
    delete m_pReplay;
    m_pReplay = nullptr;
    DestroyHeldClump();
    m_bRecording = 0;
    m_bReplaying = 0;
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::Destroy() Exiting\n");
}

RpAtomic *CAnimChar::GetAtomic(int i)
{
    if (m_nAtomics == 0 || i < 0 || i >= m_nAtomics)
        return nullptr;
    return m_ppAtomics[i];
}

RwFrame *CAnimChar::GetFrame()
{
    Trace(10, TRACE_ANIMCHAR, "CAnimChar::GetFrame() Called\n");
    return m_pRootFrame;
}
