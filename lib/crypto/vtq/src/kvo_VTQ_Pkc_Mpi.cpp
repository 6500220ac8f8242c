// Multi-precision numbers: plain operations, step-wise product, reduction
// and inversion. Every limb product and carry chain runs in 64 bits.
#include "kvo_VTQ_Pkc.h"

namespace {

using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
using DLimb = kvo_VTQ_PkC_Mpi_DoubleLimb_t;

inline Limb Lo(DLimb t) { return static_cast<Limb>(t); }
inline Limb Hi(DLimb t) { return static_cast<Limb>(t >> 32); }

bool IsZero(uint16 limbs, const Limb* a) {
  Limb acc = 0u;
  for (uint16 i = 0; i < limbs; i++) acc |= a[i];
  return acc == 0u;
}

bool IsOne(uint16 limbs, const Limb* a) { return kvo_VTQ_PkC_Mpi_CompareU8(limbs, a, 1u) == 0; }

// x1 = x1 / 2 modulo an odd mod: an odd x1 is made even by adding mod first.
void HalveMod(uint16 limbs, Limb* x, const Limb* mod) {
  // x + mod may need one bit more than the limbs hold, so the carry returns as the top bit of the
  // halved value. x = 3 with mod = 7 gives (3 + 7) / 2 = 5, and 2 * 5 = 10 is 3 mod 7.
  Limb carry = 0u;
  if ((x[0] & 1u) != 0u) carry = kvo_VTQ_PkC_Mpi_AddDynamic(limbs, x, limbs, mod, x);
  (void)kvo_VTQ_PkC_Mpi_ShiftRight1CarryIn(limbs, x, carry, x);
}

}  // namespace

