// The animated character: players, officials and the frontend's figure.
//
// A skinned figure whose four animation channels are blended into one pose
// each frame (AnimCharPose.cpp), which turns, runs at a ramped speed, follows
// paths and root motion, fires sequence events to its subclass and holds and
// throws the ball (AnimCharProcess.cpp), is built from its character file's
// models with bone frames, held objects and a head (AnimCharAtomics.cpp,
// AnimCharBones.cpp, AnimCharHead.cpp) and records itself for replays
// (AnimCharReplay.cpp). The services of the match and the application it
// needs (the ball, the crowd, the replay state, the game clock, replay rings)
// come through small interfaces installed by them.
#pragma once

#include "AnimChannel.h"
#include "AnimCharReplayCursor.h"
#include "BoneLTMPeek.h"
#include "CharShadows.h"
#include "HierarchyInput.h"
#include "KitTextures.h"
#include "rphanim.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rwcore.h"

class CCharFile;
class CCharacterData;
class CCharTexDictionary;
class CSequenceData;
class IAnimCharReplayBuffer;
class IAnimCharBall;
struct RpHAnimHierarchy;

// Where characters get their replay buffers (match play installs a maker of
// ring buffers) and the game clock that stamps their snapshots. Without a
// maker no buffer is made and nothing is recorded; without a clock the time
// is 0.
typedef IAnimCharReplayBuffer *(*AnimCharReplayBufferMaker)(int bytes);
typedef float (*AnimCharGameClock)();
void SetAnimCharReplayBufferMaker(AnimCharReplayBufferMaker maker);
void SetAnimCharGameClock(AnimCharGameClock clock);

// What characters ask of the match and the application: the crowd is calmed
// again after a ball is thrown up, and the head is left to the animation
// while the application plays a replay. Without a host neither happens.
class IAnimCharHost {
public:
    virtual ~IAnimCharHost() = default;
    virtual void RestoreCrowdLevel() = 0;
    virtual bool IsPlayingReplay() = 0;
};
void SetAnimCharHost(IAnimCharHost *host);
// The camera screen positions are measured with (view 0 while the current
// view is 0 or 1, else the current view's), installed by the application;
// without one points are not transformed.
void SetAnimCharScreenCamera(RwCamera *(*camera)());
// That camera now; null when none is installed or it has none.
RwCamera *GetAnimCharScreenCamera();
// The number of court lights, for the texture shadows' size; without one
// installed (or after null) the lights of the court the shadows are aimed
// in (CShadow::GetCourt) are counted.
void SetAnimCharCourtLightCount(int (*count)());
// The racket a character's shadow copy holds (the application's shadow
// racket model, else its racket model); without one, or when it answers
// null, the copy holds a clone of the character's own racket.
void SetAnimCharShadowRacketModel(RpClump *(*model)());
// Raster size of each texture shadow for that many lights.
int AnimCharTextureShadowSize(int lights);
// A character starting to record without a size gets this many bytes.
constexpr int ANIMCHAR_DEFAULT_REPLAY_BYTES = 49152;

// Given as a heading, rotation or direction: leave it unchanged.
constexpr float ANIMCHAR_KEEP_HEADING = 9999.0f;

// Frames that follow bones of the skeleton, attached in this order.
enum AnimCharBoneFrame {
    ANIMCHAR_BONE_BODY,      // 1045: body heading
    ANIMCHAR_BONE_HEAD,      // 1001: head models, head position, tracking
    ANIMCHAR_BONE_NECK,      // 1040: the head's parent, tracking reference
    ANIMCHAR_BONE_CHEST,     // 1095: upper-body heading limiting the head
    ANIMCHAR_BONE_BALLHAND,  // 1005
    ANIMCHAR_BONE_OTHERHAND, // 1004
    ANIMCHAR_BONE_GRIP,      // 1058: racket grip
    ANIMCHAR_BONE_RACKET,    // 1061: racket axis
    ANIMCHAR_BONE_1024,
    ANIMCHAR_BONE_1078,
    ANIMCHAR_BONE_FRAMES
};
extern const int gc_AnimCharBoneIds[ANIMCHAR_BONE_FRAMES];
constexpr int ANIMCHAR_ROOT_BONE = 1000;
// Texture kinds kept per character, one per material slot.
constexpr int ANIMCHAR_TEXTURE_KINDS = 24;
// Kit dictionaries a character is given, one per detail level.
constexpr int ANIMCHAR_TEX_DICTS = 3;

