// RSA key records built from raw key bytes, RSASP1 and RSAVP1 on the
// step-wise exponentiation, and MGF1. Key records point into the caller's
// bytes; nothing is copied.
#include "kvo_VTQ_Pkc.h"

#include "kvo_VTQ_Core.h"
#include "vecu_ByteOrder.h"

extern "C" {

// Reads the first byte to choose the key family, then passes on the whole buffer, type byte
// included, because the RSA parser tests that byte again. Both RSA private forms go to one parser,
// which separates plain from CRT itself. The result is a union: after success only the member of
// the chosen family, rsa_u or eddsa_u, may be read.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                kvo_VTQ_PkC_Cal_PrivKey_ut* key) {
  // A raw key needs its type byte and at least one more byte. The exact length is left to the
  // family parser, which knows the layout.
  if (rawKeyLen < 2u) return kvo_VTQ_ERR_INVALID;
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV || rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_CRTPRIV) {
    return kvo_VTQ_PkC_Rsa_PrivKeyFromRawKey(rawKeyLen, rawKey, &key->rsa_u);
  }
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PRIV) {
    return kvo_VTQ_PkC_EdDsa_PrivKeyFromRawKey(rawKeyLen, rawKey, &key->eddsa_u);
  }
  return kvo_VTQ_ERR_INVALID;
}

// Public counterpart of the dispatch above. It accepts just the two public type bytes, so a
// private raw key ends in kvo_VTQ_ERR_INVALID.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Cal_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Cal_PubKey_ut* key) {
  if (rawKeyLen < 2u) return kvo_VTQ_ERR_INVALID;
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB) return kvo_VTQ_PkC_Rsa_PubKeyFromRawKey(rawKeyLen, rawKey, &key->rsa_u);
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB) {
    return kvo_VTQ_PkC_EdDsa_PubKeyFromRawKey(rawKeyLen, rawKey, &key->eddsa_u);
  }
  return kvo_VTQ_ERR_INVALID;
}

// Layout: type byte, modulus length and exponent length as two big-endian bytes each, then the
// modulus and the exponent back to back.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Rsa_PubKey_ut* key) {
  if (rawKeyLen <= 5u || rawKey[0] != kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB) return kvo_VTQ_ERR_INVALID;
  const uint32 ln = vecu::ReadBe16(rawKey + 1);
  const uint32 le = vecu::ReadBe16(rawKey + 3);
  // The length must match exactly, so both truncated keys and trailing bytes are refused. A
  // 256-byte modulus with a 3-byte exponent needs 5 + 256 + 3 = 264 bytes, with the exponent
  // starting at offset 261. Two 16-bit lengths plus 5 cannot overflow uint32.
  if (ln == 0u || le == 0u || rawKeyLen != 5u + ln + le) return kvo_VTQ_ERR_INVALID;
  return kvo_VTQ_PkC_Rsa_PubKeyFromOS(ln, rawKey + 5, le, rawKey + 5 + ln, key);
}

// Fills the record with the caller's pointers, so modulus and pubExp must stay alive and unchanged
// as long as the key, or a context prepared with it, is in use. An oversized modulus is refused
// before the record is touched.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PubKeyFromOS(uint32 modulusLen, const uint8* modulus, uint32 pubExpLen,
                                           const uint8* pubExp, kvo_VTQ_PkC_Rsa_PubKey_ut* key) {
  if (modulusLen > kvo_VTQ_PKC_RSA_MAX_MODULUS_LEN) return kvo_VTQ_ERR_BUFSIZE;
  key->pubKey_s.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB;
  key->pubKey_s.modulus_pau8 = modulus;
  key->pubKey_s.pubExp_pau8 = pubExp;
  key->pubKey_s.pubExpLen_l = pubExpLen;
  key->pubKey_s.modulusLen_l = modulusLen;
  return kvo_VTQ_RET_OK;
}

