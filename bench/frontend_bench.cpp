// The demo game's frontend as a player meets it: the program's own
// application run once on the built archives, drawn through OpenGL with no
// display and no sound output, driven by key presses between frames (the
// end-to-end test's driver). The program runs once per process, so the run
// happens before the first benchmark and each benchmark replays the frame
// times it recorded as manual iteration times:
//   - FrontendStartToTitle: from the program's entry to the end of the title
//     page's first frame (goal: under 1 s);
//   - MainMenuIdle: 600 frames of the main menu with nothing pressed;
//   - CourtStart: from the frame that ends the menus after the exhibition's
//     players are chosen to the end of the first frame with the court on
//     screen (goal: under 0.5 s); the court is then left through the pause page;
//   - PageTransition: the frames that switch pages (main menu to the
//     exhibition page and back, 600 switches), with any frames after them
//     while the old page is still leaving (the demo pages leave at once).
// Each frame is the application's whole frame: menus, drawing and present.
// Counters give the median and the 99th percentile in milliseconds.
#include "DrivenGame.h"

#include "bench_main.h"

#include "dinput.h"
#include "dshow_testctl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <strings.h>

namespace {

// Fewer samples in the short form, which only checks that the walk still works.
const size_t kSamples = ostelin_bench::ShortForm() ? 4 : 600;

struct SRun {
    bool m_Done = false;
    std::string m_Failed;
    double m_StartToTitle = 0.0;
    double m_CourtStart = 0.0;
    std::vector<double> m_Idle;
    std::vector<double> m_Transition;
    int m_Switches = 0;
};

bool Is(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// Down pressed until the page's focus is the wanted object, however many
// objects the page's script puts before it (one more press every 8 frames).
SDrivenStep DownTo(const char *name, const char *focus)
{
    SDrivenStep step{name, DIK_DOWN, [focus] { return Is(DrivenFocus(), focus); }};
    step.m_RepeatKey = DIK_DOWN;
    step.m_RepeatEvery = 8;
    return step;
}

const SRun &Run()
{
    static SRun run;
    if (run.m_Done)
        return run;
    run.m_Done = true;
    // SDL's video and one hidden OpenGL window kept for the process's life, as the end-to-end
    // tests have them: the OpenGL driver then stays loaded when the program closes its window,
    // and its globals are not reported as leaks.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The intro movies play with the movie decoder of the game folder (the benchmark lives elsewhere).
    DShowTestSetDecoder(OSTELIN_GAME_FOLDER "/movie_decoder");
    CDrivenGame game;
    size_t idleFrom = 0, idleTo = 0;
    auto onPage = [](const char *page) { return [page] { return Is(DrivenPage(), page); }; };
    std::vector<SDrivenStep> steps = {
        {"title", 0, onPage("TitleScreen"), [] {}, 120},
        {"language", DIK_RETURN, onPage("LanguageSelectionMenu")},
        {"main menu", DIK_RETURN, [] { return Is(DrivenPage(), "MAINMENU") && Is(DrivenFocus(), "EXHIBITION"); },
         [&] { idleFrom = game.FrameTimes().size(); }},
    };
    // The idle frames: the main menu settled, nothing pressed.
    int waited = 0;
    steps.push_back({"idle", 0, [&] { return ++waited >= (int)kSamples; }, [&] { idleTo = game.FrameTimes().size(); },
                     (int)kSamples + 10});
    // An exhibition court: the person's player and the opponent, the court, then the pause page's Quit match.
    size_t courtFrom = 0, transitionsFrom = 0;
    auto onCourt = [] { return DrivenCourtOnScreen(); };
    steps.push_back({"exhibition", DIK_RETURN, [] { return Is(DrivenPage(), "EXHIBITIONMENU") && Is(DrivenFocus(), "COURTCHOICE"); }});
    steps.push_back(DownTo("play", "PLAY"));
    steps.push_back({"players", DIK_RETURN, [] { return Is(DrivenPage(), "PLAYERSELECTMENU"); }});
    steps.push_back({"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }});
    steps.push_back({"next", DIK_DOWN, [] { return true; }, [&] { courtFrom = game.FrameTimes().size(); }});
    steps.push_back({"court", DIK_RETURN, [&] {
                         const std::vector<SDrivenFrameTime> &frames = game.FrameTimes();
                         for (size_t i = courtFrom; i < frames.size(); i++)
                             if (frames[i].m_Court)
                                 return true;
                         return false;
                     }, [] {}, 3000});
    steps.push_back({"paused", 0, [] { return !DrivenCourtOnScreen() || Is(DrivenPage(), "PauseMenu"); }, [] {}, 300,
                     [onCourt] { return onCourt() ? DIK_ESCAPE : 0; }});
    steps.push_back({"quit focused", 0, [] { return !DrivenCourtOnScreen() || Is(DrivenFocus(), "QUITMATCH"); }, [] {},
                     300, [onCourt] { return onCourt() ? DIK_DOWN : 0; }});
    steps.push_back({"left", 0, [] { return !DrivenCourtOnScreen() && Is(DrivenPage(), "MAINMENU") && Is(DrivenFocus(), "EXHIBITION"); },
                     [&] { transitionsFrom = game.FrameTimes().size(); }, 600,
                     [onCourt] { return onCourt() ? DIK_RETURN : 0; }});
    // Page switches until enough frames of transition are recorded.
    for (int cycle = 0; cycle < (int)kSamples / 2; cycle++) {
        steps.push_back({"exhibition", DIK_RETURN, [] { return Is(DrivenPage(), "EXHIBITIONMENU") && Is(DrivenFocus(), "COURTCHOICE"); }});
        steps.push_back(DownTo("play", "PLAY"));
        steps.push_back(DownTo("back", "BACK"));
        steps.push_back({"main menu", DIK_RETURN, [] { return Is(DrivenPage(), "MAINMENU") && Is(DrivenFocus(), "EXHIBITION"); }});
    }
    std::string failed;
    game.Run(steps, &failed, "-windowed");  // the default trace level: no per-frame lines
    run.m_Failed = failed;
    run.m_StartToTitle = game.FirstPageSeconds();
    const std::vector<SDrivenFrameTime> &frames = game.FrameTimes();
    for (size_t i = idleFrom; i < idleTo && i < frames.size() && run.m_Idle.size() < kSamples; i++)
        if (!frames[i].m_Transition)
            run.m_Idle.push_back(frames[i].m_Seconds);
    // The court start: the frames from the one that ended the menus to the first with the court.
    for (size_t i = courtFrom; i < frames.size(); i++) {
        if (!frames[i].m_Court)
            continue;
        size_t first = i;
        while (first > courtFrom && frames[first - 1].m_Page.empty())
            first--;
        for (size_t k = first; k <= i; k++)
            run.m_CourtStart += frames[k].m_Seconds;
        break;
    }
    // A switch's frames: the one that shows the new page and those while the old one is still leaving.
    for (size_t i = transitionsFrom; i < frames.size(); i++) {
        const bool switched = i > 0 && frames[i].m_Page != frames[i - 1].m_Page;
        if ((switched || frames[i].m_Transition) && run.m_Transition.size() < kSamples)
            run.m_Transition.push_back(frames[i].m_Seconds);
        run.m_Switches += switched ? 1 : 0;
    }
    return run;
}

double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, (size_t)(fraction * (double)(samples.size() - 1) + 0.5));
    return samples[at];
}

// Replays the recorded frames as iterations, with their median and 99th percentile.
void Replay(benchmark::State &state, const std::vector<double> &samples)
{
    const SRun &run = Run();
    if (!run.m_Failed.empty() || samples.size() < kSamples) {
        state.SkipWithError((run.m_Failed.empty() ? "too few frames recorded: " + std::to_string(samples.size()) + " after " +
                                                        std::to_string(run.m_Switches) + " page switches"
                                                  : run.m_Failed)
                                .c_str());
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(samples[i++ % samples.size()]);
    state.counters["median_ms"] = Percentile(samples, 0.5) * 1000.0;
    state.counters["p99_ms"] = Percentile(samples, 0.99) * 1000.0;
}

void FrontendStartToTitle(benchmark::State &state)
{
    const SRun &run = Run();
    if (!run.m_Failed.empty() || run.m_StartToTitle <= 0.0) {
        state.SkipWithError(run.m_Failed.empty() ? "no title frame" : run.m_Failed.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(run.m_StartToTitle);
    state.counters["seconds"] = run.m_StartToTitle;
}

void CourtStart(benchmark::State &state)
{
    const SRun &run = Run();
    if (!run.m_Failed.empty() || run.m_CourtStart <= 0.0) {
        state.SkipWithError(run.m_Failed.empty() ? "no court started" : run.m_Failed.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(run.m_CourtStart);
    state.counters["seconds"] = run.m_CourtStart;
}

void MainMenuIdle(benchmark::State &state) { Replay(state, Run().m_Idle); }
void PageTransition(benchmark::State &state)
{
    Replay(state, Run().m_Transition);
    state.counters["switches"] = Run().m_Switches;
}

BENCHMARK(FrontendStartToTitle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CourtStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MainMenuIdle)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(PageTransition)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMillisecond);

} // namespace
