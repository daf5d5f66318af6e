// Device functions for plug-ins and the reset on the stand-in device: the
// caches send a value once, the light cache never hands out or replays a
// light that was not set, the streaming slots place locks where the next
// vertices go, dynamic vertex buffers and shader records are reused and
// unlinked as they should, and a lost device is recovered with every
// default-pool object released (the stand-in refuses Reset otherwise).
#include "d3d8_driver_fixture.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <random>

#include "d3d8devfuncs.h"
#include "d3d8fmtcheck.h"
#include "d3d8worldlights.h"
#include "d3d8reset.h"
#include "d3d8standards.h"

namespace ostelin::test
{
namespace
{

// Start() is left to the tests rather than to a SetUp, because some of them pick an adapter
// profile or change the adapter's multisample counts before there is a device. The helpers below
// bring the recorder and the streaming slots to a known state once the device runs.
class D3D8DevFuncsTest : public D3D8DriverTest
{
  protected:
    // Turns recording on and drops the calls gathered so far. The counts that follow then cover
    // only what the test does next, so call it after the setup whose calls should not be counted.
    void Record()
    {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
    }

    // The streaming slots as a started device has them: every slot from its start, slot 0 current.
    static void FreshSlots()
    {
        // The manager is torn down before it is made again, so no slot keeps an offset or a buffer
        // from earlier locks. Tests that expect exact positions, such as byte 3612 or slot 2 from
        // its start, depend on this.
        D3D8DynamicVertexBufferManagerDestroy();
        ASSERT_TRUE(D3D8DynamicVertexBufferManagerCreate());
    }
};

D3DMATRIX Scale(float s)
{
    // The braces zero the whole matrix, so only the diagonal needs filling. The last element stays
    // 1 whatever the scale, which makes Scale(1.0f) the identity.
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    m.m[3][3] = 1.0f;
    return m;
}

const D3DMATRIX Identity = Scale(1.0f);

// Compares raw bytes, so 0.0f and -0.0f count as different and any padding would count too. It
// suits the structures used here, which are built from 4-byte values without gaps.
bool SameWords(const void *a, const void *b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// ---- Transforms ----

TEST_F(D3D8DevFuncsTest, TransformCacheSendsOnlyChanges)
{
    ASSERT_TRUE(Start());
    Record();
    const D3DMATRIX two = Scale(2.0f);
    const D3DMATRIX three = Scale(3.0f);
    // The rows run in order and each finds the cache as the rows before left it. Null for texture
    // 0 expects one call, and the explicit identity after it expects none, which proves that null
    // was stored as the identity. State 259 is the last index of the 260-entry table, so it checks
    // the upper edge.
    const struct
    {
        const char *what;
        RwUInt32 state;
        const D3DMATRIX *matrix;
        size_t calls;
    } steps[] = {
        {"view", D3DTS_VIEW, &two, 1},
        {"the same view", D3DTS_VIEW, &two, 0},
        {"another view", D3DTS_VIEW, &three, 1},
        {"projection has its own entry", D3DTS_PROJECTION, &three, 1},
        {"null texture matrix is the identity", D3DTS_TEXTURE0, nullptr, 1},
        {"the identity after null", D3DTS_TEXTURE0, &Identity, 0},
        {"last blend matrix", 259, &two, 1},
        {"last blend matrix again", 259, &two, 0},
    };
    for (const auto &step : steps)
    {
        D3D8TestClearCalls();
        // The setter reports success for a cache hit as well, so the return value does not tell
        // whether a call was sent. Only the recorded calls show that.
        EXPECT_TRUE(RwD3D8SetTransform(step.state, step.matrix)) << step.what;
        const auto sent = D3D8TestCallsOf(D3D8CALL_SETTRANSFORM);
        ASSERT_EQ(step.calls, sent.size()) << step.what;
        if (!sent.empty())
        {
            EXPECT_TRUE(SameWords(step.matrix ? step.matrix : &Identity, &sent[0].matrix, sizeof(D3DMATRIX)))
                << step.what;
        }
    }

    // The view entry must give back the scale by 3 from the third step. The scale by 2 was
    // replaced there, and the projection set after it lives in another entry.
    D3DMATRIX out;
    RwD3D8GetTransform(D3DTS_VIEW, &out);
    EXPECT_TRUE(SameWords(&three, &out, sizeof(out)));
    RwD3D8GetTransform(D3DTS_TEXTURE1, &out);
    EXPECT_TRUE(SameWords(&Identity, &out, sizeof(out))) << "nothing cached: the identity";

    // States beyond the 260 entries are refused after the report; nothing is sent or written.
    D3D8TestClearCalls();
    // The count itself is the first index past the table, so this catches a check that is off by
    // one. The read below goes 100 entries further.
    EXPECT_FALSE(RwD3D8SetTransform(rwD3D8TRANSFORMSTATECOUNT, &two));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "state < rwD3D8TRANSFORMSTATECOUNT"));
    // The output is filled with a known matrix first. Finding the same bytes after the refused
    // read shows that the getter left the caller's matrix alone.
    out = two;
    RwD3D8GetTransform(rwD3D8TRANSFORMSTATECOUNT + 100, &out);
    EXPECT_TRUE(SameWords(&two, &out, sizeof(out)));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETTRANSFORM));
    RwD3D8GetTransform(D3DTS_VIEW, nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "matrix != NULL"));
}

// After a cache clear the world entry holds the identity but the device was not told: an
// identity-flagged matrix is sent once, a plain identity matrix matches the entry and is not.
TEST_F(D3D8DevFuncsTest, WorldTransformFollowsTheIdentityFlag)
{
    ASSERT_TRUE(Start());
    RwMatrix plainIdentity;
    RwMatrixSetIdentity(&plainIdentity);
    // With its flags cleared the matrix is an identity by its values alone, so the setter has to
    // compare it with the entry. The flagged copy holds the same values and differs only in the
    // flag, which separates the two paths.
    plainIdentity.flags = 0;
    RwMatrix flagged = plainIdentity;
    flagged.flags = rwMATRIXINTERNALIDENTITY;
    RwMatrix moved = plainIdentity;
    moved.pos = {5.0f, 6.0f, 7.0f};
    moved.pad1 = moved.pad2 = moved.pad3 = 0xDEADBEEF; // never copied into the device matrix
    D3DMATRIX movedD3D = Identity;
    // Direct3D keeps the translation in the fourth row, so pos lands in m[3][0] to m[3][2].
    // m[3][3] has to remain 1 although the source matrix holds junk in its pad words.
    movedD3D.m[3][0] = 5.0f;
    movedD3D.m[3][1] = 6.0f;
    movedD3D.m[3][2] = 7.0f;

    // The order matters, since each row depends on what the one before left in the entry. The last
    // row guards the identity path: if sending the identity left the moved matrix cached, that
    // matrix would look already set and the device would go on drawing with the identity.
    const struct
    {
        const char *what;
        const RwMatrix *matrix;
        const D3DMATRIX *sent; // null: no call
    } steps[] = {
        {"plain identity matches the cleared entry", &plainIdentity, nullptr},
        {"identity-flagged: sent once", &flagged, &Identity},
        {"identity-flagged again", &flagged, nullptr},
        {"null is the identity too", nullptr, nullptr},
        {"a moved matrix", &moved, &movedD3D},
        {"the same moved matrix", &moved, nullptr},
        {"null after it", nullptr, &Identity},
        {"the moved matrix after the identity", &moved, &movedD3D},
    };
    D3D8ClearCacheMatrix();
    Record();
    for (const auto &step : steps)
    {
        D3D8TestClearCalls();
        EXPECT_TRUE(RwD3D8SetTransformWorld(step.matrix)) << step.what;
        const auto sent = D3D8TestCallsOf(D3D8CALL_SETTRANSFORM);
        ASSERT_EQ(step.sent ? 1u : 0u, sent.size()) << step.what;
        if (step.sent)
        {
            // The first recorded argument is the transform state, so this checks that the world
            // setter writes to the world entry and not just that the matrix is right.
            EXPECT_EQ(static_cast<DWORD>(D3DTS_WORLD), sent[0].a[0]);
            EXPECT_TRUE(SameWords(step.sent, &sent[0].matrix, sizeof(D3DMATRIX))) << step.what;
        }
    }

    // The world set to null through the plain setter counts as the identity as well.
    RwD3D8SetTransform(D3DTS_WORLD, nullptr);
    // The plain setter may itself have sent the identity. Clearing here keeps that call out of the
    // count, which is only about the flagged matrix.
    D3D8TestClearCalls();
    EXPECT_TRUE(RwD3D8SetTransformWorld(&flagged));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETTRANSFORM));
}

// ---- Shader, stream and index caches ----

