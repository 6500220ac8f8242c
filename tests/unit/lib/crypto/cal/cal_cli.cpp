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
//   rand <cfgId> <seed> <op>...               -> ret output steps (even cfgId: SeedStart,
//                                                 the seed's Updates, SeedFinish; op g<len>
//                                                 generates len bytes, r<seed> reseeds through
//                                                 cfgId + 1; steps the calls of each, comma-separated)
//   sign <cfgId> <rawPrivKey> <digest>        -> ret signature updates
//   verify <cfgId> <rawPubKey> <digest> <sig> -> ret valid updates   (valid 1 or 0)
//   cert <cert>                               -> ret body sig n e   (body and signature as
//                                                 offset,length into the certificate)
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

// Holds the context of one command. Each handler makes its own, zeroed, so nothing carries over
// from one input line to the next.
class Buffer {
 public:
  Buffer() { std::memset(store_, 0, sizeof store_); }
  // Rounds the start of the store up to a multiple of 8 and adds 4. A store at 0x1000 gives 0x1004
  // and leaves 4092 of the 4096 bytes usable.
  Cal_AlignType* get() {
    auto a = reinterpret_cast<uintptr_t>(store_);
    return reinterpret_cast<Cal_AlignType*>(((a + 7u) & ~static_cast<uintptr_t>(7u)) + 4u);
  }

 private:
  alignas(8) uint8 store_[4096];
};

// Turns the next word into update lengths. With 24 bytes of data, "10,8" gives 16 and 8 and is
// accepted, while "10,9" adds up to 25 and is refused. The callers step through the data by these
// lengths without a check of their own, so the equal sum is what keeps them inside it.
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
    // std::stoul throws on an item that is no number, including the empty one between two commas.
    // Catching it here turns the mistake into an "ERR args" answer.
    try {
      out->push_back(static_cast<uint32>(std::stoul(item, nullptr, 16)));
    } catch (...) {
      return false;
    }
    // Adds the stored 32-bit value, not the parsed one, so the check covers exactly what the
    // callers will use.
    sum += out->back();
  }
  return sum == total;
}

bool KeyOf(const Bytes& k, Cal_SymKeyType* key) {
  // The size must be checked before the copy, since the key structure has a fixed array. The
  // callers report a key that is too long as "ERR args".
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
    // The result of the start or of the previous update is looked at here, before the next call.
    // The first failure ends the command with its code and no bytes.
    if (r != CAL_E_OK) return answer(r, {});
    // An empty vector may have a null data pointer, so the output buffer stands in for it. Nothing
    // is read from there, because lengths that add up to 0 are all 0.
    r = Cal_HashUpdate(cfg, b.get(), d.empty() ? out.data() : d.data() + off, n);
    off += n;
  }
  if (r != CAL_E_OK) return answer(r, {});
  // Goes in as the room in the buffer and comes back as the digest's length, to which the output
  // is then cut.
  uint32 len = 64;
  r = Cal_HashFinish(cfg, b.get(), out.data(), &len, FALSE);
  out.resize(r == CAL_E_OK ? len : 0);
  return answer(r, out);
}

std::string Mac(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  Cal_SymKeyType key{};
  // The words must be taken in the order of the command line, so the key is read before the data.
  // Its verdict is kept until all byte strings have been read.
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
    // Each update gets room for its input and 16 bytes more, so that it may also hand out bytes
    // held back from earlier updates.
    Bytes o(n + 16u);
    uint32 len = n + 16u;
    const uint8* in = d.empty() ? o.data() : d.data() + off;
    r = encrypt ? Cal_SymEncryptUpdate(cfg, b.get(), in, n, o.data(), &len)
                : Cal_SymDecryptUpdate(cfg, b.get(), in, n, o.data(), &len);
    // On success the length now says how many bytes were written, and only those are kept. On
    // failure nothing is added, and the next check of the result reports the code.
    out.insert(out.end(), o.begin(), o.begin() + (r == CAL_E_OK ? len : 0u));
    off += n;
  }
  // Needed after the loop too, since a failure of the last update has not been looked at yet.
  if (r != CAL_E_OK) return answer(r, {});
  Bytes o(16);
  uint32 len = 16;
  r = encrypt ? Cal_SymEncryptFinish(cfg, b.get(), o.data(), &len) : Cal_SymDecryptFinish(cfg, b.get(), o.data(), &len);
  if (r != CAL_E_OK) return answer(r, {});
  out.insert(out.end(), o.begin(), o.begin() + len);
  return answer(r, out);
}

