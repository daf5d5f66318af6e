// The object command interpreter core: recording of handler blocks and local
// effects, the variable commands, and the readers and lookups they use.
//
// Lookups walk the owner chain outwards (object, container, script handler).
// An index in brackets must name a cell: a negative, non-numeric or too large
// index is reported and the lookup finds nothing, so reads give 0 or a blank
// and writes change nothing.
#include "MenuComponent.h"

#include "GameRand.h"
#include "MenuArgs.h"
#include "MenuCommandList.h"
#include "MenuContainer.h"
#include "MenuEffects.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstring>
#include <strings.h>

// Bracketed indices may name variables whose indices name variables; real
// scripts use one level.
constexpr int MAX_INDEX_DEPTH = 8;

// The result comes with its current cell already selected by the bracket in name, so read or write
// it before looking up the same array again.
CMenuVariable *CMenuComponent::FindVariable(const char *name)
{
    return FindVariableAt(name, 0);
}

// Splits the name at the first bracket, finds the base name in the nearest scope, then turns the
// bracket text into a cell number. For SCORE[2], baseLength is 5 and cell 2 is selected; plain
// SCORE selects cell 0.
CMenuVariable *CMenuComponent::FindVariableAt(const char *name, int depth)
{
    if (name == nullptr)
        return nullptr;
    const char *open = strchr(name, '[');
    size_t baseLength = open != nullptr ? (size_t)(open - name) : strlen(name);
    CMenuComponent *scope = this;
    // The level limit ends the walk even if the owner chain loops through several objects; an
    // object that owns itself is caught at the foot of the loop.
    for (int level = 0; scope != nullptr && level < 64; ++level) {
        for (CMenuVariable *variable = scope->m_Variables; variable != nullptr; variable = MenuNext(variable)) {
            const char *variableName = variable->GetName();
            // The first letters are compared as a quick reject. The terminator test makes the
            // match exact: without it SCORE would also find a variable named SCORES. Case counts.
            if (variableName == nullptr || variableName[0] != name[0] ||
                strncmp(variableName, name, baseLength) != 0 || variableName[baseLength] != '\0')
                continue;
            int index = 0;
            if (open != nullptr) {
                char indexText[MENU_VARIABLE_NAME_SIZE];
                const char *close = strchr(open + 1, ']');
                // A missing closing bracket takes the rest of the text, and nesting depends on
                // this: A[B[1]] is cut at the first closing bracket to B[1, which the inner lookup
                // then reads as cell 1 of B.
                size_t length = close != nullptr ? (size_t)(close - open - 1) : strlen(open + 1);
                if (length >= sizeof indexText)
                    length = sizeof indexText - 1;
                memcpy(indexText, open + 1, length);
                indexText[length] = '\0';
                // The index name is searched from the scope that holds the array, not from the
                // object that asked, so a variable declared further in is not seen. At the depth
                // limit the text can only be a plain number.
                CMenuVariable *indexVariable =
                    depth < MAX_INDEX_DEPTH ? scope->FindVariableAt(indexText, depth + 1) : nullptr;
                if (indexVariable != nullptr) {
                    indexVariable->GetInt(&index);
                } else if (!MenuParseIndex(indexText, &index)) {
                    Trace(0, TRACE_MENUS, "FindVariable: index of %s is not a number\n", name);
                    // A bad index ends the whole search: an outer variable of the same name is not
                    // tried.
                    return nullptr;
                }
                if (index < 0 || index >= variable->GetCount()) {
                    Trace(0, TRACE_MENUS, "FindVariable: index of %s outside its %d cells\n", name,
                          variable->GetCount());
                    return nullptr;
                }
            }
            // The cell is chosen by changing the variable itself, and only after the index has
            // been read, so an array may be indexed by one of its own cells.
            variable->SetIndex(index);
            return variable;
        }
        // An object that is its own owner marks the end of the chain.
        if (scope->m_Owner == scope)
            break;
        scope = scope->m_Owner;
    }
    return nullptr;
}

// Gives null when the name is not found. PeekText can be null as well, so callers must test the
// result in either case.
const char *CMenuComponent::FindVariableText(const char *name)
{
    CMenuVariable *variable = FindVariable(name);
    return variable != nullptr ? variable->PeekText() : nullptr;
}

