// E2E profile 6. Header at byte B = Offset/8: CRC-16 (B, B+1), length in
// bytes (B+2, B+3), counter (B+4); every header byte bit-reversed, most
// significant byte first.
#include "Crc.h"
#include "E2E_Prv.h"

namespace {

constexpr uint32 kHeaderBits = 40u;

bool configValid(const E2E_P06ConfigType& c) {
  return (c.Offset % 8u) == 0u && (c.MinDataLength % 8u) == 0u && (c.MaxDataLength % 8u) == 0u &&
         c.MinDataLength >= kHeaderBits && c.MaxDataLength >= c.MinDataLength &&
         c.Offset <= c.MaxDataLength - kHeaderBits;
}

// The length must lie within the configured bounds and hold the whole header:
// with an offset near the maximum length a shorter message would not.
bool lengthValid(const E2E_P06ConfigType& c, uint16 length) {
  const uint32 bits = static_cast<uint32>(length) * 8u;
  return bits >= c.MinDataLength && bits <= c.MaxDataLength && bits >= c.Offset + kHeaderBits;
}

// CRC-16 over the data without the two CRC bytes, then the data id, high byte
// first, each byte bit-reversed.
uint16 computeCrc(const E2E_P06ConfigType& c, const uint8* data, uint16 length) {
  const uint32 b = c.Offset / 8u;
  const uint8 id[2] = {e2e_prv::rev(static_cast<uint8>(c.DataID >> 8u)),
                       e2e_prv::rev(static_cast<uint8>(c.DataID & 0xFFu))};
  uint16 crc = Crc_CalculateCRC16(data, b, CRC_INITIAL_VALUE16, TRUE);
  crc = Crc_CalculateCRC16(data + b + 2u, length - b - 2u, crc, FALSE);
  return Crc_CalculateCRC16(id, 2u, crc, FALSE);
}

}  // namespace

extern "C" {

Std_ReturnType E2E_P06ProtectInit(E2E_P06ProtectStateType* StatePtr) { return e2e_prv::protectInit(StatePtr); }

Std_ReturnType E2E_P06Protect(const E2E_P06ConfigType* ConfigPtr, E2E_P06ProtectStateType* StatePtr,
                              uint8* DataPtr, uint16 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr || DataPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P06ConfigType& c = *ConfigPtr;
  if (!configValid(c) || !lengthValid(c, Length)) {
    return E2E_E_INPUTERR_WRONG;
  }
  const uint32 b = c.Offset / 8u;
  DataPtr[b + 4u] = e2e_prv::rev(StatePtr->Counter);
  e2e_prv::writeReversed<uint16>(DataPtr + b + 2u, Length);
  e2e_prv::writeReversed<uint16>(DataPtr + b, computeCrc(c, DataPtr, Length));
  StatePtr->Counter = static_cast<uint8>(StatePtr->Counter + 1u);
  return E2E_E_OK;
}

Std_ReturnType E2E_P06CheckInit(E2E_P06CheckStateType* StatePtr) {
  return e2e_prv::checkInitP567(StatePtr, E2E_P06STATUS_ERROR);
}

Std_ReturnType E2E_P06Check(const E2E_P06ConfigType* ConfigPtr, E2E_P06CheckStateType* StatePtr,
                            const uint8* DataPtr, uint16 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P06ConfigType& c = *ConfigPtr;
  E2E_P06CheckStateType& s = *StatePtr;
  if (!configValid(c)) {
    return E2E_E_INPUTERR_WRONG;
  }
  const bool noData = DataPtr == nullptr && Length == 0u;
  if (!noData && (DataPtr == nullptr || !lengthValid(c, Length))) {
    return E2E_E_INPUTERR_WRONG;
  }
  if (noData) {
    s.Status = E2E_P06STATUS_NONEWDATA;
    return E2E_E_OK;
  }
  const uint32 b = c.Offset / 8u;
  if (e2e_prv::readReversed<uint16>(DataPtr + b) != computeCrc(c, DataPtr, Length) ||
      e2e_prv::readReversed<uint16>(DataPtr + b + 2u) != Length) {
    s.Status = E2E_P06STATUS_ERROR;
    return E2E_E_OK;
  }
  const uint8 counter = e2e_prv::rev(DataPtr[b + 4u]);
  e2e_prv::checkCounterP567(s, counter, c.MaxDeltaCounter);
  return E2E_E_OK;
}

E2E_PCheckStatusType E2E_P06MapStatusToSM(Std_ReturnType CheckReturn, E2E_P06CheckStatusType Status) {
  return e2e_prv::mapP567(CheckReturn, Status);
}

}  // extern "C"
