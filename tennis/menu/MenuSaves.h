// IMenuSaves: the storage the save commands of the menu scripts speak to, in
// the memory-card language of the consoles (see CGameSaves, which the
// application puts behind it through MenuGameSaves.h). Without one installed
// every command that finds its result variable stores what a missing storage
// would answer: no cards, no saves (a load finds nothing saved, 0), and -1
// for every other operation, which fails.
#pragma once

class IMenuSaves {
public:
    virtual ~IMenuSaves() = default;
    virtual int GetAmountMemoryCards() = 0;
    virtual int GetAmountMemoryCardsContainingFile(const char *fileName, int *count, int *flag) = 0;
    virtual int GetTotalGameSaves(int which) = 0;
    virtual int FindMemoryCard(int card) = 0;
    virtual int FindMemoryCardContainingFile(int card) = 0;
    virtual bool IsMemoryCardFormatted(int card) = 0;
    virtual int FormatMemoryCard(int card) = 0;
    virtual int SaveGameSettings(int which) = 0;
    virtual int LoadGameSettings(int which) = 0;
    virtual int SaveGameSave(int which, int slot) = 0;
    // Loads the cup saved in slot (1 to 8): 1 when it was read and
    // taken; 0 when nothing is saved there; -1 when a save is there but cannot
    // be read or is refused, or the slot is outside 1 to 8.
    virtual int LoadGameSave(int which, int slot) = 0;
    // Null when the slot index has no name.
    virtual const char *GetGameSaveDisplayName(int index) = 0;
    virtual bool HasMemoryCardAltered(int port, int slot) = 0;
};

// Installs the storage (null: none) and returns it.
void SetMenuSaves(IMenuSaves *saves);
IMenuSaves *GetMenuSaves();
