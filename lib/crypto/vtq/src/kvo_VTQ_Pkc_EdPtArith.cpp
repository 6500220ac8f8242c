// edwards25519 arithmetic: products modulo p and L, point doubling and
// addition in extended coordinates (a = -1), and the step-wise point
// encoding (one inversion step per call) and decoding (one field operation
// per call).
#include "kvo_VTQ_Pkc.h"

namespace {

using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
using Curve = kvo_VTQ_PkC_EdCurves_EdCurve_st;
using Point = kvo_VTQ_PkC_EdCurves_Point_st;
constexpr uint16 N = kvo_VTQ_PKC_ED_LIMBS;

// Recognises only the fully reduced zero; the value p would count as nonzero.
bool IsZero(const Limb* a) {
  Limb acc = 0u;
  for (uint16 i = 0; i < N; i++) acc |= a[i];
  return acc == 0u;
}

void Add(const Curve* c, const Limb* a, const Limb* b, Limb* r) {
  kvo_VTQ_PkC_Mpi_ModAdd(N, a, b, c->fieldOrderP_paL, r);
}
void Sub(const Curve* c, const Limb* a, const Limb* b, Limb* r) {
  kvo_VTQ_PkC_Mpi_ModSub(N, a, b, c->fieldOrderP_paL, r);
}

// The full product of two 8-limb numbers into 16 limbs.
kvo_VTQ_Ret_t Product(uint16 limbs, const Limb* a, const Limb* b, Limb* prod) {
  // Drives the step-wise multiplication to its end within one call. The result needs twice the
  // limbs of an operand and is kept apart from both inputs by the callers.
  kvo_VTQ_PkC_Mpi_MultiplyCtx_st m;
  kvo_VTQ_PkC_Mpi_MultiplyPrepare(&m);
  kvo_VTQ_Ret_t r;
  do {
    r = kvo_VTQ_PkC_Mpi_MultiplyRun(&m, limbs, a, b, prod);
  } while (r == kvo_VTQ_RET_AGAIN);
  return r;
}

}  // namespace

