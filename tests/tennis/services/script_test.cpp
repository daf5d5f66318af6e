// CScriptReader: loading from the main archive, the token rules, comments,
// numbers, keyword tables and the bounds on paths and tokens.
#include "Script.h"

#include "PakFile.h"
#include "PakFixture.h"
#include "TraceCapture.h"

#include <cmath>

namespace {

// Tests CScriptReader on short texts packed into an archive and opened through the global
// gc_DataPak. ScriptTest builds that archive, opens the text and closes the archive again after
// the test. The tests then pull tokens, numbers or keywords from the reader, which moves one
// shared position forward through the text. Several of them depend on exactly where a call leaves
// that position.
class ScriptTest : public TraceCapture {
protected:
    // Puts the given INF texts into the main archive.
    void Load(const PakContents &files)
    {
        // A failed ASSERT returns only from this helper and not from the test that called it.
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", files).c_str()));
    }
    // Opens one text as "TEST.INF" in a fresh archive.
    void OpenText(CScriptReader &reader, const std::string &text)
    {
        Load({{"TEST.INF", text}});
        ASSERT_TRUE(reader.Open("test.inf"));
    }
    void TearDown() override
    {
        // gc_DataPak is global, so it is closed here to keep one test's archive out of the next.
        // The folder member is destroyed later, after the archive has let go of its file.
        gc_DataPak.CloseArchive();
        TraceCapture::TearDown();
    }

    struct Token {
        std::string text;
        bool quoted;
        bool operator==(const Token &) const = default;
    };
    // Collects tokens until the text runs out. An empty token also occurs as a quoted "", so the
    // end is recognised only when the token is empty, unquoted and the position has reached the
    // size. The limit of 100 stops a reader that no longer moves.
    std::vector<Token> AllTokens(CScriptReader &reader)
    {
        std::vector<Token> tokens;
        for (int guard = 0; guard < 100; guard++) {
            char token[SCRIPT_TOKEN_SIZE];
            bool quoted = reader.ReadToken(token);
            if (token[0] == '\0' && !quoted && reader.GetPosition() >= reader.GetSize())
                break;
            tokens.push_back({token, quoted});
        }
        return tokens;
    }

    TempFolder m_Folder;
};

TEST_F(ScriptTest, TokenRules)
{
    struct Case {
        const char *text;
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"Title \"Two Words\" 12 // the rest\n", {{"TITLE", false}, {"Two Words", true}, {"12", false}}},
        {"a/*x*/b", {{"A", false}, {"B", false}}},
        {"x>=1.5 y<-2 !done_", {{"X>=1.5", false}, {"Y<-2", false}, {"!DONE_", false}}},
        {"a/b;c,d\te", {{"A", false}, {"B", false}, {"C", false}, {"D", false}, {"E", false}}},
        {"\"\" next", {{"", true}, {"NEXT", false}}},
        {"\"line\none\"", {{"line\none", true}}},
        {"\"keep // not kept\nafter\"", {{"keep \nafter", true}}},
        {"\"a/*gone*/b\"", {{"ab", true}}},
        {"word\"Quoted Part\" tail", {{"WORDQuoted Part", true}, {"TAIL", false}}},
        {"/* never closed\nWORD", {}},
        {"\"open to the end", {{"open to the end", true}}},
        {"// only a comment", {}},
    };
    for (const Case &c : cases) {
        CScriptReader reader;
        OpenText(reader, c.text);
        std::vector<Token> tokens = AllTokens(reader);
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
        for (size_t i = 0; i < tokens.size(); i++) {
            EXPECT_EQ(tokens[i].text, c.tokens[i].text) << c.text;
            EXPECT_EQ(tokens[i].quoted, c.tokens[i].quoted) << c.text;
        }
    }
}

TEST_F(ScriptTest, NumbersIncludingYesAndNo)
{
    CScriptReader reader;
    OpenText(reader, "YES no 3.5 7 12abc word \"yes\" 1e999 -1e999");
    // "12abc" gives its leading digits and "word" gives 0. The quoted "yes" also gives 0, because
    // only the bare word counts as 1. Values too large for a float become infinity with their
    // sign.
    const float expected[] = {1.0f, 0.0f, 3.5f, 7.0f, 12.0f, 0.0f, 0.0f, HUGE_VALF, -HUGE_VALF};
    for (float value : expected)
        EXPECT_EQ(reader.ReadNumber(), value);
}

enum { KW_NAME = 1, KW_SPEED = 2, KW_END = 3 };
// ReadKeyword is given no count, so the row without a name marks the end of the table.
const CScriptKeyword g_Keywords[] = {{KW_NAME, "NAME"}, {KW_SPEED, "SPEED"}, {KW_END, "END"}, {-1, nullptr}};

