// COMPONENT recipes: the parser of the block body and the command records.
// Running the commands lives in MenuRenderRun.cpp.
//
// The parser is a character loop, not the statement reader of the scripts:
// a "/" arms the comment flag, and the next "/" or "*" met by the loop (not
// inside a word or argument) opens a line or block comment, however far away
// it is. Scripts rely on "/*/" being a whole comment.
#include "MenuRenderComponent.h"

#include "MenuArgs.h"
#include "MenuComponent.h"
#include "MenuMemory.h"
#include "trace.h"

#include <cstring>
#include <strings.h>

namespace {

// Turns the text of a COMPONENT block into linked lists of command records, one main list and one
// for each state. ParseComponent reads a word, finds it in the keyword table and either switches
// the list it is filling or creates a record, has ParseArguments fill it and appends it. All the
// readers share one position and advance it past what they consume, so they must be called in the
// order the script writes things. The component owns the records, and each record owns its text.
struct SNamed {
    const char *name;
    int number;
};

// Compared with exact case against words ReadRecipeWord has upper-cased, so entries must be upper
// case, made of letters and digits only, and shorter than MENU_RECIPE_WORD_SIZE.
const SNamed kKeywords[] = {
    {"NOTEXTURE", MRC_NOTEXTURE},       {"TEXTURE", MRC_TEXTURE},
    {"SETSRCALPHA", MRC_SETSRCALPHA},   {"SETDESTALPHA", MRC_SETDESTALPHA},
    {"SETDITHER", MRC_SETDITHER},       {"SETBILINEAR", MRC_SETBILINEAR},
    {"SETZBUFFER", MRC_SETZBUFFER},     {"SETLIGHTS", MRC_SETLIGHTS},
    {"STATE", MRC_STATE},               {"ENDSTATE", MRC_ENDSTATE},
    {"SETRED", MRC_SETRED},             {"SETGREEN", MRC_SETGREEN},
    {"SETBLUE", MRC_SETBLUE},           {"SETALPHA", MRC_SETALPHA},
    {"SETREDVERTEX", MRC_SETREDVERTEX}, {"SETGREENVERTEX", MRC_SETGREENVERTEX},
    {"SETBLUEVERTEX", MRC_SETBLUEVERTEX}, {"SETALPHAVERTEX", MRC_SETALPHAVERTEX},
    {"SETX1", MRC_SETX1},               {"SETY1", MRC_SETY1},
    {"SETX2", MRC_SETX2},               {"SETY2", MRC_SETY2},
    {"SET3DX", MRC_SET3DX},             {"SET3DY", MRC_SET3DY},
    {"SET3DZ", MRC_SET3DZ},             {"SETW", MRC_SETW},
    {"SETH", MRC_SETH},                 {"SETU1", MRC_SETU1},
    {"SETV1", MRC_SETV1},               {"SETU2", MRC_SETU2},
    {"SETV2", MRC_SETV2},               {"SETFONT", MRC_SETFONT},
    {"SETFONTSTYLE", MRC_SETFONTSTYLE}, {"DRAWQUAD", MRC_DRAWQUAD},
    {"DRAWTEXTUREDQUAD", MRC_DRAWTEXTUREDQUAD}, {"DRAWTEXT", MRC_DRAWTEXT},
    {"DRAW3DTEXT", MRC_DRAW3DTEXT},     {"SETCLIPX1", MRC_SETCLIPX1},
    {"SETCLIPX2", MRC_SETCLIPX2},       {"SETCLIPY1", MRC_SETCLIPY1},
    {"SETCLIPY2", MRC_SETCLIPY2},       {"SWAPCAMERA1", MRC_SWAPCAMERA1},
    {"SWAPCAMERA2", MRC_SWAPCAMERA2},   {"ENDCOMPONENT", MRC_ENDCOMPONENT},
};

// Matched in any case, since a quoted argument keeps its case: even "objtext" in quotes is taken
// as the operand, not as literal text.
const SNamed kOperands[] = {
    {"OBJX1", MRO_X1},       {"OBJY1", MRO_Y1},       {"OBJX2", MRO_X2},
    {"OBJY2", MRO_Y2},       {"OBJCX", MRO_CX},       {"OBJCY", MRO_CY},
    {"OBJU1", MRO_U1},       {"OBJV1", MRO_V1},       {"OBJU2", MRO_U2},
    {"OBJV2", MRO_V2},       {"OBJ3DX", MRO_3DX},     {"OBJ3DY", MRO_3DY},
    {"OBJ3DZ", MRO_3DZ},     {"OBJW", MRO_W},         {"OBJH", MRO_H},
    {"OBJRED", MRO_RED},     {"OBJGREEN", MRO_GREEN}, {"OBJBLUE", MRO_BLUE},
    {"OBJALPHA", MRO_ALPHA}, {"OBJFLASH", MRO_FLASH}, {"OBJTEXT", MRO_TEXT},
    {"OBJIMAGENAME", MRO_IMAGENAME}, {"OBJCOMPRESSEDIMAGENAME", MRO_COMPRESSEDIMAGENAME},
    {"OBJFONT", MRO_FONT},   {"OBJFONTSTYLE", MRO_FONTSTYLE}, {"OBJTEMP", MRO_TEMP},
};

// Matched with exact case: a bare word arrives upper-cased, but a quoted lower-case name is not
// found.
const SNamed kStates[] = {
    {"INIT", MRL_INIT},           {"ENABLED", MRL_ENABLED},   {"DISABLED", MRL_DISABLED},
    {"HILIGHTED", MRL_HILIGHTED}, {"NOTHILIGHTED", MRL_NOTHILIGHTED}, {"ACTIVE", MRL_ACTIVE},
    {"INACTIVE", MRL_INACTIVE},   {"SELECTED", MRL_SELECTED}, {"UNSELECTED", MRL_UNSELECTED},
};

// An unknown name is looked up with 0 as the fallback, the same number as SRCALPHA.
const SNamed kBlends[] = {{"SRCALPHA", 0}, {"INVSRCALPHA", 1}, {"ONE", 2}, {"ZERO", 3}};

template <size_t N>
int Lookup(const SNamed (&table)[N], const char *word, bool anyCase, int missing)
{
    for (const SNamed &entry : table) {
        if (anyCase ? strcasecmp(entry.name, word) == 0 : strcmp(entry.name, word) == 0)
            return entry.number;
    }
    return missing;
}

// Stops on the line feed without consuming it, so a further argument read on that line comes back
// empty.
void SkipLine(const char *text, int &position)
{
    while (text[position] != '\0' && text[position] != '\n')
        ++position;
}

// The operators count as argument characters, so they need spaces around them: OBJX1+5 is read as
// one argument and matches no operand, while OBJX1 + 5 is read as three.
bool IsArgChar(char c)
{
    return MenuIsLetter(c) || MenuIsDigit(c) || c == '-' || c == '_' || c == '+' || c == '*' || c == '/';
}

// One argument into out (MENU_RECIPE_ARG_SIZE bytes); an overlong one is cut
// with a trace line and the rest of it consumed.
void ReadRenderArgument(const char *text, int &position, char *out)
{
    int count = 0;
    bool cut = false;
    bool quoted = false;
    // Keeps the last byte for the terminator; characters beyond that are dropped but still
    // consumed by the loop.
    auto put = [&](char c) {
        if (count < MENU_RECIPE_ARG_SIZE - 1)
            out[count++] = c;
        else
            cut = true;
    };
    bool taken = false;
    for (;;) {
        char c = text[position];
        if (c == '\0')
            break;
        // Tested before the quote handling, so a backslash and n become one line feed both inside
        // and outside quotes.
        if (c == '\\' && text[position + 1] == 'n') {
            put('\n');
            position += 2;
            taken = true;
            continue;
        }
        // Quoted text keeps its case, spaces and real line feeds, and ends only at the closing
        // quote or the end of the script.
        if (quoted) {
            ++position;
            if (c == '"')
                break;
            put(c);
            continue;
        }
        // The line feed is left unread: a missing argument gives an empty string instead of taking
        // the first word of the next line.
        if (c == '\n')
            break;
        // A quote opens a string only at the start of an argument; after other characters it ends
        // the argument and stays unread.
        if (c == '"' && !taken) {
            quoted = true;
            taken = true;
            ++position;
            continue;
        }
        if (IsArgChar(c)) {
            put(MenuUpper(c));
            taken = true;
            ++position;
            continue;
        }
        // Separators before the argument are skipped; the first one after it ends it.
        if (taken)
            break;
        ++position;
    }
    out[count] = '\0';
    if (cut)
        Trace(0, TRACE_MENUS, "COMPONENT argument cut to %d characters: %s\n", MENU_RECIPE_ARG_SIZE - 1, out);
}

int ReadNumber(const char *text, int &position)
{
    char argument[MENU_RECIPE_ARG_SIZE];
    ReadRenderArgument(text, position, argument);
    return MenuParseInt(argument);
}

// A value: a number, or an operand with an operator and a number.
void ParseValue(CMenuRenderCommand *command, const char *text, int &position)
{
    char argument[MENU_RECIPE_ARG_SIZE];
    ReadRenderArgument(text, position, argument);
    // A plain number leaves the operator at -1, the constructor's mark for none.
    int operand = Lookup(kOperands, argument, true, MRO_NONE);
    if (operand == MRO_NONE) {
        command->m_Value = MenuParseInt(argument);
        return;
    }
    command->m_Operand = operand;
    ReadRenderArgument(text, position, argument);
    static const char kOperators[] = "+-/*";
    // The operator must stand alone as one character. The test for an empty argument is needed
    // because strchr also finds the terminating zero, which would pass as a fifth operator.
    const char *found = argument[0] != '\0' && argument[1] == '\0' ? strchr(kOperators, argument[0]) : nullptr;
    // An operand without an operator uses up its line, which also disposes of a trailing comment.
    // A second command after it on the same line is therefore lost.
    if (found == nullptr) {
        SkipLine(text, position);
        return;
    }
    // The operator is stored as its index in kOperators, so the order of that string matters:
    // OBJX1 - 8 stores operator 1 and value 8, and * is 3.
    command->m_Operator = (int)(found - kOperators);
    command->m_Value = ReadNumber(text, position);
}

void ParseArguments(CMenuRenderCommand *command, const char *text, int &position)
{
    char argument[MENU_RECIPE_ARG_SIZE];
    // These commands take no argument and leave the rest of the line to the main loop, so
    // NOTEXTURE DRAWQUAD on one line gives two commands.
    switch (command->m_Token) {
    case MRC_NOTEXTURE:
    case MRC_DRAWQUAD:
    case MRC_DRAWTEXTUREDQUAD:
    case MRC_SWAPCAMERA1:
    case MRC_SWAPCAMERA2:
        return;
    default:
        break;
    }
    // Replaces the constructor's 0, so that a command given a literal is marked as having no
    // operand.
    command->m_Operand = MRO_NONE;
    switch (command->m_Token) {
    case MRC_TEXTURE: {
        ReadRenderArgument(text, position, argument);
        int operand = Lookup(kOperands, argument, true, MRO_NONE);
        // The sign separates numbers from names: +5 stores value 5 and -1 stores -1, but a bare 5
        // is kept as the text "5".
        if (operand != MRO_NONE)
            command->m_Operand = operand;
        else if (argument[0] == '+')
            command->m_Value = MenuParseInt(argument + 1);
        else if (argument[0] == '-')
            command->m_Value = -MenuParseInt(argument + 1);
        else if (argument[0] != '\0')
            command->SetText(argument);
        return;
    }
    case MRC_SETSRCALPHA:
    case MRC_SETDESTALPHA:
        ReadRenderArgument(text, position, argument);
        command->m_Value = Lookup(kBlends, argument, false, 0);
        return;
    case MRC_SETDITHER:
    case MRC_SETBILINEAR:
    case MRC_SETZBUFFER:
    case MRC_SETLIGHTS:
        command->m_Value = ReadNumber(text, position);
        return;
    case MRC_SETREDVERTEX:
    case MRC_SETGREENVERTEX:
    case MRC_SETBLUEVERTEX:
    case MRC_SETALPHAVERTEX:
        command->m_Corner = ReadNumber(text, position);
        // A bad corner is kept in the record and the value is still read, so the leftover argument
        // is not mistaken for a command.
        if (command->m_Corner < 0 || command->m_Corner > 3)
            Trace(0, TRACE_MENUS, "COMPONENT corner %d is not 0 to 3: the command sets nothing\n",
                  command->m_Corner);
        ParseValue(command, text, position);
        return;
    case MRC_DRAWTEXT:
    case MRC_DRAW3DTEXT: {
        ReadRenderArgument(text, position, argument);
        int operand = Lookup(kOperands, argument, true, MRO_NONE);
        // Literal text needs quotes to keep its case and spaces; a bare word is stored upper-cased
        // and ends at the first space. An empty argument leaves the record without text.
        if (operand != MRO_NONE)
            command->m_Operand = operand;
        else if (argument[0] != '\0')
            command->SetText(argument);
        return;
    }
    default:
        ParseValue(command, text, position);
        return;
    }
}

// A word of letters and digits, upper-cased; an overlong one is cut with a
// trace line and the rest of it consumed.
void ReadRecipeWord(const char *text, int &position, char *word)
{
    // The caller starts on a letter, so at least one character is consumed and the parser always
    // moves on.
    int count = 0;
    bool cut = false;
    while (MenuIsLetter(text[position]) || MenuIsDigit(text[position])) {
        if (count < MENU_RECIPE_WORD_SIZE - 1)
            word[count++] = MenuUpper(text[position]);
        else
            cut = true;
        ++position;
    }
    word[count] = '\0';
    if (cut)
        Trace(0, TRACE_MENUS, "COMPONENT word cut to %d characters: %s\n", MENU_RECIPE_WORD_SIZE - 1, word);
}

}  // namespace

