// The player tests' fixture: a player animation file in memory with one
// synthetic record per animation name of the sequence table (shot rows are
// shots with contact at 0.45 s), the index lists built against it, a match
// of its own with one ball, and a player on a blank roster record. Tables and
// lists are put back after each test.
#pragma once

#include "Ball.h"
#include "CharFile.h"
#include "FakeGameStateHost.h"
#include "GameState.h"
#include "Player.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "TraceCapture.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

// Opens the player's protected state to the tests.
class TestPlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    using CPlayer::m_AI_Destination;
    using CPlayer::m_pActiveBall;
    using CPlayer::m_AI_Time;
    using CPlayer::m_BackswingTime;
    using CPlayer::m_CurrentSeq;
    using CPlayer::m_ForwardAngle;
    using CPlayer::m_Mode;
    using CPlayer::m_Position;
    using CPlayer::m_ShotSeq;
    using CPlayer::m_State;
    using CPlayer::m_SwingTimeout;
    using CPlayer::m_TargetRotation;
    using CPlayer::m_TargetSpeed;
    using CPlayer::ShotSpeed;
    using CPlayer::ShotTime;
    // Movement and point events.
    using CPlayer::m_CourtEnd;
    using CPlayer::m_Rotation;
    using CPlayer::m_slide;
    using CPlayer::m_slideTime;
    using CPlayer::m_WillStumble;
    // The end of a run.
    using CPlayer::m_Direction;
    using CPlayer::m_TimeRun;
};

// A ball placed without a frame.
class TestBall : public CBall {
public:
    using CBall::CBall;
    using CBall::m_Position;
};

class FakePlayerHost : public IPlayerHost {
public:
    float GetDifficultyFactor() override { return m_Factor; }
    void ShortenName(const char *name, int font, int width, char *out, size_t size) override
    {
        m_Font = font;
        m_Width = width;
        snprintf(out, size, "%.4s.", name);
    }
    // A plain match: no pads, split screen, replay or markers; events dropped.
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
    float m_Factor = 0.5f;
    int m_Font = 0, m_Width = 0;
};

class PlayerFixture : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
        std::set<std::string> names;
        for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
            if (names.insert(row.m_Anim).second)
                AddRecord(row.m_Anim, row.m_ShotFlags != 0);
        CPlayer::BuildAnimLists(&m_File);
        m_Match.SetHost(&m_Host);
        m_Match.SetSingles(true);
        m_Match.SetDifficultyLevel(3, false);
        m_Match.AddBall(&m_Ball);
        CPlayer::SetGameState(&m_Match);
        m_Info.m_Attributes[ATTR_SPEED] = 1.0f;
        SetPlayerHost(&m_PlayerHost);
        m_Player = std::make_unique<TestPlayer>(&m_File, 0, &m_Ball, &m_Info);
        gc_TraceSettings.m_Verbosity = 10;
    }
    void TearDown() override
    {
        m_Player.reset();
        CPlayer::FreeAnimLists();
        ResetPlayerTables();
        CPlayer::SetGameState(nullptr);
        SetPlayerHost(nullptr);
        TraceCapture::TearDown();
    }
    void AddRecord(const char *name, bool shot)
    {
        CSequenceData s;
        snprintf(s.m_Name, sizeof(s.m_Name), "%s", name);
        s.m_Duration = s.m_EndTime = 1.0f;
        for (int i = 0; i < CHARFILE_EVENT_MARKS; i++)
            s.m_EventTimes[i] = 0.1f * (float)(i + 1);
        if (shot) {
            s.m_type = AT_SHOT;
            s.m_Shot.m_ContactTime = 0.45f;
        }
        m_File.AddCloneSequence(&s, nullptr);
    }
    CSequenceData *Record(int seq) { return m_Player->GetSequenceData(seq); }
    const CAnimChannel *Channel() { return m_Player->GetCurrentAnimChannel(); }

    CCharFile m_File;
    FakeGameStateHost m_Host;
    CGameState m_Match;
    TestBall m_Ball{false, false};
    CPlayerInfo m_Info;
    FakePlayerHost m_PlayerHost;
    std::unique_ptr<TestPlayer> m_Player;
};
