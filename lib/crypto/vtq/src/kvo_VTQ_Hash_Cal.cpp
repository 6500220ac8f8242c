// Hash family: table, factory, dispatch and the two Merkle-Damgard engines
// that carry the buffering, the byte count and the padding.
#include <cstring>

#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Hash.h"

namespace {

// Bytes of the engine's message buffer.
inline uint8* Buf(kvo_VTQ_Hash_B512L64_AbstractCtx_st& e) { return reinterpret_cast<uint8*>(e.msgBuf_au32); }
inline uint8* Buf(kvo_VTQ_Hash_B1024L128_AbstractCtx_st& e) { return reinterpret_cast<uint8*>(e.msgBuf_au64); }

// Writes the low `bytes` bytes of the bit count (a big number of 64-bit
// words, word 0 high) at p in the hash's byte order.
void PutLength(uint8* p, uint32 bytes, uint64 hi, uint64 lo, boolean little) {
  for (uint32 i = 0; i < bytes; i++) {
    // For a 3-byte message the count is 24 bits: in big-endian order byte 7 has k = 0 and gets
    // 0x18, the others 0; in little-endian order byte 0 gets it.
    const uint32 k = (little != FALSE) ? i : (bytes - 1u - i);  // significance of byte i
    // With an 8-byte field k stays below 8, so hi is not used.
    const uint64 w = (k >= 8u) ? hi : lo;
    p[i] = (uint8)(w >> (8u * (k & 7u)));
  }
}

// The padding of both engines: 0x80, zeros, the bit count in the last
// lenBytes of the block; a second block when fewer than lenBytes remain.
void Pad(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, uint8* buf, uint32 fill, uint32 blockLen, uint32 lenBytes, uint64 bitsHi,
         uint64 bitsLo, boolean little, void (*compress)(kvo_VTQ_Hash_Cal_Ctx_ut*, const uint8*)) {
  // Needs fill < blockLen. That holds because Update compresses a block as soon as it is full,
  // which leaves room for at least this byte.
  buf[fill++] = 0x80u;
  // With 64-byte blocks, 55 buffered bytes leave exactly 8 after the 0x80 and one block is enough.
  // 56 leave only 7, so this block is closed with zeros and the length goes into a second one.
  if (blockLen - fill < lenBytes) {
    std::memset(buf + fill, 0, blockLen - fill);
    compress(ctx, buf);
    fill = 0u;
  }
  // May clear zero bytes, as in the case of 55 buffered bytes.
  std::memset(buf + fill, 0, blockLen - lenBytes - fill);
  PutLength(buf + blockLen - lenBytes, lenBytes, bitsHi, bitsLo, little);
  compress(ctx, buf);
}

}  // namespace

extern "C" {

// ---- 512-bit blocks, 64-bit length ----

void kvo_VTQ_Hash_B512L64_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                 const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps) {
  kvo_VTQ_Hash_B512L64_AbstractCtx_st& e = ctx->b512L64_s;
  // Must be read before the count is advanced, since it is the number of bytes already waiting in
  // the buffer.
  uint32 fill = e.totalLen_au32[1] % 64u;
  const uint32 carry = kvo_VTQ_Core_Au32Lib_AddI(2u, e.totalLen_au32, e.totalLen_au32, inputLen_l);
  // Without this a wrapped count would look like a short message. The mark persists: if the low
  // word overflows later, the addition carries out again and the high word is set once more.
  if (carry != 0u) e.totalLen_au32[0] = 0xFFFFFFFFu;  // Finish refuses such a message

  uint32 len = inputLen_l;
  const uint8* in = input_pau8;
  // Whole blocks are compressed straight from the input, without a copy, when nothing is buffered
  // and the alignment check passes. Otherwise the loop below handles everything, with the same
  // result.
  if (fill == 0u && kvo_VTQ_Core_Au8Lib_IsAu32Aligned(len, in) != FALSE) {
    for (; len >= 64u; len -= 64u, in += 64u) engine_ps->Compress_pf(ctx, in);
  }
  uint8* buf = Buf(e);
  while (len > 0u) {
    // With fill = 60 and 70 new bytes, n is 4, then 64, then 2: two blocks are compressed and 2
    // bytes stay buffered. A length of 0 skips the loop.
    const uint32 n = (len < 64u - fill) ? len : (64u - fill);
    std::memcpy(buf + fill, in, n);
    fill += n;
    in += n;
    len -= n;
    // A full buffer is flushed at once, so fill is below 64 between calls, matching the count
    // modulo 64 that the next Update or the padding derives.
    if (fill == 64u) {
      engine_ps->Compress_pf(ctx, buf);
      fill = 0u;
    }
  }
}

