// The order in which the program's long-lived global objects are built.
//
// The objects live in the libraries of their areas, yet they must be built
// in one fixed order (and destroyed in the reverse order) whatever the link
// order: each definition carries GLOBAL_OBJECT(slot), which gives it a static
// initialisation priority from this one list. Priorities run before every
// global without one, so a slotted object's constructor must not use such a
// global (none of them does: they only fill their own fields).
//
// Next to each slotted definition a witness of the same slot is defined; built
// right after its object and destroyed right before it, the witnesses keep a
// record of the order that tests read.
#pragma once

enum GlobalSlot : int {
    GLOBAL_SLOT_COLLISION_LIST = 1,  // the collision module's list object
    GLOBAL_SLOT_COMMENTATOR = 2,
    GLOBAL_SLOT_SPARE_RECORDS = 3,   // four records nothing uses
    GLOBAL_SLOT_CLUMPS = 4,
    GLOBAL_SLOT_COURT = 5,
    GLOBAL_SLOT_MENU_SCRIPT_HANDLER = 6,
    GLOBAL_SLOT_CAMERA = 7,
    GLOBAL_SLOT_GAME_STATE = 8,
    GLOBAL_SLOT_ONSCREEN = 9,
    GLOBAL_SLOT_SOUND = 10,
    GLOBAL_SLOT_GAME_SAVES = 11,
    GLOBAL_SLOT_CROWD = 12,
    GLOBAL_SLOT_DATA_PAK = 13,
    GLOBAL_SLOT_PATCH_PAK = 14,
    GLOBAL_SLOT_TRACE_SETTINGS = 15,
    GLOBAL_SLOT_THREAD_MANAGER = 16,
    GLOBAL_SLOT_KEY_NAME_BUFFER = 17,
    GLOBAL_SLOT_VOICE_PAK = 18,
    GLOBAL_SLOT_SFX_PAK = 19,
    GLOBAL_SLOT_MUSIC_PAK = 20,
    GLOBAL_SLOT_CROWD_PAK = 21,
    GLOBAL_SLOT_PLATFORM = 22,
    GLOBAL_SLOT_MENU_EFFECTS = 23,
    GLOBAL_SLOT_MENU_EFFECT_STATES = 24,
    GLOBAL_SLOT_MENU_COMMAND_NODES = 25,
    GLOBAL_SLOT_COUNT = 25,
};

// Priorities 101 and up are the program's; gaps leave room between slots.
#define GLOBAL_PRIORITY(slot) (1000 + 10 * (slot))
// Put first in the definition: GLOBAL_OBJECT(GLOBAL_SLOT_SOUND) SoundManager gc_Sound;
#define GLOBAL_OBJECT(slot) [[gnu::init_priority(GLOBAL_PRIORITY(slot))]]

// Records +slot when built and -slot when destroyed.
class CGlobalWitness {
public:
    explicit CGlobalWitness(int slot);
    ~CGlobalWitness();
    CGlobalWitness(const CGlobalWitness &) = delete;
    CGlobalWitness &operator=(const CGlobalWitness &) = delete;

private:
    int m_Slot;
};

// Defines the witness of a slot; put it right after the slot's object.
#define GLOBAL_WITNESS(slot, name) GLOBAL_OBJECT(slot) static CGlobalWitness name##Witness(slot)

// The record so far: +slot for each build, -slot for each destruction, in order
// (at most GLOBAL_WITNESS_EVENTS are kept).
constexpr int GLOBAL_WITNESS_EVENTS = 128;
int GlobalWitnessEventCount();
const int *GlobalWitnessEvents();