TEST_F(D3D8DevFuncsTest, StreamIndexAndShaderCachesCompareTheirOwnFields)
{
    ASSERT_TRUE(Start());
    void *vb = nullptr;
    void *ib = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 1200, &vb));
    ASSERT_TRUE(RwD3D8IndexBufferCreate(60, &ib));
    Record();
    // Wrapping the setters in std::function lets calls with different signatures share one loop.
    // The rows build on each other: stream 1 is skipped because buffer and stride match the call
    // for stream 0, while a change of stride alone is enough to send again. At the end stride 24
    // and base vertex 5 are cached, and the checks further down use those values.
    const struct
    {
        const char *what;
        std::function<RwBool()> set;
        D3D8TestCallKind kind;
        size_t calls;
    } steps[] = {
        {"stream 0", [&] { return RwD3D8SetStreamSource(0, vb, 12); }, D3D8CALL_SETSTREAMSOURCE, 1},
        {"stream 1, same buffer and stride: the number is not compared",
         [&] { return RwD3D8SetStreamSource(1, vb, 12); }, D3D8CALL_SETSTREAMSOURCE, 0},
        {"another stride", [&] { return RwD3D8SetStreamSource(0, vb, 24); }, D3D8CALL_SETSTREAMSOURCE, 1},
        {"indices", [&] { return RwD3D8SetIndices(ib, 0); }, D3D8CALL_SETINDICES, 1},
        {"the same indices", [&] { return RwD3D8SetIndices(ib, 0); }, D3D8CALL_SETINDICES, 0},
        {"another base vertex", [&] { return RwD3D8SetIndices(ib, 5); }, D3D8CALL_SETINDICES, 1},
        {"vertex format", [] { return RwD3D8SetVertexShader(D3DFVF_XYZ); }, D3D8CALL_SETVERTEXSHADER, 1},
        {"the same vertex format", [] { return RwD3D8SetVertexShader(D3DFVF_XYZ); }, D3D8CALL_SETVERTEXSHADER, 0},
        {"pixel shader 0", [] { return RwD3D8SetPixelShader(0); }, D3D8CALL_SETPIXELSHADER, 1},
        {"pixel shader 0 again", [] { return RwD3D8SetPixelShader(0); }, D3D8CALL_SETPIXELSHADER, 0},
    };
    for (const auto &step : steps)
    {
        D3D8TestClearCalls();
        EXPECT_TRUE(step.set()) << step.what;
        EXPECT_EQ(step.calls, D3D8TestCountCalls(step.kind)) << step.what;
    }

    // A refused shader leaves the cache at none: the next try is sent again.
    D3D8TestClearCalls();
    EXPECT_FALSE(RwD3D8SetVertexShader(0x7FFF0001u));
    EXPECT_FALSE(RwD3D8SetVertexShader(0x7FFF0001u));
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));

    // A caller that takes the device may change any state: every cache is forgotten.
    const D3DMATRIX view = Scale(2.0f);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(RwD3D8SetTransform(D3DTS_VIEW, &view));
    ASSERT_TRUE(RwD3D8SetPixelShader(0));
    ASSERT_TRUE(RwD3D8SetLight(0, &light));
    // This getter is called for its side effect as much as for its result. Handing out the device
    // drops the caches, and for lights that means the entries themselves go, so the size falls to
    // 0.
    EXPECT_EQ(_RwD3DDevice, RwD3D8GetCurrentD3DDevice());
    EXPECT_EQ(0, D3D8LightCacheSize());
    D3D8TestClearCalls();
    // These are the very values the caches held before the device was handed out. If a cache had
    // survived, its setter would find a match and send nothing, so one call of each kind shows
    // that it was dropped.
    EXPECT_TRUE(RwD3D8SetStreamSource(0, vb, 24));
    EXPECT_TRUE(RwD3D8SetIndices(ib, 5));
    EXPECT_TRUE(RwD3D8SetPixelShader(0));
    EXPECT_TRUE(RwD3D8SetTransform(D3DTS_VIEW, &view));
    EXPECT_TRUE(RwD3D8SetLight(0, &light));
    for (D3D8TestCallKind kind : {D3D8CALL_SETSTREAMSOURCE, D3D8CALL_SETINDICES, D3D8CALL_SETPIXELSHADER,
                                  D3D8CALL_SETTRANSFORM, D3D8CALL_SETLIGHT})
        EXPECT_EQ(1u, D3D8TestCountCalls(kind)) << D3D8TestCallName(kind);

    // The buffers are unbound before they are freed, so neither the caches nor the device keep
    // pointing at them. The vertex buffer goes back to its record, while the index buffer is the
    // caller's own reference and is released directly.
    RwD3D8SetStreamSource(0, nullptr, 0);
    RwD3D8SetIndices(nullptr, 0);
    RwD3D8DynamicVertexBufferDestroy(vb);
    static_cast<IDirect3DIndexBuffer8 *>(ib)->Release();
}

// ---- Material ----

TEST_F(D3D8DevFuncsTest, MaterialCacheStartsAsAllZero)
{
    ASSERT_TRUE(Start());
    D3D8ClearCacheMaterial();
    Record();
    // The last row shows that this setter compares the power too. RwD3D8SetSurfaceProperties looks
    // at less, as the next test shows.
    D3DMATERIAL8 zero{};
    D3DMATERIAL8 grey{};
    grey.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    D3DMATERIAL8 shiny = grey;
    shiny.Power = 8.0f;
    const struct
    {
        const char *what;
        const D3DMATERIAL8 *material;
        size_t calls;
    } steps[] = {
        {"all zero after a clear counts as set", &zero, 0},
        {"grey", &grey, 1},
        {"grey again", &grey, 0},
        {"only the power differs", &shiny, 1},
    };
    for (const auto &step : steps)
    {
        D3D8TestClearCalls();
        EXPECT_TRUE(RwD3D8SetMaterial(step.material)) << step.what;
        EXPECT_EQ(step.calls, D3D8TestCountCalls(D3D8CALL_SETMATERIAL)) << step.what;
    }
}

// The surface material: the colour modulated by the coefficients and the world's ambient light,
// or the coefficients alone; only the diffuse and ambient colours are compared with the cache.
TEST_F(D3D8DevFuncsTest, SurfacePropertiesUseTheAmbientLight)
{
    ASSERT_TRUE(Start());
    // AmbientColorSum is a global that the driver reads while it works out the ambient colour. The
    // test keeps the old value and puts it back at the end, so that later tests see the light they
    // expect.
    const RwRGBAReal saved = AmbientColorSum;
    AmbientColorSum = RwRGBAReal{0.5f, 0.25f, 1.0f, 1.0f};

    // The three numbers are the ambient, specular and diffuse coefficients. For orange under half,
    // modulated, diffuse green is 128/255 * 0.8 = 0.4016 and ambient green is 128/255 * 0.5 * 0.25
    // = 0.0627. The alpha is the colour's own, 128/255 = 0.502. Without modulation the colour
    // drops out: ambient green is 0.5 * 0.25 = 0.125 and alpha is 1.
    const RwSurfaceProperties half{0.5f, 0.0f, 0.8f};
    const RwSurfaceProperties full{1.0f, 0.0f, 0.8f};
    const RwRGBA orange{255, 128, 0, 128};
    const RwRGBA white{255, 255, 255, 255};
    const struct
    {
        const char *what;
        RwRGBA colour;
        const RwSurfaceProperties *props;
        RwBool modulate;
        D3DCOLORVALUE diffuse, ambient;
    } cases[] = {
        {"modulated colour", orange, &half, TRUE,
         {0.8f, 0.40156863f, 0.0f, 0.50196078f}, {0.25f, 0.0627451f, 0.0f, 0.50196078f}},
        {"not modulated", orange, &half, FALSE, {0.8f, 0.8f, 0.8f, 1.0f}, {0.25f, 0.125f, 0.5f, 1.0f}},
        {"opaque white is not modulated", white, &half, TRUE,
         {0.8f, 0.8f, 0.8f, 1.0f}, {0.25f, 0.125f, 0.5f, 1.0f}},
        {"ambient coefficient 1: the light itself", white, &full, TRUE,
         {0.8f, 0.8f, 0.8f, 1.0f}, {0.5f, 0.25f, 1.0f, 1.0f}},
    };
    Record();
    for (const auto &c : cases)
    {
        // The second and third cases lead to the same material. Without this clear the third would
        // find its values cached from the second and send nothing, and the check for one call
        // would fail.
        D3D8ClearCacheMaterial();
        D3D8TestClearCalls();
        EXPECT_TRUE(RwD3D8SetSurfaceProperties(&c.colour, c.props, c.modulate)) << c.what;
        // The same request a second time must be a cache hit. The check for one recorded call
        // below therefore covers both the sending and the skipping.
        EXPECT_TRUE(RwD3D8SetSurfaceProperties(&c.colour, c.props, c.modulate)) << c.what;
        const auto sent = D3D8TestCallsOf(D3D8CALL_SETMATERIAL);
        ASSERT_EQ(1u, sent.size()) << c.what;
        const D3DMATERIAL8 &m = sent[0].material;
        EXPECT_FLOAT_EQ(c.diffuse.r, m.Diffuse.r) << c.what;
        EXPECT_FLOAT_EQ(c.diffuse.g, m.Diffuse.g) << c.what;
        EXPECT_FLOAT_EQ(c.diffuse.b, m.Diffuse.b) << c.what;
        EXPECT_FLOAT_EQ(c.diffuse.a, m.Diffuse.a) << c.what;
        EXPECT_FLOAT_EQ(c.ambient.r, m.Ambient.r) << c.what;
        EXPECT_FLOAT_EQ(c.ambient.g, m.Ambient.g) << c.what;
        EXPECT_FLOAT_EQ(c.ambient.b, m.Ambient.b) << c.what;
        EXPECT_FLOAT_EQ(c.ambient.a, m.Ambient.a) << c.what;
        // Specular and emissive do not depend on the case. They are opaque black, alpha 1, and the
        // power is 0.
        const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
        EXPECT_TRUE(SameWords(&black, &m.Specular, sizeof(black)));
        EXPECT_TRUE(SameWords(&black, &m.Emissive, sizeof(black)));
        EXPECT_EQ(0.0f, m.Power);
    }

    // A material set directly with the same diffuse and ambient colours is taken as the same.
    D3DMATERIAL8 shiny = D3D8TestCallsOf(D3D8CALL_SETMATERIAL)[0].material;
    // The copy comes from the last case, white with full, because the loop clears the calls on
    // each pass. Only the power is changed, so the surface setter below finds matching diffuse and
    // ambient colours, sends nothing and leaves the device with a power of 20.
    shiny.Power = 20.0f;
    ASSERT_TRUE(RwD3D8SetMaterial(&shiny));
    D3D8TestClearCalls();
    EXPECT_TRUE(RwD3D8SetSurfaceProperties(&white, &full, TRUE));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETMATERIAL));
    AmbientColorSum = saved;
}

