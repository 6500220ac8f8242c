// The device side of the machine for the monitor's tests: registration keeps
// the texts and the tag; nothing else of the library is needed by the
// monitor beyond the kernel tests' fake machine.
#include "DeviceRegistry.h"

#include <vector>

#include "woboVM.h"

namespace registry {
namespace {
std::vector<Registered>& Devices() {
  static auto* devices = new std::vector<Registered>;
  return *devices;
}
}  // namespace

const Registered* Find(woboDevID id) {
  for (const Registered& d : Devices()) {
    if (d.id == id) return &d;
  }
  return nullptr;
}
}  // namespace registry

extern "C" {
void woboLoadVM() {}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,
                                    woboActionCallback, woboStateCallback, void* tag) {
  auto& devices = registry::Devices();
  const auto id = static_cast<woboDevID>(devices.size() + 2);
  devices.push_back({id, name, info, events, actions, tag});
  return id;
}

woboErrType woboRaiseEvent(woboDevID, woboEvent*) { return WOBO_OK; }
void woboEnterGlobalUninterruptibleSection() {}
void woboLeaveGlobalUninterruptibleSection() {}
woboErrType woboSpawnThread(woboThreadFunc) { return WOBO_OK; }
woboBoolean woboIsAppThread() { return 1; }
}

woboDevID Os_ICUForCore[1] = {WOBO_ICU_CORE0_ID};
