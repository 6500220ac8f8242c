// The end-to-end transformer: the initialisation and the protect and check
// transformers of profiles 2 and 6, run by the generated per-element
// functions with their configuration and states.
#include "E2EXf.h"

extern "C" {
boolean E2EXf_Prv_Initialized_b = FALSE;
}

namespace {

// The entry checks every transformer shares: initialised, an input buffer
// unless its length is 0, an output buffer and its length.
bool EntryAccepted(const uint8* buffer, const uint16* bufferLength, const uint8* inputBuffer,
                   uint16 inputBufferLength) {
  return (E2EXf_Prv_Initialized_b == TRUE) && !((inputBuffer == nullptr) && (inputBufferLength != 0u)) &&
         (buffer != nullptr) && (bufferLength != nullptr);
}

// The result of a check: the mapped status and the state machine's state,
// or the state machine's refusal.
uint8 CheckResult(E2E_PCheckStatusType mapped, const E2EXf_SMType& sm) {
  if (E2E_SMCheck(mapped, sm.config, sm.state) != E2E_E_OK) {
    return E2EXF_E_SM_CHECK_FAILED;
  }
  return static_cast<uint8>(mapped | static_cast<uint8>(sm.state->SMState << 4u));
}

constexpr uint32 kP02HeaderLength = 2u;

}  // namespace

extern "C" {

void E2EXf_Init(const E2EXf_ConfigType* config) {
  (void)config;
  E2EXf_Prv_Initialized_b = E2EXf_Prv_Lcfg_Init();
}

void E2EXf_DeInit(void) { E2EXf_Prv_Initialized_b = FALSE; }

void E2EXf_GetVersionInfo(Std_VersionInfoType* VersionInfo_tp) {
  if (VersionInfo_tp == nullptr) return;
  *VersionInfo_tp = Std_VersionInfoType{E2EXF_VENDOR_ID, E2EXF_MODULE_ID, E2EXF_SW_MAJOR_VERSION,
                                        E2EXF_SW_MINOR_VERSION, E2EXF_SW_PATCH_VERSION};
}

void E2EXf_Prv_MemCopyLeft(uint8* dest, const uint8* src, uint32 length) {
  for (uint32 i = 0u; i < length; ++i) dest[i] = src[i];
}

uint8 E2EXf_Prv_P02Protect(const E2E_P02ConfigType* config, E2E_P02ProtectStateType* state, uint8* buffer,
                           uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  if (!EntryAccepted(buffer, bufferLength, inputBuffer, inputBufferLength) ||
      (inputBufferLength + kP02HeaderLength != config->DataLength / 8u)) {
    return E_SAFETY_HARD_RUNTIMEERROR;
  }
  E2EXf_Prv_MemCopyLeft(buffer + kP02HeaderLength, inputBuffer, inputBufferLength);
  *bufferLength = static_cast<uint16>(inputBufferLength + kP02HeaderLength);
  buffer[1] = static_cast<uint8>(buffer[1] | 0xF0u);
  return (E2E_P02Protect(config, state, buffer) == E2E_E_OK) ? E_OK_XF : E_SAFETY_HARD_RUNTIMEERROR;
}

uint8 E2EXf_Prv_P02Check(const E2E_P02ConfigType* config, E2E_P02CheckStateType* state, const E2EXf_SMType* sm,
                         uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  if (!EntryAccepted(buffer, bufferLength, inputBuffer, inputBufferLength) ||
      ((inputBufferLength != 0u) && (inputBufferLength != config->DataLength / 8u)) ||
      ((inputBuffer != nullptr) && (inputBufferLength <= 1u))) {
    return E_SAFETY_HARD_RUNTIMEERROR;
  }
  Std_ReturnType checked;
  if (inputBufferLength == 0u) {
    static const uint8 kNoData[1] = {0u};
    state->NewDataAvailable = FALSE;
    checked = E2E_P02Check(config, state, kNoData);
    *bufferLength = 0u;
  } else {
    state->NewDataAvailable = TRUE;
    checked = E2E_P02Check(config, state, inputBuffer);
    *bufferLength = static_cast<uint16>(inputBufferLength - kP02HeaderLength);
  }
  const uint8 result = CheckResult(E2E_P02MapStatusToSM(checked, state->Status, TRUE), *sm);
  if (inputBuffer != nullptr) {
    E2EXf_Prv_MemCopyLeft(buffer, inputBuffer + kP02HeaderLength, inputBufferLength - kP02HeaderLength);
  }
  return result;
}

// The protection takes exactly the configured layout less its header; the
// input is refused before anything is copied.
uint8 E2EXf_Prv_P06Protect(const E2E_P06ConfigType* config, E2E_P06ProtectStateType* state, uint8* buffer,
                           uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  const uint16 layout = static_cast<uint16>(config->MaxDataLength / 8u);
  if (!EntryAccepted(buffer, bufferLength, inputBuffer, inputBufferLength) || (inputBuffer == nullptr) ||
      (inputBufferLength <= E2EXF_P06_HEADER_OFFSET - 1u) ||
      (inputBufferLength + E2EXF_P06_HEADER_LENGTH != static_cast<uint32>(layout))) {
    return E_SAFETY_HARD_RUNTIMEERROR;
  }
  E2EXf_Prv_MemCopyLeft(buffer, inputBuffer, E2EXF_P06_HEADER_OFFSET);
  E2EXf_Prv_MemCopyLeft(buffer + E2EXF_P06_HEADER_OFFSET + E2EXF_P06_HEADER_LENGTH,
                        inputBuffer + E2EXF_P06_HEADER_OFFSET, inputBufferLength - E2EXF_P06_HEADER_OFFSET);
  const uint16 length = static_cast<uint16>(inputBufferLength + E2EXF_P06_HEADER_LENGTH);
  *bufferLength = length;
  return (E2E_P06Protect(config, state, buffer, length) == E2E_E_OK) ? E_OK_XF : E_SAFETY_HARD_RUNTIMEERROR;
}

// The check judges the whole received length (a wrong one is an error for
// the state machine), but never delivers more than the configured layout
// less its header.
uint8 E2EXf_Prv_P06Check(const E2E_P06ConfigType* config, E2E_P06CheckStateType* state, const E2EXf_SMType* sm,
                         uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  constexpr uint16 kStripped = E2EXF_P06_HEADER_OFFSET + E2EXF_P06_HEADER_LENGTH;
  if (!EntryAccepted(buffer, bufferLength, inputBuffer, inputBufferLength) ||
      ((inputBuffer != nullptr) && (inputBufferLength <= kStripped - 1u))) {
    return E_SAFETY_HARD_RUNTIMEERROR;
  }
  const uint16 layout = static_cast<uint16>(config->MaxDataLength / 8u);
  const uint16 delivered = (inputBufferLength < layout) ? inputBufferLength : layout;
  *bufferLength = (inputBufferLength == 0u) ? 0u : static_cast<uint16>(delivered - E2EXF_P06_HEADER_LENGTH);
  const Std_ReturnType checked = E2E_P06Check(config, state, inputBuffer, inputBufferLength);
  const uint8 result = CheckResult(E2E_P06MapStatusToSM(checked, state->Status), *sm);
  if (inputBuffer != nullptr) {
    E2EXf_Prv_MemCopyLeft(buffer, inputBuffer, E2EXF_P06_HEADER_OFFSET);
    E2EXf_Prv_MemCopyLeft(buffer + E2EXF_P06_HEADER_OFFSET, inputBuffer + kStripped, delivered - kStripped);
  }
  return result;
}

}  // extern "C"
