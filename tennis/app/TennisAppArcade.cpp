// The arcade ladder's loading step: before each round's court the computer
// sides get opponents the ladder has not met, the round picks its arena and
// the ladder's own loading page comes up.
#include "TennisApp.h"

#include "MenuScriptHandler.h"
#include "trace.h"

namespace {

// The arena of each round, 1 to 5.
const char *const kArcadeCourts[5] = {"MOROCCO", "ITALY", "GERMANY", "USA", "BRITAIN"};

} // namespace

void CTennisApp::ShowArcadeLoadingScreen()
{
    CMenuScriptHandler &menus = gc_MenuScriptHandler;
    const bool doubles = menus.GetVariableIntValue("ARCADEMODE") != 0;
    const int round = menus.GetVariableIntValue("ARCADEROUND");
    if (round == 1) {
        const int humans[2] = {GetPlayerModel(0), GetPlayerModel(1)};
        m_ArcadeLadder.Start(humans, doubles ? 2 : 1);
    }
    auto drawFor = [&](int slot) {
        if (GetControllerAssignment(slot) == -1)
            SetPlayerModel(slot, m_ArcadeLadder.PickOpponent(GetRosterSize()));
    };
    if (doubles) {
        menus.SetVariableInt("ARCADEHUMANPARTNER", GetControllerAssignment(1) != -1 ? 1 : 0);
        drawFor(2);
        drawFor(3);
    } else {
        drawFor(0);
        drawFor(1);
    }
    if (round >= 1 && round <= 5)
        menus.SetVariableString("COURTNAME", kArcadeCourts[round - 1]);
    else
        Trace(0, TRACE_MAIN, "Arcade: no court for round %d\n", round);
    if (!m_LoadingPageUp)
        menus.GotoMenu(doubles ? "ARCADEMENUDOUBLES" : "ARCADMENUSINGLES", 0, false, 0);
    m_LoadingPageUp = true;
}
