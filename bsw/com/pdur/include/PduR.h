// The PDU router: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

// Declares the router's entry points, grouped by the side they are called from. Upper layers hand
// PDUs down through the Transmit functions; lower modules report receptions and confirmations and
// ask for data through functions carrying their own name. The multiplexer stands on both sides: it
// sends through PduR_IpduMTransmit and serves its parts through the three other IpduM functions.
// The configuration type is only forward declared, so callers can pass a pointer without knowing
// its layout.
typedef struct PduR_PBConfigType_s PduR_PBConfigType;

#define PDUR_MODULE_ID 51u
#define PDUR_INSTANCE_ID 0u

// Development errors.
#define PDUR_E_INIT_FAILED 1u  // not initialised, or initialised twice
#define PDUR_E_PDU_ID_INVALID 2u
#define PDUR_E_TP_TX_REQ_REJECTED 3u
#define PDUR_E_NULL_POINTER 9u

typedef uint8 PduR_StateType;
#define PDUR_UNINIT 0u
#define PDUR_REDUCED 1u
#define PDUR_ONLINE 2u

typedef uint16 PduR_RoutingPathGroupIdType;

extern "C" {
// The argument is not evaluated: the router always takes its own tables.
void PduR_Init(const PduR_PBConfigType* ConfigPtr);
uint16 PduR_GetConfigurationId(void);
void PduR_EnableRouting(PduR_RoutingPathGroupIdType id);
void PduR_DisableRouting(PduR_RoutingPathGroupIdType id);

// Upper layers: transmission and its cancellation.
Std_ReturnType PduR_ComTransmit(PduIdType id, const PduInfoType* ptr);
// Called with the finished multiplexed PDU. On any result but E_OK the multiplexer forgets the
// parts it held for confirmation.
Std_ReturnType PduR_IpduMTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_J1939RmTransmit(PduIdType id, const PduInfoType* ptr);
// LdCom_Transmit passes the router id from its table row, not the id its own caller used, and
// returns this result unchanged.
Std_ReturnType PduR_LdComTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_kvo_SBTLwoRte_CanStackTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_DcmTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_DltTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_J1939DcmTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_CDDtoLinTPTransmit(PduIdType id, const PduInfoType* ptr);
Std_ReturnType PduR_DcmCancelTransmit(PduIdType id);
Std_ReturnType PduR_J1939RmCancelTransmit(PduIdType id);
Std_ReturnType PduR_J1939DcmCancelTransmit(PduIdType id);

// Lower interface modules.
void PduR_CanIfRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_CanIfTxConfirmation(PduIdType id);
void PduR_CanNmRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_CanNmTxConfirmation(PduIdType id);
Std_ReturnType PduR_CanNmTriggerTransmit(PduIdType id, PduInfoType* ptr);
void PduR_FrIfRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_FrIfTxConfirmation(PduIdType id);
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType id, PduInfoType* ptr);
void PduR_FrNmRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_FrNmTxConfirmation(PduIdType id);
Std_ReturnType PduR_FrNmTriggerTransmit(PduIdType id, PduInfoType* ptr);
// Called once per part, so one multiplexed frame can lead to two calls, the dynamic part first.
void PduR_IpduMRxIndication(PduIdType id, const PduInfoType* ptr);
// The id is the router handle of a part's transmit request, taken from IpduM_TxConfTable.
void PduR_IpduMTxConfirmation(PduIdType id);
// The multiplexer passes its fetch buffer with SduLength set to the room in it, and on E_OK reads
// SduLength back as the number of bytes delivered. On another result it leaves the multiplexed
// buffer alone.
Std_ReturnType PduR_IpduMTriggerTransmit(PduIdType PdumTxPduId, PduInfoType* IpduM_BuffInitValues);
void PduR_LinIfRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_LinIfTxConfirmation(PduIdType id);
Std_ReturnType PduR_LinIfTriggerTransmit(PduIdType id, PduInfoType* ptr);
void PduR_SoAdIfRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_SoAdIfTxConfirmation(PduIdType id);
Std_ReturnType PduR_SoAdIfTriggerTransmit(PduIdType id, PduInfoType* ptr);

// Lower transport protocols.
#define PDUR_TP_ENTRIES(Lo)                                                                  \
  BufReq_ReturnType PduR_##Lo##StartOfReception(PduIdType id, PduInfoType* info,             \
                                                PduLengthType TpSduLength,                   \
                                                PduLengthType* bufferSizePtr);               \
  BufReq_ReturnType PduR_##Lo##CopyRxData(PduIdType id, PduInfoType* ptr,                    \
                                          PduLengthType* bufferSizePtr);                     \
  void PduR_##Lo##RxIndication(PduIdType id, Std_ReturnType std);                            \
  BufReq_ReturnType PduR_##Lo##CopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry, \
                                          PduLengthType* availableDataPtr);                  \
  void PduR_##Lo##TxConfirmation(PduIdType id, Std_ReturnType std);
// Each use declares five functions; this one gives PduR_CanTpStartOfReception,
// PduR_CanTpCopyRxData, PduR_CanTpRxIndication, PduR_CanTpCopyTxData and PduR_CanTpTxConfirmation.
// Unlike the interface functions of similar name, these RxIndication and TxConfirmation functions
// take a result and no data.
PDUR_TP_ENTRIES(CanTp)
PDUR_TP_ENTRIES(DoIP)
PDUR_TP_ENTRIES(FrTp)
PDUR_TP_ENTRIES(J1939Tp)
PDUR_TP_ENTRIES(LinTp)
#undef PDUR_TP_ENTRIES
}
