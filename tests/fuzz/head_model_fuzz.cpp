// Fuzz target for a player's head models: the input is a 32-bit split, a
// model file and a head animation file (the split, modulo the rest's length
// plus one, is the model's length). In a fresh main archive the model stands
// as both of a roster record's heads (CHARS\fz.DFF and CHARS\fzl.DFF) and the
// animation as CHARS\fz.ANM; the player loads them, plays the head animation
// through twenty steps of its 8-second loop and releases everything. A head
// reported whole without its model or animation, an animation left on the
// head's bones that is not the player's, or a block left allocated is a
// finding.
#include "Clumps.h"
#include "PakFile.h"
#include "PakWriter.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "quiet_engine.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rtanim.h"
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1u << 20;

void Quiet(const char *) {}

bool AttachPlugins()
{
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    static const bool started = ostelin::test::StartQuietEngine(AttachPlugins);
    if (!started || size < 4 || size > kMaxInput)
        return 0;
    uint32_t split = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24;
    size_t rest = size - 4, modelSize = split % (rest + 1);
    std::vector<PakSource> sources(3);
    sources[0].name = "CHARS\\fz.DFF";
    sources[0].data.assign(data + 4, data + 4 + modelSize);
    sources[1].name = "CHARS\\fzl.DFF";
    sources[1].data = sources[0].data;
    sources[2].name = "CHARS\\fz.ANM";
    sources[2].data.assign(data + 4 + modelSize, data + size);
    static const std::string archive = "/tmp/ostelin-head-model-fuzz-" + std::to_string(getpid()) + ".pak";
    if (!PakWriteArchive(archive, sources, nullptr) || !gc_DataPak.OpenArchive(archive.c_str()))
        return 0;
    {
        CPlayerInfo info;
        snprintf(info.m_HeadModel, sizeof(info.m_HeadModel), "fz");
        snprintf(info.m_HeadModelLow, sizeof(info.m_HeadModelLow), "fzl");
        info.m_HeadScale = 1.0f;
        CPlayer player(nullptr, 0, nullptr, &info);
        bool whole = player.LoadModel();
        RtAnimAnimation *anim = player.GetHeadModelAnim();
        RpHAnimHierarchy *bones = player.GetHeadHierarchy();
        if (whole && (player.GetHeadClump() == nullptr || player.GetSecondHeadClump() == nullptr || anim == nullptr))
            abort();
        if (anim != nullptr) {
            if (bones == nullptr || bones->currentAnim->pCurrentAnim != anim)
                abort();
            for (int frame = 0; frame < 40; frame += 2) {
                player.SetHeadClumpAnimFrame(frame);
                RpHAnimHierarchyUpdateMatrices(bones);
            }
        }
    }
    gc_DataPak.CloseArchive();
    unlink(archive.c_str());
    ostelin::test::ClearEngineError();
    return 0;
}
