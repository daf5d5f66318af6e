// The menu host of the OpenGL menu tests: its overlay batch is the 2D
// overlay's own, its pulse a fixed value, its frame counter 0 (the menu
// list's scroll arrows hidden), no video device for movies and the courts'
// flag; the quit, screen, camera and loading calls do nothing.
#pragma once

#include "MenuHost.h"
#include "Onscreen.h"

namespace ostelin::test
{

class OnscreenMenuHost : public IMenuHost
{
  public:
    explicit OnscreenMenuHost(COnscreen &onscreen, float pulse = 0.0f) : m_Onscreen(onscreen), m_Pulse(pulse) {}
    void PostQuit(int) override {}
    float GetTextWidth(int, const char *) override { return 0.0f; }
    void BeginOverlay() override { m_Onscreen.Begin(); }
    void EndOverlay() override { m_Onscreen.End(); }
    void SkipToGame() override {}
    void SetWidescreen(bool) override {}
    void SetScreenPosition(int, int) override {}
    void SetGamma(int) override {}
    float GetPulse() override { return m_Pulse; }
    void SwapCamera(int) override {}
    int GetFrameCounter() override { return 0; }
    void CameraLookAt(int, const float[3], const float[3]) override {}
    void SetCameraFOV(float, int) override {}
    void SetCameraViewSubRaster(int, int, int, int, int, int) override {}
    void UseMenuView() override {}
    bool HasVideoDevice() override { return false; }
    void InitializeGame(int) override {}
    void SetRealTimeLoading(bool) override {}
    IMenuFlag *CreateFlag() override { return nullptr; }

  private:
    COnscreen &m_Onscreen;
    float m_Pulse;
};

} // namespace ostelin::test
