// RIPEMD-160, SHA-1, SHA-256 and SHA-512: initial values, compression
// functions and descriptors over the engines of kvo_VTQ_Hash_Cal.cpp.
#include "kvo_VTQ_Core.h"
#include "kvo_VTQ_Hash.h"
#include "vecu_ByteOrder.h"

namespace {

// Reduces messages to digests for four hashes by supplying the per-algorithm parts that a shared
// buffering engine calls back. A Start function zeroes the byte count and loads the initial state,
// Update and Finish pass the context to the engine with a constant engine descriptor, and the
// engine calls the matching Compress for each full block. The chaining state lives in the context
// union and is changed only by Start and Compress. Start must come before the first Update, and
// again after Finish, because padding is compressed into the same state. The descriptors at the
// end expose each algorithm to the dispatch layer.
inline uint32 Rol(uint32 x, uint32 n) { return kvo_VTQ_Core_BitOps_Rol(x, n); }
inline uint32 Ror(uint32 x, uint32 n) { return kvo_VTQ_Core_BitOps_Ror(x, n); }
// n must lie in 1..63: with n = 0 the left shift would be by 64, which is undefined for a 64-bit
// value. The calls in SHA-512 use constants from 1 to 61.
inline uint64 Ror64(uint64 x, uint32 n) { return (x >> n) | (x << (64u - n)); }

// Element 0 is the high word and element 1 the low word of the byte count. The message buffer
// needs no clearing, because the engine derives its fill level from this count and so ignores
// stale bytes.
void ResetCount(kvo_VTQ_Hash_B512L64_AbstractCtx_st& e) {
  e.totalLen_au32[0] = 0u;
  e.totalLen_au32[1] = 0u;
}

}  // namespace

extern "C" {

// ---- RIPEMD-160 ----

const uint8 kvo_VTQ_Hash_Ripemd160v20_rho_au8[16] = {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};

// Rotation of message word X[k] in round j (both lines): entry 16j + k.
const uint8 kvo_VTQ_Hash_Ripemd160v20_SL_au8[80] = {
    11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
    12, 13, 11, 15, 6,  9,  9,  7,  12, 15, 11, 13, 7,  8,  7,  7,   //
    13, 15, 14, 11, 7,  7,  6,  8,  13, 14, 13, 12, 5,  5,  6,  9,   //
    14, 11, 12, 14, 8,  6,  5,  5,  15, 12, 15, 14, 9,  9,  8,  6,   //
    15, 12, 13, 13, 9,  5,  8,  6,  14, 11, 12, 11, 8,  6,  5,  5,
};

// Applies the permutation rho roundIdx times to a message word index. RhoT(2, 0) goes 0 -> 7 -> 3
// and returns 3; with roundIdx = 0 the index comes back unpermuted.
uint8 kvo_VTQ_Hash_Ripemd160v20_RhoT(uint32 roundIdx, uint32 i) {
  for (uint32 r = 0; r < roundIdx; r++) i = kvo_VTQ_Hash_Ripemd160v20_rho_au8[i & 15u];
  return (uint8)i;
}

}  // extern "C"

