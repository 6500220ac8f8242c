// This ECU's PDU router configuration, as generated for it: the routing
// tables of every upper and lower module, the function tables their rows
// index, the interface gateway destinations and the FIFO in front of the
// LIN interface.
#include "PduR_Cfg.h"

#include "CanIf.h"
#include "CanTp.h"
#include "Com.h"
#include "Dcm.h"
#include "DoIP.h"
#include "Dlt.h"
#include "FrIf.h"
#include "FrNm.h"
#include "FrTp.h"
#include "IpduM.h"
#include "J1939Dcm.h"
#include "J1939Rm.h"
#include "LdCom.h"
#include "LinIf.h"
#include "SoAd.h"
#include "TestLayer.h"

extern "C" {

// The log-and-trace module takes no transport-protocol reception: both
// entries of the configuration refuse it.
BufReq_ReturnType Dlt_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                       PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)TpSduLength;
  (void)bufferSizePtr;
  return BUFREQ_E_NOT_OK;
}

BufReq_ReturnType Dlt_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)bufferSizePtr;
  return BUFREQ_E_NOT_OK;
}

// ---- Function tables ---------------------------------------------------------

const PduR_loTransmitFuncType PduR_loTransmitTable[PDUR_CFG_NUM_LO_TRANSMIT] = {
    {PduR_GF_TTIf_FIFO_Transmit_Func}, {CanIf_Transmit}, {CanTp_Transmit}, {DoIP_TpTransmit},
    {FrIf_Transmit}, {FrNm_Transmit}, {FrTp_Transmit}, {IpduM_Transmit},
    {LinIf_Transmit}, {LinTp_Transmit}, {SoAd_IfTransmit}};

const PduR_loCancelTransmitFuncType PduR_loCancelTransmitTable[PDUR_CFG_NUM_LO_CANCEL] = {
    {PduR_invId_UpCancelTransmit}, {CanTp_CancelTransmit}, {FrTp_CancelTransmitRequest}};

const PduR_loCancelRxFuncType PduR_loCancelRxTable[1] = {{nullptr}};

const PduR_upIfRxIndicationFuncType PduR_upIfRxIndicationTable[PDUR_CFG_NUM_UP_IF_RX] = {
    {PduR_GF_If_RxIndication_Func}, {Com_RxIndication}, {IpduM_RxIndication},
    {J1939Rm_RxIndication}, {LdCom_RxIndication}, {kvo_SBTLwoRte_CanStack_RxIndication}};

const PduR_upIfTxConfirmationFuncType PduR_upIfTxConfirmationTable[PDUR_CFG_NUM_UP_IF_TXCONF] = {
    {PduR_GF_DDIf_NoBuf_TxConfirmation_Func}, {PduR_GF_TTIf_FIFO_TxConfirmation_Func},
    {Com_TxConfirmation}, {IpduM_TxConfirmation}, {J1939Rm_TxConfirmation},
    {LdCom_TxConfirmation}, {kvo_SBTLwoRte_CanStack_TxConfirmation}};

const PduR_upIfTriggerTxFuncType PduR_upIfTriggerTxTable[PDUR_CFG_NUM_UP_IF_TRIGGER] = {
    {PduR_GF_TTIf_FIFO_TriggerTransmit_Func}, {PduR_NF_TriggerTransmit_Func},
    {Com_TriggerTransmit}, {LdCom_TriggerTransmit}};

// The diagnostic manager takes the received data read-only.
const PduR_upTpStartOfReceptionFuncType PduR_upTpStartOfReceptionTable[PDUR_CFG_NUM_UP_TP_RX] = {
    {CDDtoLinTP_StartOfReception},
    {[](PduIdType id, PduInfoType* info, PduLengthType len, PduLengthType* size) {
      return Dcm_StartOfReception(id, info, len, size);
    }},
    {Dlt_StartOfReception}, {J1939Dcm_StartOfReception}, {LdCom_StartOfReception}};

const PduR_upTpCopyRxDataFuncType PduR_upTpCopyRxDataTable[PDUR_CFG_NUM_UP_TP_RX] = {
    {CDDtoLinTP_CopyRxData},
    {[](PduIdType id, PduInfoType* info, PduLengthType* size) { return Dcm_CopyRxData(id, info, size); }},
    {Dlt_CopyRxData}, {J1939Dcm_CopyRxData}, {LdCom_CopyRxData}};

