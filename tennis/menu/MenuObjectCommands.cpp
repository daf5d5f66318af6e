// Object commands beyond the variables: the object's own properties and
// transitions, commands on a named sibling, page and dialog flow, sound, pads
// and key bindings. Every command handled gives 1, failures included (they
// are reported by their message only).
//
// Commands on a sibling read all their arguments, then look for the target
// in the parent container; a missing container or target is reported with
// the command's message (some commands stay silent) and changes nothing.
// Nothing is ever treated as a kind of object it is not: CALL reaches the
// target through its own virtual OnCall.
#include "MenuComponent.h"

#include "GameRand.h"
#include "MenuArgs.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuEffectState.h"
#include "MenuInput.h"
#include "MenuKeywords.h"
#include "MenuRenderComponent.h"
#include "MenuScriptHandler.h"
#include "MenuHost.h"
#include "MenuSound.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstdio>
#include <cstring>

// Runs one script command for a menu object, given as a token plus the rest of its line.
// ExecuteOwnCommand tries the object's own properties first and passes on what it does not know:
// to ExecuteNamedCommand for commands on a sibling, then ExecuteFlowCommand for pages, sound and
// bindings, and at last ExecuteWidgetCommand. They all share one position in the text, which the
// argument readers move on, so arguments must be read in script order and a step that declines a
// token must leave its arguments unread. Handler, host, sound and bindings are reached through the
// root of the object tree and may each be null.
CMenuScriptHandler *CMenuComponent::GetHandler()
{
    return dynamic_cast<CMenuScriptHandler *>(GetRoot());
}

// Takes the position by reference, so successive calls pick up successive numbers from the same
// text.
static int ReadInt(CMenuComponent *object, const char *text, int &position)
{
    return MenuTruncate(object->ReadArgNumber(text, position));
}

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
static uint8_t ReadByte(CMenuComponent *object, const char *text, int &position)
{
    return (uint8_t)(ReadInt(object, text, position) & 0xff);
}

// A quoted word is the text itself. A bare word is tried as a define, then as a string variable,
// and is otherwise shown as written; the name of an integer or real variable therefore appears as
// the name, where SETTEXT would print its value.
void CMenuComponent::TextCommand(const char *text, int &position)
{
    char word[MENU_LINE_SIZE];
    if (ReadArgWord(text, position, word, sizeof word)) {
        SetText(word);
        return;
    }
    CMenuDefine *define = FindDefine(word);
    if (define != nullptr) {
        SetText(define->GetText());
        return;
    }
    CMenuVariable *variable = FindVariable(word);
    if (variable != nullptr && variable->GetType() == MENU_VAR_STRING) {
        // The variable itself is handed over here, not a copy of its present text as in the
        // SetText branches.
        BindVariable(variable);
        return;
    }
    SetText(word);
}

// Takes four numbers whose last two depend on the token: a size for POSWH and APOSWH, otherwise
// the far corner. POSITION 10 20 110 60 stores width 100 and height 40, while POSWH 10 20 110 60
// stores 110 and 60.
void CMenuComponent::PositionCommand(int token, const char *text, int &position)
{
    float a = ReadArgNumber(text, position);
    float b = ReadArgNumber(text, position);
    float c = ReadArgNumber(text, position);
    float d = ReadArgNumber(text, position);
    m_X = a;
    m_Y = b;
    if (token == TOKEN_POSWH || token == TOKEN_APOSWH) {
        m_Width = c;
        m_Height = d;
        return;
    }
    // Centring applies to POSITION alone, not APOSITION, and depends on what the object holds at
    // this moment: CENTERED, the font and the text must all have been set by earlier commands to
    // count.
    if (token == TOKEN_POSITION && m_Centred) {
        CMenuScriptHandler *handler = GetHandler();
        IMenuHost *host = handler != nullptr ? handler->GetHost() : nullptr;
        // Without a host the text cannot be measured and counts as 0 wide.
        int width = host != nullptr ? MenuTruncate(host->GetTextWidth(m_Font, GetText())) : 0;
        // Both halves are integer divisions. With c at 640 and a text 101 wide this gives 320 - 50
        // = 270. The fourth number is then stored as it came, without subtracting b.
        m_Width = (float)(MenuTruncate(c) / 2 - width / 2);
        m_Height = d;
        return;
    }
    m_Width = c - a;
    m_Height = d - b;
}

