// The overlay's quads: clipping with texture-coordinate interpolation, batches
// drawn per raster, colour inheritance, the full batch, images, render states
// and the scales. Draws are read from the fake device's Im2D record.
#include "OnscreenFixture.h"

#include <cstdint>
#include <string>

namespace {

// Builds a colour with alpha in the top byte, then red, green and blue. The arguments are not
// masked, so each must be 0 to 255 or it spills into its neighbours.
RwUInt32 Packed(int r, int g, int b, int a) { return (RwUInt32)a << 24 | (RwUInt32)r << 16 | (RwUInt32)g << 8 | (RwUInt32)b; }

using OnscreenQuads = OnscreenTest;

// Quads against the clip rectangle (100, 50)-(300, 200): touching an edge
// commits, a fraction beyond it rejects, for each of the four edges.
TEST_F(OnscreenQuads, QuadsTouchingTheClipEdgeAreKeptAndOnesBeyondAreRejected)
{
    // The numbers put an edge exactly on the limit or just past it: 60 + 40 = 100 touches the left
    // clip edge, 60 + 39.99 = 99.99 does not.
    struct Case {
        const char *what;
        float x, y, w, h;
        bool committed;
    };
    const Case cases[] = {
        {"right edge on the left clip edge", 60.0f, 100.0f, 40.0f, 10.0f, true},
        {"right edge a fraction left of it", 60.0f, 100.0f, 39.99f, 10.0f, false},
        {"left edge on the right clip edge", 300.0f, 100.0f, 40.0f, 10.0f, true},
        {"left edge a fraction right of it", 300.01f, 100.0f, 40.0f, 10.0f, false},
        {"bottom edge on the top clip edge", 150.0f, 40.0f, 10.0f, 10.0f, true},
        {"bottom edge a fraction above it", 150.0f, 40.0f, 10.0f, 9.99f, false},
        {"top edge on the bottom clip edge", 150.0f, 200.0f, 10.0f, 10.0f, true},
        {"top edge a fraction below it", 150.0f, 200.01f, 10.0f, 10.0f, false},
    };
    RwTexture *texture = MakeTexture(64, 64);
    for (const Case &c : cases) {
        // Both ways of committing a quad must follow the same rule, so each case runs twice.
        for (bool textured : {true, false}) {
            // A new object for each run, so the quad total starts from 0.
            COnscreen onscreen;
            // Without a texture the textured quad would be dropped for that reason, and the
            // rejected cases would prove nothing.
            onscreen.SetTexture(texture);
            onscreen.SetClipRect(100.0f, 50.0f, 300.0f, 200.0f);
            onscreen.SetQuadRect(c.x, c.y, c.w, c.h);
            textured ? onscreen.DrawTexturedQuad() : onscreen.DrawQuad();
            EXPECT_EQ(onscreen.GetQuadTotal(), c.committed ? 1 : 0) << c.what << (textured ? " (textured)" : " (flat)");
        }
    }
}

// A textured quad half outside each edge: the moved corners keep the texel
// that lay under the edge; a flat quad is clamped with its coordinates untouched.
TEST_F(OnscreenQuads, ClippingCarriesTextureCoordinatesToTheEdge)
{
    // The coordinate is the share of the quad cut off, or for the right and bottom edges the share
    // that is left. The top case runs from 30 to 110 with the edge at 50, so 20 / 80 = 0.25; the
    // left one runs from 80 to 120 with the edge at 100, so 0.5.
    struct Case {
        const char *what;
        float x, y, w, h;
        int movedA, movedB;     // the two corners that move
        bool alongX;
        float position, coordinate;
    };
    // The clip rectangle is (100, 50)-(300, 200); every quad spans u and v 0 to 1.
    const Case cases[] = {
        {"left", 80.0f, 100.0f, 40.0f, 20.0f, 0, 3, true, 100.0f, 0.5f},
        {"right", 280.0f, 100.0f, 40.0f, 20.0f, 1, 2, true, 300.0f, 0.5f},
        {"top", 150.0f, 30.0f, 20.0f, 80.0f, 0, 1, false, 50.0f, 0.25f},
        {"bottom", 150.0f, 180.0f, 20.0f, 40.0f, 2, 3, false, 200.0f, 0.5f},
    };
    RwTexture *texture = MakeTexture(64, 64);
    for (const Case &c : cases) {
        for (bool textured : {true, false}) {
            // Cleared for each run, because the checks below read the first draw in the record.
            Draws().clear();
            COnscreen onscreen;
            onscreen.SetTexture(texture);
            onscreen.SetClipRect(100.0f, 50.0f, 300.0f, 200.0f);
            onscreen.SetQuadRect(c.x, c.y, c.w, c.h);
            onscreen.SetQuadUVs(0.0f, 0.0f, 1.0f, 1.0f);
            textured ? onscreen.DrawTexturedQuad() : onscreen.DrawQuad();
            // The vertices reach the draw record only when the batch is drawn.
            onscreen.Flush();
            ASSERT_EQ(Draws().size(), 1u) << c.what;
            const RwIm2DVertex *v = Draws()[0].vertices.data();
            for (int corner : {c.movedA, c.movedB}) {
                // Flat quads keep the coordinate the corner had: u 0 on the left, v 0 on top.
                const bool low = c.alongX ? (corner == 0 || corner == 3) : corner <= 1;
                // The textured quad gets the interpolated value; the flat one keeps 0 or 1,
                // depending on which side the corner belongs to.
                const float expected = textured ? c.coordinate : low ? 0.0f : 1.0f;
                // The position is the clip edge itself for both kinds, so it is compared exactly,
                // while the interpolated coordinate below is given a rounding tolerance.
                EXPECT_EQ(c.alongX ? v[corner].x : v[corner].y, c.position) << c.what << " corner " << corner;
                EXPECT_FLOAT_EQ(c.alongX ? v[corner].u : v[corner].v, expected)
                    << c.what << " corner " << corner << (textured ? " textured" : " flat");
            }
        }
    }
}

// A skewed quad whose top corners share an x left of the clip edge: corner 0
// moves onto the edge with nothing to interpolate along, and stays a number.
TEST_F(OnscreenQuads, CornersInLineAcrossAnEdgeKeepTheirCoordinates)
{
    m_Onscreen->SetTexture(MakeTexture(64, 64));
    m_Onscreen->SetClipRect(100.0f, 0.0f, 300.0f, 200.0f);
    // Corners 0 and 1 both have x 50, so the span to interpolate over is 0 and the factor would be
    // (100 - 50) / 0.
    m_Onscreen->SetQuadCorners(50.0f, 10.0f, 50.0f, 10.0f, 150.0f, 50.0f, 120.0f, 50.0f);
    m_Onscreen->SetQuadCornerUVs(0.25f, 0.0f, 0.25f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    m_Onscreen->DrawTexturedQuad();
    m_Onscreen->Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices[0].x, 100.0f);
    // Also catches a result that is not a number, since such a value equals nothing.
    EXPECT_EQ(Draws()[0].vertices[0].u, 0.25f);
}

// The quad reaches from 80 to 120 across the clip edge at 100, yet its left corner has to stay at
// 80.
TEST_F(OnscreenQuads, WithClippingOffTexturedQuadsAreNotMoved)
{
    m_Onscreen->SetTexture(MakeTexture(64, 64));
    m_Onscreen->SetClipping(false);
    m_Onscreen->SetClipRect(100.0f, 50.0f, 300.0f, 200.0f);
    m_Onscreen->SetQuadRect(80.0f, 100.0f, 40.0f, 20.0f);
    m_Onscreen->DrawTexturedQuad();
    m_Onscreen->Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertices[0].x, 80.0f);
}

