// Recording stand-ins for the flash driver's neighbours: the virtual-machine
// call layer (the shared fake, where every thread counts as the application
// thread), the error tracer and the event manager. The test program runs in
// a fresh temporary directory, entered before the flash image is opened, so
// the image never lands in the source or build tree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FakeVm.h"
#include "woboVM_Types.h"

namespace flstest {

using Raised = fakevm::Raised;

struct DetCall {
  uint16_t module;
  uint8_t instance, api, error;
  bool operator==(const DetCall&) const = default;
};

struct DemCall {
  uint16_t event;
  uint8_t status;
  bool operator==(const DemCall&) const = default;
};

// The temporary working directory of the test program.
const std::string& WorkDir();

woboDevID IdOf(const std::string& name);
// The three texts a device registered.
std::string InfoOf(const std::string& name);
std::string ActionsOf(const std::string& name);
std::string EventsOf(const std::string& name);

// Control command 0 (start) to a device.
void Start(woboDevID dev);
// An action as a tool sends it: by pointer at every length, embedded up to 16 bytes.
woboErrType ToolAction(woboDevID dev, woboActionID id, const std::vector<uint8_t>& payload);
// A poll with an input payload; the answer's bytes go to out.
woboErrType ToolPoll(woboDevID dev, woboEventID id, const std::vector<uint8_t>& input, std::vector<uint8_t>& out);

std::vector<Raised> RaisedEvents();
std::vector<DetCall> DetCalls();
std::vector<DemCall> DemCalls();
void ClearRecords();
// Called on every raised event, after it is recorded (null: none).
void SetRaiseHook(std::function<void(const Raised&)> hook);
// Nesting depth of the per-core uninterruptible section on this thread.
int CoreSectionDepth();

// Little-endian words, for payloads.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words);

}  // namespace flstest
