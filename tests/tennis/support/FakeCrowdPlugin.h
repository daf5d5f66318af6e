// A recording stand-in for the crowd plug-in: each crowd is a block from the
// engine's memory table (so a crowd never destroyed shows as a leak), every
// call is recorded, and the parameters of each creation are kept.
#pragma once

#include "CrowdPlugin.h"

#include <string>
#include <vector>

class FakeCrowdPlugin : public ICrowdPlugin {
public:
    struct Made {
        RpCrowd *crowd;
        RwUInt32 densityU, densityV, numTexCols, numTexRows, numTextures, numAnims;
        float height;
        RpAtomic *base;
        RwTexture *textures[3];
    };
    RpCrowd *Create(const RpCrowdParam *param) override
    {
        if (m_Refuse)
            return nullptr;
        RpCrowd *crowd = static_cast<RpCrowd *>(RwMalloc(16));
        m_Made.push_back({crowd, param->densityU, param->densityV, param->numTexCols, param->numTexRows,
                          param->numTextures, param->numAnims, param->height, param->base,
                          {param->textures[0], param->textures[1], param->textures[2]}});
        m_Live++;
        return crowd;
    }
    void Destroy(RpCrowd *crowd) override
    {
        m_Destroyed.push_back(crowd);
        m_Live--;
        RwFree(crowd);
    }
    void Render(RpCrowd *crowd) override { m_Rendered.push_back(Index(crowd)); }
    void AddAnimTime(RpCrowd *crowd, float time) override { m_Time.push_back({Index(crowd), time}); }
    void SetCurrentTexture(RpCrowd *crowd, unsigned index) override { m_Texture.push_back({Index(crowd), (int)index}); }
    void SetCurrentAnim(RpCrowd *crowd, unsigned index) override { m_Anim.push_back({Index(crowd), (int)index}); }
    // The creation number of a crowd, -1 when unknown.
    int Index(RpCrowd *crowd) const
    {
        for (size_t i = 0; i < m_Made.size(); i++)
            if (m_Made[i].crowd == crowd)
                return (int)i;
        return -1;
    }

    bool m_Refuse = false;
    int m_Live = 0;
    std::vector<Made> m_Made;
    std::vector<RpCrowd *> m_Destroyed;
    std::vector<int> m_Rendered;
    std::vector<std::pair<int, float>> m_Time;
    std::vector<std::pair<int, int>> m_Texture, m_Anim;
};
