/* Crypto services: streaming Start / Update / Finish services over a
 * caller-owned context buffer. Word 0 of the buffer is the service state
 * (0 idle, 1 active, 2 call again); the primitive layer's area follows it
 * at the first 8-byte boundary. The module keeps no state of its own. */
#ifndef CAL_H
#define CAL_H

#include "Std_Types.h"
#include "kvo_VTQ_Cvc.h"
#include "kvo_VTQ_Pkc.h"

#define CAL_VENDOR_ID 0x7FFFu
#define CAL_MODULE_ID 438u
#define CAL_SW_MAJOR_VERSION 0u
#define CAL_SW_MINOR_VERSION 2u
#define CAL_SW_PATCH_VERSION 0u

/* The value 2 is not assigned, so the codes are not consecutive and must not be used as a table
   index without a gap. */
typedef enum {
  CAL_E_OK = 0,
  CAL_E_NOT_OK = 1,
  CAL_E_SMALL_BUFFER = 3,
  CAL_E_ENTROPY_EXHAUSTION = 4
} Cal_ReturnType;

/* The verify services give two answers: the return value tells whether the check could be carried
   out, this type whether the MAC or signature matched. CAL_E_VER_OK is 0, so a zeroed variable
   already reads as a match; use the value only after the service has returned CAL_E_OK. */
typedef enum { CAL_E_VER_OK = 0, CAL_E_VER_NOT_OK = 1 } Cal_VerifyResultType;

typedef uint16 Cal_ConfigIdType;
/* Unit of context buffers and key data. Declaring them as arrays of this type gives them 4-byte
   alignment, which a byte array would not guarantee. A size in bytes has to be rounded up to
   words: 90 bytes need (90 + 3) / 4 = 23 elements. */
typedef uint32 Cal_AlignType;

typedef struct {
  uint32 length;
  /* 8 words of 4 bytes, so room for 32 bytes, the size of a 256-bit key. */
  Cal_AlignType data[8];
} Cal_SymKeyType;

/* Raw keys of the signature services (the primitive library's raw key
 * format); length above the data's size is refused. */
typedef struct {
  uint32 length;
  /* 66 words of 4 bytes, a limit of 264 bytes for the raw key. */
  Cal_AlignType data[66];
} Cal_AsymPublicKeyType;

typedef struct {
  uint32 length;
  /* 130 words of 4 bytes, a limit of 520 bytes for the raw key. */
  Cal_AlignType data[130];
} Cal_AsymPrivateKeyType;

/* Result of a certificate parse; its pointers point into the certificate. */
typedef struct {
  /* Because the result refers to the certificate rather than holding all of its bytes, the
     certificate memory must stay in place and unchanged for as long as the result is read. */
  kvo_VTQ_PkC_CvcProfile1_TbsInfo_st tbsInfo_s;
  kvo_VTQ_PkC_CvcProfile1_CertInfo_st certInfo_s;
  kvo_VTQ_PkC_Cal_PubKey_ut pubKey_u;
} Cal_CertificateParseType;

/* Service state values of word 0. */
#define CAL_STATE_IDLE 0u
#define CAL_STATE_ACTIVE 1u
/* The operation is not finished and wants another call; Cal_ServiceCallAgain lets the caller ask
   for this without reading word 0 itself. */
#define CAL_STATE_CALL_AGAIN 2u

#ifdef __cplusplus
extern "C" {
#endif

/* Needs no cfgId, because the state word sits at the start of the buffer for each service family.
   A fresh automatic buffer has an indeterminate word 0, so its state means nothing until it has
   been set. */
Cal_ReturnType Cal_InitServiceActivity(Cal_AlignType* contextBuffer);
/* The buffer is const: asking does not advance or change the service. */
boolean Cal_ServiceCallAgain(const Cal_AlignType* contextBuffer);
void Cal_GetVersionInfo(Std_VersionInfoType* versionInfo);

/* Start, Update and Finish work on one buffer, in that order, and Update may be repeated to feed
   the data in pieces. As the module remembers nothing between calls, the caller passes the same
   buffer and the same cfgId each time. */
Cal_ReturnType Cal_HashStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);
Cal_ReturnType Cal_HashUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                              uint32 dataLength);
/* The length goes both ways: the room at resultPtr on entry, the bytes written on return.
   TruncationIsAllowed decides whether a shorter result is acceptable when the room is less than
   the full digest. */
Cal_ReturnType Cal_HashFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                              uint32* resultLengthPtr, boolean TruncationIsAllowed);