kvo_VTQ_Ret_t kvo_VTQ_Hash_B512L64_AddPadding(kvo_VTQ_Hash_Cal_Ctx_ut* ctx,
                                              const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps) {
  kvo_VTQ_Hash_B512L64_AbstractCtx_st& e = ctx->b512L64_s;
  const uint32 hi = e.totalLen_au32[0];
  const uint32 lo = e.totalLen_au32[1];
  if (hi >= 0x20000000u) return kvo_VTQ_ERR_INPUT_LEN;  // 2^61 bytes: the bit count does not fit
  // The limit on hi keeps its top three bits zero, so multiplying by 8 loses nothing.
  const uint64 bits = ((((uint64)hi << 32) | lo) << 3);
  // The count itself is not changed by the padding, so the context needs a new Start before it can
  // take another message.
  Pad(ctx, Buf(e), lo % 64u, 64u, 8u, 0u, bits, engine_ps->endianLittle_b, engine_ps->Compress_pf);
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Hash_B512L64_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l, uint8* digest_pau8,
                                          const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps, const uint32* state_pau32) {
  // Checked before the padding, so a wrong length leaves the context unchanged and Finish can be
  // called again.
  if (digestLen_l > engine_ps->digestLen_u8) return kvo_VTQ_ERR_INVALID;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Hash_B512L64_AddPadding(ctx, engine_ps);
  if (r != kvo_VTQ_RET_OK) return r;
  // The flag that ordered the length field also orders the state words in the digest.
  if (engine_ps->endianLittle_b != FALSE) {
    kvo_VTQ_Core_Au8Lib_Au32H2L(digestLen_l, digest_pau8, state_pau32);
  } else {
    kvo_VTQ_Core_Au8Lib_Au32H2B(digestLen_l, digest_pau8, state_pau32);
  }
  return kvo_VTQ_RET_OK;
}

// ---- 1024-bit blocks, 128-bit length ----

void kvo_VTQ_Hash_B1024L128_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps) {
  // Same flow as the 64-byte engine, with 128-byte blocks and a count of two 64-bit words, high
  // word first.
  kvo_VTQ_Hash_B1024L128_AbstractCtx_st& e = ctx->b1024L128_s;
  uint32 fill = (uint32)(e.totalLen_au64[1].u64_u64 % 128u);
  const kvo_VTQ_u64_st add = {inputLen_l};
  const kvo_VTQ_u64_st carry = kvo_VTQ_Core_Au64Lib_AddI(2u, e.totalLen_au64, e.totalLen_au64, add);
  // All ones lies above the limit in AddPadding, so an overflowed count leads to
  // kvo_VTQ_ERR_INPUT_LEN.
  if (carry.u64_u64 != 0u) e.totalLen_au64[0].u64_u64 = ~(uint64)0;

  uint32 len = inputLen_l;
  const uint8* in = input_pau8;
  if (fill == 0u && kvo_VTQ_Core_Au8Lib_IsAu64Aligned(len, in) != FALSE) {
    for (; len >= 128u; len -= 128u, in += 128u) engine_ps->Compress_pf(ctx, in);
  }
  uint8* buf = Buf(e);
  while (len > 0u) {
    // Takes what fits into the open block: with fill = 120 and 20 new bytes, 8 complete it and 12
    // start the next.
    const uint32 n = (len < 128u - fill) ? len : (128u - fill);
    std::memcpy(buf + fill, in, n);
    fill += n;
    in += n;
    len -= n;
    if (fill == 128u) {
      engine_ps->Compress_pf(ctx, buf);
      fill = 0u;
    }
  }
}

