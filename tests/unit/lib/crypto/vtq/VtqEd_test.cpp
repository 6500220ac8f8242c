// Unit tests of Ed25519: field and group products against values computed
// with Python integers, point encoding and decoding, scalar multiplication,
// the published signature vectors through the signature family, the
// verdicts on damaged signatures and keys, the key-pair check, and a seeded
// run of random and mutated signatures and keys.
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;
using Limb = kvo_VTQ_PkC_Mpi_Limb_t;
using Num = std::vector<Limb>;
const kvo_VTQ_PkC_EdCurves_EdCurve_st* Curve() { return &kvo_VTQ_PkC_EdCurves_CurveE25519_s; }

// Takes two digits per byte from the left. An odd last digit is dropped by the loop condition, so
// callers pass an even count; an empty string gives an empty vector.
Bytes Hex(const std::string& s) {
  Bytes b;
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Big-endian hex to a number of `limbs` limbs.
Num N(const std::string& hex, uint16 limbs = 8u) {
  // Strips an optional 0x prefix, then pads an odd digit count with a leading zero, because Hex
  // would otherwise lose the last digit: "168" becomes "0168" and so the bytes 01 68. The default
  // of 8 limbs holds one field element; 16 limbs hold a double-width product.
  std::string h = hex.substr(0, 2) == "0x" ? hex.substr(2) : hex;
  if (h.size() % 2u) h = "0" + h;
  const Bytes b = Hex(h);
  Num n(limbs, 0u);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_FromOS(limbs, static_cast<uint32>(b.size()), b.data(), n.data()), kvo_VTQ_RET_OK);
  return n;
}

const std::string kP = "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed";
const std::string kL = "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed";

// A point together with the storage for its four coordinates, 8 limbs each in the order x, y, t,
// z. The point structure refers to the array in the same object, so a copied Pt would still refer
// to the limbs of its source. Pass it by pointer or reference, as the helpers do.
struct Pt {
  Limb c[32] = {};
  kvo_VTQ_PkC_EdCurves_Point_st p;
  Pt() { kvo_VTQ_PkC_EdCurves_InitPoint(&p, 8u, c, c + 8, c + 16, c + 24); }
};

// Drives a step-wise Run function until it returns something other than RET_AGAIN. The call that
// ends the loop is counted too, so an operation that finishes at once reports 1. The cap of 100000
// calls keeps a Run that never finishes from hanging the test: RET_AGAIN is then returned, and the
// caller's comparison fails.
template <typename F>
kvo_VTQ_Ret_t RunAll(F f, int* calls = nullptr) {
  kvo_VTQ_Ret_t r;
  int n = 0;
  do {
    r = f();
    n++;
  } while (r == kvo_VTQ_RET_AGAIN && n < 100000);
  if (calls != nullptr) *calls = n;
  return r;
}

// The tests compare points through this encoding and not limb by limb, because one point has many
// projective representations. Results reached by different formulas may differ in z and still be
// equal.
Bytes Encode(const kvo_VTQ_PkC_EdCurves_Point_st& p) {
  Limb work[32];
  kvo_VTQ_PkC_EdArith_PtToUint8Ctx_st ctx;
  kvo_VTQ_PkC_EdArith_PtToUint8Prepare(&ctx, 8u, work);
  Bytes out(32);
  EXPECT_EQ(RunAll([&] { return kvo_VTQ_PkC_EdArith_PtToUint8Run(&ctx, Curve(), &p, out.data()); }), kvo_VTQ_RET_OK);
  return out;
}

// Passes the real source length on, so that short, long and empty sources can be tried. On RET_OK
// the coordinates are in the limbs of pt, where tests read them directly.
kvo_VTQ_Ret_t Decode(const Bytes& src, Pt* pt) {
  Limb work[32];
  kvo_VTQ_PkC_EdArith_Uint8ToPtCtx_st ctx;
  kvo_VTQ_PkC_EdArith_Uint8ToPtPrepare(&ctx, 8u, work);
  return RunAll([&] {
    return kvo_VTQ_PkC_EdArith_Uint8ToPtRun(&ctx, Curve(), static_cast<uint32>(src.size()), src.data(), &pt->p);
  });
}

