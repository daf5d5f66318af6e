// Handler bodies: recording, IF/ELSEIF/ELSE, SWITCH/CASE, FOR/NEXT, the
// conditions, and the guards against endless or runaway runs.
#include "GameRand.h"
#include "MenuCommand.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

namespace {

using MenuControlFlowTest = MenuTest;

// One row of the body table. The expected text is in upper case with single spaces between the
// pieces, so "PRINTF one" followed by "PRINTF after" is written as "ONE AFTER"; an empty string
// means that the body printed nothing.
struct CFlowCase {
    const char *m_Name;
    const char *m_Script;    // globals, then the ONSELECT body
    const char *m_Expected;  // what PRINTF wrote when the body ran
};

const CFlowCase s_FlowCases[] = {
    {"if taken", "INT X\nSET X 1\nONSELECT\nIF X == 1\nPRINTF one\nELSE\nPRINTF other\nENDIF\nPRINTF after\nEND",
     "ONE AFTER"},
    {"else taken", "INT X\nSET X 3\nONSELECT\nIF X == 1\nPRINTF one\nELSE\nPRINTF other\nENDIF\nEND", "OTHER"},
    {"elseif taken", "INT X\nSET X 2\nONSELECT\nIF X == 1\nPRINTF one\nELSEIF X == 2\nPRINTF two\nELSE\nPRINTF other\nENDIF\nEND",
     "TWO"},
    {"nested if in a false branch", "INT X\nONSELECT\nIF X == 1\nIF X == 0\nPRINTF inner\nENDIF\nELSE\nPRINTF else\nENDIF\nEND",
     "ELSE"},
    {"nested if in a true branch", "INT X\nONSELECT\nIF X == 0\nIF X < 1\nPRINTF inner\nELSE\nPRINTF no\nENDIF\nPRINTF outer\nENDIF\nEND",
     "INNER OUTER"},
    {"break in a taken branch", "INT X\nONSELECT\nIF X == 0\nPRINTF a\nBREAK\nPRINTF b\nENDIF\nPRINTF c\nEND", "A C"},
    {"no operator runs every branch", "INT X\nONSELECT\nIF X\nPRINTF a\nELSE\nPRINTF b\nENDIF\nEND", "A B"},
    {"and holds when no bit is shared", "INT A\nSET A 8\nONSELECT\nIF A & 4\nPRINTF yes\nENDIF\nEND", "YES"},
    {"and fails when a bit is shared", "INT A\nSET A 5\nONSELECT\nIF A & 4\nPRINTF yes\nENDIF\nEND", ""},
    {"string against unquoted word", "STRING S\nSET S HELLO\nONSELECT\nIF S == hello\nPRINTF yes\nENDIF\nEND", "YES"},
    {"string against quoted word", "STRING S\nSET S HELLO\nONSELECT\nIF S == \"hello\"\nPRINTF yes\nENDIF\nEND", ""},
    {"string order", "STRING S\nSET S B\nONSELECT\nIF S < A\nPRINTF after\nENDIF\nIF S > C\nPRINTF before\nENDIF\nEND",
     "AFTER BEFORE"},
    {"string against number variable", "STRING S\nINT N\nONSELECT\nIF S == N\nPRINTF empty\nENDIF\nEND", "EMPTY"},
    {"missing variables compare as numbers", "ONSELECT\nIF NOPE == 0\nPRINTF zero\nENDIF\nIF 2.5 > 2\nPRINTF more\nENDIF\nEND",
     "ZERO MORE"},
    {"switch runs the first matching case",
     "ONSELECT\nSWITCH 2\nCASE 1\nPRINTF one\nENDCASE\nCASE 2\nPRINTF two\nENDCASE\nCASE 2\nPRINTF again\nENDCASE\nENDSWITCH\nPRINTF end\nEND",
     "TWO END"},
    {"case without endcase stops at a differing case",
     "ONSELECT\nSWITCH 1\nCASE 1\nPRINTF one\nCASE 2\nPRINTF two\nENDCASE\nENDSWITCH\nEND", "ONE"},
    {"case without endcase runs into a matching case",
     "ONSELECT\nSWITCH 1\nCASE 1\nPRINTF one\nCASE 1\nPRINTF also\nENDCASE\nENDSWITCH\nEND", "ONE ALSO"},
    {"break in a case body does nothing",
     "ONSELECT\nSWITCH 1\nCASE 1\nPRINTF a\nBREAK\nPRINTF b\nENDCASE\nENDSWITCH\nEND", "A B"},
    {"inner switch in a skipped case is not run",
     "ONSELECT\nSWITCH 1\nCASE 2\nSWITCH 5\nENDSWITCH\nENDCASE\nCASE 1\nPRINTF one\nENDCASE\nENDSWITCH\nEND", "ONE"},
    {"inner switch in a taken case replaces the value",
     "ONSELECT\nSWITCH 1\nCASE 1\nSWITCH 5\nENDSWITCH\nPRINTF one\nCASE 5\nPRINTF five\nENDCASE\nENDSWITCH\nEND",
     "ONE FIVE"},
    {"for counts up", "INT I\nONSELECT\nFOR I 1 3 1\nPRINTF I\nNEXT\nPRINTF I\nEND", "I = 1 I = 2 I = 3 I = 3"},
    {"for past its end runs nothing", "INT I\nONSELECT\nFOR I 3 1 1\nPRINTF I\nFOR I 1 2 1\nNEXT\nNEXT\nPRINTF done\nEND",
     "DONE"},
    {"body setting the end value ends the loop", "INT I\nONSELECT\nFOR I 1 9 1\nPRINTF I\nSET I 9\nNEXT\nEND", "I = 1"},
    {"break inside a loop's if passes over the rest of the if",
     "INT I\nONSELECT\nFOR I 1 2 1\nIF I == 1\nBREAK\nPRINTF no\nENDIF\nPRINTF I\nNEXT\nEND", "I = 1 I = 2"},
    {"nested loops", "INT I\nINT J\nONSELECT\nFOR I 1 2 1\nFOR J 1 2 1\nPRINTF J\nNEXT\nNEXT\nEND",
     "J = 1 J = 2 J = 1 J = 2"},
    {"real loop variable", "REAL R\nONSELECT\nFOR R 0 1 0.5\nPRINTF R\nNEXT\nEND",
     "R = 0.000000 R = 0.500000 R = 1.000000"},
    {"loop without a variable", "ONSELECT\nFOR Q 1 2 1\nPRINTF pass\nNEXT\nEND", "PASS PASS"},
    {"zero step is refused", "INT I\nONSELECT\nFOR I 1 3 0\nPRINTF no\nNEXT\nPRINTF after\nEND", "AFTER"},
    {"negative step is refused", "INT I\nONSELECT\nFOR I 1 3 -1\nPRINTF no\nNEXT\nPRINTF after\nEND", "AFTER"},
    {"fractional step on an INT is refused", "INT I\nONSELECT\nFOR I 1 3 0.5\nPRINTF no\nNEXT\nPRINTF after\nEND", "AFTER"},
    {"stray block ends do nothing", "ONSELECT\nENDIF\nNEXT\nCASE 3\nENDCASE\nELSE\nPRINTF ok\nEND", "OK"},
};

TEST_F(MenuControlFlowTest, BodiesRunAsWritten)
{
    for (const CFlowCase &c : s_FlowCases) {
        SCOPED_TRACE(c.m_Name);
        CMenuScriptHandler handler;
        handler.SetScriptSource(&m_Source);
        m_Source.AddScript("T", c.m_Script);
        ASSERT_TRUE(handler.LoadTextScript("T"));
        // Reading the output also empties it. This drops whatever was printed up to the end of
        // loading, so the check below sees only what the body wrote.
        Prints();
        handler.OnSelect();
        EXPECT_EQ(Prints(), c.m_Expected);
    }
}

TEST_F(MenuControlFlowTest, ComparisonOperators)
{
    // "=" and "==" give the same answer. The two & rows show its inverted sense: 1 & 2 is 0, so it
    // holds; 3 & 2 is 2, so it fails.
    struct {
        const char *m_Condition;
        bool m_Holds;
    } cases[] = {{"2 == 2", true}, {"2 = 2", true},   {"2 != 2", false}, {"1 < 2", true},
                 {"2 < 2", false}, {"3 > 2", true},   {"2 <= 2", true},  {"3 <= 2", false},
                 {"2 >= 2", true}, {"1 >= 2", false}, {"1 & 2", true},   {"3 & 2", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Condition);
        int position = 0;
        EXPECT_EQ(m_Handler.EvaluateCondition(c.m_Condition, position), c.m_Holds ? 1 : 0);
    }
    // An operator that is not known gives -1, a third result that callers must keep apart from 0
    // for a condition that is merely false.
    int position = 0;
    EXPECT_EQ(m_Handler.EvaluateCondition("2 => 2", position), -1);
}

TEST_F(MenuControlFlowTest, RecordedLinesAreStoredNotRun)
{
    // SDEFINE would leave a define behind and PRINTF would leave output if either ran during
    // loading, so the two checks that follow show that the lines were only recorded.
    ASSERT_TRUE(Load("ONSELECT\nGOTOMENU Main\nPRINTF later\nSDEFINE NOT now\nEND\n"));
    EXPECT_EQ(FindDefine("NOT"), nullptr);
    EXPECT_EQ(Prints(), "");
    CMenuCommandList *list = m_Handler.PeekEventList(MENU_EVENT_SELECT);
    ASSERT_NE(list, nullptr);
    CMenuCommand *command = list->GetFirst();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetToken(), TOKEN_GOTOMENU);
    // The stored text is what follows the keyword, with its leading space and its original case.
    // Upper case shows up only in the results of running, as in LATER and NOW below.
    EXPECT_STREQ(command->GetText(), " Main");
    command = MenuNext(command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetToken(), TOKEN_PRINTF);
    command = MenuNext(command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetToken(), TOKEN_SDEFINE);
    EXPECT_EQ(command->GetNext(), nullptr);  // END stored nothing
    // A second block for the same event appends to the same list.
    ASSERT_TRUE(Load("ONSELECT\nPRINTF third\nEND\n"));
    // One call runs both blocks in load order. GOTOMENU does not end the body, since the lines
    // after it still print and define.
    m_Handler.OnSelect();
    EXPECT_EQ(Prints(), "LATER THIRD");
    EXPECT_STREQ(GetDefineTextOrBlank("NOT"), "NOW");
}

