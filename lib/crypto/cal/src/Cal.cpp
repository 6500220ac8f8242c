// Crypto service frame: checks the arguments and the state word, hands the
// call with the selected configuration row to the primitive layer and moves
// the state word on success.
#include <cstdint>

#include "Cal.h"
#include "Cpl.h"
#include "Cpl_Cfg.h"

namespace {

// Word access to the context needs an address divisible by 4: 0x1004 passes, while 0x1006 leaves
// remainder 2 and is refused. Null is not caught here, so callers test for it first.
bool Aligned(const Cal_AlignType* buf) { return ((uintptr_t)buf % 4u) == 0u; }

// Common argument test: the buffer (not null, a multiple of 4), the other
// required pointers, word 0 in one of the accepted states and cfgId below the
// row count.
bool Admit(const Cal_AlignType* buf, bool pointersOk, uint32 stateMask, Cal_ConfigIdType cfgId, uint32 rows) {
  // The null and alignment tests come first because the next line reads buf[0]. The caller works
  // out pointersOk, so one helper serves services with different sets of required pointers; a
  // service with no further pointers passes true.
  if (buf == nullptr || !pointersOk || !Aligned(buf)) return false;
  // The mask holds one bit per accepted state, at the bit number equal to the state value. A word
  // above 31 is refused before the shift, since shifting a 32-bit value by 32 or more is undefined
  // in C++. The all-ones mask skips the test, so word 0 may then hold anything, such as the
  // leftovers of a buffer that was not set up yet.
  if (stateMask != 0xFFFFFFFFu && (buf[0] > 31u || ((1u << buf[0]) & stateMask) == 0u)) return false;
  // The caller indexes its row table with cfgId right after this test, so rows must be the count
  // of that same table. With 3 rows, cfgId 2 passes and cfgId 3 is refused.
  return cfgId < rows;
}

// State masks for Admit, joined with | where a service accepts more than one state: kActive |
// kAgain lets an Update begin as well as resume.
constexpr uint32 kIdle = 1u << CAL_STATE_IDLE;
constexpr uint32 kActive = 1u << CAL_STATE_ACTIVE;
constexpr uint32 kAgain = 1u << CAL_STATE_CALL_AGAIN;
// Keeps Admit from looking at word 0. The InitContext services use it because they overwrite that
// word anyway.
constexpr uint32 kAny = 0xFFFFFFFFu;
// Limits the steps of one signature Update, so a long operation hands control back to its caller
// in between.
constexpr uint32 kMaxSignatureSteps = 100u;

// The primitive call is written as an argument, so it has already run when this body starts. Only
// CAL_E_OK moves word 0. After another code the context keeps its state, so a failed Start is
// admitted again from IDLE and a failed Finish from ACTIVE.
Cal_ReturnType After(Cal_AlignType* buf, Cal_ReturnType r, uint32 state) {
  if (r == CAL_E_OK) buf[0] = state;
  return r;
}

}  // namespace

extern "C" {

// Brings a context into IDLE, the state the Start services demand. Only word 0 is written; the
// rest of the buffer stays as it was. Calling it midway drops the running operation for the frame,
// because the next Finish finds IDLE and is refused.
Cal_ReturnType Cal_InitServiceActivity(Cal_AlignType* contextBuffer) {
  if (contextBuffer == nullptr || !Aligned(contextBuffer)) return CAL_E_NOT_OK;
  contextBuffer[0] = CAL_STATE_IDLE;
  return CAL_E_OK;
}

// A resumable service can return CAL_E_OK with work left, so its return code alone does not show
// completion. Callers repeat the same call while this gives TRUE. A null or misaligned buffer
// gives FALSE, which ends such a loop.
boolean Cal_ServiceCallAgain(const Cal_AlignType* contextBuffer) {
  if (contextBuffer == nullptr || !Aligned(contextBuffer)) return FALSE;
  return contextBuffer[0] == CAL_STATE_CALL_AGAIN ? TRUE : FALSE;
}

void Cal_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  versionInfo->vendorID = CAL_VENDOR_ID;
  versionInfo->moduleID = CAL_MODULE_ID;
  versionInfo->sw_major_version = CAL_SW_MAJOR_VERSION;
  versionInfo->sw_minor_version = CAL_SW_MINOR_VERSION;
  versionInfo->sw_patch_version = CAL_SW_PATCH_VERSION;
}

/* ---- hash ---- */

