// Character models: the shared registry, loading and destroying characters,
// hierarchy search and creation, texture slots, body parts and registration.
#include "CharFixture.h"
#include "CharTexDictionary.h"
#include "FakeCharFileServices.h"

using namespace chartest;

namespace {

// Drives a character file through its model work: the loading tests put model bytes under CHARS,
// describe a registry and its characters, and let ReadFile turn them into a CCharFile. They then
// look at clumps, atomics and reference counts, and count trace lines to see how often something
// was loaded or destroyed. The remaining tests build engine objects by hand to check hierarchy
// search, texture resets and dictionary reading without a file. The fake services object stands in
// for the application, recording image paths, dictionary switches and unqueued characters for the
// tests to read back.
class CharModels : public CharFixture {
protected:
    // A file whose registry and characters are given; models are put by the test.
    bool ReadFile(CCharFile &file, const std::vector<ClumpEntryDesc> &clumps, const std::vector<CharDesc> &characters,
                  bool load)
    {
        // The description goes out under one fixed name, so a second call within a test describes
        // a new file in place of the first. The load flag covers characters only; sequences are
        // not read here.
        FileDesc f;
        f.clumps = clumps;
        f.characters = characters;
        Put("Test.chr", CharFileBytes(f));
        return file.Read("Test.chr", true, load, false, nullptr);
    }
    FakeCharFileServices m_Services;
};

// Two characters name one registry entry. The entry's model is read from disk once, each character
// gets a clump of its own, and the entry counts its users: 2 after loading, 1 after the first
// goes, and no model left after the second.
TEST_F(CharModels, SharedRegistryModelIsReadOnceAndDestroyedWithTheLastUser)
{
    Put("CHARS\\body.dff", ModelBytes(CHARFILE_OFFICIAL_NODES));
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {{"body", "body.dff", ""}}, {CharDesc{"A", {"body"}}, CharDesc{"B", {"body"}}}, true));
    ASSERT_EQ(file.GetCharacterCount(), 2);
    EXPECT_EQ(Count("Loading clump CHARS\\body.dff"), 1);
    CCharacterData *a = file.GetCharacter(0), *b = file.GetCharacter(1);
    EXPECT_NE(a->m_pClump, b->m_pClump);
    // The registry's clump must differ from the character's, or destroying the character would
    // take away the model that the other one still depends on.
    EXPECT_NE(a->m_pClump, file.GetClumpEntry(0)->m_pClump);
    EXPECT_EQ(file.GetClumpEntry(0)->m_nRefs, 2);
    EXPECT_NE(a->m_pHierarchy, nullptr);
    EXPECT_EQ(file.GetCharacterAtomic(0, 0), a->m_ppAtomics[0]);
    a->Destroy();
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_EQ(file.GetClumpEntry(0)->m_nRefs, 1);
    EXPECT_NE(file.GetClumpEntry(0)->m_pClump, nullptr);
    // This takes the other way out: the Release that ends the last reference unloads the character
    // just as Destroy did for the first, and the entry then has no user left.
    b->AddRef();
    b->Release();
    EXPECT_EQ(file.GetClumpEntry(0)->m_pClump, nullptr);
    EXPECT_EQ(Count("  Actually destroying clump body.dff..."), 1);
}

// The entry is called Body and the character asks for BODY. Loading finds it regardless of case,
// but after Destroy the entry still counts 1 user, so its model stays in the registry.
TEST_F(CharModels, CaseOfAClumpNameLoadsButNeverReleases)
{
    Put("CHARS\\body.dff", ModelBytes());
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {{"Body", "body.dff", ""}}, {CharDesc{"A", {"BODY"}}}, true));
    ASSERT_EQ(file.GetCharacterCount(), 1);
    file.GetCharacter(0)->Destroy();
    EXPECT_EQ(file.GetClumpEntry(0)->m_nRefs, 1);
    EXPECT_NE(file.GetClumpEntry(0)->m_pClump, nullptr) << "kept until the file is destroyed";
}

