// Unit tests of the multi-precision layer and the step-wise exponentiation:
// the boundaries of the conversions, the Montgomery working length, the
// step counts, and the refusals. Random values against Python's integers
// are in tests/system/oracle_vtq.py.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kvo_VTQ.h"

namespace {

using Limbs = std::vector<kvo_VTQ_PkC_Mpi_Limb_t>;
using Bytes = std::vector<uint8>;

// Bundles the exponentiation context with the limb buffer it works in. InitRun gets only the
// context, so the buffer and the context have to stay together from InitPrepare to the last
// PowRun; copying an Exp after Init would leave the copy's context tied to the buffer of the first
// one.
struct Exp {
  Limbs work = Limbs(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS);
  kvo_VTQ_PkC_GigaEXPv1101_Ctx_st ctx{};
  // Counts InitRun calls and is not reset by Init, so a step count read from it holds for a single
  // Init per object.
  unsigned initRuns = 0;

  // Prepares the modulus and then steps InitRun until it stops returning AGAIN. The loop condition
  // also admits OK because a successful InitPrepare returns OK before any step has run; the OK of
  // InitRun leaves through the break. An error from either call drops out of the condition and is
  // returned. Reaching the limit returns AGAIN, so a setup that never ends shows up as a failed
  // comparison instead of a hanging test.
  kvo_VTQ_Ret_t Init(const Bytes& mod) {
    kvo_VTQ_Ret_t r = kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&ctx, work.data(), static_cast<uint32>(mod.size()), mod.data());
    while ((r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) && initRuns < 1000000u) {
      r = kvo_VTQ_PkC_GigaEXPv1101_InitRun(&ctx);
      initRuns++;
      if (r == kvo_VTQ_RET_OK) break;
    }
    return r;
  }
  // power = base^e; the number of PowRun calls in runs.
  kvo_VTQ_Ret_t Pow(const Bytes& e, const Limbs& base, Limbs& power, unsigned& runs) {
    // Cleared before PowPrepare, so a refused request reports zero runs and not the count of an
    // earlier power.
    runs = 0;
    kvo_VTQ_Ret_t r = kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&ctx, static_cast<uint32>(e.size()), e.data(), base.data(),
                                                          power.data());
    if (r != kvo_VTQ_RET_OK) return r;
    do {
      // Each step gets the same exponent, base and result pointers as PowPrepare; the caller's
      // vectors must not be resized until the loop ends.
      r = kvo_VTQ_PkC_GigaEXPv1101_PowRun(&ctx, static_cast<uint32>(e.size()), e.data(), base.data(), power.data());
      runs++;
    } while (r == kvo_VTQ_RET_AGAIN && runs < 1000000u);
    return r;
  }
};

// Gives a small value in the full 65 limbs, the largest working length of the exponentiation. The
// vector constructor clears the upper limbs, so results can be compared with it limb by limb.
Limbs Num(uint32 v) {
  Limbs n(65);
  n[0] = v;
  return n;
}

TEST(VtqMpi, OctetStringConversionsAndTheirLimits) {
  // Filled with a pattern so that the zeros expected in limbs 1 to 3 can only come from the
  // conversion.
  Limbs a(4, 0xEEEEEEEEu);
  const Bytes one{0x01, 0x02, 0x03};
  ASSERT_EQ(kvo_VTQ_PkC_Mpi_FromOS(4, 3, one.data(), a.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(a, (Limbs{0x010203u, 0, 0, 0}));  // limb 0 only, the rest cleared
  // Four limbs hold 16 bytes, so 17 is the first length that does not fit. The length check goes
  // by bytes given; a length of zero is refused with the same code.
  const Bytes big(17, 0xFF);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_FromOS(4, 17, big.data(), a.data()), kvo_VTQ_ERR_INPUT_LEN);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_FromOS(4, 0, big.data(), a.data()), kvo_VTQ_ERR_INPUT_LEN);

  Limbs v(65, 0u);
  // Bit 63 * 32 + 31 = 2047 is the top bit, so the value needs exactly 256 bytes although the
  // array has room for 260. A buffer of 255 is one short: the limit depends on the value, not on
  // the number of limbs.
  v[63] = 0x80000000u;  // a 256-byte value
  Bytes out(255, 0xAA);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ToOS(65, v.data(), 255, out.data()), kvo_VTQ_ERR_BUFSIZE);
  EXPECT_EQ(out, Bytes(255, 0xAA));  // nothing written
  // Zero fits any length here: two limbs go into 5 bytes, fewer than the 8 the limbs occupy, and
  // all 5 are written as zeros.
  Limbs zero(2, 0u);
  Bytes z(5, 0xAA);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ToOS(2, zero.data(), 5, z.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(z, Bytes(5, 0u));
}

