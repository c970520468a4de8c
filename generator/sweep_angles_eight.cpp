// The sweep table's four-lane sines and cosines (see sweep_angles_p.h and eight_lanes.h).
// Must not: be called where kEightLanes is false, or reorder a lane's operations against SinCos.
#include "generator/sweep_angles_p.h"

#if defined(MORVANE_EIGHT_LANES)
#include <immintrin.h>

#include "support/maths.h"

namespace morvane {
namespace {

using namespace maths_detail;

struct FourSums {
  __m256d sum, error;
};

// FastTwoSum, lane by lane.
MORVANE_AVX2 [[gnu::always_inline]] inline FourSums FastTwoSumFour(__m256d a, __m256d b) {
  const __m256d s = _mm256_add_pd(a, b);
  return {s, _mm256_sub_pd(b, _mm256_sub_pd(s, a))};
}

MORVANE_AVX2 [[gnu::always_inline]] inline __m256d Twice(double v) { return _mm256_set1_pd(v); }

// Sine and cosine of angles[0..3] into out (interleaved); returns the lanes SinCos must redo.
MORVANE_AVX2 [[gnu::always_inline]] inline int FourAngles(__m256d x, double* out) {
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d ax = _mm256_andnot_pd(signBit, x);
  // Beyond the fast path (also NaN) or too small for it: SinCos's own branches.
  __m256d open = _mm256_or_pd(_mm256_cmp_pd(ax, Twice(kFastLimit), _CMP_NLT_UQ),
                              _mm256_cmp_pd(ax, Twice(0x1p-27), _CMP_LT_OQ));

  // Reduce(ax) for a table entry other than 0; entry 0 (next to a multiple of a quarter turn)
  // takes SinCos's other reduction.
  const __m256d t = _mm256_add_pd(_mm256_mul_pd(ax, Twice(kStepsPerRadian)), Twice(kRoundShifter));
  const __m256d i = _mm256_sub_pd(t, Twice(kRoundShifter));
  const __m256i steps = _mm256_and_si256(_mm256_castpd_si256(t), _mm256_set1_epi64x(0xFFFFF));
  const __m256i shifted = _mm256_add_epi64(steps, _mm256_set1_epi64x(128));
  const __m256i slot = _mm256_and_si256(shifted, _mm256_set1_epi64x(255));  // entry + 128
  const __m256i quadrant = _mm256_and_si256(_mm256_srli_epi64(shifted, 8), _mm256_set1_epi64x(3));
  open = _mm256_or_pd(open, _mm256_castsi256_pd(_mm256_cmpeq_epi64(slot, _mm256_set1_epi64x(128))));
  const __m256d r1 = _mm256_sub_pd(ax, _mm256_mul_pd(i, Twice(kStep1)));
  const __m256d p = _mm256_mul_pd(i, Twice(kStep2));
  const FourSums reduced = FastTwoSumFour(r1, _mm256_xor_pd(p, signBit));
  const __m256d d = reduced.sum, lo = reduced.error;

  // The four lanes' table entries, transposed into head and tail vectors.
  alignas(32) int64_t slots[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(slots), slot);
  const SinCosEntry* entries = kSinCosTable.entries;
  const __m256d e0 = _mm256_loadu_pd(&entries[slots[0]].sinHead);
  const __m256d e1 = _mm256_loadu_pd(&entries[slots[1]].sinHead);
  const __m256d e2 = _mm256_loadu_pd(&entries[slots[2]].sinHead);
  const __m256d e3 = _mm256_loadu_pd(&entries[slots[3]].sinHead);
  const __m256d heads01 = _mm256_unpacklo_pd(e0, e1), tails01 = _mm256_unpackhi_pd(e0, e1);
  const __m256d heads23 = _mm256_unpacklo_pd(e2, e3), tails23 = _mm256_unpackhi_pd(e2, e3);
  const __m256d sinHead = _mm256_permute2f128_pd(heads01, heads23, 0x20);
  const __m256d cosHead = _mm256_permute2f128_pd(heads01, heads23, 0x31);
  const __m256d sinTail = _mm256_permute2f128_pd(tails01, tails23, 0x20);
  const __m256d cosTail = _mm256_permute2f128_pd(tails01, tails23, 0x31);

  // SinCosOfReduced for the sine and for the cosine.
  const __m256d split = _mm256_mul_pd(Twice(134217729.0), d);
  const __m256d dHigh = _mm256_sub_pd(split, _mm256_sub_pd(split, d));
  const __m256d dLow = _mm256_sub_pd(d, dHigh);
  const __m256d d2 = _mm256_mul_pd(d, d);
  const __m256d sinA = _mm256_add_pd(sinHead, sinTail), cosA = _mm256_add_pd(cosHead, cosTail);
  const __m256d sinSeries = _mm256_add_pd(
      Twice(-1.0 / 6),
      _mm256_mul_pd(d2, _mm256_add_pd(Twice(1.0 / 120), _mm256_mul_pd(d2, Twice(-1.0 / 5040)))));
  const __m256d cosSeries = _mm256_add_pd(
      Twice(-0.5), _mm256_mul_pd(d2, _mm256_add_pd(Twice(1.0 / 24), _mm256_mul_pd(d2, Twice(-1.0 / 720)))));
  const __m256d d3 = _mm256_mul_pd(d2, d);
  const __m256d loD = _mm256_mul_pd(lo, d);

  const FourSums sh = FastTwoSumFour(sinHead, _mm256_mul_pd(cosHead, dHigh));
  const __m256d sSmall = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(sinTail, _mm256_add_pd(_mm256_mul_pd(cosHead, dLow), _mm256_mul_pd(cosTail, d))),
                    _mm256_sub_pd(_mm256_mul_pd(cosA, lo), _mm256_mul_pd(sinA, loD))),
      sh.error);
  const __m256d sTail = _mm256_add_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(sinA, d2), cosSeries), _mm256_mul_pd(_mm256_mul_pd(cosA, d3), sinSeries)),
      sSmall);
  const FourSums s = FastTwoSumFour(sh.sum, sTail);

  const FourSums ch = FastTwoSumFour(cosHead, _mm256_xor_pd(_mm256_mul_pd(sinHead, dHigh), signBit));
  const __m256d cSmall = _mm256_add_pd(
      _mm256_sub_pd(_mm256_sub_pd(cosTail, _mm256_add_pd(_mm256_mul_pd(sinHead, dLow), _mm256_mul_pd(sinTail, d))),
                    _mm256_add_pd(_mm256_mul_pd(sinA, lo), _mm256_mul_pd(cosA, loD))),
      ch.error);
  const __m256d cTail = _mm256_sub_pd(
      _mm256_mul_pd(_mm256_mul_pd(cosA, d2), cosSeries), _mm256_mul_pd(_mm256_mul_pd(sinA, d3), sinSeries));
  const FourSums c = FastTwoSumFour(ch.sum, _mm256_add_pd(cTail, cSmall));

  // Either rounding left open: SinCos redoes the lane (it takes the slow path for that result).
  const __m256d test = Twice(kRoundingTest);
  open = _mm256_or_pd(open, _mm256_cmp_pd(s.sum, _mm256_add_pd(s.sum, _mm256_mul_pd(s.error, test)), _CMP_NEQ_UQ));
  open = _mm256_or_pd(open, _mm256_cmp_pd(c.sum, _mm256_add_pd(c.sum, _mm256_mul_pd(c.error, test)), _CMP_NEQ_UQ));

  // The quadrant decides which is which and the signs: the sine is ±(even ? s : c), negated
  // when (quadrant & 2) differs from x < 0; the cosine ±(even ? c : s), negated when
  // (quadrant + 1) & 2.
  const __m256d odd = _mm256_castsi256_pd(
      _mm256_cmpeq_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1)));
  const __m256d sineValue = _mm256_blendv_pd(s.sum, c.sum, odd);
  const __m256d cosineValue = _mm256_blendv_pd(c.sum, s.sum, odd);
  const __m256d quadrantSign =
      _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(2)), 62));
  const __m256d sineSign = _mm256_xor_pd(quadrantSign, _mm256_and_pd(x, signBit));
  const __m256d cosineSign = _mm256_castsi256_pd(_mm256_slli_epi64(
      _mm256_and_si256(_mm256_add_epi64(quadrant, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(2)), 62));
  const __m256d sine = _mm256_xor_pd(sineValue, sineSign);
  const __m256d cosine = _mm256_xor_pd(cosineValue, cosineSign);
  // (s0 s1 s2 s3), (c0 c1 c2 c3) -> (s0 c0 s1 c1), (s2 c2 s3 c3).
  const __m256d low = _mm256_unpacklo_pd(sine, cosine), high = _mm256_unpackhi_pd(sine, cosine);
  _mm256_storeu_pd(out, _mm256_permute2f128_pd(low, high, 0x20));
  _mm256_storeu_pd(out + 4, _mm256_permute2f128_pd(low, high, 0x31));
  return _mm256_movemask_pd(open);
}

}  // namespace

MORVANE_AVX2 void SinesAndCosinesEight(double* values, int32_t count) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    double* out = values + 2 * i;
    const __m256d angles = _mm256_set_pd(out[6], out[4], out[2], out[0]);
    const int open = FourAngles(angles, out);
    if (open == 0) continue;
    alignas(32) double x[4];
    _mm256_store_pd(x, angles);
    for (int lane = 0; lane < 4; ++lane) {
      if ((open >> lane) & 1) SinCos(x[lane], out[2 * lane], out[2 * lane + 1]);
    }
  }
  for (; i < count; ++i) SinCos(values[2 * i], values[2 * i], values[2 * i + 1]);
}

}  // namespace morvane
#endif
