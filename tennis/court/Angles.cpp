// The angle functions; see Angles.h.
#include "Angles.h"

#include <cmath>

namespace {
// Wraps the C library's trigonometry in float arguments and results. The degree forms only convert
// and call the radian forms, so both share one rounding path; ATan2Deg(1, 0) goes through
// 1.5707964 radians to 90.
constexpr float kPi = 3.1415927f;
}

float ATan2Rad(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float SinRad(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float CosRad(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float TanRad(float radians) { return static_cast<float>(std::tan(static_cast<double>(radians))); }

float ATan2Deg(float y, float x) { return ATan2Rad(y, x) * 180.0f / kPi; }
float SinDeg(float degrees) { return SinRad(degrees * kPi / 180.0f); }
float CosDeg(float degrees) { return CosRad(degrees * kPi / 180.0f); }
float TanDeg(float degrees) { return TanRad(degrees * kPi / 180.0f); }

float FloatAbs(float value) { return std::fabs(value); }
float FloatSqrt(float value) { return std::sqrt(value); }

int FloatSign(float value)
{
    // Both tests are strict, so 0.0, -0.0 and NaN fall through to 0.
    if (value > 0.0f)
        return 1;
    if (value < 0.0f)
        return -1;
    return 0;
}
