// What a player needs of the application: the computer's difficulty factor,
// names shortened to a pixel width, the split-screen scene, pads, sounds and
// the commentator. The application installs its own, tests a fake; until one
// is installed the players use their own (Player.cpp), which answers as a
// plain match (difficulty factor 0.5, names unshortened). The few operations
// with a body here are the game's own (its sound manager, its pads' rumble,
// names cut to the size given) that every host shares.
#pragma once

#include "rwcore.h"

#include <cstddef>

class CPad;
class CPlayer;

class IPlayerHost {
public:
    virtual ~IPlayerHost() = default;
    // The computer's difficulty factor (0 to 1).
    virtual float GetDifficultyFactor() = 0;
    // name shortened to fit width pixels of font, into out (size bytes, terminated).
    virtual void ShortenName(const char *name, int font, int width, char *out, size_t size);
    // The split-screen scene at the end of a match, and the request to end it.
    virtual bool IsSplitScreen() = 0;
    virtual void EndSplitScreen() = 0;
    // A menu variable (ARCADEROUND for the cut scenes); fallback when unset.
    virtual int GetMenuVariable(const char *name, int fallback) = 0;
    // Seconds a human server has before the serve starts by itself; 0 when
    // the automatic serve is switched off.
    virtual float GetAutoServeTime() = 0;

    // Human control: the application's pad of a slot (null when none), the
    // control configuration it reports (its layout) and whether the free
    // camera holds the input.
    virtual CPad *GetPad(int slot) = 0;
    virtual int GetControlConfig(int slot);
    virtual bool IsFreeCamera() = 0;

    // The hit's effects: sounds (through the game's sound manager), pad
    // rumble, the call-out of an illegal return and the commentator's
    // real-time events; and whether a replay is playing.
    virtual void Play3DSample(int id, const RwV3d &at, int channel, float volume, int frequency);
    virtual void PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency);
    virtual void StartVibration(CPad *pad, int motor, int strength, int duration);
    virtual void RecordMatchEvent(int team, int code, int second, int value, int counter, int display, float hold) = 0;
    virtual void CommentatorEvent(int type, int flags) = 0;
    virtual bool IsReplayPlaying() = 0;

    // The frame update: the count of rendered frames (spaces footsteps), and
    // the ground marker of a human player's controller slot (0-3): whether the
    // application has its clump, and the marker placed at a point and scaled.
    virtual unsigned int GetFrameCount() = 0;
    virtual bool HasIndicatorClump(int slot) = 0;
    virtual void PlaceMarkerClump(int slot, const RwV3d &at, float scale) = 0;

    // Direct aiming at contact: the application holds the match while a
    // player aims; the shot's launch lets it go again.
    virtual void SetAimingShot(bool on) = 0;
};

// Installs the host (null puts the default back).
void SetPlayerHost(IPlayerHost *host);
IPlayerHost &GetPlayerHost();