// Log and trace has no transport-protocol reception (its start of reception
// refuses every one); its indication entry takes received data, not a
// result: an ended reception hands it an empty PDU (the data went through
// the copy entry).
const PduR_upTpRxIndicationFuncType PduR_upTpRxIndicationTable[PDUR_CFG_NUM_UP_TP_RX] = {
    {CDDtoLinTP_RxIndication}, {Dcm_TpRxIndication},
    {[](PduIdType id, Std_ReturnType) {
      const PduInfoType ended{nullptr, 0u};
      Dlt_RxIndication(id, &ended);
    }},
    {J1939Dcm_TpRxIndication}, {LdCom_TpRxIndication}};

const PduR_upTpCopyTxDataFuncType PduR_upTpCopyTxDataTable[PDUR_CFG_NUM_UP_TP_TX] = {
    {CDDtoLinTP_CopyTxData}, {Dcm_CopyTxData},
    {[](PduIdType id, PduInfoType* info, RetryInfoType* retry, PduLengthType* available) {
      return Dlt_CopyTxData(id, info, retry, available);
    }},
    {LdCom_CopyTxData}};

const PduR_upTpTxConfirmationFuncType PduR_upTpTxConfirmationTable[PDUR_CFG_NUM_UP_TP_TX] = {
    {CDDtoLinTP_TxConfirmation}, {Dcm_TpTxConfirmation}, {Dlt_TxConfirmation}, {LdCom_TpTxConfirmation}};

const PduR_RPTablesType PduR_RoutingPathTables = {
    PduR_loTransmitTable,        PduR_loCancelRxTable,       PduR_loCancelTransmitTable,
    PduR_upIfRxIndicationTable,  PduR_upIfTxConfirmationTable, PduR_upTpCopyRxDataTable,
    PduR_upTpStartOfReceptionTable, PduR_upTpRxIndicationTable, PduR_upTpCopyTxDataTable,
    PduR_upTpTxConfirmationTable, PduR_upIfTriggerTxTable};

// ---- Routing tables (row index = the calling module's handle) ---------------
// UpToLo: loId, transmit entry, cancel entry. IfRxToUp: upId, indication
// entry. IfTxToUp: upId, confirmation entry. TtIfTxToUp: upId, trigger
// entry, confirmation entry. TpRxToUp: upId, start, copy and indication
// entries. TpTxToUp: upId, copy and confirmation entries.

