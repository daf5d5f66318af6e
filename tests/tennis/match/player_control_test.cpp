// Human control: the control map's layouts, levels and press edges read from
// a scripted pad, and a human player's frame of input: shot kinds by button
// and depth, the run by the stick, the net and movement limits, the aim, the
// server's side-steps, and the contact test over a synthetic flight.
#include "ShotPlayerFixture.h"

#include "Court.h"
#include "FlightPath.h"
#include "Pad.h"
#include "ShotCandidate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ControlMapTest, LayoutsBindTheirButtonsAndEveryLayoutTheDirections)
{
    struct Case {
        int layout;
        int32_t shots[4][3]; // slots 4-7
    } cases[] = {
        {0, {{ciACTION1, ciEXTRA3, 0}, {ciACTION2, 0, 0}, {ciACTION4, 0, 0}, {ciACTION3, 0, 0}}},
        {1, {{ciACTION3, ciEXTRA3, ciEXTRA1}, {ciACTION4, 0, 0}, {ciACTION2, 0, 0}, {ciACTION1, 0, 0}}},
        {2, {{ciACTION2, 0, 0}, {ciACTION1, 0, 0}, {ciACTION4, ciEXTRA3, 0}, {ciACTION3, ciEXTRA4, 0}}},
        {3, {{ciEXTRA3, ciACTION4, ciACTION3}, {ciEXTRA1, 0, 0}, {ciEXTRA4, 0, 0}, {ciEXTRA2, 0, 0}}},
        {7, {{ciACTION1, ciEXTRA3, 0}, {ciACTION2, 0, 0}, {ciACTION4, 0, 0}, {ciACTION3, 0, 0}}},
        {-1, {{ciACTION1, ciEXTRA3, 0}, {ciACTION2, 0, 0}, {ciACTION4, 0, 0}, {ciACTION3, 0, 0}}},
    };
    CControlMap map;
    map.SetLayout(3); // a former layout's third codes must not survive
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        map.SetLayout(c.layout);
        for (int dir = 0; dir < 4; dir++) {
            for (int slot : {dir, 8 + dir}) {
                EXPECT_EQ(map.GetSlot(slot).m_Codes[0], ciUP + dir);
                EXPECT_EQ(map.GetSlot(slot).m_Codes[1], 0);
                EXPECT_EQ(map.GetSlot(slot).m_Codes[2], 0);
            }
        }
        for (int shot = 0; shot < 4; shot++)
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(map.GetSlot(caNORMAL + shot).m_Codes[k], c.shots[shot][k]) << shot << " " << k;
        for (int slot : {12, 13})
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(map.GetSlot(slot).m_Codes[k], 0);
    }
    EXPECT_EQ(map.GetActionState(14, false), 0);
    EXPECT_EQ(map.GetActionState(-1, true), 0);
}

TEST(ControlMapTest, LevelsAddUpToAtMost255AndAPressReadsOnceOnItsEdge)
{
    ScriptedPad pad;
    CControlMap map;
    // Slot 4 of layout 0 is action 1 plus extra 3.
    struct Frame {
        int action1, extra3;
        int held, pressed;
    } frames[] = {
        {0, 0, 0, 0},     {200, 100, 255, 255}, {200, 0, 200, 0},
        {30, 0, 30, 0},   {0, 0, 0, 0},         {0, 40, 40, 40},
    };
    for (const Frame &f : frames) {
        pad.Set({{CPad::PRESSURE_ACTION1, f.action1}, {CPad::PRESSURE_EXTRA3, f.extra3}});
        map.Update(&pad.pad);
        EXPECT_EQ(map.GetAction4State(false), f.held) << f.action1 << "+" << f.extra3;
        EXPECT_EQ(map.GetAction4State(true), f.pressed) << f.action1 << "+" << f.extra3;
    }
    // A held button reads as a new press once the shot buttons are cleared.
    map.ClearShotButtons();
    EXPECT_EQ(map.GetAction4State(false), 0);
    map.Update(&pad.pad);
    EXPECT_EQ(map.GetAction4State(true), 40);
    // No pad reads nothing, and the release is not a press.
    map.Update(nullptr);
    EXPECT_EQ(map.GetAction4State(false), 0);
    EXPECT_EQ(map.GetAction4State(true), 0);
}

class PlayerControlTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_Player = std::make_unique<ControlPlayer>(&m_File, 0, &m_Ball, &m_Info);
        m_Player->SetComputerControlled(false);
    }
    ControlPlayer &P() { return static_cast<ControlPlayer &>(*m_Player); }
    // A stick (x right, y toward the bottom baseline), -1..1, and shot slots.
    void Frame(float x, float y, std::initializer_list<int> shotSlots = {})
    {
        std::vector<std::pair<int, int>> levels;
        auto level = [](float v) { return (int)std::lround(std::fabs(v) * 255.0f); };
        if (x > 0.0f)
            levels.push_back({CPad::PRESSURE_RIGHT, level(x)});
        if (x < 0.0f)
            levels.push_back({CPad::PRESSURE_LEFT, level(x)});
        if (y > 0.0f)
            levels.push_back({CPad::PRESSURE_DOWN, level(y)});
        if (y < 0.0f)
            levels.push_back({CPad::PRESSURE_UP, level(y)});
        // Layout 0: normal action 1, lob action 2, topspin action 4, slice action 3.
        static const int kButton[4] = {CPad::PRESSURE_ACTION1, CPad::PRESSURE_ACTION2, CPad::PRESSURE_ACTION4,
                                       CPad::PRESSURE_ACTION3};
        for (int slot : shotSlots)
            levels.push_back({kButton[slot - caNORMAL], 255});
        for (int p = 0; p < CPad::PRESSURE_COUNT; p++)
            m_Pad.pad.SetPressure(p, 0);
        for (auto [p, v] : levels)
            m_Pad.pad.SetPressure(p, v);
        P().ProcessInput(1.0f / 60.0f, &m_Pad.pad);
    }
    // A rally at the bottom end with a ball in play from the far end.
    void Rally(float x, float z, int state = psRUNNING)
    {
        m_Player->SetCourtEndNow(ceBOTTOM);
        m_Player->SetPosition(x, 0.0f, z);
        P().m_ReadyPosition = RwV3d{x, 0.0f, z};
        P().m_Mode = pmINRALLY;
        P().m_State = state;
        m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
    }
    ScriptedPad m_Pad;
};

TEST_F(PlayerControlTest, ShotButtonsGiveTheirKindsBySlotOrderAndDepth)
{
    struct Case {
        int mode;
        float z;
        std::vector<int> slots;
        int kind;
        float spin, axis; // rally presses only
    } cases[] = {
        {pmINRALLY, 1.5f, {caSLICE}, 5, 4.0f, 0.0f},
        {pmINRALLY, 1.6f, {caSLICE}, 4, 4.0f, 0.0f},
        {pmINRALLY, 8.0f, {caLOB, caTOPSPIN}, 3, 3.0f, 180.0f},
        {pmINRALLY, 8.0f, {caLOB, caNORMAL}, 1, 5.0f, 180.0f},
        {pmINRALLY, 8.0f, {caLOB}, 2, 35.0f, 180.0f},
        {pmINRALLY, 8.0f, {caSLICE, caLOB}, 4, 4.0f, 0.0f},
        {pmSERVING, 1.0f, {caSLICE}, 4, 0.0f, 0.0f},
        {pmSERVING, 13.0f, {caLOB, caTOPSPIN}, 3, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " z " << c.z << " kind " << c.kind);
        Rally(0.0f, c.z, c.mode == pmSERVING ? psSERVING : psWAITING);
        P().m_Mode = c.mode;
        P().m_Flags &= ~(uint32_t)bHitTheBallPressed;
        P().m_ShotKind = 0;
        P().m_ServePower = 12.0f;
        Frame(0.0f, 0.0f); // nothing held before the press
        switch (c.slots.size()) {
        case 1: Frame(0.0f, 0.0f, {c.slots[0]}); break;
        default: Frame(0.0f, 0.0f, {c.slots[0], c.slots[1]}); break;
        }
        EXPECT_EQ(P().m_ShotKind, c.kind);
        if (c.mode == pmINRALLY) {
            EXPECT_TRUE(P().TestFlag(bHitTheBallPressed));
            EXPECT_EQ(P().GetShotSpin(), c.spin);
            EXPECT_EQ(P().GetShotSpinAxis(), c.axis);
            // The aim starts on the centre line 6-7.5 m into the far half.
            EXPECT_EQ(P().m_ShotTarget.x, 0.0f);
            EXPECT_LE(P().m_ShotTarget.z, -6.0f);
            EXPECT_GE(P().m_ShotTarget.z, -7.5f);
        } else {
            EXPECT_EQ(P().m_ServeSpeed, 92.0f);
        }
    }
}

