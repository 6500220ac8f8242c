// Received-data buffers of the RTE and the status bytes of those that have
// one (bit 0: the last value was invalidated, bit 6: reception timeout), and
// the sent-value copies of the senders.
#pragma once

#include "Rte_Type.h"

// Declares the storage shared between the code that fills the receive buffers, the code that reads
// them, and the senders that leave a copy of what they were given. Each list pairs a name with a
// type, and the expansions at the end turn the rows into extern objects, so the definitions must
// agree with these rows. Received data gets the prefix Rte_Rx_ and sent copies Rte_Ms_. The two
// number series are independent: 000005_CanData occurs in both and names two unrelated objects of
// different types. The masks below apply to the status objects that accompany the first list only.
#define RTE_STATUS_INVALID 0x01u
// The two masks occupy different bits, so one status byte can carry both conditions at once: 0x01
// | 0x40 gives 0x41. Test a condition by masking, since comparing the whole byte with 0x40 would
// miss a timeout that coincides with an invalidated value. A byte of 0 has neither condition set.
#define RTE_STATUS_TIMEOUT 0x40u

// Buffers with a status byte: X(number and element, type)
#define RTE_STATUS_BUFFERS(X)                                \
  X(000000_CanData, SBTLwiRte_Can_Client_Inv_au8_size_8)     \
  X(000001_CanData, SBTLwiRte_Can_Client_Inv_au32_size_32)   \
  X(000002_CanData, SBTLwiRte_Can_Client_au8_size_8)         \
  X(000003_CanData, SBTLwiRte_Can_Client_au32_size_2)        \
  X(000004_CanData, SBTLwiRte_Can_Client_au16_size_4)        \
  X(000005_CanData, SBTLwiRte_Can_Client_au32_size_3)        \
  X(000006_CanData, SBTLwiRte_Can_Client_au32_size_v2)       \
  X(000007_CanData, SBTLwiRte_Can_Client_TB_Rx_au8_size_2)   \
  X(000020_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32) \
  X(000021_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32) \
  X(000022_CanData, uint8)

// Buffers without a status byte.
#define RTE_PLAIN_BUFFERS(X)                                   \
  X(000008_EthData, SBTLwiRte_Eth_Client_au32_size_v5)         \
  X(000009_SomeIP_Data, SBTLwiRte_SD_Client_au32_size_v5)      \
  X(000010_CanData_Rx_Init_Sig_uint8, uint8)                   \
  X(000011_CanData_Rx_Init_Sig_uint16, uint16)                 \
  X(000012_CanData_Rx_Init_Sig_uint32, uint32)                 \
  X(000013_CanData_Rx_Init_Sig_sint8, sint8)                   \
  X(000014_CanData_Rx_Init_Sig_sint16, sint16)                 \
  X(000015_CanData_Rx_Init_Sig_sint32, sint32)                 \
  X(000016_CanData_Rx_Init_Sig_boolean, boolean)               \
  X(000017_CanData_Rx_Init_Sig_float32, float32)               \
  X(000018_CanData_Rx_Init_Sig_float64, float64)               \
  X(000019_CanData_Rx_Init_Sig_uint8_n, uint32)                \
  X(000023_CanData, uint8)                                     \
  X(000024_CanData, uint8)                                     \
  X(000025_CanData, uint8)                                     \
  X(000026_CanData, uint8)                                     \
  X(000027_CanData, uint8)                                     \
  X(000028_CanData, uint8)                                     \
  X(000029_CanData, uint8)                                     \
  X(000030_CanData, uint8)                                     \
  X(000031_FrData, uint32)                                     \
  X(000032_IpduMData_Uint8, SBTLwiRte_IpduM_Client_Uint8)      \
  X(000033_IpduMData_Uint16, SBTLwiRte_IpduM_Client_Uint16)    \
  X(000034_IpduMData_Uint32, SBTLwiRte_IpduM_Client_Uint32)    \
  X(000035_LinData, uint8)                                     \
  X(000038_G_Eth_Pilot_UC4_Prof2, REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl) \
  X(000039_G_Eth_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf) \
  X(000040_G_Eth_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o) \
  X(000041_IC_Pilot_UC4_Prof2, REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl) \
  X(000043_User_Resp, SBTLwiRte_PocketDataType)                \
  X(000047_Tester_Req_Resp, SBTLwiRte_PocketDataType)          \
  X(000066_Tester_Req_Resp, SBTLwiRte_PocketDataType)          \
  X(000067_IC_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o) \
  X(000068_IC_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf)

