// One candidate of the shot search: a shot sequence that can meet the ball,
// when it must start, where the player must stand and how it rates. The
// search keeps one scratch candidate and the best of each category.
#pragma once

#include "rwcore.h"

#include <cstdint>

class CSequenceData;

struct ShotCandidate {
    int32_t m_Seq = 0;                    // sequence id 0-259
    CSequenceData *m_pRecord = nullptr;   // its record, not owned
    float m_Time = 0.0f;                  // s from the search's reference time until the sequence starts
    float m_StartOffset = 0.0f;           // s skipped at the sequence's start (running shots)
    float m_Speed = 1.0f;                 // playback speed (running shots adjust it)
    float m_Direction = 0.0f;             // degrees
    int32_t m_Sample = -1;                // flight sample of the contact, -1 none
    float m_Distance = 100.0f;            // m: computer, search start to stand; human, racket to ball
    float m_DiffX = 0.0f;                 // m, human test: racket x minus ball x
    float m_HeightDiff = 0.0f;            // m: racket height minus ball height
    float m_DiffZ = 0.0f;                 // m, human test: racket z minus ball z
    RwV3d m_StandPos = {0.0f, 0.0f, 0.0f}; // where the root must be at the sequence's start
    RwV3d m_ContactPos = {0.0f, 0.0f, 0.0f}; // computer: ball at contact; human: racket contact point
    int32_t m_Rating = 0;
};

constexpr int SHOT_SEARCH_PLAYERS = 4;
constexpr int SHOT_CATEGORIES = 4;
constexpr int SHOT_TIES = 6; // tied candidates kept per category; later ties are dropped

// The search's tables, one row per player number: the candidates sharing the
// best rating of each category, the one picked from them when a search ends,
// whether that pick is valid, and the contact point of the last selection.
extern ShotCandidate gc_ShotCandidateLists[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES][SHOT_TIES];
extern ShotCandidate gc_BestShots[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES];
extern bool gc_BestShotAvailable[SHOT_SEARCH_PLAYERS][SHOT_CATEGORIES];
extern RwV3d gc_LastContactPoint;
