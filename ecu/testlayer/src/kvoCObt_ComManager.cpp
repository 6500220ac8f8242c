// On-board test communication manager: serves one tool request per call from
// the shared 23-byte buffer and answers in the same buffer.
//
// Request: [length, service, sub-function, test id high, test id low,
// parameters...]. Services: 0x31 start (1) / stop (2), 0x32 result (1),
// 0x33 reset. A positive answer carries the service id + 0x40; a negative
// one is [3, 0x7F, service, code, 0, 0, 0, 0].
#include <cstring>

#include "kvoCObt.h"
#include "vecu_ByteOrder.h"

namespace {

constexpr uint8 kSidStartStop = 0x31u;
constexpr uint8 kSidResult = 0x32u;
constexpr uint8 kSidReset = 0x33u;
constexpr uint8 kPositiveOffset = 0x40u;

constexpr uint8 kNrcServiceNotSupported = 0x11u;
constexpr uint8 kNrcSubFunctionNotSupported = 0x12u;
constexpr uint8 kNrcLength = 0x13u;
constexpr uint8 kNrcDeadlock = 0x79u;
constexpr uint8 kNrcUnknownTest = 0x95u;
constexpr uint8 kNrcTestActive = 0x96u;
constexpr uint8 kNrcBufferFull = 0x97u;
constexpr uint8 kNrcResetInProgress = 0x99u;

// A start request carries its parameters from byte 5 on; they must fit the
// slot's 16 parameter bytes.
constexpr uint8 kStartHeader = 5u;
constexpr uint8 kStartMaxLength = kStartHeader + KVOCOBT_I_PARAMETER_SIZE;

uint8* const buf = kvoCObt_I_RxTxBuffer_au8;

bool IsActive(const kvoC_Obt_I_TestCaseBufferItem& slot) { return slot.State_en != kvoCObt_I_Free_e; }

// The first active slot that holds the test id, or -1.
int FindActiveSlot(uint16 id) {
  for (uint8 i = 0u; i < KVOCOBT_I_TESTBUFFER_SIZE; ++i) {
    const kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[i];
    if (IsActive(slot) && slot.RegisterItem_st.TestCaseID_u16 == id) return i;
  }
  return -1;
}

// The first register row that carries the test id, or -1.
int FindRegisterRow(uint16 id) {
  for (uint8 i = 0u; i < KVOCOBT_CFG_REGISTER_SIZE; ++i) {
    if (kvoCObt_Cfg_TestCaseRegister_ast[i].TestCaseID_u16 == id) return i;
  }
  return -1;
}

// Bytes from..length-1 of the request, within the buffer, set to 0.
void ClearFrom(uint8 from, uint8 length) {
  const uint8 end = (length < KVOCOBT_I_RXTXBUFFER_SIZE) ? length : static_cast<uint8>(KVOCOBT_I_RXTXBUFFER_SIZE);
  for (uint8 i = from; i < end; ++i) buf[i] = 0u;
}

void Answered() { kvoCObt_I_RxTxBufferStatus_u8 = KVOCOBT_I_STATUS_ANSWERED; }

// Positive answer to start and stop: [5, 0x71, sub-function, id, id], the
// request's parameter bytes cleared.
void StartStopResponse() {
  const uint8 oldLength = buf[0];
  ClearFrom(kStartHeader, oldLength);
  buf[0] = 5u;
  buf[1] = static_cast<uint8>(kSidStartStop + kPositiveOffset);
  Answered();
}

void ResultResponse(uint8 result) {
  buf[0] = 6u;
  buf[1] = static_cast<uint8>(kSidResult + kPositiveOffset);
  buf[5] = result;
  Answered();
}

void LoadParameters(kvoC_Obt_I_TestCaseBufferItem& slot) {
  const uint8 count = static_cast<uint8>(buf[0] - kStartHeader);
  std::memcpy(slot.Parameter_au8, &buf[kStartHeader], count);
  slot.TestCaseParaDLC_u8 = 0u;
  slot.State_en = kvoCObt_I_NotRun_e;
}

}  // namespace

