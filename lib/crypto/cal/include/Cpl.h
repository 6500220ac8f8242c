/* Primitive layer of the crypto services: configuration rows, the layout of
 * each family's area in the context buffer, and the Cpl functions the Cal
 * frame calls after it has checked pointers, alignment, state and cfgId.
 *
 * The area starts at the first 8-byte boundary behind word 0, that is 4 or
 * 8 bytes into the buffer depending on the buffer's address; the minimum
 * buffer sizes below leave room for either case. */
#ifndef CPL_H
#define CPL_H

#include "Cal.h"
#include "kvo_VTQ.h"

/* The configuration rows reach the Cpl functions as const void*, so the compiler cannot tell
   whether a row belongs to the family of the function called. Whoever fills the configuration
   tables has to keep the two matched. */
typedef struct {
  uint32 kvo_VTQ_HashId;
  uint32 kvo_VTQ_HashDigestLen;
  uint32 kvo_VTQ_HashBlockLen;
} Cpl_HashConfigType;

typedef struct {
  uint32 kvo_VTQ_MacId;
  /* A block of the configured algorithm must fit the remainder bytes of Cpl_MacArea_st, so this
     may not exceed CPL_MAX_BLOCK_LEN. */
  uint32 kvo_VTQ_MacBlock_l;
} Cpl_MacConfigType;

typedef struct {
  uint32 kvo_VTQ_SymId;
  uint32 kvo_VTQ_SymKey_l;
  uint32 kvo_VTQ_SymBlock_l;
} Cpl_SymConfigType;

/* Same fields as Cpl_SymConfigType but a type of its own, because its id names a block primitive
   and not a mode. */
typedef struct {
  uint32 kvo_VTQ_SymBlockId;
  uint32 kvo_VTQ_SymKey_l;
  uint32 kvo_VTQ_SymBlock_l;
} Cpl_SymBlockConfigType;

typedef struct {
  uint32 kvo_VTQ_DrbgId;
} Cpl_RandomConfigType;

typedef struct {
  uint32 kvo_VTQ_SignatureId;
  uint32 kvo_VTQ_HashDigestLen;
  uint32 kvo_VTQ_DrbgId; /* 0: none */
} Cpl_SignatureConfigType;

typedef struct {
  uint32 kvo_VTQ_CertificateId;
  uint32 kvo_VTQ_KeyType;
} Cpl_CertificateConfigType;

/* Longest block of the MAC and mode algorithms in the tables. */
#define CPL_MAX_BLOCK_LEN 16u

/* In this and the other areas the context of the primitive library comes first. The first member
   lies at offset 0, so it takes over the 8-byte alignment that the area is placed for. */
typedef struct {
  kvo_VTQ_Hash_Cal_Ctx_ut ctx_u;
} Cpl_HashArea_st;

typedef struct {
  kvo_VTQ_Mac_Cal_Ctx_ut ctx_u;
  /* The length word must stay directly in front of rem_au8, since Cpl_Prv_UpdateRemainder finds
     the bytes right behind it. That function counts words from the start of the buffer, not of the
     area: a length word 200 bytes into the area is word 51 when the area starts at byte 4 and word
     52 when it starts at byte 8. */
  uint32 remLen_u32;
  uint8 rem_au8[CPL_MAX_BLOCK_LEN];
} Cpl_MacArea_st;

typedef struct {
  kvo_VTQ_Nae_Cal_Ctx_ut ctx_u;
  /* Same layout rule as in Cpl_MacArea_st: length word first, bytes straight after it. The stored
     length plus the bytes being appended must not pass CPL_MAX_BLOCK_LEN, or the append would run
     beyond the array. */
  uint32 remLen_u32;
  uint8 rem_au8[CPL_MAX_BLOCK_LEN];
} Cpl_SymArea_st;

/* No remainder fields here, so there is nowhere to keep a partial block between two Update calls. */
typedef struct {
  kvo_VTQ_Blkc_Cal_Ctx_ut ctx_u;
} Cpl_SymBlockArea_st;

