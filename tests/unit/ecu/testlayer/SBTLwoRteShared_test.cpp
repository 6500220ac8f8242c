// The shared copy helper over every alignment of both ends: word, half-word
// and byte phases must together copy exactly n bytes and touch nothing else.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "SBTLwoRte.h"

TEST(SBTLwoRteShared, MemCopyCopiesExactlyTheBytesAtEveryAlignment) {
  for (uint32 dst_off = 0u; dst_off < 4u; ++dst_off) {
    for (uint32 src_off = 0u; src_off < 4u; ++src_off) {
      for (uint32 n = 0u; n <= 13u; ++n) {
        alignas(4) std::array<uint8, 24> src{};
        alignas(4) std::array<uint8, 24> dst{};
        for (uint32 i = 0u; i < src.size(); ++i) src[i] = static_cast<uint8>(0x40u + i);
        dst.fill(0xEEu);
        std::array<uint8, 24> want = dst;
        std::memcpy(want.data() + dst_off, src.data() + src_off, n);
        kvo_SBTLwoRte_MemCopy(dst.data() + dst_off, src.data() + src_off, n);
        EXPECT_EQ(dst, want) << "dst+" << dst_off << " src+" << src_off << " n=" << n;
      }
    }
  }
}

TEST(SBTLwoRteShared, ClearBufferClearsOnlyTheFirstBytes) {
  std::array<uint8, 8> buf;
  buf.fill(0xA5u);
  kvo_SBTLwoRte_ClearBuffer(buf.data(), 5u);
  EXPECT_EQ(buf, (std::array<uint8, 8>{0, 0, 0, 0, 0, 0xA5u, 0xA5u, 0xA5u}));
}
