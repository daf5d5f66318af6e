// Kit dictionaries shared between characters: every character wearing a kit
// holds its own reference, so a kit lives while any of its characters is
// loaded, whichever goes first, and goes with the last of them.
#include "CharFixture.h"
#include "CharTexDictionary.h"
#include "FakeCharFileServices.h"

#include <memory>

using namespace chartest;

namespace {

// A player's kit: the low-detail dictionary and the full one.
struct Kit {
    explicit Kit(int n)
    {
        const std::string name = "kit" + std::to_string(n);
        low.SetName((name + "l").c_str(), nullptr);
        high.SetName(name.c_str(), nullptr);
        for (int i = 0; i < CHAR_BODY_NAMES; i++) {
            const std::string texture = "PART" + std::to_string(i) + "_" + std::to_string(n);
            low.SetBodyTextureName(i, texture.c_str());
            high.SetBodyTextureName(i, texture.c_str());
        }
    }
    void GiveTo(CCharacterData *character)
    {
        character->SetTexDictionary(&low, 0);
        character->SetTexDictionary(&high, 1);
    }
    bool Alive() const { return low.GetDictionary() != nullptr && high.GetDictionary() != nullptr; }
    bool Gone() const
    {
        return low.GetDictionary() == nullptr && high.GetDictionary() == nullptr && low.GetRefCount() == 0 &&
               high.GetRefCount() == 0;
    }
    CCharTexDictionary low, high;
};

class CharKits : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        RwTextureSetReadCallBack(BlankTexture);
        Put("CHARS\\body.dff", ModelBytes(CHARFILE_OFFICIAL_NODES));
        // The players' file is read without its characters: they load on demand.
        FileDesc f;
        f.clumps = {{"body", "body.dff", ""}};
        f.characters = {CharDesc{"Low", {"body"}}, CharDesc{"High", {"body"}}};
        Put("Test.chr", CharFileBytes(f));
        m_File = std::make_unique<CCharFile>();
        ASSERT_TRUE(m_File->Read("Test.chr", true, false, false, nullptr));
        m_Low = m_File->GetCharacter(0);
        m_High = m_File->GetCharacter(1);
    }
    void TearDown() override
    {
        m_File.reset();
        RwTextureSetReadCallBack(nullptr);
        RwTexDictionarySetCurrent(nullptr);
        CharFixture::TearDown();
    }
    // What the loading queue does for one character: its textures until they
    // are all there, then its models.
    static void LoadAsTheQueueDoes(CCharacterData *character)
    {
        for (int i = 0; i < 2 && !character->TexDictLoaded(); i++)
            character->LoadTextures();
        character->Load("");
    }

    FakeCharFileServices m_Services;
    std::unique_ptr<CCharFile> m_File;
    CCharacterData *m_Low = nullptr, *m_High = nullptr;
};

// A player's two detail levels wear its one kit: each holds a reference, so
// destroying either (a detail switch releasing the other character) leaves
// the kit to the one still loaded; the last takes it away.
TEST_F(CharKits, EachDetailLevelHoldsThePlayersKit)
{
    struct Case {
        const char *name;
        bool highLoadedBeforeTheKit; // loaded before the kit was read by the other
        bool lowGoesFirst;
    };
    const Case cases[] = {
        {"low reads, low destroyed first", false, true},
        {"low reads, high destroyed first", false, false},
        {"high loaded before the kit was read", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit(1);
        kit.GiveTo(m_Low);
        if (c.highLoadedBeforeTheKit) {
            m_High->SetTexDictionary(nullptr, 0); // a kit given to it at all only later
            m_High->SetTexDictionary(nullptr, 1);
            m_High->Load("");
            kit.GiveTo(m_High);
            EXPECT_EQ(kit.low.GetDictionary(), nullptr) << "giving a kit reads nothing";
            LoadAsTheQueueDoes(m_Low);
        } else {
            kit.GiveTo(m_High);
            LoadAsTheQueueDoes(m_Low);
            LoadAsTheQueueDoes(m_High);
        }
        ASSERT_TRUE(m_Low->IsLoaded() && m_High->IsLoaded());
        ASSERT_TRUE(kit.Alive());
        EXPECT_EQ(kit.low.GetRefCount(), 2);
        EXPECT_EQ(kit.high.GetRefCount(), 2);

        CCharacterData *first = c.lowGoesFirst ? m_Low : m_High, *second = c.lowGoesFirst ? m_High : m_Low;
        first->AddRef();
        first->Release();
        EXPECT_FALSE(first->IsLoaded());
        ASSERT_TRUE(kit.Alive()) << "the other character still wears it";
        EXPECT_NE(RwTexDictionaryFindNamedTexture(kit.high.GetDictionary(), "PART0_1"), nullptr);
        EXPECT_TRUE(second->TexDictLoaded());
        second->AddRef();
        second->Release();
        EXPECT_TRUE(kit.Gone());
        EXPECT_EQ(Count("it is unreferenced"), 0);
    }
}

// Two players of one model wear a kit each: the second kit read for the
// model leaves the first to the player still wearing it; the model's
// teardown gives both back.
TEST_F(CharKits, PlayersOfOneModelKeepTheirOwnKits)
{
    Kit first(1), second(2);
    first.GiveTo(m_High);
    LoadAsTheQueueDoes(m_High);
    second.GiveTo(m_High);
    LoadAsTheQueueDoes(m_High);
    EXPECT_TRUE(first.Alive());
    EXPECT_TRUE(second.Alive());
    EXPECT_NE(RwTexDictionaryFindNamedTexture(first.high.GetDictionary(), "PART0_1"), nullptr);
    m_High->Destroy();
    EXPECT_TRUE(first.Gone());
    EXPECT_TRUE(second.Gone());
}

// A kit is current only while its own textures are read: with no common
// dictionary to go back to, the dictionary current before comes back, so the
// body model read next does not put its textures into the kit.
TEST_F(CharKits, ReadingAKitLeavesTheDictionaryCurrentBefore)
{
    Kit kit(1);
    kit.GiveTo(m_High);
    RwTexDictionary *before = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(before);
    LoadAsTheQueueDoes(m_High);
    ASSERT_TRUE(kit.Alive());
    EXPECT_EQ(RwTexDictionaryGetCurrent(), before);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(kit.low.GetDictionary(), "PART0_1"), nullptr);
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(before, "PART0_1"), nullptr);
    m_High->Destroy();
    RwTexDictionaryDestroy(before);
}

// A frontend figure shown in one kit after another: the model keeps a
// bounded number of kits, giving back the oldest it no longer wears.
TEST_F(CharKits, KitsPastTheLimitGiveBackTheOldest)
{
    std::vector<std::unique_ptr<Kit>> kits;
    // Two dictionaries a kit: the kit after the limit pushes out the first.
    for (int n = 0; n <= CHARFILE_HELD_KITS / 2; n++) {
        kits.push_back(std::make_unique<Kit>(n));
        kits.back()->GiveTo(m_High);
        LoadAsTheQueueDoes(m_High);
    }
    EXPECT_EQ(m_High->m_nHeldTexDicts, CHARFILE_HELD_KITS);
    EXPECT_TRUE(kits[0]->Gone());
    EXPECT_TRUE(kits[1]->Alive());
    EXPECT_TRUE(kits.back()->Alive());
    m_High->Destroy();
    for (const auto &kit : kits)
        EXPECT_TRUE(kit->Gone());
}

} // namespace
