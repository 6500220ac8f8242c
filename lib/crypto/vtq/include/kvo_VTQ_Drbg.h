/* Random generator family: descriptor record, context union, factory and
 * dispatch. The table holds the hash DRBG over the four hashes (0x28000
 * plus the hash id); every operation runs in steps of one hash each. */
#ifndef KVO_VTQ_DRBG_H
#define KVO_VTQ_DRBG_H

#include "kvo_VTQ_Cal.h"
#include "kvo_VTQ_Hash.h"

typedef union kvo_VTQ_Drbg_Cal_Ctx_ut kvo_VTQ_Drbg_Cal_Ctx_ut;

typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  kvo_VTQ_Ret_t (*Init_pf)(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t hashId);
  kvo_VTQ_Ret_t (*Instantiate_pf)(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l, const uint8* entropy_pau8,
                                  const uint32 nonceLen_l, const uint8* nonce_pau8);
  kvo_VTQ_Ret_t (*Reseed_pf)(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l, const uint8* entropy_pau8);
  kvo_VTQ_Ret_t (*Generate_pf)(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 len_l, uint8* out_pau8);
  uint32 (*GetStateLen_pf)(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
  uint32 (*GetMinEntropyInputLen_pf)(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
  uint32 (*GetMaxEntropyInputLen_pf)(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
} kvo_VTQ_Drbg_Cal_Descr_st;

/* Hash DRBG: p | V and r | C are byte strings of seedlen + 1 bytes, each in
 * a whole number of words; V and C big-endian. */
typedef struct {
  const kvo_VTQ_Drbg_Cal_Descr_st* descr_ps;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  uint32 reseedCtr_au32[2]; /* word 0 high */
  uint32 pqVrCs_au32[56];
  uint32 hashTmp_au32[16];
  uint8 seedLen_u8;
  uint8 seedLen32_u8;
  uint8 state_u8;
  uint32 offset_l;
  uint8 prefix_au8[5];
} kvo_VTQ_Drbg_Sp800d90HashCalv01_Ctx_st;

union kvo_VTQ_Drbg_Cal_Ctx_ut {
  const kvo_VTQ_Drbg_Cal_Descr_st* descr_ps;
  kvo_VTQ_Drbg_Sp800d90HashCalv01_Ctx_st hashDrbg_s;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Drbg_Cal_descrTable_as[];
extern const kvo_VTQ_Drbg_Cal_Descr_st kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s;

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Factory(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id);
kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Factory2(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps);
kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Instantiate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                           const uint8* entropy_pau8, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Reseed(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                      const uint8* entropy_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Generate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 len_l, uint8* out_pau8);
uint32 kvo_VTQ_Drbg_Cal_GetStateLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Drbg_Cal_GetMinEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Drbg_Cal_GetMaxEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);
boolean kvo_VTQ_Drbg_Cal_HasReseed(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx);

#ifdef __cplusplus
}
#endif

#endif
