// Descriptor-table lookup, the constant-time byte comparison and the random
// generator family's factory and dispatch.
#include "kvo_VTQ_Cal.h"

#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Drbg.h"

extern "C" {

const kvo_VTQ_Cal_DescrTabEntry_st* kvo_VTQ_Cal_FindDescrTabEntry(const kvo_VTQ_Cal_Id_t id,
                                                                  const kvo_VTQ_Cal_Id_t mask,
                                                                  const kvo_VTQ_Cal_DescrTabEntry_st* startEntry_ps) {
  // The mask applies to the row: bits the row has outside it are not
  // compared, bits the request has outside it never match.
  for (const kvo_VTQ_Cal_DescrTabEntry_st* e = startEntry_ps; e->descr_p != nullptr; e++) {
    if ((e->id & mask) == id) return e;
  }
  return nullptr;
}

sint8 kvo_VTQ_Core_Au8Lib_Cmp(uint32 n, const uint8* a, const uint8* b) {
  // r is 0, 1 or 0xFFFFFFFF (-1). Each pair's sign is added only while r is
  // still 0; all of it is arithmetic, so neither a branch nor an address
  // depends on the bytes.
  uint32 r = 0u;
  for (uint32 i = 0; i < n; i++) {
    const uint32 d = (uint32)a[i] - (uint32)b[i];  // a - b in two's complement, |a - b| < 256
    const uint32 gt = (0u - d) >> 31;               // a > b
    const uint32 lt = d >> 31;                      // a < b
    const uint32 stillEqual = ((r | (0u - r)) >> 31) - 1u;  // all ones while r == 0
    r += (gt - lt) & stillEqual;
  }
  return (sint8)(sint32)r;
}

// ---- random generators ----

const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Drbg_Cal_descrTable_as[] = {
    {0x28018u, &kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s},
    {0x28008u, &kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s},
    {0x28028u, &kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s},
    {0x28038u, &kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s},
    {0u, nullptr},
};

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Factory(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id) {
  return kvo_VTQ_Drbg_Cal_Factory2(
      ctx, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Drbg_Cal_descrTable_as));
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Factory2(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps) {
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  const auto* d = static_cast<const kvo_VTQ_Drbg_Cal_Descr_st*>(entry_ps->descr_p);
  ctx->descr_ps = d;
  const kvo_VTQ_Cal_Id_t hashId = entry_ps->id & ~kvo_VTQ_CAL_ID_MASK_DRBG;
  if (d->Init_pf != nullptr) return d->Init_pf(ctx, hashId);
  return (hashId == 0u) ? kvo_VTQ_RET_OK : kvo_VTQ_ERR_UNSUPPORTED;
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Instantiate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                           const uint8* entropy_pau8, const uint32 nonceLen_l,
                                           const uint8* nonce_pau8) {
  return ctx->descr_ps->Instantiate_pf(ctx, entropyLen_l, entropy_pau8, nonceLen_l, nonce_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Reseed(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                      const uint8* entropy_pau8) {
  if (ctx->descr_ps->Reseed_pf == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  return ctx->descr_ps->Reseed_pf(ctx, entropyLen_l, entropy_pau8);
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Cal_Generate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 len_l, uint8* out_pau8) {
  return ctx->descr_ps->Generate_pf(ctx, len_l, out_pau8);
}

uint32 kvo_VTQ_Drbg_Cal_GetStateLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) { return ctx->descr_ps->GetStateLen_pf(ctx); }

uint32 kvo_VTQ_Drbg_Cal_GetMinEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) {
  return ctx->descr_ps->GetMinEntropyInputLen_pf(ctx);
}

uint32 kvo_VTQ_Drbg_Cal_GetMaxEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) {
  return ctx->descr_ps->GetMaxEntropyInputLen_pf(ctx);
}

boolean kvo_VTQ_Drbg_Cal_HasReseed(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) {
  return (ctx->descr_ps->Reseed_pf != nullptr) ? TRUE : FALSE;
}

}  // extern "C"
