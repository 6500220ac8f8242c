// Packing and unpacking of signal fields, byte arrays and 64-bit floats.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "ComTestEnv.h"
#include "Com_Prv.h"

namespace {

using Frame = std::array<uint8, 8>;

TEST(ComPack, DocumentedLayouts) {
  // Little-endian 12 bits at 4: high nibble of byte 0 and byte 1; the low nibble stays.
  Frame le{0x05, 0, 0, 0, 0, 0, 0, 0};
  Com_PackSignal(COM_LITTLEENDIAN, 4, 12, 0xABC, le.data());
  EXPECT_EQ(le, (Frame{0xC5, 0xAB, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Com_UnpackSignal(COM_LITTLEENDIAN, 4, 12, le.data()), 0xABCu);

  // Big-endian 12 bits at 12: high nibble of byte 1 and all of byte 0.
  Frame be{};
  Com_PackSignal(COM_BIGENDIAN, 12, 12, 0xABC, be.data());
  EXPECT_EQ(be, (Frame{0xAB, 0xC0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Com_UnpackSignal(COM_BIGENDIAN, 12, 12, be.data()), 0xABCu);

  // A 3-bit field inside one byte leaves the other five bits.
  Frame inner{0xFF, 0, 0, 0, 0, 0, 0, 0};
  Com_PackSignal(COM_LITTLEENDIAN, 2, 3, 0x2, inner.data());
  EXPECT_EQ(inner[0], 0xEB);

  // 32 bits are not masked; 31 bits lose bit 31.
  Frame full{};
  Com_PackSignal(COM_LITTLEENDIAN, 0, 32, 0xFEDCBA98u, full.data());
  EXPECT_EQ(Com_UnpackSignal(COM_LITTLEENDIAN, 0, 32, full.data()), 0xFEDCBA98u);
  Frame cut{};
  Com_PackSignal(COM_LITTLEENDIAN, 0, 31, 0xFEDCBA98u, cut.data());
  EXPECT_EQ(cut[3], 0x7E);

  // A signed 4-bit field holding only its highest bit is -8.
  Frame neg{0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(static_cast<sint32>(Com_SignExtend(Com_UnpackSignal(COM_LITTLEENDIAN, 4, 4, neg.data()), 4)), -8);
}

TEST(ComPack, RoundTripKeepsNeighbourBits) {
  std::mt19937 rng(4102);
  for (int n = 0; n < 2000; ++n) {
    const uint8 endian = static_cast<uint8>(rng() % 2u);
    const uint16 size = static_cast<uint16>(1u + rng() % 32u);
    // A position whose field stays inside the 8 bytes in the signal's direction.
    const uint16 pos = static_cast<uint16>(rng() % 64u);
    if ((endian == COM_LITTLEENDIAN) ? (pos + size > 64u) : ((pos % 8u + size - 1u) / 8u > pos / 8u)) continue;
    const uint32 value = static_cast<uint32>(rng());
    Frame background;
    for (auto& b : background) b = static_cast<uint8>(rng());
    Frame frame = background;
    Com_PackSignal(endian, pos, size, value, frame.data());
    const uint32 mask = (size == 32u) ? 0xFFFFFFFFu : ((1u << size) - 1u);
    ASSERT_EQ(Com_UnpackSignal(endian, pos, size, frame.data()), value & mask)
        << "endian " << int(endian) << " pos " << pos << " size " << size;
    // Packing all ones and all zeros over the background shows the field's bits.
    Frame ones = background, zeros = background;
    Com_PackSignal(endian, pos, size, 0xFFFFFFFFu, ones.data());
    Com_PackSignal(endian, pos, size, 0u, zeros.data());
    int fieldBits = 0;
    for (size_t i = 0; i < 8; ++i) {
      const uint8 field = static_cast<uint8>(ones[i] ^ zeros[i]);
      fieldBits += __builtin_popcount(field);
      ASSERT_EQ(frame[i] & ~field & 0xFF, background[i] & ~field & 0xFF) << "byte " << i;
    }
    ASSERT_EQ(fieldBits, size);
  }
}

TEST(ComPack, ByteArraysAndOpaqueValues) {
  std::array<uint8, 6> arr{};
  Com_ByteCopyInit(arr.data(), 0xA1B2C3D4u, 6);  // bytes A B C D, most significant first
  EXPECT_EQ(arr, (std::array<uint8, 6>{0xC3, 0xD4, 0xA1, 0xB2, 0xC3, 0xD4}));
  std::array<uint8, 2> two{};
  Com_ByteCopyInit(two.data(), 0x00C0FFEEu, 2);
  EXPECT_EQ(two, (std::array<uint8, 2>{0xFF, 0xEE}));

  // The comparison value of a 6-byte array holds its last four bytes.
  const uint8 frame[10] = {0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0};
  EXPECT_EQ(Com_UnpackOpaqueSignal(16, 6, frame), 0x33445566u);
}

TEST(ComPack, Float64InBothByteOrdersAndOffsets) {
  const float64 value = -1234.5678;
  uint8 raw[8];
  std::memcpy(raw, &value, 8);
  struct Case {
    uint8 endian;
    uint16 bitPos;
  };
  for (const Case c : {Case{COM_LITTLEENDIAN, 64}, Case{COM_LITTLEENDIAN, 67}, Case{COM_BIGENDIAN, 15 * 8},
                       Case{COM_BIGENDIAN, 15 * 8 + 3}}) {
    uint8 frame[17] = {};
    // Place the 64 bits with the bit packer, 8 bits at a time from the least significant.
    for (uint32 i = 0; i < 8; ++i) {
      const uint16 b = static_cast<uint16>(c.bitPos / 8u);
      const uint16 s = static_cast<uint16>(c.bitPos % 8u);
      const uint16 byteIdx = static_cast<uint16>((c.endian == COM_LITTLEENDIAN) ? b + i : b - i);
      Com_PackSignal(c.endian, static_cast<uint16>(byteIdx * 8u + s), 8, raw[i], frame);
    }
    EXPECT_EQ(Com_UnPackFloatSignal(c.endian, c.bitPos, frame), value) << int(c.endian) << " " << c.bitPos;
  }
  // Little-endian and byte-aligned at byte 8: bytes 8 to 15 as they are.
  uint8 frame[16] = {};
  std::memcpy(&frame[8], raw, 8);
  EXPECT_EQ(Com_UnPackFloatSignal(COM_LITTLEENDIAN, 64, frame), value);
}

TEST(ComPack, WideZeroInitWritesOnlyItsBits) {
  // The dynamic signal's init value 0 over 50 bits clears bits 8 to 57.
  uint8 frame[9];
  std::memset(frame, 0xFF, sizeof(frame));
  Com_PackSignal(COM_LITTLEENDIAN, 8, 50, 0u, frame);
  EXPECT_EQ(frame[0], 0xFF);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(frame[i], 0x00) << i;
  EXPECT_EQ(frame[7], 0xFC);
  EXPECT_EQ(frame[8], 0xFF);
}

}  // namespace
