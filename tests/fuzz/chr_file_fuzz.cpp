// Fuzz target: any bytes as a character file, read with its characters and
// sequences loaded against one small figure (with a bone hierarchy), one
// animation and one path spline in memory. Every record kept must be
// terminated and in range, every character loaded and every sequence read;
// the file is written with the chunk writers, read again to the same counts,
// and destroyed with no file left open.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CharFile.h"
#include "CharFileBytes.h"
#include "memory_files.h"
#include "trace.h"
#include "quiet_engine.h"
#include "world/fake_world_platform.h"

namespace
{

using ostelin::test::MemoryFiles;

constexpr size_t kMaxInput = 1u << 18;

bool AttachPlugins()
{
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSplinePluginAttach();
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Terminated(const char *text, size_t size) { return memchr(text, 0, size) != nullptr; }

void CheckFile(CCharFile &file)
{
    for (int i = 0; i < file.GetClumpCount(); i++) {
        const CClumpData *c = file.GetClumpEntry(i);
        Check(Terminated(c->m_Name, sizeof(c->m_Name)) && Terminated(c->m_File, sizeof(c->m_File)) &&
              Terminated(c->m_SourcePath, sizeof(c->m_SourcePath)));
        Check(c->m_nTextureSlots >= 0 && c->m_nTextureSlots <= CHARFILE_TEXTURE_SLOTS);
    }
    for (int i = 0; i < file.GetCharacterCount(); i++) {
        CCharacterData *c = file.GetCharacter(i);
        Check(c->IsLoaded() && c->m_nAtomics > 0 && Terminated(c->m_Name, sizeof(c->m_Name)));
        int32_t slots[CHARFILE_TEXTURE_SLOTS];
        Check(c->GetTextureSlots(slots, CHARFILE_TEXTURE_SLOTS) <= CHARFILE_TEXTURE_SLOTS);
        RwFrame *parent = RwFrameCreate();
        RpHAnimHierarchy *h = c->CreateHierarchy(parent, true);
        RpHAnimHierarchyDestroy(h);
        RwFrameDestroy(parent);
    }
    for (int i = 0; i < file.GetSequenceCount(); i++) {
        CSequenceData *s = file.GetSequence(i);
        Check(s->m_pAnimation != nullptr && Terminated(s->m_Name, sizeof(s->m_Name)));
        if (s->m_type == AT_SHOT) {
            RwV3d offset;
            s->GetShotOffset(&offset);
        }
    }
}

std::vector<uint8_t> Write(CCharFile &file)
{
    RwMemory none = {nullptr, 0};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    Check(out != nullptr);
    Check(file.WriteVersionChunk(out) && file.WriteClumpChunk(out) && file.WriteCharacterChunk(out) &&
          file.WriteSequenceChunk(out));
    RwMemory written = {};
    RwStreamClose(out, &written);
    std::vector<uint8_t> bytes(written.start, written.start + written.length);
    RwFree(written.start);
    return bytes;
}

int Finish(MemoryFiles &files)
{
    Check(files.openHandles == 0);
    ostelin::test::ClearEngineError();
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        gc_TraceSettings.m_Verbosity = -2; // the loaders' lines at level -1 would flood the run
        SetTraceDebugOutput([](const char *) {}); // and so would their debugger lines
        return ostelin::test::StartQuietEngine(AttachPlugins);
    }();
    if (!started || size > kMaxInput)
        return 0;
    MemoryFiles &files = MemoryFiles::Get();
    static const bool installed = (files.Install(), true);
    static const std::vector<uint8_t> model = chartest::ModelBytes(CHARFILE_OFFICIAL_NODES);
    static const std::vector<uint8_t> animation = chartest::AnimationBytes(24, 1.0f);
    static const std::vector<uint8_t> face = chartest::AnimationBytes(8, 0.5f);
    (void)installed;
    files.files.clear();
    files.Put("CHARS\\body.dff", model);
    files.Put("CHARS\\Jo.dff", model);
    files.Put("chars\\ANIM0\\M001.ANM", animation);
    files.Put("chars\\ANIM0\\M002.ANM", face);
    files.Put("in.chr", std::vector<uint8_t>(data, data + size));
    {
        // Loading looks each clump name up in the registry, so a character of thousands of
        // synthesised clumps loads in quadratic time: such files are only read, not loaded.
        constexpr int kMaxLoadedEntries = 256;
        CCharFile probe;
        if (probe.Read("in.chr", false, false, false, nullptr) && probe.GetClumpCount() > kMaxLoadedEntries)
            return Finish(files);
    }
    {
        CCharFile file;
        // Old layouts make a registry entry per clump of a character; the memory stream grows
        // 512 bytes at a time, so files of more entries than this are checked but not written.
        constexpr int kMaxWrittenEntries = 2048;
        if (file.Read("in.chr", true, true, true, nullptr)) {
            CheckFile(file);
            if (file.GetClumpCount() > kMaxWrittenEntries)
                return Finish(files);
            std::vector<uint8_t> bytes = Write(file);
            files.Put("again.chr", bytes);
            CCharFile again;
            Check(again.Read("again.chr", false, false, false, nullptr));
            Check(again.GetSequenceCount() == file.GetSequenceCount() &&
                  again.GetCharacterCount() == file.GetCharacterCount());
        } else {
            Check(file.GetSequenceCount() == 0 && file.GetCharacterCount() == 0 && file.GetClumpCount() == 0);
        }
    }
    return Finish(files);
}
