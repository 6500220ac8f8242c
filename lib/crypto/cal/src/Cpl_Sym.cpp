// Primitive layer, stateless families: hash, MAC, symmetric modes and single
// blocks. MAC and modes buffer a partial block behind the library context so
// that the library only ever sees whole blocks.
#include <cstdint>
#include <cstring>

#include "Cpl.h"
#include "Cpl_Prv.h"

namespace {

// Word index of a member of an area, counted from the buffer's word 0.
template <class Area>
uint32 RemWord(Cal_AlignType* buf, Area* a) {
  // The byte distance divided by the word size lets Cpl_Prv_UpdateRemainder reach the length field
  // as contextBuffer[index]. The division is exact because both addresses are word aligned.
  return (uint32)(((uintptr_t)&a->remLen_u32 - (uintptr_t)buf) / sizeof(Cal_AlignType));
}

// Splits an update of len bytes over the remainder (length r, block b): the
// returned whole part goes to the library, fill bytes first completing the
// remainder when it is not empty.
struct Split {
  // Bytes at the end of the update that stay in the buffer for the next update or the finish step.
  uint32 rem;
  // Not itself a multiple of the block while a remainder is waiting: it is the fill bytes plus any
  // full blocks after them.
  uint32 whole;
};
// With r = 10, b = 16 and len = 40, the sum 50 gives rem = 2 and whole = 38, that is 6 fill bytes
// and 32 bytes of full blocks. b must not be zero and r must be below b; the update functions keep
// the latter by emptying the buffer as soon as it holds a block.
Split SplitUpdate(uint32 r, uint32 len, uint32 b) {
  // The 64-bit sum keeps a length near the 32-bit limit from wrapping before the modulo.
  uint32 rem = (uint32)(((uint64)r + len) % b);
  // When the block is not completed, the sum still counts the old bytes: r = 10 and len = 3 give
  // 13, cut to the 3 new bytes, so whole is 0 and nothing goes to the library yet.
  if (rem > len) rem = len;
  return {rem, len - rem};
}

}  // namespace

