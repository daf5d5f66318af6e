// Stand-ins for the global objects of the game areas not built yet, each in
// its place in the order of the program's global objects (GlobalOrder.h):
// plain storage of the real objects' sizes, built and destroyed as those are.
// The real objects take these slots when their areas join the program.
//
// A global object of a static library is only built when something refers to
// its file, so the table at the end refers to all 25: every one is in the
// program, in its place.
#include "PlaceholderApp.h"

#include "GameSaves.h"
#include "GlobalOrder.h"
#include "Onscreen.h"
#include "PakFile.h"
#include "PcPlatform.h"
#include "PcSound.h"
#include "ShellGlobals.h"
#include "SoundManager.h"
#include "ThreadManager.h"
#include "trace.h"

namespace {

// A stand-in of `size` bytes, zero-filled, with a destructor as the real object has.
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

GLOBAL_OBJECT(GLOBAL_SLOT_COLLISION_LIST) static CStandIn<GLOBAL_SLOT_COLLISION_LIST, 16> s_CollisionList;
GLOBAL_WITNESS(GLOBAL_SLOT_COLLISION_LIST, s_CollisionList);
GLOBAL_OBJECT(GLOBAL_SLOT_COMMENTATOR) static CStandIn<GLOBAL_SLOT_COMMENTATOR, 64> s_Commentator;
GLOBAL_WITNESS(GLOBAL_SLOT_COMMENTATOR, s_Commentator);
GLOBAL_OBJECT(GLOBAL_SLOT_SPARE_RECORDS) static CSpareRecords s_SpareRecords;
GLOBAL_WITNESS(GLOBAL_SLOT_SPARE_RECORDS, s_SpareRecords);
GLOBAL_OBJECT(GLOBAL_SLOT_CLUMPS) static CStandIn<GLOBAL_SLOT_CLUMPS, 256 * 8> s_Clumps;
GLOBAL_WITNESS(GLOBAL_SLOT_CLUMPS, s_Clumps);
GLOBAL_OBJECT(GLOBAL_SLOT_COURT) static CStandIn<GLOBAL_SLOT_COURT, 64> s_Court;
GLOBAL_WITNESS(GLOBAL_SLOT_COURT, s_Court);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_SCRIPT_HANDLER) static CStandIn<GLOBAL_SLOT_MENU_SCRIPT_HANDLER, 64> s_MenuScriptHandler;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_SCRIPT_HANDLER, s_MenuScriptHandler);
GLOBAL_OBJECT(GLOBAL_SLOT_CAMERA) static CStandIn<GLOBAL_SLOT_CAMERA, 64> s_Camera;
GLOBAL_WITNESS(GLOBAL_SLOT_CAMERA, s_Camera);
GLOBAL_OBJECT(GLOBAL_SLOT_GAME_STATE) static CStandIn<GLOBAL_SLOT_GAME_STATE, 64> s_GameState;
GLOBAL_WITNESS(GLOBAL_SLOT_GAME_STATE, s_GameState);
GLOBAL_OBJECT(GLOBAL_SLOT_CROWD) static CStandIn<GLOBAL_SLOT_CROWD, 16> s_Crowd;
GLOBAL_WITNESS(GLOBAL_SLOT_CROWD, s_Crowd);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_EFFECTS) static CStandIn<GLOBAL_SLOT_MENU_EFFECTS, 64 * 252> s_MenuEffects;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_EFFECTS, s_MenuEffects);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_EFFECT_STATES) static CStandIn<GLOBAL_SLOT_MENU_EFFECT_STATES, 128 * 52> s_MenuEffectStates;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_EFFECT_STATES, s_MenuEffectStates);
GLOBAL_OBJECT(GLOBAL_SLOT_MENU_COMMAND_NODES) static CStandIn<GLOBAL_SLOT_MENU_COMMAND_NODES, 512 * 32> s_MenuCommandNodes;
GLOBAL_WITNESS(GLOBAL_SLOT_MENU_COMMAND_NODES, s_MenuCommandNodes);

const void *const *PlaceholderGlobalObjects(int *count)
{
    static const void *const objects[GLOBAL_SLOT_COUNT] = {
        &s_CollisionList, &s_Commentator, &s_SpareRecords, &s_Clumps, &s_Court,
        &s_MenuScriptHandler, &s_Camera, &s_GameState, &gc_Onscreen, &gc_Sound,
        &gc_GameSaves, &s_Crowd, &gc_DataPak, &gc_PatchPak, &gc_TraceSettings,
        &gc_ThreadManager, &GkeyNameBuffer, &gc_VoicePak, &gc_SfxPak, &gc_MusicPak,
        &gc_CrowdPak, &gc_Platform, &s_MenuEffects, &s_MenuEffectStates, &s_MenuCommandNodes,
    };
    *count = GLOBAL_SLOT_COUNT;
    return objects;
}
