// E2E profile 1.
#include "Crc.h"
#include "E2E_Prv.h"

namespace {

constexpr uint8 kCounterModulo = 15u;  // the counter runs 0 to 14
constexpr uint8 kCounterLimit = 14u;

bool configValid(const E2E_P01ConfigType& c) {
  const uint16 bytes = static_cast<uint16>(c.DataLength / 8u);
  if (c.MaxDeltaCounterInit > kCounterLimit || (c.DataLength % 8u) != 0u || (c.CRCOffset % 8u) != 0u ||
      (c.CounterOffset % 4u) != 0u || c.DataIDMode > E2E_P01_DATAID_NIBBLE) {
    return false;
  }
  const uint16 counterByte = static_cast<uint16>(c.CounterOffset / 8u);
  const uint16 crcByte = static_cast<uint16>(c.CRCOffset / 8u);
  if (counterByte == crcByte || counterByte >= bytes || crcByte >= bytes) {
    return false;
  }
  // The data id nibble is written into the data as well: it must lie inside them.
  if (c.DataIDMode == E2E_P01_DATAID_NIBBLE && (c.DataIDNibbleOffset / 8u) >= bytes) {
    return false;
  }
  return true;
}

// A nibble at a bit offset: the high nibble unless the offset is a multiple of 8.
uint8 readNibble(const uint8* data, uint16 offset) {
  const uint8 b = data[offset / 8u];
  return (offset % 8u) != 0u ? static_cast<uint8>(b >> 4u) : static_cast<uint8>(b & 0x0Fu);
}

void writeNibble(uint8* data, uint16 offset, uint8 value) {
  uint8& b = data[offset / 8u];
  if ((offset % 8u) != 0u) {
    b = static_cast<uint8>((b & 0x0Fu) | ((value & 0x0Fu) << 4u));
  } else {
    b = static_cast<uint8>((b & 0xF0u) | (value & 0x0Fu));
  }
}

// CRC-8 SAE J1850 with register 0 and no final XOR over the data id bytes of
// the mode and every data byte except the CRC byte.
uint8 computeCrc(const E2E_P01ConfigType& c, uint8 counter, const uint8* data) {
  const uint8 idLow = static_cast<uint8>(c.DataID & 0xFFu);
  const uint8 idHigh = static_cast<uint8>(c.DataID >> 8u);
  const uint8 zero = 0u;
  uint8 crc = 0xFFu;  // a later-call start of 0xFF gives register 0
  switch (c.DataIDMode) {
    case E2E_P01_DATAID_BOTH:
      crc = Crc_CalculateCRC8(&idLow, 1u, crc, FALSE);
      crc = Crc_CalculateCRC8(&idHigh, 1u, crc, FALSE);
      break;
    case E2E_P01_DATAID_LOW:
      crc = Crc_CalculateCRC8(&idLow, 1u, crc, FALSE);
      break;
    case E2E_P01_DATAID_NIBBLE:
      crc = Crc_CalculateCRC8(&idLow, 1u, crc, FALSE);
      crc = Crc_CalculateCRC8(&zero, 1u, crc, FALSE);
      break;
    default:  // ALT: the low byte with an odd counter, the high byte with an even one
      crc = Crc_CalculateCRC8((counter % 2u) != 0u ? &idLow : &idHigh, 1u, crc, FALSE);
      break;
  }
  const uint32 bytes = c.DataLength / 8u;
  const uint32 crcByte = c.CRCOffset / 8u;
  if (crcByte > 0u) {
    crc = Crc_CalculateCRC8(data, crcByte, crc, FALSE);
  }
  if (crcByte + 1u < bytes) {
    crc = Crc_CalculateCRC8(data + crcByte + 1u, bytes - crcByte - 1u, crc, FALSE);
  }
  return static_cast<uint8>(crc ^ 0xFFu);
}

uint8 idNibble(const E2E_P01ConfigType& c) { return static_cast<uint8>((c.DataID >> 8u) & 0x0Fu); }

}  // namespace

extern "C" {

Std_ReturnType E2E_P01ProtectInit(E2E_P01ProtectStateType* StatePtr) { return e2e_prv::protectInit(StatePtr); }

Std_ReturnType E2E_P01Protect(const E2E_P01ConfigType* ConfigPtr, E2E_P01ProtectStateType* StatePtr,
                              uint8* DataPtr) {
  if (ConfigPtr == nullptr || StatePtr == nullptr || DataPtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P01ConfigType& c = *ConfigPtr;
  if (!configValid(c) || StatePtr->Counter >= kCounterModulo) {
    return E2E_E_INPUTERR_WRONG;
  }
  const uint8 counter = StatePtr->Counter;
  writeNibble(DataPtr, c.CounterOffset, counter);
  if (c.DataIDMode == E2E_P01_DATAID_NIBBLE) {
    writeNibble(DataPtr, c.DataIDNibbleOffset, idNibble(c));
  }
  DataPtr[c.CRCOffset / 8u] = computeCrc(c, counter, DataPtr);
  StatePtr->Counter = static_cast<uint8>((counter + 1u) % kCounterModulo);
  return E2E_E_OK;
}

Std_ReturnType E2E_P01CheckInit(E2E_P01CheckStateType* StatePtr) {
  if (StatePtr == nullptr) {
    return E2E_E_INPUTERR_NULL;
  }
  e2e_prv::initCheckStateP12(*StatePtr);
  return E2E_E_OK;
}

Std_ReturnType E2E_P01Check(const E2E_P01ConfigType* ConfigPtr, E2E_P01CheckStateType* StatePtr,
                            const uint8* DataPtr) {
  // Without new data the data are not read, so a caller may pass none; new
  // data behind a null pointer are refused before anything changes.
  if (ConfigPtr == nullptr || StatePtr == nullptr || (DataPtr == nullptr && StatePtr->NewDataAvailable)) {
    return E2E_E_INPUTERR_NULL;
  }
  const E2E_P01ConfigType& c = *ConfigPtr;
  E2E_P01CheckStateType& s = *StatePtr;
  if (!configValid(c) || s.MaxDeltaCounter >= kCounterModulo) {
    return E2E_E_INPUTERR_WRONG;
  }
  uint8 counter = 0u;
  if (s.NewDataAvailable) {
    counter = readNibble(DataPtr, c.CounterOffset);
    if (counter >= kCounterModulo) {
      return E2E_E_INPUTERR_WRONG;  // 15 is no counter value: nothing changes
    }
  }
  if (!e2e_prv::takeNewDataP12(s, kCounterLimit)) {
    return E2E_E_OK;
  }
  if (DataPtr[c.CRCOffset / 8u] != computeCrc(c, counter, DataPtr) ||
      (c.DataIDMode == E2E_P01_DATAID_NIBBLE && readNibble(DataPtr, c.DataIDNibbleOffset) != idNibble(c))) {
    s.Status = E2E_P01STATUS_WRONGCRC;
    return E2E_E_OK;
  }
  s.Status = e2e_prv::evaluateCounterP12(s, c, counter, kCounterModulo, kCounterLimit);
  return E2E_E_OK;
}

E2E_PCheckStatusType E2E_P01MapStatusToSM(Std_ReturnType CheckReturn, E2E_P01CheckStatusType Status,
                                          boolean profileBehavior) {
  return e2e_prv::mapP12(CheckReturn, Status, profileBehavior);
}

}  // extern "C"
