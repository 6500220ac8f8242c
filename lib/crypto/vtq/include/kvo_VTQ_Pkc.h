/* Public-key arithmetic: unsigned multi-precision numbers (32-bit limbs,
 * least significant first, the length passed by the caller), Montgomery
 * products, the step-wise modular exponentiation (a Montgomery ladder), the
 * RSA key records and primitives, and MGF1.
 *
 * Long operations are a Prepare that records the inputs and a Run the caller
 * repeats: Run does a bounded piece of work and returns kvo_VTQ_RET_AGAIN
 * while work remains, kvo_VTQ_RET_OK when the result is complete. Nothing is
 * allocated: numbers, work areas and contexts are caller memory. */
#ifndef KVO_VTQ_PKC_H
#define KVO_VTQ_PKC_H

#include "kvo_VTQ_Cal.h"
#include "kvo_VTQ_Hash.h"

/* Declares the layers behind RSA and Ed25519: limb arithmetic at the bottom, Montgomery
   exponentiation and curve points above it, then key records, RSA primitives and EdDSA signing.
   Key octets enter through tagged records, are worked on as limb numbers in caller buffers, and
   leave as octets. Upper contexts embed lower ones, so an unfinished inner operation keeps its
   place between two calls from the top. Contexts hold pointers to work areas and keys, which must
   stay in place from Prepare until the last Run. Initialisation has to finish before the matching
   Mul, Pow, Mult or Do sequence starts. */
typedef uint32 kvo_VTQ_PkC_Mpi_Limb_t;
/* Wide enough for a limb product plus two further limbs: (2^32-1)^2 + 2*(2^32-1) is exactly
   2^64-1. A multiply-and-accumulate step can therefore add the old digit and the carry without
   overflowing. */
typedef uint64 kvo_VTQ_PkC_Mpi_DoubleLimb_t;

/* Step states: high nibble 15 minus the low nibble. */
#define kvo_VTQ_PKC_STATE_F0 0xF0u
/* The nibbles are complements, so a change in the step number shows up twice in the byte: 0xF0 and
   0xE1 differ by 0x11. A single flipped bit therefore never turns one step code into another, and
   a new code has to keep the pattern. */
#define kvo_VTQ_PKC_STATE_E1 0xE1u
#define kvo_VTQ_PKC_STATE_D2 0xD2u
#define kvo_VTQ_PKC_STATE_C3 0xC3u
#define kvo_VTQ_PKC_STATE_B4 0xB4u
#define kvo_VTQ_PKC_STATE_A5 0xA5u
#define kvo_VTQ_PKC_STATE_96 0x96u
#define kvo_VTQ_PKC_STATE_87 0x87u
#define kvo_VTQ_PKC_STATE_78 0x78u
#define kvo_VTQ_PKC_STATE_69 0x69u
#define kvo_VTQ_PKC_STATE_5A 0x5Au
#define kvo_VTQ_PKC_STATE_4B 0x4Bu

/* The exponentiation's numbers and its caller's work area (three numbers). */
#define kvo_VTQ_PKC_GIGAEXP_LIMBS 65u
/* Equals 3 * kvo_VTQ_PKC_GIGAEXP_LIMBS (3 * 65 = 195) and must be changed together with it. A
   256-octet modulus fills 64 limbs, so each number has one limb to spare. */
#define kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS 195u

/* Holds only pointers, a length and the step; the digits themselves lie in the work area given to
   ModInvertPrepare. A byte copy of this record would share those digits with the first one, and
   reusing the work area between two Runs destroys the intermediate values. */
typedef struct {
  kvo_VTQ_PkC_Mpi_Limb_t* u_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* v_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* x1_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* x2_paL;
  uint16 limbs_u16;
  uint8 state_u8;
} kvo_VTQ_PkC_Mpi_ModInvertCtx_st;

/* Keeps the loop position and carry of a division between two Runs. Neither the modulus nor the
   number being reduced is recorded here, so the caller must pass the same two to each
   ModReductionRun. */
typedef struct {
  sint16 outerLoop_s16;
  kvo_VTQ_PkC_Mpi_Limb_t carry_L;
  kvo_VTQ_PkC_Mpi_Limb_t q_L;
  sint16 msbWord_s16;
  uint8 state_u8;
} kvo_VTQ_PkC_Mpi_ModReductionCtx_st;

/* Remembers how far the product has got, but not the operands, which MultiplyRun receives again on
   each call. */
typedef struct {
  uint16 mpiPos_u16;
  uint8 state_u8;
} kvo_VTQ_PkC_Mpi_MultiplyCtx_st;

/* Per-modulus values that many products can share, set up once by InitModulusCtx. The numbers are
   pointers into the caller's buffer, so that buffer has to live as long as this record. */
