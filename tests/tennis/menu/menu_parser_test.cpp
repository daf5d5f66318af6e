// The script reader: lexing, statements, loaders and their nesting, the node
// lists and the name tables.
#include "MenuContainer.h"
#include "MenuKeywords.h"
#include "MenuTestFixture.h"

#include <set>

namespace {

using MenuParserTest = MenuTest;

// A row is one whole script and the text that its define must have afterwards, so a wrongly read
// statement shows as a wrong or missing define.
struct CParseCase {
    const char *m_Name;
    const char *m_Script;
    const char *m_Define;    // define to read afterwards
    const char *m_Expected;  // its text
};

// Each script defines A; the define's text shows how the statement was read.
const CParseCase s_ParseCases[] = {
    {"line comment then statement", "// SDEFINE A no\nSDEFINE A yes\n", "A", "YES"},
    {"block comment then statement", "/* SDEFINE A no */ SDEFINE A yes\n", "A", "YES"},
    {"block comment over lines", "/* one\nSDEFINE A no\n*/\nSDEFINE A yes", "A", "YES"},
    {"lower-case keyword and argument", "sdefine a hello\n", "A", "HELLO"},
    {"quoted word keeps case and blanks", "SDEFINE A \"Hello there\"\n", "A", "Hello there"},
    {"backslash-n in quotes", "SDEFINE A \"one\\ntwo\"\n", "A", "one\ntwo"},
    {"backslash-n unquoted", "SDEFINE A one\\ntwo\n", "A", "ONE\nTWO"},
    {"empty quoted word", "SDEFINE A \"\"\n", "A", ""},
    {"numbers and quotes between statements", "12 \"\" 7 SDEFINE A yes\n", "A", "YES"},
    {"missing argument from next line", "SDEFINE A\n  next\n", "A", "NEXT"},
    {"no final newline", "SDEFINE A last", "A", "LAST"},
    {"stray word loses its line", "BOGUS SDEFINE A no\nSDEFINE A yes\n", "A", "YES"},
    {"STOP ends the script", "SDEFINE A yes\nSTOP\nSDEFINE A no\n", "A", "YES"},
    {"unterminated block comment goes on after it", "/* SDEFINE A yes\n", "A", "YES"},
    {"end-of-file line comment", "SDEFINE A yes\n// tail", "A", "YES"},
    {"word characters", "SDEFINE A x-1_2.[3],rest\n", "A", "X-1_2.[3]"},
};

// Several rows use a second definition of A that must not count, with the text "no". A stray word
// takes the rest of its line with it, STOP ends the reading, and a comma ends a word. An unclosed
// block comment hides nothing: the statement after its opening is still read.
TEST_F(MenuParserTest, StatementsAreReadAsWritten)
{
    for (const CParseCase &c : s_ParseCases) {
        SCOPED_TRACE(c.m_Name);
        ASSERT_TRUE(Load(c.m_Script));
        ASSERT_NE(FindDefine(c.m_Define), nullptr);
        EXPECT_STREQ(FindDefine(c.m_Define)->GetText(), c.m_Expected);
        // Each row defines A again, so the list is emptied to keep a later row from finding the A
        // of an earlier one.
        DestroyDefineList();
    }
}

TEST_F(MenuParserTest, UnknownKeywordIsReportedAndItsLineSkipped)
{
    // The good SDEFINE after FROB must vanish with the line, while the lines before and after it
    // still count. The last line has no newline, so skipping must not run on to the end of the
    // file.
    ASSERT_TRUE(Load("SDEFINE B 1\nFROB SDEFINE A no\nSDEFINE C 3"));
    EXPECT_TRUE(Contains("*** COMMAND FROB UNKNOWN ***\n"));
    EXPECT_EQ(FindDefine("A"), nullptr);
    EXPECT_NE(FindDefine("B"), nullptr);
    EXPECT_NE(FindDefine("C"), nullptr);
}

TEST_F(MenuParserTest, DefinesFileStopReturnsToCaller)
{
    // STOP ends just the file it stands in: D2 is never read, but the script that loaded D carries
    // on.
    m_Source.AddScript("D", "SDEFINE D1 in\nSTOP\nSDEFINE D2 no\n");
    ASSERT_TRUE(Load("SDEFINE A before\nLOADDEFINES D\nSDEFINE B after\n"));
    EXPECT_NE(FindDefine("D1"), nullptr);
    EXPECT_EQ(FindDefine("D2"), nullptr);
    EXPECT_NE(FindDefine("B"), nullptr);  // the caller goes on after LOADDEFINES
}

TEST_F(MenuParserTest, LoadScriptAbandonsTheCaller)
{
    m_Source.AddScript("B", "SDEFINE INB yes\n");
    // LOADSCRIPT does not return to its caller, so A2 stays undefined although B was read to its
    // end.
    ASSERT_TRUE(Load("SDEFINE A1 yes\nLOADSCRIPT B\nSDEFINE A2 no\n"));
    EXPECT_NE(FindDefine("A1"), nullptr);
    EXPECT_NE(FindDefine("INB"), nullptr);
    EXPECT_EQ(FindDefine("A2"), nullptr);
}

TEST_F(MenuParserTest, LoadScriptInsideDefinesFileEndsItAndItsLoaderGoesOn)
{
    m_Source.AddScript("B", "SDEFINE INB yes\n");
    m_Source.AddScript("D", "LOADSCRIPT B\nSDEFINE IND no\n");
    // Three levels: T loads D, and D hands over to B. The handover abandons the rest of D, where
    // IND stands, but not T, which goes on with AFTER.
    ASSERT_TRUE(Load("LOADOBJECTS D\nSDEFINE AFTER yes\n"));
    EXPECT_NE(FindDefine("INB"), nullptr);
    EXPECT_EQ(FindDefine("IND"), nullptr);
    EXPECT_NE(FindDefine("AFTER"), nullptr);
}

TEST_F(MenuParserTest, MissingFilesGiveTheLoadersMessages)
{
    // The loaders are called directly here to see their false result; each names its own kind of
    // file in the message.
    EXPECT_FALSE(m_Handler.LoadTextScript("NONE"));
    EXPECT_TRUE(Contains("Failed to open text script NONE. Error = -1\n"));
    EXPECT_FALSE(m_Handler.LoadDefinesFile("NONE"));
    EXPECT_TRUE(Contains("Failed to open string define file NONE. Error = -1\n"));
    EXPECT_FALSE(m_Handler.LoadComponentFile("NONE"));
    EXPECT_TRUE(Contains("Failed to open component file NONE. Error = -1\n"));
}

TEST_F(MenuParserTest, ScriptsThatLoadThemselvesStopAtTheNestingCap)
{
    struct {
        const char *m_Keyword;
        const char *m_Script;
    } cases[] = {{"LOADDEFINES", "INT N\nADD N 1\nLOADDEFINES T\n"},
                 {"LOADOBJECTS", "INT N\nADD N 1\nLOADOBJECTS T\n"},
                 {"LOADSCRIPT", "INT N\nADD N 1\nLOADSCRIPT T\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_Keyword);
        Lines().clear();
        // A new handler for each keyword starts without variables, so the count below belongs to
        // this case alone.
        CMenuScriptHandler handler;
        handler.SetScriptSource(&m_Source);
        m_Source.AddScript("T", c.m_Script);
        // The refusal of the innermost load does not make the outermost one fail.
        ASSERT_TRUE(handler.LoadTextScript("T"));
        EXPECT_TRUE(Contains("Script T refused: scripts nested more than 8 deep\n"));
        // Eight loads ran, each declaring an N.
        int declared = 0;
        for (CMenuVariable *v = handler.GetVariables(); v != nullptr; v = MenuNext(v))
            ++declared;
        // A repeated INT N adds another variable, so the number of Ns equals the number of loads:
        // depths 1 to 8 each add one and the ninth load is refused before it is read.
        EXPECT_EQ(declared, 8);
        // Every script opened on the way down has been closed again, even though the chain ended
        // in a refusal.
        EXPECT_EQ(m_Source.OpenCount(), 0);
    }
}

TEST_F(MenuParserTest, ScriptsLoadingThemselvesSeveralTimesStopAtTheLoadCount)
{
    // Three self-loads per file would read it 3^8 times within the depth cap.
    ASSERT_TRUE(Load("INT N\nLOADDEFINES T\nLOADOBJECTS T\nLOADDEFINES T\n"));
    EXPECT_TRUE(Contains("Script T refused: more than 256 scripts read in one load\n"));
    int declared = 0;
    for (CMenuVariable *v = m_Handler.GetVariables(); v != nullptr; v = MenuNext(v))
        ++declared;
    // Each load declares its N before it loads anything further, so 256 variables mean 256 loads,
    // the outermost one included.
    EXPECT_EQ(declared, 256);
    // The count starts again with the next outermost load.
    Lines().clear();
    m_Source.AddScript("ONE", "INT ONE\n");
    ASSERT_TRUE(m_Handler.LoadTextScript("ONE"));
    EXPECT_FALSE(Contains("refused"));
}

TEST_F(MenuParserTest, PagesAndDialogsAreBlocks)
{
    // LOCAL stands inside the MENU block and goes to the page; GLOBAL comes after both blocks are
    // closed and goes to the handler.
    ASSERT_TRUE(Load("/* title */ MENU Title\n INT LOCAL 1\nEND\nDIALOG Ask\nEND\nINT GLOBAL\n"));
    CMenuContainer *page = m_Handler.FindPage("title");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), MENU_KIND_PAGE);
    EXPECT_EQ(page->GetOwner(), &m_Handler);
    EXPECT_NE(page->GetVariables(), nullptr);  // declared inside the block
    EXPECT_NE(m_Handler.FindDialog("ASK"), nullptr);
    // Page names are compared whole, so a leading part of one finds nothing.
    EXPECT_EQ(m_Handler.FindPage("TITL"), nullptr);
    EXPECT_EQ(m_Handler.GetBlock(), nullptr);
    ASSERT_NE(m_Handler.GetVariables(), nullptr);
    EXPECT_STREQ(m_Handler.GetVariables()->GetName(), "GLOBAL");
}