TEST_F(MenuControlFlowTest, RandomNumbers)
{
    // A limit of 1 makes the value certain, as every remainder by 1 is 0, while still costing one
    // draw. Limits of 0 and below give 0 without touching the generator.
    struct {
        const char *m_Text;
        float m_Value;
        int m_Draws;  // generator calls made
    } cases[] = {{"RAND 1", 0.0f, 1}, {"rand 1", 0.0f, 1}, {"random 1", 0.0f, 1}, {"RAND 0", 0.0f, 0},
                 {"RAND -3", 0.0f, 0}, {"-2.5", -2.5f, 0},  {".5", 0.5f, 0},      {"\" ,7\"", 7.0f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Text);
        // The same seed is set before each sequence, so that the generator's position after the
        // read can be compared with a known one.
        GameSrand(5);
        int position = 0;
        EXPECT_EQ(m_Handler.ReadArgNumber(c.m_Text, position), c.m_Value);
        GameSrand(5);
        // Steps the generator by the number of draws the row allows; the number drawn next is the
        // one that must also come next after the real read.
        for (int i = 0; i < c.m_Draws; ++i)
            GameRand();
        int expectedNext = GameRand();
        GameSrand(5);
        position = 0;
        m_Handler.ReadArgNumber(c.m_Text, position);
        // A read that used more or fewer draws than stated would leave the generator elsewhere in
        // its sequence, and the next number would normally differ.
        EXPECT_EQ(GameRand(), expectedNext);
    }
    EXPECT_TRUE(Contains("ReadArgNumber: rand 0 gives 0\n"));
    GameSrand(7);
    int limit = 6;
    // The random value is the remainder of one draw by the limit, so RAND 6 lies in 0 to 5 and
    // never reaches 6.
    int expected = GameRand() % limit;
    GameSrand(7);
    int position = 0;
    EXPECT_EQ(m_Handler.ReadArgNumber("RAND 6", position), (float)expected);
}

