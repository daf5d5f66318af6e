// Players' head models and their kits. A head's textures are read into the
// kit dictionary of the player that loads it first, and the model cache gives
// a second player of the same head a copy that draws with those very
// textures. Whichever player goes first, and whether the character file stays
// for the next match or goes with this one, no head is left drawing with a
// texture freed under it, and everything is given back by the end.
//
// The engine runs with one allocation per object, so the address sanitizer
// sees a texture used after it was freed.
#include "../court/CharFixture.h"
#include "Ball.h"
#include "FakeCharFileServices.h"
#include "KitTextures.h"
#include "Player.h"
#include "PlayerInfo.h"

#include <memory>
#include <string>

using namespace chartest;

namespace {

// The texture of the head model's one material.
RwTexture *HeadTexture(RpClump *head)
{
    RpAtomic *atomic = head != nullptr ? CClumps::GetFirstAtomic(head) : nullptr;
    RpGeometry *geometry = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    return geometry != nullptr ? RpMaterialGetTexture(RpGeometryGetMaterial(geometry, 0)) : nullptr;
}

class PlayerHeadKits : public CharFixture {
protected:
    RwUInt32 EngineMode() const override { return ostelin::test::kPlainMode; }
    void SetUp() override
    {
        CharFixture::SetUp();
        RwTextureSetReadCallBack(BlankTexture);
        Put("CHARS\\bodyA.dff", ModelBytes(CHARFILE_PLAYER_NODES, "skinA"));
        Put("CHARS\\bodyAl.dff", ModelBytes(CHARFILE_PLAYER_NODES, "skinAl"));
        Put("CHARS\\bodyB.dff", ModelBytes(CHARFILE_PLAYER_NODES, "skinB"));
        Put("CHARS\\head.DFF", ModelBytes(0, "face"));
        FileDesc f;
        f.clumps = {{"bodyA", "bodyA.dff", ""}, {"bodyAl", "bodyAl.dff", ""}, {"bodyB", "bodyB.dff", ""}};
        f.characters = {CharDesc{"plbodyA", {"bodyA"}}, CharDesc{"plbodyAl", {"bodyAl"}},
                        CharDesc{"plbodyB", {"bodyB"}}};
        Put("Players.chr", CharFileBytes(f));
        // Players of their own kits, with one head model: the first two of
        // their own bodies (the first has a low-detail body of its own), the
        // rest of the first's body.
        for (int n = 0; n < kPlayers; n++) {
            CPlayerInfo &info = m_Info[n];
            const std::string body = n == 1 ? "plbodyB" : "plbodyA", kit = "kit" + std::to_string(n + 1);
            for (char *name : {info.m_ModelLow, info.m_ModelMed, info.m_ModelHigh})
                snprintf(name, PLAYER_MODEL_SIZE, "%s", body.c_str());
            if (n == 0)
                snprintf(info.m_ModelLow, PLAYER_MODEL_SIZE, "plbodyAl");
            snprintf(info.m_HeadModel, PLAYER_MODEL_SIZE, "head");
            info.GetLowDictionary()->SetName((kit + "l").c_str(), nullptr);
            info.GetDictionary()->SetName(kit.c_str(), nullptr);
            for (int i = 0; i < CHAR_BODY_NAMES; i++) {
                const std::string texture = "PART" + std::to_string(i) + "_" + std::to_string(n + 1);
                info.GetLowDictionary()->SetBodyTextureName(i, texture.c_str());
                info.GetDictionary()->SetBodyTextureName(i, texture.c_str());
            }
        }
    }
    void TearDown() override
    {
        RwTextureSetReadCallBack(nullptr);
        RwTexDictionarySetCurrent(nullptr);
        CharFixture::TearDown();
    }
    std::unique_ptr<CPlayer> MakePlayer(CCharFile &file, int number)
    {
        auto player = std::make_unique<CPlayer>(&file, number, &m_Ball, &m_Info[number]);
        player->Init(2, seqSWAY);
        return player;
    }
    // The player's two kits read, and its figure's one material drawn in its
    // own kit whoever was drawn before.
    void ExpectWearsOwnKit(CPlayer &player, int n)
    {
        SCOPED_TRACE("player " + std::to_string(n));
        ASSERT_TRUE(player.HasAtomics());
        for (CCharTexDictionary *kit : {m_Info[n].GetLowDictionary(), m_Info[n].GetDictionary()})
            EXPECT_NE(kit->GetDictionary(), nullptr) << kit->GetName() << " is not read";
        const int kinds[MAXIMUM_ANIMCHAR_TEXTURES] = {2};
        CKitTextureSwap swap;
        swap.Begin();
        swap.RenderAtomic(player.GetAtomic(0), kinds, player.GetTexDictionary(player.GetTexDictionaryIndex()));
        RpMaterial *material = RpGeometryGetMaterial(RpAtomicGetGeometry(player.GetAtomic(0)), 0);
        RwTexture *texture = material != nullptr ? RpMaterialGetTexture(material) : nullptr;
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(RwTextureGetName(texture)), "PART0_" + std::to_string(n + 1));
    }
    bool KitsGone() const
    {
        for (const CPlayerInfo &info : m_Info)
            for (const CCharTexDictionary *kit : {info.GetLowDictionary(), info.GetDictionary()})
                if (kit->GetDictionary() != nullptr || kit->GetRefCount() != 0)
                    return false;
        return true;
    }

    static constexpr int kPlayers = 6;
    CPlayerInfo m_Info[kPlayers];
    CBall m_Ball{false, false};
};

