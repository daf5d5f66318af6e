// The INF text reader shared by the game's configuration files (the roster,
// "COURT.INF", "CAMERA.INF", the player sequence and shot files).
//
// CScriptReader loads a whole file from the main archive and hands out tokens:
// words and numbers (upper-cased), and quoted strings (kept as written), with
// // line comments and /* */ block comments skipped everywhere, inside quotes
// too. A file is a run of keyword lines; each loader maps keyword texts to ids
// with a keyword table and reads each keyword's values itself. Tokens hold at
// most 63 characters: the rest of a longer token is read past and dropped.
#pragma once

#include <cstdint>

constexpr int SCRIPT_PATH_SIZE = 80;   // at most 79 characters
constexpr int SCRIPT_TOKEN_SIZE = 64;  // token buffers of callers; at most 63 characters

// Results of ReadKeyword besides the table's own ids.
constexpr int SCRIPT_KEYWORD_UNKNOWN = -1;
constexpr int SCRIPT_KEYWORD_END = -2;

// One keyword of a table; a table ends with an entry whose id is -1. Texts are
// written in capitals, as words are compared after upper-casing.
struct CScriptKeyword {
    int32_t m_Id;
    const char *m_Text;
};

class CScriptReader {
public:
    CScriptReader();
    ~CScriptReader();
    CScriptReader(const CScriptReader &) = delete;
    CScriptReader &operator=(const CScriptReader &) = delete;

    // Loads the whole file from the main archive; position 0. A reader that
    // still holds text releases it first. False when the path is longer than 79
    // characters, the archive lacks the file or no buffer can be had.
    bool Open(const char *path);
    // Releases the text; false when none was loaded.
    bool Close();

    // The next token into token (size bytes, SCRIPT_TOKEN_SIZE by default); true
    // when it was quoted. Empty at the end of the text.
    bool ReadToken(char *token, int size = SCRIPT_TOKEN_SIZE);
    // The next token as a number: "YES" 1.0, "NO" 0.0, otherwise atof's value.
    float ReadNumber();
    // Moves to the next line feed (staying on it) or to the end; true when one
    // was found.
    bool SkipLine();
    // The id of the next token in the table, SCRIPT_KEYWORD_UNKNOWN (its line is
    // skipped) or SCRIPT_KEYWORD_END once the text is used up, which includes a
    // keyword that ends exactly at the end of the text.
    int ReadKeyword(const CScriptKeyword *table);

    const char *GetPath() const { return m_Path; }
    int GetPosition() const { return m_Position; }
    int GetSize() const { return m_Size; }

private:
    char m_Path[SCRIPT_PATH_SIZE];
    int m_Handle;           // archive handle while loading, otherwise 0
    unsigned char *m_Text;  // the whole file, not zero-terminated; null when empty
    int m_Position;         // next character to examine
    int m_Size;             // bytes of text
};
