// Script loading, the statement reader and the top-level statements, pages
// and dialogs as blocks, and the variable API.
#include "MenuScriptHandler.h"

#include "MenuArgs.h"
#include "MenuCommandList.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuDialog.h"
#include "MenuEffects.h"
#include "MenuPage.h"
#include "MenuRenderComponent.h"
#include "MenuKeywords.h"
#include "MenuMemory.h"
#include "MenuModel.h"
#include "MenuScriptSource.h"
#include "MenuSpline.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Members start as "nothing loaded, no page, no services", with pads and backdrop enabled.
// Services and the script source are set later; until a source is set, every load fails with
// handle -1.
CMenuScriptHandler::CMenuScriptHandler()
    : CMenuComponent(MENU_KIND_HANDLER), m_StartParameter(0), m_TextBuffer(nullptr), m_TextLength(0),
      m_Position(0), m_Block(nullptr), m_Pages(nullptr), m_Dialogs(nullptr), m_Recipes(nullptr), m_Splines(nullptr), m_Context(-1),
      m_CurrentPage(nullptr), m_LeavingPage(nullptr), m_PadsEnabled(true), m_MenuFinished(false), m_EndCode(0),
      m_VisibleSent(false), m_DialogReturnCode(0), m_EventPad(0), m_LastEventPad(0), m_PadDebounce(1),
      m_Input(nullptr), m_Bindings(nullptr), m_Sound(nullptr), m_Host(nullptr), m_Overlay(nullptr), m_TexDictionaries{}, m_CurrentSlot(0), m_ImagesPending(false), m_WorldsCreated(false),
      m_LightAngles{150.0f, 30.0f}, m_BackdropEnabled(true), m_PadPressureUp(0),
      m_PadPressureDown(0), m_Source(nullptr), m_LoadDepth(0), m_LoadCount(0)
{
    SetScriptsDirectory("SCRIPTS");
    m_Backdrop.SetOwner(this);
}

// Shutdown does the freeing. It sets the list pointers to null as it goes, so an earlier explicit
// call leaves no list to be deleted twice.
CMenuScriptHandler::~CMenuScriptHandler()
{
    Trace(0, TRACE_MENUS, "CMenuScriptHandler destructor!\n");
    Shutdown();
}

void CMenuScriptHandler::SetScriptsDirectory(const char *directory)
{
    // Null is taken as an empty directory, and a path longer than the member is cut.
    snprintf(m_ScriptsDirectory, sizeof m_ScriptsDirectory, "%s", directory != nullptr ? directory : "");
}

// Frees what the scripts declared but keeps the services, the source and the navigation settings;
// Reset clears those as well. Global variables also survive this call.
void CMenuScriptHandler::Shutdown()
{
    // Comes first, while the list's pictures and the dictionaries they are read into still exist.
    ReadPendingImages();
    // These three point into the lists deleted next without owning anything, so they are cleared
    // before their targets go.
    m_Block = nullptr;
    m_CurrentPage = nullptr;
    m_LeavingPage = nullptr;
    // Deleting the head destroys the whole list, since a node owns its successors.
    delete m_Pages;
    m_Pages = nullptr;
    delete m_Dialogs;
    m_Dialogs = nullptr;
    delete m_Recipes;
    m_Recipes = nullptr;
    delete m_Splines;
    m_Splines = nullptr;
    DestroyDefineList();
    // Slot 0 is the one slot whose dictionary the handler owns. It goes after the pages and
    // dialogs that may show its textures.
    DestroyTexDictionarySlot(0);
}

void CMenuScriptHandler::Reset()
{
    // Must run before the slots below are set to null, or slot 0's dictionary would no longer be
    // found and destroyed.
    Shutdown();
    // A world a script read (LOADWORLD) goes with the rest of what the scripts made.
    DestroyMenuWorlds();
    ClearScope();
    ResetEffectPools();
    m_StartParameter = 0;
    m_Context = -1;
    m_PadsEnabled = true;
    m_MenuFinished = false;
    m_EndCode = 0;
    m_VisibleSent = false;
    m_DialogReturnCode = 0;
    m_EventPad = m_LastEventPad = 0;
    m_PadDebounce = 1;
    m_Input = nullptr;
    m_Bindings = nullptr;
    m_Sound = nullptr;
    m_Host = nullptr;
    m_Overlay = nullptr;
    // The other slots' dictionaries are not owned, so forgetting the pointers is enough.
    for (RwTexDictionary *&dictionary : m_TexDictionaries)
        dictionary = nullptr;
    m_CurrentSlot = 0;
    m_BackdropEnabled = true;
    m_Backdrop.SetAnimated(true);
    // Without a source no script can be read, so a caller has to set one again before the next
    // load.
    m_Source = nullptr;
    SetScriptsDirectory("SCRIPTS");
}

