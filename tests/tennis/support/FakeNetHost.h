// A recording host for the net: a camera placed by the test, models handed out
// from a table the test fills, the lights and cloud shade the test sets.
#pragma once

#include "NetHost.h"

#include <map>
#include <string>
#include <vector>

// Supplies the net with scene data from public fields and records what it loads, unloads and
// draws. Models are found by exact file name in m_Models; the directory set beforehand is logged
// but does not affect the search. The host deletes none of the models, lights or rasters it points
// to, so the test must keep them alive.
class FakeNetHost : public INetHost {
public:
    bool IsNetHidden() override { return m_Hidden; }
    bool IsModelNetOn() override { return m_ModelNet; }
    RwV3d GetCameraPosition() override { return m_Camera; }
    // Only view 0 has a field of view; others get -1.
    float GetViewFOV(int view) override { return view == 0 ? m_FOV : -1.0f; }
    void SetModelDirectory(const char *dir) override { m_Calls.push_back(std::string("dir ") + dir); }
    RpClump *LoadModel(const char *fileName) override
    {
        // Logged before the lookup, so a failed load shows too. FindModel does the same lookup
        // without a log entry, which lets a test tell the two apart.
        m_Calls.push_back(std::string("load ") + fileName);
        return Lookup(fileName);
    }
    RpClump *FindModel(const char *fileName) override { return Lookup(fileName); }
    // Only notes the pointer: the model stays in the table and can be found again.
    void UnloadModel(RpClump *clump) override { m_Unloaded.push_back(clump); }
    void RenderModel(RpClump *clump) override { m_Rendered.push_back(clump); }
    int GetNumLights() override { return (int)m_Lights.size(); }
    RpLight *GetLight(int i) override { return i >= 0 && i < (int)m_Lights.size() ? m_Lights[i] : nullptr; }
    RpLight *GetAmbientLight() override { return m_Ambient; }
    float GetCloudShade() override { return m_CloudShade; }
    RwRaster *GetShadowRaster() override { return m_ShadowRaster; }

    RpClump *Lookup(const char *fileName)
    {
        auto it = m_Models.find(fileName);
        return it == m_Models.end() ? nullptr : it->second;
    }

    bool m_Hidden = false, m_ModelNet = true;
    RwV3d m_Camera = {0, 0, 0};
    float m_FOV = 0.4f;
    std::map<std::string, RpClump *> m_Models;
    std::vector<RpLight *> m_Lights;
    RpLight *m_Ambient = nullptr;
    float m_CloudShade = 0.0f;
    RwRaster *m_ShadowRaster = nullptr;
    std::vector<std::string> m_Calls;
    std::vector<RpClump *> m_Unloaded, m_Rendered;
};
