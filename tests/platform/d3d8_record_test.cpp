// The call record: what tests of the driver compare against.
#include "d3d8_fixture.h"

#include <string.h>

// Makes device calls while the call record is switched on, then reads the record back and compares
// kinds, arguments, results and the bound object with what was passed. Calls made outside the
// recording window must not show up, while a call the device refuses must, with its error code.
// State, bindings, draws and present are checked as one sequence; lights, material and reset are
// picked out by kind, so their place in the sequence is left open. The result-name test needs no
// device and so does without the fixture.
TEST_F(D3D8Test, RecordsStateBindingsAndDrawsInOrder) {
    IDirect3DDevice8 *d = Device();
    IDirect3DVertexBuffer8 *vb = nullptr;
    // 0x144 is D3DFVF_XYZRHW, D3DFVF_DIFFUSE and D3DFVF_TEX1: 16 + 4 + 8 = 28 bytes a vertex, so
    // the buffer holds exactly six vertices, numbered 0 to 5.
    ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(6 * 28, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_MANAGED, &vb));
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));

    d->SetRenderState(D3DRS_LIGHTING, FALSE); // before recording: not recorded
    D3D8TestRecord(true);
    D3DMATRIX view = {};
    view._11 = view._22 = view._33 = view._44 = 2.0f;
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTexture(0, texture);
    d->SetVertexShader(0x144);
    d->SetStreamSource(0, vb, 28);
    d->BeginScene();
    // A strip of three triangles reads 3 + 2 = 5 vertices. Starting at 1 it ends on vertex 5, the
    // last one there is; starting at 2 it would need vertex 6.
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 3);
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 3); // one vertex past the buffer: refused, still recorded
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
    D3D8TestRecord(false);
    d->SetRenderState(D3DRS_LIGHTING, TRUE); // after recording: not recorded

    const std::vector<D3D8TestCall> &calls = D3D8TestCalls();
    const D3D8TestCallKind expected[] = {D3D8CALL_SETTRANSFORM,  D3D8CALL_SETRENDERSTATE, D3D8CALL_SETTEXTURESTAGESTATE,
                                         D3D8CALL_SETTEXTURE,    D3D8CALL_SETVERTEXSHADER, D3D8CALL_SETSTREAMSOURCE,
                                         D3D8CALL_BEGINSCENE,    D3D8CALL_DRAWPRIMITIVE,  D3D8CALL_DRAWPRIMITIVE,
                                         D3D8CALL_ENDSCENE,      D3D8CALL_PRESENT};
    // Has to stop the test on a mismatch: the loop runs to calls.size() and would read past the
    // end of expected if the record were longer.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(expected[i], calls[i].kind) << i << ": " << D3D8TestCallName(calls[i].kind);
    }
    // The indexes below are positions in expected: 0 is the transform, 1 the render state, 3 the
    // texture and 5 the stream source, whose a[1] is the stride.
    EXPECT_EQ(2.0f, calls[0].matrix._33);
    EXPECT_EQ((DWORD)D3DRS_ALPHABLENDENABLE, calls[1].a[0]);
    EXPECT_EQ((DWORD)TRUE, calls[1].a[1]);
    EXPECT_EQ(static_cast<void *>(static_cast<IDirect3DBaseTexture8 *>(texture)), calls[3].object);
    EXPECT_EQ(28u, calls[5].a[1]);
    std::vector<D3D8TestCall> draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(D3D_OK, draws[0].result);
    EXPECT_EQ((DWORD)D3DPT_TRIANGLESTRIP, draws[0].a[0]);
    EXPECT_EQ(1u, draws[0].a[1]);
    EXPECT_EQ(3u, draws[0].a[2]);
    EXPECT_EQ(D3DERR_INVALIDCALL, draws[1].result);
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_PRESENT));
    EXPECT_STREQ("DrawPrimitive", D3D8TestCallName(D3D8CALL_DRAWPRIMITIVE));
    EXPECT_STREQ("ValidateDevice", D3D8TestCallName(D3D8CALL_VALIDATEDEVICE));

    D3D8TestClearCalls();
    EXPECT_TRUE(D3D8TestCalls().empty());
    // Both bindings are dropped before the last releases, so the device keeps hold of neither
    // object when TearDown expects no live ones.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    texture->Release();
    vb->Release();
}

TEST_F(D3D8Test, RecordsLightsMaterialsAndResets) {
    IDirect3DDevice8 *d = Device();
    D3D8TestRecord(true);
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = 0.25f;
    light.Direction = D3DVECTOR{0, -1, 0};
    d->SetLight(3, &light);
    d->LightEnable(3, TRUE);
    D3DMATERIAL8 material = {};
    material.Ambient.g = 0.5f;
    d->SetMaterial(&material);
    // Reset may write to the structure it is given, so it gets a copy and m_Parameters stays as it
    // was.
    D3DPRESENT_PARAMETERS p = m_Parameters;
    d->Reset(&p);
    std::vector<D3D8TestCall> lights = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
    ASSERT_EQ(1u, lights.size());
    EXPECT_EQ(3u, lights[0].a[0]);
    EXPECT_EQ(0.25f, lights[0].light.Diffuse.r);
    std::vector<D3D8TestCall> enables = D3D8TestCallsOf(D3D8CALL_LIGHTENABLE);
    ASSERT_EQ(1u, enables.size());
    EXPECT_EQ((DWORD)TRUE, enables[0].a[1]);
    EXPECT_EQ(0.5f, D3D8TestCallsOf(D3D8CALL_SETMATERIAL)[0].material.Ambient.g);
    std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(D3D_OK, resets[0].result);
    // Windowed() names no back buffer size, so the 640 stems from the width of the fixture's
    // window.
    EXPECT_EQ(640u, resets[0].a[0]);
    EXPECT_EQ((DWORD)TRUE, resets[0].a[3]);
}

TEST(D3D8ResultNames, NameTheCodesTheDriverReports) {
    EXPECT_STREQ("D3DERR_INVALIDCALL", D3D8ResultName(D3DERR_INVALIDCALL));
    EXPECT_STREQ("D3DERR_OUTOFVIDEOMEMORY", D3D8ResultName(D3DERR_OUTOFVIDEOMEMORY));
    EXPECT_STREQ("D3DERR_CONFLICTINGTEXTUREPALETTE", D3D8ResultName(D3DERR_CONFLICTINGTEXTUREPALETTE));
    EXPECT_STREQ("E_OUTOFMEMORY", D3D8ResultName(E_OUTOFMEMORY));
    EXPECT_STREQ("D3D_OK", D3D8ResultName(D3D_OK));
    EXPECT_EQ(nullptr, D3D8ResultName((HRESULT)0x88760001));
    // The low word is the decimal code of the Direct3D headers: 2156 is 0x86C, under facility
    // 0x876 with the failure bit set.
    EXPECT_EQ((HRESULT)0x8876086C, D3DERR_INVALIDCALL);
    EXPECT_EQ((HRESULT)0x88760868, D3DERR_DEVICELOST);
    EXPECT_EQ((HRESULT)0x88760869, D3DERR_DEVICENOTRESET);
}
