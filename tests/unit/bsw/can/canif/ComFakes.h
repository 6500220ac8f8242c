// Recording stand-ins for every module around the CAN interface and the PDU
// router: the tracer, the interrupt lock, the CAN and transceiver drivers,
// the state manager, the signal layer and all upper and lower modules of the
// router. Each call is recorded with its handle, its second scalar argument
// and the bytes it carried; results are chosen per function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComStack_Types.h"

namespace comfake {

struct Call {
  std::string fn;
  uint32_t id = 0;   // first argument (handle, controller, HTH)
  uint32_t arg = 0;  // second scalar argument (CAN id, mode, result, length)
  std::vector<uint8_t> data;
  uint32_t len = 0;  // SduLength / DLC as passed
  const void* ptr = nullptr;  // the pointer argument as passed
  const uint8_t* sdu = nullptr;  // the data pointer of a PDU info
};

void Reset();
const std::vector<Call>& Calls();
std::vector<Call> CallsOf(const std::string& fn);
// The names of the calls in order, without the tracer's.
std::vector<std::string> Names();

struct Det {
  uint16_t module;
  uint8_t instance, api, error;
  bool operator==(const Det&) const = default;
};
std::vector<Det> Dets();

// The result the named function returns from now on (default: success).
void SetResult(const std::string& fn, uint32_t result);
// The frame CanTp_TriggerTransmit writes (and its length).
void SetTriggerFrame(const std::vector<uint8_t>& frame);
// Interrupt-lock nesting: current depth and the deepest seen.
int LockDepth();
// Records a call of a fake defined elsewhere.
void RecordExternal(const char* fn, uint32_t id, const PduInfoType* info);

}  // namespace comfake
