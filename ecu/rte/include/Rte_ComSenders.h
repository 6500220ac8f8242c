// Senders whose receivers lie on other ECUs: each write hands the value to
// Com, one signal or the group signals of a signal group followed by the
// group. The sent-value copy (Rte_Data.h) is stored first, whether or not Com
// accepts. The result is 0, or RTE_E_COM_STOPPED when Com refuses.
#pragma once

#include "Rte_Type.h"

// Signals written by value: X(service, Com signal, value type, sent-value copy)
// The copy column is RTE_MS(<number and element>) or RTE_NO_MS.
#define RTE_COM_SIGNAL_SENDERS(X)                                                                                    \
  X(Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2, 252, uint8,                                    \
    RTE_MS(000000_G_Eth_RTE_Resp_Prof2))                                                                              \
  X(Rte_Write_SWC_End2End_Prof6_P_G_Eth_RTE_Resp_Prof6_G_Eth_RTE_Resp_Prof6, 254, uint8,                              \
    RTE_MS(000001_G_Eth_RTE_Resp_Prof6))                                                                              \
  X(Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig1_GTS_Appl_Test_Sig1, 196, uint32, RTE_MS(000002_GTS_Appl_Test_Sig1)) \
  X(Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig2_GTS_Appl_Test_Sig2, 197, uint32, RTE_MS(000003_GTS_Appl_Test_Sig2)) \
  X(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_RTE_Resp_SomeIp_SR_G_Eth_RTE_Resp_SomeIP_SR, 255, uint8,                    \
    RTE_MS(000004_G_Eth_RTE_Resp_SomeIP_SR))                                                                          \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Direct_CanData, 203, uint8,                 \
    RTE_MS(000009_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Periodic_CanData, 195, uint8,               \
    RTE_MS(000010_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TMS_Periodic_CanData, 193, uint8,           \
    RTE_MS(000011_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TxNotification_CanData, 201, uint8,         \
    RTE_MS(000012_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TMS_Periodic_CanData, 194, uint8,           \
    RTE_MS(000013_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TxNotification_CanData, 202, uint8,         \
    RTE_MS(000014_CanData))                                                                                           \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_0_CanData, 204, uint8, RTE_MS(000018_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_1_CanData, 205, uint8, RTE_MS(000019_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_2_CanData, 206, uint8, RTE_MS(000020_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_3_CanData, 207, uint8, RTE_MS(000021_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_4_CanData, 208, uint8, RTE_MS(000022_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_5_CanData, 209, uint8, RTE_MS(000023_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_6_CanData, 210, uint8, RTE_MS(000024_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_7_CanData, 211, uint8, RTE_MS(000025_CanData))               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData, 45, uint8, RTE_MS(000027_CanData))       \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrData_Tx_Sig_0_FrData, 46, uint32, RTE_MS(000033_FrData))                   \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_1_FrData, 214, uint32, RTE_MS(000034_FrData))                 \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_2_FrData, 47, uint32, RTE_MS(000035_FrData))                  \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_3_FrData, 48, uint32, RTE_MS(000036_FrData))                  \
  X(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_0_IpduMData_Uint8, 215, SBTLwiRte_IpduM_Client_Uint8,    \
    RTE_NO_MS)                                                                                                        \
  X(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_1_IpduMData_Uint16, 216, SBTLwiRte_IpduM_Client_Uint16,  \
    RTE_NO_MS)                                                                                                        \
  X(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_2_IpduMData_Uint32, 217, SBTLwiRte_IpduM_Client_Uint32,  \
    RTE_NO_MS)                                                                                                        \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_0_LinData, 49, uint8, RTE_MS(000039_LinData))                \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_Sporadic_LinData, 218, uint8, RTE_MS(000040_LinData))

// Signals written as a one-element record: X(service, Com signal, record type,
// sent-value copy)
#define RTE_COM_RECORD_SIGNAL_SENDERS(X)                                                                            \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData, 212,                                  \
    SBTLwiRte_Can_Client_Inv_Sig_au32_size_32, RTE_MS(000016_CanData))                                               \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData, 213,                                  \
    SBTLwiRte_Can_Client_Inv_Sig_au32_size_32, RTE_MS(000017_CanData))

// Signal groups: X(service, Com group, first group signal, record type,
// parameter type, sent-value copy). The k-th element of the record (an array
// element, or a record member in declaration order) goes to group signal
// first + k.
#define RTE_COM_GROUP_SENDERS(X)                                                                                     \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Direct_CanData, 17, 43,                      \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, const SBTLwiRte_Can_Client_TB_Tx_au8_size_2*, RTE_MS(000005_CanData))      \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Periodic_CanData, 15, 39,                    \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, const SBTLwiRte_Can_Client_TB_Tx_au8_size_2*, RTE_MS(000006_CanData))      \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TMS_Periodic_CanData, 14, 37,                \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, const SBTLwiRte_Can_Client_TB_Tx_au8_size_2*, RTE_MS(000007_CanData))      \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TxNotification_CanData, 16, 41,              \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, const SBTLwiRte_Can_Client_TB_Tx_au8_size_2*, RTE_MS(000008_CanData))      \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData, 18, 45,                                 \
    SBTLwiRte_Can_Client_Inv_au8_size_8, const SBTLwiRte_Can_Client_Inv_au8_size_8*, RTE_MS(000015_CanData))          \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_0_CanData, 19, 53, SBTLwiRte_Can_Client_au8_size_8,           \
    const uint8*, RTE_NO_MS)                                                                                          \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_1_CanData, 20, 61, SBTLwiRte_Can_Client_au32_size_2,          \
    const uint32*, RTE_NO_MS)                                                                                         \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_2_CanData, 21, 63, SBTLwiRte_Can_Client_au16_size_4,          \
    const uint16*, RTE_NO_MS)                                                                                         \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_3_CanData, 22, 67, SBTLwiRte_Can_Client_au32_size_3,          \
    const uint32*, RTE_NO_MS)                                                                                         \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_4_CanData, 23, 70, SBTLwiRte_Can_Client_au32_size_v2,         \
    const uint32*, RTE_NO_MS)                                                                                         \
  X(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData, 0, 0,                                     \
    SBTLwiRte_Can_Client_TB_Tx_au8_size_2, const SBTLwiRte_Can_Client_TB_Tx_au8_size_2*, RTE_MS(000026_CanData))      \
  X(Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_EthData_Tx_SG_0_EthData, 24, 72, SBTLwiRte_Eth_Client_au32_size_v5,         \
    const uint32*, RTE_NO_MS)                                                                                         \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_1_FrData_uint8, 25, 77, SBTLwiRte_Fr_Client_au8_size_2,        \
    const uint8*, RTE_NO_MS)                                                                                          \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_2_FrData_uint8, 1, 2, SBTLwiRte_Fr_Client_au8_size_2,          \
    const uint8*, RTE_NO_MS)                                                                                          \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_3_FrData_uint8, 2, 4, SBTLwiRte_Fr_Client_au8_size_2,          \
    const uint8*, RTE_NO_MS)                                                                                          \
  X(Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SomeIP_Data_Tx_SG_0_SomeIP_Data, 26, 79, SBTLwiRte_SD_Client_au32_size_v5,   \
    const uint32*, RTE_NO_MS)

