// The hosts the application gives the court, the characters, the menus' sound
// and the national-team cup: the scoreboards' score and names, the net's
// models and shadow picture (overlay image 6), the characters' crowd and replay queries, light count and shadow racket,
// the flags' dictionary query, the menu commands' sound, the cup's match
// rules and players, and the saves' settings and cup record.
#include "TennisAppPresentHosts.h"

#include "AnimCharBallLink.h"
#include "Camera.h"
#include "Clumps.h"
#include "Court.h"
#include "Flag.h"
#include "GameSavesHost.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "MenuSound.h"
#include "Net.h"
#include "NetCourtHost.h"
#include "Onscreen.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "ScoreboardHost.h"
#include "SoundManager.h"
#include "TennisApp.h"
#include "WorldGroupHost.h"
#include "WorldGroupTournament.h"

#include <cstdio>

namespace {

// Null while no application exists. The callers below test it before use and then answer null,
// false or 0, or do nothing, so a host can be asked before the application is made and after it is
// deleted.
CTennisApp *App() { return GetTennisApp(); }

// Reads the game state and the application afresh on each call. The name buffers are the one thing
// it keeps, so a board sees a changed score at its next request.
class CAppScoreboardHost : public IScoreboardHost {
public:
    bool IsSingles() override { return gc_GameState.IsSingles(); }
    // Asks the application, while IsSingles asks the game state. Without an application this is
    // false whatever IsSingles says, so don't derive one from the other.
    bool IsDoubles() override { return App() != nullptr && App()->IsDoubles(); }
    // Each player's name has its own buffer: a board asks for all of them
    // before it draws any.
    const char *GetPlayerName(int team, int index, int font, int width) override
    {
        const CTeamPlayer *player = gc_GameState.GetPlayer(team, index);
        // The range test protects the buffer index below: team and index must each be 0 or 1. A
        // null result means there is no name to draw.
        if (player == nullptr || App() == nullptr || team < 0 || team > 1 || index < 0 || index > 1)
            return nullptr;
        // Team 1, index 0 takes buffer 1 * 2 + 0 = 2. The pointer stays good after the call, but
        // asking again for the same player overwrites the text, even when the font or width
        // differs.
        char *name = m_Names[team * 2 + index];
        App()->ShortenNameToWidth(name, PLAYER_NAME_SIZE, player->GetName(), font, width);
        return name;
    }
    // Hands out the player's full name, neither shortened nor put in a buffer of this host, unlike
    // GetPlayerName.
    const char *GetPlayerNameByIndex(int n) override
    {
        const CTeamPlayer *player = gc_GameState.GetPlayerByIndex(n);
        return player != nullptr ? player->GetName() : nullptr;
    }
    const char *GetPoints(int team) override { return gc_GameState.GetScore().GetPoints(team); }
    int GetCurrentSet() override { return gc_GameState.GetScore().GetCurrentSet(); }
    int GetGames(int team, int set) override { return gc_GameState.GetScore().GetGamesInSet(team, set); }
    int GetSetsWon(int team) override { return gc_GameState.GetScore().GetSetsWon(team); }
    int GetCurrentSetGames(int team) override
    {
        // The set number and the games come from one score object, so the pair can't be mixed from
        // two matches.
        const CMatchScore &score = gc_GameState.GetScore();
        return score.GetGamesInSet(team, score.GetCurrentSet());
    }
    int GetMatchOverState() override { return App() != nullptr ? App()->GetMatchOverState() : 0; }
    double GetGameTime() override { return App() != nullptr ? App()->GetGameTime() : 0.0; }

private:
    char m_Names[4][PLAYER_NAME_SIZE];
};

// The one-player scored practice (mode 6) plays without a net; the model-net
// switch is on from the application's start, so doubles draws the models.
class CAppNetHost : public CNetCourtHost {
public:
    bool IsNetHidden() override { return gc_GameState.GetGameMode() == 6; }
    bool IsModelNetOn() override { return true; }
};

// Passed by name to the characters' host in InstallPresentationHosts. Without an application
// nothing counts as replaying.
bool IsReplayPlaying() { return App() != nullptr && App()->IsReplaying(); }
int CourtLightCount() { return gc_Court.GetNumLights(); }
// The shadow racket, else the racket.
RpClump *ShadowRacket()
{
    // Both models are looked up by name at each call, so a clump loaded later is found without
    // installing the host again. The fallback's result is passed on untested, so the caller must
    // be ready for null.
    RpClump *racket = gc_Clumps.Find("shadrak.dff");
    return racket != nullptr ? racket : gc_Clumps.Find("newrack1.dff");
}
RwTexDictionary *MenuDictionary(int slot) { return gc_MenuScriptHandler.GetTexDictionary(slot); }

// Forwards each request to gc_Sound with the arguments in the same order, so the menus need no
// knowledge of the sound manager.
class CAppMenuSound : public IMenuSound {
public:
    void PlaySfx(int id, int channel, int frequency) override { gc_Sound.PlaySfx(id, channel, frequency); }
    bool IsChannelPlaying(int channel) override { return gc_Sound.IsChannelPlaying(channel); }
    bool PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency) override
    {
        return gc_Sound.PlaySampleDelayed(id, delay, channel, level, pan, frequency);
    }
    bool StartCrowdStream(int stream, int level) override { return gc_Sound.StartCrowdStream(stream, level); }
    void PlayCommentaryStream(int id, int level, int a, int b) override
    {
        gc_Sound.PlayCommentaryStream(id, level, a, b);
    }
    void StopCommentaryStream() override { gc_Sound.StopCommentaryStream(); }
    void PlayMusic(int track) override { gc_Sound.PlayMusic(track); }
    void StopMusic() override { gc_Sound.StopMusic(); }
    void PauseAll() override { gc_Sound.PauseAll(); }
    void ResumeAll() override { gc_Sound.ResumeAll(); }
};

