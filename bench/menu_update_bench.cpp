// One menu page update: 64 objects without recipes whose show transitions
// run for ever (step 0) and 8 local effects sliding objects in a loop, against
// the same page with nothing running (the floor: the walk over the children,
// the empty effect slots and the process list). Items are page updates; the
// goal is under 20 us each.
#include "MemoryScriptSource.h"
#include "MenuEffects.h"
#include "MenuKeywords.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void Quiet(const char *) {}

std::string PageScript(bool running)
{
    std::string text = "INT X\nMENU P\n";
    for (int i = 0; i < 64; ++i)
        text += " OBJECT TEXT O" + std::to_string(i) + "\n  EFFECTON FADEIN 0 " + (running ? "0" : "1") + "\n END\n";
    return text + "END\n";
}

void PageUpdate(benchmark::State &state, bool running)
{
    SetTraceDebugOutput(Quiet);
    MemoryScriptSource source;
    source.AddScript("P", PageScript(running));
    CMenuScriptHandler &handler = gc_MenuScriptHandler;
    handler.Reset();
    handler.SetScriptSource(&source);
    handler.LoadTextScript("P");
    CMenuPage *page = handler.FindPage("P");
    page->StartEffectOn();
    if (running) {
        for (int i = 0; i < 8; ++i) {
            CMenuEffects *runner = page->AllocateLocalEffect(true);
            char line[32];
            snprintf(line, sizeof line, "O%d SLIDELEFT 0 1", i * 8);
            runner->AddCommand(TOKEN_PLAYEFFECT, line);
            runner->AddCommand(TOKEN_ADD, "X 1");
            runner->AddCommand(TOKEN_LOOPLOCALEFFECT, "");
        }
    } else {
        for (int i = 0; i < 100; ++i)
            page->Update(MENU_STEP);  // let the transitions end
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(page->Update(MENU_STEP));
    benchmark::DoNotOptimize(handler.GetVariableIntValue("X"));
    state.SetItemsProcessed(state.iterations());
    handler.Reset();
    SetTraceDebugOutput(nullptr);
}

void BM_PageUpdateRunning(benchmark::State &state)
{
    PageUpdate(state, true);
}

void BM_PageUpdateIdle(benchmark::State &state)
{
    PageUpdate(state, false);
}

}  // namespace

BENCHMARK(BM_PageUpdateRunning)->Iterations(ostelin_bench::Count(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageUpdateIdle)->Iterations(ostelin_bench::Count(10000))->Unit(benchmark::kMicrosecond);
