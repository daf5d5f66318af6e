// A recording container for menu object tests: it hands out local-effect
// runners that keep what is queued to them, finds children by name from a
// list the test fills, and counts local-effect requests.
#pragma once

#include "MenuContainer.h"
#include "MenuEffects.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingLocalEffect : public CMenuEffects {
public:
    bool AddCommand(int token, const char *text) override
    {
        m_Commands.emplace_back(token, text);
        return true;
    }
    std::vector<std::pair<int, std::string>> m_Commands;
};

class FakeMenuContainer : public CMenuContainer {
public:
    FakeMenuContainer() : CMenuContainer(5) {}

    CMenuComponent *FindObject(const char *name) override
    {
        for (CMenuComponent *child : m_Children)
            if (child->GetName() != nullptr && name != nullptr && strcmp(child->GetName(), name) == 0)
                return child;
        return nullptr;
    }
    CMenuEffects *AllocateLocalEffect(bool keepOthers) override
    {
        m_Requests.push_back(keepOthers);
        if (!m_GiveRunners)
            return nullptr;
        m_Runners.push_back(std::make_unique<RecordingLocalEffect>());
        return m_Runners.back().get();
    }

    std::vector<CMenuComponent *> m_Children;  // not owned
    std::vector<bool> m_Requests;              // keepOthers of each request
    bool m_GiveRunners = true;
    std::vector<std::unique_ptr<RecordingLocalEffect>> m_Runners;
};
