// What the two device bases (VirtualDevice and woboDevice) do alike: the
// library's control record, the persistent record handed through it, and
// interrupts raised on the core's interrupt controller.
#pragma once

#include "woboVM_Types.h"

namespace devices {

// The control record of action 0; false when the action does not carry all
// of it (it holds pointers, so a part of it is never read).
bool ReadControl(const woboAction& action, woboControlPayload& control);

// Raises vector on the interrupt controller icu; an icu of 0 is looked up
// from the core first and kept for the next raise.
woboErrType RaiseOnCoreIcu(woboDevID& icu, woboDevID core, unsigned vector);

// Save: hands the device's persistent record to the library, when the
// device keeps its data through a reset.
template <class Device>
void SavePersistent(Device& device, woboBoolean keep, woboDataLen* len, woboByte** addr) {
  if (!keep || len == nullptr || addr == nullptr) return;
  *len = device.GetPersistentDataSize();
  *addr = device.GetPersistentData();
}

// Restore: gives a non-empty saved record back to the device.
template <class Device>
void RestorePersistent(Device& device, woboBoolean& persisted, woboDataLen* len, woboByte** addr) {
  if (len == nullptr || addr == nullptr || *len == 0) return;
  persisted = 1;
  device.SetPersistentData(*addr, *len);
}

}  // namespace devices