TEST_F(MenuControlFlowTest, NumberAndIntegerReaders)
{
    ASSERT_TRUE(Load("INT N\nSET N 4\nREAL R\nSET R 2.75\nSTRING S\n"));
    m_Handler.SetStartParameter(12);
    // The two readers disagree on purpose in some rows: GETSTARTPARAMETER and -3 are understood by
    // the number reader, but the integer reader gives 0 for both. A REAL of 2.75 is cut to 2, not
    // rounded. Leading digits count, so 12abc is 12, while NAN and 0x10 are 0 in both. Blanks and
    // commas before a value are skipped.
    struct {
        const char *m_Text;
        float m_Number;
        int m_Integer;
    } cases[] = {{"N", 4.0f, 4},   {"R", 2.75f, 2},  {"GETSTARTPARAMETER", 12.0f, 0}, {"-3", -3.0f, 0},
                 {"12abc", 12.0f, 12}, {"NAN", 0.0f, 0}, {"0x10", 0.0f, 0},           {" , 9", 9.0f, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Text);
        int position = 0;
        EXPECT_EQ(m_Handler.ReadArgNumber(c.m_Text, position), c.m_Number);
        position = 0;
        EXPECT_EQ(m_Handler.ReadArgInt(c.m_Text, position), c.m_Integer);
    }
    // Earlier trace lines are dropped so that the error found below must come from reading S.
    Lines().clear();
    int position = 0;
    EXPECT_EQ(m_Handler.ReadArgNumber("S", position), 0.0f);
    EXPECT_TRUE(Contains("ERROR: Variable S is not a Integer or Real Value. Returning 0\n"));
}

