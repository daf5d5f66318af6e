// Helpers of the frame tests: objects that record their sync callbacks, the
// dirty list as a vector, a product slot that counts the LTMs it computes,
// and an engine started with a frame plug-in that checks every destructor,
// copy and stream call against the constructions it saw.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine_fixture.h"

namespace ostelin::test
{

// An object on a frame that logs its syncs.
struct SyncObject
{
    RwObjectHasFrame base;
    int id;
    std::vector<int> *log;
    std::function<void()> onSync;  // run (once) from the callback
};

inline RwObjectHasFrame *SyncObjectCallback(RwObjectHasFrame *object)
{
    auto *self = reinterpret_cast<SyncObject *>(object);
    if (self->log)
        self->log->push_back(self->id);
    if (self->onSync) {
        auto fn = std::move(self->onSync);
        self->onSync = nullptr;
        fn();
    }
    return object;
}

inline void SyncObjectInit(SyncObject *object, int id, std::vector<int> *log)
{
    rwObjectInitialize(object, rwCAMERATYPE, 0);
    object->base.syncCallback = SyncObjectCallback;
    object->id = id;
    object->log = log;
}

// The roots in the engine's dirty list, head first.
inline std::vector<RwFrame *> DirtyRoots()
{
    std::vector<RwFrame *> roots;
    RwLinkList *list = &RWSRCGLOBAL(dirtyFrameList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
        roots.push_back(rwLLLinkGetData(link, RwFrame, dirtyLink));
    return roots;
}

// Counts the products computed into each destination (the identity shortcuts
// are switched off while installed, so every LTM goes through it).
class CountingProduct
{
  public:
    CountingProduct()
    {
        Counts().clear();
        _rwMatrixSetOptimizations(0);
        _rwMatrixSetMultFn(Multiply);
    }
    ~CountingProduct()
    {
        _rwMatrixSetMultFn(nullptr);
        _rwMatrixSetOptimizations(rwMATRIXOPTIMIZE_IDENTITY);
    }
    CountingProduct(const CountingProduct &) = delete;
    CountingProduct &operator=(const CountingProduct &) = delete;

    static std::map<const RwMatrix *, int> &Counts()
    {
        static std::map<const RwMatrix *, int> counts;
        return counts;
    }

  private:
    static void Multiply(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b)
    {
        Counts()[dst]++;
        auto row = [b](const RwV3d &v) -> RwV3d {
            return {v.x * b->right.x + v.y * b->up.x + v.z * b->at.x, v.x * b->right.y + v.y * b->up.y + v.z * b->at.y,
                    v.x * b->right.z + v.y * b->up.z + v.z * b->at.z};
        };
        const RwV3d right = row(a->right), up = row(a->up), at = row(a->at), p = row(a->pos);
        dst->right = right;
        dst->up = up;
        dst->at = at;
        dst->pos = {p.x + b->pos.x, p.y + b->pos.y, p.z + b->pos.z};
    }
};

// A frame plug-in that keeps the set of frames whose data it constructed and
// checks that destructors and copies only ever see constructed data.
class FramePluginProbe
{
  public:
    static FramePluginProbe &Get()
    {
        static FramePluginProbe probe;
        return probe;
    }
    static constexpr RwUInt32 kPluginID = 0xF00001;

    // Registers on the frame registry (the engine must be initialised, not open).
    RwInt32 Register()
    {
        Reset();
        offset = RwFrameRegisterPlugin(sizeof(RwUInt32), kPluginID, Construct, Destruct, Copy);
        return offset;
    }
    void Reset()
    {
        constructed.clear();
        strayDestructs = 0;
        strayCopies = 0;
        failConstructAt = 0;
        constructs = 0;
    }

    RwInt32 offset = -1;
    std::set<void *> constructed;
    int strayDestructs = 0;  // destructor on data never constructed
    int strayCopies = 0;
    int constructs = 0;      // constructor calls, failed ones included
    int failConstructAt = 0; // the nth constructor call from the reset fails

    static RwUInt32 &Data(void *frame, RwInt32 offset)
    {
        return *reinterpret_cast<RwUInt32 *>(static_cast<RwUInt8 *>(frame) + offset);
    }

  private:
    static void *Construct(void *object, RwInt32 offset, RwInt32)
    {
        FramePluginProbe &p = Get();
        if (++p.constructs == p.failConstructAt)
            return nullptr;
        p.constructed.insert(object);
        Data(object, offset) = 0;
        return object;
    }
    static void *Destruct(void *object, RwInt32 offset, RwInt32)
    {
        FramePluginProbe &p = Get();
        if (!p.constructed.erase(object))
            p.strayDestructs++;
        return object;
    }
    static void *Copy(void *dst, const void *src, RwInt32 offset, RwInt32)
    {
        FramePluginProbe &p = Get();
        if (!p.constructed.count(dst))
            p.strayCopies++;
        Data(dst, offset) = Data(const_cast<void *>(src), offset);
        return dst;
    }
};

// Starts the engine after registering the probe plug-in (and, when asked,
// reserving static plug-in room for frames in caller memory).
inline bool EngineStartWithFramePlugin(RwUInt32 initFlags, bool staticFrames = false)
{
    static int openParams = 0;
    if (!EngineInitForTest(initFlags))
        return false;
    if (staticFrames && !RwFrameSetStaticPluginsSize(64))
        return false;
    if (FramePluginProbe::Get().Register() < 0)
        return false;
    return RwEngineOpen(&openParams) && RwEngineStart();
}

} // namespace ostelin::test
