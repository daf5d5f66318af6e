// The menu list: its commands, opening and closing, drawing and input.
// Positions are worked in floats and counters in 64 bits where script
// numbers meet, so no script value can overflow them.
#include "MenuList.h"

#include "MenuArgs.h"
#include "MenuDefine.h"
#include "MenuKeywords.h"
#include "MenuOverlay.h"
#include "MenuRenderComponent.h"
#include "MenuScriptHandler.h"
#include "MenuSound.h"
#include "trace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Saturates instead of wrapping: 3000000000 becomes INT_MAX, so sums made in 64 bits can go back
// into the int fields.
int ClampInt(int64_t value)
{
    return (int)std::clamp<int64_t>(value, INT_MIN, INT_MAX);
}

// The cast gives null when the root of the tree is not a script handler, so callers test the
// result before using it. The object itself must not be null.
CMenuScriptHandler *HandlerOf(CMenuComponent *object)
{
    return dynamic_cast<CMenuScriptHandler *>(object->GetRoot());
}

}  // namespace

CMenuList::CMenuList()
    : CMenuComponent(MENU_KIND_MENU_LIST), m_ItemRecipe(nullptr), m_TextColour{}, m_ActiveTextColour{},
      m_CursorRow(0), m_Count(0), m_TextX(0), m_TextY(0), m_RowHeight(0), m_Items{}, m_Opening(0), m_Speed(0),
      m_Progress(0), m_Length(0), m_Scroll(0), m_PadMask(255)
{
    // A new list starts hidden, and Open shows it. The mask of 255 set above lets pads 0 to 7 in.
    SetFlag(MENU_FLAG_VISIBLE, false);
}

// Reads one word and adds the text of the define with that name. The item borrows the define's
// pointer, so the define must outlive its use here. The word is consumed and the list hidden even
// when no item is added: for a quoted word, an unknown define, a define without text or a full
// list.
void CMenuList::AddItem(const char *text, int &position)
{
    char name[MENU_NAME_SIZE];
    bool quoted = ReadArgWord(text, position, name, sizeof name);
    SetFlag(MENU_FLAG_VISIBLE, false);
    if (quoted)
        return;
    CMenuDefine *define = FindDefine(name);
    if (define == nullptr || define->GetText() == nullptr)
        return;
    // Valid indices are 0 to 47, so a count of 48 must stop here before the write below runs past
    // the array.
    if (m_Count >= MENU_LIST_ITEMS) {
        Trace(0, TRACE_MENUS, "MENULISTADDITEM %s: the list %s holds %d items already\n", name,
              GetName() != nullptr ? GetName() : "", MENU_LIST_ITEMS);
        return;
    }
    m_Items[m_Count++].m_Text = define->GetText();
}

// The list's own keywords are taken only outside a recorded block, so an
// event list records them like any other line.
int CMenuList::ExecuteCommand(int token, const char *text, int &position)
{
    // While a handler or local effect block is open, the base class gets the line.
    if (GetOpenHandler() != nullptr || GetOpenLocalEffect() != nullptr)
        return CMenuComponent::ExecuteCommand(token, text, position);
    switch (token) {
    case TOKEN_MENULISTADDITEM: AddItem(text, position); return 1;
    case TOKEN_MENULISTTEXTCOLOR:
    case TOKEN_MENULISTACTIVETEXTCOLOR: {
        uint8_t *colour = token == TOKEN_MENULISTTEXTCOLOR ? m_TextColour : m_ActiveTextColour;
        // All four numbers are read, which leaves the position after the command. The mask keeps
        // the low byte, so 256 becomes 0 and -1 becomes 255.
        for (int i = 0; i < 4; ++i)
            colour[i] = (uint8_t)(MenuTruncate(ReadArgNumber(text, position)) & 0xff);
        return 1;
    }
    case TOKEN_MENULISTRENDERCOMPONENT: {
        char name[MENU_NAME_SIZE];
        ReadArgWord(text, position, name, sizeof name);
        CMenuScriptHandler *handler = HandlerOf(this);
        // The recipe is looked up once and kept as a pointer. An unknown handler leaves it null,
        // and Render then skips that step.
        m_ItemRecipe = handler != nullptr ? handler->FindComponentRecipe(name) : nullptr;
        SetFlag(MENU_FLAG_VISIBLE, false);
        return 1;
    }
    case TOKEN_MENULISTTEXTPOS:
        m_TextX = MenuTruncate(ReadArgNumber(text, position));
        m_TextY = MenuTruncate(ReadArgNumber(text, position));
        return 1;
    case TOKEN_MENULISTTEXTHEIGHT: m_RowHeight = MenuTruncate(ReadArgNumber(text, position)); return 1;
    default: return CMenuComponent::ExecuteCommand(token, text, position);
    }
}

