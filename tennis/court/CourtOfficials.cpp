// The arena's officials: their character files (read once per run), making
// and placing them at each load and deleting them at each teardown, the line
// test against the painted-line mesh, the out and fault calls, and the group
// commands the match and the camera scripts give them.
#include "Court.h"

#include "Angles.h"
#include "BallBoy.h"
#include "CharFile.h"
#include "GameRand.h"
#include "LineJudge.h"
#include "Umpire.h"
#include "rtintsec.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// Answer of the last TestLineCollision: 1 when the point had a painted line under it, 0 when not.
// The value stays until the next test, so a caller reads it straight after its own call.
unsigned char LineColl = 0;

namespace {

// 65536 bytes, handed to each official separately when its recording starts.
constexpr int kReplayBytes = 0x10000;
// Limits for the absolute x of a bounce, measured from the centre line. Beyond them CallLine
// treats the ball as wide.
constexpr float kSinglesWide = 4.192f;
constexpr float kDoublesWide = 5.5325f;

// One home position. The x comes in two versions because the net posts move out by a metre for
// doubles; z and heading serve both games.
struct BallBoyPost {
    float singlesX, doublesX, z, heading;
    int atBaseline, state;
};
// The order matters: LoadBallBoys gives boy i post i, so a smaller count fills the table from the
// front. Two boys make the net pair alone, four add the pair at positive z, and six add the pair
// at negative z.
const BallBoyPost kBallBoyPosts[COURT_MAX_BALL_BOYS] = {
    {5.0f, 6.0f, 1.0f, -90.0f, 0, 0},     {-5.0f, -6.0f, -1.0f, 90.0f, 0, 0},
    {-6.5f, -6.5f, 18.8f, 180.0f, 1, 3},  {6.5f, 6.5f, 18.8f, 180.0f, 1, 3},
    {-6.5f, -6.5f, -18.8f, 0.0f, 1, 3},   {6.5f, 6.5f, -18.8f, 0.0f, 1, 3},
};

// The character of that name; a missing or empty name gives the fallback.
int FindCharacterOr(CCharFile *file, const char *name, int fallback)
{
    // The empty test comes first, so FindCharacter is never handed a null name. Its negative "not
    // found" answer then takes the same path to the fallback.
    int index = name && name[0] ? file->FindCharacter(name) : -1;
    return index >= 0 ? index : fallback;
}

// The arena directory as a file's texture directory, its separator removed.
void PrepareFile(CCharFile *file, const char *directory)
{
    char dir[256];
    // A directory longer than 255 characters is cut to fit, still terminated.
    std::snprintf(dir, sizeof dir, "%s", directory);
    size_t length = std::strlen(dir);
    // A single trailing separator goes, either slash style; the length test keeps an empty
    // directory from reading before the buffer.
    if (length > 0 && (dir[length - 1] == '\\' || dir[length - 1] == '/'))
        dir[length - 1] = '\0';
    file->SetTextureDirectory(dir);
    // Registration starts from nothing at each load. The caller then registers the characters it
    // will use and finishes with ClearUnregisteredChars, so a character left unregistered in
    // between counts as unused.
    file->UnregisterAllChars();
}

// A delay from 0 up to just under 2, in steps of 1/512: a remainder of 256 gives 0.5, and the
// largest, 1023, gives about 1.998.
float RandomDelay() { return static_cast<float>(GameRand() % 1024) / 512.0f; }

} // namespace

// Must run before the three Load functions for umpire, line judges and ball boys, which take their
// characters from these files. File objects that already exist are read again, not replaced.
void CCourt::LoadOfficials()
{
    // Pointers to the members, so the loop can fill them in. The order must match the names below.
    CCharFile **files[3] = {&m_pUmpireFile, &m_pLineJudgeFile, &m_pBallBoyFile};
    const char *names[3] = {"Umpire.chr", "LinesMen.chr", "BallBoy.chr"};
    for (int i = 0; i < 3; i++) {
        if (!*files[i])
            *files[i] = new CCharFile;
        // A failed read is only traced and the empty file object stays. That is why LoadUmpire
        // checks the character count as well as the pointer.
        if (!(*files[i])->Read(names[i], true, false, true, nullptr))
            Trace(-1, TRACE_OFFICIALS, "Cannot read %s\n", names[i]);
    }
    CUmpire::InitAnimList(m_pUmpireFile);
    CLineJudge::InitAnimList(m_pLineJudgeFile);
    CBallBoy::InitAnimList(m_pBallBoyFile);
    // Both of these files may carry a shared "shadow" character. It is queued, referenced and
    // registered here, ahead of any arena load; a file without one is passed over.
    for (CCharFile *file : {m_pLineJudgeFile, m_pBallBoyFile}) {
        int shadow = file->FindCharacter("shadow");
        if (shadow < 0)
            continue;
        GetCharFileServices().QueueCharacterModel(file, nullptr, shadow);
        file->GetCharacter(shadow)->AddRef();
        file->RegisterCharIndex(shadow);
    }
}

