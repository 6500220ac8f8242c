// Tool requests in the byte forms the access devices take.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FakeVm.h"
#include "woboVM.h"

namespace toolreq {

// The text and its terminating NUL.
inline std::vector<uint8_t> Text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

// A 16-bit element count, then the text and its NUL.
inline std::vector<uint8_t> Counted(uint16_t count, const std::string& s) {
  std::vector<uint8_t> v(s.size() + 3, 0);
  v[0] = static_cast<uint8_t>(count & 0xFF);
  v[1] = static_cast<uint8_t>(count >> 8);
  std::copy(s.begin(), s.end(), v.begin() + 2);
  return v;
}

inline woboErrType Act(woboDevID dev, woboActionID id, const std::vector<uint8_t>& p) {
  return fakevm::ToolAction(dev, id, p.data(), p.size());
}

struct Answer {
  woboErrType err;
  std::vector<uint8_t> bytes;
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

inline Answer Poll(woboDevID dev, woboEventID id, const std::vector<uint8_t>& p) {
  Answer a;
  a.err = fakevm::ToolPoll(dev, id, p.data(), p.size(), a.bytes);
  return a;
}

}  // namespace toolreq
