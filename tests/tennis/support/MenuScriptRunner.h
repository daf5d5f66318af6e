// Runs menu scripts the way the frontend does, headless: scripts come from an
// in-memory archive, each frame feeds one keyboard mask, routes it to the
// focused object and updates the global script handler with a fixed step.
// Reports the current and leaving page, the focused object, variables, and
// the events the scripts mark with PRINTF (the "MENU PRINT:" trace lines).
//
// The handler is reset when the runner is made and when it goes.
#pragma once

#include "FakeMenuInput.h"
#include "MemoryScriptSource.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <string>
#include <vector>

class MenuScriptRunner {
public:
    MenuScriptRunner()
    {
        Lines().clear();
        SetTraceDebugOutput(Record);
        m_SavedVerbosity = gc_TraceSettings.m_Verbosity;
        gc_TraceSettings.m_Verbosity = 16;
        Handler().Reset();
        Handler().SetScriptSource(&m_Source);
        Handler().SetInput(&m_Input);
    }
    ~MenuScriptRunner()
    {
        Handler().Reset();
        gc_TraceSettings.m_Verbosity = m_SavedVerbosity;
        SetTraceDebugOutput(nullptr);
    }
    MenuScriptRunner(const MenuScriptRunner &) = delete;
    MenuScriptRunner &operator=(const MenuScriptRunner &) = delete;

    static CMenuScriptHandler &Handler() { return gc_MenuScriptHandler; }
    void AddScript(const std::string &name, const std::string &text) { m_Source.AddScript(name, text); }
    // Loads the script as a text script; true when it was read.
    bool Load(const std::string &name) { return Handler().LoadTextScript(name.c_str()); }
    bool LoadText(const std::string &text)
    {
        AddScript("RUNNER", text);
        return Load("RUNNER");
    }
    bool Goto(const char *page, bool reset = false) { return Handler().GotoMenu(page, 0, reset, -1); }
    // One frame: the keys of mask, then the update.
    void Frame(int mask = 0, float elapsed = 1.0f / 60.0f)
    {
        m_Input.SetFrameMask(mask);
        Handler().ProcessPadInput(0);
        Handler().Update(elapsed);
        m_Input.SetFrameMask(0);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    std::string Current() const { return Name(Handler().GetCurrentPage()); }
    std::string Leaving() const { return Name(Handler().GetLeavingPage()); }
    std::string Focused() const
    {
        CMenuPage *page = Handler().GetCurrentPage();
        return Name(page != nullptr ? page->GetActiveObject() : nullptr);
    }
    int Int(const char *name) const { return Handler().GetVariableIntValue(name); }
    // The words of every "MENU PRINT: " line since the last call, space-separated.
    std::string Events()
    {
        std::string words;
        const std::string mark = "MENU PRINT: ";
        for (const std::string &line : Lines()) {
            size_t at = line.find(mark);
            if (at == std::string::npos)
                continue;
            std::string word = line.substr(at + mark.size());
            while (!word.empty() && word.back() == '\n')
                word.pop_back();
            words += (words.empty() ? "" : " ") + word;
        }
        Lines().clear();
        return words;
    }
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    bool TraceContains(const std::string &text) const
    {
        for (const std::string &line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    MemoryScriptSource m_Source;
    FakeMenuInput m_Input;

private:
    static void Record(const char *text) { Lines().push_back(text); }
    static std::string Name(const CMenuNode *node)
    {
        return node != nullptr && node->GetName() != nullptr ? node->GetName() : "";
    }
    int m_SavedVerbosity;
};
