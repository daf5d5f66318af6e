// The game screens' host over the application (see TennisAppGameScreens.h).
#include "TennisAppGameScreens.h"

#include "Camera.h"
#include "Clumps.h"
#include "GameScreenHost.h"
#include "GameState.h"
#include "MenuPlayerCharacter.h"
#include "MenuScriptHandler.h"
#include "Onscreen.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "trace.h"

#include "rwcore.h"

namespace {

// A player of the match in progress as the pause panel sees it.
class CAppMenuMatchPlayer : public IMenuMatchPlayer {
public:
    // Must be set before any method is called, as none of them tests it. The host's GetPlayer
    // fills it and hands out the entry only when a player was found.
    CPlayer *player = nullptr;
    int GetPadIndex() override { return player->GetPadSlot(); }
    void SetPad(int pad) override { player->SetPad(pad); }
    int GetLabelNumber() override { return player->GetLabelNumber(); }
    int GetControllerNumber() override { return player->GetControllerNumber(); }
    const char *GetControllerLabel() override { return player->GetControllerLabel(); }
    int GetIndicatorRed() override { return player->GetIndicatorRed(); }
    int GetIndicatorGreen() override { return player->GetIndicatorGreen(); }
    int GetIndicatorBlue() override { return player->GetIndicatorBlue(); }
    const char *GetName(int font, int width) override { return player->GetName(font, width); }
};

// The match player of team (0 or 1) and index (0 or 1); null for none.
CPlayer *MatchPlayer(int team, int index)
{
    // The cast gives null for an empty place and also for a team player that is not a CPlayer, so
    // callers need just one test.
    return dynamic_cast<CPlayer *>(gc_GameState.GetPlayer(team, index));
}

// Answers the game screens from the application, the menu variables and the match state, asking
// afresh on each call so that nothing goes stale. Methods that need the application fall back to
// 0, null, false or -1 when there is none, and the setters then do nothing.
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
        // The array must hold four rows of two; they are passed on flat, row by row.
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
        // Without a current camera there is no view matrix: the result is false and out is left
        // untouched. The point goes through local copies, so in and out may be the same array.
        RwCamera *camera = gc_Camera.GetCurrentCamera();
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
    // A player over the match side's animation file, holding its racket; none
    // before the frontend build has read the file.
    IMenuPlayerCharacter *CreateMenuPlayerCharacter() override
    {
        // The cast is needed because the animation file belongs to this one kind of match; with
        // any other, the file stays null and no character is made.
        CTennisAppMatch *match = App() != nullptr ? dynamic_cast<CTennisAppMatch *>(&App()->Match()) : nullptr;
        CCharFile *file = match != nullptr ? match->GetPlayerFile() : nullptr;
        if (file == nullptr) {
            Trace(0, TRACE_MAIN, "CreateMenuPlayerCharacter: no player animation file yet\n");
            return nullptr;
        }
        // Each call makes a new object and the host keeps no pointer to it, so releasing it is up
        // to the caller.
        return new CMenuPlayerCharacterLink(file, gc_Clumps.Find("newrack1.dff"));
    }
    CPad *GetPad(int n) override { return App() != nullptr ? App()->GetPad(n) : nullptr; }
    bool IsPadReady(int n) override
    {
        const CPad *pad = GetPad(n);
        return pad != nullptr && pad->IsTypeCode99();
    }
    int GetGameMode() override { return gc_MenuScriptHandler.GetVariableIntValue("GAMEMODE"); }
    int GetDifficulty() override { return gc_MenuScriptHandler.GetVariableIntValue("DIFFICULTYLEVEL"); }
    int GetSetsPerMatch() override { return gc_MenuScriptHandler.GetVariableIntValue("SETSPERMATCH"); }
    bool IsDoubles() override { return App() != nullptr && App()->IsDoubles(); }
    bool IsMetric() override { return gc_GameState.IsMetric(); }

    // The pad's configuration, then every player it drives takes its layout again.
    void SetPadControlConfig(int pad, int config) override
    {
        // Pads outside 0 to 3 and missing pads are ignored. Below, slots 0 and 1 are team 0 and
        // slots 2 and 3 are team 1, so slot 3 is team 1, index 1.
        CPad *p = pad >= 0 && pad < 4 ? GetPad(pad) : nullptr;
        if (p == nullptr)
            return;
        p->SetControlConfig(config);
        for (int slot = 0; slot < 4; slot++)
            if (CPlayer *player = MatchPlayer(slot / 2, slot % 2); player != nullptr && player->GetPadSlot() == pad)
                player->SetPad(pad);
    }

    // The match in progress.
    int GetServingTeam() override { return gc_GameState.GetScore().GetServingTeam(); }
    int GetServerIndex() override
    {
        const CTeamPlayer *server = gc_GameState.GetServer();
        const int team = GetServingTeam();
        // The answer is 1 only when the server is the serving team's second player and not also
        // its first. With no server, or one found in neither place, it is 0.
        return server != nullptr && server != gc_GameState.GetPlayer(team, 0) && server == gc_GameState.GetPlayer(team, 1)
                   ? 1
                   : 0;
    }
    const char *GetTeamDisplayName(int team) override { return gc_GameState.GetTeamDisplayName(team); }
    int GetCurrentSet() override { return gc_GameState.GetScore().GetCurrentSet(); }
    int GetGames(int team) override
    {
        const CMatchScore &score = gc_GameState.GetScore();
        return score.GetGamesInSet(team, score.GetCurrentSet());
    }
    // The arguments change places: the screens give the set first, while the score wants the team
    // first.
    int GetGamesInSet(int set, int team) override { return gc_GameState.GetScore().GetGamesInSet(team, set); }
    const char *GetPoints(int team) override { return gc_GameState.GetScore().GetPoints(team); }
    IMenuMatchPlayer *GetPlayer(int team, int index) override
    {
        if (team < 0 || team > 1 || index < 0 || index > 1)
            return nullptr;
        // Team 1, index 0 uses entry 2. The entry belongs to the host and is pointed at the
        // current player on each call, so screens must not delete it, and should ask again rather
        // than keep it: a later call that finds no player leaves the entry empty.
        CAppMenuMatchPlayer &entry = m_Players[team * 2 + index];
        entry.player = MatchPlayer(team, index);
        return entry.player != nullptr ? &entry : nullptr;
    }

private:
    // Looked up on each use instead of stored, because the host is a static object and the
    // application may not exist at the time of a call.
    static CTennisApp *App() { return GetTennisApp(); }
    CAppMenuMatchPlayer m_Players[4];
};

// The one host, which also holds the four player entries. Being static, it outlives each install
// and removal, so the pointer handed to the screens stays valid.
CAppGameScreenHost s_Host;

} // namespace

void InstallGameScreenHost() { SetGameScreenHost(&s_Host); }

// After this the screens have no host until InstallGameScreenHost is called again; the host object
// itself is not destroyed.
void RemoveGameScreenHost() { SetGameScreenHost(nullptr); }
