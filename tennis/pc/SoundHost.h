// SoundHost: what the sound reads of the game areas above the PC layer — menu
// variables (audio mode, the five volumes, the language), the camera's view
// for positioned samples, the commentator's phrase table and the main loop's
// update counter. Those areas implement it and install it; with none
// installed the sound reads no settings, hears from the origin looking down
// +z and has no commentary phrases.
#pragma once

#include "rwcore.h"

#include <cstdint>

// One entry of the commentator's phrase table; a null name is an empty entry.
struct CommentaryPhrase {
    const char *m_Name;
    uint32_t m_Word;
};

class SoundHost {
public:
    virtual ~SoundHost() = default;
    // An integer menu variable, 0 when absent.
    virtual int GetVariableIntValue(const char *name) = 0;
    virtual void SetVariable(const char *name, int value) = 0;
    // The current camera view: position, look-at vector and field of view.
    virtual void GetCameraPosition(RwV3d *position) = 0;
    virtual void GetCameraAt(RwV3d *at) = 0;
    virtual float GetCameraFOV() = 0;
    // The phrase table and its entry count (empty entries included).
    virtual const CommentaryPhrase *GetCommentaryPhrases(int *count) = 0;
    // Updates run since start-up.
    virtual unsigned int GetFrameCount() = 0;
};

// The installed host, or null; installing null removes it.
void SetSoundHost(SoundHost *host);
SoundHost *GetSoundHost();
