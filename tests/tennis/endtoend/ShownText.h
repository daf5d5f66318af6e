// The text of an object of the page on show, as the person sees it, for the
// end-to-end cases that read the menus.
#pragma once

#include "MenuPage.h"
#include "MenuScriptHandler.h"

#include <string>

// "(none)" when the page has no such object; "(hidden)" when the object is
// not shown; "(none)" when it has no text or an empty one.
inline std::string Shown(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    if (found == nullptr)
        return "(none)";
    if (!found->IsVisible())
        return "(hidden)";
    return found->GetText() != nullptr && found->GetText()[0] != '\0' ? found->GetText() : "(none)";
}
