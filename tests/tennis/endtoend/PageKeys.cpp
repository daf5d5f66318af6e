// Where the arrow keys go (see PageKeys.h).
#include "PageKeys.h"

#include "MenuCommand.h"
#include "MenuCommandList.h"
#include "MenuDialog.h"
#include "MenuKeywords.h"
#include "MenuPage.h"
#include "MenuRenderComponent.h"
#include "MenuScriptHandler.h"

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>
#include <vector>

namespace {

// A pixel of rounding either way: buttons of a column stand two pixels apart.
constexpr float kSlack = 2.0f;

struct SBox {
    float x1, y1, x2, y2;
};

struct SDirection {
    int m_Event;
    const char *m_Key;
    const char *m_Where;  // "X is drawn <where>"
};

const SDirection kDirections[] = {
    {MENU_EVENT_UP, "Up", "above it"},
    {MENU_EVENT_DOWN, "Down", "below it"},
    {MENU_EVENT_LEFT, "Left", "to its left"},
    {MENU_EVENT_RIGHT, "Right", "to its right"},
};

SBox Drawn(const CMenuComponent *object)
{
    const float x = (float)object->GetParentX() + object->GetRenderX();
    const float y = (float)object->GetParentY() + object->GetRenderY();
    return {x, y, x + object->GetWidth(), y + object->GetHeight()};
}

// Wholly past from's edge on the key's side.
bool Past(const SBox &from, const SBox &to, int event)
{
    switch (event) {
    case MENU_EVENT_UP: return to.y2 <= from.y1 + kSlack;
    case MENU_EVENT_DOWN: return to.y1 >= from.y2 - kSlack;
    case MENU_EVENT_LEFT: return to.x2 <= from.x1 + kSlack;
    default: return to.x1 >= from.x2 - kSlack;
    }
}

// Past that edge and in from's column (up, down) or row (left, right).
bool InLine(const SBox &from, const SBox &to, int event)
{
    if (!Past(from, to, event))
        return false;
    if (event == MENU_EVENT_UP || event == MENU_EVENT_DOWN)
        return std::min(from.x2, to.x2) - std::max(from.x1, to.x1) > kSlack;
    return std::min(from.y2, to.y2) - std::max(from.y1, to.y1) > kSlack;
}

// The objects an event list's ACTIVATE lines name, each once, in order.
std::vector<std::string> Activated(const CMenuCommandList *list)
{
    std::vector<std::string> names;
    for (const CMenuCommand *command = list != nullptr ? list->GetFirst() : nullptr; command != nullptr;
         command = MenuNext(command)) {
        if (command->GetToken() != TOKEN_ACTIVATE)
            continue;
        std::istringstream words(command->GetText());
        std::string name;
        if (words >> name && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::string Name(const CMenuComponent *object)
{
    return object != nullptr && object->GetName() != nullptr ? object->GetName() : "(unnamed)";
}

} // namespace

std::set<std::string> CPageKeys::Faults() const
{
    std::set<std::string> faults = m_Faults;
    if (m_Visits > 0 && m_Buttons == 0)
        faults.insert("(every page): no button judged in " + std::to_string(m_Visits) + " visits");
    return faults;
}

void CPageKeys::Judge(CMenuPage *page)
{
    CMenuContainer *shown = page;
    std::string where = page != nullptr && page->GetName() != nullptr ? page->GetName() : "";
    if (page != nullptr && page->GetShownDialog() != nullptr) {
        shown = page->GetShownDialog();
        where += std::string("/") + (shown->GetName() != nullptr ? shown->GetName() : "");
    }
    if (shown == m_Visit)
        return;
    m_Visit = shown;
    if (shown != nullptr)
        JudgeVisit(shown, where);
}

void CPageKeys::JudgeVisit(CMenuContainer *shown, const std::string &where)
{
    m_Visits++;
    auto fault = [&](const std::string &why) { m_Faults.insert(where + ": " + why); };
    CMenuRenderComponent *recipe = gc_MenuScriptHandler.FindComponentRecipe("BUTTON");
    const IMenuRenderRecipe *button = recipe;
    if (button == nullptr) {
        fault("no BUTTON recipe to tell the buttons by");
        return;
    }
    // Every object the page or dialog gives the focus to, from its own lists
    // and its objects'.
    std::vector<std::string> focused;
    auto add = [&focused](const CMenuCommandList *list) {
        for (const std::string &name : Activated(list))
            focused.push_back(name);
    };
    for (int event = 0; event < MENU_PAGE_EVENT_COUNT; event++)
        if (auto *page = dynamic_cast<CMenuPage *>(shown))
            add(page->PeekPageEvent(event));
    for (int event = 0; event < MENU_DIALOG_EVENT_COUNT; event++)
        if (auto *dialog = dynamic_cast<CMenuDialog *>(shown))
            add(dialog->PeekDialogEvent(event));
    for (CMenuComponent *child = shown->GetChildren(); child != nullptr; child = MenuNext(child))
        for (int event = 0; event < MENU_EVENT_COUNT; event++)
            add(child->PeekEventList(event));
    // The objects drawn that a player can focus: the buttons among them,
    // and how many lead on by their arrow keys, whatever draws them.
    std::map<const CMenuComponent *, SBox> buttons;
    int arrowed = 0;  // objects drawn whose arrow keys lead to another object
    for (CMenuComponent *child = shown->GetChildren(); child != nullptr; child = MenuNext(child)) {
        if (!child->IsVisible() || child->GetWidth() <= 0.0f || child->GetHeight() <= 0.0f)
            continue;
        const CMenuCommandList *select = child->PeekEventList(MENU_EVENT_SELECT);
        const bool named = std::find(focused.begin(), focused.end(), Name(child)) != focused.end();
        if (!named && (select == nullptr || select->GetFirst() == nullptr) && child != shown->GetActiveChild())
            continue;
        bool leads = false;
        for (const SDirection &direction : kDirections)
            for (const std::string &target : Activated(child->PeekEventList(direction.m_Event)))
                leads = leads || (target != Name(child) && shown->FindObject(target.c_str()) != nullptr);
        arrowed += leads ? 1 : 0;
        if (child->GetRenderRecipe() == button)
            buttons[child] = Drawn(child);
    }
    m_Buttons += (int)buttons.size();
    // A title's prompt, a lone list or the name editor's list and keys are
    // drawn by other recipes and hand the focus on by a select; where the
    // arrow keys lead from object to object, those are buttons, or the
    // recipe no longer tells them.
    if (arrowed > 0 && buttons.empty())
        fault(std::to_string(arrowed) + " objects' arrow keys lead to others, but none is drawn by the BUTTON recipe: "
              "no key judged");
    // Each button's arrow keys.
    for (const auto &[object, box] : buttons) {
        for (const SDirection &direction : kDirections) {
            const std::string key = std::string(direction.m_Key) + " on " + Name(object);
            const std::vector<std::string> targets = Activated(object->PeekEventList(direction.m_Event));
            for (const std::string &target : targets) {
                CMenuComponent *to = shown->FindObject(target.c_str());
                if (to == nullptr || !to->IsVisible())
                    fault(key + " leads to " + target + ", which is not drawn");
                else if (buttons.count(to) != 0 && !Past(box, buttons.at(to), direction.m_Event))
                    fault(key + " leads to " + target + ", which is not drawn " + direction.m_Where);
            }
            bool leads = false;
            for (const std::string &target : targets) {
                CMenuComponent *to = shown->FindObject(target.c_str());
                leads = leads || (to != nullptr && buttons.count(to) != 0 && Past(box, buttons.at(to), direction.m_Event));
            }
            if (leads)
                continue;
            for (const auto &[other, otherBox] : buttons)
                if (other != object && InLine(box, otherBox, direction.m_Event))
                    fault(key + " leads nowhere, but " + Name(other) + " is drawn " + direction.m_Where);
        }
    }
    // Every button reached from the focus the visit starts with.
    CMenuComponent *first = shown->GetActiveChild();
    if (first == nullptr)
        return;
    std::set<const CMenuComponent *> reached = {first};
    std::deque<CMenuComponent *> todo = {first};
    while (!todo.empty()) {
        CMenuComponent *from = todo.front();
        todo.pop_front();
        for (int event : {MENU_EVENT_UP, MENU_EVENT_DOWN, MENU_EVENT_LEFT, MENU_EVENT_RIGHT, MENU_EVENT_SELECT})
            for (const std::string &target : Activated(from->PeekEventList(event))) {
                CMenuComponent *to = shown->FindObject(target.c_str());
                if (to != nullptr && reached.insert(to).second)
                    todo.push_back(to);
            }
    }
    for (const auto &[object, box] : buttons)
        if (reached.count(object) == 0)
            fault(Name(object) + " cannot be reached from " + Name(first));
}
