// The commentator's phrase choice and speaking: the match-state values built
// at a match start, the team state built per event, the candidate scan (last
// record first), the one-in-three silence, the split-screen scene's choice of
// speaker, and the reaction timer that plays one recording of the chosen
// phrase once its delay has run out. Moods and the timed queue are in
// CommentatorMood.cpp.
#include "Commentator.h"
#include "GlobalOrder.h"

#include "CommentarySamples.h"
#include "GameRand.h"
#include "trace.h"

// Turns match events into at most one spoken recording at a time. An event takes one snapshot of
// the situation, reduces it to a flag word per team, collects the phrase records those flags fit
// and draws one, leaving it in m_Phrase with a delay. The split-screen choice then names the
// speaker, and the per-frame reaction counts the delay down and plays a stream. A negative
// m_PhraseDelay means nothing is pending, and -1 in m_Phrase or m_Speaker means none. The
// match-start event must come before the others, because it builds the values that record
// conditions are tested against.
GLOBAL_OBJECT(GLOBAL_SLOT_COMMENTATOR) CCommentator gc_Commentator;
GLOBAL_WITNESS(GLOBAL_SLOT_COMMENTATOR, gc_Commentator);

static_assert(COMM_PLAYERBALLCOLLISION == 0x10000000, "the ball raises the team-state bit of a ball striking a player");

namespace {

// The commentator with nothing installed: a singles exhibition on court 0
// with nothing happening and nobody on court.
class CNoCommentatorHost final : public ICommentatorHost {
public:
    SCommentMatchSetup GetMatchSetup() override { return {}; }
    SCommentSituation GetSituation() override { return {}; }
    bool IsSingles() override { return true; }
    bool IsGameOnscreen() override { return true; }
    bool IsMatchOver() override { return false; }
    int GetEndOfMatchScene() override { return 0; }
    bool HasPlayer(int) override { return false; }
    bool IsPlayerComputer(int) override { return false; }
    float GetPlayerTemper(int) override { return 1.0f; }
    void CrowdCheer() override {}
};

CNoCommentatorHost gc_DefaultHost;

struct SEventKind {
    int m_Teams;      // teams examined
    bool m_Both;      // both teams may speak
    float m_Delay;    // seconds before the phrase is spoken
    const char *m_Trace;
};

// Indexed directly by ECommentEvent. Those start at 1, so entry 0 is a filler whose null trace
// text must never be printed; OnEvent rejects type 0 before looking here. Events with one team
// examine team 0 alone.
const SEventKind kEvents[7] = {
    {0, false, 0.0f, nullptr},
    {1, false, 0.02f, "\nCOMMENTATOR: REALTIME\n"},
    {2, false, 0.05f, "\nCOMMENTATOR: ON END OF POINT\n"},
    {2, true, 0.05f, "\nCOMMENTATOR: ON END OF GAME\n"},
    {2, true, 0.05f, "\nCOMMENTATOR: ON END OF SET\n"},
    {1, false, 0.15f, "COMMENTATOR: ON START OF MATCH\n"},
    {2, false, 0.02f, "\nCOMMENTATOR: ON END OF MATCH\n"},
};

// The position is the bit number, so the order must follow the COMM_ values: COMM_BROKESERVE is
// 0x4000000, bit 26, and stands at index 26.
const char *const kStateNames[32] = {
    "COMM_SHOTSERVE", "COMM_WRONGPLAYERRETURNED", "COMM_WINNING", "COMM_WINNINGBIGSTYLE", "COMM_WONLASTGAME",
    "COMM_LOOSING", "COMM_LOOSINGBIGSTYLE", "COMM_BALLIN_CLOSETOLINE", "COMM_BALLIN_ONTHELINE",
    "COMM_BALLOUT_CLOSETOLINE", "COMM_BALLOUT_OUT", "COMM_BALLOUT_MILESOUT", "COMM_SHOT_SLOW", "COMM_SHOT_FAST",
    "COMM_SHOT_MAXIMUM", "COMM_OUTRIGHTWINNER", "COMM_GAMEHADDEUCE", "COMM_CLOSEGAME", "COMM_CLOSESET",
    "COMM_LONGRALLY", "COMM_SHOTDIVE", "COMM_PLAYINGSET1", "COMM_PLAYINGSET2", "COMM_PLAYINGSET3",
    "COMM_PLAYINGSET4", "COMM_PLAYINGSET5", "COMM_BROKESERVE", "COMM_PLAYERPLAYERCOLLISION",
    "COMM_PLAYERBALLCOLLISION", "COMM_BALL_HITNET", "COMM_SCORE", "COMM_SHOTLOB",
};

// Speed flags of a rally shot.
uint32_t RallySpeedFlags(float speed)
{
    // Fastest first, since a shot at 75 also passes the next test. The limits are strict: exactly
    // 70 is fast, while 60 and 25 themselves give no flag.
    if (speed > 70.0f)
        return COMM_SHOT_MAXIMUM;
    if (speed > 60.0f)
        return COMM_SHOT_FAST;
    if (speed < 25.0f)
        return COMM_SHOT_SLOW;
    return 0;
}

// Lead flags: sets first, then games of the current set.
uint32_t LeadFlags(int sets, int games)
{
    // Both arguments are differences and may be negative. One set and three games ahead is a big
    // lead, but five games ahead with sets level is an ordinary one, and a team behind in sets
    // gets no flag however many games it leads by.
    if (sets >= 2 || (sets == 1 && games >= 3))
        return COMM_WINNINGBIGSTYLE;
    if (sets == 1 || (sets == 0 && games >= 2))
        return COMM_WINNING;
    return 0;
}

} // namespace

