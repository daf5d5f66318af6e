// Low memory: every allocation of a full parse and run refused in turn. Each
// refusal leaves a trace line and a handler that shuts down cleanly; the
// sanitizer's leak check at exit catches anything dropped on the way.
#include "MenuContainer.h"
#include "MenuTestFixture.h"

namespace {

long s_Count = 0;
long s_FailAt = -1;

bool CountingGate(size_t)
{
    return ++s_Count != s_FailAt;
}

const char *const s_Main =
    "SDEFINE TITLE \"Main menu\"\nSDEFINEFL NAME 16 Player\nINT X 3\nREAL R\nSTRING S 2\nSET S hello\n"
    "LOADDEFINES D\n"
    "MENU Main\n INT LOCAL\n ONSELECT\n  FOR LOCAL 1 2 1\n   ADD X[1] 1\n  NEXT\n  IF S == HELLO\n   SET R 1.5\n"
    "  ENDIF\n  SWITCH X[1]\n  CASE 2\n   SET S done\n  ENDCASE\n  ENDSWITCH\n END\nEND\n"
    "ONSELECT\n SET X[2] 5\n PRINTF X\nEND\n";
const char *const s_Defines = "SDEFINE INNER one\nINT FROMDEFINES\nSTOP\n";

TEST_F(MenuTest, EveryAllocationFailingInTurn)
{
    m_Source.AddScript("T", s_Main);
    m_Source.AddScript("D", s_Defines);
    s_Count = 0;
    s_FailAt = -1;
    SetMenuAllocGate(CountingGate);
    {
        CMenuScriptHandler handler;
        handler.SetScriptSource(&m_Source);
        ASSERT_TRUE(handler.LoadTextScript("T"));
        handler.OnSelect();
        ASSERT_NE(handler.FindPage("MAIN"), nullptr);
        handler.FindPage("MAIN")->OnSelect();
        EXPECT_EQ(handler.GetVariableIntValue("X[2]"), 5);
    }
    long total = s_Count;
    ASSERT_GT(total, 20);
    for (s_FailAt = 1; s_FailAt <= total; ++s_FailAt) {
        SCOPED_TRACE(s_FailAt);
        s_Count = 0;
        Lines().clear();
        CMenuScriptHandler handler;
        handler.SetScriptSource(&m_Source);
        handler.LoadTextScript("T");
        handler.OnSelect();
        if (handler.FindPage("MAIN") != nullptr)
            handler.FindPage("MAIN")->OnSelect();
        EXPECT_TRUE(Contains("MenuAlloc: out of memory")) << Output();
    }
    SetMenuAllocGate(nullptr);
}

}  // namespace
