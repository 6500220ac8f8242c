// Unit tests of the stepwise crypto services: the random generator's seed
// and generation steps and the word 0 they leave, signatures through the
// step loop, and certificate parsing. Buffers sit at an address that is a
// multiple of 8 and at one 4 past it.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cal.h"
#include "Cpl.h"

namespace {

using Bytes = std::vector<uint8>;

// Takes two hex digits per byte, so "ae04" gives 0xAE, 0x04. The bound i + 1 < s.size() keeps
// substr on whole pairs: a trailing single digit is dropped and an empty string gives an empty
// vector.
Bytes Hex(const std::string& s) {
  Bytes b;
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Owns one malloc block through raw_ and hands out buf_, which points inside it. Copying is
// deleted because two owners would free the same block.
class Buf {
 public:
  // Rounding up costs at most 7 bytes, so the 8 spare bytes leave room for the whole context
  // behind either shift.
  Buf(uint32 bytes, uint32 shift) : raw_(static_cast<uint8*>(std::malloc(bytes + shift + 8u))) {
    // Rounds raw_ up to a multiple of 8 before the shift is added. An address ending in 0x03
    // becomes 0x0A by the addition and 0x08 by the mask; shift 4 then gives 0x0C, a multiple of 4
    // but not of 8.
    uintptr_t a = (reinterpret_cast<uintptr_t>(raw_) + 7u) & ~static_cast<uintptr_t>(7u);
    buf_ = reinterpret_cast<Cal_AlignType*>(a + shift);
    // The non-zero filler makes a service that counts on a cleared context likely to fail here.
    // Word 0 alone is then set to 0, the idle value that the Start services ask for.
    std::memset(buf_, 0xA5, bytes);
    buf_[0] = 0u;
  }
  // Frees the pointer malloc returned. buf_ can lie up to 11 bytes behind it and must not be
  // passed to free.
  ~Buf() { std::free(raw_); }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  Cal_AlignType* get() { return buf_; }
  Cal_AlignType& w0() { return buf_[0]; }

 private:
  uint8* raw_;
  Cal_AlignType* buf_;
};

const uint32 kShifts[] = {0u, 4u};

// ---------------------------------------------------------------- random

// Seeds with repeated calls; returns the number of calls and checks that
// every call but the last leaves word 0 at 2.
int Seed(Cal_ConfigIdType cfg, Buf& b, const Bytes& seed) {
  // Word 0 at 2 asks for another call. If it never left 2, the cap of 100 would end the loop and
  // the check behind it would fail, so the test does not hang.
  int calls = 0;
  do {
    EXPECT_EQ(Cal_RandomSeedUpdate(cfg, b.get(), seed.data(), static_cast<uint32>(seed.size())), CAL_E_OK);
    ++calls;
  } while (b.w0() == 2u && calls < 100);
  // Seeding ends at 1 and not at 0: the operation stays active until SeedFinish puts word 0 back
  // to 0.
  EXPECT_EQ(b.w0(), 1u);
  return calls;
}

// The same loop as Seed with another end value: the last step puts word 0 back to 0 by itself, so
// no Finish call follows. The whole of out is passed on each step, so the progress is kept in the
// context and not in the arguments.
int Generate(Cal_ConfigIdType cfg, Buf& b, Bytes& out) {
  int calls = 0;
  do {
    EXPECT_EQ(Cal_RandomGenerate(cfg, b.get(), out.data(), static_cast<uint32>(out.size())), CAL_E_OK);
    ++calls;
  } while (b.w0() == 2u && calls < 100);
  EXPECT_EQ(b.w0(), 0u);
  return calls;
}

TEST(CalRandom, SeedStepsAndRefusedShortSeed) {
  for (uint32 shift : kShifts) {
    struct Case {
      Cal_ConfigIdType cfg;
      uint32 minSeed;
      int steps;
    };
    // The fields are the row, its shortest seed and the steps that seed takes. The rows are even
    // because an odd row reseeds an existing generator, and a fresh buffer has none.
    for (const Case& c : {Case{4, 32, 4}, Case{0, 16, 6}, Case{2, 16, 6}}) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " cfg " << c.cfg);
      Buf b(CAL_RANDOM_CONTEXT_BYTES, shift);
      ASSERT_EQ(Cal_RandomSeedStart(c.cfg, b.get()), CAL_E_OK);
      EXPECT_EQ(Cpl_RandomState(b.get()), CPL_RAND_CREATED);
      // One byte below the minimum: 31 bytes for row 4, 15 for rows 0 and 2.
      const Bytes shortSeed(c.minSeed - 1u, 0x11);
      EXPECT_EQ(Cal_RandomSeedUpdate(c.cfg, b.get(), shortSeed.data(), c.minSeed - 1u), CAL_E_NOT_OK);
      EXPECT_EQ(Cpl_RandomState(b.get()), CPL_RAND_CREATED);  // kept: a longer seed may follow
      // The refused Update leaves word 0 at 1, so Seed can go on with the same context without
      // another SeedStart.
      EXPECT_EQ(b.w0(), 1u);
      EXPECT_EQ(Seed(c.cfg, b, Bytes(c.minSeed, 0x22)), c.steps);
      EXPECT_EQ(Cpl_RandomState(b.get()), CPL_RAND_READY);
      EXPECT_EQ(Cal_RandomSeedFinish(c.cfg, b.get()), CAL_E_OK);
      EXPECT_EQ(b.w0(), 0u);
    }
  }
}

