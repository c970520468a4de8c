// Private to the chain search: the candidates of a ring that lies wholly inside an 8-bit frame
// tested eight at a time (AVX2, where the processor has it). Each candidate is worked out with
// the scalar search's double operations in its order (a product and a sum, truncated) and its
// pixel compared channel by channel as the scalar test does, so the first match is the same.
// One gather reads an 8-bit pixel whole; the 16-bit and float forms (two and three gathers per
// eight candidates) measured slower than the one-candidate test on searches that match early
// (Recursive Lines 8-12 %), and were dropped.
// Must not: be called where kEightLanes is false, or for a ring that leaves the frame.
#pragma once
#include <cstdint>

#include "raster/eight_lanes.h"
#include "raster/pixel_traits.h"

namespace morvane {

#if defined(MORVANE_EIGHT_LANES)
// The frame's pixel (x, y) lies y × rowStride + 4 × x bytes from `base`, and every byte offset
// of the frame is below 2^31. The ring's candidates are (sine × radius + fx, cosine × radius +
// fy) for the `count` interleaved sines and cosines of `angles`. Tests them in groups of eight
// from the first: returns the index of the first candidate whose pixel matches `source` (red,
// green and blue each within `threshold`, 0 ≤ threshold) or −1, and in `tested` how many were
// tested (the rest, fewer than eight, are the caller's).
MORVANE_AVX2 int32_t FirstMatchEight(const uint8_t* base, int32_t rowStride, double fx, double fy, double radius,
                                     const double* angles, int32_t count, const ShapeColour<Pixel8>& source,
                                     int32_t threshold, int32_t& tested);
#endif

}  // namespace morvane