class CAnimChar {
public:
    CAnimChar();
    virtual ~CAnimChar();
    CAnimChar(const CAnimChar &) = delete;
    CAnimChar &operator=(const CAnimChar &) = delete;

    // Virtual operations with their base behaviour.
    virtual int GetPlayerId() { return 0; }
    virtual void SetDirection(float heading);
    virtual void UpdatePosition();
    // Refused (false) for a horizontal displacement of 2 m or more.
    virtual bool Slide(float time, RwV3d *displacement);
    virtual bool OnSequenceEvent(int, CSequenceData *) { return false; }
    virtual bool OnAnimEvent(float) { return false; }
    virtual bool OnEndOfSequence(int) { return false; }
    virtual bool OnEndOfHeadAnim(int) { return false; }
    virtual void OnSplineEnd(RpSpline *) {}
    virtual const char *GetName() { return "Unnamed"; }

    // Play state.
    void Play(int mode);
    void Stop();
    void SetLoop(bool loop) { m_bLoop = loop ? 1 : 0; }
    void SetPingPong(bool pingPong) { m_bPingPong = pingPong ? 1 : 0; }
    void SetEventTime(float t) { m_EventTime = t; }

    // Starts seq in a new channel after the current one (see the ring). A
    // range end of 0 means the sequence's own; speed is scaled by the
    // sequence's. A sequence not in the file freezes the shown pose. True.
    bool SetAnim(int seq, float start, float speed, float blendTime, float rangeStart, float rangeEnd);
    // Only the current channel stays, held at full weight.
    void SetStaticBlend(float rootYaw);
    // The current channel plays seq from where it is.
    void ReplaceAnim(int seq);
    // Blends seq2 into the current channel by ratio.
    void AddAnim(int seq2, float ratio);
    void SetSkelBlendRatio(float ratio);
    bool IsFading() const { return m_bFading != 0; }
    const CAnimChannelRing *GetRing() const { return &m_Ring; }

    // Replays. Recording writes a snapshot each frame the character plays or
    // has just stopped; playback is driven by the application.
    void StartReplayRecording(int bytes);
    void FinishReplayRecording();
    void StopReplayRecording();
    void BeginReplay();
    void EndReplay() { StartReplayRecording(0); }
    void WriteReplaySnapshot();
    // While recording, empties the replay buffer (a reset starts afresh).
    void ClearReplayRecording();
    // The character's state as a snapshot.
    void FillSnapshot(CAnimCharDumpPacket *p) const;
    // The ring and look-at state of a snapshot (the poses follow with them).
    void ApplySnapshotChannels(const CAnimCharDumpPacket *p);
    // Playback: positions at t (false, pose kept, without a snapshot at or
    // before t) and steps the replay clock by dt (false without snapshots).
    bool SeekReplay(float t);
    bool UpdateReplay(float dt);
    // The time of the oldest snapshot; the game time when there is none.
    float GetReplayStartTime();
    // Applies a snapshot's placement, headings, speed and play state (and its
    // ring unless the channels are kept from an interpolation).
    void ApplyReplaySnapshot(const CAnimCharDumpPacket *p);
    // The snapshot between a and b at f, one record shared by all characters.
    const CAnimCharDumpPacket *InterpolateSnapshots(const CAnimCharDumpPacket *a, const CAnimCharDumpPacket *b,
                                                    float f);
    float GetReplayTime() const { return m_ReplayCursor.GetTime(); }
    // Without atomics the character has nothing to animate: false.
    bool Process(float dt);
    // The figure as it stands, without advancing it: built when its models
    // have arrived (as the first update would build it) and its skeleton
    // posed from the channels at their present times. For a figure shown
    // before its first update; nothing without atomics or channels.
    void ShowPose();
    bool IsRecording() const { return m_bRecording != 0; }
    bool IsReplaying() const { return m_bReplaying != 0; }
    IAnimCharReplayBuffer *GetReplayBuffer() { return m_pReplay; }

