// CMenuSatellitePic: the court chooser's world view (object type
// SATELLITEPIC). A crosshair over the 3D world map; once it rests, brackets
// close in on it, the map flies to the chosen court, television static
// follows and the court's satellite picture resolves from coarse to sharp
// with a pulsing marker on the court.
#pragma once

#include "MenuComponent.h"

constexpr int SATELLITE_PIC_KIND = 27;
constexpr int SATELLITE_COURTS = 16;

class CMenuSatellitePic : public CMenuComponent {
public:
    CMenuSatellitePic();

    void Render() override;
    bool Update(float seconds) override;
    void OnCall(int number) override;

    int GetTimer() const { return m_Timer; }
    int GetCrosshairX() const { return m_CrosshairX; }
    int GetCrosshairY() const { return m_CrosshairY; }
    float GetZoom() const { return m_Zoom; }
    const float *GetMapPosition() const { return m_MapPosition; }
    // Where the map stands until the next CALL 0 (the flight starts from it).
    void SetMapPosition(float x, float y, float z)
    {
        m_MapPosition[0] = x;
        m_MapPosition[1] = y;
        m_MapPosition[2] = z;
    }
    bool IsStopped() const { return m_Stopped != 0; }
    // The court COURTSELECTED names; 0 when missing or outside the table.
    int SelectedCourt();

private:
    CMenuComponent *Find(const char *name);
    void MoveCrosshair(int32_t *axis, int value);
    void DrawBar(class IMenuOverlay *overlay, float x, float y, float w, float h);

    int32_t m_Stopped;
    int32_t m_CrosshairX, m_CrosshairY;
    int32_t m_Timer;
    float m_Zoom;
    float m_MapPosition[3];
};