TEST_F(MenuParserTest, ComponentRecipeBodyIsReadByTheRecipe)
{
    // SETX1 and DRAWQUAD belong to the recipe. If the script reader saw them, or lost its place
    // after ENDCOMPONENT, there would be an UNKNOWN message or no A.
    ASSERT_TRUE(Load("COMPONENT Box\n  SETX1 0\n  DRAWQUAD\nENDCOMPONENT\nSDEFINE A yes\n"));
    EXPECT_FALSE(Contains("UNKNOWN"));
    EXPECT_NE(FindDefine("A"), nullptr);
}

TEST_F(MenuParserTest, LongWordsAreCutWithATraceLine)
{
    // Each word is longer than its limit: 80 against 63 for a name, 300 against 255 for a text and
    // 40 against 31 for a file name or keyword.
    std::string longName(80, 'N');
    std::string longText(300, 't');
    std::string longFile(40, 'F');
    ASSERT_TRUE(Load("SDEFINE " + longName + " " + longText + " \nSDEFINE B ok\nLOADDEFINES " + longFile + "\n" +
                     std::string(40, 'K') + "\n"));
    CMenuDefine *define = GetDefineList();
    ASSERT_NE(define, nullptr);
    EXPECT_EQ(strlen(define->GetName()), 63u);
    EXPECT_EQ(strlen(define->GetText()), 255u);
    EXPECT_NE(FindDefine("B"), nullptr);  // the rest of the long words was consumed
    EXPECT_TRUE(Contains("Word cut to 63 characters in T: " + std::string(63, 'N') + "\n"));
    EXPECT_TRUE(Contains("Word cut to 255 characters in T: "));
    // The shortened name is the one the loader tries to open, so a long file name fails under its
    // cut form.
    EXPECT_TRUE(Contains("Failed to open string define file " + std::string(31, 'F') + ". Error = -1\n"));
    EXPECT_TRUE(Contains("Keyword cut to 31 characters in T: " + std::string(31, 'K') + "\n"));
}