// Invalidation of a signal: X(service, Com signal)
#define RTE_COM_SIGNAL_INVALIDATORS(X)                                                    \
  X(Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData, 212)  \
  X(Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData, 213)  \
  X(Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData, 45)

// Invalidation of a group: X(service, Com group, first group signal, record
// type); every group signal of the record is invalidated, then the group sent.
#define RTE_COM_GROUP_INVALIDATORS(X)                                                                                 \
  X(Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData, 18, 45,                             \
    SBTLwiRte_Can_Client_Inv_au8_size_8)                                                                               \
  X(Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData, 0, 0, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)

extern "C" {
// Only the service and type columns enter the prototype; the Com signal and copy columns are
// dropped here and matter only to an expansion that uses them. Since the copy argument is never
// substituted, RTE_MS and RTE_NO_MS need not be defined where this header is included. The row
// with signal 252 becomes Std_ReturnType
// Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2(uint8 data). C linkage rules
// out overloading, so a service name may not come back in another row with a different parameter
// type. Each row ends in the macro's own semicolon, as the lists contain none.
#define RTE_DECLARE_SIGNAL_SENDER(service, signal, type, copy) Std_ReturnType service(type data);
// The lists differ in how data is passed: plain signals by value, record signals by const pointer
// to the record, groups by the parameter column. Where that column is an element pointer, such as
// const uint32* for group 20, the compiler can't check the length, so the caller must supply as
// many elements as the record holds. Group signals are numbered first + k: group 20 starts at 61
// and group 21 at 63, leaving 61 and 62 for group 20, and a longer record would run into the next
// group's signals. The invalidator macro is variadic because its two lists have two and four
// columns.
RTE_COM_SIGNAL_SENDERS(RTE_DECLARE_SIGNAL_SENDER)
#undef RTE_DECLARE_SIGNAL_SENDER
#define RTE_DECLARE_RECORD_SIGNAL_SENDER(service, signal, record, copy) Std_ReturnType service(const record* data);
RTE_COM_RECORD_SIGNAL_SENDERS(RTE_DECLARE_RECORD_SIGNAL_SENDER)
#undef RTE_DECLARE_RECORD_SIGNAL_SENDER
#define RTE_DECLARE_GROUP_SENDER(service, group, first, record, param, copy) Std_ReturnType service(param data);
RTE_COM_GROUP_SENDERS(RTE_DECLARE_GROUP_SENDER)
#undef RTE_DECLARE_GROUP_SENDER
#define RTE_DECLARE_INVALIDATOR(service, ...) Std_ReturnType service(void);
RTE_COM_SIGNAL_INVALIDATORS(RTE_DECLARE_INVALIDATOR)
RTE_COM_GROUP_INVALIDATORS(RTE_DECLARE_INVALIDATOR)
#undef RTE_DECLARE_INVALIDATOR

// Stores the record for the Com transformer adapter (Rte_Rx_000038) and
// triggers it; the adapter's send chain hands it to Com (group 35). Returns
// the activation's result.
Std_ReturnType Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2(
    const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data);
}
