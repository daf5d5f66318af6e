// Engine life cycle on the fake device: status table, module order, device
// requests and their defaults, instance block survival across open and close.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

class EngineLifeCycle : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
    int m_OpenParams = 0;
};

TEST_F(EngineLifeCycle, RunsThroughEveryStatus)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSINITED);
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSOPENED);
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSSTARTED);
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSOPENED);
    ASSERT_TRUE(RwEngineClose());
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSINITED);
    ASSERT_TRUE(RwEngineTerminate());
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSIDLE);
    EXPECT_EQ(RwEngineGetVersion(), 0x35000);
}

} // namespace
