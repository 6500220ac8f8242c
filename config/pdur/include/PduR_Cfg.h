// This ECU's PDU router configuration: the root, the routing and function
// tables and the interface gateway with its FIFO towards the LIN interface.
#pragma once

#include "PduR_Types.h"

// These counts are the bounds of the extern arrays below. A table defined with a different bound
// after including this header fails to compile, while one with too few initialisers compiles and
// ends in zeroed entries, so a new row needs its count raised here as well.
#define PDUR_CFG_NUM_LO_TRANSMIT 11u
#define PDUR_CFG_NUM_LO_CANCEL 3u
#define PDUR_CFG_NUM_UP_IF_RX 6u
#define PDUR_CFG_NUM_UP_IF_TXCONF 7u
#define PDUR_CFG_NUM_UP_IF_TRIGGER 4u
#define PDUR_CFG_NUM_UP_TP_RX 5u
#define PDUR_CFG_NUM_UP_TP_TX 4u
#define PDUR_CFG_NUM_GW_IF_TX 6u
#define PDUR_CFG_NUM_GW_IF 1u
// Two elements of 8 bytes make the gateway data array below 16 bytes long. The length array has
// one entry per element, so both arrays grow with this count.
#define PDUR_CFG_GW_FIFO_ELTS 2u
#define PDUR_CFG_GW_FIFO_ELT_SIZE 8u

// Indexes of the per-module configurations in the root.
#define PDUR_CDD_CANSTACK 0u
// Each prefix counts from 0 on its own: LINTP is 1 under PDUR_CDD but 4 under PDUR_LOTP, so an
// index fits only the family it is named for.
#define PDUR_CDD_LINTP 1u
#define PDUR_LOTP_CANTP 0u
#define PDUR_LOTP_DOIP 1u
#define PDUR_LOTP_FRTP 2u
#define PDUR_LOTP_J1939TP 3u
#define PDUR_LOTP_LINTP 4u
#define PDUR_LOIFD_CANIF 0u
#define PDUR_LOIFTT_CANNM 0u
#define PDUR_LOIFTT_FRIF 1u
#define PDUR_LOIFTT_FRNM 2u
#define PDUR_LOIFTT_IPDUM 3u
#define PDUR_LOIFTT_LINIF 4u
#define PDUR_LOIFTT_SOADIF 5u
#define PDUR_UPIF_COM 0u
#define PDUR_UPIF_IPDUM 1u
#define PDUR_UPIF_J1939RM 2u
#define PDUR_UPIF_LDCOM 3u
#define PDUR_UPTP_DCM 0u
#define PDUR_UPTP_DLT 1u
#define PDUR_UPTP_J1939DCM 2u

extern "C" {
// A const object in C++ has internal linkage unless it was declared extern first, so the source
// that defines these tables must see these declarations for other sources to link to them.
extern const PduR_PBConfigType PduR_GlobalPBConfig;
extern const PduR_RPTablesType PduR_RoutingPathTables;
extern const PduR_loTransmitFuncType PduR_loTransmitTable[PDUR_CFG_NUM_LO_TRANSMIT];
extern const PduR_loCancelTransmitFuncType PduR_loCancelTransmitTable[PDUR_CFG_NUM_LO_CANCEL];
extern const PduR_upIfRxIndicationFuncType PduR_upIfRxIndicationTable[PDUR_CFG_NUM_UP_IF_RX];
extern const PduR_upIfTxConfirmationFuncType PduR_upIfTxConfirmationTable[PDUR_CFG_NUM_UP_IF_TXCONF];
extern const PduR_upIfTriggerTxFuncType PduR_upIfTriggerTxTable[PDUR_CFG_NUM_UP_IF_TRIGGER];
extern const PduR_GT_IfTx PduR_gwIfTx[PDUR_CFG_NUM_GW_IF_TX];
extern const PduR_GT_If PduR_gwIf[PDUR_CFG_NUM_GW_IF];
extern const PduR_FIFO_fixed PduR_gw_buf_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu;
extern PduR_FIFO_If_dynamic PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu;
extern uint8 PduR_gw_buf_data_PduRTxBuffer_Gateway[PDUR_CFG_GW_FIFO_ELTS * PDUR_CFG_GW_FIFO_ELT_SIZE];
extern PduLengthType PduR_gw_buf_len_PduRTxBuffer_Gateway[PDUR_CFG_GW_FIFO_ELTS];

// The log-and-trace reception entries of the configuration: both refuse.
BufReq_ReturnType Dlt_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                       PduLengthType* bufferSizePtr);
BufReq_ReturnType Dlt_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr);
}
