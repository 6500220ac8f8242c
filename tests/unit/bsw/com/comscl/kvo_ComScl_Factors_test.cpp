// Scaling-factor computation of the signal conversion library.
#include <gtest/gtest.h>

#include <cmath>

#include "kvo_ComScl.h"

namespace {

// Checks the factor rows written by the receive and transmit computations, against worked examples
// and against rows printed by a model. A test describes a signal as App and Net values; Compute
// turns them into the library's parameter structures, runs one direction and returns the row it
// wrote, and ExpectRow compares that row field by field. Compute also checks that the neighbouring
// table rows keep their marker. Each call builds its own table, so the cases share no state and
// their order does not matter.
struct App {
  float32 n0, n1, factor, offset;
  uint8 netAppType, unitConvType;
};
struct Net {
  // Initialisers are positional, with raw and physical limits alternating: {0, 0.25, 0, -40, 0,
  // 60} describes a physical range of -40 to 60, while 200 in fifth place is a raw maximum.
  float32 n0, n1, minNet, minPhy, maxNet, maxPhy;
};
struct Row {
  int shift, a, b, c, d;
};

// Fills row 2 of a table whose other rows hold a marker.
Row Compute(bool rx, const App& a, const Net& n) {
  // The trailing 2 selects the table row, so it must agree with table[2] and with the rows listed
  // in the marker check below.
  const ComScl_Appl_Scl_AppParam_tst app{a.n0, a.n1, a.factor, a.offset, a.netAppType, a.unitConvType, 2u};
  const ComScl_Appl_Scl_NetParam_tst net{n.n0, n.n1, n.minNet, n.minPhy, n.maxNet, n.maxPhy};
  ComScl_Appl_Scl_Factors_tst table[4];
  // An unwritten row 2 would come back as 77, 7, 7, 7, 7, which no test expects, so a missing
  // write fails just like a stray one.
  for (auto& r : table) r = {77u, 7, 7, 7, 7};
  if (rx) {
    kvo_ComScl_getABCDFactors_Rx(table, &app, &net);
  } else {
    kvo_ComScl_getABCDFactors_Tx(table, &app, &net);
  }
  for (int i : {0, 1, 3}) {
    EXPECT_EQ(table[i].ShiftFactor, 77u) << "row " << i << " written";
    EXPECT_EQ(table[i].FactorA, 7) << "row " << i << " written";
  }
  const auto& r = table[2];
  return {r.ShiftFactor, r.FactorA, r.FactorB, r.FactorC, r.FactorD};
}

void ExpectRow(const Row& got, const Row& want, const char* what) {
  EXPECT_EQ(got.shift, want.shift) << what;
  EXPECT_EQ(got.a, want.a) << what;
  EXPECT_EQ(got.b, want.b) << what;
  EXPECT_EQ(got.c, want.c) << what;
  EXPECT_EQ(got.d, want.d) << what;
}

TEST(ComSclFactors, PowerTableAndAbs) {
  // The first argument has no effect: with 9 the result is still 2 to the power n. Exponents 32
  // and 255 give 0.
  for (uint8 n = 0; n < 32; ++n) EXPECT_EQ(kvo_ComScl_Power(9u, n), 1ull << n);
  EXPECT_EQ(kvo_ComScl_Power(2u, 32u), 0u);
  EXPECT_EQ(kvo_ComScl_Power(2u, 255u), 0u);
  EXPECT_EQ(kvo_ComScl_Abs(-2.5f), 2.5f);
  EXPECT_EQ(kvo_ComScl_Abs(2.5f), 2.5f);
}

// The worked examples: an exact shift, a shift limited by rounding error, a
// range too large for any shift, and an unknown unit conversion.
TEST(ComSclFactors, WorkedExamples) {
  ExpectRow(Compute(true, {0, 1, 0, 0, 0, 0}, {0, 0.5f, 0, 0, 200, 0}), {1, 0, 1, 2, 0}, "resolution 0.5");
  // 0.1 * 2^19 = 52428.8 rounds to B = 52429, and the application's resolution 1 becomes C = 2^19
  // = 524288.
  ExpectRow(Compute(true, {0, 1, 0, 0, 0, 0}, {0, 0.1f, 0, 0, 200, 0}), {19, 0, 52429, 524288, 0},
            "resolution 0.1");
  ExpectRow(Compute(true, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 1.5e9f, 0}), {0, 0, 1, 1, 0}, "range 1.5e9");
  // The zeros must replace the marker, so an unknown type still writes its row.
  ExpectRow(Compute(true, {0, 1, 0, 0, 0, 3}, {0, 0.1f, 0, 0, 200, 0}), {0, 0, 0, 0, 0}, "type 3");
  ExpectRow(Compute(false, {0, 1, 0, 0, 0, 3}, {0, 0.1f, 0, 0, 200, 0}), {0, 0, 0, 0, 0}, "type 3 transmit");
}