// Computes scalar times in, with the scalar given as big-endian bytes of any length. The order is
// fixed: InitPrepare, InitRun, MultPrepare, then MultRun with the same arguments until it is done.
// InitRun is expected to finish in one call, and only the MultRun calls are counted in calls.
kvo_VTQ_Ret_t Mult(const Bytes& scalar, const kvo_VTQ_PkC_EdCurves_Point_st& in, Pt* out, int* calls = nullptr) {
  Limb work[32];
  kvo_VTQ_PkC_EdPMultv00001_Ctx_st ctx;
  EXPECT_EQ(kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx, kvo_VTQ_PkC_EdCurves_E25519, work), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_PkC_EdPMultv00001_InitRun(&ctx), kvo_VTQ_RET_OK);
  const uint32 len = static_cast<uint32>(scalar.size());
  EXPECT_EQ(kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx, len, scalar.data(), &in, &out->p), kvo_VTQ_RET_OK);
  return RunAll([&] { return kvo_VTQ_PkC_EdPMultv00001_MultRun(&ctx, len, scalar.data(), &in, &out->p); }, calls);
}

// An encoded point is y in little-endian order, with the sign of x in the top bit of the last
// byte. The base point therefore starts with its lowest byte 58, and the neutral element (x = 0, y
// = 1) starts with 01.
const Bytes kBaseEnc = Hex("5866666666666666666666666666666666666666666666666666666666666666");
const Bytes kNeutralEnc = Hex("0100000000000000000000000000000000000000000000000000000000000000");

}  // namespace

TEST(VtqEd, ReductionModPAndProductsModPAndL) {
  // The result must be the one representative below p: p itself becomes 0, while p - 1 stays as it
  // is. For the last row, 2^255 is 19 modulo p, so 2^510 is 19 * 19 = 361, and 361 - 1 = 360 =
  // 0x168.
  struct Case {
    std::string x, want;
  } reduce[] = {
      {kP, "0"},
      {"7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec",
       "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec"},
      {std::string(128, 'f').replace(0, 1, "3"), "168"},  // 2^510 - 1
  };
  for (const auto& c : reduce) {
    Num x = N(c.x, 16u);
    // Reduces in place. The comparison covers all 16 limbs, so the upper half must be cleared as
    // well.
    kvo_VTQ_PkC_EdPtArith_ReduceE25519(Curve()->fieldOrderP_paL, x.data());
    EXPECT_EQ(x, N(c.want, 16u)) << c.x;
  }
  // a, b, a b mod p, a b mod L (Python integers)
  struct Prod {
    std::string a, b, modP, modL;
  } prods[] = {
      {"691f8412128b2f330c5c7fd0a6a3a4506513270e269e0d37f2a74de452e6b438",
       "1b7b3ae681e74ef5e8e25d940ed904759531985d5d9dc9f81818e811892f902b",
       "0fe6eb9ad8658698a8aab758303c133e2f4f833986a64bfc17a85dfcee5bd51d",
       "07aebfb8930ee308cdca5743f3a4f1b5574e2406188e95a47264fb04165ea8ce"},
      {"4688b7671738f7d93d9c172411e20b8f6b0d549b6f03675a1600a35a099950d8",
       "50b8599c39263059f28c105d1fb17c2390c192cfd3ac94af0f21ddb66cad4a26",
       "715bfcabff4b9babae7867e6335a0dd0eefe459d9b7b53a495176ccae4eed899",
       "0785f941fe51584163d1083d7b38f7e165be1269c1eee6daa71f01e605fd07e7"},
      // p - 1 squared is 1 modulo p
      {"7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec",
       "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffec", "1", ""},
  };
  for (const auto& c : prods) {
    Num r(8);
    ASSERT_EQ(kvo_VTQ_PkC_EdPtArith_ModMultP(Curve(), 8u, N(c.a).data(), N(c.b).data(), r.data()), kvo_VTQ_RET_OK);
    EXPECT_EQ(r, N(c.modP)) << c.a;
    // An empty modL marks a row that is meant for the product modulo p only.
    if (c.modL.empty()) continue;
    ASSERT_EQ(kvo_VTQ_PkC_EdArith_ModMultN(Curve(), 8u, N(c.a).data(), N(c.b).data(), r.data()), kvo_VTQ_RET_OK);
    EXPECT_EQ(r, N(c.modL)) << c.a;
  }
  // Another curve record is refused.
  kvo_VTQ_PkC_EdCurves_EdCurve_st other = *Curve();
  // The copy differs from the real record in its id alone, so the refusal can only come from the
  // id.
  other.curveId_e = static_cast<kvo_VTQ_PkC_EdCurves_CurveId_et>(1);
  Num r(8);
  EXPECT_EQ(kvo_VTQ_PkC_EdPtArith_ModMultP(&other, 8u, N("2").data(), N("3").data(), r.data()),
            kvo_VTQ_ERR_UNKNOWN_CURVE);
  // Starts as a valid pointer, so that the null check below shows that a failed lookup overwrites
  // it and leaves no stale curve behind.
  const kvo_VTQ_PkC_EdCurves_EdCurve_st* c = Curve();
  EXPECT_EQ(kvo_VTQ_PkC_EdCurves_GetCurve(static_cast<kvo_VTQ_PkC_EdCurves_CurveId_et>(1), &c),
            kvo_VTQ_ERR_UNKNOWN_CURVE);
  EXPECT_EQ(c, nullptr);
}