// ---- Lights ----

D3DLIGHT8 MakeLight(D3DLIGHTTYPE type)
{
    // The values are chosen so that each change in the table below really alters the light. A
    // range of 10 becomes 11, for example, and fields left at zero, such as Attenuation1 and
    // Falloff, are changed to something else.
    D3DLIGHT8 light{};
    light.Type = type;
    light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.Position = {1.0f, 2.0f, 3.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 10.0f;
    light.Theta = 0.5f;
    light.Phi = 1.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

// Lights are compared by type, diffuse colour and the fields their type uses.
TEST_F(D3D8DevFuncsTest, LightsAreComparedByTheFieldsTheirTypeUses)
{
    ASSERT_TRUE(Start());
    // Each row edits one field of a copy and says whether the two lights still count as equal. The
    // rows marked true are fields the comparison overlooks, so changing only such a field on a
    // cached light does not reach the device through RwD3D8SetLight.
    const struct
    {
        const char *what;
        D3DLIGHTTYPE type;
        std::function<void(D3DLIGHT8 &)> change;
        bool equal;
    } cases[] = {
        {"point: attenuation", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Attenuation1 = 7.0f; }, true},
        {"point: falloff", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Falloff = 2.0f; }, true},
        {"point: diffuse alpha", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Diffuse.a = 0.0f; }, true},
        {"point: specular", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Specular.r = 1.0f; }, true},
        {"point: ambient", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Ambient.g = 1.0f; }, true},
        {"point: direction", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Direction.x = 1.0f; }, true},
        {"point: diffuse blue", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Diffuse.b = 0.0f; }, false},
        {"point: position", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Position.y = 0.0f; }, false},
        {"point: range", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Range = 11.0f; }, false},
        {"spot: attenuation", D3DLIGHT_SPOT, [](D3DLIGHT8 &l) { l.Attenuation2 = 3.0f; }, true},
        {"spot: direction", D3DLIGHT_SPOT, [](D3DLIGHT8 &l) { l.Direction.y = 1.0f; }, false},
        {"spot: theta", D3DLIGHT_SPOT, [](D3DLIGHT8 &l) { l.Theta = 0.25f; }, false},
        {"spot: phi", D3DLIGHT_SPOT, [](D3DLIGHT8 &l) { l.Phi = 0.75f; }, false},
        {"directional: position", D3DLIGHT_DIRECTIONAL, [](D3DLIGHT8 &l) { l.Position.x = 9.0f; }, true},
        {"directional: range", D3DLIGHT_DIRECTIONAL, [](D3DLIGHT8 &l) { l.Range = 1.0f; }, true},
        {"directional: direction", D3DLIGHT_DIRECTIONAL, [](D3DLIGHT8 &l) { l.Direction.z = -1.0f; }, false},
        {"type", D3DLIGHT_POINT, [](D3DLIGHT8 &l) { l.Type = D3DLIGHT_SPOT; }, false},
    };
    Record();
    for (const auto &c : cases)
    {
        // Emptying the cache makes entry 0 unset again, so the first light of this case is not
        // compared with the second light of the case before.
        D3D8DestroyCacheLights();
        const D3DLIGHT8 first = MakeLight(c.type);
        D3DLIGHT8 second = first;
        c.change(second);
        // The comparison is tested directly here and then through the setter, so a failure tells
        // whether the comparison or its use by the cache is at fault.
        EXPECT_EQ(c.equal, _rwD3D8LightsEqual(&second, &first) == TRUE) << c.what;
        ASSERT_TRUE(RwD3D8SetLight(0, &first));
        D3D8TestClearCalls();
        EXPECT_TRUE(RwD3D8SetLight(0, &second)) << c.what;
        EXPECT_EQ(c.equal ? 0u : 1u, D3D8TestCountCalls(D3D8CALL_SETLIGHT)) << c.what;
        // The forced setter never compares.
        EXPECT_TRUE(_rwD3D8ForceLight(0, &second));
        // The calls are not cleared between the two setters, so the count adds up. An equal light
        // gives 0 and then 1, a different one 1 and then 2.
        EXPECT_EQ(c.equal ? 1u : 2u, D3D8TestCountCalls(D3D8CALL_SETLIGHT)) << c.what;
    }

    D3D8DestroyCacheLights();
    const D3DLIGHT8 point = MakeLight(D3DLIGHT_POINT);
    const D3DLIGHT8 spot = MakeLight(D3DLIGHT_SPOT);
    // Entries 0, 1 and 3 stay unset while 2 and 4 hold the same light. The search must give the
    // lowest match, 2, and -1 when no set entry matches.
    ASSERT_TRUE(RwD3D8SetLight(2, &spot));
    ASSERT_TRUE(RwD3D8SetLight(4, &spot));
    EXPECT_EQ(2, _rwD3D8FindSimilarLight(&spot));
    EXPECT_EQ(-1, _rwD3D8FindSimilarLight(&point)) << "entries never set are not lights";
}