extern "C" {

// Both bytes of a pair are read before either is written, so source and destination may be the
// same buffer. The middle byte of an odd length is not written; the lengths used are 32 and 64.
void kvo_VTQ_PkC_EdPtArith_SwapEndianness(uint32 len, const uint8* src, uint8* dst) {
  for (uint32 i = 0; i < len / 2u; i++) {
    const uint8 a = src[i];
    const uint8 b = src[len - 1u - i];
    dst[i] = b;
    dst[len - 1u - i] = a;
  }
}

void kvo_VTQ_PkC_EdPtArith_ReduceE25519(const Limb* p, Limb* x) {
  // x = H 2^255 + L0 with 2^255 = 19 mod p: fold H twice, then add L0.
  Limb h[N + 1u];
  // Shifts x right by 255 bits: each limb joins the top bit of one limb with the low 31 bits of
  // the next. For x = 2^256 + 5, H is 2 and L0 is 5, so the result is 2 * 19 + 5 = 43.
  for (uint16 i = 0; i < N; i++) h[i] = (x[7u + i] >> 31) | (x[8u + i] << 1);
  // Leaving the ninth limb empty requires x below 2^511, which holds for a product of two values
  // below 2^255.
  h[N] = 0u;
  Limb a[N + 1u];
  uint64 carry = 0u;
  // Runs one limb further than the number itself so that the last carry lands in a[8].
  for (uint16 i = 0; i <= N; i++) {
    const uint64 t = static_cast<uint64>(h[i]) * 19u + carry;
    a[i] = static_cast<Limb>(t);
    carry = t >> 32;
  }
  // a < 19 * 2^255: fold once more so that it fits in 256 bits.
  const Limb top = (a[7] >> 31) | (a[8] << 1);
  // The bits taken into top are removed here so that they are not counted twice. Since top is at
  // most 18, the second fold adds no more than 18 * 19 = 342.
  a[7] &= 0x7FFFFFFFu;
  a[8] = 0u;
  carry = static_cast<uint64>(top) * 19u;
  for (uint16 i = 0; i < N; i++) {
    const uint64 t = static_cast<uint64>(a[i]) + carry;
    a[i] = static_cast<Limb>(t);
    carry = t >> 32;
  }
  Limb l0[N];
  for (uint16 i = 0; i < N; i++) l0[i] = x[i];
  // Bit 255 already went into H, so it must be dropped from the low part.
  l0[7] &= 0x7FFFFFFFu;
  // Both below 2^255 + 2^10; the modular addition brings the sum below p.
  kvo_VTQ_PkC_Mpi_ModAdd(N, a, l0, p, x);
  // The result lies in the lower 8 limbs, and the upper half of the 16-limb buffer is cleared.
  for (uint16 i = N; i < 2u * N; i++) x[i] = 0u;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPtArith_ModMultP(const Curve* curve, uint16 limbs, const Limb* a, const Limb* b,
                                             Limb* r) {
  // The product is built in a local buffer and copied out at the end, so r may be the same array
  // as a or b, which the point formulas use freely. On an error r is left as it was.
  Limb prod[2u * N];
  if (limbs != N) return kvo_VTQ_ERR_INPUT_LEN;
  const kvo_VTQ_Ret_t ret = Product(limbs, a, b, prod);
  if (ret != kvo_VTQ_RET_OK) return ret;
  if (curve == nullptr || curve->curveId_e != kvo_VTQ_PkC_EdCurves_E25519) return kvo_VTQ_ERR_UNKNOWN_CURVE;
  kvo_VTQ_PkC_EdPtArith_ReduceE25519(curve->fieldOrderP_paL, prod);
  for (uint16 i = 0; i < limbs; i++) r[i] = prod[i];
  return kvo_VTQ_RET_OK;
}

// Multiplies modulo the group order with the general reduction, run to its end in one call. The
// operands need not be below L, which signing uses for its clamped scalar; r may be one of them.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_ModMultN(const Curve* curve, uint16 limbs, const Limb* a, const Limb* b, Limb* r) {
  Limb prod[2u * N];
  if (limbs != N) return kvo_VTQ_ERR_INPUT_LEN;
  kvo_VTQ_Ret_t ret = Product(limbs, a, b, prod);
  if (ret != kvo_VTQ_RET_OK) return ret;
  kvo_VTQ_PkC_Mpi_ModReductionCtx_st red;
  kvo_VTQ_PkC_Mpi_ModReductionPrepare(&red, N, curve->orderBP_paL, static_cast<uint16>(2u * limbs));
  do {
    ret = kvo_VTQ_PkC_Mpi_ModReductionRun(&red, curve->orderBP_paL, prod);
  } while (ret == kvo_VTQ_RET_AGAIN);
  if (ret != kvo_VTQ_RET_OK) return ret;
  for (uint16 i = 0; i < limbs; i++) r[i] = prod[i];
  return kvo_VTQ_RET_OK;
}

// Computes X3 = E F, Y3 = G H, Z3 = F G and T3 = E H. T of the input is not read, which is why
// additions may leave it out. P and R may be the same point, because R is written only after the
// last read of P. The neutral element (0, 1, Z = 1) gives X = 0 and Y = Z = -1, which is the
// neutral element again.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtDouble(const Curve* c, const Point* P, Point* R) {
  Limb A[N], B[N], C[N], D[N], E[N], F[N], G[N], H[N];
  const Limb zero[N] = {0u};
  kvo_VTQ_Ret_t r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, P->x_paL, P->x_paL, A)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, P->y_paL, P->y_paL, B)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, P->z_paL, P->z_paL, C)) != kvo_VTQ_RET_OK) return r;
  Add(c, C, C, C);
  // The curve coefficient a = -1 enters here as D = -X^2.
  Sub(c, zero, A, D);
  Add(c, P->x_paL, P->y_paL, E);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, E, E, E)) != kvo_VTQ_RET_OK) return r;
  // Taking both squares off (X + Y)^2 leaves 2 X Y with a single multiplication: for 3 and 4, 49 -
  // 9 - 16 = 24.
  Sub(c, E, A, E);
  Sub(c, E, B, E);
  Add(c, D, B, G);
  Sub(c, G, C, F);
  Sub(c, D, B, H);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, E, F, R->x_paL)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, G, H, R->y_paL)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, F, G, R->z_paL)) != kvo_VTQ_RET_OK) return r;
  return kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, E, H, R->t_paL);
}

