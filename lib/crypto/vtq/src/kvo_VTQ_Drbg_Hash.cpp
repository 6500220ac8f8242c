// Hash DRBG without personalisation, additional input or prediction
// resistance; every call does one hash and returns kvo_VTQ_RET_AGAIN while
// the operation has more steps.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Drbg.h"

namespace {

using Ctx = kvo_VTQ_Drbg_Sp800d90HashCalv01_Ctx_st;

// Instantiate and reseed go from kCreated or kReady through kVDerived to kReady; generate goes
// from kReady through kOutputDone and back. A call that does not fit the state sets kError, which
// only Init clears.
constexpr uint8 kCreated = 0xF0u;
constexpr uint8 kVDerived = 0xE1u;
constexpr uint8 kReady = 0xD2u;
constexpr uint8 kOutputDone = 0xC3u;
constexpr uint8 kError = 0x0Fu;

Ctx& C(kvo_VTQ_Drbg_Cal_Ctx_ut* u) { return u->hashDrbg_s; }
const Ctx& C(const kvo_VTQ_Drbg_Cal_Ctx_ut* u) { return u->hashDrbg_s; }

uint8* PV(Ctx& c) { return reinterpret_cast<uint8*>(c.pqVrCs_au32); }                   // p, then V
// seedLen32_u8 counts words, prefix byte included: 14 words are 56 bytes, so r is byte 56 and C
// starts at byte 57.
uint8* RC(Ctx& c) { return reinterpret_cast<uint8*>(c.pqVrCs_au32 + c.seedLen32_u8); }  // r, then C
uint8* Digest(Ctx& c) { return reinterpret_cast<uint8*>(c.hashTmp_au32); }

uint32 DigestLen(Ctx& c) { return kvo_VTQ_Hash_Cal_GetDigestLen(&c.hashCtx_u); }

// V += the big-endian n-byte a (modulo 2^seedlen)
void AddBe(Ctx& c, uint32 n, const uint8* a) {
  uint8* v = PV(c) + 1;
  uint32 carry = 0u;
  for (uint32 i = 0; i < c.seedLen_u8; i++) {
    const uint32 vi = c.seedLen_u8 - 1u - i;
    // A shorter a is extended with zeros so the carry can still travel up through V. The carry out
    // of the top byte is dropped, which gives the modulo.
    const uint32 add = (i < n) ? a[n - 1u - i] : 0u;
    const uint32 t = v[vi] + add + carry;
    v[vi] = static_cast<uint8>(t);
    carry = t >> 8;
  }
}

// V -= k (modulo 2^seedlen)
void SubSmall(Ctx& c, uint32 k) {
  uint8* v = PV(c) + 1;
  uint64 borrow = k;
  // borrow holds the bytes of k still to subtract plus any borrow from the byte below. For V
  // ending in 01 00 and k = 3, the last byte becomes FD and the next 00. The loop stops once
  // nothing is left.
  for (uint32 i = c.seedLen_u8; i > 0u && borrow != 0u; i--) {
    sint32 t = static_cast<sint32>(v[i - 1u]) - static_cast<sint32>(borrow & 0xFFu);
    borrow >>= 8;
    if (t < 0) {
      t += 256;
      borrow++;
    }
    v[i - 1u] = static_cast<uint8>(t);
  }
}

// Minimum entropy input in bytes, by digest length: 20 gives 16, 28 gives 24, and 32 or more gives
// 32.
uint32 MinEntropy(Ctx& c) {
  const uint32 d = DigestLen(c);
  if (d <= 15u) return 14u;
  if (d <= 23u) return 16u;
  if (d <= 31u) return 24u;
  return 32u;
}

// Produces one digest of output per call, with offset_l as the progress mark, so the caller must
// pass the same inputs until it gets kvo_VTQ_RET_OK. For 55 bytes and a 32-byte digest, two calls
// deliver 32 and 23 bytes.
kvo_VTQ_Ret_t HashDf(Ctx& c, uint32 len1, const uint8* in1, uint32 len2, const uint8* in2, uint8* out) {
  const uint32 d = DigestLen(c);
  if (c.offset_l < c.seedLen_u8) {
    kvo_VTQ_Hash_Cal_Start(&c.hashCtx_u);
    kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, 5u, c.prefix_au8);
    kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, len1, in1);
    if (len2 != 0u) kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, len2, in2);
    (void)kvo_VTQ_Hash_Cal_Finish(&c.hashCtx_u, d, Digest(c));
    const uint32 left = c.seedLen_u8 - c.offset_l;
    kvo_VTQ_Core_Au8Lib_Set(left < d ? left : d, out + c.offset_l, Digest(c));
    // The leading counter byte makes each block's hash input different.
    c.prefix_au8[0]++;
    c.offset_l += d;
  }
  if (c.offset_l < c.seedLen_u8) return kvo_VTQ_RET_AGAIN;
  // Offset and counter are reset here because the next derivation or generate starts from them.
  c.offset_l = 0u;
  c.prefix_au8[0] = 1u;
  return kvo_VTQ_RET_OK;
}

