// The draw statistics switches of the OpenGL back end: the pixels each draw
// wrote, listed at the present, and draws left out by a word of their
// description. Both are read when the back end starts, so the fixture sets
// them before the device is made; a benchmark's words, given while it runs,
// stand for the environment's from the next draw.
#include "d3d8_gl_fixture.h"

#include <string>

namespace {

// The listed line that starts with `start`, empty when none does.
std::string LineStarting(const std::string &listed, const std::string &start) {
    size_t at = listed.find("\n" + start);
    if (at == std::string::npos) {
        return "";
    }
    size_t end = listed.find('\n', at + 1);
    return listed.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

class D3D8GLDrawStatsTest : public D3D8GLTest {
protected:
    void SetUp() override {
        setenv("OSTELIN_D3D8_DRAW_STATS", "1", 1);
        setenv("OSTELIN_D3D8_SKIP_DRAWS", "nothing like this,blend 5/6", 1);
        D3D8GLTest::SetUp();
    }
    void TearDown() override {
        D3D8GLSkipDraws(nullptr);
        D3D8GLTest::TearDown();
        unsetenv("OSTELIN_D3D8_DRAW_STATS");
        unsetenv("OSTELIN_D3D8_SKIP_DRAWS");
    }
};

// Three draws a frame: red and green opaque quads, then a blended blue one (the environment's word).
void DrawThreeQuads(IDirect3DDevice8 *device) {
    DrawScreenQuad(device, 0, 0, 16, 32, 0xFFFF0000);
    DrawScreenQuad(device, 0, 0, 16, 16, 0xFF00FF00);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawScreenQuad(device, 16, 0, 32, 32, 0xFF0000FF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

TEST_F(D3D8GLDrawStatsTest, ListsEachDrawsSamplesAndLeavesOutTheNamedOnes) {
    BeginFrame(0xFF000000);
    // The left half (16 x 32 pixels) opaque red, a quarter of the target (16 x 16) green on top;
    // the right half blended, which the skipped word names.
    DrawThreeQuads(m_Device);
    m_Device->EndScene();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    const std::string listed = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(std::string::npos, listed.find("d3d8 draw stats: frame 0, 3 calls; programs made so far: 1")) << listed;
    EXPECT_NE(std::string::npos, listed.find("| clear colour depth")) << listed;
    // Samples, then the wall time, then the description.
    const std::string first = LineStarting(listed, "d3d8 draw   1      512 ");
    EXPECT_NE(std::string::npos, first.find(" us  target 32x32 | prim 5 x2 verts 4 screen")) << listed;
    EXPECT_NE(std::string::npos, LineStarting(listed, "d3d8 draw   2      256 ").find(" us  target 32x32")) << listed;
    EXPECT_NE(std::string::npos, listed.find("d3d8 draw stats: 768 samples,")) << listed;
    EXPECT_EQ(std::string::npos, listed.find("blend 5/6")) << listed;
    EXPECT_TRUE(PixelNear(4, 20, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(4, 4, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(24, 8, {0, 0, 0}, 0)); // the skipped draw left the clear colour
}

TEST_F(D3D8GLDrawStatsTest, WordsGivenWhileRunningStandForTheEnvironmentsAndAreCounted) {
    struct Case {
        const char *words; // given before the frame; null: the environment's again
        int skipped;       // draws left out
        bool red, blue;    // the left half red, the right half blue (else the clear colour)
    };
    const Case cases[] = {
        {"", 0, true, true},                    // none: every draw
        {"prim 5 x2 verts 4 screen", 3, false, false},
        {"nothing like this", 0, true, true},   // a word no description holds
        {nullptr, 1, true, false},              // the environment's "blend 5/6"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words ? c.words : "(the environment's)");
        D3D8GLSkipDraws(c.words);
        const int before = D3D8GLSkippedDraws();
        BeginFrame(0xFF000000);
        DrawThreeQuads(m_Device);
        m_Device->EndScene();
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(D3D8GLSkippedDraws() - before, c.skipped);
        EXPECT_TRUE(PixelNear(4, 20, c.red ? Rgb{255, 0, 0} : Rgb{0, 0, 0}, 0));
        EXPECT_TRUE(PixelNear(24, 8, c.blue ? Rgb{0, 0, 255} : Rgb{0, 0, 0}, 0));
    }
}

} // namespace
