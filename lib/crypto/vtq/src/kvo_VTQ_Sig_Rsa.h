// Steps the two RSA signature schemes share: key preparation, the
// exponentiation around the encoding, and the state checks. The scheme
// contexts name their fields alike, so these work on either.
#ifndef KVO_VTQ_SIG_RSA_H
#define KVO_VTQ_SIG_RSA_H

#include "kvo_VTQ_Sig.h"

namespace kvo_vtq_sig {

inline constexpr uint8 kF0 = kvo_VTQ_PKC_STATE_F0;
inline constexpr uint8 kE1 = kvo_VTQ_PKC_STATE_E1;
inline constexpr uint8 kD2 = kvo_VTQ_PKC_STATE_D2;
inline constexpr uint8 kC3 = kvo_VTQ_PKC_STATE_C3;
inline constexpr uint8 kB4 = kvo_VTQ_PKC_STATE_B4;
inline constexpr uint8 kA4 = 0xA4u;
inline constexpr uint8 k96 = kvo_VTQ_PKC_STATE_96;
inline constexpr uint8 kValid = kvo_VTQ_SIG_STATE_VALID;
inline constexpr uint8 kInvalid = kvo_VTQ_SIG_STATE_INVALID;

inline bool GenPrepareAllowed(uint8 s) { return s == k96 || s == kA4 || s == kB4 || s == kC3 || s == kD2; }
inline bool VerPrepareAllowed(uint8 s) { return s == kInvalid || s == kValid || GenPrepareAllowed(s); }

inline uint32 BitsToBytes(uint32 bits) { return (bits + 7u) / 8u; }

template <typename Ctx>
kvo_VTQ_Ret_t GenInitPrepare(Ctx& c, const kvo_VTQ_PkC_Cal_PrivKey_ut* key, kvo_VTQ_Cal_Id_t hashId) {
  c.state_u8 = kF0;
  kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Factory(&c.hashCtx_u, hashId);
  if (r != kvo_VTQ_RET_OK) return r;
  r = kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&c.sp1Ctx_s, c.sp1Tmp_aL, &key->rsa_u);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kE1;
  return r;
}

template <typename Ctx>
kvo_VTQ_Ret_t VerInitPrepare(Ctx& c, const kvo_VTQ_PkC_Cal_PubKey_ut* key, kvo_VTQ_Cal_Id_t hashId) {
  c.state_u8 = kF0;
  kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Factory(&c.hashCtx_u, hashId);
  if (r != kvo_VTQ_RET_OK) return r;
  r = kvo_VTQ_PkC_Rsa_Vp1InitPrepare(&c.vp1Ctx_s, c.tmp1_u.vp1Tmp_aL, &key->rsa_u);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kE1;
  return r;
}

template <typename Ctx>
kvo_VTQ_Ret_t GenInitRun(Ctx& c) {
  if (c.state_u8 != kE1) return kvo_VTQ_ERR_STATE;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Rsa_Sp1InitRun(&c.sp1Ctx_s);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kD2;
  return r;
}

template <typename Ctx>
kvo_VTQ_Ret_t VerInitRun(Ctx& c) {
  if (c.state_u8 != kE1) return kvo_VTQ_ERR_STATE;
  const kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Rsa_Vp1InitRun(&c.vp1Ctx_s);
  if (r == kvo_VTQ_RET_OK) c.state_u8 = kD2;
  return r;
}

template <typename Ctx>
uint32 GenK(const Ctx& c) {
  return BitsToBytes(kvo_VTQ_PkC_Rsa_Sp1GetModulusLenBits(&c.sp1Ctx_s));
}

template <typename Ctx>
uint32 VerK(const Ctx& c) {
  return BitsToBytes(kvo_VTQ_PkC_Rsa_Vp1GetModulusLenBits(&c.vp1Ctx_s));
}

template <typename Ctx>
kvo_VTQ_Ret_t GenPrepare(Ctx& c, uint32 hashLen, const uint8* hash, uint32* sigLen, uint8* sig) {
  if (!GenPrepareAllowed(c.state_u8)) return kvo_VTQ_ERR_STATE;
  if (hashLen != kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u)) return kvo_VTQ_ERR_INPUT_LEN;
  if (*sigLen < GenK(c)) return kvo_VTQ_ERR_BUFSIZE;
  c.hash_pau8 = hash;
  c.sigLen_pl = sigLen;
  c.sig_pau8 = sig;
  c.state_u8 = kC3;
  return kvo_VTQ_RET_OK;
}

