// Players opened for the human-control and shot-search tests, and a pad
// driven by scripted pressures.
#pragma once

#include "PlayerFixture.h"

#include "FlightPath.h"
#include "Pad.h"
#include "ShotCandidate.h"
#include "ShotStrategy.h"

#include <initializer_list>
#include <memory>
#include <utility>

// Opens what human control reads and writes.
class ControlPlayer : public TestPlayer {
public:
    using TestPlayer::TestPlayer;
    using CPlayer::m_AimOffset;
    using CPlayer::m_CompletedSearches;
    using CPlayer::m_ControlMap;
    using CPlayer::m_Flags;
    using CPlayer::m_HitPressTime;
    using CPlayer::m_ReadyPosition;
    using CPlayer::m_Scale;
    using CPlayer::m_SearchStartPos;
    using CPlayer::m_ServePower;
    using CPlayer::m_ServeSide;
    using CPlayer::m_ServeSpeed;
    using CPlayer::m_ShotKind;
    using CPlayer::m_ShotTarget;
    // Shot search.
    using CPlayer::ChooseHumanAimPoint;
    using CPlayer::FinishShotSearch;
    using CPlayer::InsertShotCandidate;
    using CPlayer::m_BestRating;
    using CPlayer::m_Direction;
    using CPlayer::m_PlayerNumber;
    using CPlayer::m_ReactionDelay;
    using CPlayer::m_SearchExamined;
    using CPlayer::m_TieCount;
    using CPlayer::RateShotCandidate;
    using CPlayer::s_pAnimList;
    using CPlayer::SelectHumanShot;
    using CPlayer::ShotCategory;
    // Emergency shots.
    using CPlayer::m_HasSmashPosition;
    using CPlayer::m_SmashPosition;
    // The hit.
    using CPlayer::m_HitEffectFrames;
    using CPlayer::m_SeqShotFlags;
    using CPlayer::m_ShotPressure;
    using CPlayer::m_ShotSpin;
    using CPlayer::m_ShotSpinAxis;
};

// A fixture whose player, of the test's own opened class, is in a rally at the
// bottom end: every attribute at 1, standing at (0, 0, 10) in its waiting
// sequence. The shot strategy is cleared after the test.
template <class Opened>
class RallyPlayerFixture : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_Player = std::make_unique<Opened>(&m_File, 0, &m_Ball, &m_Info);
        for (float &a : m_Info.m_Attributes)
            a = 1.0f;
        P().SetCourtEndNow(ceBOTTOM);
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().m_Mode = pmINRALLY;
        P().SetSeq(seqWAIT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        SetShotStrategy(nullptr);
        PlayerFixture::TearDown();
    }
    Opened &P() { return static_cast<Opened &>(*m_Player); }
};

// A pad driven by scripted pressures, one frame at a time.
struct ScriptedPad {
    CPad pad;
    // levels: up, down, left, right, action 1-4, extra 1-4.
    void Set(std::initializer_list<std::pair<int, int>> levels)
    {
        for (int p = 0; p < CPad::PRESSURE_COUNT; p++)
            pad.SetPressure(p, 0);
        for (auto [p, level] : levels)
            pad.SetPressure(p, level);
    }
};

