// The player name editor: key grid navigation, editing, capitalising, the
// roster and define write-back, and drawing.
#include "CustomNameEditor.h"

#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Letters, digits and the hyphen, the accented capitals, then the six action
// keys: blank, delete, clear, done, cursor left, cursor right.
const char kKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"
                     "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD1\xD2\xD3\xD4\xD5\xD6\x8A"
                     "\xD9\xDA\xDB\xDC\xDD\x9F\x8E"
                     "\xBB\xAB\x95\xB6\x93\x94";

// Used for the key backgrounds and the edit cursor, and again for the character on the magnified
// key, where text and background colours swap roles.
const int kKeyColour[3] = {92, 80, 40};
const int kMagnifiedColour[3] = {242, 228, 80};

int Truncate(float value)
{
    // Converting NaN or infinity to int is undefined in C++, so such a value counts as 0.
    return std::isfinite(value) ? (int)value : 0;
}

bool IsSeparator(unsigned char c)
{
    // A digit counts as a separator too, so "3a" becomes "3A". Other marks such as an apostrophe
    // do not, so "o'neil" becomes "O'neil".
    return c == ' ' || c == '-' || c == '_' || (c >= '0' && c <= '9');
}

bool IsUpper(unsigned char c)
{
    // The gaps matter: codes 0xC6, 0xD0, 0xD7, 0xD8 and 0xDE are in no range, so the case
    // functions leave them as they are.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xC5) || (c >= 0xC7 && c <= 0xCF) ||
           (c >= 0xD1 && c <= 0xD6) || (c >= 0xD9 && c <= 0xDD) || c == 0x8A || c == 0x8E || c == 0x9F;
}

bool IsLower(unsigned char c)
{
    // Must mirror IsUpper code for code. Each range is the upper one plus 0x20, and the last three
    // are the partners of 0x8A, 0x8E and 0x9F.
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xE5) || (c >= 0xE7 && c <= 0xEF) ||
           (c >= 0xF1 && c <= 0xF6) || (c >= 0xF9 && c <= 0xFD) || c == 0x9A || c == 0x9E || c == 0xFF;
}

IMenuOverlay *Overlay()
{
    return gc_MenuScriptHandler.GetOverlay();
}

} // namespace

unsigned char CCustomNameEditor::ToUpper(unsigned char c)
{
    if (!IsLower(c))
        return c;
    if (c == 0x9A || c == 0x9E)
        return (unsigned char)(c - 0x10);
    // Taking off 0x20 would give 0xDF, which IsUpper does not know, so this pair is mapped by
    // hand.
    if (c == 0xFF)
        return 0x9F;
    return (unsigned char)(c - 0x20);
}

unsigned char CCustomNameEditor::ToLower(unsigned char c)
{
    if (!IsUpper(c))
        return c;
    if (c == 0x8A || c == 0x8E)
        return (unsigned char)(c + 0x10);
    if (c == 0x9F)
        return 0xFF;
    return (unsigned char)(c + 0x20);
}

// Works in place and keeps the length, since each letter maps to one byte: "ANNA-MARIA" becomes
// "Anna-Maria".
void CCustomNameEditor::Capitalise(char *name)
{
    bool wordStart = true;
    for (char *p = name; *p != '\0'; ++p) {
        // Plain char may be signed. Without the cast the accented codes would be negative and miss
        // the ranges above 0x7F.
        const unsigned char c = (unsigned char)*p;
        if (IsUpper(c) || IsLower(c)) {
            *p = (char)(wordStart ? ToUpper(c) : ToLower(c));
            wordStart = false;
        } else {
            // A character that is neither letter nor separator also cancels a pending word start,
            // so the letter after it becomes lower case.
            wordStart = IsSeparator(c);
        }
    }
}

// A cursor of -1 means none: no key is magnified and no edit cursor is drawn. An edited player of
// -1 means none has been chosen yet.
CCustomNameEditor::CCustomNameEditor()
    : CMenuComponent(NAME_EDITOR_KIND), m_KeyCursor(-1), m_EditCursor(-1), m_Keys{}, m_KeyCount(0),
      m_EditedPlayer(-1), m_SavedNames{}, m_SavedShortNames{}, m_Saved(false)
{
    snprintf(m_Keys, sizeof m_Keys, "%s", kKeys);
    // Counted from the stored copy, so the index never passes what m_Keys holds. With the string
    // above it is 72.
    m_KeyCount = (int)strlen(m_Keys);
}

