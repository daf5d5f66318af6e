// CPlayer's life, identity, control, court end, roster record and models.
//
// Text from the roster and the menus lands in fixed 32-byte fields: every copy
// and every formatted label is bounded and terminated.
#include "Player.h"

#include "Ball.h"
#include "CharFile.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "Team.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indicator colours of controllers 1-4 (red, green, blue), shared by all players.
int s_IndicatorColours[4][3] = {{244, 236, 73}, {235, 155, 90}, {151, 248, 148}, {147, 168, 253}};

// The players with nothing installed: a plain match with no application
// around it (no pads, no split screen or replay, no markers, nothing recorded).
class CDefaultPlayerHost : public IPlayerHost {
public:
    // With this middle factor GetComputerSpeedBonus gives a computer player 0.3 * 0.5 = 0.15 on
    // top of its running speed.
    float GetDifficultyFactor() override { return 0.5f; }
    bool IsSplitScreen() override { return false; }
    void EndSplitScreen() override {}
    int GetMenuVariable(const char *, int fallback) override { return fallback; }
    float GetAutoServeTime() override { return 12.0f; }
    CPad *GetPad(int) override { return nullptr; }
    bool IsFreeCamera() override { return false; }
    void RecordMatchEvent(int, int, int, int, int, int, float) override {}
    void CommentatorEvent(int, int) override {}
    bool IsReplayPlaying() override { return false; }
    unsigned int GetFrameCount() override { return 0; }
    bool HasIndicatorClump(int) override { return false; }
    void PlaceMarkerClump(int, const RwV3d &, float) override {}
    void SetAimingShot(bool) override {}
};
CDefaultPlayerHost s_DefaultHost;
// Never null: it starts at the default host, and SetPlayerHost, its one writer, turns null back
// into that default. That is why GetPlayerHost can return a reference without a test.
IPlayerHost *s_pHost = &s_DefaultHost;

// Null text becomes an empty string, and text too long for the field is cut, so a 32-byte field
// keeps 31 characters. The text goes through "%s" rather than serving as the format, so a percent
// sign in a name stays a plain character.
void CopyText(char *out, size_t size, const char *text)
{
    snprintf(out, size, "%s", text != nullptr ? text : "");
}

} // namespace

// The fallback for hosts that do not measure text: font and width are ignored, and the name is cut
// only where the buffer ends.
void IPlayerHost::ShortenName(const char *name, int, int, char *out, size_t size)
{
    CopyText(out, size, name);
}

static CGameState *s_pGameState = nullptr;

// One match is shared by all players. Passing null makes Match() fall back to the global
// gc_GameState, so Match() can return a reference in either case.
void CPlayer::SetGameState(CGameState *state) { s_pGameState = state; }
CGameState &CPlayer::Match() { return s_pGameState != nullptr ? *s_pGameState : gc_GameState; }

void SetPlayerHost(IPlayerHost *host) { s_pHost = host != nullptr ? host : &s_DefaultHost; }
IPlayerHost &GetPlayerHost() { return *s_pHost; }

// The character file is set before the roster record, because SetPlayerInfo registers the record's
// model names in that file and stops early when there is none. Init is still needed afterwards to
// give the player its name, state, sequence and visibility.
CPlayer::CPlayer(CCharFile *animFile, int number, CBall *ball, CPlayerInfo *info)
{
    Trace(10, TRACE_PLAYER, "CPlayer::CPlayer() Entered\n");
    m_ControlMap.Reset(0);
    m_Kind = 18;
    SetCharFile(animFile);
    SetPlayerInfo(info, true);
    m_PlayerNumber = number;
    CAnimChar::SetActiveBall(ball);
    // The overlay's tube: ring 0 closed on both faces, then five segments of
    // eight triangles between rings of four vertices.
    static const uint16_t cap[12] = {0, 3, 1, 0, 1, 2, 0, 2, 1, 0, 1, 3};
    // Indices of the first segment: 0-3 are the vertices of the near ring and 4-7 those of the
    // next one.
    static const uint16_t segment[24] = {0, 4, 6, 0, 6, 2, 2, 6, 5, 2, 5, 1, 3, 7, 4, 3, 4, 0, 1, 5, 7, 1, 7, 3};
    int n = 0;
    for (uint16_t i : cap)
        m_OverlayIndices[n++] = i;
    // Each segment moves on by one ring of four vertices. The last one (j = 4) adds 16 and so
    // reaches vertices 16-23, the sixth ring. With the cap, 12 + 5 * 24 = 132 indices are written,
    // which m_OverlayIndices must be able to hold.
    for (int j = 0; j < 5; j++)
        for (uint16_t i : segment)
            m_OverlayIndices[n++] = static_cast<uint16_t>(i + 4 * j);
    // Stream numbers are kept to 0-9; a player number outside that range writes to stream 0.
    TraceStream(m_PlayerNumber >= 0 && m_PlayerNumber <= 9 ? m_PlayerNumber : 0, "HitTheBallPressed = false 1\n");
    // Owned by the player and deleted in DestroyModels.
    m_pStrategyMap = new CStrategyMap;
    Trace(10, TRACE_PLAYER, "CPlayer::CPlayer() Exiting\n");
}

