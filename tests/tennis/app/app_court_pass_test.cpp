// The court pass of a started court on the built DATAPC.PAK: the players'
// ground markers come before their shadows in the shadow pass, their bodies
// are drawn at the render list's players point, and their captions (badge,
// serve meter, flash and trail) follow the court while a camera event has
// not hidden them. The court's draw host and the players' overlay host are
// wrapped by recorders that pass every call on to the application's own.
#include "AppCourtFixture.h"
#include "CourtDrawHost.h"
#include "Player.h"
#include "PlayerOverlayHost.h"
#include "TennisAppCommentary.h"
#include "TennisAppMatchHosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_Calls;

// Passes every call on; records the players' passes and what they ask.
class RecordingDrawHost : public ICourtDrawHost {
public:
    explicit RecordingDrawHost(ICourtDrawHost *inner) : m_Inner(inner) {}
    bool IsReplaying() override { return m_Inner->IsReplaying(); }
    bool IsSplitScreen() override { return m_Inner->IsSplitScreen(); }
    bool LineJudgeDetail() override { return m_Inner->LineJudgeDetail(); }
    bool BallBoyDetail() override { return m_Inner->BallBoyDetail(); }
    bool UmpireDetail() override { return m_Inner->UmpireDetail(); }
    bool CameraFlashDebug() override { return m_Inner->CameraFlashDebug(); }
    int GetScreenWidth() override { return m_Inner->GetScreenWidth(); }
    int GetScreenHeight() override { return m_Inner->GetScreenHeight(); }
    void RenderPlayerShadows() override
    {
        s_Calls.push_back("shadows");
        m_Inner->RenderPlayerShadows();
        s_Calls.push_back("end");
    }
    void RenderBalls() override { m_Inner->RenderBalls(); }
    void RenderPlayerShotDebug() override
    {
        s_Calls.push_back("players");
        m_Inner->RenderPlayerShotDebug();
        s_Calls.push_back("end");
    }
    bool IsSingles() override { return m_Inner->IsSingles(); }
    // A character asks this as it draws its body.
    bool IsGameOnscreen() override
    {
        s_Calls.push_back("body");
        return m_Inner->IsGameOnscreen();
    }
    void QuietenCrowd() override { m_Inner->QuietenCrowd(); }
    bool IsCommentaryBusy() override { return m_Inner->IsCommentaryBusy(); }
    bool IsStreamLoading() override { return m_Inner->IsStreamLoading(); }
    bool GetLocalTime(int *hours, int *minutes) override { return m_Inner->GetLocalTime(hours, minutes); }

private:
    ICourtDrawHost *m_Inner;
};

class RecordingOverlayHost : public CTennisAppOverlayHost {
public:
    // The ground marker asks for its clump; the captions restore the lights.
    RpClump *GetMarkerClump(int slot) override
    {
        s_Calls.push_back("marker");
        return CTennisAppOverlayHost::GetMarkerClump(slot);
    }
    void RestoreLights() override
    {
        s_Calls.push_back("captions");
        IPlayerOverlayHost::RestoreLights();
    }
};

class AppCourtPassTest : public AppCourtFixture {
protected:
    void SetUp() override
    {
        AppCourtFixture::SetUp();
        m_Draw = std::make_unique<RecordingDrawHost>(gc_Court.GetDrawHost());
        gc_Court.SetDrawHost(m_Draw.get());
        SetPlayerOverlayHost(&m_Overlay);
    }
    void TearDown() override
    {
        SetPlayerOverlayHost(nullptr);
        AppCourtFixture::TearDown();
        m_Draw.reset();
    }
    int Count(const std::string &call) const { return (int)std::count(s_Calls.begin(), s_Calls.end(), call); }
    // The calls between the first `from` and the next "end".
    std::vector<std::string> Within(const std::string &from) const
    {
        auto start = std::find(s_Calls.begin(), s_Calls.end(), from);
        if (start == s_Calls.end())
            return {};
        auto stop = std::find(start, s_Calls.end(), "end");
        return {start + 1, stop};
    }

    std::unique_ptr<RecordingDrawHost> m_Draw;
    RecordingOverlayHost m_Overlay;
};

TEST_F(AppCourtPassTest, MarkersBodiesAndCaptionsInTheCourtsOrder)
{
    ASSERT_EQ(Match().GetPlayerCount(), 2);
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(Match().GetPlayer(i)->HasAtomics()) << "player " << i << " has its model";
    gc_GameState.SetIndicators(true, false);
    // The players' update, as each frame of the match runs it: the person's
    // player places its marker under itself there, and only then is the
    // marker drawn.
    for (int i = 0; i < 2; i++)
        Match().GetPlayer(i)->Process(1.0f / 60.0f);
    s_Calls.clear();
    m_App->Match().RenderCourt(*m_App);

    ASSERT_EQ(Count("shadows"), 1) << "the court's render list has its shadow pass";
    // Only the person's marker asks for its clump; the computer has none.
    EXPECT_EQ(Within("shadows"), std::vector<std::string>{"marker"});
    ASSERT_EQ(Count("players"), 1) << "the court's render list has its players point";
    EXPECT_EQ(Within("players"), (std::vector<std::string>{"body", "body"})) << "both players' bodies";
    EXPECT_EQ(Count("captions"), 2);
    // The captions come after the court's render list.
    const size_t lastEnd = s_Calls.size() - 1 - (std::find(s_Calls.rbegin(), s_Calls.rend(), "end") - s_Calls.rbegin());
    const size_t firstCaption = std::find(s_Calls.begin(), s_Calls.end(), "captions") - s_Calls.begin();
    EXPECT_GT(firstCaption, lastEnd);

    // A camera event hides the captions; the next court start shows them again.
    SetPlayerCaptionsShown(false);
    s_Calls.clear();
    m_App->Match().RenderCourt(*m_App);
    EXPECT_EQ(Count("captions"), 0);
    EXPECT_EQ(Within("players"), (std::vector<std::string>{"body", "body"})) << "the bodies are still drawn";
    m_App->Match().DestroyGame(*m_App);
    gc_Court.SetDrawHost(nullptr);
    m_App->Match().StartCourt(*m_App);
    EXPECT_TRUE(ArePlayerCaptionsShown());
}

} // namespace