TEST(VtqMpi, CompareAndNegatedInverse) {
  // Limb 0 is the least significant. Both numbers share the upper limb 7, so the order is decided
  // by 5 against 6 in limb 0.
  const Limbs a{5, 7}, b{6, 7};
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_Compare(2, a.data(), a.data()), 0);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_Compare(2, a.data(), b.data()), -1);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_Compare(2, b.data(), a.data()), 1);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_CompareU8(2, a.data(), 5), 1);  // a limb above limb 0 is set
  // With no limbs there is nothing to compare, and the answer is -1 even against 0; a caller
  // cannot take a length of zero as the value zero.
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_CompareU8(0, a.data(), 0), -1);
  std::mt19937 rng(9);
  for (int i = 0; i < 1000; i++) {
    // Only odd numbers have an inverse modulo 2^32, hence the forced low bit. The product wraps in
    // 32 bits and must be -1: for 3 the negated inverse is 0x55555555, and 3 * 0x55555555 =
    // 0xFFFFFFFF.
    const uint32 odd = static_cast<uint32>(rng()) | 1u;
    EXPECT_EQ(odd * kvo_VTQ_PkC_Mpi_InvNegModR(odd), 0xFFFFFFFFu) << odd;
  }
}

TEST(VtqMpi, StepCountsOfProductReductionAndInversion) {
  const Limbs one{1, 0, 0};
  const Limbs mod{0xFFFFFFF1u, 0xFFFFFFFFu, 7u};
  // The inversion is given 12 limbs of work space for 3-limb numbers, four times the length.
  Limbs work(12), dst(3);
  kvo_VTQ_PkC_Mpi_ModInvertCtx_st inv;
  kvo_VTQ_PkC_Mpi_ModInvertPrepare(&inv, 3, work.data());
  // The inverse of 1 is 1 for any modulus above 1, so the result is known and the test can pin the
  // number of calls: two that ask for more and one that ends.
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ModInvertRun(&inv, one.data(), mod.data(), dst.data()), kvo_VTQ_RET_AGAIN);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ModInvertRun(&inv, one.data(), mod.data(), dst.data()), kvo_VTQ_RET_AGAIN);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ModInvertRun(&inv, one.data(), mod.data(), dst.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(dst, one);
  // a common factor: refused, where halving a zero would never end
  const Limbs three{3, 0, 0}, nine{9, 0, 0};
  kvo_VTQ_Ret_t r;
  int calls = 0;
  do {
    r = kvo_VTQ_PkC_Mpi_ModInvertRun(&inv, three.data(), nine.data(), dst.data());
  } while (r == kvo_VTQ_RET_AGAIN && ++calls < 100);
  EXPECT_EQ(r, kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(inv.state_u8, 0xF0u);

  const Limbs m{0xFFFFFFFFu, 2, 3}, s{4, 0xFFFFFFFFu, 6};
  // A product of two 3-limb numbers needs 6 limbs.
  Limbs d(6);
  kvo_VTQ_PkC_Mpi_MultiplyCtx_st mul;
  kvo_VTQ_PkC_Mpi_MultiplyPrepare(&mul);
  calls = 0;
  do {
    r = kvo_VTQ_PkC_Mpi_MultiplyRun(&mul, 3, m.data(), s.data(), d.data());
    calls++;
  } while (r == kvo_VTQ_RET_AGAIN && calls < 1000);
  // The counter includes the closing call, so 3-limb operands take 5 calls. Only the step count is
  // checked here, not the product.
  EXPECT_EQ(calls, 3 + 2);

  // reducing N itself gives zero; a modulus with a top limb of 1 against a
  // full top limb of x ends in a few dozen calls, not billions
  struct Case {
    Limbs N, x, expect;
  } cases[] = {
      {{5, 1}, {5, 1, 0, 0}, {0, 0, 0, 0}},
      {{0x12345679u, 1}, {0, 0, 0, 0xFFFFFFFFu}, {}},
  };
  // Taken by non-const reference because the reduction works in place: x is overwritten with the
  // remainder. The first row has x = N = 2^32 + 5, which must leave zero; the second has
  // 0xFFFFFFFF * 2^96 over a modulus just above 2^32.
  for (auto& c : cases) {
    kvo_VTQ_PkC_Mpi_ModReductionCtx_st red;
    kvo_VTQ_PkC_Mpi_ModReductionPrepare(&red, 2, c.N.data(), 4);
    calls = 0;
    do {
      r = kvo_VTQ_PkC_Mpi_ModReductionRun(&red, c.N.data(), c.x.data());
    } while (r == kvo_VTQ_RET_AGAIN && ++calls < 1000);
    EXPECT_EQ(r, kvo_VTQ_RET_OK);
    EXPECT_LT(calls, 200);
    // The second row has an empty expectation, so only its call count and its cleared upper limbs
    // are checked.
    if (!c.expect.empty()) {
      EXPECT_EQ(c.x, c.expect);
    }
    // (2^96 - 2^64 ... ) mod (2^32 + 0x12345679) checked by the oracle; here x < N
    EXPECT_EQ(c.x[2] | c.x[3], 0u);
  }
}

// The setup count follows from the working length: 64 m minus the bit length of the modulus, plus
// one closing call. The first modulus has 62 bits and m = 2, so 128 - 62 + 1 = 67; the second has
// 63 bits and m = 3, so 192 - 63 + 1 = 130. One more bit in the top limb therefore costs a whole
// extra limb of working length.
TEST(VtqExp, WorkingLengthAndSetupSteps) {
  // top limb 0x3FFFFFFF: m = n; 0x40000000: m = n + 1 (2 limbs)
  struct Case {
    Bytes mod;
    uint16 n, m;
    unsigned initRuns;
  } cases[] = {
      {{0x3F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}, 2, 2, 64 * 2 - 62 + 1},
      {{0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 2, 3, 64 * 3 - 63 + 1},
  };
  for (const auto& c : cases) {
    Exp e;
    EXPECT_EQ(e.Init(c.mod), kvo_VTQ_RET_OK);
    EXPECT_EQ(e.ctx.modulusCtx_s.n_u16, c.n);
    EXPECT_EQ(e.ctx.modulusCtx_s.m_u16, c.m);
    EXPECT_EQ(e.initRuns, c.initRuns);
    // products take 2 m + 1 calls
    kvo_VTQ_PkC_MontyMULv01_MulPrepare(&e.ctx.mulCtx_s, e.work.data(), e.work.data(), e.work.data() + 65);
    unsigned calls = 0;
    // The loop body runs only for AGAIN, so the final call is not in the counter and is added
    // below: 5 calls for m = 2, 7 for m = 3.
    while (calls < 100000u && kvo_VTQ_PkC_MontyMULv01_MulRun(&e.ctx.mulCtx_s, e.work.data(), e.work.data(),
                                                             e.work.data() + 65) == kvo_VTQ_RET_AGAIN) {
      calls++;
    }
    EXPECT_EQ(calls + 1, 2u * c.m + 1u);
  }
  // The top limb 0xC5C5C5C5 is above 0x40000000, so 64 limbs become m = 65, and 64 * 65 - 2048 =
  // 2112. The last byte is set to 1 because the modulus must be odd.
  Bytes m2048(256, 0xC5);
  m2048[255] = 0x01;
  Exp e;
  EXPECT_EQ(e.Init(m2048), kvo_VTQ_RET_OK);
  EXPECT_EQ(e.ctx.modulusCtx_s.m_u16, 65u);
  EXPECT_EQ(e.initRuns, 2113u);  // 2112 doublings and the closing call
}

// One prepared modulus serves all the powers below: neither a finished power nor a refused one
// calls for a new Init, and the state 0xD2 marks the context as ready for the next PowPrepare.
TEST(VtqExp, ExponentsBasesAndRefusals) {
  Bytes mod(256, 0xC5);
  mod[255] = 0x01;
  Exp e;
  ASSERT_EQ(e.Init(mod), kvo_VTQ_RET_OK);
  Limbs N(65);
  ASSERT_EQ(kvo_VTQ_PkC_Mpi_FromOS(65, 256, mod.data(), N.data()), kvo_VTQ_RET_OK);
  Limbs power(65);
  unsigned runs = 0;
  const Limbs base = Num(0x1234567u);
  for (const Bytes& one : {Bytes{1}, Bytes{0, 0, 1}}) {  // value 1 of any length
    EXPECT_EQ(e.Pow(one, base, power, runs), kvo_VTQ_RET_OK);
    EXPECT_EQ(power, base);
  }
  // The same exponent 65537 with and without two leading zero bytes must give the same power, so
  // the ladder has to start at the first set bit and not at the first byte.
  Limbs same(65);
  EXPECT_EQ(e.Pow({0x01, 0x00, 0x01}, base, power, runs), kvo_VTQ_RET_OK);
  EXPECT_EQ(e.Pow({0x00, 0x00, 0x01, 0x00, 0x01}, base, same, runs), kvo_VTQ_RET_OK);
  EXPECT_EQ(power, same);

  Limbs nMinus1 = N;
  // N is odd, so taking 1 from limb 0 cannot borrow from limb 1. The result is -1 modulo N, and
  // its square must be 1, which tests the largest base allowed.
  nMinus1[0] -= 1u;
  EXPECT_EQ(e.Pow({2}, nMinus1, power, runs), kvo_VTQ_RET_OK);
  EXPECT_EQ(power, Num(1));
  // The base must be below the modulus; N itself is the first value refused, and the context stays
  // ready.
  EXPECT_EQ(e.Pow({3}, N, power, runs), kvo_VTQ_ERR_INPUT_LEN);
  EXPECT_EQ(e.ctx.state_u8, 0xD2u);
  // an exponent without a set bit would never end the ladder: refused, state kept
  EXPECT_EQ(e.Pow({0, 0, 0}, base, power, runs), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(e.ctx.state_u8, 0xD2u);
  // A zero-length exponent is refused like one made of zero bytes.
  EXPECT_EQ(e.Pow({}, base, power, runs), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(e.Pow({2}, nMinus1, power, runs), kvo_VTQ_RET_OK);  // still usable

  // zero and even moduli: refused before the Montgomery setup reads them
  for (const Bytes& bad : {Bytes{0}, Bytes{0, 0, 0, 0}, Bytes{0x01, 0x00}, Bytes(256, 0xFE)}) {
    Exp z;
    EXPECT_EQ(kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&z.ctx, z.work.data(), static_cast<uint32>(bad.size()), bad.data()),
              kvo_VTQ_ERR_INVALID);
    EXPECT_EQ(z.ctx.state_u8, 0xF0u);
    EXPECT_EQ(kvo_VTQ_PkC_GigaEXPv1101_InitRun(&z.ctx), kvo_VTQ_ERR_STATE);
  }
  Exp big;
  const Bytes tooLong(261, 0x01);  // 65 limbs hold 260 bytes
  EXPECT_EQ(kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&big.ctx, big.work.data(), 261, tooLong.data()), kvo_VTQ_ERR_INPUT_LEN);
  // The value is odd and its 260 bytes fit the limbs, so the working length is the only ground for
  // refusing it.
  Bytes top(260, 0xFF);  // 65 limbs, top limb above 0x40000000: m would be 66
  EXPECT_EQ(kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&big.ctx, big.work.data(), 260, top.data()), kvo_VTQ_ERR_INPUT_LEN);
  // PowPrepare before the setup has run
  Exp fresh;
  // InitPrepare alone does not make the context ready: without the InitRun steps PowPrepare must
  // answer with a state error.
  ASSERT_EQ(kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&fresh.ctx, fresh.work.data(), 256, mod.data()), kvo_VTQ_RET_OK);
  const Bytes e3{3};
  EXPECT_EQ(kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&fresh.ctx, 1, e3.data(), base.data(), power.data()), kvo_VTQ_ERR_STATE);
}

