// Local-effect runners and the three fixed pools they draw on.
//
// The pools are built once, before the program starts, in static storage and
// never destroyed: containers of the global script handler return their
// runners during its own destruction, whatever the order of static
// destructors. Each pool is searched from its first element.
#include "MenuEffects.h"

#include "MenuArgs.h"
#include "MenuCommand.h"
#include "MenuCommandList.h"
#include "MenuComponent.h"
#include "MenuContainer.h"
#include "MenuEffectState.h"
#include "MenuKeywords.h"
#include "trace.h"

#include <new>

namespace {

// Plays queued menu commands over many updates, with runners, transition states and commands taken
// from fixed arrays. AddCommand fills a runner's queue; Run then counts down a pause or advances
// the current transition, and otherwise lets Walk go on through the queue. Walk hands effect lines
// to PlayEffect and ordinary ones to RunCommand, which follows the IF branches. Reset returns what
// a runner holds to the pools and raises m_Generation, by which Walk notices that its queue has
// gone.
const char *const NO_FREE = "NO FREE CMENUEFFECTS FOR LOCAL EFFECTS\n";

// Queued commands start with a 256-byte text buffer, reused while a line fits.
struct CPooledCommand : CMenuCommand {
    CPooledCommand() : CMenuCommand(true) {}
};

// States and commands have their used flags in arrays beside them, under the same index; a runner
// carries its own m_InUse.
struct CPools {
    CMenuEffects m_Runners[MENU_EFFECT_RUNNERS];
    CMenuEffectState m_States[MENU_EFFECT_STATES];
    bool m_StateUsed[MENU_EFFECT_STATES] = {};
    CPooledCommand m_Commands[MENU_EFFECT_COMMANDS];
    bool m_CommandUsed[MENU_EFFECT_COMMANDS] = {};
};

alignas(CPools) unsigned char s_Storage[sizeof(CPools)];
CPools *s_Pools = nullptr;

// s_Pools is null before any initializer runs, so a static object in another file that asks for a
// pool early builds the pools here, and s_Built then finds them ready.
CPools &Pools()
{
    if (s_Pools == nullptr)
        s_Pools = new (s_Storage) CPools();
    return *s_Pools;
}

// Built before main.
[[maybe_unused]] const bool s_Built = (Pools(), true);

}  // namespace

CMenuEffects *AllocateEffectRunner()
{
    for (CMenuEffects &runner : Pools().m_Runners) {
        if (runner.m_InUse)
            continue;
        runner.Reset();
        runner.m_InUse = true;
        runner.m_Pooled = true;
        // Cleared per allocation and not in Reset, so the loop trace appears at most once for each
        // use of a runner.
        runner.m_LoopReported = false;
        return &runner;
    }
    DebugPrint("%s", NO_FREE);
    return nullptr;
}

CMenuEffectState *AllocateEffectState()
{
    CPools &pools = Pools();
    for (int i = 0; i < MENU_EFFECT_STATES; ++i) {
        if (!pools.m_StateUsed[i]) {
            pools.m_StateUsed[i] = true;
            return &pools.m_States[i];
        }
    }
    DebugPrint("%s", NO_FREE);
    return nullptr;
}

void ReleaseEffectState(CMenuEffectState *state)
{
    CPools &pools = Pools();
    // A state owned by a menu object lies outside the array and is left alone; the index below is
    // valid only for pool elements.
    if (state < pools.m_States || state >= pools.m_States + MENU_EFFECT_STATES)
        return;
    state->Stop();
    state->Reset(nullptr);
    pools.m_StateUsed[state - pools.m_States] = false;
}

CMenuCommand *AllocateEffectCommand()
{
    CPools &pools = Pools();
    for (int i = 0; i < MENU_EFFECT_COMMANDS; ++i) {
        if (!pools.m_CommandUsed[i]) {
            pools.m_CommandUsed[i] = true;
            pools.m_Commands[i].SetNext(nullptr);
            return &pools.m_Commands[i];
        }
    }
    DebugPrint("%s", NO_FREE);
    return nullptr;
}

