// Textures and texture dictionaries: reference rules, name truncation and
// folding, newest-first look-up, the find and read callbacks, destroy
// semantics (textures that outlive their dictionary, the current and default
// dictionaries), the filter and addressing word, and out-of-memory creates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fake_rasters.h"

using namespace ostelin::test;

namespace
{

// Exercises the texture and texture-dictionary calls and checks them three ways: by return values
// and fields, by the number of rasters FakeRasters still counts as live, and by the messages
// DebugRecorder kept. The parameterised cases share a fixture that starts each body with the fake
// rasters installed and with no recorded messages, pending error or logged reads. The plain tests
// at the end start and shut down the engine themselves, because they need a particular mode, a
// failing allocation or plug-ins registered before the engine opens. Ownership runs through all of
// it: a texture starts with one reference, a dictionary takes that reference over, and the last
// release frees the raster too.
class TextureTest : public EngineModeTest
{
  protected:
    // The base SetUp has to come first: the later steps replace or wipe what starting the engine
    // left behind.
    void SetUp() override
    {
        EngineModeTest::SetUp();
        FakeRasters::Get().Install();
        DebugRecorder::Get().Clear();
        RwError cleared;
        // Reading the error also resets it, so the value is thrown away here just to start from
        // E_RW_NOERROR.
        RwErrorGet(&cleared);
        s_ReadCalls.clear();
    }

    // The texture takes over the 4x4 raster, so a test that drops the last reference has nothing
    // else to free. Returns null, with no name set, when the texture could not be created.
    static RwTexture *NamedTexture(const char *name)
    {
        RwTexture *texture = RwTextureCreate(RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE));
        if (texture)
            RwTextureSetName(texture, name);
        return texture;
    }

    // Reading empties the stored error, so call this once per expected failure; a second call with
    // no new failure gives E_RW_NOERROR.
    static RwInt32 LastError()
    {
        RwError error;
        RwErrorGet(&error);
        return error.errorCode;
    }

    // A read callback that makes a texture of the name asked for.
    static RwTexture *ReadByName(const RwChar *name, const RwChar *mask)
    {
        // A null mask is logged as "-", so ("crowd", null) gives "crowd/-" and ("crowd", "crowdm")
        // gives "crowd/crowdm".
        s_ReadCalls.push_back(std::string(name) + "/" + (mask ? mask : "-"));
        return NamedTexture(name);
    }
    // Static because the read callback is a plain function without a user-data argument; it
    // therefore outlives each test and is cleared in SetUp.
    static inline std::vector<std::string> s_ReadCalls;
};

TEST_P(TextureTest, NewTextureDefaults)
{
    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE);
    RwTexture *texture = RwTextureCreate(raster);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RwTextureGetRaster(texture), raster);
    EXPECT_EQ(texture->refCount, 1);
    EXPECT_EQ(RwTextureGetDictionary(texture), nullptr);
    EXPECT_STREQ(RwTextureGetName(texture), "");
    EXPECT_STREQ(RwTextureGetMaskName(texture), "");
    EXPECT_EQ(RwTextureGetFilterMode(texture), rwFILTERNEAREST);
    EXPECT_EQ(RwTextureGetAddressingU(texture), rwTEXTUREADDRESSWRAP);
    EXPECT_EQ(RwTextureGetAddressingV(texture), rwTEXTUREADDRESSWRAP);
    // The filter sits in the low byte, U in bits 8 to 11 and V in bits 12 to 15: nearest (1), wrap
    // (1) and wrap (1) give 0x1101.
    EXPECT_EQ(texture->filterAddressing, 0x1101u);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwTextureDestroy(texture);
    // Nobody destroyed the raster directly; it went with the last reference to its texture.
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);

    // Camera rasters may back a texture; depth rasters may not.
    RwTexture *camera = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA));
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwTextureDestroy(camera);
    RwTexture *depth = RwTextureCreate(RwRasterCreate(8, 8, 0, rwRASTERTYPEZBUFFER));
    // The count runs on from SetUp and was still 0 after the camera raster, so this one assertion
    // belongs to the depth raster.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);
    RwTextureDestroy(depth);
    EXPECT_TRUE(RwTextureDestroy(nullptr));
}

