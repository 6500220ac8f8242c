// CRC routines: catalogue check values, the first-call and continuation
// conventions, and piecewise computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Crc.h"

namespace {

// One routine widened to 64 bits so that the five can share a table.
struct Routine {
  const char* name;
  uint64 (*calc)(const uint8*, uint32, uint64, boolean);
  uint64 check;       // over "123456789"
  uint64 emptyFirst;  // zero length, first call
  uint64 neutral;     // a later-call start value that equals a first call
};

const Routine kRoutines[] = {
    {"CRC8", [](const uint8* d, uint32 n, uint64 s, boolean f) -> uint64 {
       return Crc_CalculateCRC8(d, n, static_cast<uint8>(s), f);
     }, 0x4B, 0x00, 0x00},
    {"CRC8H2F", [](const uint8* d, uint32 n, uint64 s, boolean f) -> uint64 {
       return Crc_CalculateCRC8H2F(d, n, static_cast<uint8>(s), f);
     }, 0xDF, 0x00, 0x00},
    {"CRC16", [](const uint8* d, uint32 n, uint64 s, boolean f) -> uint64 {
       return Crc_CalculateCRC16(d, n, static_cast<uint16>(s), f);
     }, 0x29B1, 0xFFFF, 0xFFFF},
    {"CRC32", [](const uint8* d, uint32 n, uint64 s, boolean f) -> uint64 {
       return Crc_CalculateCRC32(d, n, static_cast<uint32>(s), f);
     }, 0xCBF43926u, 0, 0},
    {"CRC64", [](const uint8* d, uint32 n, uint64 s, boolean f) -> uint64 {
       return Crc_CalculateCRC64(d, n, s, f);
     }, 0x995DC9BBDF1939FAull, 0, 0},
};

const uint8* digits() { return reinterpret_cast<const uint8*>("123456789"); }

TEST(Crc, CheckValuesWholeAndInTwoPieces) {
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.calc(digits(), 9, 0x5A, TRUE), r.check);
    const uint64 head = r.calc(digits(), 4, 0, TRUE);
    EXPECT_EQ(r.calc(digits() + 4, 5, head, FALSE), r.check);
  }
}

TEST(Crc, FirstCallIgnoresStartValueAndNeutralStartContinues) {
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.calc(digits(), 0, 0x33, TRUE), r.emptyFirst);
    EXPECT_EQ(r.calc(digits(), 9, 0x00, TRUE), r.calc(digits(), 9, 0xA5, TRUE));
    // A later call whose start value is the empty first call's result is a first call.
    EXPECT_EQ(r.calc(digits(), 9, r.neutral, FALSE), r.check);
    // Any other start value changes the result.
    EXPECT_NE(r.calc(digits(), 9, r.neutral ^ 1u, FALSE), r.check);
  }
}

TEST(Crc, RandomSplitsEqualOneCall) {
  std::mt19937 rng(20240501u);
  std::vector<uint8> data(3000);
  for (auto& b : data) b = static_cast<uint8>(rng());
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    const uint64 whole = r.calc(data.data(), static_cast<uint32>(data.size()), 0, TRUE);
    for (int round = 0; round < 20; ++round) {
      uint32 pos = 0;
      uint64 crc = 0;
      bool first = true;
      while (pos < data.size()) {
        const uint32 n = std::min<uint32>(static_cast<uint32>(rng() % 97u), static_cast<uint32>(data.size()) - pos);
        crc = r.calc(data.data() + pos, n, crc, first ? TRUE : FALSE);
        first = false;
        pos += n;
      }
      EXPECT_EQ(crc, whole);
    }
  }
}

TEST(Crc, NullDataReadsAsEmptyBlock) {
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.calc(nullptr, 100, 0, TRUE), r.emptyFirst);
    const uint64 head = r.calc(digits(), 4, 0, TRUE);
    EXPECT_EQ(r.calc(nullptr, 100, head, FALSE), head);
  }
}

