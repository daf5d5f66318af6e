// CCourt's construction, getters and the small operations other areas call:
// collision cylinders, lens flares and glows, the serve-speed boards, doors,
// table props, the start camera and ball scale, and the free helpers on
// clumps, worlds, palettes and numbers.
#include "Court.h"
#include "GlobalOrder.h"

#include "ClumpsCourtModels.h"
#include "CourtScoreboards.h"
#include "Crowd.h"
#include "Flag.h"
#include "Onscreen.h"
#include "ScoreboardTexture.h"
#include "trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

int CCourt::s_TimesLoaded = 0;

GLOBAL_OBJECT(GLOBAL_SLOT_COURT) CCourt gc_Court;
GLOBAL_WITNESS(GLOBAL_SLOT_COURT, gc_Court);

CCourt::CCourt()
    : m_pModels(ClumpsCourtModels()), m_pView(CameraCourtView()), m_pDrawHost(DefaultCourtDrawHost()),
      m_pOnscreen(&gc_Onscreen)
{
    // The member defaults zero these arrays, so without the two loops each ball boy and line judge
    // would start disabled.
    for (bool &enabled : m_bBallBoyEnabled)
        enabled = true;
    for (bool &enabled : m_bLineJudgeEnabled)
        enabled = true;
    InstallMarksAndOfficialPasses(m_Passes);
    InstallPropPasses(m_Passes);
}

CCourt::~CCourt()
{
    Trace(0, TRACE_COURT, "CCourt destructor!\n");
    ForgetCourtSectorFilter(this);
    DestroyOfficials();
    UnloadOfficials();
    delete[] m_pFlags;
    delete m_pScoreboards;
    delete m_pScoreboardTexture;
}

// An index out of range gives null and leaves nameOut untouched. Otherwise the whole name array is
// copied, however short the name, so nameOut needs room for COURT_LIGHT_NAME_SIZE bytes.
RpLight *CCourt::GetLight(int i, char *nameOut) const
{
    if (i < 0 || i >= m_nLights)
        return nullptr;
    if (nameOut)
        std::memcpy(nameOut, m_LightNames[i], COURT_LIGHT_NAME_SIZE);
    return m_pLights[i];
}

RpClump *CCourt::FindClump(const char *name) const { return m_pModels ? m_pModels->Find(name) : nullptr; }

int CCourt::GetReplacedTextureCount() const
{
    int count = 0;
    for (RwTexture *texture : m_pReplacementTextures)
        count += texture != nullptr;
    return count;
}

int CCourt::NewColCylinder()
{
    // Past 32 the first record is handed out again without counting.
    int index = m_nColCylinders < COURT_MAX_COLCYLINDERS ? m_nColCylinders : 0;
    m_ColCylinders[index] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    return index;
}

// When the table is full, record 0 is overwritten and the count stays at 32.
void CCourt::AddColCylinder(float radius, float height, float x, float y, float z)
{
    int index = m_nColCylinders < COURT_MAX_COLCYLINDERS ? m_nColCylinders++ : 0;
    ColCylinder &c = m_ColCylinders[index];
    c.radius = radius;
    c.height = height;
    c.x = x;
    c.y = y;
    c.z = z;
    c.top = height + y;
    // Only the centre is tested, not the radius: a cylinder at x 7, z 13 counts as inside, one at
    // x 8 does not.
    c.inside = std::fabs(z) <= 13.98f && std::fabs(x) <= 7.0325f ? 1.0f : 0.0f;
}

// Takes the name without its extension. The cache turns the name into a clump, and the index comes
// from comparing pointers, so a clump that is cached but not in this court's list also gives -1.
int CCourt::FindDffIndex(const char *name) const
{
    if (!m_pModels)
        return -1;
    char file[SCRIPT_TOKEN_SIZE + 8];
    std::snprintf(file, sizeof file, "%s.DFF", name);
    RpClump *clump = m_pModels->Find(file);
    if (!clump)
        return -1;
    for (int i = 0; i < m_nDffs; i++)
        if (m_pDffs[i] == clump)
            return i;
    return -1;
}

