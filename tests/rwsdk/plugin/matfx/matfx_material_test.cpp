// Material records: setting effects and the cleaning rules, the per-kind
// setters and their refusals, the bumped texture (its name, its sharing
// through the dictionary, its mask and mip levels), and copies.
#include <cstring>

#include "matfx_test.h"

using namespace ostelin::test;

namespace
{

// Runs in every engine mode listed at the end. Textures and materials are real objects, while
// device work and raster conversion go through fakes that can count calls or be told to fail.
class MatFXMaterialTest : public MatFXTest
{
  protected:
    RpMaterial *Material(RwTexture *base = nullptr)
    {
        RpMaterial *material = RpMaterialCreate();
        if (base)
            RpMaterialSetTexture(material, base);
        return material;
    }
};

// Characters are taken in turn, base first, and the rest of the longer name follows: "ab" and
// "xyz" give a, x, b, y, z. With no base the mask is paired with itself, so "abc" gives "aabbcc".
// Both long results hold 30 characters: fifteen pairs from aA to oO, or aZ followed by b to z and
// 012.
TEST_P(MatFXMaterialTest, BumpedNamesInterleaveAndStopAt31Characters)
{
    struct Case
    {
        const char *base;  // null: none
        const char *mask;
        const char *expected;
    };
    const Case cases[] = {
        {"ab", "xyz", "axbyz"},
        {nullptr, "abc", "aabbcc"},
        {"", "q", "q"},
        {"abcdefghijklmnopqrstuvwxyz01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ56789", "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoO"},
        {"abcdefghijklmnopqrstuvwxyz01234", "Z", "aZbcdefghijklmnopqrstuvwxyz012"},
    };
    for (const Case &c : cases)
    {
        RwTexture *base = c.base ? Texture(c.base, 2, 2, {}, 0, true) : nullptr;
        RwTexture *mask = Texture(c.mask, 2, 2, {}, 0, true);
        RwChar name[rwTEXTUREBASENAMELENGTH];
        // Filled with a non-zero byte so that the comparison depends on the terminator the
        // function writes, not on zeros that happened to be there.
        std::memset(name, 0x55, sizeof(name));
        GenBumpedTextureName(name, base, mask);
        EXPECT_STREQ(name, c.expected) << (c.base ? c.base : "(no base)") << " + " << c.mask;
        if (base)
            RwTextureDestroy(base);
        RwTextureDestroy(mask);
    }
}

// Walks one material from bump with environment, to the same again, to environment alone, to no
// effect. Reference counts show whether the record let go of its textures: 2 while the material
// holds one, 1 once only the test's own is left.
TEST_P(MatFXMaterialTest, ChangingEffectsCleansTheRecord)
{
    RwTexture *base = Texture("base");
    RwTexture *bump = Texture("bump");
    RwTexture *env = Texture("env");
    RpMaterial *material = Material(base);
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPENVMAP), material);
    ASSERT_EQ(RpMatFXMaterialSetupBumpMap(material, bump, nullptr, 0.5f), material);
    RwFrame *frame = RwFrameCreate();
    ASSERT_EQ(RpMatFXMaterialSetupEnvMap(material, env, frame, TRUE, 0.75f), material);
    RwTexture *bumped = RpMatFXMaterialGetBumpMapBumpedTexture(material);
    ASSERT_NE(bumped, nullptr);
    // One reference from creation and one taken by the material.
    EXPECT_EQ(bump->refCount, 2);
    EXPECT_EQ(env->refCount, 2);

    /* Same effects again: everything kept. */
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPENVMAP), material);
    EXPECT_EQ(RpMatFXMaterialGetBumpMapTexture(material), bump);
    EXPECT_EQ(RpMatFXMaterialGetEnvMapCoefficient(material), 0.75f);

    /* Environment alone: the bump textures go and the environment settings are cleared too. */
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP), material);
    EXPECT_EQ(bump->refCount, 1);
    EXPECT_EQ(env->refCount, 1);
    // The name is "base" and "bump" interleaved. The material held the only reference to the
    // bumped texture, so cleaning destroys it and it leaves the dictionary.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "bbausmep"), nullptr);
    // The environment effect is in both the old and the new setting, yet its values do not carry
    // over: a change of effects means setting them up again.
    EXPECT_EQ(RpMatFXMaterialGetEnvMapTexture(material), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEnvMapFrame(material), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEnvMapCoefficient(material), 0.0f);
    EXPECT_FALSE(RpMatFXMaterialGetEnvMapFrameBufferAlpha(material));

    /* Null leaves an empty record, not none. */
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTNULL), material);
    // The macro gives the material's slot for the record. The record stays allocated with no
    // effect in it, so code that tests only for a null record would take this material for one
    // with effects.
    EXPECT_NE(*MATFXMATERIALGETDATA(material), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTNULL);
    RpMaterialDestroy(material);
    RwFrameDestroy(frame);
}

