// E2E profile 2.
#include "Crc.h"
#include "E2E_Prv.h"

namespace {

// Protects and checks messages with the CRC in byte 0 and a 4-bit counter in the low nibble of
// byte 1. The counter also selects the data id that enters the CRC, so both sides need the same id
// list. A check first accepts its inputs, then ages the state, then compares the CRC, and only
// then judges the counter.
constexpr uint8 kCounterModulo = 16u;
constexpr uint8 kCounterLimit = 15u;

// The minimum of 16 bits covers the CRC byte and the byte holding the counter.
bool configValid(const E2E_P02ConfigType& c) {
  return (c.DataLength % 8u) == 0u && c.DataLength >= 16u && c.MaxDeltaCounterInit <= kCounterLimit;
}

// CRC-8H2F over bytes 1 to DataLength/8 - 1, then the data id of the counter.
uint8 computeCrc(const E2E_P02ConfigType& c, uint8 counter, const uint8* data) {
  uint8 crc = Crc_CalculateCRC8H2F(data + 1, c.DataLength / 8u - 1u, CRC_INITIAL_VALUE8H2F, TRUE);
  // Protect rejects larger counters and the check masks to four bits, so the index stays within 0
  // to 15.
  return Crc_CalculateCRC8H2F(&c.DataIDList[counter], 1u, crc, FALSE);
}

}  // namespace

extern "C" {

Std_ReturnType E2E_P02ProtectInit(E2E_P02ProtectStateType* StatePtr) { return e2e_prv::protectInit(StatePtr); }

Std_ReturnType E2E_P02Protect(const E2E_P02ConfigType* ConfigPtr, E2E_P02ProtectStateType* StatePtr,
                              uint8* DataPtr) {
  if (ConfigPtr == nullptr || StatePtr == nullptr || DataPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  if (!configValid(*ConfigPtr) || StatePtr->Counter >= kCounterModulo) {
    return E2E_E_INPUTERR_WRONG;
  }
  const uint8 counter = StatePtr->Counter;
  // The high nibble belongs to the payload and is kept. The counter must be in place before the
  // CRC is computed, because the CRC covers byte 1.
  DataPtr[1] = static_cast<uint8>((DataPtr[1] & 0xF0u) | counter);
  DataPtr[0] = computeCrc(*ConfigPtr, counter, DataPtr);
  StatePtr->Counter = static_cast<uint8>((counter + 1u) % kCounterModulo);
  return E2E_E_OK;
}

Std_ReturnType E2E_P02CheckInit(E2E_P02CheckStateType* StatePtr) {
  if (StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  e2e_prv::initCheckStateP12(*StatePtr);
  return E2E_E_OK;
}

Std_ReturnType E2E_P02Check(const E2E_P02ConfigType* ConfigPtr, E2E_P02CheckStateType* StatePtr,
                            const uint8* DataPtr) {
  // Without new data the data are not read, so a caller may pass none; new
  // data behind a null pointer are refused before anything changes.
  if (ConfigPtr == nullptr || StatePtr == nullptr || (DataPtr == nullptr && StatePtr->NewDataAvailable)) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P02ConfigType& c = *ConfigPtr;
  E2E_P02CheckStateType& s = *StatePtr;
  if (!configValid(c) || s.MaxDeltaCounter > kCounterLimit || s.LastValidCounter > kCounterLimit) {
    return E2E_E_INPUTERR_WRONG;
  }
  // Runs before the CRC test, so calls without data or with a wrong CRC also widen the allowed
  // step: from 1, the third call in a row without a valid message allows a step of 4.
  if (!e2e_prv::takeNewDataP12(s, kCounterLimit)) {
    return E2E_E_OK;
  }
  const uint8 counter = static_cast<uint8>(DataPtr[1] & 0x0Fu);
  if (DataPtr[0] != computeCrc(c, counter, DataPtr)) {
    s.Status = E2E_P02STATUS_WRONGCRC;
    return E2E_E_OK;
  }
  // The step is taken modulo 16: after 14, a received 1 is a step of 3, which means two lost
  // messages if that step is allowed.
  s.Status = e2e_prv::evaluateCounterP12(s, c, counter, kCounterModulo, kCounterLimit);
  return E2E_E_OK;
}

E2E_PCheckStatusType E2E_P02MapStatusToSM(Std_ReturnType CheckReturn, E2E_P02CheckStatusType Status,
                                          boolean profileBehavior) {
  return e2e_prv::mapP12(CheckReturn, Status, profileBehavior);
}

}  // extern "C"
