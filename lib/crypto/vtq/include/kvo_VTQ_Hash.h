/* Hash family: RIPEMD-160 (0x18), SHA-1 (0x08), SHA-256 (0x28), SHA-512
 * (0x38) on two Merkle-Damgard engines, B512L64 (64-byte blocks, 64-bit
 * length) and B1024L128 (128-byte blocks, 128-bit length). */
#ifndef KVO_VTQ_HASH_H
#define KVO_VTQ_HASH_H

#include "kvo_VTQ_Cal.h"

/* Lets callers run four hash algorithms through one context union, with the algorithm picked at
   run time by a descriptor of function pointers. Every context begins with the descriptor pointer,
   so it can be read whichever member is in use. After it come the engine's byte count and block
   buffer, and then the algorithm's own chaining state. A message goes through start, updates and
   finish; the per-algorithm functions have the signatures of the descriptor slots, while the
   shared engine functions take one more argument, a record with the compression function and the
   sizes. */
typedef union kvo_VTQ_Hash_Cal_Ctx_ut kvo_VTQ_Hash_Cal_Ctx_ut;

typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  void (*Start_pf)(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
  void (*Update_pf)(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
  kvo_VTQ_Ret_t (*Finish_pf)(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l, uint8* digest_pau8);
  uint8 digestLen_u8;
  /* Differs from the digest length in truncated hashes: SHA-224, for instance, puts out 28 bytes
     of a 32-byte state. For the four hashes of this family the two lengths are equal. */
  uint8 stateLen_u8;
  uint8 blockLen_u8;
  /* The standard padding is one marker byte plus the length field: 1 + 8 = 9 bytes with 64-byte
     blocks, 1 + 16 = 17 with 128-byte blocks. So 55 message bytes in a block of 64 still fit, and
     56 need a second block. */
  uint8 minPaddingLen_u8;
} kvo_VTQ_Hash_Cal_Descr_st;

/* Engine contexts, at the start of every hash context. The byte count is a
 * multi-word number, word 0 the high word; the buffer holds message bytes. */
typedef struct {
  const kvo_VTQ_Hash_Cal_Descr_st* descr_ps;
  /* The two words are one 64-bit number, so a carry out of word 1 must go into word 0: one byte
     after 0, 0xFFFFFFFF gives 1, 0. The length field of the padding counts bits, so it needs this
     count times 8. */
  uint32 totalLen_au32[2];
  uint32 msgBuf_au32[16];
} kvo_VTQ_Hash_B512L64_AbstractCtx_st;

typedef struct {
  const kvo_VTQ_Hash_Cal_Descr_st* descr_ps;
  kvo_VTQ_u64_st totalLen_au64[2];
  kvo_VTQ_u64_st msgBuf_au64[16];
} kvo_VTQ_Hash_B1024L128_AbstractCtx_st;

typedef struct {
  void (*Compress_pf)(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
  /* RIPEMD-160 stores words and the length field low byte first, the SHA hashes high byte first;
     this flag lets one engine serve both. */
  boolean endianLittle_b;
  uint8 digestLen_u8;
  uint8 stateLen_u8;
  uint8 blockLen_u8;
  uint8 minPaddingLen_u8;
} kvo_VTQ_Hash_B512L64_Descr_st;

typedef struct {
  void (*Compress_pf)(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
  boolean endianLittle_b;
  uint8 digestLen_u8;
  uint8 stateLen_u8;
  uint8 blockLen_u8;
  uint8 minPaddingLen_u8;
} kvo_VTQ_Hash_B1024L128_Descr_st;

typedef struct {
  /* Must stay the first member: the engine view b512L64_s of the union starts at the same address
     and has to find its fields here. */
  kvo_VTQ_Hash_B512L64_AbstractCtx_st engine_s;
  uint32 state_au32[5];
} kvo_VTQ_Hash_Ripemd160v20_Ctx_st;

typedef struct {
  kvo_VTQ_Hash_B512L64_AbstractCtx_st engine_s;
  uint32 state_au32[5];
} kvo_VTQ_Hash_ShaOne160v21_Ctx_st;

typedef struct {
  kvo_VTQ_Hash_B512L64_AbstractCtx_st engine_s;
  uint32 state_au32[8];
} kvo_VTQ_Hash_ShaTwo256v21_Ctx_st;

typedef struct {
  kvo_VTQ_Hash_B1024L128_AbstractCtx_st engine_s;
  kvo_VTQ_u64_st state_au64[8];
} kvo_VTQ_Hash_ShaTwo512v21_Ctx_st;

/* The engine members are views of the common start of the hash contexts. */
union kvo_VTQ_Hash_Cal_Ctx_ut {
  const kvo_VTQ_Hash_Cal_Descr_st* descr_ps;
  /* Valid only for the hashes with 64-byte blocks. The two engine views agree on the descriptor
     pointer alone; behind it one has 32-bit words and the other 64-bit values. */
  kvo_VTQ_Hash_B512L64_AbstractCtx_st b512L64_s;
  kvo_VTQ_Hash_B1024L128_AbstractCtx_st b1024L128_s;
  kvo_VTQ_Hash_Ripemd160v20_Ctx_st ripemd160_s;
  kvo_VTQ_Hash_ShaOne160v21_Ctx_st shaOne160_s;
  kvo_VTQ_Hash_ShaTwo256v21_Ctx_st shaTwo256_s;
  kvo_VTQ_Hash_ShaTwo512v21_Ctx_st shaTwo512_s;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Hash_Cal_Descr_st kvo_VTQ_Hash_Ripemd160v20_calDescr_s;
extern const kvo_VTQ_Hash_Cal_Descr_st kvo_VTQ_Hash_ShaOne160v21_calDescr_s;
extern const kvo_VTQ_Hash_Cal_Descr_st kvo_VTQ_Hash_ShaTwo256v21_calDescr_s;
extern const kvo_VTQ_Hash_Cal_Descr_st kvo_VTQ_Hash_ShaTwo512v21_calDescr_s;
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Hash_Cal_descrTable_as[];

extern const uint8 kvo_VTQ_Hash_Ripemd160v20_rho_au8[16];
extern const uint8 kvo_VTQ_Hash_Ripemd160v20_SL_au8[80];
extern const uint32 kvo_VTQ_Hash_ShaTwo2xxv21_k_au32[64];
/* SHA-512 has 80 round constants of 64 bits, so each is split over this table and the next, and
   the entries with the same index belong together. */
extern const uint32 kvo_VTQ_Hash_ShaTwo5xxv21_kh_au32[80];
extern const uint32 kvo_VTQ_Hash_ShaTwo5xxv21_kl_au32[80];

kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Factory(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id);
kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Factory2(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps);
void kvo_VTQ_Hash_Cal_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
void kvo_VTQ_Hash_Cal_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Hash_Cal_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l, uint8* digest_pau8);
uint32 kvo_VTQ_Hash_Cal_GetDigestLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Hash_Cal_GetBlockLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Hash_Cal_GetStateLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Hash_Cal_GetMinPaddingLen(const kvo_VTQ_Hash_Cal_Ctx_ut* ctx);

void kvo_VTQ_Hash_Ripemd160v20_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
void kvo_VTQ_Hash_ShaOne160v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
void kvo_VTQ_Hash_ShaTwo256v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
void kvo_VTQ_Hash_ShaTwo512v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx);
void kvo_VTQ_Hash_Ripemd160v20_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
void kvo_VTQ_Hash_ShaOne160v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
void kvo_VTQ_Hash_ShaTwo256v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
void kvo_VTQ_Hash_ShaTwo512v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Hash_Ripemd160v20_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaOne160v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaTwo256v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaTwo512v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8);

void kvo_VTQ_Hash_B512L64_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                 const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps);
kvo_VTQ_Ret_t kvo_VTQ_Hash_B512L64_AddPadding(kvo_VTQ_Hash_Cal_Ctx_ut* ctx,
                                              const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps);
