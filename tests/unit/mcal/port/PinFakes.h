// Recording stand-ins for what the port and DIO drivers call besides the
// virtual-machine call layer (the shared fake): the development error tracer
// and the diagnostic event manager. Helpers to drive the devices as a tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakeVm.h"
#include "woboVM_Types.h"

namespace pinfake {

struct DetCall {
  uint16_t module;
  uint8_t instance, api, error;
  bool operator==(const DetCall&) const = default;
};

std::vector<DetCall> DetCalls();
void Clear();
// Starts every registered device once (raised events need started devices).
void StartDevices();

woboDevID Id(const std::string& name);
// A tool action with 32-bit words as payload.
woboErrType Action(const std::string& device, woboActionID id, std::vector<uint32_t> words);
woboErrType ActionBytes(const std::string& device, woboActionID id, const std::vector<uint8_t>& bytes);
// A poll with an optional 32-bit input; the answer as words (the trailing
// bytes of a text are left out) and, for texts, as bytes.
woboErrType Poll(const std::string& device, woboEventID id, std::vector<uint32_t>& words, const uint32_t* input = nullptr,
                 std::vector<uint8_t>* bytes = nullptr);
// Raised events of a device's event, each as its leading words.
std::vector<fakevm::Raised> Raised(const std::string& device, woboEventID id);

}  // namespace pinfake
