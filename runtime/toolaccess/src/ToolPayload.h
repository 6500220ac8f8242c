// The bytes a tool request carries, and the texts inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "vecu_ByteOrder.h"
#include "woboVM_Types.h"

namespace toolaccess {

struct Payload {
  const uint8_t* data = nullptr;
  std::size_t len = 0;

  // Little-endian 16-bit field at the start, 0 when the payload is shorter.
  uint16_t Count() const { return len >= 2 ? vecu::ReadLe16(data) : 0; }

  // The text from byte `from` up to the payload's last byte, which is the
  // terminator and never read as text; a NUL before it ends the text.
  std::string Text(std::size_t from) const {
    if (len < from + 1) return std::string();
    const std::size_t n = len - 1 - from;
    const void* nul = n ? std::memchr(data + from, 0, n) : nullptr;
    const std::size_t used = nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (data + from)) : n;
    return std::string(reinterpret_cast<const char*>(data + from), used);
  }
};

// Tools send the payload by data pointer; a sender inside the process may
// embed a short one instead. A long payload without a pointer carries nothing.
inline Payload PayloadOf(const woboByte* data, woboDataLen len, const woboEmbed& embedded) {
  if (data != nullptr) return {data, len};
  if (len <= WOBO_EMBED_SIZE) return {embedded.bVal, len};
  return {};
}
inline Payload PayloadOf(const woboAction& a) { return PayloadOf(a.devActionData, a.devActionLen, a.devEmbeddedData); }
inline Payload PayloadOf(const woboEvent& e) { return PayloadOf(e.devEventData, e.devEventLen, e.devEmbeddedData); }

// Splits at the first line feed: the name before it, the rest after it (all
// of the text is the name when there is none).
inline void SplitAtLineFeed(const std::string& text, std::string& name, std::string& rest) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string::npos) {
    name = text;
    rest.clear();
  } else {
    name = text.substr(0, lf);
    rest = text.substr(lf + 1);
  }
}

}  // namespace toolaccess
