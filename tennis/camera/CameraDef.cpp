// CCameraDef's record: construction, setters, reset and event lists.
//
// Rates are worked out when a ramp or glide is set. A time of 0 or less would
// divide by zero (or point the ramp away from its end), so such a ramp takes
// the whole distance as its one step and finishes at the next update.
#include "CameraDef.h"

#include <cstdlib>
#include <cstring>

namespace {

// The copy comes from new[], so whoever stores it must release it with delete[]. Null and empty
// text both give null, so readers of m_Name and m_Text must expect null.
char *CopyText(const char *text)
{
    if (text == nullptr || text[0] == '\0')
        return nullptr;
    size_t length = std::strlen(text);
    char *copy = new char[length + 1];
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void CopyName(char (&out)[CAMERA_NAME_SIZE], const char *name)
{
    if (name == nullptr)
        name = "";
    // strncpy leaves the end open when the name fills the space, hence the terminator written
    // next. A 40-character name keeps its first 31.
    std::strncpy(out, name, CAMERA_NAME_SIZE - 1);
    out[CAMERA_NAME_SIZE - 1] = '\0';
}

// The step per update that covers distance in time updates.
float RateOver(float distance, float time)
{
    // A distance of 30 in 60 updates gives 0.5 per update; with a time of 0 the rate is the full
    // 30. The sign follows the distance, so falling ramps get a negative rate.
    return time > 0.0f ? distance / time : distance;
}

} // namespace

CCameraEventList::~CCameraEventList()
{
    while (m_First != nullptr) {
        // The link must be read before its event is deleted.
        CCameraEvent *next = m_First->m_Next;
        delete[] m_First->m_Text;
        delete m_First;
        m_First = next;
    }
}

bool CCameraEventList::Add(int code, const char *text, float number)
{
    CCameraEvent *event = new CCameraEvent{code, CopyText(text), number, nullptr};
    if (event == nullptr)
        return false;
    // Appending at the tail keeps the events in the order they were added; m_First is set only by
    // the first one.
    if (m_Last != nullptr)
        m_Last->m_Next = event;
    else
        m_First = event;
    m_Last = event;
    return true;
}

CCameraDef::CCameraDef(const RwV3d &origin) : m_Origin(origin) {}

CCameraDef::~CCameraDef()
{
    delete[] m_Name;
    // Lists that UseEvents never made are still null, which delete accepts.
    for (CCameraEventList *list : m_Events)
        delete list;
}

void CCameraDef::SetName(const char *text)
{
    // The old name goes first, so text must not be the pointer GetName returned for this
    // definition.
    delete[] m_Name;
    m_Name = CopyText(text);
}

void CCameraDef::SetPosition(float x, float y, float z)
{
    // The start copy is what Reset restores after a glide has moved m_Position.
    m_Position = m_StartPosition = RwV3d{x, y, z};
}

void CCameraDef::SetPositionSpline(RpSpline *spline, float duration)
{
    // Only the pointer is kept: CCamera owns the spline, and its DestroySplines sets this field to
    // null.
    m_PositionSpline = spline;
    m_PositionDuration = duration;
}

void CCameraDef::SetDestPosition(float x, float y, float z)
{
    m_Destination = m_StartDestination = RwV3d{x, y, z};
}

void CCameraDef::SetDestVector(float x, float y, float z)
{
    SetDestPosition(x, y, z);
    m_DestIsVector = true;
}

void CCameraDef::SetDestXYZ(float x, float y, float z, float time)
{
    // This glides the camera's own position, while SetDestAt glides the look-at point. The rates
    // are measured from the present m_Position, so a position set afterwards would make them miss
    // the target: from x 0 to 10 in 20 updates is 0.5 each.
    m_PositionTarget = RwV3d{x, y, z};
    m_PositionGlideTime = time;
    m_PositionRate = RwV3d{RateOver(x - m_Position.x, time), RateOver(y - m_Position.y, time),
                           RateOver(z - m_Position.z, time)};
    m_PositionGlide = true;
}

void CCameraDef::SetDestAt(float x, float y, float z, float time)
{
    m_DestTarget = RwV3d{x, y, z};
    m_DestGlideTime = time;
    m_DestRate = RwV3d{RateOver(x - m_Destination.x, time), RateOver(y - m_Destination.y, time),
                       RateOver(z - m_Destination.z, time)};
    m_DestGlide = true;
    // Without a time the look-at point goes to the target and stays there.
    m_DestGlideOnce = !(time > 0.0f);
}

void CCameraDef::SetDestSpline(RpSpline *spline, float duration)
{
    m_DestSpline = spline;
    m_DestDuration = duration;
}

void CCameraDef::SetFOV(float start, float end, float time, bool apply)
{
    m_FOVStart = start;
    m_FOVEnd = end;
    m_FOVTime = time;
    // From 60 to 40 in 40 updates the rate is -0.5. Without apply, m_CurrentFOV keeps its value
    // until Reset copies the start into it.
    m_FOVRate = RateOver(end - start, time);
    m_HasFOV = true;
    if (apply)
        m_CurrentFOV = start;
}

void CCameraDef::SetFOVNow(float fov, bool apply)
{
    // A zero rate holds the angle; m_FOVEnd keeps whatever an earlier SetFOV gave it.
    m_FOVStart = fov;
    m_FOVTime = 0.0f;
    m_FOVRate = 0.0f;
    m_HasFOV = true;
    if (apply)
        m_CurrentFOV = fov;
}

void CCameraDef::SetSwitch(int count, const char *name)
{
    m_SwitchCount = count;
    CopyName(m_SwitchCamera, name);
}

void CCameraDef::SetPreviousCamera(const char *name) { CopyName(m_PreviousCamera, name); }
void CCameraDef::SetNextCamera(const char *name) { CopyName(m_NextCamera, name); }

void CCameraDef::SetClipBspFs(float a, float b, float c, float d)
{
    m_ClipBspFs = true;
    m_ClipBspFsValues[0] = a, m_ClipBspFsValues[1] = b, m_ClipBspFsValues[2] = c, m_ClipBspFsValues[3] = d;
}

void CCameraDef::GetClipBspFs(float *a, float *b, float *c, float *d) const
{
    *a = m_ClipBspFsValues[0], *b = m_ClipBspFsValues[1], *c = m_ClipBspFsValues[2], *d = m_ClipBspFsValues[3];
}

void CCameraDef::SetYAngleLimit(float low, float high)
{
    m_YAngleLimit = true;
    m_YAngleLow = low;
    m_YAngleHigh = high;
}

CCameraEventList *CCameraDef::UseEvents(int which)
{
    if (which < 0 || which >= CAMEVENTS_COUNT)
        return nullptr;
    // Lists are made on demand, so GetEvents returns null for a kind that was never used. A second
    // call for the same kind returns the same list, and new events join the old ones.
    if (m_Events[which] == nullptr)
        m_Events[which] = new CCameraEventList;
    return m_Events[which];
}

void CCameraDef::Reset()
{
    // The ramp's start, end and rate stay as set, so the field of view can run again from its
    // beginning.
    m_CurrentFOV = m_FOVStart;
    m_Position = m_StartPosition;
    m_Destination = m_StartDestination;
    m_PositionProgress = m_DestProgress = 0.0f;
    m_SwitchTimer = 0.0f;
    m_EndGameTimer = 0.0f;
}
