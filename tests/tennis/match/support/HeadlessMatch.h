// A whole computer-versus-computer match with no window and no sound device:
// the demo roster, Newmoves.chr, the tuning files and the hard-court arena
// BRITAIN with its officials from the built DATAPC.PAK, on the Direct3D 8
// stand-in's null device (see HeadlessCourt.h), two (or four) computer
// players at difficulty 3, best of three sets of six games with tie breaks, a
// fixed step of 1/60 s of game time, and GameSrand(seed) once before the match.
//
// The harness is the application double: it answers the match state's, the
// ball's and the players' hosts, counts frames on its own clock, answers a
// replay or split-screen request with CGameState::SkipToGame on the next
// frame and records the match-over report. While it plays it checks, after
// every point, that the score is one point on from the last (a naive scorer
// of the rules plays along), that the point ended through PointFinished,
// after each player's update that it stands inside the court limits, and
// every frame that no player changed state during a dive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HeadlessMatchOptions {
    unsigned int m_Seed = 1;
    bool m_Doubles = false;
    int m_MaxPoints = 0;             // stop after this many points (0: the whole match)
    int m_MaxFrames = 60 * 60 * 60 * 3; // three hours of game time
    // Keep the arena loaded for the next match of the same form, its officials
    // sent home and its marks cleared at each start, instead of loading it
    // per match (for the fuzz target's many short matches).
    bool m_KeepCourt = false;
    // Build the players of the demo roster on the skeletons (root frames and
    // poses) the last such match's players left, instead of making them anew;
    // every player is still a new object (for the fuzz target's matches).
    bool m_KeepPlayers = false;
    // Players (bit n: player n) a scripted person plays through a pad, keys
    // only: it serves with the shot key, and receives by stepping to the
    // ball's line and pressing the shot key as the ball comes; the others are
    // computer players.
    unsigned int m_Persons = 0;
    int m_Difficulty = 3; // the computer's level, 1-5
    float m_PressLead = 0.7f; // how long before the ball reaches the person it presses, s
};

struct HeadlessMatchResult {
    bool m_MatchOver = false;   // SetMatchOver was reported
    int m_MatchOverReports = 0;
    int m_Frames = 0;
    int m_Points = 0;           // points scored
    int m_RallyPoints = 0;      // points of two shots or more
    int m_ReturnWins[2] = {};   // points won by each team with a return (not the serve)
    int m_Launches = 0;
    int m_Sets[2] = {};
    std::string m_Transcript;   // a line per point: frame, winning team, returns, the full score
    std::string m_Games;        // a line per game: the games and sets after it
    uint64_t m_Checksum = 0xcbf29ce484222325ull; // FNV-1a over the ball's and the launches' bits
    // Over every player's place, heading, state, sequence and bones each frame, a word at a time.
    uint64_t m_PlayerChecksum = 0xcbf29ce484222325ull;
    std::vector<std::string> m_Failures;        // broken checks, first ones only
    // The arena's part.
    int m_Officials = 0;          // umpire, line judges and ball boys on court
    bool m_PostsCollide = false;  // both net posts are collision cylinders of the court
    int m_BallBoysSent = 0;       // times a ball boy went for the ball
    int m_BallBoysAwayFrames = 0; // frames with a ball boy away from his post
    int m_LineJudgePointingFrames = 0; // frames with a line judge pointing out a call
    int m_WideOuts = 0;           // balls out whose first bounce was wide of the side lines
    int m_BodyStrikes = 0;        // balls that struck a player's body
    std::map<int, int> m_Samples; // sound samples played, by id
    // The persons' part: balls of the other team that bounced in on a
    // person's half (serves and rally balls apart), and how many of them the
    // person sent back to bounce in; the points each team won.
    int m_PersonServesFaced = 0, m_PersonServesReturned = 0;
    int m_PersonRallyFaced = 0, m_PersonRallyReturned = 0;
    int m_PointsWon[2] = {};
    int m_LongestServeRepeat = 0; // most launches of the serve within one point
    int m_Lets = 0;
};

// Opens the archive (nullptr: the built game folder's DATAPC.PAK) and reads
// what every match shares; false with the reason when something is missing.
// Later calls return the first result.
bool LoadHeadlessMatchData(const char *pak, std::string *error);

// Reads the player tuning files from the archives again (after a patch
// archive replaced one), for the next matches.
void ReloadHeadlessMatchTuning();

// Reads the roster from the archives (a patch archive may replace it), which
// the next matches play with in place of the demo roster, its players wearing
// its kits on the one character file; false when the roster has under two
// players. DropHeadlessMatchRoster goes back to the demo roster.
bool LoadHeadlessMatchRoster(std::string *error);
void DropHeadlessMatchRoster();

// Keeps the players' models read for every later match of the process (for
// the fuzz target's many short matches): a player's character and the demo
// roster's heads are copied from the kept models instead of being read from
// the archive per match, and the players' sequence lists, made from the
// models and the sequence table, are kept until ReloadHeadlessMatchTuning
// reads a different table.
void KeepHeadlessMatchModels();

// Plays one match (LoadHeadlessMatchData first); a roster too small for the
// match gives a result with that failure and no frames.
HeadlessMatchResult PlayHeadlessMatch(const HeadlessMatchOptions &options);

// Where the time went in the matches since profiling was switched on
// (seconds of wall clock): the whole frames, the shot search, the players'
// update (their animation included) and the court's update (the officials'
// animation included).
struct HeadlessMatchProfile {
    double m_Total = 0.0, m_ShotSearch = 0.0, m_Animation = 0.0, m_Court = 0.0;
};
const HeadlessMatchProfile &GetHeadlessMatchProfile();
void EnableHeadlessMatchProfile(bool on);
