// Fuzz target for the menu script reader: any bytes are read as a text
// script, with LOADDEFINES, LOADOBJECTS and LOADSCRIPT of "D", "O" and "S"
// resolved in three small scripts held in memory, which load each other too.
// Then every recorded handler of the handler, its pages and dialogs runs once
// under a step budget. Allocations are capped per input, so a script that
// asks for huge variables meets the failure paths instead of the machine's limit.
#include "MemoryScriptSource.h"
#include "MenuCommandList.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuMemory.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Quiet(const char *) {}

constexpr size_t BYTE_BUDGET = 64u << 20;
size_t s_Allocated = 0;

bool Budget(size_t size)
{
    if (size > BYTE_BUDGET - s_Allocated)
        return false;
    s_Allocated += size;
    return true;
}

void RunHandlers(CMenuComponent *object)
{
    for (int event = 0; event < MENU_EVENT_COUNT; ++event)
        RunCommandList(object->PeekEventList(event));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    gc_TraceSettings.m_Verbosity = 16;
    s_Allocated = 0;
    SetMenuAllocGate(Budget);

    MemoryScriptSource source;
    source.AddScript("T", std::string((const char *)data, size));
    source.AddScript("D", "SDEFINE FROMD \"Defined\"\nINT DVAR 2\nLOADOBJECTS O\nSTOP\nSDEFINE NO no\n");
    source.AddScript("O", "COMPONENT Box\n DRAW\nENDCOMPONENT\nSTRING OSTR\nSET OSTR \"x\"\nLOADDEFINES D\n");
    source.AddScript("S", "INT SVAR 3\nMENU FromS\n ONSELECT\n  ADD SVAR 1\n  LOADSCRIPT T\n END\nEND\n");
    {
        CMenuScriptHandler handler;
        handler.SetScriptSource(&source);
        SetMenuStepBudget(5000);  // statements read, loads included
        handler.LoadTextScript("T");
        SetMenuStepBudget(5000);
        RunHandlers(&handler);
        for (CMenuContainer *page = handler.GetPages(); page != nullptr; page = MenuNext(page))
            RunHandlers(page);
        for (CMenuContainer *dialog = handler.GetDialogs(); dialog != nullptr; dialog = MenuNext(dialog))
            RunHandlers(dialog);
        SetMenuStepBudget(-1);
        handler.GetVariableIntValue("X[1]");
        GetDefineTextOrBlank("FROMD");
    }
    SetMenuAllocGate(nullptr);
    return 0;
}
