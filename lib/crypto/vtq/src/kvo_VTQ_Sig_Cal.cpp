// Signature family: descriptors, tables, factories and dispatch.
#include "kvo_VTQ_Sig.h"

extern "C" {

// A descriptor holds the context size, a name and the entry points that the dispatch functions
// below call. The initialisers are positional. GenerateInitRun and GenerateRun have the same
// signature, so swapping them would compile without complaint and run the wrong phase.
const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st), "RSASSA-PSS[00]", 0x00u},
    kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepareCal,
    kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitRun,
    kvo_VTQ_Sig_PssMgf1Calv00_GeneratePrepare,
    kvo_VTQ_Sig_PssMgf1Calv00_GenerateRun,
};

// Verification descriptors carry one entry more than generation ones, VerifyGetResult, because the
// verdict is fetched separately from the return code of the run.
const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st), "RSASSA-PSS[00]", 0x00u},
    kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitPrepare,
    kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitRun,
    kvo_VTQ_Sig_PssMgf1Calv00_VerifyPrepare,
    kvo_VTQ_Sig_PssMgf1Calv00_VerifyRun,
    kvo_VTQ_Sig_PssMgf1Calv00_VerifyGetResult,
};

// The first entry is the ...Cal variant: the slot passes a DRBG context, which this scheme's own
// init function does not take, and the variant drops it.
const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateCtx_st), "RSASSA-PKCS1-v1_5[00]", 0x00u},
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepareCal,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitRun,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_GeneratePrepare,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateRun,
};

const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st), "RSASSA-PKCS1-v1_5[00]", 0x00u},
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitPrepare,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitRun,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyPrepare,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyRun,
    kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyGetResult,
};

// Here the init function itself has the slot's signature, DRBG parameter included, so no adapter
// stands in between.
const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_EdDsaCalv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_EdDsaCalv00_GenerateCtx_st), "EdDsa[00]", 0x00u},
    kvo_VTQ_Sig_EdDsaCalv00_GenerateInitPrepare,
    kvo_VTQ_Sig_EdDsaCalv00_GenerateInitRun,
    kvo_VTQ_Sig_EdDsaCalv00_GeneratePrepare,
    kvo_VTQ_Sig_EdDsaCalv00_GenerateRun,
};

const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_EdDsaCalv00_calDescr_s = {
    {sizeof(kvo_VTQ_Sig_EdDsaCalv00_VerifyCtx_st), "EdDsa[00]", 0x00u},
    kvo_VTQ_Sig_EdDsaCalv00_VerifyInitPrepare,
    kvo_VTQ_Sig_EdDsaCalv00_VerifyInitRun,
    kvo_VTQ_Sig_EdDsaCalv00_VerifyPrepare,
    kvo_VTQ_Sig_EdDsaCalv00_VerifyRun,
    kvo_VTQ_Sig_EdDsaCalv00_VerifyGetResult,
};

// Maps algorithm ids to generation descriptors. Rows of one scheme share the top byte and the
// descriptor and differ in the low byte, which selects the hash. Factory2Prepare casts descr_p
// without a check, so only generation descriptors belong here. The lookup gets no table length, so
// the closing row with a null descriptor has to stay last.
const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Sig_Gen_Cal_descrTable_as[] = {
    {0x28000038u, &kvo_VTQ_Sig_Gen_EdDsaCalv00_calDescr_s},
    {0x10000018u, &kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s},
    {0x10000008u, &kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s},
    {0x10000028u, &kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s},
    {0x10000038u, &kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s},
    {0x08000018u, &kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000008u, &kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000028u, &kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000038u, &kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s},
    {0u, nullptr},
};

// Holds the same nine ids as the generation table, each with its verification descriptor. An
// algorithm added to one table only could be signed but not verified, or the reverse.
const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Sig_Ver_Cal_descrTable_as[] = {
    {0x28000038u, &kvo_VTQ_Sig_Ver_EdDsaCalv00_calDescr_s},
    {0x10000018u, &kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s},
    {0x10000008u, &kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s},
    {0x10000028u, &kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s},
    {0x10000038u, &kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s},
    {0x08000018u, &kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000008u, &kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000028u, &kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s},
    {0x08000038u, &kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s},
    {0u, nullptr},
};