TEST(CalRandom, GenerationStepsReseedAndErrors) {
  for (uint32 shift : kShifts) {
    Buf b(CAL_RANDOM_CONTEXT_BYTES, shift);
    // odd row on a fresh buffer: no generator to reseed
    EXPECT_EQ(Cal_RandomSeedStart(3, b.get()), CAL_E_NOT_OK);
    ASSERT_EQ(Cal_RandomSeedStart(2, b.get()), CAL_E_OK);
    // A seed one byte above row 2's minimum of 16 is accepted too; the step count is not checked
    // here.
    Seed(2, b, Bytes(17, 0x33));
    ASSERT_EQ(Cal_RandomSeedFinish(2, b.get()), CAL_E_OK);
    Bytes out(50);
    EXPECT_EQ(Generate(2, b, out), 4);  // 20 + 20 + 10 bytes and a closing step
    Bytes again(50);
    EXPECT_EQ(Generate(2, b, again), 4);
    // No seed was added between the two runs, so different bytes show that the generator moves on
    // from one request to the next.
    EXPECT_NE(out, again);

    // odd row reseeds the ready generator without making a new one
    ASSERT_EQ(Cal_RandomSeedStart(3, b.get()), CAL_E_OK);
    EXPECT_EQ(Cpl_RandomState(b.get()), CPL_RAND_READY);
    Seed(3, b, Bytes(16, 0x44));
    ASSERT_EQ(Cal_RandomSeedFinish(3, b.get()), CAL_E_OK);
    Bytes after(20);
    // 20 bytes fill one step exactly and the closing step makes it 2, where the 50 bytes above
    // took 3 + 1.
    EXPECT_EQ(Generate(3, b, after), 2);

    // generation before any seeding: refused, the generator is in error
    Buf fresh(CAL_RANDOM_CONTEXT_BYTES, shift);
    ASSERT_EQ(Cal_RandomSeedStart(4, fresh.get()), CAL_E_OK);
    ASSERT_EQ(Cal_RandomSeedFinish(4, fresh.get()), CAL_E_OK);  // created, never seeded
    // Word 0 is 0 here, which generation accepts. The refusal comes from the generator itself,
    // which is created but not ready.
    EXPECT_EQ(Cal_RandomGenerate(4, fresh.get(), out.data(), 16), CAL_E_NOT_OK);
    EXPECT_EQ(Cpl_RandomState(fresh.get()), CPL_RAND_ERROR);
    // The error is held in the generator's state, not in word 0. With word 0 at 0 the SeedStart
    // calls below are not refused for their state word.
    EXPECT_EQ(fresh.w0(), 0u);
    // the error is left only by a new even SeedStart
    EXPECT_EQ(Cal_RandomSeedStart(5, fresh.get()), CAL_E_NOT_OK);
    ASSERT_EQ(Cal_RandomSeedStart(4, fresh.get()), CAL_E_OK);
    EXPECT_EQ(Cpl_RandomState(fresh.get()), CPL_RAND_CREATED);

    // generation on word 0 at 2 left by an unfinished seeding
    const Bytes seed(32, 0x55);
    // One Update of the 4 that row 4 needs leaves word 0 at 2. A generation in progress leaves the
    // same value, so word 0 cannot tell the two apart; the generator's state has to.
    ASSERT_EQ(Cal_RandomSeedUpdate(4, fresh.get(), seed.data(), 32), CAL_E_OK);
    ASSERT_EQ(fresh.w0(), 2u);
    EXPECT_EQ(Cal_RandomGenerate(4, fresh.get(), out.data(), 16), CAL_E_NOT_OK);
    EXPECT_EQ(Cpl_RandomState(fresh.get()), CPL_RAND_ERROR);
  }
}

