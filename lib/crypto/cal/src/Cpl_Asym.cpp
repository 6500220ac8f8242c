// Primitive layer, stepwise families: the random generator, signature
// verification and generation, and certificate parsing. Each keeps a state
// byte next to the library context and runs one library step per call.
#include <sys/random.h>

#include <cstring>

#include "Cpl.h"
#include "Cpl_Prv.h"

namespace {

// Fills the buffer from the kernel's generator; false when it cannot.
bool KernelRandom(uint8* out, size_t len) {
  size_t done = 0;
  while (done < len) {
    // getrandom may deliver fewer bytes than asked for, so the loop requests the rest: after 20 of
    // 48 bytes it asks for 28 more at out + 20. A length of 0 makes no call and gives true.
    const ssize_t n = getrandom(out + done, len - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Instantiates the PSS salt generator to the end with fresh kernel entropy
// (the minimum entropy length) and a nonce of half that length.
bool SeedSaltGenerator(kvo_VTQ_Drbg_Cal_Ctx_ut* drbg) {
  uint8 seed[64];
  // With a minimum of 32 bytes the nonce takes 16, and the 48 bytes fit into seed. With 48 the sum
  // is 72, which exceeds 64 and gives false before anything is written.
  const uint32 entropy = kvo_VTQ_Drbg_Cal_GetMinEntropyInputLen(drbg);
  const uint32 nonce = entropy / 2u;
  if (entropy + nonce > sizeof seed || !KernelRandom(seed, entropy + nonce)) return false;
  kvo_VTQ_Ret_t r;
  // Repeats until the library stops answering AGAIN, with the same entropy and nonce each time.
  // The seeding therefore completes within one call and needs no state of its own.
  do {
    r = kvo_VTQ_Drbg_Cal_Instantiate(drbg, entropy, seed, nonce, seed + entropy);
  } while (r == kvo_VTQ_RET_AGAIN);
  // The seed would reveal the generator's start values, so it is overwritten whether or not the
  // instantiation worked. Writing through a volatile pointer keeps the compiler from dropping
  // stores to an array that is not read again.
  volatile uint8* wipe = seed;
  for (size_t i = 0; i < sizeof seed; ++i) wipe[i] = 0u;
  return r == kvo_VTQ_RET_OK;
}

}  // namespace

extern "C" {

/* ---- random generator ---- */

uint8 Cpl_RandomState(Cal_AlignType* contextBuffer) {
  // The frame reads this byte after each seeding or generating call to choose between CALL_AGAIN
  // and a resting state.
  return CplArea<Cpl_RandomArea_st>(contextBuffer)->priv_s.state_u8;
}

Cal_ReturnType Cpl_RandomSeedStart(const void* cfgPtr, Cal_AlignType* contextBuffer) {
  const Cpl_RandomConfigType* cfg = static_cast<const Cpl_RandomConfigType*>(cfgPtr);
  Cpl_RandomArea_st* a = CplArea<Cpl_RandomArea_st>(contextBuffer);
  // ERROR is set before the factory runs, so a factory that fails leaves a context that later
  // seeding and generating calls reject.
  a->priv_s.state_u8 = CPL_RAND_ERROR;
  const kvo_VTQ_Ret_t r = kvo_VTQ_Drbg_Cal_Factory(&a->ctx_u, cfg->kvo_VTQ_DrbgId);
  if (r == kvo_VTQ_RET_OK) a->priv_s.state_u8 = CPL_RAND_CREATED;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

Cal_ReturnType Cpl_RandomSeedUpdate(const void*, Cal_AlignType* contextBuffer, const uint8* seedPtr,
                                    uint32 seedLength) {
  Cpl_RandomArea_st* a = CplArea<Cpl_RandomArea_st>(contextBuffer);
  uint8& st = a->priv_s.state_u8;
  kvo_VTQ_Ret_t r;
  // The state, not the row, decides what a seed is used for: a generator that is not ready yet is
  // instantiated, a ready one is reseeded. The two in-between states send a repeated call back to
  // the library function that answered AGAIN.
  if (st == CPL_RAND_CREATED || st == CPL_RAND_INSTANTIATING) {
    r = kvo_VTQ_Drbg_Cal_Instantiate(&a->ctx_u, seedLength, seedPtr, 0u, nullptr);
    if (r == kvo_VTQ_RET_OK) st = CPL_RAND_READY;
    if (r == kvo_VTQ_RET_AGAIN) st = CPL_RAND_INSTANTIATING;
  } else if (st == CPL_RAND_READY || st == CPL_RAND_RESEEDING) {
    r = kvo_VTQ_Drbg_Cal_Reseed(&a->ctx_u, seedLength, seedPtr);
    if (r == kvo_VTQ_RET_OK) st = CPL_RAND_READY;
    if (r == kvo_VTQ_RET_AGAIN) st = CPL_RAND_RESEEDING;
  } else {
    r = kvo_VTQ_ERR;
  }
  // An entropy input error leaves the state as it was, so the caller may try again with another
  // seed. Other failures are final until a new Cpl_RandomSeedStart.
  if (r != kvo_VTQ_RET_OK && r != kvo_VTQ_RET_AGAIN && r != kvo_VTQ_ERR_ENTROPYINPUT) st = CPL_RAND_ERROR;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

Cal_ReturnType Cpl_RandomSeedFinish(const void*, Cal_AlignType* contextBuffer) {
  const uint8 st = Cpl_RandomState(contextBuffer);
  // CREATED passes too, so Start and Finish without an Update succeed. Such a generator cannot
  // deliver yet, since Cpl_RandomGenerate demands READY or GENERATING.
  return (st == CPL_RAND_CREATED || st == CPL_RAND_READY) ? CAL_E_OK : CAL_E_NOT_OK;
}

Cal_ReturnType Cpl_RandomGenerate(const void*, Cal_AlignType* contextBuffer, uint8* resultPtr, uint32 resultLength) {
  Cpl_RandomArea_st* a = CplArea<Cpl_RandomArea_st>(contextBuffer);
  uint8& st = a->priv_s.state_u8;
  // Stays in force when the state admits no generation, and the line after the block then moves
  // the state to ERROR. Asking for bytes before seeding is complete thus costs the caller a new
  // Start.
  kvo_VTQ_Ret_t r = kvo_VTQ_ERR;
  if (st == CPL_RAND_READY || st == CPL_RAND_GENERATING) {
    r = kvo_VTQ_Drbg_Cal_Generate(&a->ctx_u, resultLength, resultPtr);
    if (r == kvo_VTQ_RET_OK) st = CPL_RAND_READY;
    if (r == kvo_VTQ_RET_AGAIN) st = CPL_RAND_GENERATING;
  }
  // An exhausted generator keeps its state instead of going to ERROR, so a READY one can be
  // reseeded and used again.
  if (r != kvo_VTQ_RET_OK && r != kvo_VTQ_RET_AGAIN && r != kvo_VTQ_ERR_ENTROPY_EXHAUST) st = CPL_RAND_ERROR;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

/* ---- signatures ---- */

}  // extern "C"

namespace {

template <class Priv>
Cal_ReturnType KeepDigest(Priv* p, const uint8* dataPtr, uint8 dataLength) {
  // A refused digest also clears the stored length, so a digest from an earlier call cannot be
  // taken for the new one when Start compares lengths.
  if (dataLength == 0u || dataLength > CPL_SIG_MAX_DIGEST) {
    p->hash_length_u8 = 0u;
    return CAL_E_NOT_OK;
  }
  std::memcpy(p->hash_au8, dataPtr, dataLength);
  p->hash_length_u8 = dataLength;
  return CAL_E_OK;
}

// One step of a signature's machine; the three library calls differ between
// verification and generation.
template <class FactoryRun, class Prepare, class Run>
Cal_ReturnType SigStep(uint8* state, uint8* cplState, FactoryRun factoryRun, Prepare prepare, Run run) {
  *cplState = CPL_STEP_ERROR;
  // The state advances only on RET_OK, and AGAIN repeats the same case at the next call. cplState
  // begins as ERROR, so a branch that sets nothing reports failure. The path is PREPARED,
  // FACTORY_DONE, RUNNING, DONE.
  kvo_VTQ_Ret_t r;
  switch (*state) {
    case CPL_SIG_PREPARED:
      r = factoryRun();
      if (r == kvo_VTQ_RET_OK) *state = CPL_SIG_FACTORY_DONE;
      if (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) *cplState = CPL_STEP_MORE;
      break;
    case CPL_SIG_FACTORY_DONE:
      r = prepare();
      if (r == kvo_VTQ_RET_OK) *state = CPL_SIG_RUNNING;
      if (r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) *cplState = CPL_STEP_MORE;
      break;
    case CPL_SIG_RUNNING:
      r = run();
      if (r == kvo_VTQ_RET_AGAIN) *cplState = CPL_STEP_MORE;
      if (r == kvo_VTQ_RET_OK) *state = *cplState = CPL_SIG_DONE;
      break;
    // Further updates after completion succeed without touching the library, so the stored outcome
    // stays as it is.
    case CPL_SIG_DONE:
      r = kvo_VTQ_RET_OK;
      *cplState = CPL_STEP_DONE;
      break;
    // Reached for IDLE, for example, which is what a failed Start leaves behind.
    default:
      r = kvo_VTQ_ERR;
      break;
  }
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

}  // namespace

extern "C" {

Cal_ReturnType Cpl_SignatureVerifyInitContext(Cal_AlignType* contextBuffer, const uint8* dataPtr, uint8 dataLength) {
  return KeepDigest(&CplArea<Cpl_SigVerifyArea_st>(contextBuffer)->priv_s, dataPtr, dataLength);
}

Cal_ReturnType Cpl_SignatureGenerateInitContext(Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                                uint8 dataLength) {
  Cpl_Sig_Cal_privGenerateCtx_st* p = &CplArea<Cpl_SigGenerateArea_st>(contextBuffer)->priv_s;
  // Goes in as the capacity of result_au8: GeneratePrepare receives its address, and Finish later
  // reads it as the signature's length.
  p->resultLength_u32 = CPL_SIG_MAX_RESULT;
  return KeepDigest(p, dataPtr, dataLength);
}

Cal_ReturnType Cpl_SignatureVerifyStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_AsymPublicKeyType* keyPtr) {
  const Cpl_SignatureConfigType* cfg = static_cast<const Cpl_SignatureConfigType*>(cfgPtr);
  Cpl_SigVerifyArea_st* a = CplArea<Cpl_SigVerifyArea_st>(contextBuffer);
  // IDLE is set first and PREPARED only at the very end, so each early return leaves a machine
  // that SigStep refuses to run.
  a->priv_s.state_u8 = CPL_SIG_IDLE;
  // VerifyPrepare is given the row's digest length along with hash_au8, so the stored digest must
  // have just that length.
  if (cfg->kvo_VTQ_HashDigestLen != a->priv_s.hash_length_u8) return CAL_E_NOT_OK;
  // The raw key is read within the record's own bytes only.
  if (keyPtr->length > sizeof keyPtr->data) return CAL_E_NOT_OK;
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Rsa_PubKeyFromRawKey(keyPtr->length, reinterpret_cast<const uint8*>(keyPtr->data),
                                                     &a->priv_s.pubKey_u.rsa_u);
  if (r != kvo_VTQ_RET_OK) return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
  r = kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&a->ctx_u, &a->priv_s.pubKey_u, cfg->kvo_VTQ_SignatureId);
  if (r == kvo_VTQ_RET_OK) a->priv_s.state_u8 = CPL_SIG_PREPARED;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

Cal_ReturnType Cpl_SignatureVerifyUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                         uint32 dataLength, uint8* cplState) {
  const Cpl_SignatureConfigType* cfg = static_cast<const Cpl_SignatureConfigType*>(cfgPtr);
  Cpl_SigVerifyArea_st* a = CplArea<Cpl_SigVerifyArea_st>(contextBuffer);
  return SigStep(
      &a->priv_s.state_u8, cplState, [&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&a->ctx_u); },
      [&] {
        // The digest comes from the context, kept there by InitContext, while the caller's data
        // supplies the signature.
        return kvo_VTQ_Sig_Cal_VerifyPrepare(&a->ctx_u, cfg->kvo_VTQ_HashDigestLen, a->priv_s.hash_au8, dataLength,
                                             dataPtr);
      },
      [&] { return kvo_VTQ_Sig_Cal_VerifyRun(&a->ctx_u); });
}

Cal_ReturnType Cpl_SignatureVerifyFinish(const void*, Cal_AlignType* contextBuffer, const uint8*, uint32,
                                         Cal_VerifyResultType* resultPtr) {
  Cpl_SigVerifyArea_st* a = CplArea<Cpl_SigVerifyArea_st>(contextBuffer);
  *resultPtr = CAL_E_VER_NOT_OK;
  // OK needs both a completed machine and a positive answer from the library. If the updates
  // failed or stopped early, the verdict stays NOT_OK while the call still returns CAL_E_OK.
  if (a->priv_s.state_u8 == CPL_SIG_DONE && kvo_VTQ_Sig_Cal_VerifyGetResult(&a->ctx_u)) *resultPtr = CAL_E_VER_OK;
  return CAL_E_OK;
}

Cal_ReturnType Cpl_SignatureGenerateStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                          const Cal_AsymPrivateKeyType* keyPtr) {
  const Cpl_SignatureConfigType* cfg = static_cast<const Cpl_SignatureConfigType*>(cfgPtr);
  Cpl_SigGenerateArea_st* a = CplArea<Cpl_SigGenerateArea_st>(contextBuffer);
  Cpl_Sig_Cal_privGenerateCtx_st* p = &a->priv_s;
  p->state_u8 = CPL_SIG_IDLE;
  // The digest is signed at the row's length: a digest of another length
  // would be signed short (stale bytes) or cut.
  if (cfg->kvo_VTQ_HashDigestLen != p->hash_length_u8) return CAL_E_NOT_OK;
  if (keyPtr->length > sizeof keyPtr->data) return CAL_E_NOT_OK;
  kvo_VTQ_Ret_t r =
      kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(keyPtr->length, reinterpret_cast<const uint8*>(keyPtr->data), &p->privKey_u);
  if (r != kvo_VTQ_RET_OK) return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
  // A row with generator id 0 skips this part. For the others a new generator is built and seeded
  // at each Start, and a seeding failure ends the Start with the state still IDLE.
  if (cfg->kvo_VTQ_DrbgId != 0u) {
    r = kvo_VTQ_Drbg_Cal_Factory(&p->ctx_Drbg_s, cfg->kvo_VTQ_DrbgId);
    if (r != kvo_VTQ_RET_OK) return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
    // PSS salts come from this generator: seed it properly for each key.
    if (!SeedSaltGenerator(&p->ctx_Drbg_s)) return CAL_E_NOT_OK;
  }
  r = kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&a->ctx_u, &p->privKey_u, cfg->kvo_VTQ_SignatureId, &p->ctx_Drbg_s);
  if (r == kvo_VTQ_RET_OK) p->state_u8 = CPL_SIG_PREPARED;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

Cal_ReturnType Cpl_SignatureGenerateUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8*, uint32,
                                           uint8* cplState) {
  const Cpl_SignatureConfigType* cfg = static_cast<const Cpl_SignatureConfigType*>(cfgPtr);
  Cpl_SigGenerateArea_st* a = CplArea<Cpl_SigGenerateArea_st>(contextBuffer);
  Cpl_Sig_Cal_privGenerateCtx_st* p = &a->priv_s;
  return SigStep(
      &p->state_u8, cplState, [&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&a->ctx_u); },
      [&] {
        // The signature is built in the context, not in the caller's memory; the caller's buffer
        // is first written in Finish.
        return kvo_VTQ_Sig_Cal_GeneratePrepare(&a->ctx_u, cfg->kvo_VTQ_HashDigestLen, p->hash_au8,
                                               &p->resultLength_u32, p->result_au8);
      },
      [&] { return kvo_VTQ_Sig_Cal_GenerateRun(&a->ctx_u); });
}

Cal_ReturnType Cpl_SignatureGenerateFinish(const void*, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                           uint32* resultLengthPtr) {
  Cpl_Sig_Cal_privGenerateCtx_st* p = &CplArea<Cpl_SigGenerateArea_st>(contextBuffer)->priv_s;
  if (p->state_u8 != CPL_SIG_DONE) return CAL_E_NOT_OK;
  // On entry *resultLengthPtr is the caller's capacity, on success the number of bytes written.
  // With a 256-byte signature and a capacity of 128, nothing is copied, the length is not updated,
  // and the signature stays in the context for another try.
  if (*resultLengthPtr < p->resultLength_u32) return CAL_E_SMALL_BUFFER;
  const uint32 n = p->resultLength_u32 > CPL_SIG_MAX_RESULT ? CPL_SIG_MAX_RESULT : p->resultLength_u32;
  std::memcpy(resultPtr, p->result_au8, n);
  *resultLengthPtr = n;
  return CAL_E_OK;
}

/* ---- certificates ---- */

uint8 Cpl_CertificateState(Cal_AlignType* contextBuffer) {
  return CplArea<Cpl_CertArea_st>(contextBuffer)->priv_s.state_u8;
}

Cal_ReturnType Cpl_CertificateParseStart(const void*, Cal_AlignType* contextBuffer,
                                         Cal_CertificateParseType* resultPtr) {
  CplArea<Cpl_CertArea_st>(contextBuffer)->priv_s.state_u8 = CPL_CERT_STARTED;
  // Clears all parts at once, so fields that a failed or shortened parse does not reach read as
  // zero.
  std::memset(static_cast<void*>(resultPtr), 0, sizeof *resultPtr);
  return CAL_E_OK;
}

Cal_ReturnType Cpl_CertificateParseUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                          const uint8* certificatePtr, uint32 certificateLength,
                                          Cal_CertificateParseType* resultPtr) {
  const Cpl_CertificateConfigType* cfg = static_cast<const Cpl_CertificateConfigType*>(cfgPtr);
  Cpl_CertArea_st* a = CplArea<Cpl_CertArea_st>(contextBuffer);
  uint8& st = a->priv_s.state_u8;
  kvo_VTQ_Ret_t r = kvo_VTQ_ERR;
  // One decoding step runs per call, each filling its own part of the record. The certificate
  // pointer and length go to the library in this first step only; the later ones work from ctx_s.
  if (st == CPL_CERT_STARTED) {
    r = kvo_VTQ_PkC_CvcProfile1_Init(&a->ctx_s, certificateLength, certificatePtr, &resultPtr->tbsInfo_s);
    if (r == kvo_VTQ_RET_OK) st = CPL_CERT_BODY;
  } else if (st == CPL_CERT_BODY) {
    r = kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&a->ctx_s, &resultPtr->certInfo_s);
    if (r == kvo_VTQ_RET_OK) st = CPL_CERT_INFO;
  } else if (st == CPL_CERT_INFO) {
    // The key type comes from the configuration row, so cfgId has to name the kind of key the
    // certificate carries.
    r = kvo_VTQ_PkC_CvcProfile1_DecodePubKey(&a->ctx_s, static_cast<kvo_VTQ_PkC_Cal_KeyType_et>(cfg->kvo_VTQ_KeyType),
                                             &resultPtr->pubKey_u);
    if (r == kvo_VTQ_RET_OK) st = CPL_CERT_COMPLETE;
  }
  // Covers failed steps and also an Update in a state with no step left: calling again after
  // COMPLETE keeps r at kvo_VTQ_ERR and turns the state into ERROR. From there a new parse needs
  // Finish and then Start.
  if (r != kvo_VTQ_RET_OK) st = CPL_CERT_ERROR;
  return kvo_VTQ_Ret_2_Cal_ReturnType_Prv(r);
}

Cal_ReturnType Cpl_CertificateParseFinish(const void*, Cal_AlignType* contextBuffer) {
  // Returns CAL_E_OK from whichever state it is called in, so it does not tell whether the parse
  // was complete; that shows only in the results of the updates.
  CplArea<Cpl_CertArea_st>(contextBuffer)->priv_s.state_u8 = CPL_CERT_FINISHED;
  return CAL_E_OK;
}

}  // extern "C"