// Nulling the pointers lets LoadOfficials make new files later, and until then the per-arena loads
// return early. DestroyOfficials also accepts null files.
void CCourt::UnloadOfficials()
{
    delete m_pUmpireFile;
    delete m_pBallBoyFile;
    delete m_pLineJudgeFile;
    m_pUmpireFile = m_pBallBoyFile = m_pLineJudgeFile = nullptr;
}

// Adds to the common list that TriggerOfficialIdle draws from. The list doesn't own its entries:
// DestroyOfficials deletes through the umpire, ball boy and line judge pointers.
void CCourt::AddOfficial(COfficial *official)
{
    // An official that doesn't fit is left out of the list but still exists through its own typed
    // pointer, so it is still updated and deleted; it just can't be picked for an idle.
    if (m_nOfficials >= COURT_MAX_OFFICIALS) {
        Trace(-1, 0xFFFFFFFFu, "%s(%d): ASSERT: %s\n", __FILE_NAME__, __LINE__,
              "m_nOfficials < ArraySize(m_pOfficials)");
        return;
    }
    m_pOfficials[m_nOfficials++] = official;
}

// An umpire file without "umpire_low" or "umpire" uses character 0 for the
// missing one; a file without characters makes no umpire.
void CCourt::LoadUmpire()
{
    if (!m_bUmpire)
        return;
    CCharFile *file = m_pUmpireFile;
    if (!file || file->GetCharacterCount() == 0) {
        Trace(-1, TRACE_OFFICIALS, "No umpire: Umpire.chr has no characters\n");
        return;
    }
    PrepareFile(file, m_ArenaDirectory);
    // Low and high may be the same character, for instance when both names are missing and both
    // fall back to 0.
    int low = FindCharacterOr(file, "umpire_low", 0);
    int high = FindCharacterOr(file, "umpire", 0);
    file->RegisterCharIndex(low);
    file->RegisterCharIndex(high);
    CUmpire *umpire = new CUmpire;
    m_pUmpire = umpire;
    AddOfficial(umpire);
    umpire->SetSpareFlag(GetCourtMatch()->GetSpareFlag());
    if (m_nLights <= 2)
        umpire->SetCastsShadows(false);
    // Homes are given relative to the court centre, which is passed separately as the offset.
    umpire->SetPositionOffset(m_Centre.x, m_Centre.y, m_Centre.z);
    // The chair stands 1.3 further out for doubles, 9.185 against 7.885, the same step the line
    // judges take.
    umpire->SetHome(GetCourtMatch()->IsDoubles() ? -9.185f : -7.885f, 2.253f, 0.008f, 90.0f);
    umpire->Place(file, low, 1, false, m_ArenaDirectory);
    umpire->SetDetailCharacters(low, high);
    umpire->SetCourtEndAngle(90.0f);
    umpire->SetTargetRotationInt(90, 0.0f);
    umpire->Play(1);
    umpire->SetAnimSpeed(0.1f);
    umpire->SetLoop(true);
    umpire->UpdatePosition();
    // Comes last, once both detail characters are registered and placed, so that neither is among
    // the unregistered ones.
    file->ClearUnregisteredChars(true, m_ArenaDirectory);
}