// ---------------------------------------------------------------- signatures

Bytes Raw(uint8 type, const Bytes& n, const Bytes& x) {
  // Builds the key layout: the type byte, the lengths of n and x as two bytes each with the high
  // byte first, then n and x. A 128-byte modulus gives the length bytes 0x00, 0x80.
  Bytes r{type, static_cast<uint8>(n.size() >> 8), static_cast<uint8>(n.size()), static_cast<uint8>(x.size() >> 8),
          static_cast<uint8>(x.size())};
  r.insert(r.end(), n.begin(), n.end());
  r.insert(r.end(), x.begin(), x.end());
  return r;
}

// an openssl genrsa 1024-bit key
const Bytes kN = Hex(
    "ae041361950b9d3bd87509f2dd7c9038cddbe40ed63927bfae27f301375b6d5a149f4abe5af45f7e7999093ecf07b3a6c82d511e8ac1b9a1bc"
    "cfbd44be5d65d3b362851cd633dd881506c84163e6a456b323c25e157f8580fb40e93831eed6cae8e633229f701926faca7f613d9a305874f8"
    "3185e5676fb698b51c989dc1e503");
const Bytes kD = Hex(
    "384b273ded2a79ae0f832539c4fef3e4fc6b83266d94c5d01375e6fde0bb99ef873654c6a9c3de549adfb006fa90824495035bf7a669af34ac"
    "5103e88630ceac997f501f7083f67005b26f2bd06dff3a8417216a418f5d3218933b7ba230dfbbc98bac837eeb45ee5ccd224c62a8826d3e70"
    "8ced7a5bb72f24b4fd2a0056fa69");
// The public exponent 65537, high byte first.
const Bytes kE{0x01, 0x00, 0x01};

// Key records on the heap, freed by the caller right after the Finish: the
// sanitizers see any later read of the key bytes.
std::unique_ptr<Cal_AsymPrivateKeyType> PrivKey() {
  auto k = std::make_unique<Cal_AsymPrivateKeyType>();
  // 5 header bytes, 128 of modulus and 128 of exponent make a raw length of 261.
  const Bytes raw = Raw(0xA2, kN, kD);
  k->length = static_cast<uint32>(raw.size());
  std::memcpy(k->data, raw.data(), raw.size());
  return k;
}
std::unique_ptr<Cal_AsymPublicKeyType> PubKey() {
  auto k = std::make_unique<Cal_AsymPublicKeyType>();
  // The public record is shorter: 5 + 128 + 3 = 136 bytes.
  const Bytes raw = Raw(0xA1, kN, kE);
  k->length = static_cast<uint32>(raw.size());
  std::memcpy(k->data, raw.data(), raw.size());
  return k;
}

// Runs Updates until word 0 leaves 2; the count of Update calls.
template <class F>
int Updates(Buf& b, F update) {
  // A failed Update ends the loop as well as word 0 leaving 2. The cap is far higher than in Seed
  // because a signature is computed in many small steps. Word 0 at 1 afterwards means that Finish
  // may fetch the result.
  int calls = 0;
  Cal_ReturnType r;
  do {
    r = update();
    ++calls;
  } while (r == CAL_E_OK && b.w0() == 2u && calls < 100000);
  EXPECT_EQ(r, CAL_E_OK);
  EXPECT_EQ(b.w0(), 1u);
  return calls;
}