CCommentator::CCommentator() = default;

CCommentator::~CCommentator() = default;

void CCommentator::SetHost(ICommentatorHost *host) { m_Host = host; }

// The fallback lets every caller use the result without a null check, before a host is set and
// after it is taken away.
ICommentatorHost &CCommentator::Host() const { return m_Host != nullptr ? *m_Host : gc_DefaultHost; }

int CCommentator::TeamOfPlayer(int player) const
{
    if (player < 0 || player > 3)
        return -1;
    // In singles the player number is the team number and 2 and 3 do not exist; in doubles halving
    // maps 0 and 1 to team 0, 2 and 3 to team 1.
    if (Host().IsSingles())
        return player <= 1 ? player : -1;
    return player / 2;
}

// Everything is cleared first because the flags are added with OR, and a code not set below must
// read as 0 instead of keeping the last match's value.
void CCommentator::BuildMatchState()
{
    SCommentMatchSetup setup = Host().GetMatchSetup();
    m_SilentCount = 0;
    m_MatchFlags = 0;
    m_CourtCode = 0;
    m_RubberCode = 0;
    if (!setup.m_Singles) {
        m_MatchFlags |= COMM_MATCH_DOUBLES;
        Trace(0, TRACE_COMMENTATOR, "   MATCH STATE: DOUBLES\n");
    }
    if (setup.m_GameMode == 5) {
        m_MatchFlags |= COMM_MATCH_CUP | COMM_MATCH_CUP_CODE;
        int tie = setup.m_CupTie;
        // Ties are numbered through the bracket: 0 to 7 are the first round, 8 to 11
        // quarter-finals, 12 and 13 semi-finals, and higher ones the final.
        m_MatchFlags |= tie <= 7 ? COMM_MATCH_ROUND1 : tie <= 11 ? COMM_MATCH_QUARTER : tie <= 13 ? COMM_MATCH_SEMI : COMM_MATCH_FINAL;
        // Adding 1 keeps 0 free to mean no code, and the factor 16 moves the value into the bits
        // that ConditionHolds extracts: rubber 0 becomes 0x10 and rubber 4 becomes 0x50.
        if (setup.m_CupRubber >= 0 && setup.m_CupRubber <= 4)
            m_RubberCode = (uint16_t)(16 * (setup.m_CupRubber + 1));
        Trace(0, TRACE_COMMENTATOR, "   MATCH STATE: TEAM CUP TIE %d RUBBER %d\n", tie, setup.m_CupRubber);
    } else if (setup.m_GameMode == 3) {
        static const uint16_t kRounds[5] = {COMM_MATCH_ROUND1, COMM_MATCH_ROUND2, COMM_MATCH_QUARTER, COMM_MATCH_SEMI,
                                            COMM_MATCH_FINAL};
        m_MatchFlags |= COMM_MATCH_ARCADE;
        if (setup.m_ArcadeRound >= 1 && setup.m_ArcadeRound <= 5)
            m_MatchFlags |= kRounds[setup.m_ArcadeRound - 1];
        Trace(0, TRACE_COMMENTATOR, "   MATCH STATE: ARCADE\n");
    }
    if (setup.m_CourtIndex >= 0 && setup.m_CourtIndex <= 15) {
        m_CourtCode = (uint16_t)(16 * (setup.m_CourtIndex + 1));
        Trace(0, TRACE_COMMENTATOR, "   MATCH STATE: COURT %d\n", setup.m_CourtIndex);
    }
    // No record has index -1, so the first draw of the match cannot count as a repeat.
    m_LastPhrase = -1;
}

