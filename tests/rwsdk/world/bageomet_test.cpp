// Geometries: creation flags and counts with their refusals, allocation
// failures at every step, locks and unlock (what a lock keeps, what unlock
// skips), triangle materials, references, bounding spheres, morph targets
// added and removed (also native ones, which hold no vertex data), transforms
// whose closing unlock fails, and the unlock of a tri-strip geometry whose strip method fails.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_fixture.h"
#include "rpworldpriv.h"

using namespace ostelin::test;

namespace
{

// The struct starts zeroed, so a caller sees code 0 if the engine writes nothing into it.
// RwErrorGet also clears the stored error, so each error can be taken only once and a later check
// does not see an older failure.
RwError TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error;
}

// An empty subclass gives these tests a suite name of their own, so they can run in all the engine
// modes while the allocation tests further down run in the plain mode only.
class GeometryObjectTest : public GeometryTest
{
};

TEST_P(GeometryObjectTest, CreationFlagsGiveTheSetsAndStoredFlags)
{
    struct Case
    {
        RwUInt32 format;
        RwInt32 sets;
        RwUInt32 flags;
    };
    // The set count sits in bits 16-23 and wins when it is not zero; otherwise the texture flags
    // decide. 0x00030080 gives 3 sets, while 0x84 has both texture flags and no count, so it gives
    // 2. The stored flags lose the count and keep just one texture flag: 0xFF00FFFF becomes
    // 0x0F0000FB, with 0x04 dropped from the low byte and bits 28-31 and 8-15 cleared.
    const Case cases[] = {
        {rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT, 1, 0x0C},
        {0x00030080, 3, rpGEOMETRYTEXTURED2},
        {0x84, 2, rpGEOMETRYTEXTURED2},
        {0x00080000, 8, rpGEOMETRYTEXTURED2},
        {0xFFFFFFFF & ~0x00FF0000u, 2, 0x0F0000FB},
        {rpGEOMETRYNORMALS | 0x00010000, 1, rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED},
    };
    for (const Case &c : cases)
    {
        RpGeometry *geometry = RpGeometryCreate(3, 1, c.format);
        ASSERT_NE(geometry, nullptr) << std::hex << c.format;
        EXPECT_EQ(RpGeometryGetNumTexCoordSets(geometry), c.sets);
        EXPECT_EQ(RpGeometryGetFlags(geometry), c.flags) << std::hex << c.format;
        // Taken from the expected flags, since a native geometry keeps its counts but has no
        // arrays. The all-bits case is the native one here, so every pointer check below has to
        // flip for it.
        const bool native = (c.flags & rpGEOMETRYNATIVE) != 0;
        // Sets are numbered from 1 in this getter. The loop runs to the maximum, so it also proves
        // that slots past the geometry's own count are null.
        for (RwInt32 set = 1; set <= rwMAXTEXTURECOORDS; set++)
            EXPECT_EQ(RpGeometryGetVertexTexCoords(geometry, set) != nullptr, set <= c.sets && !native);
        EXPECT_EQ(RpGeometryGetPreLightColors(geometry) != nullptr, (c.flags & rpGEOMETRYPRELIT) && !native);
        const RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
        EXPECT_EQ(RpGeometryGetNumMorphTargets(geometry), 1);
        EXPECT_EQ(target->verts != nullptr, !native);
        EXPECT_EQ(target->normals != nullptr, (c.flags & rpGEOMETRYNORMALS) && !native);
        if (target->normals)
        {
            // Positions and normals share one block: with 3 vertices the normals begin right after
            // the third position.
            EXPECT_EQ(target->normals, target->verts + 3);
        }
        if (!native)
        {
            // A new triangle names no material until one is assigned.
            EXPECT_EQ(RpGeometryGetTriangles(geometry)[0].matIndex, -1);
        }
        EXPECT_EQ(geometry->refCount, 1);
        EXPECT_EQ(geometry->mesh, nullptr);
        RpGeometryDestroy(geometry);
    }
}