void ReleaseEffectCommand(CMenuCommand *command)
{
    CPools &pools = Pools();
    CMenuCommand *first = &pools.m_Commands[0];
    CMenuCommand *last = &pools.m_Commands[MENU_EFFECT_COMMANDS - 1];
    for (int i = 0; i < MENU_EFFECT_COMMANDS && command >= first && command <= last; ++i) {
        if (command == &pools.m_Commands[i]) {
            // The link is cleared so that a reused command cannot drag its old followers into
            // another queue. Token and text stay until the next AddCommand overwrites them.
            command->SetNext(nullptr);
            pools.m_CommandUsed[i] = false;
            return;
        }
    }
}

int CountEffectRunnersInUse()
{
    int count = 0;
    for (const CMenuEffects &runner : Pools().m_Runners)
        count += runner.IsInUse() ? 1 : 0;
    return count;
}

int CountEffectStatesInUse()
{
    int count = 0;
    for (bool used : Pools().m_StateUsed)
        count += used ? 1 : 0;
    return count;
}

int CountEffectCommandsInUse()
{
    int count = 0;
    for (bool used : Pools().m_CommandUsed)
        count += used ? 1 : 0;
    return count;
}

void ResetEffectPools()
{
    CPools &pools = Pools();
    // Runners go first, as releasing one also gives back its commands and state; the loops below
    // collect only what no runner held.
    for (CMenuEffects &runner : pools.m_Runners)
        if (runner.IsInUse())
            runner.Release();
    for (int i = 0; i < MENU_EFFECT_STATES; ++i)
        if (pools.m_StateUsed[i])
            ReleaseEffectState(&pools.m_States[i]);
    for (int i = 0; i < MENU_EFFECT_COMMANDS; ++i)
        if (pools.m_CommandUsed[i])
            ReleaseEffectCommand(&pools.m_Commands[i]);
}

CMenuEffects::CMenuEffects()
    : m_Queue(nullptr), m_Last(nullptr), m_Position(nullptr), m_Length(0), m_Target(nullptr), m_Effect(nullptr),
      m_Aborting(false), m_Wait(0), m_Pooled(false), m_InUse(false), m_LoopReported(false), m_Taken(false),
      m_SkipToEnd(false), m_SkipToNext(false), m_Generation(0)
{
}

CMenuEffects::~CMenuEffects()
{
    Release();
}

bool CMenuEffects::AddCommand(int token, const char *text)
{
    if (m_Pooled && !m_InUse)
        return false;  // released while a component still recorded into it
    CMenuCommand *command = AllocateEffectCommand();
    if (command == nullptr)
        return false;
    NoteMenuStatementDeferred();
    command->SetToken(token);
    // The command joins the queue only once its text is stored, so a failure here leaves queue and
    // length as they were.
    if (!command->SetText(text)) {
        ReleaseEffectCommand(command);
        return false;
    }
    if (m_Last != nullptr)
        m_Last->SetNext(command);
    else
        m_Queue = command;
    m_Last = command;
    // Walk uses this length as its limit for one pass, so it must match the number of linked
    // commands.
    ++m_Length;
    return true;
}

void CMenuEffects::Reset()
{
    CMenuCommand *command = m_Queue;
    while (command != nullptr) {
        // Read before the release, which clears the link.
        CMenuCommand *next = MenuNext(command);
        ReleaseEffectCommand(command);
        command = next;
    }
    m_Queue = m_Last = m_Position = nullptr;
    m_Length = 0;
    m_Target = nullptr;
    if (m_Effect != nullptr)
        ReleaseEffectState(m_Effect);
    m_Effect = nullptr;
    m_Aborting = false;
    m_Wait = 0;
    // Tells a Walk further up the call stack that the command it was running has emptied this
    // queue.
    ++m_Generation;
}

