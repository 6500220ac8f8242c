/* Signature family: the generation and verification descriptors, the scheme
 * contexts and their unions, the factories and the dispatch.
 *
 * The schemes sign and verify a digest the caller computed. Every operation
 * is a Prepare followed by a Run repeated while it returns
 * kvo_VTQ_RET_AGAIN: FactoryPrepare and FactoryRun once per key, then for
 * each signature Prepare and Run; after a verification GetResult. A result
 * other than OK and AGAIN ends the sequence. A malformed signature is never
 * an error: verification then ends with OK and GetResult FALSE.
 *
 * Ids: the scheme (0x08000000 RSASSA-PKCS1-v1_5, 0x10000000 RSASSA-PSS)
 * plus the hash id (0x08, 0x18, 0x28, 0x38). */
#ifndef KVO_VTQ_SIG_H
#define KVO_VTQ_SIG_H

#include "kvo_VTQ_Cal.h"
#include "kvo_VTQ_Drbg.h"
#include "kvo_VTQ_Hash.h"
#include "kvo_VTQ_Pkc.h"

/* Lets RSA PKCS#1 v1.5, RSA-PSS and Ed25519 signatures be made and checked through one set of
   calls. A factory takes a key and an id or table entry, and the later calls reach the chosen
   scheme through the descriptor pointer at the start of its context. Prepare stores the input and
   output pointers, and Run takes nothing but the context, so those buffers must stay valid until
   Run is done. Temporary values share memory inside unions, so the steps of a scheme must keep
   their order. */
#define kvo_VTQ_CAL_ID_SIG_PKCS1V15 0x08000000u
#define kvo_VTQ_CAL_ID_SIG_PSS 0x10000000u
#define kvo_VTQ_CAL_ID_SIG_EDDSA 0x28000000u

/* Verification ends in one of these states. */
#define kvo_VTQ_SIG_STATE_VALID 0x87u
/* The bitwise complement of the valid code, so all eight bits would have to change to turn one
   result into the other. Both values also occur among the kvo_VTQ_PKC_STATE codes; a state byte
   that uses them as results cannot use them as steps. */
#define kvo_VTQ_SIG_STATE_INVALID 0x78u

/* Room for the encoded message computed from a signature. */
#define kvo_VTQ_SIG_EM_LEN 260u

/* Declared ahead of its definition because of a cycle: descriptors take this union in their
   function pointers, while the contexts inside the union point back to descriptors. */
typedef union kvo_VTQ_Sig_Cal_GenerateCtx_ut kvo_VTQ_Sig_Cal_GenerateCtx_ut;
typedef union kvo_VTQ_Sig_Cal_VerifyCtx_ut kvo_VTQ_Sig_Cal_VerifyCtx_ut;

/* Function table for one signing scheme. The signatures are common to the schemes, so a scheme
   also receives arguments it may have no use for, such as the random generator. */
typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  kvo_VTQ_Ret_t (*GenerateInitPrepare_pf)(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                          const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                          const kvo_VTQ_Cal_Id_t hashId, kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
  kvo_VTQ_Ret_t (*GenerateInitRun_pf)(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
  /* sigLen_pl and sig_pau8 are outputs that GenerateRun fills later, although it does not receive
     them itself. Do not pass variables that go out of scope before Run has finished. */
  kvo_VTQ_Ret_t (*GeneratePrepare_pf)(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                      const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8);
  kvo_VTQ_Ret_t (*GenerateRun_pf)(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
} kvo_VTQ_Sig_Gen_Cal_Descr_st;

/* Counterpart for verification. It has no random generator argument, and the outcome is fetched by
   a separate call so that a wrong signature is not mixed up with a failed operation. */
typedef struct {
  kvo_VTQ_Cal_Descr_st genDescr_s;
  kvo_VTQ_Ret_t (*VerifyInitPrepare_pf)(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                        const kvo_VTQ_Cal_Id_t hashId);
  kvo_VTQ_Ret_t (*VerifyInitRun_pf)(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
  kvo_VTQ_Ret_t (*VerifyPrepare_pf)(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l, const uint8* hash_pau8,
                                    const uint32 sigLen_l, const uint8* sig_pau8);
  kvo_VTQ_Ret_t (*VerifyRun_pf)(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
  boolean (*VerifyGetResult_pf)(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
} kvo_VTQ_Sig_Ver_Cal_Descr_st;

/* MGF1 state with one mask block. */
typedef struct {
  kvo_VTQ_PkC_Mgf1Cal_Ctx_st mgf1Ctx_s;
  uint8 maskChunk_au8[64];
} kvo_VTQ_Sig_Mgf1Chunk_st;

/* ---- RSASSA-PKCS1-v1_5 ---- */

typedef struct {
  /* Must remain the first member: the dispatcher reads it through descr_ps of the union without
     knowing which scheme's context is stored. */
  const kvo_VTQ_Sig_Gen_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_Rsa_Sp1Ctx_st sp1Ctx_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u; /* for the digest length */
  /* Kept because the digest's algorithm is part of what PKCS#1 v1.5 signs: the id decides which
     DigestInfo prefix goes in front of the digest. */
  kvo_VTQ_Cal_Id_t hashId;
  const uint8* hash_pau8;
  uint8* sig_pau8;
  uint32* sigLen_pl;
  union {
    kvo_VTQ_PkC_Mpi_Limb_t sigOrEm_aL[kvo_VTQ_PKC_GIGAEXP_LIMBS]; /* m, then s */
  } tmp0_u;
  /* Scratch space for the exponentiation, kept apart from the number it works on. Its size has to
     match the work area the RSA primitive expects. */
  kvo_VTQ_PkC_Mpi_Limb_t sp1Tmp_aL[kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS];
  uint8 state_u8;
} kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateCtx_st;

typedef struct {
  const kvo_VTQ_Sig_Ver_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_Rsa_Vp1Ctx_st vp1Ctx_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  kvo_VTQ_Cal_Id_t hashId;
  /* Points to the caller's digest, which is compared only after the exponentiation, so it must not
     change before the last VerifyRun. */
  const uint8* refHash_pau8;
  const uint8* sig_pau8;
  union {
    kvo_VTQ_PkC_Mpi_Limb_t sigOrEm_aL[kvo_VTQ_PKC_GIGAEXP_LIMBS]; /* s, then m */
  } tmp0_u;
  /* The work area, 780 octets, is free once the exponentiation has ended, and the 260-octet
     encoded message is then unpacked over it. Its source is the result in tmp0_u, so nothing is
     lost, but writing em_au8 any earlier would corrupt the running calculation. */
  union {
    kvo_VTQ_PkC_Mpi_Limb_t vp1Tmp_aL[kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS]; /* during the exponentiation */
    uint8 em_au8[kvo_VTQ_SIG_EM_LEN];                                  /* afterwards */
  } tmp1_u;
  uint8 state_u8;
} kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st;

/* ---- RSASSA-PSS with MGF1, salt length = digest length ---- */

typedef struct {
  const kvo_VTQ_Sig_Gen_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_Rsa_Sp1Ctx_st sp1Ctx_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  /* Second state, for the PSS encoding nested inside signing. The encoding can stop and resume on
     its own while state_u8 stays at the same outer step. */
  uint8 statePssEncode_u8;
  /* Equals the digest length in this scheme. With 32-octet digests the encoded message needs at
     least 32 + 32 + 2 = 66 octets, with 64-octet digests 130. */
  uint32 pSLen_l;
  kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu; /* the salt's source */
  kvo_VTQ_PkC_Mgf1Cal_Ctx_st mgf1Ctx_s;
  uint8 maskChunk_au8[64];
  const uint8* hash_pau8;
  uint8* sig_pau8;
  uint32* sigLen_pl;
  /* The mask generator's state lies over the number to be signed. The encoded message must
     therefore be built elsewhere and converted into sigOrEm_aL only after the last mask block has
     been used. */
  union {
    kvo_VTQ_PkC_Mpi_Limb_t sigOrEm_aL[kvo_VTQ_PKC_GIGAEXP_LIMBS];
    kvo_VTQ_Sig_Mgf1Chunk_st mgf1_s; /* during the encoding */
  } tmp0_u;
  kvo_VTQ_PkC_Mpi_Limb_t sp1Tmp_aL[kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS];
  uint8 state_u8;
} kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st;

typedef struct {
  const kvo_VTQ_Sig_Ver_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_Rsa_Vp1Ctx_st vp1Ctx_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  const uint8* refHash_pau8;
  const uint8* sig_pau8;
  /* Four uses that follow one another: the RSA number, the mask block, the zero octets, and the
     recomputed hash. Each overwrites the one before, so a value must be consumed before the next
     step begins. */
  union {
    kvo_VTQ_PkC_Mpi_Limb_t sigOrEm_aL[kvo_VTQ_PKC_GIGAEXP_LIMBS];
    kvo_VTQ_Sig_Mgf1Chunk_st mgf1_s;
    /* PSS hashes eight zero octets ahead of the message digest and the salt; this is the buffer
       they are fed from. */
    uint8 zero8_au8[8];
    /* Room for the recomputed hash, up to 64 octets, to be compared with the one carried in the
       encoded message. */
    uint8 hDash_au8[64];
  } tmp0_u;
  union {
    kvo_VTQ_PkC_Mpi_Limb_t vp1Tmp_aL[kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS];
    uint8 em_au8[kvo_VTQ_SIG_EM_LEN];
  } tmp1_u;
  uint8 state_u8;
} kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st;

/* ---- Ed25519: the "hash" arguments carry the message itself ---- */

typedef struct {
  const kvo_VTQ_Sig_Gen_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_EdDsa_SigGenCtx_st sigGenCtx_s;
  kvo_VTQ_PkC_Mpi_Limb_t sigGenTmp_aL[kvo_VTQ_PKC_EDDSA_SIGGEN_TMP_LIMBS];
  uint32 messageLen_l;
  /* The message is referenced and not copied. Ed25519 signing reads it in two separate hash
     passes, so it cannot be supplied piece by piece. */
  const uint8* message_pau8;
  /* Length of one signature half. With 32 octets, R occupies offsets 0 to 31 and S offsets 32 to
     63 of a 64-octet signature. */
  uint32 operandSize_l;
  uint8* sig_pau8;
  uint32* sigLen_pl;
  uint8 state_u8;
} kvo_VTQ_Sig_EdDsaCalv00_GenerateCtx_st;

typedef struct {
  const kvo_VTQ_Sig_Ver_Cal_Descr_st* descr_ps;
  kvo_VTQ_PkC_EdDsa_SigVerCtx_st sigVerCtx_s;
  kvo_VTQ_PkC_Mpi_Limb_t sigVerTmp_aL[kvo_VTQ_PKC_EDDSA_SIGVER_TMP_LIMBS];
  uint32 messageLen_l;
  const uint8* message_pau8;
  /* Length of one half of the signature, which locates S behind R in sig_pau8. */
  uint32 sigPartLen_l;
  const uint8* sig_pau8;
  uint8 state_u8;
} kvo_VTQ_Sig_EdDsaCalv00_VerifyCtx_st;

/* Gives the caller one type large enough for any of the schemes. Since descr_ps begins each member
   struct, reading it through the union is valid whichever scheme was set up. */
union kvo_VTQ_Sig_Cal_GenerateCtx_ut {
  kvo_VTQ_Sig_EdDsaCalv00_GenerateCtx_st ctx_EdDsaCalv00_Gen_s;
  const kvo_VTQ_Sig_Gen_Cal_Descr_st* descr_ps;
  kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st ctx_PssMgf1Calv00_Gen_s;
  kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateCtx_st ctx_Pkcs1v1d5Calv00_Gen_s;
};

union kvo_VTQ_Sig_Cal_VerifyCtx_ut {
  kvo_VTQ_Sig_EdDsaCalv00_VerifyCtx_st ctx_EdDsaCalv00_Ver_s;
  const kvo_VTQ_Sig_Ver_Cal_Descr_st* descr_ps;
  kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st ctx_PssMgf1Calv00_Ver_s;
  kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st ctx_Pkcs1v1d5Calv00_Ver_s;
};

#ifdef __cplusplus
extern "C" {
#endif

/* Declared without a size, so sizeof cannot give the number of entries outside the defining source
   file. */
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Sig_Gen_Cal_descrTable_as[];
extern const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Sig_Ver_Cal_descrTable_as[];
extern const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_EdDsaCalv00_calDescr_s;
extern const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_EdDsaCalv00_calDescr_s;
extern const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s;
extern const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s;
extern const kvo_VTQ_Sig_Gen_Cal_Descr_st kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s;
extern const kvo_VTQ_Sig_Ver_Cal_Descr_st kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s;

/* DigestInfo prefixes (DER, up to the digest's octet-string header). */
extern const uint8 kvo_VTQ_Sig_diPrefix_Ripemd160_au8[15];
/* The prefix contains the digest's length as well as its algorithm, so it fits only its own hash:
   15 + 20 = 35 octets for this one. */
extern const uint8 kvo_VTQ_Sig_diPrefix_ShaOne160_au8[15];
extern const uint8 kvo_VTQ_Sig_diPrefix_ShaTwo256_au8[19];
/* Gives the longest DigestInfo, 19 + 64 = 83 octets. With the 11 octets PKCS#1 v1.5 padding needs
   at the least, the modulus must have 94 or more. The SHA-256 form takes 51, which leaves 202
   padding octets in a 256-octet message. */
extern const uint8 kvo_VTQ_Sig_diPrefix_ShaTwo512_au8[19];

/* The id is a sum of two parts: PSS, 0x10000000, with hash id 0x28 is passed as 0x10000028. The
   key's type has to suit the scheme. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                     const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                     const kvo_VTQ_Cal_Id_t id, kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
/* Takes a table entry in place of an id, so a caller can name the scheme directly. Continue with
   Factory2Run. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactory2Prepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                      const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                      const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps,
                                                      kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactoryRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateFactory2Run(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
/* Usable again for the next digest without repeating the factory calls, which are needed once per
   key. The random generator given to the factory must still exist, since PSS draws its salt from
   it. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                              const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);

kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                   const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                   const kvo_VTQ_Cal_Id_t id);
/* Verification counterpart of GenerateFactory2Prepare, again without a search by id. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactory2Prepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                    const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                    const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactoryRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyFactory2Run(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                            const uint8* hash_pau8, const uint32 sigLen_l, const uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Cal_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
/* Read it only after VerifyRun has returned kvo_VTQ_RET_OK. Treating that return code itself as
   acceptance would let a wrong signature pass. */
boolean kvo_VTQ_Sig_Cal_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);

/* Scheme entry points, reached through the descriptors. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepareCal(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                                 const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                                 const kvo_VTQ_Cal_Id_t hashId,
                                                                 kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
/* Leaves out the random generator because PKCS#1 v1.5 padding is fixed: the same key and digest
   give the same signature. The variant ending in Cal has the extra argument so that its type
   matches the descriptor's function pointer. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                              const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                              const kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                          const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                            const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                            const kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                        const uint8* hash_pau8, const uint32 sigLen_l,
                                                        const uint8* sig_pau8);
/* Recovers the encoded message from the signature and judges it step by step. The result goes into
   the state byte, where VerifyGetResult finds it. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
boolean kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);

kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepareCal(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                               const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                               const kvo_VTQ_Cal_Id_t hashId,
                                                               kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
/* Needs the generator for a fresh salt, so signing one digest twice normally gives two different
   signatures that both verify. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                            const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                            const kvo_VTQ_Cal_Id_t hashId,
                                                            kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                        const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                          const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                          const kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                      const uint8* hash_pau8, const uint32 sigLen_l,
                                                      const uint8* sig_pau8);
/* Reverses the encoding: the mask has to be removed before the salt can be read, and the salt is
   needed to recompute the hash that decides the result. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_PssMgf1Calv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
boolean kvo_VTQ_Sig_PssMgf1Calv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);

/* Accepts the generator for the sake of the common function type. Ed25519 itself derives its nonce
   from the key and the message. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateInitPrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx,
                                                         const kvo_VTQ_PkC_Cal_PrivKey_ut* privKey_pu,
                                                         const kvo_VTQ_Cal_Id_t hashId,
                                                         kvo_VTQ_Drbg_Cal_Ctx_ut* drbgCtx_pu);
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateInitRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
/* hashLen_l is the message length here. Passing a digest would sign the digest as if it were the
   message, and a verifier given the real message would refuse it. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GeneratePrepare(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx, const uint32 hashLen_l,
                                                      const uint8* hash_pau8, uint32* sigLen_pl, uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_GenerateRun(kvo_VTQ_Sig_Cal_GenerateCtx_ut* ctx);
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyInitPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx,
                                                       const kvo_VTQ_PkC_Cal_PubKey_ut* pubKey_pu,
                                                       const kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyInitRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
/* sigLen_l covers both halves together, R followed by S. */
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyPrepare(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx, const uint32 hashLen_l,
                                                    const uint8* hash_pau8, const uint32 sigLen_l,
                                                    const uint8* sig_pau8);
kvo_VTQ_Ret_t kvo_VTQ_Sig_EdDsaCalv00_VerifyRun(kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);
boolean kvo_VTQ_Sig_EdDsaCalv00_VerifyGetResult(const kvo_VTQ_Sig_Cal_VerifyCtx_ut* ctx);

#ifdef __cplusplus
}
#endif

#endif
