// The memory services against the C library, over lengths that cover every
// word/halfword/byte split and every alignment of both areas.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "kvo_BswSrv.h"

namespace {

constexpr size_t kPad = 8;    // untouched guard bytes on each side
// Nine 4-byte words and one byte.
constexpr size_t kMaxLen = 37;
// 61 bytes. The furthest access ends at 8 + 3 + 37 = 48, so 13 bytes remain behind it.
constexpr size_t kArea = kMaxLen + 2 * kPad + 8;

// With the array aligned to 8 and kPad equal to 8, the offset added in a test is exactly the
// misalignment.
struct alignas(8) Area {
  std::array<uint8, kArea> bytes;
};

void Fill(Area& a, uint8 seed) {
  // A step of 7 repeats only after 256 bytes, so all 61 bytes differ and a shifted copy shows.
  for (size_t i = 0; i < kArea; ++i) {
    a.bytes[i] = static_cast<uint8>(seed + i * 7u);
  }
}

TEST(BswSrvMemCopy, EqualsMemcpyForEveryLengthAndAlignment) {
  for (size_t dstOff = 0; dstOff < 4; ++dstOff) {
    for (size_t srcOff = 0; srcOff < 4; ++srcOff) {
      for (size_t len = 0; len <= kMaxLen; ++len) {
        Area src, dst, expected;
        Fill(src, 0x11);
        Fill(dst, 0xA0);
        // Starting from the same content lets the comparison of whole arrays catch writes outside
        // the range too.
        expected = dst;
        std::memcpy(&expected.bytes[kPad + dstOff], &src.bytes[kPad + srcOff], len);
        void* r =
            kvo_BswSrv_MemCopy(&dst.bytes[kPad + dstOff], &src.bytes[kPad + srcOff], static_cast<uint32>(len));
        EXPECT_EQ(r, &dst.bytes[kPad + dstOff]);
        ASSERT_EQ(dst.bytes, expected.bytes) << "dst+" << dstOff << " src+" << srcOff << " len " << len;
      }
    }
  }
}

TEST(BswSrvMemSet, EqualsMemsetForEveryLengthAndAlignment) {
  for (size_t off = 0; off < 4; ++off) {
    for (size_t len = 0; len <= kMaxLen; ++len) {
      Area dst, expected;
      Fill(dst, 0x33);
      expected = dst;
      std::memset(&expected.bytes[kPad + off], 0xFF, len);
      // Only the low byte of the pattern counts.
      void* r = kvo_BswSrv_MemSet(&dst.bytes[kPad + off], 0x1FF, static_cast<uint32>(len));
      EXPECT_EQ(r, &dst.bytes[kPad + off]);
      ASSERT_EQ(dst.bytes, expected.bytes) << "dst+" << off << " len " << len;
    }
  }
}

TEST(BswSrvMemSet, NegativePatternUsesItsLowByte) {
  // -2 ends in the byte 0xFE. Starting at offset 1 makes the area unaligned.
  Area dst;
  Fill(dst, 0);
  kvo_BswSrv_MemSet(&dst.bytes[kPad + 1], -2, 6);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(dst.bytes[kPad + 1 + i], 0xFE);
  }
}

// Compare gives the exact difference of the first unequal pair, at every
// position of the difference, every length and every alignment.
TEST(BswSrvMemCompare, GivesTheFirstDifferenceExactly) {
  // Bytes must compare as unsigned: 0x80 against 0x7F gives 1, where signed bytes would give -255.
  const std::array<std::pair<uint8, uint8>, 4> pairs = {{{0x01, 0xFF}, {0xFF, 0x01}, {0x80, 0x7F}, {0x00, 0x01}}};
  for (size_t offA = 0; offA < 4; ++offA) {
    for (size_t offB = 0; offB < 4; ++offB) {
      for (size_t len = 1; len <= kMaxLen; ++len) {
        for (size_t pos = 0; pos < len; ++pos) {
          for (const auto& [x, y] : pairs) {
            Area a, b;
            Fill(a, 0x42);
            Fill(b, 0x00);
            // Makes the areas equal first, so that the pair written at pos is the first
            // difference.
            std::memcpy(&b.bytes[kPad + offB], &a.bytes[kPad + offA], len);
            a.bytes[kPad + offA + pos] = x;
            b.bytes[kPad + offB + pos] = y;
            // A later difference must not count.
            if (pos + 1 < len) {
              // Both last bytes were equal, so flipping bits in one surely adds a second
              // difference.
              b.bytes[kPad + offB + len - 1] ^= 0x5A;
            }
            const sint32 r =
                kvo_BswSrv_MemCompare(&a.bytes[kPad + offA], &b.bytes[kPad + offB], static_cast<uint32>(len));
            ASSERT_EQ(r, static_cast<sint32>(x) - static_cast<sint32>(y))
                << "a+" << offA << " b+" << offB << " len " << len << " pos " << pos;
          }
        }
      }
    }
  }
}

TEST(BswSrvMemCompare, EqualAreasAndZeroLengthGiveZero) {
  for (size_t offA = 0; offA < 4; ++offA) {
    for (size_t offB = 0; offB < 4; ++offB) {
      for (size_t len = 0; len <= kMaxLen; ++len) {
        Area a, b;
        Fill(a, 0x42);
        // The different seed makes the bytes just past the length unequal, so comparing one too
        // many gives a nonzero result. At length 0 nothing matches, yet the answer must be 0.
        Fill(b, 0x99);
        std::memcpy(&b.bytes[kPad + offB], &a.bytes[kPad + offA], len);
        ASSERT_EQ(kvo_BswSrv_MemCompare(&a.bytes[kPad + offA], &b.bytes[kPad + offB], static_cast<uint32>(len)), 0);
      }
    }
  }
}

}  // namespace
