// Com notification callbacks of the RTE: reception, invalidation and
// reception-timeout callbacks that keep the received-data buffers, and the
// project's empty Com notifications. All are void without arguments, except
// the test client's callbacks, which return the RTE's result (always 0).
#pragma once

#include "Std_Types.h"

// Signal-group reception callbacks: X(callback suffix)
#define RTE_COM_GROUP_CALLBACKS(X)                    \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0)  \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1)  \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TimeBase_SG_0)    \
  X(ComSignalGroup_SBTLwiRte_Eth_Rx_SG_0)             \
  X(ComSignalGroup_SBTLwiRte_SomeIP_Rx_SG_0)          \
  X(IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba)

// Signal reception callbacks: X(callback suffix, Com signal id, buffer, lock)
#define RTE_COM_SIGNAL_CALLBACKS(X)                                                        \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_0, 9, 000022_CanData, OsInterrupts)                    \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_1, 10, 000023_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_2, 11, 000024_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_3, 12, 000025_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_4, 13, 000026_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_5, 14, 000027_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_6, 15, 000028_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_7, 16, 000029_CanData, None)                           \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_0, 18, 000010_CanData_Rx_Init_Sig_uint8, None)    \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_1, 19, 000011_CanData_Rx_Init_Sig_uint16, None)   \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_2, 20, 000012_CanData_Rx_Init_Sig_uint32, None)   \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_3, 21, 000013_CanData_Rx_Init_Sig_sint8, None)    \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_4, 22, 000014_CanData_Rx_Init_Sig_sint16, None)   \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_5, 23, 000015_CanData_Rx_Init_Sig_sint32, None)   \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_6, 24, 000016_CanData_Rx_Init_Sig_boolean, None)  \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_7, 25, 000017_CanData_Rx_Init_Sig_float32, AllInterrupts) \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_8, 26, 000018_CanData_Rx_Init_Sig_float64, AllInterrupts) \
  X(ComSignal_SBTLwiRte_Can_Rx_Init_Sig_9, 27, 000019_CanData_Rx_Init_Sig_uint8_n, None)  \
  X(ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0, 28, 000020_CanData, OsInterrupts)        \
  X(ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1, 29, 000021_CanData, OsInterrupts)        \
  X(ComSignal_SBTLwiRte_Can_Rx_TimeBase_Sig_0, 30, 000030_CanData, None)                  \
  X(ComSignal_SBTLwiRte_Fr_Rx_Sig_0, 31, 000031_FrData, None)                             \
  X(ComSignal_IpduM_Rx_Sig_0, 32, 000032_IpduMData_Uint8, None)                           \
  X(ComSignal_IpduM_Rx_Sig_1, 33, 000033_IpduMData_Uint16, None)                          \
  X(ComSignal_IpduM_Rx_Sig_2, 34, 000034_IpduMData_Uint32, None)                          \
  X(ComSignal_SBTLwiRte_Lin_Rx_Sig_0, 35, 000035_LinData, None)

// Timeout callbacks: X(callback suffix, buffer)
#define RTE_COM_TIMEOUT_CALLBACKS(X)                                  \
  X(ComSignal_SBTLwiRte_Can_Rx_Sig_0, 000022_CanData)                 \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0, 000002_CanData)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1, 000003_CanData)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2, 000004_CanData)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3, 000005_CanData)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4, 000006_CanData)          \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1, 000001_CanData)  \
  X(ComSignalGroup_SBTLwiRte_Can_Rx_TimeBase_SG_0, 000007_CanData)    \
  X(ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0, 000020_CanData)      \
  X(ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1, 000021_CanData)

