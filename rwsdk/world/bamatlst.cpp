/* Material lists and their chunk (type 0x08).
 *
 * The chunk's struct is the entry count n and n indices: -1 for an entry
 * whose material chunk follows, otherwise the index of an earlier entry
 * holding the same material. Both come from files, so the reader refuses a
 * negative count, a struct whose size is not 4 + 4n and a repeat index that
 * does not name an entry already read, and it reads the indices in pieces,
 * growing its array only as far as the stream actually holds them: a count
 * that claims more than the file holds costs no more memory than the file.
 * A material repeated more often than its reference count can hold fails the
 * read. Any failure empties the caller's list, releasing every reference taken. */
#include "bamatlst.h"

#include "bamateri.h"
#include "rpworldpriv.h"
#include "rwbytes.h"

namespace
{

/* Indices read at a time. */
constexpr RwUInt32 kIndexPiece = 1024;

bool VersionSupported(RwUInt32 version)
{
    return version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION;
}

/* The index entry i is written with: the nearest earlier entry holding the same material, or -1. */
RwInt32 StreamIndex(const RpMaterialList *matList, RwInt32 i)
{
    for (RwInt32 j = i - 1; j >= 0; j--)
    {
        if (matList->materials[j] == matList->materials[i])
            return j;
    }
    return -1;
}

/* Reads n indices (the struct's payload after n) and checks each: negative, or an entry
 * before its own. The array (engine memory, the caller frees it), or null. */
RwInt32 *ReadIndices(RwStream *stream, RwInt32 n)
{
    RwInt32 *indices = nullptr;
    RwInt32 numRead = 0;
    while (numRead < n)
    {
        const RwInt32 piece = n - numRead < static_cast<RwInt32>(kIndexPiece) ? n - numRead
                                                                               : static_cast<RwInt32>(kIndexPiece);
        const size_t bytes = sizeof(RwInt32) * static_cast<size_t>(numRead + piece);
        auto *grown = static_cast<RwInt32 *>(indices ? RwRealloc(indices, bytes) : RwMalloc(bytes));
        if (!grown)
        {
            RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            break;
        }
        indices = grown;

        RwUInt8 raw[kIndexPiece * sizeof(RwInt32)];
        const RwUInt32 rawBytes = static_cast<RwUInt32>(piece) * sizeof(RwInt32);
        if (RwStreamRead(stream, raw, rawBytes) != rawBytes)
            break;
        const RwUInt8 *p = raw;
        for (RwInt32 k = 0; k < piece; k++, numRead++)
        {
            const RwInt32 index = static_cast<RwInt32>(_rwBytesGetUInt32(p));
            if (index >= numRead)
            {
                RWMESSAGE("Material list entry %d repeats entry %d, which is not read yet", numRead, index);
                RwFree(indices);
                return nullptr;
            }
            indices[numRead] = index;
        }
    }
    if (numRead < n)
    {
        if (indices)
            RwFree(indices);
        return nullptr;
    }
    return indices;
}

/* Fills the list from the indices and the material chunks that follow; FALSE on failure
 * (the list then holds what was appended so far). */
bool ReadEntries(RwStream *stream, RpMaterialList *matList, const RwInt32 *indices, RwInt32 n)
{
    for (RwInt32 i = 0; i < n; i++)
    {
        RpMaterial *material;
        if (indices[i] < 0)
        {
            RwUInt32 version = 0;
            if (!RwStreamFindChunk(stream, rwID_MATERIAL, nullptr, &version))
                return false;
            if (!VersionSupported(version))
            {
                RWWORLDERROR(E_RW_BADVERSION);
                return false;
            }
            material = RpMaterialStreamRead(stream);
            if (!material)
                return false;
        }
        else
        {
            material = RpMaterialAddRef(_rpMaterialListGetMaterial(matList, indices[i]));
            if (!material)
                return false;
        }
        const RwInt32 added = _rpMaterialListAppendMaterial(matList, material);
        RpMaterialDestroy(material);
        if (added < 0)
            return false;
    }
    return true;
}

} // namespace

RpMaterialList *_rpMaterialListInitialize(RpMaterialList *matList)
{
    RWFUNCTION();
    RWASSERTRET(matList, nullptr);
    matList->materials = nullptr;
    matList->numMaterials = 0;
    matList->space = 0;
    return matList;
}

RpMaterialList *_rpMaterialListDeinitialize(RpMaterialList *matList)
{
    RWFUNCTION();
    RWASSERTRET(matList, nullptr);
    if (matList->materials)
    {
        for (RwInt32 i = 0; i < matList->numMaterials; i++)
        {
            if (matList->materials[i])
                RpMaterialDestroy(matList->materials[i]);
            matList->materials[i] = nullptr;
        }
        RwFree(matList->materials);
    }
    return _rpMaterialListInitialize(matList);
}

RpMaterial **_rpMaterialListAlloc(RwUInt32 count)
{
    RWFUNCTION();
    return static_cast<RpMaterial **>(RwMalloc(sizeof(RpMaterial *) * static_cast<size_t>(count)));
}

RpMaterialList *_rpMaterialListSetSize(RpMaterialList *matList, RwInt32 size)
{
    RWFUNCTION();
    RWASSERTRET(matList, nullptr);
    RWASSERTRET(size > 0, nullptr);
    if (matList->space >= size)
        return matList;
    const size_t bytes = sizeof(RpMaterial *) * static_cast<size_t>(size);
    auto *materials = static_cast<RpMaterial **>(matList->materials ? RwRealloc(matList->materials, bytes)
                                                                    : RwMalloc(bytes));
    if (!materials)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    matList->materials = materials;
    matList->space = size;
    return matList;
}

