// Recording stand-in for the layers above the match state: menu variables
// live in a map (numbers and texts), the application's flags are settable,
// and every call to the application, sound, court, camera and commentator
// is kept in order as a short text with its arguments ("sample 31 1.50",
// "callout 0 -14 0 -14 0", "replay", "stream 12", "reaction 420", ...).
#pragma once

#include "GameStateHost.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Keeps the match state's traffic in separate logs so that a test can check one kind without the
// others getting in the way. Menu writes go to m_Writes as "name=value" as well as to the maps,
// score notices and events go to m_Notices, and nearly all other commands go to m_Calls through
// Add. Queries return public fields and are not logged. Arguments left out of a call's text are
// either kept in a side vector, such as m_SampleDelays, or dropped. Count, CountPrefix and Only
// then search m_Calls.
class FakeGameStateHost : public IGameStateHost {
public:
    void SetMenuVariable(const char *name, int value) override
    {
        // The map holds the latest value, while m_Writes keeps each write, so setting a variable
        // twice leaves one entry here and two there.
        m_Variables[name] = value;
        m_Writes.push_back(std::string(name) + "=" + std::to_string(value));
    }
    void SetMenuVariableString(const char *name, const char *text) override
    {
        // Texts have their own map, so GetMenuVariable does not see them and returns its fallback
        // for a name set only as text.
        m_Texts[name] = text;
        m_Writes.push_back(std::string(name) + "=" + text);
    }
    int GetMenuVariable(const char *name, int fallback) override
    {
        // Uses find rather than operator[], which would insert a zero for an unknown name and hide
        // the fallback on the next read.
        const auto it = m_Variables.find(name);
        return it == m_Variables.end() ? fallback : it->second;
    }
    bool IsMatchOver() override { return m_MatchOver; }
    bool IsDemoMatch() override { return m_DemoMatch; }
    const char *GetTeamName(int team) override { return team == 0 ? "Team A" : "Team B"; }
    // A nonzero team or index counts as 1, so the table cannot be overrun.
    const char *GetPlayerName(int team, int index) override { return kNames[team != 0][index != 0]; }
    void MatchEndCommentary() override { m_Calls.push_back("match end"); }
    void UpdateScoreboard() override { m_Calls.push_back("scoreboard"); }
    void SetMatchOver(int over) override
    {
        // The flag keeps only zero or nonzero, while the log keeps the number: 2 makes IsMatchOver
        // true and is logged as "over 2".
        m_MatchOver = over != 0;
        m_Calls.push_back("over " + std::to_string(over));
    }
    // Only the latest level is kept; nothing is logged.
    void CrowdAmbienceLevel(int level) override { m_Ambience = level; }

