// CPlayer: one tennis player on court, an animated character with what the
// match needs to move it, swing it and hand it to a pad or to the computer.
//
// Two small numbers carry a player through a point: the mode (where it stands
// in the life of the point) and the state (what its body does now). Entering
// a state starts its sequence and sets its movement (SetState); the end of
// each sequence decides what follows (OnEndOfSequence). Every body movement is
// one of the 260 player sequences, mapped once onto the shared player
// animation file (BuildAnimLists) and tuned from CHARS\PLSEQ.INF and
// CHARS\SHOTS.INF (LoadSequenceInfo).
//
// The class is split over several sources: Player.cpp (life, identity, court
// end, roster and models), PlayerState.cpp (SetState), PlayerSeq.cpp (SetSeq
// and the sequence callbacks), PlayerSeqInfo.cpp (the tuning files and index
// lists), PlayerTables.cpp (the compiled tables), PlayerCinematic.cpp,
// PlayerHead.cpp (head tracking), PlayerHeadModel.cpp (head models),
// PlayerBones.cpp (bone frames) and PlayerTeamCalls.cpp (what the team and
// the match state ask between updates).
#pragma once

#include "AnimChar.h"
#include "Ball.h"
#include "ControlMap.h"
#include "PlayerSequence.h"
#include "ShotSampleSet.h"
#include "StrategyMap.h"
#include "TeamPlayer.h"
#include "rwcore.h"

#include <cstdarg>
#include <cstdint>

class CBall;
class CCharFile;
class COnscreen;
class CGameState;
class CCharTexDictionary;
class CPad;
class CPlayerInfo;
class CSequenceData;
class CTeam;
struct RpHAnimHierarchy;
struct ShotCandidate;

// Player modes (m_Mode).
enum PlayerMode : int {
    pmNONE = 0, pmREADY = 1, pmCHANGINGENDS = 2, pmRETURNINGTOSEATS = 3, pmPREPARINGTOSERVE = 4, pmSERVING = 5,
    pmRECEIVING = 6, pmINRALLY = 7,
};

// Player states (m_State). 18 is accepted as another name for psRUNNING.
enum PlayerState : int {
    psNONE = 0, psWAITING = 1, psWALKING = 2, psSTEPPINGLEFT = 5, psSTEPPINGRIGHT = 6, psRUNNING = 11,
    psSTOPPING = 12, psBOUNCINGBALL = 14, psSERVING = 15, psHITTING = 16, psMISSED = 17, psRUNNING_ALIAS = 18,
    psSWINGINGRACKET = 19, psCELEBRATING = 21,
};

// Court ends.
// Court ends (ceBOTTOM, ceTOP, ceUNASSIGNED) are the ball's.

// Bits of the player's flag word.
enum PlayerFlag : uint32_t {
    bDoneCalculation = 1u << 0, bShotSelected = 1u << 1, bSearchingForShot = 1u << 2, bActive = 1u << 3,
    bMoving = 1u << 4, bHitTheBallPressed = 1u << 5, bShotAvailable = 1u << 7, bNotAttemptingBall = 1u << 8,
    bStartingShot = 1u << 9, bComputerControlled = 1u << 12, bAutoServe = 1u << 13, bShotLate = 1u << 14,
    bBackSwinging = 1u << 15, bReadyToServe = 1u << 16, bMirrorStick = 1u << 17, bServeGrunt = 1u << 18,
    bHardLeft = 1u << 19, bHardRight = 1u << 20, bNetPlayer = 1u << 21, bCinematicHold = 1u << 23,
    bAimingShot = 1u << 27,
};

// Blends of the application, in seconds.
constexpr float PLAYER_DEFAULT_BLEND = 0.3f;
constexpr float PLAYER_RUN_BLEND = 0.1f;
constexpr float PLAYER_RUN_STOP_BLEND = 0.05f;
constexpr float PLAYER_STOP_BLEND = 0.3f;

