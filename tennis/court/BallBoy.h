// CBallBoy: a ball boy at a net post or a baseline corner. He fidgets at his
// post; sent for a ball after a point he runs to it (state 1), picks it up
// (its flight is cleared) and runs back (state 2; a net ball boy to the post
// on the other side). He faces his goal at the start of each leg: the test
// for having run past a goal compares the way to it with the way he faces.
// The court's reset of the officials before every point brings him home
// at once, so a run never holds up a serve. His shadow is the blob model
// "BBSHAD.DFF" when the model cache holds it.
#pragma once

#include "Official.h"

class ICourtBall;
class ICourtModels;

constexpr int BALLBOY_ANIMS = 6;
enum { bbaFIDGET = 0, bbaSTAND = 4, bbaRUN = 5 };
enum { bbREST = 0, bbRUNNING = 1, bbRETURNING = 2, bbBASELINEREST = 3 };

class CBallBoy : public COfficial {
public:
    CBallBoy();
    ~CBallBoy() override = default;

    bool OnEndOfSequence(int seq) override;
    bool Process(float dt) override;
    void Idle(bool finished) override;
    bool SetAnim(int anim, float start, float speed, float blendTime) override;
    void RenderShadow() override;

    void SetAtBaseline(int flag) { m_bAtBaseline = flag; }
    int IsAtBaseline() const { return m_bAtBaseline; }
    // The court's request to run for a ball (state 1); the notice that a ball
    // near the net lies on the other half has no effect.
    void FetchBall(ICourtBall *ball);
    void OnBallOtherSide() {}
    void ReplaceAnim(int position);
    void Reset();
    // The ball being fetched (null when none).
    ICourtBall *GetBall() const { return m_pBall; }
    // Where the blob shadow comes from (null: the character's own shadow).
    static void SetShadowModels(ICourtModels *models) { s_pModels = models; }

    static void InitAnimList(CCharFile *file);
    static int GetAnimIndex(int position) { return s_AnimList[position]; }
    static const char *const s_AnimNames[BALLBOY_ANIMS];

private:
    // Runs toward target; true once there (or past it).
    bool RunTo(const RwV3d &target);
    void Face(const RwV3d &target);

    ICourtBall *m_pBall = nullptr;  // not owned
    int m_bAtBaseline = 0;
    static int s_AnimList[BALLBOY_ANIMS];
    static ICourtModels *s_pModels;
};
