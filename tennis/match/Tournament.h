// The knock-out tournament: 32 players over five rounds and 31 matches at one
// of ten tournaments. The human is roster player 31; the other 31 are the
// computer's. The menus build a draw, step from match to match, play the
// human's matches on court, let the draw settle the computer-only ones by
// the players' ratings, credit prize money by the round reached and save the
// whole state as one 4184-byte block.
//
// A draw is 31 match records of four places: side A's two players, then side
// B's. A place is 255 when empty, else the roster index in bits 0-5, 0x40 on
// the winner's entries once the match is decided and 0x80 for a computer
// player. Matches 0-15 are the first round, 16-23 the second, 24-27 the
// quarter finals, 28 and 29 the semi finals and 30 the final.
//
// A saved block comes from the user's disk: it is checked whole (every index
// it holds, every count and every name, and a current draw the tournament
// could have come to) before any of it is taken, and a
// block that does not fit is refused with the current state left as it was.
// An empty place never counts as a winner, and nothing moves past the final.
//
// The person is always entry 31 of the draw; the roster player the person
// chose to play as trades places with roster player 31 in every lookup of a
// record (names, ratings and the models on court), so each of the 32 roster
// players still takes part once. The choice is kept in the block's first
// reserved byte, so a saved tournament keeps it.
//
// The computer's matches are settled by the tournament's own random numbers
// (the game's generator rule on a state of its own, seeded from the game's
// generator by each new draw) whose state is saved in the block's second
// reserved field: a loaded tournament plays the matches after the saved one
// out the same way on every load of the file. A block saved before the state
// was kept (all zero there) seeds it from the block's own bytes.
#pragma once

#include "TournamentHost.h"

#include <cstddef>
#include <cstdint>

constexpr size_t TOURNAMENT_STATE_SIZE = 4184;
constexpr int TOURNAMENT_COUNT = 10;
constexpr int TOURNAMENT_PLAYERS = 32;
constexpr int TOURNAMENT_MATCHES = 31;
constexpr int TOURNAMENT_FINAL = 30;
constexpr int TOURNAMENT_LINE_NAME_SIZE = 40;
constexpr int TOURNAMENT_HUMAN = 31;
constexpr uint8_t DRAW_EMPTY = 255;
constexpr uint8_t DRAW_INDEX = 0x3F;
constexpr uint8_t DRAW_WINNER = 0x40;
constexpr uint8_t DRAW_COMPUTER = 0x80;

// The saved state block, field by field (offsets in the saved form).
struct STournamentState {
    uint8_t m_QuarterFlag;                       // 0
    uint8_t m_Tournament;                        // 1: 0 to 9
    uint8_t m_Round;                             // 2: 0 first round .. 4 final
    uint8_t m_Match;                             // 3: 0 to 30
    int32_t m_TotalWinnings[TOURNAMENT_PLAYERS]; // 4: finished tournaments, per roster player
    int32_t m_Winnings[TOURNAMENT_PLAYERS];      // 132: the current tournament
    char m_LineNames[TOURNAMENT_MATCHES][2][TOURNAMENT_LINE_NAME_SIZE]; // 260: side A, side B
    uint8_t m_LineWinner[TOURNAMENT_MATCHES][2]; // 2740
    uint8_t m_Reserved[118];                     // 2802: [0] the person's roster player + 1 (0: player 31); the rest kept as read
    uint8_t m_Draws[TOURNAMENT_COUNT][TOURNAMENT_MATCHES][4]; // 2920
    uint8_t m_Reserved2[8];                      // 4160: [0-3] the computer's matches' random state, little-endian; the rest kept as read
    int32_t m_MatchesPlayed;                     // 4168
    int32_t m_SavedSetsPerMatch;                 // 4172
    int32_t m_SavedGamesPerSet;                  // 4176
    int32_t m_SavedResult;                       // 4180
};

// The rounds: round r (0 first .. 4 final) holds the matches from
// gc_TournamentRoundStart[r] up to the next round's start.
extern const int gc_TournamentRoundStart[6];
int TournamentRoundOf(int match);
// The match a match's winner moves into (on side A from a round's even
// match, side B from its odd one); -1 for the final.
int TournamentWinnerMatch(int match);
// The prize share of a match won in round 0 to 4 of a tournament with that
// fund (0 beyond): 1%, 1.75%, 7.5%, 20% and 50%.
int32_t TournamentPrizeShare(uint32_t fund, int round);

