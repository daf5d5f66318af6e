// Fixture of the overlay's drawing tests on the OpenGL back end: the engine
// started, PNG reading registered, the generated font atlases (and whatever
// pictures the test adds) served from a data archive, and a current texture
// dictionary for the textures read from it.
#pragma once

#include "d3d8_gl_driver_fixture.h"

#include "FontLayouts.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "PakFixture.h"
#include "PicturePng.h"
#include "TempFolder.h"
#include "rtpng.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ostelin::test
{

class FontAtlasGLTest : public D3D8GLDriverTest
{
  protected:
    void SetUp() override
    {
        D3D8GLDriverTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
        PakContents contents;
        for (const SFontAtlasInfo &atlas : FontAtlases())
        {
            const std::vector<unsigned char> bytes =
                ReadBytes(std::string(OSTELIN_FONT_ATLAS_DIR) + "/" + atlas.name + ".png");
            contents.emplace_back(std::string(atlas.name) + ".png", std::string(bytes.begin(), bytes.end()));
        }
        AddArchiveFiles(contents);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(gc_DataPak.OpenArchive(BuildPak(m_Folder, "DATAPC.PAK", contents).c_str()));
        ASSERT_TRUE(PakInstallEngineFileFunctions());
        m_Dictionary = RwTexDictionaryCreate();
        RwTexDictionarySetCurrent(m_Dictionary);
    }
    void TearDown() override
    {
        if (m_Dictionary != nullptr)
        {
            RwTexDictionarySetCurrent(nullptr);
            RwTexDictionaryDestroy(m_Dictionary);
        }
        gc_DataPak.CloseArchive();
        PakRestoreEngineFileFunctions();
        D3D8GLDriverTest::TearDown();
    }

    // The archive's files beyond the font atlases; none by default.
    virtual void AddArchiveFiles(PakContents &) {}

    // A width x height RGBA picture saved as a PNG and added to the archive once per name,
    // as "<name>.png".
    void AddPicture(PakContents &contents, const std::vector<png_byte> &rgba, UINT width, UINT height,
                    std::initializer_list<const char *> names)
    {
        const std::string path = m_Folder.Path() + "/picture.png";
        ASSERT_TRUE(WritePng(path, width, height, rgba, 4));
        const std::vector<unsigned char> bytes = ReadBytes(path);
        for (const char *name : names)
            contents.emplace_back(std::string(name) + ".png", std::string(bytes.begin(), bytes.end()));
    }

    TempFolder m_Folder;
    RwTexDictionary *m_Dictionary = nullptr;
};

} // namespace ostelin::test
