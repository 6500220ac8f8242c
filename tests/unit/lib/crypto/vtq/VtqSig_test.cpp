// Unit tests of the signature family: the tables and factories, the call
// order, the errors and the verdicts on damaged signatures. The published
// vectors and the comparisons with openssl and python3-cryptography are in
// tests/system/oracle_vtq.py.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;

// Reads two hex digits per byte, so an odd digit at the end is dropped. std::stoul throws on a
// pair that does not begin with a hex digit, which ends the run during the setup of the constants.
Bytes Hex(const std::string& s) {
  Bytes b;
  for (size_t i = 0; i + 1 < s.size(); i += 2) b.push_back(static_cast<uint8>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return b;
}

// Builds the raw key form that the parsers take: type, both lengths as 2 bytes with the high byte
// first, then the two numbers. A 128-byte modulus gives the length bytes 00 80. Lengths have to
// fit 16 bits.
Bytes Raw(uint8 type, const Bytes& n, const Bytes& x) {
  Bytes r{type, static_cast<uint8>(n.size() >> 8), static_cast<uint8>(n.size()), static_cast<uint8>(x.size() >> 8),
          static_cast<uint8>(x.size())};
  r.insert(r.end(), n.begin(), n.end());
  r.insert(r.end(), x.begin(), x.end());
  return r;
}

// openssl genrsa keys
const Bytes kN1024 = Hex(
    "ae041361950b9d3bd87509f2dd7c9038cddbe40ed63927bfae27f301375b6d5a149f4abe5af45f7e7999093ecf07b3a6c82d511e8ac1b9a1bc"
    "cfbd44be5d65d3b362851cd633dd881506c84163e6a456b323c25e157f8580fb40e93831eed6cae8e633229f701926faca7f613d9a305874f8"
    "3185e5676fb698b51c989dc1e503");
const Bytes kD1024 = Hex(
    "384b273ded2a79ae0f832539c4fef3e4fc6b83266d94c5d01375e6fde0bb99ef873654c6a9c3de549adfb006fa90824495035bf7a669af34ac"
    "5103e88630ceac997f501f7083f67005b26f2bd06dff3a8417216a418f5d3218933b7ba230dfbbc98bac837eeb45ee5ccd224c62a8826d3e70"
    "8ced7a5bb72f24b4fd2a0056fa69");
const Bytes kN512 = Hex(
    "9c6e1a8212df5ddedbf905e53d23eb447e792ec6cd7a2945ba89a2ce1007f5c96a04ad6391ae4d36cb852b75fabeb1aa276d385b59c3443bb6"
    "44fb07e6e5961b");
const Bytes kD512 = Hex(
    "0b3ccda2b2806159f52b7a84f153773f4066ac3993e146bdbf9ccb994a05885e8700a849c55cb61d2e8358cf2416d5664adc2744d2ae006127"
    "82fe0d1f066761");
const Bytes kE{0x01, 0x00, 0x01};

// The order is that of the descriptor table rows after the EdDSA row, and one test compares them
// index by index, so a new id has to go in at the place of its row. The first four are PSS, the
// others PKCS1 v1.5.
constexpr kvo_VTQ_Cal_Id_t kIds[] = {0x10000018u, 0x10000008u, 0x10000028u, 0x10000038u,
                                     0x08000018u, 0x08000008u, 0x08000028u, 0x08000038u};

// Bits 3 to 5 of the id select the hash: 0x10000028 & 0x38 = 0x28 gives 32 bytes. Both 0x08 and
// 0x18 fall to the default of 20.
uint32 DigestLen(kvo_VTQ_Cal_Id_t id) {
  switch (id & 0x38u) {
    case 0x28u:
      return 32u;
    case 0x38u:
      return 64u;
    default:
      return 20u;
  }
}

template <typename F>
kvo_VTQ_Ret_t Steps(F f, unsigned* calls = nullptr) {
  kvo_VTQ_Ret_t r;
  unsigned n = 0;
  do {
    r = f();
    n++;
  } while (r == kvo_VTQ_RET_AGAIN && n < 1000000u);
  if (calls != nullptr) *calls = n;
  return r;
}

// A salt source: hash DRBG over SHA-256 with fixed entropy.
struct Drbg {
  kvo_VTQ_Drbg_Cal_Ctx_ut ctx{};
  // The fixed entropy makes every run of the tests draw the same salts. The vector is a member
  // because each instantiation step is given the same pointer again.
  Bytes entropy = Bytes(32, 0x5Au);
  kvo_VTQ_Ret_t Instantiate() {
    return Steps([&] { return kvo_VTQ_Drbg_Cal_Instantiate(&ctx, 32u, entropy.data(), 0u, nullptr); });
  }
  // The factory has to come first, since it selects the hash that Instantiate works with. EXPECT
  // is used because the fatal ASSERT macros return from the function and cannot stand in a
  // constructor.
  Drbg() {
    EXPECT_EQ(kvo_VTQ_Drbg_Cal_Factory(&ctx, 0x28028u), kvo_VTQ_RET_OK);
    EXPECT_EQ(Instantiate(), kvo_VTQ_RET_OK);
  }
};

// Holds a private key and a signing context. The key record points into raw, so raw is a member,
// is declared first and must not change; a copied Signer would still refer to the bytes of the
// original. The generator passed to Init is kept by pointer and must outlive the signing.
struct Signer {
  Bytes raw;
  kvo_VTQ_PkC_Cal_PrivKey_ut key{};
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx{};
  Signer(const Bytes& n, const Bytes& d) : raw(Raw(0xA2u, n, d)) {
    EXPECT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key), kvo_VTQ_RET_OK);
  }
  // Prepares the key once for a scheme and hash; after that Sign can be called repeatedly. Calling
  // Init again with another id switches the scheme on the same key.
  kvo_VTQ_Ret_t Init(kvo_VTQ_Cal_Id_t id, kvo_VTQ_Drbg_Cal_Ctx_ut* drbg) {
    const kvo_VTQ_Ret_t r = kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &key, id, drbg);
    if (r != kvo_VTQ_RET_OK) return r;
    return Steps([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); });
  }
  kvo_VTQ_Ret_t Sign(const Bytes& hash, Bytes& sig, uint32 room) {
    sig.assign(room, 0xEEu);
    // In and out: the room offered before the call, the signature length after it. GenerateRun
    // receives only the context, so len, the digest and the buffer have to stay in place until the
    // steps are done.
    uint32 len = room;
    kvo_VTQ_Ret_t r = kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, static_cast<uint32>(hash.size()), hash.data(), &len,
                                                      sig.data());
    if (r == kvo_VTQ_RET_OK) r = Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); });
    // Cut to the real length only on success; after an error the vector keeps its room bytes.
    if (r == kvo_VTQ_RET_OK) sig.resize(len);
    return r;
  }
};

