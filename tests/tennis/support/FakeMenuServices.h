// Recording fakes of the services the menu commands reach: the sound manager
// (every call kept as a line of text), key bindings and pads, and the host
// (quit requests, overlay batches, play and screen calls, and a text width of
// 6 units per character).
#pragma once

#include "MenuInput.h"
#include "MenuHost.h"
#include "MenuSound.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Three independent fakes, for sound, bindings and host, that log commands and answer queries from
// fields the test sets. Sound calls are formatted through one private Add, while the host builds
// its lines itself and keeps quits, overlay batches and menu view uses out of m_Calls. The
// bindings fake carries state between calls: capturing certain controls switches the current set,
// which changes the names it returns afterwards.
class FakeMenuSound : public IMenuSound {
public:
    void PlaySfx(int id, int channel, int frequency) override { Add("PlaySfx %d %d %d", id, channel, frequency); }
    // Just one channel can be playing at a time; with the default of -1, channels 0 and up are all
    // silent.
    bool IsChannelPlaying(int channel) override { return channel == m_PlayingChannel; }
    bool PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency) override
    {
        // Floats are written with %g, so a delay of 1.5 reads "1.5" and 2.0 reads "2".
        Add("PlaySampleDelayed %d %g %d %d %g %d", id, (double)delay, channel, level, (double)pan, frequency);
        return true;
    }
    bool StartCrowdStream(int stream, int level) override
    {
        Add("StartCrowdStream %d %d", stream, level);
        return true;
    }
    void PlayCommentaryStream(int id, int level, int a, int b) override
    {
        // The id is reduced to whether it lies in 0 to 254: 12 and 200 are both logged as 0, 255
        // and -3 as -1. A test can check that a stream was chosen, but not which.
        Add("PlayCommentaryStream %d %d %d %d", id >= 0 && id < 255 ? 0 : -1, level, a, b);
    }
    void StopCommentaryStream() override { Add("StopCommentaryStream"); }
    void PlayMusic(int track) override { Add("PlayMusic %d", track); }
    void StopMusic() override { Add("StopMusic"); }
    void PauseAll() override { Add("PauseAll"); }
    void ResumeAll() override { Add("ResumeAll"); }

    std::vector<std::string> m_Calls;
    int m_PlayingChannel = -1;

private:
    template <class... T>
    void Add(const char *format, T... values)
    {
        char line[128];
        // Without values the text is copied through "%s", so it is not itself read as a format.
        // Either way a line longer than 127 characters is cut.
        if constexpr (sizeof...(T) == 0)
            snprintf(line, sizeof line, "%s", format);
        else
            snprintf(line, sizeof line, format, values...);
        m_Calls.push_back(line);
    }
};

class FakeMenuBindings : public IMenuBindings {
public:
    const char *CaptureBinding(int control) override
    {
        m_Captures.push_back(control);
        // Controls 256 to 259 select sets 1 to 4, so 257 makes m_Set 2. They fall through to
        // "UNDEFINED", since only 0 to 8 can return a pressed key.
        if (control >= 256 && control <= 259)
            m_Set = control - 255;
        // The pointer refers to m_Pressed itself and is good only until the test changes that
        // string.
        if (control >= 0 && control <= 8 && !m_Pressed.empty())
            return m_Pressed.c_str();
        return "UNDEFINED";
    }
    const char *GetBindingName(int control) override
    {
        // Set 2, control 5 gives "S2C5". The buffer is shared by all calls, so a caller that needs
        // two names must copy the first before asking for the second.
        snprintf(m_Name, sizeof m_Name, "S%dC%d", m_Set, control);
        return m_Name;
    }
    int GetSharingControl(int control) override
    {
        // Controls outside the table of ten answer -1, the same as a control that shares its input
        // with none.
        return control >= 0 && control < 10 ? m_Sharing[control] : -1;
    }
    int GetPadCount() override { return 2 + m_Joysticks; }

    std::string m_Pressed;  // the key name captured; empty: nothing pressed
    int m_Sharing[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // by control: the other control on its input
    std::vector<int> m_Captures;
    int m_Set = 1;
    int m_Joysticks = 0;

private:
    char m_Name[16] = {};
};

class FakeMenuHost : public IMenuHost {
public:
    void PostQuit(int code) override { m_Quits.push_back(code); }
    // Counts bytes, ignoring the first argument: "Menu" is 24 units wide, and null is 0.
    float GetTextWidth(int, const char *text) override { return text != nullptr ? 6.0f * (float)strlen(text) : 0.0f; }
    // Begin and end go into one string, so their pairing and order can be compared at once: one
    // batch reads "begin end ", with the trailing space.
    void BeginOverlay() override { m_Overlay += "begin "; }
    void EndOverlay() override { m_Overlay += "end "; }
    void SkipToGame() override { m_Calls.push_back("SkipToGame"); }
    void SetWidescreen(bool on) override { m_Calls.push_back(on ? "SetWidescreen 1" : "SetWidescreen 0"); }
    void SetScreenPosition(int x, int y) override
    {
        m_Calls.push_back("SetScreenPosition " + std::to_string(x) + " " + std::to_string(y));
    }
    void SetGamma(int value) override { m_Calls.push_back("SetGamma " + std::to_string(value)); }
    void SwapCamera(int view) override { m_Calls.push_back("SwapCamera " + std::to_string(view)); }
    // A fixed pulse and frame counter the test sets.
    float GetPulse() override { return m_Pulse; }
    int GetFrameCounter() override { return m_FrameCounter; }
    void CameraLookAt(int view, const float from[3], const float at[3]) override
    {
        // Both points are read as three floats each; view 0 from (0, 1.5, 2) at the origin gives
        // "LookAt 0 0 1.5 2 0 0 0".
        m_Calls.push_back("LookAt " + std::to_string(view) + " " + Numbers(from, 3) + " " + Numbers(at, 3));
    }
    void SetCameraFOV(float fov, int view) override
    {
        // The single float is passed as an array of one so that it gets the same %g format; the
        // view comes after it, unlike in LookAt.
        m_Calls.push_back("SetFOV " + Numbers(&fov, 1) + " " + std::to_string(view));
    }
    void SetCameraViewSubRaster(int view, int parent, int x, int y, int w, int h) override
    {
        char text[96];
        snprintf(text, sizeof text, "SubRaster %d %d %d %d %d %d", view, parent, x, y, w, h);
        m_Calls.push_back(text);
    }
    void UseMenuView() override { ++m_MenuViews; }
    bool HasVideoDevice() override { return m_VideoDevice; }
    void InitializeGame(int number) override { m_Calls.push_back("InitializeGame " + std::to_string(number)); }
    void SetRealTimeLoading(bool on) override { m_Calls.push_back(on ? "RealTimeLoading 1" : "RealTimeLoading 0"); }
    // An unset factory gives null, as calling an empty std::function would throw.
    IMenuFlag *CreateFlag() override { return m_MakeFlag ? m_MakeFlag() : nullptr; }
    // Numbers with %g, space-separated.
    static std::string Numbers(const float *values, int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i) {
            char text[32];
            snprintf(text, sizeof text, "%g", (double)values[i]);
            // The separator goes before each value but the first, so no space trails and a count
            // of 0 gives an empty string.
            out += (i == 0 ? "" : " ") + std::string(text);
        }
        return out;
    }
    std::function<IMenuFlag *()> m_MakeFlag;
    float m_Pulse = 0.0f;
    int m_FrameCounter = 0;
    int m_MenuViews = 0;
    bool m_VideoDevice = true;
    std::vector<int> m_Quits;
    std::vector<std::string> m_Calls;
    std::string m_Overlay;
};