namespace {

// Boolean function of round j, for j in 0..4; default serves j = 4. The left line calls it with j
// and the right line with 4 - j, so the two lines run through the functions in opposite order.
inline uint32 RmdF(uint32 j, uint32 x, uint32 y, uint32 z) {
  switch (j) {
    case 0: return x ^ y ^ z;
    case 1: return (x & y) | (~x & z);
    case 2: return (x | ~y) ^ z;
    case 3: return (x & z) | (y & ~z);
    default: return x ^ (y | ~z);
  }
}

// Message word order of all 80 steps, built at compile time so that Compress needs only a lookup.
// Entry 16j + i belongs to step i of round j.
struct RmdOrder {
  uint8 left[80];   // message word index of each step, left line
  uint8 right[80];  // right line: rho^j(pi(i)), pi(i) = 9i + 5 mod 16
  constexpr RmdOrder() : left(), right() {
    // Must hold the same values as kvo_VTQ_Hash_Ripemd160v20_rho_au8, or the step order here and
    // RhoT would disagree.
    const uint8 rho[16] = {7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8};
    for (uint32 i = 0; i < 16u; i++) {
      uint32 l = i;
      // Start of the right line: i = 0 gives 5, i = 1 gives 14, i = 2 gives 23 & 15 = 7.
      uint32 r = (9u * i + 5u) & 15u;
      for (uint32 j = 0; j < 5u; j++) {
        // Stored before rho is applied, so round 0 of the left line is the plain order 0..15. Then
        // left[16] = rho[0] = 7 and right[16] = rho[5] = 6.
        left[16u * j + i] = (uint8)l;
        right[16u * j + i] = (uint8)r;
        l = rho[l];
        r = rho[r];
      }
    }
  }
};
constexpr RmdOrder kRmdOrder{};
// Additive constants per round, left line here and right line below. The left line adds nothing in
// round 0, the right line nothing in round 4.
constexpr uint32 kRmdKl[5] = {0x00000000u, 0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xA953FD4Eu};
constexpr uint32 kRmdKr[5] = {0x50A28BE6u, 0x5C4DD124u, 0x6D703EF3u, 0x7A6D76E9u, 0x00000000u};

}  // namespace

extern "C" {

// Runs two independent lines of 80 steps from the same chaining value over the same 64-byte block,
// then folds both into the state. They differ in word order, rotation, constant and the order of
// the boolean functions.
void kvo_VTQ_Hash_Ripemd160v20_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8) {
  uint32* h = ctx->ripemd160_s.state_au32;
  uint32 x[16];
  // RIPEMD-160 reads its words low byte first, unlike the SHA functions below.
  for (uint32 i = 0; i < 16u; i++) x[i] = vecu::ReadLe32(block_pau8 + 4u * i);
  uint32 al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
  uint32 ar = al, br = bl, cr = cl, dr = dl, er = el;
  for (uint32 s = 0; s < 80u; s++) {
    const uint32 j = s / 16u;
    const uint32 kl = kRmdOrder.left[s];
    const uint32 kr = kRmdOrder.right[s];
    // The rotation table is indexed by message word, not by step. In step 16 the left line has j =
    // 1 and kl = 7, so it takes entry 23, a rotation by 7; in step 0 the right line has kr = 5 and
    // rotates by 8.
    uint32 t = Rol(al + RmdF(j, bl, cl, dl) + x[kl] + kRmdKl[j], kvo_VTQ_Hash_Ripemd160v20_SL_au8[16u * j + kl]) + el;
    // The registers move only after t is computed, since t needs the old values of all five. Each
    // assignment then reads a register that has not been overwritten yet.
    al = el;
    el = dl;
    dl = Rol(cl, 10u);
    cl = bl;
    bl = t;
    // The right line may reuse t because bl has already taken the left result.
    t = Rol(ar + RmdF(4u - j, br, cr, dr) + x[kr] + kRmdKr[j], kvo_VTQ_Hash_Ripemd160v20_SL_au8[16u * j + kr]) + er;
    ar = er;
    er = dr;
    dr = Rol(cr, 10u);
    cr = br;
    br = t;
  }
  // The new h[0] waits in t until the end, because the new h[4] still needs the old h[0]. The
  // lines between each read the next element of h before it is overwritten.
  const uint32 t = h[1] + cl + dr;
  h[1] = h[2] + dl + er;
  h[2] = h[3] + el + ar;
  h[3] = h[4] + al + br;
  h[4] = h[0] + bl + cr;
  h[0] = t;
}

}  // extern "C"

// ---- SHA-1 ----

