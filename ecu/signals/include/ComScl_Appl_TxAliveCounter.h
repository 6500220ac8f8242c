// Buffered alive counters of the transmit callouts: per protected I-PDU or
// signal group the counter value last written into the PDU, reached through
// get and set accessors.
#pragma once

#include "Std_Types.h"

extern "C" {
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50SigGroup01;
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg50;
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52;
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu52;
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu53;
extern uint8 ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu66SigGroup01;
// A byte like the others: holds the whole counter, only its lowest bit is sent.
extern boolean ComScl_Appl_Prv_BufferedTxAliveCounter_FrPdu67SigGroup01;
// Groups that carry an end-to-end counter instead: no callout reads them.
extern uint16 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg52SigGroup01;
extern uint16 ComScl_Appl_Prv_BufferedTxAliveCounter_Msg69SigGroup01;

uint8 ComScl_Appl_GetTxAliveCounter_Msg50SigGroup01(void);
void ComScl_Appl_SetTxAliveCounter_Msg50SigGroup01(uint8 value);
uint8 ComScl_Appl_GetTxAliveCounter_Msg50(void);
void ComScl_Appl_SetTxAliveCounter_Msg50(uint8 value);
uint8 ComScl_Appl_GetTxAliveCounter_Msg52(void);
void ComScl_Appl_SetTxAliveCounter_Msg52(uint8 value);
uint8 ComScl_Appl_GetTxAliveCounter_FrPdu52(void);
void ComScl_Appl_SetTxAliveCounter_FrPdu52(uint8 value);
uint8 ComScl_Appl_GetTxAliveCounter_FrPdu53(void);
void ComScl_Appl_SetTxAliveCounter_FrPdu53(uint8 value);
uint8 ComScl_Appl_GetTxAliveCounter_FrPdu66SigGroup01(void);
void ComScl_Appl_SetTxAliveCounter_FrPdu66SigGroup01(uint8 value);
boolean ComScl_Appl_GetTxAliveCounter_FrPdu67SigGroup01(void);
void ComScl_Appl_SetTxAliveCounter_FrPdu67SigGroup01(boolean value);

// Writes value into every cell.
void ComScl_Appl_SetTxAliveCounters(uint8 value);
}