typedef struct {
  kvo_VTQ_PkC_Mpi_Limb_t* mpiN_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiRR_paL;
  /* One-limb Montgomery constant. It belongs to one modulus and must not be kept when mpiN_paL is
     given other digits. */
  kvo_VTQ_PkC_Mpi_Limb_t rnDash_L;
  uint16 n_u16;
  uint16 m_u16;
} kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st;

typedef struct {
  kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* modulusCtx_ps;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpA_paL;
  /* Initialisation and multiplication progress occupy the same bytes. Starting a product before
     InitRun has returned kvo_VTQ_RET_OK would overwrite the division count, and the initialisation
     could not be resumed. */
  union {
    struct {
      uint16 divisions_u16;
      boolean tmpIsValid_b;
    } init_s;
    struct {
      /* Carry kept across Runs, so that a product interrupted in the middle of a number continues
         with the right digit. */
      kvo_VTQ_PkC_Mpi_Limb_t cLo_L;
      uint16 xLoop_u16;
      boolean reduceNext_b;
    } mul_s;
  } slice_u;
} kvo_VTQ_PkC_MontyMULv01_Ctx_st;

/* The nested multiplier context reaches its modulus record by pointer. A byte copy of this context
   would still refer to the storage of the first one, so initialise a new context instead of
   copying. */
typedef struct {
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  kvo_VTQ_PkC_MontyMULv01_Ctx_st mulCtx_s;
  kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st modulusCtx_s;
  /* Space inside the context for two full-length numbers, 2 * 65 = 130 limbs, separate from the
     three numbers in the caller's work area. */
  kvo_VTQ_PkC_Mpi_Limb_t mpiBuf_aL[2u * kvo_VTQ_PKC_GIGAEXP_LIMBS];
  /* Position in the exponent between two Runs. A 256-octet exponent has 2048 bits, far below the
     limit of uint16. */
  uint16 expBitNo_u16;
  uint8 state_u8;
} kvo_VTQ_PkC_GigaEXPv1101_Ctx_st;

/* ---- RSA keys ---- */

typedef enum {
  /* Zero means no key, so a record cleared to zeros is not mistaken for a usable one. */
  kvo_VTQ_PkC_Cal_KEYTYPE_INVALID = 0,
  kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB = 161,
  kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV = 162,
  kvo_VTQ_PkC_Cal_KEYTYPE_RSA_CRTPRIV = 163,
  kvo_VTQ_PkC_Cal_KEYTYPE_ECC_PUB = 164,
  kvo_VTQ_PkC_Cal_KEYTYPE_ECC_PRIV = 165,
  kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB = 166,
  kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PRIV = 167,
  /* Not a key type: its value forces the enum to at least 32 bits, so the tag does not shrink
     under compilers that choose the smallest type for an enum. */
  kvo_VTQ_PkC_Cal_KEYTYPE_FORCE_32BIT = 0x7FFFFFFF
} kvo_VTQ_PkC_Cal_KeyType_et;

/* Describes a key by pointers and octet counts and has no room for the digits, so the octets must
   outlive the record. The exponent's length stands before the modulus length, the reverse of the
   argument order in PubKeyFromOS, which matters for positional initialisers. */
typedef struct {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  const uint8* modulus_pau8;
  const uint8* pubExp_pau8;
  uint32 pubExpLen_l;
  uint32 modulusLen_l;
} kvo_VTQ_PkC_Rsa_PubKey_st;

/* The tag is the first member of the struct as well, so keyType_e may be read through the union
   before it is known which record is present. */
typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_Rsa_PubKey_st pubKey_s;
} kvo_VTQ_PkC_Rsa_PubKey_ut;

/* Plain form of the private key, with the full exponent d. It is told apart from the CRT form only
   by keyType_e. */
typedef struct {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  const uint8* modulus_pau8;
  const uint8* privExp_pau8;
  uint32 privExpLen_l;
  uint32 modulusLen_l;
} kvo_VTQ_PkC_Rsa_PrivKey_st;

/* CRT form: two primes, the exponents reduced for each prime, and the inverse of Q modulo P. There
   is no modulus member, so code that needs N has to obtain it from P*Q. The inverse depends on
   which prime is called P, so the primes cannot be swapped on their own. */
typedef struct {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  const uint8* primeP_pau8;
  const uint8* primeQ_pau8;
  const uint8* privExpP_pau8;
  const uint8* privExpQ_pau8;
  const uint8* qInv_pau8;
  uint32 primePLen_l;
  uint32 primeQLen_l;
  uint32 privExpPLen_l;
  uint32 privExpQLen_l;
  uint32 qInvLen_l;
} kvo_VTQ_PkC_Rsa_CrtPrivKey_st;

/* Check keyType_e before touching a member. The second pointer is the private exponent in one
   record and prime Q in the other, so a wrong choice reads valid memory with the wrong meaning. */
typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_Rsa_CrtPrivKey_st crtPrivKey_s;
  kvo_VTQ_PkC_Rsa_PrivKey_st privKey_s;
} kvo_VTQ_PkC_Rsa_PrivKey_ut;