extern "C" {

void kvo_VTQ_PkC_Mpi_FromMpi(uint16 limbs, const Limb* src, Limb* dst) {
  for (uint16 i = 0; i < limbs; i++) dst[i] = src[i];
}

void kvo_VTQ_PkC_Mpi_FromU8(uint16 limbs, uint8 value, Limb* dst) {
  if (limbs == 0u) return;
  dst[0] = value;
  for (uint16 i = 1; i < limbs; i++) dst[i] = 0u;
}

void kvo_VTQ_PkC_Mpi_ZeroExtend(uint16 maxLimbs, uint16 limbs, Limb* dst) {
  for (uint16 i = limbs; i < maxLimbs; i++) dst[i] = 0u;
}

uint16 kvo_VTQ_PkC_Mpi_GetLenBits(uint16 limbs, const Limb* a) {
  for (uint16 i = limbs; i > 0u; i--) {
    // __builtin_clz is undefined for 0, hence the test before it. Limbs {0, 1} give 32 + (32 - 31)
    // = 33 bits. The uint16 result holds the count for up to 2047 limbs.
    if (a[i - 1u] != 0u) return static_cast<uint16>((i - 1u) * 32u + (32u - __builtin_clz(a[i - 1u])));
  }
  return 0u;
}

uint16 kvo_VTQ_PkC_Mpi_GetLen(uint16 limbs, const Limb* a) {
  return static_cast<uint16>((kvo_VTQ_PkC_Mpi_GetLenBits(limbs, a) + 7u) / 8u);
}

uint16 kvo_VTQ_PkC_Mpi_GetLenLimbs(uint16 limbs, const Limb* a) {
  // Rounds up: 33 bits take (33 + 31) / 32 = 2 limbs, and zero takes none.
  return static_cast<uint16>((kvo_VTQ_PkC_Mpi_GetLenBits(limbs, a) + 31u) / 32u);
}

sint32 kvo_VTQ_PkC_Mpi_Compare(uint16 limbs, const Limb* a, const Limb* b) {
  // Every limb is visited; the first difference from the top sticks.
  sint32 r = 0;
  for (uint16 i = limbs; i > 0u; i--) {
    const sint32 gt = (a[i - 1u] > b[i - 1u]) ? 1 : 0;
    const sint32 lt = (a[i - 1u] < b[i - 1u]) ? 1 : 0;
    const sint32 still = (r == 0) ? 1 : 0;
    r += still * (gt - lt);
  }
  return r;
}

sint32 kvo_VTQ_PkC_Mpi_CompareU8(uint16 limbs, const Limb* a, uint8 b) {
  // An empty number compares as below b, even for b = 0, which also keeps a[0] from being read.
  if (limbs == 0u) return -1;
  Limb high = 0u;
  for (uint16 i = 1; i < limbs; i++) high |= a[i];
  if (high != 0u) return 1;
  return (a[0] > b) ? 1 : ((a[0] < b) ? -1 : 0);
}

Limb kvo_VTQ_PkC_Mpi_Subtract(uint16 limbs, const Limb* m, const Limb* s, Limb* d) {
  Limb borrow = 0u;
  for (uint16 i = 0; i < limbs; i++) {
    const DLimb t = static_cast<DLimb>(m[i]) - s[i] - borrow;
    d[i] = Lo(t);
    // A negative difference wraps in 64 bits and sets the whole high half, so one bit of it is the
    // borrow: 0 - 1 gives limb 0xFFFFFFFF and borrow 1.
    borrow = Hi(t) & 1u;
  }
  return borrow;
}

Limb kvo_VTQ_PkC_Mpi_AddDynamic(uint16 limbsM, const Limb* m, uint16 limbsS, const Limb* s, Limb* d) {
  Limb carry = 0u;
  for (uint16 i = 0; i < limbsM; i++) {
    // s counts as zero from limbsS up, while limbs of s beyond limbsM are ignored. d may be m or
    // s, since each index is read before it is written.
    const DLimb t = static_cast<DLimb>(m[i]) + ((i < limbsS) ? s[i] : 0u) + carry;
    d[i] = Lo(t);
    carry = Hi(t);
  }
  return carry;
}

Limb kvo_VTQ_PkC_Mpi_ShiftLeft1(uint16 limbs, const Limb* src, Limb* dst) {
  Limb carry = 0u;
  for (uint16 i = 0; i < limbs; i++) {
    const Limb v = src[i];
    dst[i] = (v << 1) | carry;
    carry = v >> 31;
  }
  return carry;
}

Limb kvo_VTQ_PkC_Mpi_ShiftRight1(uint16 limbs, const Limb* src, Limb* dst) {
  return kvo_VTQ_PkC_Mpi_ShiftRight1CarryIn(limbs, src, 0u, dst);
}

Limb kvo_VTQ_PkC_Mpi_ShiftRight1CarryIn(uint16 limbs, const Limb* src, Limb carryIn, Limb* dst) {
  Limb carry = carryIn & 1u;
  // Goes from the top down because the bit leaving a limb enters the one below it. v is read
  // before the write, so src and dst may be the same.
  for (uint16 i = limbs; i > 0u; i--) {
    const Limb v = src[i - 1u];
    dst[i - 1u] = (v >> 1) | (carry << 31);
    carry = v & 1u;
  }
  return carry;
}

boolean kvo_VTQ_PkC_Mpi_IsEven(const Limb* a) { return ((a[0] & 1u) == 0u) ? TRUE : FALSE; }

// With m and s below mod, one subtraction is enough; larger operands take more rounds. d must not
// be mod, which is read after d has been written.
void kvo_VTQ_PkC_Mpi_ModAdd(uint16 limbs, const Limb* m, const Limb* s, const Limb* mod, Limb* d) {
  Limb carry = kvo_VTQ_PkC_Mpi_AddDynamic(limbs, m, limbs, s, d);
  while (carry != 0u || kvo_VTQ_PkC_Mpi_Compare(limbs, d, mod) >= 0) {
    if (IsZero(limbs, mod)) return;  // no modulus to bring it below
    // A borrow here uses up the carry of the addition. With mod = 0xFFFFFFFB and both operands
    // 0xFFFFFFFA, d is 0xFFFFFFF4 with carry 1; subtracting mod leaves 0xFFFFFFF9 and carry 0.
    carry -= kvo_VTQ_PkC_Mpi_Subtract(limbs, d, mod, d);
  }
}

void kvo_VTQ_PkC_Mpi_ModSub(uint16 limbs, const Limb* m, const Limb* s, const Limb* mod, Limb* d) {
  Limb borrow = kvo_VTQ_PkC_Mpi_Subtract(limbs, m, s, d);
  while (borrow != 0u) {
    if (IsZero(limbs, mod)) return;
    // The carry out of adding mod cancels the borrow: 3 - 5 mod 7 wraps to 0xFFFFFFFE, and adding
    // 7 gives 5 with carry 1.
    borrow -= kvo_VTQ_PkC_Mpi_AddDynamic(limbs, d, limbs, mod, d);
  }
}

// Returns -1/a modulo 2^32 and needs an odd a. For a = 3 the first rounds take r through 3, 3 and
// 11 (3 * 11 = 33 is 1 modulo 16); the end is r = 0xAAAAAAAB, returned as 0x55555555.
Limb kvo_VTQ_PkC_Mpi_InvNegModR(Limb a) {
  // Bit by bit: r is the inverse of a modulo 2^k, u = (a r - 1) / 2^(k-1).
  Limb r = 1u;
  // Starting at a instead of a - 1 does no harm: the low bit isn't tested and the first shift
  // drops it. A bit lost above bit 31 in the additions couldn't reach the tested position within
  // the 31 rounds either.
  Limb u = a;
  for (Limb mask = 2u; mask != 0u; mask <<= 1) {
    if ((u & 2u) != 0u) {
      r += mask;
      u = (u >> 1) + a;
    } else {
      u >>= 1;
    }
  }
  return 0u - r;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_FromOS(uint16 limbs, uint32 octetsLen, const uint8* octets, Limb* dst) {
  // Leading zero bytes count towards the length too. On this error dst is left as it was.
  if (octetsLen == 0u || octetsLen > 4u * static_cast<uint32>(limbs)) return kvo_VTQ_ERR_INPUT_LEN;
  for (uint16 i = 0; i < limbs; i++) dst[i] = 0u;
  for (uint32 i = 0; i < octetsLen; i++) {
    // The first octet is the most significant. Octets 01 02 03 04 05 give dst[1] = 1 and dst[0] =
    // 0x02030405.
    const uint32 pos = octetsLen - 1u - i;  // byte weight
    dst[pos / 4u] |= static_cast<Limb>(octets[i]) << (8u * (pos % 4u));
  }
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ToOS(uint16 limbs, const Limb* src, uint32 octetsLen, uint8* octets) {
  // Measures the value, not the limb count, so a small number in many limbs fits a short buffer.
  // Excess octets at the front become zeros.
  if (kvo_VTQ_PkC_Mpi_GetLen(limbs, src) > octetsLen) return kvo_VTQ_ERR_BUFSIZE;
  for (uint32 i = 0; i < octetsLen; i++) {
    const uint32 pos = octetsLen - 1u - i;
    octets[i] = (pos / 4u < limbs) ? static_cast<uint8>(src[pos / 4u] >> (8u * (pos % 4u))) : 0u;
  }
  return kvo_VTQ_RET_OK;
}

// ---------------------------------------------------------------- product

void kvo_VTQ_PkC_Mpi_MultiplyPrepare(kvo_VTQ_PkC_Mpi_MultiplyCtx_st* ctx) {
  ctx->mpiPos_u16 = 0u;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
}

// Schoolbook product, one limb of m per call: one call clears d, limbs calls add a row each, and a
// last one returns OK. d needs 2 limbs entries and must not overlap m or s. Afterwards the state
// is F0, so a new product needs MultiplyPrepare again.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_MultiplyRun(kvo_VTQ_PkC_Mpi_MultiplyCtx_st* ctx, uint16 limbs, const Limb* m,
                                          const Limb* s, Limb* d) {
  if (ctx->state_u8 == kvo_VTQ_PKC_STATE_E1) {
    for (uint32 i = 0; i < 2u * limbs; i++) d[i] = 0u;
    ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
    return kvo_VTQ_RET_AGAIN;
  }
  if (ctx->state_u8 != kvo_VTQ_PKC_STATE_D2) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const uint16 i = ctx->mpiPos_u16;
  if (i >= limbs) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_RET_OK;
  }
  Limb carry = 0u;
  for (uint16 k = 0; k < limbs; k++) {
    const DLimb t = static_cast<DLimb>(m[i]) * s[k] + d[i + k] + carry;
    d[i + k] = Lo(t);
    carry = Hi(t);
  }
  // A plain store is enough, as no earlier row has reached this limb.
  d[i + limbs] = carry;
  ctx->mpiPos_u16 = static_cast<uint16>(i + 1u);
  return kvo_VTQ_RET_AGAIN;
}

// ---------------------------------------------------------------- reduction

void kvo_VTQ_PkC_Mpi_ModReductionPrepare(kvo_VTQ_PkC_Mpi_ModReductionCtx_st* ctx, uint16 n, const Limb* N,
                                         uint16 limbs) {
  // limbs is the length of x. msbWord_s16 becomes the index of the top nonzero limb of N, or -1
  // for N = 0, which the run function reports as invalid.
  ctx->outerLoop_s16 = static_cast<sint16>(limbs - 1);
  sint16 b = static_cast<sint16>(n - 1);
  while (b >= 0 && N[b] == 0u) b--;
  ctx->msbWord_s16 = b;
  ctx->carry_L = 0u;
  ctx->q_L = 0u;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
}

// Reduces x modulo N in place, a step per call: while x's top part is at least
// N a multiple of N is taken off, then long division digit by digit (each
// estimated digit refined, with an add-back when it was one too large). A zero
// N is invalid; AGAIN until done.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ModReductionRun(kvo_VTQ_PkC_Mpi_ModReductionCtx_st* ctx, const Limb* N, Limb* x) {
  const sint16 b = ctx->msbWord_s16;
  sint16 o = ctx->outerLoop_s16;
  if (b < 0) {
    // No remainder exists modulo zero.
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_INVALID;
  }
  switch (ctx->state_u8) {
    case kvo_VTQ_PKC_STATE_E1: {
      while (o >= 0 && x[o] == 0u) o--;
      // Leading zero limbs of x are skipped for good. If x then has fewer limbs than N, it is
      // already the remainder.
      ctx->outerLoop_s16 = o;
      if (o < b) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
        return kvo_VTQ_RET_OK;
      }
      const sint32 c = kvo_VTQ_PkC_Mpi_Compare(static_cast<uint16>(b + 1), &x[o - b], N);
      ctx->state_u8 = (c >= 0) ? kvo_VTQ_PKC_STATE_D2 : kvo_VTQ_PKC_STATE_C3;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_D2: {
      // The top part is q N or more with q = x[o] / (N[b] + 1) (at least 1);
      // subtracting q N rather than N keeps a modulus with a small top limb
      // from needing up to 2^32 rounds: the quotient left shrinks by a
      // factor of N[b] + 1 per round.
      Limb q = static_cast<Limb>(x[o] / (static_cast<DLimb>(N[b]) + 1u));
      if (q == 0u) q = 1u;
      Limb borrow = 0u;
      for (sint16 j = 0; j <= b; j++) {
        const DLimb t = static_cast<DLimb>(q) * N[j] + borrow;
        const sint16 k = static_cast<sint16>(o - b + j);
        const Limb before = x[k];
        x[k] = before - Lo(t);
        // The limb wrapped exactly when it grew although something was subtracted; that borrow
        // joins the high half of the product.
        borrow = Hi(t) + ((x[k] > before) ? 1u : 0u);
      }
      ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_C3: {
      // On entry the b + 1 limbs of x from o down are below N, which makes the next digit fit one
      // limb. At o = b those limbs are all that is left, so x is reduced.
      if (o <= b) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
        return kvo_VTQ_RET_OK;
      }
      const Limb nb = N[b];
      const Limb nb1 = (b > 0) ? N[b - 1] : 0u;
      const Limb x2 = (o >= 2) ? x[o - 2] : 0u;
      Limb q;
      // The two-limb quotient would be 2^32 or more here and not fit, so the largest limb is the
      // starting estimate.
      if (x[o] == nb) {
        q = 0xFFFFFFFFu;
      } else {
        q = static_cast<Limb>(((static_cast<DLimb>(x[o]) << 32) | x[o - 1]) / nb);
      }
      // Refined to the largest q with q (N[b] N[b-1]) <= x[o] x[o-1] x[o-2].
      // Without normalisation the first estimate can be far too large, so
      // the refined digit is computed by one division, not by counting down.
      const unsigned __int128 x3 = (static_cast<unsigned __int128>(x[o]) << 64) |
                                   (static_cast<unsigned __int128>(x[o - 1]) << 32) | x2;
      const unsigned __int128 d2 = (static_cast<unsigned __int128>(nb) << 32) | nb1;
      const unsigned __int128 qr = x3 / d2;
      if (qr < q) q = static_cast<Limb>(qr);
      ctx->q_L = q;
      ctx->state_u8 = kvo_VTQ_PKC_STATE_B4;
      return kvo_VTQ_RET_AGAIN;
    }
    // Subtracts q N one limb below the top and leaves x[o] for the next state to settle. For N = 7
    // and x = 2^32, q is 613566756 and x[0] becomes 4 with borrow 1, which x[1] = 1 covers: the
    // remainder is 4.
    case kvo_VTQ_PKC_STATE_B4: {
      Limb borrow = 0u;
      for (sint16 j = 0; j <= b; j++) {
        const DLimb t = static_cast<DLimb>(ctx->q_L) * N[j] + borrow;
        const sint16 k = static_cast<sint16>(o - b - 1 + j);
        const Limb before = x[k];
        x[k] = before - Lo(t);
        borrow = Hi(t) + ((x[k] > before) ? 1u : 0u);
      }
      ctx->carry_L = borrow;
      ctx->state_u8 = kvo_VTQ_PKC_STATE_A5;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_A5:
      // A borrow larger than x[o] means the difference went negative, so N is added back once. The
      // final carry is dropped because it cancels that borrow.
      if (x[o] < ctx->carry_L) {
        Limb carry = 0u;
        for (sint16 j = 0; j <= b; j++) {
          const sint16 k = static_cast<sint16>(o - b - 1 + j);
          const DLimb t = static_cast<DLimb>(x[k]) + N[j] + carry;
          x[k] = Lo(t);
          carry = Hi(t);
        }
      }
      // The remainder now fits in the limbs below o, so the next digit starts with its top part
      // below N again.
      x[o] = 0u;
      ctx->outerLoop_s16 = static_cast<sint16>(o - 1);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
      return kvo_VTQ_RET_AGAIN;
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
}

// ---------------------------------------------------------------- inversion

void kvo_VTQ_PkC_Mpi_ModInvertPrepare(kvo_VTQ_PkC_Mpi_ModInvertCtx_st* ctx, uint16 limbs, Limb* work) {
  // work is divided into four numbers and so must hold 4 limbs entries for the whole run.
  ctx->u_paL = work;
  ctx->v_paL = work + limbs;
  ctx->x1_paL = work + 2u * limbs;
  ctx->x2_paL = work + 3u * limbs;
  ctx->limbs_u16 = limbs;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
}

// Binary extended Euclid, keeping x1 * src = u and x2 * src = v modulo mod. For src = 3 and mod =
// 7, v goes 7, 4, 2, 1 while x2 goes 0, 6, 3, 5; v = 1 makes 5 the inverse, as 3 * 5 = 15 is 1 mod
// 7.
kvo_VTQ_Ret_t kvo_VTQ_PkC_Mpi_ModInvertRun(kvo_VTQ_PkC_Mpi_ModInvertCtx_st* ctx, const Limb* src, const Limb* mod,
                                           Limb* dst) {
  const uint16 L = ctx->limbs_u16;
  Limb* u = ctx->u_paL;
  Limb* v = ctx->v_paL;
  Limb* x1 = ctx->x1_paL;
  Limb* x2 = ctx->x2_paL;
  switch (ctx->state_u8) {
    case kvo_VTQ_PKC_STATE_E1:
      // Halving modulo mod needs an odd mod, and src must already be reduced and nonzero.
      if (IsZero(L, src) || kvo_VTQ_PkC_Mpi_Compare(L, src, mod) >= 0 || kvo_VTQ_PkC_Mpi_IsEven(mod) == TRUE) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
        return kvo_VTQ_ERR_INVALID;
      }
      kvo_VTQ_PkC_Mpi_FromMpi(L, src, u);
      kvo_VTQ_PkC_Mpi_FromMpi(L, mod, v);
      kvo_VTQ_PkC_Mpi_FromU8(L, 1u, x1);
      kvo_VTQ_PkC_Mpi_FromU8(L, 0u, x2);
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_D2:
      if (IsOne(L, u) || IsOne(L, v)) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
        return kvo_VTQ_RET_AGAIN;
      }
      if (IsZero(L, u) || IsZero(L, v)) {
        // src and mod share a factor: there is no inverse, and halving a
        // zero would never end.
        ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
        return kvo_VTQ_ERR_INVALID;
      }
      while (kvo_VTQ_PkC_Mpi_IsEven(u) == TRUE) {
        (void)kvo_VTQ_PkC_Mpi_ShiftRight1(L, u, u);
        HalveMod(L, x1, mod);
      }
      while (kvo_VTQ_PkC_Mpi_IsEven(v) == TRUE) {
        (void)kvo_VTQ_PkC_Mpi_ShiftRight1(L, v, v);
        HalveMod(L, x2, mod);
      }
      // Both values are odd here, so their difference is even and the next round halves it, which
      // makes the numbers shrink. Subtracting x1 and x2 the same way keeps the relation to src.
      if (kvo_VTQ_PkC_Mpi_Compare(L, u, v) >= 0) {
        (void)kvo_VTQ_PkC_Mpi_Subtract(L, u, v, u);
        kvo_VTQ_PkC_Mpi_ModSub(L, x1, x2, mod, x1);
      } else {
        (void)kvo_VTQ_PkC_Mpi_Subtract(L, v, u, v);
        kvo_VTQ_PkC_Mpi_ModSub(L, x2, x1, mod, x2);
      }
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_C3:
      kvo_VTQ_PkC_Mpi_FromMpi(L, IsOne(L, u) ? x1 : x2, dst);
      // E1 lets the same context and work area invert another number without a new prepare call.
      ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
      return kvo_VTQ_RET_OK;
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
}

}  // extern "C"
