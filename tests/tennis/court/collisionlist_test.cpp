// The atomic collision module on the fake device: registration, which kinds
// are paired, the capsule contact (the two closest points meet), removing
// from the middle of the lists, the moving body's gravity, bounce and
// impacts (no NaN from a zero vector, no change from a direction along the
// surface), and the nearest hit of the line query.
#include <gtest/gtest.h>

#include "CollisionList.h"
#include "engine_fixture.h"
#include "rpcollis.h"

#include <cmath>
#include <vector>

namespace {

using namespace ostelin::test;

bool AttachWorldAndCollision() { return RpWorldPluginAttach() && RpCollisionPluginAttach(); }

class CollisionListTest : public EngineTest {
protected:
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndCollision; }
    void TearDown() override
    {
        m_List.Clear();
        for (RpAtomic *atomic : m_Atomics) {
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        EngineTest::TearDown();
    }

    // An atomic of the triangles (three vertices each) standing upright at position.
    RpAtomic *Atomic(RwV3d position, const std::vector<RwV3d> &triangles = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}})
    {
        int n = static_cast<int>(triangles.size());
        RpGeometry *geometry = RpGeometryCreate(n, n / 3, rpGEOMETRYPOSITIONS);
        RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
        for (int i = 0; i < n; i++)
            v[i] = triangles[i];
        for (int t = 0; t < n / 3; t++)
            for (int k = 0; k < 3; k++)
                RpGeometryGetTriangles(geometry)[t].vertIndex[k] = static_cast<RwUInt16>(3 * t + k);
        RpGeometryUnlock(geometry);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry);
        RwFrame *frame = RwFrameCreate();
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameGetMatrix(frame)->pos = position;
        RpAtomicSetFrame(atomic, frame);
        m_Atomics.push_back(atomic);
        return atomic;
    }
    static RwV3d Pos(RpAtomic *atomic) { return RwFrameGetMatrix(RpAtomicGetFrame(atomic))->pos; }
    int Nodes() const
    {
        int n = 0;
        for (CCollisionAtom *node = m_List.GetAtoms(); node; node = node->m_pNext)
            n++;
        return n;
    }

    CCollisionList m_List;
    std::vector<RpAtomic *> m_Atomics;
};

TEST_F(CollisionListTest, RegisterOnceAndUnregisterFromTheMiddle)
{
    RpAtomic *a = Atomic({0, 0, 0}), *b = Atomic({5, 0, 0}), *c = Atomic({10, 0, 0});
    EXPECT_FALSE(m_List.Register(a, 4));
    EXPECT_TRUE(m_List.Register(a, 4));
    EXPECT_EQ(Nodes(), 1);
    EXPECT_TRUE(RpCollisionGeometryQueryData(RpAtomicGetGeometry(a)));
    m_List.Register(b, 4);
    m_List.Register(c, 4);
    EXPECT_TRUE(m_List.Unregister(b));
    EXPECT_FALSE(m_List.Unregister(b));
    ASSERT_EQ(Nodes(), 2);
    EXPECT_EQ(m_List.GetAtoms()->m_pAtomic, a);
    EXPECT_EQ(m_List.GetAtoms()->m_pNext->m_pAtomic, c);
    m_List.Clear();
    EXPECT_TRUE(m_List.IsEmpty());
}

TEST_F(CollisionListTest, WhichKindsArePaired)
{
    const struct {
        int first, second;
        bool paired;
    } rows[] = {{1, 2, false}, {1, 1, false}, {2, 2, false}, {1, 4, true}, {4, 2, true}, {4, 4, true}, {0, 4, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.first) + " " + std::to_string(row.second));
        m_List.Clear();
        m_List.Register(Atomic({0, 0, 0}), row.first);
        m_List.Register(Atomic({0.3f, 0, 0}), row.second);
        EXPECT_EQ(m_List.Update(), row.paired);
    }
}

// Two upright capsules 0.3 m apart touch: each frame moves half the way and
// the two points meet. 0.4 m apart they do not.
TEST_F(CollisionListTest, CapsuleContactMovesThePointsTogether)
{
    RpAtomic *a = Atomic({0, 0, 0}), *b = Atomic({0.3f, 0, 0});
    m_List.Register(a, 4);
    m_List.Register(b, 4);
    ASSERT_TRUE(m_List.Update());
    CCollisionContact *first = m_List.GetContacts();
    ASSERT_NE(first, nullptr);
    CCollisionContact *second = first->m_pNext;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_pNext, nullptr);
    EXPECT_EQ(first->GetAtomic(), a);
    EXPECT_EQ(second->GetAtomic(), b);
    EXPECT_NEAR(first->GetNormal().x, 1.0f, 1e-6f);
    EXPECT_NEAR(second->GetNormal().x, -1.0f, 1e-6f);
    EXPECT_EQ(first->m_Value, 0.0f);
    // The frames moved toward each other by 0.15 each.
    EXPECT_NEAR(Pos(a).x, 0.15f, 1e-6f);
    EXPECT_NEAR(Pos(b).x, 0.15f, 1e-6f);
    EXPECT_EQ(m_List.FindContact(b), second);

    // Removing the first contact keeps the second.
    EXPECT_TRUE(m_List.RemoveContact(first));
    EXPECT_EQ(m_List.GetContacts(), second);
    EXPECT_FALSE(m_List.RemoveContact(first));

    m_List.Clear();
    RpAtomic *c = Atomic({10, 0, 0}), *d = Atomic({10.4f, 0, 0});
    m_List.Register(c, 4);
    m_List.Register(d, 4);
    EXPECT_FALSE(m_List.Update());
    EXPECT_EQ(Pos(c).x, 10.0f);
}

