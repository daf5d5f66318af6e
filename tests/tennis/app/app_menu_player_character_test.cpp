// The menus' 3D player on the demo data: made by the game screens' host over
// the match side's animation file with the application's racket, built as a
// QORPLAYER builds it, animated and drawn, then released with every engine
// block it took given back.
#include "AppCourtFixture.h"
#include "GameScreenHost.h"
#include "MenuPlayerCharacter.h"
#include "test_memory.h"

namespace {

using ostelin::test::TestMemory;

class AppMenuPlayerCharacterTest : public AppCourtFixture {
protected:
    void SetUp() override
    {
        AppCourtFixture::SetUp();
        // Back in the menus.
        m_App->Match().DestroyGame(*m_App);
    }
};

TEST_F(AppMenuPlayerCharacterTest, BuildsSwaysDrawsAndReleasesEverything)
{
    const size_t before = TestMemory::Get().live.size();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        std::unique_ptr<IMenuPlayerCharacter> made(GetGameScreenHost().CreateMenuPlayerCharacter());
        ASSERT_NE(made, nullptr);
        IMenuPlayerCharacter &c = *made;
        c.SetCastsShadows(false);
        c.SetComputerControlled(true);
        c.SetPad(-1);
        const float origin[3] = {10.0f, 0.0f, -5.0f};
        c.SetPositionOffset(origin);
        c.HoldRacket();
        c.SetPlayerInfo(m_App->GetPlayerInfo(2));
        c.Init(2, 37);
        c.SetControllerNumber(2);
        c.SetStartPosition(1.0f, 0.0f, 2.0f);
        c.SetTargetRotation(90.0f);
        c.SetCourtEndAngle(90.0f);
        c.SetTargetSpeed(0.01f);
        c.OnEndOfSequence(0);
        c.Play(1);
        c.Process(0.0f);
        c.OnEndOfSequence(0);

        CMenuPlayerCharacter &player = static_cast<CMenuPlayerCharacterLink &>(c).Character();
        EXPECT_TRUE(player.HasAtomics()) << "record 2's model is loaded";
        EXPECT_EQ(player.GetSeq(), 37) << "swaying";
        EXPECT_TRUE(player.IsComputerControlled());
        EXPECT_EQ(player.GetPadSlot(), -1);
        EXPECT_EQ(player.GetControllerNumber(), 2);
        EXPECT_EQ(player.GetInfo(), m_App->GetPlayerInfo(2));
        for (int frame = 0; frame < 30; frame++) {
            c.SetTargetRotation(90.0f);
            c.Process(1.0f / 60.0f);
            c.SetStartPosition(1.0f, 0.0f, 2.0f);
        }
        c.Render();
        c.RenderOverlay();
        c.DestroyModels();
        EXPECT_FALSE(player.HasAtomics());
    }
    EXPECT_EQ(TestMemory::Get().live.size(), before) << "the character gave back what it took";
}

} // namespace
