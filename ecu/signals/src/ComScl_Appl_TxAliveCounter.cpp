// Buffered alive counters of the transmit callouts. Each cell is written by
// one callout only, inside Com's exclusive area; all start at 0.
#include "ComScl_Appl_TxAliveCounter.h"

extern "C" {

// Each cell holds the counter value last sent, not the next one. The callouts' WriteCounter reads
// it through the getter, steps it, packs the result into the buffer and stores it back, so the
// first PDU carries the successor of 0.
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50SigGroup01;
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50;
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52;
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu52;
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu53;
uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu66SigGroup01;
// Stepped by Com_TxCbk_FrPdu67, which packs only the lowest bit into the PDU.
boolean ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu67SigGroup01;
// The two 16-bit cells get no accessors below.
uint16 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52SigGroup01;
uint16 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg69SigGroup01;

// The type must be that of the cell, because WriteCounter takes both accessors as pointers for one
// cell type. Neither accessor locks anything.
#define COMSCL_APPL_TX_ALIVE_ACCESSORS(name, type)                               \
  type ComScl_Appl_GetTxAliveCounter_##name(void) {                              \
    return ComScl_Appl_Prv_BufferedTxAliveCounter_##name;                        \
  }                                                                              \
  void ComScl_Appl_SetTxAliveCounter_##name(type value) {                        \
    ComScl_Appl_Prv_BufferedTxAliveCounter_##name = value;                       \
  }
COMSCL_APPL_TX_ALIVE_ACCESSORS(Msg50SigGroup01, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(Msg50, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(Msg52, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(FrPdu52, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(FrPdu53, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(FrPdu66SigGroup01, uint8)
COMSCL_APPL_TX_ALIVE_ACCESSORS(FrPdu67SigGroup01, boolean)
#undef COMSCL_APPL_TX_ALIVE_ACCESSORS

void ComScl_Appl_SetTxAliveCounters(uint8 value) {
  // Sets all nine cells alike, so the next PDU carries the step after value. A new cell has to be
  // added here by hand.
  ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50SigGroup01 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu52 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu53 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu66SigGroup01 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu67SigGroup01 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52SigGroup01 = value;
  ComScl_Appl_Prv_BufferedTxAliveCounter_Msg69SigGroup01 = value;
}

}  // extern "C"
