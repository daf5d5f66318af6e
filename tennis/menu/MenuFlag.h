// IMenuFlag: the waving cloth flag an ANIMATEDFLAG object shows, the same
// CFlag that stands on the courts (a host may make its own instead, through
// IMenuHost::CreateFlag). CMenuAnimatedFlag: the object itself. Its 3D
// position is the flag pole's base; its 2D box does not move with it.
#pragma once

#include "MenuComponent.h"

class IMenuFlag {
public:
    virtual ~IMenuFlag() = default;
    virtual void SetSize(float clothWidth, float clothHeight, float poleHeight) = 0;
    // Builds the cloth showing cell `cell` of the flags texture.
    virtual void Create(int cell) = 0;
    virtual void BuildMesh(int cell) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetWindAngle(float degrees) = 0;
    virtual void SetWaveAmplitude(float amplitude) = 0;
    virtual void SetColour(int r, int g, int b, int a) = 0;
    virtual void Render(bool inMenu) = 0;
};

constexpr int MENU_KIND_FLAG = 22;

class CMenuAnimatedFlag : public CMenuComponent {
public:
    // A flag of the global handler's host when it makes one, else a CFlag.
    CMenuAnimatedFlag();
    explicit CMenuAnimatedFlag(IMenuFlag *flag);
    ~CMenuAnimatedFlag() override;

    void AllocateResources() override;
    void FreeResources() override {}
    void Render() override;
    void SetImage(const char *name) override;
    void SetColor(int r, int g, int b, int a) override;
    using CMenuComponent::SetPosition;
    void SetPosition(float x, float y, float z) override;
    void SetRotation(float x, float y, float z) override;

    IMenuFlag *GetFlag() const { return m_Flag; }
    float GetWindAngle() const { return m_WindAngle; }

private:
    // The image name as a decimal cell number; anything else is cell 0.
    int CellNumber() const;

    IMenuFlag *m_Flag;  // owned
    float m_Position[3];
    float m_WindAngle;
};