bool CCommentator::ConditionHolds(uint16_t condition) const
{
    // The mask leaves out bit 0 and the code field, which are compared separately. Condition 0x32
    // thus needs the doubles flag 0x2 and code 0x30, which is court index 2.
    uint16_t required = condition & 0xFE0E;
    if ((m_MatchFlags & required) != required)
        return false;
    uint16_t code = condition & 0x1F0;
    // Bit 0 selects the rubber comparison, which is exact. For courts, code 0 in the record is a
    // wildcard that fits everywhere.
    if (condition & 0x1)
        return code == m_RubberCode;
    return code == 0 || code == m_CourtCode;
}

uint32_t CCommentator::BuildTeamState(int type, int t, uint32_t extra, const SCommentSituation &s) const
{
    // A match start has no score or shot to describe. With state 0, just those records fit that
    // ask for no flag other than COMM_SCORE.
    if (type == COMMENT_START_OF_MATCH || t < 0 || t > 1)
        return 0;
    const SCommentTeamScore &own = s.m_Team[t], &other = s.m_Team[1 - t];
    bool serving = s.m_ServingTeam == t;
    uint32_t state = 0;
    if (own.m_Points >= 30 && other.m_Points >= 30)
        state |= COMM_CLOSEGAME;
    if (s.m_GameHadDeuce)
        state |= COMM_GAMEHADDEUCE;
    if (s.m_RallyCount > 16)
        state |= COMM_LONGRALLY;

    if (type == COMMENT_REALTIME) {
        if (serving && s.m_RallyCount <= 1)
            state |= COMM_SHOTSERVE;
        // The net is tested first, so such a ball gets no in or out flag wherever it landed.
        if (s.m_BallHitNet) {
            state |= COMM_BALL_HITNET;
            Trace(0, TRACE_COMMENTATOR, "   STATE: REALTIME - HIT THE NET\n");
        } else if (s.m_BallIn) {
            if (s.m_LineDistance < 0.04f) {
                state |= COMM_BALLIN_ONTHELINE;
                Trace(0, TRACE_COMMENTATOR, "   STATE: REALTIME - ON THE LINE\n");
            } else if (s.m_LineDistance < 0.1f) {
                state |= COMM_BALLIN_CLOSETOLINE;
                Trace(0, TRACE_COMMENTATOR, "   STATE: REALTIME - CLOSE TO THE LINE\n");
            }
        } else if (s.m_LineDistance < 0.1f) {
            state |= COMM_BALLOUT_CLOSETOLINE;
            Trace(0, TRACE_COMMENTATOR, "   STATE: REALTIME - JUST OUT\n");
        } else {
            state |= COMM_BALLOUT_OUT;
            Trace(0, TRACE_COMMENTATOR, "   STATE: REALTIME - OUT\n");
        }
        // This is the one place where the caller's extra flags enter the state; the other event
        // types ignore them.
        return state | extra;
    }

    int setLead = own.m_SetsWon - other.m_SetsWon;
    int gameLead = own.m_Games - other.m_Games;
    uint32_t lead = LeadFlags(setLead, gameLead);
    // Negating both differences asks the same question for the opponent, so one set of thresholds
    // serves both directions. With sets level and games 1 to 4, the call gets 0 and 3 and yields
    // COMM_LOOSING.
    uint32_t behind = LeadFlags(-setLead, -gameLead);
    state |= lead | (behind == COMM_WINNING ? COMM_LOOSING : behind == COMM_WINNINGBIGSTYLE ? COMM_LOOSINGBIGSTYLE : 0);
    if (type == COMMENT_END_OF_GAME && own.m_Points > other.m_Points)
        state |= COMM_WONLASTGAME;
    if (!serving) {
        // A game won while not serving is a break. This relies on the snapshot still holding the
        // finished game's points and server.
        if (type == COMMENT_END_OF_GAME && own.m_Points > other.m_Points)
            state |= COMM_BROKESERVE;
        if (s.m_RallyCount >= 1)
            state |= RallySpeedFlags(own.m_LastShotSpeed);
    } else if (s.m_RallyCount >= 1) {
        state |= RallySpeedFlags(own.m_LastShotSpeed);
    } else {
        state |= COMM_SHOTSERVE;
        // The server's own figure is checked before the fixed limits, so a server rated 110 who
        // hits exactly 110 gets the maximum flag although 110 is below the fast limit.
        if (own.m_LastShotSpeed == (float)s.m_ServerServeSpeed)
            state |= COMM_SHOT_MAXIMUM;
        else if (own.m_LastShotSpeed > 120.0f)
            state |= COMM_SHOT_FAST;
        else if (own.m_LastShotSpeed < 90.0f)
            state |= COMM_SHOT_SLOW;
    }
    if (own.m_Games == other.m_Games && own.m_Games >= 3)
        state |= COMM_CLOSESET;
    // The range check protects the neighbouring flags: shifting by 5 would give 0x4000000, which
    // is COMM_BROKESERVE.
    if (s.m_CurrentSet >= 0 && s.m_CurrentSet <= 4)
        state |= (uint32_t)COMM_PLAYINGSET1 << s.m_CurrentSet;
    if (s.m_HitterTeam == t) {
        if (s.m_BallHitNet)
            state |= COMM_BALL_HITNET;
        else if (s.m_BallIn)
            state |= COMM_OUTRIGHTWINNER | (s.m_LineDistance < 0.04f ? COMM_BALLIN_ONTHELINE
                                            : s.m_LineDistance < 0.1f ? COMM_BALLIN_CLOSETOLINE : 0);
        else
            state |= s.m_LineDistance < 0.1f ? COMM_BALLOUT_CLOSETOLINE
                     : s.m_LineDistance > 1.0f ? COMM_BALLOUT_MILESOUT : COMM_BALLOUT_OUT;
    }
    if (s.m_LastHitterTeam == t)
        state |= s.m_LastHitterShot == COMMENT_SHOT_DIVE ? COMM_SHOTDIVE
                 : s.m_LastHitterShot == COMMENT_SHOT_LOB ? COMM_SHOTLOB : 0;
    for (int bit = 0; bit < 32; bit++)
        if (state & (1u << bit))
            Trace(0, TRACE_COMMENTATOR, "   STATE: %s\n", kStateNames[bit]);
    if (state == 0)
        Trace(0, TRACE_COMMENTATOR, "   STATE: UNASSIGNED\n");
    return state;
}