void CCourt::AddLensFlare(float x, float y, float z)
{
    if (m_nLensFlares >= COURT_MAX_LENS_FLARES)
        return;
    m_LensFlares[m_nLensFlares] = {x, y, z};
    // The count goes up in the last statement because both arrays are written at the same index.
    m_LensFlareIntensity[m_nLensFlares++] = 0.0f;
}

void CCourt::AddLightGlow(float x, float y, float z, int kind)
{
    if (m_nLightGlows >= COURT_MAX_LIGHT_GLOWS)
        return;
    m_LightGlows[m_nLightGlows] = {x, y, z};
    m_LightGlowKinds[m_nLightGlows] = kind;
    m_LightGlowIntensity[m_nLightGlows++] = 0.0f;
}

void CCourt::ShowServeSpeed(int milesPerHour)
{
    // Only digit 0 is checked here as a sign that the digits are loaded; the loop checks each
    // digit it uses.
    if (!m_bServeSpeed || !m_pSpeedDigits[0] || !m_pTexDictionary)
        return;
    // The cast drops the fraction: 120 mph is 193.08 km/h and shows as 193.
    int speed = m_bMetric ? (int)((float)milesPerHour * 1.609f) : milesPerHour;
    // Three boards show three digits.
    speed = std::clamp(speed, 0, 999);
    // Leading zeros are kept, so 85 shows as 0, 8, 5.
    const int digits[3] = {speed / 100, speed % 100 / 10, speed % 10};
    const char *boards[3] = {"SPEEDBA", "SPEEDBB", "SPEEDBC"};
    for (int i = 0; i < 3; i++) {
        RwTexture *board = RwTexDictionaryFindNamedTexture(m_pTexDictionary, boards[i]);
        RwTexture *digit = m_pSpeedDigits[digits[i]];
        // The board shares the digit's raster from here on; no pixels are copied.
        if (board && digit)
            RwTextureSetRaster(board, RwTextureGetRaster(digit));
    }
}

void CCourt::UpdateScoreboard()
{
    if (m_pScoreboardTexture)
        m_pScoreboardTexture->MarkDirty();
}

void CCourt::RedrawScoreboard()
{
    if (m_pScoreboardTexture)
        m_pScoreboardTexture->Redraw();
}

void CCourt::SetCurrentTexDictionary()
{
    if (m_pTexDictionary)
        RwTexDictionarySetCurrent(m_pTexDictionary);
    else
        Trace(-1, TRACE_COURT, "Failed to set court dictionary\n");
}

void CCourt::SetStartCamera(const char *name)
{
    if (!name)
        return;
    // The array also holds the terminator, so 31 characters is the longest name that fits. A
    // longer one leaves the previous name in place.
    if (std::strlen(name) >= sizeof m_StartCamera) {
        Trace(-1, TRACE_COURT, "INF ERROR: STARTCAMERA NAME %s TOO LONG\n", name);
        return;
    }
    std::strcpy(m_StartCamera, name);
}

void CCourt::SetBallScale(float value) { m_BallScale = std::clamp(value, 0.25f, 5.0f); }

void CCourt::SetSpareVector(float a, float b, float c, float d)
{
    m_SpareVector[0] = a;
    m_SpareVector[1] = b;
    m_SpareVector[2] = c;
    m_SpareVector[3] = d;
}

// Only the pointer is kept, and PlaceTableProp reads the name through it later, so the record must
// outlive its use here. Null empties the slot.
void CCourt::SetPropRecord(int index, const char *const *record)
{
    if (index >= 0 && index < 64)
        m_PropRecords[index] = record;
}