/* The state is passed in separately because it lies behind the engine part, where its size depends
   on the algorithm: 5 words or 8. */
kvo_VTQ_Ret_t kvo_VTQ_Hash_B512L64_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l, uint8* digest_pau8,
                                          const kvo_VTQ_Hash_B512L64_Descr_st* engine_ps, const uint32* state_pau32);
void kvo_VTQ_Hash_B1024L128_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8,
                                   const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps);
kvo_VTQ_Ret_t kvo_VTQ_Hash_B1024L128_AddPadding(kvo_VTQ_Hash_Cal_Ctx_ut* ctx,
                                                const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps);
kvo_VTQ_Ret_t kvo_VTQ_Hash_B1024L128_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                            uint8* digest_pau8, const kvo_VTQ_Hash_B1024L128_Descr_st* engine_ps,
                                            const kvo_VTQ_u64_st* state_pau64);

/* No length is passed, so a full block of 64 bytes must be readable at block_pau8. */
void kvo_VTQ_Hash_Ripemd160v20_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
void kvo_VTQ_Hash_ShaOne160v21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
void kvo_VTQ_Hash_ShaTwo2xxv21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
void kvo_VTQ_Hash_ShaTwo5xxv21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8);
/* rho applied roundIdx times to the word index i. */
uint8 kvo_VTQ_Hash_Ripemd160v20_RhoT(uint32 roundIdx, uint32 i);

#ifdef __cplusplus
}
#endif

#endif
