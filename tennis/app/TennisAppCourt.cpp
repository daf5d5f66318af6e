// Court start's own pieces: the arena's index from its name, the loading
// estimate the loading page shows and the replay camera every court needs.
#include "TennisAppCourt.h"

#include "Camera.h"
#include "CameraDef.h"
#include "TennisApp.h"
#include "trace.h"

#include <cstring>

namespace {

const char *const kCourtNames[COURT_NAME_COUNT] = {"AUSTRALI", "BRAZIL", "JAPAN",  "CROATIA", "CZECH",   "FRANCE",
                                                   "GERMANY",  "BRITAIN", "ITALY", "KENYA",   "MEXICO",  "MOROCCO",
                                                   "SLOVAK",   "SPAIN",  "SWEDEN", "USA"};

// Surface codes by court: grass 3, 11, 14, 15; clay 5, 8, 10, 13; hard 0, 1,
// 7, 9; carpet 2, 4, 6, 12 (the cup's four surface groups).
const int kCourtSurfaceCodes[COURT_NAME_COUNT] = {4, 4, 8, 1, 8, 2, 8, 4, 2, 4, 2, 1, 8, 2, 1, 1};

// Bytes to load per arena: singles, doubles. The table has no row for "USA".
const int kCourtLoadBytes[15][2] = {
    {3578969, 2962930}, {3284279, 2616241}, {4145580, 2253196}, {3596214, 2796965}, {3915640, 3058234},
    {4361293, 3534899}, {3385004, 2655235}, {4121623, 3488722}, {3597602, 3148163}, {3642106, 3043084},
    {3880983, 3667022}, {3995461, 3422595}, {3192526, 2713042}, {3230116, 2507402}, {3372892, 1936103},
};

constexpr int kBaseLoadBytes = 1346000;
constexpr int kPlayerLoadBytes = 270000 + 41000;

} // namespace

int CourtIndexOf(const char *name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < COURT_NAME_COUNT; i++)
        if (strcmp(name, kCourtNames[i]) == 0)
            return i;
    return -1;
}

const char *CourtNameOf(int index) { return index >= 0 && index < COURT_NAME_COUNT ? kCourtNames[index] : nullptr; }

int CourtSurfaceCodeOf(int index) { return index >= 0 && index < COURT_NAME_COUNT ? kCourtSurfaceCodes[index] : 0; }

int EstimateCourtLoad(int court, bool singles, const int *models, int players)
{
    // A court outside the table (an unknown name, or "USA") is estimated as court 0.
    const int row = court >= 0 && court < 15 ? court : 0;
    int bytes = kBaseLoadBytes + kCourtLoadBytes[row][singles ? 0 : 1];
    for (int i = 0; i < players; i++)
        if (models[i] >= 0 && models[i] <= 30)
            bytes += kPlayerLoadBytes;
    return bytes;
}

CCameraDef *EnsureReplayCamera(CCamera &camera)
{
    if (CCameraDef *found = camera.FindCameraDef("Replay Cam"))
        return found;
    CCameraDef *def = camera.NewCameraDef();
    if (def == nullptr) {
        Trace(0, TRACE_MAIN, "No room for the replay camera\n");
        return nullptr;
    }
    def->SetName("Replay Cam");
    def->SetClip(1.0f, 64.0f);
    def->SetFOV(0.2f, 0.0f, 1.0f, false);
    def->SetMode(2);
    def->SetPositionKind(0);
    def->SetDestKind(3);
    return def;
}