// Counterpart of Signer for a public key, with the same tie between raw and key. A verification
// has two answers: Verify returns whether the operation ran to its end, Valid gives the verdict. A
// bad signature returns OK with Valid false, so both have to be looked at.
struct Verifier {
  Bytes raw;
  kvo_VTQ_PkC_Cal_PubKey_ut key{};
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx{};
  Verifier(const Bytes& n, const Bytes& e) : raw(Raw(0xA1u, n, e)) {
    EXPECT_EQ(kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key), kvo_VTQ_RET_OK);
  }
  kvo_VTQ_Ret_t Init(kvo_VTQ_Cal_Id_t id) {
    const kvo_VTQ_Ret_t r = kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ctx, &key, id);
    if (r != kvo_VTQ_RET_OK) return r;
    return Steps([&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&ctx); });
  }
  kvo_VTQ_Ret_t Verify(const Bytes& hash, const Bytes& sig) {
    const kvo_VTQ_Ret_t r = kvo_VTQ_Sig_Cal_VerifyPrepare(&ctx, static_cast<uint32>(hash.size()), hash.data(),
                                                          static_cast<uint32>(sig.size()), sig.data());
    if (r != kvo_VTQ_RET_OK) return r;
    return Steps([&] { return kvo_VTQ_Sig_Cal_VerifyRun(&ctx); });
  }
  bool Valid() const { return kvo_VTQ_Sig_Cal_VerifyGetResult(&ctx) == TRUE; }
  uint8 State() const {
    // The context is a union of the schemes, so the descriptor chosen by the factory decides which
    // member may be read. Whatever is not PSS is read as PKCS1 v1.5.
    return ctx.descr_ps == &kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s ? ctx.ctx_PssMgf1Calv00_Ver_s.state_u8
                                                                      : ctx.ctx_Pkcs1v1d5Calv00_Ver_s.state_u8;
  }
};

