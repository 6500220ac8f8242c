// Small helpers of the diagnostic event manager: development errors, fixed
// configuration answers and byte-order copies.
#include "Dem_Prv.h"

void Dem_DetReport(uint8 ApiId, uint8 ErrorId) { (void)Det_ReportError(DEM_MODULE_ID, DEM_INSTANCE_ID, ApiId, ErrorId); }

boolean Dem_LibGetParamBool(boolean value) { return value; }
uint8 Dem_LibGetParamUI8(uint8 value) { return value; }
uint16 Dem_LibGetParamUI16(uint16 value) { return value; }

// Copies 1, 2 or 4 bytes, reversing the order of 2 and 4; refuses other sizes.
void Dem_ByteSwapping(void* dest, const void* src, uint32 size) {
  if (size != 1u && size != 2u && size != 4u) {
    Dem_DetReport(DEM_SID_BYTESWAPPING, DEM_E_PARAM_LENGTH);
    return;
  }
  const uint8* s = static_cast<const uint8*>(src);
  uint8* d = static_cast<uint8*>(dest);
  uint8 tmp[4];
  for (uint32 i = 0u; i < size; ++i) {
    tmp[i] = s[size - 1u - i];
  }
  for (uint32 i = 0u; i < size; ++i) {
    d[i] = tmp[i];
  }
}
