// Recording double of the signal adaptation layer for tests of its callers:
// its period entry points and the callbacks Com names do nothing, a DLC
// error is answered as failed and the transmit callouts let Com send.
#include "ComScl_Appl.h"
#include "ComScl_Appl_Cbk.h"
#include "vecu_Stub.h"

#define COMSCL_APPL_STUB_VOID(X) \
  X(Rx_Proc_5ms) \
  X(Tx_Proc_5ms) \
  X(Rx_Proc_10ms) \
  X(Tx_Proc_10ms) \
  X(Rx_Proc_20ms) \
  X(Tx_Proc_20ms) \
  X(Rx_Proc_50ms) \
  X(Tx_Proc_50ms) \
  X(Rx_Proc_100ms) \
  X(Tx_Proc_100ms)

COMSCL_APPL_STUB_VOID(VECU_STUB_VOID)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(uint8, ComScl_Appl_DlcErrorNotification, 1u /* CANIF_DLC_E_FAILED */, PduIdType, uint8)

// The callbacks Com's trampolines and tables name: recorded, with nothing
// behind them; the transmit callouts let Com send.
extern "C" {
#define COMSCL_APPL_STUB_CALLBACK(prefix, pdu) \
  void prefix##pdu(void) { VECU_STUB_RECORD(); }
#define COMSCL_APPL_STUB_TX_CONFIRM(pdu) COMSCL_APPL_STUB_CALLBACK(Com_TxConfirmCbk_, pdu)
#define COMSCL_APPL_STUB_TX_TIMEOUT(pdu) COMSCL_APPL_STUB_CALLBACK(Com_TxTimeoutCbk_, pdu)
#define COMSCL_APPL_STUB_RX_TIMEOUT(pdu) COMSCL_APPL_STUB_CALLBACK(Com_RxTimeoutCbk_, pdu)
#define COMSCL_APPL_STUB_TX_CALLOUT(pdu)                  \
  boolean Com_TxCbk_##pdu(PduIdType id, uint8* ptr) {     \
    (void)id;                                             \
    (void)ptr;                                            \
    VECU_STUB_RECORD();                                   \
    return TRUE;                                          \
  }
COMSCL_APPL_TX_CONFIRM_CALLBACKS(COMSCL_APPL_STUB_TX_CONFIRM)
COMSCL_APPL_TX_TIMEOUT_CALLBACKS(COMSCL_APPL_STUB_TX_TIMEOUT)
COMSCL_APPL_RX_TIMEOUT_CALLBACKS(COMSCL_APPL_STUB_RX_TIMEOUT)
COMSCL_APPL_TX_CALLOUTS(COMSCL_APPL_STUB_TX_CALLOUT)
}
