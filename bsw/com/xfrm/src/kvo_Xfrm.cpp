// The adapters' copy: whole words while both addresses allow, then halves,
// then bytes.
#include <cstdint>
#include <cstring>

#include "kvo_Xfrm.h"

// Copies in up to three passes that share the same moving pointers and remaining count. ORing the
// addresses lets one mask test both: 0x1000 and 0x2002 fail the word test but pass the halfword
// test. With aligned addresses, 7 bytes go as 4, 2 and 1.
extern "C" void* kvo_Xfrm_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32) {
  auto* dest = static_cast<uint8*>(xDest_pv);
  const auto* src = static_cast<const uint8*>(xSrc_pcv);
  const auto addresses = reinterpret_cast<std::uintptr_t>(dest) | reinterpret_cast<std::uintptr_t>(src);
  uint32 left = numBytes_u32;
  if ((left >= 4u) && ((addresses & 3u) == 0u)) {
    for (; left >= 4u; left -= 4u, dest += 4, src += 4) std::memcpy(dest, src, 4u);
  }
  if ((left >= 2u) && ((addresses & 1u) == 0u)) {
    for (; left >= 2u; left -= 2u, dest += 2, src += 2) std::memcpy(dest, src, 2u);
  }
  for (; left > 0u; --left) *dest++ = *src++;
  return xDest_pv;
}
