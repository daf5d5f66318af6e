// Plays whole matches point by point on a CMatchScore with recording events,
// checking after every point that the score is the one a naive scorer of the
// rules of tennis (ReferenceScore) holds: point texts, games, sets, tie break,
// serving team and server, ends, and the match-over report (once, at the end).
// Each point's state goes into a transcript whose 64-bit FNV-1a checksum the
// tests compare with a committed golden value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ScriptedMatchOptions {
    int m_SetsPerMatch = 3;
    int m_GamesPerSet = 6;
    bool m_TieBreak = true;
    int m_Players = 1;     // per team
    int m_FirstServer = 0;
    int m_MaxPoints = 5000; // a script that never ends the match fails
};

struct ScriptedMatchResult {
    bool m_Ok = true;
    std::string m_Failure; // first difference, with the point number
    int m_Points = 0;
    int m_SetsWon[2] = {};
    uint64_t m_Checksum = 0xcbf29ce484222325ull; // FNV-1a of the transcript
};

// Next point's winner (0 or 1) given the serving team.
using PointWinnerScript = std::function<int(int servingTeam)>;

ScriptedMatchResult PlayScriptedMatch(const ScriptedMatchOptions &options, const PointWinnerScript &script);

// A match whose points are drawn from GameRand after seeding it: the server
// wins three points in five, which brings deuces, breaks and tie breaks.
ScriptedMatchResult PlaySeededMatch(unsigned int seed, const ScriptedMatchOptions &options);

// Continues an FNV-1a checksum over a text.
uint64_t TranscriptChecksum(uint64_t sum, const std::string &text);
