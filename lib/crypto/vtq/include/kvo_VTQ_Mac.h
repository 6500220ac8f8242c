/* MAC family: CMAC over AES-128 (0x1C01) and AES-256 (0x1C03), built on an
 * abstract CBC-MAC part that keeps the chaining value and collects bytes. */
#ifndef KVO_VTQ_MAC_H
#define KVO_VTQ_MAC_H

#include "kvo_VTQ_Blkc.h"

/* Computes or checks a CMAC tag through a context union and a descriptor of function pointers. The
   CBC-MAC part comes first in the CMAC context and holds the block cipher context, the open block
   and the running chaining value, while the CMAC part adds the two subkeys. The key is set up
   before start, then come the updates and the finish, which either writes the tag or checks the
   one given. */
typedef union kvo_VTQ_Mac_Cal_Ctx_ut kvo_VTQ_Mac_Cal_Ctx_ut;

typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  kvo_VTQ_Ret_t (*Init_pf)(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t blkcId);
  kvo_VTQ_Ret_t (*SetupKey_pf)(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8);
  void (*Start_pf)(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 totalInputLen_l);
  void (*Update_pf)(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
  /* One call serves both directions: the tag buffer is output when generating and input when
     verifying, which is why it is not const. When verifying, the outcome is in the returned
     status. */
  kvo_VTQ_Ret_t (*Finish_pf)(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 tagLen_l, uint8* tag_pau8,
                             const boolean generateNotVerify_b);
  uint32 (*GetTagLen_pf)(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
  uint32 (*GetBlockLen_pf)(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
  uint32 (*GetKeyLen_pf)(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
} kvo_VTQ_Mac_Cal_Descr_st;

typedef struct {
  const kvo_VTQ_Mac_Cal_Descr_st* descr_ps;
  kvo_VTQ_Blkc_Cal_Ctx_ut blkcCtx_u;
  /* A full block can stay open at 16, because CMAC mixes a subkey into the last block before
     encrypting it, and only more input shows that a block was not the last. */
  uint32 msgOffset_l;       /* bytes of the open block absorbed, 0 to the block length */
  uint8 cvXorMsg_au8[16];   /* chaining value XOR the absorbed bytes of the open block */
} kvo_VTQ_Mac_CbcmacCal_AbstractCtx_st;

typedef struct {
  kvo_VTQ_Mac_CbcmacCal_AbstractCtx_st cbcmacCtx_s;
  /* In CMAC the first subkey goes into a last block that is full and the second into one that had
     to be padded: 32 message bytes use the first, 20 bytes or none the second. */
  uint8 k1_au8[16];
  uint8 k2_au8[16];
} kvo_VTQ_Mac_CmacCalv00_Ctx_st;

union kvo_VTQ_Mac_Cal_Ctx_ut {
  const kvo_VTQ_Mac_Cal_Descr_st* descr_ps;
  kvo_VTQ_Mac_CbcmacCal_AbstractCtx_st cbcmac_s;
  kvo_VTQ_Mac_CmacCalv00_Ctx_st cmac_s;
};

#ifdef __cplusplus
extern "C" {
#endif

extern const kvo_VTQ_Mac_Cal_Descr_st kvo_VTQ_Mac_CmacCalv00_calDescr_s;
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Mac_Cal_descrTable_as[];

kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Factory(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id);
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Factory2(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps);
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_SetupKey(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 keyLen_l, const uint8* key_pau8);
void kvo_VTQ_Mac_Cal_Start(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 totalInputLen_l);
void kvo_VTQ_Mac_Cal_Update(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Mac_Cal_Finish(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 tagLen_l, uint8* tag_pau8,
                                     const boolean generateNotVerify_b);
uint32 kvo_VTQ_Mac_Cal_GetTagLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Mac_Cal_GetBlockLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Mac_Cal_GetKeyLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);

kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_Init(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t blkcId);
kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_SetupKey(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 keyLen_l,
                                              const uint8* key_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Mac_CmacCalv00_Finish(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 tagLen_l, uint8* tag_pau8,
                                            const boolean generateNotVerify_b);
/* Start, update and the length queries have no CMAC versions, as the subkeys matter only to key
   setup and finish. */
void kvo_VTQ_Mac_CbcmacCal_Start(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 totalInputLen_l);
void kvo_VTQ_Mac_CbcmacCal_Update(kvo_VTQ_Mac_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8);
uint32 kvo_VTQ_Mac_CbcmacCal_GetTagLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Mac_CbcmacCal_GetBlockLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);
uint32 kvo_VTQ_Mac_CbcmacCal_GetKeyLen(const kvo_VTQ_Mac_Cal_Ctx_ut* ctx);

#ifdef __cplusplus
}
#endif

#endif
