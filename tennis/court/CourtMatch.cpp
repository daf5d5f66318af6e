// The court's default match host and the installed one; see CourtMatch.h.
#include "CourtMatch.h"

#include "SoundManager.h"

namespace {

ICourtMatch s_Defaults;
ICourtMatch *s_pMatch = nullptr;

} // namespace

void ICourtMatch::PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency)
{
    gc_Sound.PlaySampleDelayed(sample, delay, channel, level, pan, frequency);
}

ICourtMatch *GetCourtMatch() { return s_pMatch ? s_pMatch : &s_Defaults; }
void SetCourtMatch(ICourtMatch *match) { s_pMatch = match; }
