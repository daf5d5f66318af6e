// Players sharing one character file: each player built on a character holds
// a reference on it, so one player going leaves the others their bodies; the
// last one takes the models away, and a player made after that (the next
// match on the same file) has its models loaded again rather than going
// without a body. Every engine block is given back by the end.
#include "../court/CharFixture.h"
#include "Ball.h"
#include "Player.h"
#include "PlayerInfo.h"

#include <memory>

using namespace chartest;

namespace {

class PlayerModels : public CharFixture {
protected:
    void SetUp() override
    {
        CharFixture::SetUp();
        Put("CHARS\\body.dff", ModelBytes(CHARFILE_PLAYER_NODES));
        FileDesc f;
        f.clumps = {{"body", "body.dff", ""}};
        f.characters = {CharDesc{"plbodyA", {"body"}}};
        Put("Players.chr", CharFileBytes(f));
        for (char *name : {m_Info.m_ModelLow, m_Info.m_ModelMed, m_Info.m_ModelHigh})
            snprintf(name, PLAYER_MODEL_SIZE, "plbodyA");
    }
    std::unique_ptr<CPlayer> MakePlayer(CCharFile &file, int number)
    {
        auto player = std::make_unique<CPlayer>(&file, number, &m_Ball, &m_Info);
        player->Init(2, seqSWAY);
        return player;
    }
    // A body the player can draw: its copies of the model's atomics on its
    // own skeleton, their geometry alive.
    static bool HasBody(CPlayer &player)
    {
        if (!player.HasAtomics() || player.GetSkinHierarchy() == nullptr)
            return false;
        RpAtomic *atomic = player.GetAtomic(0);
        return atomic != nullptr && RpAtomicGetGeometry(atomic) != nullptr &&
               RpGeometryGetNumTriangles(RpAtomicGetGeometry(atomic)) > 0 &&
               RpAtomicGetFrame(atomic) == player.GetFrame();
    }

    CPlayerInfo m_Info;
    CBall m_Ball{false, false};
};

TEST_F(PlayerModels, PlayersOfOneFileKeepTheirBodiesWhateverGoesFirst)
{
    struct Case {
        const char *name;
        bool loadCharacters; // read with its characters, or loading them on demand
    };
    const Case cases[] = {{"file read with its characters", true}, {"characters loaded on demand", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCharFile file;
        ASSERT_TRUE(file.Read("Players.chr", true, c.loadCharacters, false, nullptr));
        CCharacterData *model = file.GetCharacter(0);
        auto first = MakePlayer(file, 0);
        auto second = MakePlayer(file, 1);
        ASSERT_TRUE(HasBody(*first));
        ASSERT_TRUE(HasBody(*second));
        EXPECT_EQ(model->m_nRefs, 2);

        first.reset();
        EXPECT_TRUE(HasBody(*second)) << "the first player's going leaves the second its body";
        second->Process(1.0f / 30.0f);
        EXPECT_TRUE(HasBody(*second));
        second.reset();
        EXPECT_FALSE(model->IsLoaded()) << "the last player takes the models away";
        EXPECT_EQ(file.GetClumpEntry(0)->m_pClump, nullptr);

        // The next match's player on the same file.
        auto later = MakePlayer(file, 0);
        EXPECT_TRUE(HasBody(*later));
        EXPECT_EQ(model->m_nRefs, 1);
    }
}

} // namespace
