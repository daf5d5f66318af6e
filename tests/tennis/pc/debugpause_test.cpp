// DebugPause on the fake clock: it returns on a key, after its timeout, and
// keeps the pads updated on every pass.
#include "DebugPause.h"

#include "InputFixture.h"

#include <gtest/gtest.h>

namespace {

int g_Updates = 0;
int g_PressOnUpdate = -1; // the update at which a key goes down

void UpdatePads()
{
    if (++g_Updates == g_PressOnUpdate)
        DInputTestKey(DIK_SPACE, TRUE);
}

class DebugPauseTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        Win32TestUseFakeClock(TRUE, 5000000);
        g_Updates = 0;
        g_PressOnUpdate = -1;
        SetDebugPausePadUpdate(UpdatePads);
    }
    void TearDown() override
    {
        SetDebugPausePadUpdate(nullptr);
        Win32TestUseFakeClock(FALSE);
        InputFixture::TearDown();
    }
};

TEST_F(DebugPauseTest, ReturnsOnAKeyWithoutATimeout)
{
    g_PressOnUpdate = 4; // seen at the fifth poll
    DWORD start = timeGetTime();
    DebugPause(0);
    EXPECT_EQ(5, g_Updates);
    EXPECT_EQ(4u, timeGetTime() - start); // a millisecond slept per pass without a key
    EXPECT_EQ("DebugPause() called\n", Output());
}

TEST_F(DebugPauseTest, ReturnsWhenTheTimeoutHasPassed)
{
    DWORD start = timeGetTime();
    DebugPause(50);
    EXPECT_EQ(50u, timeGetTime() - start);
    EXPECT_EQ(51, g_Updates);
}

TEST_F(DebugPauseTest, AHeldKeyDoesNotEndThePause)
{
    DInputTestKey(DIK_SPACE, TRUE);
    PollInput(); // down before the pause began
    DebugPause(10);
    EXPECT_EQ(11, g_Updates);
}

} // namespace
