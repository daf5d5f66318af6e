// Scripted matches against the reference scorer; see ScriptedMatch.h.
#include "ScriptedMatch.h"

#include "FakeScoreEvents.h"
#include "MatchScore.h"
#include "ReferenceScore.h"

#include "GameRand.h"

#include <cstdio>

uint64_t TranscriptChecksum(uint64_t sum, const std::string &text)
{
    // Reading each char as unsigned keeps a byte above 127 from being sign-extended and flipping
    // the upper bits of the sum. Zero bytes count like others, and an empty text gives the sum
    // back unchanged.
    for (unsigned char c : text) {
        sum ^= c;
        sum *= 0x100000001b3ull;
    }
    return sum;
}

namespace {

// Compares the score with the reference; returns the first difference.
std::string Difference(CMatchScore &score, const ReferenceScore &ref, const FakeScoreEvents &events)
{
    char line[160];
    // Points and games are compared only while the match goes on: the reference clears both as the
    // last game is won, so the final point is judged by sets and the match-over report alone.
    for (int team = 0; team < 2; team++) {
        if (ref.m_Over)
            break;
        if (ref.PointText(team) != score.GetPoints(team))
            return "points of team " + std::to_string(team) + ": " + score.GetPoints(team) + " instead of " + ref.PointText(team);
        if (score.GetGamesInSet(team, -1) != ref.m_Games[team]) {
            std::snprintf(line, sizeof line, "games of team %d: %d instead of %d", team, score.GetGamesInSet(team, -1), ref.m_Games[team]);
            return line;
        }
    }
    for (int team = 0; team < 2; team++)
        if (score.GetSetsWon(team) != ref.m_Sets[team] || score.CountSetsWon(team) != ref.m_Sets[team])
            return "sets of team " + std::to_string(team);
    // This runs after each point, so a report that comes early, is missing on the last point or
    // comes twice there shows up as a difference.
    if (score.IsMatchOver() != ref.m_Over || events.m_MatchOverCalls != (ref.m_Over ? 1 : 0))
        return "match over";
    if (ref.m_Over)
        return "";
    if (score.IsTieBreak() != ref.m_InTieBreak)
        return "tie break";
    if (score.GetServingTeam() != ref.m_Server || score.GetReceivingTeam() != 1 - ref.m_Server)
        return "serving team " + std::to_string(score.GetServingTeam());
    // Only the serving team's index is compared. The other team's index moves when that team takes
    // over the serve, and is checked then.
    if (events.m_ServerIndex[ref.m_Server] != ref.m_ServerIndex[ref.m_Server])
        return "server within team " + std::to_string(ref.m_Server);
    if (score.GetTeam0End() != ref.m_Team0End || events.m_End[0] != ref.m_Team0End || events.m_End[1] != 1 - ref.m_Team0End)
        return "ends: team 0 at " + std::to_string(score.GetTeam0End());
    return "";
}

} // namespace

// Plays the score and the reference in step: each point goes to both, the two are compared, and
// the first difference or the point limit ends the match with a failure.
ScriptedMatchResult PlayScriptedMatch(const ScriptedMatchOptions &options, const PointWinnerScript &script)
{
    ScriptedMatchResult result;
    FakeScoreEvents events;
    events.m_Players = options.m_Players;
    events.m_Recording = false;
    CMatchScore score;
    score.SetEvents(&events);
    score.SetSetsPerMatch(options.m_SetsPerMatch);
    score.SetGamesPerSet(options.m_GamesPerSet);
    score.SetTieBreakEnabled(options.m_TieBreak);
    score.SetFirstServer(options.m_FirstServer);
    score.NewMatch();
    score.Start();

    ReferenceScore ref;
    ref.m_SetsPerMatch = options.m_SetsPerMatch;
    ref.m_GamesPerSet = options.m_GamesPerSet;
    ref.m_TieBreakRule = options.m_TieBreak;
    ref.m_Players = options.m_Players;
    // Begin uses the one number for both server and end: first server 1 also puts team 0 at end 1,
    // and the score has to agree after the first point.
    ref.Begin(options.m_FirstServer);

    while (!ref.m_Over) {
        // The limit is tested before a point is played, so a match that ends exactly on point
        // m_MaxPoints still passes.
        if (result.m_Points >= options.m_MaxPoints) {
            result.m_Ok = false;
            result.m_Failure = "no result after " + std::to_string(result.m_Points) + " points";
            break;
        }
        // The script must return 0 or 1, because the reference indexes its arrays with the winner
        // and with 1 - winner.
        const int winner = script(score.GetServingTeam());
        score.TeamWonPoint(winner);
        ref.Point(winner);
        result.m_Points++;
        const std::string difference = Difference(score, ref, events);
        if (!difference.empty()) {
            result.m_Ok = false;
            result.m_Failure = "point " + std::to_string(result.m_Points) + ": " + difference;
            break;
        }
        // One line of the transcript: the point's winner and the state it left.
        const int serving = score.GetServingTeam();
        // Points and games go in as raw bytes, the rest as digits. A count of 0 games is a zero
        // byte, so the string below needs the explicit length. Changing the order or the encoding
        // changes the checksums.
        const char line[] = {char('0' + winner), char(score.GetPointsValue(0)), char(score.GetPointsValue(1)),
                             char(score.GetGamesInSet(0, -1)), char(score.GetGamesInSet(1, -1)), char('0' + score.GetSetsWon(0)),
                             char('0' + score.GetSetsWon(1)), char('0' + score.IsTieBreak()), char('0' + serving),
                             char('0' + events.m_ServerIndex[serving]), char('0' + score.GetTeam0End()), '\n'};
        result.m_Checksum = TranscriptChecksum(result.m_Checksum, std::string(line, sizeof line));
    }
    result.m_SetsWon[0] = score.GetSetsWon(0);
    result.m_SetsWon[1] = score.GetSetsWon(1);
    return result;
}

ScriptedMatchResult PlaySeededMatch(unsigned int seed, const ScriptedMatchOptions &options)
{
    GameSrand(seed);
    // Remainders 0, 1 and 2 give the point to the server, 3 and 4 to the receiver. One number is
    // drawn per point, so another draw from GameRand during the match would shift the points that
    // follow.
    return PlayScriptedMatch(options, [](int server) { return GameRand() % 5 < 3 ? server : 1 - server; });
}
