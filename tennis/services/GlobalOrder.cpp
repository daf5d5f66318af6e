// The witnesses' record of the global objects' order. Plain constant-initialised
// storage: it exists before the first witness is built and after the last dies.
#include "GlobalOrder.h"

namespace {

constinit int s_Events[GLOBAL_WITNESS_EVENTS] = {};
constinit int s_Count = 0;

void Record(int event)
{
    if (s_Count < GLOBAL_WITNESS_EVENTS)
        s_Events[s_Count++] = event;
}

} // namespace

CGlobalWitness::CGlobalWitness(int slot) : m_Slot(slot) { Record(slot); }

CGlobalWitness::~CGlobalWitness() { Record(-m_Slot); }

int GlobalWitnessEventCount() { return s_Count; }

const int *GlobalWitnessEvents() { return s_Events; }
