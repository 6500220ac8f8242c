// The CAN interface's neighbours other than the driver and the router's
// receive entry, for benchmarks that link the real CAN interface: nothing to
// do here. Included once, inside extern "C", by each such program.
#ifndef BENCH_CANIF_NEIGHBOURS_H
#define BENCH_CANIF_NEIGHBOURS_H

void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void PduR_CanIfTxConfirmation(PduIdType) {}
#define BENCH_NOP_RX(fn) \
  void fn(PduIdType, const PduInfoType*) {}
#define BENCH_NOP_TXCONF(fn) \
  void fn(PduIdType) {}
BENCH_NOP_RX(CanTp_RxIndication)
BENCH_NOP_RX(CanTSyn_RxIndication)
BENCH_NOP_RX(Xcp_CanIfRxIndication)
BENCH_NOP_RX(J1939Tp_RxIndication)
BENCH_NOP_RX(J1939Nm_RxIndication)
BENCH_NOP_TXCONF(CanTp_TxConfirmation)
BENCH_NOP_TXCONF(CanTSyn_TxConfirmation)
BENCH_NOP_TXCONF(Xcp_CanIfTxConfirmation)
BENCH_NOP_TXCONF(J1939Tp_TxConfirmation)
BENCH_NOP_TXCONF(J1939Nm_TxConfirmation)
#undef BENCH_NOP_RX
#undef BENCH_NOP_TXCONF
Std_ReturnType CanTp_TriggerTransmit(PduIdType, PduInfoType*) { return E_NOT_OK; }
void CanSM_ControllerBusOff(uint8) {}
void CanSM_ControllerModeIndication(uint8, CanIf_ControllerModeType) {}
void CanSM_TransceiverModeIndication(uint8, CanTrcv_TrcvModeType) {}
uint8 ComScl_Appl_DlcErrorNotification(PduIdType, uint8) { return 1u; }
Std_ReturnType CanTrcv_SetOpMode(uint8, CanTrcv_TrcvModeType) { return E_NOT_OK; }
Std_ReturnType CanTrcv_GetOpMode(uint8, CanTrcv_TrcvModeType*) { return E_NOT_OK; }
Std_ReturnType CanTrcv_GetBusWuReason(uint8, CanTrcv_TrcvWakeupReasonType*) { return E_NOT_OK; }
Std_ReturnType CanTrcv_SetWakeupMode(uint8, CanTrcv_TrcvWakeupModeType) { return E_NOT_OK; }
Std_ReturnType CanTrcv_CheckWakeup(uint8) { return E_NOT_OK; }

#endif
