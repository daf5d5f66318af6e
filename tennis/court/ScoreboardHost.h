// IScoreboardHost: what the scoreboards ask of the match, the application,
// the cameras and the overlay. The match state above the court answers the
// score and the players; the camera and the overlay answer through gc_Camera
// and gc_Onscreen unless a test records them. Installed with
// SetScoreboardHost; without a host nothing is drawn.
#pragma once

#include "rwcore.h"

class IScoreboardHost {
public:
    virtual ~IScoreboardHost() = default;

    // --- The match (score and players) ---
    virtual bool IsSingles() = 0;
    virtual bool IsDoubles() = 0;  // the application's doubles match
    // Player index of a team, its name shortened to width pixels in font;
    // null when the player is missing. Each player's text stays valid while
    // the others are asked for (a board draws all the names together).
    virtual const char *GetPlayerName(int team, int index, int font, int width) = 0;
    // Player n counted over both teams, full name; null when missing.
    virtual const char *GetPlayerNameByIndex(int n) = 0;
    virtual const char *GetPoints(int team) = 0;
    virtual int GetCurrentSet() = 0;
    virtual int GetGames(int team, int set) = 0;
    virtual int GetSetsWon(int team) = 0;
    // The team's games in the current set's record.
    virtual int GetCurrentSetGames(int team) = 0;
    virtual int GetMatchOverState() = 0;
    virtual double GetGameTime() = 0;

    // --- The cameras ---
    virtual RwV3d GetCameraAt();
    virtual bool IsFirstDefaultGameCamera();
    virtual RwRaster *GetScoreboardRaster();
    virtual void BeginScoreboardUpdate();
    virtual void EndScoreboardUpdate();

    // --- The overlay's text ---
    virtual void BeginText(float x1, float y1, float x2, float y2);  // with a clip rectangle
    virtual void EndText();
    virtual void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred);
    virtual void Add3DText(float x, float y, float z, float size, const char *text, bool centred);
    virtual void Render3DText(RwMatrix *matrix);
};

void SetScoreboardHost(IScoreboardHost *host);
IScoreboardHost *GetScoreboardHost();