// Lets the cup read and change the match without knowing the game state or the application. The
// rules it reads here are those in force, whereas the saves' host below reads the person's own.
class CAppWorldGroupHost : public IWorldGroupHost {
public:
    int GetSetsPerMatch() override { return gc_GameState.GetSetsPerMatch(); }
    bool IsMetric() override { return gc_GameState.IsMetric(); }
    int GetGamesPerSet() override { return gc_GameState.GetGamesPerSet(); }
    // Stores the number but does not call TakeMatchRulesAsOwn, as the saves' host does. That
    // difference keeps a cup rubber's rules apart from the person's own; the same holds for the
    // games below.
    void SetSetsPerMatch(int sets) override { gc_GameState.SetSetsPerMatch(sets, true); }
    void SetGamesPerSet(int games) override { gc_GameState.SetGamesPerSet(games, true); }
    bool GetTieBreak() override { return gc_GameState.GetTieBreak(); }
    bool GetSetRecord(int set, int *games0, int *games1) override
    {
        // A set without a record gives 0 and 0 with a false result. Both outputs are written
        // either way, so the caller needs the result to tell a missing set from one standing at
        // 0-0.
        const SSetRecord *record = gc_GameState.GetScore().GetSetRecord(set);
        *games0 = record != nullptr ? record->m_Games[0] : 0;
        *games1 = record != nullptr ? record->m_Games[1] : 0;
        return record != nullptr;
    }
    void SetTeamDisplayName(int team, const char *name, const char *caption) override
    {
        gc_GameState.SetTeamDisplayName(team, name, caption);
    }
    // The argument must point to at least four pairs. They are spread in row order into eight
    // numbers: pair 0 becomes arguments one and two, pair 3 arguments seven and eight.
    void SetGamePlayers(const int (*players)[2]) override
    {
        if (App() != nullptr)
            App()->SetGamePlayers(players[0][0], players[0][1], players[1][0], players[1][1], players[2][0],
                                  players[2][1], players[3][0], players[3][1]);
    }
    void SetPlayerModel(int slot, int index) override
    {
        if (App() != nullptr)
            App()->SetPlayerModel(slot, index);
    }
    bool GetPlayerInfo(int index, SPlayerInfoView *view) override
    {
        const CPlayerInfo *info = App() != nullptr ? App()->GetPlayerInfo(index) : nullptr;
        // On failure the view is left as it was, so the caller must look at the result before
        // reading any field.
        if (info == nullptr)
            return false;
        view->m_Name = info->m_Name;
        view->m_HomeTown = info->m_HomeTown;
        view->m_Year = info->m_Year;
        // The height and the serve speed go over unconverted: the view's field names carry the
        // units, and a height of 74 arrives as 74.
        view->m_HeightInches = info->m_Height;
        view->m_ServeSpeedMph = info->m_ServeSpeed;
        return true;
    }
};

// The saves read and restore the settings of the sound manager, the game
// state and the camera, and the cup's record.
class CAppSavesHost : public CGameSavesHost {
public:
    int GetAudioMode() override { return gc_Sound.GetAudioMode(); }
    int GetSfxVolume() override { return gc_Sound.GetSfxVolume(); }
    int GetSpeechVolume() override { return gc_Sound.GetSpeechVolume(); }
    int GetMusicVolume() override { return gc_Sound.GetMusicVolume(); }
    int GetCrowdVolume() override { return gc_Sound.GetCrowdVolume(); }
    int GetCommentaryVolume() override { return gc_Sound.GetCommentaryVolume(); }
    void SetAudioMode(int mode, bool store) override { gc_Sound.SetAudioMode(mode, store); }
    void SetSfxVolume(int volume, bool store) override { gc_Sound.SetSfxVolume(volume, store); }
    void SetSpeechVolume(int volume, bool store) override { gc_Sound.SetSpeechVolume(volume, store); }
    void SetMusicVolume(int volume, bool store) override { gc_Sound.SetMusicVolume(volume, store); }
    void SetCrowdVolume(int volume, bool store) override { gc_Sound.SetCrowdVolume(volume, store); }
    void SetCommentaryVolume(int volume, bool store) override { gc_Sound.SetCommentaryVolume(volume, store); }

