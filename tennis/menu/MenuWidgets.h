// What the object commands need of the widget objects (menu lists,
// teletypes, 3D models). A widget class answers its As... query of
// CMenuComponent with itself; every other object answers null, so a widget
// command aimed at an object of another kind changes nothing and nothing is
// ever treated as a kind it is not.
#pragma once

class CMenuComponent;

class IMenuListWidget {
public:
    virtual ~IMenuListWidget() = default;
    // The opening or closing movement given by the two values.
    virtual void Open(int a, int b) = 0;
    virtual void Close(int a, int b) = 0;
    virtual void SetSelection(int selection) = 0;
    // The selection plus the scroll offset.
    virtual int GetSelection() = 0;
    // Items 0 to 47; others ignored (false).
    virtual void EnableItem(int item, bool on) = 0;
    virtual bool IsItemEnabled(int item) = 0;
};

class IMenuTeletypeWidget {
public:
    virtual ~IMenuTeletypeWidget() = default;
    virtual void Restart() = 0;
    virtual bool HasEnded() = 0;
};

class IMenuModelWidget {
public:
    virtual ~IMenuModelWidget() = default;
    virtual void SetScale(float x, float y, float z) = 0;
    virtual void SetMorphSpeed(float speed) = 0;
    virtual void ResetMorph() = 0;
    virtual void SetEnvironmentLink(CMenuComponent *other) = 0;
    // Also gives the model its own directional light.
    virtual void SetLightLink(CMenuComponent *other) = 0;
};