// The value lives in the script handler at the root; under any other root the result is 0.
int CMenuComponent::GetStartParameter()
{
    CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(GetRoot());
    return handler != nullptr ? handler->GetStartParameter() : 0;
}

// Commas count as blanks here. The terminator matches none of the three, so the loop stops at the
// end of the text.
static const char *SkipBlanks(const char *text)
{
    while (*text == ' ' || *text == '\t' || *text == ',')
        ++text;
    return text;
}

static void ReportNotNumber(const char *name)
{
    Trace(0, TRACE_MENUS, "ERROR: Variable %s is not a Integer or Real Value. Returning 0\n", name);
}

// Tries the word in a fixed order: rand, a literal number, a variable, GETSTARTPARAMETER, and last
// a plain parse. The position moves on past each word read.
float CMenuComponent::ReadArgNumber(const char *text, int &position)
{
    char word[MENU_NAME_SIZE];
    ReadArgWord(text, position, word, sizeof word);
    // Only the first four letters are compared, in any case, and before the variable lookup, so a
    // word beginning with rand is not looked up as a variable.
    if (strncasecmp(word, "rand", 4) == 0) {
        char limitWord[MENU_NAME_SIZE];
        ReadArgWord(text, position, limitWord, sizeof limitWord);
        int limit = MenuParseInt(limitWord);
        // The limit is parsed as a literal, not looked up. Zero must stop here because the
        // remainder below would divide by it.
        if (limit <= 0) {
            Trace(0, TRACE_MENUS, "ReadArgNumber: rand %d gives 0\n", limit);
            return 0.0f;
        }
        // The limit itself is never reached: rand 6 gives at most 5.
        return (float)(GameRand() % limit);
    }
    const char *start = SkipBlanks(word);
    // Literals skip the variable search. A number written as .5 does not pass this test; it falls
    // through to the parse at the end.
    if (MenuIsDigit(*start) || *start == '-')
        return MenuParseFloat(start);
    CMenuVariable *variable = FindVariable(word);
    if (variable != nullptr) {
        if (variable->GetType() == MENU_VAR_INT || variable->GetType() == MENU_VAR_REAL) {
            float value = 0.0f;
            variable->GetReal(&value);
            return value;
        }
        ReportNotNumber(word);
        return 0.0f;
    }
    // Tested after the variable lookup, so a script variable of this name takes precedence.
    if (strcmp(word, "GETSTARTPARAMETER") == 0)
        return (float)GetStartParameter();
    return MenuParseFloat(word);
}

// Takes the remaining line rather than one word, so it has to be the last argument read.
int CMenuComponent::ReadArgInt(const char *text, int &position)
{
    char line[MENU_LINE_SIZE];
    ReadArgLine(text, position, line, sizeof line);
    const char *start = SkipBlanks(line);
    // Unlike ReadArgNumber, a leading minus does not count as a number here: -3 is looked up as a
    // name and gives 0 when there is none.
    if (MenuIsDigit(*start))
        return MenuParseInt(start);
    CMenuVariable *variable = FindVariable(start);
    if (variable == nullptr)
        return 0;
    if (variable->GetType() == MENU_VAR_INT || variable->GetType() == MENU_VAR_REAL) {
        int value = 0;
        variable->GetInt(&value);
        return value;
    }
    ReportNotNumber(start);
    return 0;
}

// Starting from 0 means a read that stores nothing yields 0.
static float VariableValue(const CMenuVariable *variable)
{
    float value = 0.0f;
    variable->GetReal(&value);
    return value;
}

static bool Compare(float a, int op, float b)
{
    switch (op) {
    case MENU_OP_EQUAL: return a == b;
    case MENU_OP_LESS: return a < b;
    case MENU_OP_GREATER: return a > b;
    case MENU_OP_LESS_EQUAL: return a <= b;
    case MENU_OP_GREATER_EQUAL: return a >= b;
    case MENU_OP_NOT_EQUAL: return !(a == b);
    // Reached by operators without a case of their own: it holds when the truncated operands share
    // no set bit, so 6 with 1 is true and 6 with 2 is false.
    default: return (MenuTruncate(a) & MenuTruncate(b)) == 0;
    }
}

