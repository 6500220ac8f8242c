// MAC family: table, factory, dispatch, the CBC-MAC part and CMAC.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Mac.h"

extern "C" {

// ---- CBC-MAC part: chaining value and collected bytes ----

void kvo_VTQ_Mac_CbcmacCal_Start(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 totalInputLen_l) {
  (void)totalInputLen_l;
  // The key schedule and subkeys are not touched, so one SetupKey serves many messages.
  ctx->cbcmac_s.msgOffset_l = 0u;
  // Message bytes are XORed into this buffer, so it must begin as the zero chaining value of
  // CBC-MAC.
  kvo_VTQ_Core_Au8Lib_SetI(sizeof ctx->cbcmac_s.cvXorMsg_au8, ctx->cbcmac_s.cvXorMsg_au8, 0u);
}

// A block is encrypted only when more data follows it, so the last block,
// complete or not, stays open for the finish.
void kvo_VTQ_Mac_CbcmacCal_Update(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  kvo_VTQ_Mac_CbcmacCal_AbstractCtx_st& c = ctx->cbcmac_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  const uint8* in = input_pau8;
  uint32 left = inputLen_l;
  // The strict comparison keeps the last block open. With 16-byte blocks, 32 bytes encrypt one
  // block and leave msgOffset_l = 16; one more byte then makes 17 > 16 and releases the waiting
  // block.
  while (c.msgOffset_l + left > b) {
    // Is 0 when a complete block was left waiting; the XOR then covers nothing and the block is
    // just encrypted.
    const uint32 n = b - c.msgOffset_l;
    // The message is XORed onto the chaining value in place, so one buffer serves as both chaining
    // value and collected data.
    kvo_VTQ_Core_Au8Lib_Xor(n, c.cvXorMsg_au8 + c.msgOffset_l, c.cvXorMsg_au8 + c.msgOffset_l, in);
    kvo_VTQ_Blkc_Cal_Encrypt(&c.blkcCtx_u, c.cvXorMsg_au8, c.cvXorMsg_au8);
    in += n;
    left -= n;
    c.msgOffset_l = 0u;
  }
  // At most the rest of the block is left here, so msgOffset_l never exceeds b. Empty input
  // changes nothing.
  kvo_VTQ_Core_Au8Lib_Xor(left, c.cvXorMsg_au8 + c.msgOffset_l, c.cvXorMsg_au8 + c.msgOffset_l, in);
  c.msgOffset_l += left;
}

// Reports the full block as tag length, although the CMAC finish also accepts shorter tags.
uint32 kvo_VTQ_Mac_CbcmacCal_GetTagLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetBlockLen(&ctx->cbcmac_s.blkcCtx_u);
}

uint32 kvo_VTQ_Mac_CbcmacCal_GetBlockLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetBlockLen(&ctx->cbcmac_s.blkcCtx_u);
}

uint32 kvo_VTQ_Mac_CbcmacCal_GetKeyLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetKeyLen(&ctx->cbcmac_s.blkcCtx_u);
}

// ---- CMAC ----

kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_Init(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t blkcId) {
  // The cipher context is nested in the MAC context, so choosing the cipher here is what later key
  // setup and encryption rely on.
  kvo_VTQ_Blkc_Cal_Ctx_ut* blkc = &ctx->cmac_s.cbcmacCtx_s.blkcCtx_u;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Blkc_Cal_Factory(blkc, blkcId);
  if (r != kvo_VTQ_RET_OK) return r;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(blkc);
  // The subkey derivation has reduction constants for 16-byte and 8-byte blocks only.
  return (b == 16u || b == 8u) ? kvo_VTQ_RET_OK : kvo_VTQ_ERR_INVALID;
}

