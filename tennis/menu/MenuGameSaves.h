// The menu scripts' storage over CGameSaves: each operation is the one of the
// same name. Header only, for the program (and tests) that link both the
// menus and the PC layer.
#pragma once

#include "GameSaves.h"
#include "MenuSaves.h"

class CMenuGameSaves : public IMenuSaves {
public:
    explicit CMenuGameSaves(CGameSaves &saves) : m_Saves(saves) {}
    int GetAmountMemoryCards() override { return m_Saves.GetAmountMemoryCards(); }
    int GetAmountMemoryCardsContainingFile(const char *fileName, int *count, int *flag) override
    {
        return m_Saves.GetAmountMemoryCardsContainingFile(fileName, count, flag);
    }
    int GetTotalGameSaves(int which) override { return m_Saves.GetTotalGameSaves(which); }
    int FindMemoryCard(int card) override { return m_Saves.FindMemoryCard(card); }
    int FindMemoryCardContainingFile(int card) override { return m_Saves.FindMemoryCardContainingFile(card); }
    bool IsMemoryCardFormatted(int card) override { return m_Saves.IsMemoryCardFormatted(card); }
    int FormatMemoryCard(int card) override { return m_Saves.FormatMemoryCard(card); }
    int SaveGameSettings(int which) override { return m_Saves.SaveGameSettings(which); }
    int LoadGameSettings(int which) override { return m_Saves.LoadGameSettings(which); }
    int SaveGameSave(int which, int slot) override { return m_Saves.SaveGameSave(which, slot); }
    int LoadGameSave(int which, int slot) override { return m_Saves.LoadGameSave(which, slot); }
    const char *GetGameSaveDisplayName(int index) override { return m_Saves.GetGameSaveDisplayName(index); }
    bool HasMemoryCardAltered(int port, int slot) override { return m_Saves.HasMemoryCardAltered(port, slot); }

private:
    CGameSaves &m_Saves;
};