TEST_F(CharModels, CharactersWithoutModelsAreRemoved)
{
    Put("CHARS\\body.dff", ModelBytes());
    CCharFile file;
    // Lost fails because gone.dff was never put, Lost2 because no registry entry is called nobody.
    // Kept stood at index 1 and must move down to 0, so indices taken before a loading read do not
    // survive it.
    ASSERT_TRUE(ReadFile(file, {{"body", "body.dff", ""}, {"gone", "gone.dff", ""}},
                         {CharDesc{"Lost", {"gone"}}, CharDesc{"Kept", {"body"}}, CharDesc{"Lost2", {"nobody"}}},
                         true));
    ASSERT_EQ(file.GetCharacterCount(), 1);
    EXPECT_STREQ(file.GetCharacter(0)->m_Name, "Kept");
    EXPECT_EQ(Count("Cannot read character: 'Lost'"), 1);
    // Two characters fail but one load failure is traced: a name without a registry entry has no
    // model file to try.
    EXPECT_EQ(Count("  Could not load"), 1);

    CCharFile none;
    // Losing the last character is not a read error: Read still succeeds and leaves an empty list.
    ASSERT_TRUE(ReadFile(none, {{"gone", "gone.dff", ""}}, {CharDesc{"Lost", {"gone"}}}, true));
    EXPECT_EQ(none.GetCharacterCount(), 0);
}

TEST_F(CharModels, AtomicsOfEachModelAreReversedInPlace)
{
    // A model without hierarchy nodes but with two atomics, the smallest number for which a
    // reversal shows.
    Put("CHARS\\two.dff", ModelBytes(0, nullptr, 2));
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {{"two", "two.dff", ""}}, {CharDesc{"A", {"two"}}}, true));
    CCharacterData *c = file.GetCharacter(0);
    ASSERT_EQ(c->m_nAtomics, 2);
    // The character's array runs against the engine's order, so with two atomics the engine's
    // first one sits at index 1. Code indexing m_ppAtomics depends on this order.
    RpAtomic *engineFirst = CClumps::GetFirstAtomic(c->m_pClump);
    EXPECT_EQ(c->m_ppAtomics[1], engineFirst);
    EXPECT_EQ(m_Services.m_ImagePaths.size(), 0u);
}

TEST_F(CharModels, CreateHierarchyFallsBackTo56Then34Nodes)
{
    struct Case {
        int ownNodes, otherNodes, expect;
    };
    // Read as own nodes, nodes of the other character, expected nodes. A character without a
    // hierarchy borrows one of 56 or 34 nodes from another; 20 nodes fit neither size and give
    // null. In the last row its own 34 win although 56 are on offer.
    const Case cases[] = {{0, 34, 34}, {0, 56, 56}, {0, 20, 0}, {34, 56, 34}};
    for (const Case &c : cases) {
        Put("CHARS\\own.dff", ModelBytes(c.ownNodes));
        Put("CHARS\\other.dff", ModelBytes(c.otherNodes));
        CCharFile file;
        ASSERT_TRUE(ReadFile(file, {{"own", "own.dff", ""}, {"other", "other.dff", ""}},
                             {CharDesc{"A", {"own"}}, CharDesc{"B", {"other"}}}, true));
        ASSERT_EQ(file.GetCharacterCount(), 2);
        RwFrame *parent = RwFrameCreate();
        RpHAnimHierarchy *h = file.GetCharacter(0)->CreateHierarchy(parent, true);
        if (c.expect == 0) {
            EXPECT_EQ(h, nullptr);
        } else {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->numNodes, c.expect);
            EXPECT_EQ(h->parentFrame, parent);
            EXPECT_NE(h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES, 0);
            // The created hierarchy belongs to the caller and refers to the parent frame, so it is
            // destroyed before that frame.
            RpHAnimHierarchyDestroy(h);
        }
        RwFrameDestroy(parent);
    }
}