TEST(VtqEd, BasePointAndNeutralElementEncodeAndDecode) {
  EXPECT_EQ(Encode(Curve()->basePoint_s), kBaseEnc);
  Pt b;
  ASSERT_EQ(Decode(kBaseEnc, &b), kvo_VTQ_RET_OK);
  // Limbs can be compared directly here because decoding yields z = 1, checked last; x, y and t
  // must then match the stored base point exactly.
  EXPECT_EQ(Num(b.c, b.c + 8), Num(Curve()->basePoint_s.x_paL, Curve()->basePoint_s.x_paL + 8));
  EXPECT_EQ(Num(b.c + 8, b.c + 16), Num(Curve()->basePoint_s.y_paL, Curve()->basePoint_s.y_paL + 8));
  EXPECT_EQ(Num(b.c + 16, b.c + 24), Num(Curve()->basePoint_s.t_paL, Curve()->basePoint_s.t_paL + 8));
  EXPECT_EQ(Num(b.c + 24, b.c + 32), N("1"));

  // y = 1 with and without the sign bit: x = 0 either way.
  for (const Bytes& enc : {kNeutralEnc, Hex("0100000000000000000000000000000000000000000000000000000000000080")}) {
    Pt n;
    ASSERT_EQ(Decode(enc, &n), kvo_VTQ_RET_OK);
    EXPECT_EQ(Num(n.c, n.c + 8), N("0"));
    EXPECT_EQ(Num(n.c + 8, n.c + 16), N("1"));
    EXPECT_EQ(Num(n.c + 16, n.c + 24), N("0"));
  }
  // Refused: too long, y = 2^255 - 1 and y = p (not below p), y = 2 (no
  // square root), and an empty source.
  Bytes yP = Hex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // With the sign bit set aside, 32 bytes of FF leave y = 2^255 - 1, which is 18 above p. These
  // values are refused and not reduced, so one point cannot be written with two different y
  // values.
  for (const Bytes& bad : {Bytes(33, 0x01), Bytes(32, 0xFF), yP, Hex("02"), Bytes{}}) {
    Pt x;
    EXPECT_EQ(Decode(bad, &x), kvo_VTQ_ERR_INVALID) << bad.size();
  }
}