// The textured commit is dropped because no raster is set, and the total stays 0. The flat commit
// after it counts although the rectangle is not set again.
TEST_F(OnscreenQuads, TexturedQuadsNeedARaster)
{
    m_Onscreen->SetQuadRect(10.0f, 10.0f, 10.0f, 10.0f);
    m_Onscreen->DrawTexturedQuad();
    EXPECT_EQ(m_Onscreen->GetQuadTotal(), 0);
    m_Onscreen->DrawQuad();
    EXPECT_EQ(m_Onscreen->GetQuadTotal(), 1);
}

// Quads of one raster make one draw; a raster change between them makes three,
// each drawn with its own raster bound.
TEST_F(OnscreenQuads, BatchesAreDrawnOncePerRaster)
{
    RwTexture *a = MakeTexture(64, 64), *b = MakeTexture(32, 32);
    for (int i = 0; i < 2; i++) {
        // Setting the same texture a second time must not end the batch.
        m_Onscreen->SetTexture(a);
        m_Onscreen->SetQuadRect(10.0f * i, 0.0f, 10.0f, 10.0f);
        m_Onscreen->DrawTexturedQuad();
    }
    m_Onscreen->Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].primType, rwPRIMTYPETRILIST);
    EXPECT_EQ(Draws()[0].vertices.size(), 8u);
    // Each quad is two triangles, 0 2 1 and 0 3 2, and the second quad's indices are 4 higher.
    EXPECT_EQ(Draws()[0].indices, (std::vector<RwImVertexIndex>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    EXPECT_EQ(Device().renderStates[rwRENDERSTATETEXTURERASTER], RwTextureGetRaster(a));

    Draws().clear();
    // Collects the raster bound for each draw. The state is sampled as soon as the number of draws
    // has grown, before the next turn of the loop can bind another.
    std::vector<void *> boundAtDraw;
    // Going back to the first texture has to start a third batch; joining the first would change
    // the drawing order.
    for (RwTexture *texture : {a, b, a}) {
        m_Onscreen->SetTexture(texture);
        m_Onscreen->SetQuadRect(0.0f, 0.0f, 10.0f, 10.0f);
        m_Onscreen->DrawTexturedQuad();
        if (Draws().size() > boundAtDraw.size())
            boundAtDraw.push_back(Device().renderStates[rwRENDERSTATETEXTURERASTER]);
    }
    // The last batch is still pending after the loop, so its raster is added by hand.
    m_Onscreen->Flush();
    boundAtDraw.push_back(Device().renderStates[rwRENDERSTATETEXTURERASTER]);
    ASSERT_EQ(Draws().size(), 3u);
    for (const auto &draw : Draws())
        EXPECT_EQ(draw.vertices.size(), 4u);
    EXPECT_EQ(boundAtDraw, (std::vector<void *>{RwTextureGetRaster(a), RwTextureGetRaster(b), RwTextureGetRaster(a)}));

    // An empty batch draws nothing; clearing the texture draws with none bound.
    Draws().clear();
    m_Onscreen->Flush();
    EXPECT_TRUE(Draws().empty());
    // The earlier raster would otherwise still be current and bound for this quad.
    m_Onscreen->ClearTexture();
    m_Onscreen->SetQuadRect(0.0f, 0.0f, 10.0f, 10.0f);
    m_Onscreen->DrawQuad();
    m_Onscreen->Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Device().renderStates[rwRENDERSTATETEXTURERASTER], nullptr);
}

