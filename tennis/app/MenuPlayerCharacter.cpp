// The menus' 3D tennis player (see MenuPlayerCharacter.h).
#include "MenuPlayerCharacter.h"

#include "MenuPlayer.h"

CMenuPlayerCharacter::CMenuPlayerCharacter(CCharFile *animFile) : CPlayer(animFile, 0, nullptr, nullptr) {}

// On the tournament page the swaying player is put back on its place at the
// end of every sway, so it never drifts; no new sequence starts here.
bool CMenuPlayerCharacter::OnEndOfSequence(int)
{
    if (CMenuPlayer::HoldsPlaceAtEndOfSequence(GetSeq()))
        SetPositionV(&m_StartPosition);
    return true;
}

void CMenuPlayerCharacter::OnSplineEnd(RpSpline *) { SetState(1); }

CMenuPlayerCharacterLink::CMenuPlayerCharacterLink(CCharFile *animFile, RpClump *racket)
    : m_Character(std::make_unique<CMenuPlayerCharacter>(animFile)), m_Racket(racket)
{
}

CMenuPlayerCharacterLink::~CMenuPlayerCharacterLink() = default;

void CMenuPlayerCharacterLink::SetCastsShadows(bool on) { m_Character->SetCastsShadows(on); }
void CMenuPlayerCharacterLink::SetComputerControlled(bool on) { m_Character->SetComputerControlled(on); }
void CMenuPlayerCharacterLink::SetPad(int pad) { m_Character->SetPad(pad); }

void CMenuPlayerCharacterLink::SetPositionOffset(const float offset[3])
{
    m_Character->SetPositionOffset(offset[0], offset[1], offset[2]);
}

void CMenuPlayerCharacterLink::HoldRacket() { m_Character->SetHeldClump(m_Racket, 0); }

// The record's model characters are not registered with the animation file:
// the menus' player loads its model itself.
void CMenuPlayerCharacterLink::SetPlayerInfo(const CPlayerInfo *info)
{
    m_Character->SetPlayerInfo(const_cast<CPlayerInfo *>(info), false);
}

void CMenuPlayerCharacterLink::Init(int detail, int sequence) { m_Character->Init(detail, sequence); }
void CMenuPlayerCharacterLink::SetControllerNumber(int number) { m_Character->SetControllerNumber(number); }
void CMenuPlayerCharacterLink::SetStartPosition(float x, float y, float z) { m_Character->SetStartPosition(x, y, z); }
void CMenuPlayerCharacterLink::SetCurrentRotation(float degrees) { m_Character->SetCurrentRotation(degrees); }
void CMenuPlayerCharacterLink::SetTargetRotation(float degrees) { m_Character->SetTargetRotation(degrees); }
void CMenuPlayerCharacterLink::SetCourtEndAngle(float degrees) { m_Character->SetCourtEndAngle(degrees); }
void CMenuPlayerCharacterLink::SetTargetSpeed(float speed) { m_Character->SetTargetSpeed(speed); }
bool CMenuPlayerCharacterLink::OnEndOfSequence(int anim) { return m_Character->OnEndOfSequence(anim); }
void CMenuPlayerCharacterLink::Play(int speed) { m_Character->Play(speed); }
void CMenuPlayerCharacterLink::Process(float seconds) { m_Character->Process(seconds); }
void CMenuPlayerCharacterLink::Render() { m_Character->Render(); }
void CMenuPlayerCharacterLink::RenderOverlay() { m_Character->RenderOverlay(); }
void CMenuPlayerCharacterLink::DestroyModels() { m_Character->DestroyModels(); }