// Gives 1 for each token it handles itself; for the rest the result is that of the next step in
// the chain. A new token needs a case here only if it acts on this object.
int CMenuComponent::ExecuteOwnCommand(int token, const char *text, int &position)
{
    switch (token) {
    case TOKEN_TEXT: TextCommand(text, position); return 1;
    case TOKEN_CENTERED: m_Centred = true; return 1;
    case TOKEN_POSITION:
    case TOKEN_APOSITION:
    case TOKEN_POSWH:
    case TOKEN_APOSWH: PositionCommand(token, text, position); return 1;
    case TOKEN_POSITION3D:
    case TOKEN_ROTATION3D: {
        float x = ReadArgNumber(text, position);
        float y = ReadArgNumber(text, position);
        float z = ReadArgNumber(text, position);
        if (token == TOKEN_POSITION3D)
            SetPosition(x, y, z);
        else
            SetRotation(x, y, z);
        return 1;
    }
    case TOKEN_COLOR: {
        // The channels are read into locals, one statement each, because C++ does not fix the
        // order in which call arguments are evaluated; reading them inside the SetColor call could
        // swap the colours.
        uint8_t r = ReadByte(this, text, position);
        uint8_t g = ReadByte(this, text, position);
        uint8_t b = ReadByte(this, text, position);
        uint8_t a = ReadByte(this, text, position);
        SetColor(r, g, b, a);
        // COLOR also puts the render alpha back to 1, so a render alpha set earlier does not
        // outlive it.
        m_RenderAlpha = 1.0f;
        return 1;
    }
    case TOKEN_FONT:
        m_Font = ReadByte(this, text, position);
        m_FontStyle = ReadByte(this, text, position);
        return 1;
    case TOKEN_HILIGHTON: SetHighlighted(true); return 1;
    case TOKEN_HILIGHTOFF: SetHighlighted(false); return 1;
    case TOKEN_SELECTEDON: SetSelected(true); return 1;
    case TOKEN_SELECTEDOFF: SetSelected(false); return 1;
    case TOKEN_HISELON: SetSelected(true); SetHighlighted(true); return 1;
    case TOKEN_HISELOFF: SetSelected(false); SetHighlighted(false); return 1;
    case TOKEN_ENABLED: SetEnabled(true); return 1;
    case TOKEN_DISABLED: SetEnabled(false); return 1;
    case TOKEN_VISIBLE: SetVisible(true); return 1;
    case TOKEN_NOTVISIBLE: SetVisible(false); return 1;
    case TOKEN_RESIDENT: SetResident(true); return 1;
    case TOKEN_LOADIMAGE:
    case TOKEN_LOADIMAGEBILINEAR:
    case TOKEN_LOADIMAGEWITHMASK:
    case TOKEN_LOADCOMPRESSEDIMAGE:
    case TOKEN_LOADIPUIMAGE:
    case TOKEN_LOADTEXDICTIONARY:
    case TOKEN_DESTROYTEXDICTIONARY:
        ImageCommand(token, text, position);
        return 1;
    case TOKEN_USETEXDICTIONARY: {
        int slot = ReadInt(this, text, position);
        // Slots outside 0 to 7 are pulled to the nearest end: -1 selects 0 and 12 selects 7.
        SetTexDictionarySlot(slot < 0 ? 0 : (slot > 7 ? 7 : slot));
        return 1;
    }
    case TOKEN_IMAGE: {
        char name[MENU_NAME_SIZE];
        // The quoted result is dropped: the word is the image name either way. Unlike SETIMAGE, no
        // variable is looked up.
        ReadArgWord(text, position, name, sizeof name);
        SetImage(name);
        return 1;
    }
    case TOKEN_TEXCOORDS: {
        float x = ReadArgNumber(text, position);
        float y = ReadArgNumber(text, position);
        float w = ReadArgNumber(text, position);
        float h = ReadArgNumber(text, position);
        SetTexCoords(x, y, w, h);
        return 1;
    }
    case TOKEN_EFFECTON:
    case TOKEN_EFFECTOFF: {
        char name[MENU_NAME_SIZE];
        ReadArgWord(text, position, name, sizeof name);
        // In the script the delay comes before the step, the reverse of the order in which they
        // are stored below. Both are cut to a byte.
        uint8_t delay = ReadByte(this, text, position);
        uint8_t step = ReadByte(this, text, position);
        // Starting values for the lookup, so that the calls below never get uninitialised numbers.
        int kind = 0, x = 0, y = 0;
        LookupEffect(name, &kind, &x, &y);
        bool on = token == TOKEN_EFFECTON;
        if (on)
            SetEffectOn(kind, x, y);
        else
            SetEffectOff(kind, x, y);
        // Fetched only after SetEffectOn or SetEffectOff has run, so that step and delay go to the
        // state that call leaves in place. It may still be null, and the two numbers are then
        // dropped.
        CMenuEffectState *state = on ? m_EffectOn : m_EffectOff;
        if (state != nullptr) {
            state->SetStep(step);
            state->SetDelay(delay);
        }
        return 1;
    }
    // These tokens are accepted without any effect and without reading arguments. Taking them out
    // of this list would send them down the whole chain as unknown to this object.
    case TOKEN_SCALEHEIGHT:
    case TOKEN_DITHERON:
    case TOKEN_DITHEROFF:
    case TOKEN_ZWRITEON:
    case TOKEN_ZWRITEOFF:
    case TOKEN_ZTESTON:
    case TOKEN_ZTESTOFF: return 1;
    case TOKEN_AMBIENTLIGHT:
    case TOKEN_DIRECTLIGHT:
    case TOKEN_DIRECTLIGHTDIRECTION: {
        float values[4] = {};
        // A direction has three components, a colour four. The numbers are read before the handler
        // is checked, so the position ends up past them even when there is no handler.
        int count = token == TOKEN_DIRECTLIGHTDIRECTION ? 3 : 4;
        for (int i = 0; i < count; ++i)
            values[i] = ReadArgNumber(text, position);
        CMenuScriptHandler *handler = GetHandler();
        if (handler == nullptr)
            return 1;
        if (token == TOKEN_AMBIENTLIGHT)
            handler->SetAmbientColor(values[0], values[1], values[2], values[3], 0);
        else if (token == TOKEN_DIRECTLIGHT)
            handler->SetDirectionalColor(values[0], values[1], values[2], values[3], 0);
        else
            handler->SetLightDirection(values[0], values[1], values[2], 0);
        return 1;
    }
    default: return ExecuteNamedCommand(token, text, position);
    }
}

