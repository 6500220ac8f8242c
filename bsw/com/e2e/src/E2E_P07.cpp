// E2E profile 7. Header at byte B = Offset/8: CRC-64 (B to B+7), length in
// bytes (B+8 to B+11), counter (B+12 to B+15), data id (B+16 to B+19); every
// header byte bit-reversed, most significant byte first.
#include "Crc.h"
#include "E2E_Prv.h"

namespace {

constexpr uint32 kHeaderBits = 160u;

bool configValid(const E2E_P07ConfigType& c) {
  return (c.Offset % 8u) == 0u && (c.MinDataLength % 8u) == 0u && (c.MaxDataLength % 8u) == 0u &&
         c.MinDataLength >= kHeaderBits && c.MaxDataLength >= c.MinDataLength &&
         c.Offset <= c.MaxDataLength - kHeaderBits;
}

// Within the configured bounds and long enough for the whole header. Compared
// in bytes: a length in bits could overflow 32 bits.
bool lengthValid(const E2E_P07ConfigType& c, uint32 length) {
  return length >= c.MinDataLength / 8u && length <= c.MaxDataLength / 8u &&
         length >= c.Offset / 8u + kHeaderBits / 8u;
}

// CRC-64 over the data without the eight CRC bytes.
uint64 computeCrc(const E2E_P07ConfigType& c, const uint8* data, uint32 length) {
  const uint32 b = c.Offset / 8u;
  const uint64 crc = Crc_CalculateCRC64(data, b, CRC_INITIAL_VALUE64, TRUE);
  return Crc_CalculateCRC64(data + b + 8u, length - b - 8u, crc, FALSE);
}

}  // namespace

extern "C" {

Std_ReturnType E2E_P07ProtectInit(E2E_P07ProtectStateType* StatePtr) { return e2e_prv::protectInit(StatePtr); }

Std_ReturnType E2E_P07Protect(const E2E_P07ConfigType* ConfigPtr, E2E_P07ProtectStateType* StatePtr,
                              uint8* DataPtr, uint32 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr || DataPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P07ConfigType& c = *ConfigPtr;
  if (!configValid(c) || !lengthValid(c, Length)) {
    return E2E_E_INPUTERR_WRONG;
  }
  const uint32 b = c.Offset / 8u;
  e2e_prv::writeReversed<uint32>(DataPtr + b + 12u, StatePtr->Counter);
  e2e_prv::writeReversed<uint32>(DataPtr + b + 8u, Length);
  e2e_prv::writeReversed<uint32>(DataPtr + b + 16u, c.DataID);
  e2e_prv::writeReversed<uint64>(DataPtr + b, computeCrc(c, DataPtr, Length));
  StatePtr->Counter = StatePtr->Counter + 1u;
  return E2E_E_OK;
}

Std_ReturnType E2E_P07CheckInit(E2E_P07CheckStateType* StatePtr) {
  return e2e_prv::checkInitP567(StatePtr, E2E_P07STATUS_ERROR);
}

Std_ReturnType E2E_P07Check(const E2E_P07ConfigType* ConfigPtr, E2E_P07CheckStateType* StatePtr,
                            const uint8* DataPtr, uint32 Length) {
  if (ConfigPtr == nullptr || StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P07ConfigType& c = *ConfigPtr;
  E2E_P07CheckStateType& s = *StatePtr;
  if (!configValid(c)) {
    return E2E_E_INPUTERR_WRONG;
  }
  const bool noData = DataPtr == nullptr && Length == 0u;
  if (!noData && (DataPtr == nullptr || !lengthValid(c, Length))) {
    return E2E_E_INPUTERR_WRONG;
  }
  if (noData) {
    s.Status = E2E_P07STATUS_NONEWDATA;
    return E2E_E_OK;
  }
  const uint32 b = c.Offset / 8u;
  if (e2e_prv::readReversed<uint64>(DataPtr + b) != computeCrc(c, DataPtr, Length) ||
      e2e_prv::readReversed<uint32>(DataPtr + b + 8u) != Length ||
      e2e_prv::readReversed<uint32>(DataPtr + b + 16u) != c.DataID) {
    s.Status = E2E_P07STATUS_ERROR;
    return E2E_E_OK;
  }
  const uint32 counter = e2e_prv::readReversed<uint32>(DataPtr + b + 12u);
  e2e_prv::checkCounterP567(s, counter, c.MaxDeltaCounter);
  return E2E_E_OK;
}

E2E_PCheckStatusType E2E_P07MapStatusToSM(Std_ReturnType CheckReturn, E2E_P07CheckStatusType Status) {
  return e2e_prv::mapP567(CheckReturn, Status);
}

}  // extern "C"