// Setting the same dual effect again is not wholly neutral: the texture stays, but the blend modes
// return to source alpha and inverse source alpha. Callers must set the modes after the effect.
TEST_P(MatFXMaterialTest, SettingDualAgainKeepsItsTextureAndResetsTheBlendModes)
{
    RwTexture *dual = Texture("dual");
    RpMaterial *material = Material();
    // Both passes use the same material, so the second also changes from plain dual to dual with a
    // UV transform.
    for (RpMatFXMaterialFlags flags : {rpMATFXEFFECTDUAL, rpMATFXEFFECTDUALUVTRANSFORM})
    {
        ASSERT_EQ(RpMatFXMaterialSetEffects(material, flags), material);
        ASSERT_EQ(RpMatFXMaterialSetupDualTexture(material, dual, rwBLENDDESTCOLOR, rwBLENDZERO), material);
        ASSERT_EQ(RpMatFXMaterialSetEffects(material, flags), material);
        RwBlendFunction src{}, dst{};
        ASSERT_EQ(RpMatFXMaterialGetDualBlendModes(material, &src, &dst), material);
        EXPECT_EQ(src, rwBLENDSRCALPHA);
        EXPECT_EQ(dst, rwBLENDINVSRCALPHA);
        EXPECT_EQ(RpMatFXMaterialGetDualTexture(material), dual);
        // Still 2 in the second pass: the reference from the first was released when the effects
        // changed and did not pile up.
        EXPECT_EQ(dual->refCount, 2);
    }
    RpMaterialDestroy(material);
    EXPECT_EQ(dual->refCount, 1);
}

// Each refusal is checked by its null return and, where one is expected, by the text of the failed
// assertion, which names the missing data.
TEST_P(MatFXMaterialTest, MisuseIsReportedAndRefused)
{
    RpMaterial *material = Material();
    EXPECT_EQ(RpMatFXMaterialGetEffects(material), rpMATFXEFFECTNULL) << "no record yet";
    // The value 7 must fail the check against rpMATFXEFFECTMAX, so nothing is stored for it.
    EXPECT_EQ(RpMatFXMaterialSetEffects(material, static_cast<RpMatFXMaterialFlags>(7)), nullptr);
    EXPECT_TRUE(Asserted("flags < rpMATFXEFFECTMAX"));

    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP), material);
    DebugRecorder::Get().Clear();
    // The record now holds environment data only. The bump, dual and UV transform calls find no
    // data of their own kind and must refuse without touching what is there.
    EXPECT_EQ(RpMatFXMaterialSetBumpMapCoefficient(material, 1.0f), nullptr);
    EXPECT_TRUE(Asserted("bumpMapData"));
    EXPECT_EQ(RpMatFXMaterialGetDualTexture(material), nullptr);
    EXPECT_TRUE(Asserted("dualData"));
    EXPECT_EQ(RpMatFXMaterialSetUVTransformMatrices(material, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Asserted("uvAnimData"));
    // The environment data exists here, so this refusal is due to the null texture; only the
    // return value is checked.
    EXPECT_EQ(RpMatFXMaterialSetEnvMapTexture(material, nullptr), nullptr);

    /* A null bump texture needs the material's own texture. */
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP), material);
    DebugRecorder::Get().Clear();
    // This material was made without a texture, so there is no alpha to fall back on.
    EXPECT_EQ(RpMatFXMaterialSetBumpMapTexture(material, nullptr), nullptr);
    EXPECT_TRUE(Asserted("baseTexture"));
    RpMaterialDestroy(material);
}

