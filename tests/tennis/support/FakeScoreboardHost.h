// A recording host for the scoreboards: the score and players the test sets,
// a camera looking where the test says, and every overlay text call recorded.
#pragma once

#include "ScoreboardHost.h"

#include <string>
#include <vector>

// Answers a scoreboard's questions from public fields that a test sets, and from fixed formulas,
// while keeping what the scoreboard draws in vectors to check afterwards. Flat and 3D texts share
// one list in the order they were drawn, and Find picks entries out of it by exact text. Update
// and text brackets go into a separate call list, so their order relative to the texts is not
// kept.
class FakeScoreboardHost : public IScoreboardHost {
public:
    struct Text {
        int font;  // -1 for 3D text
        float x, y, size;
        std::string text;
        // The same number indexes m_Matrices. A text added after the last Render3DText has a block
        // equal to the size of m_Matrices until the next render supplies its matrix.
        int block;  // 3D text: the block it was rendered with (0, 1, 2, ...)
    };
    bool IsSingles() override { return m_Singles; }
    bool IsDoubles() override { return !m_Singles; }
    const char *GetPlayerName(int team, int index, int font, int width) override
    {
        // Singles alternates the teams through the list and doubles keeps partners together: team
        // 1, index 0 is name 1 in singles but name 2 in doubles. With the two default names the
        // latter gives null.
        const int n = m_Singles ? team + 2 * index : team * 2 + index;
        return n < (int)m_Names.size() && !m_Names[n].empty() ? m_Names[n].c_str() : nullptr;
    }
    const char *GetPlayerNameByIndex(int n) override
    {
        return n < (int)m_Names.size() && !m_Names[n].empty() ? m_Names[n].c_str() : nullptr;
    }
    const char *GetPoints(int team) override { return m_Points[team].c_str(); }
    int GetCurrentSet() override { return m_Set; }
    // Team and set can both be read back from the number: team 1 in set 2 gives 12.
    int GetGames(int team, int set) override { return team * 10 + set; }
    int GetSetsWon(int team) override { return team + 1; }
    int GetCurrentSetGames(int team) override { return 5 - team; }
    int GetMatchOverState() override { return m_Over; }
    double GetGameTime() override { return 12.5; }
    RwV3d GetCameraAt() override { return m_At; }
    bool IsFirstDefaultGameCamera() override { return m_DefaultView; }
    RwRaster *GetScoreboardRaster() override { return m_Raster; }
    void BeginScoreboardUpdate() override { m_Calls.push_back("begin update"); }
    void EndScoreboardUpdate() override { m_Calls.push_back("end update"); }
    void BeginText(float x1, float y1, float x2, float y2) override { m_Calls.push_back("begin text"); }
    void EndText() override { m_Calls.push_back("end text"); }
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool centred) override
    {
        m_Texts.push_back({font, x, y, 0.0f, text, -1});
        // Packed with red in the top byte and alpha in the lowest. 3D texts add no colour, so
        // indices here match m_Texts only up to the first 3D text.
        m_Colours.push_back(r << 24 | g << 16 | b << 8 | a);
    }
    void Add3DText(float x, float y, float z, float size, const char *text, bool centred) override
    {
        m_Texts.push_back({-1, x, y, size, text, m_Blocks});
    }
    void Render3DText(RwMatrix *matrix) override
    {
        m_Matrices.push_back(*matrix);
        m_Blocks++;
    }
    // The recorded texts equal to text.
    std::vector<Text> Find(const std::string &text) const
    {
        std::vector<Text> found;
        for (const Text &t : m_Texts)
            if (t.text == text)
                found.push_back(t);
        return found;
    }

    bool m_Singles = true, m_DefaultView = false;
    int m_Set = 0, m_Over = 0;
    std::vector<std::string> m_Names = {"Ann Lee", "Bo Dix"};
    std::string m_Points[2] = {"15", "Av"};
    RwV3d m_At = {0, 0, 1};
    RwRaster *m_Raster = nullptr;
    std::vector<std::string> m_Calls;
    std::vector<Text> m_Texts;
    std::vector<int> m_Colours;
    std::vector<RwMatrix> m_Matrices;
    int m_Blocks = 0;
};