TEST_P(GeometryObjectTest, CountsOutsideTheLimitsAreRefused)
{
    // The last allowed count, one below the refused 65536, so the two calls pin the limit from
    // both sides.
    RpGeometry *largest = RpGeometryCreate(65535, 0, 0);
    ASSERT_NE(largest, nullptr);
    RpGeometryDestroy(largest);

    EXPECT_EQ(RpGeometryCreate(65536, 0, 0), nullptr);
    const RwError error = TakeError();
    EXPECT_EQ(error.pluginID, static_cast<RwInt32>(rwID_WORLDPLUGIN));
    EXPECT_EQ(error.errorCode, E_RP_WORLD_TOOMANYVERTICES);

    const std::string negativeVerts = "You cannot construct an RpGeometry with a negative number of vertices.";
    const std::string negativeTris = "You cannot construct an RpGeometry with a negative number of triangles.";
    EXPECT_EQ(RpGeometryCreate(-1, 1, 0), nullptr);
    EXPECT_EQ(RpGeometryCreate(1, -1, 0), nullptr);
    EXPECT_EQ(RpGeometryCreate(-1, -1, 0), nullptr);
    // Both counts are checked before the call gives up, vertices first. The three calls therefore
    // leave one, one and two messages, four in this order.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{negativeVerts, negativeTris, negativeVerts, negativeTris}));

    // Eight coordinate slots: a ninth set is refused, not written past the table.
    EXPECT_EQ(RpGeometryCreate(3, 0, 0x00090000), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numTexCoordSets <= rwMAXTEXTURECOORDS"));
}

TEST_P(GeometryObjectTest, LocksAccumulateAndOnlyAPolygonLockDropsTheMeshes)
{
    NewMaterial();
    RpGeometry *geometry = Build(3, {{0, 1, 2, 0}});
    // The first unlock builds the meshes, which gives the locks below a header to keep or drop.
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    RpMeshHeader *header = geometry->mesh;
    // Copied out now, because the polygon lock further down drops the header it is read from.
    const RwUInt16 serial = header->serialNumber;

    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RpGeometryLock(geometry, rpGEOMETRYLOCKPRELIGHT);
    EXPECT_EQ(geometry->mesh, header);
    EXPECT_EQ(RpGeometryUnlock(geometry), geometry);
    EXPECT_EQ(geometry->mesh, header);
    // The bits add up over separate locks and unlock does not clear them. The polygon bit is
    // absent although the first unlock built meshes, so building alone does not record it.
    EXPECT_EQ(geometry->lockedSinceInstance, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKPRELIGHT);

    RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
    // The header goes at the moment of the lock, not at the unlock, so a pointer to it must not be
    // held across a polygon lock.
    EXPECT_EQ(geometry->mesh, nullptr);
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    // The serial number is compared rather than the address, since the allocator may hand the new
    // header the same memory as the old one.
    EXPECT_NE(geometry->mesh->serialNumber, serial);
    EXPECT_EQ(geometry->lockedSinceInstance,
              rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKPRELIGHT | rpGEOMETRYLOCKPOLYGONS);
    RpGeometryDestroy(geometry);
}

TEST_P(GeometryObjectTest, TriangleMaterialsOnlyGrowTheList)
{
    RpMaterial *a = RpMaterialCreate();
    RpGeometry *geometry = RpGeometryCreate(3, 2, 0);
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    RpGeometryTriangleSetMaterial(geometry, &triangles[0], a);
    // The second triangle finds the material already in the list and shares its entry. The count
    // therefore stays 1 and the material has 2 references: the creator's and the list's.
    RpGeometryTriangleSetMaterial(geometry, &triangles[1], a);
    EXPECT_EQ(RpGeometryGetNumMaterials(geometry), 1);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(RpGeometryTriangleGetMaterial(geometry, &triangles[1]), a);

    // Clearing a triangle's material resets only its index. The list keeps the entry, so indices
    // held by other triangles, such as triangle 1 here, stay valid.
    RpGeometryTriangleSetMaterial(geometry, &triangles[0], nullptr);
    EXPECT_EQ(triangles[0].matIndex, -1);
    EXPECT_EQ(RpGeometryTriangleGetMaterial(geometry, &triangles[0]), nullptr);
    EXPECT_EQ(RpGeometryGetNumMaterials(geometry), 1);
    EXPECT_EQ(RpGeometryGetMaterial(geometry, 0), a);

    // The nines show which outputs were written: the null pointer for the second index has to be
    // skipped, leaving v[1] at 9.
    RwUInt16 v[3] = {9, 9, 9};
    RpGeometryTriangleSetVertexIndices(geometry, &triangles[1], 2, 0, 1);
    RpGeometryTriangleGetVertexIndices(geometry, &triangles[1], &v[0], nullptr, &v[2]);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 9);
    EXPECT_EQ(v[2], 1);

    // This gives back the creator's reference only. The list still holds the other one until the
    // geometry is destroyed.
    RpMaterialDestroy(a);
    RpGeometryDestroy(geometry);
}

