// Encryption modes without authentication: ECB and CBC with the padding ids,
// table, factory and dispatch. Updates take whole blocks; a trailing part of
// a block in an update is left unprocessed and not counted in the output
// length, the finish takes the remainder.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Nae.h"

extern "C" {

// ---- padding ----

kvo_VTQ_Ret_t kvo_VTQ_Nae_Padding_PadBlock(const kvo_VTQ_Cal_Id_t paddingId, kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu,
                                           const uint32 blockLen_l, uint32* usedLen_pl, uint8* block_pau8) {
  (void)drbgCtx_pu;  // no padding draws random bytes
  // The old length is copied because *usedLen_pl is overwritten before the fill loop needs it. It
  // must be less than blockLen_l, which both encrypt finish functions ensure by refusing a
  // remainder of a block or more.
  const uint32 u = *usedLen_pl;
  // The last byte is written apart from the loop because with 0x200 it differs from the fill. With
  // 16-byte blocks and 13 used bytes, 0x100 ends the block in 03 03 03, 0x200 in 00 00 03 and id 0
  // in 00 00 00.
  block_pau8[blockLen_l - 1u] = (paddingId != 0u) ? (uint8)(blockLen_l - u) : 0u;
  // With a nonzero id even an empty remainder grows to a full block of padding. With id 0 an empty
  // remainder stays at length 0, which tells the finish functions to encrypt nothing.
  if (paddingId != 0u || u > 0u) *usedLen_pl = blockLen_l;
  uint8 fill;
  switch (paddingId) {
    case 0x000u:
    case 0x200u:
      fill = 0u;
      break;
    case 0x100u:
      fill = (uint8)(blockLen_l - u);
      break;
    default:
      return kvo_VTQ_ERR_UNSUPPORTED;
  }
  // Stops one byte short because the last byte is already set. When u is blockLen_l - 1 the loop
  // does nothing, and the count in the last byte is 1.
  for (uint32 i = u; (i + 1u) < blockLen_l; i++) block_pau8[i] = fill;
  return kvo_VTQ_RET_OK;
}

// Only the last byte is examined; 0 removes nothing.
kvo_VTQ_Ret_t kvo_VTQ_Nae_Padding_RemovePadding(const kvo_VTQ_Cal_Id_t paddingId, uint32* usedLen_pl,
                                                const uint8* block_pau8) {
  // Zeros added under id 0 carry no count and cannot be told from data, so they stay: a 13-byte
  // message comes back as 16 bytes.
  if (paddingId == 0u) return kvo_VTQ_RET_OK;
  // Must be at least 1, or the index in the next line wraps. Both decrypt finish functions pass
  // the full block length.
  const uint32 u = *usedLen_pl;
  const uint32 n = block_pau8[u - 1u];
  // The count may equal the length. In a 16-byte block a last byte of 3 leaves 13 bytes, 16 leaves
  // none, and 17 is refused.
  if (n > u) {
    *usedLen_pl = 0u;
    // The length is already 0 here, so the copy that the finish functions make afterwards hands
    // out no bytes.
    return kvo_VTQ_ERR_PADDING;
  }
  *usedLen_pl = u - n;
  return kvo_VTQ_RET_OK;
}

}  // extern "C"

namespace {

// Both contexts start with the descriptor and the cipher context.
inline kvo_VTQ_Blkc_Cal_Ctx_ut* Cipher(kvo_VTQ_Nae_Cal_Ctx_ut* ctx) { return &ctx->ecb_s.blkcCtx_u; }
inline const kvo_VTQ_Blkc_Cal_Ctx_ut* Cipher(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) { return &ctx->ecb_s.blkcCtx_u; }

// The block cipher's factory gets an id without mode and padding bits, as those are dealt with in
// this layer. Mode bits are cleared here as well, so the result is the same whether or not the
// caller has stripped them.
kvo_VTQ_Ret_t InitCipher(kvo_VTQ_Blkc_Cal_Ctx_ut* blkc, const kvo_VTQ_Cal_Id_t underlyingId) {
  return kvo_VTQ_Blkc_Cal_Factory(blkc, underlyingId & ~(kvo_VTQ_CAL_ID_MASK_MODE | kvo_VTQ_CAL_ID_MASK_PADDING));
}

}  // namespace

