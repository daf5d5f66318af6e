// CCourtObject; see CourtObject.h. The bounds are the arena's default court
// (21.973 m by 42.34 m) about the origin; nothing here clamps to them.
#include "CourtObject.h"

// Keeps an object's position relative to a court origin and pushes it into a RenderWare frame. The
// frame is found through a shared query that must be installed before SetClump, which does nothing
// without it. Init sets the origin, and the setters then store a position and rewrite the frame.
CourtObjectClumpFrameQuery CCourtObject::s_ClumpFrameQuery = nullptr;

CCourtObject::CCourtObject()
    : m_pFrame(nullptr), m_pClump(nullptr), m_Origin{0.0f, 0.0f, 0.0f}, m_MinX(0.0f), m_MinZ(0.0f), m_MaxX(0.0f),
      m_MaxZ(0.0f), m_Position{0.0f, 0.0f, 0.0f}, m_At{0.0f, 0.0f, 0.0f}
{
}

void CCourtObject::SetClumpFrameQuery(CourtObjectClumpFrameQuery query) { s_ClumpFrameQuery = query; }

void CCourtObject::Init(float x, float y, float z)
{
    m_Origin = {x, y, z};
    // Half the court's width and length on either side of the origin.
    m_MinX = x - 10.9865f;
    m_MinZ = z - 21.17f;
    m_MaxX = x + 10.9865f;
    m_MaxZ = z + 21.17f;
}

void CCourtObject::SetClump(RpClump *clump)
{
    if (clump == nullptr || s_ClumpFrameQuery == nullptr)
        return;
    // Members change only once a frame is found, so a failed call keeps the earlier clump.
    RwFrame *frame = s_ClumpFrameQuery(clump);
    if (frame == nullptr)
        return;
    m_pClump = clump;
    m_pFrame = frame;
    RwMatrix *matrix = RwFrameGetMatrix(frame);
    m_Position = matrix->pos;
    m_At = matrix->at;
}

void CCourtObject::SetPosition(float x, float y, float z)
{
    if (m_pFrame == nullptr)
        return;
    m_Position = {x, y, z};
    UpdateFrame(false);
}

void CCourtObject::SetX(float x)
{
    if (m_pFrame == nullptr)
        return;
    m_Position.x = x;
    UpdateFrame(false);
}

void CCourtObject::SetY(float y)
{
    if (m_pFrame == nullptr)
        return;
    m_Position.y = y;
    UpdateFrame(false);
}

void CCourtObject::SetZ(float z)
{
    if (m_pFrame == nullptr)
        return;
    m_Position.z = z;
    UpdateFrame(false);
}

void CCourtObject::Move(float dx, float dy, float dz)
{
    // Unlike the setters, this accumulates even with no frame attached.
    m_Position.x += dx;
    m_Position.y += dy;
    m_Position.z += dz;
    UpdateFrame(false);
}

void CCourtObject::UpdateFrame(bool keepRotation)
{
    if (m_pFrame == nullptr)
        return;
    RwV3d world = {m_Origin.x + m_Position.x, m_Origin.y + m_Position.y, m_Origin.z + m_Position.z};
    if (keepRotation) {
        RwMatrix *matrix = RwFrameGetMatrix(m_pFrame);
        matrix->pos = world;
        RwMatrixUpdate(matrix);
    } else {
        // Replace discards the whole old matrix, rotation included; the other branch changes only
        // the position.
        RwFrameTranslate(m_pFrame, &world, rwCOMBINEREPLACE);
    }
    RwFrameUpdateObjects(m_pFrame);
}