TEST(VtqExp, LadderWorkIsTheSameForEveryExponentOfOneLength) {
  Bytes mod(128, 0x9B);
  mod[127] = 0x3D;
  Exp e;
  ASSERT_EQ(e.Init(mod), kvo_VTQ_RET_OK);
  Limbs power(65);
  unsigned light = 0, heavy = 0;
  // Both exponents have 128 significant bits, but the first has 2 bits set and the second all 128.
  // The leading 0x80 matters: without it the two would differ in bit length as well, and equal
  // counts would say nothing about the set bits.
  Bytes l(16, 0), h(16, 0xFF);
  l[0] = 0x80;
  l[15] = 0x01;
  ASSERT_EQ(e.Pow(l, Num(7), power, light), kvo_VTQ_RET_OK);
  ASSERT_EQ(e.Pow(h, Num(7), power, heavy), kvo_VTQ_RET_OK);
  EXPECT_EQ(light, heavy);
}

TEST(VtqExp, RandomModuliEndInBoundedStepsOrAreRefused) {
  // Outside input: random lengths and bytes (zero and even moduli among
  // them), random exponents; every call ends or is refused.
  std::mt19937 rng(1109);
  for (int i = 0; i < 60; i++) {
    // Lengths run from 1 to 262 bytes, two past the 260 that fit 65 limbs, so the length refusal
    // is reached too.
    Bytes mod(1 + rng() % 262);
    for (auto& b : mod) b = static_cast<uint8>(rng() % 4 == 0 ? 0 : rng());
    Exp e;
    const kvo_VTQ_Ret_t r = e.Init(mod);
    if (r != kvo_VTQ_RET_OK) {
      EXPECT_TRUE(r == kvo_VTQ_ERR_INVALID || r == kvo_VTQ_ERR_INPUT_LEN) << r;
      continue;
    }
    Bytes ex(1 + rng() % 8);
    for (auto& b : ex) b = static_cast<uint8>(rng() % 3 == 0 ? 0 : rng());
    Limbs power(65);
    unsigned runs = 0;
    // The base is 0 or 1. With a modulus of 1 the base 1 is not below the modulus, which is why
    // the length error is among the accepted answers.
    const kvo_VTQ_Ret_t p = e.Pow(ex, Num(rng() % 2), power, runs);
    EXPECT_TRUE(p == kvo_VTQ_RET_OK || p == kvo_VTQ_ERR_INVALID || p == kvo_VTQ_ERR_INPUT_LEN) << p;
    // At m = 65 a product takes 2 * 65 + 1 = 131 calls. Two products for each of at most 64
    // exponent bits, with the bits rounded up to 70 and 10 calls to spare, give 18350. Pow itself
    // stops only at a million, so a longer run is caught here. A refused request has zero runs and
    // passes.
    EXPECT_LT(runs, 70u * 2u * 131u + 10u);
  }
}