kvo_VTQ_Ret_t InstantiateReseed(Ctx& c, uint32 len1, const uint8* in1, uint32 len2, const uint8* in2,
                                uint32 entropyLen) {
  if (entropyLen < MinEntropy(c)) return kvo_VTQ_ERR_ENTROPYINPUT;
  if (c.state_u8 == kCreated || c.state_u8 == kReady) {
    // the C area is scratch while V is derived
    if (HashDf(c, len1, in1, len2, in2, RC(c) + 1) == kvo_VTQ_RET_AGAIN) return kvo_VTQ_RET_AGAIN;
    // A reseed hashes the old V for every block, so V may only be replaced once the new one is
    // complete.
    kvo_VTQ_Core_Au8Lib_Set(c.seedLen_u8, PV(c) + 1, RC(c) + 1);
    c.state_u8 = kVDerived;
    return kvo_VTQ_RET_AGAIN;
  }
  if (c.state_u8 == kVDerived) {
    // C is derived from 0x00 followed by the new V; the caller's inputs are no longer used in this
    // phase.
    PV(c)[0] = 0x00u;
    if (HashDf(c, c.seedLen_u8 + 1u, PV(c), 0u, nullptr, RC(c) + 1) == kvo_VTQ_RET_AGAIN) return kvo_VTQ_RET_AGAIN;
    c.reseedCtr_au32[0] = 0u;
    // The count is 64 bits wide with the high word first, and starts at 1 after each instantiate
    // or reseed.
    c.reseedCtr_au32[1] = 1u;
    c.state_u8 = kReady;
    return kvo_VTQ_RET_OK;
  }
  c.state_u8 = kError;
  return kvo_VTQ_ERR_STATE;
}

}  // namespace

