// RSASSA-PKCS1-v1_5 over a caller's digest: EMSA-PKCS1-v1_5 encoding for
// generation, and an in-place check for verification that looks at every
// byte of EM and counts the matches.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Sig.h"
#include "kvo_VTQ_Sig_Rsa.h"

using namespace kvo_vtq_sig;

namespace {

// Bytes that stand in front of the hash in EM. A null pointer with length 0 marks a hash id
// without a prefix.
struct Prefix {
  const uint8* bytes;
  uint32 len;
};

// Compares the whole id, so it works only on a hash id whose signature bits have been cleared, as
// the factory does. The lengths come from sizeof on the arrays, 15 or 19, and follow if an array
// changes.
Prefix PrefixOf(kvo_VTQ_Cal_Id_t hashId) {
  switch (hashId) {
    case kvo_VTQ_CAL_ID_SHA1:
      return {kvo_VTQ_Sig_diPrefix_ShaOne160_au8, sizeof kvo_VTQ_Sig_diPrefix_ShaOne160_au8};
    case kvo_VTQ_CAL_ID_RIPEMD160:
      return {kvo_VTQ_Sig_diPrefix_Ripemd160_au8, sizeof kvo_VTQ_Sig_diPrefix_Ripemd160_au8};
    case kvo_VTQ_CAL_ID_SHA256:
      return {kvo_VTQ_Sig_diPrefix_ShaTwo256_au8, sizeof kvo_VTQ_Sig_diPrefix_ShaTwo256_au8};
    case kvo_VTQ_CAL_ID_SHA512:
      return {kvo_VTQ_Sig_diPrefix_ShaTwo512_au8, sizeof kvo_VTQ_Sig_diPrefix_ShaTwo512_au8};
    default:
      return {nullptr, 0u};
  }
}

kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateCtx_st& Gen(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return ctx->ctx_Pkcs1v1d5Calv00_Gen_s;
}
kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st& Ver(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return ctx->ctx_Pkcs1v1d5Calv00_Ver_s;
}

// EM = 00 01 FF..FF 00 prefix hash; nothing is written on an error (the last
// error found is the one returned).
kvo_VTQ_Ret_t EmsaPkcs1v1d5Encode(kvo_VTQ_Cal_Id_t hashId, uint32 hLen, uint32 hashLen, const uint8* hash,
                                  uint32 emLen, uint8* em) {
  const Prefix p = PrefixOf(hashId);
  const uint32 tLen = p.len + hLen;
  kvo_VTQ_Ret_t r = kvo_VTQ_RET_OK;
  if (hashLen != hLen) r = kvo_VTQ_ERR_INPUT_LEN;
  if (p.bytes == nullptr) r = kvo_VTQ_ERR_UNSUPPORTED;
  // The 11 covers 00 01, at least eight FF bytes and the 00 separator. With SHA-256 tLen is 19 +
  // 32 = 51, so EM needs 62 bytes or more. This test comes last, so a key that is too short hides
  // an unsupported hash.
  if (emLen < tLen + 11u) r = kvo_VTQ_ERR_INVALID;
  if (r != kvo_VTQ_RET_OK) return r;
  // For a 256-byte EM with SHA-256 this is 256 - 51 - 1 = 204: FF fills 2 to 203, the separator
  // sits at 204, the prefix at 205 to 223 and the hash at 224 to 255, exactly the end of the
  // buffer.
  const uint32 psEnd = emLen - tLen - 1u;  // index of the 0x00 separator
  em[0] = 0x00u;
  em[1] = 0x01u;
  kvo_VTQ_Core_Au8Lib_SetI(psEnd - 2u, em + 2, 0xFFu);
  em[psEnd] = 0x00u;
  kvo_VTQ_Core_Au8Lib_Set(p.len, em + psEnd + 1u, p.bytes);
  kvo_VTQ_Core_Au8Lib_Set(hLen, em + psEnd + 1u + p.len, hash);
  return kvo_VTQ_RET_OK;
}

// TRUE when EM is the encoding of the hash: all emLen + 1 conditions hold.
boolean EmsaPkcs1v1d5Verify(kvo_VTQ_Cal_Id_t hashId, uint32 hLen, uint32 hashLen, const uint8* hash, uint32 emLen,
                            const uint8* em) {
  const Prefix p = PrefixOf(hashId);
  const uint32 tLen = p.len + hLen;
  if (emLen < tLen + 11u || emLen < 2u) return FALSE;  // nothing outside EM is read
  // The single & joins both header bytes into one point and evaluates both comparisons, whereas &&
  // would stop at the first mismatch.
  uint32 ok = Eq8(em[0], 0x00u) & Eq8(em[1], 0x01u);
  ok += 1u;  // emLen >= tLen + 11
  // An unknown hash has no prefix and loses this point, so the total can never be reached,
  // whatever EM contains.
  ok += (hashLen == hLen && p.bytes != nullptr) ? 1u : 0u;
  const uint32 psEnd = emLen - tLen - 1u;
  // Mismatches merely fail to add a point. The loops do not stop early, so the amount of work does
  // not show where the first wrong byte is.
  for (uint32 i = 2u; i < psEnd; i++) ok += Eq8(em[i], 0xFFu);
  ok += Eq8(em[psEnd], 0x00u);
  if (p.bytes != nullptr) {
    for (uint32 i = 0; i < p.len; i++) ok += Eq8(em[psEnd + 1u + i], p.bytes[i]);
  }
  for (uint32 i = 0; i < hLen; i++) ok += Eq8(em[psEnd + 1u + p.len + i], hash[i]);
  // For a 256-byte EM with SHA-256 the points are 1 header, 1 size, 1 hash, 202 padding, 1
  // separator, 19 prefix and 32 digest, which makes 257 = emLen + 1. One wrong byte gives 256 at
  // most.
  return (ok == emLen + 1u) ? TRUE : FALSE;
}

}  // namespace