// Gives 1 or 0 for the outcome and -1 when no operator was read, so test for -1 before using the
// result as a truth value. All three parts are consumed either way.
int CMenuComponent::EvaluateCondition(const char *text, int &position)
{
    char left[MENU_VARIABLE_NAME_SIZE];
    char right[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, left, sizeof left);
    int op = ReadArgOperator(text, position);
    ReadArgWord(text, position, right, sizeof right);
    if (op == MENU_OP_NONE)
        return -1;
    CMenuVariable *leftVariable = FindVariable(left);
    CMenuVariable *rightVariable = FindVariable(right);
    // The left side alone decides between text and number comparison; a string variable on the
    // right does not.
    if (leftVariable != nullptr && leftVariable->GetType() == MENU_VAR_STRING) {
        if (op == MENU_OP_AND)
            return 1;
        const char *leftText = leftVariable->PeekText();
        const char *rightText = right;
        // A right-hand word that names no variable is compared as literal text, while a variable
        // that is not a string counts as empty text.
        if (rightVariable != nullptr)
            rightText = rightVariable->GetType() == MENU_VAR_STRING ? rightVariable->PeekText() : "";
        int order = strcmp(leftText != nullptr ? leftText : "", rightText != nullptr ? rightText : "");
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
        return Compare(0.0f, op, (float)order) ? 1 : 0;
    }
    float a = leftVariable != nullptr ? VariableValue(leftVariable) : MenuParseFloat(left);
    float b = rightVariable != nullptr ? VariableValue(rightVariable) : MenuParseFloat(right);
    return Compare(a, op, b) ? 1 : 0;
}

// Handler blocks and local effects being filled take every line but their
// own END. A handler that is running is never recorded into: a page's own
// handler block (an ONSELECT of the page) stays open past its END, which the
// page takes as its own, and the block run later would otherwise record each
// of its lines into itself as it runs them, for ever.
int CMenuComponent::ExecuteRecording(int token, const char *text, int &position)
{
    if (m_OpenHandler != nullptr && m_OpenHandler->IsRunning()) {
        Trace(-1, TRACE_MENUS, "%s: handler block opened while it runs, closed\n",
              GetName() != nullptr ? GetName() : "(unnamed)");
        m_OpenHandler = nullptr;
    }
    // An open handler block is tested before the local effect, so it takes the lines when both are
    // open. Its END returns 1, not -1, which keeps the object itself open.
    if (m_OpenHandler != nullptr) {
        if (token == TOKEN_END) {
            m_OpenHandler = nullptr;
            return 1;
        }
        char line[MENU_LINE_SIZE];
        ReadArgLine(text, position, line, sizeof line);
        // The line is stored with its arguments unread: no variable in it is looked up while
        // recording.
        m_OpenHandler->AddCommand(token, line);
        return 1;
    }
    // A block's opening line or an END cannot stand in a local effect: its
    // ENDLOCALEFFECT was lost, and the line goes on to open or close its block.
    if (m_OpenLocalEffect != nullptr && (OpensABlock(token) || token == TOKEN_END))
        CloseLocalEffectBefore(GetKeywordName(token));
    if (m_OpenLocalEffect != nullptr) {
        if (token == TOKEN_ENDLOCALEFFECT) {
            m_OpenLocalEffect = nullptr;
            return 1;
        }
        char line[MENU_LINE_SIZE];
        ReadArgLine(text, position, line, sizeof line);
        m_OpenLocalEffect->AddCommand(token, line);
        return 1;
    }
    // Zero passes the line back to be carried out. This is how an END that has just closed a
    // forgotten local effect still goes on to close the object.
    return 0;
}

// ExecuteCommand takes -1 to mean that the token opens no handler block. A new handler keyword
// needs a case here, or it is passed on as an ordinary command.
static int EventOfToken(int token)
{
    switch (token) {
    case TOKEN_ONSELECT: return MENU_EVENT_SELECT;
    case TOKEN_ONCIRCLE: return MENU_EVENT_CIRCLE;
    case TOKEN_ONSQUARE: return MENU_EVENT_SQUARE;
    case TOKEN_ONACTIVATE: return MENU_EVENT_ACTIVATE;
    case TOKEN_ONDEACTIVATE: return MENU_EVENT_DEACTIVATE;
    case TOKEN_ONUP: return MENU_EVENT_UP;
    case TOKEN_ONDOWN: return MENU_EVENT_DOWN;
    case TOKEN_ONLEFT: return MENU_EVENT_LEFT;
    case TOKEN_ONRIGHT: return MENU_EVENT_RIGHT;
    case TOKEN_ONRENDERBEGIN: return MENU_EVENT_RENDER_BEGIN;
    case TOKEN_ONRENDEREND: return MENU_EVENT_RENDER_END;
    default: return -1;
    }
}