// The routines look bytes up in tables, eight bytes a step and then a byte a
// step for the tail; the bit-by-bit definition here must give the same result
// for every length, alignment and start value, the tails after whole steps
// included.
struct BitwiseDefinition {
  const char* name;
  unsigned width;  // register bits
  uint64 poly;     // MSB-first polynomial; for the reflected CRCs the reflected one
  bool reflected;
  uint64 xorOut;   // applied to the result, and to a later call's start value
  uint64 (*calc)(const uint8*, uint32, uint64, boolean);
};

uint64 Mask(unsigned width) { return width == 64u ? ~uint64{0} : ((uint64{1} << width) - 1u); }

uint64 Bitwise(const BitwiseDefinition& d, const uint8* data, uint32 n, uint64 reg) {
  const uint64 mask = Mask(d.width);
  for (uint32 i = 0; i < n; ++i) {
    if (d.reflected) {
      reg ^= data[i];
      for (int b = 0; b < 8; ++b) reg = (reg & 1u) != 0u ? (reg >> 1) ^ d.poly : reg >> 1;
    } else {
      reg ^= uint64{data[i]} << (d.width - 8u);
      for (int b = 0; b < 8; ++b) {
        reg = (reg & (uint64{1} << (d.width - 1u))) != 0u ? ((reg << 1) ^ d.poly) & mask : (reg << 1) & mask;
      }
    }
  }
  return reg;
}

TEST(Crc, TablesMatchTheBitByBitDefinition) {
  const BitwiseDefinition defs[] = {
      {"CRC8", 8, 0x1Du, false, 0xFFu, kRoutines[0].calc},
      {"CRC8H2F", 8, 0x2Fu, false, 0xFFu, kRoutines[1].calc},
      {"CRC16", 16, 0x1021u, false, 0x0000u, kRoutines[2].calc},
      {"CRC32", 32, 0xEDB88320u, true, 0xFFFFFFFFu, kRoutines[3].calc},
      {"CRC64", 64, 0xC96C5795D7870F42ull, true, ~uint64{0}, kRoutines[4].calc},
  };
  std::mt19937_64 rng(7u);
  std::vector<uint8> block(4096 + 8);
  for (auto& b : block) b = static_cast<uint8>(rng());
  for (const BitwiseDefinition& d : defs) {
    SCOPED_TRACE(d.name);
    const uint64 mask = Mask(d.width);
    for (uint32 offset = 0; offset < 8u; ++offset) {
      for (uint32 n : {0u, 1u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 255u, 4096u}) {
        const uint8* data = block.data() + offset;
        const uint64 start = rng() & mask;
        EXPECT_EQ(d.calc(data, n, 0, TRUE), Bitwise(d, data, n, mask) ^ d.xorOut) << offset << " " << n;
        EXPECT_EQ(d.calc(data, n, start, FALSE), Bitwise(d, data, n, start ^ d.xorOut) ^ d.xorOut)
            << offset << " " << n << " from " << start;
      }
    }
    // Every byte value through a zero register: each table entry on its own,
    // also those random data might leave unused.
    for (unsigned byte = 0; byte < 256u; ++byte) {
      const uint8 one = static_cast<uint8>(byte);
      EXPECT_EQ(d.calc(&one, 1u, d.xorOut & mask, FALSE), Bitwise(d, &one, 1u, 0u) ^ d.xorOut) << byte;
    }
  }
}

TEST(Crc, VersionInfo) {
  Std_VersionInfoType v;
  std::memset(&v, 0xEE, sizeof v);
  Crc_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 201u);
  EXPECT_EQ(v.vendorID, CRC_VENDOR_ID);
  EXPECT_EQ(v.sw_major_version, 2u);
  EXPECT_EQ(v.sw_minor_version, 0u);
  EXPECT_EQ(v.sw_patch_version, 0u);
  Crc_GetVersionInfo(nullptr);
}

}  // namespace
