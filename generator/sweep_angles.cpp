#include "generator/sweep_angles.h"

#include <algorithm>
#include <cstdlib>

#include "generator/sweep_angles_p.h"

namespace morvane {
namespace {

constexpr int64_t kMaxOffsets = 361;
constexpr int32_t kMaxSweepLength = 1024;

}  // namespace

SweepAngles::SweepAngles(int32_t startAngle, int32_t angleRandomization, int32_t angleRange,
                         WorkerPool* pool)
    : startTheta_(static_cast<float>(static_cast<double>(static_cast<float>(startAngle)) *
                                     kFullTurn / 360.0)),
      randomization_(angleRandomization) {
  const float range = static_cast<float>(angleRange);
  doubledRange_ = static_cast<double>(range + range);

  // Next() % r lies in 0 .. |r| − 1 whatever the sign of r (and in 0 .. 32767 for INT32_MIN).
  const int64_t offsets = angleRandomization == 0 ? 1 : std::llabs(int64_t{angleRandomization});
  if (offsets > kMaxOffsets) return;
  // The sweeps' lengths first (float additions only), so that the table is allocated once and
  // its parts can be filled in any order; a few sweeps per task on a pool, for both passes.
  first_.resize(static_cast<size_t>(offsets));
  counts_.resize(static_cast<size_t>(offsets));
  constexpr int32_t kSweepsPerTask = 8;
  const int32_t tasks = static_cast<int32_t>((offsets + kSweepsPerTask - 1) / kSweepsPerTask);
  const auto forEachTask = [pool, tasks, offsets](auto&& sweep) {
    const auto task = [&](int32_t t) {
      const int32_t end = static_cast<int32_t>(std::min<int64_t>(offsets, int64_t{t + 1} * kSweepsPerTask));
      for (int32_t k = t * kSweepsPerTask; k < end; ++k) sweep(k);
    };
    if (pool != nullptr && pool->Threads() > 1) {
      pool->ForEach(tasks, [&task](int32_t t) { task(t); });
    } else {
      for (int32_t t = 0; t < tasks; ++t) task(t);
    }
  };
  // A sweep longer than the table takes is marked −1.
  forEachTask([this](int32_t k) {
    int32_t count = 0;
    ForEachAngle(k, [&count](float) { return ++count <= kMaxSweepLength; });
    counts_[k] = count > kMaxSweepLength ? -1 : count;
  });
  size_t total = 0;
  for (int32_t k = 0; k < offsets; ++k) {
    if (counts_[k] < 0) {
      first_.clear();
      counts_.clear();
      return;
    }
    first_[k] = static_cast<int32_t>(2 * total);
    total += static_cast<size_t>(counts_[k]);
  }
  // Left uninitialised: the fill writes every entry.
  values_ = std::make_unique_for_overwrite<double[]>(2 * total);
  forEachTask([this](int32_t k) {
    double* const values = values_.get() + first_[k];
#if defined(MORVANE_EIGHT_LANES)
    if (kEightLanes) {
      // The angles first, then their sines and cosines four at a time in their place.
      double* out = values;
      ForEachAngle(k, [&out](float angle) {
        *out = angle;
        out += 2;
        return true;
      });
      SinesAndCosinesEight(values, counts_[k]);
      return;
    }
#endif
    double* out = values;
    ForEachAngle(k, [&out](float angle) {
      SinCos(angle, out[0], out[1]);
      out += 2;
      return true;
    });
  });
  tabled_ = true;
}

}  // namespace morvane