// Makes the complete set of COURT_NUM_LINE_JUDGES whenever the arena's count isn't zero. The count
// itself limits the later group commands.
void CCourt::LoadLineJudges()
{
    CCharFile *file = m_pLineJudgeFile;
    if (m_nLineJudges == 0 || !file)
        return;
    PrepareFile(file, m_ArenaDirectory);
    // PrepareFile has just dropped all registrations, the shadow's included, so it has to be
    // registered again before the clear at the end.
    file->RegisterChar("shadow");
    int lowA = FindCharacterOr(file, m_LineJudgeModel, 0);
    int highA = FindCharacterOr(file, m_LineJudgeHigh, 0);
    // A second model that is missing or unnamed falls back to the first one, so all the judges
    // then look alike.
    int lowB = FindCharacterOr(file, m_LineJudgeModel2, lowA);
    // The high character follows the same decision as the low one. If the second model wasn't
    // found, the first model's high character is used, so that a judge doesn't change person when
    // the detail changes.
    int highB = m_LineJudgeModel2[0] && file->FindCharacter(m_LineJudgeModel2) >= 0
                    ? FindCharacterOr(file, m_LineJudgeHigh2, 0)
                    : highA;
    // The four indices may repeat; registering one twice is expected here.
    for (int index : {lowA, highA, lowB, highB})
        file->RegisterCharIndex(index);
    // Moves the judges out with the wider court: x is 4.15 for singles and 4.15 + 1.3 = 5.45 for
    // doubles.
    float d = m_bSingles ? 0.0f : 1.3f;
    for (int i = 0; i < COURT_NUM_LINE_JUDGES; i++) {
        CLineJudge *judge = new CLineJudge;
        m_pLineJudges[i] = judge;
        AddOfficial(judge);
        judge->SetSpareFlag(GetCourtMatch()->GetSpareFlag());
        if (m_nLights <= 2)
            judge->SetCastsShadows(true);
        judge->SetPositionOffset(m_Centre.x, m_Centre.y, m_Centre.z);
        // Judges 0 and 1 stand at positive z and 2 and 3 at negative z, with even indices on
        // positive x. A positive adjustment moves both ends away from the net: 0.5 gives 17.5 and
        // -17.5. EnableLineJudges relies on this pairing.
        float z = i < 2 ? 17.0f + m_LineJudgeAdjust : -17.0f - m_LineJudgeAdjust;
        float x = i % 2 == 0 ? 4.15f + d : -4.15f - d;
        judge->SetHome(x, 0.0f, z, i < 2 ? 180.0f : 0.0f);
        // Odd judges wear the first model and even ones the second, so each end gets one of each.
        int low = i % 2 == 1 ? lowA : lowB;
        int high = i % 2 == 1 ? highA : highB;
        judge->Place(file, low, 4, false, m_ArenaDirectory);
        judge->SetDetailCharacters(low, high);
    }
    file->ClearUnregisteredChars(true, m_ArenaDirectory);
}

void CCourt::LoadBallBoys()
{
    CCharFile *file = m_pBallBoyFile;
    if (m_nBallBoys == 0 || !file)
        return;
    PrepareFile(file, m_ArenaDirectory);
    file->RegisterChar("shadow");
    // The arena's own model is tried first, then "bb", then character 0. The inner lookup runs
    // either way, as it is an argument.
    int character = FindCharacterOr(file, m_BallBoyModel, FindCharacterOr(file, "bb", 0));
    file->RegisterCharIndex(character);
    GetCharFileServices().QueueCharacterModel(file, nullptr, character);
    bool singles = GetCourtMatch()->IsSinglesMatch();
    // Shared by the whole class, so it is set once before the loop; DestroyOfficials sets it back
    // to null.
    CBallBoy::SetShadowModels(m_pModels);
    // The count comes from the arena and may exceed the array and the post table, hence the second
    // limit. The group commands below use the same pair of tests.
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++) {
        CBallBoy *boy = new CBallBoy;
        m_pBallBoys[i] = boy;
        AddOfficial(boy);
        if (m_nLights <= 2)
            boy->SetCastsShadows(true);
        boy->SetPositionOffset(m_Centre.x, m_Centre.y, m_Centre.z);
        boy->SetSpareFlag(GetCourtMatch()->GetSpareFlag());
        const BallBoyPost &post = kBallBoyPosts[i];
        boy->SetHome(singles ? post.singlesX : post.doublesX, 0.0f, post.z, post.heading);
        boy->SetAtBaseline(post.atBaseline);
        boy->SetState(post.state, 0.0f);
        boy->Place(file, character, 0, false, m_ArenaDirectory);
    }
    file->ClearUnregisteredChars(true, m_ArenaDirectory);
}

