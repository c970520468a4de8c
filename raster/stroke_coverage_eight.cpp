// The stroke coverage's row and list evaluations eight pixels at a time (see eight_lanes.h): the
// operations of ClampedRowFour and ClampedList, lane by lane and in the same order.
// Must not: be called where kEightLanes is false.
#include "raster/stroke_coverage_p.h"

#if defined(MORVANE_EIGHT_LANES)
#include <immintrin.h>

namespace morvane {

// What a segment's groups share: its values in every lane (ry, rydy and lanes: a row's).
struct SegmentCoverage::EightLanes {
  __m256 ox, oy, dx, dy, len2, one, zero, half, fullSum, noneSum, ry, rydy;
  __m256d reach;
  __m256i lanes;
};

namespace {

using EightLanes = SegmentCoverage::EightLanes;

// The squared distances of eight pixels at offsets (rx, ry) from the segment's start; rydy is
// ry × dy.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 SquaredSums(const EightLanes& k, __m256 rx, __m256 ry,
                                                              __m256 rydy) {
  __m256 t = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(rx, k.dx), rydy), k.len2);
  t = _mm256_min_ps(t, k.one);   // t < 1 ? t : 1, NaN gives 1
  t = _mm256_max_ps(t, k.zero);  // t > 0 ? t : 0
  const __m256 ex = _mm256_sub_ps(rx, _mm256_mul_ps(t, k.dx));
  const __m256 ey = _mm256_sub_ps(ry, _mm256_mul_ps(t, k.dy));
  return _mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey));
}

// The clamped coverage of the squared distances `sum` by their square roots, taken only for the
// halves (four lanes) that hold a lane of `open`; the other lanes are left unspecified.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 CoverageOfRoots(const EightLanes& k, __m256 sum, int open) {
  const __m256d unused = _mm256_setzero_pd();
  const __m256d low =
      (open & 0x0F) ? _mm256_sub_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(sum))), k.reach)
                    : unused;
  const __m256d high =
      (open & 0xF0) ? _mm256_sub_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(sum, 1))), k.reach)
                    : unused;
  __m256 v = _mm256_sub_ps(k.half, _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low)));
  // Clamp: v ≤ 0 gives 0, v ≥ 1 gives 1, NaN stays.
  v = _mm256_andnot_ps(_mm256_cmp_ps(v, k.zero, _CMP_LE_OS), v);
  const __m256 above = _mm256_cmp_ps(v, k.one, _CMP_GE_OS);
  return _mm256_or_ps(_mm256_and_ps(above, k.one), _mm256_andnot_ps(above, v));
}

// The clamped coverage of eight pixels whose squared distances are `sum`.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 CoverageOfSums(const EightLanes& k, __m256 sum) {
  const __m256 full = _mm256_cmp_ps(sum, k.fullSum, _CMP_LE_OS);
  const __m256 decided = _mm256_or_ps(full, _mm256_cmp_ps(sum, k.noneSum, _CMP_GE_OS));
  const __m256 c = _mm256_and_ps(full, k.one);
  const int open = ~_mm256_movemask_ps(decided) & 0xFF;
  if (open == 0) return c;
  return _mm256_or_ps(_mm256_and_ps(decided, c), _mm256_andnot_ps(decided, CoverageOfRoots(k, sum, open)));
}

// The clamped coverage of pixels x .. x + 7 of a row.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 RowGroupOfEight(const EightLanes& k, int32_t x) {
  const __m256 rx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), k.lanes)), k.ox);
  return CoverageOfSums(k, SquaredSums(k, rx, k.ry, k.rydy));
}

// The squared distances of the eight listed pixels (x[i], y[i]), of any rows.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 ListSums(const EightLanes& k, const int32_t* x, const int32_t* y) {
  const __m256 rx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x))), k.ox);
  const __m256 ry = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y))), k.oy);
  return SquaredSums(k, rx, ry, _mm256_mul_ps(ry, k.dy));
}