// Descriptions in both directions against a single-precision model of the
// algorithm (abcd_factors_model.py beside this file prints these rows).
TEST(ComSclFactors, AgreesWithFloat32Model) {
  struct Case {
    App app;
    Net net;
    Row rx, tx;
  };
  // In the fifth row, receive gives A = (-48 - -40) * 2^2 = -32, B = 0.75 * 4 = 3 and C = 0.5 * 4
  // = 2; transmit swaps the two sides. Type 1 applies factor and offset to the source side: -40 *
  // 1.8 + 32 - 10 = -50, times 2^18 is -13107200. Type 2 applies them to the target side: -40 -
  // (10 * 1.8 + 32) = -90, times 2^18 is -23592960.
  const Case cases[] = {
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 0.5f, 0.0f, 0.0f, 200.0f, 0.0f}, {1, 0, 1, 2, 0}, {1, 0, 2, 1, 0}},
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 0.10000000149011612f, 0.0f, 0.0f, 200.0f, 0.0f}, {19, 0, 52429, 524288, 0}, {16, 0, 65536, 6554, 0}},
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 1.0f, 0.0f, 0.0f, 1500000000.0f, 0.0f}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 0}},
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 3}, {0.0f, 0.10000000149011612f, 0.0f, 0.0f, 200.0f, 0.0f}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{-40.0f, 0.5f, 0.0f, 0.0f, 1, 0}, {-48.0f, 0.75f, 0.0f, 0.0f, 0.0f, 150.0f}, {2, -32, 3, 2, 0}, {19, 4194304, 262144, 393216, 0}},
      {{0.0f, 0.009999999776482582f, 0.0f, 0.0f, 1, 0}, {0.0f, 0.05000000074505806f, 0.0f, 0.0f, 4095.0f, 0.0f}, {15, 0, 1638, 328, 0}, {19, 0, 5243, 26214, 0}},
      {{10.0f, 0.25f, 1.7999999523162842f, 32.0f, 0, 1}, {-40.0f, 0.5f, 0.0f, -40.0f, 0.0f, 215.0f}, {18, -13107200, 235930, 65536, 0}, {19, 47185920, 235930, 262144, 0}},
      {{10.0f, 0.25f, 1.7999999523162842f, 32.0f, 0, 2}, {-40.0f, 0.5f, 0.0f, -40.0f, 0.0f, 215.0f}, {18, -23592960, 131072, 117965, 0}, {19, 26214400, 131072, 471859, 0}},
      {{0.0f, 3.5999999046325684f, 0.0f, 0.0f, 1, 1}, {0.0f, 0.009999999776482582f, 0.0f, 0.0f, 65535.0f, 0.0f}, {0, 0, 0, 4, 0}, {16, 0, 0, 655, 0}},
      {{2147483648.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0.0f}, {0, -2147483648, 1, 1, 0}, {0, -2147483648, -1, -1, 0}},
      {{0.0f, 0.30000001192092896f, 0.0f, 0.0f, 0, 0}, {0.0f, 0.699999988079071f, 1.0f, 0.0f, 100000.0f, 0.0f}, {11, 0, 1434, 614, 0}, {14, 0, 4915, 11469, 0}},
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 0.0010000000474974513f, 0.0f, 0.0f, 3000000000.0f, 0.0f}, {0, 0, 1, 1000, 0}, {0, 0, 1000, 1, 0}},
      {{0.0f, 9.999999747378752e-05f, 0.0f, 0.0f, 1, 0}, {1000.0f, 2.0f, 5.0f, 0.0f, 250.0f, 0.0f}, {7, 128000, 256, 0, 0}, {18, -262144000, 26, 524288, 0}},
      {{-5.5f, 0.125f, 2.0f, -3.0f, 0, 2}, {7.25f, 0.0625f, 0.0f, -100.0f, 0.0f, 100.0f}, {4, 340, 1, 4, 0}, {3, -136, 1, 1, 0}},
      {{0.0f, 7.0f, 0.0f, 0.0f, 1, 0}, {0.0f, 0.20000000298023224f, 1.0f, 0.0f, 70000000.0f, 0.0f}, {5, 0, 6, 224, 0}, {0, 0, 35, 1, 0}},
      {{0.0f, 0.0f, 0.0f, 0.0f, 0, 0}, {5.0f, 0.5f, 0.0f, 0.0f, 100.0f, 0.0f}, {0, 10, 1, 0, 0}, {1, -10, 0, 1, 0}},
      {{0.0f, 0.5f, 0.0f, 0.0f, 0, 0}, {3.0f, 0.0f, 0.0f, 0.0f, 1500000000.0f, 0.0f}, {0, 6, 0, 1, 0}, {0, -6, 1, 0, 0}},
      {{0.0f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.0f, 3000000000.0f, 0.0f, 0.0f, 10.0f, 0.0f}, {0, 0, 2147483647, 1, 0}, {0, 0, 1, 2147483647, 0}},
      {{INFINITY, 1.0f, 0.0f, 0.0f, 0, 0}, {INFINITY, -1.0f, 0.0f, 0.0f, 10.0f, 0.0f}, {0, 0, -1, 1, 0}, {0, 0, 1, -1, 0}},
  };
  // The rows also pin the limits: a resolution of 3e9 saturates to 2147483647, infinite N0 on both
  // sides gives A = 0, and an A of +2^31, too large for 32 signed bits, is expressed by negating
  // A, B and C together.
  for (const Case& c : cases) {
    const std::string what = "AppN0 " + std::to_string(c.app.n0) + " AppN1 " + std::to_string(c.app.n1) +
                             " type " + std::to_string(c.app.unitConvType) + " NetN1 " + std::to_string(c.net.n1);
    ExpectRow(Compute(true, c.app, c.net), c.rx, ("receive: " + what).c_str());
    ExpectRow(Compute(false, c.app, c.net), c.tx, ("transmit: " + what).c_str());
  }
}

// The transmit direction converts a physical input range with the
// application's N0 and N1 and takes a raw one as it stands.
TEST(ComSclFactors, TransmitRangeUsesApplicationSide) {
  // The lower end is (-40 - -40) / 0.5 = raw 0. With the network's N0 and N1 the ends would be raw
  // -160 and 240 instead.
  const Row byPhy = Compute(false, {-40, 0.5f, 0, 0, 1, 0}, {0, 0.25f, 0, -40, 0, 60});
  const Row byRaw = Compute(false, {-40, 0.5f, 0, 0, 1, 0}, {0, 0.25f, 0, 0, 200, 0});
  ExpectRow(byPhy, byRaw, "(60 - -40) / 0.5 = raw 200");
}

}  // namespace
