// Reads one command per line from standard input and answers each with one
// line: the result in hexadecimal, or "ERR <reason>". Numbers are hexadecimal;
// byte strings are hexadecimal digits. <big> is 1 for big-endian signals.
//
//   pack <big> <pos> <size> <value> <data>     -> data with the field written
//   unpack <big> <pos> <size> <signed> <data>  -> field (sign-extended to 32 bits when signed)
//   f64 <big> <pos> <data>                     -> bit pattern of the 64-bit float
//   opaque <pos> <len> <data>                  -> comparison value of a byte array
//   fill <value> <len>                         -> bytes of an array initialised with value
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Com_Prv.h"

namespace {

using Bytes = std::vector<uint8>;

struct Args {
  std::istringstream in;
  bool ok = true;
  explicit Args(const std::string& line) : in(line) {}

  std::string word() {
    std::string w;
    if (!(in >> w)) ok = false;
    return w;
  }
  unsigned long long num() {
    const std::string w = word();
    try {
      return ok ? std::stoull(w, nullptr, 16) : 0;
    } catch (...) {
      ok = false;
      return 0;
    }
  }
  Bytes bytes() {
    const std::string w = word();
    Bytes b;
    if (!ok || w.size() % 2 != 0) {
      ok = false;
      return b;
    }
    for (size_t i = 0; i < w.size(); i += 2) {
      try {
        b.push_back(static_cast<uint8>(std::stoul(w.substr(i, 2), nullptr, 16)));
      } catch (...) {
        ok = false;
      }
    }
    return b;
  }
};

std::string Hex(const Bytes& b) {
  std::string s;
  char buf[3];
  for (uint8 v : b) {
    std::snprintf(buf, sizeof(buf), "%02x", v);
    s += buf;
  }
  return s;
}

std::string HexNum(unsigned long long v) {
  char buf[20];
  std::snprintf(buf, sizeof(buf), "%llx", v);
  return buf;
}

// The field must lie inside the data in the signal's direction.
bool FieldFits(uint8 big, unsigned pos, unsigned size, size_t bytes) {
  if (size == 0 || size > 32 || pos / 8 >= bytes) return false;
  if (big) return (pos % 8 + size - 1) / 8 <= pos / 8;
  return (pos + size - 1) / 8 < bytes;
}

std::string Run(const std::string& line) {
  Args a(line);
  const std::string cmd = a.word();
  if (cmd == "pack") {
    const uint8 big = static_cast<uint8>(a.num());
    const unsigned pos = static_cast<unsigned>(a.num()), size = static_cast<unsigned>(a.num());
    const uint32 value = static_cast<uint32>(a.num());
    Bytes data = a.bytes();
    if (!a.ok || !FieldFits(big, pos, size, data.size())) return "ERR arguments";
    Com_PackSignal(big, static_cast<uint16>(pos), static_cast<uint16>(size), value, data.data());
    return Hex(data);
  }
  if (cmd == "unpack") {
    const uint8 big = static_cast<uint8>(a.num());
    const unsigned pos = static_cast<unsigned>(a.num()), size = static_cast<unsigned>(a.num());
    const bool sign = a.num() != 0;
    const Bytes data = a.bytes();
    if (!a.ok || !FieldFits(big, pos, size, data.size())) return "ERR arguments";
    uint32 v = Com_UnpackSignal(big, static_cast<uint16>(pos), static_cast<uint16>(size), data.data());
    if (sign) v = Com_SignExtend(v, static_cast<uint16>(size));
    return HexNum(v);
  }
  if (cmd == "f64") {
    const uint8 big = static_cast<uint8>(a.num());
    const unsigned pos = static_cast<unsigned>(a.num());
    const Bytes data = a.bytes();
    const unsigned b = pos / 8, s = pos % 8;
    const unsigned span = s ? 9u : 8u;
    if (!a.ok || (big ? (b + 1 < span) : (b + span > data.size())) || b >= data.size()) return "ERR arguments";
    const float64 f = Com_UnPackFloatSignal(big, static_cast<uint16>(pos), data.data());
    uint64 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return HexNum(bits);
  }
  if (cmd == "opaque") {
    const unsigned pos = static_cast<unsigned>(a.num()), len = static_cast<unsigned>(a.num());
    const Bytes data = a.bytes();
    if (!a.ok || pos / 8 + len > data.size()) return "ERR arguments";
    return HexNum(Com_UnpackOpaqueSignal(static_cast<uint16>(pos), static_cast<uint16>(len), data.data()));
  }
  if (cmd == "fill") {
    const uint32 value = static_cast<uint32>(a.num());
    const unsigned len = static_cast<unsigned>(a.num());
    if (!a.ok || len == 0 || len > 1500) return "ERR arguments";
    Bytes out(len);
    Com_ByteCopyInit(out.data(), value, len);
    return Hex(out);
  }
  return "ERR unknown command";
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << Run(line) << std::endl;
  }
  return 0;
}