TEST_F(CharModels, FindHAnimHierarchySearchesDepthFirst)
{
    RwFrame *root = RwFrameCreate();
    RwFrame *first = RwFrameCreate(), *second = RwFrameCreate(), *deep = RwFrameCreate(), *deeper = RwFrameCreate();
    RwFrameAddChild(root, second);
    RwFrameAddChild(root, first); // children are visited in the engine's order: first, then second
    RpHAnimHierarchy *h2 = RpHAnimHierarchyCreate(2, nullptr, nullptr, 0, 36);
    RpHAnimFrameSetHierarchy(second, h2);
    // The child visited first is read from the engine instead of assumed, so the expectations
    // below hold whichever way the engine links new children.
    RwFrame *order = root->child;
    EXPECT_EQ(FindHAnimHierarchy(root), RpHAnimFrameGetHierarchy(order) ? RpHAnimFrameGetHierarchy(order) : h2);
    EXPECT_EQ(FindHAnimHierarchy(root), h2);
    // Two levels below the child visited first wins over its later siblings.
    RwFrameAddChild(order == first ? first : second, deep);
    RwFrameAddChild(deep, deeper);
    RpHAnimHierarchy *h3 = RpHAnimHierarchyCreate(3, nullptr, nullptr, 0, 36);
    RpHAnimFrameSetHierarchy(deeper, h3);
    // If first is visited first, the search goes down through deep to deeper and meets h3 before
    // it reaches second. Otherwise second comes first and carries h2 itself, which wins over the
    // h3 below it.
    EXPECT_EQ(FindHAnimHierarchy(root), order == first ? h3 : h2);
    EXPECT_EQ(FindHAnimHierarchy(nullptr), nullptr);
    RpHAnimHierarchyDestroy(h2);
    RpHAnimHierarchyDestroy(h3);
    RwFrameDestroyHierarchy(root);
}

TEST_F(CharModels, TextureSlotsStopAtTheCallersCapacity)
{
    // The character's two models offer 24 + 3 = 27 slots between them. Neither model file exists
    // and none is needed, since the slots come from the registry entries.
    std::vector<int32_t> slots(24, 5);
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {{"a", "a.dff", "", 24, slots}, {"b", "b.dff", "", 3, {1, 2, 3}}},
                         {CharDesc{"A", {"a", "b"}}}, false));
    int32_t out[CHARFILE_TEXTURE_SLOTS + 1];
    // One element past the capacity holds a value that no slot has, so a write beyond the end
    // would show.
    out[CHARFILE_TEXTURE_SLOTS] = -7;
    EXPECT_EQ(file.GetCharacterTextureSlots(0, out, CHARFILE_TEXTURE_SLOTS), CHARFILE_TEXTURE_SLOTS);
    EXPECT_EQ(out[CHARFILE_TEXTURE_SLOTS], -7);
    int32_t small[4];
    // The return value is the number of slots written: with room for 4, the first model's 24
    // already fill the array.
    EXPECT_EQ(file.GetCharacter(0)->GetTextureSlots(small, 4), 4);
}

TEST_F(CharModels, BodyPartPrefixes)
{
    struct Case {
        const char *texture;
        const char *row;
    };
    // A texture belongs to a part when its name begins with the part's name, whatever follows and
    // whatever the case: fshorts2 gives FSHORTS. HAT begins with no part's name and gives null.
    const Case cases[] = {{"ARMBAND", "ARM"}, {"BSHORTSX", "BSHORTS"}, {"fshorts2", "FSHORTS"}, {"shoe_l", "SHOE"},
                          {"HAT", nullptr},   {"", nullptr}};
    for (const Case &c : cases) {
        const CharBodyPart *part = FindCharBodyPart(c.texture);
        if (c.row == nullptr)
            EXPECT_EQ(part, nullptr) << c.texture;
        else
            EXPECT_STREQ(part != nullptr ? part->m_Name : "", c.row) << c.texture;
    }
}

