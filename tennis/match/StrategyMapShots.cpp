// The hit's strategy answered by the hitting player's own strategy map.
#include "Player.h"
#include "ShotStrategy.h"
#include "StrategyMap.h"

namespace {

// Holds no state: each call looks up the player's own map, and a player without one yields false,
// which sends the hit to its defaults.
class CStrategyMapShots : public IShotStrategy {
public:
    bool GetServeTarget(CPlayer *server, CTeam *receivers, float *x, float *z) override
    {
        CStrategyMap *map = server != nullptr ? server->GetStrategyMap() : nullptr;
        if (map == nullptr)
            return false;
        RwV2d t;
        map->GetServeTarget(&t, server, receivers);
        *x = t.x;
        *z = t.y;
        return true;
    }

    bool GetReturnTarget(CPlayer *player, uint32_t *shotFlags, const CShotRecord &row, CTeam *opponents, float *x,
                         float *z, bool *lob) override
    {
        CStrategyMap *map = player != nullptr ? player->GetStrategyMap() : nullptr;
        // On this path none of the outputs, *lob included, is written.
        if (map == nullptr || opponents == nullptr)
            return false;
        // The flags pointer is read unchecked, so it must not be null even though the map ignores
        // the value.
        const RwV3d *t = map->GetReturnTarget(player, static_cast<int>(*shotFlags), row, opponents, lob);
        *x = t->x;
        *z = t->z;
        return true;
    }

    bool GetMovePosition(CPlayer *player, RwV3d *out) override
    {
        // The result is copied to *out, so a later call that reuses the shared storage cannot
        // change it.
        CStrategyMap *map = player != nullptr ? player->GetStrategyMap() : nullptr;
        if (map == nullptr)
            return false;
        *out = *map->GetMovePosition(player);
        return true;
    }

    void UpdateSkill(CPlayer *player) override
    {
        if (player != nullptr && player->GetStrategyMap() != nullptr)
            player->GetStrategyMap()->UpdateSkill();
    }
};

} // namespace

IShotStrategy *GetStrategyMapShots()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static CStrategyMapShots s_Shots;
    return &s_Shots;
}
