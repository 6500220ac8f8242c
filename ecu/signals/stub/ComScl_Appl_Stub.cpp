// Stand-in for the signal adaptation layer until it lands:
// its period entry points do nothing.
#include "ComScl_Appl.h"
#include "vecu_Stub.h"

#define COMSCL_APPL_STUB_VOID(X) \
  X(Rx_Proc_5ms) \
  X(Tx_Proc_5ms) \
  X(Rx_Proc_10ms) \
  X(Tx_Proc_10ms) \
  X(Rx_Proc_20ms) \
  X(Tx_Proc_20ms) \
  X(Rx_Proc_50ms) \
  X(Tx_Proc_50ms) \
  X(Rx_Proc_100ms) \
  X(Tx_Proc_100ms)

COMSCL_APPL_STUB_VOID(VECU_STUB_VOID)