// Takes the officials out before clearing their characters from the files. The files themselves
// stay loaded for the next arena. Calling it again is harmless to the pointers, since they are
// null after the first time.
void CCourt::DestroyOfficials()
{
    if (m_pUmpire) {
        if (m_pUmpireFile)
            m_pUmpireFile->UnregisterAllChars();
        m_pUmpire->Remove();
        delete m_pUmpire;
        m_pUmpire = nullptr;
        if (m_pUmpireFile)
            m_pUmpireFile->ClearUnregisteredChars(false, "");
    }
    // Iterates by reference so that the array entry itself becomes null, not a copy. Empty slots
    // pass through, as deleting null does nothing.
    for (CBallBoy *&boy : m_pBallBoys) {
        if (boy)
            boy->Remove();
        delete boy;
        boy = nullptr;
    }
    for (CLineJudge *&judge : m_pLineJudges) {
        if (judge)
            judge->Remove();
        delete judge;
        judge = nullptr;
    }
    for (CCharFile *file : {m_pBallBoyFile, m_pLineJudgeFile}) {
        if (!file)
            continue;
        // Both files are stripped down to the shadow: registrations are dropped, the shadow is
        // registered again, and only then are the unregistered characters cleared. Swapping the
        // last two steps would put the shadow among those cleared.
        file->UnregisterAllChars();
        file->RegisterChar("shadow");
        file->ClearUnregisteredChars(false, "");
    }
    // The count stays until the next load; the entries go with the officials.
    for (COfficial *&official : m_pOfficials)
        official = nullptr;
    CBallBoy::SetShadowModels(nullptr);
}

void CCourt::StartOfficialsRecording()
{
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
        if (m_pBallBoys[i])
            m_pBallBoys[i]->StartReplayRecording(kReplayBytes);
    for (int i = 0; i < m_nLineJudges && i < COURT_NUM_LINE_JUDGES; i++)
        if (m_pLineJudges[i])
            m_pLineJudges[i]->StartReplayRecording(kReplayBytes);
    if (m_pUmpire)
        m_pUmpire->StartReplayRecording(kReplayBytes);
}

// The segment 2 m straight down from P against every triangle of the line
// mesh, in the mesh's own coordinates.
void CCourt::TestLineCollision(const RwV3d *point)
{
    // Cleared before the early return, so a court without a line mesh or a null point reads as "no
    // line" and not as the previous answer.
    LineColl = 0;
    if (!m_pCourtLines || !point)
        return;
    // The callback captures nothing, as RenderWare needs a plain function pointer; the segment
    // reaches it through the data argument instead.
    struct Query {
        RwV3d start;
        RwV3d delta;
    } query = {*point, {0.0f, -2.0f, 0.0f}};
    RpClumpForAllAtomics(
        m_pCourtLines,
        [](RpAtomic *atomic, void *data) -> RpAtomic * {
            const Query *q = static_cast<const Query *>(data);
            RpGeometry *geometry = RpAtomicGetGeometry(atomic);
            RpMorphTarget *morph = geometry ? RpGeometryGetMorphTarget(geometry, 0) : nullptr;
            const RwV3d *vertices = morph ? RpMorphTargetGetVertices(morph) : nullptr;
            const RpTriangle *triangles = geometry ? RpGeometryGetTriangles(geometry) : nullptr;
            // Returning the atomic keeps the walk going, so one without usable geometry doesn't
            // end the test for the others.
            if (!vertices || !triangles)
                return atomic;
            int nVertices = RpGeometryGetNumVertices(geometry);
            // The first hit ends this loop, and for the atomics that follow the loop body no
            // longer runs.
            for (int i = 0; i < RpGeometryGetNumTriangles(geometry) && LineColl == 0; i++) {
                const RwUInt16 *v = triangles[i].vertIndex;
                // A triangle that names a vertex beyond the geometry's count is skipped before its
                // vertices are read.
                if (v[0] >= nVertices || v[1] >= nVertices || v[2] >= nVertices)
                    continue;
                RwReal distance;
                // Only the fact of a hit is used. With the point at height 0.5, a line triangle at
                // height 0 is hit; one above the point or more than 2 below it is not.
                if (RtIntersectionLineTriangle(&q->start, &q->delta, &vertices[v[0]], &vertices[v[1]],
                                               &vertices[v[2]], &distance))
                    LineColl = 1;
            }
            return atomic;
        },
        &query);
}

