// What the match benchmarks share: the engine started quietly with the
// benchmark's plug-ins, the built archive opened as the game's files, the
// players' sequence tables and Newmoves.chr read, and the demo roster loaded.
#pragma once

#include "CharFile.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "fake_world_platform.h"
#include "quiet_engine.h"
#include "trace.h"

#include <vector>

namespace demo_players {

inline void DropTrace(const char *) {}

// The roster's record count, or -1 when the engine, the archive or the
// character file could not be had.
inline int Load(bool (*attachPlugins)(), CCharFile &file, std::vector<CPlayerInfo> &roster, float *walk, float *run,
                float *max)
{
    SetTraceDebugOutput(DropTrace);
    gc_TraceSettings.m_Verbosity = -2;
    ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
    if (!ostelin::test::StartQuietEngine(attachPlugins) || !gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) ||
        !PakInstallEngineFileFunctions())
        return -1;
    CPlayer::LoadSequenceInfo();
    if (!file.Read("Newmoves.chr", true, true, true, "TEXTURES\\PHIGH\\"))
        return -1;
    CPlayer::BuildAnimLists(&file);
    return LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, walk, run, max);
}

} // namespace demo_players