/* ---- edwards25519 and EdDSA keys ---- */

typedef enum { kvo_VTQ_PkC_EdCurves_E25519 = 0 } kvo_VTQ_PkC_EdCurves_CurveId_et;

#define kvo_VTQ_PKC_ED_LIMBS 8u
/* Octet length of one field element or scalar: 8 limbs * 4 octets = 32. The field prime 2^255-19
   leaves the top bit free, so the sum of two reduced elements still fits in 8 limbs. */
#define kvo_VTQ_PKC_ED_OPERAND_LEN 32u

/* Extended coordinates (X : Y : Z : T), x = X/Z, y = Y/Z, T = XY/Z; the
 * record points at storage its owner provides. */
typedef struct {
  uint16 limbs_u16;
  kvo_VTQ_PkC_Mpi_Limb_t* x_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* y_paL;
  /* T stands before Z here and in the arguments of InitPoint, unlike the usual (X : Y : Z : T)
     notation. Swapping the two gives a point that breaks T = XY/Z. */
  kvo_VTQ_PkC_Mpi_Limb_t* t_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* z_paL;
} kvo_VTQ_PkC_EdCurves_Point_st;

/* Fixed parameters of one curve, shared read-only by the operations. Coordinates are reduced
   modulo fieldOrderP_paL and scalars modulo orderBP_paL; the two moduli are not interchangeable. */
typedef struct {
  kvo_VTQ_PkC_EdCurves_CurveId_et curveId_e;
  uint32 operandSize_l;
  const kvo_VTQ_PkC_Mpi_Limb_t* coefficientD_paL;
  /* Uses the ordinary point type, whose pointers are not const, although the curve record itself
     is constant. Pass it only as an input point, never as a result. */
  kvo_VTQ_PkC_EdCurves_Point_st basePoint_s;
  const uint8* expDecompress_pau8;
  /* A square root of -1 modulo the field prime. Because that prime is 5 modulo 8, a root candidate
     can come out with the negated square, and multiplying by this constant corrects it. */
  const kvo_VTQ_PkC_Mpi_Limb_t* sqMin1_paL;
  uint16 curveLimbs_u16;
  const kvo_VTQ_PkC_Mpi_Limb_t* orderBP_paL;
  const kvo_VTQ_PkC_Mpi_Limb_t* fieldOrderP_paL;
} kvo_VTQ_PkC_EdCurves_EdCurve_st;

/* Progress of one scalar multiplication. The running point is a pointer record, with its
   coordinates in storage from outside this context. */
typedef struct {
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve_ps;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  kvo_VTQ_PkC_EdCurves_Point_st tmpPointQ_s;
  sint16 scalarBitNo_s16;
  /* T is read by a point addition but not by a doubling, so computing it can be skipped when a
     doubling comes next. That saves one field multiplication. */
  boolean computeT_b;
  uint8 state_u8;
} kvo_VTQ_PkC_EdPMultv00001_Ctx_st;

/* Affine coordinates need X/Z and Y/Z. One inversion of Z serves both, which is why a single
   inversion context and one inverse are kept here. */
typedef struct {
  kvo_VTQ_PkC_Mpi_ModInvertCtx_st modInvertCtx_s;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* z1Inverse_paL;
  uint16 limbs_u16;
  uint8 state_u8;
} kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st;

/* State for recovering a point from its 32 octets. The encoding holds y and one sign bit, so x has
   to be found by a square root, a long exponentiation whose position is kept in bitPos_u16. */
typedef struct {
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  uint16 limbs_u16;
  kvo_VTQ_PkC_Mpi_Limb_t* u_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* v_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* v3_paL;
  kvo_VTQ_PkC_Mpi_Limb_t* vxx_tmp_paL;
  uint16 bitPos_u16;
  uint8 state_u8;
} kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st;

/* Carries the public key beside the private one because Ed25519 signing hashes the public key
   together with the message. The two must belong together, otherwise the signature does not
   verify. */
typedef struct {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  const uint8* privKey_pau8;
  uint32 privKeyLen_l;
  const uint8* pubKey_pau8;
  uint32 pubKeyLen_l;
  kvo_VTQ_PkC_EdCurves_CurveId_et curveId_e;
} kvo_VTQ_PkC_EdDsa_PrivKey_st;

typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_EdDsa_PrivKey_st privKey_s;
} kvo_VTQ_PkC_EdDsa_PrivKey_ut;

typedef struct {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  const uint8* pubKey_pau8;
  uint32 pubKeyLen_l;
  kvo_VTQ_PkC_EdCurves_CurveId_et curveId_e;
} kvo_VTQ_PkC_EdDsa_PubKey_st;

typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_EdDsa_PubKey_st pubKey_s;
} kvo_VTQ_PkC_EdDsa_PubKey_ut;

