// Runs WinMain in a fresh folder on the tests' fake device, with virtual
// windows, a fake clock (Sleep advances it), a fixed wall clock and the
// recording application; by default the first update closes the window.
#pragma once

#include "FakeDisplayModes.h"
#include "FakeShellApp.h"
#include "GameSavesHost.h"
#include "Input.h"
#include "PcSound.h"
#include "Shell.h"
#include "ShellGlobals.h"
#include "TempFolder.h"
#include "TraceCapture.h"
#include "dinput_testctl.h"
#include "dsound_testctl.h"
#include "win32_testctl.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

class ShellFixture : public TraceCapture {
protected:
    static constexpr time_t kWallClock = 1054998275; // a June afternoon of 2003

    void SetUp() override
    {
        TraceCapture::SetUp();
        ostelin::test::FakeDevice::Get().Reset();
        m_Displays = ScriptDisplays({{Mode(1024, 768, 32, 0), Mode(800, 600, 32, kExclusive)}});
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        Win32TestUseFakeClock(TRUE, 5000000);
        Win32TestSetComputerName("court");
        DInputTestReset();
        ASSERT_NE(nullptr, getcwd(m_StartFolder, sizeof(m_StartFolder)));
        ASSERT_EQ(0, chdir(m_Folder.Path().c_str()));
        SetShellHost(&m_Host);
        SetShellClock([] { return kWallClock; });
        m_Host.m_OnUpdate = [](FakeShellApp &, int count, float) {
            if (count == 1)
                PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        };
        Gforeground = 1;
        GaltPressed = 0;
        GengineUp = 0;
        GframeCount = 0;
        GupdateTime = 0.0f;
    }
    void TearDown() override
    {
        if (App != nullptr) {
            // A start-up that failed after the engine started leaves the rest to process exit.
            delete App;
            App = nullptr;
            SOUND_Shutdown();
            ShutdownInput();
        }
        if (LogFile != nullptr)
            fclose(LogFile);
        LogFile = nullptr;
        SetShellHost(nullptr);
        SetShellClock(nullptr);
        SetGameSavesHost(nullptr);
        EXPECT_EQ(0, chdir(m_StartFolder));
        DSoundTestFailDeviceCreation(FALSE);
        DInputTestReset();
        Win32TestResetMessages();
        Win32TestRestore();
        GengineUp = 0;
        TraceCapture::TearDown();
    }

    int Run(const std::string &commandLine)
    {
        std::vector<char> text(commandLine.begin(), commandLine.end());
        text.push_back('\0');
        static char instance;
        return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, text.data(), SW_SHOWNORMAL);
    }

    // Every text appears in the output, each after the one before it.
    static void ExpectInOrder(const std::vector<std::string> &texts)
    {
        const std::string all = Output();
        size_t at = 0;
        for (const std::string &text : texts) {
            const size_t found = all.find(text, at);
            ASSERT_NE(std::string::npos, found) << "\"" << text << "\" missing or out of order in:\n" << all;
            at = found + text.size();
        }
    }

    static std::string ReadFile(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    int Count(const std::string &event) const
    {
        int n = 0;
        for (const std::string &e : m_Host.m_Events)
            n += e == event;
        return n;
    }

    TempFolder m_Folder;
    char m_StartFolder[4096] = {};
    std::shared_ptr<FakeDisplays> m_Displays;
    FakeShellHost m_Host;
};
