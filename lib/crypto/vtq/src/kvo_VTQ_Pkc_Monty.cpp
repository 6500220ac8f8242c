// Montgomery products (operand scanning, reduction interleaved, no final
// subtraction) and the step-wise modular exponentiation built on them.
#include "kvo_VTQ_Pkc.h"

#include "kvo_VTQ_Core.h"

namespace {

using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
using DLimb = kvo_VTQ_PkC_Mpi_DoubleLimb_t;

// A limb product plus a stored limb plus a carry is at most (2^32-1)^2 + 2(2^32-1) = 2^64-1, so
// the sums split here just fit a DLimb.
inline Limb Lo(DLimb t) { return static_cast<Limb>(t); }
inline Limb Hi(DLimb t) { return static_cast<Limb>(t >> 32); }

constexpr uint16 kLimbs = kvo_VTQ_PKC_GIGAEXP_LIMBS;

}  // namespace

extern "C" {

// Splits buffer into N and RR, so it must hold 2 mMax limbs. n counts the significant limbs of N,
// m the limbs of a Montgomery operand. A modulus that fills all mMax limbs with a top limb of
// 0x40000000 or more is refused, as m would exceed mMax. A zero modulus gives n = m = 0 and OK, so
// the caller has to reject it.
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv0x_InitModulusCtx(kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec, uint16 mMax,
                                                     uint32 modulusLen, const uint8* modulus, Limb* buffer) {
  rec->mpiN_paL = buffer;
  rec->mpiRR_paL = buffer + mMax;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Mpi_FromOS(mMax, modulusLen, modulus, rec->mpiN_paL);
  if (r != kvo_VTQ_RET_OK) return r;
  const uint16 n = kvo_VTQ_PkC_Mpi_GetLenLimbs(mMax, rec->mpiN_paL);
  uint16 m = n;
  // R = 2^(32 m) > 4 N keeps every unreduced product below 2 N.
  if (n > 0u && rec->mpiN_paL[n - 1u] >= 0x40000000u) m = static_cast<uint16>(n + 1u);
  rec->n_u16 = n;
  rec->m_u16 = m;
  return (m > mMax) ? kvo_VTQ_ERR_INPUT_LEN : kvo_VTQ_RET_OK;
}

// Starts the computation of RR = R^2 mod N: RR begins as 2^bits - N, and InitRun doubles it 64 m -
// bits times modulo N. With N = 13 and m = 1, bits is 4, RR starts at 16 - 13 = 3 and 60 doublings
// follow. N must be odd and nonzero.
void kvo_VTQ_PkC_MontyMULv01_InitPrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx,
                                         kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec, Limb* tmp) {
  ctx->modulusCtx_ps = rec;
  ctx->mpiTmpA_paL = tmp;
  const uint16 n = rec->n_u16;
  const uint16 m = rec->m_u16;
  const Limb* N = rec->mpiN_paL;
  Limb* RR = rec->mpiRR_paL;
  rec->rnDash_L = kvo_VTQ_PkC_Mpi_InvNegModR(N[0]);
  const uint16 bits = kvo_VTQ_PkC_Mpi_GetLenBits(n, N);
  // 2^bits - N = 2^bits mod N: 0 - N, the top limb cut to the modulus' bits
  for (uint16 i = 0; i < m; i++) RR[i] = 0u;
  (void)kvo_VTQ_PkC_Mpi_Subtract(n, RR, N, RR);
  if ((bits % 32u) != 0u) RR[n - 1u] &= (1u << (bits % 32u)) - 1u;
  // The doublings touch just n limbs. With m = n + 1 this top limb has to be zero beforehand,
  // because InitRun may copy m limbs of tmp into RR.
  tmp[m - 1u] = 0u;
  ctx->slice_u.init_s.divisions_u16 = static_cast<uint16>(64u * m - bits);
  ctx->slice_u.init_s.tmpIsValid_b = FALSE;
}

