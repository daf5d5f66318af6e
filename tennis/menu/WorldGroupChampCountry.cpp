// The country chooser: the facts of the country's two players, its court's
// description, and the world map gliding towards the country.
#include "WorldGroupScreens.h"

#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuOverlay.h"
#include "WorldGroupHost.h"

#include <cstdio>
#include <cstring>

// Fills the country page and moves its map. OnCall takes a country number from 0, writes the facts
// of that country's two players and its court's description, and copies its row of this table into
// m_Target; it never moves the map itself. Update then brings m_Current towards m_Target and
// places "WORLDMAP" there. The colours and the three drawing and text helpers are shared with the
// draw and with the current tie's results table.
const float gc_WorldGroupMapPositions[WORLD_GROUP_COUNTRIES][3] = {
    {-5.1f, 2.6f, 6.5f},   {2.7f, 2.1f, 5.5f},  {3.6f, -0.12f, 8.5f}, {-0.2f, -0.2f, 8.5f},
    {-0.25f, -0.4f, 8.5f}, {0.4f, -0.2f, 9.0f}, {0.0f, -0.6f, 8.0f},  {0.5f, -0.6f, 9.0f},
    {-0.1f, -0.1f, 8.0f},  {-1.1f, 1.6f, 7.0f}, {4.6f, 0.8f, 8.0f},   {0.9f, 0.7f, 8.5f},
    {-0.35f, -0.3f, 8.5f}, {0.6f, 0.1f, 8.0f},  {-0.2f, -1.2f, 9.0f}, {4.6f, -0.1f, 6.0f},
};

// Red, green and blue, as SetQuadColour takes them; the "Ahead" shades mark the side with more
// rubbers, sets or games.
const int gc_WorldGroupNameAhead[3] = {255, 138, 16};
const int gc_WorldGroupName[3] = {255, 170, 41};
const int gc_WorldGroupScoreAhead[3] = {255, 203, 156};
const int gc_WorldGroupScore[3] = {255, 227, 189};
const int gc_WorldGroupGrey[3] = {148, 148, 148};
const int gc_WorldGroupPerson[3] = {0, 101, 206};
const int gc_WorldGroupText[3] = {16, 16, 16};

void WorldGroupCell(IMenuOverlay *overlay, float x, float y, float w, float h, const int *rgb, int alpha)
{
    // The texture goes first so that the quad is filled with the plain colour.
    overlay->ClearTexture();
    overlay->SetQuadRect(x, y, w, h);
    overlay->SetQuadColour(rgb[0], rgb[1], rgb[2], alpha);
    overlay->DrawQuad();
}

void WorldGroupPrint(IMenuOverlay *overlay, float x, float y, const char *text, const int *rgb, int alpha, bool centred)
{
    overlay->SetFont(WORLD_GROUP_FONT);
    // With centred set, x is the middle of the text: a text 100 wide at 251 starts at 201.
    if (centred)
        x -= (float)overlay->GetTextWidth(WORLD_GROUP_FONT, text) * 0.5f;
    overlay->SetQuadRect(x, y, 640.0f - x, 20.0f);
    overlay->SetQuadColour(rgb[0], rgb[1], rgb[2], alpha);
    overlay->DrawQuadText(text, -1);
}

// Joins prefix and number, so "COUNTRY" and 3 read the define "COUNTRY3". The result is cut to
// size and is empty for a missing define, so callers can print it unchecked. Defines count from 1
// and countries from 0, hence the callers' + 1.
const char *WorldGroupDefine(const char *prefix, int number, char *out, int size)
{
    char name[48];
    snprintf(name, sizeof name, "%s%d", prefix, number);
    const CMenuDefine *define = GetDefine(name);
    snprintf(out, (size_t)size, "%s", define != nullptr && define->GetText() != nullptr ? define->GetText() : "");
    return out;
}

