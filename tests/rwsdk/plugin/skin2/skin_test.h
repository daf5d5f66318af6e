// The fixture of the skin tests: the engine on the fake device with the world,
// the bone hierarchies and the skin attached (and, when a test asks, stand-ins
// of the material-effects and toon plug-ins: an engine plug-in each, and for
// material effects a 4-byte atomic extension), the counting memory table and
// the recording handler; after every test no block may be left. Helpers make
// geometries, skins and streams.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine_fixture.h"
#include "fake_world_platform.h"
#include "skin_chunks.h"
#include "skinpriv.h"

namespace ostelin::test
{

// Which stand-in plug-ins the next start attaches.
struct SkinPlugins
{
    bool matfx = false;
    bool toon = false;
};

class SkinTest : public ::testing::Test
{
  protected:
    void SetUp() override { Start({}); }
    void TearDown() override;

    // (Re)starts the engine with these stand-ins (shutting a running one down first).
    void Start(SkinPlugins plugins);

    static RwInt32 TakeError();
    static bool Asserted(const char *text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }
    static bool Messaged(const char *text) { return DebugRecorder::Get().Has(rwDEBUGMESSAGE, text); }
};

// A geometry of the positions (normals (0, 1, 0) when asked), no triangles.
RpGeometry *MakeGeometry(const std::vector<RwV3d> &positions, bool normals = false);
// A geometry of n vertices along x.
RpGeometry *MakeGeometry(RwInt32 n, bool normals = false);

// A skin from per-vertex weights and index bytes, inverse matrices the identity unless given.
RpSkin *MakeSkin(const std::vector<std::array<RwReal, 4>> &weights, const std::vector<std::array<RwUInt8, 4>> &bones,
                 RwInt32 numBones, const std::vector<RwMatrix> &inverse = {});

// Index bytes as the packed word.
RwUInt32 PackBones(const std::array<RwUInt8, 4> &bones);

// The geometry's chunk (header included); empty when the write fails.
std::vector<RwUInt8> WriteGeometryChunk(const RpGeometry *geometry);
// Reads a geometry chunk (header included); null when the read fails.
RpGeometry *ReadGeometryChunk(std::vector<RwUInt8> bytes);
// Reads a stand-alone atomic chunk (header included); null when the read fails.
RpAtomic *ReadAtomicChunk(std::vector<RwUInt8> bytes);
// The payload of the first sub-chunk of this id in the geometry chunk's extension; empty when none.
std::vector<RwUInt8> GeometryExtensionPayload(const std::vector<RwUInt8> &chunk, RwUInt32 id, bool *found = nullptr);

// A translation by pos, turned about the axis first.
RwMatrix MakeMatrix(RwV3d pos, RwV3d axis = {0, 1, 0}, RwReal degrees = 0);

} // namespace ostelin::test
