// Scaling functions of the periods that this build does not convert yet: the
// FlexRay receive scalings leave the ports as they are. The CAN receive
// scalings are in ComScl_Appl_Scl_Rx.cpp, the transmit scalings in
// ComScl_Appl_Scl_Tx.cpp.
#include "ComScl_Appl_Scl.h"

extern "C" {
void ComScl_Appl_Scl_Rx_FrPdu01(void) {}
void ComScl_Appl_Scl_Rx_FrPdu05(void) {}
void ComScl_Appl_Scl_Rx_FrPdu06(void) {}
void ComScl_Appl_Scl_Rx_FrPdu07(void) {}
void ComScl_Appl_Scl_Rx_FrPdu09(void) {}
void ComScl_Appl_Scl_Rx_FrPdu11(void) {}
void ComScl_Appl_Scl_Rx_FrPdu12(void) {}
void ComScl_Appl_Scl_Rx_FrPdu13(void) {}
void ComScl_Appl_Scl_Rx_FrPdu14(void) {}
void ComScl_Appl_Scl_Rx_FrPdu15(void) {}
void ComScl_Appl_Scl_Rx_FrPdu16(void) {}
void ComScl_Appl_Scl_Rx_FrPdu17(void) {}
void ComScl_Appl_Scl_Rx_FrPdu18(void) {}
void ComScl_Appl_Scl_Rx_FrPdu21(void) {}
}