// The block's saved form and back. ReadTournamentState checks everything
// (the winnings against the prize shares of the ten tournaments' funds) and
// changes nothing in state unless it returns true; why is in the trace.
void WriteTournamentState(const STournamentState &state, uint8_t out[TOURNAMENT_STATE_SIZE]);
bool ReadTournamentState(const uint8_t *data, size_t size, const uint32_t funds[TOURNAMENT_COUNT],
                         STournamentState *state);

class CTournament {
public:
    CTournament();
    CTournament(const CTournament &) = delete;
    CTournament &operator=(const CTournament &) = delete;

    // The menus and application behind the draw; null puts the defaults back.
    void SetHost(ITournamentHost *host);

    // A new draw for tournament t (0 to 9); keepEmpty leaves the draw empty.
    void InitTournament(int t, int keepEmpty);
    // Moves to the next match, advancing winners, and settles it when only
    // computer players take part. Nothing happens past the final.
    void TournamentNextMatch();
    // After the human's match: 1 when side B won, 0 when side A won.
    int TournamentGetMatchResult();
    // Marks the current match's winner and credits the round's prize share.
    void RecordTournamentMatchWinner();
    void BuildTournamentDrawNames();
    int GetTournamentMatchNumber() const { return m_State.m_Match; }
    // Plays out the computer's matches from the current one on: each match
    // without the person is settled, recorded and left behind, until the
    // person's next undecided match or the final's result.
    void PlayComputerMatches();
    // Whether the current match is the person's and still undecided.
    bool IsPersonToPlay() const;
    bool IsPastEighthMatch() const;

    // The block into buffer (bufferSize at least TOURNAMENT_STATE_SIZE; null
    // only records the result) with its description, bounded by descriptionSize.
    bool GetTournamentSaveData(char *description, size_t descriptionSize, uint8_t *buffer, size_t bufferSize);
    // Back from the person's match (the current one, still undecided): counts
    // it among the matches played, then as GetTournamentSaveData. False, with
    // nothing changed, when the current match is not the person's to play.
    bool RecordPersonMatch(char *description, size_t descriptionSize, uint8_t *buffer, size_t bufferSize);
    // The block as it stands, with the match rules now in force and the
    // current result: what Save writes before any match since a start or load.
    void WriteSavePoint(uint8_t out[TOURNAMENT_STATE_SIZE]);
    // Restores a saved block; false, with nothing changed, when it does not fit.
    bool LoadTournament(const uint8_t *data, size_t size);
    // The same through a file of the saves folder (written to a temporary
    // name first). Save: 1 written, 0 write failed, -1 not created.
    int SaveTournamentFile(const char *path, char *description, size_t descriptionSize);
    bool LoadTournamentFile(const char *path);

    // The roster player the person plays as (0 to 31; 31 until one is
    // chosen), and the roster record behind a draw entry's index.
    void SetPersonPlayer(int player);
    int GetPersonPlayer() const;
    int RosterOf(int entry) const;

    // The menus and application behind the draw (its stand-in while none is installed).
    ITournamentHost &GetHost() const { return Host(); }

    // State the menus and tests read.
    const STournamentState &GetState() const { return m_State; }
    STournamentState &EditState() { return m_State; }
    bool IsFinished() const { return m_Finished; }
    int GetMatchResult() const { return m_MatchResult; }
    void SetMatchResult(int result) { m_MatchResult = result; }
    int GetResultPlayer() const { return m_ResultPlayer; }
    // The prize share of a match won in the round (0 to 4; 0 beyond) of this tournament.
    int32_t GetPrizeShare(int round) const;
    const uint8_t *GetMatchRecord(int match) const;
    // The state of the random numbers that settle the computer's matches.
    uint32_t GetComputerRandState() const;
    void SetComputerRandState(uint32_t state);

private:
    ITournamentHost &Host() const;
    uint8_t *CurrentMatch() { return m_State.m_Draws[m_State.m_Tournament][m_State.m_Match]; }
    void AdvanceWinners();
    void SettleComputerMatch();
    // 0 to 32767 from the state in the block, advancing it.
    int ComputerRand();

    ITournamentHost *m_Host = nullptr;
    STournamentState m_State;
    bool m_Finished = false;  // the final has been recorded
    int m_MatchResult = 0;    // 0 side A won the current match, 1 side B
    int m_ResultPlayer = -1;  // roster index of the last human match's winner
};

extern CTournament gc_Tournament;
