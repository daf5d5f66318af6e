// CMenuPlayerCharacter: the tennis player a menu page shows in 3D (the
// QORPLAYER objects): a match player made with the application's player
// animation file, player number 0, no ball and no roster record until the
// menu player gives it one. It keeps its place while it sways on the
// tournament page, and a spline's end sets it waiting.
//
// CMenuPlayerCharacterLink is what the menus hold (IMenuPlayerCharacter): it
// owns the character and hands each call to the player's own operation.
#pragma once

#include "GameScreenHost.h"
#include "Player.h"

#include <memory>

class CCharFile;
struct RpClump;

class CMenuPlayerCharacter : public CPlayer {
public:
    explicit CMenuPlayerCharacter(CCharFile *animFile);

    bool OnEndOfSequence(int anim) override;
    void OnSplineEnd(RpSpline *spline) override;
};

class CMenuPlayerCharacterLink : public IMenuPlayerCharacter {
public:
    // The character over the animation file, holding racket (may be null).
    CMenuPlayerCharacterLink(CCharFile *animFile, RpClump *racket);
    ~CMenuPlayerCharacterLink() override;
    CMenuPlayerCharacterLink(const CMenuPlayerCharacterLink &) = delete;
    CMenuPlayerCharacterLink &operator=(const CMenuPlayerCharacterLink &) = delete;

    void SetCastsShadows(bool on) override;
    void SetComputerControlled(bool on) override;
    void SetPad(int pad) override;
    void SetPositionOffset(const float offset[3]) override;
    void HoldRacket() override;
    void SetPlayerInfo(const CPlayerInfo *info) override;
    void Init(int detail, int sequence) override;
    void SetControllerNumber(int number) override;
    void SetStartPosition(float x, float y, float z) override;
    void SetCurrentRotation(float degrees) override;
    void SetTargetRotation(float degrees) override;
    void SetCourtEndAngle(float degrees) override;
    void SetTargetSpeed(float speed) override;
    bool OnEndOfSequence(int anim) override;
    void Play(int speed) override;
    void Process(float seconds) override;
    void Render() override;
    void RenderOverlay() override;
    void DestroyModels() override;

    CMenuPlayerCharacter &Character() { return *m_Character; }

private:
    std::unique_ptr<CMenuPlayerCharacter> m_Character;
    RpClump *m_Racket;
};