CPlayer::~CPlayer() { DestroyModels(); }

void CPlayer::Init(int detail, int firstSeq)
{
    Trace(10, TRACE_PLAYER, "CPlayer::Init() Entered\n");
    ClearSpline();
    SetFlag(bReadyToServe | bDoneCalculation | bBackSwinging, false);
    // With no end assigned, the next SetCourtEnd for a real end is not dropped by its test for an
    // unchanged end.
    m_CourtEnd = ceUNASSIGNED;
    ClearHitPower();
    m_iChar = -1; // the next choice reloads
    if (m_pPlayerInfo != nullptr) {
        SetDetailLevel(detail);
        LoadModel();
    } else {
        SetCharacter(0);
    }
    // Returns the player to the place last given to SetStartPosition, so that call has to come
    // before Init.
    SetPosition(m_StartPosition.x, m_StartPosition.y, m_StartPosition.z);
    SetSpareFlag(0, true);
    SetSpareFlag(1, true);
    SetLoop(true);
    SetState(psWAITING);
    SetSeq(firstSeq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    m_Mode = pmNONE;
    SetName(m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Name : "");
    SetVisible(true);
    Play(1); // forward: mode 0 is stopped
    SetFlag(bActive, true);
}

// Also run by the destructor. The strategy map pointer is cleared after the delete, so a second
// call deletes null, which does nothing.
void CPlayer::DestroyModels()
{
    ReleaseHeadModels();
    m_CurrentSeq = seqNOTAPLAYERSEQUENCE;
    delete m_pStrategyMap;
    m_pStrategyMap = nullptr;
    // The character's skeleton, poses and frames go too.
    Destroy();
}

// Without a record the player gets scale 1 and nothing else is touched. With one, the texture
// dictionaries are set before LoadModel, then the scale is checked, and last the dictionaries are
// handed to the models in the character file.
void CPlayer::SetPlayerInfo(CPlayerInfo *info, bool registerModels)
{
    m_pPlayerInfo = info;
    if (info == nullptr) {
        m_Scale = RwV3d{1.0f, 1.0f, 1.0f};
        return;
    }
    SetTexDictionary(0, info->GetLowDictionary());
    SetTexDictionary(1, info->GetDictionary());
    LoadModel();
    float h = info->m_Attributes[ATTR_HSCALE], v = info->m_Attributes[ATTR_VSCALE];
    // A record without its scales (or with a broken one) would make a player
    // of no size that root motion cannot move: such a scale counts as 1.
    if (!(h > 0.0f && h < 100.0f) || !(v > 0.0f && v < 100.0f)) {
        Trace(1, TRACE_PLAYER, "Player %s: scale %f, %f is not usable, using 1\n", info->m_Name, (double)h, (double)v);
        // Each scale is mended on its own: 0 and 1.2 become 1 and 1.2. The test is written as a
        // negated range because a NaN fails both comparisons and is caught too, which a plain "h
        // <= 0 || h >= 100" would let through.
        if (!(h > 0.0f && h < 100.0f))
            h = 1.0f;
        if (!(v > 0.0f && v < 100.0f))
            v = 1.0f;
    }
    // The horizontal scale serves both x and z; the vertical one is the height, y.
    m_Scale = RwV3d{h, v, h};
    if (m_pCharFile == nullptr)
        return;
    // Registration comes before the lookups below, since a name the file does not know yet is not
    // found there and its model would get no dictionaries.
    if (registerModels)
        for (const char *name : {info->m_ModelLow, info->m_ModelMed, info->m_ModelHigh})
            m_pCharFile->RegisterChar(name);
    for (const char *name : {info->m_ModelLow, info->m_ModelHigh}) {
        CCharacterData *c = m_pCharFile->GetCharacter(m_pCharFile->FindCharacter(name));
        if (c != nullptr) {
            // Slot 0 takes the low dictionary and slot 1 the full one, the same numbering
            // SetDetailLevel uses when it picks index 1 for level 2 and 0 for the others.
            c->SetTexDictionary(info->GetLowDictionary(), 0);
            c->SetTexDictionary(info->GetDictionary(), 1);
        }
    }
}

void CPlayer::SetDetailLevel(int level)
{
    if (m_pPlayerInfo == nullptr || m_pCharFile == nullptr)
        return;
    const char *name = nullptr;
    if (level == 0)
        name = m_pPlayerInfo->m_ModelLow;
    else if (level == 1)
        name = m_pPlayerInfo->m_ModelMed;
    else if (level == 2)
        name = m_pPlayerInfo->m_ModelHigh;
    SetTexDictionaryIndex(level == 2 ? 1 : 0);
    if (level == 0 && m_pCharFile->FindCharacter(name) < 0)
        Trace(-1, TRACE_PLAYER, "Can't find player model '%s'; using '%s' instead\n", name, m_pPlayerInfo->m_ModelHigh);
    // A level outside 0-2 leaves the name null; it becomes index -1 here without a search for a
    // null name.
    int index = name != nullptr ? m_pCharFile->FindCharacter(name) : -1;
    // The character is set only when the index differs, so asking again for the current level
    // costs no reload. Init resets m_iChar first to get past this test.
    if (index != GetCharacterIndex())
        SetCharacter(index);
}

void CPlayer::SetMoveSpeeds(float walking, float running, float maximum)
{
    m_WalkingSpeed = walking;
    m_RunningSpeed = running;
    m_MaximumSpeed = maximum;
}

// Moves the player at once and also keeps the place for the next Init.
void CPlayer::SetStartPosition(float x, float y, float z)
{
    m_StartPosition = RwV3d{x, y, z};
    SetPosition(x, y, z);
}

// The text lives in one static buffer shared by all callers, so it must be used or copied before
// the next call. The longest int gives 24 characters, which fits. GetStateName works the same way
// with a buffer of its own.
const char *CPlayer::GetModeName(int mode)
{
    static char s_Text[32];
    snprintf(s_Text, sizeof(s_Text), "<undefined: %d>", mode);
    return s_Text;
}

const char *CPlayer::GetStateName(int state)
{
    static char s_Text[32];
    snprintf(s_Text, sizeof(s_Text), "<undefined: %d>", state);
    return s_Text;
}

void CPlayer::SetName(const char *text) { CopyText(m_Name, sizeof(m_Name), text); }

const char *CPlayer::GetName(int font, int width)
{
    // Font -1 asks for the full name. Any other font gives a shortened copy in m_ShortName, which
    // the next such call on this player overwrites.
    if (font == -1)
        return m_Name;
    GetPlayerHost().ShortenName(m_Name, font, width, m_ShortName, sizeof(m_ShortName));
    // The host fills the buffer and may be any implementation, so the last byte is closed here
    // whatever it wrote.
    m_ShortName[sizeof(m_ShortName) - 1] = '\0';
    return m_ShortName;
}

void CPlayer::SetControllerNumber(int n)
{
    m_ControllerNumber = static_cast<int16_t>(n);
    m_IndicatorScale = 1.0f;
}

// Relies on the human or computer flag already being set. For n = 2 a human gets the label "2P"
// and controller 2, a computer player "COM2" and controller -2. The negative number lies outside
// 1-4, so the indicator setters ignore it; m_LabelNumber keeps the plain 2 for DumpState.
void CPlayer::SetControllerLabel(int n)
{
    if (IsHumanControlled()) {
        snprintf(m_ControllerLabel, sizeof(m_ControllerLabel), "%dP", n);
        SetControllerNumber(n);
    } else {
        snprintf(m_ControllerLabel, sizeof(m_ControllerLabel), "COM%d", n);
        SetControllerNumber(-n);
    }
    m_LabelNumber = static_cast<int16_t>(n);
}

void CPlayer::SetComputerControlled(bool flag)
{
    SetFlag(bComputerControlled, flag);
    SetFlag(bActive, true);
}

// A computer player is white (255 in each component) whatever its controller number. A human on
// controller 1 reads row 0, so 244, 236, 73; a controller outside 1-4 gives 0, black.
static int IndicatorComponent(bool computer, int controller, int component)
{
    if (computer)
        return 255;
    if (controller < 1 || controller > 4)
        return 0;
    return s_IndicatorColours[controller - 1][component];
}

int CPlayer::GetIndicatorRed() const { return IndicatorComponent(IsComputerControlled(), m_ControllerNumber, 0); }
int CPlayer::GetIndicatorGreen() const { return IndicatorComponent(IsComputerControlled(), m_ControllerNumber, 1); }
int CPlayer::GetIndicatorBlue() const { return IndicatorComponent(IsComputerControlled(), m_ControllerNumber, 2); }

// Writes to the table shared by all players, so a new colour belongs to the controller and shows
// on whichever human player holds it. Numbers outside 1-4 change nothing.
static void SetIndicatorComponent(int controller, int component, int value)
{
    if (controller >= 1 && controller <= 4)
        s_IndicatorColours[controller - 1][component] = value;
}

void CPlayer::SetIndicatorRed(int value) { SetIndicatorComponent(m_ControllerNumber, 0, value); }
void CPlayer::SetIndicatorGreen(int value) { SetIndicatorComponent(m_ControllerNumber, 1, value); }
void CPlayer::SetIndicatorBlue(int value) { SetIndicatorComponent(m_ControllerNumber, 2, value); }

void CPlayer::SetCaption(const char *text)
{
    Trace(10, TRACE_PLAYER, "CPlayer::SetCaption() Entered\n");
    CopyText(m_Caption, sizeof(m_Caption), text);
    m_IndicatorScale = 1.0f;
    Trace(10, TRACE_PLAYER, "CPlayer::SetCaption() Exiting\n");
}

int CPlayer::GetTeam() const { return m_pTeam != nullptr ? m_pTeam->GetTeamIndex() : -1; }

// The change of ends made on foot: the position is left alone and the mode becomes
// pmRETURNINGTOSEATS. A call for the end already held returns before that, so it does not disturb
// the player's mode or state. SetCourtEndNow is the immediate form.
void CPlayer::SetCourtEnd(int end)
{
    Trace(10, TRACE_PLAYER, "CPlayer::SetCourtEnd() Entered\n");
    if (end == m_CourtEnd)
        return;
    m_CourtEnd = end;
    SetCourtEndAngle(end == ceBOTTOM ? 180.0f : 0.0f);
    // A player with no mode yet gets its own position as the target.
    if (m_Mode == pmNONE)
        SetAITarget(m_Position.x, m_Position.y, m_Position.z, 0.0f);
    SetState(psWAITING);
    m_Mode = pmRETURNINGTOSEATS;
}

// Puts the player across the net at once, leaving mode and state as they are, and works even when
// the end is unchanged.
void CPlayer::SetCourtEndNow(int end)
{
    m_CourtEnd = end;
    SetCourtEndAngle(end == ceBOTTOM ? 180.0f : 0.0f);
    float z = std::fabs(m_Position.z);
    // The top end lies at negative z and any other end at positive z. Taking the size of z first
    // keeps the distance from the net: z = 11 becomes -11 for the top and stays 11 for the bottom.
    SetPosition(m_Position.x, m_Position.y, end == ceTOP ? -z : z);
}

CPlayer *CPlayer::GetPartner() const
{
    if (m_pTeam == nullptr)
        return nullptr;
    // The cast gives null both when the team has no partner to offer and when the partner is not a
    // CPlayer, so callers must test the result.
    return dynamic_cast<CPlayer *>(m_pTeam->GetPartner(this));
}

// Calls must come in pairs: switching off restores whatever the last switching on saved. Mode and
// state are put back by plain assignment, not through SetState, so the player resumes where it was
// held.
void CPlayer::SetCinematicHold(bool on)
{
    SetFlag(bCinematicHold, on);
    if (on) {
        m_SavedMode = m_Mode;
        m_SavedState = m_State;
        SetLookMode(4);
    } else {
        m_Mode = m_SavedMode;
        m_State = m_SavedState;
        SetLookMode(1);
    }
}

// Aims the player at the point t along the spline, with the height dropped to 0. The spline is
// stored even when no point is found, and passing null clears it while the old target stays.
void CPlayer::SetWalkSpline(RpSpline *spline, float t)
{
    RwV3d point = {0.0f, 0.0f, 0.0f};
    if (spline != nullptr && RpSplineFindPosition(spline, rpSPLINEPATHNICEENDS, t, &point, nullptr) != nullptr)
        SetAITarget(point.x, 0.0f, point.z, 0.0f);
    m_pWalkSpline = spline;
}

// The kind says what the speed is measured in: 0 is a multiple of walking speed, 1 a multiple of
// running speed including the computer's bonus, and 3 miles per hour turned into metres per
// second, so 10 becomes about 4.47. Any other kind passes the speed on unchanged.
bool CPlayer::FollowSpline(RpSpline *spline, float speed, int direction, int kind)
{
    if (kind == 0)
        speed *= GetWalkSpeed();
    else if (kind == 1)
        speed *= GetRunSpeed() + GetComputerSpeedBonus();
    else if (kind == 3)
        speed = speed * 1609.3f / 3600.0f;
    return CAnimChar::FollowSpline(spline, speed, direction);
}

// Returns false and stores nothing for a zero value or once PLAYER_PUSH_LIST values are held, so
// the array is never overrun.
bool CPlayer::PushListValue(int value)
{
    if (value == 0 || m_PushCount >= PLAYER_PUSH_LIST)
        return false;
    m_PushList[m_PushCount++] = value;
    return true;
}

static const char *TrueFalse(bool b) { return b ? "true" : "false"; }

void CPlayer::DumpState()
{
    const unsigned ch = TRACE_PLAYER;
    char control[16];
    if (IsComputerControlled())
        snprintf(control, sizeof(control), "COM%d", m_LabelNumber);
    else
        snprintf(control, sizeof(control), "%d", m_ControllerNumber);
    Trace(0, ch, "Name: %s, Caption: %s (%s)\n", m_Name, m_Caption, control);
    Trace(0, ch, "Mode: %s, ", GetModeName(m_Mode));
    Trace(0, ch, "State: %s\n", GetStateName(m_State));
    Trace(0, ch, "m_Rotation: %.2f, m_TargetRotation: %.2f, m_ForwardAngle: %.2f, m_CurrentSpeed: %.2f\n",
          (double)m_Rotation, (double)m_TargetRotation, (double)m_ForwardAngle, (double)m_CurrentSpeed);
    Trace(0, ch, "ShotSpeed: %.2f, ShotAngle: %.2f, ShotTime: %.2f, ShotSeq: %s\n", (double)ShotSpeed,
          (double)ShotAngle, (double)ShotTime, GetSeqName(m_ShotSeq));
    const CAnimChannelRing *ring = GetRing();
    // Walks the ring from its highest position down to 0; SlotAt turns each position into the slot
    // where that channel is stored.
    for (int k = ring->m_nChannels - 1; k >= 0; k--) {
        int slot = ring->SlotAt(k);
        const CAnimChannel &c = ring->m_Channels[slot];
        // The channel's own sequence number is mapped back through the inverse list to a player
        // sequence. Without a list, or with a number outside it, -1 is passed to GetSeqName
        // instead of reading past the list.
        int seq = s_pInvAnimList != nullptr && c.m_Seq >= 0 && c.m_Seq < s_nInvAnim ? s_pInvAnimList[c.m_Seq] : -1;
        Trace(0, ch, "Channel %d: Sequence: %s, Sequence speed: %.2f\n", slot, GetSeqName(seq), (double)c.m_Speed);
        Trace(0, ch, "\tBlendTime = %.2f, BlendRatio = %.2f\n", (double)c.m_BlendTime, (double)c.m_BlendRatio);
        Trace(0, ch, "\tRotation = %.2f\n", (double)c.m_RootYaw);
    }
    Trace(0, ch, "bStartingShot = %s, bDoneCalculation = %s, bMoving = %s,\nbShotLate = %s, bBackSwinging = %s, "
                 "bReadyToServe = %s\n",
          TrueFalse(TestFlag(bStartingShot)), TrueFalse(TestFlag(bDoneCalculation)), TrueFalse(TestFlag(bMoving)),
          TrueFalse(TestFlag(bShotLate)), TrueFalse(TestFlag(bBackSwinging)), TrueFalse(TestFlag(bReadyToServe)));
    Trace(0, ch, "bSearchingForShot = %s, bShotSelected = %s, bHitTheBallPressed = %s\n",
          TrueFalse(TestFlag(bSearchingForShot)), TrueFalse(TestFlag(bShotSelected)),
          TrueFalse(TestFlag(bHitTheBallPressed)));
    Trace(0, ch, "bNotAttemptingBall = %s, bHardLeft = %s, bHardRight = %s, ", TrueFalse(TestFlag(bNotAttemptingBall)),
          TrueFalse(TestFlag(bHardLeft)), TrueFalse(TestFlag(bHardRight)));
    Trace(0, ch, "m_AI_Time = %.2f\nm_AI_Destination = (%.2f,%.2f,%.2f), m_Position = (%.2f,%.2f,%.2f)\n",
          (double)m_AI_Time, (double)m_AI_Destination.x, (double)m_AI_Destination.y, (double)m_AI_Destination.z,
          (double)m_Position.x, (double)m_Position.y, (double)m_Position.z);
    Trace(0, ch, "m_slideTime = %.2f, m_slide = (%.2f,%.2f,%.2f)\n", (double)m_slideTime, (double)m_slide.x,
          (double)m_slide.y, (double)m_slide.z);
    Trace(0, ch, "m_ServeBounceType = %d\n", m_ServeBounceType);
}

void CPlayer::ClearHitPower()
{
    m_ServePower = 0.0f;
    m_ServePowerRate = 0.0f;
    m_ServePowerDelay = 0.0f;
}

bool CPlayer::IsBallInPlay() const
{
    CBall *ball = Match().GetBall();
    return ball != nullptr && ball->IsInPlay();
}

bool CPlayer::IsBallComingToUs() const
{
    CBall *ball = Match().GetBall();
    if (ball == nullptr || !ball->IsInPlay())
        return false;
    float vz = ball->GetVelocity()->z;
    // The top end is on the negative z side, so a ball with falling z approaches it. A ball with
    // no speed along z approaches neither end, and a player with no end assigned is treated like
    // one at the bottom.
    return m_CourtEnd == ceTOP ? vz < 0.0f : vz > 0.0f;
}

bool CPlayer::IsDoubles() const { return !Match().IsSingles(); }

// Human players get 0. The bonus is added to the running speed, not multiplied with it, and grows
// in step with the host's difficulty factor.
float CPlayer::GetComputerSpeedBonus() const
{
    return IsComputerControlled() ? 0.3f * GetPlayerHost().GetDifficultyFactor() : 0.0f;
}

// NUM_SEQUENCES stands for no shot: passing it clears bShotSelected, while any other sequence sets
// the flag. The times, speed and angle are stored in both cases.
void CPlayer::SetShot(int seq, float aiTime, float shotTime, float shotSpeed, float shotAngle)
{
    m_ShotSeq = seq;
    m_AI_Time = aiTime;
    ShotTime = shotTime;
    ShotSpeed = shotSpeed;
    ShotAngle = shotAngle;
    SetFlag(bShotSelected, seq != NUM_SEQUENCES);
}