/* Generator state byte. */
#define CPL_RAND_CREATED 0xF0u
/* In each generator code the two nibbles are complements, as in 0xD2 with 13 + 2 = 15. Two codes
   therefore differ in at least two bits, and neither 0x00 nor 0xFF is a code, so a cleared buffer
   does not pass for a generator in some state. A new code should keep the pattern. */
#define CPL_RAND_INSTANTIATING 0xD2u
#define CPL_RAND_READY 0xE1u
#define CPL_RAND_RESEEDING 0xC3u
#define CPL_RAND_GENERATING 0xB4u
#define CPL_RAND_ERROR 0x0Fu

typedef struct {
  uint8 state_u8;
} Cpl_Rand_Cal_privCtx_st;

typedef struct {
  kvo_VTQ_Drbg_Cal_Ctx_ut ctx_u;
  Cpl_Rand_Cal_privCtx_st priv_s;
} Cpl_RandomArea_st;

/* Signature state byte, and the step status of a signature Update step. */
#define CPL_SIG_IDLE 0x0Fu
/* Entered once a digest is stored and Start can follow. Here 0x0F stands for idle, while the
   generator and certificate bytes use 0x0F for error, so a state byte must be compared only with
   its own set. */
#define CPL_SIG_PREPARED 0xEDu
#define CPL_SIG_FACTORY_DONE 0xC3u
#define CPL_SIG_RUNNING 0xF3u
#define CPL_SIG_DONE 0x0Au
/* The step codes share values with the state codes: 0x0A is done in both, but 0x0F is an error as
   a step status and idle as a state. The two must not be assigned to each other. */
#define CPL_STEP_MORE 0xA0u
#define CPL_STEP_DONE 0x0Au
#define CPL_STEP_ERROR 0x0Fu

/* Upper limit of the digest length that the InitContext functions accept, and large enough for a
   SHA-512 digest of 64 bytes. */
#define CPL_SIG_MAX_DIGEST 64u
/* 256 bytes are 2048 bits, the size of an RSA signature with a 2048-bit modulus. */
#define CPL_SIG_MAX_RESULT 256u

typedef struct {
  uint8 state_u8;
  uint8 hash_au8[CPL_SIG_MAX_DIGEST];
  /* Number of valid bytes in hash_au8. 0 means that no digest is stored, which is also what a
     refused InitContext leaves behind. */
  uint8 hash_length_u8;
  kvo_VTQ_PkC_Cal_PubKey_ut pubKey_u;
} Cpl_Sig_Cal_privVerifyCtx_st;

typedef struct {
  uint8 state_u8;
  uint8 hash_au8[CPL_SIG_MAX_DIGEST];
  uint8 hash_length_u8;
  /* Holds the signature inside the context between calls, because only Finish is given the
     caller's resultPtr; resultLength_u32 tells how many of these bytes count. */
  uint8 result_au8[CPL_SIG_MAX_RESULT];
  uint32 resultLength_u32;
  /* The context has a place for the private key, so the buffer deserves the same care as the key
     itself. */
  kvo_VTQ_PkC_Cal_PrivKey_ut privKey_u;
  /* Random generator for signature schemes that need random numbers; it lives inside the signature
     context, apart from any buffer of the random services. A row whose kvo_VTQ_DrbgId is 0 names
     no generator. */
  kvo_VTQ_Drbg_Cal_Ctx_ut ctx_Drbg_s;
} Cpl_Sig_Cal_privGenerateCtx_st;

typedef struct {
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx_u;
  Cpl_Sig_Cal_privVerifyCtx_st priv_s;
} Cpl_SigVerifyArea_st;

typedef struct {
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx_u;
  Cpl_Sig_Cal_privGenerateCtx_st priv_s;
} Cpl_SigGenerateArea_st;

/* Certificate parser state byte. */
#define CPL_CERT_STARTED 0xE1u
#define CPL_CERT_BODY 0xD2u
#define CPL_CERT_INFO 0xC3u
#define CPL_CERT_COMPLETE 0xB4u
/* 0xF0 marks the end of parsing here but a newly created generator in the random area. The codes
   follow the complementary-nibble pattern of the generator states, yet they are a separate set. */