extern "C" {

boolean kvoCObt_I_ResetFlag_b;
kvoC_Obt_I_TestCaseBufferItem kvoCObt_I_TestBuffer_ast[KVOCOBT_I_TESTBUFFER_SIZE];

uint16 kvoCObt_I_GetTestID_u16(void) { return vecu::ReadBe16(buf + 3); }

void kvoCObt_I_SendNegativeResponse(uint8 errorCode_u8) {
  buf[4] = 0u;
  buf[5] = 0u;
  buf[6] = 0u;
  buf[7] = 0u;
  buf[0] = 3u;
  buf[2] = buf[1];
  buf[1] = 0x7Fu;
  buf[3] = errorCode_u8;
  Answered();
}

void kvoCObt_I_RequestStart(void) {
  // A length below the header would give a negative parameter count, one
  // above 21 more parameters than a slot holds.
  if (buf[0] < kStartHeader || buf[0] > kStartMaxLength) {
    kvoCObt_I_SendNegativeResponse(kNrcLength);
    return;
  }
  const uint16 id = kvoCObt_I_GetTestID_u16();
  const int active = FindActiveSlot(id);
  if (active >= 0) {
    kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[active];
    if (slot.State_en != kvoCObt_I_Stopped_e) {
      kvoCObt_I_SendNegativeResponse(kNrcTestActive);
      return;
    }
    // Restart: new parameters, the remaining deadlock budget kept.
    LoadParameters(slot);
    StartStopResponse();
    return;
  }
  const int row = FindRegisterRow(id);
  if (row < 0) {
    kvoCObt_I_SendNegativeResponse(kNrcUnknownTest);
    return;
  }
  for (kvoC_Obt_I_TestCaseBufferItem& slot : kvoCObt_I_TestBuffer_ast) {
    if (IsActive(slot)) continue;
    slot.RegisterItem_st = kvoCObt_Cfg_TestCaseRegister_ast[row];
    LoadParameters(slot);
    slot.ResultFlag_en = kvoCObt_TCQueued_e;
    StartStopResponse();
    return;
  }
  kvoCObt_I_SendNegativeResponse(kNrcBufferFull);
}

void kvoCObt_I_RequestStop(void) {
  const uint16 id = kvoCObt_I_GetTestID_u16();
  const int active = FindActiveSlot(id);
  if (active >= 0) {
    kvoCObt_I_TestBuffer_ast[active].State_en = kvoCObt_I_Stopped_e;
  } else if (FindRegisterRow(id) < 0) {
    kvoCObt_I_SendNegativeResponse(kNrcUnknownTest);
    return;
  }
  StartStopResponse();
}

void kvoCObt_I_RequestStatusGetResultOfTestID(void) {
  const uint16 id = kvoCObt_I_GetTestID_u16();
  const int active = FindActiveSlot(id);
  if (active < 0) {
    if (FindRegisterRow(id) < 0) {
      kvoCObt_I_SendNegativeResponse(kNrcUnknownTest);
    } else {
      ResultResponse(kvoCObt_TCStopped_e);
    }
    return;
  }
  kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[active];
  switch (slot.State_en) {
    case kvoCObt_I_Finished_e: {
      slot.State_en = kvoCObt_I_Free_e;
      if (slot.RegisterItem_st.DeadlockCondition_s16 <= 0) {
        kvoCObt_I_SendNegativeResponse(kNrcDeadlock);
        return;
      }
      // The count never exceeds the 16 parameter bytes (the parameter
      // services cap it), so the answer fits the buffer.
      uint8 n = slot.TestCaseParaDLC_u8;
      if (n > KVOCOBT_I_PARAMETER_SIZE) n = KVOCOBT_I_PARAMETER_SIZE;
      ResultResponse(static_cast<uint8>(slot.ResultFlag_en));
      std::memcpy(&buf[6], slot.Parameter_au8, n);
      buf[0] = static_cast<uint8>(6u + n);
      return;
    }
    case kvoCObt_I_Stopped_e:
      ResultResponse(kvoCObt_TCStopped_e);
      return;
    default:
      ResultResponse(kvoCObt_TCQueued_e);
      return;
  }
}

void kvoCObt_I_RequestReset(void) {
  buf[0] = 2u;
  buf[1] = static_cast<uint8>(kSidReset + kPositiveOffset);
  kvoCObt_I_ResetFlag_b = TRUE;
  Answered();
}

boolean kvoCObt_I_CheckTestCaseBufferIfReset(void) {
  boolean allReset = TRUE;
  for (kvoC_Obt_I_TestCaseBufferItem& slot : kvoCObt_I_TestBuffer_ast) {
    switch (slot.State_en) {
      case kvoCObt_I_Reset_e:
        break;
      case kvoCObt_I_Free_e:
      case kvoCObt_I_Finished_e:
      case kvoCObt_I_Stopped_e:
        slot.State_en = kvoCObt_I_Reset_e;
        allReset = FALSE;
        break;
      default:  // under test: the controller moves it
        allReset = FALSE;
        break;
    }
  }
  return allReset;
}

void kvoCObt_ComManager(void) {
  if (kvoCObt_I_ResetFlag_b && kvoCObt_I_CheckTestCaseBufferIfReset()) {
    for (kvoC_Obt_I_TestCaseBufferItem& slot : kvoCObt_I_TestBuffer_ast) {
      slot.ResultFlag_en = kvoCObt_TCQueued_e;
      slot.State_en = kvoCObt_I_Free_e;
    }
    kvoCObt_I_ResetFlag_b = FALSE;
  }
  if (kvoCObt_I_RxTxBufferStatus_u8 != KVOCOBT_I_STATUS_PENDING) return;
  if (buf[0] > KVOCOBT_I_RXTXBUFFER_SIZE) {
    kvoCObt_I_SendNegativeResponse(kNrcLength);
    return;
  }
  if (kvoCObt_I_ResetFlag_b) {
    kvoCObt_I_SendNegativeResponse(kNrcResetInProgress);
    return;
  }
  switch (buf[1]) {
    case kSidResult:
      if (buf[2] == 1u) {
        kvoCObt_I_RequestStatusGetResultOfTestID();
      } else {
        kvoCObt_I_SendNegativeResponse(kNrcSubFunctionNotSupported);
      }
      break;
    case kSidReset:
      kvoCObt_I_RequestReset();
      break;
    case kSidStartStop:
      if (buf[2] == 1u) {
        kvoCObt_I_RequestStart();
      } else if (buf[2] == 2u) {
        kvoCObt_I_RequestStop();
      } else {
        kvoCObt_I_SendNegativeResponse(kNrcSubFunctionNotSupported);
      }
      break;
    default:
      kvoCObt_I_SendNegativeResponse(kNrcServiceNotSupported);
      break;
  }
}

}  // extern "C"
