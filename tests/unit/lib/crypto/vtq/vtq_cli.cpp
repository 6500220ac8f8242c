// Reads one command per line from standard input and answers each with one
// line: the library's result code and the bytes, hexadecimal ("-" for none),
// or "ERR <reason>" for a malformed command. Ids are hexadecimal.
//
//   hash <id> <data>                  -> ret digest
//   aes <id> e|d <key> <block>        -> 0 block
//   cmac <id> <key> <tagLen> <msg>    -> ret tag       (generate)
//   cmacv <id> <key> <msg> <tag>      -> ret -         (verify)
//   enc <id> <key> <iv> <data>        -> ret cipher    (whole blocks in one update, the rest in the finish)
//   dec <id> <key> <iv> <data>        -> ret plain     (all in one update, an empty finish)
//
// A setup step that fails (factory, key, start) answers its own result.
#include <string>

#include "LineCli.h"
#include "kvo_VTQ.h"

namespace {

using linecli::Args;
using linecli::Bytes;

std::string hex(const Bytes& b) { return b.empty() ? "-" : linecli::HexBytes(b); }
std::string answer(kvo_VTQ_Ret_t r, const Bytes& b) { return linecli::HexNum(r) + " " + hex(b); }

std::string Hash(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes d = a.bytes();
  if (!a.ok) return "ERR args";
  kvo_VTQ_Hash_Cal_Ctx_ut ctx;
  kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Factory(&ctx, id);
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  kvo_VTQ_Hash_Cal_Start(&ctx);
  kvo_VTQ_Hash_Cal_Update(&ctx, static_cast<uint32>(d.size()), d.data());
  Bytes out(kvo_VTQ_Hash_Cal_GetDigestLen(&ctx));
  r = kvo_VTQ_Hash_Cal_Finish(&ctx, static_cast<uint32>(out.size()), out.data());
  return answer(r, r == kvo_VTQ_RET_OK ? out : Bytes{});
}

std::string Aes(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const std::string dir = a.word();
  const Bytes key = a.bytes();
  const Bytes block = a.bytes();
  if (!a.ok || block.size() != 16) return "ERR args";
  kvo_VTQ_Blkc_Cal_Ctx_ut ctx;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Blkc_Cal_Factory(&ctx, id);
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  if (key.size() != kvo_VTQ_Blkc_Cal_GetKeyLen(&ctx)) return answer(kvo_VTQ_ERR_KEY_LEN, {});
  kvo_VTQ_Blkc_Cal_KeySchedule(&ctx, key.data());
  Bytes out(16);
  if (dir == "e") {
    kvo_VTQ_Blkc_Cal_Encrypt(&ctx, block.data(), out.data());
  } else {
    kvo_VTQ_Blkc_Cal_Decrypt(&ctx, block.data(), out.data());
  }
  return answer(kvo_VTQ_RET_OK, out);
}

std::string Cmac(Args& a, bool generate) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes key = a.bytes();
  unsigned long long tagLen = 0;
  Bytes msg;
  Bytes tag;
  if (generate) {
    tagLen = a.num();
    msg = a.bytes();
    if (tagLen > 64) return "ERR args";
    tag.resize(tagLen);
  } else {
    msg = a.bytes();
    tag = a.bytes();
    tagLen = tag.size();
  }
  if (!a.ok) return "ERR args";
  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  kvo_VTQ_Ret_t r = kvo_VTQ_Mac_Cal_Factory(&ctx, id);
  if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_Mac_Cal_SetupKey(&ctx, static_cast<uint32>(key.size()), key.data());
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  kvo_VTQ_Mac_Cal_Start(&ctx, static_cast<uint32>(msg.size()));
  kvo_VTQ_Mac_Cal_Update(&ctx, static_cast<uint32>(msg.size()), msg.data());
  r = kvo_VTQ_Mac_Cal_Finish(&ctx, static_cast<uint32>(tagLen), tag.data(), generate ? TRUE : FALSE);
  return answer(r, (generate && r == kvo_VTQ_RET_OK) ? tag : Bytes{});
}

std::string Mode(Args& a, bool encrypt) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes key = a.bytes();
  const Bytes iv = a.bytes();
  const Bytes in = a.bytes();
  if (!a.ok) return "ERR args";
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr);
  if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_Nae_Cal_SetupKey(&ctx, static_cast<uint32>(key.size()), key.data());
  if (r == kvo_VTQ_RET_OK) {
    r = kvo_VTQ_Nae_Cal_EncryptStart(&ctx, static_cast<uint32>(iv.size()), iv.data(), static_cast<uint32>(in.size()));
  }
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  const uint32 b = kvo_VTQ_Nae_Cal_GetBlockLen(&ctx);
  const auto n = static_cast<uint32>(in.size());
  Bytes out(in.size() + b);
  uint32 upd = 0;
  uint32 fin = 0;
  if (encrypt) {
    const uint32 whole = n - n % b;
    kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, whole, in.data(), &upd, out.data());
    r = kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, n - whole, in.data() + whole, &fin, out.data() + upd);
  } else {
    kvo_VTQ_Nae_Cal_DecryptUpdate(&ctx, n, in.data(), &upd, out.data());
    r = kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 0, nullptr, &fin, out.data() + upd);
  }
  out.resize(upd + fin);
  return answer(r, out);
}

std::string Run(const std::string& line) {
  Args a(line, "-");
  const std::string cmd = a.word();
  if (cmd == "hash") return Hash(a);
  if (cmd == "aes") return Aes(a);
  if (cmd == "cmac") return Cmac(a, true);
  if (cmd == "cmacv") return Cmac(a, false);
  if (cmd == "enc") return Mode(a, true);
  if (cmd == "dec") return Mode(a, false);
  return "ERR command";
}

}  // namespace

int main() { return linecli::AnswerLines(Run); }
