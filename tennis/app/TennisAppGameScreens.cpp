// The game screens' host over the application (see TennisAppGameScreens.h).
#include "TennisAppGameScreens.h"

#include "GameScreenHost.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "TennisApp.h"

#include "rwcore.h"

namespace {

class CAppGameScreenHost : public IGameScreenHost {
public:
    int GetRosterSize() override { return App() != nullptr ? App()->GetRosterSize() : 0; }
    CPlayerInfo *GetPlayerInfo(int i) override
    {
        // The screens edit a record's name (the name editor): the roster is the application's own.
        return App() != nullptr ? const_cast<CPlayerInfo *>(App()->GetPlayerInfo(i)) : nullptr;
    }
    void SetGamePlayers(const int (*players)[2]) override
    {
        if (App() != nullptr && players != nullptr)
            App()->SetGamePlayers(players[0][0], players[0][1], players[1][0], players[1][1], players[2][0],
                                  players[2][1], players[3][0], players[3][1]);
    }
    void SetPlayerModel(int slot, int index) override
    {
        if (App() != nullptr)
            App()->SetPlayerModel(slot, index);
    }
    void SetControllerAssignment(int slot, int pad) override
    {
        if (App() != nullptr)
            App()->SetControllerAssignment(slot, pad);
    }
    int GetControllerAssignment(int slot) override
    {
        return App() != nullptr ? App()->GetControllerAssignment(slot) : -1;
    }
    float GetPulse() override { return App() != nullptr ? App()->GetPulse() : 0.0f; }
    void *GetOverlayImageRaster(int slot) override { return gc_Onscreen.GetImageRaster(slot); }
    bool TransformToView(const float in[3], float out[3]) override
    {
        RwCamera *camera = RwCameraGetCurrentCamera();
        const RwMatrix *view = camera != nullptr ? RwCameraGetViewMatrix(camera) : nullptr;
        if (view == nullptr)
            return false;
        const RwV3d point = {in[0], in[1], in[2]};
        RwV3d result;
        RwV3dTransformPoints(&result, &point, 1, view);
        out[0] = result.x;
        out[1] = result.y;
        out[2] = result.z;
        return true;
    }
    int GetMatchOverState() override { return App() != nullptr ? App()->GetMatchOverState() : 0; }
    CPad *GetPad(int n) override { return App() != nullptr ? App()->GetPad(n) : nullptr; }
    int GetGameMode() override { return gc_MenuScriptHandler.GetVariableIntValue("GAMEMODE"); }
    int GetDifficulty() override { return gc_MenuScriptHandler.GetVariableIntValue("DIFFICULTYLEVEL"); }
    int GetSetsPerMatch() override { return gc_MenuScriptHandler.GetVariableIntValue("SETSPERMATCH"); }
    bool IsDoubles() override { return App() != nullptr && App()->IsDoubles(); }

private:
    static CTennisApp *App() { return GetTennisApp(); }
};

CAppGameScreenHost s_Host;

} // namespace

void InstallGameScreenHost() { SetGameScreenHost(&s_Host); }

void RemoveGameScreenHost() { SetGameScreenHost(nullptr); }
