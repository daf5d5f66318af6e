// Running handler bodies: IF/ELSEIF/ELSE/ENDIF, SWITCH/CASE/ENDCASE/ENDSWITCH
// and FOR/NEXT over the recorded commands, every other statement going to the
// owner's interpreter and then to the script handler's.
//
// Each block walker returns the node that closed it (null when the list ran
// out, or when a run was cut short by the depth limit or the step budget, which
// unwinds every walker). A FOR whose step cannot advance its counter is
// refused: its body is passed over to its NEXT.
#include "MenuCommandList.h"

#include "MenuArgs.h"
#include "MenuCommand.h"
#include "MenuComponent.h"
#include "MenuContainer.h"
#include "MenuEffectState.h"
#include "MenuKeywords.h"
#include "MenuScriptHandler.h"
#include "MenuVariable.h"
#include "trace.h"

#include <cstdio>

// Runs a recorded handler body by walking its linked commands. RunCommandList hands IF, SWITCH and
// FOR to their walkers, which call each other for nested blocks and return the closing node so the
// caller can go on after it; ExecuteCommandNode carries out single commands. The switch value,
// step budget, depth and abort flag are shared by all runs, including lists started from inside a
// command. Once the abort flag is set every walker returns null, until the outermost list clears
// it.
static float s_SwitchValue = 0.0f;
static long s_StepBudget = -1;
static int s_Depth = 0;     // nested walkers in progress
static bool s_Abort = false;  // a run was cut short; unwind to the outermost list

float GetMenuSwitchValue()
{
    return s_SwitchValue;
}

void SetMenuStepBudget(long steps)
{
    s_StepBudget = steps;
}

long GetMenuStepBudget()
{
    return s_StepBudget;
}

// A budget of 2 allows two steps and then stays at 0. It must not drop below 0, because a negative
// budget means no limit.
bool SpendMenuStep()
{
    if (s_StepBudget < 0)
        return true;
    if (s_StepBudget == 0)
        return false;
    --s_StepBudget;
    return true;
}