bool CCommentator::Fits(const SPhraseRecord &record, int type, uint32_t state, const SCommentSituation &s, int t) const
{
    if (record.m_Event != type || !ConditionHolds(record.m_Condition))
        return false;
    uint32_t required = record.m_Required, optional = record.m_Optional;
    // The score is checked by value here, then its bit is removed, because the state built above
    // does not carry it. Even as an optional bit the score must match.
    if ((required | optional) & COMM_SCORE) {
        const SCommentTeamScore &own = s.m_Team[t], &other = s.m_Team[1 - t];
        // Bits 16 and 17 choose sets, games or points. A score of 0x2281E means points, 0x28 for
        // the team and 0x1E for the other: 40 to 30.
        uint32_t measure = (record.m_Score >> 16) & 3;
        int ownValue = measure == 0 ? own.m_SetsWon : measure == 1 ? own.m_Games : own.m_Points;
        int otherValue = measure == 0 ? other.m_SetsWon : measure == 1 ? other.m_Games : other.m_Points;
        if (measure == 3 || ownValue != (int)((record.m_Score >> 8) & 0xFF) || otherValue != (int)(record.m_Score & 0xFF))
            return false;
        required &= ~(uint32_t)COMM_SCORE;
        optional &= ~(uint32_t)COMM_SCORE;
    }
    if ((state & required) != required)
        return false;
    return optional == 0 || (state & optional) != 0;
}

