// Data element types of the RTE's ports and received-data buffers.
#pragma once

#include "Std_Types.h"

typedef struct {
  uint8 Element_0;
  uint8 Element_1;
  uint8 Element_2;
  uint8 Element_3;
  uint8 Element_4;
  uint8 Element_5;
  uint8 Element_6;
  uint8 Element_7;
} SBTLwiRte_Can_Client_Inv_au8_size_8;

typedef struct {
  uint32 Element_0;
  uint32 Element_1;
} SBTLwiRte_Can_Client_Inv_au32_size_32;

typedef struct {
  uint32 Element_0;
} SBTLwiRte_Can_Client_Inv_Sig_au32_size_32;

typedef struct {
  uint8 Element_0;
  uint8 Element_1;
} SBTLwiRte_Can_Client_TB_Rx_au8_size_2;

typedef struct {
  uint8 Element_0;
  uint8 Element_1;
} SBTLwiRte_Can_Client_TB_Tx_au8_size_2;

typedef uint8 SBTLwiRte_Can_Client_au8_size_8[8];
typedef uint32 SBTLwiRte_Can_Client_au32_size_2[2];
typedef uint32 SBTLwiRte_Can_Client_au32_size_v2[2];
typedef uint16 SBTLwiRte_Can_Client_au16_size_4[4];
typedef uint32 SBTLwiRte_Can_Client_au32_size_3[3];
typedef uint32 SBTLwiRte_Eth_Client_au32_size_v5[5];
typedef uint32 SBTLwiRte_SD_Client_au32_size_v5[5];

typedef uint8 SBTLwiRte_IpduM_Client_Uint8;
typedef uint16 SBTLwiRte_IpduM_Client_Uint16;
typedef uint32 SBTLwiRte_IpduM_Client_Uint32;

// 16-byte request and response record of the test engine and clients.
typedef uint8 SBTLwiRte_PocketDataType[16];

typedef uint8 Rsrv06;
typedef uint64 Rsrv40;

// The end-to-end protected record of the Ethernet pilot (24 bytes).
typedef struct {
  uint8 CRC_IC_Pilot_UC4_Prof2;
  uint8 Generic_Signal21;
  uint8 Generic_Signal22;
  Rsrv06 Generic_Signal23_Rsrvd;
  Rsrv40 Generic_Signal24_Rsrvd;
  uint8 Generic_Signal25;
  uint8 SQC_IC_Pilot_UC4_Prof2;
} REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl;
static_assert(sizeof(REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl) == 24u, "24-byte record");

// The same record as sent by the end-to-end component (24 bytes).
typedef struct {
  uint8 CRC_G_Eth_Pilot_UC4_Prof2;
  uint8 Generic_Signal16;
  uint8 Generic_Signal17;
  Rsrv06 Generic_Signal18_Rsrvd;
  Rsrv40 Generic_Signal19_Rsrvd;
  uint8 Generic_Signal20;
  uint8 SQC_G_Eth_Pilot_UC4_Prof2;
} REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl;
static_assert(sizeof(REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl) == 24u, "24-byte record");

// The profile 6 element of the SOME/IP pilot (8 bytes).
typedef struct {
  boolean BP_BC_01BitToggle_3;
  uint8 BP_BC_08BitCounter_3;
  uint16 BP_BC_16BitCounter_3;
  uint32 BP_BC_32BitCounter_3;
} REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf;
static_assert(sizeof(REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf) == 8u, "8-byte record");

typedef uint16 Rsrv04;

// The serialised-only element of the SOME/IP pilot (20 bytes).
typedef struct {
  Rsrv04 Rsrv1_ExtLgt_Lmp_On_Rq_Pr2;
  boolean LoBm_IndLmp_On_Rq;
  boolean LoBm_On_Rq;
  boolean EntrLmp_Front_LT_On_Rq;
  boolean EntrLmp_Front_RT_On_Rq;
  boolean NS_Ill_Actv;
  boolean TlLmp_Lt_On_Rq;
  boolean TlLmp_Rt_On_Rq;
  boolean SM_RL_On_Rq;
  boolean SM_RR_On_Rq;
  boolean EntrLmp_Rear_Lt_On_Rq;
  boolean EntrLmp_Rear_Rt_On_Rq;
  boolean LP_Lmp_Lt_On_Rq;
  boolean PosnLmp_IndLmp_On_Rq;
  uint8 PosnLmp_On_Rq;
  uint8 SurrIll_Stat;
  uint8 SQC_ExtLgt_Lmp_On_Rq_Pr2;
  uint8 CRC_ExtLgt_Lmp_On_Rq_Pr2;
} REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o;
static_assert(sizeof(REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o) == 20u, "20-byte record");

// The FlexRay client's transmitted two-byte groups.
typedef uint8 SBTLwiRte_Fr_Client_au8_size_2[2];

// The LIN client's diagnostic request and response, and the LIN-transport
// client's data element (one LIN frame each).
typedef uint8 SBTLwiRte_Lin_Client_au8_size_8[8];
typedef uint8 SBTLwiRte_LinTp_Client_au8_size_8[8];
