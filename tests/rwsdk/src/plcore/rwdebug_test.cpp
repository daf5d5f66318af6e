// Debug messages and errors: the exact text of every common and core code,
// the first-error-wins record, the per-call trace and its nesting repair,
// handler changes, the "rwdebug.log" banner and line format, and bounded
// formatting of long arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

// Codes are stored and compared by number.
static_assert(E_RW_NOERROR == static_cast<RwInt32>(0x80000000u));
static_assert(E_RW_NOMEM == static_cast<RwInt32>(0x80000013u));
static_assert(E_RW_NULLP == static_cast<RwInt32>(0x80000016u));
static_assert(E_RW_STRING_TRUNCATION == static_cast<RwInt32>(0x8000001Eu));
static_assert(E_RW_SYSTEMREQUEST == 0x18);
static_assert(E_RX_UNSATISFIED_REQUIREMENTS == 0x36);

namespace
{

// Every code's exact text, arguments filled where the message takes some.
struct ErrorText
{
    RwInt32 code;
    const char *(*format)(RwInt32 code);  // calls the formatter with the code's arguments
    const char *expected;
};

const char *NoArgs(RwInt32 code)
{
    return (static_cast<RwUInt32>(code) & 0x80000000u) ? _rwCommonErrorString(code) : _rwCoreErrorString(code);
}
const char *OneText(RwInt32 code)
{
    return (static_cast<RwUInt32>(code) & 0x80000000u) ? _rwCommonErrorString(code, "ARG")
                                                        : _rwCoreErrorString(code, "ARG");
}
const char *TwoTexts(RwInt32 code) { return _rwCoreErrorString(code, "A1", "A2"); }
const char *OneInt(RwInt32 code)
{
    return (static_cast<RwUInt32>(code) & 0x80000000u) ? _rwCommonErrorString(code, 1234)
                                                        : _rwCoreErrorString(code, 1234);
}
const char *Meshes(RwInt32 code) { return _rwCommonErrorString(code, nullptr, "T"); }
const char *Truncation(RwInt32 code) { return _rwCommonErrorString(code, "name", 8, 7, 'x'); }
const char *Mismatch(RwInt32 code) { return _rwCoreErrorString(code, "C", "N1", "N2", 3L, "O"); }
const char *NullCluster(RwInt32 code) { return _rwCoreErrorString(code, "N", 2); }

const ErrorText kErrorTexts[] = {
    {E_RW_NOERROR, NoArgs, "E_RW_NOERROR : No Error"},
    {E_RW_BADENGINESTATE, NoArgs, "E_RW_BADENGINESTATE : Engine in incorrect state for this operation"},
    {E_RW_BADOPEN, OneText, "E_RW_BADOPEN : Error opening the file ARG"},
    {E_RW_BADPARAM, OneText, "E_RW_BADPARAM : Invalid Parameter passed. ARG"},
    {E_RW_BADVERSION, NoArgs, "E_RW_BADVERSION : The binary file format version is incompatible with this library"},
    {E_RW_DEBUGSTACK, NoArgs, "E_RW_DEBUGSTACK : Debug Library has Stack Depth mismatch"},
    {E_RW_DEFAULTPIPELINECREATION, OneText, "E_RW_DEFAULTPIPELINECREATION : Creation of a default pipeline (ARG) failed"},
    {E_RW_FRAMENOMATRIX, NoArgs, "E_RW_FRAMENOMATRIX : The frame does not have an associated matrix"},
    {E_RW_INVIMAGEDEPTH, NoArgs, "E_RW_INVIMAGEDEPTH : Invalid Image Depth"},
    {E_RW_INVIMAGEFORMAT, NoArgs, "E_RW_INVIMAGEFORMAT : Image has no pixel memory allocated"},
    {E_RW_INVIMAGEMASK, NoArgs, "E_RW_INVIMAGEMASK : The mask and image are not the same size"},
    {E_RW_INVIMAGESIZE, NoArgs, "E_RW_INVIMAGESIZE : Destination and source images are of differing sizes"},
    {E_RW_INVRASTERDEPTH, NoArgs, "E_RW_INVRASTERDEPTH : Invalid Raster depth"},
    {E_RW_INVRASTERFORMAT, NoArgs, "E_RW_INVRASTERFORMAT : Unrecognized raster format"},
    {E_RW_INVRASTERLOCKREQ, NoArgs, "E_RW_INVRASTERLOCKREQ : Invalid Raster lock request"},
    {E_RW_INVRASTERMIPLEVEL, NoArgs, "E_RW_INVRASTERMIPLEVEL : Invalid Raster mipmap level"},
    {E_RW_INVRASTERSIZE, NoArgs, "E_RW_INVRASTERSIZE : Invalid Raster size"},
    {E_RW_INVRASTERUNLOCKREQ, NoArgs, "E_RW_INVRASTERUNLOCKREQ : Invalid Raster unlock request"},
    {E_RW_NOFRAME, NoArgs, "E_RW_NOFRAME : Unable to find Frame"},
    {E_RW_NOMEM, OneInt, "E_RW_NOMEM : Unable to allocate 1234 bytes of memory"},
    {E_RW_NOMIPMAPGENERATIONCALLBACK, NoArgs,
     "E_RW_NOMIPMAPGENERATIONCALLBACK : No Mipmap generation callback set - use "
     "RtMipmapUseDefaultMipmapGenerationCallback"},
    {E_RW_NOTSSEENABLEDCPU, NoArgs, "E_RW_NOTSSEENABLEDCPU : Not SSE enabled CPU"},
    {E_RW_NULLP, NoArgs, "E_RW_NULLP : NULL pointer passed to library routine"},
    {E_RW_PLUGININIT, NoArgs, "E_RW_PLUGININIT : Plugin has already been initialized"},
    {E_RW_PLUGINNOTINIT, NoArgs, "E_RW_PLUGINNOTINIT : Plugin not initialized"},
    {E_RW_RANGE, NoArgs, "E_RW_RANGE : A supplied parameter was outside the expected range"},
    {E_RW_READ, NoArgs, "E_RW_READ : Read error on stream"},
    {E_RW_REDUNDANT_FUNCTION, NoArgs,
     "E_RW_REDUNDANT_FUNCTION : Call to redundant function - scheduled to be dropped from future releases"},
    {E_RW_WRITE, NoArgs, "E_RW_WRITE : Write error on stream"},
    {E_RX_MESHES_RANGES_OVERLAP, Meshes,
     "E_RX_MESHES_RANGES_OVERLAP : \n    Geometry is in an invalid format for RxPipeline rendering.\n    There may "
     "be visible artifacts and/or decreased performance.\n    Use RpGeometrySortByMaterial.\n    [stream (nil) type T]"},
    {E_RW_STRING_TRUNCATION, Truncation, "E_RW_STRING_TRUNCATION : strlen(name) >= 8; truncating at character #7  == x"},
    {E_RW_BADWINDOW, NoArgs, "E_RW_BADWINDOW : Invalid view window dimensions supplied"},
    {E_RW_CHUNKTYPEGET, NoArgs, "E_RW_CHUNKTYPEGET : Unable to get a chunk of the given type"},
    {E_RW_DEVICEERROR, OneText, "E_RW_DEVICEERROR : Device specific error: ARG"},
    {E_RW_DEVICEOPEN, NoArgs, "E_RW_DEVICEOPEN : Request to open device system refused"},
    {E_RW_DEVICESTART, NoArgs, "E_RW_DEVICESTART : Attempt to start Device failed"},
    {E_RW_ENDOFSTREAM, NoArgs, "E_RW_ENDOFSTREAM : At the end of the stream."},
    {E_RW_FRAMEDESTROYSTATIC, NoArgs, "E_RW_FRAMEDESTROYSTATIC : RwFrameDestroy called on static frame."},
    {E_RW_FRAMEBUFFERMISMATCH, NoArgs,
     "E_RW_FRAMEBUFFERMISMATCH : Resolutions of parent rasters of frame buffer and Z buffer are different"},
    {E_RW_FREELISTFREED, NoArgs, "E_RW_FREELISTFREED : Free List value already on the free list"},
    {E_RW_FREELISTINVADDRESS, NoArgs, "E_RW_FREELISTINVADDRESS : Invalid Free List memory address"},
    {E_RW_FREELISTINVMEMBOUND, NoArgs, "E_RW_FREELISTINVMEMBOUND : Invalid Free List memory boundary"},
    {E_RW_FREELISTTRASH, NoArgs, "E_RW_FREELISTTRASH : An unused Free List entry has been overwritten"},
    {E_RW_INSUFFICIENTRESOURCES, OneInt,
     "E_RW_INSUFFICIENTRESOURCES : Insufficient resources to satisfy the allocation of 1234 bytes."},
    {E_RW_INVSTREAMACCESSTYPE, NoArgs, "E_RW_INVSTREAMACCESSTYPE : Invalid stream access type."},
    {E_RW_INVSTREAMTYPE, NoArgs, "E_RW_INVSTREAMTYPE : Invalid stream type."},
    {E_RW_NEGCLIPPLANE, NoArgs, "E_RW_NEGCLIPPLANE : Negative positioned clip planes are invalid"},
    {E_RW_NOCAMERA, NoArgs, "E_RW_NOCAMERA : Cannot render until a Camera has been created"},
    {E_RW_NOFRAMEBUFFER, NoArgs, "E_RW_NOFRAMEBUFFER : Camera has no frame buffer raster"},
    {E_RW_NOPARENT, NoArgs, "E_RW_NOPARENT : The given object has no parent"},
    {E_RW_RASTERRECT, NoArgs, "E_RW_RASTERRECT : Rectangle is not totally within Raster"},
    {E_RW_RASTERSTACK, NoArgs, "E_RW_RASTERSTACK : Insufficient Raster stack space available"},
    {E_RW_RASTERSTACKEMPTY, NoArgs, "E_RW_RASTERSTACKEMPTY : No Raster Currently on Stack"},
    {E_RW_READTEXMASK, TwoTexts, "E_RW_READTEXMASK : Unable to read Texture A1 / Mask A2"},
    {E_RW_STREAMOPEN, OneText, "E_RW_STREAMOPEN : Unable to open stream : ARG"},
    {E_RW_SYSTEMREQUEST, OneInt, "E_RW_SYSTEMREQUEST : A system request call has failed, request code : 0x4d2"},
    {E_RW_ZEROLENGTH, NoArgs, "E_RW_ZEROLENGTH : A Vector of Zero Length was passed for normalizing"},
    {E_RX_CANNOT_TRANSFER_BETWEEN_NODES, TwoTexts, "E_RX_CANNOT_TRANSFER_BETWEEN_NODES : Node A1 cannot output to node A2"},
    {E_RX_CANNOT_TRANSFER_FROM_NODE_TO_PIPELINE, OneText,
     "E_RX_CANNOT_TRANSFER_FROM_NODE_TO_PIPELINE : Node ARG cannot output to specified pipeline"},
    {E_RX_CYCLICPIPELINE, NoArgs, "E_RX_CYCLICPIPELINE : Pipeline contains cycles; illegal"},
    {E_RX_DEP_DEPENDENCIESMISMATCH, Mismatch,
     "E_RX_DEP_DEPENDENCIESMISMATCH : \n*** dependencies cannot be satisfied.\n*** rxCLREQ_REQUIRED on cluster C, "
     "originating\n*** with node N1, not serviced by a rxCLVALID_VALID -\n*** blocked at node N2, output #3 (\"O\")."},
    {E_RX_DEP_DUPLICATECLUSTERDEFS, TwoTexts,
     "E_RX_DEP_DUPLICATECLUSTERDEFS : \n*** Node A1 specifies RxClusterDefinition for cluster A2 more than once "
     "in\n*** clusters of interest array. Distinct clusters within a pipeline must reference\n*** distinct "
     "RxClusterDefinitions, even if the clusters contain the same data type\n"},
    {E_RX_DEP_NULLCLUSTERDEF, NullCluster,
     "E_RX_DEP_NULLCLUSTERDEF : Node N specified with RxClusterDefinition pointer NULL for cluster of interest 2\n"},
    {E_RX_DEP_OUTOFMEMORY, NoArgs, "E_RX_DEP_OUTOFMEMORY : Dependency chasing; memory alloc failed"},
    {E_RX_EMPTYPIPELINE, NoArgs, "E_RX_EMPTYPIPELINE : RwPipeline2Execute cannot execute a pipeline with no nodes :)"},
    {E_RX_FRAGMENTEDPIPELINE, NoArgs,
     "E_RX_FRAGMENTEDPIPELINE : Pipeline forms two or more unconnected graphs; illegal"},
    {E_RX_IM3DNOTACTIVE, NoArgs,
     "E_RX_IM3DNOTACTIVE : Cannot render Im3D primitives outside of a RwIm3dTransform()/RwIm3dEnd() pair"},
    {E_RX_INVALIDENTRYPOINT, NoArgs, "E_RX_INVALIDENTRYPOINT : Pipeline has an invalid entry point"},
    {E_RX_INVALIDPRIMTYPE, OneInt, "E_RX_INVALIDPRIMTYPE : Unknown primitive type 1234"},
    {E_RX_INVALIDRESUMEPIPELINE, NoArgs,
     "E_RX_INVALIDRESUMEPIPELINE : RwPipeline2Execute cannot resume a different pipeline to the one previously "
     "interrupted"},
    {E_RX_LOCKEDPIPE, NoArgs, "E_RX_LOCKEDPIPE : Illegal operation on a locked pipeline"},
    {E_RX_NODETOOMANYCLUSTERSOFINTEREST, NoArgs,
     "E_RX_NODETOOMANYCLUSTERSOFINTEREST : Node contains more than RXNODEMAXCLUSTERSOFINTEREST clusters of "
     "interest; illegal"},
    {E_RX_NODETOOMANYOUTPUTS, NoArgs, "E_RX_NODETOOMANYOUTPUTS : Node contains more than RXNODEMAXOUTPUTS outputs; illegal"},
    {E_RX_PIPELINETOOMANYNODES, NoArgs,
     "E_RX_PIPELINETOOMANYNODES : Maximum nodes per pipeline exceeded! You may increase the limit by changing the "
     "value of _rxPipelineMaxNodes BEFORE starting Vellum"},
    {E_RX_NODE_EXECUTION_FAILED, OneText, "E_RX_NODE_EXECUTION_FAILED : Node execution failed - ARG"},
    {E_RX_NOVERTS, NoArgs, "E_RX_NOVERTS : Cannot render Im3D primitive - not enough vertices transformed"},
    {E_RX_PACKETPTRINVALID, NoArgs,
     "E_RX_PACKETPTRINVALID : Value of input/output interruption packets pointer not as expected"},
    {E_RX_PACKETSCOPYFAILED, NoArgs,
     "E_RX_PACKETSCOPYFAILED : Failed to make copies of packets input to RxPipelineExecute()"},
    {E_RX_RUNFROMNOTVALID, NoArgs, "E_RX_RUNFROMNOTVALID : RunFrom node not a member of the specified pipeline"},
    {E_RX_RUNTOANDRUNFROM, NoArgs, "E_RX_RUNTOANDRUNFROM : RwPipeline2Execute cannot accept both RunTo *and* RunFrom"},
    {E_RX_RUNTONOTVALID, NoArgs, "E_RX_RUNTONOTVALID : RunTo node not a member of the specified pipeline"},
    {E_RX_TOOMANYVERTS, NoArgs, "E_RX_TOOMANYVERTS : More than 65536 vertices passed to RwIm3DTransform; illegal"},
    {E_RX_UNFINISHEDPIPELINE, NoArgs,
     "E_RX_UNFINISHEDPIPELINE : RwPipeline2Execute must resume and finish an interrupted pipeline"},
    {E_RX_UNLOCKEDPIPE, NoArgs, "E_RX_UNLOCKEDPIPE : Illegal operation on an unlocked pipeline"},
    {E_RX_UNPROCESSED_PACKETS, NoArgs,
     "E_RX_UNPROCESSED_PACKETS : Unprocessed packets found in finished execution context"},
    {E_RX_UNSATISFIED_REQUIREMENTS, OneText,
     "E_RX_UNSATISFIED_REQUIREMENTS : Cannot send packet between pipelines, requirements not satisfied. Cluster "
     "'ARG' is missing"},
};

TEST(ErrorTexts, EveryCommonAndCoreCode)
{
    ASSERT_EQ(std::size(kErrorTexts), static_cast<size_t>(rwCOMMONERRORCOUNT) + static_cast<size_t>(rwCOREERRORCOUNT));
    for (const ErrorText &entry : kErrorTexts)
        EXPECT_STREQ(entry.format(entry.code), entry.expected) << "code 0x" << std::hex << entry.code;
    EXPECT_STREQ(_rwCoreErrorString(rwCOREERRORCOUNT), "Unknown error : 0x37");
}

// Formatting stays inside its 512-byte buffers whatever the arguments: file and
// texture names come from data.
TEST(ErrorTexts, LongArgumentsAreTruncated)
{
    const std::string longName(2000, 'n');
    const char *text = _rwCoreErrorString(E_RW_READTEXMASK, longName.c_str(), longName.c_str());
    EXPECT_EQ(std::strlen(text), 511u);
    EXPECT_EQ(std::string(text).rfind("E_RW_READTEXMASK : Unable to read Texture nnn", 0), 0u);
    EXPECT_EQ(std::strlen(_rwDebugSprintf("%s", longName.c_str())), 511u);
}

// The message formatter and the common error formatter used to share one buffer,
// so passing one's result to the other read the buffer being written.
TEST(ErrorTexts, FormattersMayTakeEachOthersResults)
{
    EXPECT_STREQ(_rwCommonErrorString(E_RW_BADPARAM, _rwDebugSprintf("width %d", 7)),
                 "E_RW_BADPARAM : Invalid Parameter passed. width 7");
    EXPECT_STREQ(_rwDebugSprintf("[%s]", _rwDebugSprintf("inner %d", 1)), "[inner 1]");
    EXPECT_STREQ(_rwDebugSprintf("%s", _rwCommonErrorString(E_RW_NULLP)),
                 "E_RW_NULLP : NULL pointer passed to library routine");
}

class DebugReports : public EngineTest
{
  protected:
    // Modules may report while the engine starts (the resources module names its arena size).
    void SetUp() override
    {
        EngineTest::SetUp();
        DebugRecorder::Get().Clear();
    }
};

TEST_F(DebugReports, FirstErrorWinsUntilRead)
{
    RwError first{rwID_COREPLUGIN, E_RW_SYSTEMREQUEST};
    RwError second{rwID_COREPLUGIN, E_RW_DEVICEERROR};
    EXPECT_EQ(RwErrorSet(&first), &first);
    RwErrorSet(&second);
    RwError got{};
    EXPECT_EQ(RwErrorGet(&got), &got);
    EXPECT_EQ(got.pluginID, rwID_COREPLUGIN);
    EXPECT_EQ(got.errorCode, E_RW_SYSTEMREQUEST);
    RwErrorGet(&got);
    EXPECT_EQ(got.pluginID, 0);
    EXPECT_EQ(got.errorCode, E_RW_NOERROR);

    RwError common{0x1234, E_RW_NULLP};
    RwErrorSet(&common);
    RwErrorGet(&got);
    EXPECT_EQ(got.pluginID, 0) << "common codes are recorded without the reporter's id";
    EXPECT_EQ(got.errorCode, static_cast<RwInt32>(0x80000016u));
}

TEST_F(DebugReports, ErrorMacroRecordsAndReportsOneLine)
{
    DebugRecorder &recorder = DebugRecorder::Get();
    RWERROR(E_RW_NOMEM, 64);
    ASSERT_EQ(recorder.messages.size(), 1u);
    const DebugMessage &message = recorder.messages[0];
    EXPECT_EQ(message.type, rwDEBUGERROR);
    EXPECT_EQ(message.function, "TestBody");
    EXPECT_EQ(message.text, "E_RW_NOMEM : Unable to allocate 64 bytes of memory");
    EXPECT_EQ(message.line.rfind("rwdebug_test.cpp(", 0), 0u) << message.line;
    EXPECT_NE(message.line.find("): ERROR: TestBody: E_RW_NOMEM"), std::string::npos) << message.line;
    RwError got{};
    RwErrorGet(&got);
    EXPECT_EQ(got.errorCode, E_RW_NOMEM);

    RWERROR(E_RW_ZEROLENGTH);
    RwErrorGet(&got);
    EXPECT_EQ(got.pluginID, rwID_COREPLUGIN);
    EXPECT_EQ(got.errorCode, E_RW_ZEROLENGTH);
}

TEST_F(DebugReports, ReportKinds)
{
    DebugRecorder &recorder = DebugRecorder::Get();
    RwDebugReport(rwDEBUGASSERT, "f.cpp", 12, "Fn", "x > 0");
    RwDebugReport(rwDEBUGMESSAGE, "f.cpp", 13, "Fn", "hello");
    RwDebugReport(static_cast<RwDebugType>(5), "f.cpp", 14, "Fn", "ignored");
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].line, "f.cpp(12): ASSERT: Fn: x > 0");
    EXPECT_EQ(recorder.messages[1].line, "f.cpp(13): MESSAGE: Fn: hello");
    EXPECT_EQ(recorder.messages[2].type, 5);
    EXPECT_EQ(recorder.messages[2].line, "Invalid Type");

    recorder.Clear();
    const std::string longText(1000, 'q');
    RwDebugReport(rwDEBUGMESSAGE, "f.cpp", 1, "Fn", longText.c_str());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].line.size(), 511u);
}