TEST_F(MenuControlFlowTest, LoopWithoutVariableIsReported)
{
    // The variable is looked up when the body runs. Its absence is reported but does not stop the
    // loop, whose passes are covered by the table row "loop without a variable".
    ASSERT_TRUE(Load("ONSELECT\nFOR Q 1 1 1\nNEXT\nEND\n"));
    m_Handler.OnSelect();
    EXPECT_TRUE(Contains("FOR: Variable Q NOT FOUND\n"));
}

TEST_F(MenuControlFlowTest, RefusedLoopsAreTraced)
{
    // The table checks that the body of a refused loop is passed over; this checks that the
    // refusal also leaves a trace naming the variable and the step.
    ASSERT_TRUE(Load("INT I\nONSELECT\nFOR I 1 3 0\nNEXT\nEND\n"));
    m_Handler.OnSelect();
    EXPECT_TRUE(Contains("FOR I: step 0 does not advance the loop, refused\n"));
}

TEST_F(MenuControlFlowTest, CounterThatStopsAdvancingEndsTheLoop)
{
    // Above 2^24 a float counter read back from an INT no longer grows by 1.
    ASSERT_TRUE(Load("INT I\nINT PASSES\nONSELECT\nFOR I 16777215 16777300 1\nADD PASSES 1\nNEXT\nEND\n"));
    m_Handler.OnSelect();
    // The first pass has 16777215 and the second 16777216. Adding 1 again gives 16777217, which a
    // float rounds back to 16777216, so the loop would never reach 16777300 and is ended after two
    // passes.
    EXPECT_EQ(Int("PASSES"), 2);
    EXPECT_TRUE(Contains("no longer advances, loop ended\n"));
}