namespace {

// Which message a named-object command writes when its object has no
// container, and whether it reports a missing target.
struct CNamedCommand {
    int m_Token;
    const char *m_Where;  // "page" or "container"; null: silent
    bool m_ReportMissing;
};

// Being listed here is what makes a token a named-object command. A new one needs a row here, a
// case in the first switch of ExecuteNamedCommand if it takes arguments beyond the name, and a
// case in the second switch for its action. With "page" and false, as for SETPOSITION, a missing
// container is reported but a missing target is not; CALL reports neither.
const CNamedCommand s_NamedCommands[] = {
    {TOKEN_SETTEXT, "page", true},          {TOKEN_SETPOSITION, "page", false},
    {TOKEN_SETCOLOR, "page", true},         {TOKEN_SETALPHA, "page", true},
    {TOKEN_SETRENDERALPHA, "page", true},   {TOKEN_SETWIDTH, "page", true},
    {TOKEN_SETHEIGHT, "page", true},        {TOKEN_SETIMAGE, "page", true},
    {TOKEN_SETFONT, "page", false},         {TOKEN_SETTEXCOORDS, "container", true},
    {TOKEN_SETWOBBLE, "page", true},        {TOKEN_SETVISIBLE, "container", true},
    {TOKEN_SETNOTVISIBLE, "container", true}, {TOKEN_SETHISELON, "container", true},
    {TOKEN_SETHISELOFF, "container", true}, {TOKEN_SETHILIGHTON, "container", true},
    {TOKEN_SETHILIGHTOFF, "container", true}, {TOKEN_SETENABLED, "page", true},
    {TOKEN_SETDISABLED, "container", true}, {TOKEN_SETSELECTEDON, "container", true},
    {TOKEN_SETSELECTEDOFF, "container", true}, {TOKEN_SETEFFECTON, "container", true},
    {TOKEN_SETEFFECTONDELAY, "container", true}, {TOKEN_SETEFFECTONSPEED, "container", true},
    {TOKEN_SETEFFECTOFF, "container", true}, {TOKEN_SETEFFECTOFFDELAY, "container", true},
    {TOKEN_SETEFFECTOFFSPEED, "container", true}, {TOKEN_ACTIVATE, "container", true},
    {TOKEN_CALL, nullptr, false},           {TOKEN_SETRENDERCOMPONENT, "page", false},
};

// A null result means that the token is not a named-object command, and is how ExecuteNamedCommand
// knows to pass it on.
const CNamedCommand *FindNamedCommand(int token)
{
    for (const CNamedCommand &command : s_NamedCommands)
        if (command.m_Token == token)
            return &command;
    return nullptr;
}

// SETTEXT's value: a quoted word, a define's text, a variable's cell, or the word.
bool ValueText(CMenuComponent *object, const char *word, bool quoted, char *out, size_t size)
{
    // Tested first, so that a quoted word is never taken for a define or variable of the same
    // name. All branches write through snprintf, which cuts text that is too long and still
    // terminates it.
    if (quoted) {
        snprintf(out, size, "%s", word);
        return true;
    }
    // Defines win over variables of the same name, as in TextCommand. A define without text gives
    // an empty string.
    if (CMenuDefine *define = FindDefine(word)) {
        snprintf(out, size, "%s", define->GetText() != nullptr ? define->GetText() : "");
        return true;
    }
    if (CMenuVariable *variable = object->FindVariable(word)) {
        switch (variable->GetType()) {
        case MENU_VAR_INT: {
            int value = 0;
            variable->GetInt(&value);
            snprintf(out, size, "%d", value);
            return true;
        }
        case MENU_VAR_REAL: {
            float value = 0.0f;
            variable->GetReal(&value);
            // The plain %f format prints six decimals, so 1.5 is shown as 1.500000.
            snprintf(out, size, "%f", (double)value);
            return true;
        }
        case MENU_VAR_STRING: {
            const char *cell = variable->PeekText();
            snprintf(out, size, "%s", cell != nullptr ? cell : "");
            return true;
        }
        // A variable of another type has no text form. The buffer is left unwritten, and the
        // caller must not use it after false.
        default: return false;
        }
    }
    snprintf(out, size, "%s", word);
    return true;
}

// The comparison is case-sensitive: "up" gives MENU_WOBBLE_NONE just like an unknown word, and
// SETWOBBLE then leaves the target's wobble alone.
int WobbleOfWord(const char *word)
{
    if (strcmp(word, "UP") == 0)
        return MENU_WOBBLE_UP;
    if (strcmp(word, "DOWN") == 0)
        return MENU_WOBBLE_DOWN;
    if (strcmp(word, "LEFT") == 0)
        return MENU_WOBBLE_LEFT;
    if (strcmp(word, "RIGHT") == 0)
        return MENU_WOBBLE_RIGHT;
    return MENU_WOBBLE_NONE;
}

}  // namespace

