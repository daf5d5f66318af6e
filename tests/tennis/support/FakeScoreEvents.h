// Recording stand-in for the score's audience: every call is kept in order as
// a short text ("comment 2", "crowd 1", "callout -15 300", "over 1",
// "server 1", "end 0 1", ...). Each team's current server is kept the way a
// team moves it (index := players - index - 1), so serve order can be read
// back; ambience levels are only counted, they come with nearly every point.
#pragma once

#include "ScoreEvents.h"

#include <string>
#include <vector>

class FakeScoreEvents : public IScoreEvents {
public:
    void Commentary(int event) override { Add("comment " + std::to_string(event)); }
    void GameWonNotice() override { Add("game won"); }
    void NewGameNotice() override { Add("new game"); }
    void CrowdEvent(int kind) override { Add("crowd " + std::to_string(kind)); }
    void CrowdAmbienceLevel(int level) override { m_LastAmbience = level; }
    void RecordMatchEvent(int event, int value, float hold) override
    {
        Add("callout " + std::to_string(event) + " " + std::to_string(value));
        m_LastHold = hold;
    }
    void SetMatchOver(int over) override { Add("over " + std::to_string(over)); m_MatchOverCalls++; }
    void NextServer(int team) override
    {
        m_ServerIndex[team] = m_Players - m_ServerIndex[team] - 1;
        Add("server " + std::to_string(team));
    }
    void SetCourtEnd(int team, int end) override
    {
        m_End[team] = end;
        Add("end " + std::to_string(team) + " " + std::to_string(end));
    }
    void LineJudgesSit() override { Add("sit"); }
    void ClearSetPointCounts() override { Add("clear set points"); }
    void ClearGameCounts() override { Add("clear game counts"); }

    void Add(std::string call)
    {
        if (m_Recording)
            m_Calls.push_back(std::move(call));
    }
    // Calls made since the last Take, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        calls.swap(m_Calls);
        return calls;
    }
    int Count(const std::string &call) const
    {
        int n = 0;
        for (const std::string &c : m_Calls)
            n += c == call;
        return n;
    }

    bool m_Recording = true;   // off for long runs that read only the state
    int m_Players = 1;         // players per team
    int m_ServerIndex[2] = {};
    int m_End[2] = {-1, -1};
    int m_LastAmbience = -1;
    float m_LastHold = 0.0f;
    int m_MatchOverCalls = 0;
    std::vector<std::string> m_Calls;
};
