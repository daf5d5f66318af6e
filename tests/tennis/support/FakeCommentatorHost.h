// Test fake of what the commentator reads and how it speaks: a match setup
// and situation the test edits, players 0 and 1 present and human, and a
// recording of every commentary stream played; the clock is set by hand.
#pragma once

#include "CommentatorHost.h"

#include <vector>

class FakeCommentatorHost : public ICommentatorHost {
public:
    struct Played {
        int m_Stream, m_Level, m_A, m_B;
    };

    SCommentMatchSetup GetMatchSetup() override { return m_Setup; }
    SCommentSituation GetSituation() override { return m_Situation; }
    bool IsSingles() override { return m_Setup.m_Singles; }
    bool IsGameOnscreen() override { return m_Onscreen; }
    bool IsMatchOver() override { return m_MatchOver; }
    int GetEndOfMatchScene() override { return m_EndOfMatchScene; }
    bool HasPlayer(int i) override { return i >= 0 && i < 4 && m_Present[i]; }
    bool IsPlayerComputer(int i) override { return i >= 0 && i < 4 && m_Computer[i]; }
    float GetPlayerTemper(int i) override { return i >= 0 && i < 4 ? m_Temper[i] : 1.0f; }
    void CrowdCheer() override { m_Cheers++; }
    bool PlayCommentaryStream(int stream, int level, int a, int b) override
    {
        m_Played.push_back({stream, level, a, b});
        return true;
    }
    bool IsCommentaryBusy() override { return m_Busy; }
    uint32_t GetTimeMs() override { return m_Time; }

    std::vector<int> Streams() const
    {
        std::vector<int> streams;
        for (const Played &p : m_Played)
            streams.push_back(p.m_Stream);
        return streams;
    }

    SCommentMatchSetup m_Setup;
    SCommentSituation m_Situation;
    bool m_Onscreen = true;
    bool m_MatchOver = false;
    int m_EndOfMatchScene = 0;
    bool m_Present[4] = {true, true, false, false};
    bool m_Computer[4] = {};
    float m_Temper[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int m_Cheers = 0;
    bool m_Busy = false;
    uint32_t m_Time = 0;
    std::vector<Played> m_Played;
};