// The clamped coverage of the eight listed pixels (x[i], y[i]).
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 ListGroupOfEight(const EightLanes& k, const int32_t* x,
                                                                   const int32_t* y) {
  return CoverageOfSums(k, ListSums(k, x, y));
}

}  // namespace

MORVANE_AVX2 void SegmentCoverage::FillEightLanes(EightLanes& k) const {
  k.ox = _mm256_set1_ps(ox_);
  k.oy = _mm256_set1_ps(oy_);
  k.dx = _mm256_set1_ps(dx_);
  k.dy = _mm256_set1_ps(dy_);
  k.len2 = _mm256_set1_ps(len2_);
  k.one = _mm256_set1_ps(1.0f);
  k.zero = _mm256_setzero_ps();
  k.half = _mm256_set1_ps(0.5f);
  k.fullSum = _mm256_set1_ps(fullSum_);
  k.noneSum = _mm256_set1_ps(noneSum_);
  k.reach = _mm256_set1_pd(static_cast<double>(reach_));
}

MORVANE_AVX2 void SegmentCoverage::ClampedRowEight(int32_t x0, int32_t y, int32_t count,
                                                               float* out) const {
  EightLanes k;
  FillEightLanes(k);
  k.ry = _mm256_set1_ps(static_cast<float>(y) - oy_);
  k.rydy = _mm256_mul_ps(k.ry, k.dy);
  k.lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) _mm256_storeu_ps(out + i, RowGroupOfEight(k, x0 + i));
  if (i < count) _mm256_storeu_ps(out + count - 8, RowGroupOfEight(k, x0 + count - 8));
}

namespace {

// For each set of lanes (bit l for lane l), one byte a lane: `packed`, their indices packed to
// the front; `spread`, the inverse, each set lane's rank among them, so that values packed to
// the front go back to their lanes.
struct LaneOrders {
  uint8_t packed[256][8];
  uint8_t spread[256][8];
  constexpr LaneOrders() : packed{}, spread{} {
    for (int mask = 0; mask < 256; ++mask) {
      int n = 0;
      for (int lane = 0; lane < 8; ++lane) {
        if (!(mask & (1 << lane))) continue;
        packed[mask][n] = static_cast<uint8_t>(lane);
        spread[mask][lane] = static_cast<uint8_t>(n++);
      }
    }
  }
};
constexpr LaneOrders kLaneOrders;

// One of kLaneOrders' rows as the lane indices of a permutation.
MORVANE_AVX2 [[gnu::always_inline]] inline __m256i LaneOrder(const uint8_t (&order)[8]) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(order)));
}

// A group of listed pixels some of whose coverages wait on their square roots: where it starts in
// the list, its undecided lanes, and where their sums start among the packed ones.
struct OpenGroup {
  int32_t first, lanes, packed;
};

// The pixels listed from `first` whose clamped coverage the squared distance alone decides: their
// coverage into out, and the sums of the others packed into `sums` from `pending` on, the group
// noted in `open` (at `groups`) when it has any. Returns the new number pending.
MORVANE_AVX2 [[gnu::always_inline]] inline int32_t DecideListGroup(const EightLanes& k, const int32_t* x,
                                                                   const int32_t* y, int32_t first, float* out,
                                                                   float* sums, OpenGroup* open, int32_t& groups,
                                                                   int32_t pending) {
  const __m256 sum = ListSums(k, x + first, y + first);
  const __m256 full = _mm256_cmp_ps(sum, k.fullSum, _CMP_LE_OS);
  const __m256 none = _mm256_cmp_ps(sum, k.noneSum, _CMP_GE_OS);
  _mm256_storeu_ps(out + first, _mm256_and_ps(full, k.one));
  const int lanes = ~_mm256_movemask_ps(_mm256_or_ps(full, none)) & 0xFF;
  if (lanes == 0) return pending;
  const __m256i order = LaneOrder(kLaneOrders.packed[lanes]);
  _mm256_storeu_ps(sums + pending, _mm256_permutevar8x32_ps(sum, order));
  open[groups++] = {first, lanes, pending};
  return pending + __builtin_popcount(static_cast<unsigned>(lanes));
}

}  // namespace