// After a commit GetQuadCorner refers to the next open quad, which is how the inheritance can be
// seen. After a Flush the colours are white again, so code that draws on has to set them anew.
TEST_F(OnscreenQuads, NewQuadsInheritCornerColoursWithinABatchAndStartWhiteAfterAFlush)
{
    m_Onscreen->SetQuadRect(0.0f, 0.0f, 10.0f, 10.0f);
    // Red and alpha differ from corner to corner, so a colour carried over to the wrong corner
    // fails.
    for (int corner = 0; corner < 4; corner++)
        m_Onscreen->SetVertexColour(corner, 10 * corner, 20, 30, 40 + corner);
    m_Onscreen->DrawQuad();
    for (int corner = 0; corner < 4; corner++)
        EXPECT_EQ(m_Onscreen->GetQuadCorner(corner).emissiveColor, Packed(10 * corner, 20, 30, 40 + corner));
    m_Onscreen->Flush();
    for (int corner = 0; corner < 4; corner++)
        EXPECT_EQ(m_Onscreen->GetQuadCorner(corner).emissiveColor, 0xFFFFFFFFu);
}

TEST_F(OnscreenQuads, ColourSetters)
{
    // Channels are clamped to 0 to 255: 300 becomes 255 and -5 becomes 0, while 128 stays 0x80.
    m_Onscreen->SetQuadColour(300, -5, 128, 255);
    for (int corner = 0; corner < 4; corner++)
        EXPECT_EQ(m_Onscreen->GetQuadCorner(corner).emissiveColor, 0xFFFF0080u);
    // Each of these changes one channel of one corner; corner 1, checked last, must still have the
    // quad's colour.
    m_Onscreen->SetVertexRed(2, 1);
    m_Onscreen->SetVertexGreen(2, 2);
    m_Onscreen->SetVertexBlue(2, 3);
    m_Onscreen->SetVertexAlpha(2, 4);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(2).emissiveColor, Packed(1, 2, 3, 4));
    EXPECT_EQ(m_Onscreen->GetQuadCorner(1).emissiveColor, 0xFFFF0080u);
}

