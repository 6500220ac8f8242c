// The CAN interface's controller, PDU channel, transceiver, wake-up and
// baud-rate services, and the driver's mode and bus-off indications.
#include "Can.h"
#include "CanIf_Prv.h"
#include "CanTrcv.h"

namespace {

using canif::ReportError;

// Moves CAN controllers and transceivers between modes, decides which directions a controller's
// PDU channel lets through, and passes bus-off, mode changes and wake-ups upwards. A request runs
// through shared entry checks, goes to the driver where hardware is involved, and is then recorded
// in CanIf_ControllerState_0, which CanIf_Transmit consults. Controller mode and channel mode are
// kept apart there, so frames leave only when the one is started and the other allows
// transmission. Indications from the drivers update the same state before the matching entry of
// CanIf_Callback is called. The mode, confirmation and wake-up arrays are accessed inside SchM
// sections, which are left before a callback runs.
constexpr uint8 kKeep = 0xFFu;  // the request leaves the channel mode as it is

// New channel mode by request (rows) and current mode (columns).
constexpr uint8 OFF = CANIF_GET_OFFLINE, RX = CANIF_GET_RX_ONLINE, TX = CANIF_GET_TX_ONLINE,
                ON = CANIF_GET_ONLINE, OA = CANIF_GET_OFFLINE_ACTIVE,
                OARX = CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE, EQ = kKeep;
// Reception and transmission change independently: in ONLINE, CANIF_SET_RX_OFFLINE gives
// TX_ONLINE, and CANIF_SET_TX_OFFLINE_ACTIVE gives OFFLINE_ACTIVE_RX_ONLINE, which keeps
// reception. The enum values are the indexes, so rows and columns must stay in the order of the
// request and mode constants.
constexpr uint8 kPduModeTable[7][6] = {
    //  OFF  RX   TX   ON    OA    OARX
    {OFF, OFF, OFF, OFF, OFF, OFF},    // CANIF_SET_OFFLINE
    {EQ, OFF, EQ, TX, EQ, OA},         // CANIF_SET_RX_OFFLINE
    {RX, EQ, ON, EQ, OARX, EQ},        // CANIF_SET_RX_ONLINE
    {EQ, EQ, OFF, RX, OFF, RX},        // CANIF_SET_TX_OFFLINE
    {TX, ON, EQ, EQ, TX, ON},          // CANIF_SET_TX_ONLINE
    {ON, ON, ON, ON, ON, ON},          // CANIF_SET_ONLINE
    {OA, OARX, OA, OARX, EQ, EQ},      // CANIF_SET_TX_OFFLINE_ACTIVE
};

bool Initialised(uint8 serviceId) {
  if (CanIf_Init_Flag != TRUE) {
    ReportError(serviceId, CANIF_E_UNINIT);
    return false;
  }
  return true;
}

// The checks that start the controller services: initialised, then a
// controller of this interface (reported with the service's own error).
bool ControllerAccepted(uint8 serviceId, uint8 controller, uint8 rangeError) {
  // Initialisation is checked first, so a call made too early is reported as such even when its
  // controller number is also wrong.
  if (!Initialised(serviceId)) {
    return false;
  }
  if (controller >= CANIF_CFG_NUM_CONTROLLERS) {
    ReportError(serviceId, rangeError);
    return false;
  }
  return true;
}

// Returns a snapshot: the mode may change as soon as the section is left, so callers decide on a
// value that was valid a moment ago.
CanIf_ControllerModeType DeviceModeOf(uint8 controller) {
  SchM_Enter_CanIf_ControllerState();
  const CanIf_ControllerModeType mode = CanIf_ControllerState_0[controller].DeviceMode;
  SchM_Exit_CanIf_ControllerState();
  return mode;
}

bool KnownTransceiver(uint8 id) {
  for (uint8 t : CanIf_Trcv_LUT) {
    if (t == id) {
      return true;
    }
  }
  return false;
}

// The common checks of the transceiver services: FALSE with *result set
// when the service ends here.
bool TrcvChecks(uint8 serviceId, uint8 id, Std_ReturnType* result) {
  *result = E_NOT_OK;
  if (!Initialised(serviceId)) {
    return false;
  }
  // A channel without a transceiver counts as success with nothing to do. This has to precede the
  // lookup, which would report the placeholder id as unknown if the table lacks it.
  if (id == CANIF_CFG_NO_TRCV) {
    *result = E_OK;
    return false;
  }
  if (!KnownTransceiver(id)) {
    ReportError(serviceId, CANIF_E_PARAM_TRCV);
    return false;
  }
  return true;
}

// The driver takes the baud rate in 16 bits: a larger value is refused
// rather than cut to another rate.
bool BaudrateFits(uint32 baudrate) { return baudrate <= 0xFFFFu; }

}  // namespace