TEST(VtqEd, ScalarMultiplicationDoublingAndAddition) {
  // L B and 0-length scalars give the neutral element.
  Pt r;
  // L is the order of the base point, so L B is the neutral element. The constant is written
  // big-endian, which is the byte order Mult expects.
  const Bytes l = Hex(kL);
  ASSERT_EQ(Mult(l, Curve()->basePoint_s, &r), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(r.p), kNeutralEnc);
  ASSERT_EQ(Mult(Bytes{}, Curve()->basePoint_s, &r), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(r.p), kNeutralEnc);
  // 1 B = B; (L + 1) B = B (33 bytes, one leading zero byte).
  ASSERT_EQ(Mult(Bytes{1}, Curve()->basePoint_s, &r), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(r.p), kBaseEnc);
  Bytes l1 = l;
  // The last byte goes from ed to ee, so no carry into the next byte is needed.
  l1.back()++;
  l1.insert(l1.begin(), 0u);
  ASSERT_EQ(Mult(l1, Curve()->basePoint_s, &r), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(r.p), kBaseEnc);
  // Run calls: 8 bits per byte, one addition per one bit, the copy.
  int calls = 0;
  ASSERT_EQ(Mult(Hex("8001"), Curve()->basePoint_s, &r, &calls), kvo_VTQ_RET_OK);
  // 0x8001 has 16 bits, two of them set, which accounts for the 16 and the 2. The exact total
  // depends on how the work is split over the Run calls, so a change to that split has to change
  // this number too.
  EXPECT_EQ(calls, 16 + 2 + 1 + 1);
  // 2 B by doubling, by addition and by multiplication agree; the RFC 8032
  // public key of secret key 9d61... is a B.
  Pt d, a, m;
  ASSERT_EQ(kvo_VTQ_PkC_EdArith_PtDouble(Curve(), &Curve()->basePoint_s, &d.p), kvo_VTQ_RET_OK);
  // Adds a point to itself, so the addition must also give the right result for two equal inputs.
  ASSERT_EQ(kvo_VTQ_PkC_EdArith_PtAdd(Curve(), TRUE, &Curve()->basePoint_s, &Curve()->basePoint_s, &a.p),
            kvo_VTQ_RET_OK);
  ASSERT_EQ(Mult(Bytes{2}, Curve()->basePoint_s, &m), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(d.p), Encode(m.p));
  EXPECT_EQ(Encode(a.p), Encode(m.p));
  // a of RFC 8032 test 1 (clamped SHA-512 of the secret), big-endian.
  const Bytes a1 = Hex("4fe94d9006f020a5a3c080d96827fffd3c010ac0f12e7a42cb33284f86837c30");
  ASSERT_EQ(Mult(a1, Curve()->basePoint_s, &m), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(m.p), Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
  // The neutral element doubled, and added to B.
  Pt n, n2, s;
  // A fresh Pt has all limbs zero, which is not the neutral element, since that has y = 1. It has
  // to be set before use.
  kvo_VTQ_PkC_EdArith_PtSetInfinity(&n.p);
  ASSERT_EQ(kvo_VTQ_PkC_EdArith_PtDouble(Curve(), &n.p, &n2.p), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(n2.p), kNeutralEnc);
  // d still holds 2 B from above, so adding the neutral element must give back the encoding of d.
  ASSERT_EQ(kvo_VTQ_PkC_EdArith_PtAdd(Curve(), TRUE, &d.p, &n.p, &s.p), kvo_VTQ_RET_OK);
  EXPECT_EQ(Encode(s.p), Encode(d.p));
  // Limb counts that do not match.
  Pt bad;
  // Only the stated count changes; the storage still has 8 limbs per coordinate. The copy must be
  // refused before it writes, since a ninth limb of the last coordinate would lie outside the
  // array.
  bad.p.limbs_u16 = 9u;
  EXPECT_EQ(kvo_VTQ_PkC_EdArith_PtCopy(&n.p, &bad.p), kvo_VTQ_ERR_INPUT_LEN);
  kvo_VTQ_PkC_EdPMultv00001_Ctx_st ctx;
  Limb work[32];
  ASSERT_EQ(kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx, kvo_VTQ_PkC_EdCurves_E25519, work), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_PkC_EdPMultv00001_MultPrepare(&ctx, 1u, a1.data(), &n.p, &bad.p), kvo_VTQ_ERR_STATE);
  EXPECT_EQ(kvo_VTQ_PkC_EdPMultv00001_InitPrepare(&ctx, static_cast<kvo_VTQ_PkC_EdCurves_CurveId_et>(1), work),
            kvo_VTQ_ERR_UNKNOWN_CURVE);
}

namespace {

constexpr kvo_VTQ_Cal_Id_t kEdId = 0x28000038u;

// Builds a raw private key record: tag A7, curve byte, two-byte big-endian seed length, seed,
// two-byte public key length, public key. With 32-byte parts this is 4 + 32 + 2 + 32 = 70 bytes.
// The lengths come from the actual sizes, so records whose lengths do not match their content are
// written out by hand in the tests.
Bytes PrivRaw(const Bytes& seed, const Bytes& pub, uint8 curve = 0u) {
  Bytes r{0xA7u, curve, static_cast<uint8>(seed.size() >> 8), static_cast<uint8>(seed.size())};
  r.insert(r.end(), seed.begin(), seed.end());
  r.push_back(static_cast<uint8>(pub.size() >> 8));
  r.push_back(static_cast<uint8>(pub.size()));
  r.insert(r.end(), pub.begin(), pub.end());
  return r;
}

// The public record has tag A6, curve 0, a two-byte big-endian length and the key, so 36 bytes for
// a 32-byte key.
Bytes PubRaw(const Bytes& pub) {
  Bytes r{0xA6u, 0u, static_cast<uint8>(pub.size() >> 8), static_cast<uint8>(pub.size())};
  r.insert(r.end(), pub.begin(), pub.end());
  return r;
}

// Holds everything one signing key needs. Init must succeed before Sign; after that Sign may be
// called repeatedly, and Init may be called again with another key. The raw record is a member so
// that its bytes live as long as the key and context built from it.
struct Signer {
  Bytes raw;
  kvo_VTQ_PkC_Cal_PrivKey_ut key{};
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx{};
  // The factory's result (the key check included).
  kvo_VTQ_Ret_t Init(const Bytes& seed, const Bytes& pub) {
    raw = PrivRaw(seed, pub);
    kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
    if (r != kvo_VTQ_RET_OK) return r;
    r = kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &key, kEdId, nullptr);
    if (r != kvo_VTQ_RET_OK) return r;
    return RunAll([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); });
  }
  Bytes Sign(const Bytes& msg) {
    Bytes sig(64);
    // Carries the room available in the buffer on the way in and the signature length on the way
    // out.
    uint32 len = 64u;
    EXPECT_EQ(kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, static_cast<uint32>(msg.size()), msg.data(), &len, sig.data()),
              kvo_VTQ_RET_OK);
    EXPECT_EQ(RunAll([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); }), kvo_VTQ_RET_OK);
    EXPECT_EQ(len, 64u);
    return sig;
  }
};