// A pattern of digest length stands in for a hash, since the signature calls take a finished
// digest. Seed 3 gives 3, 10, 17 and so on modulo 256; two different seeds differ in every byte.
Bytes Digest(kvo_VTQ_Cal_Id_t id, uint8 seed) {
  Bytes h(DigestLen(id));
  for (size_t i = 0; i < h.size(); i++) h[i] = static_cast<uint8>(seed + 7u * i);
  return h;
}

TEST(VtqSig, TablesRowsAndDescriptors) {
  const kvo_VTQ_Cal_DescrTabEntry_st* tables[] = {kvo_VTQ_Sig_Gen_Cal_descrTable_as, kvo_VTQ_Sig_Ver_Cal_descrTable_as};
  for (const auto* t : tables) {
    EXPECT_EQ(t[0].id, 0x28000038u);  // EdDSA first
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(t[i + 1].id, kIds[i]) << i;
    // Eight rows follow the EdDSA row, so index 9 is the end mark, recognised by its null
    // descriptor.
    EXPECT_EQ(t[9].descr_p, nullptr);
  }
  struct Head {
    const kvo_VTQ_Cal_Descr_st* d;
    uint32 ctxLen;
    const char* label;
  };
  const Head heads[] = {
      {&kvo_VTQ_Sig_Gen_PssMgf1Calv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st),
       "RSASSA-PSS[00]"},
      {&kvo_VTQ_Sig_Ver_PssMgf1Calv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_PssMgf1Calv00_VerifyCtx_st),
       "RSASSA-PSS[00]"},
      {&kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_Pkcs1v1d5Calv00_GenerateCtx_st),
       "RSASSA-PKCS1-v1_5[00]"},
      {&kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st),
       "RSASSA-PKCS1-v1_5[00]"},
      {&kvo_VTQ_Sig_Gen_EdDsaCalv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_EdDsaCalv00_GenerateCtx_st),
       "EdDsa[00]"},
      {&kvo_VTQ_Sig_Ver_EdDsaCalv00_calDescr_s.genDescr_s, sizeof(kvo_VTQ_Sig_EdDsaCalv00_VerifyCtx_st), "EdDsa[00]"},
  };
  // The length in each descriptor has to equal the size of the context it describes; a field added
  // to a context without its descriptor following fails here.
  for (const Head& h : heads) {
    EXPECT_EQ(h.d->ctxLen_l, h.ctxLen);
    EXPECT_STREQ(h.d->label_pac, h.label);
    EXPECT_EQ(h.d->variant_u8, 0u);
  }
  EXPECT_GE(sizeof(kvo_VTQ_Sig_Cal_GenerateCtx_ut), sizeof(kvo_VTQ_Sig_PssMgf1Calv00_GenerateCtx_st));
  EXPECT_GE(sizeof(kvo_VTQ_Sig_Cal_VerifyCtx_ut), sizeof(kvo_VTQ_Sig_Pkcs1v1d5Calv00_VerifyCtx_st));
}

TEST(VtqSig, FactoriesFindTheRowsAndRefuseOtherIds) {
  Drbg drbg;
  Signer s(kN1024, kD1024);
  Verifier v(kN1024, kE);
  for (const kvo_VTQ_Cal_Id_t id : kIds) {
    // Only the lookup is tested, so the key preparation is never run, and each Prepare simply
    // starts the context over.
    EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&s.ctx, &s.key, id, &drbg.ctx), kvo_VTQ_RET_OK) << std::hex << id;
    EXPECT_NE(s.ctx.descr_ps, nullptr);
    EXPECT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&v.ctx, &v.key, id), kvo_VTQ_RET_OK) << std::hex << id;
  }
  // Bits 30-31 of a request never match; scheme without a hash, hash id
  // 0x30 without a hash function, EdDSA with another hash
  for (const kvo_VTQ_Cal_Id_t id : {0x28000028u, 0x48000028u, 0x08000000u, 0x10000030u, 0u, 0x28u}) {
    // A valid descriptor is put in first, so the null pointer expected afterwards proves that a
    // failed lookup clears it and leaves no earlier scheme selected.
    s.ctx.descr_ps = &kvo_VTQ_Sig_Gen_Pkcs1v1d5Calv00_calDescr_s;
    v.ctx.descr_ps = &kvo_VTQ_Sig_Ver_Pkcs1v1d5Calv00_calDescr_s;
    EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&s.ctx, &s.key, id, &drbg.ctx), kvo_VTQ_ERR_UNSUPPORTED)
        << std::hex << id;
    EXPECT_EQ(s.ctx.descr_ps, nullptr);
    EXPECT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&v.ctx, &v.key, id), kvo_VTQ_ERR_UNSUPPORTED) << std::hex << id;
    EXPECT_EQ(v.ctx.descr_ps, nullptr);
  }
}