// The project's empty Com notifications.
#define RTE_COM_EMPTY_NOTIFICATIONS(X)                                          \
  X(Com_cbkTxAck_QVD_Ref_ComSignal_Signal_1)                                     \
  X(Com_cbkTxAck_QVD_Ref_ComSignal_Signal_2)                                     \
  X(Com_cbkTxAck_SOMEIP_Tx_Signal_1)                                             \
  X(Com_cbkTxAck_SOMEIP_Tx_Signal_2)                                             \
  X(Com_cbkTxAck_SOMEIP_Tx_Signal_3)                                             \
  X(Com_cbkTxAck_G_Eth_Pilot_Pdu01_Sig1)                                         \
  X(Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig1)                                         \
  X(Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig2)                                         \
  X(Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig3)                                         \
  X(Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig4)                                         \
  X(Com_cbkTxAck_Generic_Signal93_UC7)                                           \
  X(Com_cbkTxAck_Generic_Signal94_UC7)                                           \
  X(Com_cbkTxAck_GTS_Appl_Test_Sig1)                                             \
  X(Com_cbkTxAck_GTS_Appl_Test_Sig2)                                             \
  X(Com_cbkTxAck_G_Eth_RTE_Resp_Prof2)                                           \
  X(Com_cbkTxAck_G_Eth_RTE_Resp_Prof5)                                           \
  X(Com_cbkTxAck_G_Eth_RTE_Resp_Prof6)                                           \
  X(Com_cbkTxAck_G_Eth_RTE_Resp_SomeIP_SR)                                       \
  X(Com_cbkTxAck_G_Eth_Pilot_UC2_01_Sig1)                                        \
  X(Com_cbkTxAck_G_Eth_Pilot_UC2_01_Sig2)                                        \
  X(Com_cbkTxAck_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf)                \
  X(Rte_COMCbk_ComSignalGroup_QVD_Ref_ComSignal_Rx_SG_0)                         \
  X(Com_cbkRxAck_QVD_Ref_ComSignal_Rx_Signal_1)                                  \
  X(Com_cbkRxAck_QVD_Ref_ComSignal_Rx_Signal_2)                                  \
  X(Com_cbkRxAck_SOMEIP_Rx_Signal_1)                                             \
  X(Com_cbkRxAck_SOMEIP_Rx_Signal_2)                                             \
  X(Com_cbkRxAck_SOMEIP_Rx_Signal_3)                                             \
  X(Com_cbkRxAck_QFN_Pilot_Pdu00_Sig1)                                           \
  X(Com_cbkRxAck_QFN_Pilot_Pdu00_Sig2)                                           \
  X(Com_cbkRxAck_QFN_Pilot_Pdu00_Sig3)                                           \
  X(Com_cbkRxAck_QFN_Pilot_Pdu00_Sig4)                                           \
  X(Com_cbkRxAck_QFN_Pilot_Pdu01_Sig1)                                           \
  X(Com_cbkRxAck_Generic_Signal01_UC7)                                           \
  X(Com_cbkRxAck_Generic_Signal05_UC7)                                           \
  X(Com_cbkRxAck_Generic_Signal92_UC7)                                           \
  X(Com_cbkRxAck_Generic_Signal96_UC7)                                           \
  X(Com_cbkRxAck_Generic_Signal99_UC7)                                           \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_0_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_0)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_1_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_1)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_2_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_2)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_3_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_3)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_4_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_4)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_5_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_5)              \
  X(Com_cbkRxAck_G_Eth_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_6_Call)      \
  X(Com_cbkRxAck_IC_Pilot_UC3_00_Sig1_Srlzd_Generic_Eth_TI_Pilot_6)              \
  X(Com_cbkRxAck_IC_Pilot_UC2_01_Sig1)                                           \
  X(Com_cbkRxAck_IC_Pilot_UC2_01_Sig2)