std::string Rand(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  const Bytes seed = a.bytes();
  // Reseeding goes through the configuration one above this one, so the pair must start at an even
  // number.
  if (!a.ok || (cfg & 1u) != 0u) return "ERR args";
  Buffer b;
  Cal_InitServiceActivity(b.get());
  std::string steps;
  // Seeds through the given configuration and returns the last result. The update is repeated with
  // the whole seed for as long as the service asks to be called again.
  auto seedAll = [&](Cal_ConfigIdType c, const Bytes& s) {
    Cal_ReturnType r = Cal_RandomSeedStart(c, b.get());
    unsigned n = 0;
    while (r == CAL_E_OK) {
      const uint8 none = 0;
      r = Cal_RandomSeedUpdate(c, b.get(), s.empty() ? &none : s.data(), static_cast<uint32>(s.size()));
      ++n;
      if (r != CAL_E_OK || !Cal_ServiceCallAgain(b.get())) break;
    }
    if (r == CAL_E_OK) r = Cal_RandomSeedFinish(c, b.get());
    // The count is recorded even when seeding fails, and is 0 if the start call is refused. The
    // first count gets no comma before it.
    steps += (steps.empty() ? "" : ",") + std::to_string(n);
    return r;
  };
  Cal_ReturnType r = seedAll(cfg, seed);
  Bytes out;
  while (r == CAL_E_OK) {
    const std::string op = a.word();
    // Running out of words is the normal end of the operations, not an error.
    if (!a.ok) break;
    if (op.size() > 1 && op[0] == 'g') {
      // The length is hexadecimal: "g20" asks for 32 bytes.
      Bytes o(std::stoul(op.substr(1), nullptr, 16));
      unsigned n = 0;
      do {
        // Repeated with the same buffer and length until the service no longer asks for another
        // call. The output is collected only after that.
        r = Cal_RandomGenerate(cfg, b.get(), o.empty() ? out.data() : o.data(), static_cast<uint32>(o.size()));
        ++n;
      } while (r == CAL_E_OK && Cal_ServiceCallAgain(b.get()));
      out.insert(out.end(), o.begin(), o.end());
      steps += "," + std::to_string(n);
    } else if (op.size() > 1 && op[0] == 'r') {
      Args sa(op.substr(1));
      const Bytes s2 = sa.bytes();
      if (!sa.ok) return "ERR args";
      // Runs on the same context as the first seeding, without a new initialisation, so the
      // generator's state is carried on.
      r = seedAll(static_cast<Cal_ConfigIdType>(cfg + 1u), s2);
    } else {
      return "ERR args";
    }
  }
  // The counts follow the order of the calls: seeding in 2 updates and then one "g" finished in 1
  // call gives "2,1".
  return answer(r, r == CAL_E_OK ? out : Bytes{}) + " " + steps;
}

template <class Key>
bool AsymKey(const Bytes& raw, Key* key) {
  if (raw.size() > sizeof key->data) return false;
  key->length = static_cast<uint32>(raw.size());
  std::memcpy(key->data, raw.data(), raw.size());
  return true;
}

std::string Sign(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  Cal_AsymPrivateKeyType key{};
  const bool keyOk = AsymKey(a.bytes(), &key);
  const Bytes digest = a.bytes();
  // The digest's length is passed on as 8 bits. Without this limit 256 bytes would be announced as
  // 0.
  if (!a.ok || !keyOk || digest.size() > 255) return "ERR args";
  Buffer b;
  Cal_InitServiceActivity(b.get());
  Cal_ReturnType r =
      Cal_SignatureGenerateInitContext(cfg, b.get(), digest.data(), static_cast<uint8>(digest.size()));
  if (r == CAL_E_OK) r = Cal_SignatureGenerateStart(cfg, b.get(), &key);
  unsigned n = 0;
  // The digest went in with the context initialisation, so the updates have no data to bring. They
  // still get a valid pointer and a length of 1.
  const uint8 unused = 0;
  while (r == CAL_E_OK) {
    r = Cal_SignatureGenerateUpdate(cfg, b.get(), &unused, 1);
    ++n;
    if (!Cal_ServiceCallAgain(b.get())) break;
  }
  Bytes sig(256);
  uint32 len = 256;
  if (r == CAL_E_OK) r = Cal_SignatureGenerateFinish(cfg, b.get(), sig.data(), &len);
  sig.resize(r == CAL_E_OK ? len : 0);
  return answer(r, sig) + " " + std::to_string(n);
}