TEST_F(OnscreenQuads, GeometryAndTextureCoordinateSetters)
{
    // x is doubled and y halved. The global goes back to 1 at once, as the overlay holds its own
    // scale after UseScreenScale.
    FrontendScale = {2.0f, 0.5f};
    m_Onscreen->UseScreenScale();
    FrontendScale = {1.0f, 1.0f};

    m_Onscreen->SetQuadRect(10.0f, 20.0f, 30.0f, 40.0f);
    // Scaled corners: x from 10 * 2 = 20 to 40 * 2 = 80, y from 20 / 2 = 10 to 60 / 2 = 30.
    const float rect[4][2] = {{20, 10}, {80, 10}, {80, 30}, {20, 30}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(m_Onscreen->GetQuadCorner(i).x, rect[i][0]) << i;
        EXPECT_EQ(m_Onscreen->GetQuadCorner(i).y, rect[i][1]) << i;
    }
    m_Onscreen->SetQuadX1(5.0f);
    // The width counts from the present left edge, so the order matters: 10 + 10 * 2 = 30 here,
    // but 40 if it were set before the left edge moved from 20.
    m_Onscreen->SetQuadWidth(10.0f);
    m_Onscreen->SetQuadY2(100.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(3).x, 10.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(2).x, 30.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(2).y, 50.0f);
    // Likewise from the top edge: 10 + 4 * 0.5 = 12.
    m_Onscreen->SetQuadHeight(4.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(3).y, 12.0f);

    // Texture coordinates from pixels of a 65 x 33 texture.
    m_Onscreen->SetTexture(MakeTexture(65, 33));
    // Divides by the texture size less one: 16 / 64 = 0.25 and (16 + 32) / 64 = 0.75 across, 8 /
    // 32 and 24 / 32 down.
    m_Onscreen->SetQuadUVPixels(16.0f, 8.0f, 32.0f, 16.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(0).u, 0.25f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(2).u, 0.75f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(1).v, 0.25f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(3).v, 0.75f);
    // The single-edge setters divide by the full size instead: 13 / 65 = 0.2 and 11 / 33 = 1/3.
    m_Onscreen->SetQuadU2(13);
    m_Onscreen->SetQuadV1(11);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(1).u, 0.2f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(0).v, 1.0f / 3.0f);
}