#define kvo_VTQ_PKC_EDDSA_SIGGEN_TMP_LIMBS 72u
/* Verification needs more room than signing: 96 limbs are twelve 8-limb numbers, against nine in
   72 limbs. The counts are limbs, not octets. */
#define kvo_VTQ_PKC_EDDSA_SIGVER_TMP_LIMBS 96u

/* Signing; initStep_u8 counts the steps of the key check in InitRun. */
typedef struct {
  uint8 state_u8;
  uint8 initStep_u8;
  const kvo_VTQ_PkC_EdDsa_PrivKey_ut* privKey_pu;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve_ps;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  uint32 hashLen_l;
  /* In Ed25519 the 64-octet hash of the private key supplies the secret scalar from its first half
     and the nonce prefix from its second. The context is thus as secret as the key for as long as
     these bytes remain. */
  uint8 privKeyHash_au8[64];
  /* Large enough for a 64-octet digest. Such a 512-bit value has to be reduced modulo the group
     order before it can serve as a scalar. */
  uint8 u8TmpBuf_au8[64];
  kvo_VTQ_PkC_EdCurves_Point_st ptRB_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  kvo_VTQ_PkC_EdPMultv00001_Ctx_st pMultExpCtx_s;
  kvo_VTQ_PkC_Mpi_ModReductionCtx_st reductionCtx_s;
  kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st ptToUint8Ctx;
} kvo_VTQ_PkC_EdDsa_SigGenCtx_st;

/* Collects the two sides of the check S*B = R + H(R, A, M)*A. The key A arrives as octets and must
   be decoded before it can be multiplied, hence the decoding context that signing does not have. */
typedef struct {
  uint8 state_u8;
  const kvo_VTQ_PkC_EdDsa_PubKey_ut* pubKey_pu;
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve_ps;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  uint32 hashLen_l;
  uint8 u8TmpBuf_au8[64];
  kvo_VTQ_PkC_EdPMultv00001_Ctx_st pMultExpCtx_s;
  kvo_VTQ_Hash_Cal_Ctx_ut hashCtx_u;
  kvo_VTQ_PkC_Mpi_ModReductionCtx_st reductionCtx_s;
  kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st uint8ToPtCtx_s;
  kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st ptToUint8Ctx;
  kvo_VTQ_PkC_EdCurves_Point_st pubKeyA_s;
  kvo_VTQ_PkC_EdCurves_Point_st ptSB_s;
  kvo_VTQ_PkC_EdCurves_Point_st ptHRAMA_s;
} kvo_VTQ_PkC_EdDsa_SigVerCtx_st;

/* Verification ends in one of these states. */
#define kvo_VTQ_PKC_EDDSA_STATE_VALID 0xBBu
/* Neither result code has complementary nibbles, so neither can be confused with a step state. An
   unfinished verification is therefore distinct from both outcomes. */
#define kvo_VTQ_PKC_EDDSA_STATE_INVALID 0xAAu

/* The tag sits at offset zero at each nesting level, so it can be read here before descending into
   the RSA or the EdDSA union. */
typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_Rsa_PubKey_ut rsa_u;
  kvo_VTQ_PkC_EdDsa_PubKey_ut eddsa_u;
} kvo_VTQ_PkC_Cal_PubKey_ut;

typedef union {
  kvo_VTQ_PkC_Cal_KeyType_et keyType_e;
  kvo_VTQ_PkC_Rsa_PrivKey_ut rsa_u;
  kvo_VTQ_PkC_EdDsa_PrivKey_ut eddsa_u;
} kvo_VTQ_PkC_Cal_PrivKey_ut;

#define kvo_VTQ_PKC_RSA_MAX_MODULUS_LEN 256u
/* Half the largest modulus, in octets: two 128-octet primes multiply to at most 256 octets. */
#define kvo_VTQ_PKC_RSA_MAX_CRT_LEN 128u

/* Refers to the key record instead of copying it, so the record and the octets behind it must
   survive until the last signature made with this context. */
typedef struct {
  const kvo_VTQ_PkC_Rsa_PrivKey_ut* privKey_pu;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  kvo_VTQ_PkC_GigaEXPv1101_Ctx_st gigaExpCtx_s;
} kvo_VTQ_PkC_Rsa_Sp1Ctx_st;

typedef struct {
  const kvo_VTQ_PkC_Rsa_PubKey_st* pubKey_ps;
  kvo_VTQ_PkC_Mpi_Limb_t* mpiTmpBuf_paL;
  kvo_VTQ_PkC_GigaEXPv1101_Ctx_st gigaExpCtx_s;
  uint8 state_u8;
} kvo_VTQ_PkC_Rsa_Vp1Ctx_st;

/* The block counter is the whole state between two mask blocks; seed and hash context are passed
   to each Mgf1Cal_Next. */