TEST_P(TextureTest, ReferencesKeepTheTextureAndItsRasterAlive)
{
    RwTexture *texture = NamedTexture("court");
    EXPECT_EQ(RwTextureAddRef(texture), texture);
    EXPECT_EQ(texture->refCount, 2);
    // Destroy only gives back one reference here (2 to 1), which is why refCount may still be read
    // on the next line. After the second call the pointer is dead and only the raster count can be
    // checked.
    EXPECT_TRUE(RwTextureDestroy(texture));
    EXPECT_EQ(texture->refCount, 1);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 1u);
    EXPECT_TRUE(RwTextureDestroy(texture));
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
}

TEST_P(TextureTest, NamesKeepAtMostThirtyOneCharacters)
{
    // A texture without a raster is enough for the name tests.
    RwTexture *texture = RwTextureCreate(nullptr);
    // The longest name that fits: 31 characters and the terminator fill the 32 bytes, so no error
    // is expected.
    const std::string name31(31, 'n');
    RwTextureSetName(texture, name31.c_str());
    EXPECT_EQ(std::string(RwTextureGetName(texture)), name31);
    EXPECT_EQ(LastError(), E_RW_NOERROR);

    const std::string name40 = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    RwTextureSetName(texture, name40.c_str());
    // The first 31 of the 40 characters are the 26 letters and "01234".
    EXPECT_EQ(std::string(RwTextureGetName(texture)), name40.substr(0, 31));
    EXPECT_EQ(LastError(), E_RW_STRING_TRUNCATION);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGERROR, "E_RW_STRING_TRUNCATION : strlen(" + name40 + ") >= 32; truncating at character #31  == 5"));

    // The earlier truncation error has already been read, so the one found below can only come
    // from the mask name.
    RwTextureSetMaskName(texture, name40.c_str());
    EXPECT_EQ(std::string(RwTextureGetMaskName(texture)), name40.substr(0, 31));
    EXPECT_EQ(LastError(), E_RW_STRING_TRUNCATION);
    RwTextureDestroy(texture);
}

TEST_P(TextureTest, LookUpFoldsOnlyLettersAndFindsTheNewestFirst)
{
    // The two names differ only in the case of one letter, so the look-up treats them as equal and
    // the order of adding decides which is found.
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexture *older = NamedTexture("Ball_[1]");
    RwTexture *newer = NamedTexture("ball_[1]");
    RwTexDictionaryAddTexture(dict, older);
    RwTexDictionaryAddTexture(dict, newer);

    const struct
    {
        const char *name;
        RwTexture *expected;
    } cases[] = {
        {"BALL_[1]", newer},
        {"bAlL_[1]", newer},
        {"ball_[1]x", nullptr},
        {"ball_[1", nullptr},
        {"ball_{1}", nullptr},  // '{' is '[' + 0x20 but not a letter
        {"ball\x7f[1]", nullptr},
        {"", nullptr},
    };
    // The near misses cover a longer name, a shorter one and the non-letters that a blind 0x20
    // fold would confuse: 0x7F is '_' (0x5F) plus 0x20, just as '{' is '[' plus 0x20. The empty
    // name must not match as a prefix either.
    for (const auto &c : cases)
        EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, c.name), c.expected) << c.name;

    // Adding again moves a texture to the front.
    RwTexDictionaryAddTexture(dict, older);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(dict, "BALL_[1]"), older);
    // Adding, even twice, takes no reference of its own. The dictionary holds the one from
    // creation and gives it back when it is destroyed, so neither texture is destroyed separately
    // here.
    EXPECT_EQ(older->refCount, 1);
    RwTexDictionaryDestroy(dict);
}