RwInt32 _rpMaterialListAppendMaterial(RpMaterialList *matList, RpMaterial *material)
{
    RWFUNCTION();
    RWASSERTRET(matList, -1);
    RWASSERTRET(material, -1);
    if (matList->numMaterials >= matList->space)
    {
        const size_t bytes = sizeof(RpMaterial *) * static_cast<size_t>(matList->space + rpMATERIALLISTGROWTH);
        auto *materials = static_cast<RpMaterial **>(matList->materials ? RwRealloc(matList->materials, bytes)
                                                                        : RwMalloc(bytes));
        if (!materials)
        {
            RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            return -1;
        }
        matList->materials = materials;
        matList->space += rpMATERIALLISTGROWTH;
    }
    if (!RpMaterialAddRef(material))
        return -1;
    matList->materials[matList->numMaterials] = material;
    return matList->numMaterials++;
}

RwInt32 _rpMaterialListFindMaterialIndex(const RpMaterialList *matList, const RpMaterial *material)
{
    RWFUNCTION();
    RWASSERTRET(matList, -1);
    for (RwInt32 i = matList->numMaterials - 1; i >= 0; i--)
    {
        if (matList->materials[i] == material)
            return i;
    }
    return -1;
}

RpMaterial *_rpMaterialListGetMaterial(const RpMaterialList *matList, RwInt32 matIndex)
{
    RWFUNCTION();
    RWASSERTRET(matList, nullptr);
    RWASSERTRET((matIndex >= 0) && (matIndex < matList->numMaterials), nullptr);
    return matList->materials[matIndex];
}

RpMaterialList *_rpMaterialListCopy(RpMaterialList *matListOut, const RpMaterialList *matListIn)
{
    RWFUNCTION();
    RWASSERTRET(matListOut, nullptr);
    RWASSERTRET(matListIn, nullptr);
    _rpMaterialListInitialize(matListOut);
    if (!matListIn->materials)
        return matListOut;

    RpMaterial **materials = _rpMaterialListAlloc(static_cast<RwUInt32>(matListIn->space));
    if (!materials)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpMaterial *) * static_cast<size_t>(matListIn->space)));
        return nullptr;
    }
    for (RwInt32 i = 0; i < matListIn->numMaterials; i++)
    {
        materials[i] = matListIn->materials[i];
        RpMaterialAddRef(materials[i]);
    }
    for (RwInt32 i = matListIn->numMaterials; i < matListIn->space; i++)
        materials[i] = nullptr;
    matListOut->materials = materials;
    matListOut->numMaterials = matListIn->numMaterials;
    matListOut->space = matListIn->space;
    return matListOut;
}

/* --- Stream --- */

RwUInt32 _rpMaterialListStreamGetSize(const RpMaterialList *matList)
{
    RWFUNCTION();
    RWASSERTRET(matList, 0);
    RwUInt32 size = rwCHUNKHEADERSIZE + sizeof(RwInt32) + sizeof(RwInt32) * static_cast<RwUInt32>(matList->numMaterials);
    for (RwInt32 i = 0; i < matList->numMaterials; i++)
    {
        if (StreamIndex(matList, i) < 0)
            size += rwCHUNKHEADERSIZE + RpMaterialStreamGetSize(matList->materials[i]);
    }
    return size;
}

const RpMaterialList *_rpMaterialListStreamWrite(const RpMaterialList *matList, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(matList, nullptr);
    RWASSERTRET(stream, nullptr);
    const RwInt32 n = matList->numMaterials;
    if (!RwStreamWriteChunkHeader(stream, rwID_MATLIST, _rpMaterialListStreamGetSize(matList)))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, sizeof(RwInt32) + sizeof(RwInt32) * static_cast<RwUInt32>(n)))
        return nullptr;

    RwUInt8 word[4];
    RwUInt8 *p = word;
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(n));
    if (!RwStreamWrite(stream, word, sizeof(word)))
        return nullptr;
    for (RwInt32 i = 0; i < n; i++)
    {
        p = word;
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(StreamIndex(matList, i)));
        if (!RwStreamWrite(stream, word, sizeof(word)))
            return nullptr;
    }
    for (RwInt32 i = 0; i < n; i++)
    {
        if (StreamIndex(matList, i) < 0 && !RpMaterialStreamWrite(matList->materials[i], stream))
            return nullptr;
    }
    return matList;
}

RpMaterialList *_rpMaterialListStreamRead(RwStream *stream, RpMaterialList *matList)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(matList, nullptr);
    _rpMaterialListInitialize(matList);

    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return nullptr;
    if (!VersionSupported(version))
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return nullptr;
    }
    RwUInt8 word[4];
    if (RwStreamRead(stream, word, sizeof(word)) != sizeof(word))
        return nullptr;
    const RwUInt8 *p = word;
    const RwInt32 n = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    const RwInt64 expected = static_cast<RwInt64>(sizeof(RwInt32)) + static_cast<RwInt64>(sizeof(RwInt32)) * n;
    if (n < 0 || static_cast<RwInt64>(size) != expected)
    {
        RWMESSAGE("Material list of %d entries in a struct of %u bytes", n, size);
        return nullptr;
    }
    if (n == 0)
        return matList;

    RwInt32 *indices = ReadIndices(stream, n);
    if (!indices)
        return nullptr;
    const bool ok = _rpMaterialListSetSize(matList, n) && ReadEntries(stream, matList, indices, n);
    RwFree(indices);
    if (!ok)
    {
        _rpMaterialListDeinitialize(matList);
        return nullptr;
    }
    return matList;
}
