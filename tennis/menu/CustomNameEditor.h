// CCustomNameEditor: the on-screen keyboard that renames the roster (object
// type CUSTOMNAMEEDITOR). A grid of 72 keys in the Windows-1252 code page
// (letters, digits, accented capitals and six action keys), the name being
// edited (the component's own text) with an edit cursor, and a magnified key
// under the grid cursor. Names go back into the roster records and into the
// "PLAYERNAME%d" defines the player lists show.
//
// Every roster index is checked against the roster, the edit cursor is kept
// within the name, and the name within its roster field.
#pragma once

#include "GameScreenHost.h"
#include "MenuComponent.h"

constexpr int NAME_EDITOR_KIND = 29;
constexpr int NAME_EDITOR_NAME_SIZE = 32;
constexpr int NAME_EDITOR_SHORT_NAME_SIZE = 16;
// A name of this many characters takes no more.
constexpr int NAME_EDITOR_MAX_LENGTH = 25;
// Nor one printed wider than this.
constexpr int NAME_EDITOR_MAX_WIDTH = 400;

class CCustomNameEditor : public CMenuComponent {
public:
    CCustomNameEditor();

    void Render() override;
    void OnExtra1() override;   // done
    void OnSelect() override;
    void OnUp() override;
    void OnDown() override;
    void OnLeft() override;
    void OnRight() override;
    void OnCircle() override;   // edit cursor right
    void OnSquare() override;   // edit cursor left
    void OnExtra2() override;   // delete
    void OnExtra3() override;   // blank
    void OnExtra4() override;   // clear
    void OnCall(int number) override;

    int GetKeyCursor() const { return m_KeyCursor; }
    int GetEditCursor() const { return m_EditCursor; }
    int GetEditedPlayer() const { return m_EditedPlayer; }
    void SetKeyCursor(int key) { m_KeyCursor = key; }
    void SetEditCursor(int cursor) { m_EditCursor = cursor; }
    const char *GetKeys() const { return m_Keys; }
    int GetKeyCount() const { return m_KeyCount; }

    // Capitalises name in place: the first letter of each word (words start
    // after a blank, "-", "_" or a digit) upper case, other letters lower case.
    static void Capitalise(char *name);
    static unsigned char ToUpper(unsigned char c);
    static unsigned char ToLower(unsigned char c);

private:
    int KeysPerRow();
    void InsertCharacter(char c);
    // The component's text, "" for none.
    const char *Name() const;
    void StoreName(const char *name);
    void WriteDefine(int player, const char *name);

    int32_t m_KeyCursor;
    int32_t m_EditCursor;
    char m_Keys[256];
    int32_t m_KeyCount;
    int32_t m_EditedPlayer;
    char m_SavedNames[GAME_SCREEN_ROSTER][NAME_EDITOR_NAME_SIZE];
    char m_SavedShortNames[GAME_SCREEN_ROSTER][NAME_EDITOR_SHORT_NAME_SIZE];
    bool m_Saved;
};
