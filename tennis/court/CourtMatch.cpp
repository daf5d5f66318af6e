// The court's default match host and the installed one; see CourtMatch.h.
#include "CourtMatch.h"

#include "SoundManager.h"

namespace {

// An empty singles match on court 0 with no ball, every official shown.
class CNoCourtMatch final : public ICourtMatch {
public:
    // Events are dropped, so code that reports them need not ask whether a match is installed.
    void RecordMatchEvent(int, int, int, float, int, int, float) override {}
    bool IsSinglesMatch() override { return true; }
    bool IsDoubles() override { return false; }
    int GetCourtIndex() override { return 0; }
    bool IsSplitScreen() override { return false; }
    double GetGameTime() override { return 0.0; }
    bool GetSpareFlag() override { return false; }
    bool LineJudgeDetail() override { return true; }
    bool BallBoyDetail() override { return true; }
    bool UmpireDetail() override { return true; }
    // Callers must be ready for null here, as they must between balls of a real match.
    ICourtBall *GetBall() override { return nullptr; }
    ICourtBall *GetWatchedBall() override { return nullptr; }
    bool IsGameOnscreen() override { return true; }
};

CNoCourtMatch s_Defaults;
ICourtMatch *s_pMatch = nullptr;

} // namespace

void ICourtMatch::PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency)
{
    gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
}

// Never returns null, so callers use the result directly.
ICourtMatch *GetCourtMatch() { return s_pMatch ? s_pMatch : &s_Defaults; }
// The pointer is only borrowed: the match must pass null before it is destroyed, which brings the
// defaults back.
void SetCourtMatch(ICourtMatch *match) { s_pMatch = match; }