// The operator starts at -1 because 0 already means +.
CMenuRenderCommand::CMenuRenderCommand()
    : m_Token(-1), m_Text(nullptr), m_Operand(0), m_Operator(-1), m_Value(0), m_Corner(0), m_Next(nullptr)
{
}

CMenuRenderCommand::~CMenuRenderCommand()
{
    MenuFree(m_Text);
}

// Being noexcept, it may return null, and the new expression then yields null without running the
// constructor. That is why ParseComponent tests the result.
void *CMenuRenderCommand::operator new(size_t size) noexcept
{
    return MenuAlloc(size);
}

void CMenuRenderCommand::operator delete(void *block) noexcept
{
    MenuFree(block);
}

// The old text is freed before the copy is made, so the argument must not point into this record's
// own text. On failure the record is left without text.
bool CMenuRenderCommand::SetText(const char *text)
{
    MenuFree(m_Text);
    m_Text = MenuStrDup(text);
    return m_Text != nullptr;
}

CMenuRenderComponent::CMenuRenderComponent(CMenuScriptHandler *handler)
    : CMenuNode(MENU_KIND_RECIPE), m_Handler(handler), m_Lists{}, m_Tails{}
{
}

CMenuRenderComponent::~CMenuRenderComponent()
{
    for (CMenuRenderCommand *&head : m_Lists) {
        while (head != nullptr) {
            // The link is read before the record holding it is deleted. The tails point into the
            // same chains and need no release of their own.
            CMenuRenderCommand *next = head->m_Next;
            delete head;
            head = next;
        }
    }
}