extern "C" {

// ---- ECB ----

kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_Init(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t underlyingId,
                                         kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // If the cipher is refused, the fields below are not set, so the context must not be used after
  // an error.
  const kvo_VTQ_Ret_t r = InitCipher(&ctx->ecb_s.blkcCtx_u, underlyingId);
  if (r != kvo_VTQ_RET_OK) return r;
  // Only the pointer is stored, so the generator context has to outlive this one if it is to be
  // used.
  ctx->ecb_s.drbgCtx_pu = drbgCtx_pu;
  // The bits are kept in their place in the id, not shifted down, which is why the padding
  // functions compare with values such as 0x100 and 0x200.
  ctx->ecb_s.paddingId = underlyingId & kvo_VTQ_CAL_ID_MASK_PADDING;
  ctx->ecb_s.inBufFill_l = 0u;
  return kvo_VTQ_RET_OK;
}

// The length must equal the cipher's key length exactly; on a mismatch nothing in the context
// changes. The one schedule made here serves both encryption and decryption.
kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_SetupKey(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l,
                                             const uint8* key_pau8) {
  if (keyLen_l != kvo_VTQ_Blkc_Cal_GetKeyLen(Cipher(ctx))) return kvo_VTQ_ERR_KEY_LEN;
  kvo_VTQ_Blkc_Cal_KeySchedule(Cipher(ctx), key_pau8);
  return kvo_VTQ_RET_OK;
}

// ECB has no chaining value, so the nonce is ignored whatever its length. Clearing the fill drops
// a ciphertext block still held from a decryption that was started but not finished.
kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_EncryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                                 const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  (void)nonceLen_l;
  (void)nonce_pau8;
  (void)totalInputLen_l;
  ctx->ecb_s.inBufFill_l = 0u;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_DecryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                                 const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  return kvo_VTQ_Nae_EcbCalv00_EncryptStart(ctx, nonceLen_l, nonce_pau8, totalInputLen_l);
}

// Nothing is carried over between calls. With 16-byte blocks, 40 input bytes give 32 output bytes,
// and the caller has to present the last 8 again, in front of the next update's data or to the
// finish.
void kvo_VTQ_Nae_EcbCalv00_EncryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                         const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(Cipher(ctx));
  uint32 done = 0u;
  // Since done never exceeds inputLen_l, the subtraction cannot wrap, whereas a test of done + b
  // could near the top of the 32-bit range.
  for (; inputLen_l - done >= b; done += b) {
    kvo_VTQ_Blkc_Cal_Encrypt(Cipher(ctx), input_pau8 + done, output_pau8 + done);
  }
  *outputLen_pl = done;
}

// Takes the remainder of 0 to b - 1 bytes and writes at most one block, so the output needs room
// for a whole block even when the remainder is short.
kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_EncryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                                  const uint8* input_pau8, uint32* outputLen_pl,
                                                  uint8* output_pau8) {
  kvo_VTQ_Nae_EcbCalv00_Ctx_st& c = ctx->ecb_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  *outputLen_pl = 0u;
  if (inputLen_l >= b) return kvo_VTQ_ERR_INPUT_LEN;
  // The remainder is moved to the context's own buffer because padding is written behind it, which
  // the caller's input has no room for.
  kvo_VTQ_Core_Au8Lib_Set(inputLen_l, c.buf_au8, input_pau8);
  uint32 used = inputLen_l;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Padding_PadBlock(c.paddingId, c.drbgCtx_pu, b, &used, c.buf_au8);
  // A length of 0 arises with padding id 0 and no remainder; the message then ended on a block
  // boundary and needs no further block.
  if (used > 0u) kvo_VTQ_Blkc_Cal_Encrypt(&c.blkcCtx_u, c.buf_au8, output_pau8);
  *outputLen_pl = used;
  return r;
}

