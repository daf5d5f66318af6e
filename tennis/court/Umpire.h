// CUmpire: the chair umpire. He keeps turning back to his fixed heading and
// plays an idle (one of five) whenever the official's timer asks, holding
// its last pose until the next.
#pragma once

#include "Official.h"

constexpr int UMPIRE_ANIMS = 10;

class CUmpire : public COfficial {
public:
    CUmpire();
    ~CUmpire() override = default;

    bool Process(float dt) override;
    void Idle(bool finished) override;
    bool SetAnim(int anim, float start, float speed, float blendTime) override;
    void Reset();

    // Maps the list's names to sequences of the umpire's file.
    static void InitAnimList(CCharFile *file);
    static int GetAnimIndex(int position) { return s_AnimList[position]; }
    static const char *const s_AnimNames[UMPIRE_ANIMS];

private:
    static int s_AnimList[UMPIRE_ANIMS];
};

// Fills a class's list table from its names: the sequence index of each, -1
// with a trace for a name the file lacks. Entry and exit lines name the class.
void InitOfficialAnimList(CCharFile *file, const char *className, const char *const *names, int *list, int count);
