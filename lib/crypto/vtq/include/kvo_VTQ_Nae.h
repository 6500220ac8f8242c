/* Encryption modes without authentication: ECB (0x40) and CBC (0x80) over
 * AES-128 (0x1) or AES-256 (0x3), with a padding id in bits 8-9:
 *   0x000 zeros to a full block (none after whole blocks); decryption keeps all
 *   0x100 b-u bytes of value b-u (a whole block when u = 0)
 *   0x200 zeros and a last byte b-u (a whole block when u = 0)
 *   0x300 refused when encrypting; decrypts as 0x100
 * Calling order: factory, SetupKey, start, updates with whole blocks, one
 * finish with the remainder (fewer bytes than a block). */
#ifndef KVO_VTQ_NAE_H
#define KVO_VTQ_NAE_H

#include "kvo_VTQ_Blkc.h"
#include "kvo_VTQ_Drbg.h"

/* Encrypts and decrypts in ECB or CBC mode through one context union, with the mode's functions
   reached through a descriptor of function pointers. Each mode's context embeds its block cipher
   context but only points to the random generator. Data passes through the updates in whole
   blocks, and finish deals with the rest and the padding; while decrypting, a block can be held
   back between calls because the last one may contain padding. Update and finish therefore report
   how many bytes they put out. */
typedef union kvo_VTQ_Nae_Cal_Ctx_ut kvo_VTQ_Nae_Cal_Ctx_ut;

typedef void (*kvo_VTQ_Nae_Cal_Update_pt)(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                           const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);
typedef kvo_VTQ_Ret_t (*kvo_VTQ_Nae_Cal_Finish_pt)(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                                   const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);

typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  kvo_VTQ_Ret_t (*Init_pf)(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t underlyingId,
                           kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
  kvo_VTQ_Ret_t (*SetupKey_pf)(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8);
  kvo_VTQ_Ret_t (*CryptStart_pf)(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l, const uint8* nonce_pau8,
                                 const uint32 totalInputLen_l);
  kvo_VTQ_Nae_Cal_Update_pt EncryptUpdate_pf;
  kvo_VTQ_Nae_Cal_Finish_pt EncryptFinish_pf;
  kvo_VTQ_Nae_Cal_Update_pt DecryptUpdate_pf;
  kvo_VTQ_Nae_Cal_Finish_pt DecryptFinish_pf;
  uint32 (*GetBlockLen_pf)(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
  uint32 (*GetKeyLen_pf)(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
  uint32 (*GetNonceLen_pf)(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
} kvo_VTQ_Nae_Cal_Descr_st;

typedef struct {
  const kvo_VTQ_Nae_Cal_Descr_st* descr_ps;
  kvo_VTQ_Blkc_Cal_Ctx_ut blkcCtx_u;
  /* The last cipher block can be told apart only when more input comes or finish is called, so one
     whole block waits here. With three blocks in the first update, holding the last gives 2 * 16 =
     32 bytes out and a fill of 16. */
  uint32 inBufFill_l;   /* bytes held in inBuf_au8: 0 or the block length */
  uint8 inBuf_au8[16];  /* the cipher block held back while decrypting */
  uint8 buf_au8[16];
  /* Borrowed from the caller, so the generator must stay valid as long as this context may use it;
     copies of the context share it. */
  kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu;
  kvo_VTQ_Cal_Id_t paddingId;
} kvo_VTQ_Nae_EcbCalv00_Ctx_st;

typedef struct {
  const kvo_VTQ_Nae_Cal_Descr_st* descr_ps;
  kvo_VTQ_Blkc_Cal_Ctx_ut blkcCtx_u;
  /* In CBC the chaining value is the IV for the first block and the previous cipher block after
     that. */
  uint8 cv_au8[16];
  uint8 buf_au8[16];
  /* Unlike in ECB, the held block is already decrypted, so the chaining value can move on to later
     blocks while it waits. */
  uint32 outBufFill_l;  /* bytes held in outBuf_au8: 0 or the block length */
  uint8 outBuf_au8[16]; /* the plain block held back while decrypting */
  kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu;
  kvo_VTQ_Cal_Id_t paddingId;
} kvo_VTQ_Nae_CbcCalv00_Ctx_st;

union kvo_VTQ_Nae_Cal_Ctx_ut {
  /* The two modes share only the descriptor pointer and the cipher context at the start. Behind
     them ECB has its fill count where CBC has the chaining value, so the member used must match
     the mode. */
  const kvo_VTQ_Nae_Cal_Descr_st* descr_ps;
  kvo_VTQ_Nae_EcbCalv00_Ctx_st ecb_s;
  kvo_VTQ_Nae_CbcCalv00_Ctx_st cbc_s;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Nae_Cal_Descr_st kvo_VTQ_Nae_EcbCalv00_calDescr_s;
extern const kvo_VTQ_Nae_Cal_Descr_st kvo_VTQ_Nae_CbcCalv00_calDescr_s;
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Nae_Cal_descrTable_as[];

/* The id is the sum of mode, padding and cipher: 0x80 + 0x100 + 0x3 = 0x183 is CBC with padding
   0x100 over AES-256. */
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_Factory(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id,
                                      kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_Factory2(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps,
                                       kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_SetupKey(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_EncryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8, const uint32 totalInputLen_l);
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_DecryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8, const uint32 totalInputLen_l);
void kvo_VTQ_Nae_Cal_EncryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   uint32* outputLen_pl, uint8* output_pau8);
/* The output needs room for a whole block even with little or no input. Under padding 0x100, a
   35-byte message goes in as 32 bytes by update and 3 here, where 16 - 3 = 13 bytes of 0x0D are
   added; after exactly 32 bytes a block of sixteen 0x10 follows. Padding 0x000 adds nothing in
   that second case. */
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_EncryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                            const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);
void kvo_VTQ_Nae_Cal_DecryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   uint32* outputLen_pl, uint8* output_pau8);
/* The plain length is known only once this call has set its output length. With padding 0x000 the
   added zeros stay, so a 3-byte message comes back as 16 bytes and the caller must know its true
   length. */
kvo_VTQ_Ret_t kvo_VTQ_Nae_Cal_DecryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,
                                            const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);
uint32 kvo_VTQ_Nae_Cal_GetBlockLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Nae_Cal_GetKeyLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Nae_Cal_GetNonceLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);