// Handles two layouts. The plain form has a 5-byte header followed by modulus and private
// exponent; the CRT form has an 11-byte header followed by five values. Neither the type byte nor
// the header is read before the length is known to cover it.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Rsa_PrivKey_ut* key) {
  if (rawKeyLen <= 5u) return kvo_VTQ_ERR_INVALID;
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV) {
    const uint32 ln = vecu::ReadBe16(rawKey + 1);
    const uint32 ld = vecu::ReadBe16(rawKey + 3);
    if (ln == 0u || ld == 0u || rawKeyLen != 5u + ln + ld) return kvo_VTQ_ERR_INVALID;
    return kvo_VTQ_PkC_Rsa_PrivKeyFromOS(ln, rawKey + 5, ld, rawKey + 5 + ln, key);
  }
  if (rawKey[0] == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_CRTPRIV && rawKeyLen > 11u) {
    uint32 len[5];
    // The sum starts at the header size: 1 type byte plus five 2-byte lengths is 11. Each length
    // is added as it is read, and a zero length ends the parse.
    uint32 sum = 11u;
    for (uint32 i = 0; i < 5u; i++) {
      len[i] = vecu::ReadBe16(rawKey + 1 + 2u * i);
      if (len[i] == 0u) return kvo_VTQ_ERR_INVALID;
      sum += len[i];
    }
    if (rawKeyLen != sum) return kvo_VTQ_ERR_INVALID;
    // The values lie back to back in the order of their lengths. With five lengths of 128 they
    // start at offsets 11, 139, 267, 395 and 523, and the key ends at 651, which is the sum
    // checked above.
    const uint8* p = rawKey + 11;
    const uint8* q = p + len[0];
    const uint8* dp = q + len[1];
    const uint8* dq = dp + len[2];
    const uint8* qi = dq + len[3];
    return kvo_VTQ_PkC_Rsa_CrtPrivKeyFromOS(len[0], p, len[1], q, len[2], dp, len[3], dq, len[4], qi, key);
  }
  return kvo_VTQ_ERR_INVALID;
}

