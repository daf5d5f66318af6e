// Shared fixture of the menu tests: the global script handler reading scripts
// from memory (reset before and after each case), the trace captured at full
// verbosity, and helpers that load a text script and collect what PRINTF wrote.
#pragma once

#include "MemoryScriptSource.h"
#include "MenuCommandList.h"
#include "MenuDefine.h"
#include "MenuDialog.h"
#include "MenuMemory.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "MenuVariable.h"
#include "TraceCapture.h"

#include <sstream>
#include <string>

class MenuTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 16;
        m_Handler.Reset();
        m_Handler.SetScriptSource(&m_Source);
        SetMenuStepBudget(-1);
    }
    void TearDown() override
    {
        SetMenuAllocGate(nullptr);
        m_Handler.Reset();
        SetMenuStepBudget(-1);
        TraceCapture::TearDown();
    }
    // Loads text as the text script "T"; true when it was read.
    bool Load(const std::string &text)
    {
        m_Source.AddScript("T", text);
        return m_Handler.LoadTextScript("T");
    }
    // The words of every "MENU PRINT: " line since the last call, space-separated.
    static std::string Prints()
    {
        std::string words;
        const std::string mark = "MENU PRINT: ";
        for (const std::string &line : Lines()) {
            size_t at = line.find(mark);
            if (at == std::string::npos)
                continue;
            std::string word = line.substr(at + mark.size());
            if (!word.empty() && word.back() == '\n')
                word.pop_back();
            words += (words.empty() ? "" : " ") + word;
        }
        Lines().clear();
        return words;
    }
    int Int(const char *name) { return m_Handler.GetVariableIntValue(name); }

    MemoryScriptSource m_Source;
    CMenuScriptHandler &m_Handler = gc_MenuScriptHandler;
};
