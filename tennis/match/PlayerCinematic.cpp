// The choice of a player's cut-scene sequence by the scene's flags: the
// sequence table's scene-flag column names the candidates of each kind of
// scene, partners avoid playing the same celebration, and the star player's
// head column is used where it has one.
#include "Player.h"

#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <strings.h>

namespace {

// The row of seq, searching from the last row backwards.
const CPlayerSeqRow *RowOf(int seq)
{
    // If a sequence has several rows, the last one in the table wins.
    for (int i = PLAYER_SEQ_ROWS - 1; i >= 0; i--)
        if (gc_PlayerSeqTable[i].m_Seq == seq)
            return &gc_PlayerSeqTable[i];
    return nullptr;
}

// A random row among those with all of want and none of avoid.
const CPlayerSeqRow *RandomRow(uint32_t want, uint32_t avoid)
{
    // Room for the whole table, so the list cannot overflow even if every row matches.
    const CPlayerSeqRow *rows[PLAYER_SEQ_ROWS];
    int n = 0;
    for (int i = PLAYER_SEQ_ROWS - 1; i >= 0; i--) {
        uint32_t f = gc_PlayerSeqTable[i].m_SceneFlags;
        // With want 0x20 and avoid 0x40000, a row flagged 0x24 is accepted and one flagged 0x40020
        // is not.
        if ((f & want) == want && (f & avoid) == 0)
            rows[n++] = &gc_PlayerSeqTable[i];
    }
    // The test for an empty list also keeps the remainder from dividing by zero.
    return n > 0 ? rows[GameRand() % n] : nullptr;
}

} // namespace

// The branches are tried in order and the first that fits decides, so their order is the priority
// when several flags are set. The result is the pace for the scene, which is separate from the
// speed given to the sequence.
float CPlayer::ChooseCinematicSequence(uint32_t flags)
{
    Trace(10, TRACE_CINEMATIC, "Player %d has Current Direction set to %f\n", m_PlayerNumber, (double)m_Direction);
    ClearSpline();
    m_slide = RwV3d{0.0f, 0.0f, 0.0f};
    m_slideTime = 0.0f;
    m_CinematicFlags = flags;
    FreezePose(0.0f);
    SetLookMode(0);
    float pace = 1.0f, speed = 1.0f;
    const CPlayerSeqRow *row = nullptr;
    CPlayer *partner = GetPartner();
    // Without a partner this value matches none of the choices below, so nothing is avoided.
    int partnerSeq = partner != nullptr ? partner->GetSeq() : seqNOTAPLAYERSEQUENCE;

    if (flags & 0x4) {
        row = RowOf(seqBOW);
        pace = 0.35f;
    } else if ((flags & 0x80000000u) && (flags & 0x2000)) {
        int round = GetPlayerHost().GetMenuVariable("ARCADEROUND", 0);
        int seq;
        if (Match().GetEndOfMatchScene() < 0) {
            seq = seqWONMATCH;
            pace = 0.75f;
        } else if (Match().GetGameMode() == 3 && round < 5) {
            seq = partnerSeq == seqWON4 ? seqWON1 : seqWON4;
            pace = seq == seqWON4 ? 0.35f : 0.2f;
        } else {
            // The random pick stands only if the partner plays neither of the two; otherwise the
            // player takes the other one.
            seq = (GameRand() & 1) ? seqWON2 : seqWON1;
            if (partnerSeq == seqWON1)
                seq = seqWON2;
            else if (partnerSeq == seqWON2)
                seq = seqWON1;
            pace = seq == seqWON1 ? 0.2f : 0.25f;
        }
        row = RowOf(seq);
    } else if (flags & 0x80000000u) {
        row = RowOf(seqWAVE1);
    } else if (flags & 0x40) {
        // Disgust is listed twice and so comes up in two cases out of four.
        static const int choices[4] = {seqDISGUST, seqDISGUST, seqLOST4, seqHEADINHANDS};
        int seq = choices[GameRand() % 4];
        if (partnerSeq == seq)
            seq = seq == seqHEADINHANDS ? seqDISGUST : seqHEADINHANDS;
        row = RowOf(seq);
        pace = 0.3f;
    } else if (flags & 0x40000000u) {
        row = RowOf(seqRAISECUP);
        pace = 0.75f;
    } else if (flags & 0x20000000u) {
        // Collects the last two seat rows of the table. Even player numbers take the first found
        // and odd ones the second, which keeps neighbours apart; if a row is missing the pointer
        // stays null and the default below is used.
        const CPlayerSeqRow *seats[2] = {};
        int n = 0;
        for (int i = PLAYER_SEQ_ROWS - 1; i >= 0 && n < 2; i--)
            if (gc_PlayerSeqTable[i].m_SceneFlags & 0x20000000u)
                seats[n++] = &gc_PlayerSeqTable[i];
        row = seats[m_PlayerNumber % 2 == 0 ? 0 : 1];
        // Runs from 0.9 to just under 1.4: a remainder of 2500 gives 1.15. Pace and speed share
        // the value.
        speed = pace = 0.9f + static_cast<float>(GameRand() % 5000) / 10000.0f;
    } else if (flags & 0x400) {
        row = RandomRow(0x800, 0);
    } else {
        // Listed by priority. The first kind present in the flags ends the search even if no row
        // matches it, so the later kinds are not tried instead.
        static const uint32_t kinds[] = {0x40000, 0x800, 0x8, 0x1000, 0x10, 0x80, 0x100};
        bool chosen = false;
        for (uint32_t kind : kinds)
            if (flags & kind) {
                row = RandomRow(kind, 0);
                if (kind == 0x8)
                    pace = 0.75f;
                chosen = true;
                break;
            }
        if (!chosen && (flags & 0x20)) {
            row = RandomRow(0x20, 0x40000);
        } else if (!chosen && (flags & 0x200)) {
            row = RandomRow(0x200, 0x40000);
            // Eight steps from 0.7 to 1.05; only the sequence speed varies and the pace stays 1.
            speed = 0.7f + 0.05f * static_cast<float>(GameRand() % 8);
        }
    }

    if (row != nullptr) {
        SetSeq(row->m_Seq, 0.0f, speed, 0.0f, 0.0f, 0.0f);
        bool star = m_pPlayerInfo != nullptr && strcasecmp(m_pPlayerInfo->m_Name, "Corwin Dremmick") == 0;
        // A zero in the star column falls back to the ordinary head; if that is zero too, no
        // facial sequence is set.
        int head = star && row->m_StarHeadSeq != 0 ? row->m_StarHeadSeq : row->m_HeadSeq;
        if (head != 0)
            SetFacialSequence(head, 1.0f);
    } else {
        Trace(0, TRACE_CINEMATIC, "Player %d has not chosen seq : Choosing default!\n", m_PlayerNumber);
        // Reached when no flag fitted or no row was found. A pace already set by a branch above is
        // still returned.
        SetSeq(m_State == psBOUNCINGBALL ? seqBOUNCE : seqSWAY, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    }
    return pace;
}
