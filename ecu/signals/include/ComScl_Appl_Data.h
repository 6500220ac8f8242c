// Data of the signal adaptation layer shared by its stages: the producer and
// consumer counters and flag bytes that carry receptions from Com's context to
// the period tasks, the raw signal buffers and group records, and the
// alive-counter memories of the reception callouts.
#pragma once

#include "Std_Types.h"

// Received I-PDUs (index 0 to 44), received signal groups (0 to 9) and
// transmitted I-PDUs (0 to 43). The Com receive handle of an I-PDU is its
// index plus COMSCL_APPL_COM_RX_HANDLE_OFFSET.
#define COMSCL_APPL_NUM_RX_PDUS 45u
#define COMSCL_APPL_NUM_RX_SIGGRPS 10u
#define COMSCL_APPL_NUM_TX_PDUS 44u
#define COMSCL_APPL_NUM_TX_SIGGRPS 10u
#define COMSCL_APPL_COM_RX_HANDLE_OFFSET 59u

// Producer counters: bits 7 to 4 count receptions modulo 16, bits 3 to 0
// carry the check results of the last one.
#define COMSCL_APPL_PRODUCER_STEP 0x10u
#define COMSCL_APPL_PRODUCER_COUNT 0xF0u
#define COMSCL_APPL_CHECKSUM_FAILED 0x04u
#define COMSCL_APPL_COUNTER_FAILED 0x08u

// Bits of the flag bytes of received PDUs and signal groups.
#define COMSCL_APPL_FLAG_TIMEOUT 0x01u
#define COMSCL_APPL_FLAG_DLC 0x02u
#define COMSCL_APPL_FLAG_CHECKSUM 0x04u
#define COMSCL_APPL_FLAG_COUNTER 0x08u
#define COMSCL_APPL_FLAG_RECEIVED 0x10u
#define COMSCL_APPL_FLAG_VALID_ONCE 0x20u
#define COMSCL_APPL_FLAG_NEW_VALID 0x40u
#define COMSCL_APPL_FLAG_DLC_PENDING 0x80u

// Indices of the received I-PDUs and groups that the layer names in code.
enum ComScl_Appl_RxPduIndex : uint8 {
  ComScl_Appl_RxPdu_Msg00_Rx = 0u,
  ComScl_Appl_RxPdu_Msg02 = 2u,
  ComScl_Appl_RxPdu_Msg04 = 4u,
  ComScl_Appl_RxPdu_Msg05 = 5u,
  ComScl_Appl_RxPdu_Msg06 = 6u,
  ComScl_Appl_RxPdu_Msg12 = 12u,
  ComScl_Appl_RxPdu_Msg14 = 14u,
  ComScl_Appl_RxPdu_Msg24 = 24u,
  ComScl_Appl_RxPdu_Msg25_Array = 25u,
  ComScl_Appl_RxPdu_FrPdu12 = 35u,
  ComScl_Appl_RxPdu_FrPdu15 = 38u,
  ComScl_Appl_RxPdu_FrPdu21 = 44u,
};

enum ComScl_Appl_RxSigGrpIndex : uint8 {
  ComScl_Appl_RxSigGrp_Msg02SigGroup01 = 0u,
  ComScl_Appl_RxSigGrp_Msg14SigGroup01 = 1u,
  ComScl_Appl_RxSigGrp_Msg24SigGroup01 = 2u,
  ComScl_Appl_RxSigGrp_Msg25_Array1 = 3u,
  ComScl_Appl_RxSigGrp_Msg25_Array2 = 4u,
  ComScl_Appl_RxSigGrp_Msg25_Array3 = 5u,
  ComScl_Appl_RxSigGrp_Msg25_Array4 = 6u,
  ComScl_Appl_RxSigGrp_FrPdu12SigGroup01 = 7u,
  ComScl_Appl_RxSigGrp_FrPdu12SigGroup02 = 8u,
  ComScl_Appl_RxSigGrp_FrPdu21SigGroup01 = 9u,
};

// Raw types of the signals, named by the buffer suffix.
typedef boolean ComScl_Appl_Raw_b;
typedef uint8 ComScl_Appl_Raw_u8;
typedef sint8 ComScl_Appl_Raw_s8;
typedef uint16 ComScl_Appl_Raw_u16;
typedef sint16 ComScl_Appl_Raw_s16;
typedef uint32 ComScl_Appl_Raw_u32;
typedef sint32 ComScl_Appl_Raw_s32;

