// The national cup walked from its draw to its end by key presses on the
// built archives, on each way the person's tie can end: all five rubbers
// skipped; rubbers played and left from the pause page; and ties won (the
// person's team is given the sets of the rubbers it plays) on to the final.
// Throughout, a decided tie goes back to the draw, the current tie's page and
// every match on court hold the person's country, and the draw and the main
// menu say in words when the person's country is out or the cup is over. A
// cup saved at a tie in the middle and loaded again, in the same run and
// after a restart, comes to the same end. With the person's country on the
// lower line of its tie, each rubber is played by the players the tie's page
// names in its row, and its result stays in that row.
#include "DrivenGame.h"
#include "PageFit.h"

#include "GameState.h"
#include "MenuDefine.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "ShownText.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "WorldGroupTournament.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const kTiePage = "DAVISCUPCURRENTROUNDRESULTSTABLE";

bool HoldsPerson(int t)
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    return t >= 0 && t < WORLD_GROUP_TIES &&
           (cup.m_Ties[t].m_Country[0] == cup.m_Country || cup.m_Ties[t].m_Country[1] == cup.m_Country);
}

// What the walk must never see: the current tie's page, or a match on court,
// for a tie without the person's country. Looked at on every frame.
struct SCupWatch {
    std::set<std::string> m_Faults;
    bool m_OnCourt = false;
    int m_Matches = 0;
    void Frame()
    {
        const SWorldGroupTournament &cup = *GetWorldGroupTournament();
        const int t = cup.m_CurrentTie;
        const bool court = DrivenCourtOnScreen();
        if (court && !m_OnCourt) {
            m_Matches++;
            if (!HoldsPerson(t))
                m_Faults.insert("a match started for tie " + std::to_string(t) + ", which does not hold the person's country");
        }
        m_OnCourt = court;
        if (!court && SameName(DrivenPage(), kTiePage) && !HoldsPerson(t))
            m_Faults.insert("the current tie's page shows tie " + std::to_string(t) +
                            ", which does not hold the person's country");
    }
    std::string Faults() const
    {
        std::string all;
        for (const std::string &fault : m_Faults)
            all += fault + "\n";
        return all;
    }
};

// A country's full name as the pages print it.
std::string FullName(int country)
{
    return GetDefineTextOrBlank(("COUNTRY" + std::to_string(country + 1)).c_str());
}

// The winner of the final, -1 while it is not decided.
int CupWinner()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    if (cup.m_CurrentTie < WORLD_GROUP_TIES)
        return -1;
    const SWorldGroupTie &final = cup.m_Ties[WORLD_GROUP_TIES - 1];
    return final.m_Country[final.m_Rubbers[1] > final.m_Rubbers[0] ? 1 : 0];
}

// The person's tie is current and its rubber r is next.
std::function<bool()> AtRubber(int r)
{
    return [r] {
        const SWorldGroupTournament &cup = *GetWorldGroupTournament();
        return HoldsPerson(cup.m_CurrentTie) && cup.m_Ties[cup.m_CurrentTie].m_NextRubber == r;
    };
}

