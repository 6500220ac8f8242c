/* Card-verifiable certificates (profile identifier 0, RSA keys) and the
 * small DER decoder under them.
 *
 * Certificates are outside input: every length is checked against the bytes
 * left before it is used and nothing outside the given bytes is read. The
 * parser checks structure only (it neither verifies the signature nor looks
 * at a clock); results are pointers into the caller's bytes plus lengths. */
#ifndef KVO_VTQ_CVC_H
#define KVO_VTQ_CVC_H

#include "kvo_VTQ_Cal.h"
#include "kvo_VTQ_Pkc.h"

/* A decoding position: the next byte, the bytes left in this level, and a
 * sticky error flag set by a missing mandatory element or a bad value. */
typedef struct {
  const uint8* stream_pau8;
  uint32 remain_l;
  boolean parseErr_b;
} kvo_VTQ_PkC_DerDec_Ctx_st;

/* Identifiers: a one-byte tag is its byte, a two-byte tag first * 256 + second. */
#define kvo_VTQ_DERDEC_TAG_OID 0x06u
#define kvo_VTQ_DERDEC_TAG_CAR 0x42u
#define kvo_VTQ_DERDEC_TAG_DISCRETIONARY 0x53u
#define kvo_VTQ_DERDEC_TAG_MODULUS 0x81u
#define kvo_VTQ_DERDEC_TAG_PUBEXP 0x82u
#define kvo_VTQ_DERDEC_TAG_CVCERT 0x7F21u
#define kvo_VTQ_DERDEC_TAG_PUBKEY 0x7F49u
#define kvo_VTQ_DERDEC_TAG_CHAT 0x7F4Cu
#define kvo_VTQ_DERDEC_TAG_BODY 0x7F4Eu
#define kvo_VTQ_DERDEC_TAG_CHR 0x5F20u
#define kvo_VTQ_DERDEC_TAG_EXPIRATION 0x5F24u
#define kvo_VTQ_DERDEC_TAG_EFFECTIVE 0x5F25u
#define kvo_VTQ_DERDEC_TAG_PROFILE 0x5F29u
#define kvo_VTQ_DERDEC_TAG_SIGNATURE 0x5F37u

typedef struct {
  kvo_VTQ_PkC_DerDec_Ctx_st derDecCtx_s; /* inside the certificate, carried between the steps */
  uint8 state_u8;
} kvo_VTQ_PkC_CvcProfile1_Ctx_st;

typedef struct {
  uint32 certBodyDVLen_l; /* the body element, tag and length included: the signed data */
  const uint8* certBodyDV_pau8;
  uint32 certAuthRefLen_l;
  const uint8* certAuthRef_pau8;
  uint32 signatureLen_l;
  const uint8* signature_pau8;
} kvo_VTQ_PkC_CvcProfile1_TbsInfo_st;

typedef struct {
  uint32 oidLen_l; /* role */
  const uint8* oid_pau8;
  uint32 authorizationLen_l;
  const uint8* authorization_pau8;
} kvo_VTQ_PkC_CvcProfile1_AuthTemplate_st;

/* Dates: year (2000 + YY) in bits 16-31, month in 8-15, day in 0-7. */
typedef struct {
  kvo_VTQ_PkC_CvcProfile1_AuthTemplate_st authTemplate_s;
  uint32 cvcContextLen_l; /* the public key's algorithm identifier */
  const uint8* cvcContext_pau8;
  uint32 certHolderRefLen_l;
  const uint8* certHolderRef_pau8;
  uint32 effectiveDate_u32;
  uint32 expirationDate_u32;
} kvo_VTQ_PkC_CvcProfile1_CertInfo_st;

#ifdef __cplusplus
extern "C" {
#endif

void kvo_VTQ_PkC_DerDec_Start(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 streamLen, const uint8* stream);
kvo_VTQ_Ret_t kvo_VTQ_PkC_DerDec_Finish(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx);
boolean kvo_VTQ_PkC_DerDec_DecodePrimitive(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                           uint32* len, const uint8** contents);
boolean kvo_VTQ_PkC_DerDec_DecodeConstructed(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                             kvo_VTQ_PkC_DerDec_Ctx_st* inner);
boolean kvo_VTQ_PkC_DerDec_Peek(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32* id, uint32* len,
                                const uint8** contents);
boolean kvo_VTQ_PkC_DerDec_PeekDataValue(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32* len, const uint8** element);
boolean kvo_VTQ_PkC_DerDec_DecodeAsn1ObjectIdentifierAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                            boolean optional, uint32* len, const uint8** value);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110OctetStringAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                          boolean optional, uint32* len, const uint8** value);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110CharacterStringAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                              boolean optional, uint32* len, const uint8** value);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                       uint32* len, const uint8** value);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsU32(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                      uint32* value);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsMpi(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                      uint16 limbs, kvo_VTQ_PkC_Mpi_Limb_t* number);
boolean kvo_VTQ_PkC_DerDec_DecodeTr03110DateAsU32(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                  uint32* date);

kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_Init(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx, uint32 certLen, const uint8* cert,
                                           kvo_VTQ_PkC_CvcProfile1_TbsInfo_st* tbs);
kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_InitCertificateBody(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx, uint32 bodyLen,
                                                          const uint8* body);
kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx,
                                                     kvo_VTQ_PkC_CvcProfile1_CertInfo_st* info);
kvo_VTQ_Ret_t kvo_VTQ_PkC_CvcProfile1_DecodePubKey(kvo_VTQ_PkC_CvcProfile1_Ctx_st* ctx,
                                                   kvo_VTQ_PkC_Cal_KeyType_et keyType,
                                                   kvo_VTQ_PkC_Cal_PubKey_ut* pubKey);

#ifdef __cplusplus
}
#endif

#endif
