// A recording overlay canvas and a match the overlay can read, set up by the
// tests field by field. Every character is 10 pixels wide in every font.
#pragma once

#include "HudCanvas.h"
#include "HudHost.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Keeps what the match overlay draws as lists a test can search, and feeds the overlay a match
// made of plain fields. The canvas holds a current image, rectangle, texture area and colour, and
// a draw call copies that state into the list of quads, so the setters must run before the draw
// they are meant for. Text carries its own state and is stored at once. The host computes almost
// nothing: related fields aren't tied together, so a test sets each one the overlay will read.
struct HudQuad {
    bool textured;
    int image;
    float x, y, w, h;
    float u, v, uw, vh;
    int r, g, b, a;
};

struct HudText {
    int font;
    float x, y;
    // A copy of the characters, so the record stays right when the caller reuses its buffer.
    std::string text;
    int r, g, b, a;
    bool centred;
};

class RecordingHudCanvas : public CHudCanvas {
public:
    std::vector<HudQuad> quads;
    std::vector<HudText> texts;
    std::vector<std::vector<float>> clips;   // every clip rectangle set, {} for a reset
    int begins = 0, ends = 0;

    void Begin() override { ++begins; }
    void End() override { ++ends; }
    void Flush() override {}
    void SetAlphaBlend() override {}
    void SetImage(int slot) override { m_Image = slot; }
    // Marks that no image is selected. The rectangle, texture area and colour stay as they were.
    void ClearTexture() override { m_Image = -1; }
    void SetQuadRect(float x, float y, float w, float h) override
    {
        m_Quad.x = x, m_Quad.y = y, m_Quad.w = w, m_Quad.h = h;
    }
    void SetQuadUVPixels(float x, float y, float w, float h) override
    {
        m_Quad.u = x, m_Quad.v = y, m_Quad.uw = w, m_Quad.vh = h;
    }
    void SetQuadColour(int r, int g, int b, int a) override { m_Quad.r = r, m_Quad.g = g, m_Quad.b = b, m_Quad.a = a; }
    // Colours of single corners aren't recorded, so a quad shows only what SetQuadColour gave it.
    void SetVertexColour(int, int, int, int, int) override {}
    void DrawTexturedQuad() override { Commit(true); }
    void DrawQuad() override { Commit(false); }
    void SetClipRect(float x1, float y1, float x2, float y2) override { clips.push_back({x1, y1, x2, y2}); }
    void ResetClipRect() override { clips.push_back({}); }
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred) override
    {
        texts.push_back({font, x, y, text, r, g, b, a, centred});
    }
    // Counts bytes and ignores the font: "OUT" is 30 wide and "GAME SET AND MATCH" is 180.
    int GetTextWidth(int, const char *text) const override { return 10 * (int)strlen(text); }
    float GetScaleX() const override { return 1.0f; }

    // Finds the first text that matches in full, or null. The pointer goes into the texts vector,
    // so another PrintText or a Clear can leave it dangling.
    const HudText *FindText(const std::string &text) const
    {
        for (const HudText &t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    // Empties the lists only. The Begin and End counts, the current image and the quad state carry
    // on into the next frame.
    void Clear() { quads.clear(), texts.clear(), clips.clear(); }

private:
    void Commit(bool textured)
    {
        // Drawing from a copy leaves the current state in place, so two draws with no setter
        // between them record the same rectangle, and later setters can't change a recorded quad.
        HudQuad q = m_Quad;
        // Comes from the draw call and not from the image: a plain quad still records whichever
        // slot was selected, so check this flag before the image.
        q.textured = textured;
        q.image = m_Image;
        quads.push_back(q);
    }
    HudQuad m_Quad{};
    int m_Image = -1;
};

struct FakeHudHost : CHudHost {
    bool ballInPlay = false;
    int serverMode = 0;
    bool serverBouncing = false;
    bool pointStarted = false;
    int currentSet = 0;
    // Indexed by team, then by set from 0 to 4, with no check on either.
    int games[2][5] = {};
    int setsWon[2] = {};
    // Kept apart from the points text below, so a test that needs both to agree sets both.
    int pointsValue[2] = {};
    std::string points[2] = {"0", "0"};
    int servingTeam = 0;
    int gameMode = 0;
    bool singles = true;
    int deuces = 0;
    std::string names[2][2] = {{"Ann", "Bea"}, {"Cid", "Dot"}};
    bool present[2] = {true, true};  // false: the side has no player (the practice's second side)
    // Decides whether a side has a second name, while IsSingles answers from its own field. A
    // doubles test sets the two to match.
    bool doubles = false;
    bool replaying = false;
    bool splitScreen = false;
    float pulse = 0.0f;
    int matchOver = 0;
    bool viewPlayer = false;
    std::string viewName = "Ann";
    int viewController = 1;
    std::map<std::string, std::string> defines = {
        {"sOUT", "OUT"}, {"sFAULT", "FAULT"}, {"sDFAULT", "DOUBLE FAULT"}, {"sNET", "NET"},
        {"sDEUCE", "DEUCE"}, {"sADVANTAGE", "ADVANTAGE"}, {"sGAME", "GAME"}, {"sGAMESET", "GAME AND SET"},
        {"sGAMESETMATCH", "GAME SET AND MATCH"}, {"sSETPOINT", "SET POINT"}, {"sMATCHPOINT", "MATCH POINT"},
        {"sTIEBREAK", "TIE BREAK"}, {"sCHANGEENDS", "CHANGE ENDS"}, {"WINNER", "WINNER"},
        {"DCGAMEOVER", "GAME OVER"}};

    bool IsBallInPlay() const override { return ballInPlay; }
    int GetServerMode() const override { return serverMode; }
    bool IsServerBouncingBall() const override { return serverBouncing; }
    bool IsPointStarted() const override { return pointStarted; }
    int GetCurrentSet() const override { return currentSet; }
    int GetGames(int team, int set) const override { return games[team][set]; }
    int CountSetsWon(int team) const override { return setsWon[team]; }
    int GetPointsValue(int team) const override { return pointsValue[team]; }
    const char *GetPoints(int team) const override { return points[team].c_str(); }
    int GetServingTeam() const override { return servingTeam; }
    int GetGameMode() const override { return gameMode; }
    const char *GetTeamCaption(int team) const override { return team == 0 ? "CapA" : "CapB"; }
    const char *GetTeamDisplayName(int team) const override { return team == 0 ? "Home" : "Away"; }
    const char *GetTeamControllerLabel(int team) const override { return team == 0 ? "P1" : "CPU"; }
    bool IsSingles() const override { return singles; }
    int GetDeuceCount() const override { return deuces; }
    // Null means nobody is there. With doubles off, member 1 gives null although "Bea" is in the
    // table, and a side marked not present gives null for both members. The pointer belongs to the
    // host's string and lasts until that name changes.
    const char *GetPlayerName(int team, int member) const override
    {
        if ((member == 1 && !doubles) || !present[team])
            return nullptr;
        return names[team][member].c_str();
    }
    // Builds a different colour for each player so that a test can tell whose was used: team 1,
    // member 0 gives 11, 20, 30.
    void GetIndicatorColour(int team, int member, int *r, int *g, int *b) const override
    {
        *r = 10 + team, *g = 20 + member, *b = 30;
    }
    bool IsDoubles() const override { return doubles; }
    bool IsReplaying() const override { return replaying; }
    bool IsSplitScreen() const override { return splitScreen; }
    float GetPulse() const override { return pulse; }
    int GetMatchOverState() const override { return matchOver; }
    // Fills both outputs even when the answer is false, so neither pointer may be null, and the
    // caller must go by the return value.
    bool GetViewPlayer(const char **name, int *controller) const override
    {
        *name = viewName.c_str();
        *controller = viewController;
        return viewPlayer;
    }
    const char *GetDefineTextOrBlank(const char *name) const override
    {
        auto it = defines.find(name);
        // An unknown name gives a single space, which is neither null nor empty and measures 10
        // pixels on the canvas above.
        return it == defines.end() ? " " : it->second.c_str();
    }
};
