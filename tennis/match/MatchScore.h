// The tennis arithmetic of a match: points, games, tie breaks, sets and the
// match, who serves and at which end each team stands. The match state owns
// one and feeds it the winner of each point; everything the score has to say
// to the commentator, crowd, teams and application goes out through the
// installed IScoreEvents.
//
// A normal game keeps 0, 15, 30, 40 and 41 (advantage) per team; a tie break
// keeps plain counts in the same bytes. Game records grow with the match (an
// advantage final set has no bound); at most five sets are kept, so the sets
// per match are clamped to 1-5.
#pragma once

#include "ScoreEvents.h"

#include <cstdint>
#include <vector>

constexpr int MATCH_MAX_SETS = 5;
constexpr uint8_t SCORE_ADVANTAGE = 41;

struct SGameRecord {
    uint8_t m_Points[2]; // team 0, team 1
};

struct SSetRecord {
    int m_FirstGame;   // index of the set's first game record
    int m_GamesPlayed;
    int m_Games[2];    // games won by team 0 and team 1
};

class CMatchScore {
public:
    CMatchScore();
    CMatchScore(const CMatchScore &) = delete;
    CMatchScore &operator=(const CMatchScore &) = delete;

    void SetEvents(IScoreEvents *events) { m_Events = events; }
    void SetGameMode(int mode) { m_GameMode = mode; }
    int GetGameMode() const { return m_GameMode; }

    // Rules. The sets per match are clamped to 1-5 (traced).
    void SetSetsPerMatch(int sets);
    void SetGamesPerSet(int games) { m_GamesPerSet = games; }
    void SetTieBreakEnabled(bool on) { m_TieBreakEnabled = on; }
    int GetSetsPerMatch() const { return m_SetsPerMatch; }
    int GetGamesPerSet() const { return m_GamesPerSet; }
    bool GetTieBreakEnabled() const { return m_TieBreakEnabled; }
    int SetsToWin() const { return (m_SetsPerMatch + 1) / 2; }

    // Match flow: the first server stands at end 0; NewMatch opens the first
    // set, Start resets the indices and records and places the teams.
    void SetFirstServer(int team);
    // A tournament match: team 0 at end 0, the serve as the draw says.
    void SetServeOrder(int serving, int receiving);
    // The tutorial: first set and game, team 0 at its end, first serve.
    void StartTutorial();
    // Flips the ends with no events; the owner moves the teams.
    void FlipEndsQuietly() { m_Team0End = m_Team0End == 0 ? 1 : 0; }
    void NewMatch();
    void Start();
    void TeamWonPoint(int team);
    void NewGame();
    void NewSet();
    void ChangeEnds();
    void SkipSetForTeam(int team);
    // The owner also learns from the application; the score records it here.
    bool IsMatchOver() const { return m_MatchOver; }

    // Queries for the overlays, scoreboards and commentator.
    bool IsTieBreak() const { return m_TieBreak; }
    const char *GetPoints(int team);
    int GetPointsValue(int team) const;
    const char *GetGames(int team, int set);
    int GetGamesInSet(int team, int set) const;
    int CountSetsWon(int team) const;
    const char *GetSetsText(int team);
    int GetWinningTeam() const;
    // Valid until the next point is scored (the records grow).
    const SGameRecord *GetCurrentGameRecord() const;
    // The game before the current one (null before the second game).
    const SGameRecord *GetPreviousGameRecord() const;
    const SSetRecord *GetSetRecord(int set) const;

    int GetServingTeam() const { return m_ServingTeam; }
    // The team that served the match's first point.
    int GetFirstServingTeam() const { return m_FirstServingTeam; }
    int GetReceivingTeam() const { return m_ReceivingTeam; }
    int GetTieBreakServer() const { return m_TieBreakServer; }
    int GetTeam0End() const { return m_Team0End; }
    int GetTeamAtEnd(int end) const;
    int GetServeSide() const { return m_ServeSide; }
    bool GetSecondServe() const { return m_SecondServe; }
    // What the next point would give the team, by the same rules that score
    // it: the game (or tie break), the set, the match. The call-outs of set
    // and match points ask these, so they never disagree with the score.
    bool PointWinsGame(int team) const;
    bool PointWinsSet(int team) const;
    bool PointWinsMatch(int team) const;
    void SetSecondServe(bool on) { m_SecondServe = on; }
    bool HaveEndsChanged() const { return m_EndsChanged; }
    void ClearEndsChanged() { m_EndsChanged = false; }
    int GetCurrentSet() const { return m_CurrentSet; }
    int GetCurrentGame() const { return m_CurrentGame; }
    int GetSetsWon(int team) const { return m_SetsWon[team != 0]; }
    int GetDeuceCount() const { return m_DeuceCount; }
    void SetDeuceCount(int count) { m_DeuceCount = count; }

private:
    bool IsScoringMode() const { return m_GameMode >= 2 && m_GameMode <= 6; }
    bool IsPractice() const { return m_GameMode == 6; }
    SGameRecord &CurrentGame();
    void TieBreakPoint(int team);
    void NormalGamePoint(int team);
    int DecideSet(bool &tieBreakBegun);
    // The set after a game at t0-t1 games: SET_GOES_ON, the winning team (0
    // or 1) or SET_TIE_BREAK.
    static constexpr int SET_GOES_ON = -1;
    static constexpr int SET_TIE_BREAK = 2;
    int JudgeSet(int t0, int t1) const;

    IScoreEvents *m_Events = nullptr;
    int m_GameMode = 2;
    int m_SetsPerMatch = 5;
    int m_GamesPerSet = 6;
    bool m_TieBreakEnabled = true;

    std::vector<SGameRecord> m_Games;
    SSetRecord m_Sets[MATCH_MAX_SETS] = {};
    int m_SetsWon[2] = {};
    int m_CurrentGame = 0;
    int m_CurrentSet = 0;
    int m_SetFirstGame = 0;
    bool m_TieBreak = false;
    int m_TieBreakFirstServer = 0; // team that served the tie break's first point
    int m_TieBreakServer = 0;      // team that served the tie-break point just played
    int m_ServingTeam = 0;
    int m_FirstServingTeam = 0;
    int m_ReceivingTeam = 1;
    int m_ServeSide = 0;
    bool m_SecondServe = false;
    int m_Team0End = -1;
    bool m_EndsChanged = false;
    bool m_MatchOver = false;
    int m_DeuceCount = 0;

    char m_PointsText[2][8] = {};
    char m_GamesText[8] = {};
    char m_SetsText[8] = {};
};
