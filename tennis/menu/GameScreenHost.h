// IGameScreenHost: what the game's set-up and pause screens (the menu player,
// the tennis court screen, the name editor, the pause panel and the pad
// settings) need of the application, the roster, the pads and the match,
// which are all built on top of the menus. The application installs its
// implementation; until then a host of no game answers: an empty roster, no
// pads, no players, pulse 0.
//
// The roster is the application's: GetPlayerInfo answers null for any index
// outside 0..GetRosterSize() - 1, and the screens never look past the first
// GAME_SCREEN_ROSTER records.
#pragma once

class CPad;
class CPlayerInfo;

constexpr int GAME_SCREEN_ROSTER = 32;

// The menu player's 3D character: a computer-controlled match player without
// a pad, posing in menu world 0. The application makes it (a CPlayer of the
// match code); every call is one of that player's own operations.
class IMenuPlayerCharacter {
public:
    virtual ~IMenuPlayerCharacter() = default;
    virtual void SetCastsShadows(bool on) = 0;
    virtual void SetComputerControlled(bool on) = 0;
    virtual void SetPad(int pad) = 0;
    virtual void SetPositionOffset(const float offset[3]) = 0;
    // The application's racket model in the hand.
    virtual void HoldRacket() = 0;
    virtual void SetPlayerInfo(const CPlayerInfo *info) = 0;
    // Loads the model at the detail level and starts the sequence.
    virtual void Init(int detail, int sequence) = 0;
    virtual void SetControllerNumber(int number) = 0;
    virtual void SetStartPosition(float x, float y, float z) = 0;
    virtual void SetCurrentRotation(float degrees) = 0;
    virtual void SetTargetRotation(float degrees) = 0;
    virtual void SetCourtEndAngle(float degrees) = 0;
    virtual void SetTargetSpeed(float speed) = 0;
    virtual bool OnEndOfSequence(int anim) = 0;
    virtual void Play(int speed) = 0;
    virtual void Process(float seconds) = 0;
    // Draws the model, then its 2D overlay (indicator and name marker).
    virtual void Render() = 0;
    virtual void RenderOverlay() = 0;
    virtual void DestroyModels() = 0;
};

// One player of the match in progress, as the pause panel sees it.
class IMenuMatchPlayer {
public:
    virtual ~IMenuMatchPlayer() = default;
    // -1 no pad, -2 a pad still to be assigned.
    virtual int GetPadIndex() = 0;
    virtual void SetPad(int pad) = 0;
    // 0..3: the number the pause panel lists the player under.
    virtual int GetLabelNumber() = 0;
    // > 0 a person's pad number, < 0 computer player -1, -2, -3.
    virtual int GetControllerNumber() = 0;
    virtual const char *GetControllerLabel() = 0;
    virtual int GetIndicatorRed() = 0;
    virtual int GetIndicatorGreen() = 0;
    virtual int GetIndicatorBlue() = 0;
    // The name shortened to width in font.
    virtual const char *GetName(int font, int width) = 0;
};

class IGameScreenHost {
public:
    virtual ~IGameScreenHost() = default;

    // Roster.
    virtual int GetRosterSize() = 0;
    virtual CPlayerInfo *GetPlayerInfo(int i) = 0;

    // Who plays: (pad, court position) of player slots 0 to 3; the roster
    // record of a model slot; the pad of a slot (-1 none).
    virtual void SetGamePlayers(const int (*players)[2]) = 0;
    virtual void SetPlayerModel(int slot, int index) = 0;
    virtual void SetControllerAssignment(int slot, int pad) = 0;
    virtual int GetControllerAssignment(int slot) = 0;

    // Application.
    virtual float GetPulse() = 0;
    // The raster of overlay image slot 0 to 19, null for none.
    virtual void *GetOverlayImageRaster(int slot) = 0;
    // A world point in the current camera's view space (its view matrix);
    // false without a camera.
    virtual bool TransformToView(const float in[3], float out[3]) = 0;
    virtual int GetMatchOverState() = 0;
    // Null when no character can be made yet.
    virtual IMenuPlayerCharacter *CreateMenuPlayerCharacter() = 0;

    // Pads 0 to 3 (null for none); ready means the pad reports the console
    // pad type.
    virtual CPad *GetPad(int n) = 0;
    virtual bool IsPadReady(int n) = 0;
    virtual void SetPadControlConfig(int pad, int config) = 0;

    // Game state.
    virtual bool IsMetric() = 0;
    virtual int GetGameMode() = 0;
    virtual int GetDifficulty() = 0;
    virtual int GetSetsPerMatch() = 0;
    virtual bool IsDoubles() = 0;
    // The team serving and, within it, the index (0 or 1) of the server.
    virtual int GetServingTeam() = 0;
    virtual int GetServerIndex() = 0;
    virtual const char *GetTeamDisplayName(int team) = 0;
    // Set in play (0-based), games of a team in it and in an earlier set,
    // and the points text of a team.
    virtual int GetCurrentSet() = 0;
    virtual int GetGames(int team) = 0;
    virtual int GetGamesInSet(int set, int team) = 0;
    virtual const char *GetPoints(int team) = 0;
    // Player index (0 or 1) of team (0 or 1), null for none.
    virtual IMenuMatchPlayer *GetPlayer(int team, int index) = 0;
};

// Installs the host (null puts the do-nothing host back).
void SetGameScreenHost(IGameScreenHost *host);
IGameScreenHost &GetGameScreenHost();
// The roster record i when 0 <= i < min(GAME_SCREEN_ROSTER, roster size);
// otherwise null with a trace line naming who asked.
CPlayerInfo *GameScreenPlayerInfo(int i, const char *who);
// The picture number (1-based, "player%d") of roster record i, 0 for none.
int GameScreenPictureNumber(int i);
// Plays a menu sound on the default channel.
void GameScreenSound(int id);
// The number of roster records the screens work over.
int GameScreenRosterSize();
