// The demo characters read back from the built DATAPC.PAK as the game reads
// them: the officials' files with their sequences, the players' file with its
// sequences on demand, every figure's skeleton and bone ids, and the roster
// naming only figures and kit pictures the archive holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CharFile.h"
#include "CharsDemo.h"
#include "DemoPakFixture.h"
#include "PakFile.h"
#include "PlayerInfo.h"
#include "PlayerSequence.h"
#include "ScriptsDemo.h"
#include "TraceLines.h"
#include "rpskin.h"
#include "rpspline.h"
#include "trace.h"

namespace {

using namespace ostelin::test;

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach() &&
           RpSkinPluginAttach();
}

class DemoCharsTest : public DemoPakTest {
protected:
    void SetUp() override
    {
        DemoPakTest::SetUp();
        if (HasFatalFailure())
            return;
        RecordTraceLines(5);
    }
    void TearDown() override
    {
        StopTraceLines();
        DemoPakTest::TearDown();
    }
    EnginePluginHook BeforeOpen() const override { return AttachPlugins; }

    static bool InArchive(const std::string &name)
    {
        int handle = gc_DataPak.OpenFile(name.c_str());
        if (handle < 0)
            return false;
        gc_DataPak.CloseFile(handle);
        return true;
    }
    // Every character loads with the skeleton's node count and the bone ids the game uses.
    static void ExpectFigures(CCharFile &file, int nodes)
    {
        for (int i = 0; i < file.GetCharacterCount(); i++) {
            CCharacterData *c = file.GetCharacter(i);
            SCOPED_TRACE(c->m_Name);
            c->Load("");
            ASSERT_TRUE(c->IsLoaded());
            ASSERT_NE(c->m_pHierarchy, nullptr);
            EXPECT_EQ(c->m_pHierarchy->numNodes, nodes);
            std::set<int> ids;
            for (int n = 0; n < c->m_pHierarchy->numNodes; n++)
                ids.insert(c->m_pHierarchy->pNodeInfo[n].nodeID);
            for (int id : kDemoFigureBoneIds)
                EXPECT_TRUE(ids.count(id)) << id;
            // Every atomic is skinned to the whole skeleton, each vertex's weights summing to 1
            // over bones that exist.
            for (int a = 0; a < c->m_nAtomics; a++) {
                RpGeometry *g = RpAtomicGetGeometry(c->m_ppAtomics[a]);
                RpSkin *skin = RpSkinGeometryGetSkin(g);
                ASSERT_NE(skin, nullptr);
                EXPECT_EQ(RpSkinGetNumBones(skin), nodes);
                const RwMatrixWeights *w = RpSkinGetVertexBoneWeights(skin);
                const RwUInt32 *index = RpSkinGetVertexBoneIndices(skin);
                for (int v = 0; v < RpGeometryGetNumVertices(g); v++) {
                    EXPECT_NEAR(w[v].w0 + w[v].w1 + w[v].w2 + w[v].w3, 1.0f, 1e-5f) << v;
                    for (int k = 0; k < 4; k++)
                        EXPECT_LT((int)((index[v] >> (8 * k)) & 0xFF), nodes) << v;
                }
            }
            RwFrame *parent = RwFrameCreate();
            RpHAnimHierarchy *h = c->CreateHierarchy(parent, true);
            ASSERT_NE(h, nullptr);
            RpHAnimHierarchyAttach(h);
            RpHAnimHierarchyDestroy(h);
            RwFrameDestroy(parent);
            c->Destroy();
        }
    }
};

struct OfficialCase {
    const char *file;
    std::vector<const char *> sequences;
};