// Checks the modulus against the size limit only. How the exponent length relates to the modulus
// length is tested later, in Sp1InitPrepare.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PrivKeyFromOS(uint32 modulusLen, const uint8* modulus, uint32 privExpLen,
                                            const uint8* privExp, kvo_VTQ_PkC_Rsa_PrivKey_ut* key) {
  if (modulusLen > kvo_VTQ_PKC_RSA_MAX_MODULUS_LEN) return kvo_VTQ_ERR_BUFSIZE;
  key->privKey_s.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV;
  key->privKey_s.modulus_pau8 = modulus;
  key->privKey_s.privExp_pau8 = privExp;
  key->privKey_s.privExpLen_l = privExpLen;
  key->privKey_s.modulusLen_l = modulusLen;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_CrtPrivKeyFromOS(uint32 primePLen, const uint8* primeP, uint32 primeQLen,
                                               const uint8* primeQ, uint32 privExpPLen, const uint8* privExpP,
                                               uint32 privExpQLen, const uint8* privExpQ, uint32 qInvLen,
                                               const uint8* qInv, kvo_VTQ_PkC_Rsa_PrivKey_ut* key) {
  if (primePLen > kvo_VTQ_PKC_RSA_MAX_CRT_LEN || primeQLen > kvo_VTQ_PKC_RSA_MAX_CRT_LEN ||
      qInvLen > kvo_VTQ_PKC_RSA_MAX_CRT_LEN) {
    return kvo_VTQ_ERR_BUFSIZE;
  }
  kvo_VTQ_PkC_Rsa_CrtPrivKey_st& k = key->crtPrivKey_s;
  // Marks the union as holding the CRT record. Sp1InitPrepare compares this type and turns away
  // anything but the plain form.
  k.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_CRTPRIV;
  k.primeP_pau8 = primeP;
  k.primeQ_pau8 = primeQ;
  k.privExpP_pau8 = privExpP;
  k.privExpQ_pau8 = privExpQ;
  k.qInv_pau8 = qInv;
  k.primePLen_l = primePLen;
  k.primeQLen_l = primeQLen;
  k.privExpPLen_l = privExpPLen;
  k.privExpQLen_l = privExpQLen;
  k.qInvLen_l = qInvLen;
  return kvo_VTQ_RET_OK;
}

// ---------------------------------------------------------------- RSASP1

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1InitPrepare(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                             const kvo_VTQ_PkC_Rsa_PrivKey_ut* key) {
  // The key pointer is cleared before any check, so after a refused key the Do calls find no key
  // and answer kvo_VTQ_ERR_STATE instead of using one from an earlier run.
  ctx->privKey_pu = nullptr;
  ctx->mpiTmpBuf_paL = work;
  ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
  // The type is tested first, and || stops there on a mismatch, so privKey_s is read only when the
  // union holds the plain record. An exponent longer than the modulus is refused; equal lengths
  // pass.
  if (key->keyType_e != kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV ||
      key->privKey_s.modulusLen_l < key->privKey_s.privExpLen_l) {
    return kvo_VTQ_ERR_INVALID;
  }
  // The context keeps a pointer to the key record, so the record itself, and not just its bytes,
  // must outlive the signing.
  ctx->privKey_pu = key;
  return kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&ctx->gigaExpCtx_s, work, key->privKey_s.modulusLen_l,
                                              key->privKey_s.modulus_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1InitRun(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx) {
  return kvo_VTQ_PkC_GigaEXPv1101_InitRun(&ctx->gigaExpCtx_s);
}

uint32 kvo_VTQ_PkC_Rsa_Sp1GetModulusLenBits(const kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx) {
  // Gives 0 as long as no key has been accepted, so callers can ask for the length without
  // tracking the state themselves.
  if (ctx->privKey_pu == nullptr) return 0u;
  return kvo_VTQ_Core_Au8Lib_GetLenBits(ctx->privKey_pu->privKey_s.modulusLen_l,
                                        ctx->privKey_pu->privKey_s.modulus_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1DoPrepare(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* m,
                                           kvo_VTQ_PkC_Mpi_Limb_t* s) {
  // Without an accepted key the exponentiation context is also put back to F0, so the refusal is
  // recorded there as well as in the return value.
  if (ctx->privKey_pu == nullptr) {
    ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const kvo_VTQ_PkC_Rsa_PrivKey_st& k = ctx->privKey_pu->privKey_s;
  return kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&ctx->gigaExpCtx_s, k.privExpLen_l, k.privExp_pau8, m, s);
}

// One slice of the exponentiation. This context stores neither m nor s, so a caller who spreads
// the work over several calls has to hold on to both buffers and pass the same pair again.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1DoRun(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* m,
                                       kvo_VTQ_PkC_Mpi_Limb_t* s) {
  if (ctx->privKey_pu == nullptr) {
    ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const kvo_VTQ_PkC_Rsa_PrivKey_st& k = ctx->privKey_pu->privKey_s;
  return kvo_VTQ_PkC_GigaEXPv1101_PowRun(&ctx->gigaExpCtx_s, k.privExpLen_l, k.privExp_pau8, m, s);
}

// ---------------------------------------------------------------- RSAVP1

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1InitPrepare(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                             const kvo_VTQ_PkC_Rsa_PubKey_ut* key) {
  // Everything is reset before the key is looked at, so a failed preparation leaves no key from an
  // earlier use behind.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  ctx->pubKey_ps = nullptr;
  ctx->mpiTmpBuf_paL = work;
  ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
  if (key->keyType_e != kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB) return kvo_VTQ_ERR_INVALID;
  const kvo_VTQ_PkC_Rsa_PubKey_st& k = key->pubKey_s;
  // e >= 3 as a big-endian number: a set byte before the last, or a last byte of 3 or more
  uint8 high = 0u;
  // ORs all bytes but the last. For 01 00 01 high becomes 1 and the exponent passes; for 00 02
  // high stays 0 and the last byte decides, so it is refused. Writing i + 1u < len keeps a zero
  // length from wrapping round.
  for (uint32 i = 0; i + 1u < k.pubExpLen_l; i++) high |= k.pubExp_pau8[i];
  // The zero length is tested first because the index pubExpLen_l - 1u would wrap otherwise.
  if (k.pubExpLen_l == 0u || (high == 0u && k.pubExp_pau8[k.pubExpLen_l - 1u] < 3u)) return kvo_VTQ_ERR_INVALID;
  // Set only once the exponent has passed; the later calls take a non-null pointer as the sign of
  // an accepted key.
  ctx->pubKey_ps = &key->pubKey_s;
  return kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&ctx->gigaExpCtx_s, work, k.modulusLen_l, k.modulus_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1InitRun(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx) {
  return kvo_VTQ_PkC_GigaEXPv1101_InitRun(&ctx->gigaExpCtx_s);
}

uint32 kvo_VTQ_PkC_Rsa_Vp1GetModulusLenBits(const kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx) {
  if (ctx->pubKey_ps == nullptr) return 0u;
  return kvo_VTQ_Core_Au8Lib_GetLenBits(ctx->pubKey_ps->modulusLen_l, ctx->pubKey_ps->modulus_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1DoPrepare(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                                           kvo_VTQ_PkC_Mpi_Limb_t* m) {
  // Same guard as for signing: no accepted key means F0 in the exponentiation context and
  // kvo_VTQ_ERR_STATE.
  if (ctx->pubKey_ps == nullptr) {
    ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  return kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&ctx->gigaExpCtx_s, ctx->pubKey_ps->pubExpLen_l,
                                             ctx->pubKey_ps->pubExp_pau8, s, m);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1DoRun(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                                       kvo_VTQ_PkC_Mpi_Limb_t* m) {
  if (ctx->pubKey_ps == nullptr) {
    ctx->gigaExpCtx_s.state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  return kvo_VTQ_PkC_GigaEXPv1101_PowRun(&ctx->gigaExpCtx_s, ctx->pubKey_ps->pubExpLen_l, ctx->pubKey_ps->pubExp_pau8,
                                         s, m);
}

// ---------------------------------------------------------------- MGF1

void kvo_VTQ_PkC_Mgf1Cal_Prepare(kvo_VTQ_PkC_Mgf1Cal_Ctx_st* ctx) { ctx->counter_u32 = 0u; }

// Writes one digest of mask, the hash of seed followed by the counter, so maskChunk needs room for
// a full digest. Longer masks take repeated calls with the same seed: 223 bytes with a 32-byte
// digest need 7 calls, and the caller drops the one surplus byte. Mgf1Cal_Prepare has to run
// before each new mask to restart the counter at 0.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mgf1Cal_Next(kvo_VTQ_PkC_Mgf1Cal_Ctx_st* ctx, kvo_VTQ_Hash_Cal_Ctx_ut* hashCtx,
                                       uint32 seedLen, const uint8* seed, uint8* maskChunk) {
  uint8 c[4];
  // The counter goes in most significant byte first: 258 becomes 00 00 01 02. Another byte order
  // would still match for chunk 0 and differ from chunk 1 on.
  for (uint32 i = 0; i < 4u; i++) c[i] = kvo_VTQ_Core_BitOps_ExtrByte(ctx->counter_u32, 3u - i);
  kvo_VTQ_Hash_Cal_Start(hashCtx);
  kvo_VTQ_Hash_Cal_Update(hashCtx, seedLen, seed);
  kvo_VTQ_Hash_Cal_Update(hashCtx, 4u, c);
  const kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Finish(hashCtx, kvo_VTQ_Hash_Cal_GetDigestLen(hashCtx), maskChunk);
  // The counter moves on even when Finish reports an error, so calling again yields the next
  // chunk, not the failed one. After a failure the mask has to be started afresh.
  ctx->counter_u32++;
  return r;
}

}  // extern "C"
