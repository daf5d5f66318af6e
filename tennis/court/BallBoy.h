// CBallBoy: a ball boy at a net post or a baseline corner. He fidgets at his
// post; in states 1 and 2 he runs to a ball and back (a net ball boy back to
// the post on the other side). Fetching a ball starts nothing, so no ball boy
// runs in a match. His shadow is the blob model "BBSHAD.DFF" when the model
// cache holds it.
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
    // The court's requests; neither has an effect.
    void FetchBall(ICourtBall *) {}
    void OnBallOtherSide() {}
    void ReplaceAnim(int position);
    void Reset();
    // The ball to run to (state 1); tests and a later fetch set it.
    void SetBall(ICourtBall *ball) { m_pBall = ball; }
    ICourtBall *GetBall() const { return m_pBall; }
    // Where the blob shadow comes from (null: the character's own shadow).
    static void SetShadowModels(ICourtModels *models) { s_pModels = models; }

    static void InitAnimList(CCharFile *file);
    static int GetAnimIndex(int position) { return s_AnimList[position]; }
    static const char *const s_AnimNames[BALLBOY_ANIMS];

private:
    // Runs toward target; true once there (or past it).
    bool RunTo(const RwV3d &target);

    ICourtBall *m_pBall = nullptr;  // not owned
    int m_bAtBaseline = 0;
    static int s_AnimList[BALLBOY_ANIMS];
    static ICourtModels *s_pModels;
};