// From the main menu on Exhibition: the cup for a country, to its draw.
void ToDraw(std::vector<SDrivenStep> &steps, int country)
{
    MainMenuMove(steps, "EXHIBITION", "CUP");
    steps.push_back({"country chooser", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER")});
    for (int c = 1; c <= country; c++)
        steps.push_back({"country " + std::to_string(c), DIK_RIGHT, [c] { return DrivenInt("DCCOUNTRY") == c; }});
    steps.push_back({"draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"), [country] {
                         EXPECT_EQ(GetWorldGroupTournament()->m_Country, country);
                         EXPECT_EQ(Shown("CUPSTATUS"), "Your tie is lit: Play goes on with it.");
                     }});
}

// From the draw: Play, through the surface dialog of a home tie, to the tie's first rubber.
void ToTie(std::vector<SDrivenStep> &steps)
{
    steps.push_back({"tie or surface", DIK_RETURN,
                     [] { return OnPage(kTiePage, "PLAYMATCH")() || !DrivenDialog().empty(); }});
    steps.push_back({"current tie", 0, OnPage(kTiePage, "PLAYMATCH"), [] {}, 300,
                     [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }});
    steps.back().m_Check = [] { EXPECT_TRUE(AtRubber(0)()) << "the tie's page opens on its first rubber"; };
}

// Where a rubber's end leads: the tie's page on its next rubber, or, once
// the tie is decided by it, the draw.
std::function<bool()> AfterRubber(int r)
{
    if (r + 1 < WORLD_GROUP_RUBBERS)
        return [r] { return !DrivenCourtOnScreen() && SameName(DrivenPage(), kTiePage) && AtRubber(r + 1)(); };
    return [] { return !DrivenCourtOnScreen() && OnPage("DCDRAWMENU", "PLAYTIE")(); };
}

// The rubber on court left from the pause page: Escape, Quit match, and back
// where the rubber's end leads.
void LeaveFromThePause(std::vector<SDrivenStep> &steps, const std::string &name, int r)
{
    steps.push_back({name + " paused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "RESUMEMATCH")(); },
                     [] {}, 3000, [] { return DrivenCourtOnScreen() ? DIK_ESCAPE : 0; }});
    steps.push_back({name + " quit focused", 0, [] { return !DrivenCourtOnScreen() || OnPage("PauseMenu", "QUITMATCH")(); },
                     [] {}, 300, [] { return DrivenCourtOnScreen() ? DIK_DOWN : 0; }});
    steps.push_back({name + " left", 0, AfterRubber(r), [] {}, 1200,
                     [] { return DrivenCourtOnScreen() ? DIK_RETURN : 0; }});
}

// Rubber r skipped with the Skip button.
void Skip(std::vector<SDrivenStep> &steps, int r)
{
    const std::string name = "rubber " + std::to_string(r + 1);
    steps.push_back({name + " skip focused", 0, OnPage(kTiePage, "SKIPMATCH"), [] {}, 300,
                     [] { return SameName(DrivenFocus(), "SKIPMATCH") ? 0 : DIK_DOWN; }});
    steps.push_back({name + " skipped", DIK_RETURN, AfterRubber(r)});
}

// Rubber r played on court and left from the pause page; when 'win' the
// person's team is first given the sets that win it.
void PlayAndLeave(std::vector<SDrivenStep> &steps, int r, bool win)
{
    const std::string name = "rubber " + std::to_string(r + 1);
    auto courtFrames = std::make_shared<int>(0);
    steps.push_back({name + " play focused", 0, OnPage(kTiePage, "PLAYMATCH"), [courtFrames] { *courtFrames = 0; }, 300,
                     [] { return SameName(DrivenFocus(), "PLAYMATCH") ? 0 : DIK_UP; }});
    steps.push_back({name + " on court", DIK_RETURN,
                     [courtFrames] {
                         *courtFrames = DrivenCourtOnScreen() ? *courtFrames + 1 : 0;
                         return *courtFrames >= 60;
                     },
                     [r, win] {
                         EXPECT_EQ(DrivenInt("GAMEMODE"), 5);
                         EXPECT_TRUE(AtRubber(r)());
                         if (win) {
                             for (int s = 0; s < (r == WORLD_GROUP_DOUBLES ? 3 : 2); s++)
                                 gc_GameState.GetScore().SkipSetForTeam(0);
                         }
                     },
                     3000});
    LeaveFromThePause(steps, name, r);
}

// The person's current tie, rubber by rubber: 'S' skipped, 'L' played and
// left, 'W' played and won.
void PlayTie(std::vector<SDrivenStep> &steps, const std::string &rubbers)
{
    ToTie(steps);
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++) {
        if (rubbers[(size_t)r] == 'S')
            Skip(steps, r);
        else
            PlayAndLeave(steps, r, rubbers[(size_t)r] == 'W');
    }
}