    // The ring's current channel and its sequence.
    int GetCurrentChannel() const { return m_Ring.GetCurrent(); }
    CAnimChannel *GetCurrentAnimChannel() { return m_Ring.GetCurrentChannel(); }
    // Null when the ring is empty or the sequence is not in the file.
    CSequenceData *GetSequenceData();
    // 0 with a warning line when the ring is empty.
    float GetCurrentTime();
    // Empty when the ring is empty or the sequence is not in the file.
    const char *GetSequenceName();
    // The current sequence's own speed times factor (nothing when empty).
    void SetAnimSpeed(float factor);
    // End less start time of the current sequence; 0 without one.
    float GetSequenceDuration();
    // The stride of the sequence last asked of SetAnim; 0 without one.
    float GetSequenceStride();
    // Name of the character shown; empty when out of range.
    const char *GetCharacterName();
    void SetCharFile(CCharFile *file) { m_pCharFile = file; }

    // --- Model: skinned atomics, skeleton and poses (AnimCharAtomics.cpp) ---
    // Builds the atomics, skin hierarchy, poses and bone frames of character
    // m_iChar. False (nothing made) without a file, characters, loaded models
    // or a skeleton of a known size.
    bool CreateAtomics();
    // Gives every channel poses of the skin hierarchy's size and sets the
    // channels in the ring to their sequences' times again.
    void RebuildChannelPoses();
    // Initialises every active channel again after a rebuild.
    virtual void RestartChannels();
    void SetCharacter(int index);
    void SetCharacterByName(const char *name);
    // Takes giver's root frame and pose hierarchies (giver's model is taken
    // down to them) for a character with none yet of the same file that will
    // show the same character: its next build uses them instead of making
    // new ones, with the frames back in the model's own pose, so it builds
    // the same figure (for figures made match after match, as the fuzz
    // target's players are). False, nothing taken (giver may be left taken
    // down), when either side does not fit. Head models are the owner's to
    // release first.
    bool TakeSkeleton(CAnimChar &giver);
    void DestroyAtomic();
    void Destroy();
    int GetCharacterIndex() const { return m_iChar; }
    RpAtomic *GetAtomic(int i);
    RwFrame *GetFrame();
    RpHAnimHierarchy *GetHeadSubHierarchy() const { return m_pHeadSubHierarchy; }
    const int *GetTextureKinds() const { return m_pTextureKinds; }
    // Every skinned atomic's world bounding sphere lies inside the frustum of
    // the screen camera (false without one).
    bool IsFullyInView();
    // Some skinned atomic's world bounding sphere reaches into the frustum of
    // the screen camera (false without one).
    bool IsPartlyInView();
    // That material colour on every skinned atomic, modulating its geometry.
    void SetColour(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a);
    void SetCastsShadows(bool casts) { m_bCastsShadows = casts ? 1 : 0; }
    bool IsTextureShadowReady() const { return m_bTextureShadowReady != 0; }

    // --- Drawing (AnimCharRender.cpp), inside the court camera's update ---
    // The body in its kit, the held object and the head models: nothing of
    // the body or held object behind the camera or without a sequence, no
    // body while the match is shown and every probe point is off the screen,
    // the head models always.
    void Render();
    // The texture shadows on the floor; nothing without atomics.
    void RenderShadow();
    // Renders the shadow rasters again when the character turned or animated
    // since the last time; false when nothing was rendered.
    bool UpdateShadows();
    bool IsShadowDirty() const { return m_bShadowDirty != 0; }
    // The next UpdateShadows renders whether or not the character moved.
    void MarkShadowDirty() { m_bShadowDirty = 1; }
    // The shade test under the court's "SHADOWS.DFF" (none: no test).
    void UpdateShadeState();
    // Debug drawing of the bones as lines.
    void RenderSkeleton();
    const CCharShadows &GetTextureShadows() const { return m_Shadows; }
    // The materials counted by the last Render's kit swap.
    int GetCurrentTexture() const { return m_KitSwap.GetCurrentTexture(); }
    // Kit dictionaries (not owned) by detail level; SetTexDictionaryIndex
    // chooses the one drawn. Out of range: nothing set, null got.
    void SetTexDictionary(int detail, CCharTexDictionary *kit);
    CCharTexDictionary *GetTexDictionary(int detail) const;
    int GetTexDictionaryIndex() const { return m_TexDictIndex; }

