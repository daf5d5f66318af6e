// The national-team cup's screens, built by the OBJECT factory and driven by
// CALL numbers from the page scripts: the country chooser (player facts, court
// description and a world map gliding to the country), the draw (15 ties in a
// bracket; entering it advances the cup to the person's tie) and the current
// tie (its five rubbers with their sets; starting, skipping and recording a
// rubber's match). The cup itself lives in WorldGroupTournament.h.
#pragma once

#include "MenuComponent.h"
#include "WorldGroupTournament.h"

class IMenuOverlay;

constexpr int MENU_OBJECT_CHAMP_COUNTRY = 20;
constexpr int MENU_OBJECT_WORLD_GROUP = 21;
constexpr int MENU_OBJECT_CURRENT_ROUND = 22;
constexpr int WORLD_GROUP_FONT = 7;
extern const float gc_WorldGroupMapPositions[WORLD_GROUP_COUNTRIES][3];

class CCustomChampCountry : public CMenuComponent {
public:
    CCustomChampCountry();
    ~CCustomChampCountry() override;
    bool Update(float seconds) override;
    void OnCall(int call) override;
    const float *GetMapPosition() const { return m_Current; }

private:
    float m_Target[3];
    float m_Current[3];
};

class CCustomWorldGroupControl : public CMenuComponent {
public:
    CCustomWorldGroupControl();
    ~CCustomWorldGroupControl() override;
    void Render() override;
    void OnCall(int call) override;

private:
    // The objects "MATCH1" to "MATCH16" of the container, found at the first
    // Render; each instance keeps its own, so a page that goes never leaves
    // another page pointing at its objects.
    CMenuComponent *m_Matches[16];
};

class CCustomCurrentRoundControl : public CMenuComponent {
public:
    CCustomCurrentRoundControl();
    ~CCustomCurrentRoundControl() override;
    void Render() override;
    void OnCall(int call) override;

private:
    void Continue();
    void StartMatch();
};

// Whether tie (0..14) holds the person's country: the only ties the screens
// offer or start; false once the cup is over.
bool IsWorldGroupPersonTie(int tie);
// The country that won the final, -1 while the cup is not over.
int WorldGroupWinner();

// Drawing shared by the screens: untextured cells and font-7 text.
void WorldGroupCell(IMenuOverlay *overlay, float x, float y, float w, float h, const int *rgb, int alpha);
void WorldGroupPrint(IMenuOverlay *overlay, float x, float y, const char *text, const int *rgb, int alpha,
                     bool centred = false);
// The text of the define "<prefix><number>" (the placeholder for none), copied
// into out: the placeholder's text is made anew at every miss, so a pointer to
// it would not outlive the next lookup.
const char *WorldGroupDefine(const char *prefix, int number, char *out, int size);
// Cell colours: name or country cells and score cells, ahead or not; grey bar,
// the person's blue and all other text.
extern const int gc_WorldGroupNameAhead[3], gc_WorldGroupName[3], gc_WorldGroupScoreAhead[3], gc_WorldGroupScore[3],
    gc_WorldGroupGrey[3], gc_WorldGroupPerson[3], gc_WorldGroupText[3];
