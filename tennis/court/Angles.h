// The game's angle functions. Angles are degrees in single precision; a
// heading is ATan2Deg(x, z) of a direction (0 along +z, 90 along +x), and the
// direction of heading h is (SinDeg(h), 0, CosDeg(h)).
//
// The radian functions are the C library's double-precision ones rounded to
// float, so every build gives the same bits; the degree forms convert with the
// single-precision pi 3.1415927.
#pragma once

// Brings an angle into [-180, 180] by whole turns, writes it back and returns
// it. A value beyond +-1080 (three turns) is taken as garbage and becomes 0.
// Inline: the ball's flight calls it every step.
inline float NormaliseAngle(float *angle)
{
    float a = *angle;
    if (a > 1080.0f || a < -1080.0f) {
        *angle = 0.0f;
        return 0.0f;
    }
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    *angle = a;
    return a;
}

float ATan2Deg(float y, float x);
float ATan2Rad(float y, float x);
float SinDeg(float degrees);
float CosDeg(float degrees);
float TanDeg(float degrees);
float SinRad(float radians);
float CosRad(float radians);
float TanRad(float radians);

float FloatAbs(float value);
float FloatSqrt(float value);
// -1, 0 or 1.
int FloatSign(float value);