// Shared by the out and fault calls, which differ only in sample and event code. The pointing
// gesture is for wide balls; one that is merely long gets the sound and the match event alone.
void CCourt::CallLine(const RwV3d *bounce, int sample, int code)
{
    if (!bounce)
        return;
    ICourtMatch *match = GetCourtMatch();
    float width = FloatAbs(bounce->x);
    // The doubles limit applies in both games. At x = -5.0 a ball is wide in singles (5.0 > 4.192)
    // but not in doubles; at 5.6 it is wide in either.
    bool wide = (match->IsSinglesMatch() && width > kSinglesWide) || width > kDoublesWide;
    if (wide) {
        for (CLineJudge *judge : m_pLineJudges) {
            if (!judge)
                continue;
            const RwV3d *p = judge->GetPosition();
            // The judge on the same side and at the same end as the bounce points. The search
            // stops at the first match, so one judge at most makes the gesture.
            if (FloatSign(p->x) == FloatSign(bounce->x) && FloatSign(p->z) == FloatSign(bounce->z)) {
                judge->Point();
                break;
            }
        }
    }
    match->PlaySampleDelayed(sample, 0.15f, 6, 64, -2.0f, -1);
    match->RecordMatchEvent(0, code, 0, 0.0f, 0, 400, 1.5f);
}

void CCourt::CallOut(const RwV3d *bounce) { CallLine(bounce, 11, -8); }

// The event code tells the serves apart: -16 for a first serve and -18 for a second. The sample is
// the same.
void CCourt::CallFault(const RwV3d *bounce, bool secondServe) { CallLine(bounce, 13, secondServe ? -18 : -16); }

void CCourt::LineJudgesSit()
{
    // A change of pose opens a new phase, so TriggerOfficialIdle may act once more. Standing and
    // leaning do the same.
    m_bIdleDone = false;
    for (CLineJudge *judge : m_pLineJudges)
        if (judge)
            judge->Sit(RandomDelay());
}

void CCourt::LineJudgesStand()
{
    m_bIdleDone = false;
    for (CLineJudge *judge : m_pLineJudges)
        if (judge)
            judge->Stand(RandomDelay());
}

void CCourt::LineJudgesLean()
{
    m_bIdleDone = false;
    for (CLineJudge *judge : m_pLineJudges)
        if (judge)
            judge->Lean(RandomDelay());
}

// One idle per phase of a point, by an official in view. Empty entries (the
// officials of an arena already torn down) are skipped.
void CCourt::TriggerOfficialIdle()
{
    if (m_bIdleDone)
        return;
    // Set before the view test, so the phase is used up even when no official is in view.
    m_bIdleDone = true;
    int count = static_cast<int>(m_nOfficials);
    bool any = false;
    for (int i = 0; i < count; i++) {
        if (!m_pOfficials[i]) {
            Trace(-1, 0xFFFFFFFFu, "%s(%d): ASSERT: %s\n", __FILE_NAME__, __LINE__, "m_pOfficials[i]");
            continue;
        }
        // This pass proves that there is someone to find. Without it the draw below would never
        // end with nobody in view, and an empty list would mean a remainder by zero.
        any = any || m_pOfficials[i]->IsFullyInView();
    }
    if (!any)
        return;
    // Draws until it lands on an official in view, which gives those in view equal chances without
    // building a list of them.
    for (;;) {
        COfficial *official = m_pOfficials[GameRand() % count];
        if (official && official->IsFullyInView()) {
            official->Idle(false);
            return;
        }
    }
}

// Sends the nearest suitable ball boy and returns whether one was sent. False also covers a null
// ball and an arena without ball boys.
bool CCourt::SendBallBoyForBall(ICourtBall *ball)
{
    if (!ball || m_nBallBoys == 0)
        return false;
    RwV3d p = ball->GetPosition();
    int half = FloatSign(p.z);
    // Within 8 of the net the ball belongs to the net boys, and from 8 outwards to the baseline
    // boys.
    bool nearNet = FloatAbs(p.z) < 8.0f;
    CBallBoy *best = nullptr;
    // Also the reach: a boy 100 or more away is never chosen.
    float bestDistance = 100.0f;
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++) {
        CBallBoy *boy = m_pBallBoys[i];
        if (!boy)
            continue;
        const RwV3d *b = boy->GetPosition();
        bool baseline = boy->IsAtBaseline() != 0;
        // For a ball at z = 5 this admits boys at positive z who aren't baseline boys; at z = 12
        // it admits the baseline boys of that half.
        if (FloatSign(b->z) == half && baseline == !nearNet) {
            float dx = b->x - p.x, dy = b->y - p.y, dz = b->z - p.z;
            float distance = FloatSqrt(dx * dx + dy * dy + dz * dz);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = boy;
            }
        } else if (!baseline && nearNet && FloatSign(b->z) != half) {
            // The net boy across the net is told about a near ball without being sent, and this
            // happens even if nobody is found to fetch it.
            boy->OnBallOtherSide();
        }
    }
    if (!best)
        return false;
    best->FetchBall(ball);
    return true;
}

