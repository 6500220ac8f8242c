// Reads one command per line from standard input and answers each with one
// line: the result in hexadecimal, or "ERR <reason>". Numbers are hexadecimal;
// byte strings are hexadecimal digits. <big> is 1 for big-endian signals.
//
//   pack <big> <pos> <size> <value> <data>     -> data with the field written
//   unpack <big> <pos> <size> <signed> <data>  -> field (sign-extended to 32 bits when signed)
//   f64 <big> <pos> <data>                     -> bit pattern of the 64-bit float
//   opaque <pos> <len> <data>                  -> comparison value of a byte array
//   fill <value> <len>                         -> bytes of an array initialised with value
#include <cstring>
#include <string>

#include "../protect_cli/LineCli.h"
#include "Com_Prv.h"

namespace {

using linecli::Args;
using linecli::Bytes;
using linecli::HexBytes;
using linecli::HexNum;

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
    return HexBytes(data);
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
    return HexBytes(out);
  }
  return "ERR unknown command";
}

}  // namespace

int main() { return linecli::AnswerLines(Run); }
