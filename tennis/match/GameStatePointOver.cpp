// After a scored point: the replay or split-screen scene, the umpire's call,
// the call-outs of set and match points, and the crowd's cheers.
#include "GameState.h"

#include "GameRand.h"
#include "trace.h"

#include <cstdint>

namespace {

// Shot flags read here.
constexpr unsigned int kShotSmash = 0x80;
// A last shot with this bit gets a replay whatever the rally length or score, provided
// m_AutoReplay is on.
constexpr unsigned int kShotAlwaysReplay = 0x40000;

// Call-out codes.
enum {
    // The codes are all negative, which leaves 0 free to mean no call in OnPointOver.
    CALLOUT_ADVANTAGE = -1,
    CALLOUT_BREAK_POINT = -2,
    CALLOUT_DEUCE = -3,
    CALLOUT_GAME = -4,
    CALLOUT_GAME_SET = -5,
    CALLOUT_GAME_SET_MATCH = -6,
    CALLOUT_MATCH_POINT = -7,
    CALLOUT_WINNER = -13,
    CALLOUT_SET_POINT = -14,
    CALLOUT_GAME_OVER = -17,
};

// Umpire samples.
enum { SAMPLE_GAME = 33, SAMPLE_GAME_SET = 34, SAMPLE_GAME_SET_MATCH = 35 };

// One crowd recording that ChooseCheer can pick, either by its kind or, for kind 0, by its level.
struct SCheer {
    // CrowdCheer multiplies this by 60 for the length of the crowd's reaction, so 8 becomes 480
    // frames.
    float m_Seconds;
    // Compared with the level windows in ChooseCheer only when kind 0 is asked for.
    uint8_t m_Level;
    uint8_t m_Kind;
    int16_t m_Stream;
};

// For kind 0, class 0 can draw streams 11, 12 and 14, class 1 streams 13, 10, 15 and 2, and class
// 2 streams 2, 6 and 7. Entries of kind 1 or 2 are reached only by asking for that kind.
const SCheer kCheers[] = {
    {6, 2, 0, 11}, {7, 3, 0, 12}, {4, 3, 0, 14}, {8, 4, 0, 13}, {6, 5, 0, 10}, {3, 6, 0, 15}, {9, 7, 0, 2},
    {9, 8, 1, 3},  {5, 8, 2, 9},  {10, 8, 1, 4}, {14, 9, 1, 5}, {7, 9, 0, 6},  {8, 10, 0, 7},
};

// Point values 0, 15, 30, 40, 41 as table indices; -1 for anything else.
int PointIndex(int points)
{
    switch (points) {
    case 0: return 0;
    case 15: return 1;
    case 30: return 2;
    case 40: return 3;
    case 41: return 4;
    default: return -1;
    }
}

// Server's points down, receiver's across; 0: no call.
const int kScoreCalls[5][5] = {
    {0, 14, 15, 16, 0}, {17, 18, 19, 20, 0}, {21, 22, 23, 24, 0}, {25, 26, 27, 28, 29}, {29, 29, 29, 29, 29},
};

} // namespace

// The server's points must come first, since the table is not symmetric: 30 to 15 reads row 2,
// column 1 and plays sample 22, while 15 to 30 plays 19. Unknown values and 0 to 0 play nothing.
void CGameState::PlayUmpireScoreCall(int serverPoints, int receiverPoints, float delay)
{
    const int row = PointIndex(serverPoints);
    const int column = PointIndex(receiverPoints);
    if (row < 0 || column < 0 || kScoreCalls[row][column] == 0)
        return;
    Host().PlaySampleDelayed(kScoreCalls[row][column], delay, -1, -1, -2.0f, -1);
}