// Runs a whole generation in its required order: InitContext takes the digest, Start takes the
// key, the Updates compute and Finish writes the result. The step count goes to calls if that is
// not null.
Bytes Sign(Cal_ConfigIdType cfg, const Bytes& digest, uint32 shift, int* calls = nullptr) {
  Buf b(CAL_SIGGENERATE_CONTEXT_BYTES, shift);
  auto key = PrivKey();
  EXPECT_EQ(Cal_SignatureGenerateInitContext(cfg, b.get(), digest.data(), static_cast<uint8>(digest.size())),
            CAL_E_OK);
  EXPECT_EQ(Cal_SignatureGenerateStart(cfg, b.get(), key.get()), CAL_E_OK);
  // The digest was already given to InitContext, so this byte is no message data; it is there
  // because Update wants a non-empty input.
  const uint8 unused = 0;
  const int n = Updates(b, [&] { return Cal_SignatureGenerateUpdate(cfg, b.get(), &unused, 1); });
  if (calls != nullptr) *calls = n;
  Bytes sig(256);
  // 127 is one byte less than the signature needs. The refusal leaves word 0 at 1, so the same
  // Finish can be repeated with more room and the computation is not lost.
  uint32 len = 127;
  EXPECT_EQ(Cal_SignatureGenerateFinish(cfg, b.get(), sig.data(), &len), CAL_E_SMALL_BUFFER);
  EXPECT_EQ(b.w0(), 1u);
  len = 256;
  EXPECT_EQ(Cal_SignatureGenerateFinish(cfg, b.get(), sig.data(), &len), CAL_E_OK);
  key.reset();
  EXPECT_EQ(b.w0(), 0u);
  // Finish replaces the room in len by the length written, 128 for this key, and the vector is cut
  // to it.
  sig.resize(len);
  return sig;
}

// Unlike Sign, the Updates here get the real input, the signature, and Finish gets it again.
// Finish returns CAL_E_OK for a wrong signature too, so the verdict has to be read from v.
Cal_VerifyResultType Verify(Cal_ConfigIdType cfg, const Bytes& digest, const Bytes& sig, uint32 shift) {
  Buf b(CAL_SIGVERIFY_CONTEXT_BYTES, shift);
  auto key = PubKey();
  EXPECT_EQ(Cal_SignatureVerifyInitContext(cfg, b.get(), digest.data(), static_cast<uint8>(digest.size())), CAL_E_OK);
  EXPECT_EQ(Cal_SignatureVerifyStart(cfg, b.get(), key.get()), CAL_E_OK);
  Updates(b, [&] { return Cal_SignatureVerifyUpdate(cfg, b.get(), sig.data(), static_cast<uint32>(sig.size())); });
  Cal_VerifyResultType v = CAL_E_VER_OK;
  EXPECT_EQ(Cal_SignatureVerifyFinish(cfg, b.get(), sig.data(), static_cast<uint32>(sig.size()), &v), CAL_E_OK);
  key.reset();
  return v;
}

// A fixed pattern 0x30, 0x37, 0x3E and so on, cut to a byte: at i = 30 the sum 258 becomes 2.
// Equal lengths give equal digests, which the comparisons of repeated signatures need.
Bytes Digest(uint32 len) {
  Bytes d(len);
  for (uint32 i = 0; i < len; ++i) d[i] = static_cast<uint8>(0x30u + 7u * i);
  return d;
}

TEST(CalSignature, EveryRowSignsAndVerifies) {
  // The digest length belongs to the row: 32 bytes for rows 2 and 5, 20 for the others. A Start
  // with another length fails.
  const uint32 digestLen[] = {20, 20, 32, 20, 20, 32};
  for (uint32 shift : kShifts) {
    for (Cal_ConfigIdType cfg = 0; cfg < 6; ++cfg) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " cfg " << cfg);
      const Bytes digest = Digest(digestLen[cfg]);
      int calls = 0;
      const Bytes sig = Sign(cfg, digest, shift, &calls);
      ASSERT_EQ(sig.size(), 128u);
      EXPECT_GT(calls, 1);  // at most 100 steps per Update: a 1024-bit key needs more
      EXPECT_EQ(Verify(cfg, digest, sig, shift), CAL_E_VER_OK);
      Bytes bad = sig;
      // One changed bit in the middle of the signature, and below one in the digest, must each
      // turn the verdict while the services still return CAL_E_OK.
      bad[64] ^= 0x01;
      EXPECT_EQ(Verify(cfg, digest, bad, shift), CAL_E_VER_NOT_OK);
      Bytes otherDigest = digest;
      otherDigest[0] ^= 0x80;
      EXPECT_EQ(Verify(cfg, otherDigest, sig, shift), CAL_E_VER_NOT_OK);
      if (cfg >= 3) {
        EXPECT_EQ(Sign(cfg, digest, shift), sig);  // v1.5 is deterministic
      } else {
        EXPECT_NE(Sign(cfg, digest, shift), sig);  // PSS salts from a seeded generator
      }
    }
  }
}

