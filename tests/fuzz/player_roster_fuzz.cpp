// Fuzz target for the roster reader: any bytes as "SCRIPTS\PLAYERSPC.INF" in
// a fresh main archive. The roster never grows past its cap, the count of
// players is within it, and every text field and dictionary name is
// terminated inside its field.
#include "PakFile.h"
#include "PakWriter.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(const char *) {}

template <size_t N> void CheckText(const char (&field)[N])
{
    if (memchr(field, '\0', N) == nullptr)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    static const std::string archive = "/tmp/ostelin-roster-fuzz-" + std::to_string(getpid()) + ".pak";
    PakSource source;
    source.name = "SCRIPTS\\PLAYERSPC.INF";
    source.data.assign(data, data + size);
    std::string error;
    if (!PakWriteArchive(archive, {source}, &error) || !gc_DataPak.OpenArchive(archive.c_str()))
        return 0;
    std::vector<CPlayerInfo> roster;
    float walk = 0, run = 0, max = 0;
    int players = LoadPlayerInfo("SCRIPTS/PLAYERSPC.INF", &roster, &walk, &run, &max);
    if (players < 0 || (size_t)players > roster.size() || roster.size() > PLAYER_ROSTER_MAX)
        abort();
    for (const CPlayerInfo &p : roster) {
        CheckText(p.m_Name), CheckText(p.m_ShortName), CheckText(p.m_Country), CheckText(p.m_HomeTown);
        CheckText(p.m_ModelLow), CheckText(p.m_ModelMed), CheckText(p.m_ModelHigh);
        CheckText(p.m_HeadModel), CheckText(p.m_HeadModelLow);
        for (const CCharTexDictionary *d : {p.GetLowDictionary(), p.GetDictionary()}) {
            if (strlen(d->GetName()) >= CHAR_DICTIONARY_NAME_SIZE)
                abort();
            for (int i = 0; i < CHAR_BODY_NAMES; i++)
                if (strlen(d->GetBodyTextureName(i)) >= CHAR_TEXTURE_NAME_SIZE)
                    abort();
        }
    }
    CPlayerInfo::DeleteArray(&roster, 3);
    gc_DataPak.CloseArchive();
    unlink(archive.c_str());
    return 0;
}