// A press long before the ball arrives, with no shot in reach yet, is no
// miss: the player may still run by the stick, and the press is taken up,
// with its kind, once the search has a shot for the player.
TEST_F(PlayerControlTest, AnEarlyPressWithNoShotInReachWaitsForOne)
{
    Rally(6.5f, 11.0f, psWAITING);
    // The ball, far up the court, reaches the player's depth in about 1.5 s,
    // wide of any shot.
    gc_FlightPath.m_Count = 120;
    for (int i = 0; i < 120; i++)
        gc_FlightPath.m_Samples[i].position = RwV3d{0.0f, 1.0f, -10.0f + 0.25f * (float)i};
    P().m_CompletedSearches = 1;
    P().m_Flags &= ~(uint32_t)(bShotAvailable | bShotSelected | bHitTheBallPressed);
    Frame(0.0f, 0.0f);
    Frame(0.0f, 0.0f, {caTOPSPIN});
    EXPECT_NE(P().GetState(), psMISSED);
    EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
    EXPECT_EQ(P().GetPendingShotKind(), 3);
    Frame(-1.0f, 0.0f);
    EXPECT_EQ(P().GetState(), psRUNNING) << "the stick runs the player meanwhile";
    EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
    P().m_Flags |= bShotAvailable;
    Frame(0.0f, 0.0f);
    EXPECT_TRUE(P().TestFlag(bHitTheBallPressed));
    EXPECT_EQ(P().m_ShotKind, 3);
    EXPECT_EQ(P().GetPendingShotKind(), 0);
}

// A receiver's shot key before the serve is struck counts for nothing,
// whether it waits for a person's serve or is already in the rally while the
// computer's server bounces the ball: the press is not kept, and the key held
// on past the strike is no new press. A press once the serve is on its way is.
TEST_F(PlayerControlTest, APressBeforeTheServeIsStruckCountsForNothing)
{
    for (int mode : {pmRECEIVING, pmINRALLY}) {
        SCOPED_TRACE(mode == pmRECEIVING ? "receiving" : "in the rally");
        m_Player->SetCourtEndNow(ceBOTTOM);
        m_Player->SetPosition(2.0f, 0.0f, 13.0f);
        P().m_ReadyPosition = RwV3d{2.0f, 0.0f, 13.0f};
        P().m_Mode = mode;
        P().m_State = psWAITING;
        P().m_Flags &= ~(uint32_t)(bHitTheBallPressed | bShotAvailable | bShotSelected);
        P().m_CompletedSearches = 0;
        m_Ball.ClearLaunched();
        Frame(0.0f, 0.0f);
        Frame(0.0f, 0.0f, {caNORMAL});
        EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
        EXPECT_EQ(P().GetPendingShotKind(), 0);
        // The serve is struck from the far end; the receiver is in the rally.
        P().m_Mode = pmINRALLY;
        m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
        Frame(0.0f, 0.0f, {caNORMAL});
        EXPECT_FALSE(P().TestFlag(bHitTheBallPressed)) << "a key held since before the strike";
        Frame(0.0f, 0.0f);
        Frame(0.0f, 0.0f, {caNORMAL});
        EXPECT_TRUE(P().TestFlag(bHitTheBallPressed));
    }
}