// Works in three stages: read the arguments, find the target in the parent container, then act on
// it. The two switches run over the same token and talk through word, quoted and numbers, so what
// the first stores must match what the second expects.
int CMenuComponent::ExecuteNamedCommand(int token, const char *text, int &position)
{
    // Looked up before anything is read, so that a token handed on to ExecuteFlowCommand still has
    // all its arguments ahead of the position.
    const CNamedCommand *command = FindNamedCommand(token);
    if (command == nullptr)
        return ExecuteFlowCommand(token, text, position);
    const char *keyword = GetKeywordName(token);
    char name[MENU_CHILD_NAME_SIZE];
    // The first argument of each of these commands is the name of the object to act on.
    ReadArgWord(text, position, name, sizeof name);
    // Arguments first (the effect name of SETEFFECTON/OFF after the lookup).
    char word[MENU_LINE_SIZE] = "";
    bool quoted = false;
    float numbers[4] = {};
    switch (token) {
    case TOKEN_SETTEXT:
    case TOKEN_SETIMAGE:
    case TOKEN_SETRENDERCOMPONENT:
    // Whether the word was quoted matters only to SETTEXT; the other three overwrite the flag and
    // ignore it.
    case TOKEN_SETWOBBLE: quoted = ReadArgWord(text, position, word, sizeof word); break;
    case TOKEN_SETPOSITION:
    case TOKEN_SETFONT:
        // Goes through ReadInt, so positions lose their fraction here, whereas SETTEXCOORDS and
        // SETRENDERALPHA below keep theirs.
        for (int i = 0; i < 2; ++i)
            numbers[i] = (float)ReadInt(this, text, position);
        break;
    case TOKEN_SETCOLOR:
        for (int i = 0; i < 4; ++i)
            numbers[i] = (float)ReadInt(this, text, position);
        break;
    case TOKEN_SETTEXCOORDS:
        for (int i = 0; i < 4; ++i)
            numbers[i] = ReadArgNumber(text, position);
        break;
    case TOKEN_SETRENDERALPHA: numbers[0] = ReadArgNumber(text, position); break;
    case TOKEN_SETALPHA:
    case TOKEN_SETWIDTH:
    case TOKEN_SETHEIGHT:
    case TOKEN_SETEFFECTONDELAY:
    case TOKEN_SETEFFECTONSPEED:
    case TOKEN_SETEFFECTOFFDELAY:
    case TOKEN_SETEFFECTOFFSPEED:
    case TOKEN_CALL: numbers[0] = (float)ReadInt(this, text, position); break;
    default: break;
    }
    // Checked only now, after the reading, so that the arguments above are consumed even when the
    // command cannot be carried out.
    if (m_Parent == nullptr) {
        if (command->m_Where != nullptr)
            Trace(0, TRACE_MENUS, "  (%s) OBJECT not in a menu %s\n", keyword, command->m_Where);
        return 1;
    }
    CMenuComponent *target = m_Parent->FindObject(name);
    if (target == nullptr) {
        if (command->m_ReportMissing)
            Trace(0, TRACE_MENUS, "  (%s) Object %s not found\n", keyword, name);
        return 1;
    }
    // The first number as an integer, for the commands that take one. It is 0 for commands that
    // read no number, which do not use it.
    int value = MenuTruncate(numbers[0]);
    switch (token) {
    case TOKEN_SETTEXT: {
        char out[MENU_LINE_SIZE];
        // Defines and variables are resolved from the object running the command, not from the
        // target. When ValueText gives false, the target keeps its old text.
        if (ValueText(this, word, quoted, out, sizeof out))
            target->SetText(out);
        break;
    }
    // The script supplies only two coordinates; the third is set to 0.
    case TOKEN_SETPOSITION: target->SetPosition(numbers[0], numbers[1], 0.0f); break;
    case TOKEN_SETCOLOR:
        // Each channel keeps its low eight bits, as in COLOR: 256 turns into 0, not 255.
        target->SetColor(MenuTruncate(numbers[0]) & 0xff, MenuTruncate(numbers[1]) & 0xff,
                         MenuTruncate(numbers[2]) & 0xff, MenuTruncate(numbers[3]) & 0xff);
        break;
    case TOKEN_SETALPHA: target->SetAlpha((uint8_t)(value & 0xff)); break;
    case TOKEN_SETRENDERALPHA: target->SetRenderAlpha(numbers[0]); break;
    case TOKEN_SETWIDTH: target->SetWidth((float)value); break;
    case TOKEN_SETHEIGHT: target->SetHeight((float)value); break;
    case TOKEN_SETIMAGE: {
        CMenuVariable *variable = FindVariable(word);
        // A string variable of that name supplies the image name; otherwise the word itself is
        // used, including when it names a variable of another type.
        const char *image = variable != nullptr && variable->GetType() == MENU_VAR_STRING ? variable->PeekText() : word;
        // A string variable without text gives an empty name, so SetImage never receives null from
        // here.
        target->SetImage(image != nullptr ? image : "");
        break;
    }
    case TOKEN_SETFONT:
        // Written straight into the sibling's fields, which C++ allows because both objects are
        // CMenuComponent.
        target->m_Font = (uint8_t)(value & 0xff);
        target->m_FontStyle = (uint8_t)(MenuTruncate(numbers[1]) & 0xff);
        break;
    case TOKEN_SETTEXCOORDS: target->SetTexCoords(numbers[0], numbers[1], numbers[2], numbers[3]); break;
    case TOKEN_SETWOBBLE:
        if (WobbleOfWord(word) != MENU_WOBBLE_NONE)
            target->SetWobble(WobbleOfWord(word));
        break;
    case TOKEN_SETVISIBLE: target->SetVisible(true); break;
    case TOKEN_SETNOTVISIBLE: target->SetVisible(false); break;
    case TOKEN_SETHISELON: target->SetSelected(true); target->SetHighlighted(true); break;
    case TOKEN_SETHISELOFF: target->SetSelected(false); target->SetHighlighted(false); break;
    case TOKEN_SETHILIGHTON: target->SetHighlighted(true); break;
    case TOKEN_SETHILIGHTOFF: target->SetHighlighted(false); break;
    case TOKEN_SETENABLED: target->SetEnabled(true); break;
    case TOKEN_SETDISABLED: target->SetEnabled(false); break;
    case TOKEN_SETSELECTEDON: target->SetSelected(true); break;
    case TOKEN_SETSELECTEDOFF: target->SetSelected(false); break;
    case TOKEN_SETEFFECTON:
    case TOKEN_SETEFFECTOFF: {
        char effect[MENU_NAME_SIZE];
        // The position still stands right behind the target's name, since the first switch reads
        // nothing for these two tokens.
        ReadArgWord(text, position, effect, sizeof effect);
        int kind = 0, x = 0, y = 0;
        LookupEffect(effect, &kind, &x, &y);
        if (token == TOKEN_SETEFFECTON)
            target->SetEffectOn(kind, x, y);
        else
            target->SetEffectOff(kind, x, y);
        break;
    }
    case TOKEN_SETEFFECTONDELAY:
    case TOKEN_SETEFFECTONSPEED:
    case TOKEN_SETEFFECTOFFDELAY:
    case TOKEN_SETEFFECTOFFSPEED: {
        // Picks which of the target's two effect states is changed: the one for switching on or
        // the one for switching off.
        bool on = token == TOKEN_SETEFFECTONDELAY || token == TOKEN_SETEFFECTONSPEED;
        CMenuEffectState *state = on ? target->m_EffectOn : target->m_EffectOff;
        // Without such a state there is nothing to adjust, and the command ends without a message.
        // To have an effect it must follow the command that gives the target its state.
        if (state == nullptr)
            break;
        // The value is passed on whole, while EFFECTON and EFFECTOFF cut their delay and step to a
        // byte first.
        if (token == TOKEN_SETEFFECTONDELAY || token == TOKEN_SETEFFECTOFFDELAY)
            state->SetDelay(value);
        else
            state->SetStep(value);
        break;
    }
    case TOKEN_ACTIVATE: target->OnActivate(); break;
    case TOKEN_CALL: target->OnCall(value); break;
    case TOKEN_SETRENDERCOMPONENT: {
        // Only objects made from a recipe change recipes.
        CMenuScriptHandler *handler = GetHandler();
        // An unknown recipe name, or no handler, gives null, and the target then keeps the recipe
        // it has.
        CMenuRenderComponent *recipe = handler != nullptr ? handler->FindComponentRecipe(word) : nullptr;
        if (target->GetType() == 1 && recipe != nullptr)
            target->SetRenderRecipe(recipe);
        break;
    }
    default: break;
    }
    return 1;
}