Cal_ReturnType Cal_MacGenerateStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                    const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cal_MacGenerateUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                     uint32 dataLength);
Cal_ReturnType Cal_MacGenerateFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                     uint32* resultLengthPtr, boolean TruncationIsAllowed);
Cal_ReturnType Cal_MacVerifyStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cal_MacVerifyUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                   uint32 dataLength);
/* The MAC to check comes in as const input and only the verdict goes out through resultPtr; the
   interface has no output for the computed MAC. */
Cal_ReturnType Cal_MacVerifyFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* MacPtr,
                                   uint32 MacLength, Cal_VerifyResultType* resultPtr);

Cal_ReturnType Cal_SymEncryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength);
/* The output has its own length, since it need not equal the input length: bytes that do not fill
   a block can be held back in the context until later data completes them. */
Cal_ReturnType Cal_SymEncryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* plainTextPtr,
                                    uint32 plainTextLength, uint8* cipherTextPtr, uint32* cipherTextLengthPtr);
/* Unlike the SymBlock Finish, this one has an output buffer, as the end of the message can still
   produce bytes from what was held back. */
Cal_ReturnType Cal_SymEncryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* cipherTextPtr,
                                    uint32* cipherTextLengthPtr);
Cal_ReturnType Cal_SymDecryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength);
Cal_ReturnType Cal_SymDecryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* cipherTextPtr,
                                    uint32 cipherTextLength, uint8* plainTextPtr, uint32* plainTextLengthPtr);
Cal_ReturnType Cal_SymDecryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* plainTextPtr,
                                    uint32* plainTextLengthPtr);

/* Works on blocks without an initialisation vector. Finish has no output parameters, so the whole
   result has been delivered by the Update calls. */
Cal_ReturnType Cal_SymBlockEncryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cal_SymBlockEncryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* plainTextPtr, uint32 plainTextLength, uint8* cipherTextPtr,
                                         uint32* cipherTextLengthPtr);
Cal_ReturnType Cal_SymBlockEncryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);
Cal_ReturnType Cal_SymBlockDecryptStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cal_SymBlockDecryptUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* cipherTextPtr, uint32 cipherTextLength, uint8* plainTextPtr,
                                         uint32* plainTextLengthPtr);
Cal_ReturnType Cal_SymBlockDecryptFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);

Cal_ReturnType Cal_RandomSeedStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);
Cal_ReturnType Cal_RandomSeedUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* seedPtr,
                                    uint32 seedLength);
Cal_ReturnType Cal_RandomSeedFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);
/* Has no Start of its own: it draws from the generator that the RandomSeed services set up in the
   same buffer, so that buffer must be kept after seeding. The length is passed by value, so a
   shorter result cannot be reported back. */
Cal_ReturnType Cal_RandomGenerate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                  uint32 resultLength);

/* The signature services have this additional step before Start: it hands over the digest, which
   is kept in the context for Start to use. */
Cal_ReturnType Cal_SignatureVerifyInitContext(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                              const uint8* dataPtr, uint8 dataLength);
Cal_ReturnType Cal_SignatureVerifyStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                        const Cal_AsymPublicKeyType* keyPtr);
Cal_ReturnType Cal_SignatureVerifyUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                         uint32 dataLength);
/* The signature to be checked is first passed here, not at Start or Update, and the verdict is
   returned through resultPtr. */
Cal_ReturnType Cal_SignatureVerifyFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         const uint8* signaturePtr, uint32 signatureLength,
                                         Cal_VerifyResultType* resultPtr);
/* As on the verify side, this comes before Start and supplies the digest to be signed. */
Cal_ReturnType Cal_SignatureGenerateInitContext(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                                const uint8* dataPtr, uint8 dataLength);
Cal_ReturnType Cal_SignatureGenerateStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                          const Cal_AsymPrivateKeyType* keyPtr);
Cal_ReturnType Cal_SignatureGenerateUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                           const uint8* dataPtr, uint32 dataLength);
Cal_ReturnType Cal_SignatureGenerateFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                           uint32* resultLengthPtr);

/* Start and Update both take resultPtr but Finish does not, so the result is filled in before
   Finish and the caller passes the same structure to both. */
Cal_ReturnType Cal_CertificateParseStart(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                         Cal_CertificateParseType* resultPtr);
Cal_ReturnType Cal_CertificateParseUpdate(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer,
                                          const uint8* certificatePtr, uint32 certificateLength,
                                          Cal_CertificateParseType* resultPtr);
Cal_ReturnType Cal_CertificateParseFinish(Cal_ConfigIdType cfgId, Cal_AlignType* contextBuffer);

#ifdef __cplusplus
}
#endif

#endif
