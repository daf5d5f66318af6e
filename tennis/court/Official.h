// COfficial: what the arena's officials (umpire, line judges, ball boys) add
// to the animated character: a home spot, a state whose changes may wait a
// number of seconds, an idle timer (an idle every 4 to about 5.64 s), two
// characters for two detail levels, a hidden flag and head tracking of the
// ball or the umpire. Only the three subclasses are ever made.
#pragma once

#include "AnimChar.h"

class CCharFile;
class ICourtBall;

class COfficial : public CAnimChar {
public:
    COfficial();
    ~COfficial() override;

    // Slots the officials replace or add.
    bool OnEndOfSequence(int seq) override;
    const char *GetName() override { return "Official"; }
    bool UpdateHeadTracking(RpHAnimHierarchy *pose) override;
    // "(%d)"; one buffer shared by all officials, overwritten by each call.
    virtual const char *GetStateName(int state);
    // Idle timer, then the character's own update.
    virtual bool Process(float dt);
    virtual void Idle(bool finished);
    // anim is a sequence index here; the subclasses map list positions.
    virtual bool SetAnim(int anim, float start, float speed, float blendTime);
    virtual void RenderShadow();

    void Place(CCharFile *file, int character, int initialAnim, bool addToWorld, const char *directory);
    void SetHome(float x, float y, float z, float rotation);
    void SetState(int state, float delay);
    // Takes a reference to each character; an index outside the file is
    // refused with a trace and that level keeps the current character.
    void SetDetailCharacters(int level0, int level2);
    void SetDetailLevel(int level);
    void Remove();
    // The body as the animated character draws it; nothing while hidden.
    void Render();
    void SetHidden(bool hidden) { m_bHidden = hidden; }
    bool IsHidden() const { return m_bHidden; }
    bool IsAtRest() const { return m_State == 0 || m_State == 3; }

    int GetState() const { return m_State; }
    int GetPendingState() const { return m_PendingState; }
    float GetStateDelay() const { return m_StateDelay; }
    float GetIdleTimer() const { return m_IdleTimer; }
    // Seconds to the next idle (0: the next update draws the time from the
    // game's generator and plays an idle).
    void SetIdleTimer(float seconds) { m_IdleTimer = seconds; }
    bool IdlesOn() const { return m_bIdles; }
    const RwV3d &GetHomePos() const { return m_HomePos; }
    float GetHomeRotation() const { return m_HomeRotation; }
    int GetLevel0Char() const { return m_Level0Char; }
    int GetLevel2Char() const { return m_Level2Char; }
    bool IsInWorld() const { return m_bInWorld; }

    int GetCharacter() const { return GetCharacterIndex(); }
    bool CastsShadows() const { return m_bCastsShadows != 0; }
    bool IsLookingAt() const { return m_bLookAt != 0; }
    const RwV3d &GetLookTarget() const { return m_LookTarget; }

protected:
    // The character's own texture shadows.
    void RenderCharShadow() { CAnimChar::RenderShadow(); }
    // The common end of the three Process operations: a stopped official is
    // still posed, turned and head-tracked, with no time passing.
    bool ProcessStopped(float dt);

    int m_State = 0;
    int m_PendingState = 0;
    float m_StateDelay = 0.0f;
    bool m_bInWorld = false;
    RwV3d m_HomePos = {0.0f, 0.0f, 0.0f};
    float m_HomeRotation = 0.0f;
    bool m_bHidden = false;
    int m_Level0Char = -1;
    int m_Level2Char = -1;
    bool m_bIdles = false;
    float m_IdleTimer = 0.0f;
};
