// The chain search's eight-lane candidate test (see ring_candidates_p.h and eight_lanes.h).
// Must not: be called where kEightLanes is false.
#include "generator/ring_candidates_p.h"

#if defined(MORVANE_EIGHT_LANES)
#include <immintrin.h>

namespace morvane {
namespace {

// The byte offsets of candidates i .. i + 3 (in candidate order) of the ring.
MORVANE_AVX2 [[gnu::always_inline]] inline __m128i FourOffsets(const double* angles, __m256d radius, __m256d fx,
                                                                __m256d fy, __m128i stride) {
  const __m256d first = _mm256_loadu_pd(angles), second = _mm256_loadu_pd(angles + 4);
  // (s0 c0 s1 c1), (s2 c2 s3 c3) -> (s0 s2 s1 s3), (c0 c2 c1 c3) -> candidate order.
  const __m256d sines = _mm256_permute4x64_pd(_mm256_unpacklo_pd(first, second), 0xD8);
  const __m256d cosines = _mm256_permute4x64_pd(_mm256_unpackhi_pd(first, second), 0xD8);
  const __m128i x = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(sines, radius), fx));
  const __m128i y = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(cosines, radius), fy));
  return _mm_add_epi32(_mm_mullo_epi32(y, stride), _mm_slli_epi32(x, 2));
}

}  // namespace

MORVANE_AVX2 int32_t FirstMatchEight(const uint8_t* base, int32_t rowStride, double fx, double fy, double radius,
                                     const double* angles, int32_t count, const ShapeColour<Pixel8>& source,
                                     int32_t threshold, int32_t& tested) {
  const __m256d r = _mm256_set1_pd(radius), x0 = _mm256_set1_pd(fx), y0 = _mm256_set1_pd(fy);
  const __m128i stride = _mm_set1_epi32(rowStride);
  // Alpha, red, green, blue bytes: each colour byte within the threshold, alpha not compared.
  const __m256i wanted = _mm256_set1_epi32(static_cast<int32_t>(
      uint32_t{source.channel[2]} << 8 | uint32_t{source.channel[1]} << 16 | uint32_t{source.channel[0]} << 24));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold > 255 ? 255 : threshold));
  const __m256i alpha = _mm256_set1_epi32(0xFF), all = _mm256_set1_epi32(-1);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i low = FourOffsets(angles + 2 * i, r, x0, y0, stride);
    const __m128i high = FourOffsets(angles + 2 * i + 8, r, x0, y0, stride);
    const __m256i pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), _mm256_set_m128i(high, low), 1);
    const __m256i apart = _mm256_or_si256(_mm256_subs_epu8(pixels, wanted), _mm256_subs_epu8(wanted, pixels));
    const __m256i within = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(apart, limit), apart), alpha);
    const int matched = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(within, all)));
    if (matched != 0) {
      tested = i + 8;
      return i + __builtin_ctz(static_cast<unsigned>(matched));
    }
  }
  tested = i;
  return -1;
}

}  // namespace morvane
#endif