// Growing the cache for a high index leaves the entries below unset: they read as zeros, are
// not switched on and are not replayed by a reset. Negative indices are refused.
TEST_F(D3D8DevFuncsTest, LightCacheNeverHandsOutOrReplaysUnsetEntries)
{
    ASSERT_TRUE(Start());
    Record();
    const D3DLIGHT8 light = MakeLight(D3DLIGHT_POINT);
    // Setting index 3 in an empty cache makes it grow to 4 entries, of which 0 to 2 have not been
    // set.
    ASSERT_TRUE(RwD3D8SetLight(3, &light));
    EXPECT_EQ(4, D3D8LightCacheSize());

    const D3DLIGHT8 zero{};
    // These are the unset entries below the light, an index past the end and a negative one. The
    // output is filled with 0xAB beforehand, so zeros afterwards were written by the getter and
    // are not left over.
    for (RwInt32 index : {0, 1, 2, 9, -1})
    {
        D3DLIGHT8 out;
        std::memset(&out, 0xAB, sizeof(out));
        RwD3D8GetLight(index, &out);
        EXPECT_TRUE(SameWords(&zero, &out, sizeof(out))) << index;
    }
    D3DLIGHT8 out{};
    RwD3D8GetLight(3, &out);
    EXPECT_TRUE(SameWords(&light, &out, sizeof(out)));

    // Enabling a light that was not set returns TRUE although nothing is sent, both for entry 1
    // inside the cache and for 5 past its end. A caller cannot read from the result that the light
    // is on.
    EXPECT_TRUE(RwD3D8EnableLight(1, TRUE));
    EXPECT_TRUE(RwD3D8EnableLight(5, TRUE));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LIGHTENABLE));
    EXPECT_TRUE(RwD3D8EnableLight(3, TRUE));
    // The second enable repeats the state already cached for light 3, so only one call is recorded
    // for the two.
    EXPECT_TRUE(RwD3D8EnableLight(3, TRUE));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_LIGHTENABLE));

    DebugRecorder::Get().Clear();
    EXPECT_FALSE(RwD3D8SetLight(-1, &light));
    EXPECT_FALSE(_rwD3D8ForceLight(-2, &light));
    EXPECT_FALSE(RwD3D8EnableLight(-1, TRUE));
    // Each of the three negative indices gives one report. The size check below shows that a
    // refused index does not grow the cache.
    EXPECT_EQ(3u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "index >= 0"));
    EXPECT_EQ(4, D3D8LightCacheSize());

    // The clear removes the calls made above, so the lists that follow hold only what the reset
    // replays. That must be light 3 and its enable: a[0] is the index and a[1] the on flag.
    D3D8TestClearCalls();
    ASSERT_TRUE(D3D8DeviceReset());
    const auto lights = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
    ASSERT_EQ(1u, lights.size());
    EXPECT_EQ(3u, lights[0].a[0]);
    const auto enables = D3D8TestCallsOf(D3D8CALL_LIGHTENABLE);
    ASSERT_EQ(1u, enables.size());
    EXPECT_EQ(3u, enables[0].a[0]);
    EXPECT_EQ(1u, enables[0].a[1]);
}

// ---- Streaming vertex buffers ----

// 100 vertices of 36 bytes from the start of a slot (discarded), then 10 of
// 28 bytes appended at 3,612 (3,600 rounded up to whole vertices), base vertex 129.
TEST_F(D3D8DevFuncsTest, StreamingLocksAppendRoundedToTheVertexSize)
{
    ASSERT_TRUE(Start());
    FreshSlots();
    Record();
    void *buffer = nullptr;
    void *first = nullptr;
    RwUInt32 base = 99;
    // The base starts at 99, so reading 0 afterwards shows that the lock wrote it and that it was
    // not merely zero from the start.
    ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(36, 100, &buffer, &first, &base));
    EXPECT_EQ(0u, base);
    RwD3D8DynamicVertexBufferUnlock(buffer);
    void *second = nullptr;
    void *buffer2 = nullptr;
    // The first lock ends at byte 3600. The draw addresses vertices by number, so the new data has
    // to start at a whole multiple of 28: (3600 + 27) / 28 is 129 in integers, and 129 * 28 =
    // 3612. Starting at 3600 would leave no integer base vertex that fits.
    ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(28, 10, &buffer2, &second, &base));
    EXPECT_EQ(buffer, buffer2);
    EXPECT_EQ(129u, base);
    EXPECT_EQ(3612, static_cast<RwUInt8 *>(second) - static_cast<RwUInt8 *>(first));
    RwD3D8DynamicVertexBufferUnlock(buffer2);

    const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
    ASSERT_EQ(2u, locks.size());
    // The columns are position, bytes and flags. Discard lets the device go on reading the old
    // contents while new memory is filled. Appending uses no-overwrite, a promise that vertices
    // already in the buffer stay untouched, so discarding there would throw away vertices placed
    // before it.
    const DWORD expected[2][3] = {{0, 3600, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK},
                                  {3612, 280, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK}};
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(expected[i][0], locks[i].a[0]) << i;
        EXPECT_EQ(expected[i][1], locks[i].a[1]) << i;
        EXPECT_EQ(expected[i][2], locks[i].a[2]) << i;
        EXPECT_EQ(buffer, locks[i].object) << i;
    }
}

// With hardware vertex processing a lock goes to the current slot when it fits, else to the first
// other slot (from 0) with room, else to the next slot (3 wraps to 0) from its start.
TEST_F(D3D8DevFuncsTest, StreamingLocksSearchTheSlotsInOrderAndWrap)
{
    ASSERT_TRUE(Start());
    FreshSlots();
    Record();
    const DWORD discard = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    const DWORD append = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    // A slot holds 0x40000 bytes, and the rows depend on how full the earlier ones left the slots.
    // In the seventh row slot 0 is current at 0x30000, and 0x18000 more would reach 0x48000, so
    // slot 1 takes it at 0x20000. In the last row slot 1 stands at 0x38000 and cannot take 0xC000.
    // Slots 0 and 2 both could, ending at 0x3C000, and the lower number wins.
    const struct
    {
        const char *what;
        RwUInt32 bytes;
        int slot;
        RwUInt32 position;
        DWORD flags;
    } steps[] = {
        {"slot 0 from its start", 0x30000, 0, 0, discard},
        {"slot 0 is full: slot 1", 0x20000, 1, 0, discard},
        {"slots 1 and 0 are full: slot 2", 0x30000, 2, 0, discard},
        {"slot 3", 0x30000, 3, 0, discard},
        {"the current slot first", 0x8000, 3, 0x30000, append},
        {"nothing fits: slot 3 wraps to 0", 0x30000, 0, 0, discard},
        {"the search starts at 0 and skips the current slot", 0x18000, 1, 0x20000, append},
        {"slot 0 before slot 2, which has room too", 0xC000, 0, 0x30000, append},
    };
    std::vector<void *> slots;
    for (const auto &step : steps)
    {
        D3D8TestClearCalls();
        void *buffer = nullptr;
        void *data = nullptr;
        RwUInt32 base = 0;
        // The vertex size of 4 divides each byte count in the table, so no rounding takes place
        // and the expected positions are the plain ends of earlier locks.
        ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(4, step.bytes / 4, &buffer, &data, &base)) << step.what;
        RwD3D8DynamicVertexBufferUnlock(buffer);
        // A slot number equal to the count of known buffers means a first visit, and its buffer is
        // then learnt. This works because the table reaches slots 0, 1, 2 and 3 for the first time
        // in that order.
        if (static_cast<size_t>(step.slot) == slots.size())
        {
            for (void *seen : slots)
                EXPECT_NE(seen, buffer) << step.what << ": a new slot has its own buffer";
            slots.push_back(buffer);
        }
        ASSERT_LT(static_cast<size_t>(step.slot), slots.size()) << step.what;
        EXPECT_EQ(slots[step.slot], buffer) << step.what;
        EXPECT_EQ(step.position / 4, base) << step.what;
        const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
        ASSERT_EQ(1u, locks.size()) << step.what;
        EXPECT_EQ(step.position, locks[0].a[0]) << step.what;
        EXPECT_EQ(step.bytes, locks[0].a[1]) << step.what;
        EXPECT_EQ(step.flags, locks[0].a[2]) << step.what;
    }
}

// Random locks against a plain model of the four slots: the same slot, position, flags and base.
TEST_F(D3D8DevFuncsTest, StreamingLocksMatchASlotModel)
{
    ASSERT_TRUE(Start());
    FreshSlots();
    Record();
    // The model knows only how far a slot is filled and which buffer it showed at first. Nothing
    // is read from the driver's own slots, so the two can disagree.
    struct ModelSlot
    {
        RwUInt32 offset = 0;
        void *buffer = nullptr; // learnt at its first use
    } model[4];
    RwUInt32 current = 0;
    // The fixed seed repeats the same sequence on the next run, so the step number printed by a
    // failure can be used to get back to it.
    std::mt19937 random(1234);
    for (int step = 0; step < 400; step++)
    {
        const RwUInt32 vertexSize = 4 + random() % 61;
        // Most locks are small, up to 600 vertices, so they append. About one in eight may take up
        // to a whole slot, which forces searches and wraps. The product stays within 0x40000
        // bytes, so no slot buffer is replaced for being too small and the learnt pointers remain
        // valid.
        const RwUInt32 count = 1 + random() % (random() % 8 == 0 ? 0x40000 / vertexSize : 600);
        const RwUInt32 bytes = vertexSize * count;
        // Rounds the slot's end up to the next multiple of the vertex size. An end of 3600 with
        // 28-byte vertices gives 3612, and one that is already a multiple stays where it is.
        const auto rounded = [&](RwUInt32 n) { return (model[n].offset + vertexSize - 1) / vertexSize * vertexSize; };
        RwUInt32 slot = current;
        RwUInt32 position = rounded(current);
        if (position + bytes > 0x40000)
        {
            // The value 4 stands for no slot found. It also ends the search loop, so the first
            // slot with room is kept and later ones are not looked at.
            slot = 4;
            for (RwUInt32 n = 0; n < 4 && slot == 4; n++)
                if (n != current && rounded(n) + bytes <= 0x40000)
                    slot = n;
            if (slot == 4)
            {
                slot = (current + 1) % 4;
                position = 0;
            }
            else
            {
                position = rounded(slot);
            }
            current = slot;
        }
        // The end is stored without rounding. The next lock may use another vertex size, so only
        // then is it known which multiple to round to.
        model[slot].offset = position + bytes;

        D3D8TestClearCalls();
        void *buffer = nullptr;
        void *data = nullptr;
        RwUInt32 base = 0;
        ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(vertexSize, count, &buffer, &data, &base)) << step;
        RwD3D8DynamicVertexBufferUnlock(buffer);
        if (!model[slot].buffer)
            model[slot].buffer = buffer;
        ASSERT_EQ(model[slot].buffer, buffer) << step;
        ASSERT_EQ(position / vertexSize, base) << step;
        const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
        ASSERT_EQ(1u, locks.size()) << step;
        ASSERT_EQ(position, locks[0].a[0]) << step;
        // Position 0 comes up at a slot's first use and when the search wraps to the next slot.
        // Both must discard, and any other position is an append.
        ASSERT_EQ(position == 0 ? static_cast<DWORD>(D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK)
                                : static_cast<DWORD>(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK),
                  locks[0].a[2])
            << step;
    }
}

