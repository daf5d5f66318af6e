/* The spline plug-in as an engine module: its error table, its registration,
 * and the tables built when the engine starts.
 *
 * Sampling reads its basis functions from twelve tables of 257 samples and
 * interpolates between neighbours, so the cubic is never evaluated per call.
 * Open splines of up to ten points are solved exactly with a precomputed
 * matrix per size (6 times the inverse of the tridiagonal system whose first
 * and last rows carry the rest condition); longer ones reuse the ten-point
 * matrix as a sliding window. The matrices come from a closed form in the
 * integer series 1, 2, 7, 26, ... and 1, 4, 15, 56, ..., so every entry is a
 * ratio of integers rounded once to a float. */
#include "splinepriv.h"

rpSplineModule _rpSplineModule;

namespace
{

/* ---- Errors ---- */

const RwChar *const g_SplineErrorNames[] = {
#define RWECODE(name, message) #name,
#include "rpsplineerr.def"
#undef RWECODE
    "E_RW_LAST"};
const RwChar *const g_SplineErrorMessages[] = {
#define RWECODE(name, message) message,
#include "rpsplineerr.def"
#undef RWECODE
    "Last Error"};
static_assert(sizeof(g_SplineErrorNames) == sizeof(g_SplineErrorMessages), "one message per code");
const RwErrorTable g_SplineErrorTable = {g_SplineErrorNames, g_SplineErrorMessages, rpSPLINEERRORLAST + 1};
RwChar g_SplineErrorBuffer[rwDEBUGBUFFERSIZE];

/* ---- Tables ---- */

constexpr size_t kBasisBytes = sizeof(RwReal) * rpSPLINENUMTABLES * rpSPLINETABLESIZE;
constexpr RwInt32 kMinWindow = 4;

RwBool SetBspline(void)
{
    RWFUNCTION();
    auto *tables = static_cast<RwReal *>(RwMalloc(kBasisBytes));
    if (!tables)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(kBasisBytes));
        return FALSE;
    }
    _splFillBasisTables(tables);
    _rpSplineModule.basisTables = tables;
    return TRUE;
}

void ReleaseCoefficients(void)
{
    for (RwInt32 w = rpSPLINEMAXWINDOW; w >= 0; w--)
    {
        if (_rpSplineModule.coefficientMatrices[w])
            RwFree(_rpSplineModule.coefficientMatrices[w]);
        _rpSplineModule.coefficientMatrices[w] = nullptr;
    }
}

RwBool SetCoefficients(void)
{
    RWFUNCTION();
    for (RwInt32 w = kMinWindow; w <= rpSPLINEMAXWINDOW; w++)
    {
        _rpSplineModule.coefficientMatrices[w] = _splBuildCoefficientMatrix(w);
        if (!_rpSplineModule.coefficientMatrices[w])
        {
            ReleaseCoefficients();
            return FALSE;
        }
    }
    return TRUE;
}

void *SplineOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RWASSERT(instance);
    if (_rpSplineModule.numInstances == 0)
    {
        if (!SetBspline())
        {
            RPSPLINEERROR(E_RP_SPLINE_OPEN);
            return nullptr;
        }
        if (!SetCoefficients())
        {
            RwFree(_rpSplineModule.basisTables);
            _rpSplineModule.basisTables = nullptr;
            RPSPLINEERROR(E_RP_SPLINE_OPEN);
            return nullptr;
        }
    }
    _rpSplineModule.numInstances++;
    return instance;
}

void *SplineClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RWASSERT(instance);
    RWASSERTRET(_rpSplineModule.numInstances > 0, instance);
    if (--_rpSplineModule.numInstances == 0)
    {
        ReleaseCoefficients();
        RwFree(_rpSplineModule.basisTables);
        _rpSplineModule.basisTables = nullptr;
    }
    return instance;
}

} // namespace

const RwChar *_rpSplineErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_SplineErrorTable, g_SplineErrorBuffer, sizeof(g_SplineErrorBuffer), code, args);
}

RwBool RpSplinePluginAttach(void)
{
    RWAPIFUNCTION();
    return RwEngineRegisterPlugin(0, rwID_SPLINEPLUGIN, SplineOpen, SplineClose) >= 0;
}

/* ---- Basis tables ---- */

void _splFillBasisTables(RwReal *tables)
{
    RWFUNCTION();
    RWASSERTRET(tables);
    for (RwInt32 i = 0; i <= rpSPLINETABLESTEPS; i++)
    {
        const RwReal u = static_cast<RwReal>(i) / static_cast<RwReal>(rpSPLINETABLESTEPS);
        const RwReal u2 = u * u;
        const RwReal u3 = u2 * u;
        const RwReal v = 1.0f - u;
        const RwReal values[rpSPLINENUMTABLES] = {
            u3 / 6.0f,                                         /* V(k+3) */
            (-3.0f * u3 + 3.0f * u2 + 3.0f * u + 1.0f) / 6.0f, /* V(k+2) */
            (3.0f * u3 - 6.0f * u2 + 4.0f) / 6.0f,             /* V(k+1) */
            v * v * v / 6.0f,                                  /* V(k) */
            u2 / 2.0f,
            (-3.0f * u2 + 2.0f * u + 1.0f) / 2.0f,
            (3.0f * u2 - 4.0f * u) / 2.0f,
            -(v * v) / 2.0f,
            u,
            1.0f - 3.0f * u,
            3.0f * u - 2.0f,
            v,
        };
        for (RwInt32 table = 0; table < rpSPLINENUMTABLES; table++)
            tables[table * rpSPLINETABLESIZE + i] = values[table];
    }
}

/* ---- Coefficient matrices ---- */

RwInt32 _splBuildSeries(RwInt32 a, RwInt32 b, RwInt32 index)
{
    RwInt32 previous = a;
    RwInt32 current = b;
    if (index <= 0)
        return a;
    for (RwInt32 i = 1; i < index; i++)
    {
        const RwInt32 next = 4 * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

RwReal *_splBuildCoefficientMatrix(RwInt32 w)
{
    RWFUNCTION();
    RWASSERTRET(w >= kMinWindow && w <= rpSPLINEMAXWINDOW, nullptr);
    const size_t bytes = sizeof(RwReal) * static_cast<size_t>(w) * static_cast<size_t>(w);
    auto *matrix = static_cast<RwReal *>(RwMalloc(bytes));
    if (!matrix)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }

    /* e: the series 1, 2, 7, ... with every second term from e[w - 2] down negated. */
    RwInt32 e[rpSPLINEMAXWINDOW];
    for (RwInt32 i = 0; i < w; i++)
        e[i] = _splBuildSeries(1, 2, i);
    for (RwInt32 i = w - 2; i >= 0; i -= 2)
        e[i] = -e[i];
    const double d = _splBuildSeries(1, 4, w - 2);
    const RwInt32 sigma = (w & 1) ? 2 : -2;

    for (RwInt32 i = 0; i < w; i++)
    {
        matrix[i * w] = static_cast<RwReal>(e[w - 1 - i] / d);
        for (RwInt32 j = 1; j <= i; j++)
            matrix[i * w + j] = static_cast<RwReal>(sigma * e[j] * e[w - 1 - i] / d);
    }
    matrix[(w - 1) * w + (w - 1)] = matrix[0];
    for (RwInt32 i = 0; i < w; i++)
        for (RwInt32 j = i + 1; j < w; j++)
            matrix[i * w + j] = matrix[(w - 1 - i) * w + (w - 1 - j)];
    return matrix;
}
