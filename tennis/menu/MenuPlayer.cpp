// The menu player: lazy building of its character, placement, sway and
// drawing between the overlay's batches.
#include "MenuPlayer.h"

#include "GameScreenHost.h"
#include "MenuHost.h"
#include "MenuKeywords.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Shows a roster character inside a menu page, creating it only when it is first needed. The
// script commands and setters merely store the roster index, position and heading; the first
// visible Update or Render calls BuildCharacter, which hands them to a character made by the game
// screen host. FreeResources deletes the character and clears m_Built, so the next visible frame
// builds it anew, unless OnCall has barred building.
CMenuPlayer::CMenuPlayer(int detail)
    : CMenuComponent(MENU_PLAYER_KIND), m_Character(nullptr), m_Position{0.0f, 0.0f, 0.0f}, m_Heading(0.0f),
      m_RosterIndex(-1), m_Built(false), m_BuildAllowed(true), m_Detail(detail)
{
    Trace(0, TRACE_MENUS, "New CMenuPlayer: lod=%d\n", detail);
}

CMenuPlayer::~CMenuPlayer()
{
    if (m_Character != nullptr) {
        m_Character->DestroyModels();
        delete m_Character;
    }
}

void CMenuPlayer::AllocateResources()
{
    IMenuHost *host = gc_MenuScriptHandler.GetHost();
    Trace(1, TRACE_MENUS, "Entered CMenuPlayer::AllocateResources( void ) VBLANKCOUNT = %d\n",
          host != nullptr ? host->GetFrameCounter() : 0);
    FreeResources();
    // Forgets the record an earlier IMAGE command chose; without a new one the next build falls
    // back to the default record.
    m_RosterIndex = -1;
}

void CMenuPlayer::FreeResources()
{
    if (m_Character != nullptr) {
        m_Character->DestroyModels();
        delete m_Character;
        m_Character = nullptr;
    }
    m_Built = false;
}

// The position is stored in any case, so one set before the character exists is applied by
// BuildCharacter.
void CMenuPlayer::SetPosition(float x, float y, float z)
{
    m_Position[0] = x;
    m_Position[1] = y;
    m_Position[2] = z;
    if (m_Built && m_Character != nullptr)
        m_Character->SetStartPosition(x, y, z);
}

// Only the rotation about y is used. Current and target rotation both get it, which leaves no turn
// between them to play out.
void CMenuPlayer::SetRotation(float, float y, float)
{
    m_Heading = y;
    if (m_Built && m_Character != nullptr) {
        m_Character->SetCurrentRotation(m_Heading);
        m_Character->SetTargetRotation(m_Heading);
        m_Character->SetCourtEndAngle(m_Heading);
    }
}

// Code 1 releases the character and bars building; code 0 only lifts the bar, and the character
// returns with the next visible update or drawing. Other codes do nothing.
void CMenuPlayer::OnCall(int code)
{
    if (code == 0) {
        m_BuildAllowed = true;
    } else if (code == 1) {
        FreeResources();
        m_BuildAllowed = false;
    }
}

int CMenuPlayer::ExecuteCommand(int token, const char *text, int &position)
{
    switch (token) {
    case TOKEN_IMAGE: {
        const float number = ReadArgNumber(text, position);
        // The range test comes before the cast because converting a float that does not fit an int
        // is undefined: 3.7 becomes 3, while 5e9 or a NaN becomes -1, later the default record. A
        // character already built keeps its record until it is released.
        m_RosterIndex = std::isfinite(number) && std::fabs(number) < 2.0e9f ? (int)number : -1;
        return 1;
    }
    case TOKEN_POSITION3D:
    case TOKEN_ROTATION3D: {
        // Three separate statements fix the reading order; as arguments of one call they could be
        // evaluated in any order, mixing up the axes.
        const float x = ReadArgNumber(text, position);
        const float y = ReadArgNumber(text, position);
        const float z = ReadArgNumber(text, position);
        if (token == TOKEN_POSITION3D)
            SetPosition(x, y, z);
        else
            SetRotation(x, y, z);
        return 1;
    }
    default:
        return CMenuComponent::ExecuteCommand(token, text, position);
    }
}

