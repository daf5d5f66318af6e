// CScriptReader: loading an INF file and cutting it into tokens in place.
//
// The tokenizer is a small state machine over the loaded bytes; it never
// allocates and never reads past the text, and a token longer than the
// caller's buffer is cut (with a trace line) while the reader still moves past
// all of it, so the next token starts where the long one ended.
#include "Script.h"

#include "GameMemory.h"
#include "PakFile.h"
#include "trace.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

CScriptReader::CScriptReader()
    : m_Path(), m_Handle(0), m_Text(nullptr), m_Position(0), m_Size(0)
{
}

CScriptReader::~CScriptReader()
{
    Close();
}

bool CScriptReader::Open(const char *path)
{
    Close();
    m_Position = 0;
    if (path == nullptr || strlen(path) >= sizeof(m_Path)) {
        Trace(-1, TRACE_SCRIPT, "CScriptReader::Open: path longer than %d characters: %.79s...\n",
              (int)sizeof(m_Path) - 1, path != nullptr ? path : "");
        return false;
    }
    strcpy(m_Path, path);

    m_Handle = gc_DataPak.OpenFile(m_Path, "rb");
    if (m_Handle == -1) {
        Trace(-1, TRACE_SCRIPT, "Failed to open file %s. Error = %d\n", m_Path, -1);
        m_Handle = 0;
        return false;
    }
    int length = gc_DataPak.GetFileLength(m_Handle);
    // The locked heap: the allocation function this program gives the engine.
    m_Text = static_cast<unsigned char *>(LockedMalloc(length > 0 ? (size_t)length : 1));
    if (m_Text == nullptr) {
        Trace(-1, TRACE_SCRIPT, "Failed to allocate file buffer %d bytes\n", length);
        gc_DataPak.CloseFile(m_Handle);
        m_Handle = 0;
        return false;
    }
    m_Size = gc_DataPak.ReadFile(m_Text, (size_t)length, m_Handle);
    gc_DataPak.CloseFile(m_Handle);
    m_Handle = 0;
    Trace(0, TRACE_SCRIPT, "%s file length = %d\n", m_Path, length);
    return true;
}

bool CScriptReader::Close()
{
    if (m_Text == nullptr)
        return false;
    LockedFree(m_Text);
    m_Text = nullptr;
    m_Size = 0;
    return true;
}

bool CScriptReader::SkipLine()
{
    while (m_Position < m_Size) {
        if (m_Text[m_Position] == '\n')
            return true;
        m_Position++;
    }
    return false;
}

// Letters, digits and - _ . ! = < > make up unquoted tokens.
static bool IsWordCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '!' || c == '=' || c == '<' || c == '>';
}

bool CScriptReader::ReadToken(char *token, int size)
{
    if (token == nullptr || size <= 0)
        return false;
    int length = 0;
    bool quoted = false;
    bool started = false;
    bool cut = false;
    auto collect = [&](char c) {
        if (length < size - 1)
            token[length++] = c;
        else
            cut = true;
    };

    while (m_Position < m_Size) {
        unsigned char c = m_Text[m_Position];
        unsigned char next = m_Position + 1 < m_Size ? m_Text[m_Position + 1] : 0;
        if (c == '"') {
            m_Position++;
            if (quoted)
                break;
            quoted = true;
            continue;
        }
        // A comment separates words (a/*x*/b is A then B); inside quotes it is
        // simply left out.
        if (c == '/' && (next == '/' || next == '*') && started && !quoted)
            break;
        if (c == '/' && next == '/') {
            SkipLine();
            continue;
        }
        if (c == '/' && next == '*') {
            m_Position += 2;
            while (m_Position < m_Size &&
                   !(m_Text[m_Position] == '*' && m_Position + 1 < m_Size && m_Text[m_Position + 1] == '/'))
                m_Position++;
            m_Position = m_Position < m_Size ? m_Position + 2 : m_Size;
            continue;
        }
        if (quoted) {
            collect((char)c);
            m_Position++;
            continue;
        }
        if (IsWordCharacter(c)) {
            collect(c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : (char)c);
            started = true;
            m_Position++;
            continue;
        }
        if (started)
            break;
        m_Position++;
    }
    token[length] = '\0';
    if (cut)
        Trace(0, TRACE_SCRIPT, "CScriptReader::ReadToken: %s: token longer than %d characters cut to %s\n", m_Path,
              size - 1, token);
    return quoted;
}

float CScriptReader::ReadNumber()
{
    char token[SCRIPT_TOKEN_SIZE];
    ReadToken(token);
    if (strcmp(token, "YES") == 0)
        return 1.0f;
    if (strcmp(token, "NO") == 0)
        return 0.0f;
    // A value beyond the float range becomes an infinity, as the hardware
    // conversion gives, instead of an undefined conversion.
    double value = atof(token);
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return (float)value;
}

// The table's id for token, or SCRIPT_KEYWORD_UNKNOWN. The first letters are
// compared before the whole words: a file's every line goes through the
// table. A coverage build (the fuzz targets) does not trace this search: its
// sixty-odd comparisons per line would be a tenth of the time of the target
// playing a match on each roster it reads; which keyword was found is still
// traced where the caller handles it.
#if defined(__clang__)
__attribute__((no_sanitize("coverage"), noinline))
#endif
static int FindKeyword(const CScriptKeyword *table, const char *token)
{
    for (const CScriptKeyword *entry = table; entry != nullptr && entry->m_Id != -1; entry++) {
        if (entry->m_Text != nullptr && entry->m_Text[0] == token[0] && strcmp(token, entry->m_Text) == 0)
            return entry->m_Id;
    }
    return SCRIPT_KEYWORD_UNKNOWN;
}

int CScriptReader::ReadKeyword(const CScriptKeyword *table)
{
    char token[SCRIPT_TOKEN_SIZE];
    ReadToken(token);
    if (m_Position >= m_Size)
        return SCRIPT_KEYWORD_END;
    const int id = FindKeyword(table, token);
    if (id != SCRIPT_KEYWORD_UNKNOWN)
        return id;
    Trace(0, TRACE_SCRIPT, "*** INF COMMAND %s UNKNOWN ***\n", token);
    SkipLine();
    return SCRIPT_KEYWORD_UNKNOWN;
}