extern "C" {

extern uint8 ComScl_Appl_TransferData_Producer_au8[COMSCL_APPL_NUM_RX_PDUS];
extern uint8 ComScl_Appl_TransferData_Consumer_au8[COMSCL_APPL_NUM_RX_PDUS];
extern uint8 ComScl_Appl_TransferDataSigGrp_Producer_au8[COMSCL_APPL_NUM_RX_SIGGRPS];
extern uint8 ComScl_Appl_TransferDataSigGrp_Consumer_au8[COMSCL_APPL_NUM_RX_SIGGRPS];
extern uint8 ComScl_Appl_RxPduFlags_au8[COMSCL_APPL_NUM_RX_PDUS];
extern uint8 ComScl_Appl_RxSigGrpFlags_au8[COMSCL_APPL_NUM_RX_SIGGRPS];
extern uint8 ComScl_Appl_TxPduFlags_au8[COMSCL_APPL_NUM_TX_PDUS];
extern uint8 ComScl_Appl_TxSigGrpFlags_au8[COMSCL_APPL_NUM_TX_SIGGRPS];

#define COMSCL_RAW(period, index, id, name, type, sw) \
  extern ComScl_Appl_Raw_##type ComScl_Appl_RawSignal_##name##_Rx_##type;
#include "ComScl_Appl_RawSignals.def"

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg02Sig03Bit_u8;
  uint8 ComScl_Appl_RawSignal_Msg02Sig01Bit_u8;
  uint8 ComScl_Appl_RawSignal_Msg02Sig08Bit_u8;
} ComScl_Appl_RawSigGrp_Msg02SigGroup01_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg14Sig04Bit_u8;
  uint8 ComScl_Appl_RawSignal_Msg14Sig08Bit_u8;
} ComScl_Appl_RawSigGrp_Msg14SigGroup01_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg24Sig04Bit_u8;
  uint8 ComScl_Appl_RawSignal_Msg24Sig08Bit_u8;
  uint16 ComScl_Appl_RawSignal_Msg24Sig12Bit_u16;
  uint16 ComScl_Appl_RawSignal_Msg24Sig16Bit_u16;
} ComScl_Appl_RawSigGrp_Msg24SigGroup01_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg25_Array00_u8;
  uint8 ComScl_Appl_RawSignal_Msg25_Array01_u8;
  uint8 ComScl_Appl_RawSignal_Msg25_Array02_u8;
  uint8 ComScl_Appl_RawSignal_Msg25_Array03_u8;
} ComScl_Appl_RawSigGrp_Msg25_Array1_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg25_Array04_u8;
  uint8 ComScl_Appl_RawSignal_Msg25_Array05_u8;
} ComScl_Appl_RawSigGrp_Msg25_Array2_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg25_Array06_u8;
} ComScl_Appl_RawSigGrp_Msg25_Array3_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_Msg25_Array07_u8;
} ComScl_Appl_RawSigGrp_Msg25_Array4_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_FrPdu12Sig04Bit_u8;
  uint8 ComScl_Appl_RawSignal_FrPdu12Sig08Bit_u8;
  uint16 ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16;
} ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_tst;

typedef struct {
  uint8 ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8;
  uint16 ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16;
} ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_tst;

typedef struct {
  boolean ComScl_Appl_RawSignal_FrPdu21Sig01Bit_b;
  uint8 ComScl_Appl_RawSignal_FrPdu21Sig08Bit_u8;
  uint16 ComScl_Appl_RawSignal_FrPdu21Sig16Bit_u16;
} ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_tst;

extern ComScl_Appl_RawSigGrp_Msg02SigGroup01_tst ComScl_Appl_RawSigGrp_Msg02SigGroup01_st;
extern ComScl_Appl_RawSigGrp_Msg14SigGroup01_tst ComScl_Appl_RawSigGrp_Msg14SigGroup01_st;
extern ComScl_Appl_RawSigGrp_Msg24SigGroup01_tst ComScl_Appl_RawSigGrp_Msg24SigGroup01_st;
extern ComScl_Appl_RawSigGrp_Msg25_Array1_tst ComScl_Appl_RawSigGrp_Msg25_Array1_st;
extern ComScl_Appl_RawSigGrp_Msg25_Array2_tst ComScl_Appl_RawSigGrp_Msg25_Array2_st;
extern ComScl_Appl_RawSigGrp_Msg25_Array3_tst ComScl_Appl_RawSigGrp_Msg25_Array3_st;
extern ComScl_Appl_RawSigGrp_Msg25_Array4_tst ComScl_Appl_RawSigGrp_Msg25_Array4_st;
extern ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_tst ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st;
extern ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_tst ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st;
extern ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_tst ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st;

// Placeholders handed to the end-to-end read on a reception timeout; the
// check does not read them then.
extern uint8 ComScl_Appl_E2EWPData_Msg12_u8;
extern uint8 ComScl_Appl_E2EWPData_Msg14_Msg14SigGroup01_u8;

// The counter value of the previous reception, per checked counter.
extern uint8 ComScl_Appl_BufferedRxAliveCounter_Msg02_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_Msg02SigGroup01_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_Msg04_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_Msg06_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_Msg24SigGroup01_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_FrPdu12SigGroup01_u8;
extern uint8 ComScl_Appl_BufferedRxAliveCounter_FrPdu15_u8;
extern boolean ComScl_Appl_BufferedRxAliveCounter_FrPdu21SigGroup01_b;

// Copy steps of the periods and the signal-group copies.
void Rx_Proc_5ms_ComScl_Appl_RxCpy(void);
void Rx_Proc_10ms_ComScl_Appl_RxCpy(void);
void Rx_Proc_20ms_ComScl_Appl_RxCpy(void);
void Rx_Proc_50ms_ComScl_Appl_RxCpy(void);
void Rx_Proc_100ms_ComScl_Appl_RxCpy(void);
void ComScl_Appl_RxSigGrpCopy_Msg02(void);
void ComScl_Appl_RxSigGrpCopy_Msg14(void);
void ComScl_Appl_RxSigGrpCopy_Msg24(void);
void ComScl_Appl_RxSigGrpCopy_Msg25_Array(void);
void ComScl_Appl_RxSigGrpCopy_FrPdu12(void);
void ComScl_Appl_RxSigGrpCopy_FrPdu21(void);
}
