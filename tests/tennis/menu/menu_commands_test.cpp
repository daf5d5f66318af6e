// The object command interpreter core: declarations, SET and arithmetic,
// PRINTF, GETSTARTPARAMETER and their messages.
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

#include <cmath>

namespace {

using MenuCommandsTest = MenuTest;

// Declarations run as the script loads, so a count may name a variable set earlier: N holds 3 by
// then, and E gets 3 cells. A count of 0 or none gives one cell, and 70000 is held to 65535 with a
// log line.
TEST_F(MenuCommandsTest, DeclarationsMakeAtLeastOneCell)
{
    ASSERT_TRUE(Load("INT A 0\nINT B\nREAL C 5\nSTRING D 2\nINT N\nSET N 3\nINT E N\nINT F 70000\n"));
    struct {
        const char *m_Name;
        int m_Type, m_Count;
    } cases[] = {{"A", MENU_VAR_INT, 1},    {"B", MENU_VAR_INT, 1}, {"C", MENU_VAR_REAL, 5},
                 {"D", MENU_VAR_STRING, 2}, {"E", MENU_VAR_INT, 3}, {"F", MENU_VAR_INT, 65535}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Name);
        CMenuVariable *v = m_Handler.FindVariable(c.m_Name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetType(), c.m_Type);
        EXPECT_EQ(v->GetCount(), c.m_Count);
    }
    EXPECT_TRUE(Contains("INT F: 70000 cells cut to 65535\n"));
    EXPECT_STREQ(m_Handler.FindVariable("D")->PeekText(), "");
}

// The target's declared type decides the result: 3.7 is cut to 3 in an INT and keeps its spelling
// in a STRING. An operand is looked up as a variable name before it is read as a number, so after
// SET 5 6, SET D 5 stores 6.
TEST_F(MenuCommandsTest, SetConvertsByTheTargetsType)
{
    ASSERT_TRUE(Load("INT I\nREAL R\nSTRING S\nINT SRC\nSET SRC 9\nINT 5\nSET 5 6\n"
                     "SET I 3.7\nSET R 3.7\nSET S 3.7\nINT C\nSET C SRC\nINT D\nSET D 5\n"));
    EXPECT_EQ(Int("I"), 3);
    float real = 0.0f;
    m_Handler.FindVariable("R")->GetReal(&real);
    EXPECT_EQ(real, 3.7f);
    EXPECT_STREQ(m_Handler.GetVariableStringBuffer("S"), "3.7");
    EXPECT_EQ(Int("C"), 9);
    EXPECT_EQ(Int("D"), 6);  // "5" names a variable, which wins over the number
}

// For an INT target the operand is cut towards zero before the operation: 10 plus -2.9 is 10 - 2 =
// 8, where cutting the result 7.1 would give 7. Likewise 0.5 becomes 0, so DIVIDE V 0.5 is a
// division by zero and leaves 7. Overflow wraps round to the smallest int.
TEST_F(MenuCommandsTest, Arithmetic)
{
    struct {
        const char *m_Script;
        int m_Expected;
    } cases[] = {{"SET V 10\nADD V -2.9", 8},      {"SET V 1\nADD V 2.9", 3},       {"SET V 7\nDIVIDE V 2", 3},
                 {"SET V -7\nDIVIDE V 2", -3},     {"SET V 5\nMULTIPLY V 0.5", 0},  {"SET V 5\nSUB V 7", -2},
                 {"SET V 7\nDIVIDE V 0.5", 7},     {"SET V 2147483647\nADD V 1", -2147483647 - 1},
                 {"SET V -2147483648\nDIVIDE V -1", -2147483647 - 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Script);
        ASSERT_TRUE(Load(std::string("INT V\n") + c.m_Script + "\n"));
        EXPECT_EQ(Int("V"), c.m_Expected);
        // Drops this row's V so that the next INT V declares a fresh one. The log outlives it: the
        // division message is looked for after the loop.
        m_Handler.Shutdown();
    }
    EXPECT_TRUE(Contains("CMenuVariable: V divided by zero, left at 7\n"));
    // Unlike an INT, a REAL divided by zero becomes infinite, and ADD leaves a STRING as it was.
    ASSERT_TRUE(Load("REAL Q\nSET Q 1\nDIVIDE Q 0\nSTRING S\nSET S abc\nADD S 1\n"));
    float real = 0.0f;
    m_Handler.FindVariable("Q")->GetReal(&real);
    EXPECT_TRUE(std::isinf(real));
    EXPECT_STREQ(m_Handler.GetVariableStringBuffer("S"), "ABC");
}

