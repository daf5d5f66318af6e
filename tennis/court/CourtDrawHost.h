// ICourtDrawHost: what drawing the arena and its crowd reaction ask of the
// application, the match and the sound manager above the court. The
// application installs its own host, tests a recording double; until one is
// installed the court uses its own (DefaultCourtDrawHost: no match, every
// official shown, the computer's clock).
#pragma once

#include <ctime>

class ICourtDrawHost {
public:
    virtual ~ICourtDrawHost() = default;
    // The application: replay and split screen, the officials' detail
    // switches, the flash debug switch, the screen's size and the players'
    // and balls' parts of the court pass.
    virtual bool IsReplaying() = 0;
    virtual bool IsSplitScreen() = 0;
    virtual bool LineJudgeDetail() = 0;
    virtual bool BallBoyDetail() = 0;
    virtual bool UmpireDetail() = 0;
    virtual bool CameraFlashDebug() = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual void RenderPlayerShadows() = 0;
    virtual void RenderBalls() = 0;
    virtual void RenderPlayerShotDebug() = 0;
    // The match.
    virtual bool IsSingles() = 0;
    virtual bool IsGameOnscreen() = 0;
    // The crowd's cheer is cut short as its reaction nears the end.
    virtual void QuietenCrowd() = 0;
    // The sound manager.
    virtual bool IsCommentaryBusy() = 0;
    virtual bool IsStreamLoading() = 0;
    // The local time of day; false when it cannot be had.
    virtual bool GetLocalTime(int *hours, int *minutes) = 0;
};

// The host used until the application installs one.
ICourtDrawHost *DefaultCourtDrawHost();
// The computer's local time of day; false when it cannot be had.
bool CourtLocalTime(int *hours, int *minutes);
// The local time of day of a moment given in seconds since 1970.
bool CourtLocalTimeAt(std::time_t when, int *hours, int *minutes);