TEST_P(TextureTest, TexturesMoveBetweenDictionariesAndLeaveThemWhenDestroyed)
{
    RwTexDictionary *first = RwTexDictionaryCreate();
    RwTexDictionary *second = RwTexDictionaryCreate();
    RwTexture *texture = NamedTexture("net");
    RwTexDictionaryAddTexture(first, texture);
    // There is no removal first: adding must unlink the texture from its old dictionary, or it
    // would be reachable from two lists.
    RwTexDictionaryAddTexture(second, texture);
    EXPECT_EQ(RwTextureGetDictionary(texture), second);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(first, "net"), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(second, "net"), texture);

    EXPECT_EQ(RwTexDictionaryRemoveTexture(texture), texture);
    EXPECT_EQ(RwTextureGetDictionary(texture), nullptr);
    // Removing a texture that is in no dictionary changes nothing and still returns the texture.
    EXPECT_EQ(RwTexDictionaryRemoveTexture(texture), texture);

    RwTexDictionaryAddTexture(first, texture);
    // Destroying the last reference must also unlink the texture; otherwise the dictionary would
    // keep a link into freed memory and release it again when destroyed below.
    RwTextureDestroy(texture);
    EXPECT_TRUE(rwLinkListEmpty(&first->textures));
    RwTexDictionaryDestroy(first);
    RwTexDictionaryDestroy(second);
}

TEST_P(TextureTest, DestroyingADictionaryReleasesEachTextureOnce)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    RwTexture *released = NamedTexture("a");
    RwTexture *kept = NamedTexture("b");
    RwTexDictionaryAddTexture(dict, released);
    RwTexDictionaryAddTexture(dict, kept);
    // Now "a" has one reference and "b" has two, so releasing each once frees the first and leaves
    // the second with one.
    RwTextureAddRef(kept);
    RwTexDictionarySetCurrent(dict);

    EXPECT_TRUE(RwTexDictionaryDestroy(dict));
    // Destroying the current dictionary also resets the current pointer, which would otherwise
    // refer to freed memory.
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(kept->refCount, 1);
    EXPECT_EQ(RwTextureGetDictionary(kept), nullptr);
    // The raster left is the one of "b"; that of "a" went with its texture.
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 1u);

    // The survivor belongs nowhere and can join another dictionary.
    RwTexDictionary *other = RwTexDictionaryCreate();
    RwTexDictionaryAddTexture(other, kept);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(other, "b"), kept);
    RwTexDictionaryDestroy(other);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
}

TEST_P(TextureTest, VisitorsMayDestroyWhatTheyVisitAndStopAtNull)
{
    RwTexDictionary *dict = RwTexDictionaryCreate();
    for (const char *name : {"one", "two", "three"})
        RwTexDictionaryAddTexture(dict, NamedTexture(name));

    std::vector<std::string> seen;
    // The newest texture is visited first, so the order is "three", "two", "one". Null returned at
    // "two" ends the walk before "one" is seen.
    RwTexDictionaryForAllTextures(
        dict,
        [](RwTexture *texture, void *data) -> RwTexture * {
            static_cast<std::vector<std::string> *>(data)->push_back(texture->name);
            return std::string(texture->name) == "two" ? nullptr : texture;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"three", "two"}));

    // Each texture has one reference, so it is freed inside its own visit. The walk must therefore
    // have fetched the next link before the call, and the pointer returned serves only as a
    // non-null "go on".
    RwTexDictionaryForAllTextures(
        dict, [](RwTexture *texture, void *) -> RwTexture * { return RwTextureDestroy(texture) ? texture : nullptr; },
        nullptr);
    EXPECT_TRUE(rwLinkListEmpty(&dict->textures));

    std::vector<RwTexDictionary *> dicts;
    RwTexDictionaryForAllTexDictionaries(
        [](RwTexDictionary *d, void *data) -> RwTexDictionary * {
            static_cast<std::vector<RwTexDictionary *> *>(data)->push_back(d);
            return d;
        },
        &dicts);
    ASSERT_EQ(dicts.size(), 2u);  // newest first, then the default one
    EXPECT_EQ(dicts[0], dict);
    RwTexDictionaryDestroy(dict);
}

