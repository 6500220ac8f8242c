// Reads one command per line from standard input and answers each with one
// line: the Cal result of the last call (hexadecimal) and the bytes ("-" for
// none), or "ERR <reason>" for a malformed command. Every byte string may be
// "-" for no bytes. <splits> lists the update lengths, comma-separated
// hexadecimal numbers that must add up to the data's length ("-": one update
// of everything).
//
//   hash <cfgId> <data> <splits>              -> ret digest
//   mac <cfgId> <key> <data> <splits>         -> ret 16-byte tag
//   enc <cfgId> <key> <iv> <data> <splits>    -> ret cipher (updates and the finish)
//   dec <cfgId> <key> <iv> <data> <splits>    -> ret plain
//
// The context buffer is 4 bytes past an 8-byte boundary, the less forgiving
// of the two layouts.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Cal.h"
#include "Cpl.h"
#include "LineCli.h"

namespace {

using linecli::Args;
using linecli::Bytes;

std::string hex(const Bytes& b) { return b.empty() ? "-" : linecli::HexBytes(b); }
std::string answer(Cal_ReturnType r, const Bytes& b) { return linecli::HexNum(r) + " " + hex(b); }

class Buffer {
 public:
  Cal_AlignType* get() {
    auto a = reinterpret_cast<uintptr_t>(store_);
    return reinterpret_cast<Cal_AlignType*>(((a + 7u) & ~static_cast<uintptr_t>(7u)) + 4u);
  }

 private:
  alignas(8) uint8 store_[4096];
};

bool Splits(Args& a, size_t total, std::vector<uint32>* out) {
  const std::string w = a.word();
  if (!a.ok) return false;
  if (w == "-") {
    out->push_back(static_cast<uint32>(total));
    return true;
  }
  std::istringstream in(w);
  std::string item;
  size_t sum = 0;
  while (std::getline(in, item, ',')) {
    try {
      out->push_back(static_cast<uint32>(std::stoul(item, nullptr, 16)));
    } catch (...) {
      return false;
    }
    sum += out->back();
  }
  return sum == total;
}

bool KeyOf(const Bytes& k, Cal_SymKeyType* key) {
  if (k.size() > sizeof key->data) return false;
  key->length = static_cast<uint32>(k.size());
  std::memcpy(key->data, k.data(), k.size());
  return true;
}

std::string Hash(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  const Bytes d = a.bytes();
  std::vector<uint32> splits;
  if (!a.ok || !Splits(a, d.size(), &splits)) return "ERR args";
  Buffer b;
  Bytes out(64);
  Cal_InitServiceActivity(b.get());
  Cal_ReturnType r = Cal_HashStart(cfg, b.get());
  size_t off = 0;
  for (uint32 n : splits) {
    if (r != CAL_E_OK) return answer(r, {});
    r = Cal_HashUpdate(cfg, b.get(), d.empty() ? out.data() : d.data() + off, n);
    off += n;
  }
  if (r != CAL_E_OK) return answer(r, {});
  uint32 len = 64;
  r = Cal_HashFinish(cfg, b.get(), out.data(), &len, FALSE);
  out.resize(r == CAL_E_OK ? len : 0);
  return answer(r, out);
}

std::string Mac(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  Cal_SymKeyType key{};
  const bool keyOk = KeyOf(a.bytes(), &key);
  const Bytes d = a.bytes();
  std::vector<uint32> splits;
  if (!a.ok || !keyOk || !Splits(a, d.size(), &splits)) return "ERR args";
  Buffer b;
  Cal_InitServiceActivity(b.get());
  Bytes out(16);
  Cal_ReturnType r = Cal_MacGenerateStart(cfg, b.get(), &key);
  size_t off = 0;
  for (uint32 n : splits) {
    if (r != CAL_E_OK) return answer(r, {});
    r = Cal_MacGenerateUpdate(cfg, b.get(), d.empty() ? out.data() : d.data() + off, n);
    off += n;
  }
  if (r != CAL_E_OK) return answer(r, {});
  uint32 len = 16;
  r = Cal_MacGenerateFinish(cfg, b.get(), out.data(), &len, FALSE);
  return answer(r, r == CAL_E_OK ? out : Bytes{});
}

std::string Sym(Args& a, bool encrypt) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  Cal_SymKeyType key{};
  const bool keyOk = KeyOf(a.bytes(), &key);
  Bytes iv = a.bytes();
  const Bytes d = a.bytes();
  std::vector<uint32> splits;
  if (!a.ok || !keyOk || !Splits(a, d.size(), &splits)) return "ERR args";
  if (iv.empty()) iv.resize(1);  // the pointer must not be null; ECB ignores it
  Buffer b;
  Cal_InitServiceActivity(b.get());
  Cal_ReturnType r = encrypt ? Cal_SymEncryptStart(cfg, b.get(), &key, iv.data(), static_cast<uint32>(iv.size()))
                             : Cal_SymDecryptStart(cfg, b.get(), &key, iv.data(), static_cast<uint32>(iv.size()));
  Bytes out;
  size_t off = 0;
  for (uint32 n : splits) {
    if (r != CAL_E_OK) return answer(r, {});
    Bytes o(n + 16u);
    uint32 len = n + 16u;
    const uint8* in = d.empty() ? o.data() : d.data() + off;
    r = encrypt ? Cal_SymEncryptUpdate(cfg, b.get(), in, n, o.data(), &len)
                : Cal_SymDecryptUpdate(cfg, b.get(), in, n, o.data(), &len);
    out.insert(out.end(), o.begin(), o.begin() + (r == CAL_E_OK ? len : 0u));
    off += n;
  }
  if (r != CAL_E_OK) return answer(r, {});
  Bytes o(16);
  uint32 len = 16;
  r = encrypt ? Cal_SymEncryptFinish(cfg, b.get(), o.data(), &len) : Cal_SymDecryptFinish(cfg, b.get(), o.data(), &len);
  if (r != CAL_E_OK) return answer(r, {});
  out.insert(out.end(), o.begin(), o.begin() + len);
  return answer(r, out);
}

}  // namespace

int main() {
  return linecli::AnswerLines([](const std::string& line) -> std::string {
    Args a(line, "-");
    const std::string cmd = a.word();
    if (cmd == "hash") return Hash(a);
    if (cmd == "mac") return Mac(a);
    if (cmd == "enc") return Sym(a, true);
    if (cmd == "dec") return Sym(a, false);
    return "ERR command";
  });
}