// On success the caller owns the buffer and must release it with MenuFree; on failure there is
// nothing to release. Each failure adds one to m_UnreadScripts, which is how a failed nested load
// can be noticed later, as the statements that start one drop its result.
bool CMenuScriptHandler::ReadScript(const char *name, const char *failure, char **buffer, int *length)
{
    // ParseAll raises the depth while a script runs, so the outermost load sees 0 here. A script
    // that loads itself is read at depths 0 to 7, and the ninth read, at depth 8, is refused.
    if (m_LoadDepth >= MENU_MAX_LOAD_DEPTH) {
        Trace(-1, TRACE_MENUS, "Script %s refused: scripts nested more than %d deep\n", name, MENU_MAX_LOAD_DEPTH);
        ++m_UnreadScripts;
        return false;
    }
    // Depth 0 marks a new outermost load, which gets a fresh allowance of scripts.
    if (m_LoadDepth == 0)
        m_LoadCount = 0;
    if (m_LoadCount >= MENU_MAX_LOADS) {
        Trace(-1, TRACE_MENUS, "Script %s refused: more than %d scripts read in one load\n", name, MENU_MAX_LOADS);
        ++m_UnreadScripts;
        return false;
    }
    // Counted before the file is opened, so a name that cannot be opened uses up the allowance
    // too.
    ++m_LoadCount;
    char path[MENU_PATH_SIZE];
    // With the default directory, the name "main" gives SCRIPTS\main.scr. A path that does not fit
    // is cut by snprintf.
    snprintf(path, sizeof path, "%s%s%s.scr", m_ScriptsDirectory, "\\", name);
    int handle = m_Source != nullptr ? m_Source->OpenFile(path) : -1;
    if (handle < 0) {
        Trace(-1, TRACE_MENUS, failure, name, handle);
        ++m_UnreadScripts;
        return false;
    }
    int size = m_Source->GetFileLength(handle);
    // A negative length is read as an empty file, which keeps the allocation size below from
    // wrapping round.
    if (size < 0)
        size = 0;
    // One zero past the text bounds every reader.
    *buffer = (char *)MenuAlloc((size_t)size + 1);
    if (*buffer == nullptr) {
        m_Source->CloseFile(handle);
        ++m_UnreadScripts;
        return false;
    }
    // The source may deliver less than asked or report an error. The result is held between 0 and
    // size: for a 100-byte file, -1 becomes 0 and 120 becomes 100, so the closing zero lands at
    // most on index 100, the last of 101 bytes.
    int read = m_Source->ReadFile(*buffer, (size_t)size, handle);
    m_Source->CloseFile(handle);
    *length = read < 0 ? 0 : (read > size ? size : read);
    (*buffer)[*length] = '\0';
    return true;
}

// Runs the text already set in the m_Text members to its end. The loaders set these up beforehand
// and release the buffer afterwards.
void CMenuScriptHandler::ParseAll(const char *name)
{
    char sourceName[MENU_PATH_SIZE / 2];
    snprintf(sourceName, sizeof sourceName, "%s", name);
    // Kept so that trace lines name the outer script again once a nested one is done.
    const char *outerName = GetMenuSourceName();
    SetMenuSourceName(sourceName);
    ++m_LoadDepth;
    // The buffer is tested on each round because a statement can change it: LOADSCRIPT leaves it
    // null, which ends the script that contained the statement.
    while (m_TextBuffer != nullptr && m_Position < m_TextLength && ParseLine()) {
    }
    --m_LoadDepth;
    CloseOpenRecording(sourceName);
    // Runs at the end of a nested script too. m_Block is left set, so a MENU whose body loads a
    // component file goes on collecting its statements afterwards.
    if (m_Block != nullptr)
        m_Block->EndDefinition(sourceName);
    SetMenuSourceName(outerName);
}