TEST_F(MenuCommandsTest, FailureMessages)
{
    // Must come before the load, because GETSTARTPARAMETER copies the value while its line runs.
    m_Handler.SetStartParameter(4);
    ASSERT_TRUE(Load("SET NOPE 1\nADD NOPE 1\nSUB NOPE 1\nMULTIPLY NOPE 1\nDIVIDE NOPE 1\n"
                     "GETSTARTPARAMETER NOPE\nINT P\nGETSTARTPARAMETER P\n"));
    for (const char *message :
         {"ERROR: (SET) Variable 1 'NOPE' not found\n", "ERROR: (ADD NOPE) No variable passed\n",
          "ERROR: (SUB NOPE) No variable passed\n", "ERROR: (MULTIPLY NOPE) No variable passed\n",
          "ERROR: (DIVIDE NOPE) No variable passed\n", "ERROR: (GETSTARTPARAMETER) Variable 'NOPE' not found\n"})
        EXPECT_TRUE(Contains(message)) << message;
    EXPECT_EQ(m_Handler.FindVariable("NOPE"), nullptr);  // a missing variable is never made
    EXPECT_EQ(Int("P"), 4);
    CMenuVariable *untyped = new CMenuVariable(1);  // only code makes one without a type
    untyped->SetName("U");
    m_Handler.AddVariable(untyped);
    ASSERT_TRUE(Load("SET U 1\n"));
    EXPECT_TRUE(Contains("ERROR: (SET) Variable 1 'U' is of unknown type\n"));
}

// A word that names no variable prints as plain text, in capitals unless it is quoted.
TEST_F(MenuCommandsTest, Printf)
{
    ASSERT_TRUE(Load("INT I\nSET I 3\nREAL R\nSET R 1.5\nSTRING S\nSET S \"Hi there\"\n"
                     "PRINTF I\nPRINTF R\nPRINTF S\nPRINTF hello\nPRINTF \"As Is\"\n"));
    EXPECT_EQ(Prints(), "I = 3 R = 1.500000 S = Hi there HELLO As Is");
}

TEST_F(MenuCommandsTest, RedeclaredNamesFollowTheListOrder)
{
    // The first variable is the head, so its name hides later ones.
    ASSERT_TRUE(Load("INT A\nSET A 1\nINT A\nSET A 2\n"));
    EXPECT_EQ(Int("A"), 2);
    EXPECT_EQ(m_Handler.GetVariables()->GetCell(0)->m_Int, 2);
    m_Handler.Shutdown();
    CMenuScriptHandler handler;
    handler.SetScriptSource(&m_Source);
    m_Source.AddScript("U", "INT FIRST\nINT A\nSET A 1\nINT A\nSET A 2\n");
    ASSERT_TRUE(handler.LoadTextScript("U"));
    // Behind the head the newest comes first.
    EXPECT_EQ(handler.GetVariableIntValue("A"), 2);
    // The list is now FIRST, the second A, the first A, so the cell behind the head is the one SET
    // A 2 wrote.
    EXPECT_EQ(MenuNext(handler.GetVariables())->GetCell(0)->m_Int, 2);
}

// A result of 0 means the object did not take the token, while -1 from END says that the object's
// own block is over.
TEST_F(MenuCommandsTest, OtherTokensAreNotObjectCommands)
{
    CMenuComponent object(0);
    for (int token : {TOKEN_STOP, TOKEN_IF, TOKEN_FOR, TOKEN_LOADSCRIPT, TOKEN_ONMENUENTER, TOKEN_ENDLOCALEFFECT,
                      TOKEN_PLAYEFFECTON, TOKEN_UPDATESCORES}) {
        int position = 0;
        EXPECT_EQ(object.ExecuteCommand(token, "", position), 0) << GetKeywordName(token);
    }
    int position = 0;
    EXPECT_EQ(object.ExecuteCommand(TOKEN_END, "", position), -1);
}

}  // namespace
