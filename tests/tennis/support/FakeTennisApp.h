// A recording stand-in for the game's application: a skeleton subclass that
// overrides the steps the real application overrides (plug-ins, start-up,
// termination, update), records every call, and can be told to fail its
// plug-in step. The start-up and termination run the skeleton's own.
#pragma once

#include "RwSkel.h"

#include <string>
#include <vector>

class FakeTennisApp : public RwSkel {
public:
    FakeTennisApp() : RwSkel(640, 448) {}

    int PluginAttach() override {
        m_Calls.push_back("PluginAttach");
        return m_PluginAttachResult;
    }
    int RwInitialise(HWND window) override {
        m_Calls.push_back("RwInitialise");
        return RwSkel::RwInitialise(window);
    }
    int RwTerminate() override {
        m_Calls.push_back("RwTerminate");
        return RwSkel::RwTerminate();
    }
    int Update(float seconds) override {
        m_Calls.push_back("Update");
        return 1;
    }
    int FileLoad(const char *word) override {
        m_Words.push_back(word);
        return 1;
    }

    int m_PluginAttachResult = 1;
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_Words; // what CommandLine handed to FileLoad
};
