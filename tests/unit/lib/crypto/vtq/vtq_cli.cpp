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
//   mul <limbs> <a> <b>               -> ret product runs   (numbers as big-endian bytes,
//   red <nLimbs> <N> <limbs> <x>      -> ret x mod N runs    results over all their limbs)
//   inv <limbs> <a> <mod>             -> ret inverse runs
//   mont mul|enc|dec <mod> <x> [<y>]  -> ret p m initRuns mulRuns   (Montgomery, m limbs)
//   pow <mod> <exp> <base>            -> ret power initRuns powRuns (65 limbs)
//   rsa sp1|vp1 <rawKey> <x>          -> ret x^d or x^e mod n (65 limbs) initRuns runs
//   mgf1 <hashId> <seed> <blocks>     -> ret the blocks T(0) .. T(blocks - 1)
//   drbg <id> <entropy> <nonce> <op>...  -> ret output steps   (op g<len> generates len
//                                       bytes, r<entropy> reseeds; output concatenated,
//                                       steps the calls of each operation, comma-separated)
//   sign <id> <rawPrivKey> <hash> <entropy>  -> ret signature   (PSS salts from a hash DRBG
//                                       over SHA-256 seeded with entropy, no nonce)
//   verify <id> <rawPubKey> <hash> <sig>     -> ret valid        (valid 1 or 0)
//   ed red <x>                        -> ret x mod p      (x below 2^510, 64 big-endian bytes)
//   ed mulp|muln <a> <b>              -> ret a b mod p or mod L (32-byte numbers)
//   ed mul <scalar> <point>           -> ret encoding runs  (scalar big-endian, "-" for none;
//                                       point encoded, "-" for the base point)
//   ed dec <point>                    -> ret x y           (32 big-endian bytes each)
//   cvc <cert>                        -> ret body car sig chr alg role auth eff exp n e
//                                       (elements as offset,length into the certificate,
//                                       dates as 8 hex digits; a failed step answers its
//                                       result and init, info or key)
//
// A setup step that fails (factory, key, start) answers its own result.
#include <cstdio>
#include <string>
#include <vector>

#include "LineCli.h"
#include "kvo_VTQ.h"

namespace {

using linecli::Args;
using linecli::Bytes;

// An empty buffer prints as "-", so every answer keeps the same number of space-separated fields.
std::string hex(const Bytes& b) { return b.empty() ? "-" : linecli::HexBytes(b); }
// Builds the usual reply of result code and bytes. Callers pass an empty list when a step failed
// before there was output, which then shows as "-".
std::string answer(kvo_VTQ_Ret_t r, const Bytes& b) { return linecli::HexNum(r) + " " + hex(b); }

// The digest length is asked of the context, so the output can only be sized once the factory has
// set the context up for the id. The reply carries the result of the finish, and the digest is
// dropped unless that is OK.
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
  // The key schedule takes a pointer without a length, so the key is measured here first. A
  // shorter key would be read past its end.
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

// Generating and checking share one path. The tag buffer is the output in one case and the
// expected value in the other, and the arguments are read in a different order: length then
// message, or message then tag.
std::string Cmac(Args& a, bool generate) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes key = a.bytes();
  unsigned long long tagLen = 0;
  Bytes msg;
  Bytes tag;
  if (generate) {
    tagLen = a.num();
    msg = a.bytes();
    // Checked before the resize, so a huge number on the line cannot cause a huge allocation.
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
  // The start is told the total message length in advance, so it has to match what the update then
  // delivers.
  kvo_VTQ_Mac_Cal_Start(&ctx, static_cast<uint32>(msg.size()));
  kvo_VTQ_Mac_Cal_Update(&ctx, static_cast<uint32>(msg.size()), msg.data());
  // The last argument selects whether the tag is produced or compared. When comparing, the outcome
  // is only in the result code, so the reply has no bytes.
  r = kvo_VTQ_Mac_Cal_Finish(&ctx, static_cast<uint32>(tagLen), tag.data(), generate ? TRUE : FALSE);
  return answer(r, (generate && r == kvo_VTQ_RET_OK) ? tag : Bytes{});
}

// Both directions share the factory, key and start steps and part only at the update. Encryption
// splits its input between update and finish, while decryption passes everything to the update and
// finishes with nothing.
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
  // One block more than the input, so that output which grows by up to a block, as with padding,
  // still fits.
  Bytes out(in.size() + b);
  uint32 upd = 0;
  uint32 fin = 0;
  if (encrypt) {
    // The largest multiple of the block length in the input. With 20 bytes and 16-byte blocks, 20
    // - 4 = 16 bytes go to the update and the last 4 to the finish.
    const uint32 whole = n - n % b;
    kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, whole, in.data(), &upd, out.data());
    // The finish writes directly behind the bytes the update reported, so upd has to be set before
    // this call.
    r = kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, n - whole, in.data() + whole, &fin, out.data() + upd);
  } else {
    kvo_VTQ_Nae_Cal_DecryptUpdate(&ctx, n, in.data(), &upd, out.data());
    r = kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 0, nullptr, &fin, out.data() + upd);
  }
  // Cuts the buffer to what the two calls reported. The reply includes these bytes even when the
  // finish returns an error.
  out.resize(upd + fin);
  return answer(r, out);
}