const char *CCustomNameEditor::Name() const
{
    const char *text = GetText();
    return text != nullptr ? text : "";
}

// Keeps the name within the roster's field.
void CCustomNameEditor::StoreName(const char *name)
{
    // Capitalises a copy, so the caller's text stays as it was, and anything beyond the buffer is
    // cut.
    char text[NAME_EDITOR_NAME_SIZE];
    snprintf(text, sizeof text, "%s", name);
    Capitalise(text);
    SetText(text);
    gc_MenuScriptHandler.SetVariable("ALTEREDSETTINGS", 1);
}

// Players count from 0 here but from 1 in the menus: player 4 fills PLAYERNAME5 with "5 - " and
// the name. A define that does not exist is skipped.
void CCustomNameEditor::WriteDefine(int player, const char *name)
{
    char defineName[32];
    snprintf(defineName, sizeof defineName, "PLAYERNAME%d", player + 1);
    CMenuDefine *define = FindDefine(defineName);
    if (define == nullptr)
        return;
    // The define's own capacity bounds what it keeps.
    char text[NAME_EDITOR_NAME_SIZE + 16];
    snprintf(text, sizeof text, "%d - %s", player + 1, name);
    define->SetText(text);
}

int CCustomNameEditor::KeysPerRow()
{
    IMenuOverlay *overlay = Overlay();
    // Without an overlay or a usable glyph width, 1 stands in so that the division below cannot be
    // by zero.
    int glyph = overlay != nullptr ? overlay->GetMaxGlyphWidth(GetFont()) : 0;
    if (glyph <= 0)
        glyph = 1;
    return Truncate(GetWidth()) / glyph - 1;
}

// The cursor moves by step keys and wraps around the key string, however
// large the step a wide component with a narrow font gives.
static int WrapKey(int key, int step, int count)
{
    if (count <= 0)
        return -1;
    // The sum is taken in 64 bits so that it cannot overflow. In C++ the remainder keeps the sign:
    // key 5, step -19 and 72 keys give -14, which the next line turns into 58.
    long long next = ((long long)key + step) % count;
    return (int)(next < 0 ? next + count : next);
}

void CCustomNameEditor::OnLeft()
{
    int key = m_KeyCursor - 1;
    // Both the first key and no key (-1) lead to the last one.
    if (key < 0)
        key = m_KeyCount - 1;
    // With an empty key string the last index is itself -1.
    if (key < 0)
        key = 0;
    m_KeyCursor = key;
    GameScreenSound(3);
    CMenuComponent::OnLeft();
}

void CCustomNameEditor::OnRight()
{
    int key = m_KeyCursor + 1;
    if (key >= m_KeyCount || key < 0)
        key = 0;
    m_KeyCursor = key;
    GameScreenSound(4);
    CMenuComponent::OnRight();
}

void CCustomNameEditor::OnUp()
{
    // With no key chosen the step starts from key 0. KeysPerRow is asked on each press, so a
    // changed width or font takes effect at once.
    m_KeyCursor = WrapKey(m_KeyCursor < 0 ? 0 : m_KeyCursor, -KeysPerRow(), m_KeyCount);
    GameScreenSound(9);
    CMenuComponent::OnUp();
}

void CCustomNameEditor::OnDown()
{
    m_KeyCursor = WrapKey(m_KeyCursor < 0 ? 0 : m_KeyCursor, KeysPerRow(), m_KeyCount);
    GameScreenSound(8);
    CMenuComponent::OnDown();
}

void CCustomNameEditor::OnSelect()
{
    const int k = m_KeyCursor;
    const int count = m_KeyCount;
    // The actions are found by their distance from the end, so this chain and the tail of kKeys
    // must change together. With 72 keys, 66 is blank, 67 delete, 68 clear, 69 done, 70 left and
    // 71 right; 0 to 65 are typed. No key (-1) does nothing but reach the base class.
    if (k == count - 2)
        OnSquare();
    else if (k == count - 1)
        OnCircle();
    else if (k == count - 3)
        OnExtra1();
    else if (k == count - 4)
        OnExtra4();
    else if (k == count - 5)
        OnExtra2();
    else if (k == count - 6)
        OnExtra3();
    else if (k >= 0 && k <= count - 7)
        InsertCharacter(m_Keys[k]);
    CMenuComponent::OnSelect();
}