// Starts the unrolling that Update advances and Render clips. A list that is still visible ignores
// the call, so one that is rolling up has to finish first.
void CMenuList::Open(int speed, int length)
{
    if (IsVisible())
        return;
    m_Opening = 1;
    m_Speed = speed;
    m_Length = length;
    // A negative speed counts down from length and a positive one counts up from 0. With length
    // 100 and speed 10, the tenth Update reaches 100 and ends the movement.
    m_Progress = speed < 0 ? length : 0;
    // The sound falls with the number of rows the list shows.
    int64_t rows = MenuTruncate(GetHeight()) / RowHeight();
    // Ten rows give 27050 - 10000 = 17050. The floor of 10050 is reached at 17 rows, and taller
    // lists keep that value.
    int64_t frequency = std::max<int64_t>(27050 - 1000 * rows, 10050);
    CMenuScriptHandler *handler = HandlerOf(this);
    if (handler != nullptr && handler->GetSound() != nullptr)
        handler->GetSound()->PlaySfx(0, 0, ClampInt(frequency));
    SetFlag(MENU_FLAG_VISIBLE, true);
}

// Starts the rolling up. The list stays visible until Update sees the progress leave its range,
// and only then is the flag cleared.
void CMenuList::Close(int speed, int length)
{
    if (!IsVisible())
        return;
    m_Opening = 0;
    // A speed of 0 means the opening has finished and Update has put the progress back to 0, so
    // the closing starts from the full length. This must come before the new speed and length are
    // stored. A list caught while still opening goes back from where it is.
    if (m_Speed == 0)
        m_Progress = m_Length;
    m_Speed = speed;
    m_Length = length;
}

bool CMenuList::Update(float seconds)
{
    bool result = CMenuComponent::Update(seconds);
    // The step is m_Speed per call, whatever the seconds are, so the pace follows the number of
    // updates.
    m_Progress = ClampInt(m_Opening ? (int64_t)m_Progress + m_Speed : (int64_t)m_Progress - m_Speed);
    if (m_Progress < m_Length && m_Progress >= 0)
        return result;
    // The movement is over. Speed 0 tells Render to show the full rectangle and tells Close that
    // the list is at rest, so the progress of 0 does not mean a closed list.
    m_Progress = 0;
    m_Speed = 0;
    if (!m_Opening)
        SetFlag(MENU_FLAG_VISIBLE, false);
    return result;
}

void CMenuList::EnableItem(int item, bool on)
{
    // The limit is the capacity, not m_Count, so an item can be disabled before it is added;
    // AddItem writes only the text and keeps the flag.
    if (item < 0 || item >= MENU_LIST_ITEMS)
        return;
    m_Items[item].m_Disabled = on ? 0 : 1;
}

bool CMenuList::IsItemEnabled(int item)
{
    return item >= 0 && item < MENU_LIST_ITEMS && (m_Items[item].m_Disabled & 1) == 0;
}

// The raster is borrowed and must stay valid while the item shows it. Sizes and offsets are stored
// in 16 bits, so they must lie within -32768 to 32767. As in EnableItem, the item need not have
// been added yet.
void CMenuList::SetItemIcon(int item, void *raster, int width, int height, int left, int top, int sourceWidth,
                            int sourceHeight)
{
    if (item < 0 || item >= MENU_LIST_ITEMS)
        return;
    CMenuListItem &entry = m_Items[item];
    entry.m_Icon = raster;
    entry.m_IconWidth = (int16_t)width;
    entry.m_IconHeight = (int16_t)height;
    entry.m_IconLeft = (int16_t)left;
    entry.m_IconTop = (int16_t)top;
    entry.m_IconSourceWidth = (int16_t)sourceWidth;
    entry.m_IconSourceHeight = (int16_t)sourceHeight;
}