namespace {

CMenuCommand *Next(CMenuCommand *command)
{
    return static_cast<CMenuCommand *>(command->GetNext());
}

// One step of the budget; false (and the run unwinds) once it is spent.
bool Step()
{
    if (s_Abort)
        return false;
    if (!SpendMenuStep()) {
        s_Abort = true;
        return false;
    }
    return true;
}

// Depth guard for the nested walkers.
struct CDepth {
    bool m_Ok;
    CDepth()
    {
        // The 64th nested walker is still allowed and the 65th refused. When a run is already
        // being cut short, the walker is refused without a second trace line.
        m_Ok = s_Depth < MENU_MAX_RUN_DEPTH && !s_Abort;
        if (!m_Ok && !s_Abort) {
            Trace(0, TRACE_MENUS, "RunCommandList: blocks nested deeper than %d, run ended\n", MENU_MAX_RUN_DEPTH);
            s_Abort = true;
        }
        // Counted even when refused, because the destructor takes one off in either case.
        ++s_Depth;
    }
    ~CDepth() { --s_Depth; }
};

CMenuCommand *RunIfBlock(CMenuCommand *first, bool skip, CMenuComponent *owner);
CMenuCommand *RunSwitchBlock(CMenuCommand *first, bool skip, CMenuComponent *owner);
CMenuCommand *RunLoop(CMenuCommand *forNode, CMenuComponent *owner);

// States of an IF block: NEUTRAL runs commands and waits for a condition's result, TAKING runs the
// branch that held, SEEKING passes over a failed branch up to the next ELSE or ELSEIF, and DONE
// passes over everything up to ENDIF.
enum { NEUTRAL, TAKING, SEEKING, DONE };

// The IF node itself is the first node visited, and executing it gives the result that picks the
// first state. With skip the block starts in DONE, so no condition is evaluated and the walk only
// finds the matching ENDIF.
CMenuCommand *RunIfBlock(CMenuCommand *first, bool skip, CMenuComponent *owner)
{
    CDepth depth;
    if (!depth.m_Ok)
        return nullptr;
    int state = skip ? DONE : NEUTRAL;
    for (CMenuCommand *node = first; node != nullptr; node = Next(node)) {
        if (!Step())
            return nullptr;
        int token = node->GetToken();
        bool passing = state == DONE || state == SEEKING;
        if (node != first) {
            CMenuCommand *closing = nullptr;
            bool nested = true;
            // A nested IF is walked even while passing, or its ELSE and ENDIF would be taken for
            // this block's. SWITCH and FOR need no walk then, since their closing keywords mean
            // nothing to a skipped IF.
            if (token == TOKEN_IF)
                closing = RunIfBlock(node, passing, owner);
            else if (token == TOKEN_SWITCH && !passing)
                closing = RunSwitchBlock(node, false, owner);
            else if (token == TOKEN_FOR && !passing)
                closing = RunLoop(node, owner);
            else
                nested = false;
            if (nested) {
                // The nested block ran out of list or was cut short, so there is nothing to go on
                // from.
                if (closing == nullptr)
                    return nullptr;
                node = closing;
                continue;
            }
        }
        int result = 0;
        switch (state) {
        case TAKING:
            // A branch has already run, so the remaining conditions are not evaluated.
            if (token == TOKEN_ELSE || token == TOKEN_ELSEIF) {
                state = DONE;
                continue;
            }
            if (token == TOKEN_ENDIF) {
                CountMenuKeywordRun(token);
                return node;
            }
            result = ExecuteCommandNode(node, owner);
            break;
        case DONE:
            if (token == TOKEN_ENDIF) {
                CountMenuKeywordRun(token);
                return node;
            }
            continue;
        case SEEKING:
            if (token == TOKEN_ENDIF) {
                CountMenuKeywordRun(token);
                return node;
            }
            if (token != TOKEN_ELSE && token != TOKEN_ELSEIF)
                continue;
            // An ELSE gives no true or false, so the state stays NEUTRAL and its commands run. An
            // ELSEIF that is compared moves on to TAKING or SEEKING.
            state = NEUTRAL;
            result = ExecuteCommandNode(node, owner);
            break;
        default:
            if (token == TOKEN_ENDIF) {
                CountMenuKeywordRun(token);
                return node;
            }
            result = ExecuteCommandNode(node, owner);
            break;
        }
        if (s_Abort)
            return nullptr;
        if (result == MENU_RESULT_TRUE)
            state = TAKING;
        else if (result == MENU_RESULT_FALSE)
            state = SEEKING;
        else if (result == MENU_RESULT_BREAK)
            state = DONE;
    }
    return nullptr;
}

enum { SWITCH_NEUTRAL, IN_CASE, CASE_DONE, SKIPPING_CASE };

// Executing the SWITCH node stores the value and answers CASE_SKIPPED, so commands before the
// first CASE are passed over. With value 2, CASE 1 keeps the block skipping, CASE 2 turns it to
// IN_CASE, and its ENDCASE passes over the rest up to ENDSWITCH.
CMenuCommand *RunSwitchBlock(CMenuCommand *first, bool skip, CMenuComponent *owner)
{
    CDepth depth;
    if (!depth.m_Ok)
        return nullptr;
    int state = skip ? CASE_DONE : SWITCH_NEUTRAL;
    for (CMenuCommand *node = first; node != nullptr; node = Next(node)) {
        if (!Step())
            return nullptr;
        int token = node->GetToken();
        bool passing = state == CASE_DONE || state == SKIPPING_CASE;
        if (node != first) {
            CMenuCommand *closing = nullptr;
            bool nested = true;
            if (token == TOKEN_IF)
                closing = RunIfBlock(node, passing, owner);
            else if (token == TOKEN_SWITCH)
                closing = RunSwitchBlock(node, passing, owner);
            else if (token == TOKEN_FOR && !passing)
                closing = RunLoop(node, owner);
            else
                nested = false;
            if (nested) {
                if (closing == nullptr)
                    return nullptr;
                node = closing;
                continue;
            }
        }
        int result = 0;
        switch (state) {
        case IN_CASE:
            if (token == TOKEN_ENDCASE) {
                CountMenuKeywordRun(token);
                state = CASE_DONE;
                continue;
            }
            if (token == TOKEN_ENDSWITCH) {
                CountMenuKeywordRun(token);
                return node;
            }
            // A CASE met here, with no ENDCASE before it, is executed like any command: a
            // different value ends the running case, an equal one lets it go on.
            result = ExecuteCommandNode(node, owner);
            break;
        case CASE_DONE:
            if (token == TOKEN_ENDSWITCH) {
                CountMenuKeywordRun(token);
                return node;
            }
            continue;
        case SKIPPING_CASE:
            if (token == TOKEN_ENDSWITCH) {
                CountMenuKeywordRun(token);
                return node;
            }
            if (token != TOKEN_CASE)
                continue;
            state = SWITCH_NEUTRAL;
            result = ExecuteCommandNode(node, owner);
            break;
        default:
            if (token == TOKEN_ENDSWITCH) {
                CountMenuKeywordRun(token);
                return node;
            }
            result = ExecuteCommandNode(node, owner);
            break;
        }
        if (s_Abort)
            return nullptr;
        if (result == MENU_RESULT_CASE_MATCHED)
            state = IN_CASE;
        else if (result == MENU_RESULT_CASE_SKIPPED)
            state = SKIPPING_CASE;
        else if (result == MENU_RESULT_ENDCASE)
            state = CASE_DONE;
    }
    return nullptr;
}

// The NEXT closing the FOR at forNode, nested FOR and NEXT pairs counted.
CMenuCommand *FindClosingNext(CMenuCommand *forNode)
{
    int open = 0;
    for (CMenuCommand *node = Next(forNode); node != nullptr; node = Next(node)) {
        if (node->GetToken() == TOKEN_FOR)
            ++open;
        else if (node->GetToken() == TOKEN_NEXT && open-- == 0)
            return node;
    }
    return nullptr;
}

// One pass of a loop body: returns the NEXT that ends it, null when the list ends.
CMenuCommand *RunLoopBody(CMenuCommand *forNode, CMenuComponent *owner)
{
    for (CMenuCommand *node = Next(forNode); node != nullptr; node = Next(node)) {
        if (!Step())
            return nullptr;
        CMenuCommand *closing = nullptr;
        switch (node->GetToken()) {
        case TOKEN_NEXT: CountMenuKeywordRun(TOKEN_NEXT); return node;
        case TOKEN_FOR: closing = RunLoop(node, owner); break;
        case TOKEN_SWITCH: closing = RunSwitchBlock(node, false, owner); break;
        case TOKEN_IF: closing = RunIfBlock(node, false, owner); break;
        default:
            ExecuteCommandNode(node, owner);
            if (s_Abort)
                return nullptr;
            continue;
        }
        if (closing == nullptr)
            return nullptr;
        node = closing;
    }
    return nullptr;
}

// FOR I 1 3 1 runs the body with 1, 2 and 3. The next value, 4, is past the end and is not written
// back, so the variable keeps 3 unless the body changed it. An unknown variable is only reported,
// and the loop then counts on its own.
CMenuCommand *RunLoop(CMenuCommand *forNode, CMenuComponent *owner)
{
    CDepth depth;
    if (!depth.m_Ok)
        return nullptr;
    CountMenuKeywordRun(TOKEN_FOR);
    const char *text = forNode->GetText();
    int position = 0;
    char name[MENU_VARIABLE_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    float counter = owner->ReadArgNumber(text, position);
    float end = owner->ReadArgNumber(text, position);
    float step = owner->ReadArgNumber(text, position);
    CMenuVariable *variable = owner->FindVariable(name);
    if (variable == nullptr)
        DebugPrint("FOR: Variable %s NOT FOUND\n", name);
    // Written as a negation so that a NaN bound also skips the loop.
    if (!(counter <= end))
        return FindClosingNext(forNode);
    bool integer = variable != nullptr && variable->GetType() == MENU_VAR_INT;
    // Refuses steps that would never reach the end: zero, negative or NaN ones, fractions below 1
    // for an integer variable, and steps lost in float precision, such as 16777216 + 1, which is
    // 16777216 again.
    if (!(step > 0.0f) || (integer && step < 1.0f) || !(counter + step > counter)) {
        Trace(0, TRACE_MENUS, "FOR %s: step %g does not advance the loop, refused\n", name, (double)step);
        return FindClosingNext(forNode);
    }
    CMenuCommand *closing = nullptr;
    while (counter <= end) {
        if (variable != nullptr)
            variable->SetReal(counter);
        closing = RunLoopBody(forNode, owner);
        if (closing == nullptr)
            return nullptr;
        // Read back because the body may have changed the variable; the step is added to the value
        // it holds now.
        if (variable != nullptr)
            variable->GetReal(&counter);
        float next = counter + step;
        // Checked again on each pass, since a counter that has grown large, or was set by the
        // body, can stop advancing although the first step did.
        if (!(next > counter)) {
            Trace(0, TRACE_MENUS, "FOR %s: counter %g no longer advances, loop ended\n", name, (double)counter);
            break;
        }
        counter = next;
    }
    return closing;
}

}  // namespace

int ExecuteCommandNode(CMenuCommand *command, CMenuComponent *owner)
{
    // The text is parsed anew on every run, so variables are read with their present values.
    const char *text = command->GetText();
    int position = 0;
    int token = command->GetToken();
    // Such a line is never recorded into a list read from a script (see
    // OpensABlock); one that got into a list all the same would, run, have the
    // list's later lines recorded into another list (which would then grow on
    // every run) or into new objects. It is skipped, and named in the log once.
    if (OpensABlock(token)) {
        if (!command->IsRefused())
            Trace(-1, TRACE_MENUS, "%s: %s run from a list (an END lost before it), skipped\n",
                  owner->GetName() != nullptr ? owner->GetName() : "(unnamed)", GetKeywordName(token));
        command->SetRefused();
        return MENU_RESULT_DONE;
    }
    CountMenuKeywordRun(token);
    switch (token) {
    case TOKEN_END: return MENU_RESULT_END;
    case TOKEN_ELSE:
    case TOKEN_ENDIF:
    case TOKEN_ENDSWITCH:
    case TOKEN_BREAKPOINT: return MENU_RESULT_DONE;
    case TOKEN_BREAK: return MENU_RESULT_BREAK;
    case TOKEN_ENDCASE: return MENU_RESULT_ENDCASE;
    case TOKEN_SWITCH:
        s_SwitchValue = owner->ReadArgNumber(text, position);
        // This answer puts the switch walker into its skipping state until a CASE matches.
        return MENU_RESULT_CASE_SKIPPED;
    case TOKEN_CASE:
        return owner->ReadArgNumber(text, position) == s_SwitchValue ? MENU_RESULT_CASE_MATCHED
                                                                      : MENU_RESULT_CASE_SKIPPED;
    case TOKEN_IF:
    case TOKEN_ELSEIF: {
        int holds = owner->EvaluateCondition(text, position);
        // A negative answer means no operator was found. The position is then rewound, so the
        // interpreters get the line from its start.
        if (holds >= 0)
            return holds ? MENU_RESULT_TRUE : MENU_RESULT_FALSE;
        position = 0;
        break;  // no operator: a plain command
    }
    case TOKEN_PLAYEFFECTON:
    case TOKEN_PLAYEFFECTOFF: {
        char name[MENU_NAME_SIZE];
        ReadArgWord(text, position, name, sizeof name);
        // The name is looked up among the objects of the owner's parent; an owner without a parent
        // searches itself if it is a container. An unknown object or a missing effect state is
        // ignored.
        CMenuContainer *container = owner->GetParent();
        if (container == nullptr)
            container = dynamic_cast<CMenuContainer *>(owner);
        CMenuComponent *object = container != nullptr ? container->FindObject(name) : nullptr;
        CMenuEffectState *state = nullptr;
        if (object != nullptr)
            state = token == TOKEN_PLAYEFFECTON ? object->GetEffectOnState() : object->GetEffectOffState();
        if (state != nullptr)
            state->Start();
        return MENU_RESULT_DONE;
    }
    default:
        break;
    }
    // A result of 0 passes the statement on to the script handler at the root, again from the
    // start of its text.
    if (owner->ExecuteCommand(token, text, position) == 0) {
        CMenuScriptHandler *handler = dynamic_cast<CMenuScriptHandler *>(owner->GetRoot());
        position = 0;
        if (handler != nullptr)
            handler->ExecuteCommand(token, text, position);
    }
    return MENU_RESULT_DONE;
}

void RunCommandList(CMenuCommandList *list)
{
    if (list == nullptr)
        return;
    // Taken before the depth guard counts this run. A list started from inside a command sees a
    // depth above 0 and must leave the abort flag set, so that the walkers around it unwind as
    // well.
    bool outermost = s_Depth == 0;
    {
        CDepth depth;
        if (depth.m_Ok) {
            // The list is used again after the loop, so it must stay alive for the whole run.
            ++list->m_Running;
            CountMenuKeywordRun(list->m_EventToken);
            CMenuComponent *owner = list->GetOwner();
            // Remembered so that an effect already open before this list ran is not closed at its
            // end.
            CMenuEffects *openBefore = owner != nullptr ? owner->GetOpenLocalEffect() : nullptr;
            for (CMenuCommand *node = list->GetFirst(); node != nullptr && owner != nullptr; node = Next(node)) {
                if (!Step())
                    break;
                CMenuCommand *closing = nullptr;
                switch (node->GetToken()) {
                case TOKEN_FOR: closing = RunLoop(node, owner); break;
                case TOKEN_SWITCH: closing = RunSwitchBlock(node, false, owner); break;
                case TOKEN_IF: closing = RunIfBlock(node, false, owner); break;
                default:
                    ExecuteCommandNode(node, owner);
                    // Leaves only the switch; closing is still null, so the test after it ends the
                    // list.
                    if (s_Abort)
                        break;
                    continue;
                }
                if (closing == nullptr)
                    break;
                node = closing;
            }
            // A local effect the list opened ends with it: still open here,
            // its ENDLOCALEFFECT was lost, and it would take every command the
            // owner runs after the list.
            if (owner != nullptr && owner->GetOpenLocalEffect() != nullptr &&
                owner->GetOpenLocalEffect() != openBefore) {
                const char *event = GetKeywordName(list->m_EventToken);
                char where[64];
                // Gives "the end of its ONSELECT list" when the keyword has that name, or "the end
                // of its list" when it has none.
                snprintf(where, sizeof where, "the end of its %s%slist", event != nullptr ? event : "",
                         event != nullptr ? " " : "");
                owner->CloseLocalEffectBefore(where);
            }
            --list->m_Running;
        }
    }
    if (outermost)
        s_Abort = false;
}
