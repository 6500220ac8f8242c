// Reception timeout callbacks: Com's deadline monitoring calls one per
// received I-PDU and per signal group. They mark the timeout in bit 0 of the
// flag byte and report the configured event PREFAILED. On CAN, a DLC error
// noted just before (bit 7) takes the place of one timeout: that timeout is
// neither marked nor reported, and bit 7 is consumed.
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"
#include "kvo_E2EWP_P02_Inl.h"

namespace {

// Index of each received I-PDU in the flag bytes.
enum RxPdu : uint8 {
#define COMSCL_APPL_RX_PDU_INDEX(pdu, index) kRx_##pdu = index,
  COMSCL_APPL_RX_CALLOUTS(COMSCL_APPL_RX_PDU_INDEX)
#undef COMSCL_APPL_RX_PDU_INDEX
};

constexpr Dem_EventIdType kNoEvent = 0u;
constexpr Dem_EventIdType kEvMsg02 = 67u;
constexpr Dem_EventIdType kEvMsg04 = 70u;
constexpr Dem_EventIdType kEvMsg12 = 37u;
constexpr Dem_EventIdType kEvFrPdu15 = 51u;
constexpr Dem_EventIdType kEvMsg02SigGroup01 = 31u;
constexpr Dem_EventIdType kEvMsg24SigGroup01 = 36u;
constexpr Dem_EventIdType kEvFrPdu12SigGroup01 = 25u;
constexpr Dem_EventIdType kEvFrPdu21SigGroup01 = 28u;

void ReportTimeout(Dem_EventIdType event) {
  if (event != kNoEvent) {
    Dem_ReportErrorStatusWithEnvData(event, DEM_EVENT_STATUS_PREFAILED, 0u, 0u);
  }
}

// Returns whether the timeout was marked (no DLC error held it back).
bool CanTimeout(uint8* flags, Dem_EventIdType event) {
  const bool marked = (*flags & COMSCL_APPL_FLAG_DLC_PENDING) == 0u;
  if (marked) {
    ReportTimeout(event);
    *flags = static_cast<uint8>(*flags | COMSCL_APPL_FLAG_TIMEOUT);
  }
  *flags = static_cast<uint8>(*flags & ~COMSCL_APPL_FLAG_DLC_PENDING);
  return marked;
}

void FrTimeout(uint8* flags, Dem_EventIdType event) {
  ReportTimeout(event);
  *flags = static_cast<uint8>(*flags | COMSCL_APPL_FLAG_TIMEOUT);
}

}  // namespace

extern "C" {

#define COMSCL_APPL_CAN_PDU_TIMEOUT(pdu, event) \
  void Com_RxTimeoutCbk_##pdu(void) { (void)CanTimeout(&ComScl_Appl_RxPduFlags_au8[kRx_##pdu], event); }
#define COMSCL_APPL_CAN_GROUP_TIMEOUT(group, event)                                                         \
  void Com_RxTimeoutCbk_##group(void) {                                                                     \
    (void)CanTimeout(&ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_##group], event);                 \
  }
#define COMSCL_APPL_FR_PDU_TIMEOUT(pdu, event) \
  void Com_RxTimeoutCbk_##pdu(void) { FrTimeout(&ComScl_Appl_RxPduFlags_au8[kRx_##pdu], event); }
#define COMSCL_APPL_FR_GROUP_TIMEOUT(group, event) \
  void Com_RxTimeoutCbk_##group(void) { FrTimeout(&ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_##group], event); }

// CAN I-PDUs (Msg00_Rx, Msg12 below).
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg01, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg02, kEvMsg02)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg03, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg04, kEvMsg04)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg05, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg06, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg07, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg08, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg09, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg10, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg11, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg13, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg14, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg15, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg16, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg17, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg18, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg19, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg20_Rx, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg21_Rx, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg22_Rx, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg23_Rx, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg24, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg25_Array, kNoEvent)
COMSCL_APPL_CAN_PDU_TIMEOUT(Msg30, kNoEvent)

// CAN signal groups (Msg14SigGroup01 below).
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg02SigGroup01, kEvMsg02SigGroup01)
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg24SigGroup01, kEvMsg24SigGroup01)
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg25_Array1, kNoEvent)
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg25_Array2, kNoEvent)
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg25_Array3, kNoEvent)
COMSCL_APPL_CAN_GROUP_TIMEOUT(Msg25_Array4, kNoEvent)

// FlexRay I-PDUs.
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu01, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu05, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu06, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu07, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu08, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu09, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu10, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu11, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu12, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu13, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu14, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu15, kEvFrPdu15)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu16, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu17, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu18, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu19, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu20, kNoEvent)
COMSCL_APPL_FR_PDU_TIMEOUT(FrPdu21, kNoEvent)

// FlexRay signal groups.
COMSCL_APPL_FR_GROUP_TIMEOUT(FrPdu12SigGroup01, kEvFrPdu12SigGroup01)
COMSCL_APPL_FR_GROUP_TIMEOUT(FrPdu12SigGroup02, kNoEvent)
COMSCL_APPL_FR_GROUP_TIMEOUT(FrPdu21SigGroup01, kEvFrPdu21SigGroup01)

#undef COMSCL_APPL_CAN_PDU_TIMEOUT
#undef COMSCL_APPL_CAN_GROUP_TIMEOUT
#undef COMSCL_APPL_FR_PDU_TIMEOUT
#undef COMSCL_APPL_FR_GROUP_TIMEOUT

void Com_RxTimeoutCbk_Msg00_Rx(void) {
  uint8* flags = &ComScl_Appl_RxPduFlags_au8[kRx_Msg00_Rx];
  if (CanTimeout(flags, kNoEvent)) {
    Msg00PduTimeoutUserCallout();
  }
}

// The end-to-end check is stepped with no new data, whether or not a DLC
// error held the timeout back; it does not read the data byte then.
void Com_RxTimeoutCbk_Msg12(void) {
  (void)CanTimeout(&ComScl_Appl_RxPduFlags_au8[kRx_Msg12], kEvMsg12);
  kvo_E2EWP_CheckState_Cfg_Msg12.NewDataAvailable = FALSE;
  (void)kvo_E2EWP_Read_Msg12(&ComScl_Appl_E2EWPData_Msg12_u8);
}

void Com_RxTimeoutCbk_Msg14SigGroup01(void) {
  (void)CanTimeout(&ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01], kNoEvent);
  if (isVariant_Msg14SigGroup01_Rx_NetPort() == TRUE) {
    kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01.NewDataAvailable = FALSE;
    (void)kvo_E2EWP_Read_Msg14_Msg14SigGroup01(&ComScl_Appl_E2EWPData_Msg14_Msg14SigGroup01_u8);
  }
}

}  // extern "C"