extern "C" {

// Skips word 0 of the buffer and rounds up to the next multiple of 8. A buffer at 0x1000 gives
// 0x1008, and one at 0x1004 gives 0x1008 too, so the offset is 8 or 4 bytes depending on the
// buffer's own alignment. Every step computes the area anew, so a context must not move to an
// address with another alignment between its steps.
void* Cpl_Area(Cal_AlignType* contextBuffer) {
  uintptr_t a = (uintptr_t)(contextBuffer + 1);
  a = (a + 7u) & ~(uintptr_t)7u;
  return (void*)a;
}

// Appends to a remainder stored as a length word followed directly by its bytes. The area types
// must keep remLen_u32 and rem_au8 adjacent and in that order. The caller keeps the old length
// plus dataLen within the byte array; the updates below never go past one block.
void Cpl_Prv_UpdateRemainder(uint32 posRemainderL, uint32 dataLen, const uint8* dataPtr,
                             Cal_AlignType* contextBuffer) {
  uint32* len = &contextBuffer[posRemainderL];
  uint8* bytes = (uint8*)(len + 1);
  // An empty update may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (dataLen > 0u) std::memcpy(bytes + *len, dataPtr, dataLen);
  *len += dataLen;
}

/* ---- hash ---- */

Cal_ReturnType Cpl_HashStart(const void* cfgPtr, Cal_AlignType* contextBuffer) {
  const Cpl_HashConfigType* cfg = (const Cpl_HashConfigType*)cfgPtr;
  Cpl_HashArea_st* a = CplArea<Cpl_HashArea_st>(contextBuffer);
  Cal_ReturnType r = kvo_VTQ_Ret_2_Cal_ReturnType_Prv(kvo_VTQ_Hash_Cal_Factory(&a->ctx_u, cfg->kvo_VTQ_HashId));
  // The factory has to bind an algorithm to the context first, so a refused identifier ends the
  // step without starting.
  if (r == CAL_E_OK) kvo_VTQ_Hash_Cal_Start(&a->ctx_u);
  return r;
}

// Data goes straight to the library, so unlike MAC and modes no remainder is kept in the area.
Cal_ReturnType Cpl_HashUpdate(const void*, Cal_AlignType* contextBuffer, const uint8* dataPtr, uint32 dataLength) {
  kvo_VTQ_Hash_Cal_Update(&CplArea<Cpl_HashArea_st>(contextBuffer)->ctx_u, dataLength, dataPtr);
  return CAL_E_OK;
}

Cal_ReturnType Cpl_HashFinish(const void*, Cal_AlignType* contextBuffer, uint8* resultPtr, uint32* resultLengthPtr,
                              boolean TruncationIsAllowed) {
  kvo_VTQ_Hash_Cal_Ctx_ut* ctx = &CplArea<Cpl_HashArea_st>(contextBuffer)->ctx_u;
  const uint32 d = kvo_VTQ_Hash_Cal_GetDigestLen(ctx);
  // Refused before the library's finish is called, so the caller can repeat the step with a larger
  // buffer.
  if (*resultLengthPtr < d && !TruncationIsAllowed) return CAL_E_SMALL_BUFFER;
  // On return the length is the number of bytes asked of the library. For a 32-byte digest, a
  // 64-byte buffer gives 32, and a 20-byte buffer with truncation allowed stays at 20.
  if (*resultLengthPtr > d) *resultLengthPtr = d;
  return kvo_VTQ_Hash_Cal_Finish(ctx, *resultLengthPtr, resultPtr) == kvo_VTQ_RET_OK ? CAL_E_OK : CAL_E_NOT_OK;
}

/* ---- MAC ---- */

Cal_ReturnType Cpl_MacGenerateStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr) {
  const Cpl_MacConfigType* cfg = (const Cpl_MacConfigType*)cfgPtr;
  Cpl_MacArea_st* a = CplArea<Cpl_MacArea_st>(contextBuffer);
  if (kvo_VTQ_Mac_Cal_Factory(&a->ctx_u, cfg->kvo_VTQ_MacId) != kvo_VTQ_RET_OK) return CAL_E_NOT_OK;
  // The key record holds 32 bytes; a longer length is refused before the
  // library reads past them.
  kvo_VTQ_Ret_t k = keyPtr->length > sizeof(keyPtr->data)
                        ? kvo_VTQ_ERR_KEY_LEN
                        : kvo_VTQ_Mac_Cal_SetupKey(&a->ctx_u, keyPtr->length, (const uint8*)keyPtr->data);
  Cal_ReturnType r = kvo_VTQ_Ret_2_Cal_ReturnType_Prv(k);
  if (r == CAL_E_OK) kvo_VTQ_Mac_Cal_Start(&a->ctx_u, 0u);
  // The area is caller memory with arbitrary content, and the first update relies on this length
  // being zero.
  a->remLen_u32 = 0u;
  return r;
}

// Verification computes the MAC exactly as generation does and differs only in the finish step, so
// start and update are shared.
Cal_ReturnType Cpl_MacVerifyStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr) {
  return Cpl_MacGenerateStart(cfgPtr, contextBuffer, keyPtr);
}

// Feeds the library in up to two calls: first the buffered block once it is complete, then the
// remaining full blocks directly from the caller's data. What is left over is buffered. The
// configured block length must be nonzero and fit into rem_au8.
Cal_ReturnType Cpl_MacGenerateUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                     uint32 dataLength) {
  const Cpl_MacConfigType* cfg = (const Cpl_MacConfigType*)cfgPtr;
  Cpl_MacArea_st* a = CplArea<Cpl_MacArea_st>(contextBuffer);
  const uint32 b = cfg->kvo_VTQ_MacBlock_l;
  Split s = SplitUpdate(a->remLen_u32, dataLength, b);
  if (s.whole > 0u) {
    // With an empty remainder fill is a whole block, so the first block then passes through the
    // buffer as well.
    const uint32 fill = b - a->remLen_u32;
    Cpl_Prv_UpdateRemainder(RemWord(contextBuffer, a), fill, dataPtr, contextBuffer);
    kvo_VTQ_Mac_Cal_Update(&a->ctx_u, b, a->rem_au8);
    a->remLen_u32 = 0u;
    dataPtr += fill;
    // whole is fill plus a multiple of b, and fill is between 1 and b, so whole exceeds b exactly
    // when at least one full block follows the buffered one.
    if (s.whole > b) {
      kvo_VTQ_Mac_Cal_Update(&a->ctx_u, s.whole - fill, dataPtr);
      dataPtr += s.whole - fill;
    }
  }
  Cpl_Prv_UpdateRemainder(RemWord(contextBuffer, a), s.rem, dataPtr, contextBuffer);
  return CAL_E_OK;
}

