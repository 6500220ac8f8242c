// Ed25519 (PureEdDSA with SHA-512): key records and factories, step-wise
// signing and verification. Each Run step does one digest, one reduction
// step, one point operation or one field operation.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Pkc.h"
#include "vecu_ByteOrder.h"

namespace {

using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
constexpr uint16 N = kvo_VTQ_PKC_ED_LIMBS;
constexpr uint32 OPLEN = kvo_VTQ_PKC_ED_OPERAND_LEN;

// A state of the series 0x0F .. 0xF0 (high nibble 15 minus the low one).
bool InSeries(uint8 s, uint8 lowest, uint8 highest) {
  // The two nibbles of a state must add up to 15: 0xD2 gives 13 + 2 and passes, 0xD3 gives 16 and
  // is refused. The states count down as the work advances, so the lowest value is the latest
  // step.
  return ((s >> 4) + (s & 0x0Fu)) == 15u && s >= lowest && s <= highest;
}

// The volatile pointer keeps the compiler from dropping the stores as dead. The length counts
// limbs, not bytes.
void ClearWork(Limb* w, uint32 limbs) {
  volatile Limb* v = w;
  for (uint32 i = 0; i < limbs; i++) v[i] = 0u;
}

// Hashes up to three parts in order into a 64-byte digest. An empty second or third part is
// skipped, so its pointer may be null, and an empty message is fine; the first part is passed on
// whatever its length.
kvo_VTQ_Ret_t HashThree(kvo_VTQ_Hash_Cal_Ctx_ut* h, uint32 l1, const uint8* p1, uint32 l2, const uint8* p2,
                        uint32 l3, const uint8* p3, uint8* out) {
  kvo_VTQ_Hash_Cal_Start(h);
  kvo_VTQ_Hash_Cal_Update(h, l1, p1);
  if (l2 != 0u) kvo_VTQ_Hash_Cal_Update(h, l2, p2);
  if (l3 != 0u) kvo_VTQ_Hash_Cal_Update(h, l3, p3);
  return kvo_VTQ_Hash_Cal_Finish(h, 64u, out);
}

// Reverse a little-endian digest and read it as a 16-limb number.
void DigestToNumber(uint8* digest, Limb* n) {
  // The number reader takes big-endian bytes, hence the reversal, which is done in place and
  // leaves the caller's digest buffer reversed.
  kvo_VTQ_PkC_EdPtArith_SwapEndianness(64u, digest, digest);
  (void)kvo_VTQ_PkC_Mpi_FromOS(2u * N, 64u, digest, n);
}

// Key check steps inside InitRun.
constexpr uint8 INIT_HASH = 0u, INIT_MULT = 1u, INIT_ENCODE = 2u;

}  // namespace

extern "C" {

// ---------------------------------------------------------------- keys

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                  kvo_VTQ_PkC_EdDsa_PrivKey_ut* key) {
  // Layout: type byte, curve byte, two-byte private length, private key, two-byte public length,
  // public key. With 32-byte halves that makes 6 + 32 + 32 = 70 bytes. More than 4 bytes are
  // required first so that the header can be read.
  if (rawKeyLen <= 4u || rawKey[0] != kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PRIV) return kvo_VTQ_ERR_INVALID;
  const uint32 lk = vecu::ReadBe16(rawKey + 2);
  // Leaves room for the second length field and at least one public key byte before that field is
  // read: with lk = 32 the record must have 39 bytes or more.
  if (lk == 0u || lk + 6u >= rawKeyLen) return kvo_VTQ_ERR_INVALID;
  const uint32 la = vecu::ReadBe16(rawKey + 4 + lk);
  // The total must match exactly, so trailing bytes are refused as well as missing ones.
  if (la == 0u || rawKeyLen != 6u + lk + la) return kvo_VTQ_ERR_INVALID;
  return kvo_VTQ_PkC_EdDsa_PrivKeyFromOS(lk, rawKey + 4, la, rawKey + 6 + lk,
                                         static_cast<kvo_VTQ_PkC_EdCurves_CurveId_et>(rawKey[1]), key);
}