TEST_P(GeometryObjectTest, ASharedGeometrySurvivesOneDestroy)
{
    RpGeometry *geometry = RpGeometryCreate(3, 1, 0);
    EXPECT_EQ(_rpGeometryAddRef(geometry), geometry);
    // Destroy reports success even when it merely drops a reference. The count goes 1, 2, 1, so
    // the geometry may still be read until the second destroy.
    EXPECT_TRUE(RpGeometryDestroy(geometry));
    EXPECT_EQ(geometry->refCount, 1);
    EXPECT_EQ(RpGeometryGetNumVertices(geometry), 3);
    EXPECT_TRUE(RpGeometryDestroy(geometry));
}

TEST_P(GeometryObjectTest, UnlockSkipsTrianglesWithoutAMaterialInTheList)
{
    RpMaterial *m = NewMaterial();
    RpGeometry *geometry = Build(6, {{0, 1, 2, 0}, {3, 4, 5, -1}, {1, 2, 3, 0}});
    // Written straight into the triangle, because the index has to point past the list, which the
    // material setter would not produce.
    geometry->triangles[2].matIndex = 5;   // beyond the list of one
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    // Only triangle 0 reaches a mesh. The unlock still succeeds, so triangles without a usable
    // material are dropped from the meshes, not treated as a failure.
    EXPECT_EQ(Meshes(geometry->mesh), (std::vector<MeshValues>{{m, {0, 1, 2}}}));
    // One assert for each skipped triangle, in triangle order: the -1 of triangle 1 and then the 5
    // of triangle 2.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"triangle->matIndex != -1",
                                        "triangle->matIndex < geometry->matList.numMaterials"}));
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "All triangles in a geometry must have materials assigned to unlock the geometry"));
    RpGeometryDestroy(geometry);

    // Triangles but no materials at all: reported, and the geometry gets the empty header.
    geometry = RpGeometryCreate(3, 1, 0);
    ASSERT_EQ(RpGeometryUnlock(geometry), geometry);
    EXPECT_EQ(geometry->mesh, _rpMeshGetEmptyHeader());
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "0 == geometry->numTriangles"));
    RpGeometryDestroy(geometry);
}

// Stands in for a strip method that cannot make a header: it ignores its input and always reports
// failure.
RpMeshHeader *FailingStripMethod(RpBuildMesh *, void *) { return nullptr; }

TEST_P(GeometryObjectTest, AFailingStripMethodFailsTheUnlock)
{
    NewMaterial();
    // The method is engine-wide state, not part of the geometry, so it has to be put back before
    // anything else builds tri-strips.
    RpMeshSetTriStripMethod(FailingStripMethod, nullptr);
    RpGeometry *geometry = Build(3, {{0, 1, 2, 0}}, rpGEOMETRYTRISTRIP);
    EXPECT_EQ(RpGeometryUnlock(geometry), nullptr);
    // The mesh pointer stays null after the failure, which is what makes the next unlock build
    // again.
    EXPECT_EQ(geometry->mesh, nullptr);
    RpMeshSetTriStripMethod(nullptr, nullptr);
    EXPECT_EQ(RpGeometryUnlock(geometry), geometry) << "a later unlock tries again";
    EXPECT_EQ(RpMeshHeaderGetPrimType(geometry->mesh), rwPRIMTYPETRISTRIP);
    RpGeometryDestroy(geometry);
}