// A lock larger than a slot replaces the slot's buffer; when the replacement cannot be made the
// lock fails, the slot is left empty and a later lock makes it again. Without hardware vertex
// processing every lock takes slot 0 from its start.
TEST_F(D3D8DevFuncsTest, LargeStreamingLocksReplaceTheSlotBuffer)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        const bool hardware = profile == D3D8TEST_PROFILE_FULL;
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        FreshSlots();
        Record();
        void *small = nullptr;
        void *data = nullptr;
        RwUInt32 base = 7;
        // The two locks take 160 bytes each. With hardware vertex processing the second starts at
        // byte 160, which is base vertex 160 / 16 = 10. Without it the second lock starts at 0
        // again.
        for (int i = 0; i < 2; i++)
        {
            ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(16, 10, &small, &data, &base));
            RwD3D8DynamicVertexBufferUnlock(small);
        }
        EXPECT_EQ(hardware ? 10u : 0u, base) << "without hardware: always from the start";

        void *big = nullptr;
        // The request is 0x40000 / 4 + 16 vertices of 4 bytes, 64 bytes more than a slot holds.
        // The replacement must have exactly that size, not a rounded or doubled one.
        ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(4, 0x40000 / 4 + 16, &big, &data, &base));
        EXPECT_EQ(0u, base);
        D3DVERTEXBUFFER_DESC desc{};
        static_cast<IDirect3DVertexBuffer8 *>(big)->GetDesc(&desc);
        EXPECT_EQ(0x40000u + 64u, desc.Size);
        RwD3D8DynamicVertexBufferUnlock(big);

        D3D8TestClearCalls();
        // The next request of 0x80000 bytes is larger than even the replaced buffer, so a new one
        // has to be created and the armed failure is sure to be met.
        D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
        // A pointer that is not null goes in, so finding null after the failed lock shows that the
        // driver cleared it and that the caller gets no stale address to write to.
        data = reinterpret_cast<void *>(1);
        EXPECT_FALSE(RwD3D8DynamicVertexBufferLock(4, 0x80000 / 4, &big, &data, &base));
        EXPECT_EQ(nullptr, data);
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LOCKBUFFER)) << "nothing is locked";

        // Without hardware the empty slot is the only one: the next lock must make it again.
        for (int i = 0; i < 5; i++)
        {
            // Two locks of 0x30000 bytes do not fit into one slot, so with hardware vertex
            // processing they move on from slot to slot. Five of them are one more than the four
            // slots, which brings the emptied slot into use as well.
            ASSERT_TRUE(RwD3D8DynamicVertexBufferLock(4, 0x30000 / 4, &small, &data, &base)) << i;
            EXPECT_NE(nullptr, data);
            RwD3D8DynamicVertexBufferUnlock(small);
        }
        // The device is stopped inside the loop because the next profile needs a start of its own.
        Shutdown();
    }
}

TEST_F(D3D8DevFuncsTest, StreamingLockRefusesVerticesOfNoSize)
{
    ASSERT_TRUE(Start());
    Record();
    void *buffer = nullptr;
    void *data = nullptr;
    RwUInt32 base = 0;
    // The start of a lock is rounded to a multiple of the vertex size, which has no meaning for a
    // size of 0, so the request has to be refused before a position is worked out.
    EXPECT_FALSE(RwD3D8DynamicVertexBufferLock(0, 10, &buffer, &data, &base));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "vertexSize > 0"));
    EXPECT_FALSE(RwD3D8DynamicVertexBufferLock(28, 10, &buffer, nullptr, &base));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "vertexDataOut"));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LOCKBUFFER));
}

// ---- Dynamic vertex-buffer records ----

D3DVERTEXBUFFER_DESC Desc(void *buffer)
{
    // The buffer comes as an untyped pointer and is cast without a check, so it must be a live
    // vertex buffer.
    D3DVERTEXBUFFER_DESC desc{};
    static_cast<IDirect3DVertexBuffer8 *>(buffer)->GetDesc(&desc);
    return desc;
}

// A free record of the same format and size is handed out again; otherwise the largest free
// record is re-made at the size asked; only with none free is a record added.
TEST_F(D3D8DevFuncsTest, DynamicVertexBuffersAreReused)
{
    ASSERT_TRUE(Start());
    // Starting the device may already have added records, so the counts below are taken relative
    // to this one instead of to zero.
    const RwInt32 startCount = D3D8DynamicVertexBufferCount();
    void *small = nullptr, *large = nullptr, *middle = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 1000, &small));
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 3000, &large));
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 2000, &middle));
    EXPECT_EQ(startCount + 3, D3D8DynamicVertexBufferCount());
    EXPECT_EQ(static_cast<UINT>(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC), Desc(small).Usage);
    EXPECT_EQ(D3DPOOL_DEFAULT, Desc(small).Pool) << "hardware vertex processing";
    // The addresses are kept past the destroy calls. Destroying only marks the record as free and
    // the buffer stays with it, so a matching request must return the same pointer.
    const void *const smallBuffer = small;
    const void *const middleBuffer = middle;
    RwD3D8DynamicVertexBufferDestroy(small);
    RwD3D8DynamicVertexBufferDestroy(large);
    RwD3D8DynamicVertexBufferDestroy(middle);

    // The free records start at 1000, 3000 and 2000 bytes. The first step takes the 2000 by exact
    // match. The second finds no record of its format and re-makes the 3000 at 500 bytes. The
    // third takes the 1000, and the fourth finds none left, so the count goes from 3 to 4.
    const struct
    {
        const char *what;
        RwUInt32 fvf, size;
        const void *same; // the buffer handed out again, or null for a new one
        RwInt32 count;    // records beyond those of the start
    } steps[] = {
        {"exact match", D3DFVF_XYZ, 2000, middleBuffer, 3},
        {"another format: the largest free record is re-made", D3DFVF_XYZRHW, 500, nullptr, 3},
        {"the remaining free record matches", D3DFVF_XYZ, 1000, smallBuffer, 3},
        {"none free: a new record", D3DFVF_XYZ, 1000, nullptr, 4},
    };
    // The buffers are held until the end of the test. Giving one back inside the loop would free
    // its record, and the later steps would match that instead of what the table expects.
    std::vector<void *> held(std::size(steps), nullptr);
    for (size_t i = 0; i < std::size(steps); i++)
    {
        const auto &step = steps[i];
        ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(step.fvf, step.size, &held[i])) << step.what;
        if (step.same)
        {
            EXPECT_EQ(step.same, held[i]) << step.what;
        }
        // A re-made record must have the size asked for. Keeping the old 3000 bytes for a request
        // of 500 would make later size matches wrong.
        EXPECT_EQ(step.size, Desc(held[i]).Size) << step.what;
        EXPECT_EQ(step.fvf, Desc(held[i]).FVF) << step.what;
        EXPECT_EQ(startCount + step.count, D3D8DynamicVertexBufferCount()) << step.what;
    }
    for (void *buffer : held)
        RwD3D8DynamicVertexBufferDestroy(buffer);
}

