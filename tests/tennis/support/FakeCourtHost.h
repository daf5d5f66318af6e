// The cameras and application as the arena sees them, recording every call,
// with a settable view frame and ball position for the ball lights.
#pragma once

#include "CourtHost.h"

#include <string>
#include <vector>

// Turns the arena's requests to the cameras and application into lines of text that Called can
// look up later. Getters answer from public fields the test sets, and dictionaries and frames are
// borrowed pointers that are not freed here.
class FakeCourtHost : public ICourtHost {
public:
    std::vector<std::string> m_Calls;
    RwTexDictionary *m_MenuSlot3 = nullptr;
    bool m_Doubles = false;
    RwFrame *m_pView = nullptr;
    bool m_HasBall = false;
    RwV3d m_Ball = {0.0f, 0.0f, 0.0f};

    void LoadCameraInf(const char *path) override { Record(std::string("LoadCameraInf ") + path); }
    void DestroyCameraDefs() override { Record("DestroyCameraDefs"); }
    void SetScreenCellSize(int a, int b) override
    {
        Record("SetScreenCellSize " + std::to_string(a) + " " + std::to_string(b));
    }
    void SetMenuTexDictionary(int slot, RwTexDictionary *dictionary) override
    {
        // Only slot 3 keeps its pointer, and passing null there clears it; other slots leave just
        // the text line.
        if (slot == 3)
            m_MenuSlot3 = dictionary;
        Record("SetMenuTexDictionary " + std::to_string(slot) + (dictionary ? " dict" : " null"));
    }
    void WriteTexDictionary(RwTexDictionary *, const char *path) override
    {
        Record(std::string("WriteTexDictionary ") + path);
    }
    void DumpTexDictionary(RwTexDictionary *) override { Record("DumpTexDictionary"); }
    bool IsDoubles() override { return m_Doubles; }
    RwFrame *GetViewFrame() override { return m_pView; }
    bool GetBallPosition(RwV3d *position) override
    {
        *position = m_Ball;
        // The position is written even when the answer is false.
        return m_HasBall;
    }

    bool Called(const std::string &line) const
    {
        // The whole line must match, arguments included.
        for (const std::string &call : m_Calls)
            if (call == line)
                return true;
        return false;
    }

private:
    void Record(const std::string &line)
    {
        // Calls past 20000 are dropped, so Called can miss late ones.
        if (m_Calls.size() < 20000)
            m_Calls.push_back(line);
    }
};