TEST_P(GeometryObjectTest, BoundingSpheresCoverThePositions)
{
    struct Case
    {
        std::vector<RwV3d> positions;
        RwV3d center;
        RwReal radius;
    };
    // One point gives a radius of 0. Two points at x 0 and 2 give the centre 1 and a distance of
    // 1, enlarged by the factor 1.001. The expected radius goes through _rwSqrt so that the exact
    // comparison holds even where that root is approximate.
    const Case cases[] = {
        {{{3, 4, 5}}, {3, 4, 5}, 0.0f},
        {{{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, _rwSqrt(1.0f) * 1.001f},
        {{}, {0, 0, 0}, 0.0f},
    };
    for (const Case &c : cases)
    {
        RpGeometry *geometry = RpGeometryCreate(static_cast<RwInt32>(c.positions.size()), 0, 0);
        RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
        std::copy(c.positions.begin(), c.positions.end(), RpMorphTargetGetVertices(target));
        // Starts with values no case expects, so the empty geometry passes only if the call really
        // writes a zero sphere.
        RwSphere sphere = {{9, 9, 9}, 9};
        EXPECT_EQ(RpMorphTargetCalcBoundingSphere(target, &sphere), target);
        EXPECT_EQ(sphere.center.x, c.center.x);
        EXPECT_EQ(sphere.center.y, c.center.y);
        EXPECT_EQ(sphere.center.z, c.center.z);
        EXPECT_EQ(sphere.radius, c.radius);
        RpGeometryDestroy(geometry);
    }
}

TEST_P(GeometryObjectTest, MorphTargetsAreAddedAndRemovedKeepingTheirData)
{
    for (RwUInt32 flags : {0u, static_cast<RwUInt32>(rpGEOMETRYNORMALS)})
    {
        RpGeometry *geometry = RpGeometryCreate(2, 0, flags);
        // Each value encodes its target and vertex as 10 * t + v, so vertex 1 of target 2 holds 21
        // and data that ends up in the wrong place is recognised by its number.
        auto fill = [&](RwInt32 t) {
            RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, t);
            for (RwInt32 v = 0; v < 2; v++)
            {
                target->verts[v] = {static_cast<RwReal>(10 * t + v), 0, 0};
                if (target->normals)
                    target->normals[v] = {0, static_cast<RwReal>(10 * t + v), 0};
            }
        };
        fill(0);
        // The result is the index of the first target added: one existed, so the new ones are 1
        // and 2.
        EXPECT_EQ(RpGeometryAddMorphTargets(geometry, 2), 1);
        ASSERT_EQ(RpGeometryGetNumMorphTargets(geometry), 3);
        fill(1);
        fill(2);
        EXPECT_EQ(geometry->morphTarget[0].verts[1].x, 1.0f) << "target 0 kept";
        for (RwInt32 t = 0; t < 3; t++)
        {
            // Adding may move the target array, so the back pointers and the vertex pointers are
            // checked for every target, not just for the new ones.
            EXPECT_EQ(geometry->morphTarget[t].parentGeometry, geometry);
            if (flags)
            {
                EXPECT_EQ(geometry->morphTarget[t].normals, geometry->morphTarget[t].verts + 2);
            }
            if (t > 0)
            {
                // Each target's positions must start beyond the last position of the target before
                // it, index 1 here, so that filling one does not overwrite another.
                EXPECT_GT(geometry->morphTarget[t].verts, geometry->morphTarget[t - 1].verts + 1);
            }
        }

        ASSERT_EQ(RpGeometryRemoveMorphTarget(geometry, 1), geometry);
        ASSERT_EQ(RpGeometryGetNumMorphTargets(geometry), 2);
        EXPECT_EQ(geometry->morphTarget[0].verts[1].x, 1.0f);
        // Removing the middle target closes the gap, so indices above the removed one shift by
        // one.
        EXPECT_EQ(geometry->morphTarget[1].verts[0].x, 20.0f) << "target 2 moved down";
        if (flags)
        {
            EXPECT_EQ(geometry->morphTarget[1].normals[1].y, 21.0f);
        }
        RpGeometryDestroy(geometry);
    }

    // The last target stays: drawing and bounds read target 0.
    RpGeometry *single = RpGeometryCreate(2, 0, 0);
    EXPECT_EQ(RpGeometryRemoveMorphTarget(single, 0), nullptr);
    EXPECT_EQ(RpGeometryGetNumMorphTargets(single), 1);
    RpGeometryDestroy(single);

    // A native geometry's targets hold no vertex data, also after a removal.
    RpGeometry *native = RpGeometryCreate(1000, 0, rpGEOMETRYNATIVE | rpGEOMETRYNORMALS);
    EXPECT_EQ(RpGeometryAddMorphTargets(native, 2), 1);
    // The number of allocations so far is also the index at which the size of the next one is
    // recorded, so sizes[allocations] below is the first block the removal asks for.
    const RwInt32 allocations = TestMemory::Get().allocations;
    ASSERT_EQ(RpGeometryRemoveMorphTarget(native, 0), native);
    // Just the two remaining target records. With 1000 vertices, any room wrongly reserved for
    // positions or normals would show up clearly in the size.
    EXPECT_EQ(TestMemory::Get().sizes[allocations], 2 * sizeof(RpMorphTarget));
    EXPECT_EQ(native->morphTarget[1].verts, nullptr);
    RpGeometryDestroy(native);
}

TEST_P(GeometryObjectTest, TransformMovesPositionsAndNormalizesNormals)
{
    NewMaterial();
    RpGeometry *geometry = Build(3, {{0, 1, 2, 0}}, rpGEOMETRYNORMALS);
    RpMorphTarget *target = &geometry->morphTarget[0];
    for (RwInt32 v = 0; v < 3; v++)
        target->normals[v] = {0, 0, 1};
    RwMatrix *matrix = RwMatrixCreate();
    const RwV3d scale = {2, 2, 2};
    const RwV3d move = {0, 0, 5};
    RwMatrixScale(matrix, &scale, rwCOMBINEREPLACE);
    // Applied after the scale, so the move itself is not doubled. Vertex 2 ends at z = 0 * 2 + 5 =
    // 5; in the opposite order it would be 10.
    RwMatrixTranslate(matrix, &move, rwCOMBINEPOSTCONCAT);
    ASSERT_EQ(RpGeometryTransform(geometry, matrix), geometry);
    EXPECT_EQ(target->verts[2].x, 4.0f);
    EXPECT_EQ(target->verts[2].y, 8.0f);
    EXPECT_EQ(target->verts[2].z, 5.0f);
    // The scale alone would stretch the normal to length 2, so it has to be normalized again. The
    // tolerance leaves room for an approximate root.
    EXPECT_NEAR(target->normals[1].z, 1.0f, 1e-3f);
    EXPECT_EQ(target->boundingSphere.center.x, 2.0f);
    // The transform locks positions and normals but not polygons, so it would not drop meshes
    // already built.
    EXPECT_EQ(geometry->lockedSinceInstance, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS);
    // Build leaves the geometry locked, so it is the transform's closing unlock that makes this
    // mesh.
    ASSERT_NE(geometry->mesh, nullptr);

    // An empty geometry transforms too (its sphere stays a point at the origin).
    RpGeometry *empty = RpGeometryCreate(0, 0, 0);
    EXPECT_EQ(RpGeometryTransform(empty, matrix), empty);
    EXPECT_EQ(empty->morphTarget[0].boundingSphere.radius, 0.0f);
    RpGeometryDestroy(empty);
    RwMatrixDestroy(matrix);
    RpGeometryDestroy(geometry);
}

INSTANTIATE_TEST_SUITE_P(Modes, GeometryObjectTest, OSTELIN_ENGINE_MODES, EngineModeName);

// Plain allocations: every allocation can be refused in turn.
class GeometryMemoryTest : public GeometryTest
{
};

TEST_P(GeometryMemoryTest, EveryFailedAllocationOfCreateAndAddLeavesNothing)
{
    const size_t live = TestMemory::Get().live.size();
    // The failing allocation moves one step further each round. Once n is past the last allocation
    // that creation makes, nothing fails, the geometry comes back and the loop ends.
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpGeometry *geometry = RpGeometryCreate(4, 2, rpGEOMETRYPRELIT | rpGEOMETRYNORMALS | 0x00020000);
        TestMemory::Get().FailAllocation(0);
        if (geometry)
        {
            // Success in the first round would mean that no failure had been exercised at all.
            EXPECT_GT(n, 1);
            RpGeometryDestroy(geometry);
            break;
        }
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "allocation " << n;
    }

    RpGeometry *geometry = RpGeometryCreate(4, 0, rpGEOMETRYNORMALS);
    RpMorphTarget *before = geometry->morphTarget;
    geometry->morphTarget[0].verts[3] = {7, 7, 7};
    TestMemory::Get().FailAllocation(1);
    // A failed add has to leave the geometry as it was: same count, same array address and the
    // same vertex data.
    EXPECT_EQ(RpGeometryAddMorphTargets(geometry, 3), -1);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    EXPECT_EQ(geometry->numMorphTargets, 1);
    EXPECT_EQ(geometry->morphTarget, before);
    EXPECT_EQ(geometry->morphTarget[0].verts[3].x, 7.0f);
    // The injected failure was used up above, so this add works. A second target is needed because
    // removing the only one is refused anyway, which would hide the allocation failure.
    RpGeometryAddMorphTarget(geometry);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RpGeometryRemoveMorphTarget(geometry, 0), nullptr);
    EXPECT_EQ(geometry->numMorphTargets, 2);
    RpGeometryDestroy(geometry);
}