extern "C" void kvo_VTQ_Hash_ShaOne160v21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8) {
  // Works directly on the chaining state; the registers a to e are copies, and h changes only in
  // the final additions.
  uint32* h = ctx->shaOne160_s.state_au32;
  // A ring of 16 words replaces the full 80-word schedule, since a new word depends only on the 16
  // before it.
  uint32 w[16];
  for (uint32 i = 0; i < 16u; i++) w[i] = vecu::ReadBe32(block_pau8 + 4u * i);
  uint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (uint32 t = 0; t < 80u; t++) {
    // Modulo 16, t + 13, t + 8, t + 2 and t stand for t - 3, t - 8, t - 14 and t - 16. At t = 16
    // the slots 13, 8, 2 and 0 are combined and the result replaces slot 0, which is not needed
    // again.
    if (t >= 16u) w[t & 15u] = Rol(w[(t + 13u) & 15u] ^ w[(t + 8u) & 15u] ^ w[(t + 2u) & 15u] ^ w[t & 15u], 1u);
    uint32 f;
    uint32 k;
    if (t < 20u) {
      // Bitwise choice: a 1 in b selects the bit of c, a 0 the bit of d.
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40u) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60u) {
      // Bitwise majority of b, c and d.
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    // Computed before the registers shift, as it uses the old value of each. Sums wrap modulo
    // 2^32, as SHA-1 requires.
    const uint32 tmp = Rol(a, 5u) + f + e + k + w[t & 15u];
    e = d;
    d = c;
    c = Rol(b, 30u);
    b = a;
    a = tmp;
  }
  // Adding the old state to the result keeps the block function from being run backwards; without
  // it each step could be undone.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

// ---- SHA-256 ----

extern "C" const uint32 kvo_VTQ_Hash_ShaTwo2xxv21_k_au32[64] = {
    0x428A2F98U, 0x71374491U, 0xB5C0FBCFU, 0xE9B5DBA5U, 0x3956C25BU, 0x59F111F1U, 0x923F82A4U, 0xAB1C5ED5U,
    0xD807AA98U, 0x12835B01U, 0x243185BEU, 0x550C7DC3U, 0x72BE5D74U, 0x80DEB1FEU, 0x9BDC06A7U, 0xC19BF174U,
    0xE49B69C1U, 0xEFBE4786U, 0x0FC19DC6U, 0x240CA1CCU, 0x2DE92C6FU, 0x4A7484AAU, 0x5CB0A9DCU, 0x76F988DAU,
    0x983E5152U, 0xA831C66DU, 0xB00327C8U, 0xBF597FC7U, 0xC6E00BF3U, 0xD5A79147U, 0x06CA6351U, 0x14292967U,
    0x27B70A85U, 0x2E1B2138U, 0x4D2C6DFCU, 0x53380D13U, 0x650A7354U, 0x766A0ABBU, 0x81C2C92EU, 0x92722C85U,
    0xA2BFE8A1U, 0xA81A664BU, 0xC24B8B70U, 0xC76C51A3U, 0xD192E819U, 0xD6990624U, 0xF40E3585U, 0x106AA070U,
    0x19A4C116U, 0x1E376C08U, 0x2748774CU, 0x34B0BCB5U, 0x391C0CB3U, 0x4ED8AA4AU, 0x5B9CCA4FU, 0x682E6FF3U,
    0x748F82EEU, 0x78A5636FU, 0x84C87814U, 0x8CC70208U, 0x90BEFFFAU, 0xA4506CEBU, 0xBEF9A3F7U, 0xC67178F2U,
};

// Same scheme as SHA-1 with eight registers and 64 rounds: expand the schedule in a 16-word ring,
// run the rounds on copies, then add them to the state.
extern "C" void kvo_VTQ_Hash_ShaTwo2xxv21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8) {
  uint32* h = ctx->shaTwo256_s.state_au32;
  uint32 w[16];
  for (uint32 i = 0; i < 16u; i++) w[i] = vecu::ReadBe32(block_pau8 + 4u * i);
  uint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  for (uint32 t = 0; t < 64u; t++) {
    if (t >= 16u) {
      // t + 1 and t + 14 modulo 16 are t - 15 and t - 2. At t = 16 these are slots 1 and 14.
      const uint32 w15 = w[(t + 1u) & 15u];
      const uint32 w2 = w[(t + 14u) & 15u];
      // The last term is a plain shift, not a rotation, here and in s1; the bits shifted out are
      // dropped.
      const uint32 s0 = Ror(w15, 7u) ^ Ror(w15, 18u) ^ (w15 >> 3);
      const uint32 s1 = Ror(w2, 17u) ^ Ror(w2, 19u) ^ (w2 >> 10);
      // The slot still holds the word of round t - 16, so += supplies that term of the sum. t + 9
      // modulo 16 is t - 7.
      w[t & 15u] += s0 + w[(t + 9u) & 15u] + s1;
    }
    // t1 mixes in the round constant and message word; it feeds both the new e and the new a,
    // whereas t2 depends only on a, b and c.
    const uint32 t1 = hh + (Ror(e, 6u) ^ Ror(e, 11u) ^ Ror(e, 25u)) + ((e & f) ^ (~e & g)) +
                      kvo_VTQ_Hash_ShaTwo2xxv21_k_au32[t] + w[t & 15u];
    const uint32 t2 = (Ror(a, 2u) ^ Ror(a, 13u) ^ Ror(a, 22u)) + ((a & b) ^ (a & c) ^ (b & c));
    // Moves from the last register to the first so that no value is lost. The new e needs the old
    // d, so it is set before d is overwritten.
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += hh;
}

// ---- SHA-512 ----

extern "C" const uint32 kvo_VTQ_Hash_ShaTwo5xxv21_kh_au32[80] = {
    0x428A2F98U, 0x71374491U, 0xB5C0FBCFU, 0xE9B5DBA5U, 0x3956C25BU, 0x59F111F1U, 0x923F82A4U, 0xAB1C5ED5U,
    0xD807AA98U, 0x12835B01U, 0x243185BEU, 0x550C7DC3U, 0x72BE5D74U, 0x80DEB1FEU, 0x9BDC06A7U, 0xC19BF174U,
    0xE49B69C1U, 0xEFBE4786U, 0x0FC19DC6U, 0x240CA1CCU, 0x2DE92C6FU, 0x4A7484AAU, 0x5CB0A9DCU, 0x76F988DAU,
    0x983E5152U, 0xA831C66DU, 0xB00327C8U, 0xBF597FC7U, 0xC6E00BF3U, 0xD5A79147U, 0x06CA6351U, 0x14292967U,
    0x27B70A85U, 0x2E1B2138U, 0x4D2C6DFCU, 0x53380D13U, 0x650A7354U, 0x766A0ABBU, 0x81C2C92EU, 0x92722C85U,
    0xA2BFE8A1U, 0xA81A664BU, 0xC24B8B70U, 0xC76C51A3U, 0xD192E819U, 0xD6990624U, 0xF40E3585U, 0x106AA070U,
    0x19A4C116U, 0x1E376C08U, 0x2748774CU, 0x34B0BCB5U, 0x391C0CB3U, 0x4ED8AA4AU, 0x5B9CCA4FU, 0x682E6FF3U,
    0x748F82EEU, 0x78A5636FU, 0x84C87814U, 0x8CC70208U, 0x90BEFFFAU, 0xA4506CEBU, 0xBEF9A3F7U, 0xC67178F2U,
    0xCA273ECEU, 0xD186B8C7U, 0xEADA7DD6U, 0xF57D4F7FU, 0x06F067AAU, 0x0A637DC5U, 0x113F9804U, 0x1B710B35U,
    0x28DB77F5U, 0x32CAAB7BU, 0x3C9EBE0AU, 0x431D67C4U, 0x4CC5D4BEU, 0x597F299CU, 0x5FCB6FABU, 0x6C44198CU,
};

// Low halves of the 80 round constants; the table above holds the high halves, and both must keep
// the same order. Entry 0 of each gives 0x428A2F98D728AE22. The first 64 high halves equal the
// SHA-256 constants.
extern "C" const uint32 kvo_VTQ_Hash_ShaTwo5xxv21_kl_au32[80] = {
    0xD728AE22U, 0x23EF65CDU, 0xEC4D3B2FU, 0x8189DBBCU, 0xF348B538U, 0xB605D019U, 0xAF194F9BU, 0xDA6D8118U,
    0xA3030242U, 0x45706FBEU, 0x4EE4B28CU, 0xD5FFB4E2U, 0xF27B896FU, 0x3B1696B1U, 0x25C71235U, 0xCF692694U,
    0x9EF14AD2U, 0x384F25E3U, 0x8B8CD5B5U, 0x77AC9C65U, 0x592B0275U, 0x6EA6E483U, 0xBD41FBD4U, 0x831153B5U,
    0xEE66DFABU, 0x2DB43210U, 0x98FB213FU, 0xBEEF0EE4U, 0x3DA88FC2U, 0x930AA725U, 0xE003826FU, 0x0A0E6E70U,
    0x46D22FFCU, 0x5C26C926U, 0x5AC42AEDU, 0x9D95B3DFU, 0x8BAF63DEU, 0x3C77B2A8U, 0x47EDAEE6U, 0x1482353BU,
    0x4CF10364U, 0xBC423001U, 0xD0F89791U, 0x0654BE30U, 0xD6EF5218U, 0x5565A910U, 0x5771202AU, 0x32BBD1B8U,
    0xB8D2D0C8U, 0x5141AB53U, 0xDF8EEB99U, 0xE19B48A8U, 0xC5C95A63U, 0xE3418ACBU, 0x7763E373U, 0xD6B2B8A3U,
    0x5DEFB2FCU, 0x43172F60U, 0xA1F0AB72U, 0x1A6439ECU, 0x23631E28U, 0xDE82BDE9U, 0xB2C67915U, 0xE372532BU,
    0xEA26619CU, 0x21C0C207U, 0xCDE0EB1EU, 0xEE6ED178U, 0x72176FBAU, 0xA2C898A6U, 0xBEF90DAEU, 0x131C471BU,
    0x23047D84U, 0x40C72493U, 0x15C9BEBCU, 0x9C100D4CU, 0xCB3E42B6U, 0xFC657E2AU, 0x3AD6FAECU, 0x4A475817U,
};

// SHA-512 follows the SHA-256 flow with 64-bit words, a 128-byte block, 80 rounds and its own
// rotation counts.
extern "C" void kvo_VTQ_Hash_ShaTwo5xxv21_Compress(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint8* block_pau8) {
  kvo_VTQ_u64_st* h = ctx->shaTwo512_s.state_au64;
  uint64 w[16];
  for (uint32 i = 0; i < 16u; i++) w[i] = vecu::ReadBe64(block_pau8 + 8u * i);
  uint64 a = h[0].u64_u64, b = h[1].u64_u64, c = h[2].u64_u64, d = h[3].u64_u64;
  uint64 e = h[4].u64_u64, f = h[5].u64_u64, g = h[6].u64_u64, hh = h[7].u64_u64;
  for (uint32 t = 0; t < 80u; t++) {
    if (t >= 16u) {
      // Same ring offsets as in SHA-256: t - 15 here, t - 2 next, and t - 7 in the sum.
      const uint64 w15 = w[(t + 1u) & 15u];
      const uint64 w2 = w[(t + 14u) & 15u];
      const uint64 s0 = Ror64(w15, 1u) ^ Ror64(w15, 8u) ^ (w15 >> 7);
      const uint64 s1 = Ror64(w2, 19u) ^ Ror64(w2, 61u) ^ (w2 >> 6);
      w[t & 15u] += s0 + w[(t + 9u) & 15u] + s1;
    }
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    const uint64 k = ((uint64)kvo_VTQ_Hash_ShaTwo5xxv21_kh_au32[t] << 32) | kvo_VTQ_Hash_ShaTwo5xxv21_kl_au32[t];
    const uint64 t1 = hh + (Ror64(e, 14u) ^ Ror64(e, 18u) ^ Ror64(e, 41u)) + ((e & f) ^ (~e & g)) + k + w[t & 15u];
    const uint64 t2 = (Ror64(a, 28u) ^ Ror64(a, 34u) ^ Ror64(a, 39u)) + ((a & b) ^ (a & c) ^ (b & c));
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0].u64_u64 += a;
  h[1].u64_u64 += b;
  h[2].u64_u64 += c;
  h[3].u64_u64 += d;
  h[4].u64_u64 += e;
  h[5].u64_u64 += f;
  h[6].u64_u64 += g;
  h[7].u64_u64 += hh;
}

// ---- engine descriptors, Start/Update/Finish, descriptors ----

namespace {

// TRUE selects little-endian output for both the length field and the digest; the SHA engines use
// big-endian. The 9 is the least padding possible: one byte 0x80 plus eight length bytes.
constexpr kvo_VTQ_Hash_B512L64_Descr_st kRipemd160Engine = {kvo_VTQ_Hash_Ripemd160v20_Compress, TRUE, 20u, 20u,
                                                            64u, 9u};
constexpr kvo_VTQ_Hash_B512L64_Descr_st kShaOne160Engine = {kvo_VTQ_Hash_ShaOne160v21_Compress, FALSE, 20u, 20u,
                                                            64u, 9u};
constexpr kvo_VTQ_Hash_B512L64_Descr_st kShaTwo256Engine = {kvo_VTQ_Hash_ShaTwo2xxv21_Compress, FALSE, 32u, 32u,
                                                            64u, 9u};
// The least padding is 17 here, as the length field takes 16 bytes after the 0x80 byte.
constexpr kvo_VTQ_Hash_B1024L128_Descr_st kShaTwo512Engine = {kvo_VTQ_Hash_ShaTwo5xxv21_Compress, FALSE, 64u, 64u,
                                                              128u, 17u};

constexpr uint32 kShaTwo256Iv[8] = {
    0x6A09E667U, 0xBB67AE85U, 0x3C6EF372U, 0xA54FF53AU, 0x510E527FU, 0x9B05688CU, 0x1F83D9ABU, 0x5BE0CD19U,
};
// The high half of each word equals the SHA-256 initial value at the same index.
constexpr uint64 kShaTwo512Iv[8] = {
    0x6A09E667F3BCC908ULL, 0xBB67AE8584CAA73BULL, 0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL,
    0x510E527FADE682D1ULL, 0x9B05688C2B3E6C1FULL, 0x1F83D9ABFB41BD6BULL, 0x5BE0CD19137E2179ULL,
};

}  // namespace

extern "C" {

// The count is written through ripemd160_s but the engine reads it through b512L64_s, so both
// members must place the engine part at the same position in the union. The same holds for the
// other Start functions.
void kvo_VTQ_Hash_Ripemd160v20_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx) {
  static constexpr uint32 kIv[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  ResetCount(ctx->ripemd160_s.engine_s);
  for (uint32 i = 0; i < 5u; i++) ctx->ripemd160_s.state_au32[i] = kIv[i];
}

void kvo_VTQ_Hash_ShaOne160v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx) {
  // The same five words as for RIPEMD-160; the two hashes differ in their compression, not in
  // their starting state.
  static constexpr uint32 kIv[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  ResetCount(ctx->shaOne160_s.engine_s);
  for (uint32 i = 0; i < 5u; i++) ctx->shaOne160_s.state_au32[i] = kIv[i];
}

void kvo_VTQ_Hash_ShaTwo256v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx) {
  ResetCount(ctx->shaTwo256_s.engine_s);
  for (uint32 i = 0; i < 8u; i++) ctx->shaTwo256_s.state_au32[i] = kShaTwo256Iv[i];
}

// Clears the count itself, since ResetCount takes only the engine context of the 64-byte block
// hashes.
void kvo_VTQ_Hash_ShaTwo512v21_Start(kvo_VTQ_Hash_Cal_Ctx_ut* ctx) {
  ctx->shaTwo512_s.engine_s.totalLen_au64[0].u64_u64 = 0u;
  ctx->shaTwo512_s.engine_s.totalLen_au64[1].u64_u64 = 0u;
  for (uint32 i = 0; i < 8u; i++) ctx->shaTwo512_s.state_au64[i].u64_u64 = kShaTwo512Iv[i];
}

// This and the other Update functions only bind an engine descriptor. The context must have been
// started for the same algorithm, as nothing here checks which union member is in use.
void kvo_VTQ_Hash_Ripemd160v20_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  kvo_VTQ_Hash_B512L64_Update(ctx, inputLen_l, input_pau8, &kRipemd160Engine);
}
void kvo_VTQ_Hash_ShaOne160v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  kvo_VTQ_Hash_B512L64_Update(ctx, inputLen_l, input_pau8, &kShaOne160Engine);
}
void kvo_VTQ_Hash_ShaTwo256v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  kvo_VTQ_Hash_B512L64_Update(ctx, inputLen_l, input_pau8, &kShaTwo256Engine);
}
void kvo_VTQ_Hash_ShaTwo512v21_Update(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 inputLen_l, const uint8* input_pau8) {
  kvo_VTQ_Hash_B1024L128_Update(ctx, inputLen_l, input_pau8, &kShaTwo512Engine);
}