constexpr int PLAYER_TEXT_SIZE = 32;
constexpr int PLAYER_LABEL_SIZE = 6;
constexpr int PLAYER_RACKET_TRAIL = 10;
constexpr int PLAYER_OVERLAY_INDICES = 132;
constexpr int PLAYER_PUSH_LIST = 8;

class CPlayer : public CAnimChar, public CTeamPlayer {
public:
    CPlayer(CCharFile *animFile, int number, CBall *ball, CPlayerInfo *info);
    ~CPlayer() override;

    // Virtual operations of the character.
    int GetPlayerId() override { return m_PlayerNumber + 1; }
    void SetDirection(float heading) override;
    void UpdatePosition() override;
    bool Slide(float time, RwV3d *displacement) override;
    bool OnSequenceEvent(int mark, CSequenceData *record) override;
    bool OnAnimEvent(float time) override;
    bool OnEndOfSequence(int anim) override;
    bool OnEndOfHeadAnim(int headSeq) override;
    const char *GetName() override { return m_Name; }
    bool UpdateHeadTracking(RpHAnimHierarchy *pose) override;
    // The base's bone frames, then frames on bones 2018 and 2020.
    void AttachBoneFrames() override;
    void DestroyBoneFrames() override;
    // A server preparing to serve holds the ball outside the bounce.
    bool GetBallPos(RwV3d *pos, RwV3d *velocity, bool held) override;
    // Arrival at m_AI_Destination, per mode.
    virtual void ReachedTarget(bool slide);
    // The roster record's head scale and offset.
    float GetHeadScale() override;
    RwV3d GetHeadOffset() override;

    // Life.
    void Init(int detail, int firstSeq);
    void DestroyModels();
    // The roster record's head models and head animation (released first);
    // false, with a trace, when a file it names could not be used.
    bool LoadModel();
    void SetPlayerInfo(CPlayerInfo *info, bool registerModels);
    void SetDetailLevel(int level);
    void SetMoveSpeeds(float walking, float running, float maximum);
    void SetStartPosition(float x, float y, float z);

    // State and mode.
    void SetState(int state);
    int GetState() const { return m_State; }
    int GetMode() const { return m_Mode; }
    float GetServePower() const { return m_ServePower; }
    void SetMirrorStick(bool flag) { SetFlag(bMirrorStick, flag); }
    static const char *GetModeName(int mode);
    static const char *GetStateName(int state);

    // Identity and control.
    void SetName(const char *text);
    const char *GetName(int font, int width);
    void SetControllerNumber(int n);
    int GetControllerNumber() const { return m_ControllerNumber; }
    void SetControllerLabel(int n);
    const char *GetControllerLabel() const override { return m_ControllerLabel; }
    int GetLabelNumber() const { return m_LabelNumber; }
    void SetComputerControlled(bool flag);
    bool IsComputerControlled() const { return TestFlag(bComputerControlled); }
    bool IsHumanControlled() const { return !TestFlag(bComputerControlled); }
    int GetIndicatorRed() const;
    int GetIndicatorGreen() const;
    int GetIndicatorBlue() const;
    void SetIndicatorRed(int value);
    void SetIndicatorGreen(int value);
    void SetIndicatorBlue(int value);
    void SetCaption(const char *text);
    const char *GetCaption() const { return m_Caption; }
    float GetIndicatorScale() const { return m_IndicatorScale; }

    // Court end and team.
    void SetCourtEnd(int end) override;
    void SetCourtEndNow(int end);
    int GetCourtEnd() const { return m_CourtEnd; }
    // The index of the team the player was added to (-1 before one).
    int GetTeam() const;
    CTeam *GetTeamObject() const { return m_pTeam; }
    int GetPlayerNumber() const override { return m_PlayerNumber; }
    // Null-safe on a null player (GetInfo is the same without the test).
    static CPlayerInfo *GetPlayerInfo(const CPlayer *player) { return player != nullptr ? player->m_pPlayerInfo : nullptr; }
    CPlayerInfo *GetInfo() const { return m_pPlayerInfo; }
    // The partner in doubles (null in singles or without a team).
    CPlayer *GetPartner() const;

