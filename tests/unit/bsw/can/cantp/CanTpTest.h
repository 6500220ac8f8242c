// Fixture of the CAN transport protocol's unit tests: frames in, frames
// fetched and confirmed as the CAN interface does, the clock in main-function
// ticks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CanTpFakes.h"

using Bytes = std::vector<uint8>;
using Calls = std::vector<std::string>;

inline std::string C(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}
// Run-time and development reports of CanTp.
inline std::string Rt(int sid, int err) { return C("Rt", sid, err); }
inline std::string Dev(int sid, int err) { return C("Det", sid, err); }

class CanTpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tpfake::Reset();
    CanTp_Init(nullptr);
  }

  // A received frame of exactly the given bytes (a buffer of that size, so
  // that a read beyond it is caught under the sanitizers).
  static void Frame(PduIdType pdu, const Bytes& bytes) {
    std::unique_ptr<uint8[]> buf(new uint8[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), buf.get());
    PduInfoType info{buf.get(), static_cast<PduLengthType>(bytes.size())};
    CanTp_RxIndication(pdu, &info);
  }
  static void Main(int n = 1) {
    for (int i = 0; i < n; ++i) {
      CanTp_MainFunction();
    }
  }
  // The frame the lower layer fetches from the slot; empty when refused.
  static Bytes Fetch(PduIdType slot, PduLengthType size = 8u) {
    std::unique_ptr<uint8[]> buf(new uint8[size]);
    PduInfoType info{buf.get(), size};
    if (CanTp_TriggerTransmit(slot, &info) != E_OK) {
      return {};
    }
    return Bytes(buf.get(), buf.get() + info.SduLength);
  }
  // Fetches and confirms the frame of the slot.
  static Bytes Send(PduIdType slot) {
    Bytes b = Fetch(slot);
    CanTp_TxConfirmation(slot);
    return b;
  }
  static uint8 State(int ch) { return CanTp_SubState[ch]; }
  static CanTp_ChannelType& Channel(int ch) { return CanTp_Channel[ch]; }
  // Main functions until `call` is recorded (at most `limit`); the ticks that
  // had passed since the channel's last event when it came, or -1.
  static int TicksUntil(const std::string& call, int ch, int limit = 3000) {
    const CanTp_TickType start = Channel(ch).InitialTicks;
    for (int i = 0; i < limit; ++i) {
      const CanTp_TickType now = CanTp_MainFunctionTicks;
      Main();
      for (const auto& c : tpfake::calls) {
        if (c == call) {
          return static_cast<CanTp_TickType>(now - start);
        }
      }
    }
    return -1;
  }
  // The data bytes 0, 1, 2 ... of an n-byte SDU sent as FF + CFs on classic frames.
  static std::vector<Bytes> Segment(size_t n) {
    std::vector<Bytes> frames;
    Bytes first{static_cast<uint8>(0x10u | (n >> 8)), static_cast<uint8>(n & 0xFFu)};
    size_t pos = 0;
    while (first.size() < 8u) {
      first.push_back(static_cast<uint8>(pos++));
    }
    frames.push_back(first);
    uint8 sn = 1;
    while (pos < n) {
      Bytes cf{static_cast<uint8>(0x20u | sn)};
      while (cf.size() < 8u && pos < n) {
        cf.push_back(static_cast<uint8>(pos++));
      }
      frames.push_back(cf);
      sn = (sn + 1u) & 0x0Fu;
    }
    return frames;
  }
};
