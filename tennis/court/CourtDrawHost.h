// ICourtDrawHost: what drawing the arena and its crowd reaction ask of the
// application, the match and the sound manager above the court. Every
// operation has a harmless answer here, so the court draws on its own; the
// application installs its own host, tests a recording double.
#pragma once

#include <ctime>

class ICourtDrawHost {
public:
    virtual ~ICourtDrawHost() = default;
    // The application.
    virtual bool IsReplaying() { return false; }
    virtual bool IsSplitScreen() { return false; }
    virtual bool LineJudgeDetail() { return true; }
    virtual bool BallBoyDetail() { return true; }
    virtual bool UmpireDetail() { return true; }
    virtual bool CameraFlashDebug() { return false; }
    virtual int GetScreenWidth() { return 640; }
    virtual int GetScreenHeight() { return 448; }
    virtual void RenderPlayerShadows() {}
    virtual void RenderBalls() {}
    virtual void RenderPlayerShotDebug() {}
    // The match.
    virtual bool IsSingles() { return true; }
    virtual bool IsGameOnscreen() { return true; }
    virtual void QuietenCrowd() {}
    // The sound manager.
    virtual bool IsCommentaryBusy() { return false; }
    virtual bool IsStreamLoading() { return false; }
    // The local time of day; false when it cannot be had.
    virtual bool GetLocalTime(int *hours, int *minutes)
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        if (!localtime_r(&now, &local))
            return false;
        *hours = local.tm_hour;
        *minutes = local.tm_min;
        return true;
    }
};

// The host used until the application installs one.
ICourtDrawHost *DefaultCourtDrawHost();