// m_Pooled stays set, so AddCommand refuses further lines until the runner is allocated again.
void CMenuEffects::Release()
{
    Reset();
    m_InUse = false;
}

// Drops the pause and the current transition, then runs the ordinary commands that follow, up to
// the next pause or effect line or the end of the queue. An effect line ends the pass without
// starting anything. m_Aborting stays set until Reset.
void CMenuEffects::Abort(CMenuContainer *container)
{
    m_Wait = 0;
    m_Aborting = true;
    Run(0.0f, container);
}

// Returns true when the queue is finished, false while there is more to do.
bool CMenuEffects::Run(float step, CMenuContainer *container)
{
    // The selection flags count for a single pass.
    m_Taken = m_SkipToEnd = m_SkipToNext = false;
    // A pause of 3 uses up three calls here; the fourth goes on with the queue.
    if (m_Wait > 0) {
        --m_Wait;
        return false;
    }
    if (m_Target != nullptr && m_Effect != nullptr) {
        // When aborting, the transition is not advanced, so the object keeps the pose it last had.
        // When it ends by itself, the walk goes on in this same call.
        if (!m_Aborting && m_Effect->Update()) {
            m_Target->Update(step);
            return false;
        }
        m_Target = nullptr;
        ReleaseEffectState(m_Effect);
        m_Effect = nullptr;
        // The finished effect was the last command. Without this return the null position would be
        // taken below for the head of the queue, and everything would play again.
        if (m_Position == nullptr)
            return true;
    }
    if (m_Position == nullptr)
        m_Position = m_Queue;
    return Walk(container);
}

bool CMenuEffects::Walk(CMenuContainer *container)
{
    // One pass visits at most as many commands as the queue holds (a pass
    // that pauses or starts an effect never needs more); a loop of commands
    // alone stops there and goes on from there on the next update.
    for (int visited = 0;; ++visited) {
        // Tested before the limit, so a queue that runs straight through counts as finished and
        // not as a loop.
        if (m_Position == nullptr)
            return true;
        // With two ordinary commands and a loop, three visits bring the position back to the head
        // and the pass stops; the next update walks the same three again.
        if (visited >= m_Length) {
            if (!m_LoopReported)
                Trace(0, TRACE_MENUS, "Local effect loops without a pause or effect: one walk per update\n");
            m_LoopReported = true;
            return false;
        }
        CMenuCommand *command = m_Position;
        int token = command->GetToken();
        // These five are handled in the switch below and do not reach ExecuteCommandNode, so they
        // are counted here.
        if (token == TOKEN_LOOPLOCALEFFECT || token == TOKEN_PAUSELOCALEFFECT || token == TOKEN_PLAYEFFECT ||
            token == TOKEN_PLAYEFFECTON || token == TOKEN_PLAYEFFECTOFF)
            CountMenuKeywordRun(token);
        switch (token) {
        case TOKEN_LOOPLOCALEFFECT:
            m_Position = m_Queue;
            continue;
        case TOKEN_PAUSELOCALEFFECT: {
            int position = 0;
            // Zero or a negative number sets no wait, but the pass still ends and the queue goes
            // on at the next Run.
            m_Wait = container != nullptr ? MenuTruncate(container->ReadArgNumber(command->GetText(), position)) : 0;
            m_Position = MenuNext(command);
            return false;
        }
        case TOKEN_PLAYEFFECT:
        case TOKEN_PLAYEFFECTON:
        case TOKEN_PLAYEFFECTOFF:
            if (PlayEffect(token, command->GetText(), container))
                continue;
            return false;
        default: {
            // The position moves first: a command that aborts this runner
            // (a BEGINLOCALEFFECT of the same container) resumes after itself.
            m_Position = MenuNext(command);
            unsigned generation = m_Generation;
            RunCommand(command, container);
            // The counter also catches a runner that was released and already given out again,
            // where m_Position belongs to a new queue. False keeps the caller from taking this for
            // a finished run.
            if (generation != m_Generation)
                return false;  // reset or released underneath
            continue;
        }
        }
    }
}

