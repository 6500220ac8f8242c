// Transmit confirmation and transmit timeout callbacks: bit 0 of the PDU's
// transmit flag byte is set by a timeout and cleared by the next
// confirmation. Msg50 also reports its event, the Msg20_Tx timeout also
// runs the project hook.
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"

namespace {

// Index of each transmitted I-PDU in ComScl_Appl_TxPduFlags_au8.
#define COMSCL_APPL_TX_PDUS(X)                                                                               \
  X(Msg00_Tx, 0) X(Msg20_Tx, 1) X(Msg21_Tx, 2) X(Msg22_Tx, 3) X(Msg23_Tx, 4) X(Msg50, 5) X(Msg51, 6)       \
  X(Msg52, 7) X(Msg53, 8) X(Msg54, 9) X(Msg55, 10) X(Msg56, 11) X(Msg57, 12) X(Msg58, 13) X(Msg59, 14)     \
  X(Msg60, 15) X(Msg61, 16) X(Msg62, 17) X(Msg63, 18) X(Msg64, 19) X(Msg65, 20) X(Msg66, 21) X(Msg67, 22)  \
  X(Msg68, 23) X(Msg69, 24) X(Msg70_Array, 25) X(FrPdu50, 26) X(FrPdu51, 27) X(FrPdu52, 28) X(FrPdu53, 29) \
  X(FrPdu54, 30) X(FrPdu55, 31) X(FrPdu56, 32) X(FrPdu57, 33) X(FrPdu58, 34) X(FrPdu59, 35) X(FrPdu60, 36) \
  X(FrPdu61, 37) X(FrPdu62, 38) X(FrPdu63, 39) X(FrPdu64, 40) X(FrPdu65, 41) X(FrPdu66, 42) X(FrPdu67, 43)

enum TxPdu : uint8 {
#define COMSCL_APPL_TX_PDU_INDEX(pdu, index) kTx_##pdu = index,
  COMSCL_APPL_TX_PDUS(COMSCL_APPL_TX_PDU_INDEX)
#undef COMSCL_APPL_TX_PDU_INDEX
};
static_assert(kTx_FrPdu67 + 1u == COMSCL_APPL_NUM_TX_PDUS, "one flag byte per transmitted I-PDU");

constexpr Dem_EventIdType kEvMsg50Transmission = 76u;

void Confirm(uint8 index) {
  ComScl_Appl_TxPduFlags_au8[index] = static_cast<uint8>(ComScl_Appl_TxPduFlags_au8[index] & 0xFEu);
  if (index == kTx_Msg50) {
    Dem_ReportErrorStatus(kEvMsg50Transmission, DEM_EVENT_STATUS_PREPASSED);
  }
}

void Timeout(uint8 index) {
  if (index == kTx_Msg50) {
    Dem_ReportErrorStatus(kEvMsg50Transmission, DEM_EVENT_STATUS_PREFAILED);
  }
  ComScl_Appl_TxPduFlags_au8[index] = static_cast<uint8>(ComScl_Appl_TxPduFlags_au8[index] | 0x01u);
  if (index == kTx_Msg20_Tx) {
    Msg20PduTimeoutUserCallout();
  }
}

}  // namespace

extern "C" {

#define COMSCL_APPL_DEFINE_TX_CONFIRM(pdu) \
  void Com_TxConfirmCbk_##pdu(void) { Confirm(kTx_##pdu); }
#define COMSCL_APPL_DEFINE_TX_TIMEOUT(pdu) \
  void Com_TxTimeoutCbk_##pdu(void) { Timeout(kTx_##pdu); }
COMSCL_APPL_TX_CONFIRM_CALLBACKS(COMSCL_APPL_DEFINE_TX_CONFIRM)
COMSCL_APPL_TX_TIMEOUT_CALLBACKS(COMSCL_APPL_DEFINE_TX_TIMEOUT)
#undef COMSCL_APPL_DEFINE_TX_CONFIRM
#undef COMSCL_APPL_DEFINE_TX_TIMEOUT

}  // extern "C"
