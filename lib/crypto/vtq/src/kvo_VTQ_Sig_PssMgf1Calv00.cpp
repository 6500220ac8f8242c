// RSASSA-PSS with MGF1 over a caller's digest, salt length = digest length.
// The encoding runs in three steps (M' hash start, salt from the random
// generator, mask); the check unmasks EM in place and counts conditions
// without stopping early.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Sig.h"
#include "kvo_VTQ_Sig_Rsa.h"

using namespace kvo_vtq_sig;

namespace {

// Signs and checks RSA signatures with PSS encoding in small steps, so the caller repeats a run
// call while it returns AGAIN. Signing builds the encoded message EM directly in the signature
// buffer, driven by statePssEncode_u8, and GenExpStep then applies the private key. Checking goes
// the other way: VerExpStep recovers EM into the context, and EmsaPssVerify gives the verdict that
// VerifyGetResult reads. Both need InitPrepare, InitRun and Prepare first, in that order, because
// state_u8 gates the shared steps.
kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st& Gen(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return ctx->ctx_PssMgf1Calv00_Gen_s;
}
kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st& Ver(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) { return ctx->ctx_PssMgf1Calv00_Ver_s; }

// emBits = bits - 1
uint32 EmLen(uint32 bits) { return (bits + 6u) / 8u; }
// Covers the bits of EM's first byte that lie within emBits. For 2048 bits EmLen is 256, the shift
// is 2048 - 2047 = 1 and the mask 0x7F; for 2049 bits the shift is 0 and the mask 0xFF.
uint8 RightMask(uint32 bits) { return static_cast<uint8>(0xFFu >> (8u * EmLen(bits) - (bits - 1u))); }

// XOR the MGF1 mask of seed H over db[0 .. dbLen). Returns the number of
// blocks whose hash finished, and stops at the first that did not.
uint32 ApplyMask(kvo_VTQ_Hash_Cal_Ctx_ut* hash, kvo_VTQ_Sig_Mgf1Chunk_st* m, const uint8* seed, uint32 hLen,
                 uint8* db, uint32 dbLen, kvo_VTQ_Ret_t* err) {
  uint32 blocks = 0;
  *err = kvo_VTQ_RET_OK;
  kvo_VTQ_PkC_Mgf1Cal_Prepare(&m->mgf1Ctx_s);
  for (uint32 off = 0; off < dbLen; off += hLen) {
    const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Mgf1Cal_Next(&m->mgf1Ctx_s, hash, hLen, seed, m->maskChunk_au8);
    if (r != kvo_VTQ_RET_OK) {
      *err = r;
      break;
    }
    blocks++;
    // The last block may be cut: dbLen 223 with hLen 32 takes seven blocks, and the seventh covers
    // only 31 bytes.
    const uint32 n = (dbLen - off < hLen) ? dbLen - off : hLen;
    kvo_VTQ_Core_Au8Lib_Xor(n, db + off, db + off, m->maskChunk_au8);
  }
  return blocks;
}

// One step of the encoding into em; AGAIN until done.
kvo_VTQ_Ret_t EmsaPssEncode(kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st& c, uint32 hashLen, uint32 bits, uint8* em) {
  const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
  const uint32 sLen = hLen;
  const uint32 emLen = EmLen(bits);
  switch (c.statePssEncode_u8) {
    case kF0:
      if (hashLen != hLen) return kvo_VTQ_ERR_INPUT_LEN;
      // The 2 counts the 0x01 separator and the 0xBC trailer. A 64-byte digest needs 130 bytes, so
      // a 1024-bit key with its 128 is refused.
      if (emLen < hLen + sLen + 2u) return kvo_VTQ_ERR_INVALID;
      // With emLen 256 and hLen 32 this is 190: zeros at 0 to 189, 0x01 at 190, salt from 191, H
      // from 223 and the trailer at 255.
      c.pSLen_l = emLen - sLen - hLen - 2u;
      // The head of em serves as scratch for the eight zero bytes that start M'; step kD2 writes
      // the real padding there later.
      kvo_VTQ_Core_Au8Lib_SetI(8u, em, 0u);
      kvo_VTQ_Hash_Cal_Start(&c.hashCtx_u);
      kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, 8u, em);
      kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, hLen, c.hash_pau8);
      c.statePssEncode_u8 = kE1;
      return kvo_VTQ_RET_AGAIN;
    case kE1: {
      // The salt goes straight to its final place in EM. Until the generator returns OK the
      // sub-state stays kE1, so the next call asks again.
      const kvo_VTQ_Ret_t r = kvo_VTQ_Drbg_Cal_Generate(c.drbgCtx_pu, sLen, em + c.pSLen_l + 1u);
      if (r != kvo_VTQ_RET_OK) return r;  // AGAIN: the generator needs another step
      c.statePssEncode_u8 = kD2;
      return kvo_VTQ_RET_AGAIN;
    }
    case kD2: {
      const uint32 dbLen = emLen - hLen - 1u;
      uint8* h = em + dbLen;
      // The salt must be hashed before ApplyMask runs, since masking overwrites it in place. The
      // hash context has been held open since step kF0 for this.
      kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, sLen, em + c.pSLen_l + 1u);
      kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Finish(&c.hashCtx_u, hLen, h);
      if (r != kvo_VTQ_RET_OK) return r;
      kvo_VTQ_Core_Au8Lib_SetI(c.pSLen_l, em, 0u);
      em[c.pSLen_l] = 0x01u;
      (void)ApplyMask(&c.hashCtx_u, &c.tmp0_u.mgf1_s, h, hLen, em, dbLen, &r);
      if (r != kvo_VTQ_RET_OK) return r;
      // Clearing the bits above emBits keeps EM below 2^(bits - 1), and so below the modulus, as
      // the exponentiation needs.
      em[0] &= RightMask(bits);
      em[emLen - 1u] = 0xBCu;
      c.statePssEncode_u8 = kF0;
      return kvo_VTQ_RET_OK;
    }
    default:
      return kvo_VTQ_ERR_STATE;
  }
}