namespace {

// A define's text, copied (see WorldGroupDefine).
struct CDefineText {
    explicit CDefineText(const char *name)
    {
        const CMenuDefine *define = GetDefine(name);
        snprintf(m_Text, sizeof m_Text, "%s", define != nullptr && define->GetText() != nullptr ? define->GetText() : "");
    }
    char m_Text[128];
};

// The format must take nine values in the order given below, the year alone as %d. Without a
// roster record the text object keeps what it showed.
void PlayerFacts(int roster, const char *format, CMenuComponent *text)
{
    SPlayerInfoView info = {"", "", 0, 0, 0};
    if (!GetWorldGroupHost().GetPlayerInfo(roster, &info))
        return;
    char speed[32], height[32];
    if (GetWorldGroupHost().IsMetric()) {
        // 120 miles per hour gives 192 KPH, the fraction dropped; 72 inches give 1.83m below.
        snprintf(speed, sizeof speed, "%d KPH", (int)((float)info.m_ServeSpeedMph * 1.6f));
        snprintf(height, sizeof height, "%.2fm", (double)((float)info.m_HeightInches * 0.0254f));
    } else {
        snprintf(speed, sizeof speed, "%d MPH", info.m_ServeSpeedMph);
        // 74 inches give 6' 2".
        snprintf(height, sizeof height, "%d' %d\"", info.m_HeightInches / 12, info.m_HeightInches % 12);
    }
    char facts[512];
    CDefineText name("NAME"), born("BORN"), tall("HEIGHT"), serve("SERVESPEED");
    snprintf(facts, sizeof facts, format, name.m_Text, info.m_Name ? info.m_Name : "", born.m_Text, info.m_Year,
             info.m_HomeTown ? info.m_HomeTown : "", tall.m_Text, height, serve.m_Text, speed);
    text->SetText(facts);
}

} // namespace

// Both points start at zero, so the map sets off from the origin.
CCustomChampCountry::CCustomChampCountry() : CMenuComponent(MENU_KIND_SCREEN_CONTROL), m_Target{}, m_Current{} {}

CCustomChampCountry::~CCustomChampCountry() = default;

void CCustomChampCountry::OnCall(int call)
{
    if (call < 0 || call >= WORLD_GROUP_COUNTRIES || GetParent() == nullptr)
        return;
    CMenuComponent *first = GetParent()->FindObject("PLAYERINFOTEXT1");
    CMenuComponent *second = GetParent()->FindObject("PLAYERINFOTEXT2");
    // Both text objects are needed before anything changes; otherwise the map's target and the
    // court text stay too.
    if (first == nullptr || second == nullptr)
        return;
    // Country c has roster entries 2c and 2c + 1: country 3 has 6 and 7.
    PlayerFacts(2 * call, "%s %s\n%s %d, %s\n%s %s\n%s %s       ", first);
    PlayerFacts(2 * call + 1, "%s %s\n%s %d, %s\n%s %s\n%s %s      ", second);
    for (int i = 0; i < 3; i++)
        m_Target[i] = gc_WorldGroupMapPositions[call][i];
    char name[32];
    snprintf(name, sizeof name, "COURTINFO%d", call + 1);
    CMenuComponent *court = GetParent()->FindObject("COURTINFOTEXT");
    const CMenuDefine *define = FindDefine(name);
    if (court == nullptr || define == nullptr || define->GetText() == nullptr)
        return;
    const char *now = court->GetText();
    // A repeated call for the same country leaves the text alone.
    if (now == nullptr || strcmp(now, define->GetText()) != 0)
        court->SetText(define->GetText());
}

// Going from 0 to 5, a coordinate moves 0.45 in the first update and about 0.41 in the second; the
// steps shrink as it nears the target.
bool CCustomChampCountry::Update(float seconds)
{
    // A fixed share of the remaining distance per update, whatever the frame time.
    for (int i = 0; i < 3; i++)
        m_Current[i] += (m_Target[i] - m_Current[i]) * 0.09f;
    if (CMenuComponent *map = GetParent() != nullptr ? GetParent()->FindObject("WORLDMAP") : nullptr) {
        map->SetPosition(m_Current[0], m_Current[1], m_Current[2]);
        map->SetRotation(-25.0f, 0.0f, 0.0f);
    }
    return CMenuComponent::Update(seconds);
}