    void SetPointStartTime() override { Add("point start"); }
    void RequestReplay() override { Add("replay"); }
    void RequestSplitScreen() override { Add("split screen"); }
    void RequestExitReplay() override { Add("exit replay"); }
    void StartSceneTransition(int kind, int style, float seconds) override
    {
        Add("transition " + std::to_string(kind));
        // The style is kept apart from the text, one entry per call, in the same order as the
        // "transition" lines; the duration is dropped.
        m_TransitionStyles.push_back(style);
    }
    bool IsSplitScreen() override { return m_SplitScreen; }
    float GetScreenFadeLevel() override { return m_FadeLevel; }
    bool IsLeavingCourt() override { return m_LeavingCourt; }
    void StartFadeOut() override { Add("fade out"); }
    int CountAssignedControllers() override { return m_Controllers; }
    bool Action1Pressed(int pad, bool consume) override
    {
        // The state is saved before it is cleared, so a consuming read still reports the press
        // once and the next read gets false. The pad number plays no part.
        const bool down = m_Action1Down;
        if (consume)
            m_Action1Down = false;
        return down;
    }
    void RecordCallOut(int team, int code, int second, float value, int counter, int display, float hold) override
    {
        char text[96];
        // The two floats come last, not in parameter order: team 0, code -14, second 0, value 0,
        // counter -14, display 0, hold 1.5 gives "callout 0 -14 0 -14 0 0.0 1.5". Matching only
        // the whole numbers therefore needs CountPrefix or Only.
        std::snprintf(text, sizeof text, "callout %d %d %d %d %d %.1f %.1f", team, code, second, counter, display,
                      static_cast<double>(value), static_cast<double>(hold));
        Add(text);
    }
    void PlaySampleDelayed(int sample, float delay, int channel, int level, float pan, int frequency) override
    {
        // The text holds the sample number alone; the delay goes to m_SampleDelays at the same
        // position among the sample calls.
        Add("sample " + std::to_string(sample));
        m_SampleDelays.push_back(delay);
        // One bool for four arguments: true only if all of them have exactly these values.
        m_SampleArgs.push_back(channel == -1 && level == -1 && pan == -2.0f && frequency == -1);
    }
    void StartCrowdStream(int stream, int level) override { Add("stream " + std::to_string(stream)); }
    // Only channel 9 can be reported as playing, and only while m_CrowdPlaying is set.
    bool IsChannelPlaying(int channel) override { return channel == 9 && m_CrowdPlaying; }
    void RaiseLower(int a, int b, int target, float seconds, bool stop) override
    {
        // Duration and stop flag are not logged, so calls differing only in those look the same.
        Add("ramp " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(target));
    }
    void PlayMusic(int track) override { Add("music " + std::to_string(track)); }
    void EnableCrowdAmbience(bool on) override { Add(on ? "ambience on" : "ambience off"); }
    bool SendBallBoyForBall() override
    {
        Add("ball boy");
        // The request is logged whether or not it is granted; m_BallBoyGoes decides the answer.
        return m_BallBoyGoes;
    }
    void LineJudgesLean() override { Add("lean"); }
    void LineJudgesStand() override { Add("stand"); }
    void LineJudgesSit() override { Add("sit"); }
    void ResetOfficials() override { Add("reset officials"); }
    void StartCrowdReaction(int frames) override { Add("reaction " + std::to_string(frames)); }
    void StartCrowdReaction2(int frames) override { Add("reaction2 " + std::to_string(frames)); }
    void ShortenCrowdReaction() override { Add("shorten"); }
    bool IsCameraInReplayMode() override { return m_ReplayCamera; }
    void RestoreSavedCamera() override { Add("restore camera"); }
    void SelectDefaultCamera() override { Add("default camera"); }
    bool IsViewFacingNegativeZ() override { return m_FacingNegativeZ; }
    void NewPointNotice() override { Add("new point"); }
    void PointWonNotice(int player) override { Add("won " + std::to_string(player)); }
    void PointLostNotice(int player) override { Add("lost " + std::to_string(player)); }
    void AceNotice(int player) override { Add("ace " + std::to_string(player)); }
    void Commentary(int event) override { Add("comment " + std::to_string(event)); }
    // The score's notices and events are kept apart from the calls.
    void GameWonNotice() override { m_Notices.push_back("game won"); }
    void NewGameNotice() override { m_Notices.push_back("new game"); }
    void RallyLengthNotice(int count) override { m_Notices.push_back("rally " + std::to_string(count)); }
    void RecordMatchEvent(int event, int value, float) override
    {
        m_Notices.push_back("event " + std::to_string(event) + " " + std::to_string(value));
    }
    unsigned int GetFrameCount() override { return m_Frames; }

    void Add(std::string call) { m_Calls.push_back(std::move(call)); }
    int Count(const std::string &call) const
    {
        int n = 0;
        // Whole texts must match, so "reaction 42" does not count "reaction 420".
        for (const std::string &c : m_Calls)
            n += c == call;
        return n;
    }
    // Calls that begin with prefix.
    int CountPrefix(const std::string &prefix) const
    {
        int n = 0;
        // A plain text prefix, not a word: "reaction" also counts "reaction2 300", and "sample 3"
        // counts "sample 31". A trailing space narrows it. Calls shorter than the prefix simply do
        // not match.
        for (const std::string &c : m_Calls)
            n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // The calls that begin with one of the prefixes, in order.
    std::vector<std::string> Only(const std::vector<std::string> &prefixes) const
    {
        std::vector<std::string> kept;
        for (const std::string &c : m_Calls)
            for (const std::string &p : prefixes)
                if (c.compare(0, p.size(), p) == 0) {
                    kept.push_back(c);
                    // Stops at the first matching prefix, so a call that fits two of them is kept
                    // once.
                    break;
                }
        return kept;
    }

    static constexpr const char *kNames[2][2] = {{"Ann", "Ada"}, {"Bea", "Bo"}};
    std::map<std::string, int> m_Variables;
    std::map<std::string, std::string> m_Texts;
    std::vector<std::string> m_Writes;
    std::vector<std::string> m_Calls;
    bool m_MatchOver = false;
    bool m_DemoMatch = false;
    unsigned int m_Frames = 0;
    std::vector<std::string> m_Notices;
    int m_Ambience = -1;
    bool m_SplitScreen = false;
    float m_FadeLevel = 0.0f;
    bool m_LeavingCourt = false;
    int m_Controllers = 1;
    bool m_Action1Down = false;
    bool m_CrowdPlaying = false;
    bool m_BallBoyGoes = false;
    bool m_ReplayCamera = false;
    bool m_FacingNegativeZ = false;
    std::vector<int> m_TransitionStyles;
    std::vector<float> m_SampleDelays;
    std::vector<bool> m_SampleArgs; // channel, level, pan and frequency as the umpire's calls use them
};
