// The signal adaptation layer: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

extern "C" {
// Period entry points, called from the OS task bodies (receive side first).
void Rx_Proc_5ms(void);
void Tx_Proc_5ms(void);
void Rx_Proc_10ms(void);
void Tx_Proc_10ms(void);
void Rx_Proc_20ms(void);
void Tx_Proc_20ms(void);
void Rx_Proc_50ms(void);
void Tx_Proc_50ms(void);
void Rx_Proc_100ms(void);
void Tx_Proc_100ms(void);
// Called by the CAN interface and the PDU router.
uint8 ComScl_Appl_DlcErrorNotification(PduIdType CanRxPduId, uint8 CanDlc);
}