TEST_P(TextureTest, ReadFindsOrReadsAndFillsTheCurrentDictionary)
{
    ASSERT_TRUE(RwTextureSetReadCallBack(ReadByName));
    EXPECT_EQ(RwTextureGetReadCallBack(), ReadByName);
    // Starting the engine has already made a dictionary and set it as current, so reads have
    // somewhere to put their textures.
    RwTexDictionary *current = RwTexDictionaryGetCurrent();
    ASSERT_NE(current, nullptr);  // the default dictionary

    RwTexture *fresh = RwTextureRead("crowd", "crowdm");
    ASSERT_NE(fresh, nullptr);
    // The reader's single reference is the only one; joining the current dictionary does not add
    // another.
    EXPECT_EQ(fresh->refCount, 1);
    EXPECT_EQ(RwTextureGetDictionary(fresh), current);
    EXPECT_EQ(s_ReadCalls, (std::vector<std::string>{"crowd/crowdm"}));

    // Found by the case-folding look-up: the count goes from 1 to 2 and the read callback is not
    // called, so the log still has one entry.
    EXPECT_EQ(RwTextureRead("CROWD", nullptr), fresh);
    EXPECT_EQ(fresh->refCount, 2);
    EXPECT_EQ(s_ReadCalls.size(), 1u);
    // Drops the reference the second read added; the one left belongs to the default dictionary.
    RwTextureDestroy(fresh);

    // With a current dictionary, a name only another dictionary holds is read again.
    RwTexDictionary *other = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(other);
    RwTexture *again = RwTextureRead("crowd", nullptr);
    EXPECT_NE(again, fresh);
    EXPECT_EQ(RwTextureGetDictionary(again), other);

    // Without one, every dictionary is searched, the newest first.
    RwTexDictionarySetCurrent(nullptr);
    // Both dictionaries now hold a "crowd"; the one made later wins, so the result is the second
    // texture and not the first.
    EXPECT_EQ(RwTextureRead("crowd", nullptr), again);
    EXPECT_EQ(again->refCount, 2);
    RwTextureDestroy(again);

    RwTexture *loose = RwTextureRead("flag", nullptr);
    ASSERT_NE(loose, nullptr);
    // With no current dictionary a texture just read joins none, so the caller holds its only
    // reference and must destroy it.
    EXPECT_EQ(RwTextureGetDictionary(loose), nullptr);
    RwTextureDestroy(loose);
    RwTexDictionaryDestroy(other);
}

TEST_P(TextureTest, ReadReportsWhatItCouldNotFind)
{
    // The callback only returns null, so the error and the message below come from RwTextureRead
    // itself.
    ASSERT_TRUE(RwTextureSetReadCallBack([](const RwChar *, const RwChar *) -> RwTexture * { return nullptr; }));
    EXPECT_EQ(RwTextureRead("missing", nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RW_READTEXMASK);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_READTEXMASK : Unable to read Texture missing / Mask (null)"));
    EXPECT_EQ(RwTextureRead("missing", "mask"), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_READTEXMASK : Unable to read Texture missing / Mask mask"));
}

TEST_P(TextureTest, FindCallBackReplacesTheLookUp)
{
    // Static because a lambda without captures, as the plain callback pointer needs, can reach
    // only variables of static storage.
    static RwTexture *s_Found;
    s_Found = NamedTexture("anything");
    ASSERT_TRUE(RwTextureSetFindCallBack([](const RwChar *) { return s_Found; }));
    // The names differ on purpose: what the find callback returns is taken without comparing its
    // name, and gains a reference like any texture found.
    EXPECT_EQ(RwTextureRead("whatever", nullptr), s_Found);
    EXPECT_EQ(s_Found->refCount, 2);
    // Null is refused with an assertion; this setter offers no way to clear the callback.
    EXPECT_FALSE(RwTextureSetFindCallBack(nullptr));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "fpCallBack"));
    // Two references, from creation and from the read, need two releases.
    RwTextureDestroy(s_Found);
    RwTextureDestroy(s_Found);
}

