// Helpers shared by the test cases that call the basic software directly.
#include "SBTLwoRte.h"

#include <cstdint>
#include <cstring>

extern "C" {

void kvo_SBTLwoRte_ClearBuffer(uint8* luc_buffer_pu8, uint8 luc_buffer_length_u8) {
  for (uint8 i = 0u; i < luc_buffer_length_u8; ++i) luc_buffer_pu8[i] = 0u;
}

void kvo_SBTLwoRte_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32) {
  auto* dst = static_cast<uint8*>(xDest_pv);
  const auto* src = static_cast<const uint8*>(xSrc_pcv);
  uint32 left = numBytes_u32;
  const auto aligned = [&](std::uintptr_t mask) {
    return ((reinterpret_cast<std::uintptr_t>(dst) | reinterpret_cast<std::uintptr_t>(src)) & mask) == 0u;
  };
  if (left >= 4u && aligned(3u)) {
    for (; left >= 4u; left -= 4u, dst += 4, src += 4) {
      std::memcpy(dst, src, 4u);  // one aligned word move
    }
  }
  if (left >= 2u && aligned(1u)) {
    for (; left >= 2u; left -= 2u, dst += 2, src += 2) {
      std::memcpy(dst, src, 2u);  // one aligned half-word move
    }
  }
  for (; left > 0u; --left) *dst++ = *src++;
}

}  // extern "C"