// Does one modular doubling per call. The flag tells whether tmp or RR has the current value; that
// buffer is doubled in place and the difference to N goes to the other one. Flipping the flag
// replaces a copy, until the last call moves a result left in tmp to RR.
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_InitRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx) {
  kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec = ctx->modulusCtx_ps;
  const uint16 n = rec->n_u16;
  Limb* tmp = ctx->mpiTmpA_paL;
  const bool tmpValid = (ctx->slice_u.init_s.tmpIsValid_b == TRUE);
  if (ctx->slice_u.init_s.divisions_u16 == 0u) {
    if (tmpValid) kvo_VTQ_PkC_Mpi_FromMpi(rec->m_u16, tmp, rec->mpiRR_paL);
    return kvo_VTQ_RET_OK;
  }
  Limb* a = tmpValid ? tmp : rec->mpiRR_paL;
  Limb* b = tmpValid ? rec->mpiRR_paL : tmp;
  // Both 1 means the doubling passed 2^(32 n) and the subtraction took that bit back; both 0 means
  // a value of at least N without overflow. Carry 0 with borrow 1 means the value is below N and
  // stays in a.
  const Limb carry = kvo_VTQ_PkC_Mpi_ShiftLeft1(n, a, a);
  const Limb borrow = kvo_VTQ_PkC_Mpi_Subtract(n, a, rec->mpiN_paL, b);
  // carry == borrow: the doubled value was at least N, so B holds it reduced
  if (carry == borrow) ctx->slice_u.init_s.tmpIsValid_b = tmpValid ? FALSE : TRUE;
  ctx->slice_u.init_s.divisions_u16--;
  return kvo_VTQ_RET_AGAIN;
}

void kvo_VTQ_PkC_MontyMULv01_MulPrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* x, const Limb* y, Limb* p) {
  (void)x;
  (void)y;
  ctx->slice_u.mul_s.cLo_L = 0u;
  ctx->slice_u.mul_s.xLoop_u16 = 0u;
  ctx->slice_u.mul_s.reduceNext_b = FALSE;
  for (uint16 i = 0; i < ctx->modulusCtx_ps->m_u16; i++) p[i] = 0u;
}

// Does half an outer round per call: add x[i] * y to p, then add a multiple of N and move p down a
// limb. After 2 m such calls the next returns OK, with p congruent to x y / R. p must not overlap
// x or y, which are still read after p has been written.
kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_MulRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* x, const Limb* y,
                                             Limb* p) {
  const kvo_VTQ_PkC_MontyMULv0x_ModulusCtx_st* rec = ctx->modulusCtx_ps;
  const uint16 n = rec->n_u16;
  const uint16 m = rec->m_u16;
  const Limb* N = rec->mpiN_paL;
  auto& s = ctx->slice_u.mul_s;
  if (s.xLoop_u16 >= m) return kvo_VTQ_RET_OK;
  if (s.reduceNext_b == FALSE) {
    const Limb xi = x[s.xLoop_u16];
    Limb carry = 0u;
    for (uint16 k = 0; k < m; k++) {
      const DLimb t = static_cast<DLimb>(xi) * y[k] + p[k] + carry;
      p[k] = Lo(t);
      carry = Hi(t);
    }
    // Limb m of the running sum has no place in p and waits here for the reduction half.
    s.cLo_L = carry;
    s.reduceNext_b = TRUE;
  } else {
    // q makes the low limb of p + q N zero. With N[0] = 3, rnDash_L is 0x55555555; p[0] = 1 then
    // gives 3 * 0x55555555 + 1 = 2^32, a zero limb and carry 1.
    const Limb q = rec->rnDash_L * p[0];
    Limb carry = Hi(static_cast<DLimb>(q) * N[0] + p[0]);
    for (uint16 k = 1; k < n; k++) {
      const DLimb t = static_cast<DLimb>(q) * N[k] + p[k] + carry;
      p[k - 1u] = Lo(t);
      carry = Hi(t);
    }
    if (n < m) {
      const DLimb t = static_cast<DLimb>(p[m - 1u]) + carry;
      p[m - 2u] = Lo(t);
      carry = Hi(t);
    }
    // This sum can't overflow: after each round p is below y + N, so below 3 N for y < 2 N, and 4
    // N < R.
    p[m - 1u] = carry + s.cLo_L;
    s.xLoop_u16++;
    s.reduceNext_b = FALSE;
  }
  return kvo_VTQ_RET_AGAIN;
}