// On the draw after the person's last tie: the cup is over and the draw says
// how it ended for the person's country; Play says so on the main menu.
void CupOver(std::vector<SDrivenStep> &steps, bool won)
{
    steps.back().m_Check = [won] {
        const SWorldGroupTournament &cup = *GetWorldGroupTournament();
        EXPECT_EQ(cup.m_CurrentTie, WORLD_GROUP_TIES) << "the cup is played to its end";
        EXPECT_EQ(DrivenInt("DCGAMEOVER"), 1);
        EXPECT_EQ(DrivenInt("DCHUMANWINNER"), won ? 1 : 0);
        EXPECT_EQ(CupWinner() == cup.m_Country, won);
        if (won)
            EXPECT_EQ(Shown("CUPSTATUS"), "Your country won the cup!");
        else
            EXPECT_EQ(Shown("CUPSTATUS"), "Your country is out of the cup.  Cup winner: " + FullName(CupWinner()));
    };
    steps.push_back({"play on the finished cup", DIK_RETURN,
                     [] { return OnPage("MAINMENU")() && Shown("SAVENOTE") == "The cup is over."; }});
}

// The next tie of a person still in the cup is lit on the draw.
void NextTieLit(std::vector<SDrivenStep> &steps)
{
    steps.back().m_Check = [] {
        const SWorldGroupTournament &cup = *GetWorldGroupTournament();
        EXPECT_TRUE(HoldsPerson(cup.m_CurrentTie));
        EXPECT_GE(cup.m_CurrentTie, 8) << "the person's country is past the first round";
        EXPECT_EQ(Shown("CUPSTATUS"), "Your tie is lit: Play goes on with it.");
    };
}

std::string Walk(CDrivenGame &game, const std::vector<SDrivenStep> &steps, const SCupWatch &watch)
{
    const std::string walk = DrivenWalk(game, steps);
    return walk + (walk.empty() ? "" : "\n") + watch.Faults();
}

TEST(CupEndToEnd, EveryRubberSkippedEndsTheTieOnTheDraw)
{
    ClearWorldGroupTournament();
    CDrivenGame game;
    SCupWatch watch;
    game.SetEachFrame([&watch] { watch.Frame(); });
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    ToDraw(steps, 1);
    PlayTie(steps, "SSSSS");
    CupOver(steps, false);
    EXPECT_EQ(Walk(game, steps, watch), "");
    EXPECT_EQ(watch.m_Matches, 0);
}

TEST(CupEndToEnd, RubbersLeftFromThePauseEndTheTieOnTheDraw)
{
    ClearWorldGroupTournament();
    CDrivenGame game;
    game.SetPixelsEvery(30);
    SCupWatch watch;
    game.SetEachFrame([&watch] { watch.Frame(); });
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    ToDraw(steps, 1);
    // The doubles left too; the fifth rubber, left, decides the tie.
    PlayTie(steps, "SLLSL");
    CupOver(steps, false);
    EXPECT_EQ(Walk(game, steps, watch), "");
    EXPECT_EQ(watch.m_Matches, 3);
}

// The person's ties as they ended, from the person's side (the opponents
// and courts of later rounds come from the computer's ties, which a restart
// plays anew): each tie's rubbers and every rubber's sets and games.
std::vector<std::string> PersonTies()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    std::vector<std::string> ties;
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        if (!HoldsPerson(t))
            continue;
        const SWorldGroupTie &tie = cup.m_Ties[t];
        const int h = tie.m_Country[0] == cup.m_Country ? 0 : 1;
        std::ostringstream line;
        line << "tie " << t << ": " << (int)tie.m_Rubbers[h] << "-" << (int)tie.m_Rubbers[1 - h] << ":";
        for (const SWorldGroupRubber &rubber : tie.m_Rubber) {
            line << " " << (int)rubber.m_Sets[h] << "-" << (int)rubber.m_Sets[1 - h] << " (";
            for (int k = 0; k < WORLD_GROUP_SETS; k++)
                line << (k ? " " : "") << (int)rubber.m_Games[k][h] << "-" << (int)rubber.m_Games[k][1 - h];
            line << ")";
        }
        ties.push_back(line.str());
    }
    return ties;
}

