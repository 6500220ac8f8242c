// Small helpers of the CAN tests: tool payloads built byte by byte, the
// devices' ids, event and action ids as the tools see them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Can.h"
#include "CanFakes.h"

namespace cantest {

// Controller device events and actions, by position.
enum : woboEventID { kEvState = 1, kEvParent = 2, kEvWrite = 3, kEvTx = 4, kEvRx = 5, kEvBusFrame = 6, kEvBaudrate = 7, kEvLostFrames = 8 };
enum : woboEventID { kEvDet = 1, kEvDriverState = 2 };
enum : woboActionID {
  kDropWrites = 1,
  kDropReceives = 2,
  kInjectWrite = 3,
  kInjectRx = 4,
  kReceiveCanFrame = 5,
  kForceBusOff = 6,
  kForceWakeup = 7,
  kInjectState = 8,
  kReceiveBusFrame = 9
};

// The driver's service ids as the tracer and the "DET" event get them,
// written out rather than taken from Can.h, so that a wrong number there shows.
enum : uint32_t {
  kSidInit = 0,
  kSidMainFunctionWrite = 1,
  kSidInitController = 2,
  kSidSetControllerMode = 3,
  kSidDisableControllerInterrupts = 4,
  kSidEnableControllerInterrupts = 5,
  kSidWrite = 6,
  kSidGetVersionInfo = 7,
  kSidMainFunctionRead = 8,
  kSidMainFunctionBusOff = 9,
  kSidMainFunctionWakeup = 10,
  kSidCheckWakeup = 11,
  kSidMainFunctionMode = 12,
  kSidChangeBaudrate = 13,
  kSidCheckBaudrate = 14,
  kSidSetBaudrate = 15
};

inline const char* const kControllerDevices[3] = {"CanController_0", "CanController_1", "CanController_J1939_Can0"};

class Payload {
 public:
  Payload& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Payload& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  Payload& Data(std::initializer_list<uint8_t> data, std::size_t width = 8) {
    std::size_t n = 0;
    for (uint8_t b : data) {
      bytes_.push_back(b);
      ++n;
    }
    for (; n < width; ++n) bytes_.push_back(0);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline woboErrType Act(const std::string& device, woboActionID id, const Payload& p) {
  return canfake::Action(canfake::IdOf(device), id, p.Bytes().data(), p.Bytes().size());
}

// The payload of "ReceiveCanFrame": id, DLC byte, 8 data bytes, the wait
// byte, 2 bytes of nothing.
inline Payload ReceiveCanFramePayload(uint32_t id, uint8_t dlc, std::initializer_list<uint8_t> data = {},
                                      uint8_t wait = 0) {
  Payload p;
  p.U32(id).U8(dlc).Data(data).U8(wait).Data({}, 2);
  return p;
}

inline woboErrType ReceiveCanFrame(const std::string& device, uint32_t id, uint8_t dlc,
                                   std::initializer_list<uint8_t> data = {}) {
  return Act(device, kReceiveCanFrame, ReceiveCanFramePayload(id, dlc, data));
}

inline woboErrType ReceiveBusFrame(const std::string& device, uint32_t id, uint8_t dlc,
                                   std::initializer_list<uint8_t> data = {}) {
  return Act(device, kReceiveBusFrame, ReceiveCanFramePayload(id, dlc, data));
}

// What the benchmarks run on: the devices started, the controllers' worker
// thread running as in the process, nothing recorded, the driver initialised.
inline void StartDriverUnrecorded() {
  canfake::StartDevices();
  canfake::SetSpawnMode(1);
  canfake::SetRecording(false);
  Can_Init(nullptr);
}

// The "Hrh" values of the Rx events a device raised.
inline std::vector<uint32_t> RxHandles(const std::string& device) {
  std::vector<uint32_t> out;
  for (auto& r : canfake::RaisedOf(canfake::IdOf(device), kEvRx)) out.push_back(r.U32(4));
  return out;
}

}  // namespace cantest
