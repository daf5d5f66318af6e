// What a player needs of the application: the computer's difficulty factor,
// names shortened to a pixel width, the split-screen scene, pads, sounds and
// the commentator. The application installs its own; the default answers as
// a plain match (difficulty factor 0.5, names unshortened).
#pragma once

#include "rwcore.h"

#include <cstddef>

class CPad;
class CPlayer;

class IPlayerHost {
public:
    virtual ~IPlayerHost() = default;
    // The computer's difficulty factor (0 to 1).
    virtual float GetDifficultyFactor() { return 0.5f; }
    // name shortened to fit width pixels of font, into out (size bytes, terminated).
    virtual void ShortenName(const char *name, int font, int width, char *out, size_t size);
    // The split-screen scene at the end of a match, and the request to end it.
    virtual bool IsSplitScreen() { return false; }
    virtual void EndSplitScreen() {}
    // A menu variable (ARCADEROUND for the cut scenes); fallback when unset.
    virtual int GetMenuVariable(const char *, int fallback) { return fallback; }
    // Seconds a human server has before the serve starts by itself; 0 when
    // the automatic serve is switched off.
    virtual float GetAutoServeTime() { return 12.0f; }

    // Human control: the application's pad of a slot (null when none), the
    // control configuration it reports (its layout) and whether the free
    // camera holds the input.
    virtual CPad *GetPad(int) { return nullptr; }
    virtual int GetControlConfig(int slot);
    virtual bool IsFreeCamera() { return false; }

    // The hit's effects: sounds (through the game's sound manager), pad
    // rumble, the call-out of an illegal return and the commentator's
    // real-time events; and whether a replay is playing.
    virtual void Play3DSample(int id, const RwV3d &at, int channel, float volume, int frequency);
    virtual void PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency);
    virtual void StartVibration(CPad *pad, int motor, int strength, int duration);
    virtual void RecordMatchEvent(int, int, int, int, int, int, float) {}
    virtual void CommentatorEvent(int, int) {}
    virtual bool IsReplayPlaying() { return false; }

    // The frame update: the count of rendered frames (spaces footsteps), and
    // the ground marker of a human player's controller slot (0-3): whether the
    // application has its clump, and the marker placed at a point and scaled.
    virtual unsigned int GetFrameCount() { return 0; }
    virtual bool HasIndicatorClump(int) { return false; }
    virtual void PlaceMarkerClump(int, const RwV3d &, float) {}

    // Direct aiming at contact: the application holds the match while a
    // player aims; the shot's launch lets it go again.
    virtual void SetAimingShot(bool) {}
};

// Installs the host (null puts the default back).
void SetPlayerHost(IPlayerHost *host);
IPlayerHost &GetPlayerHost();