    // --- Bones and held objects (AnimCharBones.cpp) ---
    // Gives *frame (made when empty) to bone boneId of the skin hierarchy as
    // a child of the bone's frame. False when the bone or its frame is missing.
    bool AttachFrameToBone(RwFrame **frame, int boneId);
    virtual void AttachBoneFrames();
    virtual void DestroyBoneFrames();
    RwFrame *GetBoneFrame(AnimCharBoneFrame which) const { return m_pBoneFrames[which]; }
    RwFrame *GetHeadFrame() const { return m_pBoneFrames[ANIMCHAR_BONE_HEAD]; }
    // The world matrix of the bone frame's bone; null without the frame.
    RwMatrix *GetBoneLTM(RwFrame *frame);
    // The same matrix without bringing the whole skeleton up to date: only
    // the bones on the way to this one are multiplied out, into *scratch
    // when stale. For reads just before the skeleton takes a new pose.
    const RwMatrix *PeekBoneLTM(RwFrame *frame, RwMatrix *scratch);
    // Each writes nothing and returns false when a frame it needs is missing;
    // the bones are read as PeekBoneLTM reads them.
    bool GetBoneFramePos(RwV3d *out, RwFrame *frame);
    bool GetHeadPos(RwV3d *out);
    bool GetGripPos(RwV3d *out);
    bool GetRacketCentre(RwV3d *out);
    bool GetRacketTip(RwV3d *out);
    bool GetRacketFacePoint(RwV3d *out, bool front);
    // What GetRacketTip, GetGripPos and GetRacketFacePoint (front and back)
    // give, the bones read once: grip is written when the grip bone is
    // there, the others when the racket bone is too (false then).
    bool GetRacketPoints(RwV3d *tip, RwV3d *grip, RwV3d *front, RwV3d *back);
    // The body bone's heading; m_Rotation without it or with an empty ring.
    float GetBodyRotation();
    // Holds a clone of model (none for null) of kind 0 racket, 1 trophy.
    void SetHeldClump(RpClump *model, int kind);
    RpClump *GetHeldClump() const { return m_pHeldClump; }
    int GetHeldKind() const { return m_HeldKind; }
    void SetRacketAngle(float angle, float time);
    void SetRacketAngleNow(float angle) { m_RacketAngle = angle; }
    float GetRacketAngle() const { return m_RacketAngle; }
    // Places the held clone at the grip (each render).
    void UpdateHeldClump();
    void PlaceClumpAtGrip(RpClump *model);
    // The point m_Position + (dx, dy, dz) on the 640 x 448 overlay screen
    // (z kept); the view-space point when it lies behind the camera.
    void GetScreenPos(RwV3d *out, float dx, float dy, float dz) const;