/* M is pasted into the names, so Ecb gives kvo_VTQ_Nae_EcbCalv00_Init and so on. A change here
   alters both modes at once, and the signatures must keep to the slot types of the descriptor. */
#define KVO_VTQ_NAE_DECLARE(M)                                                                                       \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_Init(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t underlyingId,      \
                                             kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);                                   \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_SetupKey(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 keyLen_l,                 \
                                                 const uint8* key_pau8);                                             \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_EncryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,          \
                                                     const uint8* nonce_pau8, const uint32 totalInputLen_l);         \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_DecryptStart(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 nonceLen_l,          \
                                                     const uint8* nonce_pau8, const uint32 totalInputLen_l);         \
  void kvo_VTQ_Nae_##M##Calv00_EncryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,                   \
                                             const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);     \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_EncryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,         \
                                                      const uint8* input_pau8, uint32* outputLen_pl,                 \
                                                      uint8* output_pau8);                                           \
  void kvo_VTQ_Nae_##M##Calv00_DecryptUpdate(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,                   \
                                             const uint8* input_pau8, uint32* outputLen_pl, uint8* output_pau8);     \
  kvo_VTQ_Ret_t kvo_VTQ_Nae_##M##Calv00_DecryptFinish(kvo_VTQ_Nae_Cal_Ctx_ut* ctx, const uint32 inputLen_l,         \
                                                      const uint8* input_pau8, uint32* outputLen_pl,                 \
                                                      uint8* output_pau8);                                           \
  uint32 kvo_VTQ_Nae_##M##Calv00_GetBlockLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);                                     \
  uint32 kvo_VTQ_Nae_##M##Calv00_GetKeyLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);                                       \
  uint32 kvo_VTQ_Nae_##M##Calv00_GetNonceLen(const kvo_VTQ_Nae_Cal_Ctx_ut* ctx);
KVO_VTQ_NAE_DECLARE(Ecb)
KVO_VTQ_NAE_DECLARE(Cbc)
#undef KVO_VTQ_NAE_DECLARE

kvo_VTQ_Ret_t kvo_VTQ_Nae_Padding_PadBlock(const kvo_VTQ_Cal_Id_t paddingId, kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu,
                                           const uint32 blockLen_l, uint32* usedLen_pl, uint8* block_pau8);
/* The block is const: padding is dropped by lowering the count, not by touching bytes. A 16-byte
   block ending in thirteen bytes of 0x0D leaves 16 - 13 = 3 under padding 0x100. */
kvo_VTQ_Ret_t kvo_VTQ_Nae_Padding_RemovePadding(const kvo_VTQ_Cal_Id_t paddingId, uint32* usedLen_pl,
                                                const uint8* block_pau8);

#ifdef __cplusplus
}
#endif

#endif