    int GetGameSpeedMode() override { return gc_GameState.GetGameSpeedMode(); }
    // The settings file keeps the person's own rules, never a loaded
    // tournament's or a cup rubber's standing in Options; rules read from a
    // settings record are the person's.
    int GetSetsPerMatch() override { return gc_GameState.GetOwnSetsPerMatch(); }
    // The saves take a number here, 1 for on and 0 for off, although the setter below takes a
    // bool.
    int GetTieBreak() override { return gc_GameState.GetTieBreak() ? 1 : 0; }
    int GetDifficulty() override { return gc_GameState.GetDifficulty(); }
    int GetDifficultyLevel() override { return gc_GameState.GetDifficultyLevel(); }
    int GetGamesPerSet() override { return gc_GameState.GetOwnGamesPerSet(); }
    void SetGameSpeed(int speed, bool store) override { gc_GameState.SetGameSpeed(speed, store); }
    void SetSetsPerMatch(int sets, bool store) override
    {
        // The new number has to be in force before the rules are taken as the person's own; in the
        // other order the own rules would miss it.
        gc_GameState.SetSetsPerMatch(sets, store);
        gc_GameState.TakeMatchRulesAsOwn();
    }
    void SetTieBreak(bool on, bool store) override { gc_GameState.SetTieBreak(on, store); }
    void SetDifficultyLevel(int level, bool store) override { gc_GameState.SetDifficultyLevel(level, store); }
    void SetAIDifficultyLevel(int level, bool store) override { gc_GameState.SetAIDifficultyLevel(level, store); }
    void SetGamesPerSet(int games, bool store) override
    {
        // Takes the rules again, so after both this and SetSetsPerMatch have run the own rules
        // hold both restored numbers, whichever setter came first.
        gc_GameState.SetGamesPerSet(games, store);
        gc_GameState.TakeMatchRulesAsOwn();
    }

    // As with the tie-break, the switch is read as 1 or 0 and set as a bool.
    int GetWidescreen() override { return gc_Camera.GetWidescreen() ? 1 : 0; }
    int GetScreenX() override { return gc_Camera.GetScreenX(); }
    int GetScreenY() override { return gc_Camera.GetScreenY(); }
    int GetGamma() override { return gc_Camera.GetGamma(); }
    void SetWidescreen(bool on, int view, bool store) override { gc_Camera.SetWidescreen(on, view, store); }
    void SetScreenPosition(int x, int y, bool store) override { gc_Camera.SetScreenPosition(x, y, store); }
    void SetGamma(int value, bool store) override { gc_Camera.SetGamma(value, store); }

    CPad *GetPad(int n) override { return App() != nullptr ? App()->GetPad(n) : nullptr; }

    // The leading :: in the body names the free function. Without it the name would mean this
    // method, which would call itself without end; the load and display-name methods need it for
    // the same reason.
    void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *state) override
    {
        ::SaveWorldGroupTournament(name, nameSize, state);
    }
    bool LoadWorldGroupTournament(const unsigned char *state) override { return ::LoadWorldGroupTournament(state); }
    // Tests a record by reading it into a local that is then dropped, so the result is a plain yes
    // or no and the caller receives no cup data.
    bool IsWorldGroupSaveReadable(const unsigned char *state) override
    {
        SWorldGroupTournament record;
        return ReadWorldGroupRecord(state, &record);
    }
    void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *state) override
    {
        ::GetWorldGroupSaveDisplayName(name, nameSize, state);
    }
};

// These objects are installed by address, so they must outlive their use. As statics they last as
// long as the program, and removing them merely clears the pointers.
CAppScoreboardHost s_Scoreboards;
CAppNetHost s_Net;
CAnimCharMatchHost s_Characters;
CAppMenuSound s_MenuSound;
CAppWorldGroupHost s_Cup;
CAppSavesHost s_Saves;

} // namespace

// Nothing is created here, so calling it again after RemovePresentationHosts puts the same objects
// back, with the text left in the scoreboards' name buffers.
void InstallPresentationHosts()
{
    SetScoreboardHost(&s_Scoreboards);
    CNet::SetHost(&s_Net);
    // Set before s_Characters becomes the host, so the characters don't meet a host that lacks its
    // replay query.
    s_Characters.SetReplayQuery(IsReplayPlaying);
    SetAnimCharHost(&s_Characters);
    SetAnimCharCourtLightCount(CourtLightCount);
    SetAnimCharShadowRacketModel(ShadowRacket);
    CFlag::SetTexDictionaryQuery(MenuDictionary);
    gc_MenuScriptHandler.SetSound(&s_MenuSound);
    SetWorldGroupHost(&s_Cup);
    SetGameSavesHost(&s_Saves);
}

// Clears the pointers in the reverse order of installing. The replay query stays inside
// s_Characters, which no longer serves as host; the next install sets it again.
void RemovePresentationHosts()
{
    SetGameSavesHost(nullptr);
    SetWorldGroupHost(nullptr);
    gc_MenuScriptHandler.SetSound(nullptr);
    CFlag::SetTexDictionaryQuery(nullptr);
    SetAnimCharShadowRacketModel(nullptr);
    SetAnimCharCourtLightCount(nullptr);
    SetAnimCharHost(nullptr);
    CNet::SetHost(nullptr);
    SetScoreboardHost(nullptr);
}