#define CPL_CERT_FINISHED 0xF0u
#define CPL_CERT_ERROR 0x0Fu

typedef struct {
  uint8 state_u8;
} Cpl_Cert_Cal_privParseCtx_st;

typedef struct {
  kvo_VTQ_PkC_CvcProfile1_Ctx_st ctx_s;
  Cpl_Cert_Cal_privParseCtx_st priv_s;
} Cpl_CertArea_st;

/* Bytes a context buffer needs: word 0, at most 4 bytes of alignment gap,
 * the area. */
#define CPL_BUFFER_BYTES(area) ((uint32)(8u + sizeof(area)))
/* The sizes are in bytes, while the buffers are arrays of 4-byte words, so divide by 4 and round
   up when declaring one. With a buffer at a multiple of 8, word 0 takes bytes 0 to 3 and the area
   starts at byte 8; at an address 4 higher the area starts at byte 4 and the last 4 bytes stay
   spare. A running context must not be copied to a buffer of the other alignment, as the area
   would then be looked for 4 bytes off. */
#define CAL_HASH_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_HashArea_st)
#define CAL_MAC_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_MacArea_st)
#define CAL_SYM_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_SymArea_st)
#define CAL_SYMBLOCK_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_SymBlockArea_st)
#define CAL_RANDOM_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_RandomArea_st)
#define CAL_SIGVERIFY_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_SigVerifyArea_st)
#define CAL_SIGGENERATE_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_SigGenerateArea_st)
#define CAL_CERT_CONTEXT_BYTES CPL_BUFFER_BYTES(Cpl_CertArea_st)

#ifdef __cplusplus
extern "C" {
#endif

/* The family's area inside a context buffer. */
void* Cpl_Area(Cal_AlignType* contextBuffer);

/* Appends dataLen bytes to the remainder whose length word is word
 * posRemainderL of the buffer; the bytes follow the length word. */
void Cpl_Prv_UpdateRemainder(uint32 posRemainderL, uint32 dataLen, const uint8* dataPtr,
                             Cal_AlignType* contextBuffer);

/* The frame turns the cfgId into a pointer to the family's row before it calls these functions.
   Code that calls them directly bypasses the frame's checks and has to meet the same conditions
   itself. */
Cal_ReturnType Cpl_HashStart(const void* cfgPtr, Cal_AlignType* contextBuffer);
Cal_ReturnType Cpl_HashUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                              uint32 dataLength);
Cal_ReturnType Cpl_HashFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* resultPtr,
                              uint32* resultLengthPtr, boolean TruncationIsAllowed);

Cal_ReturnType Cpl_MacGenerateStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cpl_MacGenerateUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                     uint32 dataLength);
Cal_ReturnType Cpl_MacGenerateFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                     uint32* resultLengthPtr, boolean TruncationIsAllowed);
Cal_ReturnType Cpl_MacVerifyStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cpl_MacVerifyUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                   uint32 dataLength);
/* Returns the verdict separately from the return value, as the Cal service does; a mismatch and a
   failed calculation are different outcomes. */
Cal_ReturnType Cpl_MacVerifyFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* MacPtr,
                                   uint32 MacLength, Cal_VerifyResultType* resultPtr);

Cal_ReturnType Cpl_SymEncryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength);
Cal_ReturnType Cpl_SymEncryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* plainTextPtr,
                                    uint32 plainTextLength, uint8* cipherTextPtr, uint32* cipherTextLengthPtr);
Cal_ReturnType Cpl_SymEncryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* cipherTextPtr,
                                    uint32* cipherTextLengthPtr);
Cal_ReturnType Cpl_SymDecryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer, const Cal_SymKeyType* keyPtr,
                                   const uint8* InitVectorPtr, uint32 InitVectorLength);
Cal_ReturnType Cpl_SymDecryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* cipherTextPtr,
                                    uint32 cipherTextLength, uint8* plainTextPtr, uint32* plainTextLengthPtr);
Cal_ReturnType Cpl_SymDecryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* plainTextPtr,
                                    uint32* plainTextLengthPtr);