const PduR_RT_UpToLo PduR_comToLo[106] = {
    {14, 10, 0},  // 0 SoAd
    {23, 1, 0},  // 1 CanIf
    {32, 1, 0},  // 2 CanIf
    {22, 1, 0},  // 3 CanIf
    {31, 1, 0},  // 4 CanIf
    {13, 4, 0},  // 5 FrIf
    {14, 4, 0},  // 6 FrIf
    {15, 4, 0},  // 7 FrIf
    {16, 4, 0},  // 8 FrIf
    {17, 4, 0},  // 9 FrIf
    {27, 4, 0},  // 10 FrIf
    {21, 4, 0},  // 11 FrIf
    {22, 4, 0},  // 12 FrIf
    {23, 4, 0},  // 13 FrIf
    {24, 4, 0},  // 14 FrIf
    {25, 4, 0},  // 15 FrIf
    {18, 4, 0},  // 16 FrIf
    {30, 4, 0},  // 17 FrIf
    {19, 4, 0},  // 18 FrIf
    {20, 4, 0},  // 19 FrIf
    {29, 4, 0},  // 20 FrIf
    {28, 4, 0},  // 21 FrIf
    {26, 4, 0},  // 22 FrIf
    {0, 5, 0},  // 23 FrNm
    {20, 10, 0},  // 24 SoAd
    {22, 10, 0},  // 25 SoAd
    {21, 10, 0},  // 26 SoAd
    {18, 10, 0},  // 27 SoAd
    {19, 10, 0},  // 28 SoAd
    {42, 10, 0},  // 29 SoAd
    {43, 10, 0},  // 30 SoAd
    {23, 10, 0},  // 31 SoAd
    {24, 10, 0},  // 32 SoAd
    {15, 10, 0},  // 33 SoAd
    {67, 1, 0},  // 34 CanIf
    {6, 8, 0},  // 35 LinIf
    {4, 8, 0},  // 36 LinIf
    {50, 1, 0},  // 37 CanIf
    {6, 10, 0},  // 38 SoAd
    {51, 1, 0},  // 39 CanIf
    {52, 1, 0},  // 40 CanIf
    {53, 1, 0},  // 41 CanIf
    {54, 1, 0},  // 42 CanIf
    {8, 10, 0},  // 43 SoAd
    {7, 10, 0},  // 44 SoAd
    {37, 1, 0},  // 45 CanIf
    {38, 1, 0},  // 46 CanIf
    {39, 1, 0},  // 47 CanIf
    {40, 1, 0},  // 48 CanIf
    {55, 1, 0},  // 49 CanIf
    {56, 1, 0},  // 50 CanIf
    {57, 1, 0},  // 51 CanIf
    {58, 1, 0},  // 52 CanIf
    {41, 1, 0},  // 53 CanIf
    {59, 1, 0},  // 54 CanIf
    {60, 1, 0},  // 55 CanIf
    {42, 1, 0},  // 56 CanIf
    {43, 1, 0},  // 57 CanIf
    {44, 1, 0},  // 58 CanIf
    {61, 1, 0},  // 59 CanIf
    {62, 1, 0},  // 60 CanIf
    {45, 1, 0},  // 61 CanIf
    {46, 1, 0},  // 62 CanIf
    {47, 1, 0},  // 63 CanIf
    {48, 1, 0},  // 64 CanIf
    {49, 1, 0},  // 65 CanIf
    {11, 10, 0},  // 66 SoAd
    {12, 10, 0},  // 67 SoAd
    {0, 1, 0},  // 68 CanIf
    {1, 1, 0},  // 69 CanIf
    {33, 1, 0},  // 70 CanIf
    {8, 4, 0},  // 71 FrIf
    {34, 1, 0},  // 72 CanIf
    {9, 4, 0},  // 73 FrIf
    {8, 1, 0},  // 74 CanIf
    {7, 1, 0},  // 75 CanIf
    {10, 1, 0},  // 76 CanIf
    {9, 1, 0},  // 77 CanIf
    {11, 1, 0},  // 78 CanIf
    {17, 1, 0},  // 79 CanIf
    {18, 1, 0},  // 80 CanIf
    {12, 1, 0},  // 81 CanIf
    {13, 1, 0},  // 82 CanIf
    {14, 1, 0},  // 83 CanIf
    {15, 1, 0},  // 84 CanIf
    {16, 1, 0},  // 85 CanIf
    {20, 1, 0},  // 86 CanIf
    {19, 1, 0},  // 87 CanIf
    {5, 10, 0},  // 88 SoAd
    {0, 4, 0},  // 89 FrIf
    {4, 4, 0},  // 90 FrIf
    {5, 4, 0},  // 91 FrIf
    {6, 4, 0},  // 92 FrIf
    {1, 4, 0},  // 93 FrIf
    {2, 4, 0},  // 94 FrIf
    {3, 4, 0},  // 95 FrIf
    {0, 7, 0},  // 96 IpduM
    {1, 7, 0},  // 97 IpduM
    {2, 7, 0},  // 98 IpduM
    {1, 8, 0},  // 99 LinIf
    {3, 8, 0},  // 100 LinIf
    {7, 4, 0},  // 101 FrIf
    {9, 10, 0},  // 102 SoAd
    {10, 10, 0},  // 103 SoAd
    {5, 8, 0},  // 104 LinIf
    {16, 10, 0},  // 105 SoAd
};
const PduR_RT_UpToLo PduR_ipdumToLo[1] = {
    {24, 1, 0},  // 0 CanIf
};
const PduR_RT_UpToLo PduR_j1939rmToLo[2] = {
    {66, 1, 0},  // 0 CanIf
    {65, 1, 0},  // 1 CanIf
};
const PduR_RT_UpToLo PduR_kvo_SBTLwoRte_CanStackToLo[2] = {
    {28, 1, 0},  // 0 CanIf
    {29, 1, 0},  // 1 CanIf
};
const PduR_RT_UpToLo PduR_ldcomToLo[19] = {
    {41, 10, 0},  // 0 SoAd
    {26, 10, 0},  // 1 SoAd
    {28, 10, 0},  // 2 SoAd
    {29, 10, 0},  // 3 SoAd
    {31, 10, 0},  // 4 SoAd
    {33, 10, 0},  // 5 SoAd
    {35, 10, 0},  // 6 SoAd
    {37, 10, 0},  // 7 SoAd
    {39, 10, 0},  // 8 SoAd
    {25, 10, 0},  // 9 SoAd
    {27, 10, 0},  // 10 SoAd
    {30, 10, 0},  // 11 SoAd
    {32, 10, 0},  // 12 SoAd
    {34, 10, 0},  // 13 SoAd
    {36, 10, 0},  // 14 SoAd
    {38, 10, 0},  // 15 SoAd
    {36, 1, 0},  // 16 CanIf
    {25, 1, 0},  // 17 CanIf
    {3, 2, 1},  // 18 CanTp
};
const PduR_RT_UpToLo PduR_DcmToLo[6] = {
    {0, 2, 1},  // 0 CanTp
    {1, 2, 1},  // 1 CanTp
    {0, 3, 0},  // 2 DoIP
    {2, 3, 0},  // 3 DoIP
    {0, 6, 2},  // 4 FrTp
    {1, 3, 0},  // 5 DoIP
};
const PduR_RT_UpToLo PduR_DltToLo[1] = {
    {2, 2, 1},  // 0 CanTp
};
const PduR_RT_UpToLo PduR_CDDtoLinTPToLo[1] = {
    {0, 9, 0},  // 0 LinTp
};
const PduR_RT_LoIfRxToUp PduR_CanIfRxToUp[68] = {
    {5, 1},  // 0 Com
    {4, 1},  // 1 Com
    {0, 1},  // 2 Com
    {1, 1},  // 3 Com
    {1, 3},  // 4 J1939Rm
    {0, 3},  // 5 J1939Rm
    {0, 2},  // 6 IpduM
    {59, 1},  // 7 Com
    {60, 1},  // 8 Com
    {61, 1},  // 9 Com
    {62, 1},  // 10 Com
    {63, 1},  // 11 Com
    {64, 1},  // 12 Com
    {65, 1},  // 13 Com
    {66, 1},  // 14 Com
    {67, 1},  // 15 Com
    {68, 1},  // 16 Com
    {69, 1},  // 17 Com
    {70, 1},  // 18 Com
    {71, 1},  // 19 Com
    {72, 1},  // 20 Com
    {73, 1},  // 21 Com
    {74, 1},  // 22 Com
    {75, 1},  // 23 Com
    {76, 1},  // 24 Com
    {77, 1},  // 25 Com
    {78, 1},  // 26 Com
    {79, 1},  // 27 Com
    {80, 1},  // 28 Com
    {81, 1},  // 29 Com
    {82, 1},  // 30 Com
    {83, 1},  // 31 Com
    {84, 1},  // 32 Com
    {85, 1},  // 33 Com
    {0, 0},  // 34 GW
    {1, 0},  // 35 GW
    {2, 1},  // 36 Com
    {6, 1},  // 37 Com
    {2, 0},  // 38 GW
    {1, 2},  // 39 IpduM
    {3, 0},  // 40 GW
    {20, 1},  // 41 Com
    {22, 1},  // 42 Com
    {23, 1},  // 43 Com
    {24, 1},  // 44 Com
    {25, 1},  // 45 Com
    {26, 1},  // 46 Com
    {27, 1},  // 47 Com
    {28, 1},  // 48 Com
    {29, 1},  // 49 Com
    {30, 1},  // 50 Com
    {31, 1},  // 51 Com
    {32, 1},  // 52 Com
    {33, 1},  // 53 Com
    {34, 1},  // 54 Com
    {37, 1},  // 55 Com
    {38, 1},  // 56 Com
    {39, 1},  // 57 Com
    {40, 1},  // 58 Com
    {41, 1},  // 59 Com
    {36, 1},  // 60 Com
    {35, 1},  // 61 Com
    {21, 1},  // 62 Com
    {52, 1},  // 63 Com
    {53, 1},  // 64 Com
    {2, 4},  // 65 LdCom
    {0, 5},  // 66 CanStack
    {1, 5},  // 67 CanStack
};
const PduR_RT_LoIfTxToUp PduR_CanIfTxToUp[60] = {
    {86, 2},  // 0 Com
    {87, 2},  // 1 Com
    {85, 2},  // 2 Com
    {88, 2},  // 3 Com
    {1, 4},  // 4 J1939Rm
    {61, 2},  // 5 Com
    {0, 4},  // 6 J1939Rm
    {0, 3},  // 7 IpduM
    {15, 2},  // 8 Com
    {50, 2},  // 9 Com
    {51, 2},  // 10 Com
    {52, 2},  // 11 Com
    {53, 2},  // 12 Com
    {95, 2},  // 13 Com
    {16, 2},  // 14 Com
    {96, 2},  // 15 Com
    {27, 2},  // 16 Com
    {97, 2},  // 17 Com
    {17, 2},  // 18 Com
    {28, 2},  // 19 Com
    {29, 2},  // 20 Com
    {30, 2},  // 21 Com
    {31, 2},  // 22 Com
    {98, 2},  // 23 Com
    {32, 2},  // 24 Com
    {35, 2},  // 25 Com
    {36, 2},  // 26 Com
    {37, 2},  // 27 Com
    {54, 2},  // 28 Com
    {38, 2},  // 29 Com
    {39, 2},  // 30 Com
    {40, 2},  // 31 Com
    {45, 2},  // 32 Com
    {46, 2},  // 33 Com
    {21, 0},  // 34 GW
    {30, 0},  // 35 GW
    {59, 2},  // 36 Com
    {58, 2},  // 37 Com
    {89, 2},  // 38 Com
    {91, 2},  // 39 Com
    {35, 0},  // 40 GW
    {16, 5},  // 41 LdCom
    {63, 2},  // 42 Com
    {56, 2},  // 43 Com
    {55, 2},  // 44 Com
    {62, 2},  // 45 Com
    {64, 2},  // 46 Com
    {65, 2},  // 47 Com
    {66, 2},  // 48 Com
    {67, 2},  // 49 Com
    {68, 2},  // 50 Com
    {69, 2},  // 51 Com
    {70, 2},  // 52 Com
    {71, 2},  // 53 Com
    {6, 2},  // 54 Com
    {7, 2},  // 55 Com
    {27, 0},  // 56 GW
    {17, 5},  // 57 LdCom
    {0, 6},  // 58 CanStack
    {1, 6},  // 59 CanStack
};
const PduR_RT_LoIfRxToUp PduR_CanNmRxToUp[2] = {
    {12, 1},  // 0 Com
    {13, 1},  // 1 Com
};
const PduR_RT_LoIfRxToUp PduR_FrIfRxToUp[23] = {
    {86, 1},  // 0 Com
    {87, 1},  // 1 Com
    {88, 1},  // 2 Com
    {89, 1},  // 3 Com
    {90, 1},  // 4 Com
    {91, 1},  // 5 Com
    {92, 1},  // 6 Com
    {93, 1},  // 7 Com
    {94, 1},  // 8 Com
    {95, 1},  // 9 Com
    {96, 1},  // 10 Com
    {97, 1},  // 11 Com
    {98, 1},  // 12 Com
    {99, 1},  // 13 Com
    {100, 1},  // 14 Com
    {101, 1},  // 15 Com
    {102, 1},  // 16 Com
    {103, 1},  // 17 Com
    {4, 0},  // 18 GW
    {3, 1},  // 19 Com
    {7, 1},  // 20 Com
    {43, 1},  // 21 Com
    {56, 1},  // 22 Com
};
const PduR_RT_LoTtIfTxToUp PduR_FrIfTxToUp[29] = {
    {2, 2, 2},  // 0 Com
    {3, 2, 2},  // 1 Com
    {0, 2, 2},  // 2 Com
    {1, 2, 2},  // 3 Com
    {4, 2, 2},  // 4 Com
    {18, 2, 2},  // 5 Com
    {19, 2, 2},  // 6 Com
    {20, 2, 2},  // 7 Com
    {21, 2, 2},  // 8 Com
    {22, 2, 2},  // 9 Com
    {23, 2, 2},  // 10 Com
    {41, 2, 2},  // 11 Com
    {42, 2, 2},  // 12 Com
    {43, 2, 2},  // 13 Com
    {24, 2, 2},  // 14 Com
    {5, 2, 2},  // 15 Com
    {14, 2, 2},  // 16 Com
    {26, 2, 2},  // 17 Com
    {10, 1, 0},  // 18 GW
    {90, 2, 2},  // 19 Com
    {92, 2, 2},  // 20 Com
    {8, 2, 2},  // 21 Com
    {74, 2, 2},  // 22 Com
    {10, 2, 2},  // 23 Com
    {12, 2, 2},  // 24 Com
    {73, 2, 2},  // 25 Com
    {9, 2, 2},  // 26 Com
    {11, 2, 2},  // 27 Com
    {44, 2, 2},  // 28 Com
};
const PduR_RT_LoTtIfTxToUp PduR_FrNmTxToUp[1] = {
    {60, 2, 2},  // 0 Com
};
const PduR_RT_LoIfRxToUp PduR_IpduMRxToUp[6] = {
    {17, 1},  // 0 Com
    {18, 1},  // 1 Com
    {19, 1},  // 2 Com
    {44, 1},  // 3 Com
    {45, 1},  // 4 Com
    {46, 1},  // 5 Com
};
const PduR_RT_LoTtIfTxToUp PduR_IpduMTxToUp[3] = {
    {75, 2, 2},  // 0 Com
    {76, 2, 2},  // 1 Com
    {77, 2, 2},  // 2 Com
};
const PduR_RT_LoIfRxToUp PduR_LinIfRxToUp[10] = {
    {16, 1},  // 0 Com
    {48, 1},  // 1 Com
    {8, 1},  // 2 Com
    {15, 1},  // 3 Com
    {14, 1},  // 4 Com
    {11, 1},  // 5 Com
    {10, 1},  // 6 Com
    {9, 1},  // 7 Com
    {5, 0},  // 8 GW
    {47, 1},  // 9 Com
};
const PduR_RT_LoTtIfTxToUp PduR_LinIfTxToUp[6] = {
    {34, 2, 2},  // 0 Com
    {79, 2, 2},  // 1 Com
    {0, 0, 1},  // 2 FIFO
    {78, 2, 2},  // 3 Com
    {13, 2, 2},  // 4 Com
    {33, 2, 2},  // 5 Com
};
const PduR_RT_LoIfRxToUp PduR_SoAdIfRxToUp[36] = {
    {112, 1},  // 0 Com
    {113, 1},  // 1 Com
    {110, 1},  // 2 Com
    {109, 1},  // 3 Com
    {111, 1},  // 4 Com
    {107, 1},  // 5 Com
    {108, 1},  // 6 Com
    {114, 1},  // 7 Com
    {116, 1},  // 8 Com
    {118, 1},  // 9 Com
    {121, 1},  // 10 Com
    {122, 1},  // 11 Com
    {125, 1},  // 12 Com
    {126, 1},  // 13 Com
    {0, 4},  // 14 LdCom
    {129, 1},  // 15 Com
    {115, 1},  // 16 Com
    {117, 1},  // 17 Com
    {119, 1},  // 18 Com
    {120, 1},  // 19 Com
    {123, 1},  // 20 Com
    {124, 1},  // 21 Com
    {127, 1},  // 22 Com
    {128, 1},  // 23 Com
    {1, 4},  // 24 LdCom
    {106, 1},  // 25 Com
    {57, 1},  // 26 Com
    {58, 1},  // 27 Com
    {42, 1},  // 28 Com
    {54, 1},  // 29 Com
    {55, 1},  // 30 Com
    {49, 1},  // 31 Com
    {50, 1},  // 32 Com
    {51, 1},  // 33 Com
    {104, 1},  // 34 Com
    {105, 1},  // 35 Com
};
const PduR_RT_LoTtIfTxToUp PduR_SoAdIfTxToUp[36] = {
    {57, 2, 2},  // 0 Com
    {49, 2, 2},  // 1 Com
    {48, 2, 2},  // 2 Com
    {47, 2, 2},  // 3 Com
    {25, 2, 2},  // 4 Com
    {0, 3, 5},  // 5 LdCom
    {104, 2, 2},  // 6 Com
    {1, 3, 5},  // 7 LdCom
    {2, 3, 5},  // 8 LdCom
    {3, 3, 5},  // 9 LdCom
    {4, 3, 5},  // 10 LdCom
    {5, 3, 5},  // 11 LdCom
    {6, 3, 5},  // 12 LdCom
    {7, 3, 5},  // 13 LdCom
    {105, 2, 2},  // 14 Com
    {8, 3, 5},  // 15 LdCom
    {102, 2, 2},  // 16 Com
    {103, 2, 2},  // 17 Com
    {9, 3, 5},  // 18 LdCom
    {10, 3, 5},  // 19 LdCom
    {11, 3, 5},  // 20 LdCom
    {12, 3, 5},  // 21 LdCom
    {13, 3, 5},  // 22 LdCom
    {14, 3, 5},  // 23 LdCom
    {15, 3, 5},  // 24 LdCom
    {101, 2, 2},  // 25 Com
    {93, 2, 2},  // 26 Com
    {94, 2, 2},  // 27 Com
    {72, 2, 2},  // 28 Com
    {83, 2, 2},  // 29 Com
    {84, 2, 2},  // 30 Com
    {99, 2, 2},  // 31 Com
    {80, 2, 2},  // 32 Com
    {82, 2, 2},  // 33 Com
    {81, 2, 2},  // 34 Com
    {100, 2, 2},  // 35 Com
};
const PduR_RT_LoTpRxToUp PduR_CanTpRxToUp[6] = {
    {5, 1, 1, 1},  // 0 Dcm
    {0, 1, 1, 1},  // 1 Dcm
    {1, 1, 1, 1},  // 2 Dcm
    {6, 1, 1, 1},  // 3 Dcm
    {0, 2, 2, 2},  // 4 Dlt
    {0, 4, 4, 4},  // 5 LdCom
};
const PduR_RT_LoTpTxToUp PduR_CanTpTxToUp[4] = {
    {1, 1, 1},  // 0 Dcm
    {0, 1, 1},  // 1 Dcm
    {0, 2, 2},  // 2 Dlt
    {18, 3, 3},  // 3 LdCom
};
const PduR_RT_LoTpRxToUp PduR_DoIPRxToUp[3] = {
    {3, 1, 1, 1},  // 0 Dcm
    {2, 1, 1, 1},  // 1 Dcm
    {4, 1, 1, 1},  // 2 Dcm
};
const PduR_RT_LoTpTxToUp PduR_DoIPTxToUp[3] = {
    {4, 1, 1},  // 0 Dcm
    {3, 1, 1},  // 1 Dcm
    {5, 1, 1},  // 2 Dcm
};
const PduR_RT_LoTpRxToUp PduR_FrTpRxToUp[1] = {
    {7, 1, 1, 1},  // 0 Dcm
};
const PduR_RT_LoTpTxToUp PduR_FrTpTxToUp[1] = {
    {2, 1, 1},  // 0 Dcm
};
const PduR_RT_LoTpRxToUp PduR_J1939TpRxToUp[1] = {
    {0, 3, 3, 3},  // 0 J1939Dcm
};
const PduR_RT_LoTpRxToUp PduR_LinTpRxToUp[1] = {
    {0, 0, 0, 0},  // 0 CDD
};
const PduR_RT_LoTpTxToUp PduR_LinTpTxToUp[1] = {
    {0, 0, 0},  // 0 CDD
};

