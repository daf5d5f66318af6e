// Whole matches played by scripted persons (ScriptedPerson.h) through the
// program's keys alone: the options set on the Options page (a short match,
// a difficulty), then an exhibition or the arcade chosen from the
// menus, and the match played to its end. The tests judge what a person's
// play comes to: serves returned, points won, rallies kept going, a round won.
#include "DrivenGame.h"
#include "ScriptedPerson.h"

#include "GameState.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <strings.h>

// The model cache forgets its models without destroying them when the
// application ends (the program exits right after), so every model still
// cached then is left to the exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:CClumps::LoadDFF\n";
}

namespace {

const std::filesystem::path s_Here = std::filesystem::current_path();
std::string Here(const std::string &name) { return (s_Here / name).string(); }

// The title to the main menu, and on the Options page the shortest match in
// which both sides serve, best of three sets of one game (a single set of one
// game is over with the first server's game; a set of two games can run to
// 2-2 and a tie break), at the difficulty, then back to the main menu.
std::vector<SDrivenStep> OptionsSet(int difficulty)
{
    std::vector<SDrivenStep> steps = TitleToMatchRules(3, 1);
    Down(steps, 1, "OPTIONSMENU", "LEVEL");
    SetValue(steps, "DIFFICULTYLEVEL", difficulty, 3);
    // The main menu comes back on Options, and the walks go on from its first button.
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
    MainMenuMove(steps, "OPTIONS", "EXHIBITION");
    return steps;
}

// The last choice starts the court; the persons play until it is left.
void Play(std::vector<SDrivenStep> &steps, int frames, std::function<bool()> over = nullptr)
{
    auto seen = std::make_shared<bool>(false);
    steps.push_back({"court", DIK_RETURN, [seen] { return *seen = DrivenCourtOnScreen(); }, [] {}, 1500});
    steps.push_back({"match played", 0, [over] { return over ? over() : !DrivenCourtOnScreen(); }, [] {}, frames});
}

struct SOutcome {
    std::string m_Failed;
    int m_Frames = 0;
};

SOutcome RunWith(CDrivenGame &game, const std::vector<SDrivenStep> &steps, std::vector<CScriptedPerson *> persons,
                 const char *artefact)
{
    game.SetPixelsEvery(30);  // the persons look at the game's state; a frame is drawn every half second
    game.SetEachFrame([persons] {
        for (CScriptedPerson *person : persons)
            person->Frame();
    });
    SOutcome outcome;
    // PERSON_COMMAND_LINE gives the program another command line (a deeper trace level to see why a ball was missed).
    const char *commandLine = getenv("PERSON_COMMAND_LINE");
    EXPECT_EQ(commandLine != nullptr ? game.Run(steps, &outcome.m_Failed, commandLine) : game.Run(steps, &outcome.m_Failed), 0);
    outcome.m_Frames = game.Frames();
    if (!outcome.m_Failed.empty())
        game.LastFrame().Save(Here(artefact));
    return outcome;
}

// A step that is passed at once, with no key, once `skip` holds: the walk
// into a further match that is not needed.
SDrivenStep Unless(SDrivenStep step, std::function<bool()> skip)
{
    const int key = step.m_Key;
    std::function<int()> choose = step.m_ChooseKey;
    std::function<bool()> done = step.m_Done;
    step.m_Key = 0;
    step.m_ChooseKey = [skip, key, choose] { return skip() ? 0 : choose ? choose() : key; };
    step.m_Done = [skip, done] { return skip() || done(); };
    return step;
}

void Report(const char *what, const CScriptedPerson &person, const SOutcome &outcome)
{
    fprintf(stderr, "%s: %s (%d frames)\n", what, person.Figures().Describe().c_str(), outcome.m_Frames);
}

int Rallies(const SPersonFigures &figures, int shots)
{
    return (int)std::count_if(figures.m_RallyShots.begin(), figures.m_RallyShots.end(),
                              [shots](int n) { return n >= shots; });
}

// As receiver against the computer at its easiest, the person returns most
// serves that land in: matches are played until it has faced forty.
TEST(ScriptedPersonEndToEnd, ReturnsTheComputersServesAtDifficultyOne)
{
    constexpr int kServes = 40, kMatches = 10;
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    auto enough = [&person] { return person.Figures().m_ServesFaced >= kServes; };
    std::vector<SDrivenStep> steps = OptionsSet(1);
    for (int match = 0; match < kMatches; match++) {
        std::vector<SDrivenStep> one;
        ExhibitionToLastPlayer(one, 0, 2);
        Play(one, 20000);
        for (SDrivenStep &step : one)
            steps.push_back(match == 0 ? step : Unless(step, enough));
    }
    const SOutcome outcome = RunWith(game, steps, {&person}, "person-serves-last-frame.png");
    Report("serves at difficulty 1", person, outcome);
    EXPECT_EQ(outcome.m_Failed, "");
    const SPersonFigures &figures = person.Figures();
    EXPECT_GE(figures.m_ServesFaced, kServes);
    EXPECT_GE(figures.m_ServesReturned * 10, figures.m_ServesFaced * 6) << figures.Describe();
}

// A whole match at each difficulty: the person wins points at every one, and
// at the easiest at least a third of them.
class ScriptedPersonDifficulty : public ::testing::TestWithParam<int> {};

TEST_P(ScriptedPersonDifficulty, WinsPointsOfAWholeMatch)
{
    const int difficulty = GetParam();
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    std::vector<SDrivenStep> steps = OptionsSet(difficulty);
    steps.back().m_Check = [difficulty] { EXPECT_EQ(DrivenInt("DIFFICULTYLEVEL"), difficulty); };
    ExhibitionToLastPlayer(steps, 0, 2);
    Play(steps, 20000);
    steps[steps.size() - 2].m_Check = [difficulty] {
        EXPECT_EQ(gc_GameState.GetDifficultyLevel(), difficulty);
        EXPECT_EQ(gc_GameState.GetSetsPerMatch(), 3);
        EXPECT_EQ(gc_GameState.GetGamesPerSet(), 1);
    };
    const SOutcome outcome = RunWith(game, steps, {&person}, "person-difficulty-last-frame.png");
    Report(("difficulty " + std::to_string(difficulty)).c_str(), person, outcome);
    EXPECT_EQ(outcome.m_Failed, "");
    const SPersonFigures &figures = person.Figures();
    EXPECT_GE(figures.m_PointsWon, 1) << figures.Describe();
    if (difficulty == 1)
        EXPECT_GE(figures.m_PointsWon * 3, figures.m_PointsWon + figures.m_PointsLost) << figures.Describe();
}

INSTANTIATE_TEST_SUITE_P(Levels, ScriptedPersonDifficulty, ::testing::Values(1, 2, 3));

// Two persons against each other keep the ball going: the serve and three
// returns or more in at least a third of the points (fifteen of them, or
// the match if it is over sooner).
TEST(ScriptedPersonEndToEnd, TwoPersonsKeepRalliesGoing)
{
    CDrivenGame game;
    CScriptedPerson first(game, 0, SPersonKeys::Player1());
    CScriptedPerson second(game, 1, SPersonKeys::Player2());
    second.SetStartsPoints(false);
    std::vector<SDrivenStep> steps = OptionsSet(1);
    ExhibitionToLastPlayer(steps, 1, 2);
    // Two players of one strength can hold a game at deuce for long: fifteen points are enough.
    Play(steps, 20000, [&first] {
        const SPersonFigures &figures = first.Figures();
        return figures.m_PointsWon + figures.m_PointsLost >= 15 || !DrivenCourtOnScreen();
    });
    const SOutcome outcome = RunWith(game, steps, {&first, &second}, "person-two-last-frame.png");
    Report("two persons, the first", first, outcome);
    Report("two persons, the second", second, outcome);
    EXPECT_EQ(outcome.m_Failed, "");
    const SPersonFigures &figures = first.Figures();
    EXPECT_GE(second.CourtFrames(), 1) << "the second person's player was on court";
    ASSERT_FALSE(figures.m_RallyShots.empty());
    EXPECT_GE(Rallies(figures, 4) * 3, (int)figures.m_RallyShots.size()) << figures.Describe();
}

// One person with the computer as partner against the computer's pair: the
// person plays its balls back and its side wins points.
TEST(ScriptedPersonEndToEnd, OnePersonInDoubles)
{
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    std::vector<SDrivenStep> steps = OptionsSet(1);
    ExhibitionToLastPlayer(steps, 2, 4);
    Play(steps, 20000);
    const SOutcome outcome = RunWith(game, steps, {&person}, "person-doubles-last-frame.png");
    Report("doubles", person, outcome);
    EXPECT_EQ(outcome.m_Failed, "");
    const SPersonFigures &figures = person.Figures();
    EXPECT_GE(figures.m_ShotsInPlay, 1) << figures.Describe();
    EXPECT_GE(figures.m_PointsWon, 1) << figures.Describe();
}

// The arcade's first round at the easiest difficulty: the person wins it and
// the second round's court starts.
TEST(ScriptedPersonEndToEnd, WinsTheArcadesFirstRound)
{
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    std::vector<SDrivenStep> steps = OptionsSet(1);
    Down(steps, 4, "MAINMENU", "ARCADE");
    steps.push_back({"arcade", DIK_RETURN, OnPage("ARCADEMENU", "ARCADESINGLES")});
    steps.push_back({"arcade player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    int round = 0;
    Play(steps, 20000, [&round] {
        round = DrivenInt("ARCADEROUND");
        return round == 2 || !DrivenCourtOnScreen();
    });
    const SOutcome outcome = RunWith(game, steps, {&person}, "person-arcade-last-frame.png");
    Report("arcade", person, outcome);
    EXPECT_EQ(outcome.m_Failed, "");
    EXPECT_EQ(round, 2) << person.Figures().Describe();
}

} // namespace
