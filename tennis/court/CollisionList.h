// A small collision service for free-moving models: atomics registered with a
// kind are tested pair by pair as upright capsules (0.2 m below to 0.6 m above
// their frame, 0.35 m thick), the contacts of the last update are kept, and
// CCollisionBody moves a model with speed, spin, drag, gravity and a bounce.
// Queries of one atomic against a line, a sphere or another atomic ride on the
// engine's collision data. Trace lines go to the collision channel.
//
// Lists are singly linked and own their nodes; a node or contact is unlinked
// (its next pointer cleared) before it is deleted, so the rest of a list
// survives a single removal.
#pragma once

#include "rpcollis.h"
#include "rpworld.h"

struct CCollisionAtom {
    RpAtomic *m_pAtomic = nullptr;
    int m_Kind = 0;  // 0 ignored; kinds both with 0x1 or 0x2 are never paired
    CCollisionAtom *m_pNext = nullptr;
    ~CCollisionAtom() { delete m_pNext; }
};

struct CCollisionContact {
    CCollisionContact *m_pNext = nullptr;
    RpAtomic *m_pAtomic = nullptr;
    RwV3d m_Point = {0.0f, 0.0f, 0.0f};
    RwV3d m_Normal = {0.0f, 0.0f, 0.0f};
    float m_Value = 0.0f;  // 0 from the capsule test
    ~CCollisionContact() { delete m_pNext; }

    RpAtomic *GetAtomic() const { return m_pAtomic; }
    const RwV3d &GetPoint() const { return m_Point; }
    const RwV3d &GetNormal() const { return m_Normal; }
    // m_Point normalised and scaled by m_Value.
    RwV3d GetPush() const;
};

class CCollisionList {
public:
    CCollisionList() = default;
    ~CCollisionList() { Clear(); }
    CCollisionList(const CCollisionList &) = delete;
    CCollisionList &operator=(const CCollisionList &) = delete;

    // True when the atomic is already registered (nothing changes); otherwise
    // builds its geometry's collision data and appends it: false.
    bool Register(RpAtomic *atomic, int kind);
    // False when the atomic is not registered.
    bool Unregister(RpAtomic *atomic);
    // Replaces the contacts with those of every pair; true when any was found.
    bool Update();
    CCollisionContact *FindContact(RpAtomic *atomic) const;
    bool RemoveContact(CCollisionContact *contact);
    void Clear();

    CCollisionAtom *GetAtoms() const { return m_pAtoms; }
    CCollisionContact *GetContacts() const { return m_pContacts; }
    bool IsEmpty() const { return !m_pAtoms && !m_pCurrent && !m_pPrevious && !m_pContacts; }

private:
    void TestPair(RpAtomic *a, RpAtomic *b, CCollisionContact ***tail);

    CCollisionAtom *m_pAtoms = nullptr;
    CCollisionAtom *m_pCurrent = nullptr;
    CCollisionAtom *m_pPrevious = nullptr;
    CCollisionContact *m_pContacts = nullptr;
};

class CCollisionBody {
public:
    enum { cbSTILL1 = 0x1, cbSTILL2 = 0x2, cbSPINS = 0x10 };

    // Moves the atomic's frame by speed and spin over dt, then applies drag,
    // gravity and the bounce on the ground.
    void Integrate(RpAtomic *atomic, float dt);
    // Changes the movement (and, with cbSPINS, the spin) by an impact.
    void ApplyImpact(RwV3d impulse, RwV3d normal, float strength);

    float GetSpeed() const { return m_Speed; }
    const RwV3d &GetDirection() const { return m_Direction; }
    const RwV3d &GetAxis() const { return m_Axis; }
    const RwV3d &GetImpact() const { return m_Impact; }

    int m_Flags = 0;
    float m_Spin = 0.0f;   // radians per second
    float m_Speed = 0.0f;  // metres per second
    RwV3d m_Direction = {0.0f, 0.0f, 0.0f};
    RwV3d m_Impact = {0.0f, 0.0f, 0.0f};
    RwV3d m_Axis = {0.0f, 0.0f, 0.0f};

private:
    bool IsStill() const { return m_Flags == 0 || (m_Flags & (cbSTILL1 | cbSTILL2)) != 0; }
};

// The nearest hit a query found.
struct CollisionHit {
    float m_Distance;
    RwV3d m_Point;
    RwV3d m_Normal;
    int m_Material;  // world triangles only; -1 otherwise
};

// A pair of atomics and what the sphere and box queries found for it.
struct CollisionPair {
    RpAtomic *m_pA;
    RpAtomic *m_pB;
    bool m_bHit;
    RwV3d m_Point;     // the sphere query's contact, the same for both
    RwV3d m_NormalA;   // and its normal and the opposite
    RwV3d m_NormalB;
    RwV3d m_BoxPointA;  // the box query's two points and distances
    RwV3d m_BoxPointB;
    float m_BoxDistanceA;
    float m_BoxDistanceB;
};

// A line (model space) against the atomic's triangles; only single-target
// geometries are tested. The nearest hit within 10: its normal through matrix
// (when given) and its distance.
bool IntersectAtomicLine(RpAtomic *atomic, const RwLine *line, const RwMatrix *matrix, RwV3d *outNormal,
                         float *outDistance);
// A sphere (model space) against the triangles of the current morph target:
// the first triangle whose first vertex lies within the radius of the centre.
bool IntersectAtomicSphere(RpAtomic *atomic, const RwSphere *sphere, CollisionHit *out);
// Overlapping bounding spheres: A's triangles against a sphere on B's bounding
// sphere toward A, as deep as the overlap.
bool IntersectAtomicSpheres(CollisionPair *pair);
// Each atomic's position in the other's space against its collision boxes.
bool IntersectAtomicBoxes(CollisionPair *pair);

// Nearest-hit callbacks for the engine's queries; data is a CollisionHit whose
// m_Distance holds the distance to beat.
RpCollisionTriangle *CollisionNearestTriangleCB(RpIntersection *intersection, RpCollisionTriangle *triangle,
                                                RwReal distance, void *data);
RpCollisionTriangle *CollisionNearestWorldTriangleCB(RpIntersection *intersection, RpWorldSector *sector,
                                                     RpCollisionTriangle *triangle, RwReal distance, void *data);
RpCollisionTriangle *CollisionNearestSphereCB(RpIntersection *intersection, RpCollisionTriangle *triangle,
                                              RwReal distance, void *data);
RpCollisionTriangle *CollisionNearestBoxCB(RpIntersection *intersection, RpCollisionTriangle *triangle,
                                           RwReal distance, void *data);

// The closest points of the segments p0-p1 and q0-q1; their distance.
float ClosestSegmentPoints(const RwV3d &p0, const RwV3d &p1, const RwV3d &q0, const RwV3d &q1, RwV3d *onP,
                           RwV3d *onQ);

extern CCollisionList gc_CollisionList;
