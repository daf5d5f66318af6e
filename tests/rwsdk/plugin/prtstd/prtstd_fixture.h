// Fixture of the standard-particle tests: the tank fixture's engine with the
// standard particle plug-in attached after the tanks, helpers for memory
// streams, and a dust emitter like the court's (standard class 0x33 with
// particles 0x65). Atomics made through Atomic() are destroyed before the
// engine stops.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "prtstdprv.h"
#include "ptank_fixture.h"

namespace ostelin::test
{

// Extends the tank fixture with emitter atomics, property lookups and in-memory streams for the
// particle tests. Atomics made here get a frame of their own and go on a list, which is emptied
// before the base class stops the engine. The property helpers find data through the emitter
// class's table, so they work for whatever layout the class flags produced. Dust builds on both,
// and the byte helpers write and read stream data by hand.
class PrtStdTest : public PTankTest
{
  protected:
    void BeforeStop() override
    {
        // The frame is detached before it is destroyed, so the atomic never points at a freed
        // frame. Each atomic on the list must still have its frame.
        for (RpAtomic *atomic : m_Atomics)
        {
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        m_Atomics.clear();
        PTankTest::BeforeStop();
    }

    // The tanks attach first, and a failure there skips the particle plug-in.
    bool AttachWorld() override { return PTankTest::AttachWorld() && RpPrtStdPluginAttach(); }

    // An emitter atomic of eClass with an identity frame, kept until tear-down.
    RpAtomic *Atomic(RpPrtStdEClass *eClass)
    {
        RpAtomic *atomic = RpPrtStdAtomicCreate(eClass, nullptr);
        if (!atomic)
            return nullptr;
        RwFrame *frame = RwFrameCreate();
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RpAtomicSetFrame(atomic, frame);
        m_Atomics.push_back(atomic);
        return atomic;
    }

    void DestroyAtomic(RpAtomic *atomic)
    {
        // Taken off the list first, otherwise BeforeStop would destroy the atomic a second time.
        std::erase(m_Atomics, atomic);
        RwFrame *frame = RpAtomicGetFrame(atomic);
        RpAtomicSetFrame(atomic, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(atomic);
    }

    template <typename T> static T *Prop(RpPrtStdEmitter *emt, RwInt32 id)
    {
        // The table gives a negative offset when the class lacks the property, which becomes null
        // here. Std and TankProp pass that null on, so callers need a class that has the property.
        const RwInt32 offset = RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, id);
        return offset < 0 ? nullptr : _rpPrtStdAt<T>(emt, offset);
    }
    static RpPrtStdEmitterStd *Std(RpPrtStdEmitter *emt)
    {
        return Prop<RpPrtStdEmitterStd>(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    }
    static RpPrtStdEmitterPTank *TankProp(RpPrtStdEmitter *emt)
    {
        return Prop<RpPrtStdEmitterPTank>(emt, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    }

    // The court's dust: seed 1, 200 particles, bursts of 3 +- 2 every 0.05 +- 0.02 s.
    RpAtomic *Dust()
    {
        RpPrtStdEClass *eClass = RpPrtStdEClassStdCreate(0x33);
        RpPrtStdPClass *pClass = RpPrtStdPClassStdCreate(0x65);
        RpAtomic *atomic = eClass && pClass ? Atomic(eClass) : nullptr;
        if (atomic)
        {
            RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
            RpPrtStdEmitterSetPClass(emt, pClass, 20);
            RpPrtStdEmitterStd *s = Std(emt);
            s->maxPrt = 200;
            // Half extents: particles start up to 0.5 either side of the frame in x and z, and at
            // its height.
            s->emtSize = {0.5f, 0.0f, 0.5f};
            s->emtGap = 0.05f;
            s->emtGapBias = 0.02f;
            s->emtCount = 3;
            s->emtCountBias = 2;
            s->prtSpeed = 2.0f;
            s->prtSpeedBias = 0.5f;
            s->prtLife = 0.3f;
            s->prtLifeBias = 0.1f;
            s->prtDir = {0.0f, 1.0f, 0.0f};
            s->prtDirBias = {0.5f, 0.2f, 0.5f};
            s->force = {0.0f, -9.8f, 0.0f};
            auto *col = Prop<RpPrtStdEmitterPrtColor>(emt, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR);
            col->prtStartCol = {200.0f, 150.0f, 100.0f, 255.0f};
            col->prtStartColBias = {20.0f, 20.0f, 20.0f, 0.0f};
            col->prtEndCol = {180.0f, 140.0f, 90.0f, 0.0f};
            auto *size = Prop<RpPrtStdEmitterPrtSize>(emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE);
            size->prtStartSize = {0.1f, 0.1f};
            size->prtStartSizeBias = {0.02f, 0.02f};
            size->prtEndSize = {0.4f, 0.4f};
        }
        // The emitter keeps its own references, so the test's are dropped here on success and on
        // failure alike.
        if (eClass)
            RpPrtStdEClassDestroy(eClass);
        if (pClass)
            RpPrtStdPClassDestroy(pClass);
        return atomic;
    }

    // A write stream into a growing byte vector, and a read stream over bytes.
    struct Bytes
    {
        std::vector<RwUInt8> data;
        RwMemory memory{};
    };
    static RwStream *OpenWrite(Bytes &b)
    {
        // A zeroed block makes the write stream allocate its own buffer and grow it.
        b.memory = {};
        return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &b.memory);
    }
    static void CloseWrite(RwStream *stream, Bytes &b)
    {
        // Closing hands the buffer back through memory. The bytes are copied out before it is
        // freed, and the block is cleared so that no stale pointer stays.
        RwStreamClose(stream, &b.memory);
        b.data.assign(b.memory.start, b.memory.start + b.memory.length);
        RwFree(b.memory.start);
        b.memory = {};
    }
    static RwStream *OpenRead(Bytes &b)
    {
        // The stream reads the vector's storage directly, so data must not be resized or destroyed
        // while it is open.
        b.memory.start = b.data.data();
        b.memory.length = static_cast<RwUInt32>(b.data.size());
        return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &b.memory);
    }

    std::vector<RpAtomic *> m_Atomics;
};

// Little-endian words.
inline void PutWord(std::vector<RwUInt8> &out, RwUInt32 w)
{
    // Lowest byte first: 0x1400FFFF is stored as FF FF 00 14.
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<RwUInt8>(w >> (8 * i)));
}
// Writes the 12-byte chunk header; length counts the bytes that follow it, not the header.
inline void PutHeader(std::vector<RwUInt8> &out, RwUInt32 type, RwUInt32 length)
{
    PutWord(out, type);
    PutWord(out, length);
    PutWord(out, 0x1400FFFF); // 0x35000, build 0xFFFF
}
inline RwUInt32 WordAt(const std::vector<RwUInt8> &b, size_t at)
{
    RwUInt32 w = 0;
    // Starts at the highest byte so that each shift makes room for the next lower one. The caller
    // must ensure that at + 3 lies inside the vector.
    for (int i = 3; i >= 0; i--)
        w = (w << 8) | b[at + i];
    return w;
}

} // namespace ostelin::test