TEST(VtqSig, EverySchemeAndHashSignsAndVerifiesAndRejectsChangedBytes) {
  Drbg drbg;
  Signer s(kN1024, kD1024);
  Verifier v(kN1024, kE);
  for (const kvo_VTQ_Cal_Id_t id : kIds) {
    // 2 * 64 + 2 = 130 bytes are needed and the modulus has 128.
    if (id == 0x10000038u) continue;  // PSS with SHA-512 needs more than 1024 bits (below)
    SCOPED_TRACE(id);
    ASSERT_EQ(s.Init(id, &drbg.ctx), kvo_VTQ_RET_OK);
    ASSERT_EQ(v.Init(id), kvo_VTQ_RET_OK);
    const Bytes h = Digest(id, 3);
    Bytes sig;
    // The room of 200 is more than needed, so the size check shows that the reported length is
    // that of the modulus and not the room.
    ASSERT_EQ(s.Sign(h, sig, 200), kvo_VTQ_RET_OK);
    ASSERT_EQ(sig.size(), 128u);
    ASSERT_EQ(v.Verify(h, sig), kvo_VTQ_RET_OK);
    EXPECT_TRUE(v.Valid());
    EXPECT_EQ(v.State(), kvo_VTQ_SIG_STATE_VALID);
    // One bit is flipped in the first two bytes, the middle and the last byte. Each changed
    // signature must end with a verdict and not with an error.
    for (size_t i : {size_t{0}, size_t{1}, size_t{64}, size_t{127}}) {
      Bytes bad = sig;
      bad[i] ^= 0x10u;
      EXPECT_EQ(v.Verify(h, bad), kvo_VTQ_RET_OK) << i;
      EXPECT_FALSE(v.Valid()) << i;
    }
    // a new Prepare after a verdict needs no new key preparation
    EXPECT_EQ(v.Verify(h, sig), kvo_VTQ_RET_OK);
    EXPECT_TRUE(v.Valid());
  }
}

