// Private to the sweep table: the sines and cosines of a sweep's angles four at a time (AVX2,
// where the processor has it). Each lane does SinCos's double operations in its order, so a lane
// the fast path settles gets SinCos's bits; a lane it leaves open (an angle near a multiple of a
// quarter turn, one beyond the fast path's range, or a rounding too close to call) is worked out
// by SinCos itself.
// Must not: be called where kEightLanes is false.
#pragma once
#include <cstdint>

#include "raster/eight_lanes.h"

namespace morvane {

#if defined(MORVANE_EIGHT_LANES)
// values[2i] holds angle i (i < count) on entry; on return values[2i] and values[2i + 1] hold
// its sine and cosine as SinCos gives them.
MORVANE_AVX2 void SinesAndCosinesEight(double* values, int32_t count);
#endif

}  // namespace morvane