using Limbs = std::vector<kvo_VTQ_PkC_Mpi_Limb_t>;

// A number of `limbs` limbs from big-endian bytes; false when it does not fit.
bool ToLimbs(const Bytes& b, size_t limbs, Limbs& out) {
  // Zeroed and sized before anything else, so an empty argument leaves the number zero at full
  // width without a conversion call.
  out.assign(limbs, 0u);
  if (b.empty()) return true;
  return kvo_VTQ_PkC_Mpi_FromOS(static_cast<uint16>(limbs), static_cast<uint32>(b.size()), b.data(), out.data()) ==
         kvo_VTQ_RET_OK;
}

std::string Num(const Limbs& a) {
  // A limb is four bytes and leading zeros are kept, so the width of the answer depends on the
  // limb count and not on the value: 65 limbs give 260 bytes.
  Bytes b(4 * a.size());
  (void)kvo_VTQ_PkC_Mpi_ToOS(static_cast<uint16>(a.size()), a.data(), static_cast<uint32>(b.size()), b.data());
  return hex(b);
}

std::string Mul(Args& a) {
  const size_t limbs = a.num();
  const Bytes x = a.bytes();
  const Bytes y = a.bytes();
  Limbs m, s;
  // The order of the tests matters: the limb count is bounded before ToLimbs allocates with it.
  // The bound of 512 also keeps the later casts to uint16 lossless, even for the doubled product
  // length.
  if (!a.ok || limbs == 0 || limbs > 512 || !ToLimbs(x, limbs, m) || !ToLimbs(y, limbs, s)) return "ERR args";
  // A product of two numbers of n limbs can need 2n limbs.
  Limbs d(2 * limbs);
  kvo_VTQ_PkC_Mpi_MultiplyCtx_st ctx;
  kvo_VTQ_PkC_Mpi_MultiplyPrepare(&ctx);
  unsigned runs = 0;
  kvo_VTQ_Ret_t r;
  // The library does long operations in slices: Run returns AGAIN until the work is done and must
  // get the same operands each time. The count includes the final call, so an operation that
  // finishes at once reports 1.
  do {
    r = kvo_VTQ_PkC_Mpi_MultiplyRun(&ctx, static_cast<uint16>(limbs), m.data(), s.data(), d.data());
    runs++;
  } while (r == kvo_VTQ_RET_AGAIN);
  return linecli::HexNum(r) + " " + Num(d) + " " + std::to_string(runs);
}

// The modulus and the number to reduce have separate limb counts, so each is bounded and converted
// on its own.
std::string Red(Args& a) {
  const size_t n = a.num();
  const Bytes nb = a.bytes();
  const size_t limbs = a.num();
  const Bytes xb = a.bytes();
  Limbs N, x;
  if (!a.ok || n == 0 || n > 512 || limbs == 0 || limbs > 512 || !ToLimbs(nb, n, N) || !ToLimbs(xb, limbs, x)) {
    return "ERR args";
  }
  kvo_VTQ_PkC_Mpi_ModReductionCtx_st ctx;
  kvo_VTQ_PkC_Mpi_ModReductionPrepare(&ctx, static_cast<uint16>(n), N.data(), static_cast<uint16>(limbs));
  unsigned runs = 0;
  kvo_VTQ_Ret_t r;
  do {
    // The reduction works in place: x is the input and also holds the remainder, which is why x is
    // printed over all its limbs.
    r = kvo_VTQ_PkC_Mpi_ModReductionRun(&ctx, N.data(), x.data());
    runs++;
  } while (r == kvo_VTQ_RET_AGAIN);
  return linecli::HexNum(r) + " " + Num(x) + " " + std::to_string(runs);
}