TEST_F(PlayerControlTest, TheStickRunsFiveMetresAlongItsDirection)
{
    struct Case {
        float z, x, y;
        bool runs;
        float dx, dz;
    } cases[] = {
        {10.0f, 0.6f, 0.8f, true, 3.0f, 4.0f},
        {10.0f, 1.0f, 1.0f, true, 3.5355f, 3.5355f},
        {10.0f, -1.0f, 0.0f, true, -5.0f, 0.0f},
        {1.0f, 0.0f, -1.0f, false, 0.0f, 0.0f}, // at the net, toward it
        {1.0f, 0.0f, 1.0f, true, 0.0f, 5.0f},   // at the net, away from it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.z << " stick " << c.x << "," << c.y);
        Rally(1.0f, c.z);
        P().m_AI_Destination = RwV3d{99.0f, 0.0f, 99.0f};
        Frame(c.x, c.y);
        if (c.runs) {
            EXPECT_NEAR(P().m_AI_Destination.x, 1.0f + c.dx, 2e-3f);
            EXPECT_NEAR(P().m_AI_Destination.z, c.z + c.dz, 2e-3f);
            EXPECT_EQ(P().GetState(), psRUNNING);
        } else {
            EXPECT_EQ(P().m_AI_Destination.x, 99.0f);
            EXPECT_EQ(P().GetState(), psWAITING);
        }
    }
}

TEST_F(PlayerControlTest, TheAimMovesTowardTheSideLinesAndHoldsHalfAMetreShort)
{
    struct Case {
        bool singles;
        int end;
        float x, y;
        float wantX, wantZ;
    } cases[] = {
        {true, ceBOTTOM, 1.0f, 0.0f, 3.8f, 0.5f},   {true, ceBOTTOM, 0.5f, 0.0f, 1.9f, 0.5f},
        {false, ceBOTTOM, 1.0f, 0.0f, 5.1f, 0.5f},  {false, ceBOTTOM, 0.5f, 0.0f, 2.55f, 0.5f},
        {true, ceTOP, 0.0f, 0.0f, 0.0f, -0.5f},     {true, ceBOTTOM, -1.0f, 0.0f, -3.8f, 0.5f},
        // Full toward the net: the near limit 3 m from it; away: the far limit.
        // Up sends the bottom player's aim to the far baseline, down to 3 m past the net.
        {true, ceBOTTOM, 0.0f, -1.0f, 0.0f, -11.4f + 7.0f},
        {true, ceBOTTOM, 0.0f, 1.0f, 0.0f, -3.0f + 7.0f},
        {true, ceTOP, 0.0f, 1.0f, 0.0f, 11.4f - 7.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.singles ? "singles" : "doubles") << " end " << c.end << " stick "
                                        << c.x << "," << c.y);
        m_Match.SetSingles(c.singles);
        Rally(0.0f, c.end == ceBOTTOM ? 10.0f : -10.0f, psHITTING);
        m_Player->SetCourtEndNow(c.end);
        P().m_Flags |= bHitTheBallPressed;
        P().m_ShotTarget = RwV3d{0.0f, 0.0f, c.end == ceBOTTOM ? -7.0f : 7.0f};
        Frame(c.x, c.y);
        // Half a stick is level 128 of 255.
        EXPECT_NEAR(P().m_AimOffset.x, c.wantX, 0.02f);
        EXPECT_NEAR(P().m_AimOffset.z, c.wantZ, 0.02f);
    }
}