// PointWon and PointLost call this after TeamWonPoint, so the score read here already includes the
// point. It first handles a finished match, then picks the replay or split-screen scene, and last
// makes the calls for a tie break, a finished game or a game in progress.
void CGameState::OnPointOver()
{
    IGameStateHost &host = Host();
    if (IsMatchOver()) {
        host.PlaySampleDelayed(SAMPLE_GAME_SET_MATCH, 0.0f, -1, -1, -2.0f, -1);
        Trace(0, TRACE_GAMESTATE, "@#@@#@# MATCH OVER!!!!\n");
        const int winner = GetWinningTeam();
        // Mode 3 names the winner instead, and team 0 gets a call-out of its own when it is not
        // the winner.
        if (m_GameMode == 3) {
            host.RecordCallOut(winner, CALLOUT_WINNER, 0, 0.0f, 0, 440, 20.0f);
            if (winner != 0)
                host.RecordCallOut(0, CALLOUT_GAME_OVER, 0, 1.5f, 0, 340, 20.0f);
        } else {
            host.RecordCallOut(winner, CALLOUT_GAME_SET_MATCH, 0, 0.0f, 0, 440, 20.0f);
        }
        host.UpdateScoreboard();
        host.RequestSplitScreen();
        return;
    }

    const bool tieBreak = m_Score.IsTieBreak();
    // The server is read from a different place during a tie break. The comparison reduces either
    // value to index 0 or 1.
    const int s = tieBreak ? m_Score.GetTieBreakServer() != 0 : m_Score.GetServingTeam() != 0;
    const int r = 1 - s;
    const int set = m_Score.GetCurrentSet();
    const int games[2] = {m_Score.GetGamesInSet(0, set), m_Score.GetGamesInSet(1, set)};
    const SGameRecord *record = m_Score.GetCurrentGameRecord();
    // Without a record both counts are 0, which gameOver below takes for a finished game.
    const int points[2] = {record != nullptr ? record->m_Points[0] : 0, record != nullptr ? record->m_Points[1] : 0};
    // Gives 0.4 to 0.58, from 20 * 0.02 to 29 * 0.02.
    const float delay = static_cast<float>(GameRand() % 10 + 20) * 0.02f;
    // A scored point leaves someone with points unless it ended the game, so 0 to 0 means a new
    // game has begun.
    const bool gameOver = points[0] == 0 && points[1] == 0;

    // A replay when something worth seeing again happened.
    bool replay = false;
    if (m_AutoReplay) {
        const bool longRally = m_RallyCount >= 6;
        const bool ace = m_RallyCount == 0;
        const bool smash = (m_LastShotFlags & kShotSmash) != 0;
        const bool close = IsCloseLineCall();
        if ((m_LastShotFlags & kShotAlwaysReplay) != 0) {
            replay = true;
        } else if (longRally || ace || smash || close || gameOver) {
            replay = true;
            Trace(5, TRACE_GAMESTATE, "Starting replay due to: %s%s%s%s%s\n", longRally ? "long rally, " : "",
                  ace ? "ace, " : "", smash ? "smash, " : "", close ? "close line call, " : "",
                  gameOver ? "last point of game." : "");
        }
    }
    if (m_GameMode == 6)
        host.UpdateScoreboard();
    else if (replay)
        host.RequestReplay();
    else
        host.RequestSplitScreen();

    // A set or match point is called exactly where the score itself would
    // give the team the set or the match on the next point.
    auto stakeCode = [&](int x, int fallback) -> int {
        // When the next point would not win the set, the caller's fallback decides: 0 for no call,
        // or the break point code.
        if (!m_Score.PointWinsSet(x))
            return fallback;
        return m_Score.PointWinsMatch(x) ? CALLOUT_MATCH_POINT : CALLOUT_SET_POINT;
    };
    auto callOut = [&](int team, int code, int second, int counter) {
        host.RecordCallOut(team, code, second, 0.0f, counter, 0, 1.5f);
    };

    if (tieBreak) {
        // No umpire's score call or deuce here, only the set and match points.
        for (int x : {s, r})
            if (const int code = stakeCode(x, 0))
                callOut(x, code, x == s ? 0 : 1, code);
        return;
    }

    if (gameOver) {
        // The current record already belongs to the new game, so the winner is whoever has more
        // points in the previous one. A missing record gives team 0.
        const SGameRecord *last = m_Score.GetPreviousGameRecord();
        const int w = last != nullptr && last->m_Points[1] > last->m_Points[0] ? 1 : 0;
        Trace(5, TRACE_GAMESTATE, "winning team %d: points_Team1=%d, points_Team2=%d\n", w,
              last != nullptr ? last->m_Points[0] : 0, last != nullptr ? last->m_Points[1] : 0);
        // No games in the current set means that the finished game also closed a set: 6-4 has
        // moved on to 0-0, while 3-2 gets the plain game call.
        if (games[0] == 0 && games[1] == 0) {
            const int won0 = m_Score.GetSetsWon(0), won1 = m_Score.GetSetsWon(1);
            // Only the side that just won can have reached the target on this point, so the other
            // is not tested.
            if (m_Score.GetSetsWon(w) >= m_Score.SetsToWin()) {
                Trace(5, TRACE_GAMESTATE, "GSM: team1 sets %d, team2 sets %d, max sets %d\n", won0, won1, GetSetsPerMatch());
                host.PlaySampleDelayed(SAMPLE_GAME_SET_MATCH, delay, -1, -1, -2.0f, -1);
                host.RecordCallOut(w, CALLOUT_GAME_SET_MATCH, 0, 0.0f, 0, 440, 1.5f);
            } else {
                Trace(5, TRACE_GAMESTATE, "G&S: team1 sets %d, team2 sets %d, max sets %d\n", won0, won1, GetSetsPerMatch());
                host.PlaySampleDelayed(SAMPLE_GAME_SET, delay, -1, -1, -2.0f, -1);
                host.RecordCallOut(w, CALLOUT_GAME_SET, 0, 0.0f, 0, 440, 1.5f);
            }
        } else {
            host.PlaySampleDelayed(SAMPLE_GAME, delay, -1, -1, -2.0f, -1);
            host.RecordCallOut(w, CALLOUT_GAME, 0, 0.0f, 0, 440, 1.5f);
        }
        return;
    }

    PlayUmpireScoreCall(points[s], points[r], delay);
    const int ps = points[s], pr = points[r];
    // Game point alone is not called out, only a set or match point.
    if (ps == 40 && pr < 40) {
        if (const int code = stakeCode(s, 0))
            callOut(s, code, 0, code);
    } else if (ps == 40 && pr == 40) {
        callOut(s, CALLOUT_DEUCE, 0, 0);
    } else if (ps == SCORE_ADVANTAGE) {
        // Advantage is called in any case. A set or match point travels along as the counter, with
        // the third argument set to 1.
        const int code = stakeCode(s, 0);
        callOut(s, CALLOUT_ADVANTAGE, code != 0, code);
    } else if (pr == SCORE_ADVANTAGE) {
        // The receiver's next point would win the server's game, so break point is the least that
        // is at stake.
        callOut(r, CALLOUT_ADVANTAGE, 1, stakeCode(r, CALLOUT_BREAK_POINT));
    } else if (pr == 40 && ps < 40) {
        // Here the fallback is 0, so 30 to 40 with no set at stake gets only umpire sample 24 and
        // no call-out.
        if (const int code = stakeCode(r, 0))
            callOut(r, code, 1, code);
    }
}