Cal_ReturnType Cpl_MacVerifyUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                   uint32 dataLength) {
  return Cpl_MacGenerateUpdate(cfgPtr, contextBuffer, dataPtr, dataLength);
}

Cal_ReturnType Cpl_MacGenerateFinish(const void*, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                     uint32* resultLengthPtr, boolean TruncationIsAllowed) {
  Cpl_MacArea_st* a = CplArea<Cpl_MacArea_st>(contextBuffer);
  if (*resultLengthPtr < kvo_VTQ_Mac_Cal_GetTagLen(&a->ctx_u) && !TruncationIsAllowed) return CAL_E_SMALL_BUFFER;
  // The only place where a partial block reaches the MAC: the message has ended, so nothing can
  // complete it any more.
  if (a->remLen_u32 > 0u) kvo_VTQ_Mac_Cal_Update(&a->ctx_u, a->remLen_u32, a->rem_au8);
  a->remLen_u32 = 0u;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(kvo_VTQ_Mac_Cal_Finish(&a->ctx_u, *resultLengthPtr, resultPtr, TRUE));
}

// The outcome has two parts. A MAC that does not match still returns CAL_E_OK, with *resultPtr
// left at CAL_E_VER_NOT_OK; CAL_E_NOT_OK is for other failures. Callers must therefore look at
// both.
Cal_ReturnType Cpl_MacVerifyFinish(const void*, Cal_AlignType* contextBuffer, const uint8* MacPtr, uint32 MacLength,
                                   Cal_VerifyResultType* resultPtr) {
  Cpl_MacArea_st* a = CplArea<Cpl_MacArea_st>(contextBuffer);
  *resultPtr = CAL_E_VER_NOT_OK;
  if (a->remLen_u32 > 0u) kvo_VTQ_Mac_Cal_Update(&a->ctx_u, a->remLen_u32, a->rem_au8);
  a->remLen_u32 = 0u;
  // FALSE selects comparison instead of output. The cast is needed because the same parameter is
  // the output buffer when generating.
  const kvo_VTQ_Ret_t r = kvo_VTQ_Mac_Cal_Finish(&a->ctx_u, MacLength, (uint8*)MacPtr, FALSE);
  if (r == kvo_VTQ_RET_OK) {
    *resultPtr = CAL_E_VER_OK;
    return CAL_E_OK;
  }
  return r == kvo_VTQ_ERR_VERIFICATION_FAIL ? CAL_E_OK : CAL_E_NOT_OK;
}

/* ---- symmetric modes ---- */

}  // extern "C"

