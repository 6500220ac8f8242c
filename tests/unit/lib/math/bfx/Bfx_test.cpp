// Bit-function library: the bit routines over bit positions and fields
// (start and length up to and beyond the width, patterns wider than the
// field), and the version record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Bfx.h"

namespace {

// One call and the value it must give (the written value for the routines
// that write).
struct Case {
  // Goes into the failure message: got and want are bare numbers, so this text alone tells which
  // row went wrong.
  std::string call;
  // Holds 8-bit and 16-bit results alike, widened without sign, so one table serves both widths.
  unsigned got;
  unsigned want;
};

// The data arrives by value, so the write changes a private copy and the caller gets the result
// back as unsigned. T is spelled out at each call because a literal such as 0x00 would otherwise
// deduce int, and the lambda's uint8 or uint16 pointer would not match.
template <typename T, typename F>
unsigned Written(T data, F write) {
  write(&data);
  return data;
}

// The routines all run while the table is being built; the loop at the end only compares. A wrong
// row therefore does not keep the later ones from being called or reported.
TEST(Bfx, BitRoutines) {
  // Worked rows: 0xB6 is 1011 0110, so start 2 length 3 gives 101, which is 5. Start 5 length 8
  // has only three bits left below the top and also gives 101. Writing pattern 0xFE at start 5
  // length 2 uses its low bits 10, so bit 6 alone is set: 0x40. A position at or past the width
  // reads 0 and writes nothing, and any nonzero status, such as 2, sets the bit.
  const Case cases[] = {
      {"GetBit u8 0xA5 bit 0", Bfx_Prv_GetBit_u8u8_u8_Inl(0xA5, 0), 1},
      {"GetBit u8 0xA5 bit 1", Bfx_Prv_GetBit_u8u8_u8_Inl(0xA5, 1), 0},
      {"GetBit u8 0xA5 bit 7", Bfx_Prv_GetBit_u8u8_u8_Inl(0xA5, 7), 1},
      {"GetBit u8 0xFF bit 8", Bfx_Prv_GetBit_u8u8_u8_Inl(0xFF, 8), 0},
      {"GetBit u16 0x8000 bit 15", Bfx_Prv_GetBit_u16u8_u8_Inl(0x8000, 15), 1},
      {"GetBit u16 0x8000 bit 7", Bfx_Prv_GetBit_u16u8_u8_Inl(0x8000, 7), 0},
      {"GetBit u16 0xFFFF bit 16", Bfx_Prv_GetBit_u16u8_u8_Inl(0xFFFF, 16), 0},
      {"GetBits u8 0xB6 start 2 len 3", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xB6, 2, 3), 0x5},
      {"GetBits u8 0xB6 start 0 len 8", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xB6, 0, 8), 0xB6},
      {"GetBits u8 0xB6 start 7 len 1", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xB6, 7, 1), 1},
      {"GetBits u8 0xB6 start 5 len 8 (cut at the top)", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xB6, 5, 8), 0x5},
      {"GetBits u8 0xB6 start 3 len 0", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xB6, 3, 0), 0},
      {"GetBits u8 0xFF start 8 len 1", Bfx_Prv_GetBits_u8u8u8_u8_Inl(0xFF, 8, 1), 0},
      {"GetBits u16 0x1F80 start 7 len 6", Bfx_Prv_GetBits_u16u8u8_u16_Inl(0x1F80, 7, 6), 0x3F},
      {"GetBits u16 0xABCD start 0 len 16", Bfx_Prv_GetBits_u16u8u8_u16_Inl(0xABCD, 0, 16), 0xABCD},
      {"GetBits u16 0xABCD start 12 len 16", Bfx_Prv_GetBits_u16u8u8_u16_Inl(0xABCD, 12, 16), 0xA},
      {"GetBits u16 0xFFFF start 16 len 4", Bfx_Prv_GetBits_u16u8u8_u16_Inl(0xFFFF, 16, 4), 0},
      {"PutBit u8 0x00 bit 3 set", Written<uint8>(0x00, [](uint8* d) { Bfx_Prv_PutBit_u8u8u8_Inl(d, 3, TRUE); }), 0x08},
      {"PutBit u8 0xFF bit 3 clear", Written<uint8>(0xFF, [](uint8* d) { Bfx_Prv_PutBit_u8u8u8_Inl(d, 3, FALSE); }), 0xF7},
      {"PutBit u8 0x00 bit 7 status 2", Written<uint8>(0x00, [](uint8* d) { Bfx_Prv_PutBit_u8u8u8_Inl(d, 7, 2); }), 0x80},
      {"PutBit u8 0x00 bit 8 set", Written<uint8>(0x00, [](uint8* d) { Bfx_Prv_PutBit_u8u8u8_Inl(d, 8, TRUE); }), 0x00},
      {"PutBit u16 0x0000 bit 15 set", Written<uint16>(0, [](uint16* d) { Bfx_Prv_PutBit_u16u8u8_Inl(d, 15, TRUE); }), 0x8000},
      {"PutBit u16 0xFFFF bit 9 clear", Written<uint16>(0xFFFF, [](uint16* d) { Bfx_Prv_PutBit_u16u8u8_Inl(d, 9, FALSE); }), 0xFDFF},
      {"PutBit u16 0xFFFF bit 16 clear", Written<uint16>(0xFFFF, [](uint16* d) { Bfx_Prv_PutBit_u16u8u8_Inl(d, 16, FALSE); }), 0xFFFF},
      {"PutBits u8 0xFF start 5 len 2 pattern 0", Written<uint8>(0xFF, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 5, 2, 0); }), 0x9F},
      {"PutBits u8 0x00 start 5 len 2 pattern 0xFE (wider)", Written<uint8>(0, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 5, 2, 0xFE); }), 0x40},
      {"PutBits u8 0x12 start 0 len 8 pattern 0xAB", Written<uint8>(0x12, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 0, 8, 0xAB); }), 0xAB},
      {"PutBits u8 0x00 start 6 len 8 pattern 0xFF (cut)", Written<uint8>(0, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 6, 8, 0xFF); }), 0xC0},
      {"PutBits u8 0x5A start 2 len 0", Written<uint8>(0x5A, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 2, 0, 0xFF); }), 0x5A},
      {"PutBits u8 0x5A start 8 len 2", Written<uint8>(0x5A, [](uint8* d) { Bfx_Prv_PutBits_u8u8u8u8_Inl(d, 8, 2, 0xFF); }), 0x5A},
      {"PutBits u16 0xFFFF start 8 len 5 pattern 0x20 (wider)", Written<uint16>(0xFFFF, [](uint16* d) { Bfx_Prv_PutBits_u16u8u8u16_Inl(d, 8, 5, 0x20); }), 0xE0FF},
      {"PutBits u16 0x0000 start 0 len 16 pattern 0xBEEF", Written<uint16>(0, [](uint16* d) { Bfx_Prv_PutBits_u16u8u8u16_Inl(d, 0, 16, 0xBEEF); }), 0xBEEF},
      {"PutBits u16 0x0000 start 15 len 2 pattern 3 (cut)", Written<uint16>(0, [](uint16* d) { Bfx_Prv_PutBits_u16u8u8u16_Inl(d, 15, 2, 3); }), 0x8000},
      {"SetBit u8 0x01 bit 7", Written<uint8>(0x01, [](uint8* d) { Bfx_Prv_SetBit_u8u8_Inl(d, 7); }), 0x81},
      {"SetBit u8 0x01 bit 8", Written<uint8>(0x01, [](uint8* d) { Bfx_Prv_SetBit_u8u8_Inl(d, 8); }), 0x01},
      {"ClrBit u8 0xFF bit 0", Written<uint8>(0xFF, [](uint8* d) { Bfx_Prv_ClrBit_u8u8_Inl(d, 0); }), 0xFE},
      {"ClrBit u8 0xFF bit 255", Written<uint8>(0xFF, [](uint8* d) { Bfx_Prv_ClrBit_u8u8_Inl(d, 255); }), 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.call;
  }
}

