// A player with what its overlay, indicators and racket trail read and write
// opened to the overlay's tests.
#pragma once

#include "PlayerFixture.h"

class OverlayPlayer : public TestPlayer {
public:
    using TestPlayer::TestPlayer;
    using CPlayer::m_bReplaying;
    using CPlayer::m_ControllerNumber;
    using CPlayer::m_Flags;
    using CPlayer::m_HasSmashPosition;
    using CPlayer::m_HitEffectFrames;
    using CPlayer::m_HitPosition;
    using CPlayer::m_IndicatorScale;
    using CPlayer::m_nAtomics;
    using CPlayer::m_pHeldClump;
    using CPlayer::m_RacketTrail;
    using CPlayer::m_RacketTrailIndex;
    using CPlayer::m_ServePower;
    using CPlayer::m_ServePowerRate;
    using CPlayer::m_ShotPressure;
    using CPlayer::m_MarkerPlaced;
    using CPlayer::m_SmashApproach;
    using CPlayer::m_SmashPosition;
};