// ---------------------------------------------------------------- RSA keys

TEST(VtqRsa, RawKeyFormsAndLimits) {
  struct Case {
    const char* what;
    Bytes raw;
    kvo_VTQ_Ret_t ret;
  } pubs[] = {
      {"2-byte modulus, 1-byte exponent", {0xA1, 0, 2, 0, 1, 0xC3, 0x55, 0x03}, kvo_VTQ_RET_OK},
      {"a trailing byte", {0xA1, 0, 2, 0, 1, 0xC3, 0x55, 0x03, 0x00}, kvo_VTQ_ERR_INVALID},
      {"one byte short", {0xA1, 0, 2, 0, 1, 0xC3, 0x55}, kvo_VTQ_ERR_INVALID},
      {"zero exponent length", {0xA1, 0, 2, 0, 0, 0xC3, 0x55}, kvo_VTQ_ERR_INVALID},
      {"zero modulus length", {0xA1, 0, 0, 0, 1, 0x03}, kvo_VTQ_ERR_INVALID},
      {"total of 5", {0xA1, 0, 0, 0, 0}, kvo_VTQ_ERR_INVALID},
      {"a private type", {0xA2, 0, 2, 0, 1, 0xC3, 0x55, 0x03}, kvo_VTQ_ERR_INVALID},
      {"an EdDSA type", {0xA6, 0, 2, 0, 1, 0xC3, 0x55, 0x03}, kvo_VTQ_ERR_INVALID},
      {"one byte", {0xA1}, kvo_VTQ_ERR_INVALID},
  };
  for (const auto& c : pubs) {
    kvo_VTQ_PkC_Cal_PubKey_ut key{};
    EXPECT_EQ(kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(c.raw.size()), c.raw.data(), &key), c.ret) << c.what;
    if (c.ret == kvo_VTQ_RET_OK) {
      // The key record points into the raw bytes and does not copy them, so the raw buffer has to
      // outlive the key. The modulus starts after the 5 header bytes, the exponent 2 bytes later.
      EXPECT_EQ(key.rsa_u.pubKey_s.modulus_pau8, c.raw.data() + 5);
      EXPECT_EQ(key.rsa_u.pubKey_s.pubExp_pau8, c.raw.data() + 7);
    } else {
      EXPECT_EQ(key.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_INVALID) << c.what;  // record not written
    }
  }
  // One byte above a 2048-bit modulus.
  const Bytes big(257, 0xFF), e{3};
  kvo_VTQ_PkC_Rsa_PubKey_ut pk{};
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_PubKeyFromOS(257, big.data(), 1, e.data(), &pk), kvo_VTQ_ERR_BUFSIZE);
  EXPECT_EQ(pk.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_INVALID);

  // CRT key: built, then refused by RSASP1; a private exponent longer than the modulus too
  Bytes crt{0xA3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x0B, 0x0D, 0x03, 0x05, 0x06};
  kvo_VTQ_PkC_Cal_PrivKey_ut priv{};
  ASSERT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(crt.size()), crt.data(), &priv), kvo_VTQ_RET_OK);
  EXPECT_EQ(priv.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_CRTPRIV);
  EXPECT_EQ(priv.rsa_u.crtPrivKey_s.qInv_pau8, crt.data() + 15);
  crt.push_back(0);
  kvo_VTQ_PkC_Cal_PrivKey_ut priv2{};
  EXPECT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(crt.size()), crt.data(), &priv2), kvo_VTQ_ERR_INVALID);
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS);
  kvo_VTQ_PkC_Rsa_Sp1Ctx_st sp{};
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&sp, work.data(), &priv.rsa_u), kvo_VTQ_ERR_INVALID);
  Limbs m(65), s(65);
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&sp, m.data(), s.data()), kvo_VTQ_ERR_STATE);
  // The exponent field is 3 bytes against a 2-byte modulus. Its value 0x0101 is smaller than
  // 0xC355, so the refusal goes by the field length, leading zeros included. Parsing accepts the
  // key; InitPrepare is what turns it down.
  const Bytes longD{0xA2, 0, 2, 0, 3, 0xC3, 0x55, 0x00, 0x01, 0x01};
  ASSERT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(longD.size()), longD.data(), &priv), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&sp, work.data(), &priv.rsa_u), kvo_VTQ_ERR_INVALID);
  // an all-zero private exponent is refused where the operation starts
  const Bytes zeroD{0xA2, 0, 2, 0, 2, 0xC3, 0x55, 0x00, 0x00};
  ASSERT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(zeroD.size()), zeroD.data(), &priv), kvo_VTQ_RET_OK);
  ASSERT_EQ(kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&sp, work.data(), &priv.rsa_u), kvo_VTQ_RET_OK);
  // The setup depends on the modulus and runs to its end even though the exponent is zero; the
  // refusal comes only from DoPrepare.
  for (unsigned runs = 0; runs < 1000000u && kvo_VTQ_PkC_Rsa_Sp1InitRun(&sp) == kvo_VTQ_RET_AGAIN; ++runs) {
  }
  // 5 is below 0xC355, so the input is in range and the exponent is the only thing to refuse.
  m[0] = 5;
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&sp, m.data(), s.data()), kvo_VTQ_ERR_INVALID);
  // The modulus length can still be read after the refusal: 0xC355 has its top bit set, hence 16
  // bits.
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1GetModulusLenBits(&sp), 16u);
}

