// The Ethernet driver's services: each forwards to its implementation
// function, as a call from the basic software (fromAction FALSE).
#include "Eth.h"

#include "Eth_Implementation.h"

extern "C" {

// Takes the configuration the other services work on. Until it has taken effect,
// Eth_CurrentConfigData is null, which the driver reads as not initialised.
void Eth_Init(const Eth_ConfigType* CfgPtr) { Eth_Init_helper(CfgPtr); }
// The controller-init service of the older interface: nothing to do.
Std_ReturnType Eth_ControllerInit(uint8, uint8) { return E_OK; }
Std_ReturnType Eth_SetControllerMode(uint8 CtrlIdx, Eth_ModeType CtrlMode) {
  return Eth_SetControllerMode_helper(CtrlIdx, CtrlMode, FALSE);
}
Std_ReturnType Eth_GetControllerMode(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr) {
  return Eth_GetControllerMode_helper(CtrlIdx, CtrlModePtr, FALSE);
}
void Eth_GetPhysAddr(uint8 CtrlIdx, uint8* PhysAddrPtr) { Eth_GetPhysAddr_helper(CtrlIdx, PhysAddrPtr, FALSE); }
void Eth_SetPhysAddr(uint8 CtrlIdx, const uint8* PhysAddrPtr) { Eth_SetPhysAddr_helper(CtrlIdx, PhysAddrPtr, FALSE); }
Std_ReturnType Eth_UpdatePhysAddrFilter(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action) {
  return Eth_UpdatePhysAddrFilter_helper(CtrlIdx, PhysAddrPtr, Action, FALSE);
}
// The MII services have no origin to pass on: their helpers take no fromAction, and none of the
// controller device's actions leads to them.
Std_ReturnType Eth_WriteMii(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal) {
  return Eth_WriteMii_helper(CtrlIdx, TrcvIdx, RegIdx, RegVal);
}
Std_ReturnType Eth_ReadMii(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr) {
  return Eth_ReadMii_helper(CtrlIdx, TrcvIdx, RegIdx, RegValPtr);
}
// The index written to *BufIdxPtr is what the caller later hands to Eth_Transmit, so the two calls
// belong together.
BufReq_ReturnType Eth_ProvideTxBuffer(uint8 CtrlIdx, uint8* BufIdxPtr, Eth_DataType** BufPtr, uint16* LenBytePtr) {
  return Eth_ProvideTxBuffer_helper(CtrlIdx, BufIdxPtr, BufPtr, LenBytePtr);
}
// The destination address is a plain pointer in this signature but const in the helper, so the
// caller's six bytes are not written through it.
Std_ReturnType Eth_Transmit(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                            uint16 LenByte, uint8* PhysAddrPtr) {
  return Eth_Transmit_helper(CtrlIdx, BufIdx, FrameType, TxConfirmation, LenByte, PhysAddrPtr, FALSE);
}
void Eth_Receive(uint8 CtrlIdx, Eth_RxStatusType* RxStatusPtr) { Eth_Receive_helper(CtrlIdx, RxStatusPtr, FALSE); }
void Eth_TxConfirmation(uint8 CtrlIdx) { Eth_TxConfirmation_helper(CtrlIdx); }
void Eth_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) { Eth_GetVersionInfo_helper(VersionInfoPtr); }
void Eth_MainFunction(void) { Eth_MainFunction_helper(); }
// Runs the service routine in the context of whoever calls this entry. It hands on what
// Eth_Rxupcall and Eth_TxConfirmUpcall have recorded before.
void Os_Entry_Eth_IrqHandler(void) { Eth_Isr_handler(); }

}  // extern "C"