TEST_F(OnscreenQuads, ClipRectangleIsOrderedAndScaled)
{
    float x1, y1, x2, y2;
    FrontendScale = {2.0f, 0.5f};
    m_Onscreen->UseScreenScale();
    FrontendScale = {1.0f, 1.0f};
    // The corners are given in reverse. After scaling, x is 200 and 20, y is 25 and 2.5, and the
    // smaller of each pair becomes the first edge.
    m_Onscreen->SetClipRect(100.0f, 50.0f, 10.0f, 5.0f);
    m_Onscreen->GetClipRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({20.0f, 2.5f, 200.0f, 25.0f}));
    // 5 * 2 = 10 lies left of the first edge at 20 and is kept as it is.
    m_Onscreen->SetClipX2(5.0f);
    m_Onscreen->GetClipRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 10.0f) << "single edges are scaled, not ordered";
    // The full rectangle comes back as 640 x 448 although a scale is in use, so the reset does not
    // multiply by it.
    m_Onscreen->ResetClipRect();
    m_Onscreen->GetClipRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0.0f, 0.0f, 640.0f, 448.0f}));
}

// 501 quads of one texture: the 500th commit draws the full batch and opens
// the next quad with the colours the last one had; nothing lands beyond the
// pools (the sanitizer watches them).
TEST_F(OnscreenQuads, AFullBatchIsDrawnAndTheNextQuadKeepsItsColours)
{
    m_Onscreen->SetTexture(MakeTexture(64, 64));
    for (int i = 0; i < 501; i++) {
        // The remainder keeps every quad between x 0 and 63, inside the clip rectangle; a rejected
        // quad would not count towards the full batch.
        m_Onscreen->SetQuadRect((float)(i % 60), 0.0f, 4.0f, 4.0f);
        if (i == 499)
            m_Onscreen->SetQuadColour(1, 2, 3, 4);
        m_Onscreen->DrawTexturedQuad();
        // A full batch keeps the colours for the next quad, whereas a Flush by the caller starts
        // it white.
        if (i == 499) {
            for (int corner = 0; corner < 4; corner++)
                EXPECT_EQ(m_Onscreen->GetQuadCorner(corner).emissiveColor, Packed(1, 2, 3, 4));
        }
    }
    m_Onscreen->Flush();
    ASSERT_EQ(Draws().size(), 2u);
    // 500 quads of 4 vertices and 6 indices. The last quad starts at vertex 1996 and its final
    // index is 2 above that, 1998.
    EXPECT_EQ(Draws()[0].vertices.size(), 2000u);
    EXPECT_EQ(Draws()[0].indices.size(), 3000u);
    EXPECT_EQ(Draws()[0].indices.back(), 1998);
    EXPECT_EQ(Draws()[1].vertices.size(), 4u);
    // The 501st quad sets no colour itself, so this one was handed over from the full batch.
    EXPECT_EQ(Draws()[1].vertices[0].emissiveColor, Packed(1, 2, 3, 4));
    EXPECT_TRUE(Contains("COnscreen::Allocate2DQuad() - too many vertices this frame! Not allocating quad!!\n"));
}

