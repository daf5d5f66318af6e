// Localised names of keys and joystick inputs, for the controls screen and
// the bindings report. One table per language, each of 180 entries: first
// the 36 joystick codes (buttons 0 to 31, then the stick's left, right, up
// and down as 32 to 35), then 144 keyboard scan codes in ascending order.
// Every name fits a 16-byte name field.
#pragma once

struct CKeyName {
    int m_Code;
    const char *m_Name;
};

constexpr int KEY_NAME_JOYSTICK_ENTRIES = 36;
constexpr int KEY_NAME_KEYBOARD_ENTRIES = 144;
constexpr int KEY_NAME_ENTRIES = KEY_NAME_JOYSTICK_ENTRIES + KEY_NAME_KEYBOARD_ENTRIES;

enum { LANGUAGE_ENGLISH, LANGUAGE_FRENCH, LANGUAGE_GERMAN, LANGUAGE_ITALIAN, LANGUAGE_SPANISH, LANGUAGE_COUNT };

// The key-name language (LANGUAGE_...), set by the application from its LANGUAGE
// setting; any other value reads the English names.
extern int Glanguage;

// The table of a language; null outside 0..4.
const CKeyName *GetKeyNameTable(int language);
// The name of a keyboard scan code: the character the keyboard layout in use
// gives the key when it types one the menus' fonts draw (ASCII or Latin-1, a
// letter in upper case, one byte), else the language's name (only the
// keyboard part is searched), or "Key <code>" where that name is a sign
// another key of the keyboard types; null when it has none.
const char *GetKeyName(int scanCode);
// The name of a joystick code 0..35 (only the joystick part is searched); null otherwise.
const char *GetJoystickCodeName(int code);
