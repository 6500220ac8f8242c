// E2E profile 5.
#include "Crc.h"
#include "E2E_Prv.h"

namespace {

// Writes and verifies a three-byte header at byte Offset/8: two CRC bytes, then the counter.
// Protect and check share configValid and computeCrc, so both sides agree on the layout and on the
// bytes covered. The data id is never sent; it only enters the CRC, so a message with another id
// normally fails as ERROR.
bool configValid(const E2E_P05ConfigType& c) {
  // The length test comes first because the unsigned subtraction would wrap below 24. With a
  // DataLength of 64 bits, Offset may be at most 40.
  return (c.Offset % 8u) == 0u && (c.DataLength % 8u) == 0u && c.DataLength >= 24u &&
         c.Offset <= c.DataLength - 24u;
}

// CRC-16 over the data without the two CRC bytes, then the data id, low byte first.
uint16 computeCrc(const E2E_P05ConfigType& c, const uint8* data, uint16 length) {
  const uint32 b = c.Offset / 8u;
  const uint8 id[2] = {static_cast<uint8>(c.DataID & 0xFFu), static_cast<uint8>(c.DataID >> 8u)};
  uint16 crc = Crc_CalculateCRC16(data, b, CRC_INITIAL_VALUE16, TRUE);
  // Skips the CRC field itself; at least the counter byte remains to be covered.
  crc = Crc_CalculateCRC16(data + b + 2u, length - b - 2u, crc, FALSE);
  return Crc_CalculateCRC16(id, 2u, crc, FALSE);
}

}  // namespace

extern "C" {

Std_ReturnType E2E_P05ProtectInit(E2E_P05ProtectStateType* StatePtr) { return e2e_prv::protectInit(StatePtr); }

Std_ReturnType E2E_P05Protect(const E2E_P05ConfigType* ConfigPtr, E2E_P05ProtectStateType* StatePtr,
                              uint8* DataPtr, uint16 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr || DataPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P05ConfigType& c = *ConfigPtr;
  if (!configValid(c) || Length != c.DataLength / 8u) {
    return E2E_E_INPUTERR_WRONG;
  }
  const uint32 b = c.Offset / 8u;
  // Must precede computeCrc, which covers this byte.
  DataPtr[b + 2u] = StatePtr->Counter;
  const uint16 crc = computeCrc(c, DataPtr, Length);
  DataPtr[b] = static_cast<uint8>(crc & 0xFFu);
  DataPtr[b + 1u] = static_cast<uint8>(crc >> 8u);
  // The cast wraps 255 to 0, matching the 8-bit subtraction on the receiving side.
  StatePtr->Counter = static_cast<uint8>(StatePtr->Counter + 1u);
  return E2E_E_OK;
}

Std_ReturnType E2E_P05CheckInit(E2E_P05CheckStateType* StatePtr) {
  return e2e_prv::checkInitP567(StatePtr, E2E_P05STATUS_ERROR);
}

Std_ReturnType E2E_P05Check(const E2E_P05ConfigType* ConfigPtr, E2E_P05CheckStateType* StatePtr,
                            const uint8* DataPtr, uint16 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P05ConfigType& c = *ConfigPtr;
  E2E_P05CheckStateType& s = *StatePtr;
  if (!configValid(c)) {
    return E2E_E_INPUTERR_WRONG;
  }
  // Only a null pointer together with length 0 means that nothing arrived; either one alone is
  // refused as a wrong input.
  const bool noData = DataPtr == nullptr && Length == 0u;
  if (!noData && (DataPtr == nullptr || Length != c.DataLength / 8u)) {
    return E2E_E_INPUTERR_WRONG;
  }
  if (noData) {
    // Counter stays as it is, so the next message is still measured against the last one received.
    s.Status = E2E_P05STATUS_NONEWDATA;
    return E2E_E_OK;
  }
  const uint32 b = c.Offset / 8u;
  const uint16 stored = static_cast<uint16>(DataPtr[b] | (DataPtr[b + 1u] << 8u));
  if (stored != computeCrc(c, DataPtr, Length)) {
    s.Status = E2E_P05STATUS_ERROR;
    return E2E_E_OK;
  }
  const uint8 counter = DataPtr[b + 2u];
  // With a last counter of 254, a received 1 is a step of 3. The new counter is stored even after
  // WRONGSEQUENCE, so the next consecutive message is OK again.
  e2e_prv::checkCounterP567(s, counter, c.MaxDeltaCounter);
  return E2E_E_OK;
}

E2E_PCheckStatusType E2E_P05MapStatusToSM(Std_ReturnType CheckReturn, E2E_P05CheckStatusType Status) {
  return e2e_prv::mapP567(CheckReturn, Status);
}

}  // extern "C"
