// CMenuCommandList: the recorded body of one event handler (ONSELECT ... END
// and the rest), bound to the object whose variables and interpreter its
// commands use. Running it gives IF/ELSEIF/ELSE/ENDIF, SWITCH/CASE/ENDCASE/
// ENDSWITCH and FOR/NEXT their meaning; every other statement goes to the
// owner's interpreter, then to the script handler's.
#pragma once

#include "MenuNode.h"

class CMenuCommand;
class CMenuComponent;

// Results of ExecuteCommandNode.
enum EMenuCommandResult : int {
    MENU_RESULT_END = -1,
    MENU_RESULT_DONE = 1,
    MENU_RESULT_TRUE = 2,
    MENU_RESULT_FALSE = 3,
    MENU_RESULT_BREAK = 4,
    MENU_RESULT_CASE_MATCHED = 5,
    MENU_RESULT_CASE_SKIPPED = 6,
    MENU_RESULT_ENDCASE = 7,
};

// Blocks (IF, SWITCH, FOR and lists run from inside commands) nest at most
// this deep; a deeper one ends the run of the outermost list with a trace line.
constexpr int MENU_MAX_RUN_DEPTH = 64;

// A list holds at most this many commands (far more than any page's handler
// needs); later ones are dropped with a trace line, so that no list grows
// without bound however a damaged script has it filled.
constexpr int MENU_MAX_LIST_COMMANDS = 4096;

class CMenuCommandList : public CMenuNode {
public:
    explicit CMenuCommandList(CMenuComponent *owner);
    ~CMenuCommandList() override;

    // Appends a command of that token with a copy of text; false when out of
    // memory or the list is full (nothing is appended).
    bool AddCommand(int token, const char *text);
    CMenuCommand *GetFirst() const { return m_First; }
    CMenuComponent *GetOwner() const { return m_Owner; }
    int GetCount() const { return m_Count; }
    // True while the list is being run (also from inside its own commands).
    bool IsRunning() const { return m_Running > 0; }
    // The ON<event> keyword whose block fills the body (-1 for none); a run
    // of the body counts as a run of that keyword. Marks the statement that
    // opened the block as not carried out yet.
    void OpenedBy(int token);
    int GetEventToken() const { return m_EventToken; }

private:
    friend void RunCommandList(CMenuCommandList *list);
    CMenuCommand *m_First;    // owned, source order
    CMenuCommand *m_Last;     // the tail, so appending costs nothing
    CMenuComponent *m_Owner;  // not owned
    int m_Running;            // nesting count of runs in progress
    int m_Count = 0;          // commands held
    bool m_Full = false;      // a command was dropped (and the log told)
    int m_EventToken = -1;
};

// Runs the body from its first command; null does nothing.
void RunCommandList(CMenuCommandList *list);
// One command for owner: the result codes above.
int ExecuteCommandNode(CMenuCommand *command, CMenuComponent *owner);

// The value of the last SWITCH run, shared by every list.
float GetMenuSwitchValue();

// Step budget: when not negative, every command visited and every statement
// read spends one step, and runs and reads stop once none is left (the fuzz
// target's guard against endless loops, also through scripts loaded from a
// loop). -1, the default, is no limit.
void SetMenuStepBudget(long steps);
long GetMenuStepBudget();
// Spends one step; false when the budget is spent.
bool SpendMenuStep();
