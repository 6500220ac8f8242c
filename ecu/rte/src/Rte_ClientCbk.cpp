// Transmit notification and transmit deadline callbacks of the CAN test
// client: Com's trampolines call them, each runs its runnable and returns 0
// (the runnables have no result).
#include "Rte_Cbk.h"
#include "Rte_Types.h"
#include "TestLayer.h"

extern "C" {

// Expands one table of fourteen port and runnable pairs into C-linkage functions that Com's side
// can call by name. Control passes straight through in the caller's context: the generated
// function calls its runnable, waits for it to return and keeps no state. Both names are spelled
// out because one can't be derived from the other: the first eight ports start with Rx_ while
// their runnables start with Tx_.
#define RTE_CLIENT_CBK_TARGETS(X)                                                       \
  X(Rx_TimeBase_SG_Cbk_Callback, Tx_TimeBase_SG_Cbk)                                    \
  X(Rx_TimeBase_Sig_Cbk_Callback, Tx_TimeBase_Sig_Cbk)                                  \
  X(Rx_BusIndependent_SG_0_TMS_periodic_Cbk_Callback, Tx_BusIndependent_SG_0_TMS_periodic_Cbk) \
  X(Rx_BusIndependent_SG_0_TxNotification_Cbk_Callback, Tx_BusIndependent_SG_0_TxNotification_Cbk) \
  X(Rx_BusIndependent_Sig_0_TxNotification_Cbk_Callback, Tx_BusIndependent_Sig_0_TxNotification_Cbk) \
  X(Rx_BusIndependent_Sig_1_TxNotification_Cbk_Callback, Tx_BusIndependent_Sig_1_TxNotification_Cbk) \
  X(Rx_BusIndependent_SG_0_Direct_Cbk_Callback, Tx_BusIndependent_SG_0_Direct_Cbk)      \
  X(Rx_BusIndependent_Sig_0_Direct_Cbk_Callback, Tx_BusIndependent_Sig_0_Direct_Cbk)    \
  X(Tx_PDU_Timeout_Callback, Tx_PDU_Timeout)                                            \
  X(Tx_PDU_Timeout_SG_0_Callback, Tx_PDU_Timeout_SG_0)                                  \
  X(Tx_PDU_Timeout_SG_1_Callback, Tx_PDU_Timeout_SG_1)                                  \
  X(Tx_PDU_Timeout_SG_2_Callback, Tx_PDU_Timeout_SG_2)                                  \
  X(Tx_PDU_Timeout_SG_3_Callback, Tx_PDU_Timeout_SG_3)                                  \
  X(Tx_PDU_Timeout_SG_4_Callback, Tx_PDU_Timeout_SG_4)

// Pastes both columns into full names: the Tx_PDU_Timeout row gives
// Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_Callback, which calls
// RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout.
#define RTE_DEFINE_CLIENT_CBK(port, runnable)                          \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port(void) {  \
    RE_kvo_SBTLwiRte_Can_Client_##runnable();                          \
    return RTE_E_OK;                                                   \
  }
// A new callback needs just a table row, provided that its runnable is declared.
RTE_CLIENT_CBK_TARGETS(RTE_DEFINE_CLIENT_CBK)
#undef RTE_DEFINE_CLIENT_CBK
#undef RTE_CLIENT_CBK_TARGETS

}  // extern "C"