TEST(CupEndToEnd, TiesWonGoOnToTheFinalAndASavedCupComesToTheSameEnd)
{
    ClearWorldGroupTournament();
    CDrivenGame game;
    game.SetPixelsEvery(30);
    SCupWatch watch;
    game.SetEachFrame([&watch] { watch.Frame(); });
    // Three rubbers won and two skipped win a tie 3-2.
    const std::string won = "WWWSS";
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    ToDraw(steps, 5);
    PlayTie(steps, won);
    NextTieLit(steps);
    // The quarter-final is saved at its first rubber and loaded again.
    auto savedTie = std::make_shared<int>(-1);
    ToTie(steps);
    Down(steps, 2, kTiePage, "SAVECUP");
    steps.push_back({"cup saved", DIK_RETURN, OnPage("MAINMENU", "CUP"), [savedTie] {
                         EXPECT_EQ(Shown("SAVENOTE"), "The cup is saved.");
                         *savedTie = GetWorldGroupTournament()->m_CurrentTie;
                     }});
    MainMenuMove(steps, "CUP", "LOADCUP");
    steps.push_back({"cup loaded", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"), [savedTie] {
                         EXPECT_EQ(GetWorldGroupTournament()->m_CurrentTie, *savedTie);
                         EXPECT_EQ(Shown("CUPSTATUS"), "Your tie is lit: Play goes on with it.");
                     }});
    // Won to the end: the quarter-final, the semi-final and the final.
    std::vector<SDrivenStep> toEnd;
    for (int round = 2; round <= 4; round++) {
        PlayTie(toEnd, won);
        if (round < 4)
            NextTieLit(toEnd);
    }
    CupOver(toEnd, true);
    steps.insert(steps.end(), toEnd.begin(), toEnd.end());
    EXPECT_EQ(Walk(game, steps, watch), "");
    const std::vector<std::string> end = PersonTies();
    EXPECT_EQ(end.size(), 4u) << "the person's country played four ties";

    // A new start of the program in the same folder takes the saved cup up again.
    ClearWorldGroupTournament();
    std::vector<SDrivenStep> again = TitleToMainMenu();
    MainMenuMove(again, "EXHIBITION", "LOADCUP");
    again.push_back({"cup loaded after a restart", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"), [savedTie] {
                         EXPECT_EQ(GetWorldGroupTournament()->m_CurrentTie, *savedTie);
                         EXPECT_EQ(Shown("CUPSTATUS"), "Your tie is lit: Play goes on with it.");
                     }});
    again.insert(again.end(), toEnd.begin(), toEnd.end());
    EXPECT_EQ(Walk(game, again, watch), "");
    EXPECT_EQ(PersonTies(), end) << "the loaded cup came to another end";
}

// The person's country on the lower line (side 1) of its current tie, seen on the draw.
bool OnTheLowerLine()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    return OnPage("DCDRAWMENU", "PLAYTIE")() && HoldsPerson(cup.m_CurrentTie) &&
           cup.m_Ties[cup.m_CurrentTie].m_Country[1] == cup.m_Country;
}

// Drawn again (Escape to the main menu, the same country's cup chosen anew)
// until the person's country stands on the lower line of its first tie.
void DrawUntilOnTheLowerLine(std::vector<SDrivenStep> &steps)
{
    for (int attempt = 0; attempt < 10; attempt++) {
        const std::string name = "draw " + std::to_string(attempt + 2);
        auto key = [](int pressed) { return [pressed] { return OnTheLowerLine() ? 0 : pressed; }; };
        steps.push_back({name + ": main menu", 0, [] { return OnTheLowerLine() || OnPage("MAINMENU", "CUP")(); },
                         [] {}, 300, key(DIK_ESCAPE)});
        steps.push_back({name + ": country", 0,
                         [] { return OnTheLowerLine() || OnPage("DCCOUNTRYMENU", "CHOOSER")(); }, [] {}, 300,
                         key(DIK_RETURN)});
        steps.push_back({name + ": drawn", 0, OnPage("DCDRAWMENU", "PLAYTIE"), [] {}, 300, key(DIK_RETURN)});
    }
    steps.back().m_Check = [] { ASSERT_TRUE(OnTheLowerLine()) << "ten draws never put the country on the lower line"; };
}

