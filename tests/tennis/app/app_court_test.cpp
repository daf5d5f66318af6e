// Court start's own pieces: the court's index by name, the loading estimate
// and the replay camera.
#include "AppFixture.h"
#include "Camera.h"
#include "CameraDef.h"
#include "TennisAppCourt.h"

namespace {

struct EstimateCase {
    const char *courtName;
    bool singles;
    std::vector<int> models;
    int bytes;
};

TEST(AppCourt, LoadingEstimates)
{
    const EstimateCase cases[] = {
        {"GERMANY", true, {30, 31}, 5042004},
        // An unknown name is court -1 and is estimated as court 0.
        {"NOWHERE", true, {0, 1}, 5546969},
        // "USA" has no row of its own: court 0's doubles column.
        {"USA", false, {0, 1, 2, 3}, 5552930},
        {"SWEDEN", false, {31, 31, 31, 31}, 1346000 + 1936103},
        // Roster indices outside 0-30 add nothing.
        {"AUSTRALI", true, {-1, 32}, 1346000 + 3578969},
    };
    for (const EstimateCase &c : cases)
        EXPECT_EQ(c.bytes, EstimateCourtLoad(CourtIndexOf(c.courtName), c.singles, c.models.data(), (int)c.models.size()))
            << c.courtName;
}

TEST(AppCourt, CourtNamesMatchExactly)
{
    EXPECT_EQ(0, CourtIndexOf("AUSTRALI"));
    EXPECT_EQ(6, CourtIndexOf("GERMANY"));
    EXPECT_EQ(15, CourtIndexOf("USA"));
    EXPECT_EQ(-1, CourtIndexOf("germany"));
    EXPECT_EQ(-1, CourtIndexOf(""));
    EXPECT_EQ(-1, CourtIndexOf(nullptr));
    EXPECT_STREQ("BRITAIN", CourtNameOf(7));
    EXPECT_EQ(nullptr, CourtNameOf(16));
    EXPECT_EQ(nullptr, CourtNameOf(-1));
}

TEST_F(AppTest, ReplayCameraIsMadeOnlyWhenMissing)
{
    CCamera camera;
    CCameraDef *made = EnsureReplayCamera(camera);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("Replay Cam", made->GetName());
    EXPECT_EQ(1.0f, made->GetNearClip());
    EXPECT_EQ(64.0f, made->GetFarClip());
    EXPECT_EQ(0.2f, made->GetFOVStart());
    EXPECT_EQ(0.0f, made->GetFOVEnd());
    EXPECT_EQ(1.0f, made->GetFOVTime());
    EXPECT_EQ(2, made->GetMode());
    EXPECT_EQ(3, made->GetDestKind());
    EXPECT_EQ(made, EnsureReplayCamera(camera));
    EXPECT_EQ(made, camera.FindCameraDef("Replay Cam"));
    camera.DestroyCameraDefs();
}

} // namespace