TEST_F(DebugReports, OnlyTheOutermostCallIsTraced)
{
    DebugRecorder &recorder = DebugRecorder::Get();
    RwDebugSetTraceState(TRUE);
    recorder.Clear();
    EXPECT_EQ(RwEngineGetVersion(), 0x35000);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].type, rwDEBUGTRACE);
    EXPECT_EQ(recorder.messages[0].function, "RwEngineGetVersion");
    EXPECT_EQ(recorder.messages[0].text, "Enter");
    EXPECT_EQ(recorder.messages[1].function, "RwEngineGetVersion");
    EXPECT_EQ(recorder.messages[1].text, "Exit");

    // RwEngineGetPluginOffset calls the registry, an engine function, inside itself.
    recorder.Clear();
    RwEngineGetPluginOffset(rwID_ERRORMODULE);
    EXPECT_EQ(recorder.Count(rwDEBUGTRACE), 2u);
    for (const DebugMessage &message : recorder.messages)
        EXPECT_EQ(message.function, "RwEngineGetPluginOffset");

    RwDebugSetTraceState(FALSE);
    recorder.Clear();
    RwEngineGetVersion();
    EXPECT_TRUE(recorder.messages.empty());
}

// A module open that leaves the depth wrong stands for an engine function that
// returned without restoring it; the caller's exit repairs and reports it.
void *UnbalancedOpen(void *instance, RwInt32, RwInt32)
{
    RWSRCGLOBAL(debugStackDepth) += 3;
    return instance;
}