namespace {

// One subkey step: dst = src shifted left by one bit, R XORed into the last
// byte when a 1 was shifted out (without a branch on the key-dependent bit).
void NextSubkey(uint32 b, uint8* dst, const uint8* src) {
  // Low byte of the reduction polynomial for doubling in the field of 2^128 or 2^64 elements, as
  // CMAC defines it.
  const uint8 r = (b == 16u) ? 0x87u : 0x1Bu;
  const uint8 out = kvo_VTQ_Core_Au8Lib_Shl1(b, dst, src);
  // The mask relies on out being 0 or 1: 0 gives 0 and leaves the byte alone, 1 gives all ones and
  // applies r in full.
  dst[b - 1u] ^= (uint8)(r & (0u - out));
}

}  // namespace

kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_SetupKey(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 keyLen_l,
                                              const uint8* key_pau8) {
  kvo_VTQ_Mac_CmacCalv00_Ctx_st& c = ctx->cmac_s;
  kvo_VTQ_Blkc_Cal_Ctx_ut* blkc = &c.cbcmacCtx_s.blkcCtx_u;
  // Init must have succeeded before this, as the expected key length comes from the chosen cipher.
  if (keyLen_l != kvo_VTQ_Blkc_Cal_GetKeyLen(blkc)) return kvo_VTQ_ERR_KEY_LEN;
  kvo_VTQ_Blkc_Cal_KeySchedule(blkc, key_pau8);
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(blkc);
  // k2 serves as scratch space for the encryption of the zero block, which needs the key schedule
  // from above.
  kvo_VTQ_Core_Au8Lib_SetI(b, c.k2_au8, 0u);
  kvo_VTQ_Blkc_Cal_Encrypt(blkc, c.k2_au8, c.k2_au8);  // L
  // The order matters: k1 is derived from L while k2 still holds it, then k2 is overwritten with
  // the subkey derived from k1.
  NextSubkey(b, c.k1_au8, c.k2_au8);
  NextSubkey(b, c.k2_au8, c.k1_au8);
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_Finish(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 tagLen_l, uint8* tag_pau8,
                                            const boolean generateNotVerify_b) {
  kvo_VTQ_Mac_CmacCalv00_Ctx_st& c = ctx->cmac_s;
  kvo_VTQ_Mac_CbcmacCal_AbstractCtx_st& m = c.cbcmacCtx_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&m.blkcCtx_u);
  // Tags of 8 bytes up to the block length are accepted; with an 8-byte block cipher only 8
  // remains. Both checks come before any change to the chaining buffer.
  if (tagLen_l < 8u) return kvo_VTQ_ERR_TAG_LEN;
  if (tagLen_l > b) return kvo_VTQ_ERR_INVALID;
  // A complete last block takes k1, a padded one k2, so a message and its padded form get
  // different tags. An empty message has offset 0 and takes the padded path.
  if (m.msgOffset_l == b) {
    kvo_VTQ_Core_Au8Lib_Xor(b, m.cvXorMsg_au8, m.cvXorMsg_au8, c.k1_au8);
  } else {
    // XORed rather than stored, because the buffer already holds the chaining value. The zero
    // bytes of the padding need no step, as XOR with 0 changes nothing.
    m.cvXorMsg_au8[m.msgOffset_l] ^= 0x80u;
    kvo_VTQ_Core_Au8Lib_Xor(b, m.cvXorMsg_au8, m.cvXorMsg_au8, c.k2_au8);
  }
  // Overwrites the chaining value with the tag, so Start is required before the next message.
  kvo_VTQ_Blkc_Cal_Encrypt(&m.blkcCtx_u, m.cvXorMsg_au8, m.cvXorMsg_au8);
  // tag_pau8 is an output when generating and the expected tag when verifying.
  if (generateNotVerify_b != FALSE) {
    kvo_VTQ_Core_Au8Lib_Set(tagLen_l, tag_pau8, m.cvXorMsg_au8);
    return kvo_VTQ_RET_OK;
  }
  // The result is mapped without a branch too: nothing up to the caller's
  // own decision depends on where the tags differ.
  const uint32 cmp = (uint32)(sint32)kvo_VTQ_Core_Au8Lib_Cmp(tagLen_l, m.cvXorMsg_au8, tag_pau8);
  // Any nonzero cmp sets the top bit in itself or in its negation: cmp = 1 gives 1 | 0xFFFFFFFF
  // and differ = 1, while cmp = 0 gives 0.
  const uint32 differ = (cmp | (0u - cmp)) >> 31;
  // Equal tags yield the value 0, so this depends on kvo_VTQ_RET_OK being 0.
  return (kvo_VTQ_Ret_t)(differ * (uint32)kvo_VTQ_ERR_VERIFICATION_FAIL);
}