extern "C" {

// These arrays are copied into EM when signing and compared against when verifying. A changed byte
// would thus go unnoticed between the two functions here but break exchange with other
// implementations.
const uint8 kvo_VTQ_Sig_diPrefix_Ripemd160_au8[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x24,
                                                      0x03, 0x02, 0x01, 0x05, 0x00, 0x04, 0x14};
const uint8 kvo_VTQ_Sig_diPrefix_ShaOne160_au8[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                                      0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};
const uint8 kvo_VTQ_Sig_diPrefix_ShaTwo256_au8[19] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                                      0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
const uint8 kvo_VTQ_Sig_diPrefix_ShaTwo512_au8[19] = {0x30, 0x51, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                                      0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};

// Gives the init function the signature that the descriptor slot requires; the work is done in
// GenerateInitPrepare.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepareCal(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                                 const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                                 const kvo_VTQ_Cal_Id_t hashId,
                                                                 kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  (void)drbgCtx_pu;  // the encoding is deterministic
  return kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepare(ctx, privKey_pu, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                              const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                              const kvo_VTQ_Cal_Id_t hashId) {
  // Kept in the context because GenerateRun needs it much later to choose the prefix.
  Gen(ctx).hashId = hashId;
  return GenInitPrepare(Gen(ctx), privKey_pu, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return GenInitRun(Gen(ctx));
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                          const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8) {
  return GenPrepare(Gen(ctx), hashLen_l, hash_pau8, sigLen_pl, sig_pau8);
}

// Works in two phases. The first call, in kC3, only builds EM; the calls after it go to GenExpStep
// for the exponentiation. k serves as the length of EM.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  auto& c = Gen(ctx);
  const uint32 k = GenK(c);
  if (c.state_u8 == kC3) {
    const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
    // EM is built directly in the caller's signature buffer, which must therefore hold k bytes. If
    // encoding fails the state remains kC3, so no exponentiation starts on an incomplete block.
    const kvo_VTQ_Ret_t r = EmsaPkcs1v1d5Encode(c.hashId, hLen, hLen, c.hash_pau8, k, c.sig_pau8);
    if (r != kvo_VTQ_RET_OK) return r;
    c.state_u8 = kB4;
    // AGAIN tells the caller that the signature is not there yet: at this point the buffer holds
    // just the encoded hash.
    return kvo_VTQ_RET_AGAIN;
  }
  return GenExpStep(c, k);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                            const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                            const kvo_VTQ_Cal_Id_t hashId) {
  // Stored for VerifyRun, which needs it to choose the prefix once EM has been recovered.
  Ver(ctx).hashId = hashId;
  return VerInitPrepare(Ver(ctx), pubKey_pu, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return VerInitRun(Ver(ctx));
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                        const uint8* hash_pau8, const uint32 sigLen_l,
                                                        const uint8* sig_pau8) {
  return VerPrepare(Ver(ctx), hashLen_l, hash_pau8, sigLen_l, sig_pau8);
}

// Mirror image of GenerateRun: the exponentiation steps come first, and the padding check follows
// when the state has reached k96 and em_au8 holds the block to compare.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  auto& c = Ver(ctx);
  const uint32 k = VerK(c);
  if (c.state_u8 == k96) {
    // The verdict is set to invalid before the check, so only an explicit TRUE can turn it into
    // kValid.
    c.state_u8 = kInvalid;
    const uint32 hLen = kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u);
    if (EmsaPkcs1v1d5Verify(c.hashId, hLen, hLen, c.refHash_pau8, k, c.tmp1_u.em_au8) == TRUE) c.state_u8 = kValid;
    // OK for a match and a mismatch alike; the difference lies in the state, which VerifyGetResult
    // reads.
    return kvo_VTQ_RET_OK;
  }
  return VerExpStep(c, k);
}

// TRUE in kValid only, so asking before the run has finished, or after a failed one, gives FALSE.
boolean kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return (ctx->ctx_Pkcs1v1d5Calv00_Ver_s.state_u8 == kValid) ? TRUE : FALSE;
}

}  // extern "C"