// Gathers the cheers that fit and picks one at random. A nonzero kind ignores levelClass. When
// nothing fits, the stream is -1, the seconds are 0 and the result is false.
bool CGameState::ChooseCheer(int levelClass, int kind, int *stream, float *seconds)
{
    // Each class covers the levels from kLow to kHigh inclusive. Level 7 belongs to both class 1
    // and class 2.
    static const int kLow[3] = {0, 4, 7};
    static const int kHigh[3] = {3, 7, 10};
    // Sized for the whole table, so it holds even the case where every cheer fits.
    const SCheer *candidates[sizeof kCheers / sizeof kCheers[0]];
    int count = 0;
    for (const SCheer &cheer : kCheers) {
        const bool fits = kind != 0 ? cheer.m_Kind == kind
                                    : cheer.m_Kind == 0 && levelClass >= 0 && levelClass <= 2 &&
                                          cheer.m_Level >= kLow[levelClass] && cheer.m_Level <= kHigh[levelClass];
        if (fits)
            candidates[count++] = &cheer;
    }
    // This exit also keeps the modulo below from dividing by zero.
    if (count == 0) {
        *stream = -1;
        *seconds = 0.0f;
        return false;
    }
    const SCheer &chosen = *candidates[GameRand() % static_cast<unsigned int>(count)];
    *stream = chosen.m_Stream;
    *seconds = chosen.m_Seconds;
    return true;
}

// Once the match is over only status 3 gets through, so a late cheer cannot replace the closing
// music. An unknown status still raises the ambience at the end.
void CGameState::CrowdCheer(int status)
{
    const bool over = IsMatchOver();
    if (over && status != 3)
        return;
    Trace(0, TRACE_GAMESTATE, "At Crowd Cheer, GO=%d, status=%d\n", over, status);
    // A new cheer lets QuietenCrowd act again.
    m_CrowdQuietened = false;
    IGameStateHost &host = Host();
    int stream = -1;
    float seconds = 0.0f;
    switch (status) {
    case 0:
        if (ChooseCheer(1, 0, &stream, &seconds)) {
            host.StartCrowdStream(stream, -1);
            host.StartCrowdReaction(static_cast<int>(seconds * 60.0f));
        }
        break;
    case 1:
    case 2:
    case 5:
        if (ChooseCheer(2, 0, &stream, &seconds)) {
            host.StartCrowdStream(stream, -1);
            host.StartCrowdReaction2(static_cast<int>(seconds * 60.0f));
        }
        break;
    case 3: {
        // At the 60 frames per second used above, this is 30 seconds.
        host.StartCrowdReaction2(1800);
        // A negative scene value selects the lower track of each mode's pair.
        const bool lost = m_EndOfMatchScene < 0;
        if (m_GameMode == 2)
            host.PlayMusic(lost ? 29 : 32);
        else if (m_GameMode == 3)
            host.PlayMusic(lost ? 28 : 31);
        else
            host.PlayMusic(lost ? 30 : 33);
        break;
    }
    case 4: host.StartCrowdReaction(1200); break;
    default: break;
    }
    host.CrowdAmbienceLevel(164);
}

// Fades the crowd at most once per cheer. If channel 9 is silent the flag stays clear, so a later
// call can still do the fade.
void CGameState::QuietenCrowd()
{
    IGameStateHost &host = Host();
    if (m_CrowdQuietened || !host.IsChannelPlaying(9))
        return;
    host.ShortenCrowdReaction();
    host.RaiseLower(9, 10, 0, 1.0f, true);
    m_CrowdQuietened = true;
}

// Match play returns to the level that PlayPoint sets and mode 6 to a much lower one. Other modes
// keep the level they have.
void CGameState::RestoreCrowdLevel()
{
    if (IsMatchMode())
        Host().CrowdAmbienceLevel(128);
    else if (m_GameMode == 6)
        Host().CrowdAmbienceLevel(32);
}