    // --- Head (AnimCharHead.cpp) ---
    // The head models (the model cache's, not owned) hung on the head bone.
    void SetHeadClumps(RpClump *head, RpClump *head2);
    RpClump *GetHeadClump() const { return m_pHeadClump; }
    RpClump *GetSecondHeadClump() const { return m_pHeadClump2; }
    // The head model's own hierarchy (null: the one found in the head model)
    // and its looping animation (not owned).
    void SetHeadModelAnim(RpHAnimHierarchy *hierarchy, RtAnimAnimation *anim);
    void AttachHead();
    void DetachHead();
    RwFrame *GetHeadModelFrame() const { return m_pHeadFrame; }
    void SetHeadClumpAnimFrame(int frame);
    // A facial sequence on the head bone's sub-hierarchy; -1 clears it.
    bool SetHeadAnim(int seq, float speed, float time);
    int GetHeadAnim() const { return m_HeadSeq; }
    float GetHeadSeqTime() const { return m_HeadSeqTime; }
    // Turns the head of pose toward m_LookTarget within limits, or records
    // where the animated head points; false when a bone frame is missing.
    virtual bool UpdateHeadTracking(RpHAnimHierarchy *pose);
    void LookAt(const RwV3d *target)
    {
        m_LookTarget = *target;
        m_bLookAt = 1;
    }
    void StopLooking() { m_bLookAt = 0; }
    void SetLookMode(int mode) { m_LookMode = mode; }
    int GetLookMode() const { return m_LookMode; }
    float GetHeadPitch() const { return m_HeadPitch; }
    void SetTexDictionaryIndex(int i) { m_TexDictIndex = i; }
    // The skinned atomic of the head model its owner found (not owned).
    void SetHeadAtomic(RpAtomic *atomic) { m_pHeadAtomic = atomic; }
    RpAtomic *GetHeadAtomic() const { return m_pHeadAtomic; }
    RtAnimAnimation *GetHeadModelAnim() const { return m_pHeadModelAnim; }
    RpHAnimHierarchy *GetHeadHierarchy() const { return m_pHeadHierarchy; }

    // Placement.
    void SetPosition(float x, float y, float z);
    void SetPositionV(const RwV3d *position);
    void Move(float dx, float dy, float dz);
    // A move of side and forward metres in the character's own frame.
    void MoveAt(float side, float forward);
    RwV3d *GetPosition() { return &m_Position; }
    void SetPositionOffset(float x, float y, float z) { m_PositionOffset = RwV3d{x, y, z}; }
    void SetCurrentRotation(float heading);
    void SetTargetRotation(float heading, float time);
    void SetTargetRotationInt(int heading, float time) { SetTargetRotation(static_cast<float>(heading), time); }
    void SetCourtEndAngle(float angle) { m_ForwardAngle = angle; }
    void SetMoveSpeed(float v) { m_CurrentSpeed = m_TargetSpeed = v; }

    // Follows path at speed (m/s), from its start with direction 1, else from
    // its end. A path with no speed or no horizontal length is not taken.
    // False when it is not taken.
    bool FollowSpline(RpSpline *path, float speed, int direction);
    // The path point at fraction u less the join offset, faded out along it.
    RwV3d GetSplinePoint(float u) const;

    // Poses and the per-frame update. The pose blend of the channels into
    // m_pPose, then head tracking on it.
    void UpdateSkeleton();
    // Plays forward or backward to t in one step while stopped (nothing when
    // playing, without sequences or at t already).
    void SetCurrentTime(float t);
    // The current shot sequence is at its contact: within 0.09 x speed of it
    // when exact, at or past it otherwise.
    bool AtPerfectShot(bool exact);
    // Where the held ball is and, when it is let go, its velocity; false when
    // the current sequence does not hold it (unless forced) or it is out of
    // the hand.
    virtual bool GetBallPos(RwV3d *pos, RwV3d *velocity, bool force);
    void SetActiveBall(IAnimCharBall *ball) { m_pActiveBall = ball; }
    void SetPlayerNumber(int number) { m_PlayerNumber = number; }
    void SetScale(const RwV3d &scale) { m_Scale = scale; }
    bool HasAtomics() const { return m_nAtomics != 0; }
    RpHAnimHierarchy *GetSkinHierarchy() const { return m_pSkinHierarchy; }
    RpHAnimHierarchy *GetPose() const { return m_pPose; }