// Empty slots don't count against the answer, so a court without ball boys is always home.
bool CCourt::AreBallBoysHome() const
{
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
        if (m_pBallBoys[i] && !m_pBallBoys[i]->IsAtRest())
            return false;
    return true;
}

void CCourt::ResetBallBoys()
{
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
        if (m_pBallBoys[i])
            m_pBallBoys[i]->Reset();
}

void CCourt::ResetLineJudges()
{
    for (int i = 0; i < m_nLineJudges && i < COURT_NUM_LINE_JUDGES; i++)
        if (m_pLineJudges[i])
            m_pLineJudges[i]->Reset();
}

void CCourt::ResetUmpire()
{
    if (m_bUmpire && m_pUmpire)
        m_pUmpire->Reset();
}

void CCourt::SetBallBoysHidden(bool hidden)
{
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
        if (m_pBallBoys[i])
            m_pBallBoys[i]->SetHidden(hidden);
}

// Covers the umpire and line judges, which were given low and high characters at load. Ball boys
// were placed with a single character and are left out.
void CCourt::SetOfficialsDetailLevel(int level)
{
    if (m_bUmpire && m_pUmpire)
        m_pUmpire->SetDetailLevel(level);
    for (int i = 0; i < m_nLineJudges && i < COURT_NUM_LINE_JUDGES; i++)
        if (m_pLineJudges[i])
            m_pLineJudges[i]->SetDetailLevel(level);
}

// A kind whose detail switch is off isn't processed at all, so its officials get none of the
// elapsed time.
void CCourt::UpdateOfficials(float dt)
{
    ICourtMatch *match = GetCourtMatch();
    if (match->UmpireDetail() && m_bUmpire && m_pUmpire)
        m_pUmpire->Process(dt);
    if (match->LineJudgeDetail())
        for (int i = 0; i < m_nLineJudges && i < COURT_NUM_LINE_JUDGES; i++)
            if (m_pLineJudges[i])
                m_pLineJudges[i]->Process(dt);
    if (match->BallBoyDetail())
        for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
            if (m_pBallBoys[i])
                m_pBallBoys[i]->Process(dt);
}

// Each line judge and ball boy every other frame, the umpire every frame.
void CCourt::UpdateOfficialShadows()
{
    if (m_nLights > 2)
        return;
    ICourtMatch *match = GetCourtMatch();
    // The toggle flips on each call that gets this far, whatever the detail switches say. One call
    // updates judges 0 and 2 and ball boys 0, 2 and 4, the next call the odd ones.
    int parity = m_Marks.officialShadowToggle ? 1 : 0;
    m_Marks.officialShadowToggle = !m_Marks.officialShadowToggle;
    if (match->LineJudgeDetail())
        for (int i = 0; i < COURT_NUM_LINE_JUDGES; i++)
            if (m_pLineJudges[i] && m_bLineJudgeEnabled[i] && i % 2 == parity)
                m_pLineJudges[i]->UpdateShadows();
    if (match->BallBoyDetail())
        for (int i = 0; i < COURT_MAX_BALL_BOYS; i++)
            if (m_pBallBoys[i] && m_bBallBoyEnabled[i] && i % 2 == parity)
                m_pBallBoys[i]->UpdateShadows();
    if (match->UmpireDetail() && m_bUmpire && m_pUmpire)
        m_pUmpire->UpdateShadows();
}

void CCourt::EnableLineJudges(int end)
{
    // End 0 means judges 0 and 1, the pair at positive z; any other value means 2 and 3. In the
    // code above these flags decide about shadow updates, not about processing.
    m_bLineJudgeEnabled[end ? 2 : 0] = m_bLineJudgeEnabled[end ? 3 : 1] = true;
}

void CCourt::DisableLineJudges(int end)
{
    m_bLineJudgeEnabled[end ? 2 : 0] = m_bLineJudgeEnabled[end ? 3 : 1] = false;
}