// Stores value into the variable named by the next word as an integer (a
// REAL variable takes it as a float); a missing one gives the message.
void CMenuComponent::StoreInt(int token, const char *text, int &position, int value)
{
    char name[MENU_VARIABLE_NAME_SIZE];
    // The variable name is read here, so a caller that takes other arguments from the line must
    // read them before calling.
    ReadArgWord(text, position, name, sizeof name);
    CMenuVariable *variable = FindVariable(name);
    if (variable == nullptr) {
        Trace(0, TRACE_MENUS, "ERROR: (%s) Variable '%s' not found\n", GetKeywordName(token), name);
        return;
    }
    // A variable that is neither real nor integer is left unchanged, without a message.
    if (variable->GetType() == MENU_VAR_REAL)
        variable->SetReal((float)value);
    else if (variable->GetType() == MENU_VAR_INT)
        variable->SetInt(value);
}

// Names of the page objects that show each binding. The index is the control number passed to the
// bindings, so the order must not change; the pause control is number 9 and has its own object,
// "PauseBind".
static const char *const s_BindLabels[9] = {"MoveLeftBind", "MoveRightBind", "MoveUpBind",
                                            "MoveDownBind", "NormalShotBind", "LobShotBind",
                                            "TopSpinBind",  "SliceBind",      "CameraBind"};

