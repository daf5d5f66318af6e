// Reading menu scripts from memory: a strings file of defines, a page file of
// menus with variables and recorded handlers, and a component file, each
// parsed whole by a fresh script handler. Items are files, bytes are script
// bytes, so the figures read per file and per MB. The word-reader pass over
// the same bytes is the floor the parser is measured against.
#include "MemoryScriptSource.h"
#include "MenuArgs.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Quiet(const char *) {}

std::string DefinesFile()
{
    std::string text = "// Frontend wording\n";
    for (int i = 0; i < 600; ++i)
        text += "SDEFINE sTEXT" + std::to_string(i) + " \"Menu text number " + std::to_string(i) + "\"\n";
    return text;
}

std::string PagesFile()
{
    std::string text = "INT GAMEMODE\nINT SFXVOLUME\nSTRING COURTNAME\n";
    for (int page = 0; page < 40; ++page) {
        text += "MENU Page" + std::to_string(page) + "\n  INT CHOICE 4\n  ONMENUENTER\n    SET CHOICE 0\n  END\n";
        for (int event = 0; event < 4; ++event) {
            text += "  ONSELECT\n    IF CHOICE == " + std::to_string(event) +
                    "\n      SET GAMEMODE 2\n      GOTOMENU Next\n    ELSE\n      ADD CHOICE 1\n    ENDIF\n  END\n";
        }
        text += "  /* layout */\n  POSITION 100 200\nEND\n";
    }
    return text;
}

std::string ComponentFile()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "COMPONENT Box" + std::to_string(i) + "\n  SETQUAD OBJX OBJY OBJW OBJH\n  DRAWQUAD\nENDCOMPONENT\n";
    return text;
}

void ParseFile(benchmark::State &state, const std::string &text, bool defines)
{
    SetTraceDebugOutput(Quiet);
    MemoryScriptSource source;
    source.AddScript("F", text);
    for (auto _ : state) {
        CMenuScriptHandler handler;
        handler.SetScriptSource(&source);
        bool read = defines ? handler.LoadDefinesFile("F") : handler.LoadTextScript("F");
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(handler.GetVariables());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

void WordPass(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        int position = 0;
        int words = 0;
        char word[MENU_TEXT_SIZE];
        while (position < (int)text.size()) {
            ReadArgWord(text.c_str(), position, word, sizeof word);
            ++words;
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}

void BM_ParseDefines(benchmark::State &state) { ParseFile(state, DefinesFile(), true); }
void BM_ParsePages(benchmark::State &state) { ParseFile(state, PagesFile(), false); }
void BM_ParseComponents(benchmark::State &state) { ParseFile(state, ComponentFile(), true); }
void BM_WordsDefines(benchmark::State &state) { WordPass(state, DefinesFile()); }
void BM_WordsPages(benchmark::State &state) { WordPass(state, PagesFile()); }

}  // namespace

BENCHMARK(BM_ParseDefines);
BENCHMARK(BM_WordsDefines);
BENCHMARK(BM_ParsePages);
BENCHMARK(BM_WordsPages);
BENCHMARK(BM_ParseComponents);
