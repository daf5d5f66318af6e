// CMenuScriptHandler: the frontend's one global object. Here it reads the
// menu scripts (the parse state, the loaders and the top-level statements),
// holds the pages, dialogs and global variables they declare, and offers the
// variable API through which the rest of the game reads and writes the
// settings blackboard by name.
//
// Loads nest (LOADDEFINES, LOADOBJECTS and LOADSCRIPT inside a script) at most
// MENU_MAX_LOAD_DEPTH deep, so a script that loads itself is refused instead
// of recursing without end, and one outermost load reads at most
// MENU_MAX_LOADS scripts in all. At the end of every script, a handler block or
// local effect left open is closed with a trace line.
#pragma once

#include "MenuComponent.h"

class CMenuContainer;
class IMenuScriptSource;

constexpr int MENU_MAX_LOAD_DEPTH = 8;
// Scripts read, nested ones included, from one outermost load: a script that
// loads itself twice would otherwise be read 2^8 times.
constexpr int MENU_MAX_LOADS = 256;
constexpr int MENU_PATH_SIZE = 512;
constexpr int MENU_KIND_HANDLER = 1;
constexpr int MENU_KIND_PAGE = 5;
constexpr int MENU_KIND_DIALOG = 6;

class CMenuScriptHandler : public CMenuComponent {
public:
    CMenuScriptHandler();
    ~CMenuScriptHandler() override;

    // Scripts are "<directory>\<name>.scr" in the source (default "SCRIPTS").
    void SetScriptSource(IMenuScriptSource *source) { m_Source = source; }
    void SetScriptsDirectory(const char *directory);

    // Loaders: true after parsing, false when the file cannot be opened or
    // read, or the load is nested too deep. A defines or component file is read
    // in the middle of another script, which then goes on where it was; a text
    // script is a new top-level script and ends the one that loaded it.
    bool LoadDefinesFile(const char *name);
    bool LoadComponentFile(const char *name);
    bool LoadTextScript(const char *name);
    // Reads and runs the next statement; false at the end of the text or at STOP.
    bool ParseLine();
    int ExecuteCommand(int token, const char *text, int &position) override;

    // Pages and dialogs in list order; lookups ignore case.
    CMenuContainer *GetPages() const { return m_Pages; }
    CMenuContainer *GetDialogs() const { return m_Dialogs; }
    CMenuContainer *FindPage(const char *name) const;
    CMenuContainer *FindDialog(const char *name) const;
    CMenuContainer *GetBlock() const { return m_Block; }

    int GetStartParameter() const { return m_StartParameter; }
    void SetStartParameter(int parameter) { m_StartParameter = parameter; }

    // The variable API over the global variables (a name may carry [index]).
    // Writes to a missing variable print "VARIABLE %s NOT FOUND"; writes of the
    // wrong kind are ignored; reads of a missing variable give 0 or leave the
    // buffer as it was.
    void SetVariableInt(const char *name, int value);
    void SetVariable(const char *name, int value);
    void SetVariableString(const char *name, const char *text);
    void GetVariableInt(const char *name, int *out);
    int GetVariableIntValue(const char *name);
    void GetVariableString(const char *name, char *out, int size);
    // GetVariableString into one buffer shared by every call.
    const char *GetVariableStringBuffer(const char *name);

    // Destroys the pages, dialogs and the program-wide define list.
    void Shutdown();

private:
    bool LoadNested(const char *name, const char *failure);
    // Opens and reads a script into a new zero-terminated buffer; false with
    // the failure message (naming the script and the handle) when it cannot.
    bool ReadScript(const char *name, const char *failure, char **buffer, int *length);
    void ParseAll(const char *name);
    void SkipComponentBody(const char *text, int &position);
    void Declare(int token, const char *text, int &position);

    int m_StartParameter;     // the last page switch's parameter
    char *m_TextBuffer;       // script being read (owned by its loader), null between loads
    int m_TextLength;
    int m_Position;
    CMenuContainer *m_Block;  // MENU or DIALOG being defined, not owned
    CMenuContainer *m_Pages;  // owned list
    CMenuContainer *m_Dialogs;  // owned list
    IMenuScriptSource *m_Source;  // not owned
    char m_ScriptsDirectory[MENU_PATH_SIZE / 2];
    int m_LoadDepth;          // loads in progress
    int m_LoadCount;          // scripts read since the outermost load began
};