TEST_P(MatFXMaterialTest, BumpCoefficientReadsBackExactlyAndIsStoredNegated)
{
    RpMaterial *material = Material();
    ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP), material);
    // Changing the sign of a float loses no bits, so exact comparison holds even for 0.1 and
    // 1e-30. Zero is stored as -0, which compares equal to 0.
    for (RwReal coef : {0.1f, -3.75f, 1e-30f, 0.0f})
    {
        ASSERT_EQ(RpMatFXMaterialSetBumpMapCoefficient(material, coef), material);
        EXPECT_EQ(RpMatFXMaterialGetBumpMapCoefficient(material), coef);
        // Read straight from the first effect slot of the record, since the getter undoes the
        // negation. Code that uses the field directly has to allow for the sign.
        EXPECT_EQ((*MATFXMATERIALGETDATA(material))->data[0].data.bumpMap.coef, -coef);
    }
    RpMaterialDestroy(material);
}

// The bumped texture is looked up by its generated name before it is built. The first material
// builds "axbyz" and the second finds it in the dictionary, so both point at one texture.
TEST_P(MatFXMaterialTest, BumpedTextureIsBuiltOnceAndSharedThroughTheDictionary)
{
    RwTexture *base = Texture("ab", 4, 2);
    RwTexture *bump = Texture("xyz");
    RpMaterial *first = Material(base);
    RpMaterial *second = Material(base);
    for (RpMaterial *material : {first, second})
    {
        ASSERT_EQ(RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP), material);
        ASSERT_EQ(RpMatFXMaterialSetBumpMapTexture(material, bump), material);
    }
    RwTexture *bumped = RpMatFXMaterialGetBumpMapBumpedTexture(first);
    ASSERT_NE(bumped, nullptr);
    EXPECT_STREQ(RwTextureGetName(bumped), "axbyz");
    EXPECT_EQ(RpMatFXMaterialGetBumpMapBumpedTexture(second), bumped);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "axbyz"), bumped);
    // One reference for each material and none for the dictionary, so the texture lives only as
    // long as a material uses it.
    EXPECT_EQ(bumped->refCount, 2);
    // One over the base texture's width of 4. The bump path scales its offsets by this.
    EXPECT_EQ((*MATFXMATERIALGETDATA(first))->data[0].data.bumpMap.invBumpWidth, 0.25f);
    // The fake platform logs its calls by name; a second entry would mean that the dictionary
    // lookup had missed.
    const auto builds = std::count(FakeMatFXPlatform::Get().calls.begin(), FakeMatFXPlatform::Get().calls.end(),
                                   "_rpMatFXSetupBumpMapTexture");
    EXPECT_EQ(builds, 1);

    /* Without a bump texture the base's own alpha serves. */
    ASSERT_EQ(RpMatFXMaterialSetBumpMapTexture(second, nullptr), second);
    // Switching to the base's alpha drops this material's share of the bumped texture, leaving the
    // first material's reference. The width still comes from the base, so its inverse stays 0.25.
    EXPECT_EQ(RpMatFXMaterialGetBumpMapBumpedTexture(second), nullptr);
    EXPECT_EQ((*MATFXMATERIALGETDATA(second))->data[0].data.bumpMap.invBumpWidth, 0.25f);
    EXPECT_EQ(bumped->refCount, 1);

    /* A device that refuses the pair gives null; the material keeps its bump texture. */
    FakeMatFXPlatform::Get().failBumpTexture = true;
    RwTexture *other = Texture("other");
    // A null return does not mean that nothing changed: the new bump texture is already stored
    // when the build fails, and only the bumped texture is missing.
    EXPECT_EQ(RpMatFXMaterialSetBumpMapTexture(second, other), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetBumpMapTexture(second), other);
    EXPECT_EQ(RpMatFXMaterialGetBumpMapBumpedTexture(second), nullptr);
    // The first material still holds the last reference to "axbyz", so the dictionary entry must
    // be gone once both are destroyed.
    RpMaterialDestroy(first);
    RpMaterialDestroy(second);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "axbyz"), nullptr) << "the last reference took it away";
}

