// A naive scorer written straight from the rules of tennis, kept apart from
// the game's byte arithmetic: points are counted 0, 1, 2, ... and a game goes
// to the first side with four points and two ahead; a tie break to the first
// with seven and two ahead. Serve and ends follow the rules (serve after the
// tie break's first point and then every two, ends every six tie-break points
// and after odd games) with the game's one addition: ends also change as a
// tie break begins. A set of one game goes to its first game. Doubles servers
// move on whenever their team takes over.
#pragma once

#include <string>

struct ReferenceScore {
    int m_SetsPerMatch = 3;
    int m_GamesPerSet = 6;
    bool m_TieBreakRule = true;
    int m_Players = 1;

    int m_Points[2] = {};
    int m_Games[2] = {};
    int m_GamesInSet = 0;
    int m_Sets[2] = {};
    bool m_InTieBreak = false;
    int m_TieBreakFirstServer = 0;
    int m_Server = 0;
    int m_ServerIndex[2] = {};
    int m_Team0End = 0;
    bool m_Over = false;

    void Begin(int firstServer)
    {
        m_Server = firstServer;
        m_Team0End = firstServer;
    }

    void Point(int w)
    {
        const int l = 1 - w;
        m_Points[w]++;
        if (m_InTieBreak) {
            const int total = m_Points[0] + m_Points[1];
            if (m_Points[w] >= 7 && m_Points[w] - m_Points[l] >= 2) {
                GameWon(w);
                return;
            }
            if (total % 2 == 1)
                Serve(1 - m_Server);
            if (total % 6 == 0)
                m_Team0End = 1 - m_Team0End;
        } else if (m_Points[w] >= 4 && m_Points[w] - m_Points[l] >= 2) {
            GameWon(w);
        }
    }

    std::string PointText(int team) const
    {
        const int mine = m_Points[team];
        const int theirs = m_Points[1 - team];
        if (m_InTieBreak)
            return std::to_string(mine);
        if (mine >= 3 && theirs >= 3)
            return mine > theirs ? "Av" : "40";
        static const char *const kCalls[] = {"0", "15", "30", "40"};
        return kCalls[mine];
    }

private:
    void Serve(int team)
    {
        m_Server = team;
        m_ServerIndex[team] = m_Players - m_ServerIndex[team] - 1;
    }

    void GameWon(int w)
    {
        const int l = 1 - w;
        const bool wasTieBreak = m_InTieBreak;
        Serve(wasTieBreak ? 1 - m_TieBreakFirstServer : 1 - m_Server);
        m_Games[w]++;
        m_GamesInSet++;
        m_Points[0] = m_Points[1] = 0;
        m_InTieBreak = false;

        const int g = m_GamesPerSet;
        const bool lastSet = m_Sets[0] + m_Sets[1] == m_SetsPerMatch - 1;
        const bool tieBreakAllowed = m_TieBreakRule && !(lastSet && m_SetsPerMatch > 1);
        bool setWon = false;
        bool tieBreakBegins = false;
        if (tieBreakAllowed && m_Games[0] == g && m_Games[1] == g) {
            m_InTieBreak = true;
            m_TieBreakFirstServer = m_Server;
            tieBreakBegins = true;
        } else if (wasTieBreak || g == 1) {
            setWon = true;
        } else {
            setWon = m_Games[w] >= g && m_Games[w] - m_Games[l] >= 2;
        }
        if (setWon) {
            m_Sets[w]++;
            m_Over = m_Sets[w] >= (m_SetsPerMatch + 1) / 2;
        }
        if (!m_Over && (m_GamesInSet % 2 == 1 || tieBreakBegins))
            m_Team0End = 1 - m_Team0End;
        if (setWon) {
            m_Games[0] = m_Games[1] = 0;
            m_GamesInSet = 0;
        }
    }
};