std::string Inv(Args& a) {
  const size_t limbs = a.num();
  const Bytes xb = a.bytes();
  const Bytes mb = a.bytes();
  Limbs x, mod;
  if (!a.ok || limbs == 0 || limbs > 512 || !ToLimbs(xb, limbs, x) || !ToLimbs(mb, limbs, mod)) return "ERR args";
  // The scratch space is four times the operand width. It is handed over only in the prepare call
  // and not passed to the runs, so it has to stay alive and unmoved until the loop ends.
  Limbs work(4 * limbs), d(limbs);
  kvo_VTQ_PkC_Mpi_ModInvertCtx_st ctx;
  kvo_VTQ_PkC_Mpi_ModInvertPrepare(&ctx, static_cast<uint16>(limbs), work.data());
  unsigned runs = 0;
  kvo_VTQ_Ret_t r;
  do {
    r = kvo_VTQ_PkC_Mpi_ModInvertRun(&ctx, x.data(), mod.data(), d.data());
    runs++;
  } while (r == kvo_VTQ_RET_AGAIN);
  return linecli::HexNum(r) + " " + Num(d) + " " + std::to_string(runs);
}

std::string Mont(Args& a) {
  const std::string op = a.word();
  const Bytes mod = a.bytes();
  const Bytes xb = a.bytes();
  // Only a multiplication has a second operand. For the other operations y stays empty and ToLimbs
  // turns it into zero.
  const Bytes yb = (op == "mul") ? a.bytes() : Bytes{};
  if (!a.ok) return "ERR args";
  constexpr uint16 kMax = 65;
  // Buffers are sized for the largest supported width of 65 limbs, as the actual width is known
  // only after the modulus has been loaded. The modulus buffer is twice that size.
  Limbs buf(2 * kMax), tmp(kMax), x, y, p(kMax);
  kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st rec;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_MontyMULv0x_InitModulusCtx(&rec, kMax, static_cast<uint32>(mod.size()), mod.data(),
                                                           buf.data());
  // The modulus is loaded before the operands are converted, so a rejected modulus answers its own
  // code without widths or run counts.
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " -";
  if (!ToLimbs(xb, kMax, x) || !ToLimbs(yb, kMax, y)) return "ERR args";
  kvo_VTQ_PkC_MontyMULv01_Ctx_st ctx;
  // Ties the multiplication context to the modulus record and the scratch buffer, so both must
  // outlive every run below.
  kvo_VTQ_PkC_MontyMULv01_InitPrepare(&ctx, &rec, tmp.data());
  unsigned initRuns = 0;
  do {
    r = kvo_VTQ_PkC_MontyMULv01_InitRun(&ctx);
    initRuns++;
  } while (r == kvo_VTQ_RET_AGAIN);
  unsigned runs = 0;
  // Each operation has its own prepare call, which must come before its runs. An unknown operation
  // word is noticed only here, after the modulus setup.
  if (op == "mul") {
    kvo_VTQ_PkC_MontyMULv01_MulPrepare(&ctx, x.data(), y.data(), p.data());
  } else if (op == "enc") {
    kvo_VTQ_PkC_MontyMULv01_EncodePrepare(&ctx, x.data(), p.data());
  } else if (op == "dec") {
    kvo_VTQ_PkC_MontyMULv01_DecodePrepare(&ctx, x.data(), p.data());
  } else {
    return "ERR args";
  }
  do {
    if (op == "mul") r = kvo_VTQ_PkC_MontyMULv01_MulRun(&ctx, x.data(), y.data(), p.data());
    if (op == "enc") r = kvo_VTQ_PkC_MontyMULv01_EncodeRun(&ctx, x.data(), p.data());
    if (op == "dec") r = kvo_VTQ_PkC_MontyMULv01_DecodeRun(&ctx, x.data(), p.data());
    runs++;
  } while (r == kvo_VTQ_RET_AGAIN);
  // Reduces the result from the 65 allocated limbs to the width of the modulus, so the printed
  // length follows m. A modulus of 8 limbs gives 32 bytes.
  p.resize(rec.m_u16);
  return linecli::HexNum(r) + " " + Num(p) + " " + std::to_string(rec.m_u16) + " " + std::to_string(initRuns) + " " +
         std::to_string(runs);
}

