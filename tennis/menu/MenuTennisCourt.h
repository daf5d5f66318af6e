// CMenuTennisCourt: the player-selection pages' 3D court (object type
// TENNISCOURT). It flies the menu camera along the looping splines
// "MMENUP.SPL" (position) and "MMENUA.SPL" (aim) or eases it towards a preset
// view, draws the court lines, the net and the markers of the places the
// chosen match layout fills, and runs the choice of players: CALL codes give
// the layout (handed to the application), prepare the player list, show a
// player's statistics and picture, and give the next place its player.
//
// Roster indices from the CALL codes are checked against the roster, and the
// camera is only aimed once it has a position and a distinct point to look at.
#pragma once

#include "MenuComponent.h"

constexpr int TENNIS_COURT_KIND = 26;

class CMenuList;
class CMenuScriptHandler;

class CMenuTennisCourt : public CMenuComponent {
public:
    struct Vector {
        float x, y, z;
    };

    CMenuTennisCourt();

    void Render() override;
    bool Update(float seconds) override;
    void OnCall(int code) override;

    int GetMatchLayout() const { return m_MatchLayout; }
    int GetNextPlace() const { return m_NextPlace; }
    bool IsPresetActive() const { return m_PresetActive; }
    float GetProgress() const { return m_Progress; }
    float GetEaseRate() const { return m_EaseRate; }
    const Vector &GetCameraPosition() const { return m_CameraPosition; }
    const Vector &GetCameraAim() const { return m_CameraAim; }
    const Vector &GetPresetPosition() const { return m_PresetPosition; }
    const Vector &GetPresetAim() const { return m_PresetAim; }
    // The world point of court place 0 to 3.
    static Vector PlacePoint(int place);
    // The marker of place in a layout (0 when the layout does not use it).
    static int PlaceMarker(int layout, int place);

private:
    CMenuScriptHandler *Handler();
    CMenuComponent *Find(const char *name);
    CMenuList *PlayerList();
    void SetPreset(int code);
    void ChoosePlayer(int index);
    void ShowStatistics(int index);
    void ShowPlayerPicture(int index);
    void SetListMarker(int marker, int item);
    void DrawPlaceMarker(int marker, const Vector &point, bool highlighted);
    void Finish();

    int32_t m_MatchLayout;
    int32_t m_NextPlace;
    bool m_PresetActive;
    Vector m_PresetPosition, m_PresetAim;
    float m_PositionPull, m_AimPull;
    float m_Progress;
    float m_EaseRate;
    Vector m_StartPosition, m_StartAim;
    Vector m_CameraPosition, m_CameraAim;
    float m_PositionParameter, m_AimParameter;
    bool m_CameraPlaced;  // the splines have given the camera a place
};