// The tail pointer keeps the commands in script order without walking the list; a null tail means
// the list is empty. The index is not checked here, so it must be one of the MRL_ lists.
void CMenuRenderComponent::Append(int list, CMenuRenderCommand *command)
{
    if (m_Tails[list] == nullptr)
        m_Lists[list] = command;
    else
        m_Tails[list]->m_Next = command;
    m_Tails[list] = command;
}

// False only for a block comment that is never closed; a null text or a missing ENDCOMPONENT still
// gives true. After ENDCOMPONENT the position stands just behind that word.
bool CMenuRenderComponent::ParseComponent(const char *text, int &position)
{
    if (text == nullptr)
        return true;
    int list = MRL_MAIN;
    bool slash = false;
    for (;;) {
        char c = text[position];
        if (c == '\0') {
            Trace(0, TRACE_MENUS, "COMPONENT %s has no ENDCOMPONENT\n", GetName() != nullptr ? GetName() : "");
            return true;
        }
        if (!MenuIsLetter(c)) {
            ++position;
            if (c == '/' && slash) {
                --position;
                SkipLine(text, position);
                slash = false;
            } else if (c == '/') {
                slash = true;
            } else if (c == '*' && slash) {
                const char *end = strstr(text + position - 1, "*/");
                if (end == nullptr) {
                    position += (int)strlen(text + position);
                    return false;
                }
                position = (int)(end - text) + 2;
                slash = false;
            }
            continue;
        }
        char word[MENU_RECIPE_WORD_SIZE];
        ReadRecipeWord(text, position, word);
        int token = Lookup(kKeywords, word, false, -1);
        if (token == MRC_ENDCOMPONENT)
            return true;
        if (token == MRC_STATE) {
            char argument[MENU_RECIPE_ARG_SIZE];
            ReadRenderArgument(text, position, argument);
            // An unknown state name keeps the current list. States do not nest: a new STATE
            // switches directly, and ENDSTATE goes back to the main list whatever came before.
            list = Lookup(kStates, argument, false, list);
            continue;
        }
        if (token == MRC_ENDSTATE) {
            list = MRL_MAIN;
            continue;
        }
        if (token == -1) {
            Trace(0, TRACE_MENUS, "*** COMPONENT COMMAND %s UNKNOWN ***\n", word);
            // The rest of the line goes too, so the arguments of an unknown command are not tried
            // as commands.
            SkipLine(text, position);
            continue;
        }
        CMenuRenderCommand *command = new CMenuRenderCommand();
        // Without memory only this command is lost; parsing goes on with the next line.
        if (command == nullptr) {
            SkipLine(text, position);
            continue;
        }
        command->m_Token = token;
        // Whatever the arguments leave on the line is scanned for more commands: SETX1 5 SETY1 6
        // gives two records.
        ParseArguments(command, text, position);
        Append(list, command);
    }
}
