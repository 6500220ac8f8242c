// The large-data communication's table of this ECU: 19 transmit PDUs (ids
// 0-17 interface, 18 transport) handed to the router under their own ids,
// and the receptions 0-2 (interface) and 0 (transport).
#include "LdCom.h"
#include "TestLayer.h"

namespace {

// Ids 0-16 have no callbacks: confirmations of the SOME/IP PDUs and of the
// spare CAN PDU end here.
constexpr LdCom_TxIfFnPtrTableType kTxIfNone = {nullptr, nullptr};
constexpr LdCom_TxIfFnPtrTableType kTxIfTest = {Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx, nullptr};
constexpr LdCom_TxTpFnPtrTableType kTxTpTest = {Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx,
                                                Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx};

constexpr LdCom_TxIpduTableType If(PduIdType id) { return {&kTxIfNone, id, LDCOM_IF}; }

constexpr LdCom_TxIpduTableType kTx[] = {
    If(0),  If(1),  If(2),  If(3),  If(4),  If(5),  If(6),  If(7),  If(8),
    If(9),  If(10), If(11), If(12), If(13), If(14), If(15), If(16),
    {&kTxIfTest, 17u, LDCOM_IF},
    {&kTxTpTest, 18u, LDCOM_TP},
};

constexpr LdCom_RxIfIpduTableType kRxIf[] = {
    {Rte_LdComCbkRxIndication_IC_Pilot_UC2_00},
    {Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6},
    {Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx},
};

constexpr LdCom_RxTpTpduTableType kRxTp[] = {
    {Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx,
     Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx},
};

}  // namespace

extern "C" const LdCom_GlobalCfgType LdCom_GlobalCfgData_cs = {
    kTx, kRxIf, kRxTp,
    19u /* noTxPdus_t */, 18u /* noTxIfPdus_t */, 1u /* noTxTpPdus_t */,
    4u /* noRxPdus_t */, 3u /* noRxIfPdus_t */, 1u /* noRxTpPdus_t */,
};