// Compares the complete lists of states in order, so a state that is added, dropped or moved shows
// up here.
TEST_F(OnscreenQuads, BeginAndEndSetTheRenderStates)
{
    using States = std::vector<std::pair<RwRenderState, void *>>;
    auto v = [](std::uintptr_t value) { return (void *)value; };
    // Values other than the defaults, so the checks after Begin show that it puts the clip
    // rectangle and the text scale back.
    m_Onscreen->SetClipRect(1.0f, 1.0f, 2.0f, 2.0f);
    m_Onscreen->SetTextScale(3.0f);
    m_Onscreen->SetClipping(false);
    m_Onscreen->Begin();
    EXPECT_EQ(Device().renderStateSets, (States{{rwRENDERSTATEZWRITEENABLE, v(0)},
                                                {rwRENDERSTATEZTESTENABLE, v(0)},
                                                {rwRENDERSTATESHADEMODE, v(rwSHADEMODEGOURAUD)},
                                                {rwRENDERSTATETEXTUREFILTER, v(rwFILTERNEAREST)},
                                                {rwRENDERSTATETEXTUREADDRESS, v(rwTEXTUREADDRESSCLAMP)},
                                                {rwRENDERSTATEVERTEXALPHAENABLE, v(1)},
                                                {rwRENDERSTATETEXTUREPERSPECTIVE, v(0)}}));
    float x1, y1, x2, y2;
    m_Onscreen->GetClipRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 640.0f);
    EXPECT_EQ(m_Onscreen->GetTextScale(), 1.0f);

    // End draws what is pending first.
    Device().renderStateSets.clear();
    m_Onscreen->SetQuadRect(0.0f, 0.0f, 10.0f, 10.0f);
    m_Onscreen->DrawQuad();
    m_Onscreen->End();
    EXPECT_EQ(Draws().size(), 1u);
    // The null raster at the head comes from drawing the pending quad, which has no texture. The
    // rest undoes Begin, except for the shade mode and vertex alpha, which End does not set.
    EXPECT_EQ(Device().renderStateSets, (States{{rwRENDERSTATETEXTURERASTER, nullptr},
                                                {rwRENDERSTATETEXTUREPERSPECTIVE, v(1)},
                                                {rwRENDERSTATEZWRITEENABLE, v(1)},
                                                {rwRENDERSTATEZTESTENABLE, v(1)},
                                                {rwRENDERSTATETEXTUREFILTER, v(rwFILTERLINEAR)},
                                                {rwRENDERSTATETEXTUREADDRESS, v(rwTEXTUREADDRESSWRAP)}}));
}

// The scale is the window size over 640 x 448, so 480 rows give 480 / 448 = 1.071429. The global
// overlay takes the new scale over in the same call.
TEST_F(OnscreenQuads, FrontendScaleFollowsTheWindow)
{
    COnscreen &global = gc_Onscreen;
    SetFrontendScale(640, 480);
    EXPECT_EQ(FrontendScale.x, 1.0f);
    EXPECT_EQ(FrontendScale.y, 480.0f / 448.0f);
    EXPECT_EQ(global.GetScaleY(), 480.0f / 448.0f);
    EXPECT_TRUE(Contains("Frontend scale: 1.000000 1.071429\n"));
    // Puts the shared globals back, since later tests in the same run use them too.
    SetFrontendScale(640, 448);
    global.ResetScale();
    EXPECT_EQ(global.GetScaleY(), 1.0f);
}

TEST_F(OnscreenQuads, InitialiseTakesTheWindowAndTheModelDirectoryIsReset)
{
    // The host reports the same size as the one passed to Initialise.
    m_Host.m_WindowWidth = 800;
    m_Host.m_WindowHeight = 600;
    m_Onscreen->Initialise(800, 600, m_Camera);
    float x1, y1, x2, y2;
    m_Onscreen->GetClipRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x2, 800.0f);
    EXPECT_EQ(y2, 600.0f);
    // The host must be asked for exactly one directory.
    m_Onscreen->ResetModelDirectory();
    EXPECT_EQ(m_Host.m_Directories, std::vector<std::string>{"MODELS"});
}