TEST_F(MenuControlFlowTest, DeepNestingEndsTheRun)
{
    std::string script = "ONSELECT\nPRINTF before\n";
    // 80 open blocks go past the limit of 64. Every condition is true, so each IF is really
    // entered.
    for (int i = 0; i < 80; ++i)
        script += "IF 1 == 1\n";
    script += "PRINTF deepest\n";
    for (int i = 0; i < 80; ++i)
        script += "ENDIF\n";
    script += "PRINTF after\nEND\n";
    ASSERT_TRUE(Load(script));
    m_Handler.OnSelect();
    EXPECT_TRUE(Contains("RunCommandList: blocks nested deeper than 64, run ended\n"));
    // The whole run ends at the limit, not just the innermost block: neither "deepest" nor "after"
    // is printed.
    EXPECT_EQ(Prints(), "BEFORE");
    // The next run starts afresh.
    ASSERT_TRUE(Load("ONUP\nPRINTF up\nEND\n"));
    m_Handler.OnUp();
    EXPECT_EQ(Prints(), "UP");
}

TEST_F(MenuControlFlowTest, StepBudgetStopsEndlessBodies)
{
    ASSERT_TRUE(Load("INT I\nINT PASSES\nONSELECT\nFOR I 1 2 1\nADD PASSES 1\nSET I 0\nNEXT\nEND\n"));
    SetMenuStepBudget(300);
    m_Handler.OnSelect();
    // The bound is loose because the number of steps a pass costs is not fixed here; it only shows
    // that the loop really ran before the budget was used up.
    EXPECT_GT(Int("PASSES"), 10);
    EXPECT_EQ(GetMenuStepBudget(), 0);
}

TEST_F(MenuControlFlowTest, StepBudgetCoversScriptsLoadedFromALoop)
{
    // D loads itself twice, so the work can double with each level of loading.
    m_Source.AddScript("D", "INT N\nLOADDEFINES D\nLOADDEFINES D\n");
    ASSERT_TRUE(Load("INT I\nONSELECT\nFOR I 1 1000000 1\nLOADDEFINES D\nNEXT\nEND\n"));
    SetMenuStepBudget(5000);
    m_Handler.OnSelect();
    EXPECT_EQ(GetMenuStepBudget(), 0);
    // The loop body alone costs few steps a pass, and 5000 would last far beyond 100 passes.
    // Staying below 100 shows that the lines of loaded scripts are charged to the same budget.
    EXPECT_LT(Int("I"), 100);
}

TEST_F(MenuControlFlowTest, ListNeverRecordsIntoItselfWhileRunning)
{
    // ONSELECT inside the select body (its END lost): kept there and run, it
    // would reopen the running list and append the rest of the body to it for
    // ever. It closes the body instead and opens the list again, whose later
    // block appends to it.
    ASSERT_TRUE(Load("INT N\nONSELECT\nADD N 1\nONSELECT\nADD N 10\nEND\n"));
    CMenuCommandList *list = m_Handler.PeekEventList(MENU_EVENT_SELECT);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Contains("END lost before ONSELECT, its event list closed there\n"));
    m_Handler.OnSelect();
    // Both parts of the body run once each: 1 + 10 = 11.
    EXPECT_EQ(Int("N"), 11);
    // No list may be left open for recording after the run, or lines that follow could be stored
    // in it.
    EXPECT_EQ(m_Handler.GetOpenHandler(), nullptr);
    int count = 0;
    for (CMenuCommand *c = list->GetFirst(); c != nullptr; c = MenuNext(c))
        ++count;
    // Only the two ADD lines are stored. The inner ONSELECT is not among them, and running the
    // list has not made it grow.
    EXPECT_EQ(count, 2);
}

}  // namespace