// Argument 0 enables every item, removes the icons, puts the cursor on the top row and admits pads
// 0 to 7 again. Item texts and their count stay. Other arguments do nothing.
void CMenuList::OnCall(int argument)
{
    if (argument != 0)
        return;
    for (CMenuListItem &item : m_Items) {
        item.m_Disabled = 0;
        item.m_Icon = nullptr;
    }
    m_CursorRow = 0;
    m_PadMask = 255;
}

// Tests the pad behind the current event against the mask; without a handler it counts as pad 0.
// The range check keeps the shift valid for an int.
bool CMenuList::PadAllowed()
{
    CMenuScriptHandler *handler = HandlerOf(this);
    int pad = handler != nullptr ? handler->GetEventPad() : 0;
    return pad >= 0 && pad < 31 && ((m_PadMask >> pad) & 1) != 0;
}

void CMenuList::OnUp()
{
    if (!PadAllowed())
        return;
    // The cursor is a row of the window, and the selection is cursor plus scroll. At the top row
    // the window moves instead: cursor 0 with scroll 3 becomes scroll 2, so the selection goes
    // from 3 to 2. At the very first item the base class is not called.
    if (--m_CursorRow < 0) {
        m_CursorRow = 0;
        if (m_Scroll <= 0)
            return;
        --m_Scroll;
    }
    CMenuComponent::OnUp();
}

void CMenuList::OnDown()
{
    if (!PadAllowed())
        return;
    ++m_CursorRow;
    // Holds the selection at the last item. With 5 items, scroll 2 and cursor 2, the step gives 3
    // + 2 = 5, past index 4, so the cursor returns to 2 and the base class hears nothing.
    if ((int64_t)m_CursorRow + m_Scroll > (int64_t)m_Count - 1) {
        m_CursorRow = ClampInt((int64_t)m_Count - 1 - m_Scroll);
        return;
    }
    // The new row would not fit: scroll instead.
    if ((int64_t)MenuTruncate(GetHeight()) - (RowHeight() - 1) <= (int64_t)m_CursorRow * RowHeight()) {
        --m_CursorRow;
        ++m_Scroll;
    }
    CMenuComponent::OnDown();
}

void CMenuList::OnSelect()
{
    // A disabled item or a pad outside the mask swallows the event, so the base class does not see
    // it.
    if (PadAllowed() && IsItemEnabled(GetSelection()))
        CMenuComponent::OnSelect();
}

void CMenuList::Render()
{
    if (!IsVisible())
        return;
    CMenuScriptHandler *handler = HandlerOf(this);
    IMenuOverlay *overlay = handler != nullptr ? handler->GetOverlay() : nullptr;
    if (overlay == nullptr)
        return;
    const float h = GetHeight(), w = GetWidth();
    const float x = GetRenderX() + (float)GetParentX();
    const float y = GetRenderY() + (float)GetParentY();
    const float row = (float)RowHeight();
    // The part of the height reached so far: height 200, length 100 and progress 25 give 50. A
    // length of 0 must not reach the division.
    const float f = m_Length != 0 ? h / (float)m_Length * (float)m_Progress : 0.0f;
    // The sign of the speed picks the edge. Negative keeps the part from y + f to the bottom,
    // positive keeps the part from the top to y + f, and 0 shows everything.
    if (m_Speed < 0)
        overlay->SetClipRect(x, y + f, x + w, y + h);
    else if (m_Speed > 0)
        overlay->SetClipRect(x, y, x + w, y + f);
    else
        overlay->SetClipRect(x, y, x + w, y + h);
    if (m_ItemRecipe != nullptr)
        m_ItemRecipe->RunComponent(this, overlay);

    overlay->Flush();
    overlay->ClearTexture();
    // The bar uses the cursor row without the scroll, since that row already counts from the top
    // of the window. It starts 2 units above the row and ends level with its bottom. It is drawn
    // before the texts so that they lie over it.
    overlay->SetQuadRect(x, (float)m_TextY + y + (float)m_CursorRow * row - 2.0f, w, row + 2.0f);
    overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), GetAlpha(0));
    overlay->DrawQuad();
    overlay->Flush();

    overlay->SetFont(GetFont());
    overlay->SetFontStyle(GetFontStyle());
    overlay->SetQuadColour(m_TextColour[0], m_TextColour[1], m_TextColour[2], m_TextColour[3]);
    const int selection = GetSelection();
    // Every item is drawn, also those scrolled out of the window; the clip rectangle hides them.
    // With scroll 3, item 3 lands on the top row.
    for (int i = 0; i < m_Count; ++i) {
        const CMenuListItem &item = m_Items[i];
        const float rowY = (float)m_TextY + y + (float)i * row - (float)m_Scroll * row;
        overlay->SetQuadRect((float)m_TextX + x, rowY, w, row);
        char text[256];
        MenuShortenNameToWidth(overlay, text, sizeof text, item.m_Text != nullptr ? item.m_Text : "", GetFont(),
                               MenuTruncate(w) - 4);
        const uint8_t *colour = i == selection ? m_ActiveTextColour : m_TextColour;
        // Disabled items keep their colour at half alpha, so 255 becomes 127.
        int alpha = (item.m_Disabled & 1) != 0 ? colour[3] / 2 : colour[3];
        overlay->SetQuadColour(colour[0], colour[1], colour[2], alpha);
        overlay->DrawQuadText(text, -1);
        if (item.m_Icon != nullptr) {
            overlay->SetRaster(item.m_Icon);
            overlay->SetQuadColour(255, 255, 255, 255);
            overlay->SetQuadRect(x + w - (float)item.m_IconWidth, rowY, (float)item.m_IconWidth,
                                 (float)item.m_IconHeight);
            overlay->SetQuadUVPixels(item.m_IconLeft, item.m_IconTop, item.m_IconSourceWidth,
                                     item.m_IconSourceHeight);
            overlay->DrawTexturedQuad();
            overlay->SetQuadColour(m_TextColour[0], m_TextColour[1], m_TextColour[2], m_TextColour[3]);
        }
    }
    // The arrows lie above and below the list's rectangle, so clipping must end before they are
    // drawn.
    overlay->ResetClipRect();
    DrawArrows(overlay, x, y);
}

