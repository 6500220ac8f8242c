// Step-wise scalar multiplication on edwards25519: left-to-right double and
// add over every bit of a big-endian scalar, one point operation per Run.
#include "kvo_VTQ_Pkc.h"

extern "C" {

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_InitPrepare(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx,
                                                    kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                                    kvo_VTQ_PkC_Mpi_Limb_t* work) {
  // The first four times l limbs of the work buffer hold the running point for as long as the
  // context is used, so the caller must not reuse them between calls.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_EdCurves_GetCurve(curveId, &ctx->curve_ps);
  if (r != kvo_VTQ_RET_OK) return r;
  const uint16 l = ctx->curve_ps->curveLimbs_u16;
  ctx->mpiTmpBuf_paL = work;
  kvo_VTQ_PkC_EdCurves_InitPoint(&ctx->tmpPointQ_s, l, work, work + l, work + 2u * l, work + 3u * l);
  ctx->scalarBitNo_s16 = -1;
  ctx->computeT_b = FALSE;
  ctx->state_u8 = kvo_VTQ_PKC_STATE_E1;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_InitRun(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx) {
  if (ctx->state_u8 != kvo_VTQ_PKC_STATE_E1) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  // Nothing is precomputed; the step only opens the way for MultPrepare.
  ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_MultPrepare(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx, uint32 scalarLen,
                                                    const uint8* scalar, const kvo_VTQ_PkC_EdCurves_Point_st* in,
                                                    kvo_VTQ_PkC_EdCurves_Point_st* out) {
  (void)scalar;
  const uint8 s = ctx->state_u8;
  // Besides the ready state, the states of a multiplication in progress are accepted, so it can be
  // dropped and restarted.
  if (s != kvo_VTQ_PKC_STATE_96 && s != kvo_VTQ_PKC_STATE_A5 && s != kvo_VTQ_PKC_STATE_B4 &&
      s != kvo_VTQ_PKC_STATE_D2) {
    ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
    return kvo_VTQ_ERR_STATE;
  }
  const uint16 l = ctx->curve_ps->curveLimbs_u16;
  if (in->limbs_u16 != l || out->limbs_u16 != l) return kvo_VTQ_ERR_INPUT_LEN;
  // The bit counter is a sint16: longer scalars than 4095 bytes cannot be
  // walked.
  if (scalarLen > 4095u) return kvo_VTQ_ERR_INPUT_LEN;
  ctx->computeT_b = FALSE;
  // Starting from the neutral element lets leading zero bits pass as doublings that change
  // nothing.
  kvo_VTQ_PkC_EdArith_PtSetInfinity(&ctx->tmpPointQ_s);
  ctx->scalarBitNo_s16 = -1;
  // An empty scalar goes straight to the copy step and yields the neutral element.
  ctx->state_u8 = (scalarLen == 0u) ? kvo_VTQ_PKC_STATE_96 : kvo_VTQ_PKC_STATE_B4;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_EdPMultv00001_MultRun(kvo_VTQ_PkC_EdPMultv00001_Ctx_st* ctx, uint32 scalarLen,
                                                const uint8* scalar, const kvo_VTQ_PkC_EdCurves_Point_st* in,
                                                kvo_VTQ_PkC_EdCurves_Point_st* out) {
  kvo_VTQ_PkC_EdCurves_Point_st* q = &ctx->tmpPointQ_s;
  kvo_VTQ_Ret_t r;
  switch (ctx->state_u8) {
    case kvo_VTQ_PKC_STATE_B4: {
      // The counter starts at -1, so the first call handles bit 0, the top bit of the first byte.
      ctx->scalarBitNo_s16++;
      const uint32 bit = static_cast<uint32>(ctx->scalarBitNo_s16);
      // T is needed only after the last bit, for a later addition by the caller. Earlier additions
      // are followed by a doubling, which ignores T; if the last bit is 0, the doubling itself has
      // written T.
      if (bit + 1u == 8u * scalarLen) ctx->computeT_b = TRUE;
      if (bit >= 8u * scalarLen) {
        ctx->state_u8 = kvo_VTQ_PKC_STATE_96;
        return kvo_VTQ_RET_AGAIN;
      }
      r = kvo_VTQ_PkC_EdArith_PtDouble(ctx->curve_ps, q, q);
      if (r != kvo_VTQ_RET_OK) break;
      // Bits are taken from the top of each byte: bit 10 is in scalar[1], shifted right by 5.
      if (((scalar[bit / 8u] >> (7u - bit % 8u)) & 1u) != 0u) ctx->state_u8 = kvo_VTQ_PKC_STATE_A5;
      return kvo_VTQ_RET_AGAIN;
    }
    case kvo_VTQ_PKC_STATE_A5:
      r = kvo_VTQ_PkC_EdArith_PtAdd(ctx->curve_ps, ctx->computeT_b, q, in, q);
      if (r != kvo_VTQ_RET_OK) break;
      ctx->state_u8 = kvo_VTQ_PKC_STATE_B4;
      return kvo_VTQ_RET_AGAIN;
    case kvo_VTQ_PKC_STATE_96:
      r = kvo_VTQ_PkC_EdArith_PtCopy(q, out);
      // Back to the ready state, so another scalar can follow without a new initialisation.
      if (r == kvo_VTQ_RET_OK) ctx->state_u8 = kvo_VTQ_PKC_STATE_D2;
      return r;
    default:
      ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
      return kvo_VTQ_ERR_STATE;
  }
  ctx->state_u8 = kvo_VTQ_PKC_STATE_F0;
  return r;
}

}  // extern "C"