void CCustomNameEditor::OnSquare()
{
    const int length = (int)strlen(Name());
    int cursor = m_EditCursor - 1;
    // The cursor may stand at 0 to length, where length is the place after the last character.
    // Stepping left from 0 or from none wraps to the end, and a cursor left beyond a shortened
    // name is brought back there.
    if (cursor < 0 || cursor > length)
        cursor = length;
    m_EditCursor = cursor;
    GameScreenSound(8);
}

void CCustomNameEditor::OnCircle()
{
    const int length = (int)strlen(Name());
    int cursor = m_EditCursor + 1;
    // Wraps from the end to the front, and a cursor of none also starts at 0.
    if (cursor > length || cursor < 0)
        cursor = 0;
    m_EditCursor = cursor;
    GameScreenSound(9);
}

void CCustomNameEditor::InsertCharacter(char c)
{
    char before[NAME_EDITOR_NAME_SIZE];
    // Kept to put the name back if the new one turns out too wide.
    snprintf(before, sizeof before, "%s", Name());
    const int length = (int)strlen(before);
    // This also bounds the buffer below: NAME_EDITOR_MAX_LENGTH must stay below
    // NAME_EDITOR_NAME_SIZE to leave room for the terminator.
    if (length >= NAME_EDITOR_MAX_LENGTH) {
        GameScreenSound(1);
        return;
    }
    int cursor = m_EditCursor < 0 ? 0 : m_EditCursor > length ? length : m_EditCursor;
    char after[NAME_EDITOR_NAME_SIZE];
    memcpy(after, before, (size_t)cursor);
    after[cursor] = c;
    // The added 1 carries the terminator along: for "Ana" with the cursor at 2, two bytes move,
    // the last letter and the null.
    memcpy(after + cursor + 1, before + cursor, (size_t)(length - cursor) + 1);
    m_EditCursor = cursor + 1;
    StoreName(after);
    IMenuOverlay *overlay = Overlay();
    // Measured after storing, because capitalising changes the letters and so the width. Without
    // an overlay the width is 0 and only the length limits the name.
    const int width = overlay != nullptr ? overlay->GetTextWidth(GetFont(), Name()) : 0;
    if (width > NAME_EDITOR_MAX_WIDTH) {
        // The old text goes back directly, not through StoreName. ALTEREDSETTINGS stays set from
        // the attempt.
        SetText(before);
        m_EditCursor = cursor;
        GameScreenSound(1);
    } else {
        GameScreenSound(10);
    }
}

void CCustomNameEditor::OnExtra3()
{
    InsertCharacter(' ');
}

void CCustomNameEditor::OnExtra2()
{
    const char *text = GetText();
    if (text == nullptr || text[0] == '\0')
        return;
    GameScreenSound(1);
    char name[NAME_EDITOR_NAME_SIZE];
    snprintf(name, sizeof name, "%s", text);
    const int length = (int)strlen(name);
    int cursor = m_EditCursor;
    // At the end of the name there is no character under the cursor, so the last one goes: "Anna"
    // with the cursor at 4 becomes "Ann" with the cursor at 3, and repeated presses work
    // backwards.
    if (cursor >= length)
        cursor = length - 1;
    if (cursor < 0)
        cursor = 0;
    // The ranges overlap, hence memmove; the count includes the terminator.
    memmove(name + cursor, name + cursor + 1, (size_t)(length - cursor));
    m_EditCursor = cursor;
    // Capitalises again, so deleting the first letter of "Anna" leaves "Nna".
    StoreName(name);
}

void CCustomNameEditor::OnExtra4()
{
    SetText("");
    gc_MenuScriptHandler.SetVariable("ALTEREDSETTINGS", 1);
    m_EditCursor = 0;
    GameScreenSound(0);
}

// Takes the edited text into the roster. Until then typing changes only this component's text, not
// the player's record.
void CCustomNameEditor::OnExtra1()
{
    GameScreenSound(10);
    m_KeyCursor = -1;
    m_EditCursor = -1;
    const int player = m_EditedPlayer;
    char name[NAME_EDITOR_NAME_SIZE];
    if (Name()[0] == '\0')
        snprintf(name, sizeof name, "unnamed %d\n", player + 1);
    else
        snprintf(name, sizeof name, "%s", Name());
    CPlayerInfo *info = GameScreenPlayerInfo(player, "CCustomNameEditor done");
    if (info != nullptr) {
        snprintf(info->m_Name, sizeof info->m_Name, "%s", name);
        // The short name is what the tournament's draw and its match captions
        // show: the edited name stands there too (cut to fit), not the old one.
        snprintf(info->m_ShortName, sizeof info->m_ShortName, "%.*s", (int)sizeof info->m_ShortName - 1, name);
        // Written from the record rather than the local text, so the define shows the name as the
        // roster's field cut it.
        WriteDefine(player, info->m_Name);
    }
    if (GetParent() != nullptr) {
        CMenuComponent *list = GetParent()->FindObject("PLAYERSUBMENU");
        if (list != nullptr)
            list->OnActivate();
    }
}

