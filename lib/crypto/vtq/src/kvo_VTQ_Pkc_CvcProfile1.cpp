// Card-verifiable certificates of profile 0 in three steps: Init (frame,
// body head, signature), DecodeCertInfo (the rest of the body) and
// DecodePubKey (the RSA key). Every element is mandatory and in order;
// nothing else may appear at any level.
#include "kvo_VTQ_Cvc.h"

namespace {

// Each step first checks the state it needs, falls back to kIdle and sets the next state only on
// success. After a failed step the certificate has to be started again from an init function.
constexpr uint8 kIdle = kvo_VTQ_PKC_STATE_F0;
constexpr uint8 kInitDone = kvo_VTQ_PKC_STATE_E1;
constexpr uint8 kInfoDone = kvo_VTQ_PKC_STATE_D2;

// The body element's head: 0x7F4E into the profile's position, profile
// identifier 0, authority reference. TRUE when all of it is valid.
bool BodyHead(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx, kvo_VTQ_PkC_DerDec_Ctx_st* level, uint32* carLen,
              const uint8** car) {
  // This level is kept in the context: after a success it stands just behind the authority
  // reference, where DecodeCertInfo goes on.
  kvo_VTQ_PkC_DerDec_Ctx_st* body = &ctx->derDecCtx_s;
  if (kvo_VTQ_PkC_DerDec_DecodeConstructed(level, kvo_VTQ_DERDEC_TAG_BODY, FALSE, body) != TRUE) return false;
  uint32 profile = 1u;  // an absent or refused identifier must not read as 0
  const boolean havePro = kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsU32(body, kvo_VTQ_DERDEC_TAG_PROFILE, FALSE,
                                                                        &profile);
  const boolean haveCar =
      kvo_VTQ_PkC_DerDec_DecodeTr03110CharacterStringAsPau8(body, kvo_VTQ_DERDEC_TAG_CAR, FALSE, carLen, car);
  // Both elements are decoded before either result is judged. The identifier passes only with the
  // value 0, encoded as a single zero byte.
  return havePro == TRUE && profile == 0u && haveCar == TRUE && body->parseErr_b != TRUE;
}

}  // namespace

