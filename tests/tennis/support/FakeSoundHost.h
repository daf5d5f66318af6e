// Test fake of what the sound reads above the PC layer: menu variables as a
// name -> value map (absent names read 0), a settable camera view, a short
// phrase table and a settable update counter. Installed for its lifetime.
#pragma once

#include "SoundHost.h"

#include <map>
#include <string>
#include <vector>

class FakeSoundHost : public SoundHost {
public:
    FakeSoundHost() { SetSoundHost(this); }
    ~FakeSoundHost() override { SetSoundHost(nullptr); }

    int GetVariableIntValue(const char *name) override
    {
        auto found = m_Variables.find(name);
        return found == m_Variables.end() ? 0 : found->second;
    }
    void SetVariable(const char *name, int value) override { m_Variables[name] = value; }
    void GetCameraPosition(RwV3d *position) override { *position = m_Position; }
    void GetCameraAt(RwV3d *at) override { *at = m_At; }
    float GetCameraFOV() override { return m_FOV; }
    const CommentaryPhrase *GetCommentaryPhrases(int *count) override
    {
        *count = (int)m_Phrases.size();
        return m_Phrases.data();
    }
    unsigned int GetFrameCount() override { return m_FrameCount; }

    // The settings at the manager's start values (stereo, every volume 255).
    void SetDefaultSettings()
    {
        m_Variables["AUDIOMODE"] = 1;
        for (const char *name : {"SFXVOLUME", "MUSICVOLUME", "SPEECHVOLUME", "CROWDVOLUME", "COMMENTARYVOLUME"})
            m_Variables[name] = 255;
    }

    std::map<std::string, int> m_Variables;
    RwV3d m_Position = {0.0f, 0.0f, 0.0f};
    RwV3d m_At = {0.0f, 0.0f, 1.0f};
    float m_FOV = 0.5f;
    std::vector<CommentaryPhrase> m_Phrases;
    unsigned int m_FrameCount = 1;
};
