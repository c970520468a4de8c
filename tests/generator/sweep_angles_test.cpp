#include "generator/sweep_angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "generator/sweep_angles_p.h"
#include "support/maths.h"

namespace morvane {
namespace {

std::string Hex(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

#if defined(MORVANE_EIGHT_LANES)
// The four-lane sines and cosines against SinCos, bit for bit, on a list of angles whose length
// is not a multiple of four (the last ones go one at a time).
void ExpectSinCosBits(const std::vector<double>& angles) {
  std::vector<double> values(2 * angles.size());
  for (size_t i = 0; i < angles.size(); ++i) values[2 * i] = angles[i];
  SinesAndCosinesEight(values.data(), static_cast<int32_t>(angles.size()));
  int differences = 0;
  for (size_t i = 0; i < angles.size(); ++i) {
    double sine = 0, cosine = 0;
    SinCos(angles[i], sine, cosine);
    if (std::bit_cast<uint64_t>(values[2 * i]) != std::bit_cast<uint64_t>(sine) ||
        std::bit_cast<uint64_t>(values[2 * i + 1]) != std::bit_cast<uint64_t>(cosine)) {
      if (++differences <= 10) {
        ADD_FAILURE() << "x = " << Hex(angles[i]) << ": " << Hex(values[2 * i]) << ", " << Hex(values[2 * i + 1])
                      << " for " << Hex(sine) << ", " << Hex(cosine);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}
#endif

// Every sweep as the table steps it (floats advanced by the angle step from each offset's start,
// starting angles of both signs), angles next to multiples of a quarter turn (the other
// reduction), random doubles on both sides of the fast path's limit, and the values it leaves to
// the slow path: zeros, tiny angles, infinities and NaN, mixed into groups with ordinary ones.
TEST(SweepSines, FourLanesGiveTheBitsOfSinCos) {
#if defined(MORVANE_EIGHT_LANES)
  if (!kEightLanes) GTEST_SKIP() << "no AVX2 on this processor";
  std::vector<double> angles;
  for (int start : {0, 228, -45, 359, -720}) {
    for (int k = 0; k <= 360; ++k) {
      float theta = static_cast<float>(static_cast<double>(k) * kFullTurn / 360.0 +
                                       static_cast<double>(static_cast<float>(start * kFullTurn / 360.0)));
      for (int step = 0; step < 201; ++step, theta += kAngleStep) angles.push_back(theta);
    }
  }
  for (int quarter = -170; quarter <= 170; ++quarter) {
    const double x = quarter * (kHalfTurn / 2);
    for (double v : {x, std::nextafter(x, 1e9), std::nextafter(x, -1e9), static_cast<double>(static_cast<float>(x))}) {
      angles.push_back(v);
    }
  }
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int n = 0; n < 20000; ++n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    angles.push_back((static_cast<double>(state >> 11) * 0x1p-53 * 2 - 1) * 300);
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double v : {0.0, -0.0, 0x1p-28, -0x1p-28, 0x1p-27, -0x1p-27, 0x1p-1074, 255.99999999999997, 256.0, -256.0,
                   1e300, -1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()}) {
    angles.push_back(v);
    angles.push_back(1.0);
    angles.push_back(-2.5);
  }
  angles.push_back(0.5);  // a count one past a multiple of four
  ExpectSinCosBits(angles);
#else
  GTEST_SKIP() << "no eight-lane code in this build";
#endif
}

}  // namespace
}  // namespace morvane
