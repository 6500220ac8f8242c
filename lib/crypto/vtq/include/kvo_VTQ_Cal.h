/* Primitive crypto library: result codes, algorithm identifiers, the common
 * descriptor head and the descriptor-table lookup shared by every family.
 *
 * Each family (block ciphers, hashes, MACs, modes, random generators) is used
 * through a context union whose first word points to the descriptor of the
 * chosen algorithm. A factory looks the algorithm identifier up in the
 * family's constant table and binds the descriptor to the context; dispatch
 * functions then call the algorithm through the descriptor's slots. The
 * library keeps no state of its own: every context lives in caller memory. */
#ifndef KVO_VTQ_CAL_H
#define KVO_VTQ_CAL_H

#include "Std_Types.h"

typedef enum {
  kvo_VTQ_RET_OK = 0,
  kvo_VTQ_RET_TST_PASS = 1,
  kvo_VTQ_RET_TST_FAIL = 2,
  kvo_VTQ_ERR = 3,
  kvo_VTQ_ERR_INT = 4,
  kvo_VTQ_ERR_PADDING = 6,
  kvo_VTQ_ERR_TLV = 7,
  kvo_VTQ_ERR_BUFSIZE = 10,
  kvo_VTQ_ERR_STATE = 11,
  kvo_VTQ_ERR_KEY_LEN = 14,
  kvo_VTQ_ERR_TAG_LEN = 15,
  kvo_VTQ_ERR_ENTROPYINPUT = 16,
  kvo_VTQ_ERR_UNSUPPORTED = 17,
  kvo_VTQ_ERR_INVALID = 18,
  kvo_VTQ_ERR_EOF = 19,
  kvo_VTQ_ERR_INPUT_LEN = 21,
  kvo_VTQ_ERR_VERIFICATION_FAIL = 22,
  kvo_VTQ_ERR_ENTROPY_EXHAUST = 23,
  kvo_VTQ_RET_AGAIN = 24, /* step done, call again */
  kvo_VTQ_ERR_ENCODING = 25,
  kvo_VTQ_ERR_UNKNOWN_CURVE = 26,
  kvo_VTQ_ERR_BAD_RANDOM_VALUE = 27,
  kvo_VTQ_RET_FORCE_32BIT = 0x7FFFFFFF
} kvo_VTQ_Ret_e;
typedef kvo_VTQ_Ret_e kvo_VTQ_Ret_t;

/* Algorithm identifier: bit fields; a composite algorithm carries the
 * identifier of the algorithm it is built on in its low bits.
 *   bits 0-2   block cipher   0x1 AES-128, 0x3 AES-256
 *   bits 3-5   hash           0x08 SHA-1, 0x18 RIPEMD-160, 0x28 SHA-256, 0x38 SHA-512
 *   bits 6-7   mode           0x40 ECB, 0x80 CBC
 *   bits 8-9   padding        0x000, 0x100, 0x200, 0x300
 *   bits 10-14 MAC            0x1C00 CMAC
 *   bits 15-17 random gen.    0x28000 hash DRBG
 *   bits 27-29 signature      0x08000000 PKCS#1 v1.5, 0x10000000 PSS, 0x28000000 EdDSA
 *   bits 30-31 ignored by the lookup */
typedef uint32 kvo_VTQ_Cal_Id_t;

#define kvo_VTQ_CAL_ID_AES128 0x1u
#define kvo_VTQ_CAL_ID_AES256 0x3u
#define kvo_VTQ_CAL_ID_SHA1 0x08u
#define kvo_VTQ_CAL_ID_RIPEMD160 0x18u
#define kvo_VTQ_CAL_ID_SHA256 0x28u
#define kvo_VTQ_CAL_ID_SHA512 0x38u
#define kvo_VTQ_CAL_ID_ECB 0x40u
#define kvo_VTQ_CAL_ID_CBC 0x80u
#define kvo_VTQ_CAL_ID_CMAC 0x1C00u
#define kvo_VTQ_CAL_ID_HASHDRBG 0x28000u

#define kvo_VTQ_CAL_ID_MASK_BLKC 0x7u
#define kvo_VTQ_CAL_ID_MASK_HASH 0x38u
#define kvo_VTQ_CAL_ID_MASK_MODE 0xC0u
#define kvo_VTQ_CAL_ID_MASK_PADDING 0x300u
#define kvo_VTQ_CAL_ID_MASK_MAC 0x7C00u
#define kvo_VTQ_CAL_ID_MASK_DRBG 0x38000u
#define kvo_VTQ_CAL_ID_MASK_SIG 0x38000000u
/* Mask the factories apply to the table rows: bits 30-31 are not compared. */
#define kvo_VTQ_CAL_ID_MASK_LOOKUP 0x3FFFFFFFu

/* Common head of every descriptor. It describes the algorithm; nothing in
 * the library reads it at run time. */
typedef struct {
  uint32 ctxLen_l;       /* size of the algorithm's context in bytes */
  const char* label_pac; /* name, "[", two-digit version, "]" */
  uint8 variant_u8;      /* the version, its hex digits those of the label */
} kvo_VTQ_Cal_Descr_st;

/* One row of a family's descriptor table; a null descr_p ends the table. */
typedef struct {
  kvo_VTQ_Cal_Id_t id;
  const void* descr_p;
} kvo_VTQ_Cal_DescrTabEntry_st;

/* 64-bit word of the core routines. */
typedef struct {
  uint64 u64_u64;
} kvo_VTQ_u64_st;

#ifdef __cplusplus
extern "C" {
#endif

/* The first row from startEntry_ps on whose id ANDed with mask equals id;
 * the scan stops at the end row. Null when none matches. */
const kvo_VTQ_Cal_DescrTabEntry_st* kvo_VTQ_Cal_FindDescrTabEntry(const kvo_VTQ_Cal_Id_t id,
                                                                  const kvo_VTQ_Cal_Id_t mask,
                                                                  const kvo_VTQ_Cal_DescrTabEntry_st* startEntry_ps);

#ifdef __cplusplus
}
#endif

#endif