TEST_P(TextureTest, FilterAndAddressingWord)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    RwTextureSetAddressingU(texture, rwTEXTUREADDRESSWRAP);
    RwTextureSetAddressingV(texture, rwTEXTUREADDRESSCLAMP);
    // U (1) and V (3) differ, so there is no common mode to report and the combined getter gives
    // 0.
    EXPECT_EQ(RwTextureGetAddressing(texture), 0);
    EXPECT_EQ(RwTextureGetAddressingU(texture), 1);
    EXPECT_EQ(RwTextureGetAddressingV(texture), 3);

    RwTextureSetFilterMode(texture, 0x106);
    EXPECT_EQ(RwTextureGetFilterMode(texture), 6);
    // The low byte becomes 06 while U (1) and V (3) keep their places: 0x3101 turns into 0x3106.
    EXPECT_EQ(texture->filterAddressing, 0x3106u);

    RwTextureSetAddressing(texture, 0x12);  // only the low four bits count
    EXPECT_EQ(RwTextureGetAddressing(texture), rwTEXTUREADDRESSMIRROR);
    // 0x12 is cut to 2 and written to both U and V, so 0x3106 becomes 0x2206; the filter byte
    // stays.
    EXPECT_EQ(texture->filterAddressing, 0x2206u);
    RwTextureSetAddressingU(texture, rwTEXTUREADDRESSBORDER);
    // Only the U digit changes, from 2 to 4; V and the filter are untouched.
    EXPECT_EQ(texture->filterAddressing, 0x2406u);
    RwTextureDestroy(texture);
}

TEST_P(TextureTest, SetRasterGoesThroughTheDevice)
{
    RwRaster *first = RwRasterCreate(4, 4, 0, rwRASTERTYPETEXTURE);
    RwRaster *second = RwRasterCreate(4, 4, 0, rwRASTERTYPECAMERATEXTURE);
    RwTexture *texture = RwTextureCreate(first);

    EXPECT_EQ(RwTextureSetRaster(texture, second), texture);
    EXPECT_EQ(RwTextureGetRaster(texture), second);
    // With the device call made to fail, the setter returns null and the texture must keep the
    // raster it had.
    FakeRasters::Get().Fail(rwSTANDARDTEXTURESETRASTER);
    EXPECT_EQ(RwTextureSetRaster(texture, first), nullptr);
    EXPECT_EQ(RwTextureGetRaster(texture), second);

    // Detaching leaves the old raster to its owner.
    EXPECT_EQ(RwTextureSetRaster(texture, nullptr), texture);
    EXPECT_EQ(RwTextureGetRaster(texture), nullptr);
    RwTextureDestroy(texture);
    // Neither the swap nor the detach freed a raster, and the texture had none left to free, so
    // both are still live and are destroyed here by hand.
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 2u);
    RwRasterDestroy(first);
    RwRasterDestroy(second);
}

TEST_P(TextureTest, MipmapSettingsAndCallBacks)
{
    EXPECT_FALSE(RwTextureGetMipmapping());
    EXPECT_FALSE(RwTextureGetAutoMipmapping());
    EXPECT_TRUE(_rwTextureSetAutoMipMapState(TRUE));
    // Turning the automatic state on switched on plain mipmapping as well; turning automatic off
    // again, below, leaves plain mipmapping on.
    EXPECT_TRUE(RwTextureGetMipmapping());
    EXPECT_TRUE(_rwTextureGetAutoMipMapState());
    RwTextureSetAutoMipmapping(FALSE);
    EXPECT_FALSE(_rwTextureGetAutoMipMapState());
    EXPECT_TRUE(RwTextureGetMipmapping());

    EXPECT_EQ(RwTextureGetMipmapNameCallBack(), _rwTextureDefaultMipmapName);
    EXPECT_EQ(RwTextureGetMipmapGenerationCallBack(), _rwTextureRasterDefaultBuildMipmaps);
    // The digit written shows that the level arrived (3 gives "3"), and the result is TRUE only if
    // the format arrived unchanged.
    RwTextureSetMipmapNameCallBack([](RwChar *name, RwChar *, RwUInt8 level, RwInt32 format) -> RwBool {
        name[0] = static_cast<RwChar>('0' + level);
        return format == 0x8004;
    });
    RwChar name[256] = "x";
    RwChar mask[256] = "";
    EXPECT_TRUE(RwTextureGenerateMipmapName(name, mask, 3, 0x8004));
    EXPECT_STREQ(name, "3");

    static RwRaster *s_Generated;
    // The static keeps its value from one engine mode to the next, so a stale pointer is cleared
    // before the check.
    s_Generated = nullptr;
    RwTextureSetMipmapGenerationCallBack([](RwRaster *raster, RwImage *) -> RwRaster * {
        s_Generated = raster;
        return raster;
    });
    RwRaster *raster = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP);
    EXPECT_TRUE(RwTextureRasterGenerateMipmaps(raster, nullptr));
    EXPECT_EQ(s_Generated, raster);
    // A generator that returns null makes the whole call report FALSE; a returned raster counts as
    // success.
    RwTextureSetMipmapGenerationCallBack([](RwRaster *, RwImage *) -> RwRaster * { return nullptr; });
    EXPECT_FALSE(RwTextureRasterGenerateMipmaps(raster, nullptr));
    RwRasterDestroy(raster);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextureTest, OSTELIN_ENGINE_MODES, EngineModeName);