TEST_F(DemoCharsTest, OfficialsReadWithEverySequence)
{
    const OfficialCase cases[] = {
        {"Umpire.chr",
         {"quietplease", "readscrore", "right2left", "whingeleft", "whingeright", "ump-thoughtful", "ump-rubhead",
          "ump-sketch", "ump-stretch", "ump-foldarms"}},
        {"LinesMen.chr",
         {"LJ - bend down, get up", "LJ - step left", "LJ - step right", "LJ - bend down", "linesit", "lineleft",
          "linerite", "lj - scratchlegs", "lj - scratchlegs2", "lj - stretch", "lj - rubthighs"}},
        {"BallBoy.chr", {"bb-fidget", "bb-scratchass", "bb-rubhead", "bb-scratch", "bb-stand", "bb - run"}},
    };
    for (const OfficialCase &c : cases) {
        SCOPED_TRACE(c.file);
        TraceLines().clear();
        CCharFile file;
        ASSERT_TRUE(file.Read(c.file, true, false, true, nullptr));
        EXPECT_FALSE(Traced("Cannot read"));
        ASSERT_EQ(file.GetSequenceCount(), (int)c.sequences.size());
        for (const char *name : c.sequences) {
            int i = file.FindSequence(name);
            ASSERT_GE(i, 0) << name;
            EXPECT_NE(file.GetSequence(i)->m_EventTimes[0], 0.0f) << name;
            EXPECT_GE(GetAnimationBoneCount(file.GetSequence(i)->m_pAnimation), CHARFILE_BODY_BONES) << name;
        }
        EXPECT_GE(file.FindCharacter("shadow"), 0);
        ExpectFigures(file, CHARFILE_OFFICIAL_NODES);
    }
    CCharFile ballBoy;
    ASSERT_TRUE(ballBoy.Read("BallBoy.chr", true, false, true, nullptr));
    const CSequenceData *run = ballBoy.GetSequence(ballBoy.FindSequence("bb - run"));
    EXPECT_EQ(run->m_bMoves, 1);
    EXPECT_GT(run->m_Stride, 0.1f);
    EXPECT_FLOAT_EQ(run->m_MoveDirection.z, 1.0f);
}

TEST_F(DemoCharsTest, PlayersStarterSetReadsOnDemand)
{
    CCharFile file;
    ASSERT_TRUE(file.Read("Newmoves.chr", true, false, false, nullptr));
    ASSERT_GE(file.GetSequenceCount(), 8);
    for (int i = 0; i < file.GetSequenceCount(); i++)
        EXPECT_NE(file.GetSequenceAnimation(i), nullptr) << file.GetSequence(i)->m_Name;
    EXPECT_FALSE(Traced("Cannot "));
    const CSequenceData *forehand = file.GetSequence(file.FindSequence("forehand"));
    EXPECT_EQ(forehand->m_type, AT_SHOT);
    EXPECT_GT(forehand->m_Shot.m_ContactTime, 0.0f);
    const CSequenceData *serve = file.GetSequence(file.FindSequence("serve"));
    EXPECT_EQ(serve->m_bHoldsBall, 1);
    EXPECT_EQ(serve->m_BallWindows[0].m_bEnabled + serve->m_BallWindows[1].m_bEnabled, 2);
    // The side steps are sequences of their own that carry the player
    // across its facing (x is the figure's left), not along it as the run's
    // clones do; a cycle each, played on at its end.
    for (const auto &[name, side] : {std::pair<const char *, float>{"346 - sidesteps left", 1.0f},
                                     std::pair<const char *, float>{"345 - sidesteps right", -1.0f}}) {
        SCOPED_TRACE(name);
        ASSERT_GE(file.FindSequence(name), 0);
        const CSequenceData *step = file.GetSequence(file.FindSequence(name));
        EXPECT_EQ(step->m_bClone, 0);
        EXPECT_NE(step->m_type, AT_HEADING_MOVE) << "the game gives a step its direction";
        EXPECT_EQ(step->m_bMoves, 1);
        EXPECT_EQ(step->m_bSpline, 0);
        EXPECT_FLOAT_EQ(step->m_MoveDirection.x, side);
        EXPECT_FLOAT_EQ(step->m_MoveDirection.z, 0.0f);
        EXPECT_GT(step->m_Stride, 0.1f);
        EXPECT_NE(step->m_EndBehaviour, 0);
    }
    EXPECT_NE(file.GetSequence(file.FindSequence("345 - sidesteps right"))->m_File,
              std::string(file.GetSequence(file.FindSequence("346 - sidesteps left"))->m_File));
    CSequenceData *approach = file.GetSequence(file.FindSequence("approach"));
    EXPECT_EQ(approach->m_bSpline, 1);
    EXPECT_NE(approach->m_pSpline, nullptr);
    EXPECT_EQ(file.GetSequence(file.FindSequence("blink"))->m_bHeadAnim, 1);
    // A shot's backswing (its first mark) ends before its contact: a
    // person's automatic backswing is played before the shot is due, and the
    // swing from the mark to the contact must take some time.
    int shots = 0;
    for (int i = 0; i < file.GetSequenceCount(); i++) {
        const CSequenceData *s = file.GetSequence(i);
        if (s->m_type != AT_SHOT)
            continue;
        shots++;
        EXPECT_GT(s->m_EventTimes[0], 0.0f) << s->m_Name;
        EXPECT_LT(s->m_EventTimes[0], s->m_Shot.m_ContactTime - 0.1f) << s->m_Name;
    }
    EXPECT_GT(shots, 90);
    CSequenceData *clone = file.GetSequence(file.FindSequence("idle2"));
    EXPECT_EQ(clone->m_pAnimation, file.GetSequence(file.FindSequence("idle"))->m_pAnimation);
    int32_t slots[CHARFILE_TEXTURE_SLOTS];
    ASSERT_EQ(file.GetCharacterTextureSlots(0, slots, CHARFILE_TEXTURE_SLOTS), 1);
    EXPECT_EQ(slots[0], 2) << "the one material takes the kit's front shirt picture, the kit picture";
    ExpectFigures(file, CHARFILE_PLAYER_NODES);
}