namespace {

// Binds the algorithm, then the key, then the IV, each step needing the one before. The direction
// chosen here must be the same in the update and finish steps.
Cal_ReturnType SymStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                        const uint8* iv, uint32 ivLen, bool encrypt) {
  const Cpl_SymConfigType* cfg = (const Cpl_SymConfigType*)cfgPtr;
  Cpl_SymArea_st* a = CplArea<Cpl_SymArea_st>(contextBuffer);
  if (kvo_VTQ_Nae_Cal_Factory(&a->ctx_u, cfg->kvo_VTQ_SymId, nullptr) != kvo_VTQ_RET_OK) return CAL_E_NOT_OK;
  if (keyPtr->length > sizeof(keyPtr->data) ||
      kvo_VTQ_Nae_Cal_SetupKey(&a->ctx_u, keyPtr->length, (const uint8*)keyPtr->data) != kvo_VTQ_RET_OK)
    return CAL_E_NOT_OK;
  const kvo_VTQ_Ret_t r = encrypt ? kvo_VTQ_Nae_Cal_EncryptStart(&a->ctx_u, ivLen, iv, 0u)
                                  : kvo_VTQ_Nae_Cal_DecryptStart(&a->ctx_u, ivLen, iv, 0u);
  a->remLen_u32 = 0u;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

// Buffers like the MAC update, but also collects output, whose length is taken from what the
// library reports and not from what it was given.
Cal_ReturnType SymUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* in, uint32 inLen, uint8* out,
                         uint32* outLen, bool encrypt) {
  const Cpl_SymConfigType* cfg = (const Cpl_SymConfigType*)cfgPtr;
  Cpl_SymArea_st* a = CplArea<Cpl_SymArea_st>(contextBuffer);
  const uint32 b = cfg->kvo_VTQ_SymBlock_l;
  // Output can exceed this call's input by the bytes buffered earlier: with 15 waiting and b = 16,
  // 17 new bytes complete 32. One spare block covers this, and the 64-bit sum cannot wrap. The
  // check comes before any input is consumed.
  if ((uint64)*outLen < (uint64)inLen + b) return CAL_E_SMALL_BUFFER;
  auto update = encrypt ? kvo_VTQ_Nae_Cal_EncryptUpdate : kvo_VTQ_Nae_Cal_DecryptUpdate;
  Split s = SplitUpdate(a->remLen_u32, inLen, b);
  uint32 sum = 0u;
  if (s.whole > 0u) {
    const uint32 fill = b - a->remLen_u32;
    Cpl_Prv_UpdateRemainder(RemWord(contextBuffer, a), fill, in, contextBuffer);
    uint32 n = 0u;
    update(&a->ctx_u, b, a->rem_au8, &n, out);
    sum += n;
    a->remLen_u32 = 0u;
    in += fill;
    if (s.whole > b) {
      n = 0u;
      // Output continues behind what the first call produced, which is why n is reset and added to
      // sum separately.
      update(&a->ctx_u, s.whole - fill, in, &n, out + sum);
      sum += n;
      in += s.whole - fill;
    }
  }
  Cpl_Prv_UpdateRemainder(RemWord(contextBuffer, a), s.rem, in, contextBuffer);
  *outLen = sum;
  return CAL_E_OK;
}

// Hands the leftover bytes to the library, which ends the message. *outLen must offer at least one
// block on entry, even if no bytes are waiting.
Cal_ReturnType SymFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* out, uint32* outLen, bool encrypt) {
  const Cpl_SymConfigType* cfg = (const Cpl_SymConfigType*)cfgPtr;
  Cpl_SymArea_st* a = CplArea<Cpl_SymArea_st>(contextBuffer);
  if (*outLen < cfg->kvo_VTQ_SymBlock_l) return CAL_E_SMALL_BUFFER;
  const kvo_VTQ_Ret_t r = encrypt ? kvo_VTQ_Nae_Cal_EncryptFinish(&a->ctx_u, a->remLen_u32, a->rem_au8, outLen, out)
                                  : kvo_VTQ_Nae_Cal_DecryptFinish(&a->ctx_u, a->remLen_u32, a->rem_au8, outLen, out);
  a->remLen_u32 = 0u;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

}  // namespace

extern "C" {

Cal_ReturnType Cpl_SymEncryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength) {
  return SymStart(cfgPtr, contextBuffer, keyPtr, InitVectorPtr, InitVectorLength, true);
}
Cal_ReturnType Cpl_SymDecryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength) {
  return SymStart(cfgPtr, contextBuffer, keyPtr, InitVectorPtr, InitVectorLength, false);
}
Cal_ReturnType Cpl_SymEncryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* plainTextPtr,
                                    uint32 plainTextLength, uint8* cipherTextPtr, uint32* cipherTextLengthPtr) {
  return SymUpdate(cfgPtr, contextBuffer, plainTextPtr, plainTextLength, cipherTextPtr, cipherTextLengthPtr, true);
}
Cal_ReturnType Cpl_SymDecryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* cipherTextPtr,
                                    uint32 cipherTextLength, uint8* plainTextPtr, uint32* plainTextLengthPtr) {
  return SymUpdate(cfgPtr, contextBuffer, cipherTextPtr, cipherTextLength, plainTextPtr, plainTextLengthPtr, false);
}
Cal_ReturnType Cpl_SymEncryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* cipherTextPtr,
                                    uint32* cipherTextLengthPtr) {
  return SymFinish(cfgPtr, contextBuffer, cipherTextPtr, cipherTextLengthPtr, true);
}
Cal_ReturnType Cpl_SymDecryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* plainTextPtr,
                                    uint32* plainTextLengthPtr) {
  return SymFinish(cfgPtr, contextBuffer, plainTextPtr, plainTextLengthPtr, false);
}

