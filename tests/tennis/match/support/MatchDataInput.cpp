// One input of the match_data fuzz target; see MatchDataInput.h.
#include "MatchDataInput.h"

#include "PakFile.h"
#include "PakWriter.h"
#include "Player.h"
#include "PlayerSequence.h"
#include "rwcore.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kFiles[] = {"SCRIPTS\\PLAYERSPC.INF", "CHARS\\PLSEQ.INF", "CHARS\\SHOTS.INF"};
const char kSequenceFile[] = "CHARS\\PLSEQ.INF";
const char kShotFile[] = "CHARS\\SHOTS.INF";

// The row every sequence table played begins with: the server's bounce at ten
// times its speed (the serve comes some 110 frames sooner).
const char kQuickBounce[] = "SEQUENCE \"301 - Bounce\"\nSPEED 10\n";

// The game time an input plays, in frames of 1/60 s, by the upper bits of its
// first byte: half the choices stop within a fifth of a second, four end in
// the serve's toss and swing, twelve see the serve leave the racket (about
// frame 110), seven the return (about frame 155) and the longest play 85
// frames past the return, for the rally's next shot.
constexpr int kFrames[32] = {
    1,  1,  1,  1,  2,   2,   2,   3,   3,   4,   4,   5,   6,   8,   10,  12,
    20, 40, 60, 90, 110, 115, 120, 130, 140, 160, 170, 180, 195, 210, 225, 240};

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

// A file of the built archive, whole; empty when it is missing.
std::vector<unsigned char> ReadDataFile(const char *name)
{
    std::vector<unsigned char> bytes;
    const int handle = gc_DataPak.OpenFile(name);
    if (handle < 0)
        return bytes;
    bytes.resize((size_t)gc_DataPak.GetFileLength(handle));
    if (gc_DataPak.ReadFile(bytes.data(), bytes.size(), handle) != (int)bytes.size())
        bytes.clear();
    gc_DataPak.CloseFile(handle);
    return bytes;
}

// The sequence table played: the quick bounce, then the given text.
std::vector<unsigned char> SequenceTable(const unsigned char *text, size_t size)
{
    const size_t row = sizeof kQuickBounce - 1;
    std::vector<unsigned char> table(row + size);
    std::memcpy(table.data(), kQuickBounce, row);
    if (size > 0)
        std::memcpy(table.data() + row, text, size);
    return table;
}

struct Inputs {
    bool m_Ok = false;
    std::string m_Error;
    std::string m_Patch;                     // the patch archive's path
    std::vector<unsigned char> m_DemoTable;  // the demo sequence table after the quick bounce
    // The tables the demo files (the sequence table after the quick bounce)
    // read into, and whether the tables in use are those.
    CPlayerSeqRow m_DemoSequences[PLAYER_SEQ_ROWS] = {};
    CShotRecord m_DemoShots[PLAYER_SHOT_ROWS + 1] = {};
    bool m_DemoTuning = false;
};

Inputs &State()
{
    static Inputs *inputs = new Inputs;
    return *inputs;
}

// Writes the files into the patch archive and opens it.
bool OpenPatch(const std::vector<PakSource> &files)
{
    gc_PatchPak.CloseArchive();
    return PakWriteArchive(State().m_Patch, files, nullptr) && gc_PatchPak.OpenArchive(State().m_Patch.c_str());
}

// The tuning for an input: each table read from the patch when the input
// replaced its file, otherwise the demo table, copied as its file read
// before (reading it is the same every time). The tables end as
// CPlayer::LoadSequenceInfo over the patch leaves them; the players'
// sequence lists go when the sequence table changed.
void SetTuning(bool sequences, bool shots)
{
    Inputs &s = State();
    static CPlayerSeqRow before[PLAYER_SEQ_ROWS];
    std::memcpy(before, gc_PlayerSeqTable, sizeof before);
    ResetPlayerTables();
    CPlayer::ResetSequenceLimits();
    if (sequences)
        CPlayer::ReadSequenceFile(kSequenceFile);
    else
        std::memcpy(gc_PlayerSeqTable, s.m_DemoSequences, sizeof gc_PlayerSeqTable);
    if (shots)
        CPlayer::ReadShotFile(kShotFile);
    else
        std::memcpy(gc_ShotTable, s.m_DemoShots, sizeof gc_ShotTable);
    if (std::memcmp(before, gc_PlayerSeqTable, sizeof before) != 0)
        CPlayer::FreeAnimLists();
    s.m_DemoTuning = !sequences && !shots;
}