    // Cut scenes, paths and debugging.
    void SetCinematicHold(bool on);
    void SetWalkSpline(RpSpline *spline, float t);
    bool FollowSpline(RpSpline *spline, float speed, int direction, int kind);
    void DumpState();
    // Appends a non-zero value to the bounded list; false when full or zero.
    bool PushListValue(int value);
    float ChooseCinematicSequence(uint32_t sceneFlags);

    // Bone frames.
    void GetBone1045Position(RwV3d *out);
    void GetBone1078Position(RwV3d *out);
    void GetBone1024Position(RwV3d *out);

    // Sequences.
    bool SetSeq(int seq, float start, float speed, float blend, float clipStart, float clipEnd);
    void ReplaceSeq(int seq);
    int GetSeq() const { return m_CurrentSeq; }
    CSequenceData *GetSequenceData(int seq) const;
    static bool IsWaitingSequence(int seq);
    void SetFacialSequence(int headSeq, float speed);
    uint32_t MarkShotFlag1000();
    uint32_t GetSeqShotFlags() const { return m_SeqShotFlags; }
    uint32_t *GetSeqShotFlagsAddress() { return &m_SeqShotFlags; }
    uint32_t GetCinematicFlags() const { return m_CinematicFlags; }
    // In a cut scene: whether the end of the current sequence ends the scene
    // (the director's held poses and the match winner's triumph go on), and
    // the seconds until that end; negative when it does not end the scene.
    bool SequenceEndEndsScene() const;
    float GetSceneEndTimeLeft();
    // Record accessors: times divided by the record's speed.
    static float GetContactTime(const CSequenceData *record);
    static float GetEventTime0(const CSequenceData *record);

    // The match the players read (gc_GameState unless another is installed;
    // null puts it back).
    static void SetGameState(CGameState *state);
    static CGameState &Match();

    // Tables and index lists, shared by every player.
    static void LoadSequenceInfo();
    static void ReadSequenceFile(const char *path);
    static void ReadShotFile(const char *path);
    static void BuildAnimLists(CCharFile *file);
    static void FreeAnimLists();
    static const int *GetAnimList() { return s_pAnimList; }
    static const int *GetInvAnimList() { return s_pInvAnimList; }
    static int GetInvAnimCount() { return s_nInvAnim; }
    static const char *GetSeqName(int seq);
    static CShotRecord *GetShotRecord(int seq);
    static const CPlayerSeqRow *GetSeqRow(int seq);
    static void ResetSequenceLimits();

    // Head tracking.
    bool IsLookingAt() const { return m_bLookAt != 0; }
    const RwV3d &GetLookTarget() const { return m_LookTarget; }

    // Flags.
    bool TestFlag(uint32_t bit) const { return (m_Flags & bit) != 0; }
    void SetFlag(uint32_t bit, bool on) { m_Flags = on ? (m_Flags | bit) : (m_Flags & ~bit); }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsShotSelected() const { return TestFlag(bShotSelected); }
    bool IsNotAttemptingBall() const { return TestFlag(bNotAttemptingBall); }
    void SetDoneCalculation() { SetFlag(bDoneCalculation, true); }
    void ClearDoneCalculation() { SetFlag(bDoneCalculation, false); }