std::string Pow(Args& a) {
  const Bytes mod = a.bytes();
  const Bytes e = a.bytes();
  const Bytes bb = a.bytes();
  Limbs base;
  // The base is always widened to 65 limbs, the same width as the result, whatever the length of
  // the modulus.
  if (!a.ok || !ToLimbs(bb, 65, base)) return "ERR args";
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), power(65);
  kvo_VTQ_PkC_GigaEXPv1101_Ctx_st ctx;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&ctx, work.data(), static_cast<uint32>(mod.size()),
                                                         mod.data());
  unsigned initRuns = 0, powRuns = 0;
  // The loop is entered only if the prepare succeeded and is left by the break when a run returns
  // OK. An error from either ends it, so a failed prepare reports 0 init runs.
  while (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) {
    r = kvo_VTQ_PkC_GigaEXPv1101_InitRun(&ctx);
    initRuns++;
    if (r == kvo_VTQ_RET_OK) break;
  }
  if (r == kvo_VTQ_RET_OK) {
    // The exponent stays a byte string and is passed again, with the same base and result buffers,
    // to every run.
    r = kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&ctx, static_cast<uint32>(e.size()), e.data(), base.data(), power.data());
  }
  if (r == kvo_VTQ_RET_OK) {
    do {
      r = kvo_VTQ_PkC_GigaEXPv1101_PowRun(&ctx, static_cast<uint32>(e.size()), e.data(), base.data(), power.data());
      powRuns++;
    } while (r == kvo_VTQ_RET_AGAIN);
  }
  // After a failure the result buffer is still printed at full width. It holds zeros if no power
  // run took place.
  return linecli::HexNum(r) + " " + Num(power) + " " + std::to_string(initRuns) + " " + std::to_string(powRuns);
}

// The private and the public operation follow the same four stages: load the key, initialise in
// runs, prepare, then compute in runs. They use different key and context types, so the stages are
// written out twice. Each stage starts only if the one before returned OK.
std::string Rsa(Args& a) {
  const std::string op = a.word();
  const Bytes raw = a.bytes();
  const Bytes xb = a.bytes();
  Limbs x;
  if (!a.ok || (op != "sp1" && op != "vp1") || !ToLimbs(xb, 65, x)) return "ERR args";
  // One scratch buffer serves either branch, since only one of them runs. It is given to the
  // context at init and must last through the computation.
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), out(65);
  unsigned initRuns = 0, runs = 0;
  kvo_VTQ_Ret_t r;
  if (op == "sp1") {
    kvo_VTQ_PkC_Cal_PrivKey_ut key;
    kvo_VTQ_PkC_Rsa_Sp1Ctx_st ctx;
    r = kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&ctx, work.data(), &key.rsa_u);
    // Same pattern as in Pow: OK from the prepare lets the loop start, OK from a run breaks out,
    // and an error falls through all later stages to the reply.
    while (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) {
      r = kvo_VTQ_PkC_Rsa_Sp1InitRun(&ctx);
      initRuns++;
      if (r == kvo_VTQ_RET_OK) break;
    }
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&ctx, x.data(), out.data());
    while (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) {
      r = kvo_VTQ_PkC_Rsa_Sp1DoRun(&ctx, x.data(), out.data());
      runs++;
      if (r == kvo_VTQ_RET_OK) break;
    }
  } else {
    kvo_VTQ_PkC_Cal_PubKey_ut key;
    kvo_VTQ_PkC_Rsa_Vp1Ctx_st ctx;
    r = kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Vp1InitPrepare(&ctx, work.data(), &key.rsa_u);
    while (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) {
      r = kvo_VTQ_PkC_Rsa_Vp1InitRun(&ctx);
      initRuns++;
      if (r == kvo_VTQ_RET_OK) break;
    }
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Vp1DoPrepare(&ctx, x.data(), out.data());
    while (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) {
      r = kvo_VTQ_PkC_Rsa_Vp1DoRun(&ctx, x.data(), out.data());
      runs++;
      if (r == kvo_VTQ_RET_OK) break;
    }
  }
  return linecli::HexNum(r) + " " + Num(out) + " " + std::to_string(initRuns) + " " + std::to_string(runs);
}

