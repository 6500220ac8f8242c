// The edwards25519 curve record: p, L, d, sqrt(-1), the square-root
// exponent (p - 5) / 8 and the base point B, 8 limbs least significant first.
#include "kvo_VTQ_Pkc.h"

extern "C" {

// Least significant limb first, this is 2^255 - 19. The reduction in the point arithmetic folds
// with the factor 19, so it holds for this modulus alone.
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_fieldOrderP_aL[8] = {
    0xFFFFFFEDu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu};
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointOrderN_aL[8] = {
    0x5CF5D3EDu, 0x5812631Au, 0xA2F79CD6u, 0x14DEF9DEu, 0x00000000u, 0x00000000u, 0x00000000u, 0x10000000u};
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_coefficientD_aL[8] = {
    0x135978A3u, 0x75EB4DCAu, 0x4141D8ABu, 0x00700A4Du, 0x7779E898u, 0x8CC74079u, 0x2B6FFE73u, 0x52036CEEu};
// The decoder multiplies its candidate root by this when v x^2 comes out as -u, since squaring the
// constant gives p - 1.
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_sqMin1_aL[8] = {
    0x4A0EA0B0u, 0xC4EE1B27u, 0xAD2FE478u, 0x2F431806u, 0x3DFBD7A7u, 0x2B4D0099u, 0x4FC1DF0Bu, 0x2B832480u};
// Unlike the limb arrays, this is a big-endian byte string. It equals 2^252 - 3, so its top four
// bits are zero, and the decoder relies on that by starting its walk at bit 4.
const uint8 kvo_VTQ_PkC_EdCurves_E25519_exp_au8[32] = {
    0x0Fu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu,
    0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFDu};
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointX_aL[8] = {
    0x8F25D51Au, 0xC9562D60u, 0x9525A7B2u, 0x692CC760u, 0xFDD6DC5Cu, 0xC0A4E231u, 0xCD6E53FEu, 0x216936D3u};
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointY_aL[8] = {
    0x66666658u, 0x66666666u, 0x66666666u, 0x66666666u, 0x66666666u, 0x66666666u, 0x66666666u, 0x66666666u};
// Point addition reads T of both inputs, so this must stay equal to X Y mod p for the X and Y
// above.
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointT_aL[8] = {
    0xA5B7DDA3u, 0x6DDE8AB3u, 0x775152F5u, 0x20F09F80u, 0x64ABE37Du, 0x66EA4E8Eu, 0xD78B7665u, 0x67875F0Fu};
// Z = 1 makes X and Y the affine coordinates themselves.
const kvo_VTQ_PkC_Mpi_Limb_t kvo_VTQ_PkC_EdCurves_E25519_basePointZ_aL[8] = {1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u};

// The point record holds non-const pointers; the base point is only ever
// read through it.
const kvo_VTQ_PkC_EdCurves_EdCurve_st kvo_VTQ_PkC_EdCurves_CurveE25519_s = {
    kvo_VTQ_PkC_EdCurves_E25519,
    kvo_VTQ_PKC_ED_OPERAND_LEN,
    kvo_VTQ_PkC_EdCurves_E25519_coefficientD_aL,
    {kvo_VTQ_PKC_ED_LIMBS, const_cast<kvo_VTQ_PkC_Mpi_Limb_t*>(kvo_VTQ_PkC_EdCurves_E25519_basePointX_aL),
     const_cast<kvo_VTQ_PkC_Mpi_Limb_t*>(kvo_VTQ_PkC_EdCurves_E25519_basePointY_aL),
     const_cast<kvo_VTQ_PkC_Mpi_Limb_t*>(kvo_VTQ_PkC_EdCurves_E25519_basePointT_aL),
     const_cast<kvo_VTQ_PkC_Mpi_Limb_t*>(kvo_VTQ_PkC_EdCurves_E25519_basePointZ_aL)},
    kvo_VTQ_PkC_EdCurves_E25519_exp_au8,
    kvo_VTQ_PkC_EdCurves_E25519_sqMin1_aL,
    kvo_VTQ_PKC_ED_LIMBS,
    kvo_VTQ_PkC_EdCurves_E25519_basePointOrderN_aL,
    kvo_VTQ_PkC_EdCurves_E25519_fieldOrderP_aL,
};

const kvo_VTQ_PkC_EdCurves_EdCurve_st* const kvo_VTQ_PkC_EdCurves_curveLookup_as[1] = {
    &kvo_VTQ_PkC_EdCurves_CurveE25519_s};

// Sets the output to null before the check, so an unknown id leaves no stale curve behind; the
// operand length getters return 0 for such a null curve.
kvo_VTQ_Ret_t kvo_VTQ_PkC_EdCurves_GetCurve(kvo_VTQ_PkC_EdCurves_CurveId_et curveId,
                                            const kvo_VTQ_PkC_EdCurves_EdCurve_st** curve) {
  *curve = nullptr;
  if (static_cast<uint32>(curveId) != static_cast<uint32>(kvo_VTQ_PkC_EdCurves_E25519)) {
    return kvo_VTQ_ERR_UNKNOWN_CURVE;
  }
  *curve = kvo_VTQ_PkC_EdCurves_curveLookup_as[0];
  return kvo_VTQ_RET_OK;
}

// Stores the pointers only: the coordinates are neither copied nor set, and the caller's buffers,
// each with room for the given number of limbs, must outlive the point.
void kvo_VTQ_PkC_EdCurves_InitPoint(kvo_VTQ_PkC_EdCurves_Point_st* pt, uint16 limbs, kvo_VTQ_PkC_Mpi_Limb_t* x,
                                    kvo_VTQ_PkC_Mpi_Limb_t* y, kvo_VTQ_PkC_Mpi_Limb_t* t, kvo_VTQ_PkC_Mpi_Limb_t* z) {
  pt->limbs_u16 = limbs;
  pt->x_paL = x;
  pt->y_paL = y;
  pt->t_paL = t;
  pt->z_paL = z;
}

}  // extern "C"
