// Nearest-point map lookups around the midpoint of a cell. The full
// interpolation library is checked against its Python model in
// tests/system/oracle_ifx.py; this pins the rounding at exactly one half,
// which goes to the upper point on each axis, in every kind of lookup map.
#include <gtest/gtest.h>

#include "Ifx.h"

namespace {

// Rows along X, Ny = 2 values per row: value of point (ix, iy) is
// 10 * (ix * 2 + iy), so the result names the point chosen.
template <typename T>
struct Map {
  const T vals[6] = {0, 10, 20, 30, 40, 50};
  const T xAxis[3] = {0, 10, 20};   // interval 10
  const T yAxis[2] = {0, 100};      // interval 100
  T (*dist)(T, T, T, T, const T*, const T*, const T*);
  T (*fixI)(T, T, T, T, const T*, T, T, T, T);
  T (*fixS)(T, T, T, T, const T*, T, T, T, T);  // shifts 3 and 6: axes 0, 8, 16 and 0, 64

  void Check() const {
    struct Case {
      int x, y, want;
    };
    // ratio exactly 1/2 on an axis goes up, just below it stays
    const Case cases[] = {
        {5, 50, 30}, {4, 49, 0}, {5, 49, 20}, {4, 50, 10},
        {15, 50, 50}, {15, 49, 40}, {14, 50, 30},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
      EXPECT_EQ(dist(T(c.x), T(c.y), 3, 2, xAxis, yAxis, vals), c.want);
      EXPECT_EQ(fixI(T(c.x), T(c.y), 3, 2, vals, 0, 10, 0, 100), c.want);
    }
    // shift axes: X 0, 8, 16 and Y 0, 64; 4 and 32 are the midpoints
    const Case shifted[] = {
        {4, 32, 30}, {3, 31, 0}, {4, 31, 20}, {3, 32, 10}, {12, 32, 50}, {11, 32, 30},
    };
    for (const Case& c : shifted) {
      SCOPED_TRACE(testing::Message() << "shift (" << c.x << ", " << c.y << ")");
      EXPECT_EQ(fixS(T(c.x), T(c.y), 3, 2, vals, 0, 3, 0, 6), c.want);
    }
  }
};

TEST(IfxLkUpMap, RatioOfExactlyOneHalfGoesToTheUpperPoint) {
  Map<sint16>{.dist = Ifx_IntLkUpMap_s16s16_s16, .fixI = Ifx_IntLkUpFixIMap_s16s16_s16,
              .fixS = Ifx_IntLkUpFixMap_s16s16_s16}
      .Check();
  Map<uint16>{.dist = Ifx_IntLkUpMap_u16u16_u16, .fixI = Ifx_IntLkUpFixIMap_u16u16_u16,
              .fixS = Ifx_IntLkUpFixMap_u16u16_u16}
      .Check();
  Map<sint8>{.dist = Ifx_IntLkUpMap_s8s8_s8, .fixI = Ifx_IntLkUpFixIMap_s8s8_s8, .fixS = Ifx_IntLkUpFixMap_s8s8_s8}
      .Check();
  Map<uint8>{.dist = Ifx_IntLkUpMap_u8u8_u8, .fixI = Ifx_IntLkUpFixIMap_u8u8_u8, .fixS = Ifx_IntLkUpFixMap_u8u8_u8}
      .Check();
}

}  // namespace