template <typename Ctx>
kvo_VTQ_Ret_t VerPrepare(Ctx& c, uint32 hashLen, const uint8* hash, uint32 sigLen, const uint8* sig) {
  if (!VerPrepareAllowed(c.state_u8)) return kvo_VTQ_ERR_STATE;
  if (hashLen != kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u) || sigLen != VerK(c)) return kvo_VTQ_ERR_INPUT_LEN;
  c.refHash_pau8 = hash;
  c.sig_pau8 = sig;
  c.state_u8 = kC3;
  return kvo_VTQ_RET_OK;
}

// Generation after the encoding (states 0xB4 to 0x96): EM (emLen bytes at
// the head of the signature buffer) to m, s = m^d, s to k bytes.
template <typename Ctx>
kvo_VTQ_Ret_t GenExpStep(Ctx& c, uint32 emLen) {
  kvo_VTQ_PkC_Mpi_Limb_t* x = c.tmp0_u.sigOrEm_aL;
  kvo_VTQ_Ret_t r;
  switch (c.state_u8) {
    case kB4:
      r = kvo_VTQ_PkC_Mpi_FromOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, emLen, c.sig_pau8, x);
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&c.sp1Ctx_s, x, x);
      if (r != kvo_VTQ_RET_OK) return r;
      c.state_u8 = kA4;
      return kvo_VTQ_RET_AGAIN;
    case kA4:
      r = kvo_VTQ_PkC_Rsa_Sp1DoRun(&c.sp1Ctx_s, x, x);
      if (r == kvo_VTQ_RET_OK) {
        c.state_u8 = k96;
        return kvo_VTQ_RET_AGAIN;
      }
      return r;
    case k96: {
      const uint32 k = GenK(c);
      r = kvo_VTQ_PkC_Mpi_ToOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, x, k, c.sig_pau8);
      if (r != kvo_VTQ_RET_OK) return r;
      *c.sigLen_pl = k;
      c.state_u8 = kD2;
      return kvo_VTQ_RET_OK;
    }
    default:
      return kvo_VTQ_ERR_STATE;
  }
}

// Verification up to the encoded message (states 0xC3 to 0xA4): s from
// the k signature bytes, m = s^e, m to emLen bytes of em_au8. Returns AGAIN
// while steps remain, OK with the state at 0x78 for a signature that is
// already known to be bad, or an error (state 0x78). 0x96 is left to the
// scheme's check.
template <typename Ctx>
kvo_VTQ_Ret_t VerExpStep(Ctx& c, uint32 emLen) {
  kvo_VTQ_PkC_Mpi_Limb_t* x = c.tmp0_u.sigOrEm_aL;
  kvo_VTQ_Ret_t r;
  switch (c.state_u8) {
    case kC3:
      c.state_u8 = kInvalid;
      r = kvo_VTQ_PkC_Mpi_FromOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, VerK(c), c.sig_pau8, x);
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Vp1DoPrepare(&c.vp1Ctx_s, x, x);
      if (r == kvo_VTQ_ERR_INPUT_LEN) return kvo_VTQ_RET_OK;  // s >= n: not a signature of this key
      if (r != kvo_VTQ_RET_OK) return r;
      c.state_u8 = kB4;
      return kvo_VTQ_RET_AGAIN;
    case kB4:
      r = kvo_VTQ_PkC_Rsa_Vp1DoRun(&c.vp1Ctx_s, x, x);
      if (r == kvo_VTQ_RET_AGAIN) return r;
      if (r != kvo_VTQ_RET_OK) {
        c.state_u8 = kInvalid;
        return r;
      }
      c.state_u8 = kA4;
      return kvo_VTQ_RET_AGAIN;
    case kA4:
      c.state_u8 = kInvalid;
      if (emLen > kvo_VTQ_SIG_EM_LEN ||
          kvo_VTQ_PkC_Mpi_ToOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, x, emLen, c.tmp1_u.em_au8) != kvo_VTQ_RET_OK) {
        return kvo_VTQ_RET_OK;  // m longer than EM
      }
      c.state_u8 = k96;
      return kvo_VTQ_RET_AGAIN;
    default:
      return kvo_VTQ_ERR_STATE;
  }
}

// 1 when a == b, else 0, without a branch on the values.
inline uint32 Eq8(uint32 a, uint32 b) { return ((a ^ b) - 1u) >> 31; }

}  // namespace kvo_vtq_sig

#endif
