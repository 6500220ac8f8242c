// Stand-in for the socket adaptor until it lands:
// its main function does nothing.
#include "SoAd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SoAd_MainFunction)

extern "C" void SoAd_Init(const SoAd_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType SoAd_IfTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr) {
  (void)SoAdSrcPduId;
  (void)SoAdSrcPduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