// Runs a script in the middle of another by saving the parse state on the stack and restoring it.
// m_Block is neither saved nor cleared, so statements of the nested file go first to the block
// that is open in the outer one.
bool CMenuScriptHandler::LoadNested(const char *name, const char *failure)
{
    char *buffer = nullptr;
    int length = 0;
    if (!ReadScript(name, failure, &buffer, &length))
        return false;
    char *savedBuffer = m_TextBuffer;
    int savedLength = m_TextLength;
    // Already past the file name, because the statement advanced m_Position while reading it; the
    // outer script therefore goes on right behind the load statement.
    int savedPosition = m_Position;
    m_TextBuffer = buffer;
    m_TextLength = length;
    m_Position = 0;
    ParseAll(name);
    m_TextBuffer = savedBuffer;
    m_TextLength = savedLength;
    m_Position = savedPosition;
    MenuFree(buffer);
    return true;
}

bool CMenuScriptHandler::LoadDefinesFile(const char *name)
{
    return LoadNested(name, "Failed to open string define file %s. Error = %d\n");
}

bool CMenuScriptHandler::LoadComponentFile(const char *name)
{
    return LoadNested(name, "Failed to open component file %s. Error = %d\n");
}

bool CMenuScriptHandler::LoadTextScript(const char *name)
{
    char *buffer = nullptr;
    int length = 0;
    // Read before the parse state is touched, so when the file cannot be read the loading script
    // simply goes on.
    if (!ReadScript(name, "Failed to open text script %s. Error = %d\n", &buffer, &length))
        return false;
    // The new script starts at top level. The page or dialog being defined is not lost, as its
    // list owns it.
    m_Block = nullptr;
    m_TextBuffer = buffer;
    m_TextLength = length;
    m_Position = 0;
    ParseAll(name);
    // Nothing is restored: a text script loaded from another ends that one.
    MenuFree(buffer);
    m_TextBuffer = nullptr;
    m_TextLength = 0;
    m_Position = 0;
    m_Block = nullptr;
    return true;
}

// Finds one keyword and runs it, and the command reads its own arguments. False ends the script:
// at STOP, at the end of the text, or when SpendMenuStep refuses another step.
bool CMenuScriptHandler::ParseLine()
{
    const char *text = m_TextBuffer;
    if (text == nullptr || !SpendMenuStep())
        return false;
    int length = m_TextLength;
    int position = m_Position;
    // Up to the next letter, passing over comments and anything else.
    bool slash = false;
    while (position < length && !MenuIsLetter(text[position])) {
        char c = text[position];
        if (c == '/' && slash) {
            // Stops on the newline itself, which the outer loop then passes over like other
            // characters that are not letters.
            while (position < length && text[position] != '\n')
                ++position;
            slash = false;
            continue;
        }
        if (c == '*' && slash) {
            const char *close = nullptr;
            for (int at = position + 1; at + 1 < length; ++at)
                if (text[at] == '*' && text[at + 1] == '/') {
                    close = text + at;
                    break;
                }
            // With the opening star at 10 and the closing one at 20, reading goes on at 22. When
            // the comment is not closed, only its opening mark is passed over and reading goes on
            // at 11.
            position = close != nullptr ? (int)(close - text) + 2 : position + 1;
            slash = false;
            continue;
        }
        // Remembers whether the character just passed was a slash, so a comment opens only when
        // its two characters are adjacent; "/ /" opens none.
        slash = c == '/';
        ++position;
    }
    char keyword[MENU_KEYWORD_SIZE];
    int count = 0;
    bool cut = false;
    // A keyword starts with a letter but may contain digits. It is stored in upper case, so
    // scripts may write it in either case.
    while (position < length && (MenuIsLetter(text[position]) || MenuIsDigit(text[position]))) {
        if (count < MENU_KEYWORD_SIZE - 1)
            keyword[count++] = MenuUpper(text[position]);
        else
            cut = true;
        // Advances even when the character no longer fits, so the tail of an overlong word is not
        // taken for the next keyword.
        ++position;
    }
    keyword[count] = '\0';
    // Stored before the command runs, because ExecuteCommand receives m_Position by reference and
    // reads the arguments from there.
    m_Position = position;
    // No letter was left, so the text is at its end.
    if (count == 0)
        return false;
    if (cut)
        Trace(0, TRACE_MENUS, "Keyword cut to %d characters in %s: %s\n", count,
              GetMenuSourceName() != nullptr ? GetMenuSourceName() : "", keyword);
    int token = LookupKeyword(keyword);
    if (token == TOKEN_STOP) {
        // Counted here because STOP returns before the count made for other statements.
        CountMenuKeywordRun(token);
        return false;
    }
    if (token < 0) {
        Trace(0, TRACE_MENUS, "*** COMMAND %s UNKNOWN ***\n", keyword);
        // The arguments of an unknown command cannot be told from keywords, so the rest of its
        // line is dropped and reading resumes on the next one.
        while (m_Position < length && text[m_Position] != '\n')
            ++m_Position;
        return true;
    }
    // The answer is dropped on purpose: the call clears what an earlier statement may have left,
    // so the second call speaks for this statement alone.
    TakeMenuStatementDeferred();
    ExecuteCommand(token, text, m_Position);
    // A nested load runs whole statements inside ExecuteCommand and passes through here for each
    // of them.
    if (!TakeMenuStatementDeferred())
        CountMenuKeywordRun(token);
    return true;
}

