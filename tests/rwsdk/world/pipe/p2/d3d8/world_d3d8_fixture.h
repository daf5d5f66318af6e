// Fixture of the world's Direct3D 8 half: the driver fixture's engine on the
// stand-in device, optionally with the world plug-in attached (its open builds
// the default pipelines and opens the vertex-buffer manager and the lights),
// optionally without free lists so that every record is one allocation the
// memory table can fail.
// Tear-down closes the manager before the engine stops, so no device buffer
// outlives the test.
#pragma once

#include "d3d8_driver_fixture.h"
#include "d3d8vertexbuffermanager.h"
#include "rpworld.h"

namespace ostelin::test
{

class WorldD3D8Test : public D3D8DriverTest
{
  protected:
    struct Options
    {
        bool world = false;     // attach the world plug-in
        bool freeLists = true;  // false: every free-list entry is its own allocation
        RwUInt32 arenaSize = 0; // resource arena bytes (0: entries are plain allocations)
    };

    void TearDown() override
    {
        if (RwEngineInstance && RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
            BeforeStop();
        D3D8DriverTest::TearDown();
    }

    // Closes what the test opened while the engine still runs.
    virtual void BeforeStop() { _rxD3D8VertexBufferManagerClose(); }

    // Init, attach, open and start the engine; the vertex-buffer manager opened.
    bool StartWith(const Options &options)
    {
        if (!RwEngineInit(TestMemory::Get().Functions(), options.freeLists ? 0 : rwENGINEINITNOFREELISTS,
                          options.arenaSize))
            return false;
        DebugRecorder::Get().Install();
        if (options.world && !AttachWorld())
            return false;
        return RwEngineOpen(&m_Window) && RwEngineStart() && _rxD3D8VertexBufferManagerOpen();
    }

    // Plug-ins registered between init and open (the world, whose attach registers its device half).
    virtual bool AttachWorld() { return RpWorldPluginAttach(); }
};

} // namespace ostelin::test
