/* Random generator family: descriptor record, context union, factory and
 * dispatch. The table holds no generator yet; its rows (the hash DRBG over
 * the four hashes) come with the generator itself. */
#ifndef KVO_VTQ_DRBG_H
#define KVO_VTQ_DRBG_H

#include "kvo_VTQ_Cal.h"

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

/* Grows with the generators' contexts. */
union kvo_VTQ_Drbg_Cal_Ctx_ut {
  const kvo_VTQ_Drbg_Cal_Descr_st* descr_ps;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Drbg_Cal_descrTable_as[];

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
