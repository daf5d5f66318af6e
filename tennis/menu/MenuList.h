// CMenuList: the drop-down list of the menu scripts (object type 23). Up to
// 48 text items, each a define's text (not owned) with a disabled flag and an
// optional icon; the list unrolls and rolls up behind a clip rectangle,
// scrolls under a cursor bar and takes up, down and select input from the
// pads its mask allows.
//
// A row height of 0 (before MENULISTTEXTHEIGHT) counts as 1 wherever the
// list divides by it. Items past the 48th are refused with a trace line.
#pragma once

#include "MenuComponent.h"
#include "MenuWidgets.h"

#include <cstdint>

class CMenuRenderComponent;

constexpr int MENU_LIST_ITEMS = 48;
constexpr int MENU_KIND_MENU_LIST = 18;

struct CMenuListItem {
    const char *m_Text;   // a define's text, not owned; null: none
    uint8_t m_Disabled;   // bit 0
    void *m_Icon;         // raster, not owned; null: no icon
    int16_t m_IconWidth, m_IconHeight;
    int16_t m_IconLeft, m_IconTop, m_IconSourceWidth, m_IconSourceHeight;
};

class CMenuList : public CMenuComponent, public IMenuListWidget {
public:
    CMenuList();

    void Render() override;
    bool Update(float seconds) override;
    void OnSelect() override;
    void OnUp() override;
    void OnDown() override;
    void OnCall(int argument) override;
    int ExecuteCommand(int token, const char *text, int &position) override;
    IMenuListWidget *AsMenuList() override { return this; }

    // IMenuListWidget: Open and Close take (speed, length).
    void Open(int speed, int length) override;
    void Close(int speed, int length) override;
    void SetSelection(int row) override { m_CursorRow = row; }
    int GetSelection() override { return m_CursorRow + m_Scroll; }
    void EnableItem(int item, bool on) override;
    bool IsItemEnabled(int item) override;

    void AllowPad(int pad) { m_PadMask |= 1 << (pad & 31); }
    void AllowAllPads() { m_PadMask = 255; }
    void AllowNoPads() { m_PadMask = 0; }
    void SetItemIcon(int item, void *raster, int width, int height, int left, int top, int sourceWidth,
                     int sourceHeight);

    int GetCount() const { return m_Count; }
    int GetCursorRow() const { return m_CursorRow; }
    int GetScroll() const { return m_Scroll; }
    int GetProgress() const { return m_Progress; }
    int GetRowHeight() const { return m_RowHeight; }
    const CMenuListItem &GetItem(int item) const { return m_Items[item]; }

private:
    int RowHeight() const { return m_RowHeight != 0 ? m_RowHeight : 1; }
    bool PadAllowed();
    void AddItem(const char *text, int &position);
    void DrawArrows(class IMenuOverlay *overlay, float x, float y);

    CMenuRenderComponent *m_ItemRecipe;  // not owned
    uint8_t m_TextColour[4];
    uint8_t m_ActiveTextColour[4];
    int32_t m_CursorRow;
    int32_t m_Count;
    int32_t m_TextX, m_TextY;
    int32_t m_RowHeight;
    CMenuListItem m_Items[MENU_LIST_ITEMS];
    uint8_t m_Opening;
    int32_t m_Speed;
    int32_t m_Progress;
    int32_t m_Length;
    int32_t m_Scroll;
    int32_t m_PadMask;
};

// Copies name into out (size bytes) and shortens it until it is at most
// maximum wide in the font: single letters and words ending in two digits
// stay, other words shrink to their first letter from the left, and at last
// letters go from the end.
class IMenuOverlay;
void MenuShortenNameToWidth(IMenuOverlay *overlay, char *out, int size, const char *name, int font, int maximum);
