// Shared helpers of the primitive layer's sources.
#pragma once

#include "Cpl.h"

template <class Area>
inline Area* CplArea(Cal_AlignType* contextBuffer) {
  return static_cast<Area*>(Cpl_Area(contextBuffer));
}
