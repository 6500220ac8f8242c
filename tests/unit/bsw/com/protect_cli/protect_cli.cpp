// Reads one command per line from standard input and answers each with one
// line: the result in hexadecimal, or "ERR <reason>". Numbers are hexadecimal;
// byte strings are hexadecimal digits, "-" for none.
//
//   crc8|crc8h2f|crc16|crc32|crc64 <first> <start> <data>        -> crc
//   p01 protect <cntOff> <crcOff> <id> <nibOff> <mode> <lenBits> <counter> <data> -> ret data
//   p01 check   <cntOff> <crcOff> <id> <nibOff> <mode> <lenBits> <data>           -> ret status
//   p02 protect <idList> <lenBits> <counter> <data>  /  p02 check <idList> <lenBits> <data>
//   p05 protect <offBits> <lenBits> <id> <counter> <data>  /  p05 check <offBits> <lenBits> <id> <data>
//   p06 protect <offBits> <minBits> <maxBits> <id> <counter> <data>  /  p06 check ... <data>
//   p07 protect <offBits> <minBits> <maxBits> <id> <counter> <data>  /  p07 check ... <data>
//   pack <intel> <pos> <size> <value> <data>   -> data
//   unpack <intel> <pos> <size> <data>         -> value
//   j1850 <startbit> <startup> <data>          -> checksum
//   xor8 <data>                                -> checksum
//
// A check runs on a freshly initialised state (profiles 1 and 2: new data
// available) and answers the return value and the status.
#include <string>

#include "Crc.h"
#include "E2E.h"
#include "LineCli.h"
#include "kvo_ComScl.h"

