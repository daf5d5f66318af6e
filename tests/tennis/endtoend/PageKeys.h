// Where the arrow keys go on the page a player sees, judged from the objects
// the running menus hold: the page, or the dialog shown over it (whose
// objects then take the keys). On the first settled frame of each visit:
// - a direction key on a button leads to a button drawn in that direction
//   (wholly past the button's edge on that side), or to none;
// - where a button is drawn in that direction in the button's own row or
//   column (past its edge, their boxes overlapping across), the key leads
//   to one, so no drawn neighbour is passed over;
// - every button drawn is reached from the visit's focus by the keys (the
//   arrows, and a select that hands the focus on).
// A button is an object drawn by the BUTTON recipe that a player can focus:
// one the page or dialog activates somewhere, or with a select of its own
// (a draw's match boxes are BUTTON bars too, but nothing focuses them). A
// key's targets are the ACTIVATE lines of the object's ONUP, ONDOWN, ONLEFT
// or ONRIGHT list; a list that moves no focus (a stepper's left and right)
// leads to none. A visit must judge buttons wherever an object's arrow keys
// lead to another, and a walk must judge some: a recipe that no longer
// told the buttons would leave every key unjudged and every walk passing.
#pragma once

#include <set>
#include <string>

class CMenuContainer;
class CMenuPage;

class CPageKeys {
public:
    // Judges the page shown now (or its dialog) when it starts a visit;
    // call with null on a frame that is not settled, which ends the visit.
    void Judge(CMenuPage *page);
    // One line a fault ("PAGE: why"), each once; a walk whose visits judged
    // no button at all is one too.
    std::set<std::string> Faults() const;
    // Visits judged so far.
    int Visits() const { return m_Visits; }
    // Buttons judged so far, over all visits.
    int Buttons() const { return m_Buttons; }

private:
    void JudgeVisit(CMenuContainer *shown, const std::string &where);

    const CMenuContainer *m_Visit = nullptr;
    std::set<std::string> m_Faults;
    int m_Visits = 0;
    int m_Buttons = 0;
};
