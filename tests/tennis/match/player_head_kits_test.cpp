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
        // Two players of their own bodies and kits, with one head model; the
        // first has a low-detail body of its own.
        for (int n = 0; n < 2; n++) {
            CPlayerInfo &info = m_Info[n];
            const std::string body = n == 0 ? "plbodyA" : "plbodyB", kit = "kit" + std::to_string(n + 1);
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
    bool KitsGone() const
    {
        for (const CPlayerInfo &info : m_Info)
            for (const CCharTexDictionary *kit : {info.GetLowDictionary(), info.GetDictionary()})
                if (kit->GetDictionary() != nullptr || kit->GetRefCount() != 0)
                    return false;
        return true;
    }

    CPlayerInfo m_Info[2];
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

} // namespace