namespace {

using linecli::Args;
using linecli::Bytes;

std::string hex(const Bytes& b) { return b.empty() ? "-" : linecli::HexBytes(b); }
std::string hex(unsigned long long v) { return linecli::HexNum(v); }

std::string crc(const std::string& kind, Args& a) {
  const boolean first = a.num() != 0 ? TRUE : FALSE;
  const unsigned long long start = a.num();
  const Bytes d = a.bytes();
  if (!a.ok) return "ERR args";
  const auto n = static_cast<uint32>(d.size());
  if (kind == "crc8") return hex(Crc_CalculateCRC8(d.data(), n, static_cast<uint8>(start), first));
  if (kind == "crc8h2f") return hex(Crc_CalculateCRC8H2F(d.data(), n, static_cast<uint8>(start), first));
  if (kind == "crc16") return hex(Crc_CalculateCRC16(d.data(), n, static_cast<uint16>(start), first));
  if (kind == "crc32") return hex(Crc_CalculateCRC32(d.data(), n, static_cast<uint32>(start), first));
  return hex(Crc_CalculateCRC64(d.data(), n, start, first));
}

std::string p01(const std::string& op, Args& a) {
  E2E_P01ConfigType c{};
  c.CounterOffset = static_cast<uint16>(a.num());
  c.CRCOffset = static_cast<uint16>(a.num());
  c.DataID = static_cast<uint16>(a.num());
  c.DataIDNibbleOffset = static_cast<uint16>(a.num());
  c.DataIDMode = static_cast<uint8>(a.num());
  c.DataLength = static_cast<uint16>(a.num());
  c.MaxDeltaCounterInit = 14;
  c.MaxNoNewOrRepeatedData = 14;
  if (op == "protect") {
    E2E_P01ProtectStateType s{static_cast<uint8>(a.num())};
    Bytes d = a.bytes();
    if (!a.ok || d.size() * 8 < c.DataLength) return "ERR args";
    const Std_ReturnType r = E2E_P01Protect(&c, &s, d.data());
    return hex(r) + " " + hex(d);
  }
  Bytes d = a.bytes();
  if (!a.ok || d.size() * 8 < c.DataLength) return "ERR args";
  E2E_P01CheckStateType s{};
  E2E_P01CheckInit(&s);
  const Std_ReturnType r = E2E_P01Check(&c, &s, d.data());
  return hex(r) + " " + hex(s.Status);
}

std::string p02(const std::string& op, Args& a) {
  E2E_P02ConfigType c{};
  const Bytes ids = a.bytes();
  if (ids.size() != 16) return "ERR data id list";
  for (size_t i = 0; i < 16; ++i) c.DataIDList[i] = ids[i];
  c.DataLength = static_cast<uint16>(a.num());
  c.MaxDeltaCounterInit = 15;
  c.MaxNoNewOrRepeatedData = 15;
  if (op == "protect") {
    E2E_P02ProtectStateType s{static_cast<uint8>(a.num())};
    Bytes d = a.bytes();
    if (!a.ok || d.size() * 8 < c.DataLength) return "ERR args";
    const Std_ReturnType r = E2E_P02Protect(&c, &s, d.data());
    return hex(r) + " " + hex(d);
  }
  Bytes d = a.bytes();
  if (!a.ok || d.size() * 8 < c.DataLength) return "ERR args";
  E2E_P02CheckStateType s{};
  E2E_P02CheckInit(&s);
  const Std_ReturnType r = E2E_P02Check(&c, &s, d.data());
  return hex(r) + " " + hex(s.Status);
}

std::string p05(const std::string& op, Args& a) {
  E2E_P05ConfigType c{};
  c.Offset = static_cast<uint16>(a.num());
  c.DataLength = static_cast<uint16>(a.num());
  c.DataID = static_cast<uint16>(a.num());
  c.MaxDeltaCounter = 255;
  if (op == "protect") {
    E2E_P05ProtectStateType s{static_cast<uint8>(a.num())};
    Bytes d = a.bytes();
    if (!a.ok) return "ERR args";
    const Std_ReturnType r = E2E_P05Protect(&c, &s, d.data(), static_cast<uint16>(d.size()));
    return hex(r) + " " + hex(d);
  }
  const Bytes d = a.bytes();
  if (!a.ok) return "ERR args";
  E2E_P05CheckStateType s{};
  E2E_P05CheckInit(&s);
  const Std_ReturnType r = E2E_P05Check(&c, &s, d.empty() ? nullptr : d.data(), static_cast<uint16>(d.size()));
  return hex(r) + " " + hex(s.Status);
}

std::string p06(const std::string& op, Args& a) {
  E2E_P06ConfigType c{};
  c.Offset = static_cast<uint16>(a.num());
  c.MinDataLength = static_cast<uint16>(a.num());
  c.MaxDataLength = static_cast<uint16>(a.num());
  c.DataID = static_cast<uint16>(a.num());
  c.MaxDeltaCounter = 255;
  if (op == "protect") {
    E2E_P06ProtectStateType s{static_cast<uint8>(a.num())};
    Bytes d = a.bytes();
    if (!a.ok) return "ERR args";
    const Std_ReturnType r = E2E_P06Protect(&c, &s, d.data(), static_cast<uint16>(d.size()));
    return hex(r) + " " + hex(d);
  }
  const Bytes d = a.bytes();
  if (!a.ok) return "ERR args";
  E2E_P06CheckStateType s{};
  E2E_P06CheckInit(&s);
  const Std_ReturnType r = E2E_P06Check(&c, &s, d.empty() ? nullptr : d.data(), static_cast<uint16>(d.size()));
  return hex(r) + " " + hex(s.Status);
}

std::string p07(const std::string& op, Args& a) {
  E2E_P07ConfigType c{};
  c.Offset = static_cast<uint32>(a.num());
  c.MinDataLength = static_cast<uint32>(a.num());
  c.MaxDataLength = static_cast<uint32>(a.num());
  c.DataID = static_cast<uint32>(a.num());
  c.MaxDeltaCounter = 0xFFFFFFFFu;
  if (op == "protect") {
    E2E_P07ProtectStateType s{static_cast<uint32>(a.num())};
    Bytes d = a.bytes();
    if (!a.ok) return "ERR args";
    const Std_ReturnType r = E2E_P07Protect(&c, &s, d.data(), static_cast<uint32>(d.size()));
    return hex(r) + " " + hex(d);
  }
  const Bytes d = a.bytes();
  if (!a.ok) return "ERR args";
  E2E_P07CheckStateType s{};
  E2E_P07CheckInit(&s);
  const Std_ReturnType r = E2E_P07Check(&c, &s, d.empty() ? nullptr : d.data(), static_cast<uint32>(d.size()));
  return hex(r) + " " + hex(s.Status);
}

std::string comscl(const std::string& cmd, Args& a) {
  if (cmd == "xor8") {
    const Bytes d = a.bytes();
    if (!a.ok || d.size() > 255) return "ERR args";
    return hex(kvo_ComScl_XOR8(d.data(), static_cast<uint8>(d.size())));
  }
  if (cmd == "j1850") {
    const auto startbit = static_cast<uint8>(a.num());
    const auto startup = static_cast<uint8>(a.num());
    const Bytes d = a.bytes();
    if (!a.ok || d.size() > 255) return "ERR args";
    return hex(kvo_ComScl_J1850(d.data(), static_cast<uint8>(d.size()), startbit, startup));
  }
  const boolean intel = a.num() != 0 ? TRUE : FALSE;
  const auto pos = static_cast<uint8>(a.num());
  const auto size = static_cast<uint8>(a.num());
  if (cmd == "pack") {
    const auto value = static_cast<uint32>(a.num());
    Bytes d = a.bytes();
    if (!a.ok || d.size() > 32) return "ERR args";
    kvo_ComScl_PackSignal(d.data(), value, pos, size, intel, static_cast<uint8>(d.size()));
    return hex(d);
  }
  const Bytes d = a.bytes();
  if (!a.ok || d.size() > 32) return "ERR args";
  return hex(kvo_ComScl_UnPackSignal(d.data(), pos, size, intel, static_cast<uint8>(d.size())));
}

// Signals given to pack and unpack must lie inside the data.
std::string run(const std::string& line) {
  Args a(line, "-");
  const std::string cmd = a.word();
  if (!a.ok) return "ERR empty";
  if (cmd == "crc8" || cmd == "crc8h2f" || cmd == "crc16" || cmd == "crc32" || cmd == "crc64") return crc(cmd, a);
  if (cmd == "pack" || cmd == "unpack" || cmd == "j1850" || cmd == "xor8") return comscl(cmd, a);
  const std::string op = a.word();
  if (op != "protect" && op != "check") return "ERR operation";
  if (cmd == "p01") return p01(op, a);
  if (cmd == "p02") return p02(op, a);
  if (cmd == "p05") return p05(op, a);
  if (cmd == "p06") return p06(op, a);
  if (cmd == "p07") return p07(op, a);
  return "ERR command";
}

}  // namespace

int main() { return linecli::AnswerLines(run); }