// A record whose buffer cannot be made stays without a buffer: no request is handed it, a reset
// does not try to make it, and a later request may fill it.
TEST_F(D3D8DevFuncsTest, FailedDynamicVertexBufferIsNeverHandedOut)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        const RwInt32 startCount = D3D8DynamicVertexBufferCount();
        void *vb = reinterpret_cast<void *>(1);
        // This arms a failure for the next resource creation only, so the create below fails while
        // the one after the reset goes through.
        D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_FALSE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 800, &vb));
        EXPECT_EQ(nullptr, vb);
        // The failed request does not show in the count. It goes up by one only after the later
        // request of 800 bytes has succeeded.
        EXPECT_EQ(startCount, D3D8DynamicVertexBufferCount());

        // A request of no size would match the empty record: it is refused by the device instead.
        vb = reinterpret_cast<void *>(1);
        EXPECT_FALSE(RwD3D8DynamicVertexBufferCreate(0, 0, &vb));
        EXPECT_EQ(nullptr, vb);

        ASSERT_TRUE(D3D8DeviceReset()) << "the empty record is not made again";

        ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 800, &vb));
        EXPECT_NE(nullptr, vb);
        EXPECT_EQ(800u, Desc(vb).Size);
        EXPECT_EQ(startCount + 1, D3D8DynamicVertexBufferCount());
        RwD3D8DynamicVertexBufferDestroy(vb);
        Shutdown();
    }
}

// ---- Index buffers ----

// A count whose byte size wraps 32 bits would make a small buffer the caller then fills whole.
TEST_F(D3D8DevFuncsTest, IndexBuffersRefuseCountsWhoseSizeWraps)
{
    ASSERT_TRUE(Start());
    // Both refused counts come to exactly 2^32 bytes, 0x80000000 * 2 for 16-bit indices and
    // 0x40000000 * 4 for 32-bit ones, which wraps to 0. The rows of 60 show that ordinary counts
    // still pass without a report.
    const struct
    {
        bool wide;
        RwUInt32 count;
        bool made;
    } cases[] = {
        {false, 60, true},
        {false, 0x80000000u, false},
        {true, 60, true},
        {true, 0x40000000u, false},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.wide ? "32-bit " : "16-bit ") << c.count);
        DebugRecorder::Get().Clear();
        Record();
        // The marker must still be there after a refused count: the index creators leave the
        // output alone. RwD3D8DynamicVertexBufferCreate differs here, as it writes null when it
        // fails.
        void *ib = reinterpret_cast<void *>(1);
        const RwBool made = c.wide ? _rwD3D8IndexBuffer32bitsCreate(c.count, &ib)
                                   : RwD3D8IndexBufferCreate(c.count, &ib);
        EXPECT_EQ(c.made, made != FALSE);
        EXPECT_EQ(c.made ? 0u : 1u, DebugRecorder::Get().Count(rwDEBUGASSERT));
        if (made)
            static_cast<IDirect3DIndexBuffer8 *>(ib)->Release();
        else
            EXPECT_EQ(reinterpret_cast<void *>(1), ib);
    }
}

// ---- Draws ----

// Primitive counts of every type through the four draws: n vertices (or indices) of a type give
// its count; counts too small for the type and unknown types are refused after the report.
TEST_F(D3D8DevFuncsTest, DrawsCountPrimitivesByType)
{
    ASSERT_TRUE(Start());
    TestCamera scene(64, 64, false);
    // Direct3D draws belong between the begin and the end of a scene, and the camera update is
    // what opens one.
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    const RwUInt32 numVertices = 12;
    void *vb = nullptr;
    void *ib = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, numVertices * 12, &vb));
    ASSERT_TRUE(RwD3D8IndexBufferCreate(numVertices, &ib));
    RwUInt16 indices[numVertices];
    for (RwUInt16 i = 0; i < numVertices; i++)
        indices[i] = i;
    // The vertices may all be zero, because the test looks at the recorded arguments and not at a
    // picture.
    float vertices[numVertices * 3] = {};
    ASSERT_TRUE(RwD3D8SetVertexShader(D3DFVF_XYZ));

    // The order of these values is used as an index into kinds and countArg below, so the three
    // lists have to be changed together.
    enum Draw
    {
        PRIMITIVE,
        INDEXED,
        UP,
        INDEXEDUP
    };
    const D3D8TestCallKind kinds[] = {D3D8CALL_DRAWPRIMITIVE, D3D8CALL_DRAWINDEXEDPRIMITIVE,
                                      D3D8CALL_DRAWPRIMITIVEUP, D3D8CALL_DRAWINDEXEDPRIMITIVEUP};
    // The places follow the parameter lists of the four device calls. DrawPrimitive takes type,
    // start and count, so its count is argument 2. The indexed form has the vertex range and the
    // start index before it, which moves the count to 4.
    const int countArg[] = {2, 4, 1, 3}; // where each recorded draw keeps its primitive count
    const auto draw = [&](Draw which, RwUInt32 type, RwUInt32 n) -> RwBool {
        switch (which)
        {
        case PRIMITIVE:
            // The buffers are set again before each buffered draw, because the user-pointer draws
            // that run in between drop them.
            RwD3D8SetStreamSource(0, vb, 12);
            return RwD3D8DrawPrimitive(type, 0, n);
        case INDEXED:
            RwD3D8SetStreamSource(0, vb, 12);
            RwD3D8SetIndices(ib, 0);
            return RwD3D8DrawIndexedPrimitive(type, 0, numVertices, 0, n);
        case UP:
            return RwD3D8DrawPrimitiveUP(type, n, vertices, 12);
        default:
            return RwD3D8DrawIndexedPrimitiveUP(type, 0, numVertices, n, indices, vertices, 12);
        }
    };

    // Lists divide and strips subtract: 5 vertices make 5 / 2 = 2 lines, 7 make 7 / 3 = 2
    // triangles with one vertex left over, and 5 in a strip or fan make 3 triangles. Type 7 is one
    // past the triangle fan, the highest type Direct3D 8 has.
    const struct
    {
        const char *what;
        RwUInt32 type, n;
        RwUInt32 count;         // 0: refused
        const char *refusal[2]; // the report of the plain and of the indexed draws
    } cases[] = {
        {"line list", D3DPT_LINELIST, 5, 2, {}},
        {"line strip", D3DPT_LINESTRIP, 5, 4, {}},
        {"triangle list", D3DPT_TRIANGLELIST, 7, 2, {}},
        {"triangle strip", D3DPT_TRIANGLESTRIP, 5, 3, {}},
        {"triangle fan", D3DPT_TRIANGLEFAN, 5, 3, {}},
        {"line strip of one", D3DPT_LINESTRIP, 1, 0, {"numVertices > 1", "numIndices > 1"}},
        {"triangle strip of two", D3DPT_TRIANGLESTRIP, 2, 0, {"numVertices > 2", "numIndices > 2"}},
        {"unknown type", 7, 5, 0, {"FALSE", "FALSE"}},
    };
    Record();
    for (const auto &c : cases)
    {
        for (Draw which : {PRIMITIVE, INDEXED, UP, INDEXEDUP})
        {
            D3D8TestClearCalls();
            DebugRecorder::Get().Clear();
            const bool indexed = which == INDEXED || which == INDEXEDUP;
            EXPECT_EQ(c.count != 0, draw(which, c.type, c.n) == TRUE) << c.what << " draw " << which;
            const auto sent = D3D8TestCallsOf(kinds[which]);
            if (c.count == 0)
            {
                EXPECT_TRUE(sent.empty()) << c.what << " draw " << which;
                EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, c.refusal[indexed ? 1 : 0]))
                    << c.what << " draw " << which;
                continue;
            }
            ASSERT_EQ(1u, sent.size()) << c.what << " draw " << which;
            EXPECT_EQ(c.type, sent[0].a[0]) << c.what << " draw " << which;
            EXPECT_EQ(c.count, sent[0].a[countArg[which]]) << c.what << " draw " << which;
        }
    }

    // Point lists are drawn by the plain draw only: the others give no primitive.
    for (Draw which : {PRIMITIVE, INDEXED, UP, INDEXEDUP})
    {
        D3D8TestClearCalls();
        DebugRecorder::Get().Clear();
        const RwBool drawn = draw(which, D3DPT_POINTLIST, 3);
        EXPECT_EQ(which == PRIMITIVE, drawn == TRUE) << which;
        EXPECT_EQ(which == PRIMITIVE ? 0u : 1u, DebugRecorder::Get().Count(rwDEBUGASSERT)) << which;
        if (which != PRIMITIVE)
        {
            EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "FALSE")) << which;
        }
        EXPECT_EQ(which == PRIMITIVE ? 1u : 0u, D3D8TestCountCalls(kinds[which])) << which;
    }
    // A point list of no vertices is refused by its own check, since here the primitive count
    // equals the vertex count and would be 0.
    EXPECT_FALSE(RwD3D8DrawPrimitive(D3DPT_POINTLIST, 0, 0));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "numVertices >= 1"));

    // The user-pointer draws drop the stream and index buffers first; pending states go out before
    // the draw.
    RwD3D8SetStreamSource(0, vb, 12);
    RwD3D8SetIndices(ib, 0);
    // Whatever value the state held before, at least one of these writes changes it. The draw must
    // then be the last call recorded, with any pending state sent ahead of it.
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    D3D8TestClearCalls();
    ASSERT_TRUE(RwD3D8DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, vertices, 12));
    const auto &calls = D3D8TestCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(D3D8CALL_DRAWPRIMITIVEUP, calls.back().kind);
    // One call with a null buffer is expected for the stream and one for the indices, so the
    // buffers set just above do not stay bound across a user-pointer draw.
    const auto streams = D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE);
    ASSERT_EQ(1u, streams.size());
    EXPECT_EQ(nullptr, streams[0].object);
    const auto sets = D3D8TestCallsOf(D3D8CALL_SETINDICES);
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(nullptr, sets[0].object);

    RwCameraEndUpdate(scene.camera);
    RwD3D8DynamicVertexBufferDestroy(vb);
    static_cast<IDirect3DIndexBuffer8 *>(ib)->Release();
}

