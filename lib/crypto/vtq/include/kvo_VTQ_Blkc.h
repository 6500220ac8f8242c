/* Block cipher family: AES-128 (id 0x1) and AES-256 (id 0x3). */
#ifndef KVO_VTQ_BLKC_H
#define KVO_VTQ_BLKC_H

#include "kvo_VTQ_Cal.h"

/* Declared ahead because the descriptor's slots take a context pointer while the contexts in turn
   point to a descriptor. */
typedef union kvo_VTQ_Blkc_Cal_Ctx_ut kvo_VTQ_Blkc_Cal_Ctx_ut;

/* One constant describes one algorithm; the slots give all key sizes the same signatures, so
   callers need not know which one is bound. */
typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  uint8 blockLen_u8;
  uint8 keyLen_u8;
  void (*Init_pf)(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx);
  void (*KeySchedule_pf)(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8);
  void (*Encrypt_pf)(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8);
  void (*Decrypt_pf)(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8);
} kvo_VTQ_Blkc_Cal_Descr_st;

/* Round keys in column words: byte of row r in bits 8r..8r+7; key byte 4i+j
 * is row j of word i. */
typedef struct {
  const kvo_VTQ_Blkc_Cal_Descr_st* descr_ps;
  /* AES-128 has 10 rounds and needs 11 round keys of 4 words: 4 * 11 = 44. */
  uint32 keySchedule_au32[44];
} kvo_VTQ_Blkc_Aes128v21_Ctx_st;

typedef struct {
  const kvo_VTQ_Blkc_Cal_Descr_st* descr_ps;
  /* AES-256 has 14 rounds, hence 4 * 15 = 60 words. */
  uint32 keySchedule_au32[60];
} kvo_VTQ_Blkc_Aes256v21_Ctx_st;

/* Each member begins with the descriptor pointer, so it can be read through descr_ps whichever
   algorithm is bound. A new context type must keep that pointer first. */
union kvo_VTQ_Blkc_Cal_Ctx_ut {
  const kvo_VTQ_Blkc_Cal_Descr_st* descr_ps;
  kvo_VTQ_Blkc_Aes128v21_Ctx_st aes128_s;
  kvo_VTQ_Blkc_Aes256v21_Ctx_st aes256_s;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Blkc_Cal_Descr_st kvo_VTQ_Blkc_Aes128v21_calDescr_s;
extern const kvo_VTQ_Blkc_Cal_Descr_st kvo_VTQ_Blkc_Aes256v21_calDescr_s;
/* Declared without a size, so users cannot count the rows and depend on the end row. */
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Blkc_Cal_descrTable_as[];

extern const uint8 kvo_VTQ_Blkc_Aes128v21_sbox_au8[256];
extern const uint8 kvo_VTQ_Blkc_Aes128v21_invSbox_au8[256];
extern const uint8 kvo_VTQ_Blkc_Aes256v21_sbox_au8[256];
extern const uint8 kvo_VTQ_Blkc_Aes256v21_invSbox_au8[256];

/* Comes first on a context: the key schedule and the block functions need a bound descriptor. */
kvo_VTQ_Ret_t kvo_VTQ_Blkc_Cal_Factory(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id);
kvo_VTQ_Ret_t kvo_VTQ_Blkc_Cal_Factory2(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps);
void kvo_VTQ_Blkc_Cal_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8);
/* The context is const here and in decryption, so one key schedule serves any number of blocks. */
void kvo_VTQ_Blkc_Cal_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8);
void kvo_VTQ_Blkc_Cal_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8);
uint32 kvo_VTQ_Blkc_Cal_GetBlockLen(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Blkc_Cal_GetKeyLen(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx);

/* The key length is the caller's concern; input and output may be one buffer. */
void kvo_VTQ_Blkc_Aes128v21_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8);
/* Takes 32 key bytes, the AES-128 counterpart 16. */
void kvo_VTQ_Blkc_Aes256v21_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8);
void kvo_VTQ_Blkc_Aes128v21_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8);
void kvo_VTQ_Blkc_Aes256v21_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8);
void kvo_VTQ_Blkc_Aes128v21_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8);
void kvo_VTQ_Blkc_Aes256v21_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8);

#ifdef __cplusplus
}
#endif

#endif
