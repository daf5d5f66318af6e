// The render list's entries for the arena's flags and scoreboards and for the
// crowd: the court draws them through CourtPasses without knowing them.
#include "Court.h"
#include "CourtScoreboards.h"
#include "Crowd.h"
#include "Flag.h"

namespace {

void RenderFlag(CCourt &court, int index)
{
    if (CFlag *flag = court.GetFlag(index))
        flag->Render(false);
}

void RenderScoreboards(CCourt &court)
{
    if (CCourtScoreboards *boards = court.GetArenaScoreboards())
        boards->Render();
}

void RenderCrowd(CCourt &, int mask) { gc_Crowd.Render(mask); }

void AddCrowdSection(CCourt &, int slot, void *clump)
{
    gc_Crowd.AddCrowd(slot, static_cast<RpClump *>(clump), (int)gc_Crowd.GetDensityU(), (int)gc_Crowd.GetDensityV(),
                      gc_Crowd.GetTexCols(), gc_Crowd.GetTexRows(), gc_Crowd.GetBillboardHeight());
}

void CrowdClap(CCourt &) { gc_Crowd.Clap(); }
void CrowdFidget(CCourt &) { gc_Crowd.Fidget(); }

}  // namespace

CFlag *CCourt::GetFlag(int i) const { return i >= 0 && i < m_nFlags ? &m_pFlags[i] : nullptr; }

void InstallPropPasses(CourtPasses &passes)
{
    passes.renderFlag = RenderFlag;
    passes.renderScoreboards = RenderScoreboards;
    passes.renderCrowd = RenderCrowd;
    passes.addCrowdSection = AddCrowdSection;
    passes.crowdClap = CrowdClap;
    passes.crowdFidget = CrowdFidget;
}
