// A master's view of the slave for the unit tests: commands in, packets out
// through the faked transport layers.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "XcpFakes.h"

namespace xcptest {

using xcpfake::Bytes;
using xcpfake::n;

inline uint32 Adr(const void* p) { return static_cast<uint32>(reinterpret_cast<uintptr_t>(p)); }
inline Bytes Le32(uint32 a) {
  return {static_cast<uint8>(a), static_cast<uint8>(a >> 8), static_cast<uint8>(a >> 16), static_cast<uint8>(a >> 24)};
}
inline Bytes Le32(const void* p) { return Le32(Adr(p)); }
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes SetMta(uint32 a) { return Cat({0xF6, 0, 0, 0}, Le32(a)); }
inline Bytes SetMta(const void* p) { return SetMta(Adr(p)); }
inline Bytes ShortUpload(uint8 len, const void* p) { return Cat({0xF4, len, 0, 0}, Le32(p)); }
inline Bytes WriteDaq(uint8 size, const void* p) { return Cat({0xE1, 0xFF, size, 0}, Le32(p)); }

// XCP on CAN, with the master's view of the bus.
class CanMaster : public ::testing::Test {
 protected:
  void SetUp() override { xcpfake::ResetAndInit(); }
  void TearDown() override { EXPECT_EQ(n.lockDepth, 0) << "unbalanced interrupt lock"; }

  static void Send(Bytes req) {
    const PduInfoType p{req.data(), static_cast<PduLengthType>(req.size())};
    Xcp_CanIfRxIndication(0u, &p);
  }
  static std::vector<Bytes> Take() {
    std::vector<Bytes> out;
    out.swap(n.canFrames);
    return out;
  }
  // The one frame the command caused (none: empty), confirmed.
  static Bytes Ask(Bytes req) {
    Send(std::move(req));
    auto frames = Take();
    EXPECT_LE(frames.size(), 1u);
    if (frames.empty()) return {};
    Xcp_CanIfTxConfirmation(0u);
    return frames[0];
  }
  static void Connect() { ASSERT_EQ(Ask({0xFF, 0x00}), (Bytes{0xFF, 0x05, 0x40, 0x08, 0x08, 0x00, 0x01, 0x01})); }
  static const Bytes kOk;
};
inline const Bytes CanMaster::kOk{0xFF};

}  // namespace xcptest
