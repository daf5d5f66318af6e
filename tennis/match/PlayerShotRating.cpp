// The rating of a shot candidate: whole-number steps in a fixed order (smash,
// the depth band of the contact, the racket's reach, forehand or backhand by
// the column of the contact and the roster's strokes, special flags, height,
// the asked-for kind of shot, and for a human the racket's distance).
#include "Player.h"

#include "CharFile.h"
#include "PlayerInfo.h"
#include "ShotCandidate.h"

#include <cmath>

namespace {

// Costs a shot 25 points here and puts a human's shot in category 1 in ShotCategory, which reads
// its own constant of this name; keep the two equal.
constexpr uint32_t kShotRatedDown = 0x2000;

// Points for one depth band. The first match of volley, body and slice counts, and other applies
// when none does; where bodyRule is false a body shot is rated as a slice or other shot.
struct BandRule {
    const char *trace;
    int volley, body, slice, other;
    bool bodyRule;
};

// Indexed by whole units of |z| divided by 4: under 4, under 8, under 12, and everything deeper.
constexpr BandRule kBands[4] = {
    {"SSS: By the net. Current Rating is %d\n", 2000, 100, -1000, -300, true},
    {"SSS: By the service line. Current Rating is %d\n", 500, 50, -100, -150, true},
    {"SSS: By the base line. Current Rating is %d\n", -100, 0, 100, 50, false},
    {"SSS: By the back of the court. Current Rating is %d\n", -100, 0, 200, 100, false},
};

// Compares the shot with the kind asked for in m_ShotKind. The tests run in order and the first
// hit decides, so for kind 2 a lob that is also a volley earns 200, not -50. A kind outside 1 to
// 4, such as the 0 set by Serve, changes nothing.
int KindRating(int kind, uint32_t f)
{
    switch (kind) {
    case 1:
        if (f & (SHOT_LOB | SHOT_VOLLEY | SHOT_DROP))
            return -100;
        return (f & (SHOT_TOPSPIN | SHOT_SLICE)) ? -25 : 0;
    case 2:
        if (f & SHOT_LOB)
            return 200;
        return (f & SHOT_VOLLEY) ? -50 : -100;
    case 3:
        if (f & SHOT_TOPSPIN)
            return 200;
        if (f & (SHOT_DROP | SHOT_BACKHAND))
            return -100;
        return (f & SHOT_SLICE) ? -66 : -50;
    case 4:
        if (f & SHOT_SLICE)
            return 200;
        if (f & (SHOT_DROP | SHOT_BACKHAND))
            return -100;
        return (f & SHOT_TOPSPIN) ? -66 : -50;
    default: return 0;
    }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// Adds up independent steps, so their order shows only in the traces. A candidate without a record
// is rated as one with no flags.
int CPlayer::RateShotCandidate(const ShotCandidate &candidate, float racketDistance, bool verbose)
{
    uint32_t f = candidate.m_pRecord != nullptr ? (uint32_t)candidate.m_pRecord->m_Flags : 0;
    int rating = 0;
    if (f & SHOT_SMASH) {
        rating += 8000;
        if (verbose)
            ShotTrace("SSS: Like smash. Current Rating is %d\n", rating);
    }
    const RwV3d &c = candidate.m_ContactPos;
    // The cast drops the fraction before the division: z = -7.9 becomes 7 and falls in band 1, z =
    // 12.45 becomes 12 and falls in band 3.
    int band = Clamp(std::abs((int)c.z) / 4, 0, 3);
    int column = Clamp((int)c.x / 5 - 1, -1, 1);
    if (m_CourtEnd == ceTOP)
        column = -column;
    const BandRule &rule = kBands[band];
    if (f & SHOT_VOLLEY)
        rating += rule.volley;
    else if (rule.bodyRule && (f & SHOT_BODY))
        rating += rule.body;
    else if (f & SHOT_SLICE)
        rating += rule.slice;
    else
        rating += rule.other;
    if (verbose)
        ShotTrace(rule.trace, rating);

    float dx = c.x - m_Position.x, dz = c.z - m_Position.z;
    float d = std::sqrt(dx * dx + dz * dz);
    if (d < 10.0f) {
        // Sideways distance costs twice as much as depth: dx = 0.5 and dz = 1 give 500 + 500,
        // leaving 1000 of the 2000 points. The trace prints these weighted values, not the
        // distances.
        float ax = std::fabs(dx) * 1000.0f, az = std::fabs(dz) * 500.0f;
        int s = (int)(ax + az);
        if (s > 2000)
            s = 2000;
        rating += 2000 - s;
        if (verbose)
            ShotTrace("SSS: DistFromRacket dx=%f, dz=%f. Current Rating is %d\n", (double)ax, (double)az, rating);
    }

    float fore = m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Attributes[ATTR_FOREHAND] : 0.0f;
    float back = m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Attributes[ATTR_BACKHAND] : 0.0f;
    if (f & SHOT_FOREHAND) {
        rating += column < 0 ? -12 : column == 0 ? -10 : 150;
        // Taken off when the contact is nearer the player than the run to the stand position,
        // doubled if this is his weaker stroke. Human candidates and running shots arrive with
        // m_Distance 0 and never pay it.
        if (d < candidate.m_Distance)
            rating -= fore < back ? 800 : 400;
        if (verbose)
            ShotTrace("SSS: Shot type is a Forehand. Current Rating is %d\n", rating);
    } else if (f & SHOT_BACKHAND) {
        rating += column < 0 ? 165 : column == 0 ? 150 : -10;
        if (d < candidate.m_Distance)
            rating -= back < fore ? 800 : 400;
        if (verbose)
            ShotTrace("SSS: Shot type is a Backhand. Current Rating is %d\n", rating);
    }

    if (f & kShotRatedDown)
        rating -= 25;
    if (f & SHOT_STEP)
        rating += 175;
    if (f & SHOT_STRETCH)
        rating += 200;
    // Outweighs the best possible distance step, so a human gets a running shot before
    // bDoneCalculation is set only if little else fits.
    if (IsHumanControlled() && (f & SHOT_RUNNING) && !TestFlag(bDoneCalculation))
        rating -= 2000;
    if (verbose)
        ShotTrace("SSS: After Stretch, step, stumble, runningwhennotrunning. Current Rating is %d\n", rating);

    // A perfect height earns 1000, half a metre off in either direction 500.
    rating += (int)((1.0f - std::fabs(candidate.m_HeightDiff)) * 1000.0f);
    if (verbose) {
        ShotTrace("SSS: After Height check. Current Rating is %d\n", rating);
        ShotTrace("SSS: After Used previously. Current Rating is %d\n", rating);
    }
    rating += KindRating(m_ShotKind, f);
    if (verbose)
        ShotTrace("SSS: After ReturnType. Current Rating is %d\n", rating);
    if (IsHumanControlled()) {
        // ExamineShotSequence clears m_Distance for a human, so the distance comes in separately:
        // 0.5 earns 750, and 2 or more earns nothing.
        float left = 2.0f - racketDistance;
        rating += (int)((left > 0.0f ? left : 0.0f) * 500.0f);
        if (verbose)
            ShotTrace("SSS: After some unknown minDist check. End Rating is %d\n\n", rating);
    }
    return rating;
}
