// Fuzz target for the match's data files: the first byte chooses the demo
// roster (SCRIPTS\PLAYERSPC.INF), CHARS\PLSEQ.INF or CHARS\SHOTS.INF, the
// rest replaces that file through a patch archive over the built DATAPC.PAK;
// the tuning files are read again after every input that replaced one (so no
// input's tables reach the next), a replaced roster plays on the one character file for that input
// alone, and a headless singles match is played for at most four points and
// for as much game time as the first byte asks (its upper bits: one frame to
// seven and a half seconds, most choices short). The engine, the demo data,
// the players' models and the arena are set up once per process (the demo
// roster's players are built on the skeletons the last match's left): the arena
// stays loaded and each match starts it afresh (officials at home and still,
// marks cleared, the last match's sounds played out and stopped, the game's
// random numbers seeded), so an input plays the same wherever it runs. Once
// the arena is loaded, every texture asked for by name (the kits, the heads)
// is a small blank one: the pictures play no part in a match. Nothing may
// crash, and the ball's position must stay finite.
#include "HeadlessMatch.h"

#include "PakFile.h"
#include "PakWriter.h"
#include "rwcore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kFiles[] = {"SCRIPTS\\PLAYERSPC.INF", "CHARS\\PLSEQ.INF", "CHARS\\SHOTS.INF"};

// The game time an input plays, in frames of 1/60 s, by the upper bits of its
// first byte: half the choices stop within a fifth of a second, so most
// inputs are quick, and ten reach the first serve (about frame 120 to 180),
// the return (about frame 360) and the point's end; later frames only repeat
// what a point already did.
constexpr int kFrames[32] = {1,  1,  1,  1,  2,   2,   2,   3,   3,   4,   4,   5,   6,   8,   10,  12,
                             15, 20, 30, 45, 60, 90, 120, 150, 180, 210, 240, 270, 300, 360, 420, 450};

RwTexture *BlankTexture(const RwChar *name, const RwChar *)
{
    RwRaster *raster = RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = raster != nullptr ? RwTextureCreate(raster) : nullptr;
    if (texture == nullptr) {
        if (raster != nullptr)
            RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    return texture;
}

void SetUpOnce()
{
    static const bool ready = [] {
        std::string error;
        if (!LoadHeadlessMatchData(nullptr, &error)) {
            std::fprintf(stderr, "match_data: %s\n", error.c_str());
            std::abort(); // the built archive must be there
        }
        KeepHeadlessMatchModels();
        // The arena loads with its own pictures on the first match.
        HeadlessMatchOptions options;
        options.m_MaxFrames = 1;
        options.m_KeepCourt = true;
        PlayHeadlessMatch(options);
        RwTextureSetReadCallBack(BlankTexture);
        return true;
    }();
    (void)ready;
}

} // namespace

// AddressSanitizer keeps 256 MB of freed blocks poisoned by default, so for
// the first thousands of inputs every block an input takes is memory never
// touched before, and its page faults and cold caches were a third of an
// input's time. An input frees about 0.2 MB: 64 MB still keeps the blocks of
// the last few hundred inputs poisoned. ASAN_OPTIONS given to a run wins.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=64"; }

// libFuzzer's entropic schedule updates a frequency for every feature an
// input covers and looks each one up among the rarest; a match covers some
// 18,000, and that bookkeeping took more time than the match itself (about
// 120 inputs a second with it, 230-320 without, with as much coverage after
// the same number of inputs). So the target runs without it unless the
// command line names -entropic itself.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    static char flag[] = "-entropic=0";
    for (int i = 1; i < *argc; i++)
        if (std::strncmp((*argv)[i], "-entropic=", 10) == 0)
            return 0;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = (int)args.size() - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    SetUpOnce();
    static const std::string patch = "/tmp/ostelin-match-data-fuzz-" + std::to_string(getpid()) + ".pak";
    const int file = data[0] % 3;
    PakSource source;
    source.name = kFiles[file];
    source.data.assign(data + 1, data + size);
    if (!PakWriteArchive(patch, {source}, nullptr) || !gc_PatchPak.OpenArchive(patch.c_str()))
        return 0;
    // The tuning is read again when this input or the last one replaced a
    // tuning file; a roster after a roster plays on the tables already read.
    static bool tuningPatched = false;
    if (file != 0 || tuningPatched)
        ReloadHeadlessMatchTuning();
    tuningPatched = file != 0;
    std::string error;
    if (file != 0 || LoadHeadlessMatchRoster(&error)) {
        HeadlessMatchOptions options;
        options.m_Seed = 1;
        options.m_MaxPoints = 4;
        options.m_MaxFrames = kFrames[(data[0] / 3) % 32];
        options.m_KeepCourt = true;
        options.m_KeepPlayers = true;
        const HeadlessMatchResult result = PlayHeadlessMatch(options);
        for (const std::string &failure : result.m_Failures)
            if (failure.find("not finite") != std::string::npos)
                abort();
    }
    DropHeadlessMatchRoster();
    gc_PatchPak.CloseArchive();
    unlink(patch.c_str());
    return 0;
}