// Images: slots, failures and bounded names. Textures are found by name in the
// current dictionary.
TEST_F(OnscreenQuads, ImageSlots)
{
    RwTexDictionary *dictionary = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dictionary);
    RwTexture *texture = MakeTexture(32, 16);
    RwTextureSetName(texture, "logo");
    RwTexDictionaryAddTexture(dictionary, texture);
    RwTextureAddRef(texture);  // the dictionary's reference; the test keeps its own

    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), 0);
    EXPECT_EQ(m_Onscreen->GetImageRaster(0), RwTextureGetRaster(texture));
    // The failure uses up slot 1, which is why the next image gets 2.
    EXPECT_EQ(m_Onscreen->AddImage("missing", nullptr), -1);
    EXPECT_TRUE(Contains("(COnscreen) Failed to open texture missing\n"));
    EXPECT_EQ(m_Onscreen->GetImageRaster(1), nullptr) << "the failed slot keeps its name without a texture";
    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), 2);
    // Below the range, beyond it, and a slot inside it that has not been filled: all three give
    // null.
    EXPECT_EQ(m_Onscreen->GetImageRaster(-2), nullptr);
    EXPECT_EQ(m_Onscreen->GetImageRaster(20), nullptr);
    EXPECT_EQ(m_Onscreen->GetImageRaster(3), nullptr);

    // SetImage of a bad slot changes nothing; of a good one binds the raster at once.
    m_Onscreen->SetImage(25);
    EXPECT_EQ(m_Onscreen->GetCurrentRaster(), nullptr);
    // The rejected slot sent no state to the device either.
    EXPECT_TRUE(Device().renderStateSets.empty());
    m_Onscreen->SetImage(0);
    EXPECT_EQ(m_Onscreen->GetCurrentRaster(), RwTextureGetRaster(texture));
    EXPECT_EQ(Device().renderStates[rwRENDERSTATETEXTURERASTER], RwTextureGetRaster(texture));

    // A name longer than the slot's field is cut (the slot keeps it), and the slots run out at 20.
    const std::string longName(100, 'x');
    EXPECT_EQ(m_Onscreen->AddImage(longName.c_str(), nullptr), -1);
    EXPECT_TRUE(Contains("(COnscreen) Failed to open texture " + longName + "\n"));
    // The long name took slot 3, so 16 more fit, up to slot 19. With slots 0 and 2 that makes 18
    // reads of the texture, the number given back at the end.
    for (int slot = 4; slot < 20; slot++)
        EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), slot);
    EXPECT_EQ(m_Onscreen->AddImage("logo", nullptr), -1);
    EXPECT_TRUE(Contains("(COnscreen) Out of images\n"));

    // The overlay goes before the dictionary and the textures it points to.
    m_Onscreen.reset();
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(dictionary);
    // The image reads took 18 references that nothing gives back during the run.
    for (int i = 0; i < 18; i++)
        RwTextureDestroy(texture);
}

// The front buffer shows only the window's part of its raster.
TEST_F(OnscreenQuads, FrontBufferImageCoversTheWindowRows)
{
    // Slot -1 stands for the host's front buffer and not for an image.
    m_Onscreen->SetImage(-1);
    EXPECT_EQ(m_Onscreen->GetCurrentRaster(), nullptr) << "no front buffer: nothing";

    // Larger than the 640 x 448 window, so the coordinates must stop short of 1.
    RwRaster *front = RwRasterCreate(1024, 512, 32, rwRASTERTYPECAMERATEXTURE);
    m_Host.m_FrontBuffer = front;
    m_Onscreen->SetImage(-1);
    EXPECT_EQ(m_Onscreen->GetCurrentRaster(), front);
    // Half a texel of 1,024 is 1 / 2048. The right edge comes to (640.5 - 0.5) / 1024 = 0.625, and
    // the bottom edge reaches half a texel past the window's last row.
    EXPECT_EQ(m_Onscreen->GetQuadCorner(0).u, 1.0f / 2048.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(1).u, 640.5f / 1024.0f - 1.0f / 2048.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(0).v, 0.0f);
    EXPECT_EQ(m_Onscreen->GetQuadCorner(2).v, 448.5f / 512.0f);
    // The front buffer is still the overlay's current raster, so the overlay is destroyed before
    // it.
    m_Onscreen.reset();
    RwRasterDestroy(front);
}

} // namespace
