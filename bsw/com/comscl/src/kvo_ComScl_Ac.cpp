// Alive counters of the signal conversion library.
#include "kvo_ComScl.h"

extern "C" {

uint8 kvo_ComScl_GenAc_Std(uint8 lastAliveCounter) {
  return lastAliveCounter > 14u ? 0u : static_cast<uint8>(lastAliveCounter + 1u);
}

boolean kvo_ComScl_EvalAc_Std(uint8 receivedAliveCounter, uint8 lastAliveCounter) {
  return receivedAliveCounter != lastAliveCounter ? TRUE : FALSE;
}

}  // extern "C"