// ---- Interface gateway -------------------------------------------------------

// length (not evaluated), loId, transmit entry
const PduR_GT_IfTx PduR_gwIfTx[PDUR_CFG_NUM_GW_IF_TX] = {
    {8u, 30u, 1u},  // 0: CanIf reception 34 (0x461, controller 0) to 0x482 on controller 1
    {8u, 21u, 1u},  // 1: CanIf reception 35 (0x462, controller 1) to 0x481 on controller 0
    {8u, 10u, 4u},  // 2: CanIf reception 38 (0x41F) to FrIf 10
    {8u, 0u, 0u},   // 3: CanIf reception 40 (0x630) to the LIN gateway FIFO
    {8u, 35u, 1u},  // 4: FrIf reception 18 to 0x41E on controller 1
    {8u, 27u, 1u},  // 5: LinIf reception 8 to 0x650 on controller 0
};

uint8 PduR_gw_buf_data_PduRTxBuffer_Gateway[PDUR_CFG_GW_FIFO_ELTS * PDUR_CFG_GW_FIFO_ELT_SIZE];
PduLengthType PduR_gw_buf_len_PduRTxBuffer_Gateway[PDUR_CFG_GW_FIFO_ELTS];
PduR_FIFO_If_dynamic PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu;

const PduR_FIFO_fixed PduR_gw_buf_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu = {
    PduR_gw_buf_data_PduRTxBuffer_Gateway, &PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu,
    PDUR_CFG_GW_FIFO_ELT_SIZE, PDUR_CFG_GW_FIFO_ELTS, PduR_gw_buf_len_PduRTxBuffer_Gateway};