    // Getters of the members later code and tests read.
    float GetSwingTimeout() const { return m_SwingTimeout; }
    int GetShotSeq() const { return m_ShotSeq; }
    const RwV3d &GetReadyPosition() const { return m_ReadyPosition; }
    const RwV3d &GetAIDestination() const { return m_AI_Destination; }
    float GetAITime() const { return m_AI_Time; }
    float GetSeqClipStart() const { return m_SeqClipStart; }
    float GetSeqClipEnd() const { return m_SeqClipEnd; }
    float GetRunAcceleration() const { return m_RunAcceleration; }
    float GetForwardAngle() const { return m_ForwardAngle; }
    const char *GetShortNameBuffer() const { return m_ShortName; }
    int GetPadSlot() const { return m_PadSlot; }
    // The pad the player read last (null before any, and for a computer player).
    CPad *GetPad() const { return m_pPad; }
    int GetShotKind() const { return m_ShotKind; }
    float GetShotSpin() const { return m_ShotSpin; }
    float GetShotSpinAxis() const { return m_ShotSpinAxis; }
    const CControlMap &GetControlMap() const { return m_ControlMap; }
    CStrategyMap *GetStrategyMap() const { return m_pStrategyMap; }
    const uint16_t *GetOverlayIndices() const { return m_OverlayIndices; }
    int GetServeSide() const { return m_ServeSide; }
    // The shot the hitting state plays, as the shot choice leaves it.
    void SetShot(int seq, float aiTime, float shotTime, float shotSpeed, float shotAngle);
    void SetServeBounceType(int type) { m_ServeBounceType = type; }
    void SetMode(int mode) { m_Mode = mode; }

    // CTeamPlayer.
    void SetTeam(CTeam *team) override { m_pTeam = team; }
    bool IsComputer() const override { return IsComputerControlled(); }
    const char *GetName() const override { return m_Name; }
    using CAnimChar::GetPosition;
    RwV3d GetPosition() const override { return m_Position; }
    int GetReceivingSide() const override { return m_ReceivingSide; }
    void SetReceivingSide(int side) override { m_ReceivingSide = side; }
    void SetCourtEndQuietly(int end) override { SetCourtEndNow(end); }
    void SetActiveBall(CBall *ball) override { CAnimChar::SetActiveBall(ball); }
    void SetCameraFacing(bool facing) override { SetMirrorStick(facing); }
    void GetReadyToServe(int side) override;
    void GetReadyToReceive(int side) override;
    void GetReadyToReceiveAtNet(int side) override;
    void Serve() override;
    void EnterRally() override;
    void SkipToGame() override;
    void ResetForPoint() override;
    void BallIsOutOfPlay() override;
    void BallHasBeenLaunched() override;
    void RunTo(float x, float z) override;
    void Process(float dt) override;
    void SelectPerfectShot() override;
    void SetOpponent(CTeamPlayer *opponent) override;
    CTeamPlayer *GetOpponent() const { return m_pOpponent; }
    void LetBallGo() override;
    bool IsWaitingToServe() const override;
    void StartBouncingBall() override;
    bool IsRunning() const override;
    void StopRunning() override;
    RwV3d GetStandingPosition() const override;
    bool GetScreenPos(const RwV3d &offset, float *x, float *y) const override;

    // Movement and turning.
    float GetWalkSpeed();
    float GetRunSpeed();
    float GetMaxRunSpeed();
    void SetTargetSpeed(float speed);
    void SetTargetRotation(float angle);
    bool IsInsideArea(int sides);
    void StartRunAcceleration();
    void CancelRunAcceleration() { m_RunAcceleration = 0.0f; }
    void MoveToStrategyPosition();
    void MoveToPosition(float x, float y, float z);
    // Point events.
    void PlaceAtDestination();
    void PrepareServe();
    void StartHumanServe(bool automatic);
    void AIReturnToPosition(float x, float z);
    // Human control.
    void SetPad(int slot);
    void UpdateControls();
    void ProcessInput(float dt, CPad *pad);
    bool FindIntersectionWithBallForSequenceWhenHumanControlled(ShotCandidate *candidate, int firstSample,
                                                                int endSample, bool verbose);
    void ProcessShotAiming(float dt, CPad *pad);
    // Emergency shots and misses.
    bool LastDitchShot(int shotKind, bool allowRunningShot);
    void MissTheBall();
    void MissAfterSlideAbort();
    bool StartHitting();
    void FindReplayShotTimes(uint32_t shotFlags, float *start, float *end, float *contact);
    // The frame's update, shot search and hit.
    void ResolveCollisions() override;
    void UpdateShotPressure();
    int CountShotSequences();
    static bool IsRunningShot(int seq);
    bool SearchShotSequences(bool verbose);
    bool FindIntersectionWithBallForSequence(ShotCandidate *candidate, int firstSample, int endSample);
    int SelectShotSequence(ShotCandidate *chosen);
    bool SelectPerfectShot(bool verbose);
    bool CalculateReturnPosition();
    void MatchBallToShot(float delay);
    void HitBall();
    void ReturnBall();
    float GetShotPower();
    // The first row of seq up to and including the terminator (id -1).
    static CShotRecord *FindShotTableRow(int seq);
    void SetWillStumble(bool on) { m_WillStumble = on ? 1 : 0; }
    // Computer play.
    void SetAITarget(float x, float y, float z, float time);
    void DoAIStuff(float dt);
    void UpdateAIStuff();
    bool NearEnough(float distance);
    RwV3d GetIntendedPosition();
    static bool IsBounceSequence(int seq);
    float GetTimeToRun(float distance);
    // Overlay.
    void RenderGroundMarker();
    void RenderOverlay();
    void Render();
    RwV3d *GetRacketTrail() { return &m_RacketTrail[0][0]; }
    int GetRacketTrailIndex() const { return m_RacketTrailIndex; }

protected:
    // The head models back to the model cache and the head animation freed.
    void ReleaseHeadModels();

