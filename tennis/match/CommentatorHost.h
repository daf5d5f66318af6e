// What the commentator reads of the match and the application, and how it
// speaks. The situation it describes comes from the match state, the ball,
// the players and the application's cup and arcade progress, several of which
// sit above match play or are built after it, so the owner of those installs
// an implementation with CCommentator::SetHost. The sound and the clock go
// through the same interface, so tests record what is spoken and set the time.
//
// Until a host is installed the commentator uses its own (Commentator.cpp):
// a singles exhibition on court 0 with nothing happening. The sound and the
// clock have the game's own bodies here (gc_Sound, the platform's
// millisecond timer), which every host shares unless a test records them.
#pragma once

#include <cstdint>

// The shot class of the point's last hitter, as far as the commentator cares.
enum ECommentShot { COMMENT_SHOT_OTHER = 0, COMMENT_SHOT_DIVE = 1, COMMENT_SHOT_LOB = 2 };

// How the match was set up, read at the start of a match.
struct SCommentMatchSetup {
    bool m_Singles = true;
    int m_GameMode = 2;     // 3 arcade, 5 team cup (the match state's modes)
    int m_CupTie = 0;       // team cup: the current tie, 0 to 14
    int m_CupRubber = 0;    // team cup: the tie's current rubber, 0 to 4
    int m_ArcadeRound = 0;  // arcade: ARCADEROUND, 1 to 5
    int m_CourtIndex = 0;   // 0 to 15
};

// One team's score as the phrase conditions measure it.
struct SCommentTeamScore {
    int m_SetsWon = 0;   // sets won before the current set
    int m_Games = 0;     // games in the current set
    int m_Points = 0;    // points of the current game: 0, 15, 30, 40, 41 (advantage); tie-break counts
    float m_LastShotSpeed = 0.0f; // the team's last shot
};

// The moment an event describes.
struct SCommentSituation {
    SCommentTeamScore m_Team[2];
    int m_CurrentSet = 0;       // 0 to 4
    bool m_GameHadDeuce = false;
    int m_ServingTeam = 0;      // team of the current server, -1 for none
    int m_RallyCount = 0;       // returns after the serve; 0 while the ball in play is the serve
    int m_ServerServeSpeed = 0; // SERVESPEED of the server's roster record
    int m_HitterTeam = -1;      // team of the current ball's hitter, -1 for none
    bool m_BallHitNet = false;
    bool m_BallIn = false;
    float m_LineDistance = 0.0f; // metres from the nearest line of the last bounce (absolute)
    int m_LastHitterTeam = -1;   // team of the point's last hitter, -1 for none
    int m_LastHitterShot = COMMENT_SHOT_OTHER;
};

class ICommentatorHost {
public:
    virtual ~ICommentatorHost() = default;

    // The match.
    virtual SCommentMatchSetup GetMatchSetup() = 0;
    virtual SCommentSituation GetSituation() = 0;
    virtual bool IsSingles() = 0;
    virtual bool IsGameOnscreen() = 0;
    virtual bool IsMatchOver() = 0;
    virtual int GetEndOfMatchScene() = 0;

    // The application's players 0 to 3.
    virtual bool HasPlayer(int player) = 0;
    virtual bool IsPlayerComputer(int player) = 0;
    virtual float GetPlayerTemper(int player) = 0; // TEMPER of the player's roster record

    // The crowd's cheer at a long rally.
    virtual void CrowdCheer() = 0;

    // Sound and time.
    virtual bool PlayCommentaryStream(int stream, int level, int a, int b);
    virtual bool IsCommentaryBusy();
    virtual uint32_t GetTimeMs(); // the platform's millisecond timer
};