std::string Mgf1(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes seed = a.bytes();
  const size_t blocks = a.num();
  if (!a.ok || blocks > 1000) return "ERR args";
  kvo_VTQ_Hash_Cal_Ctx_ut h;
  kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Factory(&h, id);
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  // Every block is one digest long, so block i starts at i * dl. With a 32-byte digest, block 2
  // starts at byte 64.
  const uint32 dl = kvo_VTQ_Hash_Cal_GetDigestLen(&h);
  Bytes out(blocks * dl);
  kvo_VTQ_PkC_Mgf1Cal_Ctx_st ctx;
  kvo_VTQ_PkC_Mgf1Cal_Prepare(&ctx);
  for (size_t i = 0; i < blocks && r == kvo_VTQ_RET_OK; i++) {
    // No block number is passed: the position in the sequence is kept in ctx, so the calls must be
    // made in order. The hash context is reused for all blocks.
    r = kvo_VTQ_PkC_Mgf1Cal_Next(&ctx, &h, static_cast<uint32>(seed.size()), seed.data(), out.data() + i * dl);
  }
  // If a block fails, the loop stops and the reply still has its full length, with zeros for the
  // blocks never reached.
  return answer(r, out);
}

std::string Drbg(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes entropy = a.bytes();
  const Bytes nonce = a.bytes();
  if (!a.ok) return "ERR args";
  kvo_VTQ_Drbg_Cal_Ctx_ut ctx;
  kvo_VTQ_Ret_t r = kvo_VTQ_Drbg_Cal_Factory(&ctx, id);
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  std::string steps;
  unsigned n = 0;
  // The bound keeps a generator that keeps asking for more from hanging the tool. If it is
  // reached, r is still AGAIN, so no operation below is started and that code is answered.
  do {
    r = kvo_VTQ_Drbg_Cal_Instantiate(&ctx, static_cast<uint32>(entropy.size()), entropy.data(),
                                     static_cast<uint32>(nonce.size()), nonce.data());
    n++;
  } while (r == kvo_VTQ_RET_AGAIN && n < 100000);
  steps = std::to_string(n);
  Bytes out;
  // Operations run in the order given and share one generator state, so each depends on those
  // before it. The loop ends at the first failure or when no word is left.
  for (std::string op = a.word(); r == kvo_VTQ_RET_OK && !op.empty(); op = a.word()) {
    n = 0;
    if (op[0] == 'g') {
      // The length is hexadecimal, so g10 asks for 16 bytes.
      const size_t len = std::stoul(op.substr(1), nullptr, 16);
      if (len > 100000) return "ERR args";
      // One spare byte gives the library a real buffer address even for a length of zero. It is
      // left out when the chunk is appended.
      Bytes chunk(len + 1);
      do {
        r = kvo_VTQ_Drbg_Cal_Generate(&ctx, static_cast<uint32>(len), chunk.data());
        n++;
      } while (r == kvo_VTQ_RET_AGAIN && n < 100000);
      out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(len));
    } else if (op[0] == 'r') {
      // The text after the letter is wrapped in its own argument reader, so the entropy is parsed
      // by the same hexadecimal code as the other arguments.
      Args hexArg(op.substr(1));
      const Bytes e = hexArg.bytes();
      do {
        r = kvo_VTQ_Drbg_Cal_Reseed(&ctx, static_cast<uint32>(e.size()), e.data());
        n++;
      } while (r == kvo_VTQ_RET_AGAIN && n < 100000);
    } else {
      return "ERR args";
    }
    // The instantiation count comes first, then one count per operation. For example "2,1,3" means
    // two calls to instantiate, one for the first operation and three for the second.
    steps += "," + std::to_string(n);
  }
  return linecli::HexNum(r) + " " + hex(out) + " " + steps;
}

// Runs a step function while it asks for another step (bounded).
template <typename F>
kvo_VTQ_Ret_t Steps(F f, unsigned* calls = nullptr) {
  kvo_VTQ_Ret_t r;
  unsigned n = 0;
  do {
    r = f();
  } while (r == kvo_VTQ_RET_AGAIN && ++n < 1000000u);
  // n counts the repeats and not the calls, hence the addition. After two AGAIN results and an OK,
  // n is 2 and 3 calls are reported.
  if (calls != nullptr) *calls = n + 1u;
  return r;
}

