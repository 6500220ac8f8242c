// Stand-in for the signal-based communication module until it lands:
// its main functions do nothing.
#include "Com.h"
#include "vecu_Stub.h"

#define COM_STUB_VOID(X) \
  X(Com_MainFunctionRx) \
  X(Com_MainFunctionTx) \
  X(Com_MainFunctionRouteSignals)

COM_STUB_VOID(VECU_STUB_VOID)

extern "C" void Com_Init(const Com_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void Com_IpduGroupControl(Com_IpduGroupVector ipduGroupVector, boolean initialize) {
  (void)ipduGroupVector;
  (void)initialize;
  VECU_STUB_RECORD();
}

extern "C" void Com_ClearIpduGroupVector(Com_IpduGroupVector ipduGroupVector) {
  VECU_STUB_RECORD();
  for (uint32 i = 0u; i < sizeof(Com_IpduGroupVector); ++i) {
    ipduGroupVector[i] = 0u;
  }
}

extern "C" void Com_SetIpduGroup(Com_IpduGroupVector ipduGroupVector, Com_IpduGroupIdType IpduGroupId, boolean bitval) {
  VECU_STUB_RECORD();
  const uint8 mask = static_cast<uint8>(1u << (IpduGroupId % 8u));
  if (bitval != FALSE) {
    ipduGroupVector[IpduGroupId / 8u] |= mask;
  } else {
    ipduGroupVector[IpduGroupId / 8u] &= static_cast<uint8>(~mask);
  }
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void Com_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void Com_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType Com_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  (void)TxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

// What the communication manager calls: an uninitialised module refuses the
// service (0x80, not available).
extern "C" uint8 Com_SendSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  (void)SignalId;
  (void)SignalDataPtr;
  VECU_STUB_RECORD();
  return 0x80u;
}