// Keeps pointers to both halves instead of copying them, so the key bytes must outlive the record.
// Type and curve are written before the checks, lengths and pointers after them; use the record
// only when the result is OK.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PrivKeyFromOS(uint32 privKeyLen, const uint8* privKey, uint32 pubKeyLen,
                                              const uint8* pubKey, kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                              kvo_VTQ_PkC_EdDsa_PrivKey_ut* key) {
  kvo_VTQ_PkC_EdDsa_PrivKey_st* k = &key->privKey_s;
  k->keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PRIV;
  k->curveId_e = curveId;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = nullptr;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdCurves_GetCurve(curveId, &c);
  if (r != kvo_VTQ_RET_OK) return r;
  if (privKeyLen != c->operandSize_l || pubKeyLen != c->operandSize_l) return kvo_VTQ_ERR_INPUT_LEN;
  k->privKeyLen_l = privKeyLen;
  k->privKey_pau8 = privKey;
  k->pubKeyLen_l = pubKeyLen;
  k->pubKey_pau8 = pubKey;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                 kvo_VTQ_PkC_EdDsa_PubKey_ut* key) {
  // Layout: type byte, curve byte, two-byte length, key. A 32-byte key therefore needs exactly 4 +
  // 32 = 36 bytes.
  if (rawKeyLen <= 4u || rawKey[0] != kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB) return kvo_VTQ_ERR_INVALID;
  const uint32 la = vecu::ReadBe16(rawKey + 2);
  if (la == 0u || rawKeyLen != 4u + la) return kvo_VTQ_ERR_INVALID;
  return kvo_VTQ_PkC_EdDsa_PubKeyFromOS(la, rawKey + 4, static_cast<kvo_VTQ_PkC_EdCurves_CurveId_et>(rawKey[1]),
                                        key);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PubKeyFromOS(uint32 pubKeyLen, const uint8* pubKey,
                                             kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                             kvo_VTQ_PkC_EdDsa_PubKey_ut* key) {
  // As with the private record, the key bytes are referenced, not copied, and must stay in place
  // while the record or a context using it lives.
  kvo_VTQ_PkC_EdDsa_PubKey_st* k = &key->pubKey_s;
  k->keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB;
  k->curveId_e = curveId;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = nullptr;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdCurves_GetCurve(curveId, &c);
  if (r != kvo_VTQ_RET_OK) return r;
  if (pubKeyLen != c->operandSize_l) return kvo_VTQ_ERR_INPUT_LEN;
  k->pubKeyLen_l = pubKeyLen;
  k->pubKey_pau8 = pubKey;
  return kvo_VTQ_RET_OK;
}

// ---------------------------------------------------------------- signing

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenInitPrepare(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx, Limb* work,
                                                  const kvo_VTQ_PkC_EdDsa_PrivKey_ut* key, kvo_VTQ_Cal_Id_t hashId) {
  // The context stays in the error state until the last check has passed, so the run step refuses
  // a context whose preparation failed.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  ctx->initStep_u8 = INIT_HASH;
  ctx->privKey_pu = key;
  ctx->mpiTmpBuf_paL = work;
  ctx->curve_ps = nullptr;
  if (key->keyType_e != kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PRIV) return kvo_VTQ_ERR_UNSUPPORTED;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdCurves_GetCurve(key->privKey_s.curveId_e, &ctx->curve_ps);
  if (r != kvo_VTQ_RET_OK) return r;
  // R B takes limbs 0 to 31 of the work buffer. The multiplier is later given the same buffer and
  // puts its running point in the same limbs, so its closing copy goes onto itself.
  kvo_VTQ_PkC_EdCurves_InitPoint(&ctx->ptRB_s, N, work, work + 8, work + 16, work + 24);
  if (kvo_VTQ_Hash_Cal_Factory(&ctx->hashCtx_u, hashId) != kvo_VTQ_RET_OK) return kvo_VTQ_ERR_UNSUPPORTED;
  ctx->hashLen_l = kvo_VTQ_Hash_Cal_GetDigestLen(&ctx->hashCtx_u);
  // The digest must be twice the operand, 64 bytes for 32: one half becomes the secret scalar, the
  // other the prefix for r. HashThree also relies on 64.
  if (ctx->hashLen_l != 2u * ctx->curve_ps->operandSize_l) return kvo_VTQ_ERR_INVALID;
  // Both halves are read as 32 bytes.
  if (key->privKey_s.pubKeyLen_l != OPLEN || key->privKey_s.privKeyLen_l != OPLEN) return kvo_VTQ_ERR_INVALID;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
  return kvo_VTQ_RET_OK;
}

// Hashes and clamps the private key, then derives a B and refuses a record
// whose stored public key is not that point: the signature's second digest
// covers the stored key, so a wrong one would give signatures no key
// verifies and, with two public keys, would reveal a.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenInitRun(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx) {
  if (ctx->state_u8 != kvo_VTQ_PKC_STATE_E1) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const kvo_VTQ_PkC_EdDsa_PrivKey_st* k = &ctx->privKey_pu->privKey_s;
  Limb* w = ctx->mpiTmpBuf_paL;
  uint8* h = ctx->privKeyHash_au8;
  kvo_VTQ_Ret_t r = kvo_VTQ_RET_OK;
  switch (ctx->initStep_u8) {
    case INIT_HASH:
      r = HashThree(&ctx->hashCtx_u, k->privKeyLen_l, k->privKey_pau8, 0u, nullptr, 0u, nullptr, h);
      if (r != kvo_VTQ_RET_OK) break;
      // Clamping works on the little-endian scalar: the low three bits are cleared, which makes it
      // a multiple of 8, bit 255 is cleared and bit 254 is set. A last byte of 0x9A becomes 0x1A
      // and then 0x5A.
      h[0] &= 0xF8u;
      h[31] &= 0x7Fu;
      h[31] |= 0x40u;
      // Only the scalar half is turned big-endian, the order in which the multiplier walks it.
      // Bytes 32 to 63 keep the digest order, since they are hashed as they are.
      kvo_VTQ_PkC_EdPtArith_SwapEndianness(32u, h, h);
      r = kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx->pMultExpCtx_s, k->curveId_e, w);
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_EdPMultv00001_InitRun(&ctx->pMultExpCtx_s);
      if (r == kvo_VTQ_RET_OK) {
        r = kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx->pMultExpCtx_s, OPLEN, h, &ctx->curve_ps->basePoint_s,
                                                  &ctx->ptRB_s);
      }
      if (r != kvo_VTQ_RET_OK) break;
      ctx->initStep_u8 = INIT_MULT;
      return kvo_VTQ_RET_AGAIN;
    case INIT_MULT:
      r = kvo_VTQ_PkC_EdPMultv00001_MultRun(&ctx->pMultExpCtx_s, OPLEN, h, &ctx->curve_ps->basePoint_s,
                                            &ctx->ptRB_s);
      // The multiplier keeps its own position, so the same step is entered again until it reports
      // something other than AGAIN.
      if (r == kvo_VTQ_RET_AGAIN) return r;
      if (r != kvo_VTQ_RET_OK) break;
      // The encoder's scratch starts at limb 40, clear of the point in limbs 0 to 31 that it still
      // has to read.
      kvo_VTQ_PkC_EdArith_PtToUint8Prepare(&ctx->ptToUint8Ctx, N, w + 40);
      ctx->initStep_u8 = INIT_ENCODE;
      return kvo_VTQ_RET_AGAIN;
    case INIT_ENCODE: {
      r = kvo_VTQ_PkC_EdArith_PtToUint8Run(&ctx->ptToUint8Ctx, ctx->curve_ps, &ctx->ptRB_s, ctx->u8TmpBuf_au8);
      if (r == kvo_VTQ_RET_AGAIN) return r;
      if (r != kvo_VTQ_RET_OK) break;
      uint8 diff = 0u;
      // Differences are gathered over all 32 bytes without an early exit, so the run time does not
      // tell where the first mismatch is.
      for (uint32 i = 0; i < OPLEN; i++) diff |= static_cast<uint8>(ctx->u8TmpBuf_au8[i] ^ k->pubKey_pau8[i]);
      if (diff != 0u) {
        r = kvo_VTQ_ERR_INVALID;
        break;
      }
      // The scratch is wiped but the key hash stays in the context: each signature takes its
      // prefix and the scalar a from it.
      ClearWork(w, kvo_VTQ_PKC_EDDSA_SIGGEN_TMP_LIMBS);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_OK;
    }
    default:
      r = kvo_VTQ_ERR_STATE;
      break;
  }
  // Common exit for failures, including a public key that does not match: scratch and key hash are
  // wiped, and the context has to go through InitPrepare again.
  ClearWork(w, kvo_VTQ_PKC_EDDSA_SIGGEN_TMP_LIMBS);
  for (uint32 i = 0; i < 64u; i++) h[i] = 0u;
  ctx->initStep_u8 = INIT_HASH;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenDoPrepare(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx) {
  // Accepts every state from a finished initialisation down to the last signing step. A finished
  // signature leaves 0x0F, so one context can sign repeatedly, and a half-done signature can be
  // dropped and begun anew.
  if (!InSeries(ctx->state_u8, 0x0Fu, kvo_VTQ_PKC_STATE_D2)) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
  return kvo_VTQ_RET_OK;
}

