// Recording double of the signal-based communication module for tests of its
// callers: it stays uninitialised (indications ignored, transmissions and
// signals refused) and its main functions do nothing; the I-PDU group vector
// helpers work, so that callers can build their vectors.
#include "Com.h"
#include "vecu_Stub.h"

#define COM_STUB_VOID(X) \
  X(Com_MainFunctionRx) \
  X(Com_MainFunctionTx) \
  X(Com_MainFunctionRouteSignals)

COM_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_IGNORE(Com_Init, const Com_ConfigType*)
VECU_STUB_IGNORE(Com_IpduGroupControl, Com_IpduGroupVector, boolean)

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

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(Com_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Com_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, Com_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)

// What the communication manager calls: an uninitialised module refuses the
// service (0x80, not available).
VECU_STUB_ANSWER(uint8, Com_SendSignal, 0x80u, Com_SignalIdType, const void*)