void CCourt::EnableBallBoy(int i)
{
    if (i >= 0 && i < COURT_MAX_BALL_BOYS)
        m_bBallBoyEnabled[i] = true;
}

void CCourt::DisableBallBoy(int i)
{
    if (i >= 0 && i < COURT_MAX_BALL_BOYS)
        m_bBallBoyEnabled[i] = false;
}

namespace {

int FindDffByModel(ICourtModels *models, const char *name, RpClump *const *dffs, int count)
{
    // Returns the index of the arena clump loaded under that name, or -1. The name comes without
    // its extension, and the comparison is by clump pointer, since the model store does the name
    // lookup.
    if (!models || !name)
        return -1;
    char file[96];
    std::snprintf(file, sizeof file, "%s.DFF", name);
    RpClump *clump = models->Find(file);
    if (!clump)
        return -1;
    // Searches from the end, so the last entry wins if a clump is listed twice.
    for (int i = count - 1; i >= 0; i--)
        if (dffs[i] == clump)
            return i;
    return -1;
}

} // namespace

void CCourt::EnableDff(const char *name)
{
    int i = FindDffByModel(m_pModels, name, m_pDffs, m_nDffs);
    if (i >= 0)
        m_bDffVisible[i] = true;
}

void CCourt::DisableDff(const char *name)
{
    int i = FindDffByModel(m_pModels, name, m_pDffs, m_nDffs);
    if (i >= 0)
        m_bDffVisible[i] = false;
}

RpLight *CCourt::FindLight(const char *name) const
{
    if (!name)
        return nullptr;
    // Names are compared within the fixed size of the stored field. A name too long to fit with
    // its terminator matches nothing, even when its beginning equals a stored one.
    for (int i = 0; i < m_nLights; i++)
        if (std::strncmp(m_LightNames[i], name, COURT_LIGHT_NAME_SIZE) == 0 &&
            std::strlen(name) < COURT_LIGHT_NAME_SIZE)
            return m_pLights[i];
    return nullptr;
}

void CCourt::SetAllOfficialsSpareFlag(bool flag)
{
    if (m_bUmpire && m_pUmpire)
        m_pUmpire->SetSpareFlag(flag);
    for (int i = 0; i < m_nBallBoys && i < COURT_MAX_BALL_BOYS; i++)
        if (m_pBallBoys[i])
            m_pBallBoys[i]->SetSpareFlag(flag);
    for (int i = 0; i < m_nLineJudges && i < COURT_NUM_LINE_JUDGES; i++)
        if (m_pLineJudges[i])
            m_pLineJudges[i]->SetSpareFlag(flag);
}

namespace {

COfficial *OfficialOf(CCourt &court, int kind, int index)
{
    // An index out of range or an unknown kind gives null, which the render entries take as
    // nothing to draw. The umpire ignores the index.
    switch (kind) {
    case okLINEJUDGE: return index >= 0 && index < COURT_NUM_LINE_JUDGES ? court.GetLineJudge(index) : nullptr;
    case okBALLBOY: return index >= 0 && index < COURT_MAX_BALL_BOYS ? court.GetBallBoy(index) : nullptr;
    case okUMPIRE: return court.GetUmpire();
    default: return nullptr;
    }
}

} // namespace

// The render list's entries for the marks, the dust and the officials.
void InstallMarksAndOfficialPasses(CourtPasses &passes)
{
    // Lambdas without captures convert to the plain function pointers of CourtPasses. Only these
    // entries are written, so the ones installed for flags, scoreboards and crowd stay as they
    // are.
    passes.renderBallMark = [](CCourt &court) { court.RenderBallMark(); };
    passes.renderScuffs = [](CCourt &court) { court.RenderScuffs(); };
    passes.updateBounceDust = [](CCourt &court) { court.UpdateBounceDust(); };
    passes.renderBounceDust = [](CCourt &court) { court.RenderBounceDust(); };
    passes.renderClayDust = [](CCourt &court) { court.RenderClayDust(); };
    passes.renderSplats = [](CCourt &court) { court.RenderBallSplats(); };
    passes.renderOfficial = [](CCourt &court, int kind, int index) {
        if (COfficial *official = OfficialOf(court, kind, index))
            official->Render();
    };
    passes.renderOfficialShadow = [](CCourt &court, int kind, int index) {
        if (COfficial *official = OfficialOf(court, kind, index))
            official->RenderShadow();
    };
}
