// CMenuEffects: what a menu object's script needs of a local-effect runner
// while it is read: the lines between BEGINLOCALEFFECT (or ADDLOCALEFFECT) and
// ENDLOCALEFFECT are queued to it instead of being run. Containers hand out
// runners from their pool; the runner plays the queue later.
#pragma once

class CMenuEffects {
public:
    virtual ~CMenuEffects() = default;
    // Queues one line (token and the rest of its line); false when the queue is full.
    virtual bool AddCommand(int token, const char *text) = 0;
};