// A product with R^2 divided by R leaves src * R mod N, so InitRun must have completed RR first.
void kvo_VTQ_PkC_MontyMULv01_EncodePrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* src, Limb* dst) {
  kvo_VTQ_PkC_MontyMULv01_MulPrepare(ctx, src, ctx->modulusCtx_ps->mpiRR_paL, dst);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_EncodeRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* src, Limb* dst) {
  return kvo_VTQ_PkC_MontyMULv01_MulRun(ctx, src, ctx->modulusCtx_ps->mpiRR_paL, dst);
}

// A product with 1 just divides by R. The 1 sits in mpiTmpA_paL, which InitRun no longer needs by
// then, and must stay there until DecodeRun returns OK.
void kvo_VTQ_PkC_MontyMULv01_DecodePrepare(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* src, Limb* dst) {
  kvo_VTQ_PkC_Mpi_FromU8(ctx->modulusCtx_ps->m_u16, 1u, ctx->mpiTmpA_paL);
  kvo_VTQ_PkC_MontyMULv01_MulPrepare(ctx, src, ctx->mpiTmpA_paL, dst);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_MontyMULv01_DecodeRun(kvo_VTQ_PkC_MontyMULv01_Ctx_st* ctx, const Limb* src, Limb* dst) {
  return kvo_VTQ_PkC_MontyMULv01_MulRun(ctx, src, ctx->mpiTmpA_paL, dst);
}

// ---------------------------------------------------------------- exponentiation

kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx, Limb* work,
                                                   uint32 modulusLen, const uint8* modulus) {
  // F0 holds until every check has passed, so InitRun turns down a context whose modulus was
  // refused. work needs 3 kLimbs limbs: two ladder registers, then the Montgomery scratch number.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  ctx->mpiTmpBuf_paL = work;
  const kvo_VTQ_Ret_t r =
      kvo_VTQ_PkC_MontyMULv0x_InitModulusCtx(&ctx->modulusCtx_s, kLimbs, modulusLen, modulus, ctx->mpiBuf_aL);
  if (r != kvo_VTQ_RET_OK) return r;
  // The Montgomery setup needs an odd modulus; zero has no low limb at all.
  if (ctx->modulusCtx_s.n_u16 == 0u || kvo_VTQ_PkC_Mpi_IsEven(ctx->mpiBuf_aL) == TRUE) return kvo_VTQ_ERR_INVALID;
  kvo_VTQ_PkC_MontyMULv01_InitPrepare(&ctx->mulCtx_s, &ctx->modulusCtx_s, work + 2u * kLimbs);
  ctx->expBitNo_u16 = 0u;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_InitRun(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx) {
  if (ctx->state_u8 != kvo_VTQ_PKC_STATE_E1) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_MontyMULv01_InitRun(&ctx->mulCtx_s);
  if (r == kvo_VTQ_RET_OK) ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
  return r;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx, uint32 exponentLen,
                                                  const uint8* exponent, const Limb* base, Limb* power) {
  (void)power;
  if (ctx->state_u8 < kvo_VTQ_PKC_STATE_4B || ctx->state_u8 > kvo_VTQ_PKC_STATE_D2) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  if (kvo_VTQ_PkC_Mpi_Compare(kLimbs, base, ctx->modulusCtx_s.mpiN_paL) >= 0) return kvo_VTQ_ERR_INPUT_LEN;
  // The ladder runs from the leading one bit to the end: without a set bit
  // it would have no start.
  const uint32 bits = kvo_VTQ_Core_Au8Lib_GetLenBits(exponentLen, exponent);
  // 0x1FFF bytes are 65528 bits, which fits expBitNo_u16; 0x2000 bytes would need 65536.
  if (bits == 0u || exponentLen > 0x1FFFu) return kvo_VTQ_ERR_INVALID;
  kvo_VTQ_PkC_MontyMULv01_EncodePrepare(&ctx->mulCtx_s, base, ctx->mpiTmpBuf_paL);
  // Positions count from the top bit of the first byte. Exponent 00 05 has 3 significant bits, so
  // its leading one is at 16 - 3 = 13.
  ctx->expBitNo_u16 = static_cast<uint16>(8u * exponentLen - bits);
  ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
  return kvo_VTQ_RET_OK;
}

// Modular exponentiation, a step per call: the base goes into Montgomery form,
// a ladder walks the exponent from its top set bit (one multiplication and one
// squaring per bit, whatever its value) and the result is decoded. AGAIN until
// done.
kvo_VTQ_Ret_t kvo_VTQ_PkC_GigaEXPv1101_PowRun(kvo_VTQ_PkC_GigaEXPv1101_Ctx_st* ctx, uint32 exponentLen,
                                              const uint8* exponent, const Limb* base, Limb* power) {
  kvo_VTQ_PkC_MontyMULv01_Ctx_st* mul = &ctx->mulCtx_s;
  const uint16 m = ctx->modulusCtx_s.m_u16;
  // Between bits, R[1] = R[0] * base in Montgomery form. For exponent 101 binary the pair goes b,
  // b^2, then b^2, b^3, then b^5, b^6, and R[0] is the answer. power is scratch until OK, and the
  // exponent must not change between calls.
  Limb* R[2] = {ctx->mpiTmpBuf_paL, ctx->mpiTmpBuf_paL + kLimbs};
  switch (ctx->state_u8) {
    case kvo_VTQ_PKC_STATE_C3:
      if (kvo_VTQ_PkC_MontyMULv01_EncodeRun(mul, base, R[0]) == kvo_VTQ_RET_OK) ctx->state_u8 = kvo_VTQ_PKC_STATE_B4;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_B4:
      kvo_VTQ_PkC_MontyMULv01_MulPrepare(mul, R[0], R[0], R[1]);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_A5;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_A5:
      if (kvo_VTQ_PkC_MontyMULv01_MulRun(mul, R[0], R[0], R[1]) == kvo_VTQ_RET_OK) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_96;
      }
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_96:
      // The start values b and b^2 already cover the leading one, so the position advances before
      // the first ladder step; exponent 1 goes straight to decoding.
      ctx->expBitNo_u16++;
      if (ctx->expBitNo_u16 >= 8u * exponentLen) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_5A;
      } else {
        kvo_VTQ_PkC_MontyMULv01_MulPrepare(mul, R[0], R[1], power);
        ctx->state_u8 = kvo_VTQ_PKC_STATE_87;
      }
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_87:
      if (kvo_VTQ_PkC_MontyMULv01_MulRun(mul, R[0], R[1], power) == kvo_VTQ_RET_OK) {
        const uint8 bit = kvo_VTQ_Core_Au8Lib_ExtractBit(exponent, ctx->expBitNo_u16);
        // Overwrites the register that the squaring doesn't use; R[bit] keeps its old value for
        // state 78.
        kvo_VTQ_PkC_Mpi_FromMpi(m, power, R[1u - bit]);
        ctx->state_u8 = kvo_VTQ_PKC_STATE_78;
      }
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_78: {
      const uint8 bit = kvo_VTQ_Core_Au8Lib_ExtractBit(exponent, ctx->expBitNo_u16);
      kvo_VTQ_PkC_MontyMULv01_MulPrepare(mul, R[bit], R[bit], power);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_69;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_69: {
      const uint8 bit = kvo_VTQ_Core_Au8Lib_ExtractBit(exponent, ctx->expBitNo_u16);
      if (kvo_VTQ_PkC_MontyMULv01_MulRun(mul, R[bit], R[bit], power) == kvo_VTQ_RET_OK) {
        kvo_VTQ_PkC_Mpi_FromMpi(m, power, R[bit]);
        ctx->state_u8 = kvo_VTQ_PKC_STATE_96;
      }
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_5A:
      kvo_VTQ_PkC_MontyMULv01_DecodePrepare(mul, R[0], power);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_4B;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_4B:
      if (kvo_VTQ_PkC_MontyMULv01_DecodeRun(mul, R[0], power) != kvo_VTQ_RET_OK) return kvo_VTQ_RET_AGAIN;
      kvo_VTQ_PkC_Mpi_ZeroExtend(kLimbs, ctx->modulusCtx_s.n_u16, power);
      // Back in D2, the context can take another PowPrepare with the same modulus.
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_OK;
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
}

}  // extern "C"