// Must run before ExecuteRecording, which would otherwise store the opening line in the handler
// block instead of letting it open its own.
bool CMenuComponent::CloseListBefore(int token)
{
    if (m_OpenHandler == nullptr || !OpensABlock(token))
        return false;
    TraceLostEnd(GetName(), "END", GetKeywordName(token), "its event list");
    m_OpenHandler = nullptr;
    return true;
}

// The next argument serves only the trace line, naming what stood where ENDLOCALEFFECT was
// expected.
bool CMenuComponent::CloseLocalEffectBefore(const char *next)
{
    if (m_OpenLocalEffect == nullptr)
        return false;
    TraceLostEnd(GetName(), "ENDLOCALEFFECT", next, "its local effect");
    m_OpenLocalEffect = nullptr;
    return true;
}

// A line is first offered to an open recording, then tried as a handler opening, then as a
// command. The result 1 means taken and -1 means the object's own END, on which the container
// stops sending it lines.
int CMenuComponent::ExecuteCommand(int token, const char *text, int &position)
{
    CloseListBefore(token);
    if (ExecuteRecording(token, text, position))
        return 1;
    int event = EventOfToken(token);
    if (event >= 0) {
        m_OpenHandler = GetEventList(event);
        if (m_OpenHandler != nullptr)
            m_OpenHandler->OpenedBy(token);
        return 1;
    }
    switch (token) {
    case TOKEN_END:
        return -1;
    case TOKEN_BEGINLOCALEFFECT:
    case TOKEN_ADDLOCALEFFECT:
        // ADDLOCALEFFECT keeps the parent's other effects, while BEGINLOCALEFFECT has them aborted
        // and released first. If no slot is free the runner is null, nothing is open, and the
        // following lines are executed at once.
        if (m_Parent != nullptr)
            m_OpenLocalEffect = m_Parent->AllocateLocalEffect(token == TOKEN_ADDLOCALEFFECT);
        return 1;
    default:
        return ExecuteVariableCommand(token, text, position);
    }
}

// A known command returns 1 even when it fails, for example on a missing variable, so the line is
// not offered to ExecuteOwnCommand as well.
int CMenuComponent::ExecuteVariableCommand(int token, const char *text, int &position)
{
    switch (token) {
    case TOKEN_INT: DeclareVariable(MENU_VAR_INT, text, position); return 1;
    case TOKEN_REAL: DeclareVariable(MENU_VAR_REAL, text, position); return 1;
    case TOKEN_STRING: DeclareVariable(MENU_VAR_STRING, text, position); return 1;
    case TOKEN_SET: SetCommand(text, position); return 1;
    case TOKEN_ADD:
    case TOKEN_SUB:
    case TOKEN_MULTIPLY:
    case TOKEN_DIVIDE: ArithmeticCommand(token, text, position); return 1;
    case TOKEN_PRINTF: PrintCommand(text, position); return 1;
    // As a command this word stores the start parameter in the named variable; ReadArgNumber
    // accepts the same word as a value.
    case TOKEN_GETSTARTPARAMETER: {
        char name[MENU_VARIABLE_NAME_SIZE];
        ReadArgWord(text, position, name, sizeof name);
        CMenuVariable *variable = FindVariable(name);
        if (variable == nullptr)
            Trace(0, TRACE_MENUS, "ERROR: (GETSTARTPARAMETER) Variable '%s' not found\n", name);
        else
            variable->SetInt(GetStartParameter());
        return 1;
    }
    default:
        return ExecuteOwnCommand(token, text, position);
    }
}