TEST(CalSignature, InitContextDigestLengthAndOrder) {
  for (uint32 shift : kShifts) {
    Buf b(CAL_SIGGENERATE_CONTEXT_BYTES, shift);
    // 65 bytes, so that the longest length tried below still lies inside the vector.
    const Bytes d = Digest(65);
    // lengths 0 and 65 are refused and reset word 0 even from an active state
    for (uint8 len : {uint8{0}, uint8{65}}) {
      b.w0() = 1u;
      EXPECT_EQ(Cal_SignatureGenerateInitContext(5, b.get(), d.data(), len), CAL_E_NOT_OK);
      EXPECT_EQ(b.w0(), 0u);
      b.w0() = 2u;
      EXPECT_EQ(Cal_SignatureVerifyInitContext(5, b.get(), d.data(), len), CAL_E_NOT_OK);
      EXPECT_EQ(b.w0(), 0u);
    }
    // a digest length other than the row's fails at either Start
    auto priv = PrivKey();
    auto pub = PubKey();
    // InitContext accepts these lengths because it checks the range 1 to 64 and not the row. Row 5
    // wants 32, so the mismatch appears at Start, which leaves word 0 at 0 for the next round.
    for (uint8 len : {uint8{20}, uint8{33}, uint8{64}}) {
      ASSERT_EQ(Cal_SignatureGenerateInitContext(5, b.get(), d.data(), len), CAL_E_OK);
      EXPECT_EQ(Cal_SignatureGenerateStart(5, b.get(), priv.get()), CAL_E_NOT_OK);
      EXPECT_EQ(b.w0(), 0u);
      ASSERT_EQ(Cal_SignatureVerifyInitContext(5, b.get(), d.data(), len), CAL_E_OK);
      EXPECT_EQ(Cal_SignatureVerifyStart(5, b.get(), pub.get()), CAL_E_NOT_OK);
    }
    // key lengths beyond the records are refused before a byte is read
    ASSERT_EQ(Cal_SignatureGenerateInitContext(5, b.get(), d.data(), 32), CAL_E_OK);
    priv->length = 521u;
    EXPECT_EQ(Cal_SignatureGenerateStart(5, b.get(), priv.get()), CAL_E_NOT_OK);
    ASSERT_EQ(Cal_SignatureVerifyInitContext(5, b.get(), d.data(), 32), CAL_E_OK);
    pub->length = 265u;
    EXPECT_EQ(Cal_SignatureVerifyStart(5, b.get(), pub.get()), CAL_E_NOT_OK);
    EXPECT_EQ(b.w0(), 0u);

    // Finish before the computation completed
    priv = PrivKey();
    ASSERT_EQ(Cal_SignatureGenerateInitContext(5, b.get(), d.data(), 32), CAL_E_OK);
    ASSERT_EQ(Cal_SignatureGenerateStart(5, b.get(), priv.get()), CAL_E_OK);
    uint8 sig[256];
    uint32 len = 256;
    // Word 0 is 1 right after Start, the same value as after the last Update. Finish therefore
    // needs more than word 0 to see that nothing is computed yet, and its refusal leaves the
    // operation active.
    EXPECT_EQ(Cal_SignatureGenerateFinish(5, b.get(), sig, &len), CAL_E_NOT_OK);
    EXPECT_EQ(b.w0(), 1u);
    const uint8 one = 1;
    ASSERT_EQ(Cal_SignatureGenerateUpdate(5, b.get(), &one, 1), CAL_E_OK);
    EXPECT_EQ(b.w0(), 2u);
    EXPECT_EQ(Cal_SignatureGenerateFinish(5, b.get(), sig, &len), CAL_E_NOT_OK);  // word 0 at 2
    EXPECT_EQ(Cal_SignatureGenerateUpdate(5, b.get(), &one, 0), CAL_E_NOT_OK);   // generation needs data

    // the empty Update is accepted whatever word 0 and cfgId say
    b.w0() = 0u;
    EXPECT_EQ(Cal_SignatureVerifyUpdate(99, b.get(), nullptr, 0), CAL_E_OK);
    EXPECT_EQ(Cal_SignatureGenerateUpdate(99, b.get(), nullptr, 0), CAL_E_OK);
    EXPECT_EQ(b.w0(), 0u);
    // Two bytes past a multiple of 4: the address check holds even for the empty Update.
    Cal_AlignType* odd = reinterpret_cast<Cal_AlignType*>(reinterpret_cast<uint8*>(b.get()) + 2);
    EXPECT_EQ(Cal_SignatureVerifyUpdate(0, odd, nullptr, 0), CAL_E_NOT_OK);
  }
}

