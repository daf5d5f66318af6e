// CPlayerInfo: one entry of the roster of selectable players, read from
// "PLAYERSPC.INF" by LoadPlayerInfo: biography, playing attributes, model and
// head file names, and the player's full- and low-detail texture dictionaries.
// The match and character code read the fields directly, so they are public.
//
// Text fields hold what fits (one character less than their size); the reader
// reports anything it had to cut.
#pragma once

#include "CharTexDictionary.h"
#include "rwcore.h"

#include <memory>
#include <vector>

constexpr int PLAYER_NAME_SIZE = 32;
constexpr int PLAYER_SHORT_NAME_SIZE = 16;
constexpr int PLAYER_PLACE_SIZE = 64;
constexpr int PLAYER_MODEL_SIZE = 12;
// The most players a roster may announce with NUMPLAYERS.
constexpr int PLAYER_ROSTER_MAX = 256;

// STRENGTH words.
enum : int {
    PLAYER_ALLROUNDER = 0x1, PLAYER_BASELINER = 0x2, PLAYER_SERVE = 0x4, PLAYER_VOLLEY = 0x8,
    PLAYER_FOREHAND = 0x10, PLAYER_BACKHAND = 0x20, PLAYER_DOUBLES = 0x40, PLAYER_DOUBLEBACKHAND = 0x100,
};
// SURFACE words.
enum : int { PLAYER_GRASS = 0x1, PLAYER_CLAY = 0x2, PLAYER_HARD = 0x4, PLAYER_CARPET = 0x8, PLAYER_INDOOR = 0x10 };

// The 21 attribute floats, in their order (HARD before GRASS).
enum PlayerAttribute {
    ATTR_VSCALE, ATTR_HSCALE, ATTR_STAMINA, ATTR_POWER, ATTR_SPEED, ATTR_DOUBLES, ATTR_SERVE, ATTR_SMASH,
    ATTR_LOB, ATTR_TOPSPIN, ATTR_SLICE, ATTR_VOLLEY, ATTR_DROPSHOT, ATTR_FLAT, ATTR_FOREHAND, ATTR_BACKHAND,
    ATTR_DOUBLEBACK, ATTR_CLAY, ATTR_HARD, ATTR_GRASS, ATTR_CARPET, ATTR_COUNT
};

class CPlayerInfo {
public:
    CPlayerInfo();
    CPlayerInfo(CPlayerInfo &&) = default;
    CPlayerInfo &operator=(CPlayerInfo &&) = default;

    // Flag 2 destroys every record of the roster, flag 1 also gives its memory back.
    static void DeleteArray(std::vector<CPlayerInfo> *roster, int flags);

    CCharTexDictionary *GetLowDictionary() const { return m_LowDictionary.get(); }
    CCharTexDictionary *GetDictionary() const { return m_Dictionary.get(); }

    char m_Name[PLAYER_NAME_SIZE];
    char m_ShortName[PLAYER_SHORT_NAME_SIZE];
    char m_Country[PLAYER_PLACE_SIZE];
    char m_HomeTown[PLAYER_PLACE_SIZE];
    int m_Year;
    int m_Height; // inches
    int m_Rank;
    int m_ServeSpeed;
    int m_Strengths; // PLAYER_ALLROUNDER...
    int m_Surfaces;  // PLAYER_GRASS...
    float m_Temper;
    char m_ModelLow[PLAYER_MODEL_SIZE];
    char m_ModelMed[PLAYER_MODEL_SIZE];
    char m_ModelHigh[PLAYER_MODEL_SIZE];
    char m_HeadModel[PLAYER_MODEL_SIZE];
    char m_HeadModelLow[PLAYER_MODEL_SIZE];
    float m_HeadScale;
    RwV3d m_HeadOffset;
    float m_Attributes[ATTR_COUNT];

private:
    std::unique_ptr<CCharTexDictionary> m_LowDictionary;
    std::unique_ptr<CCharTexDictionary> m_Dictionary;
};

// Reads the roster at path (in the main archive) into roster, sized by NUMPLAYERS, and the
// three speeds. Returns the number of players begun with NEWPLAYER (at most the roster's size).
int LoadPlayerInfo(const char *path, std::vector<CPlayerInfo> *roster, float *walkingSpeed, float *runningSpeed,
                   float *maximumSpeed);