TEST(VtqRsa, PublicExponentBelowThreeIsRefused) {
  struct Case {
    Bytes exp;
    kvo_VTQ_Ret_t ret;
  } cases[] = {{{0x00, 0x03}, kvo_VTQ_RET_OK},
               {{0x02}, kvo_VTQ_ERR_INVALID},
               {{0x00, 0x01}, kvo_VTQ_ERR_INVALID},
               {{0x01, 0x00}, kvo_VTQ_RET_OK}};
  const Bytes mod{0xC3, 0x55};
  for (const auto& c : cases) {
    kvo_VTQ_PkC_Rsa_PubKey_ut key{};
    ASSERT_EQ(kvo_VTQ_PkC_Rsa_PubKeyFromOS(2, mod.data(), static_cast<uint32>(c.exp.size()), c.exp.data(), &key),
              kvo_VTQ_RET_OK);
    Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS);
    kvo_VTQ_PkC_Rsa_Vp1Ctx_st ctx{};
    EXPECT_EQ(kvo_VTQ_PkC_Rsa_Vp1InitPrepare(&ctx, work.data(), &key), c.ret);
    // The state is 0xF0 in accepted and refused rows alike, so after InitPrepare only the return
    // value tells them apart.
    EXPECT_EQ(ctx.state_u8, 0xF0u);
  }
}