    // Pieces of SetState.
    void EnterWaiting(int previous);
    bool StopAfterRun();
    void NetStance();
    void EnterRunning();
    void EnterStopping(int previous);
    void EnterHitting(int previous);
    void EnterMissed();
    void EnterSwinging(int previous);
    bool HitSpeedTooFast(float speed, int previous);
    void RestoreRunning(int previous);
    // A random idle of the four at blend.
    void StartRandomIdle(float blend, float speed);
    // The end of a waiting sequence.
    void EndOfWaitingSequence(int seq);
    void EndOfRunningSequence(int seq);
    void FreezePose(float yaw) { SetStaticBlend(yaw); }
    void TurnToForward() { SetTargetRotation(m_ForwardAngle); }
    void ClearHitPower();
    bool IsBallInPlay() const;
    bool IsBallComingToUs() const;
    bool IsDoubles() const;
    float GetComputerSpeedBonus() const;

    // The index lists and their lengths.
    static int *s_pAnimList;    // NUM_SEQUENCES entries
    static int *s_pInvAnimList; // one per animation of the file
    static int s_nInvAnim;

    uint32_t m_Flags = 0;
    RwV3d m_PrevPosition = {0.0f, 0.0f, 0.0f};
    RwFrame *m_pBone2018Frame = nullptr;
    RwFrame *m_pBone2020Frame = nullptr;
    float m_StepLevel = 1.3f;
    // The controller's marker clump has been placed under this player by its
    // update: till then it stands wherever it was left (the court's centre,
    // or another match's last spot), so the overlay draws it only once this
    // is set.
    bool m_MarkerPlaced = false;
    int m_ServeBounceType = 0; // 0-3
    // Shot-search results (written by the search, read by the hit).
    float m_TimeToContact = 0.0f;
    float m_ShotPressure = 0.0f;
    float m_SwingDelay = 0.0f;
    RwV3d m_RacketPosition = {0.0f, 0.0f, 0.0f};
    float m_ShotHeightDiff = 0.0f;
    RwV3d m_SearchStartPos = {0.0f, 0.0f, 0.0f};
    int m_TieCount[4] = {};
    float m_BestRating[4] = {};
    int m_SearchNextSeq = 0;
    int m_ShotSequenceCount = 0;
    int m_SearchExamined = 0;
    float m_SearchTime = 0.0f;
    int m_BallSideFlag = 0;
    float ShotAngle = 0.0f; // degrees
    float ShotTime = 0.0f;  // s
    float ShotSpeed = 0.0f; // factor
    float m_SwingTimeout = 0.0f; // s
    CPlayerInfo *m_pPlayerInfo = nullptr; // not owned
    int m_SavedMode = 0;
    int m_SavedState = 0;
    RwV3d m_RacketTrail[PLAYER_RACKET_TRAIL][4] = {};
    int m_RacketTrailIndex = 0; // 0-9
    uint32_t m_SeqShotFlags = 0;
    CTeam *m_pTeam = nullptr; // not owned
    RwV3d m_ShotTarget = {0.0f, 0.0f, 0.0f};
    RwV3d m_AimOffset = {0.0f, 0.0f, 0.0f};
    int m_ShotKind = 1;
    float m_ShotSpin = 10.0f;
    float m_ShotSpinAxis = 180.0f;
    int m_PadSlot = 0;
    CControlMap m_ControlMap;
    RpSpline *m_pWalkSpline = nullptr; // not owned
    RwV3d m_StartPosition = {0.0f, 0.0f, 0.0f};
    RwV3d m_ReadyPosition = {0.0f, 0.0f, 0.0f};
    int m_ShotSeq = NUM_SEQUENCES;
    float m_ShotSearchExtra = 0.0f;
    float m_BackswingTime = 0.0f; // s
    int m_CurrentSeq = seqNOTAPLAYERSEQUENCE;
    float m_SeqClipStart = 0.0f;
    float m_SeqClipEnd = 0.0f;
    float m_MaximumSpeed = 6.5f; // m/s
    float m_RunningSpeed = 6.0f;
    float m_WalkingSpeed = 1.67f;
    int16_t m_ControllerNumber = 0; // 1-4 human pad, negative computer, 0 unset
    char m_Name[PLAYER_TEXT_SIZE] = {};
    char m_ShortName[PLAYER_TEXT_SIZE] = {};
    char m_Caption[PLAYER_TEXT_SIZE] = {};
    float m_IndicatorScale = 0.0f; // 0..1
    float m_AutoServeTimer = 0.0f;
    bool m_bServePressKept = false; // a shot press waiting to start the serve once it can
    float m_HitPressTime = 0.0f;
    RwV3d m_ToDestination = {0.0f, 0.0f, 0.0f};
    float m_DistToDestination = 0.0f;    // m squared
    float m_HeadingToDestination = 0.0f; // degrees
    float m_RunPositionData = 0.0f;
    float m_ReactionDelay = 0.0f;
    RwV3d m_AI_Destination = {0.0f, 0.0f, 0.0f};
    float m_AI_Time = 0.0f;
    float m_ShotChoiceData = 0.0f;
    CStrategyMap *m_pStrategyMap = nullptr; // owned
    int m_Mode = pmNONE;
    int m_State = psWAITING;
    int m_CourtEnd = ceUNASSIGNED;
    int m_ServeSide = -1;
    float m_ServeSpeed = 0.0f;
    float m_ServePower = 0.0f;
    float m_ServePowerRate = 0.0f;
    float m_ServePowerDelay = 0.0f;
    int m_HitEffectFrames = 0;
    RwV3d m_HitPosition = {0.0f, 0.0f, 0.0f};
    CPad *m_pPad = nullptr; // not owned
    float m_OverlayData[4] = {};
    char m_ControllerLabel[PLAYER_LABEL_SIZE] = {};
    int16_t m_LabelNumber = 0;
    RwV3d m_OverlayVertices[24] = {}; // ground marker and indicator rings
    uint16_t m_OverlayIndices[PLAYER_OVERLAY_INDICES] = {};
    uint32_t m_CinematicFlags = 0;
    uint8_t m_WillStumble = 0;
    uint8_t m_HasSmashPosition = 0;
    float m_SmashApproach = 0.0f;
    RwV3d m_SmashPosition = {0.0f, 0.0f, 0.0f};
    float m_SmashTime = 0.0f;
    uint8_t m_MovingToStrategyPosition = 0;
    float m_PerfectShotData = 0.0f;
    float m_RunAcceleration = 0.0f; // s
    int m_CompletedSearches = 0;
    int m_FootScuffFrame[2] = {};
    RwV3d m_FootDustPosition[2] = {};
    float m_OverlayFade = 0.0f;
    float m_TimeRun = 0.0f; // s
    int m_ReceivingSide = -1;
    int m_PushList[PLAYER_PUSH_LIST] = {};
    int m_PushCount = 0;
    CTeamPlayer *m_pOpponent = nullptr; // not owned

