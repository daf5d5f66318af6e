// The arena tests' fixture: the engine with the world plug-in on the fake
// device, the engine's files on a main archive built per test, textures
// "read" as small rasters named after any name the archive's arena asks for,
// and a court with a recording model cache and host. Arena files are given
// as COURT.INF texts; the world is a one-sector pre-lit ground.
#pragma once

#include "Court.h"
#include "rpcollis.h"
#include "rphanim.h"
#include "rpspline.h"
#include "FakeCourtHost.h"
#include "FakeCourtModels.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "engine_fixture.h"
#include "fake_rasters.h"
#include "fake_world_platform.h"
#include "test_memory.h"
#include "world_stream_builder.h"

#include <memory>
#include <string>

// A pre-lit square ground of 8 vertices: four near the centre, four far out.
inline std::string CourtTestWorldBytes()
{
    using namespace ostelin::test;
    WorldDesc w;
    w.format = 0x40000000 | rpWORLDTEXTURED | rpWORLDHASPRELIT;
    w.materials = {MaterialDesc{}};
    w.box = {{30.0f, 1.0f, 30.0f}, {-30.0f, -1.0f, -30.0f}};
    SectorNodeDesc leaf;
    const RwV3d points[8] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1},
                             {-20, 0, 0}, {20, 0, 0}, {0, 0, 20}, {0, 0, -20}};
    for (const RwV3d &p : points) {
        leaf.vertices.push_back(p);
        leaf.prelit.push_back({100, 200, 50, 255});
    }
    leaf.texCoords = {std::vector<UVDesc>(8, {0.0f, 0.0f})};
    leaf.polygons = {{0, 0, 1, 2}, {0, 0, 2, 3}, {0, 4, 5, 6}, {0, 4, 5, 7}};
    leaf.tight = {{20, 0, 20}, {-20, 0, -20}};
    w.nodes = {leaf};
    std::vector<RwUInt8> chunk = WorldChunk(w);
    return std::string(chunk.begin(), chunk.end());
}

class CourtTest : public TraceCapture {
protected:
    // The officials' character files need the animation plug-ins; the line
    // calls and the collision module the collision plug-in.
    static bool AttachWorld()
    {
        return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach() &&
               RpCollisionPluginAttach();
    }
    static RwTexture *ReadAnyTexture(const RwChar *name, const RwChar *)
    {
        RwRaster *raster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        RwTexture *texture = RwTextureCreate(raster);
        if (texture)
            RwTextureSetName(texture, name);
        return texture;
    }

    void SetUp() override
    {
        TraceCapture::SetUp();
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode, 0, AttachWorld));
        ostelin::test::FakeRasters::Get().Install();
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        RwTextureSetReadCallBack(ReadAnyTexture);
        gc_TraceSettings.m_Verbosity = 0;
        m_Court = std::make_unique<CCourt>();
        m_Court->SetModels(&m_Models);
        m_Court->SetHost(&m_Host);
    }
    void TearDown() override
    {
        if (m_Court) {
            m_Court->DestroyBallLights();
            m_Court->Destroy();
        }
        m_Court.reset();
        m_Models.DestroyAll();
        gc_DataPak.CloseArchive();
        ostelin::test::EngineShutdownForTest();
        EXPECT_EQ(ostelin::test::TestMemory::Get().live.size(), 0u) << "engine blocks left allocated";
        TraceCapture::TearDown();
    }

    // The archive: each arena's COURT.INF plus the shared world under ARENAS\WORLD(.DBL).
    void LoadPak(PakContents files)
    {
        files.push_back({"ARENAS\\WORLD\\ARENA.BSP", CourtTestWorldBytes()});
        files.push_back({"ARENAS\\WORLD.DBL\\ARENA.BSP", CourtTestWorldBytes()});
        gc_DataPak.CloseArchive();
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", files).c_str()));
    }
    // Loads arena TEST (singles or doubles) from this COURT.INF.
    bool LoadArena(const std::string &text, bool singles = true)
    {
        LoadPak({{singles ? "ARENAS\\TEST\\COURT.INF" : "ARENAS\\TEST.DBL\\COURT.INF", text}});
        return m_Court->Load("TEST", singles);
    }
    // The same with the shared world and lights ahead of the text.
    bool LoadLitArena(const std::string &text, bool singles = true)
    {
        return LoadArena("BSPDIRECTORY WORLD\nBSP ARENA\n" + text, singles);
    }

    TempFolder m_Folder;
    FakeCourtModels m_Models;
    FakeCourtHost m_Host;
    std::unique_ptr<CCourt> m_Court;
};