// The game loads only the player sequence table's sequences, in the file's
// order: each finds its animation, a clone from a sequence loaded before it
// (a clone whose source the game never loads would read its files again).
TEST_F(DemoCharsTest, TheTablesSequencesLoadAloneEachWithItsAnimation)
{
    CCharFile file;
    ASSERT_TRUE(file.Read("Newmoves.chr", true, false, false, nullptr));
    TraceLines().clear();
    std::set<std::string> loaded;
    for (int i = 0; i < file.GetSequenceCount(); i++) {
        const CSequenceData *s = file.GetSequence(i);
        if (!IsPlayerSequenceAnimation(s->m_Name))
            continue;
        EXPECT_NE(file.GetSequenceAnimation(i), nullptr) << s->m_Name;
        loaded.insert(s->m_Name);
    }
    EXPECT_FALSE(Traced("Cannot find sequences for clone"));
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        EXPECT_EQ(loaded.count(row.m_Anim), 1u) << row.m_Anim;
}

TEST_F(DemoCharsTest, RosterNamesOnlyWhatTheArchiveHolds)
{
    std::vector<CPlayerInfo> roster;
    float walk = 0, run = 0, max = 0;
    ASSERT_EQ(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, &walk, &run, &max), kDemoRosterPlayers);
    EXPECT_FALSE(Traced("Bad ")) << "no error line";
    EXPECT_FALSE(Traced("INF ERROR"));
    CCharFile players;
    ASSERT_TRUE(players.Read("Newmoves.chr", true, false, false, nullptr));
    bool baseliner = false;
    std::set<std::string> shortNames;
    for (const CPlayerInfo &p : roster) {
        SCOPED_TRACE(p.m_Name);
        // The draw and the board show surnames only: no two players share one.
        EXPECT_TRUE(shortNames.insert(p.m_ShortName).second) << p.m_ShortName;
        for (const char *model : {p.m_ModelLow, p.m_ModelMed, p.m_ModelHigh})
            EXPECT_GE(players.FindCharacter(model), 0) << model;
        EXPECT_GE(p.m_ServeSpeed, 110);
        EXPECT_LE(p.m_ServeSpeed, 130);
        // The hit multiplies a shot's power by several stroke ratings and the
        // serve's aim by the serve's: none may be missing (read as 0).
        for (int a : {ATTR_DOUBLES, ATTR_SERVE, ATTR_SMASH, ATTR_LOB, ATTR_TOPSPIN, ATTR_SLICE, ATTR_VOLLEY,
                      ATTR_DROPSHOT, ATTR_FLAT, ATTR_FOREHAND, ATTR_BACKHAND, ATTR_DOUBLEBACK, ATTR_CLAY, ATTR_GRASS,
                      ATTR_HARD, ATTR_CARPET}) {
            EXPECT_GE(p.m_Attributes[a], 0.9f) << "rating " << a;
            EXPECT_LE(p.m_Attributes[a], 1.1f) << "rating " << a;
        }
        baseliner = baseliner || (p.m_Strengths & PLAYER_BASELINER) != 0;
        ASSERT_NE(p.GetDictionary(), nullptr);
        // TEXDICT names the kit's dictionaries, full and low detail.
        EXPECT_TRUE(InArchive(p.GetDictionary()->GetName())) << p.GetDictionary()->GetName();
        ASSERT_NE(p.GetLowDictionary(), nullptr);
        EXPECT_TRUE(InArchive(p.GetLowDictionary()->GetName())) << p.GetLowDictionary()->GetName();
        for (int t = 0; t < CHAR_BODY_NAMES; t++) {
            std::string name = p.GetDictionary()->GetBodyTextureName(t);
            EXPECT_TRUE(InArchive("TEXTURES\\PLOW\\" + name + ".bmp")) << name;
            EXPECT_TRUE(InArchive("TEXTURES\\PHIGH\\" + name + ".bmp")) << name;
        }
    }
    EXPECT_TRUE(baseliner);
    CPlayerInfo::DeleteArray(&roster, 1);
}