// ---- Frustum tests ----

TEST_F(D3D8DevFuncsTest, FrustumTestsCountTouchingAsInside)
{
    ASSERT_TRUE(Start());
    RwCamera *camera = RwCameraCreate();
    // The same plane, z = 10 facing up, is put into all entries, so one known plane decides the
    // answer. The sphere at z = 8 with radius 2 has a distance of 8 - 10 = -2, just its negative
    // radius, and is inside. At 8.5 the distance is -1.5 and it is not.
    for (RwFrustumPlane &plane : camera->frustumPlanes)
        plane = RwFrustumPlane{{{0.0f, 0.0f, 1.0f}, 10.0f}, 0, 0, 1, 0};
    const struct
    {
        RwSphere sphere;
        bool inside;
    } spheres[] = {
        {{{0.0f, 0.0f, 8.0f}, 2.0f}, true}, // touching from inside: s = -radius
        {{{0.0f, 0.0f, 8.5f}, 2.0f}, false},
        {{{3.0f, -4.0f, -50.0f}, 2.0f}, true},
    };
    for (const auto &c : spheres)
        EXPECT_EQ(c.inside, RwD3D8CameraIsSphereFullyInsideFrustum(camera, &c.sphere) == TRUE) << c.sphere.center.z;

    // The corner tested takes sup where the plane's closest byte is 1 and inf where it is 0.
    const struct
    {
        const char *what;
        RwV3d normal;
        RwUInt8 closest[3];
        RwBBox box;
        bool inside;
    } boxes[] = {
        {"touching with sup", {0, 0, 1}, {0, 0, 1}, {{1, 1, 10}, {-1, -1, -5}}, true},
        {"sup beyond", {0, 0, 1}, {0, 0, 1}, {{1, 1, 10.5f}, {-1, -1, 9}}, false},
        {"inf chosen by the byte", {0, 0, 1}, {0, 0, 0}, {{1, 1, 10.5f}, {-1, -1, 9}}, true},
        {"x plane, sup", {1, 0, 0}, {1, 0, 0}, {{11, 0, 0}, {9, 0, 0}}, false},
        {"x plane, inf", {1, 0, 0}, {0, 1, 1}, {{11, 100, 100}, {9, 0, 0}}, true},
        {"y plane, sup", {0, 1, 0}, {0, 1, 0}, {{0, 10, 0}, {0, -30, 0}}, true},
        {"y plane, sup beyond", {0, 1, 0}, {0, 1, 0}, {{0, 10.25f, 0}, {0, -30, 0}}, false},
    };
    for (const auto &c : boxes)
    {
        // The plane is rewritten for each box together with its closest bytes, since the rows test
        // different axes and corners.
        for (RwFrustumPlane &plane : camera->frustumPlanes)
            plane = RwFrustumPlane{{c.normal, 10.0f}, c.closest[0], c.closest[1], c.closest[2], 0};
        EXPECT_EQ(c.inside, RwD3D8CameraIsBBoxFullyInsideFrustum(camera, &c.box) == TRUE) << c.what;
    }

    EXPECT_FALSE(RwD3D8CameraIsSphereFullyInsideFrustum(nullptr, &spheres[0].sphere));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "camera"));
    EXPECT_FALSE(RwD3D8CameraIsBBoxFullyInsideFrustum(camera, nullptr));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "boundingBox"));
    RwCameraDestroy(camera);
}

// ---- Shader records ----

const DWORD VertexDeclaration[] = {0x20000000, 0x40000000 | (2 << 16) | 0, 0xFFFFFFFF};
// A ps.1.1 program returns the colour left in r0, so a single move from v0 makes a complete one.
const DWORD PixelProgram[] = {D3DPS_VERSION(1, 1), D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0),
                              D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};

// Creating a vertex shader forgets the cached one (the device may reuse a number); deleting does
// not, nor does anything about pixel shaders. Deleted records, head, middle or tail, are unlinked:
// a reset re-creates only the others.
TEST_F(D3D8DevFuncsTest, ShaderRecordsFollowCreateAndDelete)
{
    ASSERT_TRUE(Start());
    // A reset writes the new handle of each recorded shader back into the variable given at
    // creation. These locals therefore have to stay alive until their shaders are deleted.
    RwUInt32 a = 0, b = 0, c = 0, d = 0, pixel = 0;
    ASSERT_TRUE(RwD3D8CreateVertexShader(VertexDeclaration, nullptr, &a, 0));
    Record();
    ASSERT_TRUE(RwD3D8SetVertexShader(a));
    ASSERT_TRUE(RwD3D8CreateVertexShader(VertexDeclaration, nullptr, &b, 0));
    ASSERT_TRUE(RwD3D8SetVertexShader(a));
    // The shader was set twice with the same handle and both calls went out, because the creation
    // of b came between them.
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER)) << "create forgets the cached shader";
    ASSERT_TRUE(RwD3D8CreateVertexShader(VertexDeclaration, nullptr, &c, 0));
    ASSERT_TRUE(RwD3D8CreateVertexShader(VertexDeclaration, nullptr, &d, 0));
    // Creating c and d has emptied the cache again. This call fills it, so that the check after
    // the delete can tell a kept cache from an empty one.
    ASSERT_TRUE(RwD3D8SetVertexShader(a));
    D3D8TestClearCalls();
    RwD3D8DeleteVertexShader(c);
    ASSERT_TRUE(RwD3D8SetVertexShader(a));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER)) << "delete keeps the cache";

    ASSERT_TRUE(RwD3D8SetPixelShader(0));
    ASSERT_TRUE(RwD3D8CreatePixelShader(PixelProgram, &pixel));
    D3D8TestClearCalls();
    ASSERT_TRUE(RwD3D8SetPixelShader(0));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETPIXELSHADER)) << "pixel shader create keeps the cache";

    // A refused create leaves no record (a reset would fail re-creating it).
    const DWORD noStream[] = {0x40000000 | (2 << 16), 0xFFFFFFFF};
    RwUInt32 refused = 0;
    EXPECT_FALSE(RwD3D8CreateVertexShader(noStream, nullptr, &refused, 0));

    // The list is d, c, b, a: delete the head and the tail as well (c is gone already).
    RwD3D8DeleteVertexShader(d);
    RwD3D8DeleteVertexShader(a);
    // Zeroing the variables of the deleted shaders makes a leftover record visible: the reset
    // would write a new handle into them and the zero checks below would fail.
    a = c = d = 0;
    ASSERT_TRUE(D3D8DeviceReset());
    EXPECT_NE(0u, b);
    EXPECT_NE(0u, pixel);
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, c);
    EXPECT_EQ(0u, d);
    EXPECT_EQ(0u, refused);
    RwD3D8DeleteVertexShader(b);
    RwD3D8DeletePixelShader(pixel);
    // With the last two records gone as well, the second reset must find nothing to re-create, so
    // both variables stay 0.
    b = pixel = 0;
    ASSERT_TRUE(D3D8DeviceReset());
    EXPECT_EQ(0u, b);
    EXPECT_EQ(0u, pixel);
}

// ---- Format checks ----