// Starts the transition of one PLAYEFFECT line and moves past it; true when
// the walk goes on (an unknown effect name), false when the pass ends here.
bool CMenuEffects::PlayEffect(int token, const char *text, CMenuContainer *container)
{
    CMenuCommand *command = m_Position;
    m_Position = MenuNext(command);
    if (m_Aborting || container == nullptr)
        return false;
    int position = 0;
    char name[MENU_NAME_SIZE];
    ReadArgWord(text, position, name, sizeof name);
    CMenuComponent *object = container->FindObject(name);
    // The position has already moved on, so an unknown object costs one update and the next Run
    // takes the following command.
    if (object == nullptr)
        return false;
    char effectName[MENU_NAME_SIZE];
    ReadArgWord(text, position, effectName, sizeof effectName);
    int kind = 0, first = 0, second = 0;
    LookupEffect(effectName, &kind, &first, &second);
    // The arguments are read strictly in order, as position advances with each: object, effect,
    // delay, step, then x and y for a move.
    float delay = container->ReadArgNumber(text, position);
    float step = container->ReadArgNumber(text, position);
    if (m_Effect != nullptr)
        ReleaseEffectState(m_Effect);
    m_Effect = nullptr;
    m_Target = nullptr;
    if (kind == MENU_EFFECT_NONE)
        return true;
    if (kind == MENU_EFFECT_MOVE) {
        // The target replaces the parameters from the effect table and is cut to 16 bits.
        first = (int16_t)MenuTruncate(container->ReadArgNumber(text, position));
        second = (int16_t)MenuTruncate(container->ReadArgNumber(text, position));
    }
    CMenuEffectState *state = AllocateEffectState();
    if (state == nullptr)
        return false;
    bool on = token != TOKEN_PLAYEFFECTOFF;
    // A fade whose table direction is -1 is a fade out even under PLAYEFFECT or PLAYEFFECTON:
    // alpha then runs from 1 to 0.
    if (on && kind == MENU_EFFECT_FADE && first == -1)
        on = false;
    // Reset sets step 1 and delay 0, so it has to come before the values from the script.
    state->Reset(object);
    state->Set(kind, first, second, on);
    state->SetStep(MenuTruncate(step));
    state->SetDelay(MenuTruncate(delay));
    m_Effect = state;
    m_Target = object;
    // Start already poses the first frame. With step 1 and no delay, 60 more calls of Run finish
    // the transition, and the last of them walks on.
    state->Start();
    return false;
}

// An ordinary command, as the selection flags of the pass allow.
void CMenuEffects::RunCommand(CMenuCommand *command, CMenuContainer *container)
{
    if (container == nullptr)
        return;
    int token = command->GetToken();
    bool executed = false;
    int result = 0;
    if (m_Taken) {
        if (token == TOKEN_ELSE || token == TOKEN_ELSEIF)
            m_SkipToEnd = true;
        else if (token == TOKEN_ENDIF)
            m_Taken = false;
        else if (!m_SkipToEnd) {
            result = ExecuteCommandNode(command, container);
            // Keeps the last branch below from running the same command a second time.
            executed = true;
        }
    }
    if (m_SkipToEnd) {
        if (token == TOKEN_ENDIF)
            m_SkipToEnd = false;
    } else if (m_SkipToNext) {
        if (token == TOKEN_ELSE || token == TOKEN_ENDIF) {
            m_SkipToNext = false;
        } else if (token == TOKEN_ELSEIF) {
            // The earlier conditions failed, so this one is evaluated; its result sets the flags
            // at the end, and another failure resumes the search.
            m_SkipToNext = false;
            result = ExecuteCommandNode(command, container);
            executed = true;
        }
    } else if (!executed) {
        result = ExecuteCommandNode(command, container);
        executed = true;
    }
    if (executed && result == MENU_RESULT_TRUE)
        m_Taken = true;
    if (executed && result == MENU_RESULT_FALSE)
        m_SkipToNext = true;
}