TEST(VtqSig, ErrorsOfThePreparationAndTheOperations) {
  Drbg drbg;
  Signer s(kN1024, kD1024);
  Verifier v(kN1024, kE);
  const kvo_VTQ_Cal_Id_t id = 0x08000028u;
  const Bytes h = Digest(id, 9);
  Bytes sig;

  // out of order: nothing prepared, or the key preparation not finished
  ASSERT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&s.ctx, &s.key, id, &drbg.ctx), kvo_VTQ_RET_OK);
  EXPECT_EQ(s.Sign(h, sig, 128), kvo_VTQ_ERR_STATE);
  ASSERT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&v.ctx, &v.key, id), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Sig_Cal_VerifyRun(&v.ctx), kvo_VTQ_ERR_STATE);
  // The refused call leaves the state where the factory put it, so the preparation can still be
  // carried on.
  EXPECT_EQ(v.ctx.ctx_Pkcs1v1d5Calv00_Ver_s.state_u8, 0xE1u);

  ASSERT_EQ(s.Init(id, &drbg.ctx), kvo_VTQ_RET_OK);
  ASSERT_EQ(v.Init(id), kvo_VTQ_RET_OK);
  // The extra call is refused but does no harm to the prepared key: the signature right after it
  // succeeds with the same context.
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryRun(&s.ctx), kvo_VTQ_ERR_STATE);  // prepared once per key
  ASSERT_EQ(s.Sign(h, sig, 128), kvo_VTQ_RET_OK);

  struct Case {
    const char* what;
    Bytes hash;
    Bytes sig;
    kvo_VTQ_Ret_t ret;
    uint8 state;
  };
  Bytes n = kN1024;
  Bytes nPlus = kN1024;
  nPlus[127] ^= 0x02u;  // n + 2 (n is odd)
  // The order of the rows matters. The length errors come right after a valid verdict and expect
  // 0x87 still in place: a refused Prepare does not touch the earlier result, so Valid may only be
  // read after an OK. s = n and s = 0 are no errors but end with the verdict invalid, 0x78. The
  // last row shows that a failed verification does not spoil the context.
  const Case cases[] = {
      {"signature one byte short", h, Bytes(sig.begin(), sig.end() - 1), kvo_VTQ_ERR_INPUT_LEN, 0x87u},
      {"signature one byte long", h, [&] { Bytes b = sig; b.push_back(0); return b; }(), kvo_VTQ_ERR_INPUT_LEN, 0x87u},
      {"digest one byte short", Bytes(h.begin(), h.end() - 1), sig, kvo_VTQ_ERR_INPUT_LEN, 0x87u},
      {"s = n", h, n, kvo_VTQ_RET_OK, 0x78u},
      {"s above n", h, nPlus, kvo_VTQ_RET_OK, 0x78u},
      {"s = 0", h, Bytes(128, 0), kvo_VTQ_RET_OK, 0x78u},
      {"another digest", Digest(id, 10), sig, kvo_VTQ_RET_OK, 0x78u},
      {"the right one again", h, sig, kvo_VTQ_RET_OK, 0x87u},
  };
  // Sets the valid verdict that the first three rows expect to find unchanged.
  ASSERT_EQ(v.Verify(h, sig), kvo_VTQ_RET_OK);
  for (const Case& c : cases) {
    EXPECT_EQ(v.Verify(c.hash, c.sig), c.ret) << c.what;
    EXPECT_EQ(v.State(), c.state) << c.what;
    EXPECT_EQ(v.Valid(), c.state == 0x87u) << c.what;
  }

  // generation: room of k - 1, a digest of the wrong length
  EXPECT_EQ(s.Sign(h, sig, 127), kvo_VTQ_ERR_BUFSIZE);
  // 33 bytes against the 32 of this hash. Neither refusal needs a new Init, as the next signature
  // shows.
  EXPECT_EQ(s.Sign(Bytes(33, 1), sig, 128), kvo_VTQ_ERR_INPUT_LEN);
  EXPECT_EQ(s.Sign(h, sig, 128), kvo_VTQ_RET_OK);

  // keys the primitives refuse: CRT form, wrong type, public exponent 1
  const Bytes crt{0xA3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 7, 5, 1, 1, 3};
  kvo_VTQ_PkC_Cal_PrivKey_ut crtKey;
  ASSERT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(crt.size()), crt.data(), &crtKey), kvo_VTQ_RET_OK);
  // The key form is turned down at the factory call already, and the Run that follows then finds
  // nothing prepared.
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&s.ctx, &crtKey, id, &drbg.ctx), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(kvo_VTQ_Sig_Cal_GenerateFactoryRun(&s.ctx), kvo_VTQ_ERR_STATE);
  // The exponent is 1 with a leading zero, so the length of 2 bytes does not hide the value.
  Verifier e1(kN1024, Bytes{0x00, 0x01});
  EXPECT_EQ(e1.Init(id), kvo_VTQ_ERR_INVALID);
  kvo_VTQ_PkC_Cal_PubKey_ut wrong;
  wrong.rsa_u = v.key.rsa_u;
  // Set after the copy, so the record holds a good public key with only the type wrong.
  wrong.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV;
  EXPECT_EQ(kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&v.ctx, &wrong, id), kvo_VTQ_ERR_INVALID);
}

// s = em^d mod n with the raw private operation, k = 128 bytes.
Bytes RawSign(const Bytes& n, const Bytes& d, const Bytes& em) {
  const Bytes raw = Raw(0xA2u, n, d);
  kvo_VTQ_PkC_Cal_PrivKey_ut key;
  EXPECT_EQ(kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(raw.size()), raw.data(), &key), kvo_VTQ_RET_OK);
  std::vector<kvo_VTQ_PkC_Mpi_Limb_t> work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), m(kvo_VTQ_PKC_GIGAEXP_LIMBS),
      s(kvo_VTQ_PKC_GIGAEXP_LIMBS);
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_FromOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, static_cast<uint32>(em.size()), em.data(), m.data()),
            kvo_VTQ_RET_OK);
  kvo_VTQ_PkC_Rsa_Sp1Ctx_st ctx;
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&ctx, work.data(), &key.rsa_u), kvo_VTQ_RET_OK);
  EXPECT_EQ(Steps([&] { return kvo_VTQ_PkC_Rsa_Sp1InitRun(&ctx); }), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&ctx, m.data(), s.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(Steps([&] { return kvo_VTQ_PkC_Rsa_Sp1DoRun(&ctx, m.data(), s.data()); }), kvo_VTQ_RET_OK);
  // The size is that of the modulus, so leading zeros of s are kept; the verification refuses a
  // signature that is a byte short.
  Bytes sig(n.size());
  EXPECT_EQ(kvo_VTQ_PkC_Mpi_ToOS(kvo_VTQ_PKC_GIGAEXP_LIMBS, s.data(), static_cast<uint32>(sig.size()), sig.data()),
            kvo_VTQ_RET_OK);
  return sig;
}

