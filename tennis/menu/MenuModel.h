// CMenuModel: an IMAGE3D object, a model read from "FRONTEND\MODELS\<image
// name>.DFF" through the clump cache, placed relative to the view origin of
// menu world 0. It can play its morph targets, follow a menu spline in a
// loop, and draw with a light of its own in place of the world's directional
// light. A model file that cannot be read leaves the object without a clump
// (the cache traces it); drawing and every clump operation then skip it.
//
// Placing replaces the clump frame's whole matrix, so a rotation or scale
// given before a position is lost; they are applied to the clump only.
#pragma once

#include "MenuComponent.h"
#include "MenuWidgets.h"

#include <cstdint>

struct RpClump;
struct RpLight;
class CMenuSpline;

constexpr int MENU_KIND_MODEL = 21;
constexpr float MENU_MODEL_MORPH_STEP = 1.0f / 60.0f;

class CMenuModel : public CMenuComponent, public IMenuModelWidget {
public:
    CMenuModel();
    // Gives the clump back to the cache, resident or not, and destroys the
    // model's own light.
    ~CMenuModel() override;

    void AllocateResources() override;
    void FreeResources() override;
    void Render() override;
    bool Update(float seconds) override;
    using CMenuComponent::SetPosition;
    void SetPosition(float x, float y, float z) override;
    void SetRotation(float x, float y, float z) override;
    // An RwMatrix: its position becomes the model's (no world origin added).
    void SetMatrix(const void *matrix) override;
    IMenuModelWidget *AsModel() override { return this; }
    int ExecuteCommand(int token, const char *text, int &position) override;

    void SetModelName(const char *name) { SetImage(name); }
    void SetScale(float x, float y, float z) override;
    void SetMorphSpeed(float speed) override { m_MorphSpeed = speed; }
    void ResetMorph() override;
    void SetEnvironmentLink(CMenuComponent *other) override { m_EnvironmentLink = other; }
    void SetLightLink(CMenuComponent *other) override;
    // Only with a spline attached: the movement starts after delay seconds
    // and goes round the spline once every duration seconds.
    void StartSpline(float duration, float delay);
    void StopSpline() { m_SplineRunning = false; }
    void AttachSpline(CMenuSpline *spline) { m_Spline = spline; }
    // A spline about to be destroyed: every model following it stops and
    // lets go of it, so none moves along a path that is gone.
    static void ForgetSpline(const CMenuSpline *spline);

    RpClump *GetClump() const { return m_Clump; }
    RpLight *GetLight() const { return m_Light; }
    float GetPositionX() const { return m_Position[0]; }
    float GetPositionY() const { return m_Position[1]; }
    float GetPositionZ() const { return m_Position[2]; }
    float GetMorphSpeed() const { return m_MorphSpeed; }
    float GetSplineParameter() const { return m_SplineParameter; }
    float GetSplineDelay() const { return m_SplineDelay; }
    bool IsSplineRunning() const { return m_SplineRunning; }

private:
    class CMenuScriptHandler *Handler();

    float m_Position[3];
    RpClump *m_Clump;                  // from the clump cache
    float m_MorphSpeed;
    CMenuComponent *m_LightLink;       // not owned
    CMenuComponent *m_EnvironmentLink; // not owned; kept, nothing draws with it
    RpLight *m_Light;                  // owned, with its frame
    CMenuSpline *m_Spline;             // not owned
    float m_SplineDuration;
    float m_SplineDelay;
    float m_SplineParameter;
    bool m_SplineRunning;
};