extern "C" {

// Turns the requested mode into driver transitions, adding an intermediate one where the driver
// needs two steps. The stored mode changes here only after the final transition was not refused;
// CAN_NOT_OK is the one result treated as a refusal.
Std_ReturnType CanIf_SetControllerMode(uint8 Controller, CanIf_ControllerModeType ControllerMode) {
  if (!ControllerAccepted(CANIF_SID_SET_CONTROLLER_MODE, Controller, CANIF_E_PARAM_CONTROLLERID)) {
    return E_NOT_OK;
  }
  Can_StateTransitionType transition;
  switch (ControllerMode) {
    case CANIF_CS_STARTED:
      transition = CAN_T_START;
      break;
    case CANIF_CS_STOPPED:
      transition = CAN_T_STOP;
      break;
    case CANIF_CS_SLEEP:
      transition = CAN_T_SLEEP;
      // The flags are cleared before the stored mode becomes sleep. CanIf_CheckWakeup sets the
      // event only in sleep, so clearing them after the change could erase a fresh wake-up.
      SchM_Enter_CanIf_NewMsgRxWkpEvtNoNest();
      CanIf_NewMsg_Rx[Controller] = 0u;
      CanIf_WakeUp_Event[Controller] = 0u;
      SchM_Exit_CanIf_NewMsgRxWkpEvtNoNest();
      break;
    default:
      return E_NOT_OK;
  }
  const CanIf_ControllerModeType current = DeviceModeOf(Controller);
  if (current == CANIF_CS_UNINIT) {
    ReportError(CANIF_SID_SET_CONTROLLER_MODE, CANIF_E_NOK_NOSUPPORT);
    return E_NOT_OK;
  }
  // A running controller is stopped before it is put to sleep: STARTED to SLEEP issues CAN_T_STOP,
  // then CAN_T_SLEEP.
  if (current == CANIF_CS_STARTED && ControllerMode == CANIF_CS_SLEEP &&
      Can_SetControllerMode(Controller, CAN_T_STOP) == CAN_NOT_OK) {
    return E_NOT_OK;
  }
  // The way back also takes two steps: SLEEP to STARTED issues CAN_T_WAKEUP, then CAN_T_START.
  if (current == CANIF_CS_SLEEP && ControllerMode == CANIF_CS_STARTED &&
      Can_SetControllerMode(Controller, CAN_T_WAKEUP) == CAN_NOT_OK) {
    return E_NOT_OK;
  }
  // Old frames must not go out after a restart, and a group still marked busy would make
  // CanIf_Transmit store new frames while it waits for a confirmation. Both are reset before the
  // driver starts, while no new traffic depends on them.
  if (transition == CAN_T_START) {
    CanIf_ClearBuffer(Controller, CANIF_TRANSMIT);
  }
  if (Can_SetControllerMode(Controller, transition) == CAN_NOT_OK) {
    return E_NOT_OK;
  }
  SchM_Enter_CanIf_ControllerState();
  CanIf_ControllerState_0[Controller].DeviceMode = ControllerMode;
  SchM_Exit_CanIf_ControllerState();
  // A new start forgets earlier confirmations, so CanIf_GetTxConfirmationState does not report one
  // from the previous run.
  if (ControllerMode == CANIF_CS_STARTED) {
    SchM_Enter_CanIf_TxRxNotifNoNest();
    CanIf_TxConf_State[Controller] = CANIF_NO_NOTIFICATION;
    SchM_Exit_CanIf_TxRxNotifNoNest();
  }
  return E_OK;
}

Std_ReturnType CanIf_GetControllerMode(uint8 Controller, CanIf_ControllerModeType* ControllerModePtr) {
  if (!ControllerAccepted(CANIF_SID_GET_CONTROLLER_MODE, Controller, CANIF_E_PARAM_CONTROLLERID)) {
    return E_NOT_OK;
  }
  if (ControllerModePtr == nullptr) {
    ReportError(CANIF_SID_GET_CONTROLLER_MODE, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *ControllerModePtr = DeviceModeOf(Controller);
  return E_OK;
}

// Changes only the channel mode and never calls the driver. A request that leaves the mode as it
// is still returns E_OK.
Std_ReturnType CanIf_SetPduMode(uint8 Controller, CanIf_PduSetModeType PduModeRequest) {
  if (!ControllerAccepted(CANIF_SID_SET_PDU_MODE, Controller, CANIF_E_PARAM_CONTROLLER)) {
    return E_NOT_OK;
  }
  // Keeps the row index inside the table; the mode check below does the same for the column.
  if (PduModeRequest > CANIF_SET_TX_OFFLINE_ACTIVE) {
    return E_NOT_OK;
  }
  // The section spans reading and writing the mode, so two requests cannot both start from the
  // same old value and lose one change.
  SchM_Enter_CanIf_ControllerState();
  CanIf_PduGetModeType& mode = CanIf_ControllerState_0[Controller].ChannelMode;
  if (mode <= CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE) {
    const uint8 next = kPduModeTable[PduModeRequest][mode];
    if (next != kKeep) {
      mode = next;
    }
  }
  // Waiting frames are dropped, but busy groups stay busy because the driver may still confirm a
  // frame it already holds. The clearing enters the buffer section while the controller-state
  // section is held, so the two nest in this order.
  if (PduModeRequest == CANIF_SET_OFFLINE) {
    CanIf_ClearTxChannelBuffer(Controller);
  }
  SchM_Exit_CanIf_ControllerState();
  return E_OK;
}

Std_ReturnType CanIf_GetPduMode(uint8 Controller, CanIf_PduGetModeType* PduModePtr) {
  if (!ControllerAccepted(CANIF_SID_GET_PDU_MODE, Controller, CANIF_E_PARAM_CONTROLLERID)) {
    return E_NOT_OK;
  }
  if (PduModePtr == nullptr) {
    ReportError(CANIF_SID_GET_PDU_MODE, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  SchM_Enter_CanIf_ControllerState();
  *PduModePtr = CanIf_ControllerState_0[Controller].ChannelMode;
  SchM_Exit_CanIf_ControllerState();
  return E_OK;
}

// Frees the transmit groups as well as the slots: waiting for a confirmation of the frame in the
// driver could block them. The stored controller mode is left alone, and the confirmation state is
// reset first, so the callback already sees CANIF_NO_NOTIFICATION.
void CanIf_ControllerBusOff(uint8 Controller) {
  if (!ControllerAccepted(CANIF_SID_CONTROLLER_BUSOFF, Controller, CANIF_E_PARAM_CONTROLLER)) {
    return;
  }
  CanIf_ClearBuffer(Controller, CANIF_TRANSMIT);
  SchM_Enter_CanIf_TxRxNotifNoNest();
  CanIf_TxConf_State[Controller] = CANIF_NO_NOTIFICATION;
  SchM_Exit_CanIf_TxRxNotifNoNest();
  if (CanIf_Callback.User_ControllerBusOff != nullptr) {
    CanIf_Callback.User_ControllerBusOff(Controller);
  }
}

// Stores the mode the driver reports, overwriting what CanIf_SetControllerMode recorded. The
// section is left before the callback, which may therefore call services that enter it again.
void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode) {
  if (!ControllerAccepted(CANIF_SID_CONTROLLER_MODE_INDICATION, Controller, CANIF_E_PARAM_CONTROLLER)) {
    return;
  }
  SchM_Enter_CanIf_ControllerState();
  CanIf_ControllerState_0[Controller].DeviceMode = ControllerMode;
  SchM_Exit_CanIf_ControllerState();
  if (CanIf_Callback.CanSM_ControllerModeIndication != nullptr) {
    CanIf_Callback.CanSM_ControllerModeIndication(Controller, ControllerMode);
  }
}

void CanIf_ControllerErrorPassive(uint8 Controller) { (void)Controller; }

// CANIF_NO_NOTIFICATION is also the answer to a rejected call, so it does not prove that the
// controller was valid. Reading does not clear the state.
CanIf_NotifStatusType CanIf_GetTxConfirmationState(uint8 ControllerId) {
  if (!ControllerAccepted(CANIF_SID_GET_TX_CONFIRMATION_STATE, ControllerId, CANIF_E_PARAM_CONTROLLERID)) {
    return CANIF_NO_NOTIFICATION;
  }
  SchM_Enter_CanIf_TxRxNotifNoNest();
  const CanIf_NotifStatusType state = CanIf_TxConf_State[ControllerId];
  SchM_Exit_CanIf_TxRxNotifNoNest();
  return state;
}

Std_ReturnType CanIf_CheckBaudrate(uint8 Controller, const uint32 dBaudRate_u32) {
  if (!ControllerAccepted(CANIF_SID_CHECK_BAUDRATE, Controller, CANIF_E_PARAM_CONTROLLERID)) {
    return E_NOT_OK;
  }
  // For example, 70000 would become 4464 in 16 bits. The refusal is not reported to the error
  // tracer.
  if (!BaudrateFits(dBaudRate_u32)) {
    return E_NOT_OK;
  }
  return Can_CheckBaudrate(Controller, static_cast<uint16>(dBaudRate_u32));
}

Std_ReturnType CanIf_ChangeBaudrate(uint8 Controller, const uint32 dBaudRate_u32) {
  // No initialisation check: the state manager may change the rate first.
  if (Controller >= CANIF_CFG_NUM_CONTROLLERS) {
    ReportError(CANIF_SID_CHANGE_BAUDRATE, CANIF_E_PARAM_CONTROLLERID);
    return E_NOT_OK;
  }
  if (!BaudrateFits(dBaudRate_u32)) {
    return E_NOT_OK;
  }
  return Can_ChangeBaudrate(Controller, static_cast<uint16>(dBaudRate_u32));
}

Std_ReturnType CanIf_SetTrcvMode(uint8 TransceiverId, CanTrcv_TrcvModeType TransceiverMode) {
  Std_ReturnType result;
  if (!TrcvChecks(CANIF_SID_SET_TRCV_MODE, TransceiverId, &result)) {
    return result;
  }
  if (TransceiverMode > CANTRCV_TRCVMODE_STANDBY) {
    ReportError(CANIF_SID_SET_TRCV_MODE, CANIF_E_PARAM_TRCVMODE);
    return E_NOT_OK;
  }
  return CanTrcv_SetOpMode(TransceiverId, TransceiverMode);
}

Std_ReturnType CanIf_GetTrcvMode(CanTrcv_TrcvModeType* TransceiverModePtr, uint8 TransceiverId) {
  Std_ReturnType result;
  // For CANIF_CFG_NO_TRCV this returns E_OK before the pointer is looked at, so the caller's
  // variable keeps its old value. CanIf_GetTrcvWakeupReason behaves the same way.
  if (!TrcvChecks(CANIF_SID_GET_TRCV_MODE, TransceiverId, &result)) {
    return result;
  }
  if (TransceiverModePtr == nullptr) {
    ReportError(CANIF_SID_GET_TRCV_MODE, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  return CanTrcv_GetOpMode(TransceiverId, TransceiverModePtr);
}

Std_ReturnType CanIf_GetTrcvWakeupReason(uint8 TransceiverId, CanTrcv_TrcvWakeupReasonType* TrcvWuReasonPtr) {
  Std_ReturnType result;
  if (!TrcvChecks(CANIF_SID_GET_TRCV_WAKEUP_REASON, TransceiverId, &result)) {
    return result;
  }
  if (TrcvWuReasonPtr == nullptr) {
    ReportError(CANIF_SID_GET_TRCV_WAKEUP_REASON, CANIF_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  return CanTrcv_GetBusWuReason(TransceiverId, TrcvWuReasonPtr);
}

Std_ReturnType CanIf_SetTrcvWakeupMode(uint8 TransceiverId, CanTrcv_TrcvWakeupModeType TrcvWakeupMode) {
  Std_ReturnType result;
  if (!TrcvChecks(CANIF_SID_SET_TRCV_WAKEUP_MODE, TransceiverId, &result)) {
    return result;
  }
  if (TrcvWakeupMode > CANTRCV_WUMODE_CLEAR) {
    ReportError(CANIF_SID_SET_TRCV_WAKEUP_MODE, CANIF_E_PARAM_TRCVWAKEUPMODE);
    return E_NOT_OK;
  }
  return CanTrcv_SetWakeupMode(TransceiverId, TrcvWakeupMode);
}

void CanIf_TrcvModeIndication(uint8 Transceiver, CanTrcv_TrcvModeType TransceiverMode) {
  Std_ReturnType result;
  // The result is of no use here; an indication for CANIF_CFG_NO_TRCV ends silently without a
  // callback.
  if (!TrcvChecks(CANIF_SID_TRCV_MODE_INDICATION, Transceiver, &result)) {
    return;
  }
  if (CanIf_Callback.User_TransceiverModeIndication != nullptr) {
    CanIf_Callback.User_TransceiverModeIndication(Transceiver, TransceiverMode);
  }
}

// Finds the sleeping controller behind a wake-up source, asks its transceiver whether it caused
// the wake-up, and only then records and forwards the event.
Std_ReturnType CanIf_CheckWakeup(EcuM_WakeupSourceType WakeupSource) {
  if (!Initialised(CANIF_SID_CHECK_WAKEUP)) {
    return E_NOT_OK;
  }
  uint8 controller = 0u;
  // The row index is the controller number. The bound is tested first so that no row past the end
  // is read, and a source must equal the entry exactly: a value combining several sources matches
  // only a row holding that same combination.
  while (controller < CANIF_CFG_NUM_CONTROLLERS &&
         CanIf_Wakeup_LUT_0[controller].WakeupSourceId != WakeupSource) {
    ++controller;
  }
  if (controller == CANIF_CFG_NUM_CONTROLLERS) {
    ReportError(CANIF_SID_CHECK_WAKEUP, CANIF_E_PARAM_WAKEUPSOURCE);
    return E_NOT_OK;
  }
  if (DeviceModeOf(controller) != CANIF_CS_SLEEP) {
    ReportError(CANIF_SID_CHECK_WAKEUP, CANIF_E_NOT_SLEEP);
    return E_NOT_OK;
  }
  // A transceiver that did not see a wake-up is a normal outcome, returned as E_NOT_OK without an
  // error report.
  if (CanTrcv_CheckWakeup(CanIf_Wakeup_LUT_0[controller].TransceiverId) != E_OK) {
    return E_NOT_OK;
  }
  // The event is set before the callback, so code run from there already finds it.
  SchM_Enter_CanIf_NewMsgRxWkpEvtNoNest();
  CanIf_WakeUp_Event[controller] = 1u;
  SchM_Exit_CanIf_NewMsgRxWkpEvtNoNest();
  if (CanIf_Callback.User_SetWakeupEvent != nullptr) {
    CanIf_Callback.User_SetWakeupEvent(WakeupSource);
  }
  return E_OK;
}

}  // extern "C"