TEST(VtqRsa, RandomRawKeysAreRefusedOrEndInBoundedSteps) {
  // Raw keys are outside input: random headers and lengths, zero and even
  // moduli among them; every call is refused or ends.
  std::mt19937 rng(8282);
  for (int i = 0; i < 300; i++) {
    Bytes raw(1 + rng() % 40);
    for (auto& b : raw) b = static_cast<uint8>(rng() % 3 == 0 ? 0 : rng());
    // Types from 0xA0 to 0xA7 cover the public, private and CRT forms as well as types the parsers
    // refuse.
    raw[0] = static_cast<uint8>(0xA0 + rng() % 8);
    // Fully random length fields almost never match the size of the buffer, so about half of the
    // keys long enough for a header get one that does. Otherwise few keys would get past the
    // parser.
    if (raw.size() >= 5 && rng() % 2 == 0) {  // a consistent header now and then
      const uint32 ln = 1 + rng() % 20, le = 1 + rng() % 6;
      raw[1] = 0;
      raw[2] = static_cast<uint8>(ln);
      raw[3] = 0;
      raw[4] = static_cast<uint8>(le);
      raw.resize(5 + ln + le);
      for (size_t k = 5; k < raw.size(); k++) raw[k] = static_cast<uint8>(rng() % 3 == 0 ? 0 : rng());
    }
    // The input is 0 to 3, so a very small modulus can also make DoPrepare refuse it.
    Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), x(65), y(65);
    x[0] = rng() % 4;
    kvo_VTQ_PkC_Cal_PubKey_ut pub;
    kvo_VTQ_PkC_Cal_PrivKey_ut priv;
    if (kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &pub) == kvo_VTQ_RET_OK) {
      kvo_VTQ_PkC_Rsa_Vp1Ctx_st ctx;
      kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Rsa_Vp1InitPrepare(&ctx, work.data(), &pub.rsa_u);
      // One counter covers setup and operation together. If either loop uses up the limit, the
      // postfix increment leaves the counter above 100000 and the check below fails; an error code
      // ends both loops early and passes.
      unsigned calls = 0;
      while ((r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) && calls++ < 100000) {
        r = kvo_VTQ_PkC_Rsa_Vp1InitRun(&ctx);
        if (r == kvo_VTQ_RET_OK) break;
      }
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Vp1DoPrepare(&ctx, x.data(), y.data());
      while ((r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) && calls++ < 100000) {
        r = kvo_VTQ_PkC_Rsa_Vp1DoRun(&ctx, x.data(), y.data());
        if (r == kvo_VTQ_RET_OK) break;
      }
      EXPECT_LT(calls, 100000u);
    }
    if (kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &priv) == kvo_VTQ_RET_OK) {
      kvo_VTQ_PkC_Rsa_Sp1Ctx_st ctx;
      kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&ctx, work.data(), &priv.rsa_u);
      unsigned calls = 0;
      while ((r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) && calls++ < 100000) {
        r = kvo_VTQ_PkC_Rsa_Sp1InitRun(&ctx);
        if (r == kvo_VTQ_RET_OK) break;
      }
      if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&ctx, x.data(), y.data());
      while ((r == kvo_VTQ_RET_OK || r == kvo_VTQ_RET_AGAIN) && calls++ < 100000) {
        r = kvo_VTQ_PkC_Rsa_Sp1DoRun(&ctx, x.data(), y.data());
        if (r == kvo_VTQ_RET_OK) break;
      }
      EXPECT_LT(calls, 100000u);
    }
  }
}