// Signs, a step per call (AGAIN until done): r from the hash of the key's
// prefix and the message, R = r B encoded into rOut, k from the hash of R, the
// public key and the message, and S = r + k a mod L into sOut. The work
// buffer is cleared on failure.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenDoRun(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx, uint32 msgLen, const uint8* msg,
                                            uint8* rOut, uint8* sOut) {
  const kvo_VTQ_PkC_EdDsa_PrivKey_st* k = &ctx->privKey_pu->privKey_s;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = ctx->curve_ps;
  Limb* w = ctx->mpiTmpBuf_paL;
  uint8* t = ctx->u8TmpBuf_au8;
  kvo_VTQ_Ret_t r = kvo_VTQ_RET_OK;
  // The state moves to next only when the step returns OK. On AGAIN it stays, and the following
  // call repeats the step.
  uint8 next = ctx->state_u8;
  switch (ctx->state_u8) {
    case 0xC3u:
      // The second half of the key hash serves as the prefix. The message is hashed here and again
      // in step 0x3C, so the caller must pass the same bytes throughout.
      r = HashThree(&ctx->hashCtx_u, 32u, ctx->privKeyHash_au8 + 32, msgLen, msg, 0u, nullptr, t);
      next = 0xB4u;
      break;
    case 0xB4u:
      // The digest fills limbs 32 to 47. After reduction r sits in limbs 32 to 39 and must survive
      // there until S is formed in the last step.
      DigestToNumber(t, w + 32);
      kvo_VTQ_PkC_Mpi_ModReductionPrepare(&ctx->reductionCtx_s, N, c->orderBP_paL, 2u * N);
      next = 0xA5u;
      break;
    case 0xA5u:
      r = kvo_VTQ_PkC_Mpi_ModReductionRun(&ctx->reductionCtx_s, c->orderBP_paL, w + 32);
      next = 0x96u;
      break;
    case 0x96u:
      // The multiplier reads its scalar from t on every call, so t must not change until step 0x69
      // is done. The copy of r in limbs 32 to 39 is kept.
      r = kvo_VTQ_PkC_Mpi_ToOS(N, w + 32, OPLEN, t);
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx->pMultExpCtx_s, k->curveId_e, w);
      next = 0x87u;
      break;
    case 0x87u:
      r = kvo_VTQ_PkC_EdPMultv00001_InitRun(&ctx->pMultExpCtx_s);
      next = 0x78u;
      break;
    case 0x78u:
      r = kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx->pMultExpCtx_s, OPLEN, t, &c->basePoint_s, &ctx->ptRB_s);
      next = 0x69u;
      break;
    case 0x69u:
      r = kvo_VTQ_PkC_EdPMultv00001_MultRun(&ctx->pMultExpCtx_s, OPLEN, t, &c->basePoint_s, &ctx->ptRB_s);
      next = 0x5Au;
      break;
    case 0x5Au:
      // Scratch from limb 40 on spares both the point below limb 32 and r in limbs 32 to 39.
      kvo_VTQ_PkC_EdArith_PtToUint8Prepare(&ctx->ptToUint8Ctx, N, w + 40);
      next = 0x4Bu;
      break;
    case 0x4Bu:
      r = kvo_VTQ_PkC_EdArith_PtToUint8Run(&ctx->ptToUint8Ctx, c, &ctx->ptRB_s, rOut);
      next = 0x3Cu;
      break;
    case 0x3Cu:
      // R is read back from the caller's output buffer, which must therefore stay untouched
      // between the calls.
      r = HashThree(&ctx->hashCtx_u, OPLEN, rOut, k->pubKeyLen_l, k->pubKey_pau8, msgLen, msg, t);
      next = 0x2Du;
      break;
    case 0x2Du:
      // The point has been encoded by now, so its limbs can take the digest for k; r further up is
      // not touched.
      DigestToNumber(t, w);
      kvo_VTQ_PkC_Mpi_ModReductionPrepare(&ctx->reductionCtx_s, N, c->orderBP_paL, 2u * N);
      next = 0x1Eu;
      break;
    case 0x1Eu:
      r = kvo_VTQ_PkC_Mpi_ModReductionRun(&ctx->reductionCtx_s, c->orderBP_paL, w);
      next = 0x0Fu;
      break;
    case 0x0Fu: {
      Limb s[N];
      (void)kvo_VTQ_PkC_Mpi_FromOS(N, OPLEN, ctx->privKeyHash_au8, w + 8);
      // The secret scalar was loaded into limbs 8 to 15, over the upper half of k that the
      // reduction has used up. It may exceed L, which is fine because the full product is reduced.
      r = kvo_VTQ_PkC_EdArith_ModMultN(c, N, w, w + 8, s);
      if (r == kvo_VTQ_RET_OK) {
        // Both terms are below L, so one modular addition gives S: if k a mod L were L - 1 and r
        // were 3, S would be 2.
        kvo_VTQ_PkC_Mpi_ModAdd(N, s, w + 32, c->orderBP_paL, s);
        r = kvo_VTQ_PkC_Mpi_ToOS(N, s, OPLEN, sOut);
        // S is written big-endian first and then reversed in place, as the signature carries it
        // little-endian.
        kvo_VTQ_PkC_EdPtArith_SwapEndianness(OPLEN, sOut, sOut);
      }
      for (uint16 i = 0; i < N; i++) s[i] = 0u;
      if (r != kvo_VTQ_RET_OK) break;
      return kvo_VTQ_RET_OK;
    }
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
  if (r == kvo_VTQ_RET_OK) {
    ctx->state_u8 = next;
    return kvo_VTQ_RET_AGAIN;
  }
  // AGAIN must leave before the wipe below, because the interrupted step still needs its scratch.
  if (r == kvo_VTQ_RET_AGAIN) return r;
  ClearWork(w, kvo_VTQ_PKC_EDDSA_SIGGEN_TMP_LIMBS);
  return r;
}