extern "C" {
// The trailing dots let one macro serve both tables, the group table with one argument per row and
// the signal table with four. Just the suffix is used here; the id, buffer and lock are there for
// other expansions. The row of ComSignal_SBTLwiRte_Can_Rx_Sig_0 becomes void
// Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Sig_0(void). A buffer such as 000022_CanData starts with a
// digit and is no identifier until it is pasted behind a prefix, and its leading zeros are part of
// the name.
#define RTE_DECLARE_COMCBK(suffix, ...) void Rte_COMCbk_##suffix(void);
// Signal ids and buffer numbers do not run in step, so neither can be worked out from the other:
// Can_Rx_Sig_0 has id 9 and buffer 000022, Can_Rx_Init_Sig_0 has id 18 and buffer 000010, and id
// 17 is not used in the table. The three signals with the OsInterrupts lock are the same three
// that also have a timeout callback on their buffer, while the float32 and float64 buffers take
// AllInterrupts. A signal that gains a timeout row should have its lock looked at too.
RTE_COM_GROUP_CALLBACKS(RTE_DECLARE_COMCBK)
RTE_COM_SIGNAL_CALLBACKS(RTE_DECLARE_COMCBK)
#undef RTE_DECLARE_COMCBK
#define RTE_DECLARE_TOUT(suffix, buffer) void Rte_COMCbkTOut_##suffix(void);
RTE_COM_TIMEOUT_CALLBACKS(RTE_DECLARE_TOUT)
#undef RTE_DECLARE_TOUT
void Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0(void);
// The invalidation callbacks have no table and are declared by hand, so a new one has to be added
// here as well as defined. The two groups differ: SG_1 also stands in the timeout table, with
// buffer 000001_CanData, and thus has three callbacks, for reception, timeout and invalidation.
// SG_0 has no timeout row and has two.
void Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1(void);
// The third callback for buffer 000020_CanData, next to the reception callback of signal id 28 and
// the timeout callback of the same suffix. The three share one suffix and differ in the prefix:
// Rte_COMCbk_, Rte_COMCbkTOut_ and Rte_COMCbkInv_.
void Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0(void);
// Works on the same pattern for signal id 29 and buffer 000021_CanData. The suffix must match the
// rows in the signal and timeout tables, since the spelling is all that ties the three callbacks
// together.
void Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1(void);
// The rows of this table are complete function names, so nothing is pasted in front of them,
// unlike the two macros above. The surrounding linkage block keeps each symbol exactly as it is
// spelled, which lets a configuration table written in C refer to it.
#define RTE_DECLARE_EMPTY(name) void name(void);
// A name may stand in just one of the callback tables if bodies are generated from them.
// Rte_COMCbk_ComSignalGroup_QVD_Ref_ComSignal_Rx_SG_0 shows the trap: it has the prefix of the
// reception callbacks but belongs to the empty ones, and a group row with the suffix
// ComSignalGroup_QVD_Ref_ComSignal_Rx_SG_0 would define it a second time. For the same reason a
// notification that is to do some work has to leave this table before it gets a body of its own.
RTE_COM_EMPTY_NOTIFICATIONS(RTE_DECLARE_EMPTY)
#undef RTE_DECLARE_EMPTY
}

// The test client's callbacks that Com's transmission notification and
// deadline trampolines call: Rte_Call_kvo_SBTLwiRte_Can_Client_RP_<X>. Each
// runs its runnable and returns 0.
#define RTE_COM_CLIENT_CALLBACKS(X) \
  X(Rx_TimeBase_SG_Cbk_Callback) \
  X(Rx_TimeBase_Sig_Cbk_Callback) \
  X(Rx_BusIndependent_SG_0_TMS_periodic_Cbk_Callback) \
  X(Rx_BusIndependent_SG_0_TxNotification_Cbk_Callback) \
  X(Rx_BusIndependent_Sig_0_TxNotification_Cbk_Callback) \
  X(Rx_BusIndependent_Sig_1_TxNotification_Cbk_Callback) \
  X(Rx_BusIndependent_SG_0_Direct_Cbk_Callback) \
  X(Rx_BusIndependent_Sig_0_Direct_Cbk_Callback) \
  X(Tx_PDU_Timeout_Callback) \
  X(Tx_PDU_Timeout_SG_0_Callback) \
  X(Tx_PDU_Timeout_SG_1_Callback) \
  X(Tx_PDU_Timeout_SG_2_Callback) \
  X(Tx_PDU_Timeout_SG_3_Callback) \
  X(Tx_PDU_Timeout_SG_4_Callback)

extern "C" {
// The suffix already ends in _Callback, so the row Tx_PDU_Timeout_Callback becomes
// Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_Callback(void). Because of the result, a
// pointer to one of these does not convert to the void (*)(void) type of the callbacks above; a
// function in between has to call it and drop the result.
#define RTE_DECLARE_CLIENT_CBK(suffix) Std_ReturnType Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##suffix(void);
// Fourteen functions come out of this, eight for reception, notification and direct callbacks and
// six for transmission timeouts. Tx_PDU_Timeout_Callback is a function of its own beside those of
// SG_0 to SG_4, not a common entry for them. The helper macro is removed afterwards, but the table
// stays defined, so that a source file can expand the same rows into bodies and cannot drift from
// these declarations.
RTE_COM_CLIENT_CALLBACKS(RTE_DECLARE_CLIENT_CBK)
#undef RTE_DECLARE_CLIENT_CBK
}