const PduR_GT_If PduR_gwIf[PDUR_CFG_NUM_GW_IF] = {
    {&PduR_gw_buf_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu, 0u, 8u, TRUE}};

// ---- Per-module configurations and the root ------------------------------------

const PduR_CddConfig PduR_CddConfigs[2] = {
    {PduR_kvo_SBTLwoRte_CanStackToLo, nullptr, 2u},
    {PduR_CDDtoLinTPToLo, nullptr, 1u}};

const PduR_LoTpConfig PduR_LoTpConfigs[5] = {
    {PduR_CanTpRxToUp, PduR_CanTpTxToUp, 6u, 4u},
    {PduR_DoIPRxToUp, PduR_DoIPTxToUp, 3u, 3u},
    {PduR_FrTpRxToUp, PduR_FrTpTxToUp, 1u, 1u},
    {PduR_J1939TpRxToUp, nullptr, 1u, 0u},
    {PduR_LinTpRxToUp, PduR_LinTpTxToUp, 1u, 1u}};

const PduR_LoIfDConfig PduR_LoIfDConfigs[1] = {{PduR_CanIfRxToUp, PduR_CanIfTxToUp, 68u, 60u}};

const PduR_LoIfTTConfig PduR_LoIfTTConfigs[6] = {
    {PduR_CanNmRxToUp, nullptr, 2u, 0u},
    {PduR_FrIfRxToUp, PduR_FrIfTxToUp, 23u, 29u},
    {nullptr, PduR_FrNmTxToUp, 0u, 1u},
    {PduR_IpduMRxToUp, PduR_IpduMTxToUp, 6u, 3u},
    {PduR_LinIfRxToUp, PduR_LinIfTxToUp, 10u, 6u},
    {PduR_SoAdIfRxToUp, PduR_SoAdIfTxToUp, 36u, 36u}};

const PduR_UpConfig PduR_UpIfConfigs[4] = {
    {PduR_comToLo, nullptr, 106u},
    {PduR_ipdumToLo, nullptr, 1u},
    {PduR_j1939rmToLo, nullptr, 2u},
    {PduR_ldcomToLo, nullptr, 19u}};

const PduR_UpConfig PduR_UpTpConfigs[3] = {
    {PduR_DcmToLo, nullptr, 6u},
    {PduR_DltToLo, nullptr, 1u},
    {nullptr, nullptr, 0u}};

const PduR_PBConfigType PduR_GlobalPBConfig = {
    PduR_CddConfigs, PduR_LoTpConfigs, PduR_LoIfDConfigs, PduR_LoIfTTConfigs,
    PduR_UpIfConfigs, PduR_UpTpConfigs,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    PduR_gwIfTx, PduR_gwIf, &PduR_RoutingPathTables,
    1u,  // configId
    0u,  // totalNoOfGwTpRps
    1u,  // totalNoOfGwIfRps
    0u}; // loTpTxToUp_NrEntries

}  // extern "C"