// Runs one block behind: the newest ciphertext block is kept in inBuf_au8, because it may be the
// last one and its padding must then be removed by the finish. With 16-byte blocks, a first update
// of 48 bytes writes 32, and a following one of 16 writes 16.
void kvo_VTQ_Nae_EcbCalv00_DecryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                         const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  kvo_VTQ_Nae_EcbCalv00_Ctx_st& c = ctx->ecb_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  uint32 written = 0u;
  for (uint32 done = 0u; inputLen_l - done >= b; done += b) {
    const boolean held = (c.inBufFill_l != 0u) ? TRUE : FALSE;
    // The held block is decrypted into buf_au8 before inBuf_au8 is overwritten with the new one.
    if (held != FALSE) kvo_VTQ_Blkc_Cal_Decrypt(&c.blkcCtx_u, c.inBuf_au8, c.buf_au8);
    // The new ciphertext is saved before any plaintext is written. As written never runs ahead of
    // done, output_pau8 may be the same pointer as input_pau8.
    kvo_VTQ_Core_Au8Lib_Set(b, c.inBuf_au8, input_pau8 + done);
    if (held != FALSE) {
      kvo_VTQ_Core_Au8Lib_Set(b, output_pau8 + written, c.buf_au8);
      written += b;
    }
    // From the first block on, one block is always held, so the fill is either 0 or b and serves
    // as a flag.
    c.inBufFill_l = b;
  }
  *outputLen_pl = written;
}

// Decrypts the block held back by the updates and strips its padding. All the ciphertext has to go
// through the updates; the finish takes no input of its own.
kvo_VTQ_Ret_t kvo_VTQ_Nae_EcbCalv00_DecryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                                  const uint8* input_pau8, uint32* outputLen_pl,
                                                  uint8* output_pau8) {
  (void)input_pau8;
  kvo_VTQ_Nae_EcbCalv00_Ctx_st& c = ctx->ecb_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  *outputLen_pl = 0u;
  // An empty ciphertext is refused for every padding id, as is a call with leftover bytes, since a
  // ciphertext is made of whole blocks.
  if (c.inBufFill_l == 0u || inputLen_l != 0u) return kvo_VTQ_ERR_INPUT_LEN;
  kvo_VTQ_Blkc_Cal_Decrypt(&c.blkcCtx_u, c.inBuf_au8, c.buf_au8);
  // The held block is used up, so a second finish without new updates ends in the length error
  // above.
  c.inBufFill_l = 0u;
  uint32 used = b;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Padding_RemovePadding(c.paddingId, &used, c.buf_au8);
  // Copies just the bytes that remain after padding removal: 13 for a count of 3 in a 16-byte
  // block, and none after a padding error.
  kvo_VTQ_Core_Au8Lib_Set(used, output_pau8, c.buf_au8);
  *outputLen_pl = used;
  return r;
}

uint32 kvo_VTQ_Nae_EcbCalv00_GetBlockLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetBlockLen(Cipher(ctx));
}
uint32 kvo_VTQ_Nae_EcbCalv00_GetKeyLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetKeyLen(Cipher(ctx));
}
uint32 kvo_VTQ_Nae_EcbCalv00_GetNonceLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  (void)ctx;
  // Tells callers that sized nonces are not needed here; the start function accepts a length of 0.
  return 0u;
}

// ---- CBC ----

kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_Init(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t underlyingId,
                                         kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // The steps are those of the ECB Init, but the held-back state is outBufFill_l, since CBC keeps
  // decrypted blocks and not ciphertext. The chaining value is not set until the start function
  // runs.
  const kvo_VTQ_Ret_t r = InitCipher(&ctx->cbc_s.blkcCtx_u, underlyingId);
  if (r != kvo_VTQ_RET_OK) return r;
  ctx->cbc_s.drbgCtx_pu = drbgCtx_pu;
  ctx->cbc_s.paddingId = underlyingId & kvo_VTQ_CAL_ID_MASK_PADDING;
  ctx->cbc_s.outBufFill_l = 0u;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_SetupKey(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l,
                                             const uint8* key_pau8) {
  // Changing the key leaves the chaining value alone, so a start call is needed before a new
  // message.
  if (keyLen_l != kvo_VTQ_Blkc_Cal_GetKeyLen(Cipher(ctx))) return kvo_VTQ_ERR_KEY_LEN;
  kvo_VTQ_Blkc_Cal_KeySchedule(Cipher(ctx), key_pau8);
  return kvo_VTQ_RET_OK;
}

// Both directions begin with the nonce as the first chaining value, so one function serves
// encryption and decryption.
kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_EncryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                                 const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  (void)totalInputLen_l;
  kvo_VTQ_Nae_CbcCalv00_Ctx_st& c = ctx->cbc_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  // A longer nonce is accepted, but only its first b bytes are used. The check comes before any
  // change, so a refused start leaves the context as it was.
  if (nonceLen_l < b) return kvo_VTQ_ERR_INVALID;
  c.outBufFill_l = 0u;
  kvo_VTQ_Core_Au8Lib_Set(b, c.cv_au8, nonce_pau8);
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_DecryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                                 const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  return kvo_VTQ_Nae_CbcCalv00_EncryptStart(ctx, nonceLen_l, nonce_pau8, totalInputLen_l);
}

// cv_au8 is at once the chaining value and the working block: after each round it holds the
// ciphertext just written, which is what the next block is combined with. That is how a message
// may be split over updates at block boundaries with the same result.
void kvo_VTQ_Nae_CbcCalv00_EncryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                         const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  kvo_VTQ_Nae_CbcCalv00_Ctx_st& c = ctx->cbc_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  uint32 done = 0u;
  for (; inputLen_l - done >= b; done += b) {
    kvo_VTQ_Core_Au8Lib_Xor(b, c.cv_au8, c.cv_au8, input_pau8 + done);
    kvo_VTQ_Blkc_Cal_Encrypt(&c.blkcCtx_u, c.cv_au8, c.cv_au8);
    kvo_VTQ_Core_Au8Lib_Set(b, output_pau8 + done, c.cv_au8);
  }
  *outputLen_pl = done;
}

// Pads and encrypts the remainder of 0 to b - 1 bytes as the last link of the chain. cv_au8 must
// still be as the last update left it.
kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_EncryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                                  const uint8* input_pau8, uint32* outputLen_pl,
                                                  uint8* output_pau8) {
  kvo_VTQ_Nae_CbcCalv00_Ctx_st& c = ctx->cbc_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  *outputLen_pl = 0u;
  if (inputLen_l >= b) return kvo_VTQ_ERR_INPUT_LEN;
  kvo_VTQ_Core_Au8Lib_Set(inputLen_l, c.buf_au8, input_pau8);
  uint32 used = inputLen_l;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Padding_PadBlock(c.paddingId, c.drbgCtx_pu, b, &used, c.buf_au8);
  // With padding id 0 and no remainder the chain has already ended, so neither the chaining value
  // nor the output is touched.
  if (used > 0u) {
    kvo_VTQ_Core_Au8Lib_Xor(b, c.cv_au8, c.cv_au8, c.buf_au8);
    kvo_VTQ_Blkc_Cal_Encrypt(&c.blkcCtx_u, c.cv_au8, c.cv_au8);
    kvo_VTQ_Core_Au8Lib_Set(b, output_pau8, c.cv_au8);
  }
  *outputLen_pl = used;
  return r;
}