// ---- generation ----

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                     const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                     const kvo_VTQ_Cal_Id_t id, kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // An id without a row is not handled here: the lookup result goes straight on, and
  // Factory2Prepare turns a null entry into kvo_VTQ_ERR_UNSUPPORTED.
  return kvo_VTQ_Sig_Cal_GenerateFactory2Prepare(
      ctx, privKey_pu, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Sig_Gen_Cal_descrTable_as),
      drbgCtx_pu);
}

// Binds the context to a scheme and starts its initialisation. Callers that already hold a table
// entry can come in here and skip the lookup. The expected order afterwards is FactoryRun until it
// is done, then GeneratePrepare and GenerateRun for each signature.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactory2Prepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                      const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                      const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps,
                                                      kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  // Cleared first so that an unsupported id does not leave the descriptor of an earlier use in the
  // context.
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  const auto* d = static_cast<const kvo_VTQ_Sig_Gen_Cal_Descr_st*>(entry_ps->descr_p);
  // Stored before the scheme's init runs, so it stays set even if that init fails. Later calls
  // then still reach the scheme, whose own state check has to refuse them.
  ctx->descr_ps = d;
  // The id comes from the table row, not from the caller. With the signature bits cleared, what
  // remains is the plain hash id that the scheme compares against, as PrefixOf does for
  // PKCS1-v1_5.
  return d->GenerateInitPrepare_pf(ctx, privKey_pu, entry_ps->id & ~kvo_VTQ_CAL_ID_MASK_SIG,
                                   drbgCtx_pu);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactoryRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return kvo_VTQ_Sig_Cal_GenerateFactory2Run(ctx);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactory2Run(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  // descr_ps is used without a null test here and in the calls below, so they may follow only a
  // factory call that found an entry.
  return ctx->descr_ps->GenerateInitRun_pf(ctx);
}

// sigLen_pl works both ways: on entry it gives the room in sig_pau8, and a scheme may write the
// real length through it as late as GenerateRun. It and the buffers must therefore stay valid
// until the run is finished.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                              const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8) {
  return ctx->descr_ps->GeneratePrepare_pf(ctx, hashLen_l, hash_pau8, sigLen_pl, sig_pau8);
}

// May have to be called several times: a scheme can return kvo_VTQ_RET_AGAIN after one slice of
// work, as PKCS1-v1_5 does once it has encoded the hash.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return ctx->descr_ps->GenerateRun_pf(ctx);
}

// ---- verification ----

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                   const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                   const kvo_VTQ_Cal_Id_t id) {
  return kvo_VTQ_Sig_Cal_VerifyFactory2Prepare(
      ctx, pubKey_pu, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Sig_Ver_Cal_descrTable_as));
}

// Verification twin of GenerateFactory2Prepare, with a public key and no DRBG. The entry must come
// from the verification table, since the cast below relies on it.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactory2Prepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                    const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                    const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps) {
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  const auto* d = static_cast<const kvo_VTQ_Sig_Ver_Cal_Descr_st*>(entry_ps->descr_p);
  ctx->descr_ps = d;
  // As in generation, the scheme receives the row's id without its signature bits.
  return d->VerifyInitPrepare_pf(ctx, pubKey_pu, entry_ps->id & ~kvo_VTQ_CAL_ID_MASK_SIG);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactoryRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return kvo_VTQ_Sig_Cal_VerifyFactory2Run(ctx);
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactory2Run(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return ctx->descr_ps->VerifyInitRun_pf(ctx);
}

// The signature length is plain input here, so a wrong length can be refused at this point, as
// Ed25519 does.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                            const uint8* hash_pau8, const uint32 sigLen_l, const uint8* sig_pau8) {
  return ctx->descr_ps->VerifyPrepare_pf(ctx, hashLen_l, hash_pau8, sigLen_l, sig_pau8);
}

// kvo_VTQ_RET_OK says that the check has finished, not that the signature matches. PKCS1-v1_5
// returns it for both outcomes.
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) { return ctx->descr_ps->VerifyRun_pf(ctx); }

// The verdict itself. Ask for it only after VerifyRun has returned kvo_VTQ_RET_OK.
boolean kvo_VTQ_Sig_Cal_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return ctx->descr_ps->VerifyGetResult_pf(ctx);
}

}  // extern "C"
