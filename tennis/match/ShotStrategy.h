// Where a computer player aims its serve and returns and where it recovers
// to: the hit asks the installed strategy. Without one, the serve goes to the
// default service-box point and a return to the middle of the far half.
#pragma once

#include "rwcore.h"

#include <cstdint>

class CPlayer;
class CTeam;
struct CShotRecord;

class IShotStrategy {
public:
    virtual ~IShotStrategy() = default;
    // The serve target (x, z) in the server's own frame; false for the default.
    virtual bool GetServeTarget(CPlayer *server, CTeam *receivers, float *x, float *z) = 0;
    // A return's target and whether to lob; false for the default.
    virtual bool GetReturnTarget(CPlayer *player, uint32_t *shotFlags, const CShotRecord &row, CTeam *opponents,
                                 float *x, float *z, bool *lob) = 0;
    // Where the player recovers to after the shot; false to stay.
    virtual bool GetMovePosition(CPlayer *player, RwV3d *out) = 0;
    // The skill update before a return is aimed.
    virtual void UpdateSkill(CPlayer *player) = 0;
};

// Installs the strategy (null: the defaults).
void SetShotStrategy(IShotStrategy *strategy);
IShotStrategy *GetShotStrategy();