// Also runs one block behind, but decrypts at once and holds the plaintext in outBuf_au8 until
// another block or the finish arrives. With 16-byte blocks, a first update of 48 bytes writes 32.
void kvo_VTQ_Nae_CbcCalv00_DecryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                         const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  kvo_VTQ_Nae_CbcCalv00_Ctx_st& c = ctx->cbc_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  uint32 written = 0u;
  for (uint32 done = 0u; inputLen_l - done >= b; done += b) {
    // The ciphertext is copied first for two reasons: it becomes the next chaining value, and the
    // write below may overwrite it when input and output are the same buffer.
    kvo_VTQ_Core_Au8Lib_Set(b, c.buf_au8, input_pau8 + done);
    if (c.outBufFill_l != 0u) {
      kvo_VTQ_Core_Au8Lib_Set(b, output_pau8 + written, c.outBuf_au8);
      written += b;
    }
    kvo_VTQ_Blkc_Cal_Decrypt(&c.blkcCtx_u, c.buf_au8, c.outBuf_au8);
    // cv_au8 still holds the previous ciphertext block here, or the nonce for the first block. It
    // may be replaced only after this step.
    kvo_VTQ_Core_Au8Lib_Xor(b, c.outBuf_au8, c.outBuf_au8, c.cv_au8);
    kvo_VTQ_Core_Au8Lib_Set(b, c.cv_au8, c.buf_au8);
    c.outBufFill_l = b;
  }
  *outputLen_pl = written;
}

// Makes no cipher call, because the updates have already decrypted the last block into outBuf_au8;
// what is left is to remove its padding and hand it out.
kvo_VTQ_Ret_t kvo_VTQ_Nae_CbcCalv00_DecryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                                  const uint8* input_pau8, uint32* outputLen_pl,
                                                  uint8* output_pau8) {
  (void)input_pau8;
  kvo_VTQ_Nae_CbcCalv00_Ctx_st& c = ctx->cbc_s;
  const uint32 b = kvo_VTQ_Blkc_Cal_GetBlockLen(&c.blkcCtx_u);
  *outputLen_pl = 0u;
  // Refuses a message without any block, leftover bytes, and a second finish, as the fill is
  // cleared below.
  if (c.outBufFill_l == 0u || inputLen_l != 0u) return kvo_VTQ_ERR_INPUT_LEN;
  c.outBufFill_l = 0u;
  uint32 used = b;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Padding_RemovePadding(c.paddingId, &used, c.outBuf_au8);
  kvo_VTQ_Core_Au8Lib_Set(used, output_pau8, c.outBuf_au8);
  *outputLen_pl = used;
  return r;
}

uint32 kvo_VTQ_Nae_CbcCalv00_GetBlockLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetBlockLen(Cipher(ctx));
}
uint32 kvo_VTQ_Nae_CbcCalv00_GetKeyLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  return kvo_VTQ_Blkc_Cal_GetKeyLen(Cipher(ctx));
}
uint32 kvo_VTQ_Nae_CbcCalv00_GetNonceLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) {
  // The nonce is the first chaining value, so it is as long as a block.
  return kvo_VTQ_Blkc_Cal_GetBlockLen(Cipher(ctx));
}

// ---- descriptors, table, factory, dispatch ----