    // State read by the owners and the tests.
    float GetRotation() const { return m_Rotation; }
    float GetTargetRotation() const { return m_TargetRotation; }
    float GetDirection() const { return m_Direction; }
    const RwV3d *GetDirectionVector() const { return &m_DirectionVector; }
    float GetTurnTime() const { return m_TurnTime; }
    float GetHeadYaw() const { return m_HeadYaw; }
    float GetCurrentSpeed() const { return m_CurrentSpeed; }
    float GetTargetSpeed() const { return m_TargetSpeed; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    int GetPlayMode() const { return m_PlayMode; }
    RpSpline *GetSpline() const { return m_pSpline; }
    void ClearSpline() { m_pSpline = nullptr; }

    // --- Flags and marks the owners keep on the character ---
    // Two spare flags and the visibility flag: the court gives the
    // application's spare flag to every official (flag 0), a player sets both
    // and its visibility when it is made ready; drawing reads none of them.
    void SetSpareFlag(bool flag) { m_bSpareFlags[0] = flag ? 1 : 0; }
    void SetSpareFlag(int i, bool flag)
    {
        if (i >= 0 && i < 2)
            m_bSpareFlags[i] = flag ? 1 : 0;
    }
    bool GetSpareFlag(int i = 0) const { return i >= 0 && i < 2 && m_bSpareFlags[i] != 0; }
    void SetVisible(bool on) { m_bVisible = on ? 1 : 0; }
    bool IsVisible() const { return m_bVisible != 0; }
    // Where the current run began (the player measures how far it ran).
    void SetRunStart(const RwV3d &at) { m_RunStart = at; }
    const RwV3d &GetRunStart() const { return m_RunStart; }
    // A turning sequence has applied its turn to the heading.
    void SetTurnApplied(bool on) { m_bTurnApplied = on ? 1 : 0; }
    bool IsTurnApplied() const { return m_bTurnApplied != 0; }
    float GetSplineDuration() const { return m_SplineDuration; }
    float GetSplineTime() const { return m_SplineTime; }
    const RwV3d *GetSplineOffset() const { return &m_SplineOffset; }

protected:
    // Steps of the per-frame update kept by the bones and head code: a head
    // model waiting for its frame is attached, the racket angle eases, the
    // head sequence plays on the head bones, the head model's own loop runs.
    void StepHeadAttach();
    void StepRacketAngle(float dt);
    void StepHeadSequence(float dt);
    void StepHeadModel(float dt);
    // The texture shadow's copy of the character takes the shown pose and
    // its held clone the racket angle (nothing until the shadow is set up).
    void PoseTextureShadow();
    // Copies a pose into another: whole when they have the same nodes, else
    // node by node for every bone ID in both.
    static void CopyPose(RpHAnimHierarchy *out, RpHAnimHierarchy *in);
    // The poses of the ring's channels set again to their sequences at their
    // times (RebuildChannelPoses first makes any pose that is missing).
    void SetRingPoses();

    // --- Model (AnimCharAtomics.cpp) ---
    // The pose hierarchy every pose is made from (the file's first character).
    RpHAnimHierarchy *CreatePoseHierarchy();
    // The texture shadows: the copy (with a clone of the held object) and
    // one shadow of that raster size for each of the court's first four
    // lights; and their removal. Without a copy nothing is made.
    void CreateTextureShadows(int size);
    void DestroyTextureShadows();
    // The skeleton and poses of a failed build (and the root frame when
    // asked).
    void DiscardModel(bool rootFrame);
    // Has the character it is built from read and hold the kits it wears,
    // and holds them itself; ReleaseWornKits gives its own references back.
    void WearOwnKit(CCharacterData &character);
    void ReleaseWornKits();
    void DestroyHeldClump();
    // Head models off the skeleton and the head frame gone.
    void DestroyHeadFrame();
    // The stored head sequence on a new head sub-hierarchy.
    void ApplyHeadSequence();
    // The bone matrices of a pose after its head key changed; skipped for
    // the character's own scratch poses when they write no frames (see
    // AnimCharHead.cpp).
    void UpdatePoseMatrices(RpHAnimHierarchy *pose);
    // GetBoneFramePos, read through PeekBoneLTM into *peek.
    bool BoneFramePos(RwV3d *out, RwFrame *frame, RwMatrix *peek);
    // The skin hierarchy's matrices and bone frames made from its keyframes,
    // unless they were made from the very same ones last time and nothing
    // else has written them since (HierarchyInput.h). Whatever else writes
    // them, or makes or destroys the skin, forgets the last input.
    void UpdateSkinMatrices()
    {
        m_SkinInput.UpdateMatrices(m_pSkinHierarchy);
        m_bSkinPosed = 1;
    }
    void ForgetSkinMatrices() { m_SkinInput.Forget(); }
    // The roster's head scale and offset (the player gives its own).
    virtual float GetHeadScale() { return 1.0f; }
    virtual RwV3d GetHeadOffset() { return RwV3d{0.0f, 0.0f, 0.0f}; }
    // The world matrix of a bone of the skin hierarchy; false without it.
    bool GetBoneWorldMatrix(int boneId, RwMatrix *out);
    // Steps of Process.
    void StepTurning(const CSequenceData *seq, float dt);
    void StepRootMotion(float dt);
    void StepEvents(CSequenceData *seq, float previousTime);
    void StepBallInHand();
    // The channels' blend applied to the skin hierarchy and its matrices
    // made, the shadow copy given the pose; nothing without channels.
    void PoseSkin();
    void ReleaseBall(const RwV3d &velocity);

    // Fading and the advance of every channel of the ring by dt (the channel
    // part of the per-frame update, while playing).
    void StepChannels(float dt);
    void AdvanceChannel(int slot, float dt);
    bool ApplyPick(const CAnimCharReplayPick &pick);
    // The skin hierarchy once the atomics exist (channel poses are made and
    // set only then); null before.
    RpHAnimHierarchy *GetSkeleton() const;
    void InitChannel(int slot, int seq, float blendTime, float speed, bool held, float time, float rangeStart,
                     float rangeEnd);

    // What the root frame's matrix was last made from, and the matrix made:
    // made again from the same, it comes out the same to the bit.
    struct CPlacement {
        RwFrame *frame;
        float rotation;
        RwV3d at;
        RwV3d scale;
    };
    class CPlacementInput {
    public:
        bool SameAs(const CPlacement &p, const RwMatrix &current) const;
        void Keep(const CPlacement &p, const RwMatrix &made);

    private:
        bool m_bKnown = false;
        CPlacement m_Placement = {};
        RwMatrix m_Made = {};
    };
    CPlacementInput m_Placement;

    int m_Kind = 0;
    int m_PlayerNumber = 0;
    float m_ForwardAngle = 0.0f;
    unsigned char m_bShadowDirty = 1;
    float m_HeadYaw = 0.0f;   // degrees
    float m_HeadPitch = 0.0f; // degrees
    RwFrame *m_pRootFrame = nullptr;
    CHierarchyInput m_SkinInput;
    CBoneLTMPeek m_BonePeek; // PeekBoneLTM's products, kept between frames
    RwV3d m_slide = {0.0f, 0.0f, 0.0f};
    float m_slideTime = 0.0f;
    RwV3d m_Scale = {1.0f, 1.0f, 1.0f};
    RpSpline *m_pSpline = nullptr; // not owned
    int m_SplineDirection = 0;
    float m_SplineDuration = 0.0f;
    float m_SplineTime = 0.0f;
    RwV3d m_SplineOffset = {0.0f, 0.0f, 0.0f};
    CAnimChannelRing m_Ring;
    float m_CurrentSpeed = 0.0f;
    float m_TargetSpeed = 0.0f;
    float m_Acceleration = 26.821667f;
    float m_Deceleration = -13.410833f;
    RwV3d m_Position = {0.0f, 0.0f, 0.0f};
    float m_Rotation = 0.0f;
    float m_TargetRotation = 0.0f;
    float m_TurnTime = 0.0f;
    float m_Direction = 0.0f;
    RwV3d m_DirectionVector = {0.0f, 0.0f, 0.0f};
    CCharFile *m_pCharFile = nullptr; // not owned
    int m_nAtomics = 0;
    int m_iChar = 0;
    int m_LastSeq = 0;
    int m_PlayMode = 0;
    unsigned char m_bFading = 0;
    unsigned char m_bLoop = 1;
    unsigned char m_bPingPong = 0;
    unsigned char m_bPlaying = 0;
    unsigned char m_bWasPlaying = 0;
    unsigned char m_bAnimChanged = 1;
    RwV3d m_PositionOffset = {0.0f, 0.0f, 0.0f};
    float m_EventTime = -1.0f;

    // Held object, look-at and head sequence state kept in snapshots.
    float m_RacketAngle = 0.0f;
    unsigned char m_bLookAt = 0;
    RwV3d m_LookTarget = {0.0f, 0.0f, 0.0f};
    int m_HeadSeq = -1;
    float m_HeadSeqSpeed = 0.0f;
    float m_HeadSeqTime = 0.0f;

    // Poses, all of one skeleton, made with the atomics: the hierarchy the
    // skinned atomics follow, the blended pose of all channels, the scratch
    // pose of the blend and the blended pose of the previous frame.
    RpHAnimHierarchy *m_pSkinHierarchy = nullptr;
    RpHAnimHierarchy *m_pPose = nullptr;
    RpHAnimHierarchy *m_pBlendPose = nullptr;
    RpHAnimHierarchy *m_pPrevPose = nullptr;
    IAnimCharBall *m_pActiveBall = nullptr; // not owned

    // Model: atomics, the head sub-hierarchy and the bone frames.
    RpAtomic **m_ppAtomics = nullptr;                // clones, engine memory
    RpHAnimHierarchy *m_pHeadSubHierarchy = nullptr; // skin nodes from the head bone
    RtAnimAnimation *m_pHeadSeqAnim = nullptr;       // owned by the sequence record
    RwFrame *m_pBoneFrames[ANIMCHAR_BONE_FRAMES] = {};
    int *m_pTextureKinds = nullptr; // ANIMCHAR_TEXTURE_KINDS entries, engine memory
    unsigned char m_bCastsShadows = 0;
    unsigned char m_bTextureShadowReady = 0;
    // The skin hierarchy holds a pose of the channels: cleared when it is
    // made (its matrices are identities then), set once a pose is applied.
    unsigned char m_bSkinPosed = 0;
    // The texture shadows: the copy, its world and one shadow per light.
    CCharShadows m_Shadows;

    // Drawing: the kit of each detail level (not owned) and the swap's count.
    CCharTexDictionary *m_pTexDicts[ANIMCHAR_TEX_DICTS] = {};
    // The low and high kits it holds a reference on while it has atomics: a
    // body's character keeps a bounded number of the kits it read, and the
    // kit of a figure built from it goes only with the figure's atomics.
    CCharTexDictionary *m_pWornKits[2] = {};
    CKitTextureSwap m_KitSwap;

    // Held object and head model.
    float m_TargetRacketAngle = 0.0f;
    float m_RacketAngleTime = 0.0f;
    int m_HeldKind = 0;                           // 0 racket, 1 trophy
    RpClump *m_pHeldClump = nullptr;              // owned clone
    RpClump *m_pHeadClump = nullptr;              // not owned
    RpClump *m_pHeadClump2 = nullptr;             // not owned
    RpHAnimHierarchy *m_pHeadHierarchy = nullptr; // the head model's own, not owned
    RtAnimAnimation *m_pHeadModelAnim = nullptr;  // not owned
    RwFrame *m_pHeadFrame = nullptr;              // on the head bone, carries the head models
    RpAtomic *m_pHeadAtomic = nullptr;            // the head model's skinned atomic, not owned
    int m_TexDictIndex = 0;
    int m_LookMode = 0;

    // Replay state.
    unsigned char m_bRecording = 0;
    unsigned char m_bReplaying = 0;
    unsigned char m_bReplayKeepChannels = 0;
    IAnimCharReplayBuffer *m_pReplay = nullptr; // owned
    CAnimCharReplayCursor m_ReplayCursor;

    // Owners' flags and marks (see SetSpareFlag).
    unsigned char m_bSpareFlags[2] = {};
    unsigned char m_bVisible = 0;
    unsigned char m_bTurnApplied = 0;
    RwV3d m_RunStart = {0.0f, 0.0f, 0.0f};
};
