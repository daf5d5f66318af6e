// The installed game-screen host and the roster checks the screens share.
#include "GameScreenHost.h"

#include "MenuScriptHandler.h"
#include "MenuSound.h"
#include "trace.h"

namespace {

// Before the application installs its host: no roster, pads, camera, match
// or players; the set-up calls go nowhere.
class CNoGameScreenHost : public IGameScreenHost {
public:
    // With a size of 0, GameScreenPlayerInfo refuses every index before it asks this host for a
    // record.
    int GetRosterSize() override { return 0; }
    CPlayerInfo *GetPlayerInfo(int) override { return nullptr; }
    void SetGamePlayers(const int (*)[2]) override {}
    void SetPlayerModel(int, int) override {}
    void SetControllerAssignment(int, int) override {}
    int GetControllerAssignment(int) override { return -1; }
    float GetPulse() override { return 0.0f; }
    void *GetOverlayImageRaster(int) override { return nullptr; }
    // False tells the caller that the output point was not written.
    bool TransformToView(const float[3], float[3]) override { return false; }
    int GetMatchOverState() override { return 0; }
    IMenuPlayerCharacter *CreateMenuPlayerCharacter() override { return nullptr; }
    CPad *GetPad(int) override { return nullptr; }
    bool IsPadReady(int) override { return false; }
    void SetPadControlConfig(int, int) override {}
    bool IsMetric() override { return true; }
    int GetGameMode() override { return 0; }
    int GetDifficulty() override { return 0; }
    int GetSetsPerMatch() override { return 1; }
    bool IsDoubles() override { return false; }
    int GetServingTeam() override { return 0; }
    int GetServerIndex() override { return 0; }
    // The text getters give an empty string, not null, so the result can be printed without a
    // check.
    const char *GetTeamDisplayName(int) override { return ""; }
    int GetCurrentSet() override { return 0; }
    int GetGames(int) override { return 0; }
    int GetGamesInSet(int, int) override { return 0; }
    const char *GetPoints(int) override { return ""; }
    IMenuMatchPlayer *GetPlayer(int, int) override { return nullptr; }
};

CNoGameScreenHost s_DefaultHost;
// Never null: it starts at the default host, and SetGameScreenHost, the one place that changes it,
// swaps a null for that host. The functions below therefore call through it unchecked.
IGameScreenHost *s_Host = &s_DefaultHost;

} // namespace

// Only the pointer is kept, so an installed host must stay alive until another host or null
// replaces it.
void SetGameScreenHost(IGameScreenHost *host)
{
    s_Host = host != nullptr ? host : &s_DefaultHost;
}

IGameScreenHost &GetGameScreenHost()
{
    return *s_Host;
}

int GameScreenRosterSize()
{
    int size = s_Host->GetRosterSize();
    // The host's count is held to 0..GAME_SCREEN_ROSTER: -1 gives 0 and 40 gives 32.
    return size < 0 ? 0 : size > GAME_SCREEN_ROSTER ? GAME_SCREEN_ROSTER : size;
}

CPlayerInfo *GameScreenPlayerInfo(int i, const char *who)
{
    // The clamped size is the bound, so record 32 is refused even when the host reports 40
    // records.
    if (i < 0 || i >= GameScreenRosterSize()) {
        Trace(0, TRACE_MENUS, "%s: no roster record %d (roster of %d)\n", who, i, GameScreenRosterSize());
        return nullptr;
    }
    return s_Host->GetPlayerInfo(i);
}

int GameScreenPictureNumber(int i)
{
    // Maps a roster record to a zero-based picture: record 4 holds 16 and gives 17, record 6 holds
    // 4 and gives 5. The 1 added on return keeps 0 free for "none".
    static const short s_Pictures[GAME_SCREEN_ROSTER] = {0,  1,  2,  3,  16, 17, 4,  5,  6,  7,  8,
                                                         9,  10, 11, 12, 13, 14, 15, 18, 19, 20, 21,
                                                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    if (i < 0 || i >= GAME_SCREEN_ROSTER)
        return 0;
    return s_Pictures[i] + 1;
}

void GameScreenSound(int id)
{
    // Without a sound object the request is dropped silently.
    IMenuSound *sound = gc_MenuScriptHandler.GetSound();
    if (sound != nullptr)
        sound->PlaySfx(id, -1, -1);
}
