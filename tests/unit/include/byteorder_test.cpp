// The byte-order header: values that a wrong shift, a sign extension of a
// byte with its top bit set or a swapped order would change, and writes that
// must touch exactly the bytes of their width.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "vecu_ByteOrder.h"

namespace {

using Bytes = std::array<std::uint8_t, 8>;

struct Row {
  Bytes bytes;
  std::uint16_t be16;
  std::uint32_t be24;
  std::uint32_t be32;
  std::uint64_t be64;
  std::uint16_t le16;
  std::uint32_t le24;
  std::uint32_t le32;
  std::uint64_t le64;
};

// Expected values written out by hand. The 0x80.. rows put the top bit in
// every byte position a promotion to int could sign-extend.
// clang-format off
const Row kRows[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
    {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     0x0102, 0x010203, 0x01020304, 0x0102030405060708ull,
     0x0201, 0x030201, 0x04030201, 0x0807060504030201ull},
    {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
     0x8000, 0x800000, 0x80000000, 0x8000000000000080ull,
     0x0080, 0x000080, 0x00000080, 0x8000000000000080ull},
    {{0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x00, 0x00},
     0x0080, 0x008000, 0x00800080, 0x0080008080000000ull,
     0x8000, 0x008000, 0x80008000, 0x0000008080008000ull},
    {{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00},
     0x0000, 0x000080, 0x00008000, 0x0000800000008000ull,
     0x0000, 0x800000, 0x00800000, 0x0080000000800000ull},
    {{0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8},
     0xFFFE, 0xFFFEFD, 0xFFFEFDFC, 0xFFFEFDFCFBFAF9F8ull,
     0xFEFF, 0xFDFEFF, 0xFCFDFEFF, 0xF8F9FAFBFCFDFEFFull},
    {{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     0x7FFF, 0x7FFFFF, 0x7FFFFFFF, 0x7FFFFFFFFFFFFFFFull,
     0xFF7F, 0xFFFF7F, 0xFFFFFF7F, 0xFFFFFFFFFFFFFF7Full},
};
// clang-format on

// The row's bytes at an odd offset inside guard bytes, so that a read or
// write that assumed alignment or strayed past its width shows.
struct Buffer {
  static constexpr std::uint8_t kGuard = 0xA5;
  static constexpr std::size_t kAt = 3;
  std::array<std::uint8_t, 16> b;
  Buffer() { b.fill(kGuard); }
  explicit Buffer(const Bytes& bytes) : Buffer() {
    for (std::size_t i = 0; i < bytes.size(); ++i) b[kAt + i] = bytes[i];
  }
  std::uint8_t* at() { return b.data() + kAt; }
  // The bytes written, or a note of the first guard byte that changed.
  ::testing::AssertionResult Holds(const Bytes& bytes, std::size_t width) const {
    for (std::size_t i = 0; i < b.size(); ++i) {
      const bool inside = i >= kAt && i < kAt + width;
      const std::uint8_t want = inside ? bytes[i - kAt] : kGuard;
      if (b[i] != want) {
        return ::testing::AssertionFailure() << "byte " << i << " is 0x" << std::hex << int{b[i]} << ", wanted 0x"
                                             << int{want} << " (width " << std::dec << width << ")";
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST(ByteOrder, FixedWidthReads) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::Message() << "row starting 0x" << std::hex << int{r.bytes[0]} << " 0x" << int{r.bytes[1]});
    Buffer buf(r.bytes);
    const std::uint8_t* p = buf.at();
    EXPECT_EQ(vecu::ReadBe16(p), r.be16);
    EXPECT_EQ(vecu::ReadBe24(p), r.be24);
    EXPECT_EQ(vecu::ReadBe32(p), r.be32);
    EXPECT_EQ(vecu::ReadBe64(p), r.be64);
    EXPECT_EQ(vecu::ReadLe16(p), r.le16);
    EXPECT_EQ(vecu::ReadLe24(p), r.le24);
    EXPECT_EQ(vecu::ReadLe32(p), r.le32);
    EXPECT_EQ(vecu::ReadLe64(p), r.le64);
  }
}

TEST(ByteOrder, FixedWidthWritesTouchOnlyTheirBytes) {
  for (const Row& r : kRows) {
    SCOPED_TRACE(::testing::Message() << "row starting 0x" << std::hex << int{r.bytes[0]} << " 0x" << int{r.bytes[1]});
    // Each write stores the value whose reading the table gives, so the
    // row's leading bytes must come back.
    {
      Buffer o;
      vecu::WriteBe16(o.at(), r.be16);
      EXPECT_TRUE(o.Holds(r.bytes, 2));
    }
    {
      Buffer o;
      vecu::WriteBe24(o.at(), r.be24 | 0xAB000000u);  // bits above 24 are not stored
      EXPECT_TRUE(o.Holds(r.bytes, 3));
    }
    {
      Buffer o;
      vecu::WriteBe32(o.at(), r.be32);
      EXPECT_TRUE(o.Holds(r.bytes, 4));
    }
    {
      Buffer o;
      vecu::WriteBe64(o.at(), r.be64);
      EXPECT_TRUE(o.Holds(r.bytes, 8));
    }
    {
      Buffer o;
      vecu::WriteLe16(o.at(), r.le16);
      EXPECT_TRUE(o.Holds(r.bytes, 2));
    }
    {
      Buffer o;
      vecu::WriteLe24(o.at(), r.le24 | 0xAB000000u);
      EXPECT_TRUE(o.Holds(r.bytes, 3));
    }
    {
      Buffer o;
      vecu::WriteLe32(o.at(), r.le32);
      EXPECT_TRUE(o.Holds(r.bytes, 4));
    }
    {
      Buffer o;
      vecu::WriteLe64(o.at(), r.le64);
      EXPECT_TRUE(o.Holds(r.bytes, 8));
    }
  }
}

TEST(ByteOrder, RunTimeWidths) {
  const Bytes nine = {0x81, 0x02, 0x83, 0x04, 0x85, 0x06, 0x87, 0x08};
  Buffer in(nine);
  in.b[Buffer::kAt + 8] = 0x89;  // a ninth byte for the width beyond 8
  const std::uint8_t* p = in.at();

  struct Case {
    std::size_t n;
    std::uint64_t be;
    std::uint64_t le;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0x81, 0x81},
      {3, 0x810283, 0x830281},
      {5, 0x8102830485ull, 0x8504830281ull},
      {8, 0x8102830485068708ull, 0x0887068504830281ull},
      // Nine bytes: the value modulo 2^64, the most significant byte drops
      // out (the first in big-endian order, the last in little-endian).
      {9, 0x0283048506870889ull, 0x0887068504830281ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n = " << c.n);
    EXPECT_EQ(vecu::ReadBe(p, c.n), c.be);
    EXPECT_EQ(vecu::ReadLe(p, c.n), c.le);
    if (c.n > 8) continue;
    Bytes want{};
    for (std::size_t i = 0; i < c.n; ++i) want[i] = nine[i];
    Buffer be;
    vecu::WriteBe(be.at(), c.be, c.n);
    EXPECT_TRUE(be.Holds(want, c.n));
    Buffer le;
    vecu::WriteLe(le.at(), c.le, c.n);
    EXPECT_TRUE(le.Holds(want, c.n));
  }

  // A write wider than the value zero-extends it.
  const Bytes beWide = {0, 0, 0, 0, 0, 0, 0x80, 0x01};
  Buffer be;
  vecu::WriteBe(be.at(), 0x8001u, 8);
  EXPECT_TRUE(be.Holds(beWide, 8));
  const Bytes leWide = {0x01, 0x80, 0, 0, 0, 0, 0, 0};
  Buffer le;
  vecu::WriteLe(le.at(), 0x8001u, 8);
  EXPECT_TRUE(le.Holds(leWide, 8));
}

// Usable in constant expressions, for tables built at compile time.
constexpr std::uint8_t kConst[4] = {0x80, 0x01, 0x02, 0x03};
static_assert(vecu::ReadBe32(kConst) == 0x80010203u && vecu::ReadLe16(kConst) == 0x0180u);

}  // namespace
