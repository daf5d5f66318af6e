// A recording stand-in for the application the shell drives, and its host:
// every call the shell makes goes into the host's event list (which outlives
// the application), the skeleton's own start-up runs on the tests' fake
// device, and a test script runs at every update with time (Update(0) is
// recorded too). Failures can be asked of the application's creation, its
// engine start-up and its own start-up after the engine started.
#pragma once

#include "Pad.h"
#include "ShellApp.h"
#include "ShellGlobals.h"

#include <functional>
#include <string>
#include <vector>

class FakeShellApp;

class FakeShellHost : public CShellHost {
public:
    CShellApp *CreateTennisApp() override;
    void DestroyBallLights() override { m_Events.push_back("DestroyBallLights"); }

    bool m_FailCreate = false;
    bool m_FailRwInitialise = false;
    // Set: the application's start-up refuses after the engine started, with this as its reason.
    const char *m_StartFailure = nullptr;
    // Runs at every update with time; the count is the number of such updates so far (1 for the first).
    std::function<void(FakeShellApp &app, int count, float seconds)> m_OnUpdate;
    // Runs when the application is asked to terminate the engine (before it does).
    std::function<void()> m_OnTerminate;
    // Runs at every update of no time (the background's).
    std::function<void()> m_OnIdleUpdate;
    std::vector<std::string> m_Events;
    std::vector<float> m_UpdateSeconds;   // every update with time
    std::vector<int> m_FrameCountAtUpdate; // GframeCount as each update with time began
    std::vector<std::string> m_Words;     // what ParseCommandLine was handed
};

class FakeShellApp : public CShellApp {
public:
    explicit FakeShellApp(FakeShellHost &host) : CShellApp(640, 448), m_Host(host) {}
    ~FakeShellApp() override
    {
        m_Host.m_Events.push_back("~App");
        if (m_Running)
            RwTerminate();
    }

    int RwInitialise(HWND window) override
    {
        m_Host.m_Events.push_back("RwInitialise");
        if (m_Host.m_FailRwInitialise || !RwSkel::RwInitialise(window))
            return 0;
        m_Running = true;
        return m_Host.m_StartFailure == nullptr ? 1 : 0;
    }
    const char *GetStartFailure() const override { return m_Host.m_StartFailure; }
    int RwTerminate() override
    {
        m_Host.m_Events.push_back("RwTerminate");
        if (m_Host.m_OnTerminate)
            m_Host.m_OnTerminate();
        if (!m_Running)
            return 1;
        m_Running = false;
        return RwSkel::RwTerminate();
    }
    int Update(float seconds) override;
    int CommandLine(const char *text) override
    {
        m_Host.m_Events.push_back(std::string("CommandLine ") + text);
        return 1;
    }
    int CameraSize(RwRect *rect) override
    {
        m_Host.m_Events.push_back(rect == nullptr ? std::string("CameraSize null")
                                                  : "CameraSize " + std::to_string(rect->w) + "x" +
                                                        std::to_string(rect->h));
        return 1;
    }
    int ParseCommandLine(int count, char **words) override
    {
        m_Host.m_Events.push_back("ParseCommandLine");
        for (int i = 0; i < count; i++)
            m_Host.m_Words.push_back(words[i]);
        return count;
    }
    void InitPads() override
    {
        m_Host.m_Events.push_back("InitPads");
        m_PadsMade = true;
    }
    CPad *GetPad(int n) override
    {
        m_Host.m_Events.push_back("GetPad " + std::to_string(n));
        return m_PadsMade && n >= 0 && n < 4 ? &m_Pads[n] : nullptr;
    }

    CPad m_Pads[4];

private:
    FakeShellHost &m_Host;
    bool m_Running = false;
    bool m_PadsMade = false;
};

inline CShellApp *FakeShellHost::CreateTennisApp()
{
    m_Events.push_back("CreateTennisApp");
    return m_FailCreate ? nullptr : new FakeShellApp(*this);
}

inline int FakeShellApp::Update(float seconds)
{
    if (seconds == 0.0f) {
        m_Host.m_Events.push_back("Update 0");
        if (m_Host.m_OnIdleUpdate)
            m_Host.m_OnIdleUpdate();
        return 1;
    }
    m_Host.m_Events.push_back("Update");
    m_Host.m_UpdateSeconds.push_back(seconds);
    m_Host.m_FrameCountAtUpdate.push_back(GframeCount);
    if (m_Host.m_OnUpdate)
        m_Host.m_OnUpdate(*this, (int)m_Host.m_UpdateSeconds.size(), seconds);
    return 1;
}
