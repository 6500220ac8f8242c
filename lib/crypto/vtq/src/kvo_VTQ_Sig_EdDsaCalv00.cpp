// Ed25519 behind the signature family: the "hash" of the interface is the
// message, the signature R || S (64 bytes).
#include "kvo_VTQ_Sig.h"

namespace {

// Picks this scheme's member of the context union; the state and buffers used below all live in
// that member.
kvo_VTQ_Sig_EdDsaCalv00_GenerateCtx_st& Gen(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  return ctx->ctx_EdDsaCalv00_Gen_s;
}
kvo_VTQ_Sig_EdDsaCalv00_VerifyCtx_st& Ver(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) { return ctx->ctx_EdDsaCalv00_Ver_s; }

// R and S take one operand each, so 2 * 32 gives the 64 bytes.
constexpr uint32 SIG_LEN = 2u * kvo_VTQ_PKC_ED_OPERAND_LEN;

}  // namespace

extern "C" {

// Leaves F0 only if the core accepts the key, so after a failure GenerateInitRun answers
// kvo_VTQ_ERR_STATE. The key is read through eddsa_u, so it must have been built as an EdDSA key.
// The states go from F0 to E1 here, to D2 after InitRun, to C3 after GeneratePrepare and to B4
// after GenerateRun.
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                         const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                         const kvo_VTQ_Cal_Id_t hashId,
                                                         kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu) {
  (void)drbgCtx_pu;  // Ed25519 signatures are deterministic
  auto& c = Gen(ctx);
  c.state_u8 = kvo_VTQ_PKC_STATE_F0;
  c.operandSize_l = 0u;
  const kvo_VTQ_Ret_t r =
      kvo_VTQ_PkC_EdDsa_SigGenInitPrepare(&c.sigGenCtx_s, c.sigGenTmp_aL, &privKey_pu->eddsa_u, hashId);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kvo_VTQ_PKC_STATE_E1;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  auto& c = Gen(ctx);
  if (c.state_u8 != kvo_VTQ_PKC_STATE_E1) return kvo_VTQ_ERR_STATE;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigGenInitRun(&c.sigGenCtx_s);
  // Any result other than OK leaves E1 in place, so the call can be repeated until the
  // initialisation is complete.
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kvo_VTQ_PKC_STATE_D2;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                      const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8) {
  auto& c = Gen(ctx);
  // Preparing is allowed after initialisation (D2), after a finished signature (B4) and again
  // before a run (C3). One initialised context can thus sign many messages without a new key
  // setup.
  if (c.state_u8 != kvo_VTQ_PKC_STATE_B4 && c.state_u8 != kvo_VTQ_PKC_STATE_C3 &&
      c.state_u8 != kvo_VTQ_PKC_STATE_D2) {
    return kvo_VTQ_ERR_STATE;
  }
  c.operandSize_l = kvo_VTQ_PkC_EdDsa_SigGenGetOperandLen(&c.sigGenCtx_s);
  if (c.operandSize_l == 0u) return kvo_VTQ_ERR_INT;
  // With 32-byte operands *sigLen_pl must be at least 64 on entry. A larger value is fine and is
  // lowered to the real length after the run.
  if (*sigLen_pl < 2u * c.operandSize_l) return kvo_VTQ_ERR_BUFSIZE;
  // Only pointers are kept, so message, signature buffer and length variable must stay valid until
  // GenerateRun returns OK.
  c.messageLen_l = hashLen_l;
  c.message_pau8 = hash_pau8;
  c.sig_pau8 = sig_pau8;
  c.sigLen_pl = sigLen_pl;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigGenDoPrepare(&c.sigGenCtx_s);
  if (r != kvo_VTQ_RET_OK) return r;
  c.state_u8 = kvo_VTQ_PKC_STATE_C3;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx) {
  auto& c = Gen(ctx);
  if (c.state_u8 != kvo_VTQ_PKC_STATE_C3) return kvo_VTQ_ERR_STATE;
  // R goes to the start of the signature buffer and S directly behind it, at offset operandSize_l.
  // As long as the core does not return OK the state stays C3, and the next call continues with
  // the same stored arguments.
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigGenDoRun(&c.sigGenCtx_s, c.messageLen_l, c.message_pau8, c.sig_pau8,
                                                        c.sig_pau8 + c.operandSize_l);
  if (r == kvo_VTQ_RET_OK) {
    *c.sigLen_pl = 2u * c.operandSize_l;
    // B4 blocks a second run on the same input; the next signature has to pass through
    // GeneratePrepare.
    c.state_u8 = kvo_VTQ_PKC_STATE_B4;
  }
  return r;
}