TEST_F(MenuParserTest, HandlerLeftOpenAtEndOfFileIsClosed)
{
    // ONSELECT has no closing line, so PRINTF A is recorded, and the end of the file has to close
    // the handler. Were it left open, PRINTF B of the next script would be recorded as well.
    ASSERT_TRUE(Load("ONSELECT\n PRINTF A\n"));
    EXPECT_EQ(m_Handler.GetOpenHandler(), nullptr);
    EXPECT_TRUE(Contains("left open in T, closed\n"));
    // The next script's lines run instead of being recorded.
    ASSERT_TRUE(Load("PRINTF B\n"));
    EXPECT_EQ(Prints(), "B");
    // Closing the handler keeps what it recorded: the event still runs PRINTF A.
    m_Handler.OnSelect();
    EXPECT_EQ(Prints(), "A");
}

TEST(MenuNodeTest, LinkPutsNodesBehindTheHeadAppendAtTheEnd)
{
    CMenuNode *linked = nullptr;
    CMenuNode *appended = nullptr;
    for (const char *name : {"A", "B", "C"}) {
        CMenuNode *node = new CMenuNode(0);
        node->SetName(name);
        // Link leaves the head in place and puts the new node second: A, then A B, then A C B.
        // Append keeps the order of the calls.
        CMenuNode::Link(&linked, node);
        node = new CMenuNode(0);
        node->SetName(name);
        CMenuNode::Append(&appended, node);
    }
    auto order = [](CMenuNode *head) {
        std::string names;
        for (; head != nullptr; head = head->GetNext())
            names += head->GetName();
        return names;
    };
    EXPECT_EQ(order(linked), "ACB");
    EXPECT_EQ(order(appended), "ABC");
    delete linked;
    delete appended;
}