// The names in the rows of the tie's table as the page printed them on its
// last frame, top to bottom: rubber r's side s is row 2r + s. The names are
// the texts at the table's left edge, each row's scores to their right.
struct STableRow {
    std::string m_Name;
    std::vector<std::string> m_Scores;
};

std::vector<STableRow> TableRows(const CPageFit &fit)
{
    std::vector<CPageFit::SPrinted> names;
    float left = 1e9f;
    for (const CPageFit::SPrinted &text : fit.LastTexts())
        if (text.m_Y > 140.0f && text.m_Text.find_first_not_of("0123456789") != std::string::npos)
            left = std::min(left, text.m_X);
    for (const CPageFit::SPrinted &text : fit.LastTexts())
        if (text.m_X == left && text.m_Y > 140.0f)
            names.push_back(text);
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return a.m_Y < b.m_Y; });
    std::vector<STableRow> rows;
    for (const CPageFit::SPrinted &name : names) {
        STableRow row{name.m_Text, {}};
        std::vector<CPageFit::SPrinted> scores;
        for (const CPageFit::SPrinted &text : fit.LastTexts())
            if (text.m_Y == name.m_Y && text.m_X > name.m_X)
                scores.push_back(text);
        std::sort(scores.begin(), scores.end(), [](const auto &a, const auto &b) { return a.m_X < b.m_X; });
        for (const CPageFit::SPrinted &score : scores)
            row.m_Scores.push_back(score.m_Text);
        rows.push_back(row);
    }
    return rows;
}

// A side's players as the page joins them ("first / second"), in name
// order, so a doubles pair compares whoever of the two stands first.
std::string Side(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &name : names)
        joined += (joined.empty() ? "" : " / ") + name;
    return joined;
}

std::string Side(const std::string &pageRow)
{
    std::vector<std::string> names;
    for (size_t at = 0;;) {
        const size_t bar = pageRow.find(" / ", at);
        names.push_back(pageRow.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos)
            return Side(names);
        at = bar + 3;
    }
}

// The players on court, the person's team first: one a side in a single,
// two in the doubles.
std::vector<std::string> PlayersOnCourt(int r)
{
    CTennisApp *app = GetTennisApp();
    auto *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    auto name = [match](int slot) {
        CPlayer *player = match != nullptr ? match->GetPlayer(slot) : nullptr;
        return std::string(player != nullptr ? player->GetName() : "(none)");
    };
    if (r != WORLD_GROUP_DOUBLES)
        return {Side({name(0)}), Side({name(1)})};
    return {Side({name(0), name(1)}), Side({name(2), name(3)})};
}

