// Shared helpers of the primitive layer's sources.
#pragma once

#include "Cpl.h"

template <class Area>
inline Area* CplArea(Cal_AlignType* contextBuffer) {
  return static_cast<Area*>(Cpl_Area(contextBuffer));
}

// The library's results as the interface's: a step still running counts as
// accepted.
inline Cal_ReturnType kvo_VTQ_Ret_2_Cal_ReturnType_Prv(kvo_VTQ_Ret_t r) {
  switch (r) {
    case kvo_VTQ_RET_OK:
    case kvo_VTQ_RET_AGAIN:
      return CAL_E_OK;
    case kvo_VTQ_ERR_BUFSIZE:
      return CAL_E_SMALL_BUFFER;
    case kvo_VTQ_ERR_ENTROPY_EXHAUST:
      return CAL_E_ENTROPY_EXHAUSTION;
    default:
      return CAL_E_NOT_OK;
  }
}