TEST(MenuNodeTest, SetNameReusesLongerBuffersAndFreesOnEmpty)
{
    CMenuNode node(0);
    node.SetName("LONGER");
    const char *buffer = node.GetName();
    node.SetName("SHORT");
    // The same pointer shows that the shorter name was written into the existing buffer. A null
    // name then changes nothing, while an empty one drops the buffer, and GetName gives null.
    EXPECT_EQ(node.GetName(), buffer);
    EXPECT_STREQ(node.GetName(), "SHORT");
    node.SetName(nullptr);
    EXPECT_STREQ(node.GetName(), "SHORT");
    node.SetName("");
    EXPECT_EQ(node.GetName(), nullptr);
}

TEST(MenuKeywordTest, TableHoldsEveryTokenOnce)
{
    std::set<int> tokens;
    // The loop starts below the first token and ends above the last, so both ends must give null
    // like the four gaps inside. Tokens 0 to 268 without those gaps make 269 - 4 = 265 keywords.
    for (int token = -1; token <= 270; ++token) {
        const char *keyword = GetKeywordName(token);
        bool gap = token < 0 || token > 268 || token == 10 || token == 11 || token == 34 || token == 35;
        if (gap) {
            EXPECT_EQ(keyword, nullptr) << token;
            continue;
        }
        ASSERT_NE(keyword, nullptr) << token;
        // Going from token to name and back must give the same token, which rules out two tokens
        // sharing one keyword.
        EXPECT_EQ(LookupKeyword(keyword), token);
        tokens.insert(token);
    }
    EXPECT_EQ((int)tokens.size(), MENU_KEYWORD_COUNT);
    // The table knows upper case only; lower-case keywords work in scripts because the reader
    // converts them first.
    EXPECT_EQ(LookupKeyword("stop"), -1);
    EXPECT_STREQ(GetKeywordName(TOKEN_ONRENDEREND), "ONRENDEREND");
}

class MenuTablesTest : public TraceCapture {};

TEST_F(MenuTablesTest, ObjectTypesAndEffects)
{
    gc_TraceSettings.m_Verbosity = 0;
    EXPECT_EQ(LookupObjectType("TEXT"), 1003);
    EXPECT_EQ(LookupObjectType("CUSTOM16"), 18);
    EXPECT_EQ(LookupObjectType("MPEGMOVIE"), 1009);
    EXPECT_FALSE(Contains("UNKNOWN OBJECT"));
    // An unknown type gives 0 and a trace line, and a name in lower case counts as unknown.
    EXPECT_EQ(LookupObjectType("text"), 0);
    EXPECT_TRUE(Contains("UNKNOWN OBJECT text\n"));
    struct {
        const char *m_Name;
        int m_Kind, m_X, m_Y;
    } effects[] = {{"SLIDELEFTUP", 1, -1, -1}, {"MOVE", 5, 0, 0},  {"FADEOUT", 3, -1, 0},
                   {"REMOVE", 7, 0, 0},        {"slideup", 0, 0, 0}, {nullptr, 0, 0, 0}};
    for (const auto &e : effects) {
        // The 9s show that all three results are written even for an unknown or null name, which
        // must give zeros. For known effects, left and up are -1, so SLIDELEFTUP gives -1 for both
        // x and y.
        int kind = 9, x = 9, y = 9;
        LookupEffect(e.m_Name, &kind, &x, &y);
        EXPECT_EQ(kind, e.m_Kind) << (e.m_Name ? e.m_Name : "null");
        EXPECT_EQ(x, e.m_X);
        EXPECT_EQ(y, e.m_Y);
    }
}

}  // namespace