// Each result pixel takes its colour from the base and its alpha from the largest of the mask's
// red, green and blue. The first mask pixel is 10, 200, 30 and gives 200; the second is 90, 20, 5
// and gives 90.
TEST_P(MatFXMaterialTest, MaskAlphaIsTheLargestChannelResampledToTheBase)
{
    // The mask's own alphas of 0, 255, 77 and 0 differ from the expected results, so using them by
    // mistake would show.
    const std::vector<RwRGBA> maskPixels = {{10, 200, 30, 0}, {90, 20, 5, 255}, {0, 0, 0, 77}, {255, 1, 1, 0}};
    const std::vector<RwRGBA> basePixels = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    RwTexture *mask = Texture("m", 2, 2, maskPixels, 0, true);
    RwTexture *base = Texture("b", 2, 2, basePixels, 0, true);

    RwTexture *withBase = _rpMatFXTextureMaskCreate(base, mask);
    ASSERT_NE(withBase, nullptr);
    const std::vector<RwRGBA> out = Pixels(withBase);
    ASSERT_EQ(out.size(), 4u);
    const RwUInt8 alphas[] = {200, 90, 0, 255};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(out[i].red, basePixels[i].red) << i;
        EXPECT_EQ(out[i].blue, basePixels[i].blue) << i;
        EXPECT_EQ(out[i].alpha, alphas[i]) << i;
    }
    EXPECT_STREQ(RwTextureGetName(withBase), "bm");
    // These format bits are clear because the base was made without mip levels; the mipmapped base
    // further down has to set both.
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(withBase)) & 0x9000, 0);

    RwTexture *white = _rpMatFXTextureMaskCreate(nullptr, mask);
    ASSERT_NE(white, nullptr);
    // With no base the colour is white, while the alpha still comes from the mask.
    EXPECT_EQ(Pixels(white)[0].red, 255);
    EXPECT_EQ(Pixels(white)[0].alpha, 200);

    /* A 4 x 4 base takes the 2 x 2 mask resampled; a flat mask stays flat. */
    RwTexture *flat = Texture("f", 2, 2, std::vector<RwRGBA>(4, RwRGBA{60, 60, 60, 0}), 0, true);
    RwTexture *big = Texture("big", 4, 4, {}, rwRASTERFORMATMIPMAP, true);
    RwTexture *resampled = _rpMatFXTextureMaskCreate(big, flat);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(RwRasterGetWidth(RwTextureGetRaster(resampled)), 4);
    // A constant mask gives 60 whatever filter does the resampling, so the check does not depend
    // on how pixels are blended.
    for (const RwRGBA &p : Pixels(resampled))
        EXPECT_EQ(p.alpha, 60);
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(resampled)) & 0x9000, 0x9000) << "the source has mip levels";

    /* A raster that cannot be read gives null and leaves nothing. */
    FakeConversions::Get().failGet = true;
    // The two failures are tried one at a time, first reading the source and then writing the
    // result. The fakes are shared objects, so each switch is turned off again before anything
    // else uses them.
    EXPECT_EQ(_rpMatFXTextureMaskCreate(base, mask), nullptr);
    FakeConversions::Get().failGet = false;
    FakeConversions::Get().failSet = true;
    EXPECT_EQ(_rpMatFXTextureMaskCreate(base, mask), nullptr);
    FakeConversions::Get().failSet = false;

    for (RwTexture *t : {withBase, white, resampled, mask, base, flat, big})
        RwTextureDestroy(t);
}