// The text a define of the demo scripts holds ("" when none declares it).
std::string DemoDefineText(const std::string &name)
{
    const std::string head = "SDEFINE " + name + " \"";
    for (const CDemoScript &script : DemoScripts())
        for (const std::string &line : script.m_Lines)
            if (line.compare(0, head.size(), head) == 0 && line.back() == '"')
                return line.substr(head.size(), line.size() - head.size() - 1);
    return "";
}

// A text that stands in for one still to be written: empty, a word and a
// number ("Town 3", "Player 12", "COUNTRY4"), or a note to the writer.
bool IsPlaceholder(const std::string &text)
{
    static const std::regex numbered("^[A-Za-z_]+ ?[0-9]+$");
    static const std::regex note("todo|tbd|fixme|xxx|placeholder|lorem|dummy|unknown|unnamed", std::regex::icase);
    return text.empty() || std::regex_match(text, numbered) || std::regex_search(text, note);
}

// Every text of the roster the court screen and the cup chooser show is one a
// reader takes for real: the name, the surname, the home town, and the
// country (the define the roster names, as the pages show it).
TEST_F(DemoCharsTest, RosterShowsNoPlaceholderText)
{
    for (const char *text : {"Town 2", "Player 12", "COUNTRY4", "Name 1", "TODO town", ""})
        EXPECT_TRUE(IsPlaceholder(text)) << text;
    std::vector<CPlayerInfo> roster;
    float walk = 0, run = 0, max = 0;
    ASSERT_EQ(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, &walk, &run, &max), kDemoRosterPlayers);
    for (const CPlayerInfo &p : roster) {
        SCOPED_TRACE(p.m_Name);
        const std::string country = DemoDefineText(p.m_Country);
        for (const std::string &shown : {std::string(p.m_Name), std::string(p.m_ShortName), std::string(p.m_HomeTown),
                                         country})
            EXPECT_FALSE(IsPlaceholder(shown)) << "\"" << shown << "\"";
        EXPECT_NE(country, p.m_HomeTown);
    }
    CPlayerInfo::DeleteArray(&roster, 1);
}

