// CPlayerInfo: a roster entry with its two texture dictionaries.
#include "PlayerInfo.h"

#include <cstring>

// Gives a new roster entry two dictionaries of its own and blank fields, with a head scale of 1,
// and empties a whole roster by flag bits.
CPlayerInfo::CPlayerInfo()
    : m_LowDictionary(std::make_unique<CCharTexDictionary>()), m_Dictionary(std::make_unique<CCharTexDictionary>())
{
    memset(m_Name, 0, sizeof(m_Name));
    memset(m_ShortName, 0, sizeof(m_ShortName));
    memset(m_Country, 0, sizeof(m_Country));
    memset(m_HomeTown, 0, sizeof(m_HomeTown));
    m_Year = m_Height = m_Rank = m_ServeSpeed = m_Strengths = m_Surfaces = 0;
    m_Temper = 0.0f;
    memset(m_ModelLow, 0, sizeof(m_ModelLow));
    memset(m_ModelMed, 0, sizeof(m_ModelMed));
    memset(m_ModelHigh, 0, sizeof(m_ModelHigh));
    memset(m_HeadModel, 0, sizeof(m_HeadModel));
    memset(m_HeadModelLow, 0, sizeof(m_HeadModelLow));
    m_HeadScale = 1.0f;
    m_HeadOffset = RwV3d{0.0f, 0.0f, 0.0f};
    for (float &a : m_Attributes)
        a = 0.0f;
}

void CPlayerInfo::DeleteArray(std::vector<CPlayerInfo> *roster, int flags)
{
    if (roster == nullptr)
        return;
    if (flags & 2)
        roster->clear();
    // The temporary takes over the old storage and frees it as the statement ends, records
    // included, so flag 1 alone also empties the roster; clear() keeps the capacity.
    if (flags & 1)
        std::vector<CPlayerInfo>().swap(*roster);
}