// Same scheme of states as in generation, held in the verify context. Reaching E1 depends on the
// core accepting the public key.
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                       const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                       const kvo_VTQ_Cal_Id_t hashId) {
  auto& c = Ver(ctx);
  c.state_u8 = kvo_VTQ_PKC_STATE_F0;
  const kvo_VTQ_Ret_t r =
      kvo_VTQ_PkC_EdDsa_SigVerInitPrepare(&c.sigVerCtx_s, c.sigVerTmp_aL, &pubKey_pu->eddsa_u, hashId);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kvo_VTQ_PKC_STATE_E1;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  auto& c = Ver(ctx);
  if (c.state_u8 != kvo_VTQ_PKC_STATE_E1) return kvo_VTQ_ERR_STATE;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigVerInitRun(&c.sigVerCtx_s);
  // D2 is the first state in which VerifyPrepare accepts a signature.
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kvo_VTQ_PKC_STATE_D2;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                    const uint8* hash_pau8, const uint32 sigLen_l,
                                                    const uint8* sig_pau8) {
  auto& c = Ver(ctx);
  if (c.state_u8 != kvo_VTQ_PKC_STATE_B4 && c.state_u8 != kvo_VTQ_PKC_STATE_C3 &&
      c.state_u8 != kvo_VTQ_PKC_STATE_D2) {
    return kvo_VTQ_ERR_STATE;
  }
  c.sigPartLen_l = kvo_VTQ_PkC_EdDsa_SigVerGetOperandLen(&c.sigVerCtx_s);
  if (c.sigPartLen_l == 0u) return kvo_VTQ_ERR_INT;
  // Unlike the capacity check in generation, this asks for an exact match: 63 and 65 bytes are
  // both refused, so the split into R and S below stays within the signature.
  if (sigLen_l != SIG_LEN) return kvo_VTQ_ERR_INPUT_LEN;
  c.messageLen_l = hashLen_l;
  c.message_pau8 = hash_pau8;
  c.sig_pau8 = sig_pau8;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigVerDoPrepare(&c.sigVerCtx_s);
  if (r != kvo_VTQ_RET_OK) return r;
  c.state_u8 = kvo_VTQ_PKC_STATE_C3;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  auto& c = Ver(ctx);
  if (c.state_u8 != kvo_VTQ_PKC_STATE_C3) return kvo_VTQ_ERR_STATE;
  // The signature is read as R in the first sigPartLen_l bytes and S in the rest, the same split
  // that GenerateRun writes.
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdDsa_SigVerDoRun(&c.sigVerCtx_s, c.messageLen_l, c.message_pau8, c.sig_pau8,
                                                        c.sig_pau8 + c.sigPartLen_l);
  // B4 only records that the run is over. The comparison result stays in the core's context and is
  // read through VerifyGetResult.
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kvo_VTQ_PKC_STATE_B4;
  return r;
}

// Reads the union member directly because Ver() takes a non-const context.
boolean kvo_VTQ_Sig_EdDsaCalv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx) {
  return kvo_VTQ_PkC_EdDsa_SigVerGetResult(&ctx->ctx_EdDsaCalv00_Ver_s.sigVerCtx_s);
}

}  // extern "C"
