// The program's global objects that have no object of their own yet, each in
// its place in the order of the program's global objects (GlobalOrder.h):
// the four spare records, and plain storage where the menu effects keep their
// pools in static storage of their own. The table at the end refers to all
// 25, so every one is linked into the program in its place.
#include "AppGlobals.h"

#include "Clumps.h"
#include "CollisionList.h"
#include "Commentator.h"
#include "Court.h"
#include "Crowd.h"
#include "Camera.h"
#include "GameSaves.h"
#include "GameState.h"
#include "GlobalOrder.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "PakFile.h"
#include "PcPlatform.h"
#include "PcSound.h"
#include "ShellGlobals.h"
#include "SoundManager.h"
#include "ThreadManager.h"
#include "trace.h"

namespace {

template <int Slot, int Size>
struct CStandIn {
    CStandIn() : m_Bytes() {}
    ~CStandIn() {}
    unsigned char m_Bytes[Size];
};

// The four 28-byte records nothing uses: an empty constructor and no destructor.
struct CSpareRecords {
    struct Record {
        Record() {}
        unsigned char m_Bytes[28];
    };
    Record m_Records[4];
};

} // namespace

GLOBAL_OBJECT(GLOBAL_SLOT_SPARE_RECORDS) static CSpareRecords s_SpareRecords;
GLOBAL_WITNESS(GLOBAL_SLOT_SPARE_RECORDS, s_SpareRecords);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_EFFECTS) static CStandIn<GLOBAL_SLOT_MENU_EFFECTS, 16> s_MenuEffects;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_EFFECTS, s_MenuEffects);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_EFFECT_STATES) static CStandIn<GLOBAL_SLOT_MENU_EFFECT_STATES, 16> s_MenuEffectStates;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_EFFECT_STATES, s_MenuEffectStates);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_COMMAND_NODES) static CStandIn<GLOBAL_SLOT_MENU_COMMAND_NODES, 16> s_MenuCommandNodes;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_COMMAND_NODES, s_MenuCommandNodes);

const void *const *TennisGlobalObjects(int *count)
{
    static const void *const objects[GLOBAL_SLOT_COUNT] = {
        &gc_CollisionList, &gc_Commentator, &s_SpareRecords, &gc_Clumps, &gc_Court,
        &gc_MenuScriptHandler, &gc_Camera, &gc_GameState, &gc_Onscreen, &gc_Sound,
        &gc_GameSaves, &gc_Crowd, &gc_DataPak, &gc_PatchPak, &gc_TraceSettings,
        &gc_ThreadManager, &GkeyNameBuffer, &gc_VoicePak, &gc_SfxPak, &gc_MusicPak,
        &gc_CrowdPak, &gc_Platform, &s_MenuEffects, &s_MenuEffectStates, &s_MenuCommandNodes,
    };
    *count = GLOBAL_SLOT_COUNT;
    return objects;
}