// With one allocation per entry, a create that gets no memory returns null and records nothing.
TEST(TextureMemory, CreatesFailWithoutMemory)
{
    ASSERT_TRUE(EngineStartForTest(kPlainMode));
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwTextureCreate(nullptr), nullptr);
    // The failure is armed afresh for each create, so that both meet it on their first allocation.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwTexDictionaryCreate(), nullptr);
    RwError error;
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOERROR);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

// Closing the engine: the default dictionary goes quietly; a dictionary the program left
// behind is reported, also one that reuses the memory of a default dictionary the program
// destroyed itself.
TEST(TextureModuleClose, DefaultDictionaryGoesQuietlyOthersAreReported)
{
    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
    FakeRasters::Get().Install();
    // A texture in the default dictionary makes the quiet close also prove that its contents and
    // their raster are freed.
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), RwTextureCreate(RwRasterCreate(2, 2, 0, 4)));
    // Cleared just before shutdown, so the assertion counted or looked for afterwards can only
    // come from closing.
    DebugRecorder::Get().Clear();
    EngineShutdownForTest();
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
    EXPECT_TRUE(TestMemory::Get().live.empty());

    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
    RwTexDictionary *defaultDict = RwTexDictionaryGetCurrent();
    RwTexDictionaryDestroy(defaultDict);
    // Being at the default dictionary's address makes this the hard case: a test by address alone
    // would take it for the default one and stay quiet.
    RwTexDictionary *reused = RwTexDictionaryCreate();
    EXPECT_EQ(reused, defaultDict);  // the same free-list entry
    DebugRecorder::Get().Clear();
    EngineShutdownForTest();
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "FALSE == texDictsExistOnShutdown"));
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

// Plug-in destructors run while the texture still counts as alive.
RwInt32 g_CountInDestructor = -1;

TEST(TexturePlugins, DestructorsSeeALiveTexture)
{
    // Only initialised, not opened: plug-ins must be registered before RwEngineOpen, as they
    // enlarge the objects.
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    const RwInt32 offset = RwTextureRegisterPlugin(
        8, 0xFF10, nullptr,
        [](void *object, RwInt32, RwInt32) -> void * {
            g_CountInDestructor = static_cast<RwTexture *>(object)->refCount;
            return object;
        },
        nullptr);
    const RwInt32 dictOffset = RwTexDictionaryRegisterPlugin(4, 0xFF11, nullptr, nullptr, nullptr);
    // Plug-in data lies behind the structure itself, so an offset below its size would overlap the
    // built-in fields.
    ASSERT_GE(offset, static_cast<RwInt32>(sizeof(RwTexture)));
    ASSERT_GE(dictOffset, static_cast<RwInt32>(sizeof(RwTexDictionary)));
    static int openParams;
    ASSERT_TRUE(RwEngineOpen(&openParams));
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RwTextureGetPluginOffset(0xFF10), offset);
    EXPECT_EQ(RwTexDictionaryGetPluginOffset(0xFF11), dictOffset);

    RwTexture *texture = RwTextureCreate(nullptr);
    EXPECT_TRUE(RwTextureValidatePlugins(texture));
    EXPECT_TRUE(RwTexDictionaryValidatePlugins(RwTexDictionaryGetCurrent()));
    RwTextureDestroy(texture);
    // 1 and not 0 means the count is lowered after the destructors have run; the starting value of
    // -1 would show that none ran.
    EXPECT_EQ(g_CountInDestructor, 1);

    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
