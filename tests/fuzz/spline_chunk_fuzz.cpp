// Fuzz target: arbitrary bytes read as a spline file.
//
// The input is put in memory as a file and read by name, as the game reads
// its splines. A spline that reads must have a valid type and count; it is
// sampled in both path modes at parameters inside and beyond [0, 1] (and one
// that is not a number), with and without a tangent or an up vector, then
// written back and read again: type, name bytes and every point must come
// back bit for bit. A read outside the input or a vertex array, a file left
// open or a block left allocated is a finding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "memory_files.h"
#include "quiet_engine.h"
#include "rpspline.h"

namespace
{

constexpr size_t kMaxInput = 1u << 20;

bool AttachPlugin() { return RpSplinePluginAttach() == TRUE; }

void Sample(const RpSpline *spline)
{
    const RwReal params[] = {0.0f, 0.1f, 0.5f, 0.999999f, 1.0f, 1.0000001f, 1.75f, -0.3f, -7.5f, 1e30f,
                             std::numeric_limits<RwReal>::quiet_NaN()};
    const RwV3d up = {0.0f, 1.0f, 0.0f};
    for (RwInt32 path : {rpSPLINEPATHSMOOTH, rpSPLINEPATHNICEENDS})
        for (RwReal t : params)
        {
            RwV3d pos, tangent;
            const bool valid = std::isfinite(t);
            if ((RpSplineFindPosition(spline, path, t, &pos, &tangent) != nullptr) != valid)
                std::abort();
            RwMatrix matrix;
            if (!valid && RpSplineFindMatrix(spline, path, t, nullptr, &matrix) != -1.0f)
                std::abort();
            RpSplineFindMatrix(spline, path, t, nullptr, &matrix);
            RpSplineFindMatrix(spline, path, t, &up, &matrix);
        }
}

void RoundTrip(const RpSpline *spline)
{
    ostelin::test::MemoryFiles &files = ostelin::test::MemoryFiles::Get();
    if (!RpSplineWrite(spline, "back.spl"))
        std::abort();
    RpSpline *again = RpSplineRead("back.spl");
    if (!again || again->splineType != spline->splineType || again->vertexCount != spline->vertexCount ||
        std::memcmp(again->splineName, spline->splineName, sizeof(spline->splineName)) != 0 ||
        std::memcmp(again->ctrlPoints, spline->ctrlPoints,
                    sizeof(RwV3d) * static_cast<size_t>(RpSplineGetNumControlPoints(spline))) != 0)
        std::abort();
    RpSplineDestroy(again);
    files.files.erase("back.spl");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = ostelin::test::StartQuietEngine(AttachPlugin);
    if (!started || size > kMaxInput)
        return 0;
    ostelin::test::MemoryFiles &files = ostelin::test::MemoryFiles::Get();
    static const bool installed = (files.Install(), true);
    (void)installed;
    files.files.clear();
    files.Put("in.spl", std::vector<std::uint8_t>(data, data + size));
    RpSpline *spline = RpSplineRead("in.spl");
    if (files.openHandles != 0)
        std::abort();
    if (spline)
    {
        const RwInt32 n = RpSplineGetNumControlPoints(spline);
        if ((spline->splineType == rpSPLINETYPEOPENLOOPBSPLINE && n < 4) ||
            (spline->splineType == rpSPLINETYPECLOSEDLOOPBSPLINE && n < 3) || spline->splineName[32] != '\0')
            std::abort();
        Sample(spline);
        RoundTrip(spline);
        RpSplineDestroy(spline);
    }
    if (files.openHandles != 0)
        std::abort();
    ostelin::test::ClearEngineError();
    return 0;
}