// Signatures over hand-built encodings 00 01 FF..FF 00 DigestInfo: the
// well-formed one verifies, one padding byte other than 0xFF anywhere in the
// run fails.
TEST(VtqSig, Pkcs1v15PaddingByteOtherThanFFFailsVerification) {
  const kvo_VTQ_Cal_Id_t id = 0x08000028u;  // SHA-256
  const Bytes h = Digest(id, 21);
  Bytes em{0x00, 0x01};
  // The run takes what the rest leaves: 128 - 3 - 19 - 32 = 74 bytes. The zero separator is at 76,
  // the DigestInfo prefix at 77 to 95 and the digest at 96 to 127.
  em.insert(em.end(), 128 - 3 - 19 - 32, 0xFFu);  // bytes 2..75
  em.push_back(0x00);
  const Bytes info = Hex("3031300d060960864801650304020105000420");
  em.insert(em.end(), info.begin(), info.end());
  em.insert(em.end(), h.begin(), h.end());
  ASSERT_EQ(em.size(), 128u);
  Verifier v(kN1024, kE);
  ASSERT_EQ(v.Init(id), kvo_VTQ_RET_OK);
  // Checked first, so that a failure further down can only come from the changed byte and not from
  // the hand-built layout.
  ASSERT_EQ(v.Verify(h, RawSign(kN1024, kD1024, em)), kvo_VTQ_RET_OK);
  ASSERT_TRUE(v.Valid());
  struct Case {
    size_t pos;
    uint8 value;
  };
  // The first, a middle and the last byte of the run, so a check that skips either end would be
  // noticed.
  for (const Case& c : {Case{2, 0xFE}, Case{40, 0x7F}, Case{75, 0x01}}) {
    Bytes bad = em;
    bad[c.pos] = c.value;
    EXPECT_EQ(v.Verify(h, RawSign(kN1024, kD1024, bad)), kvo_VTQ_RET_OK) << c.pos;
    EXPECT_FALSE(v.Valid()) << c.pos;
    EXPECT_EQ(v.State(), kvo_VTQ_SIG_STATE_INVALID) << c.pos;
  }
}

TEST(VtqSig, ModulusTooShortForTheEncodingIsRefusedAtGeneration) {
  Drbg drbg;
  struct Case {
    const Bytes* n;
    const Bytes* d;
    kvo_VTQ_Cal_Id_t id;
    kvo_VTQ_Ret_t ret;
  };
  // v1.5 SHA-512 needs 19 + 64 + 11 = 94 bytes; PSS 2 hLen + 2
  const Case cases[] = {
      {&kN512, &kD512, 0x08000038u, kvo_VTQ_ERR_INVALID}, {&kN512, &kD512, 0x08000028u, kvo_VTQ_RET_OK},
      {&kN512, &kD512, 0x10000028u, kvo_VTQ_ERR_INVALID}, {&kN512, &kD512, 0x10000008u, kvo_VTQ_RET_OK},
      {&kN1024, &kD1024, 0x10000038u, kvo_VTQ_ERR_INVALID},
  };
  for (const Case& c : cases) {
    Signer s(*c.n, *c.d);
    // The key preparation succeeds in every row; the length of the encoding is judged only when a
    // signature is requested.
    ASSERT_EQ(s.Init(c.id, &drbg.ctx), kvo_VTQ_RET_OK);
    Bytes sig;
    EXPECT_EQ(s.Sign(Digest(c.id, 1), sig, 256), c.ret) << std::hex << c.id;
  }
}

