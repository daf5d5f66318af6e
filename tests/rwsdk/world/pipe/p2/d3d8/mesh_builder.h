// A mesh header laid out as the world builds it (header, RpMesh records, then
// the 16-bit indices of every mesh back to back), made from short lists so
// the instancing tests need no geometry.
#pragma once

#include <cstring>
#include <vector>

#include "rpworld.h"

namespace ostelin::test
{

struct MeshSpec
{
    std::vector<RwUInt16> indices; // for an unindexed header only the count matters
    RpMaterial *material;
};

class MeshBlock
{
  public:
    MeshBlock(RwUInt32 flags, const std::vector<MeshSpec> &meshes, RwUInt16 serialNumber = 7)
    {
        size_t numIndices = 0;
        for (const MeshSpec &mesh : meshes)
            numIndices += mesh.indices.size();
        const size_t bytes = sizeof(RpMeshHeader) + meshes.size() * sizeof(RpMesh) + numIndices * sizeof(RwUInt16);
        m_Storage.assign((bytes + 7) / 8, 0);
        auto *header = Header();
        header->flags = flags;
        header->numMeshes = static_cast<RwUInt16>(meshes.size());
        header->serialNumber = serialNumber;
        header->totalIndices = static_cast<RwUInt32>(numIndices);
        auto *records = reinterpret_cast<RpMesh *>(header + 1);
        auto *indices = reinterpret_cast<RwUInt16 *>(records + meshes.size());
        for (const MeshSpec &mesh : meshes)
        {
            records->indices = indices;
            records->numIndices = static_cast<RwUInt32>(mesh.indices.size());
            records->material = mesh.material;
            if (!mesh.indices.empty())
                std::memcpy(indices, mesh.indices.data(), mesh.indices.size() * sizeof(RwUInt16));
            indices += mesh.indices.size();
            records++;
        }
    }

    RpMeshHeader *Header() { return reinterpret_cast<RpMeshHeader *>(m_Storage.data()); }

  private:
    std::vector<RwUInt64> m_Storage;
};

} // namespace ostelin::test
