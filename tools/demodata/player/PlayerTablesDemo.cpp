// The demo tuning files exercise every keyword of both files, a name that is
// no sequence, a MINSPEED equal to SPEED (which stores 0.8 x SPEED) and a
// keyword of the other file (whose argument then skips its line).
#include "PlayerTablesDemo.h"

#include "PlayerSequence.h"

#include <set>

namespace {

const char kSequenceFile[] =
    "// Player sequence speeds: the first row of each animation name.\n"
    "SEQUENCE \"wait\"\n"
    "SPEED 1.2\n"
    "MINSPEED 1.2 // equal to SPEED: 0.8 x\n"
    "MAXSPEED 1.6\n"
    "SEQUENCE \"run\"\n"
    "SPEED 1.0\n"
    "MAXSPEED 1.3\n"
    "SEQUENCE \"316 - forehand mid\"\n"
    "SPEED 1.1\n"
    "MINSPEED 0.9\n"
    "MAXSPEED 1.4\n"
    "SEQUENCE \"no such move\"\n"
    "SPEED 2\n"
    "SEQUENCE \"251 - Smash\"\n"
    "POWER_INCREASE_BACK 3 SPEED 1.05 // the shot file's keyword: the rest of the line is skipped\n";

const char kShotFile[] =
    "// Shot return limits by sequence name.\n"
    "SHOT_SEQUENCE \"seqFOREMID22\"\n"
    "POWER_INCREASE_BACK 3.1\n"
    "POWER_INCREASE_FRONT 1.5\n"
    "MINIMUM_SPEED 25\n"
    "MAXIMUM_SPEED 55\n"
    "MAXIMUM_VERTICAL_ANGLE 12\n"
    "MINIMUM_HORIZONTAL_ANGLE -0.2\n"
    "MAXIMUM_HORIZONTAL_ANGLE 0.08\n"
    "SHOT_SEQUENCE \"seqSMASH\"\n"
    "MAXIMUM_SPEED 100\n"
    "SHOT_SEQUENCE \"seqNOSUCHSHOT\"\n"
    "MAXIMUM_SPEED 1\n"
    "SHOT_SEQUENCE \"seqBACKMID\"\n"
    "SPEED 1.5 MAXIMUM_SPEED 77 // the sequence file's keyword: the rest of the line is skipped\n";

std::vector<uint8_t> Bytes(const char *text, size_t size) { return std::vector<uint8_t>(text, text + size - 1); }

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoPlayerTableFiles()
{
    return {{"CHARS\\PLSEQ.INF", Bytes(kSequenceFile, sizeof(kSequenceFile))},
            {"CHARS\\SHOTS.INF", Bytes(kShotFile, sizeof(kShotFile))}};
}

std::vector<std::pair<std::string, bool>> DemoPlayerAnimationNames()
{
    // A sequence of the shot table is a shot whatever its row's flags say:
    // the shot search plays only shots.
    std::set<int> shots;
    for (const CShotRecord &row : gc_ShotTable)
        if (row.m_Seq >= 0)
            shots.insert(row.m_Seq);
    std::vector<std::pair<std::string, bool>> names;
    std::set<std::string> seen;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (seen.insert(row.m_Anim).second)
            names.push_back({row.m_Anim, row.m_ShotFlags != 0 || shots.count(row.m_Seq) != 0});
    return names;
}