// The three settings between them cover bump, environment, dual and UV transform data. Comparing
// the written payloads of source and copy checks the streamed contents at once; the reference
// counts and getters then check what the payload cannot show.
TEST_P(MatFXMaterialTest, ACopyHasTheSameEffectsWithAReferenceOnEachTexture)
{
    RwTexture *base = Texture("base");
    RwTexture *bump = Texture("bump");
    RwTexture *env = Texture("env");
    RwTexture *dual = Texture("dual");
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    for (RpMatFXMaterialFlags flags : {rpMATFXEFFECTBUMPENVMAP, rpMATFXEFFECTDUALUVTRANSFORM, rpMATFXEFFECTUVTRANSFORM})
    {
        RpMaterial *material = Material(base);
        ASSERT_EQ(RpMatFXMaterialSetEffects(material, flags), material);
        if (flags == rpMATFXEFFECTBUMPENVMAP)
        {
            ASSERT_TRUE(RpMatFXMaterialSetupBumpMap(material, bump, nullptr, 0.3f));
            ASSERT_TRUE(RpMatFXMaterialSetupEnvMap(material, env, nullptr, TRUE, 0.6f));
        }
        else
        {
            // The record keeps the pointer and not the contents, so the matrix must outlive the
            // materials that use it. It is declared outside the loop for that reason.
            ASSERT_TRUE(RpMatFXMaterialSetUVTransformMatrices(material, &matrix, nullptr));
        }
        if (flags == rpMATFXEFFECTDUALUVTRANSFORM)
        {
            ASSERT_TRUE(RpMatFXMaterialSetupDualTexture(material, dual, rwBLENDONE, rwBLENDONE));
        }
        const std::vector<RwUInt8> written = WritePayload(material);
        // Counts are noted after the source is set up, so any rise seen below belongs to the copy
        // alone.
        const RwInt32 refs[] = {bump->refCount, env->refCount, dual->refCount};

        RpMaterial *copy = RpMaterialClone(material);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(RpMatFXMaterialGetEffects(copy), flags);
        EXPECT_EQ(WritePayload(copy), written);
        // Bump and environment textures gain one reference only when the copied effects use them;
        // the dual texture follows the same rule below.
        const RwInt32 expected = flags == rpMATFXEFFECTBUMPENVMAP ? 1 : 0;
        EXPECT_EQ(bump->refCount, refs[0] + expected);
        EXPECT_EQ(env->refCount, refs[1] + expected);
        EXPECT_EQ(dual->refCount, refs[2] + (flags == rpMATFXEFFECTDUALUVTRANSFORM ? 1 : 0));
        if (flags == rpMATFXEFFECTBUMPENVMAP)
        {
            EXPECT_EQ(RpMatFXMaterialGetBumpMapCoefficient(copy), 0.3f);
            // The base is 2 wide here, so the derived inverse of 0.5 must be present in the copy
            // as well.
            EXPECT_EQ((*MATFXMATERIALGETDATA(copy))->data[0].data.bumpMap.invBumpWidth, 0.5f);
        }
        else
        {
            RwMatrix *copied = nullptr;
            ASSERT_TRUE(RpMatFXMaterialGetUVTransformMatrices(copy, &copied, nullptr));
            // The copy shares the caller's matrix: the same address is expected, not an equal
            // duplicate.
            EXPECT_EQ(copied, &matrix);
        }
        RpMaterialDestroy(copy);
        RpMaterialDestroy(material);
    }
    // Every source and copy has been destroyed by now, so each texture is back to its first
    // reference. A higher count would mean a leak, a lower one a double release.
    EXPECT_EQ(bump->refCount, 1);
    EXPECT_EQ(env->refCount, 1);
    EXPECT_EQ(dual->refCount, 1);
}

// Each test above runs once for every engine mode in the list, with EngineModeName supplying the
// suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Modes, MatFXMaterialTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