// The generator has to be ready before the signature factory, which receives a pointer to it. Its
// state comes only from the entropy on the line, so the same line draws the same random values
// again.
std::string Sign(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes raw = a.bytes();
  const Bytes hash = a.bytes();
  const Bytes entropy = a.bytes();
  if (!a.ok) return "ERR args";
  kvo_VTQ_Drbg_Cal_Ctx_ut drbg;
  kvo_VTQ_Ret_t r = kvo_VTQ_Drbg_Cal_Factory(&drbg, 0x28028u);
  if (r == kvo_VTQ_RET_OK) {
    r = Steps([&] {
      return kvo_VTQ_Drbg_Cal_Instantiate(&drbg, static_cast<uint32>(entropy.size()), entropy.data(), 0u, nullptr);
    });
  }
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  kvo_VTQ_PkC_Cal_PrivKey_ut key;
  r = kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx;
  r = kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &key, id, &drbg);
  if (r == kvo_VTQ_RET_OK) r = Steps([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); });
  Bytes sig(kvo_VTQ_PKC_RSA_MAX_MODULUS_LEN);
  // Passed by pointer: it goes in as the capacity of the buffer and comes back as the length of
  // the signature, to which the buffer is cut at the end.
  auto sigLen = static_cast<uint32>(sig.size());
  if (r == kvo_VTQ_RET_OK) {
    r = kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, static_cast<uint32>(hash.size()), hash.data(), &sigLen, sig.data());
  }
  // The run gets only the context. The hash, the signature buffer and its length were handed over
  // in the prepare call, so they must stay in place until this finishes.
  if (r == kvo_VTQ_RET_OK) r = Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); });
  if (r != kvo_VTQ_RET_OK) return answer(r, {});
  sig.resize(sigLen);
  return answer(r, sig);
}

std::string Verify(Args& a) {
  const auto id = static_cast<kvo_VTQ_Cal_Id_t>(a.num());
  const Bytes raw = a.bytes();
  const Bytes hash = a.bytes();
  const Bytes sig = a.bytes();
  if (!a.ok) return "ERR args";
  kvo_VTQ_PkC_Cal_PubKey_ut key;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " -";
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx;
  r = kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ctx, &key, id);
  if (r == kvo_VTQ_RET_OK) r = Steps([&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&ctx); });
  if (r == kvo_VTQ_RET_OK) {
    r = kvo_VTQ_Sig_Cal_VerifyPrepare(&ctx, static_cast<uint32>(hash.size()), hash.data(),
                                      static_cast<uint32>(sig.size()), sig.data());
  }
  if (r == kvo_VTQ_RET_OK) r = Steps([&] { return kvo_VTQ_Sig_Cal_VerifyRun(&ctx); });
  // A "-" means that no verdict was reached, which is different from the 0 given for a signature
  // that was processed and found not valid.
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " -";
  // The verdict is a separate value in the context, read only after the run has returned OK.
  return linecli::HexNum(r) + (kvo_VTQ_Sig_Cal_VerifyGetResult(&ctx) == TRUE ? " 1" : " 0");
}