TEST(VtqMgf1, BlocksCountFromZero) {
  // Two hash contexts, so that the reference digest cannot disturb the one the mask generation
  // works with.
  kvo_VTQ_Hash_Cal_Ctx_ut h, ref;
  ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&h, kvo_VTQ_CAL_ID_SHA1), kvo_VTQ_RET_OK);
  ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ref, kvo_VTQ_CAL_ID_SHA1), kvo_VTQ_RET_OK);
  const Bytes seed{'s', 'e', 'e', 'd'};
  kvo_VTQ_PkC_Mgf1Cal_Ctx_st ctx;
  kvo_VTQ_PkC_Mgf1Cal_Prepare(&ctx);
  for (uint8 c = 0; c < 4; c++) {
    Bytes block(20), expect(20);
    ASSERT_EQ(kvo_VTQ_PkC_Mgf1Cal_Next(&ctx, &h, 4, seed.data(), block.data()), kvo_VTQ_RET_OK);
    Bytes in = seed;
    // The expected block is the hash of the seed followed by a 4-byte counter, high byte first.
    // Next moves the counter on by itself: Prepare is called once, and the four calls must match
    // the counters 0 to 3.
    in.insert(in.end(), {0, 0, 0, c});
    kvo_VTQ_Hash_Cal_Start(&ref);
    kvo_VTQ_Hash_Cal_Update(&ref, static_cast<uint32>(in.size()), in.data());
    ASSERT_EQ(kvo_VTQ_Hash_Cal_Finish(&ref, 20, expect.data()), kvo_VTQ_RET_OK);
    EXPECT_EQ(block, expect) << int(c);
  }
}

// ---------------------------------------------------------------- hash DRBG

