// A recording stand-in for the virtual-machine call layer: devices register
// with it, actions and polls are dispatched to their handlers, raised events
// and interrupt-controller actions are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "woboVM_Types.h"

namespace fakevm {

struct Device {
  std::string name, info, events, actions;
  woboActionCallback onAction;
  woboStateCallback onState;
  void* tag;
};

struct Raised {
  woboDevID dev;
  woboEventID event;
  std::vector<uint8_t> payload;
  uint32_t u32() const;
};

struct IcuAction {
  woboActionID action;
  uint32_t vector;
};

struct Halted {
  unsigned long line;
};

// Registered devices by id (0 and 1 belong to the library).
const Device* Find(const std::string& name);
woboDevID IdOf(const std::string& name);
std::vector<Raised> RaisedOf(woboDevID dev);
std::vector<IcuAction> IcuActions();
void ClearRecords();
unsigned SpawnCount();
void SetRunSpawned(bool run);

// Sends the control action with a command to a device.
woboErrType Control(woboDevID dev, uint8_t command, woboDataLen* size = nullptr, woboByte** data = nullptr);
// Action with a payload (embedded up to 16 bytes and always by pointer, as a tool sends it).
woboErrType ToolAction(woboDevID dev, woboActionID id, const void* payload, std::size_t len);
// Poll with an input payload; the answer's bytes.
woboErrType ToolPoll(woboDevID dev, woboEventID id, const void* input, std::size_t len, std::vector<uint8_t>& out);

void SetAppThread(bool on);
void SetAppFinished(bool on);
void SetAppRunning(bool on);
void SetTimeMs(uint64_t ms);
// The time base follows the monotonic clock instead of SetTimeMs.
void UseRealTime(bool on);
uint64_t TimeMs();
woboIntPriority Ipl();
int GlobalSectionDepth();
unsigned LowPowerIdleCalls();

}  // namespace fakevm