// INT SCORE 5 makes five cells, and with no count ReadArgInt gives 0, which becomes one cell.
// Existing names are not checked: a lookup returns the first match in the nearest scope's list.
void CMenuComponent::DeclareVariable(int type, const char *text, int &position)
{
    char name[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    int count = ReadArgInt(text, position);
    if (count > MENU_MAX_CELLS) {
        Trace(0, TRACE_MENUS, "%s %s: %d cells cut to %d\n", GetKeywordName(type == MENU_VAR_INT ? TOKEN_INT
                                                                              : type == MENU_VAR_REAL ? TOKEN_REAL
                                                                                                      : TOKEN_STRING),
              name, count, MENU_MAX_CELLS);
        count = MENU_MAX_CELLS;
    }
    CMenuVariable *variable = new CMenuVariable(count < 1 ? 1 : count);
    if (variable == nullptr)
        return;
    // Until AddVariable nothing else holds the new variable, so a failure has to delete it here.
    if (!variable->IsValid() || !variable->SetName(name)) {
        delete variable;
        return;
    }
    variable->SetType(type);
    AddVariable(variable);
}

void CMenuComponent::SetCommand(const char *text, int &position)
{
    char target[MENU_VARIABLE_NAME_SIZE];
    char value[MENU_LINE_SIZE];
    ReadArgWord(text, position, target, sizeof target);
    ReadArgWord(text, position, value, sizeof value);
    CMenuVariable *variable = FindVariable(target);
    if (variable == nullptr) {
        Trace(0, TRACE_MENUS, "ERROR: (SET) Variable 1 '%s' not found\n", target);
        return;
    }
    // A variable name wins over literal text, even for a string target: the word is stored as
    // written only if no variable has that name.
    CMenuVariable *source = FindVariable(value);
    if (source != nullptr) {
        // The lookup of value has just selected the source's cell, and GetIndex hands it on: for
        // SET A B[3] the index passed is 3.
        variable->CopyFrom(source, source->GetIndex());
        return;
    }
    // The target's type decides how the word is read, not its look: 12 set into a string variable
    // is stored as text.
    switch (variable->GetType()) {
    case MENU_VAR_INT: variable->SetInt(MenuParseInt(value)); break;
    case MENU_VAR_REAL: variable->SetReal(MenuParseFloat(value)); break;
    case MENU_VAR_STRING: variable->SetString(value); break;
    default: Trace(0, TRACE_MENUS, "ERROR: (SET) Variable 1 '%s' is of unknown type\n", target); break;
    }
}

void CMenuComponent::ArithmeticCommand(int token, const char *text, int &position)
{
    char target[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, target, sizeof target);
    float value = ReadArgNumber(text, position);
    // The target is looked up after the value is read, because both may be cells of one array: ADD
    // A[1] A[2] reads cell 2, then selects cell 1 for the sum.
    CMenuVariable *variable = FindVariable(target);
    if (variable == nullptr) {
        Trace(0, TRACE_MENUS, "ERROR: (%s %s) No variable passed\n", GetKeywordName(token), target);
        return;
    }
    switch (token) {
    case TOKEN_ADD: variable->Add(value); break;
    case TOKEN_SUB: variable->Subtract(value); break;
    case TOKEN_MULTIPLY: variable->Multiply(value); break;
    // Only the four arithmetic tokens are sent here, so this is TOKEN_DIVIDE. A further token
    // needs its own case or it would divide.
    default: variable->Divide(value); break;
    }
}

void CMenuComponent::PrintCommand(const char *text, int &position)
{
    char word[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, word, sizeof word);
    CMenuVariable *variable = FindVariable(word);
    // A word that names no variable is printed as it stands, so scripts can trace fixed text.
    if (variable == nullptr) {
        Trace(0, TRACE_MENUS, "MENU PRINT: %s\n", word);
        return;
    }
    // This is the bare name without its index: printing SCORE[2] shows SCORE with the value of
    // cell 2.
    const char *name = variable->GetName();
    switch (variable->GetType()) {
    case MENU_VAR_INT: {
        int value = 0;
        variable->GetInt(&value);
        DebugPrint("MENU PRINT: %s = %d\n", name, value);
        break;
    }
    case MENU_VAR_REAL: {
        float value = 0.0f;
        variable->GetReal(&value);
        DebugPrint("MENU PRINT: %s = %f\n", name, (double)value);
        break;
    }
    case MENU_VAR_STRING: {
        const char *cellText = variable->PeekText();
        // A cell without text prints as empty, since a null pointer must not reach the %s format.
        DebugPrint("MENU PRINT: %s = %s\n", name, cellText != nullptr ? cellText : "");
        break;
    }
    default:
        break;
    }
}