// The number selects the action: -1 keeps the roster's names, -2 puts them back, a roster index
// starts editing that player, and 40 places both cursors. The roster range is tested before 40, so
// that branch is reached only while GAME_SCREEN_ROSTER is at most 40.
void CCustomNameEditor::OnCall(int number)
{
    const int roster = GameScreenRosterSize();
    if (number == -1) {
        for (int p = 0; p < roster; ++p) {
            CPlayerInfo *info = GetGameScreenHost().GetPlayerInfo(p);
            if (info == nullptr)
                continue;
            snprintf(m_SavedNames[p], sizeof m_SavedNames[p], "%s", info->m_Name);
            snprintf(m_SavedShortNames[p], sizeof m_SavedShortNames[p], "%s", info->m_ShortName);
        }
        m_Saved = true;
    } else if (number == -2) {
        // The saved arrays start empty, so restoring without a save would blank the names. The
        // flag is not cleared afterwards, so the same names can be restored again.
        if (!m_Saved) {
            Trace(0, TRACE_MENUS, "CCustomNameEditor: CALL -2 with no names saved, nothing restored\n");
            return;
        }
        for (int p = 0; p < roster; ++p) {
            CPlayerInfo *info = GetGameScreenHost().GetPlayerInfo(p);
            if (info == nullptr)
                continue;
            snprintf(info->m_Name, sizeof info->m_Name, "%s", m_SavedNames[p]);
            snprintf(info->m_ShortName, sizeof info->m_ShortName, "%s", m_SavedShortNames[p]);
            // The defines hold their own text, so they must be rewritten along with the records.
            WriteDefine(p, info->m_Name);
        }
    } else if (number >= 0 && number < GAME_SCREEN_ROSTER) {
        CPlayerInfo *info = GameScreenPlayerInfo(number, "CCustomNameEditor CALL");
        if (info == nullptr)
            return;
        m_EditedPlayer = number;
        // Set directly, so that opening a player neither recapitalises the name nor marks the
        // settings as altered.
        SetText(info->m_Name);
        m_KeyCursor = -1;
        m_EditCursor = -1;
        CMenuComponent *picture = GetParent() != nullptr ? GetParent()->FindObject("PLAYERPICY") : nullptr;
        if (picture != nullptr) {
            char image[32];
            snprintf(image, sizeof image, "player%d", GameScreenPictureNumber(number));
            picture->SetImage(image);
        }
    } else if (number == 40) {
        // The fourth key from the end is the clear key.
        m_KeyCursor = m_KeyCount - 4;
        m_EditCursor = 0;
    }
}