// The helpers at the top convert numbers and decode points for all the operations. They share one
// point, pt, whose coordinates lie in the local array coords.
std::string Ed(Args& a) {
  using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = &kvo_VTQ_PkC_EdCurves_CurveE25519_s;
  const std::string op = a.word();
  // Like ToLimbs, but returns the library's own code so that a number that does not fit is
  // answered with that result.
  auto num = [&](const Bytes& b, uint16 limbs, std::vector<Limb>& n) {
    n.assign(limbs, 0u);
    return b.empty() ? kvo_VTQ_RET_OK
                     : kvo_VTQ_PkC_Mpi_FromOS(limbs, static_cast<uint32>(b.size()), b.data(), n.data());
  };
  auto out = [](const std::vector<Limb>& n, Bytes& b) {
    b.assign(32, 0u);
    (void)kvo_VTQ_PkC_Mpi_ToOS(8u, n.data(), 32u, b.data());
  };
  Limb coords[32] = {};
  kvo_VTQ_PkC_EdCurves_Point_st pt;
  // The point refers to four slices of 8 limbs in coords and has no storage of its own. Whatever
  // is decoded into pt can therefore be read straight from the array.
  kvo_VTQ_PkC_EdCurves_InitPoint(&pt, 8u, coords, coords + 8, coords + 16, coords + 24);
  // Decodes into the shared pt. The scratch space and context are local, which is enough because
  // all the runs finish before the lambda returns.
  auto decode = [&](const Bytes& enc) {
    Limb work[32];
    kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st dc;
    kvo_VTQ_PkC_EdArith_Uint8ToPtPrepare(&dc, 8u, work);
    return Steps([&] {
      return kvo_VTQ_PkC_EdArith_Uint8ToPtRun(&dc, c, static_cast<uint32>(enc.size()), enc.data(), &pt);
    });
  };
  if (op == "red" || op == "mulp" || op == "muln") {
    std::vector<Limb> x, y, r(8u);
    const Bytes xb = a.bytes();
    const Bytes yb = op == "red" ? Bytes{} : a.bytes();
    if (!a.ok) return "ERR args";
    // A number to be reduced may be a double-width product, so it gets 16 limbs (512 bits).
    // Factors get 8 limbs (256 bits).
    kvo_VTQ_Ret_t ret = num(xb, op == "red" ? 16u : 8u, x);
    if (ret == kvo_VTQ_RET_OK) ret = num(yb, 8u, y);
    if (ret != kvo_VTQ_RET_OK) return answer(ret, {});
    if (op == "red") {
      // Works in place and gives no result code, so ret keeps the OK from the conversions. The
      // reduced value is taken from the first 8 of the 16 limbs.
      kvo_VTQ_PkC_EdPtArith_ReduceE25519(c->fieldOrderP_paL, x.data());
      r.assign(x.begin(), x.begin() + 8);
    } else if (op == "mulp") {
      ret = kvo_VTQ_PkC_EdPtArith_ModMultP(c, 8u, x.data(), y.data(), r.data());
    } else {
      ret = kvo_VTQ_PkC_EdArith_ModMultN(c, 8u, x.data(), y.data(), r.data());
    }
    Bytes b;
    out(r, b);
    return answer(ret, ret == kvo_VTQ_RET_OK ? b : Bytes{});
  }
  if (op == "dec") {
    const Bytes enc = a.bytes();
    if (!a.ok) return "ERR args";
    const kvo_VTQ_Ret_t ret = decode(enc);
    if (ret != kvo_VTQ_RET_OK) return answer(ret, {});
    Bytes x, y;
    // Limbs 0 to 7 of the array are x and limbs 8 to 15 are y, as set when the point was
    // initialised.
    out(std::vector<Limb>(coords, coords + 8), x);
    out(std::vector<Limb>(coords + 8, coords + 16), y);
    x.insert(x.end(), y.begin(), y.end());
    return answer(ret, x);
  }
  if (op == "mul") {
    const Bytes scalar = a.bytes();
    const Bytes enc = a.bytes();
    if (!a.ok) return "ERR args";
    // Starts with the curve's base point and is redirected to pt only when an encoded point was
    // given and decoded without error.
    const kvo_VTQ_PkC_EdCurves_Point_st* in = &c->basePoint_s;
    if (!enc.empty()) {
      const kvo_VTQ_Ret_t ret = decode(enc);
      if (ret != kvo_VTQ_RET_OK) return answer(ret, {});
      in = &pt;
    }
    Limb work[32], res[32];
    kvo_VTQ_PkC_EdCurves_Point_st rp;
    // The result has its own storage, separate from the input point, because the input is read
    // again on every run.
    kvo_VTQ_PkC_EdCurves_InitPoint(&rp, 8u, res, res + 8, res + 16, res + 24);
    kvo_VTQ_PkC_EdPMultv00001_Ctx_st mc;
    kvo_VTQ_Ret_t ret = kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&mc, kvo_VTQ_PkC_EdCurves_E25519, work);
    if (ret == kvo_VTQ_RET_OK) ret = kvo_VTQ_PkC_EdPMultv00001_InitRun(&mc);
    const auto len = static_cast<uint32>(scalar.size());
    if (ret == kvo_VTQ_RET_OK) ret = kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&mc, len, scalar.data(), in, &rp);
    unsigned runs = 0;
    if (ret == kvo_VTQ_RET_OK) {
      // The scalar, input point and result point must be the same as in the prepare call. Only
      // these runs are counted, not those of the encoding that follows.
      ret = Steps([&] { return kvo_VTQ_PkC_EdPMultv00001_MultRun(&mc, len, scalar.data(), in, &rp); }, &runs);
    }
    if (ret != kvo_VTQ_RET_OK) return answer(ret, {});
    Limb ework[32];
    kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st ec;
    // The result point is turned into its 32-byte encoding by a second resumable operation with
    // its own context and scratch space.
    kvo_VTQ_PkC_EdArith_PtToUint8Prepare(&ec, 8u, ework);
    Bytes e(32);
    ret = Steps([&] { return kvo_VTQ_PkC_EdArith_PtToUint8Run(&ec, c, &rp, e.data()); });
    return answer(ret, ret == kvo_VTQ_RET_OK ? e : Bytes{}) + " " + std::to_string(runs);
  }
  return "ERR args";
}