extern "C" {

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Sp800d90HashCalv01_Init(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t hashId) {
  Ctx& c = C(ctx);
  const bool wide = (hashId == 0x30u || hashId == 0x38u);
  // The seed is 888 bits for these two hash ids and 440 bits otherwise. The word counts include
  // the prefix byte: 28 * 4 = 111 + 1.
  c.seedLen_u8 = wide ? 111u : 55u;
  c.seedLen32_u8 = wide ? 28u : 14u;
  c.state_u8 = kCreated;
  c.offset_l = 0u;
  const uint32 bits = c.seedLen_u8 * 8u;
  // Block counter, then the seed length in bits, big-endian: 888 is 0x378, giving 01 00 00 03 78.
  c.prefix_au8[0] = 1u;
  c.prefix_au8[1] = static_cast<uint8>(bits >> 24);
  c.prefix_au8[2] = static_cast<uint8>(bits >> 16);
  c.prefix_au8[3] = static_cast<uint8>(bits >> 8);
  c.prefix_au8[4] = static_cast<uint8>(bits);
  c.reseedCtr_au32[0] = 0u;
  c.reseedCtr_au32[1] = 0u;
  return kvo_VTQ_Hash_Cal_Factory(&c.hashCtx_u, hashId);
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Sp800d90HashCalv01_Instantiate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                                          const uint8* entropy_pau8, const uint32 nonceLen_l,
                                                          const uint8* nonce_pau8) {
  return InstantiateReseed(C(ctx), entropyLen_l, entropy_pau8, nonceLen_l, nonce_pau8, entropyLen_l);
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Sp800d90HashCalv01_Reseed(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 entropyLen_l,
                                                     const uint8* entropy_pau8) {
  Ctx& c = C(ctx);
  if (entropyLen_l < MinEntropy(c)) return kvo_VTQ_ERR_ENTROPYINPUT;
  // Set on every call, as p and V are hashed as one input of seedLen_u8 + 1 bytes. Checking the
  // entropy length first leaves the state untouched on refusal.
  PV(c)[0] = 0x01u;
  return InstantiateReseed(c, c.seedLen_u8 + 1u, PV(c), entropyLen_l, entropy_pau8, entropyLen_l);
}

kvo_VTQ_Ret_t kvo_VTQ_Drbg_Sp800d90HashCalv01_Generate(kvo_VTQ_Drbg_Cal_Ctx_ut* ctx, const uint32 len_l,
                                                       uint8* out_pau8) {
  Ctx& c = C(ctx);
  // A high word of 0x10000 means the count has reached 2^48; only a reseed or new instantiation
  // lets output continue.
  if (c.reseedCtr_au32[0] == 0x10000u) return kvo_VTQ_ERR_ENTROPY_EXHAUST;
  const uint32 d = DigestLen(c);
  if (c.state_u8 == kReady) {
    if (c.offset_l < len_l) {
      kvo_VTQ_Hash_Cal_Start(&c.hashCtx_u);
      kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, c.seedLen_u8, PV(c) + 1);
      (void)kvo_VTQ_Hash_Cal_Finish(&c.hashCtx_u, d, Digest(c));
      const uint32 left = len_l - c.offset_l;
      kvo_VTQ_Core_Au8Lib_Set(left < d ? left : d, out_pau8 + c.offset_l, Digest(c));
      const uint8 one = 1u;
      // V itself serves as the block counter while output is produced.
      AddBe(c, 1u, &one);
      c.offset_l += d;
    }
    if (c.offset_l >= len_l) {
      // Takes back the increments, one per block, so the update starts from the original V. For 40
      // bytes and a 32-byte digest, (40 + 31) / 32 = 2.
      SubSmall(c, (len_l + d - 1u) / d);
      c.offset_l = 0u;
      c.state_u8 = kOutputDone;
    }
    // The output is complete at kOutputDone, but the caller must call once more to update V. That
    // call writes no output.
    return kvo_VTQ_RET_AGAIN;
  }
  if (c.state_u8 == kOutputDone) {
    PV(c)[0] = 0x03u;
    // This hash must see V before the additions below change it.
    kvo_VTQ_Hash_Cal_Start(&c.hashCtx_u);
    kvo_VTQ_Hash_Cal_Update(&c.hashCtx_u, c.seedLen_u8 + 1u, PV(c));
    (void)kvo_VTQ_Hash_Cal_Finish(&c.hashCtx_u, d, Digest(c));
    AddBe(c, c.seedLen_u8, RC(c) + 1);
    AddBe(c, d, Digest(c));
    uint8 ctr[8];
    for (uint32 i = 0; i < 4u; i++) {
      ctr[i] = static_cast<uint8>(c.reseedCtr_au32[0] >> (24u - 8u * i));
      ctr[4u + i] = static_cast<uint8>(c.reseedCtr_au32[1] >> (24u - 8u * i));
    }
    // The count is added before it is incremented, so the first generate after seeding adds 1.
    AddBe(c, 8u, ctr);
    if (++c.reseedCtr_au32[1] == 0u) c.reseedCtr_au32[0]++;
    c.state_u8 = kReady;
    return kvo_VTQ_RET_OK;
  }
  c.state_u8 = kError;
  return kvo_VTQ_ERR_STATE;
}

uint32 kvo_VTQ_Drbg_Sp800d90HashCalv01_GetStateLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) { return C(ctx).seedLen_u8; }

uint32 kvo_VTQ_Drbg_Sp800d90HashCalv01_GetMinEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) {
  // The cast is needed because MinEntropy takes a non-const context, though it only queries the
  // digest length.
  return MinEntropy(const_cast<Ctx&>(C(ctx)));
}

uint32 kvo_VTQ_Drbg_Sp800d90HashCalv01_GetMaxEntropyInputLen(const kvo_VTQ_Drbg_Cal_Ctx_ut* ctx) {
  (void)ctx;
  return 0xFFFFFFFFu;
}

// A non-null reseed entry is what makes kvo_VTQ_Drbg_Cal_HasReseed return TRUE.
const kvo_VTQ_Drbg_Cal_Descr_st kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s = {
    {sizeof(kvo_VTQ_Drbg_Sp800d90HashCalv01_Ctx_st), "Sp800d90Hash[01]", 0x01u},
    kvo_VTQ_Drbg_Sp800d90HashCalv01_Init,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_Instantiate,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_Reseed,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_Generate,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_GetStateLen,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_GetMinEntropyInputLen,
    kvo_VTQ_Drbg_Sp800d90HashCalv01_GetMaxEntropyInputLen,
};

}  // extern "C"