void CCustomNameEditor::Render()
{
    IMenuOverlay *overlay = Overlay();
    if (!IsVisible() || overlay == nullptr)
        return;
    const int font = GetFont();
    const int w = overlay->GetMaxGlyphWidth(font);
    const int h = overlay->GetLineHeight(font);
    const float X = (float)GetParentX() + GetRenderX();
    const float Y = (float)GetParentY() + GetRenderY();
    const float W = GetWidth();
    const float H = GetHeight();
    const float f = GetRenderAlpha();
    // A disabled editor dims its keys only; the name's alpha below does not use this base.
    const float base = (GetFlags() & MENU_FLAG_ENABLED) != 0 ? 255.0f : 64.0f;
    const float pulse = overlay->GetPulse();
    const int keyAlpha = Truncate(base * f);
    const int textAlpha = Truncate(f * 255.0f);

    // Key backgrounds, then their characters, in one layout.
    for (int pass = 0; pass < 2; ++pass) {
        overlay->ClearTexture();
        overlay->SetFont(font);
        overlay->SetFontStyle(1);
        int x = 0, y = 0;
        for (int i = 0; i < m_KeyCount; ++i) {
            if (pass == 0) {
                overlay->SetQuadRect(X + (float)x, Y + (float)y - 2.0f, (float)w, (float)(h + 4));
                overlay->SetQuadColour(kKeyColour[0], kKeyColour[1], kKeyColour[2], keyAlpha);
                overlay->DrawQuad();
            } else if (i != m_KeyCursor) {
                const char key[2] = {m_Keys[i], '\0'};
                overlay->SetQuadRect(X + (float)(w / 2 + x), Y + (float)y, 0.0f, (float)h);
                overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), keyAlpha);
                overlay->DrawQuadText(key, -1);
            }
            x += w + 2;
            // Wraps when the next key would pass the right edge. With w 20 and W 100, keys stand
            // at 0, 22, 44 and 66; the next would end at 108, so it starts a new row.
            if ((float)(x + w) > W) {
                x = 0;
                y += h + 6;
            }
        }
    }

    // The name, and the edit cursor over it.
    const char *name = Name();
    const int nameWidth = overlay->GetTextWidth(font, name);
    // Centres the name, then moves it 20 to the left: W 300 and a name 100 wide give X + 80.
    const float nameX = X - 20.0f + (float)((Truncate(W) - nameWidth) >> 1);
    const float nameY = Y + H - (float)h;
    overlay->SetFontStyle(0);
    overlay->SetQuadRect(nameX, nameY, (float)nameWidth, (float)h);
    overlay->SetQuadColour(GetRed(0), GetGreen(0), GetBlue(0), textAlpha);
    overlay->DrawQuadText(name, -1);
    if (m_EditCursor != -1) {
        const int length = (int)strlen(name);
        // Clamped for drawing only; the name can have become shorter since the cursor was set.
        const int cursor = m_EditCursor < 0 ? 0 : m_EditCursor > length ? length : m_EditCursor;
        char head[NAME_EDITOR_NAME_SIZE * 2];
        // The width of the text before the cursor gives its offset: for "Anna" at 2, the width of
        // "An".
        snprintf(head, sizeof head, "%.*s", cursor, name);
        const char here[2] = {name[cursor], '\0'};
        // Past the last character there is nothing to measure, so the widest glyph's width is
        // used.
        const int charWidth = cursor < length ? overlay->GetTextWidth(font, here) : w;
        overlay->ClearTexture();
        overlay->SetQuadRect(nameX + (float)overlay->GetTextWidth(font, head), nameY - 2.0f, (float)charWidth,
                             (float)(h + 4));
        overlay->SetQuadColour(kKeyColour[0], kKeyColour[1], kKeyColour[2], Truncate(128.0f + 32.0f * pulse));
        overlay->DrawQuad();
        overlay->Flush();
    }

    // The key under the cursor, twice the size.
    if (m_KeyCursor >= 0 && m_KeyCursor < m_KeyCount) {
        int x = 0, y = 0;
        // Repeats the grid's walk to find the key's place, so a change of spacing or wrapping must
        // be made in both loops.
        for (int i = 0; i < m_KeyCursor; ++i) {
            x += w + 2;
            if ((float)(x + w) > W) {
                x = 0;
                y += h + 6;
            }
        }
        // Keeps the doubled key centred on the original: with w 20 it runs from x - 10 to x + 30,
        // around the same middle x + 10. The next line does the same for the height.
        const float qx = X + (float)(w / 2 + x - w);
        const float qy = Y + (float)y - 2.0f - (float)(h / 2);
        overlay->ClearTexture();
        overlay->SetQuadRect(qx, qy, (float)(2 * w), (float)(2 * h + 4));
        overlay->SetQuadColour(kMagnifiedColour[0], kMagnifiedColour[1], kMagnifiedColour[2],
                               Truncate(192.0f + 63.0f * pulse));
        overlay->DrawQuad();
        overlay->Flush();
        const char key[2] = {m_Keys[m_KeyCursor], '\0'};
        overlay->SetTextScale(2.0f);
        overlay->SetFontStyle(1);
        overlay->SetQuadRect(qx + (float)w, qy + 2.0f, 0.0f, (float)(2 * h));
        overlay->SetQuadColour(kKeyColour[0], kKeyColour[1], kKeyColour[2], textAlpha);
        overlay->DrawQuadText(key, -1);
        overlay->Flush();
        // Scale and style are set on the shared overlay, so they are put back for whatever is
        // drawn next.
        overlay->SetTextScale(1.0f);
        overlay->SetFontStyle(0);
    }
}