// A result buffer of exactly the signature's length is room enough: the
// Finish writes the 128 bytes and nothing behind them.
TEST(CalSignature, FinishTakesARoomOfExactlyTheSignaturesLength) {
  for (const Cal_ConfigIdType cfg : {Cal_ConfigIdType{0}, Cal_ConfigIdType{3}}) {  // PSS, v1.5
    SCOPED_TRACE(testing::Message() << "cfg " << cfg);
    const Bytes digest = Digest(20);
    Buf b(CAL_SIGGENERATE_CONTEXT_BYTES, 0u);
    auto key = PrivKey();
    ASSERT_EQ(Cal_SignatureGenerateInitContext(cfg, b.get(), digest.data(), 20), CAL_E_OK);
    ASSERT_EQ(Cal_SignatureGenerateStart(cfg, b.get(), key.get()), CAL_E_OK);
    const uint8 unused = 0;
    Updates(b, [&] { return Cal_SignatureGenerateUpdate(cfg, b.get(), &unused, 1); });
    // One byte more than the signature, filled with 0xEE: index 128 shows whether Finish wrote
    // past the room it was given.
    Bytes sig(129, 0xEE);
    uint32 len = 128;
    EXPECT_EQ(Cal_SignatureGenerateFinish(cfg, b.get(), sig.data(), &len), CAL_E_OK);
    EXPECT_EQ(len, 128u);
    EXPECT_EQ(sig[128], 0xEE);
    EXPECT_EQ(b.w0(), 0u);
    sig.resize(128);
    EXPECT_EQ(Verify(cfg, digest, sig, 0u), CAL_E_VER_OK);
    if (cfg == 3) {
      EXPECT_EQ(Sign(cfg, digest, 0u), sig);  // the same bytes as through a larger buffer
    }
  }
}

// ---------------------------------------------------------------- certificates

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Encodes tag, length and value. Tags above 0xFF take two bytes. Lengths below 0x80 take one byte,
// up to 0xFF the prefix 0x81 and one byte, above that 0x82 and two bytes: the 128-byte modulus
// under tag 0x81 starts 81 81 80.
Bytes Tlv(uint32 tag, const Bytes& v) {
  Bytes t = tag > 0xFFu ? Bytes{static_cast<uint8>(tag >> 8), static_cast<uint8>(tag)} : Bytes{static_cast<uint8>(tag)};
  const size_t n = v.size();
  Bytes l = n < 0x80u ? Bytes{static_cast<uint8>(n)}
                      : n < 0x100u ? Bytes{0x81u, static_cast<uint8>(n)}
                                   : Bytes{0x82u, static_cast<uint8>(n >> 8), static_cast<uint8>(n)};
  return Cat({t, l, v});
}
Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Nests the body and a signature field in one outer element. The signature is 128 filler bytes,
// enough for parsing. Dates hold one digit per byte, so {2, 3, 0, 1, 3, 1} is 31 January 2023.
Bytes Certificate(uint8 profile) {
  const Bytes alg{0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02, 0x01, 0x02};
  const Bytes role{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x02};
  const Bytes body = Tlv(0x7F4E, Cat({Tlv(0x5F29, {profile}), Tlv(0x42, Str("DECVCA00001")),
                                      Tlv(0x7F49, Cat({Tlv(0x06, alg), Tlv(0x81, kN), Tlv(0x82, kE)})),
                                      Tlv(0x5F20, Str("DEHOLDER00001")),
                                      Tlv(0x7F4C, Cat({Tlv(0x06, role), Tlv(0x53, {0xE3})})),
                                      Tlv(0x5F25, {2, 0, 0, 1, 3, 1}), Tlv(0x5F24, {2, 3, 0, 1, 3, 1})}));
  return Tlv(0x7F21, Cat({body, Tlv(0x5F37, Bytes(128, 0x5A))}));
}