void CCommentator::GatherCandidates(int type, uint32_t state, const SCommentSituation &situation, int team)
{
    m_Candidates.clear();
    // Testing before decrementing lets the unsigned index stop after record 0 and handles an empty
    // list. The order decides which record a given random number selects.
    for (size_t r = m_Records.size(); r-- > 0;)
        if (Fits(m_Records[r], type, state, situation, team))
            m_Candidates.push_back((int)r);
}

// The candidate list must not be empty, or the remainder divides by zero; OnEvent checks this
// first.
int CCommentator::DrawPhrase()
{
    int count = (int)m_Candidates.size();
    int phrase = m_Candidates[(size_t)(GameRand() % count)];
    // The redraws are capped so that a lone candidate equal to the last phrase ends the loop and
    // is repeated.
    for (int again = 0; again < 5 && phrase == m_LastPhrase; again++)
        phrase = m_Candidates[(size_t)(GameRand() % count)];
    return phrase;
}

void CCommentator::OnEvent(int type, uint32_t extra)
{
    // Old choices are dropped before the type is checked, so even an unknown event discards them.
    m_Phrase[0] = m_Phrase[1] = -1;
    if (type < COMMENT_REALTIME || type > COMMENT_END_OF_MATCH) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator::OnEvent: unknown event %d\n", type);
        return;
    }
    const SEventKind &kind = kEvents[type];
    Trace(0, TRACE_COMMENTATOR, "%s", kind.m_Trace);
    if (type == COMMENT_START_OF_MATCH)
        BuildMatchState();
    SCommentSituation situation = Host().GetSituation();
    for (int t = 0; t < kind.m_Teams; t++) {
        uint32_t state = BuildTeamState(type, t, extra, situation);
        GatherCandidates(type, state, situation, t);
        if (m_Candidates.empty()) {
            Trace(0, TRACE_COMMENTATOR, "COMMENTATOR: Team %d, no phrase found, teamState %x\n", t, state);
            // Counted per team, so one point can add two. At two, the random silence below is
            // skipped and the next fitting phrase is certain to be taken.
            if (type == COMMENT_END_OF_POINT)
                m_SilentCount++;
            continue;
        }
        if (m_SilentCount < 2 && GameRand() % 3 == 1) {
            Trace(0, TRACE_COMMENTATOR, "  DECIDED NOT TO SAY ANYTHING\n");
            // Leaving the loop also silences the team not yet examined, but a phrase already
            // chosen for team 0 stands.
            break;
        }
        m_BothTeams = kind.m_Both;
        // For events where one team speaks, a phrase found for team 1 replaces team 0 as the
        // speaker. Otherwise -1 leaves the choice to the scene.
        m_PhraseTeam = kind.m_Both ? -1 : t;
        m_Phrase[t] = DrawPhrase();
        m_PhraseDelay = kind.m_Delay;
        m_SilentCount = 0;
        Trace(0, TRACE_COMMENTATOR, "COMMENTATOR: Team %d, chosen phrase '%s', delay %f\n", t,
              m_Records[(size_t)m_Phrase[t]].m_Name, (double)kind.m_Delay);
    }
}