    // --- Movement, turning and point events ---
public:
    // The computer's serve speed for a roster record: POWER, SERVE and the
    // top serve speed with the computer's difficulty factor, drawn from
    // GameRand; never above the top speed. Null info counts as a blank record.
    static float ComputerServeSpeed(const CPlayerInfo *info, float difficultyFactor, bool secondServe);
    float GetServeSpeed() const { return m_ServeSpeed; }
    float GetAutoServeTimer() const { return m_AutoServeTimer; }
    const RwV3d &GetShotTarget() const { return m_ShotTarget; }
    bool HasSmashPosition() const { return m_HasSmashPosition != 0; }
    const RwV3d &GetSmashPosition() const { return m_SmashPosition; }
    float GetSmashTime() const { return m_SmashTime; }
    float GetReactionDelay() const { return m_ReactionDelay; }
    // Passes of the arrival loop the last SkipToGame made.
    int GetSkipPasses() const { return m_SkipPasses; }

protected:
    // The about-turn from the running cycle of a dash (start and blend).
    void AboutTurnEntry(int turn, float *start, float *blend);
    // Dash steering by heading q; false when steering is done.
    bool SteerDash(float q, float r, bool spin, float angle);
    // Smash search over the launched ball's flight samples.
    void FindSmashPosition(CBall *ball);
    // The x sign of a court placement for the service side.
    int PlacementSign(int side) const;

