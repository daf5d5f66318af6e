// Test fixture: captures everything the trace sends to the debugger output and
// puts the trace settings back to their start state around each test.
#pragma once

#include "trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// SetUp hands Record and EngineRunning to the trace, so what it sends lands in the shared Lines,
// which Output joins and Contains searches. The hooks are plain function pointers with no fixture
// object, hence the static state. A derived fixture that overrides SetUp or TearDown must call
// these too.
class TraceCapture : public ::testing::Test {
protected:
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(const char *text) { Lines().push_back(text); }
    static int s_EngineRunning;
    static int EngineRunning() { return s_EngineRunning; }

    void SetUp() override
    {
        Lines().clear();
        s_EngineRunning = 0;
        SetTraceDebugOutput(Record);
        SetTraceEngineRunningQuery(EngineRunning);
        ResetSettings();
    }
    void TearDown() override
    {
        ResetSettings();
        SetTraceDebugOutput(nullptr);
        SetTraceEngineRunningQuery(nullptr);
    }
    static void ResetSettings()
    {
        // Closed before the pointer is cleared, so the reset in the next SetUp can't close the
        // same stream twice.
        if (gc_TraceSettings.m_LogStream != nullptr)
            fclose(gc_TraceSettings.m_LogStream);
        gc_TraceSettings.m_LogStream = nullptr;
        gc_TraceSettings.m_LogToFile = 0;
        gc_TraceSettings.m_LogFileName[0] = '\0';
        gc_TraceSettings.m_ChannelMask = TRACE_ALL;
        gc_TraceSettings.m_Verbosity = -1;
        LogFile = nullptr;
    }
    // All captured output as one text.
    static std::string Output()
    {
        std::string all;
        for (const std::string &line : Lines())
            all += line;
        return all;
    }
    // Searches the joined text, so a match may span two records: "ab" then "cd" contains "bc".
    static bool Contains(const std::string &text) { return Output().find(text) != std::string::npos; }
};

inline int TraceCapture::s_EngineRunning = 0;
