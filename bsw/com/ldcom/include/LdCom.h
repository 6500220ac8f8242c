// The large-data communication: whole PDUs of any length between the RTE or
// the test layer and the PDU router, checked and passed on without buffering.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef uint8 LdCom_PduIdType;
typedef boolean LdCom_ApiType;  // 0 interface, 1 transport protocol
typedef boolean LdCom_InitStatusType;

#define LDCOM_IF ((LdCom_ApiType)0u)
#define LDCOM_TP ((LdCom_ApiType)1u)

#define LDCOM_MODULE_ID 49u
#define LDCOM_INSTANCE_ID 0u
#define LDCOM_E_UNINIT 2u
#define LDCOM_E_PARAM_POINTER 3u
#define LDCOM_E_INVALID_PDU_SDU_ID 4u
#define LDCOM_E_INVALID_TX_ID 5u

#define LDCOM_SID_TRANSMIT 0x05u
#define LDCOM_SID_TXCONFIRMATION 0x40u
#define LDCOM_SID_TRIGGERTRANSMIT 0x41u
#define LDCOM_SID_RXINDICATION 0x42u
#define LDCOM_SID_COPYTXDATA 0x43u
#define LDCOM_SID_COPYRXDATA 0x44u
#define LDCOM_SID_TPRXINDICATION 0x45u
#define LDCOM_SID_STARTOFRECEPTION 0x46u
#define LDCOM_SID_TPTXCONFIRMATION 0x48u

// Callback rows of the upper layer, one per PDU (callbacks carry no PDU id);
// a NULL pointer means nothing is called.
typedef struct {
  void (*LdCom_TxConfirmation)(void);
  Std_ReturnType (*LdCom_TriggerTransmit)(PduInfoType* PduInfoPtr);
} LdCom_TxIfFnPtrTableType;

typedef struct {
  BufReq_ReturnType (*LdCom_CopyTxData)(PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr);
  void (*LdCom_TpTxConfirmation)(Std_ReturnType result);
} LdCom_TxTpFnPtrTableType;

typedef struct {
  void (*LdCom_RxIndication)(const PduInfoType* PduInfoPtr);
} LdCom_RxIfIpduTableType;

typedef struct {
  BufReq_ReturnType (*LdCom_StartOfReception)(PduInfoType* info, PduLengthType TpSduLength,
                                              PduLengthType* bufferSizePtr);
  BufReq_ReturnType (*LdCom_CopyRxData)(PduInfoType* info, PduLengthType* bufferSizePtr);
  void (*LdCom_TpRxIndication)(Std_ReturnType result);
} LdCom_RxTpTpduTableType;

typedef struct {
  const void* FnPtrTable_p;  // LdCom_TxIfFnPtrTableType or LdCom_TxTpFnPtrTableType, by apiType_b
  PduIdType pduRPduId_t;
  LdCom_ApiType apiType_b;
} LdCom_TxIpduTableType;

typedef struct {
  const LdCom_TxIpduTableType* txIpduTable_p;
  const LdCom_RxIfIpduTableType* rxIfIpduTable_p;
  const LdCom_RxTpTpduTableType* rxTpIpduTable_p;
  LdCom_PduIdType noTxPdus_t;
  LdCom_PduIdType noTxIfPdus_t;
  LdCom_PduIdType noTxTpPdus_t;
  LdCom_PduIdType noRxPdus_t;
  LdCom_PduIdType noRxIfPdus_t;
  LdCom_PduIdType noRxTpPdus_t;
} LdCom_GlobalCfgType;

typedef struct LdCom_ConfigType_s {
  const void* LdCom_GlobalCfgPtr_pcs;
  const Std_VersionInfoType* versionInfo;
} LdCom_ConfigType;

extern "C" {
// This ECU's table (config/ldcom).
extern const LdCom_GlobalCfgType LdCom_GlobalCfgData_cs;

void LdCom_Init(const LdCom_ConfigType* config);
void LdCom_DeInit(void);
// Called by the RTE and the test layer.
Std_ReturnType LdCom_Transmit(PduIdType Id, const PduInfoType* PduInfoPtr);
// Called by the CAN interface and the PDU router.
void LdCom_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void LdCom_TxConfirmation(PduIdType TxPduId);
Std_ReturnType LdCom_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
BufReq_ReturnType LdCom_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr);
BufReq_ReturnType LdCom_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr);
void LdCom_TpRxIndication(PduIdType id, Std_ReturnType result);
BufReq_ReturnType LdCom_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr);
void LdCom_TpTxConfirmation(PduIdType id, Std_ReturnType result);
}