// The moves after the starter set and the head models the roster names.
TEST_F(DemoCharsTest, LaterMovesAndHeadModels)
{
    CCharFile players;
    ASSERT_TRUE(players.Read("Newmoves.chr", true, false, true, nullptr));
    CSequenceData *hold = players.GetSequence(players.FindSequence("hold"));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->m_EndBehaviour, 1);
    CSequenceData *circuit = players.GetSequence(players.FindSequence("circuit"));
    ASSERT_NE(circuit, nullptr);
    EXPECT_EQ(circuit->m_bSpline, 1);
    EXPECT_NE(circuit->m_pSpline, nullptr);
    CSequenceData *marks = players.GetSequence(players.FindSequence("marks"));
    ASSERT_NE(marks, nullptr);
    for (int i = 0; i < CHARFILE_EVENT_MARKS; i++)
        EXPECT_GT(marks->m_EventTimes[i], 0.0f) << i;
    CSequenceData *serve = players.GetSequence(players.FindSequence("bounceserve"));
    ASSERT_NE(serve, nullptr);
    EXPECT_EQ(serve->m_bHoldsBall, 1);
    EXPECT_LT(serve->m_BallWindows[0].m_ReleaseVelocity.y, 0.0f) << "bounced down";
    EXPECT_GT(serve->m_BallWindows[1].m_ReleaseVelocity.y, 0.0f) << "thrown up";
    EXPECT_EQ(players.FindSequence("idle2"), 8) << "the starter set keeps its places";

    std::vector<CPlayerInfo> roster;
    float walk = 0, run = 0, max = 0;
    ASSERT_EQ(LoadPlayerInfo("SCRIPTS\\PLAYERSPC.INF", &roster, &walk, &run, &max), kDemoRosterPlayers);
    std::set<std::string> heads;
    for (const CPlayerInfo &p : roster) {
        heads.insert(p.m_HeadModel);
        heads.insert(p.m_HeadModelLow);
    }
    CPlayerInfo::DeleteArray(&roster, 1);
    // One head of each detail in each skin tone.
    std::set<std::string> made;
    for (int kit = 0; kit < 8; kit++) {
        made.insert(DemoHeadName(kit, false));
        made.insert(DemoHeadName(kit, true));
    }
    EXPECT_EQ(heads, made);
    for (const std::string &head : heads) {
        RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, ("CHARS\\" + head + ".DFF").c_str());
        ASSERT_NE(stream, nullptr) << head;
        ASSERT_TRUE(RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr));
        RpClump *clump = RpClumpStreamRead(stream);
        RwStreamClose(stream, nullptr);
        ASSERT_NE(clump, nullptr) << head;
        RpHAnimHierarchy *h = FindHAnimHierarchy(RpClumpGetFrame(clump));
        ASSERT_NE(h, nullptr) << head;
        EXPECT_EQ(h->numNodes, kDemoHeadBones);
        RpClumpDestroy(clump);
    }
    for (const std::string &head : made) {
        if (head.rfind(kDemoHeadModelLow, 0) == 0)
            continue;  // the player reads the animation named after its full head
        RtAnimAnimation *anim = RtAnimAnimationRead(("CHARS\\" + head + ".ANM").c_str());
        ASSERT_NE(anim, nullptr) << head;
        EXPECT_FLOAT_EQ(anim->duration, 8.0f);
        RtAnimAnimationDestroy(anim);
    }
}

TEST_F(DemoCharsTest, EveryCharacterFileOfTheListIsInTheArchive)
{
    for (const std::string &name : DemoCharacterFileNames())
        EXPECT_TRUE(InArchive(name)) << name;
    EXPECT_FALSE(InArchive("chars\\files.lst"));
}

} // namespace