// Needs a valid T in both inputs. The one formula also covers equal points and the neutral
// element: with Q = (0, 1, T = 0, Z = 1) the result is (4 X Z, 4 Y Z, 4 Z^2), the same point as P
// in other coordinates. R may be P or Q, as it is written after all reads.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtAdd(const Curve* c, boolean computeT, const Point* P, const Point* Q, Point* R) {
  Limb A[N], B[N], C[N], D[N], E[N], F[N], G[N], H[N], t1[N], t2[N];
  kvo_VTQ_Ret_t r;
  Sub(c, P->y_paL, P->x_paL, t1);
  Sub(c, Q->y_paL, Q->x_paL, t2);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, t1, t2, A)) != kvo_VTQ_RET_OK) return r;
  Add(c, P->y_paL, P->x_paL, t1);
  Add(c, Q->y_paL, Q->x_paL, t2);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, t1, t2, B)) != kvo_VTQ_RET_OK) return r;
  Add(c, P->t_paL, P->t_paL, t1);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, t1, Q->t_paL, C)) != kvo_VTQ_RET_OK) return r;
  // C is 2 d T1 T2, the only place where the curve constant d enters the addition.
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, C, c->coefficientD_paL, C)) != kvo_VTQ_RET_OK) return r;
  Add(c, P->z_paL, P->z_paL, t1);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, t1, Q->z_paL, D)) != kvo_VTQ_RET_OK) return r;
  Sub(c, B, A, E);
  Sub(c, D, C, F);
  Add(c, D, C, G);
  Add(c, B, A, H);
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, E, F, R->x_paL)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, G, H, R->y_paL)) != kvo_VTQ_RET_OK) return r;
  if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, F, G, R->z_paL)) != kvo_VTQ_RET_OK) return r;
  // Pass anything but TRUE only if the result goes to a doubling or to the encoder; another
  // addition would read the missing T.
  if (computeT == TRUE) return kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, E, H, R->t_paL);
  // Without T the slot keeps F; the next doubling does not read it.
  for (uint16 i = 0; i < N; i++) R->t_paL[i] = F[i];
  return kvo_VTQ_RET_OK;
}

