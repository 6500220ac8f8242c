// What the recording fakes of Com's neighbours saw (ComTestFakes.h), and the
// small test matrix that the unit tests of the module run against
// (ComTestMatrix.cpp).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Com.h"
#include "Com_Cfg.h"

namespace comtest {

struct DetReport {
  uint16 module;
  uint8 instance;
  uint8 api;
  uint8 error;
  bool operator==(const DetReport&) const = default;
};

// Every callback of the matrix records its name, with the interrupt-lock
// depth at the time of the call (callbacks must run outside every area).
struct Call {
  std::string name;
  int lockDepth;
};

// Every transmit request handed to the router, with its bytes.
struct Transmit {
  PduIdType id;
  std::vector<uint8> bytes;
  int lockDepth;
};

inline std::vector<DetReport> detReports;
inline std::vector<Call> calls;
inline int lockDepth = 0;
inline int maxLockDepth = 0;
inline boolean calloutResult = TRUE;
inline std::vector<uint8> calloutSeen;
inline std::vector<Transmit> transmits;
inline Std_ReturnType pdurResult = E_OK;  // the router's answer to the next requests

inline void Reset() {
  detReports.clear();
  calls.clear();
  lockDepth = 0;
  maxLockDepth = 0;
  calloutResult = TRUE;
  calloutSeen.clear();
  transmits.clear();
  pdurResult = E_OK;
}

inline std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& c : calls) names.push_back(c.name);
  return names;
}

inline int CountOf(const std::string& name) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

// Ids of the test matrix.
enum RxIpdu : PduIdType { kRxA = 0, kRxDef = 1, kRxDyn = 2, kRxGrp = 3, kRxGw = 4, kRxNoGroup = 5, kNumRx = 6 };
enum TxIpdu : PduIdType { kTxA = 0, kTxGrp = 1, kNumTx = 2 };
enum RxSig : Com_SignalIdType {
  kSigU8 = 0,       // RxA: u8 at byte 0, replaced on deadline by 0x55
  kSigS12 = 1,      // RxA: signed 12 bits little-endian at bit 8
  kSigBe12 = 2,     // RxA: unsigned 12 bits big-endian at bit 28
  kSigUb = 3,       // RxA: u8 at byte 5 with update bit 34 and its own timer
  kSigBool = 4,     // RxA: boolean at bit 32
  kSigReplace = 5,  // RxA: u8 at byte 6, invalid 0xFF replaced by 0x11
  kSigNotify = 6,   // RxA: u8 at byte 7, invalid 0xFE notified
  kSigU32 = 7,      // RxDef: u32 at byte 0
  kSigBeS12 = 8,    // RxDef: signed 12 bits big-endian at bit 44
  kSigF32 = 9,      // RxDef: float32 at byte 6
  kSigF64 = 10,     // RxDef: float64 at byte 10
  kSigArr6 = 11,    // RxDef: 6-byte array at byte 18
  kSigDyn = 12,     // RxDyn: dynamic array at byte 2, at most 6 bytes
  kSigDynHead = 13, // RxDyn: u8 at byte 0
  kSigGw = 14,      // RxGw: gateway source u8 at byte 0
  kSigS5 = 15,      // RxGw: signed 5 bits (8-bit type) at bit 8
  kSigS32Be = 16,   // RxGw: signed 32 bits big-endian, bytes 4 to 7
  kSigNoGroup = 17, // RxNoGroup: u8 at byte 0
  kNumRxSig = 18
};
enum RxGrp : Com_SignalGroupIdType { kGrpPlain = 0, kGrpArray = 1 };
enum IpduGroup : Com_IpduGroupIdType { kG0 = 0, kG1 = 1, kG2 = 2, kG3 = 3, kNumGroups = 4 };

}  // namespace comtest

#include <gtest/gtest.h>

#include <initializer_list>

namespace comtest {

inline void ApplyGroups(std::initializer_list<Com_IpduGroupIdType> groups, boolean initialize = TRUE) {
  Com_IpduGroupVector v;
  Com_ClearIpduGroupVector(v);
  for (Com_IpduGroupIdType g : groups) Com_SetIpduGroup(v, g, TRUE);
  Com_IpduGroupControl(v, initialize);
}

inline void Receive(PduIdType id, std::vector<uint8> bytes) {
  const PduInfoType info = {bytes.data(), static_cast<PduLengthType>(bytes.size())};
  Com_RxIndication(id, &info);
}

template <typename T>
T Read(Com_SignalIdType id) {
  T value{};
  EXPECT_EQ(Com_ReceiveSignal(id, &value), E_OK) << "signal " << id;
  return value;
}

// A freshly initialised module with every group started, and clean fakes.
class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Com_Init(nullptr);
    ApplyGroups({kG0, kG1, kG2, kG3});
    Reset();
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }
};

}  // namespace comtest
