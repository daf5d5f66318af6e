// CMenuSelector: a table of points for a highlight (object type 1005). The
// script sets the table's size and its points; points not yet set are (0, 0).
// Nothing in the menus starts a glide between points, so its update is the
// component's own.
#pragma once

#include "MenuComponent.h"

#include <cstdint>

constexpr int MENU_KIND_SELECTOR = 17;
// A screen holds a handful of highlight points; far more is a broken script.
constexpr int MENU_SELECTOR_MAX_POINTS = 4096;

class CMenuSelector : public CMenuComponent {
public:
    CMenuSelector();
    ~CMenuSelector() override;

    // The point overload: point index := (x, y) when the index is in the table.
    void SetPosition(int index, float x, float y) override;
    using CMenuComponent::SetPosition;
    int ExecuteCommand(int token, const char *text, int &position) override;

    int GetCount() const { return m_Count; }
    // Point index's x and y; false outside the table.
    bool GetPoint(int index, float *x, float *y) const;
    int GetCurrentIndex() const { return m_CurrentIndex; }
    float GetSpeed() const { return m_Speed; }
    float GetCurrentX() const { return m_CurrentX; }
    float GetCurrentY() const { return m_CurrentY; }

private:
    void SetCount(int count);

    int32_t m_Count;
    float *m_Points;   // owned, m_Count pairs x, y
    int32_t m_CurrentIndex;
    float m_Speed;
    float m_CurrentX, m_CurrentY;
};
