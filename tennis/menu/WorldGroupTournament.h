// The national-team cup: 16 countries, 15 ties of five rubbers in a knock-out
// bracket (ties 0-7 first round, 8-11 quarter-finals, 12-13 semi-finals, 14
// the final). The person plays every rubber of one country's ties; the other
// ties are simulated. The whole cup is one record, saved as exactly
// WORLD_GROUP_RECORD_SIZE bytes (the fields in order, one signed byte each).
//
// A save is the one file a player may copy or edit, so a loaded record is
// checked whole before any of it is taken (every number that indexes a table,
// for the ties still to come rubbers won that add up to those played, a
// draw the cup could have come to: every country once in the first round,
// later ties filled only by the winners of decided ones, each decided tie five
// rubbers long; and rubbers that hold scores their matches could end at,
// counted for the sides that won them), and every operation on the
// current tie does nothing once the cup is over (current tie 15) or the tie's
// rubbers are all played.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int WORLD_GROUP_COUNTRIES = 16;
constexpr int WORLD_GROUP_TIES = 15;
constexpr int WORLD_GROUP_RUBBERS = 5;
constexpr int WORLD_GROUP_SETS = 5;
constexpr int WORLD_GROUP_DOUBLES = 2;
constexpr size_t WORLD_GROUP_RUBBER_SIZE = 13;
constexpr size_t WORLD_GROUP_TIE_SIZE = 75;
constexpr size_t WORLD_GROUP_RECORD_SIZE = 4 + WORLD_GROUP_TIES * WORLD_GROUP_TIE_SIZE;
// Longest short country name kept (longer define texts are cut).
constexpr int WORLD_GROUP_NAME_SIZE = 48;

struct SWorldGroupRubber {
    int8_t m_Sets[2];                    // sets won by side 0 and side 1
    int8_t m_Games[WORLD_GROUP_SETS][2]; // games of each side in each set
    int8_t m_Reserved;
};

struct SWorldGroupTie {
    int8_t m_Country[2];  // 0..15, -1 while not yet known
    int8_t m_HomeSide;    // the side with the choice of court
    int8_t m_Court;       // the home court of that country number
    int8_t m_NextRubber;  // 0..4, 5 once decided
    int8_t m_Reserved[3];
    int8_t m_Rubbers[2];  // rubbers won by each side
    SWorldGroupRubber m_Rubber[WORLD_GROUP_RUBBERS];
};

struct SWorldGroupTournament {
    int8_t m_Country;     // the person's country
    int8_t m_CurrentTie;  // 0..14, 15 once the final is decided
    int8_t m_Round;       // 1..4, the round of the current tie
    int8_t m_Reserved;
    SWorldGroupTie m_Ties[WORLD_GROUP_TIES];
};

// Rubber order: which player each side fields (1 first, 16 second, 17 both).
extern const int gc_WorldGroupRubberOrder[WORLD_GROUP_RUBBERS][2];
// Countries whose home courts carry each of the four surfaces (CHOSENCOURT).
extern const int gc_WorldGroupSurfaces[4][4];

int WorldGroupRound(int tie);
// The tie the winner of 'tie' moves into (on side 'tie' % 2); -1 for the final.
int WorldGroupNextTie(int tie);
// The side (0 or 1) that won a decided tie: the one with more rubbers.
int WorldGroupTieWinner(const SWorldGroupTie &tie);

SWorldGroupTournament *GetWorldGroupTournament();

// Draws a new cup for 'country' unless one is started; then refreshes the
// short country names and remembers the sets per match and games per set.
void StartWorldGroupTournament(int country);
// True when a computer tie was decided; false on the person's tie or once over.
bool SimulateNextWorldGroupTie();
// The person's current rubber lost; true when that decided the tie.
bool SkipWorldGroupRubber();
// The played rubber from the host's set records; true when it decided the tie.
bool RecordWorldGroupRubber();
// The current tie's winner into its next tie; the current tie advances.
void DecideWorldGroupTie();
// Court of the current tie before its first rubber.
void ChooseWorldGroupCourt();
// The screens' CALL -1: ends the cup in play (the record stays) and puts the
// person's rules back if a rubber's rules still stand.
void ResetWorldGroupTournament();
// A rubber's sets per match and games per set, over the person's own rules,
// which are kept aside (once, however many rubbers follow) ...
void ApplyWorldGroupRubberRules(int setsPerMatch, int gamesPerSet);
// ... and put back after the rubber; nothing when no rubber's rules stand.
void RestoreWorldGroupPersonRules();
bool AreWorldGroupRubberRulesApplied();

// Save slot form. name takes nameSize bytes; data WORLD_GROUP_RECORD_SIZE.
void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *data);
void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *data);
// False (with a trace line, nothing changed) for a record that fails its checks.
bool LoadWorldGroupTournament(const unsigned char *data);
// Record <-> bytes, field by field; the reader checks every field it takes
// and leaves 'out' alone when the record is refused.
void WriteWorldGroupRecord(const SWorldGroupTournament &record, unsigned char *data);
bool ReadWorldGroupRecord(const unsigned char *data, SWorldGroupTournament *out);

// State beside the record.
bool IsWorldGroupStarted();
void SetWorldGroupStarted(bool on);
bool IsWorldGroupMatchInProgress();
void SetWorldGroupMatchInProgress(bool on);
bool IsWorldGroupPersonChoosingCourt();
void SetWorldGroupPersonChoosingCourt(bool on);
const char *GetWorldGroupShortName(int country);
// Back to the state of program start (tests).
void ClearWorldGroupTournament();
