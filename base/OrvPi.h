#pragma once
// pi rounded to T, for the engine and the controls' geometry alike: kPiOf<float> is 3.14159274f,
// and 2.0f * kPiOf<float> (exact) is 6.28318548f.

template <class T>
constexpr T kPiOf = static_cast<T>(3.14159265358979323846L);