// Rubber r played on court with its players checked against the page's row,
// the person's team given the sets that win it, and left from the pause page;
// back on the page (before the last rubber) its row shows that result.
void PlayThePagesRow(std::vector<SDrivenStep> &steps, int r, const CPageFit &fit)
{
    const std::string name = "rubber " + std::to_string(r + 1);
    auto row = std::make_shared<std::vector<std::string>>(); // the page's row: the person's side first
    auto courtFrames = std::make_shared<int>(0);
    // The page drawn with its whole table, then its row read.
    auto tableShown = [&fit] { return OnPage(kTiePage, "PLAYMATCH")() && TableRows(fit).size() == 2u * WORLD_GROUP_RUBBERS; };
    steps.push_back({name + " play focused", 0, tableShown,
                     [&fit, row, courtFrames, r] {
                         *courtFrames = 0;
                         const std::vector<STableRow> rows = TableRows(fit);
                         ASSERT_EQ(rows.size(), 2u * WORLD_GROUP_RUBBERS) << "the tie's table has a row a side a rubber";
                         *row = {Side(rows[(size_t)(2 * r + 1)].m_Name), Side(rows[(size_t)(2 * r)].m_Name)};
                     },
                     300, [] { return SameName(DrivenFocus(), "PLAYMATCH") ? 0 : DIK_UP; }});
    steps.push_back({name + " on court", DIK_RETURN,
                     [courtFrames] {
                         *courtFrames = DrivenCourtOnScreen() ? *courtFrames + 1 : 0;
                         return *courtFrames >= 60;
                     },
                     [row, r, name] {
                         EXPECT_TRUE(AtRubber(r)());
                         EXPECT_EQ(PlayersOnCourt(r), *row) << name << ": the players on court are not the page's row";
                         for (int s = 0; s < (r == WORLD_GROUP_DOUBLES ? 3 : 2); s++)
                             gc_GameState.GetScore().SkipSetForTeam(0);
                     },
                     3000});
    LeaveFromThePause(steps, name, r);
    if (r + 1 == WORLD_GROUP_RUBBERS)
        return;
    // A frame of the page drawn since: the row names the same players, the
    // person's won sets in the person's line (the upper line is side 0).
    steps.push_back({name + " in the table", 0,
                     [&fit, r] {
                         const std::vector<STableRow> rows = TableRows(fit);
                         return rows.size() == 2u * WORLD_GROUP_RUBBERS && !rows[(size_t)(2 * r)].m_Scores.empty();
                     },
                     [&fit, row, r, name] {
                         const std::vector<STableRow> rows = TableRows(fit);
                         ASSERT_EQ(rows.size(), 2u * WORLD_GROUP_RUBBERS);
                         const STableRow &person = rows[(size_t)(2 * r + 1)], &other = rows[(size_t)(2 * r)];
                         EXPECT_EQ(Side(person.m_Name), (*row)[0]) << name;
                         EXPECT_EQ(Side(other.m_Name), (*row)[1]) << name;
                         ASSERT_EQ(person.m_Scores.size(), (size_t)WORLD_GROUP_SETS) << name;
                         ASSERT_EQ(other.m_Scores.size(), (size_t)WORLD_GROUP_SETS) << name;
                         for (int k = 0; k < 2; k++)
                             EXPECT_GT(std::stoi(person.m_Scores[(size_t)k]), std::stoi(other.m_Scores[(size_t)k]))
                                 << name << " set " << k + 1 << ": the result is not in the row of the players who played";
                     }});
}

// The person's country on the lower line of its first tie: every rubber is
// played by the players of the page's row, and its result is kept in that
// row. Both singles with players of different orders (the fourth and fifth
// rubbers) would be played in each other's pairing if a side's players were
// taken from the other side's column.
TEST(CupEndToEnd, OnTheLowerLineEveryRubberIsPlayedByThePagesRow)
{
    ClearWorldGroupTournament();
    CDrivenGame game;
    game.SetPixelsEvery(30);
    SCupWatch watch;
    CPageFit fit;
    game.SetEachFrame([&watch, &fit] {
        watch.Frame();
        fit.NextFrame();
    });
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    ToDraw(steps, 2);
    DrawUntilOnTheLowerLine(steps);
    ToTie(steps);
    auto tie = std::make_shared<int>(-1);
    steps.back().m_Check = [tie] {
        EXPECT_TRUE(AtRubber(0)());
        *tie = GetWorldGroupTournament()->m_CurrentTie;
    };
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++)
        PlayThePagesRow(steps, r, fit);
    EXPECT_EQ(Walk(game, steps, watch), "");
    EXPECT_EQ(watch.m_Matches, WORLD_GROUP_RUBBERS);
    // Every rubber recorded on the person's side, the lower line: the tie won 5-0.
    ASSERT_GE(*tie, 0);
    const SWorldGroupTie &played = GetWorldGroupTournament()->m_Ties[*tie];
    EXPECT_EQ(played.m_Rubbers[1], 5);
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++)
        EXPECT_EQ(played.m_Rubber[r].m_Sets[1], r == WORLD_GROUP_DOUBLES ? 3 : 2) << "rubber " << r + 1;
}

} // namespace
