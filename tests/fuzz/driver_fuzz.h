// What the fuzz targets of the Direct3D 8 driver share: the engine started on
// the real driver over the stand-in's null device, in a virtual window, with
// a handler that drops every message. An input picks the full or the minimal
// adapter profile, so both the direct loads and the conversions of the
// readers run; the engine is restarted only when the profile changes. A
// restart costs far more than an input, so a fuzzing run may fix the profile
// for the whole process: OSTELIN_FUZZ_PROFILE=full or =minimal in the
// environment makes every input use it (run one process of each). A stand-in
// object left alive by an input is a finding.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "d3d8_testctl.h"
#include "rwcore.h"
#include "win32.h"

namespace ostelin::fuzz
{

inline void DropDriverMessage(RwDebugType, const RwChar *) {}

class DriverEngine
{
  public:
    // afterStart runs once the engine has started (file tables and image formats are the
    // engine's own again after each start); attach, when given, registers plug-ins between
    // init and open.
    explicit DriverEngine(void (*afterStart)() = nullptr, RwBool (*attach)() = nullptr)
        : m_AfterStart(afterStart), m_Attach(attach)
    {
    }
    DriverEngine(const DriverEngine &) = delete;
    DriverEngine &operator=(const DriverEngine &) = delete;

    // The engine started on the profile; false when it could not start.
    bool Use(D3D8TestProfile profile)
    {
        static const char *fixed = std::getenv("OSTELIN_FUZZ_PROFILE");
        if (fixed != nullptr)
            profile = std::strcmp(fixed, "minimal") == 0 ? D3D8TEST_PROFILE_MINIMAL : D3D8TEST_PROFILE_FULL;
        if (m_Started && profile == m_Profile)
            return true;
        Stop();
        D3D8TestUseProfile(profile);
        if (!m_Window)
            m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0))
            return false;
        RwDebugSetHandler(DropDriverMessage);
        if ((m_Attach && !m_Attach()) || !RwEngineOpen(&m_Window) || !RwEngineStart())
        {
            Stop();
            return false;
        }
        m_Started = true;
        m_Profile = profile;
        if (m_AfterStart)
            m_AfterStart();
        m_BaseObjects = D3D8TestLiveObjects();
        return true;
    }

    // Takes the objects alive now as the base (for objects the driver keeps on purpose, such as
    // its pool of dynamic vertex buffers); takes the last recorded error.
    void Rebase()
    {
        m_BaseObjects = D3D8TestLiveObjects();
        RwError error;
        RwErrorGet(&error);
    }

    // Aborts when an input left stand-in objects alive; takes the last recorded error.
    void CheckNothingLeft() const
    {
        if (D3D8TestLiveObjects() != m_BaseObjects)
            std::abort();
        RwError error;
        RwErrorGet(&error);
    }

  private:
    void Stop()
    {
        m_Started = false;
        if (!RwEngineInstance)
            return;
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
            RwEngineStop();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
            RwEngineClose();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSINITED)
            RwEngineTerminate();
    }

    void (*m_AfterStart)();
    RwBool (*m_Attach)();
    HWND m_Window = nullptr;
    bool m_Started = false;
    D3D8TestProfile m_Profile = D3D8TEST_PROFILE_FULL;
    int m_BaseObjects = 0;
};

// The profile an input's option byte names.
inline D3D8TestProfile ProfileOf(uint8_t options)
{
    return (options & 1) ? D3D8TEST_PROFILE_MINIMAL : D3D8TEST_PROFILE_FULL;
}

} // namespace ostelin::fuzz