void CCommentator::ChooseSplitScreenScene()
{
    m_MoodDirty = true;
    m_SceneFlags = 0;
    if (GameRand() % 3 == 1) {
        // The remainder runs from 0 to 99, so 29 of its 100 values show both sides.
        if (Host().IsSingles() && GameRand() % 100 > 70) {
            m_SceneFlags = COMM_SCENE_BOTH;
        } else {
            m_SceneFlags = COMM_SCENE_ONE_SIDE;
            m_SceneSide = GameRand() % 2;
            m_SceneFlags |= m_SceneSide == 0 ? COMM_SCENE_SIDE0 : COMM_SCENE_SIDE1;
        }
    } else {
        m_SceneFlags = COMM_SCENE_ONE_SIDE;
        if (GameRand() % 3 == 0)
            m_SceneSide = 1 - m_SceneSide;
        // A kept side with nothing to say gives way to the other if that one has a phrase.
        if (m_Phrase[m_SceneSide] == -1 && m_Phrase[1 - m_SceneSide] != -1)
            m_SceneSide = 1 - m_SceneSide;
        m_SceneFlags |= m_SceneSide == 0 ? COMM_SCENE_SIDE0 : COMM_SCENE_SIDE1;
    }
    bool side0 = (m_SceneFlags & COMM_SCENE_SIDE0) != 0, side1 = (m_SceneFlags & COMM_SCENE_SIDE1) != 0;
    if (side0 && side1) {
        // The coin picks which team is preferred; the other is taken if the preferred one has no
        // phrase.
        if (GameRand() % 2)
            m_PhraseTeam = m_Phrase[0] != -1 ? 0 : 1;
        else
            m_PhraseTeam = m_Phrase[1] != -1 ? 1 : 0;
    } else if (side0) {
        m_PhraseTeam = 0;
    } else if (side1) {
        m_PhraseTeam = 1;
    }
    // A speaker still waiting to be heard is not replaced.
    if (m_Speaker == -1)
        m_Speaker = m_PhraseTeam;
}

void CCommentator::PlayStream(int stream)
{
    if (stream < 0 || stream >= COMMENTARY_STREAM_COUNT) {
        Trace(0, TRACE_COMMENTATOR, "CCommentator: no commentary stream %d\n", stream);
        return;
    }
    Host().PlayCommentaryStream(stream, -1, 31, 63);
}

void CCommentator::ProcessReaction(float dt)
{
    if (!Host().IsGameOnscreen() || m_PhraseDelay < 0.0f)
        return;
    if (m_PhraseDelay > 0.0f) {
        m_PhraseDelay -= dt;
        if (m_PhraseDelay > 0.0f)
            return;
        // Clamping matters because a negative delay means idle. From 0.05 with steps of 0.03 the
        // second step gives -0.01, and a phrase that still has to wait would be lost.
        m_PhraseDelay = 0.0f;
    }
    if (m_BothTeams && m_PhraseTeam >= 0 && m_Phrase[m_PhraseTeam] != -1)
        m_Speaker = m_PhraseTeam;
    // With no speaker yet, or a recording still playing, the delay stays at 0 and the next call
    // tries again.
    if (m_Speaker < 0 || m_Speaker > 1 || Host().IsCommentaryBusy())
        return;
    int phrase = m_Phrase[m_Speaker];
    if (!(Host().IsSingles() && Host().IsPlayerComputer(m_Speaker))) {
        m_Recordings.clear();
        const std::vector<int16_t> &list = m_Lists[0];
        // The position in list 0 is the stream number and the value there is the phrase index. If
        // entries 10 and 12 hold 7, phrase 7 can play stream 12 or 10.
        for (size_t k = list.size(); phrase >= 0 && k-- > 0;)
            if (list[k] == phrase && k < (size_t)COMMENTARY_STREAM_COUNT)
                m_Recordings.push_back((int)k);
        if (!m_Recordings.empty())
            PlayStream(m_Recordings[(size_t)(GameRand() % (int)m_Recordings.size())]);
        // Remembered when its turn to speak comes, not when drawn, so phrases that were dropped do
        // not count as repeats.
        m_LastPhrase = (int16_t)phrase;
    }
    m_Speaker = -1;
    m_PhraseTeam = -1;
    // The timer goes idle even if nothing was played, so the other team's phrase from this event
    // is not spoken afterwards.
    m_PhraseDelay = -1.0f;
}