// COMPONENT name: the recipe is made and its body parsed at once. A body
// whose block comment never ends takes the rest of the script with it; the
// recipe is then dropped.
void CMenuScriptHandler::ReadComponent(const char *text, int &position)
{
    char name[MENU_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    CMenuRenderComponent *recipe = new CMenuRenderComponent(this);
    if (recipe == nullptr || !recipe->SetName(name)) {
        delete recipe;
        // The body still has to be read when the recipe cannot be named, or its lines would run as
        // top-level statements. A throwaway component takes them and goes away on return.
        CMenuRenderComponent scratch(nullptr);
        scratch.ParseComponent(text, position);
        return;
    }
    if (!recipe->ParseComponent(text, position)) {
        Trace(0, TRACE_MENUS, "COMPONENT %s: a comment never ends, recipe dropped\n", name);
        delete recipe;
        return;
    }
    // Linked after the body has parsed, so FindComponentRecipe cannot return a recipe that is
    // later dropped.
    CMenuNode::Link(&m_Recipes, recipe);
}

// Handles the statements that create something named: defines, pages and dialogs. A page or dialog
// becomes m_Block, and the statements after it go there first until it reports its end.
void CMenuScriptHandler::Declare(int token, const char *text, int &position)
{
    char name[MENU_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    if (token == TOKEN_SDEFINE || token == TOKEN_SDEFINEFL) {
        // SDEFINEFL has a number between name and value, SDEFINE has none and passes -1. The
        // number must be read here, before the value, to follow the script's order.
        int capacity = token == TOKEN_SDEFINEFL ? MenuTruncate(ReadArgNumber(text, position)) : -1;
        char value[MENU_TEXT_SIZE];
        ReadArgWord(text, position, value, sizeof value);
        CMenuDefine *define = CreateDefine(name, capacity);
        if (define != nullptr)
            define->SetText(value);
        return;
    }
    CMenuContainer *block = nullptr;
    if (token == TOKEN_MENU)
        block = new CMenuPage();
    else
        block = new CMenuDialog();
    if (block == nullptr)
        return;
    // A block that cannot take its name is deleted before it is linked, and m_Block keeps its
    // former value.
    if (!block->SetName(name)) {
        delete block;
        return;
    }
    block->SetOwner(this);
    block->SetParent(block);
    if (token == TOKEN_MENU) {
        // Link takes the address of a CMenuNode pointer, which a CMenuPage pointer cannot supply
        // directly; hence the copy of the head and the cast back.
        CMenuNode *head = m_Pages;
        CMenuNode::Link(&head, block);
        m_Pages = static_cast<CMenuPage *>(head);
    } else {
        CMenuNode *head = m_Dialogs;
        CMenuNode::Link(&head, block);
        m_Dialogs = static_cast<CMenuDialog *>(head);
    }
    m_Block = block;
}

// Offers a statement to the open block, then to an open recording, then to the top-level
// statements, and last to the world commands and the base class. The order decides who wins when
// two of them know the same token.
int CMenuScriptHandler::ExecuteCommand(int token, const char *text, int &position)
{
    if (m_Block != nullptr) {
        int result = m_Block->ExecuteCommand(token, text, position);
        // The block has reached its end. It stays in its list; only the handler stops sending it
        // statements.
        if (result == -1) {
            m_Block = nullptr;
            return 1;
        }
        // A result of 0 means the block did not know the token, which then falls through to the
        // handler with the block still open.
        if (result != 0)
            return 1;
    }
    // A handler block of the handler itself records every line, its own
    // statements included, but for a block's opening line (its END was lost).
    CloseListBefore(token);
    if (GetOpenHandler() != nullptr || GetOpenLocalEffect() != nullptr)
        return CMenuComponent::ExecuteCommand(token, text, position) == 1 ? 1 : 0;
    char name[MENU_FILE_NAME_SIZE];
    switch (token) {
    case TOKEN_SDEFINE:
    case TOKEN_SDEFINEFL:
    case TOKEN_MENU:
    case TOKEN_DIALOG:
        Declare(token, text, position);
        return 1;
    case TOKEN_END:
        // No block was open to take this END. ParseLine does not use the answer, so a stray END in
        // a script does nothing.
        return -1;
    case TOKEN_COMPONENT:
        ReadComponent(text, position);
        return 1;
    case TOKEN_SPLINELOAD:
    // Both forms read the name first, so position moves on even when there is no such spline to
    // delete.
    case TOKEN_SPLINEDELETE: {
        char spline[MENU_NAME_SIZE];
        ReadArgWord(text, position, spline, sizeof spline);
        if (token == TOKEN_SPLINEDELETE) {
            DeleteSpline(spline);
        } else if (CMenuSpline *made = new CMenuSpline(spline)) {
            CMenuNode::Link(&m_Splines, made);
        }
        return 1;
    }
    case TOKEN_LOADDEFINES:
        ReadArgWord(text, position, name, sizeof name);
        // The result is dropped: a file that cannot be read leaves a trace line and a higher
        // unread count, and the outer script goes on.
        LoadDefinesFile(name);
        return 1;
    case TOKEN_LOADOBJECTS:
        ReadArgWord(text, position, name, sizeof name);
        LoadComponentFile(name);
        return 1;
    case TOKEN_LOADSCRIPT:
        ReadArgWord(text, position, name, sizeof name);
        // On success this leaves position at 0 and the text buffer null, so nothing may read
        // arguments after it; ParseAll then ends the loading script.
        LoadTextScript(name);
        return 1;
    case TOKEN_SETMENUPREVIOUS:
    case TOKEN_SETMENUNEXT: {
        char page[MENU_NAME_SIZE];
        char target[MENU_PAGE_NAME_SIZE + 1];  // one more: a longer name is cut with a trace line
        ReadArgWord(text, position, page, sizeof page);
        ReadArgWord(text, position, target, sizeof target);
        // The page must already be declared. An unknown one is passed over silently, but both
        // names have been read, so the next statement starts in the right place.
        if (CMenuPage *found = FindPage(page)) {
            if (token == TOKEN_SETMENUPREVIOUS)
                found->SetPreviousPageName(target);
            else
                found->SetNextPageName(target);
        }
        return 1;
    }
    case TOKEN_DISABLEMENUPAD:
    case TOKEN_ENABLEMENUPAD:
        m_PadsEnabled = token == TOKEN_ENABLEMENUPAD;
        Trace(0, TRACE_MENUS, m_PadsEnabled ? "\n\n\nEnabling Pads!\n" : "\n\n\nDisabling Pads!\n");
        return 1;
    default:
        if (ExecuteWorldCommand(token, text, position) != 0)
            return 1;
        // Only 1 counts as done; a -1 from the base class becomes 0 like an unknown token.
        return CMenuComponent::ExecuteCommand(token, text, position) == 1 ? 1 : 0;
    }
}

// Shared by pages and dialogs. With two blocks of the same name the one nearer the head of the
// list is found.
static CMenuContainer *FindBlock(CMenuContainer *list, const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    size_t length = strlen(name);
    for (CMenuContainer *block = list; block != nullptr; block = MenuNext(block)) {
        const char *blockName = block->GetName();
        if (blockName != nullptr && strlen(blockName) == length && strcasecmp(blockName, name) == 0)
            return block;
    }
    return nullptr;
}

CMenuPage *CMenuScriptHandler::FindPage(const char *name) const
{
    // The cast holds because Declare links nothing but pages into this list.
    return static_cast<CMenuPage *>(FindBlock(m_Pages, name));
}

CMenuDialog *CMenuScriptHandler::FindDialog(const char *name) const
{
    return static_cast<CMenuDialog *>(FindBlock(m_Dialogs, name));
}

// Makes an empty recipe without reading a body, unlike ReadComponent. The list owns it, so the
// caller must not delete the returned pointer.
CMenuRenderComponent *CMenuScriptHandler::CreateComponentRecipe(const char *name)
{
    CMenuRenderComponent *recipe = new CMenuRenderComponent(this);
    if (recipe == nullptr)
        return nullptr;
    if (!recipe->SetName(name)) {
        delete recipe;
        return nullptr;
    }
    CMenuNode::Link(&m_Recipes, recipe);
    return recipe;
}

CMenuRenderComponent *CMenuScriptHandler::FindComponentRecipe(const char *name) const
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    size_t length = strlen(name);
    for (CMenuNode *recipe = m_Recipes; recipe != nullptr; recipe = recipe->GetNext()) {
        const char *recipeName = recipe->GetName();
        if (recipeName != nullptr && strlen(recipeName) == length && strcasecmp(recipeName, name) == 0)
            return static_cast<CMenuRenderComponent *>(recipe);
    }
    return nullptr;
}

// Keeps the variable's declared type: 3 goes into an integer as 3 and into a real as 3.0, while a
// string variable stays unchanged without a message.
void CMenuScriptHandler::SetVariableInt(const char *name, int value)
{
    CMenuVariable *variable = FindVariable(name);
    if (variable == nullptr) {
        DebugPrint("VARIABLE %s NOT FOUND\n", name != nullptr ? name : "(null)");
        return;
    }
    if (variable->GetType() == MENU_VAR_INT)
        variable->SetInt(value);
    else if (variable->GetType() == MENU_VAR_REAL)
        variable->SetReal((float)value);
}

void CMenuScriptHandler::SetVariable(const char *name, int value)
{
    SetVariableInt(name, value);
}

void CMenuScriptHandler::SetVariableString(const char *name, const char *text)
{
    CMenuVariable *variable = FindVariable(name);
    if (variable == nullptr) {
        DebugPrint("VARIABLE %s NOT FOUND\n", name != nullptr ? name : "(null)");
        return;
    }
    // Numeric variables are left alone; the text is not converted to a number.
    if (variable->GetType() == MENU_VAR_STRING)
        variable->SetString(text);
}

void CMenuScriptHandler::GetVariableInt(const char *name, int *out)
{
    *out = 0;
    CMenuVariable *variable = FindVariable(name);
    // A string variable is treated like a missing one, so the caller reads 0 from it.
    if (variable != nullptr && (variable->GetType() == MENU_VAR_INT || variable->GetType() == MENU_VAR_REAL))
        variable->GetInt(out);
}

int CMenuScriptHandler::GetVariableIntValue(const char *name)
{
    int value = 0;
    GetVariableInt(name, &value);
    return value;
}

// Writes to out only when a string variable of that name exists, so a caller has to fill the
// buffer with its default beforehand.
void CMenuScriptHandler::GetVariableString(const char *name, char *out, int size)
{
    CMenuVariable *variable = FindVariable(name);
    if (variable != nullptr && variable->GetType() == MENU_VAR_STRING)
        variable->GetText(out, size);
}

const char *CMenuScriptHandler::GetVariableStringBuffer(const char *name)
{
    // One buffer for all names: a returned pointer shows the newer text after the next call, so
    // copy the text to keep it or to compare two variables.
    static char buffer[MENU_CELL_TEXT_SIZE];
    GetVariableString(name, buffer, sizeof buffer);
    return buffer;
}

CMenuSpline *CMenuScriptHandler::FindSpline(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    size_t length = strlen(name);
    for (CMenuNode *spline = m_Splines; spline != nullptr; spline = spline->GetNext()) {
        const char *splineName = spline->GetName();
        if (splineName != nullptr && strlen(splineName) == length && strcasecmp(splineName, name) == 0)
            return static_cast<CMenuSpline *>(spline);
    }
    return nullptr;
}

void CMenuScriptHandler::DeleteSpline(const char *name)
{
    CMenuSpline *found = FindSpline(name);
    if (found == nullptr)
        return;
    // The head has no predecessor to relink, so the list pointer itself moves on.
    if (m_Splines == found) {
        m_Splines = found->GetNext();
    } else {
        CMenuNode *before = m_Splines;
        // Needs no test for the end of the list, as FindSpline has just found the node in it.
        while (before->GetNext() != found)
            before = before->GetNext();
        before->SetNext(found->GetNext());
    }
    found->SetNext(nullptr);  // a node owns its successors: destroy this one alone
    // Must come before the delete, so that the model code can drop its references while the spline
    // still exists.
    CMenuModel::ForgetSpline(found);
    delete found;
}