Cal_ReturnType Cpl_SymBlockEncryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cpl_SymBlockEncryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                         const uint8* plainTextPtr, uint32 plainTextLength, uint8* cipherTextPtr,
                                         uint32* cipherTextLengthPtr);
/* Has neither input nor output data, so it can only close the operation; text still to be
   processed has to go through Update before it. */
Cal_ReturnType Cpl_SymBlockEncryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer);
Cal_ReturnType Cpl_SymBlockDecryptStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_SymKeyType* keyPtr);
Cal_ReturnType Cpl_SymBlockDecryptUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                         const uint8* cipherTextPtr, uint32 cipherTextLength, uint8* plainTextPtr,
                                         uint32* plainTextLengthPtr);
Cal_ReturnType Cpl_SymBlockDecryptFinish(const void* cfgPtr, Cal_AlignType* contextBuffer);

/* Seeding and generating share the state byte in Cpl_RandomArea_st, with separate codes for the
   first instantiation and for a later reseeding, so the same calls serve both. */
Cal_ReturnType Cpl_RandomSeedStart(const void* cfgPtr, Cal_AlignType* contextBuffer);
Cal_ReturnType Cpl_RandomSeedUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* seedPtr,
                                    uint32 seedLength);
Cal_ReturnType Cpl_RandomSeedFinish(const void* cfgPtr, Cal_AlignType* contextBuffer);
Cal_ReturnType Cpl_RandomGenerate(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                  uint32 resultLength);
/* The generator state byte of a random buffer. */
uint8 Cpl_RandomState(Cal_AlignType* contextBuffer);

/* Keep the digest for the following Start (1 to 64 bytes; any other length
 * stores 0 and is refused). */
Cal_ReturnType Cpl_SignatureVerifyInitContext(Cal_AlignType* contextBuffer, const uint8* dataPtr, uint8 dataLength);
/* Gets no configuration row, so it can check the length only against the fixed range, not against
   the kvo_VTQ_HashDigestLen of the configuration in use. */
Cal_ReturnType Cpl_SignatureGenerateInitContext(Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                                uint8 dataLength);
Cal_ReturnType Cpl_SignatureVerifyStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                        const Cal_AsymPublicKeyType* keyPtr);
/* Reports twice: the return value gives the result for the caller, cplState the step status.
   CPL_STEP_MORE means that the work is not finished and Update has to be called again, which is
   how a long public-key calculation is split over several calls. */
Cal_ReturnType Cpl_SignatureVerifyUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer, const uint8* dataPtr,
                                         uint32 dataLength, uint8* cplState);
Cal_ReturnType Cpl_SignatureVerifyFinish(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                         const uint8* signaturePtr, uint32 signatureLength,
                                         Cal_VerifyResultType* resultPtr);
Cal_ReturnType Cpl_SignatureGenerateStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                          const Cal_AsymPrivateKeyType* keyPtr);
/* Uses cplState in the same way as the verify Update. The digest, key and any finished signature
   stay in the area between the steps, so the buffer must not be touched until the last one. */
Cal_ReturnType Cpl_SignatureGenerateUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                           const uint8* dataPtr, uint32 dataLength, uint8* cplState);
Cal_ReturnType Cpl_SignatureGenerateFinish(const void* cfgPtr, Cal_AlignType* contextBuffer, uint8* resultPtr,
                                           uint32* resultLengthPtr);

Cal_ReturnType Cpl_CertificateParseStart(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                         Cal_CertificateParseType* resultPtr);
/* Takes the certificate piece by piece; the state byte in the area records how far the parser has
   come, so pieces must arrive in order and in the same buffer. */
Cal_ReturnType Cpl_CertificateParseUpdate(const void* cfgPtr, Cal_AlignType* contextBuffer,
                                          const uint8* certificatePtr, uint32 certificateLength,
                                          Cal_CertificateParseType* resultPtr);
Cal_ReturnType Cpl_CertificateParseFinish(const void* cfgPtr, Cal_AlignType* contextBuffer);
/* The parser state byte of a certificate buffer. */
uint8 Cpl_CertificateState(Cal_AlignType* contextBuffer);

#ifdef __cplusplus
}
#endif

#endif