void CMenuPlayer::BuildCharacter()
{
    if (m_Built || !m_BuildAllowed)
        return;
    if (m_RosterIndex == -1)
        m_RosterIndex = MENU_PLAYER_DEFAULT_RECORD;
    const CPlayerInfo *info = GameScreenPlayerInfo(m_RosterIndex, "CMenuPlayer");
    if (info == nullptr) {
        // Nothing to show: no character until the next release.
        m_Built = true;
        return;
    }
    if (m_Character == nullptr)
        m_Character = GetGameScreenHost().CreateMenuPlayerCharacter();
    // m_Built stays false here, so the next visible update or drawing asks the host again, unlike
    // a missing roster record, which is not retried.
    if (m_Character == nullptr)
        return;
    IMenuPlayerCharacter &c = *m_Character;
    c.SetCastsShadows(false);
    c.SetComputerControlled(true);
    c.SetPad(-1);
    const CMenuWorld *world = gc_MenuScriptHandler.GetMenuWorld(0);
    const float origin[3] = {world != nullptr ? world->m_Origin[0] : 0.0f, world != nullptr ? world->m_Origin[1] : 0.0f,
                             world != nullptr ? world->m_Origin[2] : 0.0f};
    c.SetPositionOffset(origin);
    c.HoldRacket();
    c.SetPlayerInfo(info);
    c.Init(m_Detail, MENU_PLAYER_SEQ_SWAY);
    static const char *const kPads[4] = {"1P", "2P", "3P", "4P"};
    const char *name = GetName();
    // An object named "2P" gets controller number 2. The match is case-sensitive, and any other
    // name leaves the number unset.
    for (int pad = 0; pad < 4 && name != nullptr; ++pad)
        if (strcmp(name, kPads[pad]) == 0)
            c.SetControllerNumber(pad + 1);
    c.SetStartPosition(m_Position[0], m_Position[1], m_Position[2]);
    c.SetTargetRotation(m_Heading);
    c.SetCourtEndAngle(m_Heading);
    c.SetTargetSpeed(0.01f);
    c.OnEndOfSequence(0);
    c.Play(1);
    c.Process(0.0f);
    c.OnEndOfSequence(0);
    // Set last: from now on SetPosition and SetRotation reach the character directly, and further
    // calls return at the top.
    m_Built = true;
}

bool CMenuPlayer::Update(float seconds)
{
    if (!IsVisible())
        return false;
    BuildCharacter();
    if (m_Character == nullptr)
        return false;
    m_Character->SetTargetRotation(m_Heading);
    m_Character->Process(seconds);
    m_Character->SetStartPosition(m_Position[0], m_Position[1], m_Position[2]);
    // False even while the character sways, so its endless motion never counts as a transition the
    // page is still waiting for.
    return false;
}

void CMenuPlayer::Render()
{
    if (!IsVisible())
        return;
    BuildCharacter();
    if (m_Character == nullptr)
        return;
    // The overlay is closed around the character's own drawing and reopened afterwards for the
    // components drawn next. Both calls hang on the same host pointer, so they stay paired.
    IMenuHost *host = gc_MenuScriptHandler.GetHost();
    if (host != nullptr)
        host->EndOverlay();
    m_Character->Render();
    m_Character->RenderOverlay();
    if (host != nullptr)
        host->BeginOverlay();
}

// Both sway sequences qualify, and with no current page the answer is false.
bool CMenuPlayer::HoldsPlaceAtEndOfSequence(int sequence)
{
    if (sequence != MENU_PLAYER_SEQ_SWAY && sequence != MENU_PLAYER_SEQ_SWAY_IN_RALLY)
        return false;
    const char *page = gc_MenuScriptHandler.GetCurrentPageName();
    return page != nullptr && strcasecmp(page, "DremmickTournamentMenu") == 0;
}