// A long list in two passes: first every pixel's squared distance, the decided coverages written
// at once and the undecided sums packed together; then the square roots of the packed sums, only
// the halves that hold one. A thin stroke leaves about half its pixels undecided, scattered so that nearly every group
// of four held one: the roots, the slowest operation, ran on about twice the lanes they needed.
// Short lists (the few pixels of a curve's segments) measured slower packed, the packing and the
// placing of each root costing more than the roots saved, and keep the groups as they are.
constexpr int32_t kPackedFrom = 64;
MORVANE_AVX2 void SegmentCoverage::ClampedListEight(const int32_t* x, const int32_t* y, int32_t count,
                                                    float* out) const {
  EightLanes k;
  FillEightLanes(k);
  if (count < kPackedFrom) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) _mm256_storeu_ps(out + i, ListGroupOfEight(k, x + i, y + i));
    if (i < count) _mm256_storeu_ps(out + count - 8, ListGroupOfEight(k, x + count - 8, y + count - 8));
    return;
  }
  constexpr int32_t kPart = 256;  // pixels decided before their roots are taken
  float sums[kPart + 16];
  OpenGroup open[kPart / 8 + 1];
  const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (int32_t from = 0; from < count; from += kPart) {
    const int32_t end = count - from > kPart ? from + kPart : count;
    int32_t pending = 0, groups = 0;
    int32_t i = from;
    for (; i + 8 <= end; i += 8) pending = DecideListGroup(k, x, y, i, out, sums, open, groups, pending);
    // The last group overlaps the one before it (the list has at least eight pixels); a pixel it
    // decides again gets the same value.
    if (i < end) pending = DecideListGroup(k, x, y, end - 8, out, sums, open, groups, pending);
    // The roots in place of the packed sums, then each group's put back into its lanes (its
    // packed values spread by their ranks), in list order.
    for (int32_t j = 0; j < pending; j += 8) {
      const int32_t n = pending - j < 8 ? pending - j : 8;
      _mm256_storeu_ps(sums + j, CoverageOfRoots(k, _mm256_loadu_ps(sums + j), (1 << n) - 1));
    }
    for (int32_t g = 0; g < groups; ++g) {
      const OpenGroup& group = open[g];
      const __m256 roots =
          _mm256_permutevar8x32_ps(_mm256_loadu_ps(sums + group.packed), LaneOrder(kLaneOrders.spread[group.lanes]));
      const __m256 lanes =
          _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(group.lanes), bits), bits));
      float* const o = out + group.first;
      _mm256_storeu_ps(o, _mm256_blendv_ps(_mm256_loadu_ps(o), roots, lanes));
    }
  }
}

namespace {

// The difference of eight pixels (see SubtractFollowingEight).
MORVANE_AVX2 [[gnu::always_inline]] inline __m256 Difference(__m256 c1, __m256 next) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 k = _mm256_sub_ps(c1, next);
  const __m256 v = _mm256_blendv_ps(one, k, _mm256_cmp_ps(k, one, _CMP_LT_OQ));  // NaN gives 1
  return _mm256_andnot_ps(_mm256_cmp_ps(c1, _mm256_setzero_ps(), _CMP_LE_OQ), v);
}

}  // namespace

MORVANE_AVX2 void SubtractFollowingEight(const float* following, float* out, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    _mm256_storeu_ps(out + i, Difference(_mm256_loadu_ps(out + i), _mm256_loadu_ps(following + i)));
  }
  if (i == count) return;
  // The last one to seven pixels through masked loads and stores, which leave the memory past
  // them alone.
  const __m256i mask = FirstLanes(count - i);
  _mm256_maskstore_ps(out + i, mask,
                      Difference(_mm256_maskload_ps(out + i, mask), _mm256_maskload_ps(following + i, mask)));
}

}  // namespace morvane
#endif
