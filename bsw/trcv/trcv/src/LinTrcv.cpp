// The LIN transceiver driver: network 0 is transceiver 2 of the transceiver support.
#include "Det.h"
#include "kvo_Trcv.h"

namespace {
// Puts the LIN services on top of the generic transceiver support. After LinTrcv_Init, each
// service checks initialisation and network first, then calls the generic layer with kTrcv in
// place of the network number, and the getters translate the answer into LIN codes. LinNetwork is
// thus used just for the check and for error reports.
constexpr uint8 kTrcv = 2u;
constexpr uint8 SID_SETOPMODE = 1u, SID_GETOPMODE = 2u, SID_GETWUREASON = 3u, SID_SETWAKEUPMODE = 5u;

boolean initState = FALSE;

boolean Ready(uint8 network, uint8 sid) {
  if (!initState) {
    (void)Det_ReportError(LINTRCV_MODULE_ID, network, sid, LINTRCV_E_UNINIT);
    return FALSE;
  }
  if (network != 0u) {
    (void)Det_ReportError(LINTRCV_MODULE_ID, network, sid, LINTRCV_E_INVALID_LIN_NETWORK);
    return FALSE;
  }
  return TRUE;
}
boolean NotNull(uint8 network, uint8 sid, const void* p) {
  if (p == nullptr) {
    (void)Det_ReportError(LINTRCV_MODULE_ID, network, sid, LINTRCV_E_PARAM_POINTER);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

extern "C" {
void LinTrcv_Init(void) {
  kvo_Trcv_Init(kTrcv);
  // Set last, so the services open once the generic layer has tried to reach its initial mode.
  initState = TRUE;
}

Std_ReturnType LinTrcv_SetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType OpMode) {
  if (!Ready(LinNetwork, SID_SETOPMODE)) {
    return E_NOT_OK;
  }
  // Anything other than standby or sleep requests NORMAL; no mode is rejected here.
  const kvo_Trcv_TrcvModeType_ten m = OpMode == LINTRCV_TRCV_MODE_STANDBY ? KVO_TRCV_TRCVMODE_STANDBY
                                      : OpMode == LINTRCV_TRCV_MODE_SLEEP ? KVO_TRCV_TRCVMODE_SLEEP
                                                                          : KVO_TRCV_TRCVMODE_NORMAL;
  return kvo_Trcv_SetTransceiverMode(kTrcv, m);
}

Std_ReturnType LinTrcv_GetOpMode(uint8 LinNetwork, LinTrcv_TrcvModeType* OpMode) {
  if (!Ready(LinNetwork, SID_GETOPMODE) || !NotNull(LinNetwork, SID_GETOPMODE, OpMode)) {
    return E_NOT_OK;
  }
  // Receive-only and UNDEF have no case of their own below and read as STANDBY, which is also what
  // *OpMode holds when the read fails.
  kvo_Trcv_TrcvModeType_ten k = KVO_TRCV_TRCVMODE_UNDEF;
  const Std_ReturnType r = kvo_Trcv_GetTransceiverMode(kTrcv, &k);
  *OpMode = k == KVO_TRCV_TRCVMODE_NORMAL  ? LINTRCV_TRCV_MODE_NORMAL
            : k == KVO_TRCV_TRCVMODE_SLEEP ? LINTRCV_TRCV_MODE_SLEEP
                                           : LINTRCV_TRCV_MODE_STANDBY;
  return r;
}

Std_ReturnType LinTrcv_GetBusWuReason(uint8 LinNetwork, LinIf_TrcvWakeupReasonType* Reason) {
  if (!Ready(LinNetwork, SID_GETWUREASON) || !NotNull(LinNetwork, SID_GETWUREASON, Reason)) {
    return E_NOT_OK;
  }
  kvo_Trcv_TrcvWUReasonType_ten k = KVO_TRCV_WU_NOT_SUPPORTED;
  const Std_ReturnType r = kvo_Trcv_GetTransceiverWUReason(kTrcv, &k);
  // Matches single reasons only; a stored combination such as 6 (pin and bus) gives NOT_SUPPORTED.
  switch (k) {
    case KVO_TRCV_WU_POWER_ON: *Reason = LINIF_TRCV_WU_POWER_ON; break;
    case KVO_TRCV_WU_BY_PIN: *Reason = LINIF_TRCV_WU_BY_PIN; break;
    case KVO_TRCV_WU_BY_BUS: *Reason = LINIF_TRCV_WU_BY_BUS; break;
    case KVO_TRCV_WU_RESET: *Reason = LINIF_TRCV_WU_RESET; break;
    case KVO_TRCV_WU_INTERNALLY: *Reason = LINIF_TRCV_WU_INTERNALLY; break;
    case KVO_TRCV_WU_ERROR: *Reason = LINIF_TRCV_WU_ERROR; break;
    default: *Reason = LINIF_TRCV_WU_NOT_SUPPORTED; break;
  }
  return r;
}

Std_ReturnType LinTrcv_SetWakeupMode(uint8 LinNetwork, LinIf_TrcvWakeupModeType TrcvWakeupMode) {
  if (!Ready(LinNetwork, SID_SETWAKEUPMODE)) {
    return E_NOT_OK;
  }
  // Relies on CLEAR having the highest value of the valid modes.
  if (TrcvWakeupMode > LINIF_TRCV_WU_CLEAR) {
    (void)Det_ReportError(LINTRCV_MODULE_ID, LinNetwork, SID_SETWAKEUPMODE, LINTRCV_E_PARAM_TRCV_WAKEUP_MODE);
    return E_NOT_OK;
  }
  // Clears the wakeup latch, while the stored reason stays readable through
  // LinTrcv_GetBusWuReason.
  if (TrcvWakeupMode == LINIF_TRCV_WU_CLEAR) {
    return kvo_Trcv_ClearTransceiverWakeup(kTrcv);
  }
  // The remaining modes are accepted with no effect on the transceiver.
  return E_OK;
}
}