// The verifying counterpart of Signer, with the same lifetime and order rules: Init first, then
// any number of Verify calls.
struct Verifier {
  Bytes raw;
  kvo_VTQ_PkC_Cal_PubKey_ut key{};
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx{};
  kvo_VTQ_Ret_t Init(const Bytes& pub) {
    raw = PubRaw(pub);
    kvo_VTQ_Ret_t r = kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key);
    if (r != kvo_VTQ_RET_OK) return r;
    r = kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ctx, &key, kEdId);
    if (r != kvo_VTQ_RET_OK) return r;
    return RunAll([&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&ctx); });
  }
  // Verdict, with the return value and the Run calls it took.
  bool Verify(const Bytes& msg, const Bytes& sig, kvo_VTQ_Ret_t* ret = nullptr, int* calls = nullptr) {
    const kvo_VTQ_Ret_t p = kvo_VTQ_Sig_Cal_VerifyPrepare(&ctx, static_cast<uint32>(msg.size()), msg.data(),
                                                          static_cast<uint32>(sig.size()), sig.data());
    if (ret != nullptr) *ret = p;
    // A refused Prepare means there is no verdict to fetch. The reason is in ret, and calls is
    // left unwritten on this path.
    if (p != kvo_VTQ_RET_OK) return false;
    const kvo_VTQ_Ret_t r = RunAll([&] { return kvo_VTQ_Sig_Cal_VerifyRun(&ctx); }, calls);
    if (ret != nullptr) *ret = r;
    // The verdict is separate from the return value: a wrong signature gives RET_OK with a result
    // of FALSE, while an error code means that the input was not accepted for checking.
    return kvo_VTQ_Sig_Cal_VerifyGetResult(&ctx) == TRUE;
  }
};

struct Vector {
  Bytes seed, pub, msg, sig;
};

// Reads one vector per line, with fields separated by colons. The first field starts with the
// 32-byte seed and the fourth with the 64-byte signature, and only those leading parts are kept.
// If the file cannot be opened the result is empty, so each test checks the size before it
// indexes.
std::vector<Vector> SignInput() {
  std::vector<Vector> v;
  std::ifstream f("/usr/lib/python3/dist-packages/cryptography_vectors/asymmetric/Ed25519/sign.input");
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> parts;
    std::stringstream ss(line);
    std::string p;
    while (std::getline(ss, p, ':')) parts.push_back(p);
    // Skips lines without all four fields. An empty message still counts as a field, because
    // getline yields an empty string between two colons.
    if (parts.size() < 4u) continue;
    const Bytes sk = Hex(parts[0]);
    v.push_back({Bytes(sk.begin(), sk.begin() + 32), Hex(parts[1]), Hex(parts[2]), Bytes()});
    const Bytes sm = Hex(parts[3]);
    v.back().sig.assign(sm.begin(), sm.begin() + 64);
  }
  return v;
}

}  // namespace

TEST(VtqEd, PublishedVectorsSignAndVerifyBitExact) {
  const std::vector<Vector> vs = SignInput();
  // The exact count makes a missing or shortened vector file fail here, where the loop below would
  // otherwise pass with fewer cases or none.
  ASSERT_EQ(vs.size(), 1024u) << "python3-cryptography-vectors (scripts/install-deps)";
  EXPECT_TRUE(vs[0].msg.empty());
  for (size_t i = 0; i < vs.size(); i++) {
    const Vector& v = vs[i];
    Signer s;
    ASSERT_EQ(s.Init(v.seed, v.pub), kvo_VTQ_RET_OK) << i;
    // Ed25519 signatures are deterministic, so the output can be compared byte for byte with the
    // published one.
    EXPECT_EQ(s.Sign(v.msg), v.sig) << i;
    Verifier ver;
    ASSERT_EQ(ver.Init(v.pub), kvo_VTQ_RET_OK) << i;
    EXPECT_TRUE(ver.Verify(v.msg, v.sig)) << i;
  }
}