// The number selects one of three jobs: 0 to 8 captures an input for that control, 256 to 259
// captures for a player, and -1 captures nothing and only fills in the names of the current set.
void CMenuComponent::GetKeyCommand(int control)
{
    CMenuScriptHandler *handler = GetHandler();
    IMenuBindings *bindings = handler != nullptr ? handler->GetBindings() : nullptr;
    // Control 9, pause, is not accepted: its name is shown and its clashes are reported, but it
    // cannot be captured through this command.
    bool known = control == -1 || (control >= 0 && control <= 8) || (control >= 256 && control <= 259);
    if (!known) {
        // No control to capture: a page waiting for its key (HITENTER) is told
        // the wait is over, so it never waits for a key that cannot come.
        Trace(0, TRACE_MENUS, "GETKEY %d: no such control, no key is awaited\n", control);
        if (CMenuVariable *hitEnter = FindVariable("HITENTER"))
            hitEnter->SetInt(-1);
        return;
    }
    if (bindings == nullptr)
        return;
    // Finds a label object among the siblings. Null covers both an object without a container and
    // a page without that label, so a page may leave out any of them.
    auto label = [this](const char *name) -> CMenuComponent * {
        return m_Parent != nullptr ? m_Parent->FindObject(name) : nullptr;
    };
    if (control >= 0 && control <= 8) {
        const char *name = bindings->CaptureBinding(control);
        // Nothing has been captured yet. HITENTER and the labels stay as they are, so a page can
        // go on waiting and issue the command again.
        if (name == nullptr || strcmp(name, "UNDEFINED") == 0)
            return;
        // Set to -1 only once an input has been captured; this is what ends the page's wait.
        if (CMenuVariable *hitEnter = FindVariable("HITENTER"))
            hitEnter->SetInt(-1);
        if (CMenuComponent *object = label(s_BindLabels[control]))
            object->SetText(name);
        // A pad input moves every pad control of the set to that pad: the
        // other rows are named again, so the page names the pad the game reads.
        for (int i = 0; i < 9; ++i)
            if (CMenuComponent *object = label(s_BindLabels[i]); object != nullptr && i != control)
                object->SetText(bindings->GetBindingName(i));
        if (CMenuComponent *object = label("PauseBind"))
            object->SetText(bindings->GetBindingName(9));
        // The bindings take a key another control of the set already has (the
        // pause control's too, whose key then only pauses): a page that
        // declares KEYCLASH learns which (its number + 1, 10 for pause, 0
        // none) and can say so; KEYCLASHROW 0 says it is the row just bound.
        ShowSharedInput(0, bindings->GetSharingControl(control) + 1);
    } else if (control >= 256) {
        // The result is not used: the label shows the player number, not an input name. 256 gives
        // "Player 1" and 259 gives "Player 4".
        bindings->CaptureBinding(control);
        char player[24];
        snprintf(player, sizeof player, "Player %d", control - 255);
        if (CMenuComponent *object = label("PlayerSelect"))
            object->SetText(player);
    } else {
        // Only -1 gets here, the other values having been dealt with above.
        for (int i = 0; i < 9; ++i)
            if (CMenuComponent *object = label(s_BindLabels[i]))
                object->SetText(bindings->GetBindingName(i));
        if (CMenuComponent *object = label("PauseBind"))
            object->SetText(bindings->GetBindingName(9));
        // A set that came with two controls on one input (a bindings file
        // written so): the first row that shares an earlier row's input or the
        // pause control's, and that control, for the page to say so.
        int row = 0, other = 0;
        // Stops at the first clash, since row becomes at least 1 as soon as one is found.
        for (int i = 0; i < 9 && row == 0; ++i) {
            const int shared = bindings->GetSharingControl(i);
            // Accepting only an earlier control reports a pair from its later row. If controls 2
            // and 5 share an input, 2 is passed over because 5 is not below it, and 5 then gives
            // row 6 and other 3. Pause is not a row of this loop, so 9 is accepted from any row
            // and gives other 10.
            if (shared >= 0 && (shared < i || shared == 9)) {
                row = i + 1;
                other = shared + 1;
            }
        }
        ShowSharedInput(row, other);
    }
}