TEST_F(D3D8DevFuncsTest, FormatChecksAskTheAdapterForTheDisplayFormat)
{
    using Check = RwBool (*)(D3DFORMAT);
    // The same format can be accepted on one adapter and refused on another, so each row names the
    // profile it runs on. D24S8 passes with the full profile and fails with the 16-bit desktop,
    // where D16 passes.
    const struct
    {
        const char *what;
        D3D8TestProfile profile;
        Check check;
        D3DFORMAT format;
        bool valid;
    } cases[] = {
        {"depth D24S8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidZBufferFormat, D3DFMT_D24S8, true},
        {"depth D24S8, 16-bit desktop", D3D8TEST_PROFILE_MINIMAL, _rwD3D8CheckValidZBufferFormat, D3DFMT_D24S8, false},
        {"depth D16, 16-bit desktop", D3D8TEST_PROFILE_MINIMAL, _rwD3D8CheckValidZBufferFormat, D3DFMT_D16, true},
        {"texture L8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidTextureFormat, D3DFMT_L8, true},
        {"texture R8G8B8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidTextureFormat, D3DFMT_R8G8B8, false},
        {"texture DXT1", D3D8TEST_PROFILE_MINIMAL, _rwD3D8CheckValidTextureFormat, D3DFMT_DXT1, false},
        {"camera texture A8R8G8B8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCameraTextureFormat, D3DFMT_A8R8G8B8, true},
        {"camera texture A4R4G4B4", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCameraTextureFormat, D3DFMT_A4R4G4B4, false},
        {"camera texture R5G6B5", D3D8TEST_PROFILE_MINIMAL, _rwD3D8CheckValidCameraTextureFormat, D3DFMT_R5G6B5, true},
        {"cube DXT5", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCubeTextureFormat, D3DFMT_DXT5, true},
        {"cube P8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCubeTextureFormat, D3DFMT_P8, false},
        {"cube R5G6B5", D3D8TEST_PROFILE_MINIMAL, _rwD3D8CheckValidCubeTextureFormat, D3DFMT_R5G6B5, false},
        {"camera cube X8R8G8B8", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCameraCubeTextureFormat, D3DFMT_X8R8G8B8, true},
        {"camera cube X1R5G5B5", D3D8TEST_PROFILE_FULL, _rwD3D8CheckValidCameraCubeTextureFormat, D3DFMT_X1R5G5B5, false},
    };
    for (const auto &c : cases)
    {
        // The profile is chosen before Start(), and the device is stopped at the end of the pass,
        // so each row is asked on a device of its own.
        D3D8TestUseProfile(c.profile);
        ASSERT_TRUE(Start());
        DebugRecorder::Get().Clear();
        EXPECT_EQ(c.valid, c.check(c.format) == TRUE) << c.what;
        EXPECT_TRUE(DebugRecorder::Get().messages.empty()) << c.what << ": a refusal is an answer";
        Shutdown();
    }
}

// DXT support: any of DXT1 to DXT5 as a texture format.
TEST_F(D3D8DevFuncsTest, DXTSupportTakesAnyOfTheFiveFormats)
{
    const D3DFORMAT dxt[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    const struct
    {
        const char *what;
        D3D8TestProfile profile;
        // Because -2 equals no index, the loop below takes away all five formats, while -1 skips
        // the loop and leaves the adapter as its profile made it.
        int keep; // index of the one DXT format left, -1 all, -2 none
        bool supported;
    } cases[] = {
        {"all five", D3D8TEST_PROFILE_FULL, -1, true},
        {"only DXT5", D3D8TEST_PROFILE_FULL, 4, true},
        {"only DXT3", D3D8TEST_PROFILE_FULL, 2, true},
        {"none", D3D8TEST_PROFILE_FULL, -2, false},
        {"the minimal adapter", D3D8TEST_PROFILE_MINIMAL, -1, false},
    };
    for (const auto &c : cases)
    {
        D3D8TestUseProfile(c.profile);
        ASSERT_TRUE(Start());
        // The formats are taken away after the device has started. The query must therefore ask
        // the adapter when it is called, as an answer remembered from the start would still say
        // yes.
        for (int i = 0; i < 5 && c.keep != -1; i++)
            if (i != c.keep)
                D3D8TestAllowFormat(D3D8TestAdapter0(), D3DRTYPE_TEXTURE, dxt[i], 0, false);
        EXPECT_EQ(c.supported, RwD3D8DeviceSupportsDXTTexture() == TRUE) << c.what;
        Shutdown();
    }
}

// The queries hand out what the device was started with.
TEST_F(D3D8DevFuncsTest, QueriesReturnTheDeviceState)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(&_RwD3D8DeviceCaps, RwD3D8GetCaps());
    RwD3D8SetStencilClear(0x55);
    EXPECT_EQ(0x55u, RwD3D8GetStencilClear());
    IDirect3DSurface8 *target = RwD3D8GetCurrentD3DRenderTarget();
    ASSERT_NE(nullptr, target);
    target->Release();
}

RwIm2DVertex Vertex(float x, float y)
{
    return RwIm2DVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

// A scene left open when the engine stops does not keep the next device from beginning one.
TEST_F(D3D8DevFuncsTest, SceneLeftOpenAtStopDoesNotOutliveTheDevice)
{
    ASSERT_TRUE(Start());
    {
        // The inner block destroys this camera while its device still runs, before Shutdown(). The
        // second camera belongs to the new device.
        TestCamera scene(64, 64, false);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
        RwCameraEndUpdate(scene.camera);
    }
    Shutdown();
    ASSERT_TRUE(Start());
    TestCamera scene(64, 64, false);
    Record();
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    // If the driver still believed a scene to be open from the first device, it would skip this
    // call and the count would be 0.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
    RwCameraEndUpdate(scene.camera);
}

TEST_F(D3D8DevFuncsTest, DestroyedCameraIsForgottenByTheDriver)
{
    ASSERT_TRUE(Start());
    {
        // The block ends without RwCameraEndUpdate, so it is the destruction that has to clear
        // curCamera. Otherwise the global would point at freed memory.
        TestCamera scene(64, 64, false);
        ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
        EXPECT_EQ(scene.camera, dgGGlobals.curCamera);
    }
    EXPECT_EQ(nullptr, dgGGlobals.curCamera);
}

// Alt-tab: the next present loses the device; the scene start after it reports "DEVICE LOST"
// once, releases everything (shaders, buffers, Im2D and Im3D), resets and restores; a pixel
// shader is re-created into its handle.
TEST_F(D3D8DevFuncsTest, LostDeviceIsRecoveredWithShadersAndBuffersRestored)
{
    ASSERT_TRUE(Start());
    const DWORD shader[] = {D3DPS_VERSION(1, 1),
                            D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0), D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};
    RwUInt32 handle = 0;
    ASSERT_TRUE(RwD3D8CreatePixelShader(shader, &handle));
    ASSERT_NE(0u, handle);
    void *vb = nullptr;
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 1200, &vb));

    TestCamera scene(640, 480, true);
    const RwRGBA black{0, 0, 0, 255};
    // One complete frame is drawn first, so that there is something to present when the loss is
    // triggered.
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    RwCameraClear(scene.camera, const_cast<RwRGBA *>(&black), rwCAMERACLEARIMAGE);
    RwCameraEndUpdate(scene.camera);
    D3D8TestLoseDeviceOnNextPresent(1);
    // This present is the one that loses the device. Its result is not checked, because the
    // recovery is expected only at the next camera update.
    RwCameraShowRaster(scene.camera, nullptr, 0);

    Record();
    // Recording starts just before this call, so the single reset found below happened during or
    // after this scene start, not during the first frame.
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    // Drawing a line right after the recovery shows that the Im2D resources released for the reset
    // have been made again.
    RwIm2DVertex line[2] = {Vertex(0, 0), Vertex(10, 0)};
    EXPECT_TRUE(RwIm2DRenderLine(line, 2, 0, 1));
    RwCameraEndUpdate(scene.camera);
    EXPECT_NE(nullptr, RwCameraShowRaster(scene.camera, nullptr, 0));

    int lost = 0;
    for (const DebugMessage &m : DebugRecorder::Get().messages)
        lost += m.text == "DEVICE LOST";
    EXPECT_EQ(1, lost);
    const auto resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(D3D_OK, resets[0].result);
    EXPECT_NE(0u, handle);
    EXPECT_NE(nullptr, vb);
    RwD3D8DynamicVertexBufferDestroy(vb);
    RwD3D8DeletePixelShader(handle);
}

TEST_F(D3D8DevFuncsTest, MultisamplingTakesTheLargestSupportedCount)
{
    // The supported counts are set before Open(), and the test does not go on to Start(), as the
    // level is chosen before the device is made. A request for 8 drops to 4, the highest count on
    // offer, and a request for 1 stays at 1.
    D3D8TestAdapter0().multiSampleCounts = {2, 4};
    ASSERT_TRUE(Open());
    RwD3D8EngineSetMultiSamplingLevels(8);
    EXPECT_EQ(4u, SelectedMultisamplingLevels);
    RwD3D8EngineSetMultiSamplingLevels(1);
    EXPECT_EQ(1u, SelectedMultisamplingLevels);
}

} // namespace
} // namespace ostelin::test