// Destroying a character's models first gives their body-part materials the common dictionary's
// texture of their part (found by the part's own name); other materials keep theirs, and the
// dictionary current before is current again.
TEST_F(CharModels, ResetTexturesSwapsBodyPartsForTheCommonOnes)
{
    // Textures without a raster are enough here, because the swap goes by name and pointer.
    auto named = [](const char *name) {
        RwTexture *texture = RwTextureCreate(nullptr);
        RwTextureSetName(texture, name);
        return texture;
    };
    RwTexDictionary *common = RwTexDictionaryCreate();
    RwTexDictionary *own = RwTexDictionaryCreate();
    // Four parts get a common texture. LEGGY's part is left out on purpose, to show that a failed
    // lookup leaves the material alone.
    for (const char *part : {"ARM", "BSHORTS", "FACE", "SHOE"})
        RwTexDictionaryAddTexture(common, named(part));
    m_Services.m_Common = common;
    // Makes a dictionary other than the common one current, so that the check after the reset can
    // tell whether it was put back.
    RwTexDictionarySetCurrent(own);

    struct Case {
        const char *texture; // the material's texture name
        const char *after;   // its texture's name afterwards (the common one when it differs)
    };
    const Case cases[] = {
        {"ARMBAND", "ARM"},   {"BSHORTSX", "BSHORTS"}, {"face01", "FACE"},
        {"LEGGY", "LEGGY"},   // the part has no common texture
        {"crowd", "crowd"},   // no part
        {"", ""},             // no name
    };
    const int n = (int)(sizeof(cases) / sizeof(cases[0]));
    // One triangle with its own three vertices per case: six cases make 18 vertices and 6
    // triangles. As each triangle brings a new material, the geometry's material i is the one of
    // case i.
    RpGeometry *g = RpGeometryCreate(3 * n, n, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
    ASSERT_NE(g, nullptr);
    std::vector<RwTexture *> before;
    for (int i = 0; i < n; i++) {
        RpMaterial *material = RpMaterialCreate();
        RwTexture *texture = named(cases[i].texture);
        RpMaterialSetTexture(material, texture);
        // The material took its own reference when the texture was set, so this gives up only the
        // creator's. The pointer kept in the list is later compared just for materials that were
        // not swapped, whose textures are still alive.
        RwTextureDestroy(texture);
        before.push_back(texture);
        RpTriangle *t = &RpGeometryGetTriangles(g)[i];
        RpGeometryTriangleSetVertexIndices(g, t, (RwUInt16)(3 * i), (RwUInt16)(3 * i + 1), (RwUInt16)(3 * i + 2));
        RpGeometryTriangleSetMaterial(g, t, material);
        RpMaterialDestroy(material);
    }
    // A geometry is created locked; unlocking ends the editing of its triangles before an atomic
    // uses it.
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);

    EXPECT_EQ(AtomicResetTexturesCB(atomic, nullptr), atomic);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), own);
    // Six materials cost a single switch to the common dictionary, so the switch is made per
    // atomic and not per material.
    EXPECT_EQ(m_Services.m_CommonSwitches, 1);
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(cases[i].texture);
        RwTexture *now = RpMaterialGetTexture(RpGeometryGetMaterial(RpAtomicGetGeometry(atomic), i));
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(RwTextureGetName(now), cases[i].after);
        const bool swapped = strcmp(cases[i].texture, cases[i].after) != 0;
        // Compares pointers, since an equal name alone would not prove that the texture came from
        // the common dictionary. For crowd the lookup finds nothing, and a texture that is not
        // null cannot equal it.
        EXPECT_EQ(now == RwTexDictionaryFindNamedTexture(common, cases[i].after), swapped);
        if (!swapped) {
            EXPECT_EQ(now, before[(size_t)i]);
        }
    }
    // The atomic goes first, so its materials give up the common textures before their dictionary
    // is destroyed. The services then drop their pointer to that dictionary for the same reason.
    RpAtomicDestroy(atomic);
    m_Services.m_Common = nullptr;
    RwTexDictionaryDestroy(common);
    RwTexDictionaryDestroy(own);
}

TEST_F(CharModels, RegistrationKeepsOnlyWantedCharacters)
{
    Put("CHARS\\body.dff", ModelBytes());
    CCharFile file;
    ASSERT_TRUE(ReadFile(file, {{"body", "body.dff", ""}}, {CharDesc{"A", {"body"}}, CharDesc{"B", {"body"}}}, true));
    // Registration is a mark apart from being loaded: after this call both characters are still in
    // memory but neither is wanted. An unknown name gives a negative result and marks nobody,
    // while b finds B regardless of case.
    file.UnregisterAllChars();
    EXPECT_LT(file.RegisterChar("nobody"), 0);
    EXPECT_EQ(file.GetCharacter(0)->m_bRegistered, 0);
    EXPECT_GE(file.RegisterChar("b"), 0);
    // The first argument decides whether wanted characters that are missing get loaded. With false
    // this call can only unload, so A goes and B, which is registered, stays.
    file.ClearUnregisteredChars(false, "");
    EXPECT_FALSE(file.GetCharacter(0)->IsLoaded());
    EXPECT_TRUE(file.GetCharacter(1)->IsLoaded());
    file.RegisterCharIndex(0);
    file.ClearUnregisteredChars(false, "");
    EXPECT_FALSE(file.GetCharacter(0)->IsLoaded()) << "without load nothing is loaded";
    file.ClearUnregisteredChars(true, "");
    EXPECT_TRUE(file.GetCharacter(0)->IsLoaded());
    EXPECT_EQ(file.GetCharacter(0)->m_nRefs, 1);

    // Sets up one character of each kind: A is loaded with no references left, B is already
    // unloaded. A is then destroyed, and B at index 1 is the one taken off the loading queue.
    file.GetCharacter(0)->m_nRefs = 0;
    file.GetCharacter(1)->Destroy();
    file.DestroyUnreferencedChars(nullptr);
    EXPECT_FALSE(file.GetCharacter(0)->IsLoaded());
    EXPECT_EQ(m_Services.m_Unqueued, (std::vector<int>{1})) << "only the unloaded one is unqueued";
}

