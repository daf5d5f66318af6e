// Fuzz target for the settings record: any bytes as the contents of
// "settings.cfg". A record is taken only when whole and of version 12, the
// result tells a record taken (1) from one read and ignored (0) and from a
// short one (-1), and the audio mode and game speed that reach their owners
// are in range.
#include "FakeGameSavesHost.h"
#include "GameSaves.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Quiet(const char *) {}

class CheckingHost : public FakeGameSavesHost {
public:
    void SetAudioMode(int mode, bool) override
    {
        if (mode < 0 || mode > 2)
            abort();
        m_Applied = true;
    }
    void SetGameSpeed(int speed, bool) override
    {
        if (speed < 0 || speed > 2)
            abort();
    }
    void SetSfxVolume(int, bool) override { m_Applied = true; }
    bool m_Applied = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    CheckingHost host;
    SetGameSavesHost(&host);
    CGameSaves saves;
    unsigned char before[SETTINGS_RECORD_SIZE];
    memcpy(before, saves.GetSettingsRecord(), sizeof(before));
    int result = saves.ReadSettingsRecord(data, size);
    bool whole = size >= SETTINGS_RECORD_SIZE;
    bool good = whole && data[0] == 12 && data[1] == 0;
    if (result != (!whole ? -1 : good ? 1 : 0) || host.m_Applied != good)
        abort();
    if (!good && memcmp(before, saves.GetSettingsRecord(), sizeof(before)) != 0)
        abort(); // a record that was not taken must leave the old one alone
    SetGameSavesHost(nullptr);
    return 0;
}
