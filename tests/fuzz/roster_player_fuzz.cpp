// Fuzz target for a roster record in play: any bytes as
// "SCRIPTS\PLAYERSPC.INF" in a fresh main archive, read by the roster reader;
// every record becomes a player's record (SetPlayerInfo through the
// constructor), its name is read back, and the computer's serve speed is
// drawn for a first and a second serve at three difficulty factors. Names
// stay terminated within their buffer; every speed is finite and never above
// the record's top serve speed.
#include "GameRand.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(const char *) {}

void CheckSpeed(const CPlayerInfo &info, float speed)
{
    if (!std::isfinite(speed) || speed > static_cast<float>(info.m_ServeSpeed))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    static const std::string archive = "/tmp/ostelin-roster-player-fuzz-" + std::to_string(getpid()) + ".pak";
    PakSource source;
    source.name = "SCRIPTS\\PLAYERSPC.INF";
    source.data.assign(data, data + size);
    if (!PakWriteArchive(archive, {source}, nullptr) || !gc_DataPak.OpenArchive(archive.c_str()))
        return 0;
    std::vector<CPlayerInfo> roster;
    float walk = 0, run = 0, max = 0;
    LoadPlayerInfo("SCRIPTS/PLAYERSPC.INF", &roster, &walk, &run, &max);
    gc_DataPak.CloseArchive();
    unlink(archive.c_str());
    GameSrand(static_cast<unsigned>(size));
    for (CPlayerInfo &info : roster) {
        CPlayer player(nullptr, 0, nullptr, &info);
        const char *name = player.GetName(-1, 0);
        if (name == nullptr || memchr(name, '\0', PLAYER_TEXT_SIZE) == nullptr)
            abort();
        for (float factor : {0.0f, 0.5f, 1.0f})
            for (bool second : {false, true})
                CheckSpeed(info, CPlayer::ComputerServeSpeed(&info, factor, second));
    }
    CPlayerInfo::DeleteArray(&roster, 3);
    return 0;
}