    uint8_t m_OverlayFadeIn = 0; // the overlay fades in
    int m_SkipPasses = 0;

    // --- Human control ---
public:
    const RwV3d &GetAimOffset() const { return m_AimOffset; }
    float GetHitPressTime() const { return m_HitPressTime; }
    int GetPendingShotKind() const { return m_PendingShotKind; }
    // The player aims its shot at contact (the match is held meanwhile).
    bool IsAimingShot() const { return TestFlag(bAimingShot); }

protected:
    // The first pressed of slots 4, 6, 7, 5, or -1.
    int PressedShotSlot() const;
    // The rally's shot kind (1-5) of a shot slot; slot 7 depends on the depth.
    int RallyShotKind(int slot) const;
    void InputPreparingToServe(float x, float y, bool canMove, int shotSlot);
    void InputServing(float x, float y, int shotSlot);
    void InputReceiving(float x, float y, bool canMove);
    void InputRally(float x, float y, int shotSlot);
    void RallyShotPress(int kind);
    void AnswerShotPress(int kind, CBall *ball);
    // False when the press waits for a shot within reach (see m_PendingShotKind).
    bool UnansweredShotPress(CBall *ball, int kind);
    // A shot press that found no shot in reach yet, 0 when none: it is
    // answered once the search has a shot for the player, so a person may
    // press early and then steer to the ball's line. The next ball forgets it.
    int m_PendingShotKind = 0;
    // The run by the stick; leaves the stick as the later aim reads it.
    void RallyMovement(float *x, float *y);
    void MaybeCancelShot(float x, float y);
    void RallyAim(float x, float y);

