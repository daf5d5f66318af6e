// Fuzz target for the sound's effect list ("AVPC\filelistpc.txt"): any bytes
// read as the list. Names must stay within their field and their count, group
// starts must be recorded in order within the names read, and every id must
// fall into a group of the four.
#include "PcSound.h"
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
void Quiet(const char *) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    std::vector<char> text(data, data + size);
    FILE *file = size > 0 ? fmemopen(text.data(), size, "r") : nullptr;
    int count = PcSoundReadEffectList(file);
    if (file != nullptr)
        fclose(file);
    if (count != PcSoundEffectCount() || count < 0 || count > PCSOUND_MAX_EFFECTS)
        abort();
    int groups = PcSoundGroupCount();
    if (groups < 1 || groups > PCSOUND_GROUP_COUNT || PcSoundGroupStart(0) != 0)
        abort();
    for (int g = 1; g < groups; g++)
        if (PcSoundGroupStart(g) < PcSoundGroupStart(g - 1) || PcSoundGroupStart(g) > count)
            abort();
    for (int id = 0; id < count; id++) {
        const char *name = PcSoundEffectName(id);
        if (name == nullptr || name[0] == '*' || strlen(name) >= PCSOUND_EFFECT_NAME_SIZE)
            abort();
        int group = PcSoundEffectGroup(id);
        if (group < 0 || group >= groups)
            abort();
    }
    if (PcSoundEffectName(count) != nullptr || PcSoundEffectGroup(count) != -1)
        abort();
    return 0;
}