TEST(DebugNesting, MismatchIsReportedAndRepaired)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_GE(RwEngineRegisterPlugin(0, 0xF0F0, UnbalancedOpen, nullptr), 0);
    static int params = 0;
    ASSERT_TRUE(RwEngineOpen(&params));
    DebugRecorder::Get().Clear();
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR),
              (std::vector<std::string>{"E_RW_DEBUGSTACK : Debug Library has Stack Depth mismatch"}));
    EXPECT_EQ(RWSRCGLOBAL(debugStackDepth), 0);
    RwError got{};
    RwErrorGet(&got);
    EXPECT_EQ(got.errorCode, E_RW_NOERROR) << "reported, not recorded";
    EngineShutdownForTest();
}

// A file table that keeps "rwdebug.log" in memory.
struct MemoryLog
{
    std::string name, mode, contents;
    int opens = 0, flushes = 0;
    bool refuse = false;
};
MemoryLog g_Log;
int g_LogHandle;

void *LogOpen(const RwChar *name, const RwChar *mode)
{
    if (g_Log.refuse)
        return nullptr;
    ++g_Log.opens;
    g_Log.name = name;
    g_Log.mode = mode;
    return &g_LogHandle;
}
size_t LogWrite(const void *data, size_t size, size_t count, void *)
{
    g_Log.contents.append(static_cast<const char *>(data), size * count);
    return count;
}
int LogFlush(void *)
{
    ++g_Log.flushes;
    return 0;
}
int LogClose(void *) { return 0; }

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(DebugReports, DefaultHandlerWritesTheLogWithItsBanner)
{
    g_Log = MemoryLog{};
    RwFileFunctions *files = RwOsGetFileInterface();
    files->rwfopen = LogOpen;
    files->rwfwrite = LogWrite;
    files->rwfflush = LogFlush;
    files->rwfclose = LogClose;

    EXPECT_EQ(RwDebugSetHandler(nullptr), &DebugRecorder::Handler);
    RwDebugReport(rwDEBUGMESSAGE, "a.cpp", 7, "Fn", "after the banner");
    EXPECT_EQ(g_Log.opens, 1);
    EXPECT_EQ(g_Log.name, "rwdebug.log");
    EXPECT_EQ(g_Log.mode, "at");

    // The first line opens the log, whose banner comes first; then the banner the
    // handler change wrote; then the report.
    const std::vector<std::string> lines = Lines(g_Log.contents);
    ASSERT_EQ(lines.size(), 9u);
    const std::string bannerStart = "Vellum(TM) V3.5.0.0(May  1 2003) Debugging Session: ";
    for (size_t start : {0u, 4u})
    {
        EXPECT_EQ(lines[start], " ");
        EXPECT_EQ(lines[start + 1].rfind(bannerStart, 0), 0u) << lines[start + 1];
        // The time as ctime gives it ("Www Mmm dd hh:mm:ss yyyy"), its line break cut.
        EXPECT_EQ(lines[start + 1].size(), bannerStart.size() + 24) << lines[start + 1];
        EXPECT_EQ(lines[start + 2], std::string(lines[start + 1].size(), '-'));
        EXPECT_EQ(lines[start + 3], " ");
    }
    EXPECT_EQ(lines[8], "a.cpp(7): MESSAGE: Fn: after the banner");
    EXPECT_EQ(g_Log.flushes, 9);

    EXPECT_EQ(RwDebugSetHandler(nullptr), &DebugFileHandler) << "already current: nothing changes";
    EXPECT_EQ(Lines(g_Log.contents).size(), 9u);

    // Replacing the default handler closes the log; the banner goes to the new handler.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RwDebugSetHandler(DebugRecorder::Handler), &DebugFileHandler);
    EXPECT_EQ(RWSRCGLOBAL(debugFile), nullptr);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 4u);
}

TEST_F(DebugReports, UnopenableLogDropsTheMessage)
{
    g_Log = MemoryLog{};
    g_Log.refuse = true;
    RwFileFunctions *files = RwOsGetFileInterface();
    files->rwfopen = LogOpen;
    files->rwfwrite = LogWrite;
    files->rwfflush = LogFlush;
    files->rwfclose = LogClose;
    RwDebugSetHandler(nullptr);
    RwDebugReport(rwDEBUGMESSAGE, "a.cpp", 1, "Fn", "lost");
    EXPECT_TRUE(g_Log.contents.empty());
    g_Log.refuse = false;
    RwDebugReport(rwDEBUGMESSAGE, "a.cpp", 2, "Fn", "kept");
    EXPECT_EQ(Lines(g_Log.contents).back(), "a.cpp(2): MESSAGE: Fn: kept");
}

TEST(DebugReportsOutsideStart, ErrorsArePrintedButNotRecorded)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    RWERROR(E_RW_NULLP);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGERROR), 1u);
    RwError got{};
    RwErrorGet(&got);
    EXPECT_EQ(got.errorCode, E_RW_NOERROR);
    EngineShutdownForTest();
}

} // namespace
