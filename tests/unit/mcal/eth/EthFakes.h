// Recording stand-ins for what the Ethernet driver calls: the virtual-machine
// call layer (the shared fake, its global section a real recursive lock),
// the development error tracer, the diagnostic event manager, the logger and
// the Ethernet interface above the driver; and the small helpers of the
// Ethernet tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "FakeVm.h"
#include "Std_Types.h"

namespace ethfake {

// A call of the Ethernet interface or the tracer.
struct Call {
  std::string what;  // "Rx", "Mode", "Det", "Dem"
  uint32_t a = 0, b = 0, c = 0, d = 0;
  std::vector<uint8_t> addr;  // Rx: the source address
  std::vector<uint8_t> data;  // Rx: the payload
};

std::vector<Call> Calls(const std::string& what = "");
// Whether calls and raised events are kept (benchmarks switch it off), and
// the receive indications so far, kept or not.
void SetRecording(bool on);
uint64_t RxIndications();
std::vector<std::string> Logged();  // "<tag>: <text>" of every logger call
void Clear();

// Sends the start control action to every registered device.
void StartDevices();

// Controller device events and actions, by position.
enum : woboEventID {
  kEvParent = 1, kEvFrameWrite, kEvTx, kEvRx, kEvPhysAddr, kEvState, kEvHwState, kEvMode,
  kEvFilterList, kEvFrameError, kEvDropCount, kEvEtherStats
};
enum : woboEventID { kEvDet = 1, kEvDem = 2 };
enum : woboActionID {
  kDropTransmit = 1, kDropReceives, kInjectFrame, kTx, kInjectRx, kInjectHwState, kInjectMode, kPhysicalAddress,
  kUpdateFilterList, kInjectFrameError, kInjectDropCount, kInjectEtherStats
};

class Payload {
 public:
  Payload& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Payload& Bytes(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b);
    return *this;
  }
  Payload& Bytes(const std::vector<uint8_t>& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  const std::vector<uint8_t>& Get() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

woboErrType Act(const std::string& device, woboActionID id, const Payload& p);
std::vector<fakevm::Raised> RaisedOf(const std::string& device, woboEventID event);

}  // namespace ethfake