#define KVO_VTQ_NAE_DESCR(M, LABEL)                                                                                 \
  const kvo_VTQ_Nae_Cal_Descr_st kvo_VTQ_Nae_##M##Calv00_calDescr_s = {                                            \
      {sizeof(kvo_VTQ_Nae_##M##Calv00_Ctx_st), LABEL, 0u}, kvo_VTQ_Nae_##M##Calv00_Init,                           \
      kvo_VTQ_Nae_##M##Calv00_SetupKey,                    kvo_VTQ_Nae_##M##Calv00_EncryptStart,                   \
      kvo_VTQ_Nae_##M##Calv00_EncryptUpdate,               kvo_VTQ_Nae_##M##Calv00_EncryptFinish,                  \
      kvo_VTQ_Nae_##M##Calv00_DecryptUpdate,               kvo_VTQ_Nae_##M##Calv00_DecryptFinish,                  \
      kvo_VTQ_Nae_##M##Calv00_GetBlockLen,                 kvo_VTQ_Nae_##M##Calv00_GetKeyLen,                      \
      kvo_VTQ_Nae_##M##Calv00_GetNonceLen};
// The initialisers are positional and must follow the field order of kvo_VTQ_Nae_Cal_Descr_st.
// There is one start entry for both directions, which works because each mode begins both in the
// same way.
KVO_VTQ_NAE_DESCR(Ecb, "ECB[00]")
KVO_VTQ_NAE_DESCR(Cbc, "CBC[00]")
#undef KVO_VTQ_NAE_DESCR

const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Nae_Cal_descrTable_as[] = {
    {0x041u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s}, {0x141u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s},
    {0x241u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s}, {0x341u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s},
    {0x081u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s}, {0x181u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s},
    {0x281u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s}, {0x381u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s},
    {0x043u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s}, {0x143u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s},
    {0x243u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s}, {0x343u, &kvo_VTQ_Nae_EcbCalv00_calDescr_s},
    {0x083u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s}, {0x183u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s},
    {0x283u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s}, {0x383u, &kvo_VTQ_Nae_CbcCalv00_calDescr_s},
    {0u, nullptr},
};

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_Factory(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id,
                                      kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // A failed lookup is not tested here; Factory2 turns a null entry into an error.
  return kvo_VTQ_Nae_Cal_Factory2(
      ctx, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Nae_Cal_descrTable_as), drbgCtx_pu);
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_Factory2(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps,
                                       kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // Cleared first, so that a context does not keep the descriptor of an earlier use when the entry
  // is null.
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_INVALID;
  const auto* d = static_cast<const kvo_VTQ_Nae_Cal_Descr_st*>(entry_ps->descr_p);
  // Remains set even if Init then fails, so the return value, not this pointer, tells whether the
  // context is usable.
  ctx->descr_ps = d;
  if (d->Init_pf == nullptr) return kvo_VTQ_ERR_INVALID;
  kvo_VTQ_Cal_Id_t id = entry_ps->id;
  // When all mode bits are set, the padding bits are dropped too and Init sees padding id 0.
  // Otherwise the padding bits stay in the id, and Init takes them from there.
  if ((id & kvo_VTQ_CAL_ID_MASK_MODE) == kvo_VTQ_CAL_ID_MASK_MODE) {
    id &= ~(kvo_VTQ_CAL_ID_MASK_MODE | kvo_VTQ_CAL_ID_MASK_PADDING);
  }
  id &= ~kvo_VTQ_CAL_ID_MASK_MODE;
  return d->Init_pf(ctx, id, drbgCtx_pu);
}

// This and the functions below go through descr_ps without a check, so the factory must have
// succeeded. The order is factory, key, start, any number of updates, finish.
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_SetupKey(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8) {
  return ctx->descr_ps->SetupKey_pf(ctx, keyLen_l, key_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_EncryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  return ctx->descr_ps->CryptStart_pf(ctx, nonceLen_l, nonce_pau8, totalInputLen_l);
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_DecryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8, const uint32 totalInputLen_l) {
  // Uses the same start entry as encryption; the direction is settled by which update and finish
  // functions are called next.
  return ctx->descr_ps->CryptStart_pf(ctx, nonceLen_l, nonce_pau8, totalInputLen_l);
}

void kvo_VTQ_Nae_Cal_EncryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   uint32* outputLen_pl, uint8* output_pau8) {
  ctx->descr_ps->EncryptUpdate_pf(ctx, inputLen_l, input_pau8, outputLen_pl, output_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_EncryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                            const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  return ctx->descr_ps->EncryptFinish_pf(ctx, inputLen_l, input_pau8, outputLen_pl, output_pau8);
}

// The output usually lags the input by a block, so callers must advance by *outputLen_pl and not
// by the input length.
void kvo_VTQ_Nae_Cal_DecryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   uint32* outputLen_pl, uint8* output_pau8) {
  ctx->descr_ps->DecryptUpdate_pf(ctx, inputLen_l, input_pau8, outputLen_pl, output_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_DecryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                            const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8) {
  return ctx->descr_ps->DecryptFinish_pf(ctx, inputLen_l, input_pau8, outputLen_pl, output_pau8);
}

uint32 kvo_VTQ_Nae_Cal_GetBlockLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetBlockLen_pf(ctx); }
uint32 kvo_VTQ_Nae_Cal_GetKeyLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetKeyLen_pf(ctx); }
// Depends on the mode: 0 for ECB, the block length for CBC.
uint32 kvo_VTQ_Nae_Cal_GetNonceLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetNonceLen_pf(ctx); }

}  // extern "C"