TEST_F(PlayerHeadKits, HeadsKeepTheirTexturesWhicheverPlayerGoesFirst)
{
    struct Case {
        const char *name;
        bool loadCharacters; // the file read with its characters, as the headless matches read it
        int firstToGo;
        bool fileStays;   // read once for several matches
        bool switchToLow; // the first player changes to its low-detail body during the match
    };
    const Case cases[] = {
        {"first player's kit holds the head, it goes first", false, 0, true, false},
        {"second player goes first", false, 1, true, false},
        {"characters read with the file", true, 0, true, false},
        {"the file goes with the match", false, 0, false, false},
        {"low-detail body read while another kit is current", false, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_unique<CCharFile>();
        ASSERT_TRUE(file->Read("Players.chr", true, c.loadCharacters, false, nullptr));
        // Two matches on the file: the kits are read in the second, when the
        // characters have gone with the first match's players.
        for (int match = 0; match < 2; match++) {
            SCOPED_TRACE(match == 0 ? "first match" : "second match");
            std::unique_ptr<CPlayer> players[2] = {MakePlayer(*file, 0), MakePlayer(*file, 1)};
            if (c.switchToLow) {
                players[0]->SetDetailLevel(0);
                ASSERT_EQ(players[0]->GetCharacterIndex(), file->FindCharacter("plbodyAl"));
            }
            ASSERT_NE(players[0]->GetHeadClump(), nullptr);
            ASSERT_NE(players[1]->GetHeadClump(), nullptr);
            EXPECT_EQ(HeadTexture(players[1]->GetHeadClump()), HeadTexture(players[0]->GetHeadClump()))
                << "the second head is the model cache's copy of the first";

            players[c.firstToGo].reset();
            CPlayer &left = *players[1 - c.firstToGo];
            RwTexture *texture = HeadTexture(left.GetHeadClump());
            ASSERT_NE(texture, nullptr);
            EXPECT_GT(texture->refCount, 0);
            EXPECT_STREQ(RwTextureGetName(texture), "face");
            left.Process(1.0f / 30.0f);
            players[1 - c.firstToGo].reset();
            if (!c.fileStays)
                break;
        }
        file.reset();
        EXPECT_TRUE(KitsGone());
    }
}

// Two players of one body in kits of their own, as in doubles or a match
// after another on the same character file: the body's character reads the
// kit it was given last, and its materials are shared by both figures. Each
// player's kit must be read for it and drawn on its own figure, whether its
// body was loaded as it asked (the first player's load serving the second)
// or after both had asked (the application's loading queue), in the first
// match and the next.
TEST_F(PlayerHeadKits, PlayersOfOneBodyEachWearTheirOwnKit)
{
    struct Case {
        const char *name;
        bool queued; // loaded after both players asked, as the application's queue does
    };
    const Case cases[] = {{"loaded as the first player asked", false}, {"loaded after both asked", true}};
    for (int n = 0; n < 2; n++)
        for (char *name : {m_Info[n].m_ModelLow, m_Info[n].m_ModelMed, m_Info[n].m_ModelHigh})
            snprintf(name, PLAYER_MODEL_SIZE, "plbodyA");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeCharFileServices> queue = c.queued ? std::make_unique<FakeCharFileServices>() : nullptr;
        auto file = std::make_unique<CCharFile>();
        ASSERT_TRUE(file->Read("Players.chr", true, false, false, nullptr));
        CCharacterData *body = file->GetCharacter(file->FindCharacter("plbodyA"));
        ASSERT_NE(body, nullptr);
        for (int match = 0; match < 2; match++) {
            SCOPED_TRACE(match == 0 ? "first match" : "second match");
            std::unique_ptr<CPlayer> players[2] = {MakePlayer(*file, 0), MakePlayer(*file, 1)};
            if (queue != nullptr && !body->IsLoaded()) {
                ASSERT_FALSE(queue->m_Queued.empty());
                for (int i = 0; i < 2 && !body->TexDictLoaded(); i++)
                    body->LoadTextures();
                body->Load("");
            }
            // The first frame builds the figures of a body loaded since.
            for (auto &player : players)
                player->ShowPose();
            // Each draws in its own kit, the other drawn just before.
            for (int round = 0; round < 2; round++)
                for (int n = 0; n < 2; n++)
                    ExpectWearsOwnKit(*players[n], n);
            players[0].reset();
            players[1].reset();
        }
        file.reset();
        EXPECT_TRUE(KitsGone());
        EXPECT_EQ(Count("it is unreferenced"), 0);
    }
}

// A body kept loaded from match to match (the menus' figure of the person's
// player stands on it between them) meets a new kit of it in every match:
// the person's player, set up first each time, still wears its own kit when
// the body has read more kits than it keeps.
TEST_F(PlayerHeadKits, AKitWornOutlastsTheNewKitsOfItsBody)
{
    for (CPlayerInfo &info : m_Info)
        for (char *name : {info.m_ModelLow, info.m_ModelMed, info.m_ModelHigh})
            snprintf(name, PLAYER_MODEL_SIZE, "plbodyA");
    auto file = std::make_unique<CCharFile>();
    ASSERT_TRUE(file->Read("Players.chr", true, false, false, nullptr));
    std::unique_ptr<CPlayer> menus = MakePlayer(*file, 0);
    static_assert(2 * (kPlayers - 1) > CHARFILE_HELD_KITS, "more kits than a body keeps");
    for (int opponent = 2; opponent < kPlayers; opponent++) {
        SCOPED_TRACE("match against player " + std::to_string(opponent));
        std::unique_ptr<CPlayer> players[2] = {MakePlayer(*file, 0), MakePlayer(*file, opponent)};
        ExpectWearsOwnKit(*players[0], 0);
        ExpectWearsOwnKit(*players[1], opponent);
    }
    menus.reset();
    file.reset();
    EXPECT_TRUE(KitsGone());
    EXPECT_EQ(Count("it is unreferenced"), 0);
}

} // namespace