TEST_P(GeometryMemoryTest, AFailedUnlockCanBeRetriedAndTransformKeepsTheReference)
{
    NewMaterial();
    // The unlock allocates the build mesh, its triangles, the scratch lists, then the header's
    // sort array and block: each refusal fails the unlock and leaks nothing.
    for (int n = 1; n <= 5; n++)
    {
        RpGeometry *geometry = Build(3, {{0, 1, 2, 0}});
        // Counted after Build, so only blocks left over by the failed unlock can raise the number.
        const size_t live = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        EXPECT_EQ(RpGeometryUnlock(geometry), nullptr) << "allocation " << n;
        TestMemory::Get().FailAllocation(0);
        EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM) << "allocation " << n;
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "allocation " << n;
        EXPECT_EQ(geometry->mesh, nullptr);
        // The failure leaves no half-built state behind: the same geometry unlocks once memory is
        // available.
        EXPECT_EQ(RpGeometryUnlock(geometry), geometry);
        RpGeometryDestroy(geometry);
    }

    RpGeometry *geometry = Build(3, {{0, 1, 2, 0}});
    RwMatrix *matrix = RwMatrixCreate();
    TestMemory::Get().FailAllocation(1);
    // Transform reports the failure of its closing unlock as null. That must not be read as the
    // geometry being gone, since the caller still has to destroy it.
    EXPECT_EQ(RpGeometryTransform(geometry, matrix), nullptr);
    EXPECT_EQ(geometry->refCount, 1) << "the caller still holds its reference";
    RwMatrixDestroy(matrix);
    RpGeometryDestroy(geometry);
}

INSTANTIATE_TEST_SUITE_P(Plain, GeometryMemoryTest, ::testing::Values(kPlainMode), EngineModeName);

} // namespace