// Every 8-bit value, start and length up to two widths, against a bit-by-bit
// model: a field read back after a write gives the pattern's low bits, and
// no bit outside the field changes.
TEST(Bfx, FieldsRoundTripWithoutTouchingOtherBits) {
  for (unsigned d = 0; d < 256; ++d) {
    for (uint8 start = 0; start <= 16; ++start) {
      for (uint8 len = 0; len <= 16; ++len) {
        // 37 is odd, so over the 256 values of d each 8-bit pattern turns up exactly once, and the
        // field rarely equals the bits it replaces. For d = 7 the sum is 270, cut to 14.
        const uint8 pattern = static_cast<uint8>(d * 37u + 11u);
        uint8 w = static_cast<uint8>(d);
        Bfx_Prv_PutBits_u8u8u8u8_Inl(&w, start, len, pattern);
        // want starts as the untouched data and field as 0, which are already the right answers
        // when the loop below does not run: length 0, or a start of 8 and more.
        unsigned want = d, field = 0;
        // The second condition cuts the field at the top of the byte: start 6 with length 8
        // handles b = 0 and 1 only.
        for (unsigned b = 0; b < len && start + b < 8; ++b) {
          const unsigned bit = (pattern >> b) & 1u;
          want = (want & ~(1u << (start + b))) | (bit << (start + b));
          field |= bit << b;
        }
        // ASSERT ends the test at the first mismatch instead of printing thousands of lines. The
        // unary plus turns the uint8 into an int, which would otherwise print as a character.
        ASSERT_EQ(w, want) << d << " start " << +start << " len " << +len;
        // Reads from w only after the write has been confirmed, so a failure here points at the
        // read routine.
        ASSERT_EQ(Bfx_Prv_GetBits_u8u8u8_u8_Inl(w, start, len), field) << d << " start " << +start << " len " << +len;
        // Repeats the byte in both halves, 0x5A becoming 0x5A5A. The pattern below gets unlike
        // halves, 0x0B becoming 0x210B, so mixing up the two bytes would show.
        uint16 w16 = static_cast<uint16>(d * 0x0101u);
        Bfx_Prv_PutBits_u16u8u8u16_Inl(&w16, start, len, static_cast<uint16>(pattern * 0x0301u));
        unsigned want16 = d * 0x0101u, field16 = 0;
        for (unsigned b = 0; b < len && start + b < 16; ++b) {
          // The product can exceed 16 bits, but b stays below 16, so these are the same bits that
          // the cast to uint16 passed to the routine.
          const unsigned bit = ((pattern * 0x0301u) >> b) & 1u;
          want16 = (want16 & ~(1u << (start + b))) | (bit << (start + b));
          field16 |= bit << b;
        }
        ASSERT_EQ(w16, want16) << d << " start " << +start << " len " << +len;
        ASSERT_EQ(Bfx_Prv_GetBits_u16u8u8_u16_Inl(w16, start, len), field16);
      }
    }
  }
}

// Every field of the caller's record is written: none keeps what it held.
TEST(Bfx, VersionRecord) {
  Std_VersionInfoType v;
  // Nonzero filler, so that a field the call leaves alone cannot match its expected value by luck.
  std::memset(&v, 0xA5, sizeof v);
  Bfx_GetVersionInfo(&v);
  // Compared as one list of int, so a failure shows all five fields together and as numbers.
  EXPECT_EQ((std::vector<int>{v.vendorID, v.moduleID, v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{0x7FFF, 205, 2, 0, 0}));
  Bfx_GetVersionInfo(nullptr);  // ignored
}

}  // namespace