typedef struct {
  uint32 counter_u32;
} kvo_VTQ_PkC_Mgf1Cal_Ctx_st;

#ifdef __cplusplus
extern "C" {
#endif

/* ---- plain operations ---- */
void kvo_VTQ_PkC_Mpi_FromMpi(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* src, kvo_VTQ_PkC_Mpi_Limb_t* dst);
void kvo_VTQ_PkC_Mpi_FromU8(uint16 limbs, uint8 value, kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Lets a short number take part in an operation of greater length, for instance 8 limbs widened to
   16. Without cleared upper limbs, old buffer contents would count as digits. */
void kvo_VTQ_PkC_Mpi_ZeroExtend(uint16 maxLimbs, uint16 limbs, kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Differs from the next two calls in its unit: the value 0x00010001 has 17 bits, 3 octets and 1
   limb. */
uint16 kvo_VTQ_PkC_Mpi_GetLenBits(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* a);
uint16 kvo_VTQ_PkC_Mpi_GetLen(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* a);
uint16 kvo_VTQ_PkC_Mpi_GetLenLimbs(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* a);
sint32 kvo_VTQ_PkC_Mpi_Compare(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* a, const kvo_VTQ_PkC_Mpi_Limb_t* b);
sint32 kvo_VTQ_PkC_Mpi_CompareU8(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* a, uint8 b);
/* Computes m - s; the returned limb is the borrow out of the top. With one limb, 0 - 1 leaves
   0xFFFFFFFF and a borrow, which tells the caller that s was the larger. */
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_Subtract(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* m,
                                                const kvo_VTQ_PkC_Mpi_Limb_t* s, kvo_VTQ_PkC_Mpi_Limb_t* d);
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_AddDynamic(uint16 limbsM, const kvo_VTQ_PkC_Mpi_Limb_t* m, uint16 limbsS,
                                                  const kvo_VTQ_PkC_Mpi_Limb_t* s, kvo_VTQ_PkC_Mpi_Limb_t* d);
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_ShiftLeft1(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                                  kvo_VTQ_PkC_Mpi_Limb_t* dst);
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_ShiftRight1(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                                   kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Halves a sum that is one bit longer than its limbs. For example 0xFFFFFFFF + 0xFFFFFFFF leaves
   0xFFFFFFFE with a carry; feeding the carry in at the top gives 0xFFFFFFFF, while a plain shift
   would lose it. */
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_ShiftRight1CarryIn(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                                          kvo_VTQ_PkC_Mpi_Limb_t carryIn, kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Needs no length because bit 0 of the lowest limb alone decides parity. */
boolean kvo_VTQ_PkC_Mpi_IsEven(const kvo_VTQ_PkC_Mpi_Limb_t* a);
/* Pass both operands already below mod: their sum is then below 2*mod and one subtraction is
   enough. Modulo 7, 5 + 4 = 9 becomes 2. */
void kvo_VTQ_PkC_Mpi_ModAdd(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* m, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                            const kvo_VTQ_PkC_Mpi_Limb_t* mod, kvo_VTQ_PkC_Mpi_Limb_t* d);
/* For operands below mod, a borrow is repaired by adding mod once: modulo 7, 2 - 5 = -3 becomes 4. */
void kvo_VTQ_PkC_Mpi_ModSub(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* m, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                            const kvo_VTQ_PkC_Mpi_Limb_t* mod, kvo_VTQ_PkC_Mpi_Limb_t* d);
/* Gives the Montgomery constant -1/a modulo 2^32, which exists only for odd a. For a = 3 it is
   0x55555555, because 3 * 0x55555555 = 0xFFFFFFFF, that is -1. */
kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_Mpi_InvNegModR(kvo_VTQ_PkC_Mpi_Limb_t a);
/* RSA octet strings start with the most significant octet while limbs start with the least, so 01
   00 01 becomes the limb 0x00010001. Check the result, since an octet string can be longer than
   the limbs provided. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_FromOS(uint16 limbs, uint32 octetsLen, const uint8* octets, kvo_VTQ_PkC_Mpi_Limb_t* dst);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ToOS(uint16 limbs, const kvo_VTQ_PkC_Mpi_Limb_t* src, uint32 octetsLen, uint8* octets);

/* ---- step-wise operations ---- */
void kvo_VTQ_PkC_Mpi_MultiplyPrepare(kvo_VTQ_PkC_Mpi_MultiplyCtx_st* ctx);
/* A product of two equally long numbers can need twice their length, for example 16 limbs for 8 by
   8. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_MultiplyRun(kvo_VTQ_PkC_Mpi_MultiplyCtx_st* ctx, uint16 limbs,
                                          const kvo_VTQ_PkC_Mpi_Limb_t* m, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                                          kvo_VTQ_PkC_Mpi_Limb_t* d);
void kvo_VTQ_PkC_Mpi_ModReductionPrepare(kvo_VTQ_PkC_Mpi_ModReductionCtx_st* ctx, uint16 n,
                                         const kvo_VTQ_PkC_Mpi_Limb_t* N, uint16 limbs);
/* Replaces x by its remainder in place, so x holds neither the input nor the result until
   kvo_VTQ_RET_OK is returned. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ModReductionRun(kvo_VTQ_PkC_Mpi_ModReductionCtx_st* ctx,
                                              const kvo_VTQ_PkC_Mpi_Limb_t* N, kvo_VTQ_PkC_Mpi_Limb_t* x);
void kvo_VTQ_PkC_Mpi_ModInvertPrepare(kvo_VTQ_PkC_Mpi_ModInvertCtx_st* ctx, uint16 limbs,
                                      kvo_VTQ_PkC_Mpi_Limb_t* work);
/* An inverse exists only if src and mod have no common factor; modulo 7, the inverse of 3 is 5,
   since 15 = 2*7 + 1. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ModInvertRun(kvo_VTQ_PkC_Mpi_ModInvertCtx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                           const kvo_VTQ_PkC_Mpi_Limb_t* mod, kvo_VTQ_PkC_Mpi_Limb_t* dst);

/* The modulus must be odd, because Montgomery reduction needs its inverse modulo a power of two.
   The record refers to buffer afterwards. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv0x_InitModulusCtx(kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec, uint16 mMax,
                                                     uint32 modulusLen, const uint8* modulus,
                                                     kvo_VTQ_PkC_Mpi_Limb_t* buffer);
void kvo_VTQ_PkC_MontyMULv01_InitPrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx,
                                         kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec, kvo_VTQ_PkC_Mpi_Limb_t* tmp);
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_InitRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx);
void kvo_VTQ_PkC_MontyMULv01_MulPrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* x,
                                        const kvo_VTQ_PkC_Mpi_Limb_t* y, kvo_VTQ_PkC_Mpi_Limb_t* p);
/* A Montgomery product is x*y/R modulo N, not x*y. With N = 13 and R = 16, 5 and 3 are encoded as
   2 and 9; their product comes out as 6, which decodes to 2, and 5*3 = 15 is 2 modulo 13. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_MulRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* x,
                                             const kvo_VTQ_PkC_Mpi_Limb_t* y, kvo_VTQ_PkC_Mpi_Limb_t* p);
void kvo_VTQ_PkC_MontyMULv01_EncodePrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                           kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Brings a number into Montgomery form, src*R modulo N. Operands of a chain of products must all
   be in this form, or factors of R are left in the result. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_EncodeRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                                kvo_VTQ_PkC_Mpi_Limb_t* dst);
void kvo_VTQ_PkC_MontyMULv01_DecodePrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                           kvo_VTQ_PkC_Mpi_Limb_t* dst);
/* Removes the factor R again. Use it once, after the last product. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_DecodeRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* src,
                                                kvo_VTQ_PkC_Mpi_Limb_t* dst);

kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx,
                                                   kvo_VTQ_PkC_Mpi_Limb_t* work, uint32 modulusLen,
                                                   const uint8* modulus);
kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_InitRun(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx, uint32 exponentLen,
                                                  const uint8* exponent, const kvo_VTQ_PkC_Mpi_Limb_t* base,
                                                  kvo_VTQ_PkC_Mpi_Limb_t* power);
/* The ladder keeps two neighbouring powers and does one multiplication and one squaring for each
   exponent bit. For exponent 5 (binary 101) the pair goes from (1, b) to (b, b^2), (b^2, b^3) and
   (b^5, b^6); the first member is the power. Exponent and base must be the same on each call. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_PowRun(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx, uint32 exponentLen,
                                              const uint8* exponent, const kvo_VTQ_PkC_Mpi_Limb_t* base,
                                              kvo_VTQ_PkC_Mpi_Limb_t* power);

/* ---- RSA keys and primitives, MGF1 ---- */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                kvo_VTQ_PkC_Cal_PrivKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Cal_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Cal_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Rsa_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PubKeyFromOS(uint32 modulusLen, const uint8* modulus, uint32 pubExpLen,
                                           const uint8* pubExp, kvo_VTQ_PkC_Rsa_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey, kvo_VTQ_PkC_Rsa_PrivKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_PrivKeyFromOS(uint32 modulusLen, const uint8* modulus, uint32 privExpLen,
                                            const uint8* privExp, kvo_VTQ_PkC_Rsa_PrivKey_ut* key);
/* Arguments follow the order P, Q, then their exponents and the inverse. Each prime is limited to
   kvo_VTQ_PKC_RSA_MAX_CRT_LEN octets. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_CrtPrivKeyFromOS(uint32 primePLen, const uint8* primeP, uint32 primeQLen,
                                               const uint8* primeQ, uint32 privExpPLen, const uint8* privExpP,
                                               uint32 privExpQLen, const uint8* privExpQ, uint32 qInvLen,
                                               const uint8* qInv, kvo_VTQ_PkC_Rsa_PrivKey_ut* key);

kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1InitPrepare(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                             const kvo_VTQ_PkC_Rsa_PrivKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1InitRun(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx);
/* PSS needs the length in bits because its encoded message has one bit less than the modulus. A
   2048-bit modulus gives 2047 bits in 256 octets, a 2041-bit one 2040 bits in only 255. */
uint32 kvo_VTQ_PkC_Rsa_Sp1GetModulusLenBits(const kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1DoPrepare(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* m,
                                           kvo_VTQ_PkC_Mpi_Limb_t* s);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Sp1DoRun(kvo_VTQ_PkC_Rsa_Sp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* m,
                                       kvo_VTQ_PkC_Mpi_Limb_t* s);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1InitPrepare(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                             const kvo_VTQ_PkC_Rsa_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1InitRun(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx);
uint32 kvo_VTQ_PkC_Rsa_Vp1GetModulusLenBits(const kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx);
/* RSA defines the operation only for a representative below the modulus, so a refusal here
   concerns the signature value and not the key. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1DoPrepare(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                                           kvo_VTQ_PkC_Mpi_Limb_t* m);
kvo_VTQ_Ret_t kvo_VTQ_PkC_Rsa_Vp1DoRun(kvo_VTQ_PkC_Rsa_Vp1Ctx_st* ctx, const kvo_VTQ_PkC_Mpi_Limb_t* s,
                                       kvo_VTQ_PkC_Mpi_Limb_t* m);

void kvo_VTQ_PkC_Mgf1Cal_Prepare(kvo_VTQ_PkC_Mgf1Cal_Ctx_st* ctx);
/* Yields one digest-sized mask block and moves the counter on. A 223-octet mask with a 32-octet
   digest takes seven calls, and only 31 octets of the last block are used. Call Prepare again
   before a new mask. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mgf1Cal_Next(kvo_VTQ_PkC_Mgf1Cal_Ctx_st* ctx, kvo_VTQ_Hash_Cal_Ctx_ut* hashCtx,
                                       uint32 seedLen, const uint8* seed, uint8* maskChunk);

/* ---- edwards25519 ---- */
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_fieldOrderP_aL[8];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointOrderN_aL[8];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_coefficientD_aL[8];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_sqMin1_aL[8];
extern const uint8 kvo_VTQ_PkC_EdCurves_E25519_exp_au8[32];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointX_aL[8];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointY_aL[8];
/* Tied to the other three tables by T = XY/Z; none of the four can be changed alone. */
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointT_aL[8];
extern const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointZ_aL[8];
extern const kvo_VTQ_PkC_EdCurves_EdCurve_st kvo_VTQ_PkC_EdCurves_CurveE25519_s;
/* Has one slot for the one curve id, whose value is 0. A further curve needs a new enum value and
   a matching array size. */
extern const kvo_VTQ_PkC_EdCurves_EdCurve_st* const kvo_VTQ_PkC_EdCurves_curveLookup_as[1];

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdCurves_GetCurve(kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                            const kvo_VTQ_PkC_EdCurves_EdCurve_st** curve);
/* Attaches storage to a point. The four numbers must not overlap, and no coordinate has a value
   until something writes it. */
void kvo_VTQ_PkC_EdCurves_InitPoint(kvo_VTQ_PkC_EdCurves_Point_st* pt, uint16 limbs, kvo_VTQ_PkC_Mpi_Limb_t* x,
                                    kvo_VTQ_PkC_Mpi_Limb_t* y, kvo_VTQ_PkC_Mpi_Limb_t* t, kvo_VTQ_PkC_Mpi_Limb_t* z);
/* Ed25519 strings are least significant octet first, the opposite of RSA octet strings, so octets
   have to be reversed between the two conventions. */
void kvo_VTQ_PkC_EdPtArith_SwapEndianness(uint32 len, const uint8* src, uint8* dst);
/* Serves this one field only. Its prime makes 2^256 equal to 38, which lets the upper half of a
   product be folded into the lower half instead of divided. */
void kvo_VTQ_PkC_EdPtArith_ReduceE25519(const kvo_VTQ_PkC_Mpi_Limb_t* p, kvo_VTQ_PkC_Mpi_Limb_t* x);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPtArith_ModMultP(const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve, uint16 limbs,
                                             const kvo_VTQ_PkC_Mpi_Limb_t* a, const kvo_VTQ_PkC_Mpi_Limb_t* b,
                                             kvo_VTQ_PkC_Mpi_Limb_t* r);
/* For scalars, reduced by the order of the base point. Coordinates belong in ModMultP; using the
   wrong one gives a number in range but a wrong result. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_ModMultN(const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve, uint16 limbs,
                                           const kvo_VTQ_PkC_Mpi_Limb_t* a, const kvo_VTQ_PkC_Mpi_Limb_t* b,
                                           kvo_VTQ_PkC_Mpi_Limb_t* r);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtDouble(const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve,
                                           const kvo_VTQ_PkC_EdCurves_Point_st* P, kvo_VTQ_PkC_EdCurves_Point_st* R);
/* With computeT FALSE the T of R is not valid, and R may then go into a doubling but not into
   another addition. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtAdd(const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve, boolean computeT,
                                        const kvo_VTQ_PkC_EdCurves_Point_st* P, const kvo_VTQ_PkC_EdCurves_Point_st* Q,
                                        kvo_VTQ_PkC_EdCurves_Point_st* R);
/* The neutral element of an Edwards curve is the ordinary point (0, 1), so it has X = T = 0 and Y
   = Z and needs no special case in the addition. */
void kvo_VTQ_PkC_EdArith_PtSetInfinity(kvo_VTQ_PkC_EdCurves_Point_st* pt);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtCopy(const kvo_VTQ_PkC_EdCurves_Point_st* src, kvo_VTQ_PkC_EdCurves_Point_st* dst);
void kvo_VTQ_PkC_EdArith_PtToUint8Prepare(kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st* ctx, uint16 limbs,
                                          kvo_VTQ_PkC_Mpi_Limb_t* work);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtToUint8Run(kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st* ctx,
                                               const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve,
                                               const kvo_VTQ_PkC_EdCurves_Point_st* pt, uint8* dst);
void kvo_VTQ_PkC_EdArith_Uint8ToPtPrepare(kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st* ctx, uint16 limbs,
                                          kvo_VTQ_PkC_Mpi_Limb_t* work);
/* Can fail on well-sized input, because not each y belongs to a point on the curve. Use pt only
   after kvo_VTQ_RET_OK. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_Uint8ToPtRun(kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st* ctx,
                                               const kvo_VTQ_PkC_EdCurves_EdCurve_st* curve, uint32 srcLen,
                                               const uint8* src, kvo_VTQ_PkC_EdCurves_Point_st* pt);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_InitPrepare(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx,
                                                    kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                                    kvo_VTQ_PkC_Mpi_Limb_t* work);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_InitRun(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_MultPrepare(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx, uint32 scalarLen,
                                                    const uint8* scalar, const kvo_VTQ_PkC_EdCurves_Point_st* in,
                                                    kvo_VTQ_PkC_EdCurves_Point_st* out);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_MultRun(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx, uint32 scalarLen,
                                                const uint8* scalar, const kvo_VTQ_PkC_EdCurves_Point_st* in,
                                                kvo_VTQ_PkC_EdCurves_Point_st* out);

/* ---- EdDSA keys, signing, verification ---- */
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PrivKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                  kvo_VTQ_PkC_EdDsa_PrivKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PrivKeyFromOS(uint32 privKeyLen, const uint8* privKey, uint32 pubKeyLen,
                                              const uint8* pubKey, kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                              kvo_VTQ_PkC_EdDsa_PrivKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PubKeyFromRawKey(uint32 rawKeyLen, const uint8* rawKey,
                                                 kvo_VTQ_PkC_EdDsa_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_PubKeyFromOS(uint32 pubKeyLen, const uint8* pubKey,
                                             kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                             kvo_VTQ_PkC_EdDsa_PubKey_ut* key);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenInitPrepare(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                                  const kvo_VTQ_PkC_EdDsa_PrivKey_ut* key, kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenInitRun(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenDoPrepare(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx);
/* Writes the two signature halves separately, each of the length reported by SigGenGetOperandLen.
   The message must be complete and unchanged over all Runs because Ed25519 hashes it twice. */
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigGenDoRun(kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx, uint32 msgLen, const uint8* msg,
                                            uint8* r, uint8* s);
uint32 kvo_VTQ_PkC_EdDsa_SigGenGetOperandLen(const kvo_VTQ_PkC_EdDsa_SigGenCtx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerInitPrepare(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx, kvo_VTQ_PkC_Mpi_Limb_t* work,
                                                  const kvo_VTQ_PkC_EdDsa_PubKey_ut* key, kvo_VTQ_Cal_Id_t hashId);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerInitRun(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerDoPrepare(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx);
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdDsa_SigVerDoRun(kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx, uint32 msgLen, const uint8* msg,
                                            const uint8* r, const uint8* s);
/* Meaningful only after SigVerDoRun has returned kvo_VTQ_RET_OK; that code alone says the check
   was completed, not that the signature matched. */
boolean kvo_VTQ_PkC_EdDsa_SigVerGetResult(const kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx);
uint32 kvo_VTQ_PkC_EdDsa_SigVerGetOperandLen(const kvo_VTQ_PkC_EdDsa_SigVerCtx_st* ctx);

#ifdef __cplusplus
}
#endif

#endif