// The buffers of the two unconnected receive ports: constant, all zero.
#define RTE_UNCONNECTED_BUFFERS(X)                        \
  X(000057_LinTpData, SBTLwiRte_LinTp_Client_au8_size_8)  \
  X(000064_Lindata_Diagnostic, SBTLwiRte_Lin_Client_au8_size_8)

// Sent-value copies: the last value handed to a sender, kept whether or not
// the write succeeded. Nothing reads them; tools may.
#define RTE_SENT_VALUE_COPIES(X)                                 \
  X(000000_G_Eth_RTE_Resp_Prof2, uint8)                          \
  X(000001_G_Eth_RTE_Resp_Prof6, uint8)                          \
  X(000002_GTS_Appl_Test_Sig1, uint32)                           \
  X(000003_GTS_Appl_Test_Sig2, uint32)                           \
  X(000004_G_Eth_RTE_Resp_SomeIP_SR, uint8)                      \
  X(000005_CanData, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)       \
  X(000006_CanData, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)       \
  X(000007_CanData, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)       \
  X(000008_CanData, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)       \
  X(000009_CanData, uint8)                                       \
  X(000010_CanData, uint8)                                       \
  X(000011_CanData, uint8)                                       \
  X(000012_CanData, uint8)                                       \
  X(000013_CanData, uint8)                                       \
  X(000014_CanData, uint8)                                       \
  X(000015_CanData, SBTLwiRte_Can_Client_Inv_au8_size_8)         \
  X(000016_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32)   \
  X(000017_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32)   \
  X(000018_CanData, uint8)                                       \
  X(000019_CanData, uint8)                                       \
  X(000020_CanData, uint8)                                       \
  X(000021_CanData, uint8)                                       \
  X(000022_CanData, uint8)                                       \
  X(000023_CanData, uint8)                                       \
  X(000024_CanData, uint8)                                       \
  X(000025_CanData, uint8)                                       \
  X(000026_CanData, SBTLwiRte_Can_Client_TB_Tx_au8_size_2)       \
  X(000027_CanData, uint8)                                       \
  X(000033_FrData, uint32)                                       \
  X(000034_FrData, uint32)                                       \
  X(000035_FrData, uint32)                                       \
  X(000036_FrData, uint32)                                       \
  X(000037_LinTpData, SBTLwiRte_LinTp_Client_au8_size_8)         \
  X(000038_Lindata_Diagnostic, SBTLwiRte_Lin_Client_au8_size_8)  \
  X(000039_LinData, uint8)                                       \
  X(000040_LinData, uint8)

extern "C" {
// One row produces two separate objects: 000000_CanData gives Rte_Rx_000000_CanData with the row's
// type and Rte_Rx_000000_CanData_status as a Std_ReturnType. Reading the value alone says nothing
// about its validity; the status has to be read as well. A row name starts with digits and is no
// identifier by itself, but it is a single preprocessing token and becomes a valid identifier once
// pasted behind the prefix. The leading zeros are part of the name, so 2_CanData would declare a
// different object from 000002_CanData.
#define RTE_DECLARE_STATUS_BUFFER(name, type) \
  extern type Rte_Rx_##name;                  \
  extern Std_ReturnType Rte_Rx_##name##_status;
// Status, plain and unconnected buffers share the prefix Rte_Rx_, so a name belongs in just one of
// these three lists. Moving a row from the plain to the status list adds a _status object that
// must then be defined too. The unconnected buffers are declared const, which makes the compiler
// reject direct writes to them. Their explicit extern matters: a namespace-scope const in C++
// otherwise has internal linkage, so the defining source needs this declaration in view or its own
// extern. The sent-value copies come last under Rte_Ms_; the number in a sender's RTE_MS column,
// such as 000016_CanData, matches a row there.
RTE_STATUS_BUFFERS(RTE_DECLARE_STATUS_BUFFER)
#undef RTE_DECLARE_STATUS_BUFFER
#define RTE_DECLARE_PLAIN_BUFFER(name, type) extern type Rte_Rx_##name;
RTE_PLAIN_BUFFERS(RTE_DECLARE_PLAIN_BUFFER)
#undef RTE_DECLARE_PLAIN_BUFFER
#define RTE_DECLARE_UNCONNECTED_BUFFER(name, type) extern const type Rte_Rx_##name;
RTE_UNCONNECTED_BUFFERS(RTE_DECLARE_UNCONNECTED_BUFFER)
#undef RTE_DECLARE_UNCONNECTED_BUFFER
#define RTE_DECLARE_SENT_VALUE_COPY(name, type) extern type Rte_Ms_##name;
RTE_SENT_VALUE_COPIES(RTE_DECLARE_SENT_VALUE_COPY)
#undef RTE_DECLARE_SENT_VALUE_COPY
}
