// The fuzz corpus of the material-effects readers is written by the writers:
// a material payload of every kind (with and without a base texture, a bump
// stored without its bumped texture) and the atomic and world-sector words,
// each behind the target's selector byte. Every seed must read, and a
// disabled case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rpmatfx --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds*'
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "matfx_test.h"

using namespace ostelin::test;

namespace
{

// Builds a named list of byte strings, each a selector byte followed by an extension payload, and
// uses the list twice: the material and atomic seeds are read back, and the whole list can be
// written out as files. The selector's low two bits give the reader, 0 for a material, 1 for an
// atomic and 2 for a world sector, and the bit of value 4 asks for a base texture on the material.
// Seeds() also fills the fixture's dictionary, so it has to run before a payload that names a
// texture is read.
class MatFXSeedsTest : public MatFXTest
{
  protected:
    /* The fuzz target's dictionary: the same names and sizes. */
    void Dictionary()
    {
        Texture("base", 4, 4);
        Texture("bump");
        Texture("env");
        Texture("dual");
        Texture("mips", 4, 4, {}, rwRASTERFORMATMIPMAP);
    }

    std::vector<std::pair<std::string, std::vector<RwUInt8>>> Seeds()
    {
        Dictionary();
        RwTexture *base = RwTexDictionaryFindNamedTexture(dict, "base");
        RwTexture *bump = RwTexDictionaryFindNamedTexture(dict, "bump");
        RwTexture *env = RwTexDictionaryFindNamedTexture(dict, "env");
        RwTexture *dual = RwTexDictionaryFindNamedTexture(dict, "dual");
        RwTexture *mips = RwTexDictionaryFindNamedTexture(dict, "mips");
        std::vector<std::pair<std::string, std::vector<RwUInt8>>> seeds;
        // Indexed by the effects value, so the order must follow the enumeration. The first entry
        // only holds index 0, as the loop starts at the bump map.
        const char *names[] = {"null", "bump", "env", "bump_env", "dual", "uv", "dual_uv"};
        for (RwUInt32 flags = rpMATFXEFFECTBUMPMAP; flags < rpMATFXEFFECTMAX; flags++)
        {
            for (bool withBase : {false, true})
            {
                RpMaterial *material = RpMaterialCreate();
                if (withBase)
                    RpMaterialSetTexture(material, base);
                RpMatFXMaterialSetEffects(material, static_cast<RpMatFXMaterialFlags>(flags));
                // The variant without a base takes the mipmapped texture as its bump, so the two
                // variants differ in the bump's raster too and not only in the selector.
                if (flags == rpMATFXEFFECTBUMPMAP || flags == rpMATFXEFFECTBUMPENVMAP)
                    RpMatFXMaterialSetupBumpMap(material, withBase ? bump : mips, nullptr, 0.5f);
                if (flags == rpMATFXEFFECTENVMAP || flags == rpMATFXEFFECTBUMPENVMAP)
                    RpMatFXMaterialSetupEnvMap(material, env, nullptr, TRUE, 0.5f);
                if (flags == rpMATFXEFFECTDUAL || flags == rpMATFXEFFECTDUALUVTRANSFORM)
                    RpMatFXMaterialSetupDualTexture(material, dual, rwBLENDDESTCOLOR, rwBLENDZERO);
                // For example, the bump map with a base starts with 4 and is named
                // material_bump_base; without one it starts with 0 and is named material_bump.
                std::vector<RwUInt8> seed = {static_cast<RwUInt8>(withBase ? 4 : 0)};
                const std::vector<RwUInt8> payload = WritePayload(material);
                seed.insert(seed.end(), payload.begin(), payload.end());
                seeds.emplace_back(std::string("material_") + names[flags] + (withBase ? "_base" : ""), seed);
                RpMaterialDestroy(material);
            }
        }
        Bytes rebuilt;
        // Put together by hand, since it leaves out a texture on purpose: selector 4, effects
        // value 1, slot kind 1, the bits of 0.5f, 0 for the absent bumped texture, and 1 for the
        // bump whose chunk follows. The closing 0 is the empty second slot.
        rebuilt.data.push_back(4);
        rebuilt.U32(1).U32(1).U32(0x3F000000u).U32(0).U32(1);
        MemoryWriter writer;
        RwTextureStreamWrite(bump, writer.stream);
        const std::vector<RwUInt8> chunk = writer.Finish();
        rebuilt.data.insert(rebuilt.data.end(), chunk.begin(), chunk.end());
        rebuilt.U32(0);
        seeds.emplace_back("material_bump_rebuilt", rebuilt.data);
        // The word 1 is stored low byte first, after the selector.
        seeds.emplace_back("atomic_enabled", std::vector<RwUInt8>{1, 1, 0, 0, 0});
        seeds.emplace_back("sector_enabled", std::vector<RwUInt8>{2, 1, 0, 0, 0});
        return seeds;
    }
};

TEST_P(MatFXSeedsTest, EverySeedReads)
{
    for (const auto &[name, seed] : Seeds())
    {
        SCOPED_TRACE(name);
        // The selector belongs to the fuzz target and not to the format, so the readers get the
        // bytes after it.
        std::vector<RwUInt8> payload(seed.begin() + 1, seed.end());
        if ((seed[0] & 3) == 1)
        {
            RpAtomic *atomic = RpAtomicCreate();
            MemoryReader reader(payload);
            EXPECT_TRUE(MatFXAtomicStreamRead(reader.stream, 4, atomic, MatFXInfo.atomicDataOffset, 0));
            RpAtomicDestroy(atomic);
            continue;
        }
        if ((seed[0] & 3) != 0)
            continue;
        RpMaterial *material = RpMaterialCreate();
        // Set before the read, because a missing bumped texture is rebuilt during the read and
        // needs the base by then.
        if (seed[0] & 4)
            RpMaterialSetTexture(material, RwTexDictionaryFindNamedTexture(dict, "base"));
        EXPECT_TRUE(ReadPayload(material, payload));
        // Catches a read that reports success yet leaves the record empty.
        EXPECT_NE(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTNULL);
        RpMaterialDestroy(material);
    }
}

TEST_P(MatFXSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "matfx_chunk";
    std::filesystem::create_directories(folder);
    for (const auto &[name, seed] : Seeds())
    {
        // Binary mode matters: in text mode some platforms would turn a byte of value 10 into two.
        // A file already there under the same name is replaced.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
}

// Only one mode is listed, so an enabled write pass produces the files once.
INSTANTIATE_TEST_SUITE_P(Modes, MatFXSeedsTest, ::testing::Values(kFreeListMode), EngineModeName);

} // namespace
