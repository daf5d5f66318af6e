// CMenuEffects: a local-effect runner. The lines a script records between
// BEGINLOCALEFFECT (or ADDLOCALEFFECT) and ENDLOCALEFFECT are queued to it;
// the container that holds it plays the queue over its following updates:
// PLAYEFFECT starts a transition on a named child and waits for its end,
// PAUSELOCALEFFECT waits some updates, LOOPLOCALEFFECT starts the queue again,
// and other lines run as commands, IF/ELSEIF/ELSE/ENDIF choosing among them.
//
// Runners, the transitions they start and the lines they queue come from
// three fixed pools made before the program starts (64, 128 and 512), so
// nothing is allocated while effects play. An exhausted pool writes
// "NO FREE CMENUEFFECTS FOR LOCAL EFFECTS" and the request has no effect.
// A pass through the queue that neither pauses nor starts a transition (only
// commands and LOOPLOCALEFFECT) stops after one walk through the queue and
// goes on from there on the next update.
#pragma once

class CMenuCommand;
class CMenuComponent;
class CMenuContainer;
class CMenuEffectState;

constexpr int MENU_EFFECT_RUNNERS = 64;
constexpr int MENU_EFFECT_STATES = 128;
constexpr int MENU_EFFECT_COMMANDS = 512;

class CMenuEffects {
public:
    CMenuEffects();
    // Releases what the runner holds.
    virtual ~CMenuEffects();
    CMenuEffects(const CMenuEffects &) = delete;
    CMenuEffects &operator=(const CMenuEffects &) = delete;

    // Queues one line (token and the rest of its line); false when the
    // command pool is exhausted.
    virtual bool AddCommand(int token, const char *text);
    // One update of the container that holds the runner; true when the local
    // effect has finished.
    bool Run(float step, CMenuContainer *container);
    // Stops a running transition where it is and runs the queue's commands up
    // to the next effect or pause command.
    void Abort(CMenuContainer *container);
    // Empties the queue and clears position, target, effect, aborting, wait.
    void Reset();
    // Returns the queued commands and the transition to their pools, and the
    // runner to its pool when it came from there.
    void Release();

    int GetWait() const { return m_Wait; }
    CMenuComponent *GetTarget() const { return m_Target; }
    bool IsInUse() const { return m_InUse; }
    const CMenuCommand *GetQueue() const { return m_Queue; }

private:
    friend CMenuEffects *AllocateEffectRunner();
    bool Walk(CMenuContainer *container);
    bool PlayEffect(int token, const char *text, CMenuContainer *container);
    void RunCommand(CMenuCommand *command, CMenuContainer *container);

    CMenuCommand *m_Queue;      // pooled, recording order, chained by successor
    CMenuCommand *m_Last;
    CMenuCommand *m_Position;   // next command; null before the first run
    int m_Length;               // commands queued
    CMenuComponent *m_Target;   // not owned
    CMenuEffectState *m_Effect; // pooled
    bool m_Aborting;
    int m_Wait;
    bool m_Pooled;              // an element of the runner pool
    bool m_InUse;
    bool m_LoopReported;
    // Selection of one pass (IF/ELSEIF/ELSE/ENDIF).
    bool m_Taken, m_SkipToEnd, m_SkipToNext;
    unsigned m_Generation;      // counts resets, so a walk sees one made underneath
};

// The pools: the first free element, reset; null (and the message for states
// and commands) when all are in use. Releasing an element not from its pool
// does nothing.
CMenuEffects *AllocateEffectRunner();
CMenuEffectState *AllocateEffectState();
void ReleaseEffectState(CMenuEffectState *state);
CMenuCommand *AllocateEffectCommand();
void ReleaseEffectCommand(CMenuCommand *command);
// Elements in use of each pool (runners, states, commands).
int CountEffectRunnersInUse();
int CountEffectStatesInUse();
int CountEffectCommandsInUse();
// Test reset: every runner released and every element free again.
void ResetEffectPools();