// The state is passed separately because the engine context does not tell the shared code where
// each algorithm keeps it. A digestLen_l above 20 is rejected by the engine.
kvo_VTQ_Ret_t kvo_VTQ_Hash_Ripemd160v20_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8) {
  return kvo_VTQ_Hash_B512L64_Finish(ctx, digestLen_l, digest_pau8, &kRipemd160Engine, ctx->ripemd160_s.state_au32);
}
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaOne160v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8) {
  return kvo_VTQ_Hash_B512L64_Finish(ctx, digestLen_l, digest_pau8, &kShaOne160Engine, ctx->shaOne160_s.state_au32);
}
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaTwo256v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8) {
  return kvo_VTQ_Hash_B512L64_Finish(ctx, digestLen_l, digest_pau8, &kShaTwo256Engine, ctx->shaTwo256_s.state_au32);
}
// Passes 64-bit state words, so it needs the other engine's Finish; up to 64 digest bytes are
// accepted.
kvo_VTQ_Ret_t kvo_VTQ_Hash_ShaTwo512v21_Finish(kvo_VTQ_Hash_Cal_Ctx_ut* ctx, const uint32 digestLen_l,
                                               uint8* digest_pau8) {
  return kvo_VTQ_Hash_B1024L128_Finish(ctx, digestLen_l, digest_pau8, &kShaTwo512Engine,
                                       ctx->shaTwo512_s.state_au64);
}

