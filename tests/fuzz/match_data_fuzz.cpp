// Fuzz target for the match's data files: the first byte chooses the demo
// roster (SCRIPTS\PLAYERSPC.INF), CHARS\PLSEQ.INF or CHARS\SHOTS.INF, the
// rest replaces that file through a patch archive over the built DATAPC.PAK;
// the roster and tuning files are read again and a headless singles match is
// played for at most four points and for as much game time as the first byte
// asks (its upper bits: a quarter of a second to eight seconds), so that most
// inputs cost a few frames and the fuzzer gets through many. Nothing may
// crash, and the ball's position must stay finite.
#include "HeadlessMatch.h"

#include "PakFile.h"
#include "PakWriter.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char *const kFiles[] = {"SCRIPTS\\PLAYERSPC.INF", "CHARS\\PLSEQ.INF", "CHARS\\SHOTS.INF"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::string error;
    if (!LoadHeadlessMatchData(nullptr, &error))
        abort(); // the built archive must be there
    static const std::string patch = "/tmp/ostelin-match-data-fuzz-" + std::to_string(getpid()) + ".pak";
    PakSource source;
    source.name = kFiles[data[0] % 3];
    source.data.assign(data + 1, data + size);
    if (!PakWriteArchive(patch, {source}, nullptr) || !gc_PatchPak.OpenArchive(patch.c_str()))
        return 0;
    if (ReloadHeadlessMatchTables(&error)) {
        HeadlessMatchOptions options;
        options.m_Seed = 1;
        options.m_MaxPoints = 4;
        options.m_MaxFrames = 15 * (1 + (data[0] / 3) % 32);
        const HeadlessMatchResult result = PlayHeadlessMatch(options);
        for (const std::string &failure : result.m_Failures)
            if (failure.find("not finite") != std::string::npos)
                abort();
    }
    gc_PatchPak.CloseArchive();
    unlink(patch.c_str());
    return 0;
}