TEST_F(ScriptTest, KeywordTableDrivesALoader)
{
    CScriptReader reader;
    OpenText(reader, "// roster\nNAME \"Ana Ruiz\"\nBOGUS 1 2 3\nspeed 4.5\n/* done */ END\n");
    std::vector<int> ids;
    std::string name;
    float speed = 0.0f;
    // The loop ends at the end of the text, not at the script's own END, which is an ordinary
    // keyword here.
    for (int id; (id = reader.ReadKeyword(g_Keywords)) != SCRIPT_KEYWORD_END;) {
        ids.push_back(id);
        char token[SCRIPT_TOKEN_SIZE];
        if (id == KW_NAME) {
            reader.ReadToken(token);
            name = token;
        } else if (id == KW_SPEED) {
            speed = reader.ReadNumber();
        }
    }
    // "BOGUS 1 2 3" adds a single unknown id: the rest of its line is skipped, so the numbers are
    // not looked up as keywords.
    EXPECT_EQ(ids, (std::vector<int>{KW_NAME, SCRIPT_KEYWORD_UNKNOWN, KW_SPEED, KW_END}));
    EXPECT_EQ(name, "Ana Ruiz");
    EXPECT_EQ(speed, 4.5f);
    EXPECT_FALSE(Contains("UNKNOWN"));  // level 0: hidden by default

    gc_TraceSettings.m_Verbosity = 0;
    OpenText(reader, "WHAT 1\nNAME x\n");
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), SCRIPT_KEYWORD_UNKNOWN);
    EXPECT_TRUE(Contains("*** INF COMMAND WHAT UNKNOWN ***\n"));
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), KW_NAME);
}

TEST_F(ScriptTest, KeywordRightAtTheEndOfTheTextIsLost)
{
    CScriptReader reader;
    OpenText(reader, "SPEED 5\nEND");
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), KW_SPEED);
    EXPECT_EQ(reader.ReadNumber(), 5.0f);
    // END is the last thing in the text and is reported as the end of the script. One line feed
    // after it, as in the second half, makes it count, so a script needs something after its last
    // keyword.
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), SCRIPT_KEYWORD_END);

    OpenText(reader, "SPEED 5\nEND\n");
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), KW_SPEED);
    EXPECT_EQ(reader.ReadNumber(), 5.0f);
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), KW_END);
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), SCRIPT_KEYWORD_END);
}

TEST_F(ScriptTest, CommentsOnlyGiveTheEndAtOnce)
{
    CScriptReader reader;
    OpenText(reader, "// nothing\n/* at\nall */\n");
    EXPECT_EQ(reader.ReadKeyword(g_Keywords), SCRIPT_KEYWORD_END);
}

TEST_F(ScriptTest, SkipLineStopsOnTheLineFeed)
{
    CScriptReader reader;
    OpenText(reader, "one two\nthree");
    EXPECT_TRUE(reader.SkipLine());
    // Offset 7 is the line feed itself. SkipLine stops on it without passing it, so a second call
    // does not move; the next ReadToken steps over it.
    EXPECT_EQ(reader.GetPosition(), 7);
    EXPECT_TRUE(reader.SkipLine());
    EXPECT_EQ(reader.GetPosition(), 7);
    char token[SCRIPT_TOKEN_SIZE];
    reader.ReadToken(token);
    EXPECT_STREQ(token, "THREE");
    EXPECT_FALSE(reader.SkipLine());
}

TEST_F(ScriptTest, LongTokensAreCutAndReadPast)
{
    CScriptReader reader;
    std::string longWord(70, 'w');
    std::string longQuote(100, 'Q');
    OpenText(reader, longWord + " \"" + longQuote + "\" after");
    char token[SCRIPT_TOKEN_SIZE];
    EXPECT_FALSE(reader.ReadToken(token));
    // 63 characters are kept, which leaves room for the terminating zero. The other 7 are read
    // past, otherwise they would come back as the next token.
    EXPECT_EQ(std::string(token), std::string(63, 'W'));
    EXPECT_TRUE(reader.ReadToken(token));
    EXPECT_EQ(std::string(token), std::string(63, 'Q'));
    EXPECT_FALSE(reader.ReadToken(token));
    EXPECT_STREQ(token, "AFTER");

    // A smaller buffer is honoured too.
    OpenText(reader, "abcdefgh");
    char small[4];
    reader.ReadToken(small, sizeof(small));
    EXPECT_STREQ(small, "ABC");
}

TEST_F(ScriptTest, OpenAndCloseReportTheirFailures)
{
    gc_TraceSettings.m_Verbosity = 0;
    Load({{"COURT.INF", "X 1\n"}, {"CHARS\\PLSEQ.INF", "Y 2\n"}});
    CScriptReader reader;
    // Close returns false when no file is open, here before the first Open and below after a
    // second Close.
    EXPECT_FALSE(reader.Close());
    EXPECT_FALSE(reader.Open("missing.inf"));
    EXPECT_TRUE(Contains("Failed to open file missing.inf. Error = -1\n"));

    std::string longPath = std::string(76, 'd') + ".inf";  // 80 characters
    EXPECT_FALSE(reader.Open(longPath.c_str()));
    EXPECT_TRUE(Contains("CScriptReader::Open: path longer than 79 characters"));

    EXPECT_TRUE(reader.Open("court.inf"));
    EXPECT_TRUE(Contains("court.inf file length = 4\n"));
    EXPECT_EQ(reader.GetSize(), 4);
    // A second file replaces the first; nothing leaks.
    EXPECT_TRUE(reader.Open("chars\\plseq.inf"));
    EXPECT_STREQ(reader.GetPath(), "chars\\plseq.inf");
    char token[SCRIPT_TOKEN_SIZE];
    reader.ReadToken(token);
    EXPECT_STREQ(token, "Y");
    EXPECT_TRUE(reader.Close());
    EXPECT_FALSE(reader.Close());
    EXPECT_EQ(reader.GetSize(), 0);
}

} // namespace