Cal_ReturnType Cal_HashStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  // Start needs IDLE, so a running operation is not overwritten by a second Start. Word 0 records
  // the state but neither the service nor the cfgId, so the caller must keep to one service and
  // one cfgId from Start to Finish.
  if (!Admit(contextBuffer, true, kIdle, cfgId, CPL_HASH_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_HashStart(&Cpl_Hash_2_kvoVTQ[cfgId], contextBuffer), CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_HashUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                              uint32 dataLength) {
  // A null dataPtr is refused even with dataLength 0, while a non-null pointer with length 0 goes
  // on to the primitive.
  if (!Admit(contextBuffer, dataPtr != nullptr, kActive, cfgId, CPL_HASH_ROWS)) return CAL_E_NOT_OK;
  // Success writes ACTIVE over ACTIVE, so updates may follow one another without limit.
  return After(contextBuffer, Cpl_HashUpdate(&Cpl_Hash_2_kvoVTQ[cfgId], contextBuffer, dataPtr, dataLength),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_HashFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                              uint32* resultLengthPtr, boolean TruncationIsAllowed) {
  // ACTIVE is already set by Start, so the frame admits a Finish with no Update before it. The
  // value behind resultLengthPtr and the truncation flag are not examined here but handed on as
  // given.
  if (!Admit(contextBuffer, resultPtr != nullptr && resultLengthPtr != nullptr, kActive, cfgId, CPL_HASH_ROWS))
    return CAL_E_NOT_OK;
  // Success returns the context to IDLE, from where a new Start is admitted without another
  // Cal_InitServiceActivity.
  return After(contextBuffer,
               Cpl_HashFinish(&Cpl_Hash_2_kvoVTQ[cfgId], contextBuffer, resultPtr, resultLengthPtr,
                              TruncationIsAllowed),
               CAL_STATE_IDLE);
}

/* ---- MAC ---- */

Cal_ReturnType Cal_MacGenerateStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                    const Cal_SymKeyType* keyPtr) {
  // Generation and verification use the same row table and the same ACTIVE value, so word 0 cannot
  // tell them apart. The caller must follow this Start with the generating Update and Finish.
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_MAC_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_MacGenerateStart(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, keyPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_MacGenerateUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                     uint32 dataLength) {
  if (!Admit(contextBuffer, dataPtr != nullptr, kActive, cfgId, CPL_MAC_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_MacGenerateUpdate(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, dataPtr, dataLength),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_MacGenerateFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                     uint32* resultLengthPtr, boolean TruncationIsAllowed) {
  if (!Admit(contextBuffer, resultPtr != nullptr && resultLengthPtr != nullptr, kActive, cfgId, CPL_MAC_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_MacGenerateFinish(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, resultPtr, resultLengthPtr,
                                     TruncationIsAllowed),
               CAL_STATE_IDLE);
}

Cal_ReturnType Cal_MacVerifyStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr) {
  // The key enters here and in no later call of the sequence; Update and Finish have no key
  // argument.
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_MAC_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_MacVerifyStart(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, keyPtr), CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_MacVerifyUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                   uint32 dataLength) {
  if (!Admit(contextBuffer, dataPtr != nullptr, kActive, cfgId, CPL_MAC_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_MacVerifyUpdate(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, dataPtr, dataLength),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_MacVerifyFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* MacPtr,
                                   uint32 MacLength, Cal_VerifyResultType* resultPtr) {
  if (!Admit(contextBuffer, MacPtr != nullptr && resultPtr != nullptr, kActive, cfgId, CPL_MAC_ROWS))
    return CAL_E_NOT_OK;
  // Word 0 follows the return code and not the verdict: on CAL_E_OK the context goes to IDLE
  // whatever *resultPtr holds. A caller has to look at both.
  return After(contextBuffer,
               Cpl_MacVerifyFinish(&Cpl_Mac_2_kvoVTQ[cfgId], contextBuffer, MacPtr, MacLength, resultPtr),
               CAL_STATE_IDLE);
}

/* ---- symmetric modes ---- */

Cal_ReturnType Cal_SymEncryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength) {
  // InitVectorPtr must be set whichever row is used, even with an InitVectorLength of 0. The
  // length itself is left to the primitive.
  if (!Admit(contextBuffer, keyPtr != nullptr && InitVectorPtr != nullptr, kIdle, cfgId, CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymEncryptStart(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, keyPtr, InitVectorPtr, InitVectorLength),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymEncryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* plainTextPtr,
                                    uint32 plainTextLength, uint8* cipherTextPtr, uint32* cipherTextLengthPtr) {
  // Both output pointers are required on every Update, also when the caller expects no output for
  // this piece.
  if (!Admit(contextBuffer, plainTextPtr != nullptr && cipherTextPtr != nullptr && cipherTextLengthPtr != nullptr,
             kActive, cfgId, CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymEncryptUpdate(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, plainTextPtr, plainTextLength,
                                    cipherTextPtr, cipherTextLengthPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymEncryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* cipherTextPtr,
                                    uint32* cipherTextLengthPtr) {
  // Finish has an output buffer of its own, so the whole output is that of the updates plus
  // whatever Finish writes.
  if (!Admit(contextBuffer, cipherTextPtr != nullptr && cipherTextLengthPtr != nullptr, kActive, cfgId,
             CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymEncryptFinish(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, cipherTextPtr, cipherTextLengthPtr),
               CAL_STATE_IDLE);
}

Cal_ReturnType Cal_SymDecryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength) {
  // Decryption takes its rows from the same table as encryption, so a cfgId names the same row in
  // both directions. The direction is not kept in word 0, hence the later calls must be of the
  // decrypting kind too.
  if (!Admit(contextBuffer, keyPtr != nullptr && InitVectorPtr != nullptr, kIdle, cfgId, CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymDecryptStart(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, keyPtr, InitVectorPtr, InitVectorLength),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymDecryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* cipherTextPtr,
                                    uint32 cipherTextLength, uint8* plainTextPtr, uint32* plainTextLengthPtr) {
  if (!Admit(contextBuffer, cipherTextPtr != nullptr && plainTextPtr != nullptr && plainTextLengthPtr != nullptr,
             kActive, cfgId, CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymDecryptUpdate(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, cipherTextPtr, cipherTextLength,
                                    plainTextPtr, plainTextLengthPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymDecryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* plainTextPtr,
                                    uint32* plainTextLengthPtr) {
  // If Finish fails, the context stays ACTIVE and refuses a new Start until a Finish succeeds or
  // Cal_InitServiceActivity resets word 0.
  if (!Admit(contextBuffer, plainTextPtr != nullptr && plainTextLengthPtr != nullptr, kActive, cfgId, CPL_SYM_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymDecryptFinish(&Cpl_Sym_2_kvoVTQ[cfgId], contextBuffer, plainTextPtr, plainTextLengthPtr),
               CAL_STATE_IDLE);
}

/* ---- single blocks ---- */

Cal_ReturnType Cal_SymBlockEncryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr) {
  // Single blocks have their own table and row count, so a cfgId chosen for the symmetric modes
  // does not carry over. No init vector is taken here.
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_SYMBLOCK_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SymBlockEncryptStart(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer, keyPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymBlockEncryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* plainTextPtr, uint32 plainTextLength, uint8* cipherTextPtr,
                                         uint32* cipherTextLengthPtr) {
  if (!Admit(contextBuffer, plainTextPtr != nullptr && cipherTextPtr != nullptr && cipherTextLengthPtr != nullptr,
             kActive, cfgId, CPL_SYMBLOCK_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymBlockEncryptUpdate(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer, plainTextPtr, plainTextLength,
                                         cipherTextPtr, cipherTextLengthPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymBlockEncryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  // This Finish returns no data, so there is no further pointer to test and all output has to be
  // collected from the updates.
  if (!Admit(contextBuffer, true, kActive, cfgId, CPL_SYMBLOCK_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SymBlockEncryptFinish(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer),
               CAL_STATE_IDLE);
}

Cal_ReturnType Cal_SymBlockDecryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr) {
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_SYMBLOCK_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SymBlockDecryptStart(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer, keyPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymBlockDecryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* cipherTextPtr, uint32 cipherTextLength, uint8* plainTextPtr,
                                         uint32* plainTextLengthPtr) {
  if (!Admit(contextBuffer, cipherTextPtr != nullptr && plainTextPtr != nullptr && plainTextLengthPtr != nullptr,
             kActive, cfgId, CPL_SYMBLOCK_ROWS))
    return CAL_E_NOT_OK;
  return After(contextBuffer,
               Cpl_SymBlockDecryptUpdate(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer, cipherTextPtr,
                                         cipherTextLength, plainTextPtr, plainTextLengthPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SymBlockDecryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  // Only closes the operation, yet it cannot be left out: without it word 0 stays ACTIVE and the
  // next Start on this buffer is refused.
  if (!Admit(contextBuffer, true, kActive, cfgId, CPL_SYMBLOCK_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SymBlockDecryptFinish(&Cpl_SymBlock_2_kvoVTQ[cfgId], contextBuffer),
               CAL_STATE_IDLE);
}

/* ---- random generator ---- */

Cal_ReturnType Cal_RandomSeedStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  if (!Admit(contextBuffer, true, kIdle, cfgId, CPL_RAND_ROWS)) return CAL_E_NOT_OK;
  // The parity of cfgId picks the path: an even row such as 0 builds a new generator through the
  // primitive, an odd row such as 1 goes on to the reseeding path below.
  if ((cfgId & 1u) == 0u) {
    return After(contextBuffer, Cpl_RandomSeedStart(&Cpl_Rand_2_kvoVTQ[cfgId], contextBuffer), CAL_STATE_ACTIVE);
  }
  // An odd row reseeds the generator its even row instantiated in this buffer.
  if (Cpl_RandomState(contextBuffer) != CPL_RAND_READY) return CAL_E_NOT_OK;
  // The primitive's Start is skipped on purpose for an odd row: it would run the factory again and
  // set the state to CREATED, losing the instantiated generator. Only word 0 moves, and the READY
  // state makes the next Update reseed.
  contextBuffer[0] = CAL_STATE_ACTIVE;
  return CAL_E_OK;
}

Cal_ReturnType Cal_RandomSeedUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* seedPtr,
                                    uint32 seedLength) {
  if (!Admit(contextBuffer, seedPtr != nullptr, kActive | kAgain, cfgId, CPL_RAND_ROWS)) return CAL_E_NOT_OK;
  // Word 0 does not show which row was started. If an even row had just been started, its state
  // would be CREATED, and an Update with an odd cfgId would instantiate instead of reseeding.
  // RESEEDING is accepted so that an unfinished reseed can go on.
  if ((cfgId & 1u) != 0u) {
    const uint8 st = Cpl_RandomState(contextBuffer);
    if (st != CPL_RAND_READY && st != CPL_RAND_RESEEDING) return CAL_E_NOT_OK;
  }
  const Cal_ReturnType r = Cpl_RandomSeedUpdate(&Cpl_Rand_2_kvoVTQ[cfgId], contextBuffer, seedPtr, seedLength);
  const uint8 st = Cpl_RandomState(contextBuffer);
  // READY means the seeding is complete and ERROR that nothing can be resumed; another state after
  // CAL_E_OK, such as INSTANTIATING, asks for a further call. Unlike After, this also writes word
  // 0 on failure, turning CALL_AGAIN into ACTIVE.
  contextBuffer[0] =
      (r == CAL_E_OK && st != CPL_RAND_READY && st != CPL_RAND_ERROR) ? CAL_STATE_CALL_AGAIN : CAL_STATE_ACTIVE;
  return r;
}

Cal_ReturnType Cal_RandomSeedFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  // CALL_AGAIN is not accepted, so a seeding that is half done must first be completed through
  // Cal_RandomSeedUpdate.
  if (!Admit(contextBuffer, true, kActive, cfgId, CPL_RAND_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_RandomSeedFinish(&Cpl_Rand_2_kvoVTQ[cfgId], contextBuffer), CAL_STATE_IDLE);
}

Cal_ReturnType Cal_RandomGenerate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                  uint32 resultLength) {
  // Generation has no Start or Finish: IDLE is where Cal_RandomSeedFinish leaves the context, and
  // CALL_AGAIN resumes a request that was not completed.
  if (!Admit(contextBuffer, resultPtr != nullptr, kIdle | kAgain, cfgId, CPL_RAND_ROWS)) return CAL_E_NOT_OK;
  const Cal_ReturnType r = Cpl_RandomGenerate(&Cpl_Rand_2_kvoVTQ[cfgId], contextBuffer, resultPtr, resultLength);
  const uint8 st = Cpl_RandomState(contextBuffer);
  // The same choice as for seeding, but resting at IDLE, so the next request or a reseeding Start
  // can follow directly. A failed request ends in IDLE as well.
  contextBuffer[0] =
      (r == CAL_E_OK && st != CPL_RAND_READY && st != CPL_RAND_ERROR) ? CAL_STATE_CALL_AGAIN : CAL_STATE_IDLE;
  return r;
}

/* ---- signatures ---- */

}  // extern "C"

namespace {

// An Update with a null data pointer and no bytes is accepted without
// looking at the state or the cfgId.
bool EmptySignatureUpdate(const Cal_AlignType* buf, const uint8* data, uint32 len) {
  // Null data with length 5 does not match and falls through to Admit, which refuses it. Since a
  // match runs no step, a context in CALL_AGAIN stays there.
  return buf != nullptr && data == nullptr && len == 0u && Aligned(buf);
}

// Runs up to kMaxSignatureSteps steps; word 0 tells whether more follow.
template <class Step>
Cal_ReturnType SignatureSteps(Cal_AlignType* buf, Step step) {
  // Begins as MORE so that the loop is entered; each step then reports its own status.
  uint8 status = CPL_STEP_MORE;
  Cal_ReturnType r = CAL_E_OK;
  // If step 250 is the first not to report MORE, the first call runs steps 1 to 100, the second
  // 101 to 200, both leaving CALL_AGAIN, and the third runs 201 to 250 and leaves ACTIVE.
  for (uint32 i = 0u; i < kMaxSignatureSteps && status == CPL_STEP_MORE; ++i) {
    r = step(&status);
    if (r != CAL_E_OK) break;
  }
  // A failure also ends in ACTIVE, so CALL_AGAIN is seen only when the step limit was reached with
  // work left.
  buf[0] = (r == CAL_E_OK && status == CPL_STEP_MORE) ? CAL_STATE_CALL_AGAIN : CAL_STATE_ACTIVE;
  return r;
}

}  // namespace

extern "C" {

Cal_ReturnType Cal_SignatureVerifyInitContext(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                              const uint8* dataPtr, uint8 dataLength) {
  if (!Admit(contextBuffer, dataPtr != nullptr, kAny, cfgId, CPL_SIG_ROWS)) return CAL_E_NOT_OK;
  // Written before the primitive runs, so the word is IDLE even when the digest is refused. No
  // Cal_InitServiceActivity is needed before this call.
  contextBuffer[0] = CAL_STATE_IDLE;
  // The data is the finished digest, not the message. cfgId was only range-checked; the digest
  // length is compared with the row later, in Start.
  return Cpl_SignatureVerifyInitContext(contextBuffer, dataPtr, dataLength);
}

Cal_ReturnType Cal_SignatureVerifyStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_AsymPublicKeyType* keyPtr) {
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_SIG_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SignatureVerifyStart(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, keyPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SignatureVerifyUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                         uint32 dataLength) {
  // Has to come before Admit, which would refuse the null pointer.
  if (EmptySignatureUpdate(contextBuffer, dataPtr, dataLength)) return CAL_E_OK;
  if (!Admit(contextBuffer, dataPtr != nullptr, kActive | kAgain, cfgId, CPL_SIG_ROWS)) return CAL_E_NOT_OK;
  // Here dataPtr is the signature to be checked. A resumed call hands the steps its own pointer
  // and length, so the caller passes the same signature until word 0 leaves CALL_AGAIN.
  return SignatureSteps(contextBuffer, [&](uint8* status) {
    return Cpl_SignatureVerifyUpdate(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, dataPtr, dataLength, status);
  });
}

Cal_ReturnType Cal_SignatureVerifyFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* signaturePtr, uint32 signatureLength,
                                         Cal_VerifyResultType* resultPtr) {
  // signaturePtr must be set although the primitive uses neither it nor signatureLength: the
  // signature examined is the one given to Update. A context in CALL_AGAIN is refused, so the
  // steps must be run to their end first.
  if (!Admit(contextBuffer, signaturePtr != nullptr && resultPtr != nullptr, kActive, cfgId, CPL_SIG_ROWS))
    return CAL_E_NOT_OK;
  // The primitive returns CAL_E_OK for a mismatch too, so the verdict is found in *resultPtr
  // alone.
  return After(contextBuffer,
               Cpl_SignatureVerifyFinish(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, signaturePtr, signatureLength,
                                         resultPtr),
               CAL_STATE_IDLE);
}

Cal_ReturnType Cal_SignatureGenerateInitContext(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                                const uint8* dataPtr, uint8 dataLength) {
  // Needed before generation: besides the digest, the primitive stores the result capacity here,
  // which Start does not set.
  if (!Admit(contextBuffer, dataPtr != nullptr, kAny, cfgId, CPL_SIG_ROWS)) return CAL_E_NOT_OK;
  contextBuffer[0] = CAL_STATE_IDLE;
  return Cpl_SignatureGenerateInitContext(contextBuffer, dataPtr, dataLength);
}

Cal_ReturnType Cal_SignatureGenerateStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                          const Cal_AsymPrivateKeyType* keyPtr) {
  if (!Admit(contextBuffer, keyPtr != nullptr, kIdle, cfgId, CPL_SIG_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_SignatureGenerateStart(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, keyPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_SignatureGenerateUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                           const uint8* dataPtr, uint32 dataLength) {
  if (EmptySignatureUpdate(contextBuffer, dataPtr, dataLength)) return CAL_E_OK;
  // Unlike verification, a length of 0 is refused with a non-null pointer. The primitive ignores
  // the bytes, so the data only has to be non-empty; the call serves to drive the steps.
  if (!Admit(contextBuffer, dataPtr != nullptr && dataLength != 0u, kActive | kAgain, cfgId, CPL_SIG_ROWS))
    return CAL_E_NOT_OK;
  return SignatureSteps(contextBuffer, [&](uint8* status) {
    return Cpl_SignatureGenerateUpdate(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, dataPtr, dataLength, status);
  });
}

Cal_ReturnType Cal_SignatureGenerateFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                           uint32* resultLengthPtr) {
  if (!Admit(contextBuffer, resultPtr != nullptr && resultLengthPtr != nullptr, kActive, cfgId, CPL_SIG_ROWS))
    return CAL_E_NOT_OK;
  // On CAL_E_SMALL_BUFFER the context stays ACTIVE, so Finish can be repeated with a larger buffer
  // and no new signing.
  return After(contextBuffer,
               Cpl_SignatureGenerateFinish(&Cpl_Sig_2_kvoVTQ[cfgId], contextBuffer, resultPtr, resultLengthPtr),
               CAL_STATE_IDLE);
}

/* ---- certificates ---- */

Cal_ReturnType Cal_CertificateParseStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         Cal_CertificateParseType* resultPtr) {
  // The primitive zeroes *resultPtr here, and the updates then fill it part by part, so the caller
  // passes the same record throughout.
  if (!Admit(contextBuffer, resultPtr != nullptr, kIdle, cfgId, CPL_CERT_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_CertificateParseStart(&Cpl_Cert_2_kvoVTQ[cfgId], contextBuffer, resultPtr),
               CAL_STATE_ACTIVE);
}

Cal_ReturnType Cal_CertificateParseUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                          const uint8* certificatePtr, uint32 certificateLength,
                                          Cal_CertificateParseType* resultPtr) {
  if (!Admit(contextBuffer, certificatePtr != nullptr && certificateLength != 0u && resultPtr != nullptr,
             kActive | kAgain, cfgId, CPL_CERT_ROWS))
    return CAL_E_NOT_OK;
  const Cal_ReturnType r =
      Cpl_CertificateParseUpdate(&Cpl_Cert_2_kvoVTQ[cfgId], contextBuffer, certificatePtr, certificateLength, resultPtr);
  const uint8 st = Cpl_CertificateState(contextBuffer);
  // With each step successful, the states after three updates are BODY, INFO and COMPLETE, so word
  // 0 reads CALL_AGAIN, CALL_AGAIN and ACTIVE. A failed step sets ERROR and also leaves ACTIVE, as
  // there is nothing to resume.
  contextBuffer[0] = (r == CAL_E_OK && st != CPL_CERT_FINISHED && st != CPL_CERT_COMPLETE && st != CPL_CERT_ERROR)
                         ? CAL_STATE_CALL_AGAIN
                         : CAL_STATE_ACTIVE;
  return r;
}

Cal_ReturnType Cal_CertificateParseFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer) {
  // CALL_AGAIN is accepted as well, so a parse can be given up before its last step.
  if (!Admit(contextBuffer, true, kActive | kAgain, cfgId, CPL_CERT_ROWS)) return CAL_E_NOT_OK;
  return After(contextBuffer, Cpl_CertificateParseFinish(&Cpl_Cert_2_kvoVTQ[cfgId], contextBuffer), CAL_STATE_IDLE);
}

}  // extern "C"