// DIGEST fills both the digest and the state length, which fits these four hashes because they
// output their whole state. A truncated hash such as SHA-224 would need two separate values. The
// sizes repeat those of the engine descriptors and must agree with them.
#define KVO_VTQ_HASH_DESCR(NAME, CTX, LABEL, VARIANT, DIGEST, BLOCK, MINPAD)                          \
  const kvo_VTQ_Hash_Cal_Descr_st kvo_VTQ_Hash_##NAME##_calDescr_s = {                                 \
      {sizeof(CTX), LABEL, VARIANT}, kvo_VTQ_Hash_##NAME##_Start, kvo_VTQ_Hash_##NAME##_Update,        \
      kvo_VTQ_Hash_##NAME##_Finish,  DIGEST,                      DIGEST,                              \
      BLOCK,                         MINPAD};
// NAME is pasted into the descriptor name and the three function names, so it must match them
// exactly. The hash table refers to the resulting kvo_VTQ_Hash_Ripemd160v20_calDescr_s and its
// siblings.
KVO_VTQ_HASH_DESCR(Ripemd160v20, kvo_VTQ_Hash_Ripemd160v20_Ctx_st, "Ripemd160[20]", 0x20u, 20u, 64u, 9u)
KVO_VTQ_HASH_DESCR(ShaOne160v21, kvo_VTQ_Hash_ShaOne160v21_Ctx_st, "ShaOne160[21]", 0x21u, 20u, 64u, 9u)
KVO_VTQ_HASH_DESCR(ShaTwo256v21, kvo_VTQ_Hash_ShaTwo256v21_Ctx_st, "ShaTwo256[21]", 0x21u, 32u, 64u, 9u)
KVO_VTQ_HASH_DESCR(ShaTwo512v21, kvo_VTQ_Hash_ShaTwo512v21_Ctx_st, "ShaTwo512[21]", 0x21u, 64u, 128u, 17u)
#undef KVO_VTQ_HASH_DESCR

}  // extern "C"
