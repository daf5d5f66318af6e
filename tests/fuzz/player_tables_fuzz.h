// Shared body of the fuzz targets of the player's two tuning files: any bytes
// as CHARS\PLSEQ.INF or CHARS\SHOTS.INF in a fresh main archive, read into
// the tables, then the index lists built against a player animation file with
// one record per animation name and one SetSeq per sequence row. Every speed
// the records end up with gives finite times, and the shot table keeps its
// terminator. The loading step serves the shot search's target too.
#pragma once

#include "CharFile.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "Player.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace player_tables_fuzz {

inline void Quiet(const char *) {}

inline CCharFile *AnimationFile()
{
    static CCharFile *file = [] {
        auto *f = new CCharFile;
        std::set<std::string> names;
        for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
            if (!names.insert(row.m_Anim).second)
                continue;
            CSequenceData s;
            snprintf(s.m_Name, sizeof(s.m_Name), "%s", row.m_Anim);
            s.m_Duration = s.m_EndTime = 1.0f;
            s.m_EventTimes[0] = 0.5f;
            s.m_Shot.m_ContactTime = row.m_ShotFlags != 0 ? 0.45f : 0.0f;
            f->AddCloneSequence(&s, nullptr);
        }
        return f;
    }();
    return file;
}

// The bytes as the named file of a fresh main archive, read into the player's
// tables (the index lists freed); false when the archive could not be made.
inline bool LoadTables(const char *name, const uint8_t *data, size_t size)
{
    static const std::string archive = "/tmp/ostelin-player-tables-fuzz-" + std::to_string(getpid()) + ".pak";
    PakSource source;
    source.name = name;
    source.data.assign(data, data + size);
    if (!PakWriteArchive(archive, {source}, nullptr) || !gc_DataPak.OpenArchive(archive.c_str()))
        return false;
    ResetPlayerTables();
    CPlayer::FreeAnimLists();
    CPlayer::LoadSequenceInfo();
    gc_DataPak.CloseArchive();
    unlink(archive.c_str());
    return true;
}

inline int Run(const char *name, const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    if (!LoadTables(name, data, size))
        return 0;
    if (gc_ShotTable[PLAYER_SHOT_ROWS].m_Seq != -1)
        abort();
    CCharFile *file = AnimationFile();
    CPlayer::BuildAnimLists(file);
    CPlayer player(file, 0, nullptr, nullptr);
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
        player.SetSeq(row.m_Seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        const CSequenceData *record = player.GetSequenceData(row.m_Seq);
        if (record == nullptr)
            abort(); // every row's animation is in the file
        if (!std::isfinite(CPlayer::GetContactTime(record)) || !std::isfinite(record->GetEventTime(0)) ||
            !std::isfinite(CPlayer::GetEventTime0(record)) || !(record->m_Speed > 0.0f))
            abort();
    }
    CPlayer::FreeAnimLists();
    return 0;
}

} // namespace player_tables_fuzz