void ClosePatch()
{
    gc_PatchPak.CloseArchive();
    unlink(State().m_Patch.c_str());
}

bool Start()
{
    Inputs &s = State();
    if (!LoadHeadlessMatchData(nullptr, &s.m_Error))
        return false;
    // A file system in memory where there is one: the archive is written for every input.
    const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    s.m_Patch = std::string(folder) + "/ostelin-match-data-" + std::to_string(getpid()) + ".pak";
    const std::vector<unsigned char> demo = ReadDataFile(kSequenceFile);
    if (demo.empty()) {
        s.m_Error = "the built archive has no sequence table";
        return false;
    }
    s.m_DemoTable = SequenceTable(demo.data(), demo.size());
    KeepHeadlessMatchModels();
    // The demo tables with the quick bounce, for the rosters that follow a roster.
    if (!OpenPatch({{kSequenceFile, "", s.m_DemoTable}})) {
        s.m_Error = "cannot write the patch archive " + s.m_Patch;
        return false;
    }
    ReloadHeadlessMatchTuning();
    std::memcpy(s.m_DemoSequences, gc_PlayerSeqTable, sizeof s.m_DemoSequences);
    std::memcpy(s.m_DemoShots, gc_ShotTable, sizeof s.m_DemoShots);
    s.m_DemoTuning = true;
    ClosePatch();
    // The arena loads with its own pictures on the first match.
    HeadlessMatchOptions options;
    options.m_MaxFrames = 1;
    options.m_KeepCourt = true;
    const HeadlessMatchResult first = PlayHeadlessMatch(options);
    if (first.m_Officials == 0) {
        s.m_Error = "the arena did not load";
        return false;
    }
    RwTextureSetReadCallBack(BlankTexture);
    return true;
}

} // namespace

int MatchDataInputFrames(uint8_t first) { return kFrames[(first / 3) % 32]; }

bool StartMatchDataInputs(std::string *error)
{
    static const bool ok = Start();
    if (error != nullptr)
        *error = State().m_Error;
    return ok;
}

HeadlessMatchResult PlayMatchDataInput(const uint8_t *data, size_t size)
{
    HeadlessMatchResult result;
    Inputs &s = State();
    if (size < 1 || !StartMatchDataInputs(nullptr))
        return result;
    const int file = data[0] % 3;
    std::vector<PakSource> files(1);
    files[0].name = kFiles[file];
    if (file == 1) {
        files[0].data = SequenceTable(data + 1, size - 1);
    } else {
        files[0].data.assign(data + 1, data + size);
        files.push_back({kSequenceFile, "", s.m_DemoTable});
    }
    if (!OpenPatch(files))
        return result;
    // The tuning is set again when this input or the last one replaced a
    // tuning file; a roster after a roster plays on the tables already set.
    if (file != 0 || !s.m_DemoTuning)
        SetTuning(file == 1, file == 2);
    if (file != 0 || LoadHeadlessMatchRoster(nullptr)) {
        HeadlessMatchOptions options;
        options.m_Seed = 1;
        options.m_MaxPoints = 4;
        options.m_MaxFrames = MatchDataInputFrames(data[0]);
        options.m_KeepCourt = true;
        options.m_KeepPlayers = true;
        result = PlayHeadlessMatch(options);
    }
    DropHeadlessMatchRoster();
    ClosePatch();
    return result;
}
