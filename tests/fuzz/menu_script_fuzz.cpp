// Fuzz target for the menu script reader: any bytes are read as a text
// script, with LOADDEFINES, LOADOBJECTS and LOADSCRIPT of "D", "O" and "S"
// resolved in three small scripts held in memory, which load each other too.
// Then every recorded handler of the handler, its pages and dialogs runs once
// under a step budget, and each page is gone to and run for some frames with
// keys taken from the input, a dialog shown and ended over it, so the page
// flow, the object commands and the local effects the script records run
// too, and recipes and widgets draw on a test overlay that answers without recording. Allocations are capped per input, so a script that
// asks for huge variables meets the failure paths instead of the machine's limit. The engine runs on the fake
// device with the world and spline plug-ins and an empty set of files in memory, as menu worlds, models and
// flags need it; the worlds a script loads are released with each input.
#include "FakeMenuInput.h"
#include "FakeMenuServices.h"
#include "MemoryScriptSource.h"
#include "MenuCommandList.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuDialog.h"
#include "MenuEffects.h"
#include "MenuMemory.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "RecordingMenuOverlay.h"
#include "memory_files.h"
#include "quiet_engine.h"
#include "rpspline.h"
#include "rpworld.h"
#include "trace.h"

#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Quiet(const char *) {}

bool AttachPlugins() { return RpWorldPluginAttach() && RpSplinePluginAttach(); }

struct Engine {
    Engine()
    {
        if (!ostelin::test::StartQuietEngine(AttachPlugins))
            std::abort();
        ostelin::test::MemoryFiles::Get().Install();
    }
};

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

// Goes to each page (at most 8) and runs 90 frames with keys from the input,
// showing the first dialog over it and ending it half way.
void RunPages(CMenuScriptHandler &handler, const uint8_t *data, size_t size)
{
    FakeMenuInput input;
    FakeMenuSound sound;
    FakeMenuBindings bindings;
    FakeMenuHost host;
    RecordingMenuOverlay overlay;
    overlay.m_Record = false; // the calls are not checked: answering them is enough
    handler.SetOverlay(&overlay);
    handler.SetInput(&input);
    handler.SetSound(&sound);
    handler.SetBindings(&bindings);
    handler.SetHost(&host);
    size_t key = 0;
    int pages = 0;
    for (CMenuPage *page = handler.GetPages(); page != nullptr && pages < 8; page = MenuNext(page), ++pages) {
        SetMenuStepBudget(5000);
        handler.GotoMenu(page->GetName(), 0, pages % 2 == 1, -1);
        if (handler.GetDialogs() != nullptr)
            handler.ShowDialog(handler.GetDialogs()->GetName(), 10, 20);
        for (int frame = 0; frame < 90; ++frame) {
            input.SetFrameMask(size > 0 ? data[key++ % size] | (frame == 3 ? 0x20 : 0) : 0);
            handler.ProcessPadInput(0);
            handler.Update(1.0f / 60.0f);
            overlay.m_Frame = frame;
            handler.Render();
            if (frame == 45)
                handler.EndDialog(1);
        }
    }
    handler.SetInput(nullptr);
    handler.SetSound(nullptr);
    handler.SetBindings(nullptr);
    handler.SetHost(nullptr);
    handler.SetOverlay(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    static Engine engine;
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
        for (CMenuPage *page = handler.GetPages(); page != nullptr; page = MenuNext(page))
            RunHandlers(page);
        for (CMenuDialog *dialog = handler.GetDialogs(); dialog != nullptr; dialog = MenuNext(dialog))
            RunHandlers(dialog);
        RunPages(handler, data, size);
        SetMenuStepBudget(-1);
        handler.GetVariableIntValue("X[1]");
        GetDefineTextOrBlank("FROMD");
        handler.Shutdown();
        handler.DestroyMenuWorlds();
    }
    ResetEffectPools();
    SetMenuAllocGate(nullptr);
    return 0;
}
