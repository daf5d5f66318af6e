// The two tuning files of the player tables and the index lists between
// sequence ids and the animations of the player animation file.
//
// CHARS\PLSEQ.INF selects sequence rows by animation name (exact, case
// counts: mixed-case names are quoted) and sets SPEED, MINSPEED and MAXSPEED;
// CHARS\SHOTS.INF selects shot rows by sequence name and sets the seven
// return limits. One keyword table serves both; a keyword of the other file
// is taken and its argument then skips the rest of its line as an unknown
// word. The record accessors divide times by the speeds, so a speed that is
// not a positive finite number is refused with a trace line.
#include "Player.h"

#include "CharFile.h"
#include "Script.h"
#include "trace.h"

#include <cmath>
#include <cstring>

int *CPlayer::s_pAnimList = nullptr;
int *CPlayer::s_pInvAnimList = nullptr;
int CPlayer::s_nInvAnim = 0;

namespace {

enum {
    kwSEQUENCE, kwSPEED, kwMINSPEED, kwMAXSPEED, kwSHOT_SEQUENCE, kwPOWER_INCREASE_BACK, kwPOWER_INCREASE_FRONT,
    kwMINIMUM_SPEED, kwMAXIMUM_SPEED, kwMAXIMUM_VERTICAL_ANGLE, kwMINIMUM_HORIZONTAL_ANGLE,
    kwMAXIMUM_HORIZONTAL_ANGLE,
};

const CScriptKeyword kKeywords[] = {
    {kwSEQUENCE, "SEQUENCE"},
    {kwSPEED, "SPEED"},
    {kwMINSPEED, "MINSPEED"},
    {kwMAXSPEED, "MAXSPEED"},
    {kwSHOT_SEQUENCE, "SHOT_SEQUENCE"},
    {kwPOWER_INCREASE_BACK, "POWER_INCREASE_BACK"},
    {kwPOWER_INCREASE_FRONT, "POWER_INCREASE_FRONT"},
    {kwMINIMUM_SPEED, "MINIMUM_SPEED"},
    {kwMAXIMUM_SPEED, "MAXIMUM_SPEED"},
    {kwMAXIMUM_VERTICAL_ANGLE, "MAXIMUM_VERTICAL_ANGLE"},
    {kwMINIMUM_HORIZONTAL_ANGLE, "MINIMUM_HORIZONTAL_ANGLE"},
    {kwMAXIMUM_HORIZONTAL_ANGLE, "MAXIMUM_HORIZONTAL_ANGLE"},
    {-1, nullptr},
};

constexpr float kShotValueLimit = 1000.0f;

CPlayerSeqRow *FindRowByAnim(const char *name)
{
    for (CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (strcmp(row.m_Anim, name) == 0)
            return &row;
    return nullptr;
}

// A speed the accessors can divide by; anything else is refused with a trace.
bool AcceptSpeed(const char *keyword, const CPlayerSeqRow *row, float value)
{
    if (std::isfinite(value) && value > 0.0f)
        return true;
    Trace(-1, TRACE_PLAYER, "%s %f for '%s' refused: not a positive speed\n", keyword, (double)value, row->m_Anim);
    return false;
}

} // namespace

void CPlayer::ReadSequenceFile(const char *path)
{
    CScriptReader reader;
    if (!reader.Open(path))
        return;
    CPlayerSeqRow *row = nullptr;
    char token[SCRIPT_TOKEN_SIZE];
    for (;;) {
        int keyword = reader.ReadKeyword(kKeywords);
        if (keyword == SCRIPT_KEYWORD_END)
            break;
        if (keyword == kwSEQUENCE) {
            reader.ReadToken(token);
            row = FindRowByAnim(token);
            if (row == nullptr)
                Trace(0, TRACE_PLAYER, "Unknown sequence '%s'\n", token);
            continue;
        }
        if (keyword != kwSPEED && keyword != kwMINSPEED && keyword != kwMAXSPEED)
            continue; // unknown words skipped their line; other keywords leave their argument to skip it
        float value = reader.ReadNumber();
        if (row == nullptr)
            continue;
        if (keyword == kwSPEED) {
            if (AcceptSpeed("SPEED", row, value))
                row->m_Speed = value;
        } else if (keyword == kwMINSPEED) {
            if (AcceptSpeed("MINSPEED", row, value))
                row->m_MinSpeed = value == row->m_Speed ? 0.8f * value : value;
        } else if (AcceptSpeed("MAXSPEED", row, value)) {
            row->m_MaxSpeed = value == row->m_Speed ? 1.25f * value : value;
        }
    }
    reader.Close();
}

void CPlayer::ReadShotFile(const char *path)
{
    CScriptReader reader;
    if (!reader.Open(path))
        return;
    CShotRecord *row = nullptr;
    char token[SCRIPT_TOKEN_SIZE];
    for (;;) {
        int keyword = reader.ReadKeyword(kKeywords);
        if (keyword == SCRIPT_KEYWORD_END)
            break;
        if (keyword == kwSHOT_SEQUENCE) {
            reader.ReadToken(token);
            row = nullptr;
            for (int seq = 0; seq < NUM_SEQUENCES && row == nullptr; seq++)
                if (strcmp(GetSeqName(seq), token) == 0)
                    row = GetShotRecord(seq);
            if (row == nullptr)
                TraceStream(7, "\nUnknown Shot sequence '%s'???\n", token);
            continue;
        }
        if (keyword < kwPOWER_INCREASE_BACK || keyword > kwMAXIMUM_HORIZONTAL_ANGLE)
            continue;
        float value = reader.ReadNumber();
        // No speed, angle or power increase of a shot comes near the limit; a
        // value beyond it (or not a number) would launch the ball out of any
        // finite flight.
        if (row != nullptr && !(std::fabs(value) <= kShotValueLimit)) {
            Trace(-1, TRACE_PLAYER, "%s %g for '%s' refused: out of range\n", kKeywords[keyword].m_Text, (double)value,
                  token);
            continue;
        }
        if (row != nullptr)
            row->m_Values[keyword - kwPOWER_INCREASE_BACK] = value;
    }
    reader.Close();
}

void CPlayer::LoadSequenceInfo()
{
    ResetSequenceLimits();
    ReadSequenceFile("CHARS\\PLSEQ.INF");
    ReadShotFile("CHARS\\SHOTS.INF");
}

void CPlayer::BuildAnimLists(CCharFile *file)
{
    if (s_pAnimList != nullptr || file == nullptr)
        return;
    s_pAnimList = new int[NUM_SEQUENCES];
    for (int i = 0; i < NUM_SEQUENCES; i++)
        s_pAnimList[i] = -1;
    s_nInvAnim = file->GetSequenceCount();
    s_pInvAnimList = new int[s_nInvAnim > 0 ? s_nInvAnim : 1];
    for (int i = 0; i < s_nInvAnim; i++)
        s_pInvAnimList[i] = -1;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable) {
        int seq = row.m_Seq;
        TRACE_ASSERT(seq < NUM_SEQUENCES);
        TRACE_ASSERT(seq >= 0);
        if (seq < 0 || seq >= NUM_SEQUENCES)
            continue;
        int anim = file->FindSequence(row.m_Anim);
        CSequenceData *record = file->GetSequence(anim);
        if (record == nullptr) {
            if (row.m_Anim[0] != '\0')
                Trace(-1, TRACE_PLAYER, "Cannot find sequence '%s' for %s\n", row.m_Anim, GetSeqName(seq));
            continue;
        }
        record->m_Flags = static_cast<int32_t>(row.m_ShotFlags);
        record->m_Speed = row.m_Speed;
        record->m_MaxSpeed = row.m_MaxSpeed;
        record->m_MinSpeed = row.m_MinSpeed;
        TRACE_ASSERT(s_pAnimList[seq] == -1);
        s_pAnimList[seq] = anim;
        // Rows find their animation by name, so only rows naming the same animation meet here: the
        // table shares three ("hopoffrightfoot", "run", "506 - swagger doh") between two rows each
        // on purpose. The later row wins the inverse entry, as it won the record's values.
        s_pInvAnimList[anim] = seq;
    }
}

void CPlayer::FreeAnimLists()
{
    delete[] s_pAnimList;
    delete[] s_pInvAnimList;
    s_pAnimList = nullptr;
    s_pInvAnimList = nullptr;
    s_nInvAnim = 0;
}