// Direct aiming, as the held match at contact runs it (a quarter second a
// frame: the mark moves 2 m at full stick).
class ShotAimingTest : public PlayerControlTest {
protected:
    struct AimHost : FakePlayerHost {
        void SetAimingShot(bool on) override { calls.push_back(on); }
        std::vector<bool> calls;
    };
    void SetUp() override
    {
        PlayerControlTest::SetUp();
        SetPlayerHost(&m_Aim);
        Ready();
    }
    // A ball from the far end at the racket of a player aiming at (0, -7).
    void Ready()
    {
        Rally(0.0f, 10.0f, psHITTING);
        m_Ball.m_Position = RwV3d{0.3f, 1.0f, 9.5f};
        P().m_Flags |= bAimingShot;
        gc_Court.SetBallMark(0.0f, -7.0f, true);
        m_Aim.calls.clear();
    }
    void Aim(float x, float y, std::initializer_list<int> shotSlots = {})
    {
        std::vector<std::pair<int, int>> levels;
        if (x != 0.0f)
            levels.push_back({x > 0.0f ? CPad::PRESSURE_RIGHT : CPad::PRESSURE_LEFT, (int)std::lround(std::fabs(x) * 255)});
        if (y != 0.0f)
            levels.push_back({y > 0.0f ? CPad::PRESSURE_DOWN : CPad::PRESSURE_UP, (int)std::lround(std::fabs(y) * 255)});
        static const int kButton[4] = {CPad::PRESSURE_ACTION1, CPad::PRESSURE_ACTION2, CPad::PRESSURE_ACTION4,
                                       CPad::PRESSURE_ACTION3};
        for (int slot : shotSlots)
            levels.push_back({kButton[slot - caNORMAL], 255});
        m_Pad.Set({});
        for (auto [p, v] : levels)
            m_Pad.pad.SetPressure(p, v);
        P().ProcessShotAiming(0.25f, &m_Pad.pad);
    }
    AimHost m_Aim;
};

TEST_F(ShotAimingTest, TheStickMovesTheMarkAtEightMetresASecondAtMost)
{
    struct Case {
        float x, y;
        bool mirror;
        float dx, dz;
    } cases[] = {
        {1.0f, 0.0f, false, 2.0f, 0.0f},         {0.0f, -1.0f, false, 0.0f, -2.0f},
        {-1.0f, 1.0f, false, -1.4142f, 1.4142f}, {0.5f, 0.0f, false, 1.0039f, 0.0f},
        {1.0f, -1.0f, true, -1.4142f, 1.4142f},  {0.0f, 0.0f, false, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.mirror ? " mirrored" : ""));
        gc_Court.SetBallMark(0.0f, -7.0f, true);
        P().SetMirrorStick(c.mirror);
        Aim(c.x, c.y);
        const RwV3d *mark = gc_Court.GetBallMarkPosition();
        EXPECT_NEAR(mark->x, c.dx, 1e-3f);
        EXPECT_NEAR(mark->z, -7.0f + c.dz, 1e-3f);
        // No shot button: the ball flies on and the player keeps aiming.
        EXPECT_EQ(m_Ball.GetHitter(), 1);
        EXPECT_TRUE(P().IsAimingShot());
    }
    EXPECT_TRUE(m_Aim.calls.empty());
}

