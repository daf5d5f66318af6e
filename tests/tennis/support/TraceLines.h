// The trace's lines kept for a test that runs under the engine fixture (where
// the TraceCapture fixture cannot be its base): every channel recorded from
// RecordTraceLines until StopTraceLines.
#pragma once

#include "trace.h"

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> &TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Forgets the lines so far and records every channel's lines up to verbosity.
inline void RecordTraceLines(int verbosity)
{
    TraceLines().clear();
    SetTraceDebugOutput([](const char *text) { TraceLines().push_back(text); });
    gc_TraceSettings.m_ChannelMask = TRACE_ALL;
    gc_TraceSettings.m_Verbosity = verbosity;
}

inline void StopTraceLines()
{
    SetTraceDebugOutput(nullptr);
    gc_TraceSettings.m_Verbosity = -1;
}

// Whether a recorded line holds text.
inline bool Traced(const std::string &text)
{
    return std::any_of(TraceLines().begin(), TraceLines().end(),
                       [&](const std::string &line) { return line.find(text) != std::string::npos; });
}