TEST(VtqSig, PssSaltErrorsAreReturnedAndTheRequestRepeated) {
  Drbg drbg;
  Signer s(kN1024, kD1024);
  Verifier v(kN1024, kE);
  const kvo_VTQ_Cal_Id_t id = 0x10000008u;
  ASSERT_EQ(s.Init(id, &drbg.ctx), kvo_VTQ_RET_OK);
  ASSERT_EQ(v.Init(id), kvo_VTQ_RET_OK);
  // a generator not instantiated refuses; once it is, the same run goes on
  kvo_VTQ_Drbg_Cal_Ctx_ut fresh;
  ASSERT_EQ(kvo_VTQ_Drbg_Cal_Factory(&fresh, 0x28028u), kvo_VTQ_RET_OK);
  // The generator is exchanged after Init, directly in the context, so the key is ready and the
  // salt request is the first thing to fail.
  s.ctx.ctx_PssMgf1Calv00_Gen_s.drbgCtx_pu = &fresh;
  const Bytes h = Digest(id, 5);
  Bytes sig(128);
  uint32 len = 128;
  // Called directly and not through Sign, which would begin a new request each time. The buffer
  // and len live on in the test while the same request is interrupted and resumed.
  ASSERT_EQ(kvo_VTQ_Sig_Cal_GeneratePrepare(&s.ctx, 20u, h.data(), &len, sig.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&s.ctx); }), kvo_VTQ_ERR_STATE);
  ASSERT_EQ(kvo_VTQ_Drbg_Cal_Factory(&fresh, 0x28028u), kvo_VTQ_RET_OK);  // the generator's own way out
  Bytes entropy(32, 0x33u);
  ASSERT_EQ(Steps([&] { return kvo_VTQ_Drbg_Cal_Instantiate(&fresh, 32u, entropy.data(), 0u, nullptr); }),
            kvo_VTQ_RET_OK);
  // No second GeneratePrepare: the error left the request where it stood, and the repeated step
  // now gets its salt.
  ASSERT_EQ(Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&s.ctx); }), kvo_VTQ_RET_OK);
  EXPECT_EQ(v.Verify(h, sig), kvo_VTQ_RET_OK);
  EXPECT_TRUE(v.Valid());
  // two signatures of one digest differ by their salts and both verify
  Bytes sig2;
  // The generator has moved on since the first signature, so the salt is a new one.
  ASSERT_EQ(s.Sign(h, sig2, 128), kvo_VTQ_RET_OK);
  EXPECT_NE(sig, sig2);
  EXPECT_EQ(v.Verify(h, sig2), kvo_VTQ_RET_OK);
  EXPECT_TRUE(v.Valid());
}

// Random signatures and lengths: every verification ends with OK and FALSE
// or with the length error, nothing else (also under the sanitizers).
TEST(VtqSig, RandomSignaturesEndInAVerdict) {
  std::mt19937 rng(83);
  Verifier v(kN1024, kE);
  for (const kvo_VTQ_Cal_Id_t id : kIds) {
    ASSERT_EQ(v.Init(id), kvo_VTQ_RET_OK);
    for (int i = 0; i < 40; i++) {
      // Five of the 40 rounds use a random length from 0 to 259, which may by chance be 128; the
      // checks below therefore go by the length and not by the round.
      const size_t len = (i % 8 == 0) ? rng() % 260 : 128;
      Bytes sig(len);
      for (auto& b : sig) b = static_cast<uint8>(rng());
      // The modulus begins with 0xAE, so a first byte of 0xFF puts the number above it.
      if (i % 5 == 0 && len == 128) sig[0] = 0xFF;  // above n
      const Bytes h = Digest(id, static_cast<uint8>(i));
      const kvo_VTQ_Ret_t r = v.Verify(h, sig);
      if (len == 128) {
        EXPECT_EQ(r, kvo_VTQ_RET_OK);
        // The state is compared only here because a length error leaves the earlier state in
        // place, and in the first round there may be no verdict yet.
        EXPECT_EQ(v.State(), kvo_VTQ_SIG_STATE_INVALID);
      } else {
        EXPECT_EQ(r, kvo_VTQ_ERR_INPUT_LEN);
      }
      // Holds after a length error too, since no round after Init has produced a valid verdict
      // that could remain.
      EXPECT_FALSE(v.Valid());
    }
  }
}

}  // namespace