TEST_F(ShotAimingTest, AShotButtonSendsTheBallAtTheMarkAsAReturnOrAServe)
{
    struct Case {
        int mode, slot, type;
    } cases[] = {
        {pmINRALLY, caTOPSPIN, bst_NORMAL},
        {pmINRALLY, caNORMAL, bst_NORMAL},
        {pmSERVING, caSLICE, bst_SERVE},
        {pmSERVING, caLOB, bst_SERVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " slot " << c.slot);
        Ready();
        P().m_Mode = c.mode;
        P().m_ServeSpeed = 100.0f;
        P().m_ServeSide = 0;
        Aim(1.0f, 0.0f, {c.slot});
        EXPECT_EQ(m_Ball.GetHitter(), 0);
        EXPECT_EQ(m_Ball.GetShotType(), c.type);
        // Toward the mark (2, -7) from the contact (0.3, 9.5).
        const RwV3d &at = m_Ball.GetDirection();
        EXPECT_NEAR(std::atan2(at.x, at.z), std::atan2(2.0f - 0.3f, -7.0f - 9.5f), 1e-3f);
        EXPECT_EQ(m_Ball.GetTargetX(), 2.0f);
        EXPECT_EQ(m_Ball.GetTargetZ(), -7.0f);
        EXPECT_FALSE(P().IsAimingShot());
        EXPECT_EQ(P().GetState(), psSWINGINGRACKET);
        EXPECT_EQ(P().GetMode(), pmINRALLY);
        ASSERT_EQ(m_Aim.calls.size(), 1u);
        EXPECT_FALSE(m_Aim.calls[0]);
        EXPECT_TRUE(Contains("Calling SetState:psSWINGINGRACKET 7"));
    }
}

TEST_F(PlayerControlTest, AServerPushingUpOrDownGoesBackToBouncingAndSideStepsOtherwise)
{
    struct Case {
        float x, y;
        int state;
    } cases[] = {
        {0.0f, -1.0f, psBOUNCINGBALL},
        {0.3f, 0.5f, psBOUNCINGBALL},
        {1.0f, 0.0f, psSTEPPINGRIGHT},
        {-1.0f, 0.2f, psSTEPPINGLEFT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << "," << c.y);
        m_Player->SetCourtEndNow(ceBOTTOM);
        P().m_ServeSide = 0;
        m_Player->SetPosition(2.0f, 0.0f, 13.0f);
        P().m_Mode = pmPREPARINGTOSERVE;
        P().m_State = psWALKING;
        Frame(c.x, c.y);
        EXPECT_EQ(P().GetState(), c.state);
        EXPECT_EQ(P().GetMode(), pmPREPARINGTOSERVE);
    }
}

TEST_F(PlayerControlTest, AComputerPlayerIgnoresThePadEntirely)
{
    Rally(0.0f, 10.0f, psWAITING);
    m_Player->SetComputerControlled(true);
    Frame(1.0f, 0.0f, {caNORMAL});
    EXPECT_EQ(P().m_ControlMap.GetAction4State(false), 0);
    EXPECT_EQ(P().m_ControlMap.GetRightState(false), 0);
    EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
    EXPECT_EQ(P().GetState(), psWAITING);
}

TEST_F(PlayerControlTest, ThePadsConfigurationChoosesTheLayout)
{
    struct Host : FakePlayerHost {
        CPad *GetPad(int slot) override { return slot == 1 ? &m_Pad : nullptr; }
        int GetControlConfig(int slot) override { return slot == 1 ? m_Config : 0; }
        CPad m_Pad;
        int m_Config = 2;
    } host;
    SetPlayerHost(&host);
    P().SetPad(1);
    EXPECT_EQ(P().GetPadSlot(), 1);
    EXPECT_EQ(P().m_ControlMap.GetSlot(caNORMAL).m_Codes[0], ciACTION2);
    // No pad keeps the layout and reads nothing.
    P().SetPad(-1);
    EXPECT_EQ(P().m_ControlMap.GetSlot(caNORMAL).m_Codes[0], ciACTION2);
    host.m_Pad.SetPressure(CPad::PRESSURE_ACTION2, 90);
    P().UpdateControls();
    EXPECT_EQ(P().m_ControlMap.GetAction4State(false), 0);
    P().SetPad(1);
    P().UpdateControls();
    EXPECT_EQ(P().m_ControlMap.GetAction4State(true), 90);
    SetPlayerHost(&m_PlayerHost);
}

