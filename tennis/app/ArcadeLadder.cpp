// The arcade ladder's opponents; see ArcadeLadder.h.
#include "ArcadeLadder.h"

#include "GameRand.h"
#include "trace.h"

void CArcadeLadder::Start(const int *models, int count)
{
    m_Count = 0;
    for (int i = 0; i < count && m_Count < ARCADE_USED_MAX; i++)
        m_Used[m_Count++] = models[i];
}

bool CArcadeLadder::IsUsed(int index) const
{
    for (int i = 0; i < m_Count; i++)
        if (m_Used[i] == index)
            return true;
    return false;
}

int CArcadeLadder::PickOpponent(int rosterSize)
{
    const int pool = rosterSize < 32 ? rosterSize : 32;
    // A roster shorter than the ladder needs would never give an unused index.
    int free = 0;
    for (int i = 0; i < pool; i++)
        free += IsUsed(i) ? 0 : 1;
    if (free == 0 || m_Count >= ARCADE_USED_MAX) {
        Trace(0, TRACE_MAIN, "Arcade: no unused opponent in a roster of %d - using record 0\n", rosterSize);
        return 0;
    }
    int r;
    do
        r = GameRand() % 32 % pool;
    while (IsUsed(r));
    m_Used[m_Count++] = r;
    return r;
}
