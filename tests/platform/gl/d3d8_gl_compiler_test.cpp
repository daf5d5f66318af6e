// The GLSL compiler's built-in library given back after each generated
// program is linked: a draw that finds its program gives back nothing, and
// programs compiled after the library went (the driver builds it again) draw
// the pixels worked out by hand in the texture-stage test.
#include "d3d8_gl_fixture.h"

TEST_F(D3D8GLTest, CompilerGoesAfterEachProgramIsLinked) {
    // Texels: top-left (128, 64, 192), bottom-right (64, 128, 32) with alpha 128; diffuse (128, 128, 64).
    const struct {
        D3DTEXTUREOP op;
        Rgb topLeft, bottomRight;
    } kFrames[] = {
        {D3DTOP_SELECTARG1, {128, 64, 192}, {64, 128, 32}},
        {D3DTOP_SELECTARG1, {128, 64, 192}, {64, 128, 32}}, // its program is there: nothing compiles
        {D3DTOP_MODULATE, {64, 32, 48}, {32, 64, 8}},
        {D3DTOP_ADD, {255, 192, 255}, {192, 255, 96}},
        {D3DTOP_BLENDTEXTUREALPHA, {128, 64, 192}, {96, 128, 48}},
        {D3DTOP_MODULATE, {64, 32, 48}, {32, 64, 8}},
    };
    int compilingFrames = 0;
    for (size_t i = 0; i < sizeof kFrames / sizeof kFrames[0]; ++i) {
        const auto &f = kFrames[i];
        SCOPED_TRACE(testing::Message() << "frame " << i << ", operation " << f.op);
        const int programs = D3D8GLProgramCount(), releases = D3D8GLCompilerReleaseCount();
        SceneTextureOperation(m_Device, f.op);
        EXPECT_TRUE(PixelNear(8, 8, f.topLeft));
        EXPECT_TRUE(PixelNear(24, 24, f.bottomRight));
        const int compiled = D3D8GLProgramCount() - programs;
        compilingFrames += compiled > 0 ? 1 : 0;
        if (i == 1) {
            EXPECT_EQ(0, compiled) << "the same state found its program";
        }
        EXPECT_EQ(releases + compiled, D3D8GLCompilerReleaseCount());
        EXPECT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    }
    // The first frame and at least one later one compiled, the later ones after a release.
    EXPECT_GE(compilingFrames, 2);
}