// Returns 0 until preparation has found a curve.
uint32 kvo_VTQ_PkC_EdDsa_SigGenGetOperandLen(const kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx) {
  return (ctx->curve_ps == nullptr) ? 0u : ctx->curve_ps->operandSize_l;
}

// ---------------------------------------------------------------- verification

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerInitPrepare(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx, Limb* work,
                                                  const kvo_VTQ_PkC_EdDsa_PubKey_ut* key, kvo_VTQ_Cal_Id_t hashId) {
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  ctx->pubKey_pu = key;
  ctx->mpiTmpBuf_paL = work;
  ctx->curve_ps = nullptr;
  if (key->keyType_e != kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB) return kvo_VTQ_ERR_UNSUPPORTED;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdCurves_GetCurve(key->pubKey_s.curveId_e, &ctx->curve_ps);
  if (r != kvo_VTQ_RET_OK) return r;
  // Work buffer map: S B in limbs 0 to 31, the product with the public key in 32 to 63, the
  // decoded public key in 64 to 95. The verification steps write below limb 64 only, so the key is
  // decoded once for many signatures.
  kvo_VTQ_PkC_EdCurves_InitPoint(&ctx->ptSB_s, N, work, work + 8, work + 16, work + 24);
  kvo_VTQ_PkC_EdCurves_InitPoint(&ctx->ptHRAMA_s, N, work + 32, work + 40, work + 48, work + 56);
  kvo_VTQ_PkC_EdCurves_InitPoint(&ctx->pubKeyA_s, N, work + 64, work + 72, work + 80, work + 88);
  // The decoder borrows limbs 0 to 31, which is possible because S B is not computed until the key
  // has been decoded.
  kvo_VTQ_PkC_EdArith_Uint8ToPtPrepare(&ctx->uint8ToPtCtx_s, N, work);
  if (kvo_VTQ_Hash_Cal_Factory(&ctx->hashCtx_u, hashId) != kvo_VTQ_RET_OK) return kvo_VTQ_ERR_UNSUPPORTED;
  ctx->hashLen_l = kvo_VTQ_Hash_Cal_GetDigestLen(&ctx->hashCtx_u);
  if (ctx->hashLen_l != 2u * ctx->curve_ps->operandSize_l) return kvo_VTQ_ERR_INVALID;
  if (key->pubKey_s.pubKeyLen_l != OPLEN) return kvo_VTQ_ERR_INVALID;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerInitRun(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx) {
  const kvo_VTQ_PkC_EdDsa_PubKey_st* k = &ctx->pubKey_pu->pubKey_s;
  if (ctx->state_u8 == kvo_VTQ_PKC_STATE_E1) {
    const kvo_VTQ_Ret_t r =
        kvo_VTQ_PkC_EdArith_Uint8ToPtRun(&ctx->uint8ToPtCtx_s, ctx->curve_ps, k->pubKeyLen_l, k->pubKey_pau8,
                                         &ctx->pubKeyA_s);
    if (r == kvo_VTQ_RET_OK) {
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_AGAIN;
    }
    if (r != kvo_VTQ_RET_AGAIN) ctx->uint8ToPtCtx_s.state_u8 = kvo_VTQ_PKC_STATE_E1;  // a later call starts anew
    return r;
  }
  if (ctx->state_u8 == kvo_VTQ_PKC_STATE_D2) {
    const Limb zero[N] = {0u};
    // Negates the public key so that S B - k A becomes a plain addition later. The negative of (x,
    // y) is (-x, y), and T = x y changes sign with x; Y and Z stay. For x = 5 the result is p - 5.
    kvo_VTQ_PkC_Mpi_ModSub(N, zero, ctx->pubKeyA_s.x_paL, ctx->curve_ps->fieldOrderP_paL, ctx->pubKeyA_s.x_paL);
    kvo_VTQ_PkC_Mpi_ModSub(N, zero, ctx->pubKeyA_s.t_paL, ctx->curve_ps->fieldOrderP_paL, ctx->pubKeyA_s.t_paL);
    // Leaving D2 makes the negation happen once per initialisation; a second pass would turn the
    // key back.
    ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
    return kvo_VTQ_RET_OK;
  }
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  return kvo_VTQ_ERR_STATE;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerDoPrepare(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx) {
  const uint8 s = ctx->state_u8;
  // A finished verification, whatever its verdict, may be followed by another one with the same
  // key, and so may one that was abandoned midway.
  if (!InSeries(s, 0x0Fu, kvo_VTQ_PKC_STATE_C3) && s != kvo_VTQ_PKC_EDDSA_STATE_VALID &&
      s != kvo_VTQ_PKC_EDDSA_STATE_INVALID) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  ctx->state_u8 = kvo_VTQ_PKC_STATE_B4;
  return kvo_VTQ_RET_OK;
}

// Verifies, a step per call: k from the hash of R, the public key and the
// message, then S B - k A (S must be below the group order), encoded and
// compared with R in constant time. The context's state ends VALID or
// INVALID.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerDoRun(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx, uint32 msgLen, const uint8* msg,
                                            const uint8* rIn, const uint8* sIn) {
  const kvo_VTQ_PkC_EdDsa_PubKey_st* k = &ctx->pubKey_pu->pubKey_s;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = ctx->curve_ps;
  Limb* w = ctx->mpiTmpBuf_paL;
  uint8* t = ctx->u8TmpBuf_au8;
  kvo_VTQ_Ret_t r = kvo_VTQ_RET_OK;
  uint8 next = ctx->state_u8;
  switch (ctx->state_u8) {
    case 0xB4u:
      // R and the public key are hashed as the bytes received, not as re-encoded points.
      r = HashThree(&ctx->hashCtx_u, OPLEN, rIn, k->pubKeyLen_l, k->pubKey_pau8, msgLen, msg, t);
      next = 0xA5u;
      break;
    case 0xA5u:
      DigestToNumber(t, w);
      kvo_VTQ_PkC_Mpi_ModReductionPrepare(&ctx->reductionCtx_s, N, c->orderBP_paL, 2u * N);
      next = 0x96u;
      break;
    case 0x96u:
      r = kvo_VTQ_PkC_Mpi_ModReductionRun(&ctx->reductionCtx_s, c->orderBP_paL, w);
      next = 0x87u;
      break;
    case 0x87u:
      // k must be saved to t first: it lies in limbs 0 to 7, which the multiplier takes over for
      // its running point.
      r = kvo_VTQ_PkC_Mpi_ToOS(N, w, OPLEN, t);
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx->pMultExpCtx_s, k->curveId_e, w);
      next = 0x78u;
      break;
    case 0x78u:
      r = kvo_VTQ_PkC_EdPMultv00001_InitRun(&ctx->pMultExpCtx_s);
      next = 0x69u;
      break;
    case 0x69u:
      // The key was negated during initialisation, so this yields -k A. The result goes to limbs
      // 32 to 63, out of reach of the second multiplication's running point.
      r = kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx->pMultExpCtx_s, OPLEN, t, &ctx->pubKeyA_s, &ctx->ptHRAMA_s);
      next = 0x5Au;
      break;
    case 0x5Au:
      r = kvo_VTQ_PkC_EdPMultv00001_MultRun(&ctx->pMultExpCtx_s, OPLEN, t, &ctx->pubKeyA_s, &ctx->ptHRAMA_s);
      next = 0x4Bu;
      break;
    case 0x4Bu:
      kvo_VTQ_PkC_EdPtArith_SwapEndianness(OPLEN, sIn, t);
      (void)kvo_VTQ_PkC_Mpi_FromOS(N, OPLEN, t, w);
      // An S equal to L or above ends the run as INVALID; otherwise S and S + L would both verify
      // for one message. OK here means that the check was completed, and the verdict is in the
      // state.
      if (kvo_VTQ_PkC_Mpi_Compare(N, w, c->orderBP_paL) >= 0) {
        ctx->state_u8 = kvo_VTQ_PKC_EDDSA_STATE_INVALID;
        return kvo_VTQ_RET_OK;
      }
      // No new InitRun is needed: a finished multiplication leaves the multiplier in the state
      // this call accepts.
      r = kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx->pMultExpCtx_s, OPLEN, t, &c->basePoint_s, &ctx->ptSB_s);
      next = 0x3Cu;
      break;
    case 0x3Cu:
      r = kvo_VTQ_PkC_EdPMultv00001_MultRun(&ctx->pMultExpCtx_s, OPLEN, t, &c->basePoint_s, &ctx->ptSB_s);
      next = 0x2Du;
      break;
    case 0x2Du:
      // T of the sum is not requested because the encoder reads only X, Y and Z. The sum may
      // overwrite its first operand, since the addition reads all inputs before writing.
      r = kvo_VTQ_PkC_EdArith_PtAdd(c, FALSE, &ctx->ptSB_s, &ctx->ptHRAMA_s, &ctx->ptSB_s);
      // The encoder's scratch overlays the second product, which has just been used up by the
      // addition.
      if (r == kvo_VTQ_RET_OK) kvo_VTQ_PkC_EdArith_PtToUint8Prepare(&ctx->ptToUint8Ctx, N, w + 32);
      next = 0x1Eu;
      break;
    case 0x1Eu:
      r = kvo_VTQ_PkC_EdArith_PtToUint8Run(&ctx->ptToUint8Ctx, c, &ctx->ptSB_s, t);
      next = 0x0Fu;
      break;
    case 0x0Fu: {
      uint8 diff = 0u;
      for (uint32 i = 0; i < OPLEN; i++) diff |= static_cast<uint8>(t[i] ^ rIn[i]);
      // Both verdicts return OK, so callers must ask for the result and not rely on the return
      // code.
      ctx->state_u8 = (diff == 0u) ? kvo_VTQ_PKC_EDDSA_STATE_VALID : kvo_VTQ_PKC_EDDSA_STATE_INVALID;
      return kvo_VTQ_RET_OK;
    }
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
  if (r == kvo_VTQ_RET_OK) {
    ctx->state_u8 = next;
    return kvo_VTQ_RET_AGAIN;
  }
  return r;
}

// FALSE also covers a run that is unfinished or has failed, so the answer counts as a verdict only
// after DoRun has returned OK.
boolean kvo_VTQ_PkC_EdDsa_SigVerGetResult(const kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx) {
  return (ctx->state_u8 == kvo_VTQ_PKC_EDDSA_STATE_VALID) ? TRUE : FALSE;
}

uint32 kvo_VTQ_PkC_EdDsa_SigVerGetOperandLen(const kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx) {
  return (ctx->curve_ps == nullptr) ? 0u : ctx->curve_ps->operandSize_l;
}

}  // extern "C"