TEST(ClosestSegmentPoints, CrossingAndParallel)
{
    RwV3d p, q;
    EXPECT_NEAR(ClosestSegmentPoints({-1, 0, 0}, {1, 0, 0}, {0, 1, -1}, {0, 1, 1}, &p, &q), 1.0f, 1e-6f);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(ClosestSegmentPoints({0, 0, 0}, {0, 1, 0}, {0.5f, 3, 0}, {0.5f, 4, 0}, &p, &q), std::sqrt(4.25f),
                1e-5f);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(q.y, 3.0f);
}

// The body's sphere centre height against its radius: above it falls, on it
// nothing happens, below it a falling body bounces.
TEST_F(CollisionListTest, GravityAndBounce)
{
    const float dt = 0.1f;
    const struct {
        const char *name;
        float height, radius, directionY;
        float wantY, wantSpeed;
    } rows[] = {
        {"at its radius", 0.5f, 0.5f, -0.5f, -0.5f, 1.0f - dt * 0.25f},
        {"above", 1.0f, 0.5f, 0.0f, -0.98f, 1.0f - dt * 0.25f + 0.98f / (0.98f + 1.0f - dt * 0.25f)},
        {"below, falling", 0.2f, 0.5f, -0.5f, 0.5f, (1.0f - dt * 0.25f) * 0.4f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RpAtomic *atomic = Atomic({0, 0, 0});
        RwSphere *sphere = RpAtomicGetBoundingSphere(atomic);
        sphere->center = {0.0f, row.height, 0.0f};
        sphere->radius = row.radius;
        CCollisionBody body;
        body.m_Flags = 0x4;
        body.m_Speed = 1.0f;
        body.m_Direction = {1.0f, row.directionY, 0.0f};
        body.Integrate(atomic, dt);
        EXPECT_NEAR(body.GetDirection().y, row.wantY, 1e-5f);
        EXPECT_NEAR(body.GetSpeed(), row.wantSpeed, 1e-5f);
        EXPECT_NEAR(Pos(atomic).x, 0.1f, 1e-5f);
    }
    for (int still : {0, 1, 2, 0x13}) {
        RpAtomic *atomic = Atomic({0, 0, 0});
        CCollisionBody body;
        body.m_Flags = still;
        body.m_Speed = 1.0f;
        body.m_Direction = {1.0f, 0.0f, 0.0f};
        body.Integrate(atomic, dt);
        EXPECT_EQ(Pos(atomic).x, 0.0f) << still;
        EXPECT_EQ(body.GetSpeed(), 1.0f) << still;
    }
}

bool Finite(const RwV3d &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(CollisionBody, Impacts)
{
    // At rest, hit from below the surface: moves off along the normal.
    CCollisionBody rest;
    rest.m_Flags = 0x4;
    rest.ApplyImpact({0, -1, 0}, {0, 1, 0}, 2.0f);
    EXPECT_EQ(rest.GetSpeed(), 2.0f);
    EXPECT_EQ(rest.GetDirection().y, -1.0f);

    // Moving along the surface: the weight of the movement has no value, so
    // the movement stays as it was (it divided by zero).
    CCollisionBody along;
    along.m_Flags = 0x4;
    along.m_Speed = 3.0f;
    along.m_Direction = {1, 0, 0};
    along.ApplyImpact({0, -1, 0}, {0, 1, 0}, 2.0f);
    EXPECT_EQ(along.GetSpeed(), 3.0f);
    EXPECT_EQ(along.GetDirection().x, 1.0f);

    // An impulse along the normal with spin: the spin axis of a zero cross
    // product is zero, never NaN.
    CCollisionBody spinning;
    spinning.m_Flags = 0x14;
    spinning.ApplyImpact({0, 2, 0}, {0, 1, 0}, 1.0f);
    EXPECT_TRUE(Finite(spinning.GetAxis()));
    EXPECT_TRUE(Finite(spinning.GetImpact()));
    EXPECT_TRUE(Finite(spinning.GetDirection()));
    EXPECT_TRUE(std::isfinite(spinning.m_Spin));

    CCollisionBody still;
    still.ApplyImpact({0, -1, 0}, {0, 1, 0}, 2.0f);
    EXPECT_EQ(still.GetSpeed(), 0.0f);
}

// Two floors facing up (y = 1 and y = 0) and one facing down (y = 1.5): a
// line down from y = 2 hits the upper floor first.
TEST_F(CollisionListTest, LineQueryKeepsTheNearestHit)
{
    RpAtomic *atomic = Atomic({0, 0, 0}, {{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1},
                                          {-1, 1, -1}, {-1, 1, 1}, {1, 1, -1},
                                          {-1, 1.5f, -1}, {1, 1.5f, -1}, {-1, 1.5f, 1}});
    RpCollisionGeometryBuildData(RpAtomicGetGeometry(atomic), nullptr);
    RwLine line = {{-0.5f, 2.0f, -0.5f}, {-0.5f, -1.0f, -0.5f}};
    RwV3d normal = {0, 0, 0};
    float distance = -1.0f;
    ASSERT_TRUE(IntersectAtomicLine(atomic, &line, nullptr, &normal, &distance));
    EXPECT_NEAR(distance, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    RwLine miss = {{5, 2, 5}, {5, -1, 5}};
    EXPECT_FALSE(IntersectAtomicLine(atomic, &miss, nullptr, &normal, &distance));

    // The sphere query takes the first triangle whose first vertex is inside.
    CollisionHit hit;
    RwSphere sphere = {{-1, 0.9f, -1}, 0.2f};
    ASSERT_TRUE(IntersectAtomicSphere(atomic, &sphere, &hit));
    EXPECT_EQ(hit.m_Point.y, 1.0f);
}

} // namespace