extern "C" {

// The results are pointers into cert, and so is the decoder position kept in ctx. The buffer must
// stay in place and unchanged until DecodePubKey is done and the results are no longer used.
kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_Init(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx, uint32 certLen, const uint8* cert,
                                           kvo_VTQ_PkC_CvcProfile1_TbsInfo_st* tbs) {
  ctx->state_u8 = kIdle;
  kvo_VTQ_PkC_DerDec_Ctx_st outer;
  kvo_VTQ_PkC_DerDec_Ctx_st certLevel;
  kvo_VTQ_PkC_DerDec_Start(&outer, certLen, cert);
  // Finishing the outer level at once ensures that no byte follows the certificate element.
  if (kvo_VTQ_PkC_DerDec_DecodeConstructed(&outer, kvo_VTQ_DERDEC_TAG_CVCERT, FALSE, &certLevel) != TRUE ||
      kvo_VTQ_PkC_DerDec_Finish(&outer) != kvo_VTQ_RET_OK) {
    return kvo_VTQ_ERR_INVALID;
  }
  (void)kvo_VTQ_PkC_DerDec_PeekDataValue(&certLevel, &tbs->certBodyDVLen_l, &tbs->certBodyDV_pau8);
  // The body's position was peeked before this call because BodyHead moves certLevel past it. The
  // peeked range covers the body's tag and length as well as its contents.
  if (!BodyHead(ctx, &certLevel, &tbs->certAuthRefLen_l, &tbs->certAuthRef_pau8)) return kvo_VTQ_ERR_INVALID;
  // The signature must be non-empty and the last element inside the certificate.
  if (kvo_VTQ_PkC_DerDec_DecodeTr03110OctetStringAsPau8(&certLevel, kvo_VTQ_DERDEC_TAG_SIGNATURE, FALSE,
                                                        &tbs->signatureLen_l, &tbs->signature_pau8) != TRUE ||
      kvo_VTQ_PkC_DerDec_Finish(&certLevel) != kvo_VTQ_RET_OK) {
    return kvo_VTQ_ERR_INVALID;
  }
  ctx->state_u8 = kInitDone;
  return kvo_VTQ_RET_OK;
}

// Starts from a body element alone, without the enclosing certificate or a signature. The
// authority reference is checked but not returned, and the later steps are the same as after Init.
kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_InitCertificateBody(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx, uint32 bodyLen,
                                                          const uint8* body) {
  ctx->state_u8 = kIdle;
  kvo_VTQ_PkC_DerDec_Ctx_st outer;
  kvo_VTQ_PkC_DerDec_Start(&outer, bodyLen, body);
  uint32 carLen;
  const uint8* car;
  if (!BodyHead(ctx, &outer, &carLen, &car) || kvo_VTQ_PkC_DerDec_Finish(&outer) != kvo_VTQ_RET_OK) {
    return kvo_VTQ_ERR_INVALID;
  }
  ctx->state_u8 = kInitDone;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx,
                                                     kvo_VTQ_PkC_CvcProfile1_CertInfo_st* info) {
  if (ctx->state_u8 != kInitDone) return kvo_VTQ_ERR_STATE;
  ctx->state_u8 = kIdle;
  // The body level is copied because the context's decoder is reused for the nested public key
  // level, which has to survive until DecodePubKey.
  kvo_VTQ_PkC_DerDec_Ctx_st body = ctx->derDecCtx_s;
  kvo_VTQ_PkC_DerDec_Ctx_st* pubKey = &ctx->derDecCtx_s;  // from now on the public key's contents
  boolean algOk = FALSE;
  // Reading the identifier here leaves the nested level at the modulus. An error in it is recorded
  // in pubKey and not in body, so it needs a flag of its own.
  if (kvo_VTQ_PkC_DerDec_DecodeConstructed(&body, kvo_VTQ_DERDEC_TAG_PUBKEY, FALSE, pubKey) == TRUE) {
    algOk = kvo_VTQ_PkC_DerDec_DecodeAsn1ObjectIdentifierAsPau8(pubKey, kvo_VTQ_DERDEC_TAG_OID, FALSE,
                                                                &info->cvcContextLen_l, &info->cvcContext_pau8);
  }
  (void)kvo_VTQ_PkC_DerDec_DecodeTr03110CharacterStringAsPau8(&body, kvo_VTQ_DERDEC_TAG_CHR, FALSE,
                                                              &info->certHolderRefLen_l, &info->certHolderRef_pau8);
  // The template is likewise a level of its own: it must hold exactly an identifier and a
  // non-empty octet string, and its errors do not show in body.
  bool templateOk = false;
  kvo_VTQ_PkC_DerDec_Ctx_st chat;
  if (kvo_VTQ_PkC_DerDec_DecodeConstructed(&body, kvo_VTQ_DERDEC_TAG_CHAT, FALSE, &chat) == TRUE) {
    kvo_VTQ_PkC_CvcProfile1_AuthTemplate_st* t = &info->authTemplate_s;
    (void)kvo_VTQ_PkC_DerDec_DecodeAsn1ObjectIdentifierAsPau8(&chat, kvo_VTQ_DERDEC_TAG_OID, FALSE, &t->oidLen_l,
                                                              &t->oid_pau8);
    (void)kvo_VTQ_PkC_DerDec_DecodeTr03110OctetStringAsPau8(&chat, kvo_VTQ_DERDEC_TAG_DISCRETIONARY, FALSE,
                                                            &t->authorizationLen_l, &t->authorization_pau8);
    templateOk = kvo_VTQ_PkC_DerDec_Finish(&chat) == kvo_VTQ_RET_OK;
  }
  (void)kvo_VTQ_PkC_DerDec_DecodeTr03110DateAsU32(&body, kvo_VTQ_DERDEC_TAG_EFFECTIVE, FALSE,
                                                  &info->effectiveDate_u32);
  (void)kvo_VTQ_PkC_DerDec_DecodeTr03110DateAsU32(&body, kvo_VTQ_DERDEC_TAG_EXPIRATION, FALSE,
                                                  &info->expirationDate_u32);
  // The results ignored above are caught here, as a missing or invalid mandatory element leaves a
  // lasting error mark in body. On failure info may be partly filled and must not be used.
  if (kvo_VTQ_PkC_DerDec_Finish(&body) != kvo_VTQ_RET_OK || algOk != TRUE || !templateOk) return kvo_VTQ_ERR_INVALID;
  ctx->state_u8 = kInfoDone;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_DecodePubKey(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx,
                                                   kvo_VTQ_PkC_Cal_KeyType_et keyType,
                                                   kvo_VTQ_PkC_Cal_PubKey_ut* pubKey) {
  // The nested level is meaningful only after DecodeCertInfo has succeeded.
  if (ctx->state_u8 != kInfoDone) return kvo_VTQ_ERR_STATE;
  ctx->state_u8 = kIdle;  // a certificate's key is decoded once
  pubKey->keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_INVALID;
  kvo_VTQ_PkC_DerDec_Ctx_st* pk = &ctx->derDecCtx_s;
  // Stays in force for any key type other than RSA, and when the modulus or exponent cannot be
  // read.
  kvo_VTQ_Ret_t r = kvo_VTQ_ERR_INVALID;
  if (keyType == kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB) {
    uint32 nLen = 0u;
    uint32 eLen = 0u;
    const uint8* n = nullptr;
    const uint8* e = nullptr;
    const boolean haveN = kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsPau8(pk, kvo_VTQ_DERDEC_TAG_MODULUS, FALSE, &nLen, &n);
    const boolean haveE = kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsPau8(pk, kvo_VTQ_DERDEC_TAG_PUBEXP, FALSE, &eLen, &e);
    // The key is built before the end of the level is checked, so success here is provisional.
    if (haveN == TRUE && haveE == TRUE) r = kvo_VTQ_PkC_Rsa_PubKeyFromOS(nLen, n, eLen, e, &pubKey->rsa_u);
  }
  // Bytes after the exponent overrule a key that was built, which is why the key type is reset
  // once more below.
  if (kvo_VTQ_PkC_DerDec_Finish(pk) != kvo_VTQ_RET_OK) r = kvo_VTQ_ERR_INVALID;
  // A key from a certificate that did not parse is not left looking usable.
  if (r != kvo_VTQ_RET_OK) pubKey->keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_INVALID;
  return r;
}

}  // extern "C"