kvo_VTQ_Ret_t kvo_VTQ_Hash_B1024L128_AddPadding(kvo_VTQ_Hash_Cal_Ctx_ut* ctx,
                                                const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps) {
  kvo_VTQ_Hash_B1024L128_AbstractCtx_st& e = ctx->b1024L128_s;
  const uint64 hi = e.totalLen_au64[0].u64_u64;
  const uint64 lo = e.totalLen_au64[1].u64_u64;
  if (hi >= ((uint64)1 << 61)) return kvo_VTQ_ERR_INPUT_LEN;  // 2^125 bytes
  // Multiplies the 128-bit byte count by 8; the top three bits of lo move into the high word. For
  // lo = 2^61 the low word becomes 0 and the high word gains 1.
  Pad(ctx, Buf(e), (uint32)(lo % 128u), 128u, 16u, (hi << 3) | (lo >> 61), lo << 3, engine_ps->endianLittle_b,
      engine_ps->Compress_pf);
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Hash_B1024L128_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                            uint8* digest_pau8, const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps,
                                            const kvo_VTQ_u64_st* state_pau64) {
  // As in the other engine, a rejected length leaves the state unpadded, and on any error the
  // digest is not written.
  if (digestLen_l > engine_ps->digestLen_u8) return kvo_VTQ_ERR_INVALID;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Hash_B1024L128_AddPadding(ctx, engine_ps);
  if (r != kvo_VTQ_RET_OK) return r;
  if (engine_ps->endianLittle_b != FALSE) {
    kvo_VTQ_Core_Au8Lib_Au64H2L(digestLen_l, digest_pau8, state_pau64);
  } else {
    kvo_VTQ_Core_Au8Lib_Au64H2B(digestLen_l, digest_pau8, state_pau64);
  }
  return kvo_VTQ_RET_OK;
}

// ---- table, factory, dispatch ----

const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Hash_Cal_descrTable_as[] = {
    {kvo_VTQ_CAL_ID_RIPEMD160, &kvo_VTQ_Hash_Ripemd160v20_calDescr_s},
    {kvo_VTQ_CAL_ID_SHA1, &kvo_VTQ_Hash_ShaOne160v21_calDescr_s},
    {kvo_VTQ_CAL_ID_SHA256, &kvo_VTQ_Hash_ShaTwo256v21_calDescr_s},
    {kvo_VTQ_CAL_ID_SHA512, &kvo_VTQ_Hash_ShaTwo512v21_calDescr_s},
    {0u, nullptr},
};

kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Factory(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id) {
  return kvo_VTQ_Hash_Cal_Factory2(
      ctx, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Hash_Cal_descrTable_as));
}

// Takes a table entry directly, for callers that have already done the lookup. The pointer is
// cleared first, so an unsupported id leaves no descriptor from earlier use.
kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Factory2(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps) {
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  // The table stores untyped pointers, so each entry of a table used here must point to a hash
  // descriptor.
  ctx->descr_ps = static_cast<const kvo_VTQ_Hash_Cal_Descr_st*>(entry_ps->descr_p);
  return kvo_VTQ_RET_OK;
}

// This and the functions below go through descr_ps unchecked, so a Factory call must have
// succeeded first. For another message with the same hash, Start alone is enough.
void kvo_VTQ_Hash_Cal_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx) { ctx->descr_ps->Start_pf(ctx); }

void kvo_VTQ_Hash_Cal_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  ctx->descr_ps->Update_pf(ctx, inputLen_l, input_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l, uint8* digest_pau8) {
  return ctx->descr_ps->Finish_pf(ctx, digestLen_l, digest_pau8);
}

// The four length queries read the descriptor alone, so they can be used before Start.
uint32 kvo_VTQ_Hash_Cal_GetDigestLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx) { return ctx->descr_ps->digestLen_u8; }
uint32 kvo_VTQ_Hash_Cal_GetBlockLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx) { return ctx->descr_ps->blockLen_u8; }
uint32 kvo_VTQ_Hash_Cal_GetStateLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx) { return ctx->descr_ps->stateLen_u8; }
uint32 kvo_VTQ_Hash_Cal_GetMinPaddingLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx) {
  return ctx->descr_ps->minPaddingLen_u8;
}

}  // extern "C"
