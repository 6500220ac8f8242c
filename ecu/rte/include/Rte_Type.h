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
