// Period entry points: each receive entry point copies its period's PDUs and
// then runs their scaling functions; each transmit entry point runs the
// transmit scaling functions of its period.
#include "ComScl_Appl.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Scl.h"

#define COMSCL_APPL_CALL_RX_SCL(pdu) ComScl_Appl_Scl_Rx_##pdu();
#define COMSCL_APPL_CALL_TX_SCL(pdu) ComScl_Appl_Scl_Tx_##pdu();

extern "C" {

void Rx_Proc_5ms(void) {
  Rx_Proc_5ms_ComScl_Appl_RxCpy();
  COMSCL_APPL_RX_SCALING_5MS(COMSCL_APPL_CALL_RX_SCL)
}

void Rx_Proc_10ms(void) {
  Rx_Proc_10ms_ComScl_Appl_RxCpy();
  COMSCL_APPL_RX_SCALING_10MS(COMSCL_APPL_CALL_RX_SCL)
}

void Rx_Proc_20ms(void) {
  Rx_Proc_20ms_ComScl_Appl_RxCpy();
  COMSCL_APPL_RX_SCALING_20MS(COMSCL_APPL_CALL_RX_SCL)
}

void Rx_Proc_50ms(void) {
  Rx_Proc_50ms_ComScl_Appl_RxCpy();
  COMSCL_APPL_RX_SCALING_50MS(COMSCL_APPL_CALL_RX_SCL)
}

void Rx_Proc_100ms(void) {
  Rx_Proc_100ms_ComScl_Appl_RxCpy();
  COMSCL_APPL_RX_SCALING_100MS(COMSCL_APPL_CALL_RX_SCL)
}

void Tx_Proc_5ms(void) { COMSCL_APPL_TX_SCALING_5MS(COMSCL_APPL_CALL_TX_SCL) }
void Tx_Proc_10ms(void) { COMSCL_APPL_TX_SCALING_10MS(COMSCL_APPL_CALL_TX_SCL) }
void Tx_Proc_20ms(void) { COMSCL_APPL_TX_SCALING_20MS(COMSCL_APPL_CALL_TX_SCL) }
void Tx_Proc_50ms(void) { COMSCL_APPL_TX_SCALING_50MS(COMSCL_APPL_CALL_TX_SCL) }
void Tx_Proc_100ms(void) { COMSCL_APPL_TX_SCALING_100MS(COMSCL_APPL_CALL_TX_SCL) }

}  // extern "C"