TEST_F(CharModels, LoadedBytesComeFromTheApplicationsCounter)
{
    Put("CHARS\\body.dff", ModelBytes());
    m_Services.m_BytesPerLoad = 100;
    CCharFile file;
    // The character names the same model twice, and each use counts the 100 bytes reported per
    // load: 2 * 100 = 200. Once nobody is registered, the same 200 count as unregistered bytes.
    ASSERT_TRUE(ReadFile(file, {{"body", "body.dff", ""}}, {CharDesc{"A", {"body", "body"}}}, true));
    EXPECT_EQ(file.GetCharacter(0)->GetLoadedBytes(), 200);
    file.UnregisterAllChars();
    EXPECT_EQ(file.GetUnregisteredBytes(), 200);
}

} // namespace

namespace {

// Kept at file level because the engine's read callback is a plain function that gets no pointer
// to the test.
std::vector<std::string> s_Asked;
RwTexture *RecordingRead(const RwChar *name, const RwChar *)
{
    // Joins the image path in force at the moment of the read with the name asked for, so both the
    // folder and the name can be checked afterwards.
    s_Asked.push_back(std::string(RwImageGetPath()) + "|" + name);
    RwTexture *texture = RwTextureCreate(nullptr);
    RwTextureSetName(texture, name);
    return texture;
}

// A character's dictionaries: the low one's files come from the high one's names when its own
// names end in "l", and from its own names when there is no high one.
TEST_F(CharModels, LowDictionaryEndingInLReadsTheHighNames)
{
    struct Case {
        bool withHigh;
        const char *expectFirst;
    };
    const Case cases[] = {{true, "FSHIRT1"}, {false, "FSHIRT1l"}};
    for (const Case &c : cases) {
        // Declared before the character that points at them, so they are destroyed after it.
        CCharTexDictionary low, high;
        low.SetName("kitl", nullptr);
        high.SetName("kit", nullptr);
        for (int i = 0; i < CHAR_BODY_NAMES; i++) {
            low.SetBodyTextureName(i, (std::string("FSHIRT") + std::to_string(i + 1) + "l").c_str());
            high.SetBodyTextureName(i, (std::string("FSHIRT") + std::to_string(i + 1)).c_str());
        }
        CCharacterData character;
        character.SetTexDictionary(&low, 0);
        if (c.withHigh)
            character.SetTexDictionary(&high, 1);
        RwTextureSetReadCallBack(RecordingRead);
        s_Asked.clear();
        m_Services.m_ImagePaths.clear();
        // The switch counter runs on from case to case, unlike the two lists cleared above, so the
        // check needs its value from before the call.
        int switches = m_Services.m_CommonSwitches;
        character.LoadTextures();
        EXPECT_EQ(m_Services.m_ImagePaths, (std::vector<std::string>{"TEXTURES\\PLOW"}));
        EXPECT_EQ(m_Services.m_CommonSwitches, switches + 1);
        // A single LoadTextures call reads one dictionary, the low one first: one request per body
        // name, even when a high dictionary is waiting too.
        ASSERT_EQ(s_Asked.size(), (size_t)CHAR_BODY_NAMES);
        EXPECT_NE(s_Asked[0].find(std::string("|") + c.expectFirst), std::string::npos) << s_Asked[0];
        ASSERT_NE(low.m_Textures[0], nullptr);
        EXPECT_STREQ(RwTextureGetName(low.m_Textures[0]), "FSHIRT1l") << "the textures carry the low names";
        // With a high dictionary given, one call may leave that one unread, so being fully loaded
        // is demanded only of the character without it.
        EXPECT_TRUE(character.TexDictLoaded() || c.withHigh);
        // No dictionary may stay current once it is destroyed, so the current one is cleared
        // before low goes.
        RwTexDictionarySetCurrent(nullptr);
        low.Destroy();
        RwTextureSetReadCallBack(nullptr);
    }
}

} // namespace
