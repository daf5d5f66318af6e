// CMenuPlayer: a tennis player from the roster standing in menu world 0
// (object types QORPLAYER, high detail, and QORPLAYERLOW, low detail). It
// owns one character, a computer-controlled match player without a pad or
// shadow, holding the application's racket and swaying in place. The
// character is built lazily, at the first visible update or drawing after
// the page's resources were allocated, and again after every release.
//
// The character comes from the application (IGameScreenHost); the roster
// index an IMAGE command gives is checked against the roster.
#pragma once

#include "MenuComponent.h"

class IMenuPlayerCharacter;

constexpr int MENU_PLAYER_KIND = 0;
// The player's sway sequences.
constexpr int MENU_PLAYER_SEQ_SWAY = 37;
constexpr int MENU_PLAYER_SEQ_SWAY_IN_RALLY = 41;
// The roster record shown when no IMAGE chose one.
constexpr int MENU_PLAYER_DEFAULT_RECORD = 2;

class CMenuPlayer : public CMenuComponent {
public:
    explicit CMenuPlayer(int detail);
    // Releases a character still held (the page's FreeResources normally has).
    ~CMenuPlayer() override;

    void AllocateResources() override;
    void FreeResources() override;
    void Render() override;
    bool Update(float seconds) override;
    using CMenuComponent::SetPosition;
    void SetPosition(float x, float y, float z) override;
    void SetRotation(float x, float y, float z) override;
    void OnCall(int code) override;
    int ExecuteCommand(int token, const char *text, int &position) override;

    IMenuPlayerCharacter *GetCharacter() const { return m_Character; }
    int GetRosterIndex() const { return m_RosterIndex; }
    bool IsBuilt() const { return m_Built; }
    bool IsBuildAllowed() const { return m_BuildAllowed; }
    int GetDetail() const { return m_Detail; }
    // Whether a character ending its sway sequence goes back to its start
    // position: on the page "DremmickTournamentMenu" (any case).
    static bool HoldsPlaceAtEndOfSequence(int sequence);

private:
    void BuildCharacter();

    IMenuPlayerCharacter *m_Character;  // owned
    float m_Position[3];
    float m_Heading;
    int32_t m_RosterIndex;
    bool m_Built;
    bool m_BuildAllowed;
    int32_t m_Detail;
};
