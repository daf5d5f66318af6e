// Recording widget objects for the widget commands: a menu list, a teletype
// and a 3D model, each a plain menu object that answers its widget query and
// keeps every call as a line of text.
#pragma once

#include "MenuComponent.h"
#include "MenuKeywords.h"
#include "MenuWidgets.h"

#include <cstdio>
#include <string>
#include <vector>

// Gives each widget fake its call log and the formatter that fills it. The widgets inherit from a
// menu component, a widget interface and this class, so menu code can hold them as components, ask
// for the widget through the matching As method and have its calls logged in the same object.
// Answers to queries are fixed and do not follow earlier commands.
class FakeWidgetCalls {
public:
    std::vector<std::string> m_Calls;

protected:
    template <class... T>
    void Add(const char *format, T... values)
    {
        char line[128];
        // With no values, the text is copied as it stands instead of being used as a format; lines
        // are cut at 127 characters.
        if constexpr (sizeof...(T) == 0)
            snprintf(line, sizeof line, "%s", format);
        else
            snprintf(line, sizeof line, format, values...);
        m_Calls.push_back(line);
    }
};

class FakeMenuListObject : public CMenuComponent, public IMenuListWidget, public FakeWidgetCalls {
public:
    FakeMenuListObject() : CMenuComponent(0) { SetType(23); }
    // Returning this converts to the interface part of the object, so the result shares the
    // component's lifetime and must not be deleted separately.
    IMenuListWidget *AsMenuList() override { return this; }
    void Open(int a, int b) override { Add("Open %d %d", a, b); }
    void Close(int a, int b) override { Add("Close %d %d", a, b); }
    void SetSelection(int selection) override { Add("SetSelection %d", selection); }
    // Stays 5 whatever SetSelection was given; check the log to see the selection asked for.
    int GetSelection() override { return 5; }
    void EnableItem(int item, bool on) override { Add("EnableItem %d %d", item, on ? 1 : 0); }
    // Item 2 is the only enabled one, even after EnableItem has logged a change.
    bool IsItemEnabled(int item) override { return item == 2; }
};

class FakeTeletypeObject : public CMenuComponent, public IMenuTeletypeWidget, public FakeWidgetCalls {
public:
    FakeTeletypeObject() : CMenuComponent(0) { SetType(28); }
    IMenuTeletypeWidget *AsTeletype() override { return this; }
    void Restart() override { Add("Restart"); }
    bool HasEnded() override { return true; }
    int ExecuteCommand(int token, const char *text, int &position) override
    {
        // Logs the keyword's name and the text from position onwards: with "ab cd" and position 3,
        // the text part is "cd". Position is left unchanged, so the caller sees nothing consumed.
        Add("%s %s", GetKeywordName(token), text + position);
        return 1;
    }
};

class FakeModelObject : public CMenuComponent, public IMenuModelWidget, public FakeWidgetCalls {
public:
    FakeModelObject() : CMenuComponent(0) { SetType(1004); }
    IMenuModelWidget *AsModel() override { return this; }
    void SetScale(float x, float y, float z) override { Add("SetScale %g %g %g", (double)x, (double)y, (double)z); }
    void SetMorphSpeed(float speed) override { Add("SetMorphSpeed %g", (double)speed); }
    void ResetMorph() override { Add("ResetMorph"); }
    // The other object is identified by name in the log, so it must not be null.
    void SetEnvironmentLink(CMenuComponent *other) override { Add("SetEnvironmentLink %s", other->GetName()); }
    void SetLightLink(CMenuComponent *other) override { Add("SetLightLink %s", other->GetName()); }
    void SetRotation(float x, float y, float z) override
    {
        Add("SetRotation %g %g %g", (double)x, (double)y, (double)z);
    }
};