std::string Verify(Args& a) {
  const auto cfg = static_cast<Cal_ConfigIdType>(a.num());
  Cal_AsymPublicKeyType key{};
  const bool keyOk = AsymKey(a.bytes(), &key);
  const Bytes digest = a.bytes();
  const Bytes sig = a.bytes();
  if (!a.ok || !keyOk || digest.size() > 255 || sig.empty()) return "ERR args";
  Buffer b;
  Cal_InitServiceActivity(b.get());
  Cal_ReturnType r = Cal_SignatureVerifyInitContext(cfg, b.get(), digest.data(), static_cast<uint8>(digest.size()));
  if (r == CAL_E_OK) r = Cal_SignatureVerifyStart(cfg, b.get(), &key);
  unsigned n = 0;
  while (r == CAL_E_OK) {
    r = Cal_SignatureVerifyUpdate(cfg, b.get(), sig.data(), static_cast<uint32>(sig.size()));
    ++n;
    if (!Cal_ServiceCallAgain(b.get())) break;
  }
  // Starts as not valid, so a failure before the finish step is answered with 0.
  Cal_VerifyResultType v = CAL_E_VER_NOT_OK;
  // Takes the signature once more, after the updates have already had it.
  if (r == CAL_E_OK) r = Cal_SignatureVerifyFinish(cfg, b.get(), sig.data(), static_cast<uint32>(sig.size()), &v);
  return linecli::HexNum(r) + " " + (v == CAL_E_VER_OK ? "1" : "0") + " " + std::to_string(n);
}

std::string Cert(Args& a) {
  const Bytes cert = a.bytes();
  if (!a.ok || cert.empty()) return "ERR args";
  Buffer b;
  Cal_InitServiceActivity(b.get());
  Cal_CertificateParseType res;
  Cal_ReturnType r = Cal_CertificateParseStart(0, b.get(), &res);
  unsigned n = 0;
  while (r == CAL_E_OK) {
    r = Cal_CertificateParseUpdate(0, b.get(), cert.data(), static_cast<uint32>(cert.size()), &res);
    ++n;
    if (!Cal_ServiceCallAgain(b.get())) break;
  }
  if (r == CAL_E_OK) r = Cal_CertificateParseFinish(0, b.get());
  // One dash for each of the four spans, and no count of updates.
  if (r != CAL_E_OK) return linecli::HexNum(r) + " - - - -";
  // The results are pointers into the certificate's own bytes, so a subtraction gives the offset.
  // The vector must stay alive and unchanged until the answer is built.
  auto span = [&](const uint8* p, uint32 len) {
    return std::to_string(p - cert.data()) + "," + std::to_string(len);
  };
  const auto& k = res.pubKey_u.rsa_u.pubKey_s;
  return linecli::HexNum(r) + " " + span(res.tbsInfo_s.certBodyDV_pau8, res.tbsInfo_s.certBodyDVLen_l) + " " +
         span(res.tbsInfo_s.signature_pau8, res.tbsInfo_s.signatureLen_l) + " " +
         span(k.modulus_pau8, k.modulusLen_l) + " " + span(k.pubExp_pau8, k.pubExpLen_l) + " " + std::to_string(n);
}

}  // namespace

int main() {
  return linecli::AnswerLines([](const std::string& line) -> std::string {
    Args a(line, "-");
    // The first word picks the handler, which goes on reading from the same Args. The order of
    // reads in a handler is therefore the order of its arguments.
    const std::string cmd = a.word();
    if (cmd == "hash") return Hash(a);
    if (cmd == "mac") return Mac(a);
    if (cmd == "enc") return Sym(a, true);
    if (cmd == "dec") return Sym(a, false);
    if (cmd == "rand") return Rand(a);
    if (cmd == "sign") return Sign(a);
    if (cmd == "verify") return Verify(a);
    if (cmd == "cert") return Cert(a);
    return "ERR command";
  });
}
