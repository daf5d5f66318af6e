// Object commands on widget siblings: 3D models, menu lists and teletypes.
// The target is found in the parent container like every named command; a
// target of another kind changes nothing (menu lists and teletypes: silently).
#include "MenuComponent.h"

#include "MenuArgs.h"
#include "MenuContainer.h"
#include "MenuKeywords.h"
#include "MenuVariable.h"
#include "MenuWidgets.h"
#include "trace.h"

namespace {

// Leaves untyped and STRING variables alone. Calling SetInt directly would turn them into INT and
// free the current text.
void StoreNumber(CMenuVariable *variable, int value)
{
    if (variable->GetType() == MENU_VAR_INT)
        variable->SetInt(value);
    else if (variable->GetType() == MENU_VAR_REAL)
        variable->SetReal((float)value);
}

// Translates a sibling command into the token the teletype itself is given, so the setting is
// carried out by the target's own ExecuteCommand. The caller passes only the four tokens listed,
// so -1 is not reached from there.
int TeletypeToken(int token)
{
    switch (token) {
    case TOKEN_SETTTCURSORFLASHSPEED: return TOKEN_TTCURSORFLASHSPEED;
    case TOKEN_SETTTINITIALDELAY: return TOKEN_TTINITIALDELAY;
    case TOKEN_SETTTNEWLINEDELAY: return TOKEN_TTNEWLINEDELAY;
    case TOKEN_SETTTLETTERDELAY: return TOKEN_TTLETTERDELAY;
    default: return -1;
    }
}

}  // namespace