TEST(VtqEd, DamagedSignaturesAreFalseNotErrors) {
  const std::vector<Vector> vs = SignInput();
  ASSERT_GE(vs.size(), 3u);
  const Vector& v = vs[2];  // two-byte message
  Verifier ver;
  ASSERT_EQ(ver.Init(v.pub), kvo_VTQ_RET_OK);
  kvo_VTQ_Ret_t ret;
  // Number of Run calls for the valid signature, the yardstick for the early refusal below.
  int good = 0;
  ASSERT_TRUE(ver.Verify(v.msg, v.sig, &ret, &good));
  // S = L: refused before the second multiplication.
  Bytes sl = v.sig;
  const Bytes l = Hex(kL);
  // S is stored little-endian in the second half of the signature, so L is written in reverse: its
  // lowest byte ed goes to index 32 and its highest byte 10 to index 63.
  for (int i = 0; i < 32; i++) sl[32 + i] = l[31 - i];
  int calls = 0;
  EXPECT_FALSE(ver.Verify(v.msg, sl, &ret, &calls));
  EXPECT_EQ(ret, kvo_VTQ_RET_OK);
  // The refused run must be more than 200 calls shorter than the valid one, which shows that the
  // range check on S comes before the costly part and not after it.
  EXPECT_LT(calls + 200, good);
  // Every byte of R, every byte of S but the top one (S stays below L), and
  // the message.
  for (size_t i = 0; i < 64; i++) {
    if (i == 63) continue;
    Bytes bad = v.sig;
    // Bytes of R lose or gain their top bit, which at index 31 is the sign of x; bytes of S change
    // only in their lowest bit.
    bad[i] ^= (i >= 32) ? 0x01u : 0x80u;
    EXPECT_FALSE(ver.Verify(v.msg, bad, &ret)) << i;
    EXPECT_EQ(ret, kvo_VTQ_RET_OK);
  }
  for (size_t i = 0; i < v.msg.size(); i++) {
    Bytes m = v.msg;
    m[i] ^= 0x01u;
    EXPECT_FALSE(ver.Verify(m, v.sig, &ret)) << i;
  }
  EXPECT_FALSE(ver.Verify(Bytes{}, v.sig, &ret));
  EXPECT_TRUE(ver.Verify(v.msg, v.sig, &ret));  // the context is reusable
  // Wrong signature lengths.
  EXPECT_FALSE(ver.Verify(v.msg, Bytes(v.sig.begin(), v.sig.end() - 1), &ret));
  EXPECT_EQ(ret, kvo_VTQ_ERR_INPUT_LEN);
  // The first 64 bytes are still a valid signature, so this shows that the length must match
  // exactly and that a valid prefix is not enough.
  Bytes longer = v.sig;
  longer.push_back(0u);
  EXPECT_FALSE(ver.Verify(v.msg, longer, &ret));
  EXPECT_EQ(ret, kvo_VTQ_ERR_INPUT_LEN);
}

