// The flight samples a computer player can reach in one step of the shot
// search, grouped by height: each shot sequence meets the ball within half a
// metre of its contact height, so it looks only at the bands near it instead
// of the whole flight. Within a band the samples keep their flight order.
#pragma once

#include "FlightPath.h"
#include "rwcore.h"

struct ShotSampleSet {
    // Reachable heights run from 0.3 to 4.5 m.
    static constexpr float kBottom = 0.3f;
    static constexpr float kBand = 0.25f;
    static constexpr int kBands = 17;

    int m_Count = 0;
    int m_Start[kBands + 1] = {};          // each band's first entry; m_Start[kBands] = m_Count
    int m_Index[FLIGHT_PATH_MAX] = {}; // sample numbers, band by band
    float m_X[FLIGHT_PATH_MAX] = {};   // their positions, one array a coordinate
    float m_Y[FLIGHT_PATH_MAX] = {};
    float m_Z[FLIGHT_PATH_MAX] = {};

    static int BandOf(float y)
    {
        int band = (int)((y - kBottom) / kBand);
        return band < 0 ? 0 : band >= kBands ? kBands - 1 : band;
    }
    // From sample numbers in flight order, with their positions in gc_FlightPath.
    void Build(const int *samples, int count)
    {
        int sizes[kBands] = {};
        for (int k = 0; k < count; k++)
            sizes[BandOf(gc_FlightPath.m_Samples[samples[k]].position.y)]++;
        m_Start[0] = 0;
        for (int b = 0; b < kBands; b++)
            m_Start[b + 1] = m_Start[b] + sizes[b];
        int next[kBands];
        for (int b = 0; b < kBands; b++)
            next[b] = m_Start[b];
        for (int k = 0; k < count; k++) {
            const RwV3d &p = gc_FlightPath.m_Samples[samples[k]].position;
            int at = next[BandOf(p.y)]++;
            m_Index[at] = samples[k];
            m_X[at] = p.x;
            m_Y[at] = p.y;
            m_Z[at] = p.z;
        }
        m_Count = count;
    }
    // The entries [*first, *end) whose heights may lie within reach of y:
    // a band more on each side than the reach needs, so rounding loses none.
    void Window(float y, float reach, int *first, int *end) const
    {
        *first = m_Start[BandOf(y - reach - kBand)];
        *end = m_Start[BandOf(y + reach + kBand) + 1];
    }
};