// Scroll arrows, shown on 7 frames of every 12.
void CMenuList::DrawArrows(IMenuOverlay *overlay, float x, float y)
{
    if (overlay->GetFrameCounter() % 12 <= 4)
        return;
    overlay->ClearTexture();
    const float h = GetHeight();
    const float cx = GetWidth() / 2.0f + x;
    const int alpha = MenuTruncate(overlay->GetPulse() * 127.0f + 128.0f);
    overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), alpha);
    if (m_Scroll > 0) {
        overlay->SetQuadCorners(cx - 1, y - 10, cx, y - 10, cx + 10, y - 4, cx - 10, y - 4);
        overlay->DrawQuad();
    }
    // True while items remain below the window. With 10 items, height 100 and row height 20,
    // scroll 3 gives 8 and shows the arrow, while scroll 5 gives 10 and does not.
    if ((float)m_Count > h / (float)RowHeight() + (float)m_Scroll) {
        overlay->SetQuadCorners(cx - 10, y + h + 4, cx + 10, y + h + 4, cx, y + h + 10, cx - 1, y + h + 10);
        overlay->DrawQuad();
    }
    overlay->Flush();
}

void MenuShortenNameToWidth(IMenuOverlay *overlay, char *out, int size, const char *name, int font, int maximum)
{
    if (size <= 0)
        return;
    snprintf(out, (size_t)size, "%s", name);
    // Each pass removes one character, so the loop ends at the latest with an empty string. "Blue
    // Car" goes through "Blu Car" and "Bl Car" to "B Car", then "B Ca".
    while (out[0] != '\0' && overlay->GetTextWidth(font, out) > maximum) {
        int length = (int)strlen(out);
        int pos = 0;
        while (pos < length && out[pos] != ' ')
            ++pos;
        // Pass over single letters and words ending in two digits.
        while (pos < length && (pos <= 1 || out[pos - 2] == ' ' ||
                                (MenuIsDigit(out[pos - 1]) && MenuIsDigit(out[pos - 2])))) {
            ++pos;
            while (pos < length && out[pos] != ' ')
                ++pos;
        }
        // No word before a space can shrink further, so the last character goes. Otherwise the
        // tail, with its terminator, moves over the letter before the space.
        if (pos >= length)
            out[length - 1] = '\0';
        else
            memmove(out + pos - 1, out + pos, (size_t)(length - pos + 1));
    }
}