RpClump *CCourt::PlaceTableProp(int index, float x, float y, float z, float angle)
{
    if (index < 0 || index >= 64 || !m_PropRecords[index] || !*m_PropRecords[index] || !m_pModels)
        return nullptr;
    const char *name = *m_PropRecords[index];
    size_t length = std::strlen(name);
    // The length test must come first, or length - 1 would wrap on an empty name. A name ending in
    // '1' places nothing.
    if (length == 0 || name[length - 1] == '1')
        return nullptr;
    char file[128];
    // snprintf returns the length it needed, so a name over 123 characters is refused rather than
    // loaded cut short.
    if (std::snprintf(file, sizeof file, "%s.dff", name) >= (int)sizeof file)
        return nullptr;
    RpClump *clump = m_pModels->LoadDFF(file, true);
    if (!clump)
        return nullptr;
    RwFrame *frame = RpClumpGetFrame(clump);
    if (frame) {
        // Clears whatever transform the clump arrived with, before the position and angle are
        // applied.
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameUpdateObjects(frame);
    }
    m_pModels->SetClumpPosition(clump, x, y, z);
    m_pModels->RotateClumpY(clump, angle, false);
    return clump;
}

void CCourt::UpdateDoors(float rate, const RwV3d *const characters[4])
{
    for (int i = 0; i < m_nDoors; i++)
        m_Doors[i].Update(rate, characters, m_pModels);
}

void CCourtDoor::Init(RpClump *clump, float closedAngle, float openAngle)
{
    m_pClump = clump;
    m_Closed = closedAngle;
    m_Open = openAngle;
    m_Current = closedAngle;
    m_State = dsCLOSED;
}

float LengthSquared2D(float x, float z) { return x * x + z * z; }

// Nearness matters only while the door is fully closed or fully open. A swing that has begun runs
// to its end, and a door that opened with nobody left nearby starts to close on the next call.
void CCourtDoor::Update(float rate, const RwV3d *const characters[4], ICourtModels *models)
{
    if (!m_pClump)
        return;
    RwFrame *frame = RpClumpGetFrame(m_pClump);
    const RwV3d *at = frame ? &RwFrameGetLTM(frame)->pos : nullptr;
    bool near = false;
    // Compares squares, so 9 means a distance under 3 with height ignored: offsets of 2 and 2 give
    // 8, which is near. Without a frame nobody counts as near.
    for (int i = 0; i < 4 && at; i++)
        if (characters[i] && LengthSquared2D(characters[i]->x - at->x, characters[i]->z - at->z) < 9.0f)
            near = true;
    // A full swing takes rates that add up to 2. The step is negative when the open angle is below
    // the closed one, hence the paired end tests below.
    float step = (m_Open - m_Closed) * rate * 0.5f;
    bool turning = false;
    if (m_State == dsCLOSED && near)
        m_State = dsOPENING;
    else if (m_State == dsOPEN && !near)
        m_State = dsCLOSING;
    if (m_State == dsOPENING) {
        m_Current += step;
        // Stops an overshoot at the exact angle: opening from 0 to 90 with a step of 20, the fifth
        // step reaches 100 and is set back to 90.
        if ((step >= 0.0f && m_Current >= m_Open) || (step < 0.0f && m_Current <= m_Open)) {
            m_Current = m_Open;
            m_State = dsOPEN;
        }
        turning = true;
    } else if (m_State == dsCLOSING) {
        m_Current -= step;
        if ((step >= 0.0f && m_Current <= m_Closed) || (step < 0.0f && m_Current >= m_Closed)) {
            m_Current = m_Closed;
            m_State = dsCLOSED;
        }
        turning = true;
    }
    // The step that ends a swing also counts as turning, so the clump receives the exact end
    // angle. Without models the state still advances.
    if (turning && models)
        models->RotateClumpY(m_pClump, m_Current, true);
}

// Ties go to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The result must
// fit an int, as the cast is undefined beyond that.
int RoundToInt(float x) { return (int)std::nearbyint(x); }