void kvo_VTQ_PkC_EdArith_PtSetInfinity(Point* pt) {
  // The neutral element is the affine point (0, 1), so T = 0 and Z = 1.
  kvo_VTQ_PkC_Mpi_FromU8(N, 0u, pt->x_paL);
  kvo_VTQ_PkC_Mpi_FromU8(N, 1u, pt->y_paL);
  kvo_VTQ_PkC_Mpi_FromU8(N, 0u, pt->t_paL);
  kvo_VTQ_PkC_Mpi_FromU8(N, 1u, pt->z_paL);
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtCopy(const Point* src, Point* dst) {
  // Copies the values into the buffers of dst, whose pointers stay as they are; both points must
  // have the same size.
  if (src->limbs_u16 != dst->limbs_u16 || src->limbs_u16 > N) return kvo_VTQ_ERR_INPUT_LEN;
  const uint16 l = src->limbs_u16;
  kvo_VTQ_PkC_Mpi_FromMpi(l, src->x_paL, dst->x_paL);
  kvo_VTQ_PkC_Mpi_FromMpi(l, src->y_paL, dst->y_paL);
  kvo_VTQ_PkC_Mpi_FromMpi(l, src->t_paL, dst->t_paL);
  kvo_VTQ_PkC_Mpi_FromMpi(l, src->z_paL, dst->z_paL);
  return kvo_VTQ_RET_OK;
}

// ---- encoding ----

void kvo_VTQ_PkC_EdArith_PtToUint8Prepare(kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st* ctx, uint16 limbs, Limb* work) {
  ctx->mpiTmpBuf_paL = work;
  ctx->limbs_u16 = limbs;
  // The inversion gets the first three slots of limbs, and the inverse of Z goes into the fourth,
  // so the work buffer needs four times the limb count.
  kvo_VTQ_PkC_Mpi_ModInvertPrepare(&ctx->modInvertCtx_s, limbs, work);
  ctx->z1Inverse_paL = work + 3u * limbs;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_PtToUint8Run(kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st* ctx, const Curve* curve,
                                               const Point* pt, uint8* dst) {
  if (ctx->state_u8 == kvo_VTQ_PKC_STATE_E1) {
    // Z is handed over again on each call, so the point must not change until the encoding is
    // finished.
    const kvo_VTQ_Ret_t r =
        kvo_VTQ_PkC_Mpi_ModInvertRun(&ctx->modInvertCtx_s, pt->z_paL, curve->fieldOrderP_paL, ctx->z1Inverse_paL);
    if (r == kvo_VTQ_RET_OK) {
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_AGAIN;
    }
    // A real failure rearms the inversion and keeps the state, so the next call begins the
    // encoding again.
    if (r != kvo_VTQ_RET_AGAIN) kvo_VTQ_PkC_Mpi_ModInvertPrepare(&ctx->modInvertCtx_s, ctx->limbs_u16, ctx->mpiTmpBuf_paL);
    return r;
  }
  if (ctx->state_u8 != kvo_VTQ_PKC_STATE_D2) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  Limb v[N];
  kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdPtArith_ModMultP(curve, N, ctx->z1Inverse_paL, pt->y_paL, v);
  if (r == kvo_VTQ_RET_OK) {
    (void)kvo_VTQ_PkC_Mpi_ToOS(N, v, curve->operandSize_l, dst);
    // The y coordinate is written big-endian and then reversed into the little-endian form of the
    // encoding.
    kvo_VTQ_PkC_EdPtArith_SwapEndianness(curve->operandSize_l, dst, dst);
    r = kvo_VTQ_PkC_EdPtArith_ModMultP(curve, N, ctx->z1Inverse_paL, pt->x_paL, v);
    // Since y is below 2^255, the top bit of the last byte is free and takes the parity of x: with
    // an odd x, 0x66 becomes 0xE6.
    if (r == kvo_VTQ_RET_OK) dst[curve->operandSize_l - 1u] |= static_cast<uint8>((v[0] & 1u) << 7);
  }
  // Rearmed here whatever the outcome, so the same context can encode another point without a new
  // Prepare.
  kvo_VTQ_PkC_Mpi_ModInvertPrepare(&ctx->modInvertCtx_s, ctx->limbs_u16, ctx->mpiTmpBuf_paL);
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
  return r;
}

// ---- decoding ----

void kvo_VTQ_PkC_EdArith_Uint8ToPtPrepare(kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st* ctx, uint16 limbs, Limb* work) {
  ctx->mpiTmpBuf_paL = work;
  ctx->limbs_u16 = limbs;
  // Four slots for u, v, v^3 and the running power. The x buffer of the output point serves as a
  // fifth working value, so the point must be left alone between calls.
  ctx->u_paL = work;
  ctx->v_paL = work + limbs;
  ctx->v3_paL = work + 2u * limbs;
  ctx->vxx_tmp_paL = work + 3u * limbs;
  ctx->bitPos_u16 = 0u;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
}

// Decodes a point from its little-endian encoding, a step per call: y and the
// sign of x from the bytes, then x as the square root of (y^2 - 1)/(d y^2 + 1)
// by exponentiation, corrected by sqrt(-1) where needed. An encoding that is
// not on the curve is invalid.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdArith_Uint8ToPtRun(kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st* ctx, const Curve* c,
                                               uint32 srcLen, const uint8* src, Point* pt) {
  Limb* u = ctx->u_paL;
  Limb* v = ctx->v_paL;
  Limb* w = ctx->v3_paL;
  Limb* vxx = ctx->vxx_tmp_paL;
  Limb* x = pt->x_paL;
  kvo_VTQ_Ret_t r = kvo_VTQ_RET_OK;
  switch (ctx->state_u8) {
    case kvo_VTQ_PKC_STATE_E1: {
      const uint32 len = c->operandSize_l;
      // An empty source has no sign byte to read.
      if (srcLen > len || srcLen == 0u) return kvo_VTQ_ERR_INVALID;
      uint8 buf[kvo_VTQ_PKC_ED_OPERAND_LEN] = {0u};
      // Little-endian source: byte i has weight 256^i.
      for (uint32 i = 0; i < srcLen; i++) buf[len - 1u - i] = src[i];
      buf[len - srcLen] &= 0x7Fu;  // the sign bit of x in the source's last byte
      (void)kvo_VTQ_PkC_Mpi_FromOS(N, len, buf, pt->y_paL);
      // A y of p or more is refused so that no field element has two encodings; p itself would
      // otherwise decode like 0.
      if (kvo_VTQ_PkC_Mpi_Compare(N, pt->y_paL, c->fieldOrderP_paL) >= 0) return kvo_VTQ_ERR_INVALID;
      kvo_VTQ_PkC_Mpi_FromU8(N, 1u, pt->z_paL);
      Limb one[N];
      kvo_VTQ_PkC_Mpi_FromU8(N, 1u, one);
      // From -x^2 + y^2 = 1 + d x^2 y^2 follows x^2 = u / v with u = y^2 - 1 and v = d y^2 + 1.
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, pt->y_paL, pt->y_paL, u)) != kvo_VTQ_RET_OK) return r;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, c->coefficientD_paL, u, v)) != kvo_VTQ_RET_OK) return r;
      Sub(c, u, one, u);
      Add(c, v, one, v);
      // Prepares w = v^3 and x = u v^7. The candidate root u v^3 (u v^7)^((p - 5) / 8) needs no
      // separate inversion of v.
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, v, v, w)) != kvo_VTQ_RET_OK) return r;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, w, v, w)) != kvo_VTQ_RET_OK) return r;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, w, w, x)) != kvo_VTQ_RET_OK) return r;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, v, x)) != kvo_VTQ_RET_OK) return r;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, u, x)) != kvo_VTQ_RET_OK) return r;
      kvo_VTQ_PkC_Mpi_FromU8(N, 1u, vxx);
      // The position is advanced before use, so the walk starts at bit 4, the first set bit of the
      // exponent. Bits 4 to 255 make 252 squarings.
      ctx->bitPos_u16 = 3u;
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_D2:
      ctx->bitPos_u16++;
      if (ctx->bitPos_u16 >= 8u * c->operandSize_l) {
        kvo_VTQ_PkC_Mpi_FromMpi(N, vxx, x);
        ctx->state_u8 = kvo_VTQ_PKC_STATE_B4;
        return kvo_VTQ_RET_AGAIN;
      }
      r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, vxx, vxx, vxx);
      if (r != kvo_VTQ_RET_OK) break;
      // The exponent bytes are read from the top bit down; a set bit inserts a multiplication step
      // before the next squaring.
      if (((c->expDecompress_pau8[ctx->bitPos_u16 / 8u] >> (7u - ctx->bitPos_u16 % 8u)) & 1u) != 0u) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_C3;
      }
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_C3:
      // x still holds u v^7 here; the result of the power lands in x at the end.
      r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, vxx, x, vxx);
      if (r != kvo_VTQ_RET_OK) break;
      ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_B4: {
      Limb t[N];
      // Forms the candidate root and then v x^2, which the checks below compare with u.
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, vxx, w, x)) != kvo_VTQ_RET_OK) break;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, u, x)) != kvo_VTQ_RET_OK) break;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, x, vxx)) != kvo_VTQ_RET_OK) break;
      if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, v, vxx, vxx)) != kvo_VTQ_RET_OK) break;
      // Reset before the verdict, so the context can decode another point even when this encoding
      // is refused.
      ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
      Sub(c, vxx, u, t);
      if (!IsZero(t)) {
        // If v x^2 equals -u, the candidate times sqrt(-1) is the root, because its square changes
        // sign. If it equals neither u nor -u, then u / v has no square root and no such point
        // exists.
        Add(c, vxx, u, t);
        if (!IsZero(t)) return kvo_VTQ_ERR_INVALID;
        if ((r = kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, c->sqMin1_paL, x)) != kvo_VTQ_RET_OK) return r;
      }
      // The sign bit was masked out of the local copy in the first step, so it is taken from src
      // again, which must still hold the same bytes.
      const uint32 sign = static_cast<uint32>(src[srcLen - 1u] >> 7);
      if ((x[0] & 1u) != sign) {
        const Limb zero[N] = {0u};
        // p is odd, so p - x has the other parity: x = 2 becomes the odd p - 2.
        Sub(c, zero, x, x);
      }
      // With Z = 1, T = x y completes the extended point, as later additions need it.
      return kvo_VTQ_PkC_EdPtArith_ModMultP(c, N, x, pt->y_paL, pt->t_paL);
    }
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
  // A failed field operation during the exponentiation or the root check ends here, and the
  // decoder must be prepared again before its next use.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  return r;
}

}  // extern "C"