TEST(VtqEd, KeysAndCallOrder) {
  const std::vector<Vector> vs = SignInput();
  ASSERT_GE(vs.size(), 2u);
  // Public keys that do not decode: refused at the verification's InitRun.
  for (const Bytes& pub : {Bytes(32, 0xFF), Hex("0200000000000000000000000000000000000000000000000000000000000000")}) {
    Verifier ver;
    EXPECT_EQ(ver.Init(pub), kvo_VTQ_ERR_INVALID);
  }
  // DoPrepare before a completed InitRun.
  {
    Verifier ver;
    ver.raw = PubRaw(vs[0].pub);
    ASSERT_EQ(kvo_VTQ_PkC_Cal_PubKeyFromRawKey(36u, ver.raw.data(), &ver.key), kvo_VTQ_RET_OK);
    ASSERT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ver.ctx, &ver.key, kEdId), kvo_VTQ_RET_OK);
    // Reaches past the wrapper to the inner context, so that the state checks of the core
    // functions are tested on their own.
    kvo_VTQ_PkC_EdDsa_SigVerCtx_st* core = &ver.ctx.ctx_EdDsaCalv00_Ver_s.sigVerCtx_s;
    EXPECT_EQ(kvo_VTQ_PkC_EdDsa_SigVerDoPrepare(core), kvo_VTQ_ERR_STATE);
    EXPECT_EQ(core->state_u8, 0xF0u);
    // Prepares the context afresh, since the refused call above has left it in a state that cannot
    // be continued.
    ASSERT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ver.ctx, &ver.key, kEdId), kvo_VTQ_RET_OK);
    // One step of several: the initialisation has begun but is not complete, and DoPrepare must
    // still be refused.
    EXPECT_EQ(kvo_VTQ_PkC_EdDsa_SigVerInitRun(core), kvo_VTQ_RET_AGAIN);
    EXPECT_EQ(kvo_VTQ_PkC_EdDsa_SigVerDoPrepare(core), kvo_VTQ_ERR_STATE);
    // The wrapper refuses an operation before its InitRun.
    ASSERT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ver.ctx, &ver.key, kEdId), kvo_VTQ_RET_OK);
    // The signature pointer and the length of 64 are valid, so only the missing InitRun can cause
    // the refusal.
    EXPECT_EQ(kvo_VTQ_Sig_Cal_VerifyPrepare(&ver.ctx, 0u, nullptr, 64u, vs[0].sig.data()), kvo_VTQ_ERR_STATE);
  }
  // Raw-key factories.
  struct KeyCase {
    // A well-formed record with a part of the wrong size gives ERR_INPUT_LEN, while a broken
    // structure or an empty part gives ERR_INVALID. The hand-written rows state more bytes than
    // follow, for instance FFFF = 65535 with two present, so a stated length must be checked
    // against the remaining input before it is used.
    Bytes raw;
    kvo_VTQ_Ret_t want;
  } priv[] = {
      {PrivRaw(vs[0].seed, Bytes(vs[0].pub.begin(), vs[0].pub.end() - 1)), kvo_VTQ_ERR_INPUT_LEN},
      {PrivRaw(Bytes(31, 1), vs[0].pub), kvo_VTQ_ERR_INPUT_LEN},
      {PrivRaw(vs[0].seed, vs[0].pub, 1u), kvo_VTQ_ERR_UNKNOWN_CURVE},
      {PrivRaw(vs[0].seed, Bytes{}), kvo_VTQ_ERR_INVALID},
      {PrivRaw(Bytes{}, vs[0].pub), kvo_VTQ_ERR_INVALID},
      {Bytes{0xA7u, 0u, 0u, 32u}, kvo_VTQ_ERR_INVALID},
      {Bytes{0xA7u, 0u, 0xFFu, 0xFFu, 1u, 2u}, kvo_VTQ_ERR_INVALID},
      {Bytes{0xA7u}, kvo_VTQ_ERR_INVALID},
  };
  for (const auto& c : priv) {
    kvo_VTQ_PkC_Cal_PrivKey_ut key;
    EXPECT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(c.raw.size()), c.raw.data(), &key), c.want)
        << c.raw.size();
  }
  // A complete record with one byte too many: the record has to fill the input exactly.
  Bytes extra = PrivRaw(vs[0].seed, vs[0].pub);
  extra.push_back(0u);
  kvo_VTQ_PkC_Cal_PrivKey_ut pk;
  EXPECT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(extra.size()), extra.data(), &pk),
            kvo_VTQ_ERR_INVALID);
  struct PubCase {
    // The row with curve 1 also has a key of only one byte. ERR_UNKNOWN_CURVE is expected for it,
    // so the curve check has to come before the key length check.
    Bytes raw;
    kvo_VTQ_Ret_t want;
  } pub[] = {
      {PubRaw(Bytes(31, 1)), kvo_VTQ_ERR_INPUT_LEN},
      {Bytes{0xA6u, 1u, 0u, 1u, 5u}, kvo_VTQ_ERR_UNKNOWN_CURVE},
      {Bytes{0xA6u, 0u, 0u, 32u, 5u}, kvo_VTQ_ERR_INVALID},
      {Bytes{0xA6u, 0u, 0u, 0u}, kvo_VTQ_ERR_INVALID},
  };
  for (const auto& c : pub) {
    kvo_VTQ_PkC_Cal_PubKey_ut key;
    EXPECT_EQ(kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(c.raw.size()), c.raw.data(), &key), c.want)
        << c.raw.size();
  }
  // An RSA key on the EdDSA row, an EdDSA key with another hash.
  Signer s;
  ASSERT_EQ(s.Init(vs[0].seed, vs[0].pub), kvo_VTQ_RET_OK);
  kvo_VTQ_PkC_Cal_PrivKey_ut rsa{};
  // Only the key type is set and the rest is zero, so the type must be checked before any key data
  // is used.
  rsa.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV;
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&s.ctx, &rsa, kEdId, nullptr), kvo_VTQ_ERR_UNSUPPORTED);
  // The context was ready for signing before the refused Prepare. Run must now fail, so that a
  // failed Prepare cannot fall back on the earlier key.
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryRun(&s.ctx), kvo_VTQ_ERR_STATE);
  kvo_VTQ_PkC_EdDsa_SigGenCtx_st core;
  Limb work[72];
  // The key itself is valid and only the hash is wrong: Ed25519 is defined with SHA-512.
  EXPECT_EQ(kvo_VTQ_PkC_EdDsa_SigGenInitPrepare(&core, work, &s.key.eddsa_u, kvo_VTQ_CAL_ID_SHA256),
            kvo_VTQ_ERR_INVALID);
  // A signature room below 64 bytes.
  ASSERT_EQ(s.Init(vs[0].seed, vs[0].pub), kvo_VTQ_RET_OK);
  Bytes sig(64);
  uint32 len = 63u;
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GeneratePrepare(&s.ctx, 0u, nullptr, &len, sig.data()), kvo_VTQ_ERR_BUFSIZE);
  // A buffer that is too small does not spoil the context: signing works afterwards without
  // another Init.
  EXPECT_EQ(s.Sign(vs[0].msg), vs[0].sig);
}