TEST(CalCertificate, ThreeStepsFillTheRecordAndErrorsStick) {
  for (uint32 shift : kShifts) {
    const Bytes cert = Certificate(0x00);
    // A heap copy of exactly the certificate's size lets the sanitizers see a read past its end.
    std::unique_ptr<uint8[]> copy(new uint8[cert.size()]);
    std::memcpy(copy.get(), cert.data(), cert.size());
    Buf b(CAL_CERT_CONTEXT_BYTES, shift);
    Cal_CertificateParseType res;
    // Filled with 0xEE first, so the zero read after Start must have been written by Start.
    std::memset(static_cast<void*>(&res), 0xEE, sizeof res);
    ASSERT_EQ(Cal_CertificateParseStart(0, b.get(), &res), CAL_E_OK);
    EXPECT_EQ(res.tbsInfo_s.signatureLen_l, 0u);  // cleared
    const uint32 len = static_cast<uint32>(cert.size());
    const uint32 expect[] = {2u, 2u, 1u};
    for (uint32 w : expect) {
      EXPECT_EQ(Cal_CertificateParseUpdate(0, b.get(), copy.get(), len, &res), CAL_E_OK);
      EXPECT_EQ(b.w0(), w);
    }
    EXPECT_EQ(Cpl_CertificateState(b.get()), CPL_CERT_COMPLETE);
    EXPECT_EQ(res.tbsInfo_s.signatureLen_l, 128u);
    EXPECT_EQ(res.certInfo_s.certHolderRefLen_l, 13u);
    // The date is packed as year, month and day in 16, 8 and 8 bits: 2023, 1, 31 gives 0x07E7011F.
    EXPECT_EQ(res.certInfo_s.expirationDate_u32, (2023u << 16) | (1u << 8) | 31u);
    EXPECT_EQ(res.pubKey_u.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB);
    // a fourth step is out of order
    EXPECT_EQ(Cal_CertificateParseUpdate(0, b.get(), copy.get(), len, &res), CAL_E_NOT_OK);
    EXPECT_EQ(Cpl_CertificateState(b.get()), CPL_CERT_ERROR);
    // Finish succeeds after an error too and puts word 0 back to 0, which the next Start needs.
    EXPECT_EQ(Cal_CertificateParseFinish(0, b.get()), CAL_E_OK);
    EXPECT_EQ(b.w0(), 0u);

    // a wrong profile fails in the first step, and the error stays until a new Start
    const Bytes wrong = Certificate(0x01);
    ASSERT_EQ(Cal_CertificateParseStart(0, b.get(), &res), CAL_E_OK);
    EXPECT_EQ(Cal_CertificateParseUpdate(0, b.get(), wrong.data(), static_cast<uint32>(wrong.size()), &res),
              CAL_E_NOT_OK);
    EXPECT_EQ(Cpl_CertificateState(b.get()), CPL_CERT_ERROR);
    EXPECT_EQ(b.w0(), 1u);
    // The certificate is the good one again, so this refusal comes from the stored error and not
    // from the input.
    EXPECT_EQ(Cal_CertificateParseUpdate(0, b.get(), copy.get(), len, &res), CAL_E_NOT_OK);
    EXPECT_EQ(Cpl_CertificateState(b.get()), CPL_CERT_ERROR);
    ASSERT_EQ(Cal_CertificateParseFinish(0, b.get()), CAL_E_OK);
    ASSERT_EQ(Cal_CertificateParseStart(0, b.get(), &res), CAL_E_OK);
    EXPECT_EQ(Cal_CertificateParseUpdate(0, b.get(), copy.get(), len, &res), CAL_E_OK);
  }
}

}  // namespace