    // --- Shot search and selection ---
public:
    int GetCompletedSearches() const { return m_CompletedSearches; }
    // The shot-sequence count is kept for the animation lists it was made
    // from; this forgets it (after the lists were edited).
    static void ResetShotSequenceCount();
    int GetBallSideFlag() const { return m_BallSideFlag; }
    // The running-shot branch of the contact test for one flight sample b,
    // n samples after the search's first; fills the candidate on success.
    bool FindRunningShotPosition(ShotCandidate *candidate, const RwV3d &b, int n);
    bool FitRunningShotToBall(ShotCandidate *candidate, const RwV3d &offset, const RwV3d &toBall, int n);

protected:
    // The rating of a candidate (verbose traces every step).
    int RateShotCandidate(const ShotCandidate &candidate, float racketDistance, bool verbose);
    // The candidate's category 0-3 (computer: direction of its contact;
    // human: kind of shot).
    int ShotCategory(const ShotCandidate &candidate) const;
    // Keeps the candidate when it ties or beats its category's best.
    void InsertShotCandidate(const ShotCandidate &candidate, int category);
    void FinishShotSearch();
    // Checks one candidate of the search step; true when it was kept.
    bool ExamineShotSequence(ShotCandidate *candidate, int currentSample, int endSample, float timeShift,
                             bool verbose);
    bool AnyShotCategory(int count) const;
    void SelectHumanShot();
    // A human's aim point from the last contact: 6-11 m deep, within 4 m of the centre.
    void ChooseHumanAimPoint();
    // The flight samples from first to end a computer player could reach, into out; their count.
    int ReachableSamples(int firstSample, int endSample, int *out) const;
    // The computer's contact test over those samples.
    bool MeetBallOverSamples(ShotCandidate *candidate, const ShotSampleSet &samples, int firstSample);
    // The running-shot test with the scaled contact offset already read.
    bool RunningShotWithOffset(ShotCandidate *candidate, const RwV3d &b, int n, const RwV3d &offset);
    ShotSampleSet m_SearchSamples; // the search step's reachable samples
    // Pieces of the last-ditch shot.
    bool FindLastDitchHeight(float *z0, float *bx, float *by, float *t);
    bool LastDitchRunningShot(uint32_t side);
    bool LastDitchPasses(int shotKind, uint32_t side, float bx, float by, float z0, float t, float topSpeed,
                         bool bounced);
    void StartLastDitchShot(int seq, float speed, float heading, const RwV3d &slide, float t);
    // Pieces of the hit.
    void ServeGruntAndPartner();
    RwV3d ServeTarget(const RwV3d &racket);
    void HitEffects(float speed, bool serve);
    bool IsWeakReturn(CBall *ball, float swingTime, bool dive) const;
    RwV3d HumanReturnTarget(const CShotRecord &row, float swingTime, const RwV3d &contact, bool weak);
    float ComputerReturnSpeed(CBall *ball, CShotRecord &row, float ballSpeed, bool lob, float *limit, int *type);
    float HumanReturnSpeed(CBall *ball, const CShotRecord &row, bool weak, float *elevation, int *type);
    // Search traces go to the player's stream, filtered by level.
    void ShotTrace(const char *format, ...) const __attribute__((format(printf, 2, 3)));

    // --- Overlay (PlayerOverlay.cpp) ---
protected:
    void DrawBadge(COnscreen &onscreen, int sx, int sy);
    void DrawServeMeter();
    void DrawHitFlash(COnscreen &onscreen, const RwMatrix *view, float t);
    void DrawRacketTrail();

    // --- The frame's update and computer play ---
public:
    // The racket meets the ball at contact: within 1 m (x plus z) and 0.6 m
    // in each, from this or the previous frame's racket position.
    static bool IsContactValid(const RwV3d &ball, const RwV3d &racket, const RwV3d &prevRacket);

protected:
    // Pieces of Process.
    void ProcessBallAtBody(CBall *ball);
    // A computer player's answer to a ball that will pass its body at (x, height y).
    void ReactToBallAtBody(float x, float y, int hitter);
    void ProcessServeMeter(float dt);
    void ProcessClayDust();
    void ProcessRacketContact(CBall *ball);
    void ProcessFootsteps();
    void ProcessPositionLimits();
    void ProcessGroundMarker(CBall *ball);
    // Pieces of DoAIStuff.
    void MoveTowardDestination();
    void AutoBackswing();
    float AutoBackswingRange() const;
    // Computer-play traces to the player's stream (computerOnly: not for humans).
    void AITrace(bool computerOnly, const char *format, ...) const __attribute__((format(printf, 3, 4)));
    // One trace line of at most 255 characters to the player's stream (its number + 1; 0 when that
    // is out of range), when the verbosity reaches level.
    void PlayerTraceV(int level, const char *format, va_list args) const __attribute__((format(printf, 3, 0)));
    RwV3d m_PrevRacketPosition = {0.0f, 0.0f, 0.0f};
};