// Start, Update and the length queries come from the CBC-MAC part. They use ctx->cbcmac_s while
// the CMAC functions use cmac_s.cbcmacCtx_s, so both must occupy the same place in the union.
const kvo_VTQ_Mac_Cal_Descr_st kvo_VTQ_Mac_CmacCalv00_calDescr_s = {
    {sizeof(kvo_VTQ_Mac_CmacCalv00_Ctx_st), "CMAC[00]", 0u},
    kvo_VTQ_Mac_CmacCalv00_Init,
    kvo_VTQ_Mac_CmacCalv00_SetupKey,
    kvo_VTQ_Mac_CbcmacCal_Start,
    kvo_VTQ_Mac_CbcmacCal_Update,
    kvo_VTQ_Mac_CmacCalv00_Finish,
    kvo_VTQ_Mac_CbcmacCal_GetTagLen,
    kvo_VTQ_Mac_CbcmacCal_GetBlockLen,
    kvo_VTQ_Mac_CbcmacCal_GetKeyLen,
};

// ---- table, factory, dispatch ----

const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Mac_Cal_descrTable_as[] = {
    {kvo_VTQ_CAL_ID_CMAC | kvo_VTQ_CAL_ID_AES128, &kvo_VTQ_Mac_CmacCalv00_calDescr_s},
    {kvo_VTQ_CAL_ID_CMAC | kvo_VTQ_CAL_ID_AES256, &kvo_VTQ_Mac_CmacCalv00_calDescr_s},
    {0u, nullptr},
};

kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Factory(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id) {
  return kvo_VTQ_Mac_Cal_Factory2(
      ctx, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Mac_Cal_descrTable_as));
}

// Unlike the hash factory, this also runs the algorithm's Init, which selects the block cipher.
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Factory2(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps) {
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  const auto* d = static_cast<const kvo_VTQ_Mac_Cal_Descr_st*>(entry_ps->descr_p);
  // Set before Init runs and kept if Init fails, so callers must go by the return value, not by
  // the pointer.
  ctx->descr_ps = d;
  // Removing the MAC bits from the entry's id leaves the cipher id: the entry for CMAC with
  // AES-128 passes on kvo_VTQ_CAL_ID_AES128. That is how both table entries share one descriptor.
  return d->Init_pf(ctx, entry_ps->id & ~kvo_VTQ_CAL_ID_MASK_MAC);
}

// Comes after Factory and before the first Start, since Update and Finish encrypt with the
// schedule made here.
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_SetupKey(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8) {
  return ctx->descr_ps->SetupKey_pf(ctx, keyLen_l, key_pau8);
}

// CMAC ignores totalInputLen_l; the parameter is part of the common descriptor interface.
void kvo_VTQ_Mac_Cal_Start(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 totalInputLen_l) {
  ctx->descr_ps->Start_pf(ctx, totalInputLen_l);
}

void kvo_VTQ_Mac_Cal_Update(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  ctx->descr_ps->Update_pf(ctx, inputLen_l, input_pau8);
}

// When verifying, the outcome is only in the return value, and tag_pau8 is not written.
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Finish(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 tagLen_l, uint8* tag_pau8,
                                     const boolean generateNotVerify_b) {
  return ctx->descr_ps->Finish_pf(ctx, tagLen_l, tag_pau8, generateNotVerify_b);
}

// These queries need only a successful Factory call, not a key.
uint32 kvo_VTQ_Mac_Cal_GetTagLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetTagLen_pf(ctx); }
uint32 kvo_VTQ_Mac_Cal_GetBlockLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetBlockLen_pf(ctx); }
uint32 kvo_VTQ_Mac_Cal_GetKeyLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetKeyLen_pf(ctx); }

}  // extern "C"