// The contact test over samples placed by hand; the shot's contact offset is
// (0.5, 1.0, 0.5) before the bottom end mirrors x and z.
class HumanContactTest : public PlayerControlTest {
protected:
    void SetUp() override
    {
        PlayerControlTest::SetUp();
        m_Player->SetCourtEndNow(ceBOTTOM);
        P().m_SearchStartPos = RwV3d{0.0f, 0.0f, 10.0f};
        P().m_Scale = RwV3d{1.0f, 1.0f, 1.0f};
        CSequenceData *record = Record(m_Seq);
        ASSERT_NE(record, nullptr);
        record->m_Shot.m_ContactOffset = RwV3d{0.5f, 1.0f, 0.5f};
        gc_FlightPath.m_Count = 0;
    }
    void TearDown() override
    {
        gc_FlightPath.m_Count = 0;
        PlayerControlTest::TearDown();
    }
    void Samples(std::initializer_list<RwV3d> points)
    {
        int i = 0;
        for (const RwV3d &p : points)
            gc_FlightPath.m_Samples[i++].position = p;
        gc_FlightPath.m_Count = i;
    }
    int m_Seq = seqFOREHANDVERYLOW02; // a plain forehand
};

TEST_F(HumanContactTest, NoPassingSampleLeavesTheCandidateEmpty)
{
    // Contact point (-0.5, 1.0, 9.5). Each sample fails one filter.
    Samples({
        {-0.5f, 1.0f, -9.5f}, // the far half
        {-0.5f, 1.0f, 0.3f},  // too near the net
        {-0.5f, 4.6f, 9.5f},  // too high
        {-0.5f, 1.6f, 9.5f},  // height difference over 0.5
        {-0.5f, 1.0f, 10.4f}, // 0.9 along z
        {0.8f, 1.0f, 9.5f},   // 1.3 across
    });
    ShotCandidate c;
    c.m_Seq = m_Seq;
    EXPECT_FALSE(P().FindIntersectionWithBallForSequenceWhenHumanControlled(&c, 0, 6, false));
    EXPECT_EQ(c.m_Sample, -1);
    EXPECT_EQ(c.m_Distance, 100.0f);
}

TEST_F(HumanContactTest, TheNearestSampleWinsAndTheLaterOfEqualOnes)
{
    Samples({
        {-0.5f, 1.0f, 10.3f}, // 0.8 away
        {-0.5f, 1.125f, 9.75f}, // 0.25 away
        {-0.5f, 0.875f, 9.25f}, // 0.25 away, later: wins
        {-0.5f, 1.0f, 9.5f},  // 0 away, but past the end of the range
    });
    ShotCandidate c;
    c.m_Seq = m_Seq;
    ASSERT_TRUE(P().FindIntersectionWithBallForSequenceWhenHumanControlled(&c, 0, 3, false));
    EXPECT_EQ(c.m_Sample, 2);
    EXPECT_EQ(c.m_Distance, 0.25f);
    EXPECT_EQ(c.m_DiffZ, 0.25f);
    EXPECT_EQ(c.m_HeightDiff, 0.125f);
    EXPECT_EQ(c.m_ContactPos.z, 9.5f);
    // The player stands where the racket meets this sample.
    EXPECT_EQ(c.m_StandPos.z, 10.0f - 0.25f);
    EXPECT_EQ(c.m_Direction, P().GetForwardAngle());

    // A sample farther than the best so far ends the scan.
    Samples({
        {-0.5f, 1.0f, 9.6f},  // 0.1
        {-0.5f, 1.0f, 10.0f}, // 0.5: ends the scan
        {-0.5f, 1.0f, 9.5f},  // 0: never reached
    });
    ASSERT_TRUE(P().FindIntersectionWithBallForSequenceWhenHumanControlled(&c, 0, 3, false));
    EXPECT_EQ(c.m_Sample, 0);
}

} // namespace
