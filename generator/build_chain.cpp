#include "generator/build_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "generator/ring_candidates_p.h"
#include "support/numeric.h"

namespace morvane {
namespace {

template <class P>
inline bool ChannelMatches(typename P::Channel a, typename P::Channel b,
                           SettingLevel<P> threshold) {
  if constexpr (std::is_floating_point_v<typename P::Channel>) {
    float d = a - b;
    if (d < 0) d = -d;
    return d <= threshold;
  } else {
    int32_t d = static_cast<int32_t>(a) - static_cast<int32_t>(b);
    if (d < 0) d = -d;
    return d <= threshold;
  }
}

// The offset of a ring's sweep: the ring's random draw, or 0 without randomization (which draws
// nothing).
inline int32_t RingOffset(RandomSource& random, int32_t randomization) {
  return randomization != 0 ? random.Next() % randomization : 0;
}

// The pixels of the input the chain search reads: a candidate's pixel, and the first candidates
// of the rings ahead asked for before they are read.
template <class P>
class RingReader {
 public:
  using Ch = typename P::Channel;

  // Candidates read on the rings of radius up to maxRadius, whose offsets are drawn from
  // `randomization` (0: none).
  RingReader(const InputSurface<P>& input, int32_t maxRadius, const SweepAngles& sweeps, int32_t randomization)
      : input_(input),
        sweeps_(sweeps),
        randomization_(randomization),
        maxRadius_(maxRadius),
        bandLeft_(-static_cast<int64_t>(maxRadius)),
        bandRight_(static_cast<int64_t>(input.width) + maxRadius),
        bandBottom_(static_cast<int64_t>(input.height) + maxRadius),
        // Asking for pixels ahead pays only when the frame is larger than the caches; on a small
        // one it is work for nothing.
        prefetch_(static_cast<int64_t>(input.height) * input.rowStride * static_cast<int64_t>(sizeof(Ch)) >
                  (int64_t{1} << 20)) {}

  bool Prefetching() const { return prefetch_; }

  // The pixel the candidate (sine, cosine) of the ring of radius `at` around (fx, fy) reads, or
  // null when it lies outside the band around the image, where the ring's sweep ends.
  [[gnu::always_inline]] const Ch* PixelInBand(double fx, double fy, double sine, double cosine, double at) const {
    const int32_t x = TruncToInt32(sine * at + fx);
    const int32_t y = TruncToInt32(cosine * at + fy);
    if (x < bandLeft_ || y < bandLeft_ || x >= bandRight_ || y >= bandBottom_) return nullptr;
    const Ch* pixel = input_.PixelAt(MirrorCoordinate(x, input_.width), MirrorCoordinate(y, input_.height));
    if (prefetch_) PrefetchLine(pixel);
    return pixel;
  }

  // Asks for the first few candidates of each ring after `asked` up to `through` (at most the
  // largest), drawing their offsets from `peek`, which must stand after ring asked's draw; leaves
  // `asked` and `peek` after the last ring asked for.
  void AskForRings(double fx, double fy, int32_t through, int32_t& asked, RandomSource& peek) const {
    if (!prefetch_) return;
    while (asked < maxRadius_ && asked < through) {
      ++asked;
      const int32_t k = RingOffset(peek, randomization_);
      int32_t count = 0;
      const double* angles = sweeps_.Table(k, count);
      if (angles == nullptr) return;
      const double radius = static_cast<float>(asked);
      for (int32_t i = 0; i < kAheadPerRing && i < count; ++i) {
        if (PixelInBand(fx, fy, angles[2 * i], angles[2 * i + 1], radius) == nullptr) break;
      }
    }
  }

  // How many rings ahead to ask for while a ring of `count` candidates is swept: the next one,
  // or, for rings of one or two candidates (a narrow "Angle Range", each candidate on a row of its
  // own), as many as hold about kAheadCandidates.
  static int32_t RingsAhead(int32_t count) {
    return count >= kAheadCandidates / 2 ? 1 : kAheadCandidates / std::max(count, 1);
  }

 private:
  static constexpr int32_t kAheadPerRing = 4;
  static constexpr int32_t kAheadCandidates = 8;