// TRUE when em (emLen bytes, unmasked in place) encodes the hash.
boolean EmsaPssVerify(kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st& c, uint32 hashLen, uint32 bits) {
  uint8* em = c.tmp1_u.em_au8;
  const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
  const uint32 sLen = hLen;
  const uint32 emLen = EmLen(bits);
  if (emLen < hLen + sLen + 2u) return FALSE;  // nothing outside EM is read
  const uint8 mask = RightMask(bits);
  const uint32 dbLen = emLen - hLen - 1u;
  const uint8* h = em + dbLen;
  // These bits lie outside emBits and must be zero as received, so they are tested before the
  // unmasking changes them.
  uint32 ok = Eq8(em[0] & static_cast<uint8>(~mask), 0u);
  ok += Eq8(em[emLen - 1u], 0xBCu);
  ok += 1u;  // emLen >= hLen + sLen + 2
  ok += (hashLen == hLen) ? 1u : 0u;
  kvo_VTQ_Ret_t err;
  // The error code is not needed: a hash that fails ends the loop early, the block count falls
  // short and the final sum cannot match.
  ok += ApplyMask(&c.hashCtx_u, &c.tmp0_u.mgf1_s, h, hLen, em, dbLen, &err);
  // The mask blocks are full bytes, so unmasking can set bits above emBits; they are dropped
  // before the padding is compared.
  em[0] &= mask;
  const uint32 psLen = dbLen - sLen - 1u;
  for (uint32 i = 0; i < psLen; i++) ok += Eq8(em[i], 0u);
  ok += Eq8(em[psLen], 0x01u);
  kvo_VTQ_Core_Au8Lib_SetI(8u, c.tmp0_u.zero8_au8, 0u);
  kvo_VTQ_Hash_Cal_Start(&c.hashCtx_u);
  kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, 8u, c.tmp0_u.zero8_au8);
  kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, hLen, c.refHash_pau8);
  kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, sLen, em + dbLen - sLen);
  ok += (kvo_VTQ_Hash_Cal_Finish(&c.hashCtx_u, hLen, c.tmp0_u.hDash_au8) == kvo_VTQ_RET_OK) ? 1u : 0u;
  // H lies behind the masked part of EM, so the unmasking above has left it as it was received.
  ok += Eq8(static_cast<uint8>(kvo_VTQ_Core_Au8Lib_Cmp(hLen, c.tmp0_u.hDash_au8, h)), 0u);
  const uint32 blocks = (dbLen + hLen - 1u) / hLen;
  // The sum is 4 checks before the padding, one per mask block, one per zero byte and 3 at the
  // end; for emLen 256 and hLen 32 that is 4 + 7 + 190 + 3 = 204. A check added above must be
  // added here too.
  return (ok == 4u + blocks + psLen + 3u) ? TRUE : FALSE;
}

}  // namespace

