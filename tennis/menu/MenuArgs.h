// The argument readers of the menu scripts that need no variables: words,
// lines and comparison operators, and the number conversions every command
// shares.
//
// Every reader takes a zero-terminated text (a script buffer carries one zero
// past its length) and a position it advances; none reads past the zero. A
// word or line longer than its buffer is cut to fit with one trace line naming
// the script being read and the word; the rest of it is still consumed, so the
// statement runs with the cut word.
#pragma once

constexpr int MENU_NAME_SIZE = 64;       // names read by the top-level commands
constexpr int MENU_FILE_NAME_SIZE = 32;  // script names of the loaders
constexpr int MENU_TEXT_SIZE = 256;      // define texts
constexpr int MENU_LINE_SIZE = 512;      // recorded handler lines
constexpr int MENU_VARIABLE_NAME_SIZE = 128;

// Comparison operators of IF and ELSEIF.
enum EMenuOperator : int {
    MENU_OP_NONE = 0,
    MENU_OP_EQUAL = 1,
    MENU_OP_LESS = 2,
    MENU_OP_GREATER = 3,
    MENU_OP_LESS_EQUAL = 4,
    MENU_OP_GREATER_EQUAL = 5,
    MENU_OP_NOT_EQUAL = 6,
    MENU_OP_AND = 7,
};

// The next word into out (size bytes): delimiters skipped, unquoted letters
// upper-cased, a double-quoted word kept as written, backslash-n stored as a
// line feed. True when the word was quoted. A null text gives "".
bool ReadArgWord(const char *text, int &position, char *out, int size);
// The rest of the line up to a zero, line feed or carriage return; the
// position moves past a line feed or carriage return (never past the zero).
void ReadArgLine(const char *text, int &position, char *out, int size);
// The next run of "<>=!&" characters as an operator code; 0 for any other run.
int ReadArgOperator(const char *text, int &position);

// Name of the script being read, for the trace lines of cut words; the
// script handler sets it around each load. Null means a recorded command.
void SetMenuSourceName(const char *name);
const char *GetMenuSourceName();

// Conversions: truncation toward zero that never overflows (NaN gives 0,
// values beyond the int range give its end), C-library decimal readings that
// clamp instead of overflowing.
int MenuTruncate(float value);
int MenuParseInt(const char *text);
float MenuParseFloat(const char *text);
// True when text starts with an optional sign and a digit; *value is then the
// integer written there (clamped).
bool MenuParseIndex(const char *text, int *value);
// Letters A-Z and a-z only (the locale plays no part).
inline bool MenuIsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool MenuIsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline char MenuUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}