/* ---- single blocks ---- */

}  // extern "C"

namespace {

// One key schedule serves both directions. The length must match the configuration exactly because
// KeySchedule is given no length and cannot check it.
Cal_ReturnType BlockStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr) {
  const Cpl_SymBlockConfigType* cfg = (const Cpl_SymBlockConfigType*)cfgPtr;
  Cpl_SymBlockArea_st* a = CplArea<Cpl_SymBlockArea_st>(contextBuffer);
  if (kvo_VTQ_Blkc_Cal_Factory(&a->ctx_u, cfg->kvo_VTQ_SymBlockId) != kvo_VTQ_RET_OK ||
      keyPtr->length != cfg->kvo_VTQ_SymKey_l)
    return CAL_E_NOT_OK;
  kvo_VTQ_Blkc_Cal_KeySchedule(&a->ctx_u, (const uint8*)keyPtr->data);
  return CAL_E_OK;
}

// Handles each block on its own, with no chaining and nothing kept between calls. For inLen = 37
// and b = 16 two blocks are processed and *outLen becomes 32; the last 5 bytes are not consumed,
// so callers pass whole blocks.
Cal_ReturnType BlockUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* in, uint32 inLen, uint8* out,
                           uint32* outLen, bool encrypt) {
  const Cpl_SymBlockConfigType* cfg = (const Cpl_SymBlockConfigType*)cfgPtr;
  const Cpl_SymBlockArea_st* a = CplArea<Cpl_SymBlockArea_st>(contextBuffer);
  const uint32 b = cfg->kvo_VTQ_SymBlock_l;
  if (*outLen < inLen) return CAL_E_SMALL_BUFFER;
  *outLen = 0u;
  const uint32 blocks = inLen / b;
  for (uint32 i = 0u; i < blocks; ++i) {
    if (encrypt)
      kvo_VTQ_Blkc_Cal_Encrypt(&a->ctx_u, in + i * b, out + i * b);
    else
      kvo_VTQ_Blkc_Cal_Decrypt(&a->ctx_u, in + i * b, out + i * b);
  }
  *outLen = blocks * b;
  return CAL_E_OK;
}

}  // namespace

extern "C" {

Cal_ReturnType Cpl_SymBlockEncryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr) {
  return BlockStart(cfgPtr, contextBuffer, keyPtr);
}
Cal_ReturnType Cpl_SymBlockDecryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr) {
  return BlockStart(cfgPtr, contextBuffer, keyPtr);
}
Cal_ReturnType Cpl_SymBlockEncryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* plainTextPtr,
                                         uint32 plainTextLength, uint8* cipherTextPtr, uint32* cipherTextLengthPtr) {
  return BlockUpdate(cfgPtr, contextBuffer, plainTextPtr, plainTextLength, cipherTextPtr, cipherTextLengthPtr, true);
}
Cal_ReturnType Cpl_SymBlockDecryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* cipherTextPtr,
                                         uint32 cipherTextLength, uint8* plainTextPtr, uint32* plainTextLengthPtr) {
  return BlockUpdate(cfgPtr, contextBuffer, cipherTextPtr, cipherTextLength, plainTextPtr, plainTextLengthPtr,
                     false);
}
// Updates buffer nothing, so there is no output left to deliver in either direction.
Cal_ReturnType Cpl_SymBlockEncryptFinish(const void*, Cal_AlignType*) { return CAL_E_OK; }
Cal_ReturnType Cpl_SymBlockDecryptFinish(const void*, Cal_AlignType*) { return CAL_E_OK; }

}  // extern "C"
