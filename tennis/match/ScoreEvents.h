// What the match score tells the rest of the game. The score arithmetic sits
// in the match layer but its audience (commentator, crowd, call-out recorder,
// the application's match-over state, the teams' servers and ends) is spread
// over the layers around it, so the owner of the score installs one of these.
#pragma once

// Commentator events raised by the score.
enum EScoreCommentary {
    SCORE_COMMENT_POINT = 2,
    SCORE_COMMENT_GAME = 3, // a tie break won
    SCORE_COMMENT_SET = 4,
    SCORE_COMMENT_MATCH_START = 5,
};

// Call-out recorder events raised by the score (negative, team 0's form).
constexpr int SCORE_CALLOUT_CHANGE_ENDS = -12;
constexpr int SCORE_CALLOUT_TIE_BREAK = -15;

class IScoreEvents {
public:
    virtual ~IScoreEvents() = default;
    virtual void Commentary(int event) = 0;          // EScoreCommentary
    virtual void GameWonNotice() = 0;                // a normal game was just won
    virtual void NewGameNotice() = 0;                // the next game begins
    virtual void CrowdEvent(int kind) = 0;           // 0 point, 1 game, 2 set, 4 practice set
    virtual void CrowdAmbienceLevel(int level) = 0;  // 0 to 255
    virtual void RecordMatchEvent(int event, int value, float hold) = 0;
    virtual void SetMatchOver(int over) = 0;
    virtual void NextServer(int team) = 0;           // the team takes over the serve
    virtual void SetCourtEnd(int team, int end) = 0;
    virtual void LineJudgesSit() = 0;
    virtual void ClearSetPointCounts() = 0;          // both teams
    virtual void ClearGameCounts() = 0;              // both teams' break points and advantages
};
