// The cameras and the layers above the court as its drawing sees them: a
// view with settable position, look-at, view matrix, camera definition and
// clip settings, and a draw host with settable switches, both recording
// what they are asked to do.
#pragma once

#include "CourtDrawHost.h"
#include "CourtView.h"

#include <string>
#include <vector>

// Supplies court drawing with a camera view and a set of switches, both read from public fields at
// each call. Requests to change or draw something do not alter those fields; they are added as
// text to the m_Calls of the object that received them. A test can therefore check the order of
// calls within the view or within the draw host, but not across the two.
class FakeCourtView : public ICourtView {
public:
    RwCamera *m_pCamera = nullptr;
    RwV3d m_Position = {0.0f, 5.0f, 20.0f};
    RwV3d m_At = {0.0f, 0.0f, -1.0f};
    RwMatrix m_ViewMatrix{};
    bool m_HasViewMatrix = true;
    int m_DefType = -1;
    float m_Near = 0.1f, m_Far = 300.0f;
    bool m_ClipBsp = false, m_ClipSide = false, m_ClipBox = false;
    float m_ClipZ = 0.0f;
    float m_Box[4] = {-15.0f, 15.0f, 8.0f, 20.0f};
    bool m_DefaultGameCamera = false;
    RwFrame *m_pViewFrame = nullptr;
    std::vector<std::string> m_Calls;

    // The member starts as all zeros, which would flatten everything to a point, so it is made an
    // identity before first use.
    FakeCourtView() { RwMatrixSetIdentity(&m_ViewMatrix); }
    RwCamera *GetCurrentCamera() override { return m_pCamera; }
    void GetPosition(RwV3d *out) override { *out = m_Position; }
    void GetAt(RwV3d *out) override { *out = m_At; }
    // Clearing m_HasViewMatrix lets a test drive the path where there is no matrix.
    const RwMatrix *GetViewMatrix() override { return m_HasViewMatrix ? &m_ViewMatrix : nullptr; }
    int GetCameraDefType() override { return m_DefType; }
    float GetNearClipPlane() override { return m_Near; }
    float GetFarClipPlane() override { return m_Far; }
    void SetClipPlanes(float n, float f) override
    {
        // The near plane is logged in tenths and both values are cut to whole numbers: 0.5 and 300
        // give "SetClipPlanes 5 300". m_Near and m_Far keep their values, so the getters do not
        // reflect this call.
        m_Calls.push_back("SetClipPlanes " + std::to_string((int)(n * 10)) + " " + std::to_string((int)f));
    }
    bool HasClipBsp() override { return m_ClipBsp; }
    float GetClipBspPlane(bool *side) override
    {
        *side = m_ClipSide;
        // The side is filled in whatever HasClipBsp says; that switch is separate.
        return m_ClipZ;
    }
    bool HasClipBspFs() override { return m_ClipBox; }
    void GetClipBspFs(float *a, float *b, float *c, float *d) override
    {
        *a = m_Box[0], *b = m_Box[1], *c = m_Box[2], *d = m_Box[3];
    }
    void ToggleReflection() override { m_Calls.push_back("ToggleReflection"); }
    bool IsDefaultGameCamera(int) override { return m_DefaultGameCamera; }
    // Only view 0 can have a frame; other views get null.
    RwFrame *GetViewFrame(int view) override { return view == 0 ? m_pViewFrame : nullptr; }
};

// Holds the drawing switches and logs the layers drawn around the court, so a test can check, for
// instance, that shadows come before balls.
class FakeCourtDrawHost : public ICourtDrawHost {
public:
    bool m_Replaying = false, m_SplitScreen = false;
    bool m_LineJudges = true, m_BallBoys = true, m_Umpire = true, m_FlashDebug = false;
    bool m_Singles = true, m_Onscreen = true, m_CommentaryBusy = false, m_StreamLoading = false;
    int m_Hours = 9, m_Minutes = 47;
    bool m_HasTime = true;
    std::vector<std::string> m_Calls;

    bool IsReplaying() override { return m_Replaying; }
    bool IsSplitScreen() override { return m_SplitScreen; }
    bool LineJudgeDetail() override { return m_LineJudges; }
    bool BallBoyDetail() override { return m_BallBoys; }
    bool UmpireDetail() override { return m_Umpire; }
    bool CameraFlashDebug() override { return m_FlashDebug; }
    // Screen size is fixed, unlike the switches, so tests cannot vary it through a field.
    int GetScreenWidth() override { return 640; }
    int GetScreenHeight() override { return 448; }
    void RenderPlayerShadows() override { m_Calls.push_back("RenderPlayerShadows"); }
    void RenderBalls() override { m_Calls.push_back("RenderBalls"); }
    void RenderPlayerShotDebug() override { m_Calls.push_back("RenderPlayerShotDebug"); }
    bool IsSingles() override { return m_Singles; }
    bool IsGameOnscreen() override { return m_Onscreen; }
    void QuietenCrowd() override { m_Calls.push_back("QuietenCrowd"); }
    bool IsCommentaryBusy() override { return m_CommentaryBusy; }
    bool IsStreamLoading() override { return m_StreamLoading; }
    bool GetLocalTime(int *hours, int *minutes) override
    {
        *hours = m_Hours;
        *minutes = m_Minutes;
        // Hours and minutes are written even when the answer is false, so only the result tells
        // whether they count.
        return m_HasTime;
    }
};