// A record pairing a private key with another key's public key is refused:
// signing under it would hash the wrong A, and two such signatures of one
// message reveal the private scalar.
TEST(VtqEd, PrivateKeyWithAnotherPublicKeyIsRefused) {
  const std::vector<Vector> vs = SignInput();
  ASSERT_GE(vs.size(), 2u);
  Signer s;
  // Both halves are valid on their own, so only deriving the public key from the seed and
  // comparing it can reveal the mismatch.
  EXPECT_EQ(s.Init(vs[0].seed, vs[1].pub), kvo_VTQ_ERR_INVALID);
  Bytes sig(64);
  uint32 len = 64u;
  // The failed Init must not leave a context that can still sign.
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GeneratePrepare(&s.ctx, 0u, nullptr, &len, sig.data()), kvo_VTQ_ERR_STATE);
  Bytes pub = vs[0].pub;
  // Flips the sign of x and keeps y, so a check that compared y alone would accept this key.
  pub[31] ^= 0x80u;  // -A
  EXPECT_EQ(s.Init(vs[0].seed, pub), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(s.Init(vs[0].seed, vs[0].pub), kvo_VTQ_RET_OK);
}

// Random signatures, mutated valid ones and random public keys: every
// verification ends with a verdict or a key error, never reads outside the
// given bytes (run under the sanitizers), and only the genuine signature
// verifies.
TEST(VtqEd, SeededRandomAndMutatedInput) {
  const std::vector<Vector> vs = SignInput();
  ASSERT_GE(vs.size(), 8u);
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  // Adding or removing a draw changes all later rounds.
  std::mt19937 rng(84u);
  for (int round = 0; round < 40; round++) {
    const Vector& v = vs[rng() % 8u];
    Verifier ver;
    ASSERT_EQ(ver.Init(v.pub), kvo_VTQ_RET_OK);
    Bytes sig = v.sig;
    // Every third round (14 of the 40) uses 64 random bytes; the other 26 flip one to four bits of
    // a valid signature.
    const int kind = round % 3;
    if (kind == 0) {
      for (auto& b : sig) b = static_cast<uint8>(rng());
    } else {
      const int flips = 1 + static_cast<int>(rng() % 4u);
      // Two flips can hit the same bit and cancel out, leaving the signature unchanged. That is
      // why the verdict below is compared with sig == v.sig and not simply expected to be false.
      for (int f = 0; f < flips; f++) sig[rng() % 64u] ^= static_cast<uint8>(1u << (rng() % 8u));
    }
    kvo_VTQ_Ret_t ret;
    const bool ok = ver.Verify(v.msg, sig, &ret);
    EXPECT_EQ(ret, kvo_VTQ_RET_OK);
    EXPECT_EQ(ok, sig == v.sig) << round;
    // Random public key bytes: decodes (about half) or is refused with 18.
    Bytes pub(32);
    for (auto& b : pub) b = static_cast<uint8>(rng());
    Verifier rv;
    const kvo_VTQ_Ret_t r = rv.Init(pub);
    EXPECT_TRUE(r == kvo_VTQ_RET_OK || r == kvo_VTQ_ERR_INVALID) << r;
    if (r == kvo_VTQ_RET_OK) {
      // A random key that happens to decode is a usable key, but the signature was made under
      // another one, so the verdict must be false without an error.
      EXPECT_FALSE(rv.Verify(v.msg, v.sig, &ret));
      EXPECT_EQ(ret, kvo_VTQ_RET_OK);
    }
  }
}