TEST(VtqDrbg, StepCountsAndRefusals) {
  kvo_VTQ_Drbg_Cal_Ctx_ut d;
  ASSERT_EQ(kvo_VTQ_Drbg_Cal_Factory(&d, 0x28008u), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_GetStateLen(&d), 55u);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_GetMinEntropyInputLen(&d), 16u);
  const Bytes ent(16, 0x5A), nonce(8, 0xA5);
  // One byte below the 16-byte minimum; the state stays at 0xF0, and the valid request that
  // follows needs no new factory call.
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Instantiate(&d, 15, ent.data(), 8, nonce.data()), kvo_VTQ_ERR_ENTROPYINPUT);
  EXPECT_EQ(d.hashDrbg_s.state_u8, 0xF0u);
  // Six calls in all, five of them AGAIN. Each repeats the same entropy and nonce arguments.
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(kvo_VTQ_Drbg_Cal_Instantiate(&d, 16, ent.data(), 8, nonce.data()), kvo_VTQ_RET_AGAIN) << i;
  }
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Instantiate(&d, 16, ent.data(), 8, nonce.data()), kvo_VTQ_RET_OK);

  // 50 bytes over SHA-1: three output steps and a closing step, V restored before it
  Bytes out(50);
  // V is 55 bytes and starts at byte 1 of the word array, so bytes 1 to 55 are copied. They are
  // compared again before the closing step.
  const Bytes vBefore(reinterpret_cast<uint8*>(d.hashDrbg_s.pqVrCs_au32) + 1,
                      reinterpret_cast<uint8*>(d.hashDrbg_s.pqVrCs_au32) + 56);
  // 50 bytes are 20 + 20 + 10, hence three steps with output; the fourth call closes the request.
  for (int i = 0; i < 3; i++) EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&d, 50, out.data()), kvo_VTQ_RET_AGAIN);
  EXPECT_EQ(d.hashDrbg_s.state_u8, 0xC3u);
  EXPECT_EQ(Bytes(reinterpret_cast<uint8*>(d.hashDrbg_s.pqVrCs_au32) + 1,
                  reinterpret_cast<uint8*>(d.hashDrbg_s.pqVrCs_au32) + 56),
            vBefore);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&d, 50, out.data()), kvo_VTQ_RET_OK);
  // 0 bytes: two steps, and the state still moves on
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&d, 0, out.data()), kvo_VTQ_RET_AGAIN);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&d, 0, out.data()), kvo_VTQ_RET_OK);
  // The counter is 1 after instantiation, and each of the two finished requests adds 1, the one
  // for 0 bytes included.
  EXPECT_EQ(d.hashDrbg_s.reseedCtr_au32[1], 3u);

  // reseed counter at 2^48: refused, nothing written, state kept
  d.hashDrbg_s.reseedCtr_au32[0] = 0x10000u;
  d.hashDrbg_s.reseedCtr_au32[1] = 0u;
  const auto before = d.hashDrbg_s;
  Bytes untouched(8, 0xEE);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&d, 8, untouched.data()), kvo_VTQ_ERR_ENTROPY_EXHAUST);
  EXPECT_EQ(untouched, Bytes(8, 0xEE));
  EXPECT_EQ(std::memcmp(&before, &d.hashDrbg_s, sizeof before), 0);
  kvo_VTQ_Ret_t r;
  int reseeds = 0;
  // Reseeding is the way out of the exhausted state: it needs no new instantiation and sets the
  // counter back to 1.
  do {
    r = kvo_VTQ_Drbg_Cal_Reseed(&d, 16, ent.data());
  } while (r == kvo_VTQ_RET_AGAIN && ++reseeds < 1000);
  EXPECT_EQ(r, kvo_VTQ_RET_OK);
  EXPECT_EQ(d.hashDrbg_s.reseedCtr_au32[0], 0u);
  EXPECT_EQ(d.hashDrbg_s.reseedCtr_au32[1], 1u);

  // a generation before instantiation
  kvo_VTQ_Drbg_Cal_Ctx_ut fresh;
  ASSERT_EQ(kvo_VTQ_Drbg_Cal_Factory(&fresh, 0x28028u), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_GetStateLen(&fresh), 55u);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Generate(&fresh, 8, out.data()), kvo_VTQ_ERR_STATE);
  // The refused request leaves the state as the factory set it.
  EXPECT_EQ(fresh.hashDrbg_s.state_u8, 0x0Fu);
  kvo_VTQ_Drbg_Cal_Ctx_ut wide;
  ASSERT_EQ(kvo_VTQ_Drbg_Cal_Factory(&wide, 0x28038u), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_GetStateLen(&wide), 111u);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_GetMinEntropyInputLen(&wide), 32u);
}

}  // namespace