// Both numbers count from 1, with 0 for none. Variables the page does not declare are skipped, so
// this may be called for any page.
void CMenuComponent::ShowSharedInput(int row, int other)
{
    if (CMenuVariable *clash = FindVariable("KEYCLASH"))
        clash->SetInt(other);
    // With no clash the row is forced to 0, so a page never sees a row without a partner.
    if (CMenuVariable *clashRow = FindVariable("KEYCLASHROW"))
        clashRow->SetInt(other != 0 ? row : 0);
}

// Numbers are read before the service they are meant for is checked, so that the position moves on
// in the same way when the handler, host or sound is missing. The command then does nothing and
// still counts as handled.
int CMenuComponent::ExecuteFlowCommand(int token, const char *text, int &position)
{
    CMenuScriptHandler *handler = GetHandler();
    IMenuSound *sound = handler != nullptr ? handler->GetSound() : nullptr;
    IMenuHost *host = handler != nullptr ? handler->GetHost() : nullptr;
    char word[MENU_VARIABLE_NAME_SIZE];
    switch (token) {
    case TOKEN_GOTOMENU: {
        ReadArgWord(text, position, word, sizeof word);
        // A string variable supplies the page name, or an empty one if it has no text. Any other
        // word, even the name of a numeric variable, is itself the page name.
        CMenuVariable *variable = FindVariable(word);
        const char *page = word;
        if (variable != nullptr && variable->GetType() == MENU_VAR_STRING)
            page = variable->PeekText() != nullptr ? variable->PeekText() : "";
        if (handler != nullptr)
            handler->GotoMenuByName(page);
        return 1;
    }
    case TOKEN_PREVIOUSMENU:
    case TOKEN_NEXTMENU: {
        // The word is only read past: the destination comes from the parent page, not from the
        // script line.
        ReadArgWord(text, position, word, sizeof word);
        if (m_Parent != nullptr && handler != nullptr) {
            char page[MENU_PAGE_NAME_SIZE];  // the switch may change the name
            snprintf(page, sizeof page, "%s",
                     token == TOKEN_PREVIOUSMENU ? m_Parent->GetPreviousPageName() : m_Parent->GetNextPageName());
            handler->GotoMenuByName(page);
        }
        return 1;
    }
    case TOKEN_SHOWDIALOG: {
        ReadArgWord(text, position, word, sizeof word);
        int x = ReadInt(this, text, position);
        int y = ReadInt(this, text, position);
        if (handler != nullptr)
            handler->ShowDialog(word, x, y);
        return 1;
    }
    case TOKEN_ENDDIALOG: {
        int code = ReadInt(this, text, position);
        if (handler != nullptr)
            handler->EndDialog(code);
        return 1;
    }
    case TOKEN_GETDIALOGRETURNCODE:
        // The variable is written in any case, with 0 when there is no handler, so a script does
        // not go on with an old code.
        StoreInt(token, text, position, handler != nullptr ? handler->GetDialogReturnCode() : 0);
        return 1;
    case TOKEN_ENDMENU: {
        int code = ReadInt(this, text, position);
        if (handler != nullptr)
            handler->EndMenu(code);
        return 1;
    }
    case TOKEN_QUIT:
        if (host != nullptr)
            host->PostQuit(0);
        return 1;
    case TOKEN_SKIPTOGAME:
        if (host != nullptr)
            host->SkipToGame();
        return 1;
    case TOKEN_WIDESCREEN: {
        int on = ReadInt(this, text, position);
        if (host != nullptr)
            host->SetWidescreen(on != 0);
        return 1;
    }
    case TOKEN_SCREENPOS: {
        int x = ReadInt(this, text, position);
        int y = ReadInt(this, text, position);
        if (host != nullptr)
            host->SetScreenPosition(x, y);
        return 1;
    }
    case TOKEN_GAMMA: {
        int value = ReadInt(this, text, position);
        if (host != nullptr)
            host->SetGamma(value);
        return 1;
    }
    case TOKEN_SFX:
    case TOKEN_SFX2:
    case TOKEN_SFXQ: {
        int id = ReadInt(this, text, position);
        // Only SFXQ has a second argument. The other two pass -1 as frequency and must not read
        // further.
        int frequency = token == TOKEN_SFXQ ? ReadInt(this, text, position) : -1;
        int channel = token == TOKEN_SFX2 ? 1 : 0;
        // SFX2 uses channel 1 and is dropped while that channel is still playing, so repeated
        // commands do not restart it. SFX and SFXQ use channel 0 and are not held back.
        if (sound != nullptr && (token != TOKEN_SFX2 || !sound->IsChannelPlaying(1)))
            sound->PlaySfx(id, channel, frequency);
        return 1;
    }
    case TOKEN_PLAYSPEECH:
        if (sound != nullptr)
            sound->PlaySampleDelayed(11 + (int)(GameRand() % 2), 0.0f, -1, -1, -2.0f, -1);
        return 1;
    case TOKEN_PLAYCROWD:
    case TOKEN_PLAYCOMMENTARY: {
        int on = ReadInt(this, text, position);
        if (sound == nullptr)
            return 1;
        // Switching the crowd off goes through the same StopMusic call as STOPMUSIC, whereas the
        // commentary has a stop call of its own.
        if (token == TOKEN_PLAYCROWD) {
            if (on != 0)
                sound->StartCrowdStream(3, -1);
            else
                sound->StopMusic();
        } else if (on != 0) {
            // The remainder of a division by 255 never reaches 255, so the highest number that can
            // be drawn is 254.
            sound->PlayCommentaryStream((int)(GameRand() % 255), -1, 31, 63);
        } else {
            sound->StopCommentaryStream();
        }
        return 1;
    }
    case TOKEN_PLAYMUSIC: {
        int track = ReadInt(this, text, position);
        // Script tracks count from 0 and are shifted by 18 for the sound interface: PLAYMUSIC 3
        // plays number 21.
        if (sound != nullptr)
            sound->PlayMusic(track + 18);
        return 1;
    }
    case TOKEN_STOPMUSIC:
        if (sound != nullptr)
            sound->StopMusic();
        return 1;
    case TOKEN_GETTOTALPADS:
        // Without bindings to ask, the script is told there are 2 pads.
        StoreInt(token, text, position,
                 handler != nullptr && handler->GetBindings() != nullptr ? handler->GetBindings()->GetPadCount() : 2);
        return 1;
    case TOKEN_GETPADPRESSURELEFT:
    // Left and right are not measured: the script gets the constant 255, with or without a
    // handler.
    case TOKEN_GETPADPRESSURERIGHT: StoreInt(token, text, position, 255); return 1;
    case TOKEN_GETPADPRESSUREUP:
        StoreInt(token, text, position, handler != nullptr ? handler->GetPadPressureUp() : 0);
        return 1;
    case TOKEN_GETPADPRESSUREDOWN:
        StoreInt(token, text, position, handler != nullptr ? handler->GetPadPressureDown() : 0);
        return 1;
    case TOKEN_PADDEBOUNCE: {
        int value = ReadInt(this, text, position);
        if (handler != nullptr)
            handler->SetPadDebounce(value);
        return 1;
    }
    case TOKEN_GETPADID:
        StoreInt(token, text, position, handler != nullptr ? handler->GetEventPad() : 0);
        return 1;
    case TOKEN_GETKEY: GetKeyCommand(ReadInt(this, text, position)); return 1;
    // Last link of the chain in this group of commands; nothing has been read from the line yet,
    // so the widget command finds all its arguments.
    default: return ExecuteWidgetCommand(token, text, position);
    }
}
