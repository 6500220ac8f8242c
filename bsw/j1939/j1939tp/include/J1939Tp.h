// The J1939 transport protocol, receiving side: parameter groups of up to
// 1785 bytes in 7-byte packets, announced by a BAM (broadcast) or negotiated
// with RTS, CTS and End of Message acknowledgement (connection mode), handed
// to the upper layer through the PDU router.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

#define J1939TP_MODULE_ID 37u
#define J1939TP_INSTANCE_ID 0u

// Service ids.
#define J1939TP_SID_INIT 1u
#define J1939TP_SID_MAINFUNCTION 4u
#define J1939TP_SID_READPARAMETER 0x0Bu
#define J1939TP_SID_TXCONFIRMATION 0x40u
#define J1939TP_SID_RXINDICATION 0x42u

// Development errors.
#define J1939TP_E_INVALID_PDU_SDU_ID 1u
#define J1939TP_E_PARAM_POINTER 2u
#define J1939TP_E_UNINIT 0x20u
#define J1939TP_E_REINIT 0x21u
#define J1939TP_E_ABORT_RECEIVED 0x30u
#define J1939TP_E_NO_BUFFER 0x48u
#define J1939TP_E_COPY_REFUSED 0x49u
#define J1939TP_E_WRONG_SEQUENCE 0x4Au
#define J1939TP_E_RTS_SAME_PGN 0x4Bu
#define J1939TP_E_TIMEOUT_T1 0x4Du
#define J1939TP_E_TIMEOUT_TXCONF 0x4Eu
#define J1939TP_E_TIMEOUT_RETRY 0x4Fu
#define J1939TP_E_INVALID_TOTAL_SIZE 0x54u
#define J1939TP_E_INVALID_LENGTH 0x55u

// Control bytes of TP.CM.
#define J1939TP_CM_RTS 0x10u
#define J1939TP_CM_CTS 0x11u
#define J1939TP_CM_EOMA 0x13u
#define J1939TP_CM_BAM 0x20u
#define J1939TP_CM_ABORT 0xFFu
// Abort reasons.
#define J1939TP_ABORT_BUSY 1u
#define J1939TP_ABORT_RESOURCES 2u
#define J1939TP_ABORT_TIMEOUT 3u

#define J1939TP_FRAME_LENGTH 8u
#define J1939TP_MAX_SIZE 1785u  // 255 packets of 7 bytes
#define J1939TP_NO_ID 0xFFFFu
#define J1939TP_TIMER_STOPPED 0xFFFFu
// Capacity of the channel state.
#define J1939TP_MAX_RX_CHANNELS 4u

typedef enum { J1939TP_NPDU_DIRECT = 0, J1939TP_NPDU_CM = 1, J1939TP_NPDU_DT = 2 } J1939Tp_RxNPduType;
typedef enum { J1939TP_PROTOCOL_BAM = 0, J1939TP_PROTOCOL_CMDT = 1 } J1939Tp_ProtocolType;
typedef enum {
  J1939TP_IDLE = 0,
  J1939TP_RX_WAIT_RXIND = 1,
  J1939TP_RX_WAIT_TXCONF = 2,
  J1939TP_RX_WAIT_TIMEOUT = 3,
  J1939TP_RX_RETRY = 4,
  J1939TP_RECEPTION = 5,
  J1939TP_TRANSMISSION = 6,
  J1939TP_TX_WAIT_TXCONF = 7,
  J1939TP_TX_WAIT_RXIND = 8,
  J1939TP_TX_WAIT_TIMEOUT = 9,
  J1939TP_TX_RETRY = 10,
  J1939TP_TX_DIRECT = 11
} J1939Tp_StateType;

typedef struct {
  J1939Tp_RxNPduType NPduType;
  uint8 RxChannelIdx;
  uint8 TxChannelIdx;
} J1939Tp_RxNPduConf_t;

typedef struct {
  J1939Tp_ProtocolType Protocoltype_e;
  PduIdType TxFcNPduTxPduId;
  PduIdType TxFcNPduTxConfId;
  uint16 NumPGs_u16;
  uint16 StRxPgIdx_u16;
  uint8 SA;
  uint8 DA;
  uint8 RxPacketsperBlock;
  boolean RxDynamicBlockCalculation;
} J1939Tp_RxChannelConf_t;

typedef struct {
  uint32 RxPgPGN_u32;
  PduIdType RxDirectNPduId;
  PduIdType RxNSduId;
} J1939Tp_RxPgConfig_t;

typedef struct {
  J1939Tp_StateType State_e;
  uint16 TotalLength_u16;
  uint16 TimerTick_u16;
  uint8 SeqNum_u8;
  uint8 NxtPackNum_u8;
  uint8 MaxBlkSize_u8;
  uint8 TotNumPack_u8;
  uint8 NumPackNxtSess_u8;
  uint8 PacsPerBlk;
  PduInfoType* PduInfo_ps;
  PduInfoType PduInfo_s;
  uint8 Data_Buffer_au8[12];
  uint8 Metadata_DA_GE;
  uint8 Metadata_SA;
  uint8 Metadata_PF;
  uint8 Metadata_Pr_DP_EDP;
  uint16 ActivePgIdx;
  PduIdType TxConfirmId;
  J1939Tp_ProtocolType ProtocolType_e;
  boolean TxAbort_b;
} J1939Tp_ChanRamData_t;

extern "C" {
// This ECU's tables (config/j1939tp).
extern const J1939Tp_RxNPduConf_t J1939Tp_RxNPduConfParam_cs[];
extern const J1939Tp_RxChannelConf_t J1939Tp_RxChannelConfParam_cs[];
extern const J1939Tp_RxPgConfig_t J1939Tp_RxPgConfigParam_cs[];
extern const PduIdType J1939Tp_NumRxNPdus;
extern const uint8 J1939Tp_NumRxChannels;

// Cyclic work, called from the OS task bodies.
void J1939Tp_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Tp_Init(void);
void J1939Tp_Shutdown(void);
boolean J1939Tp_IsMetaDataSupported(void);
Std_ReturnType J1939Tp_Transmit(PduIdType J1939TpTxSduId, const PduInfoType* J1939TpTxInfoPtr);
Std_ReturnType J1939Tp_CancelReceive(PduIdType J1939TpRxSduId);
Std_ReturnType J1939Tp_CancelTransmitRequest(PduIdType J1939TpTxSduId);
Std_ReturnType J1939Tp_ChangeParameter(PduIdType J1939TpRxNSduId, TPParameterType J1939TpParameter,
                                       uint16 J1939TpParameterValue);
Std_ReturnType J1939Tp_ReadParameter(PduIdType J1939TpRxNSduId, TPParameterType J1939TpParameter,
                                     uint16* J1939TpParameterValue);
// Called by the CAN interface.
void J1939Tp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Tp_TxConfirmation(PduIdType TxPduId);
}
