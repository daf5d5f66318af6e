// The matrix product one scalar step at a time, in the order every form of it
// must keep: ((v.x × right + v.y × up) + v.z × at) + pos, one rounding per
// operation; and special-valued operands that show a change of that order.
#pragma once

#include <cstring>
#include <limits>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

inline RwMatrix ScalarMatrixProduct(const RwMatrix &a, const RwMatrix &b)
{
    auto row = [&b](const RwV3d &v) -> RwV3d {
        RwV3d out;
        for (int i = 0; i < 3; i++)
        {
            const RwReal x = v.x * (&b.right.x)[i];
            const RwReal y = v.y * (&b.up.x)[i];
            const RwReal z = v.z * (&b.at.x)[i];
            const RwReal xy = x + y;
            (&out.x)[i] = xy + z;
        }
        return out;
    };
    RwMatrix out{};
    out.right = row(a.right);
    out.up = row(a.up);
    out.at = row(a.at);
    const RwV3d p = row(a.pos);
    out.pos = {p.x + b.pos.x, p.y + b.pos.y, p.z + b.pos.z};
    return out;
}

// True when the twelve floats agree bit for bit.
inline bool SameMatrixRows(const RwMatrix &a, const RwMatrix &b)
{
    for (const auto member : {&RwMatrix::right, &RwMatrix::up, &RwMatrix::at, &RwMatrix::pos})
    {
        if (std::memcmp(&(a.*member), &(b.*member), sizeof(RwV3d)) != 0)
            return false;
    }
    return true;
}

struct MatrixProductCase
{
    const char *name;
    RwMatrix a, b;
};

// Operands whose products depend on the order of the sums, on signed zeros, on
// denormals and underflow, and on overflow, infinities and one quiet NaN.
inline std::vector<MatrixProductCase> MatrixProductCases()
{
    const RwReal inf = std::numeric_limits<RwReal>::infinity();
    const RwReal nan = std::numeric_limits<RwReal>::quiet_NaN();
    const RwReal tiny = std::numeric_limits<RwReal>::denorm_min();
    auto m = [](RwV3d r, RwV3d u, RwV3d t, RwV3d p) {
        RwMatrix out{};
        out.right = r;
        out.up = u;
        out.at = t;
        out.pos = p;
        return out;
    };
    return {
        {"sums that cancel", m({1e8f, 1.0f, -1e8f}, {3.0f, -1e-8f, 1e8f}, {-1e8f, 1e8f, 0.5f}, {1e8f, 7.0f, -1e8f}),
         m({1.0f, 1e-8f, 1.0f}, {1.0f, 1.0f, 3.0f}, {1.0f, -1.0f, 1.0f}, {-1e8f, 1.0f, 0.1f})},
        {"signed zeros", m({-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f}),
         m({-0.0f, 1.0f, -1.0f}, {1.0f, -0.0f, 0.0f}, {-1.0f, 0.0f, -0.0f}, {-0.0f, -0.0f, 0.0f})},
        {"denormals and underflow", m({tiny, 1e-30f, -tiny}, {1e-20f, 1e-20f, 3e-39f}, {1.0f, tiny, 1e-38f}, {tiny, -tiny, 0.0f}),
         m({1e-10f, tiny, 0.5f}, {1e-20f, -1e-19f, 2.0f}, {tiny, 1.0f, -tiny}, {-tiny, tiny, 1e-45f})},
        {"overflow, infinities and a NaN", m({1e30f, -1e30f, 2.0f}, {inf, 1.0f, 0.0f}, {nan, 1.0f, 1.0f}, {1.0f, -inf, 3.0f}),
         m({1e30f, 1.0f, 0.0f}, {1e10f, -inf, 1.0f}, {1.0f, 2.0f, inf}, {inf, 0.0f, -1.0f})},
        {"fractions that round", m({2.0f, 0.5f, 0.0f}, {0.25f, 1.5f, -0.5f}, {0.0f, 0.75f, 3.0f}, {1.0f, -2.0f, 4.0f}),
         m({0.1f, 0.2f, 0.3f}, {1.0f / 3.0f, 0.7f, -0.9f}, {1.1f, 1.3f, 1.7f}, {0.01f, 0.02f, 0.03f})},
    };
}

} // namespace ostelin::test