extern "C" {

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepareCal(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                               const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                               const kvo_VTQ_Cal_Id_t hashId,
                                                               kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  return kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepare(ctx, privKey_pu, hashId, drbgCtx_pu);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                            const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                            const kvo_VTQ_Cal_Id_t hashId,
                                                            kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  auto& c = Gen(ctx);
  // Only the pointer is kept, so the generator context must stay alive until the salt has been
  // drawn in GenerateRun.
  c.drbgCtx_pu = drbgCtx_pu;
  c.statePssEncode_u8 = kF0;
  return GenInitPrepare(c, privKey_pu, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return GenInitRun(Gen(ctx));
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                        const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8) {
  const kvo_VTQ_Ret_t r = GenPrepare(Gen(ctx), hashLen_l, hash_pau8, sigLen_pl, sig_pau8);
  // GenPrepare also accepts a context whose encoding was left half done, so the sub-state has to
  // go back to the first step.
  if (r == kvo_VTQ_RET_OK) Gen(ctx).statePssEncode_u8 = kF0;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  auto& c = Gen(ctx);
  const uint32 bits = kvo_VTQ_PkC_Rsa_Sp1GetModulusLenBits(&c.sp1Ctx_s);
  if (c.state_u8 == kC3) {
    const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
    const kvo_VTQ_Ret_t r = EmsaPssEncode(c, hLen, bits, c.sig_pau8);
    if (r != kvo_VTQ_RET_OK) return r;
    // The encoding's OK ends only the first phase, so the caller gets AGAIN and the exponentiation
    // starts on the next call.
    c.state_u8 = kB4;
    return kvo_VTQ_RET_AGAIN;
  }
  return GenExpStep(c, EmLen(bits));
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                          const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                          const kvo_VTQ_Cal_Id_t hashId) {
  return VerInitPrepare(Ver(ctx), pubKey_pu, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return VerInitRun(Ver(ctx));
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                      const uint8* hash_pau8, const uint32 sigLen_l,
                                                      const uint8* sig_pau8) {
  return VerPrepare(Ver(ctx), hashLen_l, hash_pau8, sigLen_l, sig_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  auto& c = Ver(ctx);
  const uint32 bits = kvo_VTQ_PkC_Rsa_Vp1GetModulusLenBits(&c.vp1Ctx_s);
  if (c.state_u8 == k96) {
    // The verdict is set to invalid first, and only a full match changes it. The OK returned below
    // means the check has ended, not that the signature matched.
    c.state_u8 = kInvalid;
    const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
    if (EmsaPssVerify(c, hLen, bits) == TRUE) c.state_u8 = kValid;
    return kvo_VTQ_RET_OK;
  }
  return VerExpStep(c, EmLen(bits));
}

boolean kvo_VTQ_Sig_PssMgf1Calv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return (ctx->ctx_PssMgf1Calv00_Ver_s.state_u8 == kValid) ? TRUE : FALSE;
}

}  // extern "C"