  const InputSurface<P>& input_;
  const SweepAngles& sweeps_;
  int32_t randomization_, maxRadius_;
  int64_t bandLeft_, bandRight_, bandBottom_;
  bool prefetch_;
};

}  // namespace

template <class P>
void PrefetchChainStart(const InputSurface<P>& input, int32_t x0, int32_t y0, const GeneratorSettings<P>& settings,
                        const SweepAngles& sweeps, RandomSource random) {
  const int32_t size = ClampRadiusSetting(settings.size);
  const int32_t maxRadius = size + ClampRadiusSetting(settings.sizeGrowth);
  if (size > maxRadius) return;
  const RingReader<P> reader(input, maxRadius, sweeps, settings.angleRandomization);
  if (!reader.Prefetching()) return;
  PrefetchLine(input.PixelAt(x0, y0));
  RandomSource first = random;
  const int32_t k = RingOffset(first, settings.angleRandomization);
  int32_t count = 0;
  if (sweeps.Table(k, count) == nullptr) return;
  int32_t asked = size - 1;
  reader.AskForRings(x0, y0, size - 1 + RingReader<P>::RingsAhead(count), asked, random);
}

template <class P>
int32_t BuildChain(const InputSurface<P>& input, int32_t x0, int32_t y0,
                   const ShapeColour<P>& source, const GeneratorSettings<P>& settings,
                   const SweepAngles& sweeps, RandomSource& random, Chain& chain) {
  using Ch = typename P::Channel;

  int64_t wanted = settings.recursive == 1 ? settings.recursionSteps : 1;
  if (settings.shapeType == kCurve || settings.shapeType == kTriangle) ++wanted;
  if (wanted > kChainCapacity - 1) wanted = kChainCapacity - 1;

  chain.x[0] = x0;
  chain.y[0] = y0;
  chain.count = 1;

  const int32_t size = ClampRadiusSetting(settings.size);
  const int32_t maxRadius = size + ClampRadiusSetting(settings.sizeGrowth);
  if (size > maxRadius) return 1;

  const int32_t width = input.width;
  const int32_t height = input.height;

  const int32_t randomization = settings.angleRandomization;

  const Ch sourceRed = source.channel[2];
  const Ch sourceGreen = source.channel[1];
  const Ch sourceBlue = source.channel[0];
  const SettingLevel<P> threshold = settings.matchThreshold;

  // A source colour with a NaN channel matches no pixel (its differences are NaN), nor does one
  // with an infinite channel while the threshold is finite (its differences are NaN or infinite):
  // the search cannot find a point. Only the rings' random draws are made, as the sweep would make
  // them, and the chain stays at its start.
  if constexpr (std::is_floating_point_v<Ch>) {
    const auto hopeless = [threshold](Ch c) {
      return std::isnan(c) || (std::isinf(c) && threshold != std::numeric_limits<float>::infinity());
    };
    if (hopeless(sourceRed) || hopeless(sourceGreen) || hopeless(sourceBlue)) {
      if (randomization != 0) {
        for (int32_t r = size; r <= maxRadius; ++r) random.Next();
      }
      return chain.count;
    }
  }

  const RingReader<P> reader(input, maxRadius, sweeps, randomization);
  const bool prefetch = reader.Prefetching();
  const auto matches = [&](const Ch* pixel) {
    return ChannelMatches<P>(pixel[1], sourceRed, threshold) &&
           ChannelMatches<P>(pixel[2], sourceGreen, threshold) &&
           ChannelMatches<P>(pixel[3], sourceBlue, threshold);
  };

  // The sweep's candidates are worked out kAhead places before they are tested, each once, and
  // their pixels asked for then: the frame is far larger than the caches and the candidates of a
  // ring lie on different rows. Working out a few past the sweep's end changes nothing. Only the
  // pixel is kept; the point is worked out again for the candidate that matches.
  // Sixteen: eight left the search waiting on the input's pixels (a 1080p frame's rows are pages
  // apart), and sixteen measured 3-20 % quicker on the searching presets.
  constexpr int32_t kAhead = 16;
  const Ch* ahead[kAhead];

  // Rings inside an 8-bit frame are tested eight candidates at a time where the processor can
  // and the frame's byte offsets fit the lanes' 32 bits (a negative threshold, which no control
  // gives, matches nothing and keeps the one-candidate test).
  const bool eightLanes = std::is_same_v<P, Pixel8> && kEightLanes && threshold >= 0 && input.rowStride > 0 &&
                          int64_t{height} * input.rowStride <= INT32_MAX;

  while (chain.count - 1 < wanted) {
    const int32_t px = chain.x[chain.count - 1];
    const int32_t py = chain.y[chain.count - 1];
    const double fx = px, fy = py;
    bool found = false;
    // The rings up to `asked` have had their first pixels asked for; `peek` holds the random
    // sequence after ring asked's draw (a copy: the sequence itself is untouched).
    int32_t asked = size;
    RandomSource peek = random;

    for (int32_t r = size; r <= maxRadius && !found; ++r) {
      const int32_t k = RingOffset(random, randomization);
      const double radius = static_cast<float>(r);
      const auto record = [&](double sine, double cosine) {
        chain.x[chain.count] = TruncToInt32(sine * radius + fx);
        chain.y[chain.count] = TruncToInt32(cosine * radius + fy);
        chain.radius[chain.count - 1] = r;
        ++chain.count;
        found = true;
      };
      int32_t count = 0;
      const double* angles = sweeps.Table(k, count);
      if (angles == nullptr) {
        // Untabled sweeps (controls far out of range) work each angle out as they go.
        sweeps.Visit(k, [&](double sine, double cosine) {
          const Ch* pixel = reader.PixelInBand(fx, fy, sine, cosine, radius);
          if (pixel == nullptr) return false;
          if (matches(pixel)) {
            record(sine, cosine);
            return false;
          }
          return true;
        });
        continue;
      }
      // The next rings' first pixels, asked for now: their offsets are the next random draws
      // (taken from a copy, so the sequence is untouched), and when this ring finds nothing they
      // are what the search reads next.
      const auto askForNextRing = [&]() __attribute__((always_inline)) {
        if (asked <= r) {
          asked = r;
          peek = random;
        }
        reader.AskForRings(fx, fy, r + RingReader<P>::RingsAhead(count), asked, peek);
      };
      // Tests the candidates in sweep order; pixelOf(i) is candidate i's pixel.
      const auto sweep = [&](auto&& pixelOf) __attribute__((always_inline)) {
        for (int32_t i = 0; i < kAhead && i < count; ++i) ahead[i] = pixelOf(i);
        askForNextRing();
        for (int32_t i = 0; i < count; ++i) {
          const Ch* pixel = ahead[i % kAhead];
          if (pixel == nullptr) return;
          if (i + kAhead < count) ahead[i % kAhead] = pixelOf(i + kAhead);
          if (matches(pixel)) {
            record(angles[2 * i], angles[2 * i + 1]);
            return;
          }
        }
      };
      // A ring that lies inside the image reads every candidate where it falls: sine and cosine
      // lie within ±1, so each coordinate, rounded and truncated, stays within the point's
      // coordinate ± |r| (monotonic rounding, whole end points), which needs no band test, no
      // reflection and no saturation.
      const int64_t span = std::llabs(int64_t{r});
      if (px - span >= 0 && px + span < width && py - span >= 0 && py + span < height) {
        const auto pixelOf = [&](int32_t i) __attribute__((always_inline)) {
          const Ch* pixel = input.PixelAt(static_cast<int32_t>(angles[2 * i] * radius + fx),
                                          static_cast<int32_t>(angles[2 * i + 1] * radius + fy));
          if (prefetch) PrefetchLine(pixel);
          return pixel;
        };
#if defined(MORVANE_EIGHT_LANES)
        if constexpr (std::is_same_v<P, Pixel8>) {
          if (eightLanes && count >= 8) {
            askForNextRing();
            int32_t tested = 0;
            const int32_t at =
                FirstMatchEight(input.base, input.rowStride, fx, fy, radius, angles, count, source, threshold, tested);
            if (at >= 0) {
              record(angles[2 * at], angles[2 * at + 1]);
            } else {
              for (int32_t i = tested; i < count; ++i) {  // the last few one at a time
                if (matches(pixelOf(i))) {
                  record(angles[2 * i], angles[2 * i + 1]);
                  break;
                }
              }
            }
            continue;
          }
        }
#endif
        sweep(pixelOf);
      } else {
        sweep([&](int32_t i) __attribute__((always_inline)) {
          return reader.PixelInBand(fx, fy, angles[2 * i], angles[2 * i + 1], radius);
        });
      }
    }
    if (!found) break;
  }
  return chain.count;
}

#define MORVANE_INSTANTIATE(P)                                                              \
  template void PrefetchChainStart<P>(const InputSurface<P>&, int32_t, int32_t, const GeneratorSettings<P>&, \
                                      const SweepAngles&, RandomSource);                           \
  template int32_t BuildChain<P>(const InputSurface<P>&, int32_t, int32_t, const ShapeColour<P>&, \
                                 const GeneratorSettings<P>&, const SweepAngles&, RandomSource&, \
                                 Chain&);
MORVANE_FOR_EACH_DEPTH(MORVANE_INSTANTIATE)
#undef MORVANE_INSTANTIATE

}  // namespace morvane
