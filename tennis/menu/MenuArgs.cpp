// Word, line and operator readers, and the shared number conversions.
#include "MenuArgs.h"

#include "trace.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Splits script text into words, lines and comparison operators, and turns words into numbers. The
// readers share no state but the caller's position: each starts there and leaves it behind what it
// consumed, so successive calls walk through a statement. The source name is used only to say in
// the trace where a word or line was cut.
static const char *s_SourceName = nullptr;

// The pointer is stored, not the characters, so the name must stay valid until it is replaced or
// set to null.
void SetMenuSourceName(const char *name)
{
    s_SourceName = name;
}

const char *GetMenuSourceName()
{
    return s_SourceName;
}

// Minus, point and brackets count as word characters, so "-1.5" and "NAME[2]" are each read as one
// word.
static bool IsWordChar(char c)
{
    return MenuIsLetter(c) || MenuIsDigit(c) || c == '-' || c == '_' || c == '.' || c == '[' || c == ']';
}

static void ReportCut(const char *what, const char *kept)
{
    Trace(0, TRACE_MENUS, "%s cut to %zu characters in %s: %s\n", what, strlen(kept),
          s_SourceName != nullptr ? s_SourceName : "a recorded command", kept);
}

// From ` foo, "Bar"` the first call gives FOO and stops at the comma; the second skips to the
// quote, gives Bar as written and returns true. At the end of the text the word is empty and the
// position stays on the zero.
bool ReadArgWord(const char *text, int &position, char *out, int size)
{
    int count = 0;
    bool cut = false;
    // Keeps the last byte for the zero. Characters that do not fit are dropped, but the loop goes
    // on consuming them so the next read starts after the whole word.
    auto store = [&](char c) {
        if (count < size - 1)
            out[count++] = c;
        else
            cut = true;
    };
    bool started = false;
    bool quoted = false;
    if (text != nullptr) {
        for (;;) {
            char c = text[position];
            if (c == '\0')
                break;
            // Tested before the quote and word states, so the pair becomes a line feed inside
            // quotes, inside an unquoted word and even before a word has started.
            if (c == '\\' && text[position + 1] == 'n') {
                store('\n');
                position += 2;
                continue;
            }
            if (quoted) {
                ++position;
                if (c == '"')
                    break;
                store(c);
                continue;
            }
            if (!started) {
                if (c == '"') {
                    quoted = started = true;
                    ++position;
                    continue;
                }
                if (!IsWordChar(c)) {
                    ++position;
                    continue;
                }
                started = true;
            }
            if (!IsWordChar(c))
                break;
            store(MenuUpper(c));
            ++position;
        }
    }
    if (size > 0)
        out[count] = '\0';
    if (cut)
        ReportCut("Word", out);
    return quoted;
}

void ReadArgLine(const char *text, int &position, char *out, int size)
{
    int count = 0;
    bool cut = false;
    if (text != nullptr) {
        for (;;) {
            char c = text[position];
            if (c == '\0')
                break;
            // One line ending character is consumed per call, so after a carriage return and line
            // feed pair the next call reads an empty line.
            ++position;
            if (c == '\n' || c == '\r')
                break;
            if (count < size - 1)
                out[count++] = c;
            else
                cut = true;
        }
    }
    if (size > 0)
        out[count] = '\0';
    if (cut)
        ReportCut("Line", out);
}

static bool IsOperatorChar(char c)
{
    return c == '<' || c == '>' || c == '=' || c == '!' || c == '&';
}

// Skips everything before the first operator character, then takes the whole run: from "A >= 5" it
// gives MENU_OP_GREATER_EQUAL and stops at the space before the 5. The run must match an entry
// exactly, so "=>" gives MENU_OP_NONE although it was consumed.
int ReadArgOperator(const char *text, int &position)
{
    if (text == nullptr)
        return MENU_OP_NONE;
    while (text[position] != '\0' && !IsOperatorChar(text[position]))
        ++position;
    char run[32];
    int count = 0;
    while (IsOperatorChar(text[position])) {
        if (count < 31)
            run[count++] = text[position];
        ++position;
    }
    run[count] = '\0';
    static const struct {
        const char *m_Text;
        int m_Code;
    } codes[] = {
        {"==", MENU_OP_EQUAL}, {"=", MENU_OP_EQUAL}, {"<", MENU_OP_LESS}, {">", MENU_OP_GREATER},
        {"<=", MENU_OP_LESS_EQUAL}, {">=", MENU_OP_GREATER_EQUAL}, {"!=", MENU_OP_NOT_EQUAL}, {"&", MENU_OP_AND},
    };
    for (const auto &code : codes)
        if (strcmp(run, code.m_Text) == 0)
            return code.m_Code;
    return MENU_OP_NONE;
}

int MenuTruncate(float value)
{
    if (std::isnan(value))
        return 0;
    // INT_MAX has no exact float, but 2147483648 has, so this test catches every value too large
    // for the cast below.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return (int)value;
}

int MenuParseInt(const char *text)
{
    if (text == nullptr)
        return 0;
    errno = 0;
    long value = strtol(text, nullptr, 10);
    // These tests matter where long is wider than int; where both have 32 bits, strtol has already
    // clamped.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

float MenuParseFloat(const char *text)
{
    if (text == nullptr)
        return 0.0f;
    // Only the decimal form: sign, digits, a point and digits, an exponent.
    // (strtod alone would also take "NAN", "INF" and hexadecimal.)
    char number[64];
    int count = 0;
    const char *p = text;
    auto take = [&](char c) {
        if (count < (int)sizeof number - 1)
            number[count++] = c;
    };
    if (*p == '+' || *p == '-')
        take(*p++);
    bool digits = false;
    while (MenuIsDigit(*p)) {
        take(*p++);
        digits = true;
    }
    if (*p == '.') {
        take(*p++);
        while (MenuIsDigit(*p)) {
            take(*p++);
            digits = true;
        }
    }
    // A lone sign or point is not a number; ".5" and "5." are.
    if (!digits)
        return 0.0f;
    // The exponent is taken only when a digit follows it: "2e+3" gives 2000, while "2e" gives 2.
    if ((*p == 'e' || *p == 'E') && (MenuIsDigit(p[1]) || ((p[1] == '+' || p[1] == '-') && MenuIsDigit(p[2])))) {
        take(*p++);
        if (*p == '+' || *p == '-')
            take(*p++);
        while (MenuIsDigit(*p))
            take(*p++);
    }
    number[count] = '\0';
    double value = strtod(number, nullptr);
    // A value beyond the float range becomes an infinity of its sign.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return (float)value;
}

// Only the start has to be a number: "12AB" gives 12. On false *value is left as it was, and text
// must not be null.
bool MenuParseIndex(const char *text, int *value)
{
    const char *digits = text;
    if (*digits == '+' || *digits == '-')
        ++digits;
    if (!MenuIsDigit(*digits))
        return false;
    *value = MenuParseInt(text);
    return true;
}
