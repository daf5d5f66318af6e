// Fixture of the particle-tank tests: the world and tank plug-ins on the
// Direct3D 8 driver over the stand-in, without free lists (every record is
// one allocation the memory table can fail), and a 64 x 64 camera in its
// update looking along +z, so the quad axes are R = (-1, 0, 0), U = (0, 1, 0).
// Tanks made through Tank() are destroyed before the engine stops.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "four_texel_texture.h"
#include "ptankprv.h"
#include "world_d3d8_fixture.h"

namespace ostelin::test
{

class PTankTest : public WorldD3D8Test
{
  protected:
    void BeforeStop() override
    {
        EndCamera();
        for (RpAtomic *tank : m_Tanks)
            RpAtomicDestroy(tank);
        m_Tanks.clear();
        for (RwTexture *texture : m_Textures)
            RwTextureDestroy(texture);
        m_Textures.clear();
        WorldD3D8Test::BeforeStop();
    }

    bool AttachWorld() override { return RpWorldPluginAttach() && RpPTankPluginAttach(); }

    // The engine, and the camera in its update when withCamera.
    bool Start(bool withCamera = true)
    {
        if (!StartWith({.world = true, .freeLists = false}))
            return false;
        if (!withCamera)
            return true;
        m_Camera = std::make_unique<TestCamera>(64, 64, true);
        m_Updating = RwCameraBeginUpdate(m_Camera->camera) != nullptr;
        return m_Updating;
    }

    void EndCamera()
    {
        if (m_Updating)
            RwCameraEndUpdate(m_Camera->camera);
        m_Updating = false;
        m_Camera.reset();
    }

    // A tank kept until tear-down (null stays null).
    RpAtomic *Tank(RwInt32 maxParticles, RwUInt32 dataFlags, RwUInt32 platFlags = 0)
    {
        RpAtomic *tank = RpPTankAtomicCreate(maxParticles, dataFlags, platFlags);
        if (tank)
            m_Tanks.push_back(tank);
        return tank;
    }

    void DestroyTank(RpAtomic *tank)
    {
        std::erase(m_Tanks, tank);
        RpAtomicDestroy(tank);
    }

    // A 2 x 2 texture (top left red, top right green, bottom left blue, bottom right white, all
    // opaque) in a format the device holds, kept until tear-down; null when it cannot be made.
    RwTexture *Texture()
    {
        RwTexture *texture = FourTexelTextureCreate();
        if (texture)
            m_Textures.push_back(texture);
        return texture;
    }

    static RpPTankRecord *Record(RpAtomic *tank) { return RPATOMICPTANKPLUGINDATA(tank); }

    // Writes n elements of a piece through a write lock (and unlocks).
    template <typename T> static void Fill(RpAtomic *tank, RwUInt32 piece, const std::vector<T> &values)
    {
        RpPTankLockRecord rec{};
        ASSERT_TRUE(RpPTankAtomicLock(tank, &rec, piece, rpPTANKLFLAGWRITE));
        for (size_t i = 0; i < values.size(); i++)
            std::memcpy(rec.data + i * static_cast<size_t>(rec.stride), &values[i], sizeof(T));
        RpPTankAtomicUnlock(tank);
    }

    // Bytes of the vertices the last render wrote (count vertices from the base vertex).
    static std::vector<RwUInt8> DrawnVertices(RwUInt32 count, RwUInt32 stride)
    {
        const rpPTankD3D8Globals &g = _rpPTankD3D8Globals;
        std::vector<RwUInt8> bytes(static_cast<size_t>(count) * stride);
        auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(g.vertexBuffer);
        if (!buffer)
            return {};
        BYTE *data = nullptr;
        EXPECT_EQ(D3D_OK, buffer->Lock(g.baseIndex * stride, static_cast<UINT>(bytes.size()), &data,
                                       D3DLOCK_READONLY));
        if (data)
            std::memcpy(bytes.data(), data, bytes.size());
        buffer->Unlock();
        return bytes;
    }

    template <typename T> static T At(const std::vector<RwUInt8> &bytes, size_t offset)
    {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    std::unique_ptr<TestCamera> m_Camera;
    bool m_Updating = false;
    std::vector<RpAtomic *> m_Tanks;
    std::vector<RwTexture *> m_Textures;
};

} // namespace ostelin::test