std::string Cvc(Args& a) {
  const Bytes cert = a.bytes();
  if (!a.ok) return "ERR args";
  // The parser returns pointers into the certificate, so subtracting its start gives an offset. An
  // element of 3 bytes that begins 7 bytes in prints as "7,3". This holds only while cert is
  // neither moved nor changed.
  auto at = [&](const uint8* p, uint32 len) {
    return std::to_string(p - cert.data()) + "," + std::to_string(len);
  };
  auto date = [](uint32 d) {
    // Eight hexadecimal digits and the terminating zero. The padding keeps leading zeros, so the
    // field has a fixed width.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(d));
    return std::string(buf);
  };
  kvo_VTQ_PkC_CvcProfile1_Ctx_st ctx;
  kvo_VTQ_PkC_CvcProfile1_TbsInfo_st tbs;
  // Must come first: it fills the context from which both decode calls below work, as well as the
  // positions of body, authority reference and signature.
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_CvcProfile1_Init(&ctx, static_cast<uint32>(cert.size()), cert.data(), &tbs);
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " init";
  // The fields are collected here without the result code, which is put in front at the end. If a
  // later step fails, they are dropped and only the code and the name of the step are answered.
  std::string out = at(tbs.certBodyDV_pau8, tbs.certBodyDVLen_l) + " " +
                    at(tbs.certAuthRef_pau8, tbs.certAuthRefLen_l) + " " + at(tbs.signature_pau8, tbs.signatureLen_l);
  kvo_VTQ_PkC_CvcProfile1_CertInfo_st info;
  r = kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&ctx, &info);
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " info";
  out += " " + at(info.certHolderRef_pau8, info.certHolderRefLen_l) + " " +
         at(info.cvcContext_pau8, info.cvcContextLen_l) + " " +
         at(info.authTemplate_s.oid_pau8, info.authTemplate_s.oidLen_l) + " " +
         at(info.authTemplate_s.authorization_pau8, info.authTemplate_s.authorizationLen_l) + " " +
         date(info.effectiveDate_u32) + " " + date(info.expirationDate_u32);
  kvo_VTQ_PkC_Cal_PubKey_ut key;
  // An RSA key is requested, which is why the RSA member of the key union is the one read below.
  r = kvo_VTQ_PkC_CvcProfile1_DecodePubKey(&ctx, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB, &key);
  if (r != kvo_VTQ_RET_OK) return linecli::HexNum(r) + " key";
  const kvo_VTQ_PkC_Rsa_PubKey_st& k = key.rsa_u.pubKey_s;
  return linecli::HexNum(r) + " " + out + " " + at(k.modulus_pau8, k.modulusLen_l) + " " +
         at(k.pubExp_pau8, k.pubExpLen_l);
}

// The first word picks the handler, which then reads its own arguments from the same reader, so
// the order of its reads is the syntax of the command. The "-" given here is the mark for an empty
// argument.
std::string Run(const std::string& line) {
  Args a(line, "-");
  const std::string cmd = a.word();
  if (cmd == "hash") return Hash(a);
  if (cmd == "aes") return Aes(a);
  if (cmd == "cmac") return Cmac(a, true);
  if (cmd == "cmacv") return Cmac(a, false);
  if (cmd == "enc") return Mode(a, true);
  if (cmd == "dec") return Mode(a, false);
  if (cmd == "mul") return Mul(a);
  if (cmd == "red") return Red(a);
  if (cmd == "inv") return Inv(a);
  if (cmd == "mont") return Mont(a);
  if (cmd == "pow") return Pow(a);
  if (cmd == "rsa") return Rsa(a);
  if (cmd == "mgf1") return Mgf1(a);
  if (cmd == "drbg") return Drbg(a);
  if (cmd == "sign") return Sign(a);
  if (cmd == "verify") return Verify(a);
  if (cmd == "ed") return Ed(a);
  if (cmd == "cvc") return Cvc(a);
  return "ERR command";
}

}  // namespace

int main() { return linecli::AnswerLines(Run); }
