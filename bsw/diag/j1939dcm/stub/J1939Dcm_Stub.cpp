// Stand-in for the J1939 diagnostics until it lands:
// its main function does nothing.
#include "J1939Dcm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Dcm_MainFunction)

extern "C" void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" BufReq_ReturnType J1939Dcm_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)TpSduLength;
  (void)bufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" BufReq_ReturnType J1939Dcm_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)bufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void J1939Dcm_TpRxIndication(PduIdType id, Std_ReturnType result) {
  (void)id;
  (void)result;
  VECU_STUB_RECORD();
}
