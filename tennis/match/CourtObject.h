// CCourtObject: a movable object on the court. It ties an engine frame (and
// the clump it came from) to a position measured from the court centre, so game
// code works in court coordinates (metres, x across, y up, z along the court,
// the net in the plane z = 0) while the frame is placed in the arena world.
// After every position setter the frame's world position is origin + position.
//
// The frame and clump belong to whoever loaded them. The court object asks a
// clump for its frame through a query the world installs, so it needs nothing
// of the clump itself.
#pragma once

#include "rwcore.h"

struct RpClump;
typedef RwFrame *(*CourtObjectClumpFrameQuery)(RpClump *clump);

class CCourtObject {
public:
    CCourtObject();

    // The court centre in world coordinates; derives the bounds.
    void Init(float x, float y, float z);
    // Takes the clump and its frame; the position and at vector are read from
    // the frame's matrix, which is not moved. Null (or a clump without a frame)
    // is ignored.
    void SetClump(RpClump *clump);
    // The setters do nothing while there is no frame.
    void SetPosition(float x, float y, float z);
    void SetX(float x);
    void SetY(float y);
    void SetZ(float z);
    void Move(float dx, float dy, float dz);
    // Places the frame at origin + position: keepRotation writes only the
    // matrix's position; otherwise the matrix becomes a pure translation.
    void UpdateFrame(bool keepRotation);

    RwV3d *GetPosition() { return &m_Position; }
    float GetPositionX() const { return m_Position.x; }
    RwFrame *GetFrame() const { return m_pFrame; }
    const RwV3d &GetOrigin() const { return m_Origin; }
    float GetMinX() const { return m_MinX; }
    float GetMinZ() const { return m_MinZ; }
    float GetMaxX() const { return m_MaxX; }
    float GetMaxZ() const { return m_MaxZ; }

    static void SetClumpFrameQuery(CourtObjectClumpFrameQuery query);

protected:
    RwFrame *m_pFrame;  // moved with the position; null until a clump is taken
    RpClump *m_pClump;  // not owned
    RwV3d m_Origin;     // court centre, world coordinates
    float m_MinX;       // origin x - 10.9865
    float m_MinZ;       // origin z - 21.17
    float m_MaxX;       // origin x + 10.9865
    float m_MaxZ;       // origin z + 21.17
    RwV3d m_Position;   // relative to m_Origin, metres
    RwV3d m_At;         // the frame's at vector when the clump was taken

private:
    static CourtObjectClumpFrameQuery s_ClumpFrameQuery;
};