// Runs one command whose first argument names a sibling in the parent container. The model and
// list cases read all their arguments before they look for the target, so position has moved past
// them even when the command then does nothing. Tokens handled here return 1 whether or not
// anything changed; the rest go on to ExecuteSaveCommand, whose result is returned.
int CMenuComponent::ExecuteWidgetCommand(int token, const char *text, int &position)
{
    char name[MENU_CHILD_NAME_SIZE];
    switch (token) {
    case TOKEN_SETPOSITION3D:
    case TOKEN_SETROTATION3D:
    case TOKEN_SETSCALE3D:
    case TOKEN_SETMORPHSPEED:
    case TOKEN_RESETMORPH: {
        ReadArgWord(text, position, name, sizeof name);
        float values[3] = {};
        // RESETMORPH takes no number, SETMORPHSPEED one, and position, rotation and scale three
        // each. Reading a wrong count would leave position in the middle of the script's
        // arguments.
        int count = token == TOKEN_RESETMORPH ? 0 : (token == TOKEN_SETMORPHSPEED ? 1 : 3);
        for (int i = 0; i < count; ++i)
            values[i] = ReadArgNumber(text, position);
        const char *keyword = GetKeywordName(token);
        if (m_Parent == nullptr) {
            Trace(0, TRACE_MENUS, "  (%s) OBJECT not in a menu container\n", keyword);
            return 1;
        }
        CMenuComponent *target = m_Parent->FindObject(name);
        if (target == nullptr) {
            // A missing target is traced at level 1 for position, rotation and scale, and at level
            // 0 for the two morph commands.
            bool placement = token != TOKEN_SETMORPHSPEED && token != TOKEN_RESETMORPH;
            Trace(placement ? 1 : 0, TRACE_MENUS, "  (%s) Object %s not found\n", keyword, name);
            return 1;
        }
        IMenuModelWidget *model = target->AsModel();
        // Position and rotation work on any component, since they are called on the target itself.
        // Scale and morph need the model interface and are skipped without a trace when AsModel
        // gives null.
        if (token == TOKEN_SETPOSITION3D)
            target->SetPosition(values[0], values[1], values[2]);
        else if (token == TOKEN_SETROTATION3D)
            target->SetRotation(values[0], values[1], values[2]);
        else if (model != nullptr && token == TOKEN_SETSCALE3D)
            model->SetScale(values[0], values[1], values[2]);
        else if (model != nullptr && token == TOKEN_SETMORPHSPEED)
            model->SetMorphSpeed(values[0]);
        else if (model != nullptr && token == TOKEN_RESETMORPH)
            model->ResetMorph();
        return 1;
    }
    case TOKEN_SETENVIROMENTMAP:
    case TOKEN_ENVDIRECTIONLINK:
    case TOKEN_LIGHTDIRECTIONLINK: {
        ReadArgWord(text, position, name, sizeof name);
        char other[MENU_CHILD_NAME_SIZE] = "";
        if (token == TOKEN_SETENVIROMENTMAP) {
            // The two numbers are read only to move position past them; this command ends below
            // without touching the target.
            ReadArgNumber(text, position);
            ReadArgNumber(text, position);
        } else {
            ReadArgWord(text, position, other, sizeof other);
        }
        if (m_Parent == nullptr) {
            // Both link commands are reported as ENVVECTORLINK, so this trace does not tell them
            // apart.
            Trace(0, TRACE_MENUS, "  (%s) OBJECT not in a menu container\n",
                  token == TOKEN_SETENVIROMENTMAP ? "SETENVIROMENTMAP" : "ENVVECTORLINK");
            return 1;
        }
        CMenuComponent *target = m_Parent->FindObject(name);
        if (token == TOKEN_SETENVIROMENTMAP || target == nullptr)
            return 1;
        // The linked object is a sibling too and may be of any kind; only the target has to be a
        // model. If either does not fit, the command ends silently.
        CMenuComponent *link = m_Parent->FindObject(other);
        IMenuModelWidget *model = target->AsModel();
        if (link == nullptr || model == nullptr)
            return 1;
        if (token == TOKEN_ENVDIRECTIONLINK)
            model->SetEnvironmentLink(link);
        else
            model->SetLightLink(link);
        return 1;
    }
    case TOKEN_MENULISTOPEN:
    case TOKEN_MENULISTCLOSE:
    case TOKEN_MENULISTSETSELECTION:
    case TOKEN_MENULISTGETSELECTION:
    case TOKEN_MENULISTENABLEITEM:
    case TOKEN_MENULISTGETENABLED: {
        ReadArgWord(text, position, name, sizeof name);
        // After the name, GETSELECTION takes a variable, SETSELECTION a number, GETENABLED a
        // number and a variable, and OPEN, CLOSE and ENABLEITEM two numbers. A new list command
        // must be fitted into these branches, or it falls to the two-number form.
        int a = 0, b = 0;
        char variableName[MENU_VARIABLE_NAME_SIZE] = "";
        if (token == TOKEN_MENULISTGETSELECTION) {
            ReadArgWord(text, position, variableName, sizeof variableName);
        } else {
            a = MenuTruncate(ReadArgNumber(text, position));
            if (token == TOKEN_MENULISTGETENABLED)
                ReadArgWord(text, position, variableName, sizeof variableName);
            else if (token != TOKEN_MENULISTSETSELECTION)
                b = MenuTruncate(ReadArgNumber(text, position));
        }
        CMenuComponent *target = m_Parent != nullptr ? m_Parent->FindObject(name) : nullptr;
        // The type number is checked before AsMenuList is asked, so another kind of component is
        // refused even if it offers a list interface.
        IMenuListWidget *list = target != nullptr && target->GetType() == 23 ? target->AsMenuList() : nullptr;
        if (list == nullptr)
            return 1;
        switch (token) {
        case TOKEN_MENULISTOPEN: list->Open(a, b); return 1;
        case TOKEN_MENULISTCLOSE: list->Close(a, b); return 1;
        case TOKEN_MENULISTSETSELECTION: list->SetSelection(a); return 1;
        case TOKEN_MENULISTENABLEITEM:
            // Item numbers run from 0 to 47; 48 or -1 is ignored here.
            if (a >= 0 && a < 48)
                list->EnableItem(a, b != 0);
            return 1;
        // Only GETSELECTION and GETENABLED get past this switch, the two commands that store an
        // answer in a variable.
        default: break;
        }
        CMenuVariable *variable = FindVariable(variableName);
        if (variable == nullptr) {
            // This text also appears when GETENABLED names an unknown variable.
            Trace(0, TRACE_MENUS, "ERROR: (MENULIST_GETSELECTION) Variable '%s' not found\n", variableName);
            return 1;
        }
        if (token == TOKEN_MENULISTGETSELECTION)
            StoreNumber(variable, list->GetSelection());
        else
            StoreNumber(variable, a >= 0 && a < 48 && list->IsItemEnabled(a) ? 1 : 0);
        return 1;
    }
    case TOKEN_SETTTCURSORFLASHSPEED:
    case TOKEN_SETTTINITIALDELAY:
    case TOKEN_SETTTNEWLINEDELAY:
    case TOKEN_SETTTLETTERDELAY:
    case TOKEN_RESTARTTT:
    case TOKEN_HASTTENDED: {
        ReadArgWord(text, position, name, sizeof name);
        CMenuComponent *target = m_Parent != nullptr ? m_Parent->FindObject(name) : nullptr;
        IMenuTeletypeWidget *teletype = target != nullptr ? target->AsTeletype() : nullptr;
        if (teletype == nullptr)
            return 1;
        if (token == TOKEN_RESTARTTT) {
            teletype->Restart();
        } else if (token == TOKEN_HASTTENDED) {
            char variableName[MENU_VARIABLE_NAME_SIZE];
            ReadArgWord(text, position, variableName, sizeof variableName);
            // An unknown variable is passed over without a trace, unlike in the list commands
            // above.
            if (CMenuVariable *variable = FindVariable(variableName))
                StoreNumber(variable, teletype->HasEnded() ? 1 : 0);
        } else {
            // The number is still unread at this point: the target continues in the same text at
            // position and reads the value itself.
            target->ExecuteCommand(TeletypeToken(token), text, position);
        }
        return 1;
    }
    default:
        return ExecuteSaveCommand(token, text, position);
    }
}
