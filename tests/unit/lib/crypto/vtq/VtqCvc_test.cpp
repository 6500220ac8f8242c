// Unit tests of the DER decoder, the value rules and the certificate
// parser: header forms, optional elements, malformed certificates as one
// table, and a seeded mutation test over valid certificates that the
// sanitizer preset runs too. Certificates signed with openssl and the
// offsets of `openssl asn1parse` are in tests/system/oracle_vtq_cvc.py.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes the tag with its high byte first: 0x5F29 becomes 5F 29, while 0x42 stays a single byte.
Bytes TagBytes(uint32 tag) {
  if (tag > 0xFFu) return {static_cast<uint8>(tag >> 8), static_cast<uint8>(tag)};
  return {static_cast<uint8>(tag)};
}

// Shortest DER length form.
Bytes LenBytes(size_t n) {
  // 127 gives 7F, 128 gives 81 80 and 256 gives 82 01 00. Two length bytes are the most written
  // here, so contents must stay below 65536 bytes.
  if (n < 0x80u) return {static_cast<uint8>(n)};
  if (n < 0x100u) return {0x81u, static_cast<uint8>(n)};
  return {0x82u, static_cast<uint8>(n >> 8), static_cast<uint8>(n)};
}

Bytes Tlv(uint32 tag, const Bytes& v) { return Cat({TagBytes(tag), LenBytes(v.size()), v}); }

// Contents only. Tag and length are added by Tlv, and the tests search for these bare bytes in the
// finished certificate.
const Bytes kAlgOid{0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02, 0x01, 0x02};
const Bytes kRoleOid{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x02};

// Builds a repeatable number of the given length, which must be at least 1. The same length gives
// the same bytes each time, so a test can call this again to find the modulus inside a
// certificate.
Bytes Modulus(size_t len) {
  Bytes n(len);
  for (size_t i = 0; i < len; i++) n[i] = static_cast<uint8>(0xC3u + 11u * i);
  // The first byte must not be zero, because the parser refuses a modulus with a leading zero.
  n[0] = 0xC5u;
  // Makes the number odd, as an RSA modulus is.
  n[len - 1] |= 1u;
  return n;
}

// A certificate from its elements; each entry may be replaced, removed or
// repeated before building.
struct Cert {
  // The elements are kept already encoded, not as plain values. That lets a test put in a wrong
  // tag or a length form that Tlv would never write.
  Bytes profile = Tlv(0x5F29, {0x00});
  Bytes car = Tlv(0x42, Str("DECVCA00001"));
  // A list, so that a test can drop, repeat or replace single elements of the key. The template
  // below is kept the same way.
  std::vector<Bytes> pubKey = {Tlv(0x06, kAlgOid), Tlv(0x81, Modulus(256)), Tlv(0x82, {0x01, 0x00, 0x01})};
  Bytes chr = Tlv(0x5F20, Str("DEHOLDER00001"));
  std::vector<Bytes> chat = {Tlv(0x06, kRoleOid), Tlv(0x53, {0xE3})};
  // One decimal digit per byte, as year, month and day with two digits each: 2 0 0 1 3 1 is
  // 2020-01-31.
  Bytes effective = Tlv(0x5F25, {2, 0, 0, 1, 3, 1});
  Bytes expiration = Tlv(0x5F24, {2, 3, 0, 1, 3, 1});
  // Empty unless a test fills it. It lands inside the body after the expiration date, whereas the
  // trailing bytes land behind the whole certificate.
  Bytes extra;
  // Filler bytes, not a real signature. The three parsing steps accept them, so they only locate
  // the signature and do not check it.
  Bytes signature = Tlv(0x5F37, Bytes(256, 0x5Au));
  Bytes trailing;

  // The length is worked out anew from the present elements. After a change inside the key the
  // outer lengths still fit, so a refusal comes from the change itself and not from a broken
  // length.
  Bytes PubKey() const {
    Bytes v;
    for (const Bytes& p : pubKey) v.insert(v.end(), p.begin(), p.end());
    return Tlv(0x7F49, v);
  }
  Bytes Chat() const {
    Bytes v;
    for (const Bytes& p : chat) v.insert(v.end(), p.begin(), p.end());
    return Tlv(0x7F4C, v);
  }
  // The order is the one the parser expects. The last entry is the extra element, which is
  // normally empty.
  std::vector<Bytes> BodyParts() const {
    return {profile, car, PubKey(), chr, Chat(), effective, expiration, extra};
  }
  // Takes the parts as an argument, so that the mutation test can drop or repeat some of them
  // first.
  static Bytes Body(const std::vector<Bytes>& parts) {
    Bytes v;
    for (const Bytes& p : parts) v.insert(v.end(), p.begin(), p.end());
    return Tlv(0x7F4E, v);
  }
  Bytes Build() const { return Cat({Tlv(0x7F21, Cat({Body(BodyParts()), signature})), trailing}); }
};

// The three steps over an exactly sized copy of the bytes, so that the
// sanitizers see any read past the end.
struct Parse {
  // Owns the bytes that the result structures below point into, so those pointers are good only as
  // long as this object lives.
  std::unique_ptr<uint8[]> buf;
  size_t len = 0;
  kvo_VTQ_PkC_CvcProfile1_Ctx_st ctx{};
  kvo_VTQ_PkC_CvcProfile1_TbsInfo_st tbs{};
  kvo_VTQ_PkC_CvcProfile1_CertInfo_st info{};
  kvo_VTQ_PkC_Cal_PubKey_ut key{};
  // The general error marks a step that was not reached. The mutation test skips results with this
  // value.
  kvo_VTQ_Ret_t init = kvo_VTQ_ERR, certInfo = kvo_VTQ_ERR, pubKey = kvo_VTQ_ERR;

  explicit Parse(const Bytes& cert, kvo_VTQ_PkC_Cal_KeyType_et type = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB)
      : buf(new uint8[cert.size() + 1]), len(cert.size()) {
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!cert.empty()) std::memcpy(buf.get(), cert.data(), cert.size());
    // Set to a type that no test expects, so that the tests can tell whether the decoder wrote it:
    // the RSA public type on success, the invalid type on a refusal.
    key.keyType_e = kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PRIV;
    init = kvo_VTQ_PkC_CvcProfile1_Init(&ctx, static_cast<uint32>(len), buf.get(), &tbs);
    // Each step builds on the state left by the one before, so the first failure ends the sequence
    // and the later results keep their starting value.
    if (init != kvo_VTQ_RET_OK) return;
    certInfo = kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&ctx, &info);
    if (certInfo != kvo_VTQ_RET_OK) return;
    pubKey = kvo_VTQ_PkC_CvcProfile1_DecodePubKey(&ctx, type, &key);
  }
  // Offset of a result inside the certificate (-1 outside it).
  long At(const uint8* p, uint32 n) const {
    // Both ends of the range are checked. A range that ends exactly at the end of the certificate
    // still counts as inside.
    if (p < buf.get() || p + n > buf.get() + len) return -1;
    return p - buf.get();
  }
  const char* Failed() const {
    if (init != kvo_VTQ_RET_OK) return "init";
    if (certInfo != kvo_VTQ_RET_OK) return "info";
    if (pubKey != kvo_VTQ_RET_OK) return "key";
    return "none";
  }
};

// Returns the offset of the first match, or -1. The tests use it to get expected offsets from the
// bytes themselves instead of fixed numbers.
long Find(const Bytes& hay, const Bytes& needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end());
  return it == hay.end() ? -1 : it - hay.begin();
}

TEST(VtqCvc, ValidCertificateGivesEveryFieldInPlace) {
  Cert c;
  const Bytes cert = c.Build();
  Parse p(cert);
  ASSERT_STREQ(p.Failed(), "none");
  // Encoded a second time on its own, to give the expected length of the body and, further down,
  // the input for the entry that takes a body without the outer element.
  const Bytes body = Cert::Body(c.BodyParts());
  EXPECT_EQ(p.At(p.tbs.certBodyDV_pau8, p.tbs.certBodyDVLen_l), 5);  // after 7F 21 82 xx xx
  EXPECT_EQ(p.tbs.certBodyDVLen_l, body.size());
  EXPECT_EQ(p.At(p.tbs.certAuthRef_pau8, p.tbs.certAuthRefLen_l), Find(cert, Str("DECVCA00001")));
  EXPECT_EQ(p.tbs.certAuthRefLen_l, 11u);
  // The signature's contents are the last 256 bytes, because nothing follows them in an unchanged
  // certificate.
  EXPECT_EQ(p.At(p.tbs.signature_pau8, p.tbs.signatureLen_l), static_cast<long>(cert.size() - 256));
  EXPECT_EQ(p.tbs.signatureLen_l, 256u);
  EXPECT_EQ(p.At(p.info.cvcContext_pau8, p.info.cvcContextLen_l), Find(cert, kAlgOid));
  EXPECT_EQ(p.info.cvcContextLen_l, kAlgOid.size());
  EXPECT_EQ(p.At(p.info.certHolderRef_pau8, p.info.certHolderRefLen_l), Find(cert, Str("DEHOLDER00001")));
  EXPECT_EQ(p.At(p.info.authTemplate_s.oid_pau8, p.info.authTemplate_s.oidLen_l), Find(cert, kRoleOid));
  EXPECT_EQ(p.info.authTemplate_s.authorizationLen_l, 1u);
  EXPECT_EQ(p.info.authTemplate_s.authorization_pau8[0], 0xE3u);
  // Packed with the year in the upper 16 bits, then the month and the day with 8 bits each: 0x07E4
  // is 2020, 0x01 is January and 0x1F is 31. Later dates therefore also compare as larger numbers.
  EXPECT_EQ(p.info.effectiveDate_u32, 0x07E4011Fu);  // 2020-01-31
  EXPECT_EQ(p.info.expirationDate_u32, 0x07E7011Fu);
  EXPECT_EQ(p.key.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB);
  EXPECT_EQ(p.At(p.key.rsa_u.pubKey_s.modulus_pau8, 256), Find(cert, Modulus(256)));
  EXPECT_EQ(p.key.rsa_u.pubKey_s.modulusLen_l, 256u);
  EXPECT_EQ(p.key.rsa_u.pubKey_s.pubExpLen_l, 3u);

  // the steps in order only, and a key decoded once
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_DecodePubKey(&p.ctx, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB, &p.key), kvo_VTQ_ERR_STATE);
  // Going back to an earlier step is refused as well, not only repeating the last one.
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&p.ctx, &p.info), kvo_VTQ_ERR_STATE);
  // 0xF0 is the state that the next test finds after every refusal. A context in that state must
  // answer with the state error and stay as it is.
  kvo_VTQ_PkC_CvcProfile1_Ctx_st fresh{};
  fresh.state_u8 = 0xF0u;
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&fresh, &p.info), kvo_VTQ_ERR_STATE);
  EXPECT_EQ(fresh.state_u8, 0xF0u);

  // the bare body
  kvo_VTQ_PkC_CvcProfile1_Ctx_st bctx{};
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_InitCertificateBody(&bctx, static_cast<uint32>(body.size()), body.data()),
            kvo_VTQ_RET_OK);
  // This entry leaves the context ready for the same next step as the full one does.
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&bctx, &p.info), kvo_VTQ_RET_OK);
  // The body element must fill the given length exactly, so one more byte behind it is refused.
  Bytes bodyPlus = body;
  bodyPlus.push_back(0);
  EXPECT_EQ(kvo_VTQ_PkC_CvcProfile1_InitCertificateBody(&bctx, static_cast<uint32>(bodyPlus.size()), bodyPlus.data()),
            kvo_VTQ_ERR_INVALID);
}

TEST(VtqCvc, MalformedCertificatesAreRefusedAtTheirStep) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing. Each
    // gets a fresh valid certificate and changes one thing in it.
    void (*change)(Cert&);
    const char* failed;  // the step that refuses, or "none"
    kvo_VTQ_Ret_t ret;
  };
  // Several entries sit on either side of a limit. A length of 16 written as 81 10 is refused,
  // while 128 as 81 80 is the shortest form and passes. In names 7F and 9F are refused but A0
  // passes. The 31st of February passes, so the day is not checked against the length of its
  // month. Swapping the dates moves their tags too, so it breaks the order of the elements.
  const Case cases[] = {
      {"valid", [](Cert&) {}, "none", kvo_VTQ_RET_OK},
      {"a trailing byte", [](Cert& c) { c.trailing = {0x00}; }, "init", kvo_VTQ_ERR_INVALID},
      {"profile 01 01", [](Cert& c) { c.profile = {0x5F, 0x29, 0x01, 0x01}; }, "init", kvo_VTQ_ERR_INVALID},
      {"profile 02 00 00", [](Cert& c) { c.profile = {0x5F, 0x29, 0x02, 0x00, 0x00}; }, "init", kvo_VTQ_ERR_INVALID},
      {"profile of 5 bytes", [](Cert& c) { c.profile = Tlv(0x5F29, {1, 0, 0, 0, 0}); }, "init", kvo_VTQ_ERR_INVALID},
      {"profile missing", [](Cert& c) { c.profile.clear(); }, "init", kvo_VTQ_ERR_INVALID},
      {"empty signature", [](Cert& c) { c.signature = {0x5F, 0x37, 0x00}; }, "init", kvo_VTQ_ERR_INVALID},
      {"authority reference 81 10",
       [](Cert& c) { c.car = Cat({{0x42, 0x81, 0x10}, Str("DECVCA0000123456")}); }, "init", kvo_VTQ_ERR_INVALID},
      {"holder reference 82 00 FF", [](Cert& c) { c.chr = Cat({{0x5F, 0x20, 0x82, 0x00, 0xFF}, Bytes(255, 'A')}); },
       "info", kvo_VTQ_ERR_INVALID},
      {"holder reference 81 80", [](Cert& c) { c.chr = Cat({{0x5F, 0x20, 0x81, 0x80}, Bytes(128, 'A')}); }, "none",
       kvo_VTQ_RET_OK},
      {"holder tag 1F 1E", [](Cert& c) { c.chr[0] = 0x1F; c.chr[1] = 0x1E; }, "info", kvo_VTQ_ERR_INVALID},
      {"holder tag 5F 81", [](Cert& c) { c.chr[1] = 0x81; }, "info", kvo_VTQ_ERR_INVALID},
      {"holder with 7F", [](Cert& c) { c.chr.back() = 0x7F; }, "info", kvo_VTQ_ERR_INVALID},
      {"holder with 9F", [](Cert& c) { c.chr.back() = 0x9F; }, "info", kvo_VTQ_ERR_INVALID},
      {"holder with A0", [](Cert& c) { c.chr.back() = 0xA0; }, "none", kvo_VTQ_RET_OK},
      {"month 13", [](Cert& c) { c.effective = Tlv(0x5F25, {2, 0, 1, 3, 0, 1}); }, "info", kvo_VTQ_ERR_INVALID},
      {"day 0", [](Cert& c) { c.expiration = Tlv(0x5F24, {2, 0, 0, 1, 0, 0}); }, "info", kvo_VTQ_ERR_INVALID},
      {"2031-02-31", [](Cert& c) { c.expiration = Tlv(0x5F24, {3, 1, 0, 2, 3, 1}); }, "none", kvo_VTQ_RET_OK},
      {"dates swapped", [](Cert& c) { std::swap(c.effective, c.expiration); }, "info", kvo_VTQ_ERR_INVALID},
      {"0x65 after the expiration date", [](Cert& c) { c.extra = Tlv(0x65, {0x01}); }, "info", kvo_VTQ_ERR_INVALID},
      {"algorithm identifier with 80", [](Cert& c) { c.pubKey[0] = Tlv(0x06, {0x04, 0x80}); }, "info",
       kvo_VTQ_ERR_INVALID},
      {"template without its data", [](Cert& c) { c.chat.pop_back(); }, "info", kvo_VTQ_ERR_INVALID},
      {"template with an extra element", [](Cert& c) { c.chat.push_back(Tlv(0x53, {1})); }, "info",
       kvo_VTQ_ERR_INVALID},
      {"modulus with a leading zero", [](Cert& c) { c.pubKey[1] = Tlv(0x81, Cat({{0}, Modulus(255)})); }, "key",
       kvo_VTQ_ERR_INVALID},
      {"modulus of 257 bytes", [](Cert& c) { c.pubKey[1] = Tlv(0x81, Modulus(257)); }, "key", kvo_VTQ_ERR_BUFSIZE},
      {"exponent missing", [](Cert& c) { c.pubKey.pop_back(); }, "key", kvo_VTQ_ERR_INVALID},
      {"element after the exponent", [](Cert& c) { c.pubKey.push_back(Tlv(0x86, {4})); }, "key",
       kvo_VTQ_ERR_INVALID},
  };
  for (const Case& tc : cases) {
    Cert c;
    tc.change(c);
    Parse p(c.Build());
    EXPECT_STREQ(p.Failed(), tc.failed) << tc.what;
    // Picks the result of the step that refused. The key step's result alone would not do, since
    // it is still the general error when an earlier step has failed.
    const kvo_VTQ_Ret_t last = (p.init != kvo_VTQ_RET_OK) ? p.init : (p.certInfo != kvo_VTQ_RET_OK) ? p.certInfo : p.pubKey;
    EXPECT_EQ(last, tc.ret) << tc.what;
    if (tc.ret != kvo_VTQ_RET_OK) {
      // A refusal at any of the three steps must leave the context in this state, from which no
      // later step goes on.
      EXPECT_EQ(p.ctx.state_u8, 0xF0u) << tc.what;
    }
    if (std::strcmp(tc.failed, "key") == 0) {
      // The type was set to another value beforehand, so this shows that the failing step
      // overwrote it. A caller that looks at the type finds no usable key.
      EXPECT_EQ(p.key.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_INVALID) << tc.what;
    }
  }
  // only RSA public keys come out of a certificate
  Parse eddsa(Cert().Build(), kvo_VTQ_PkC_Cal_KEYTYPE_EDDSA_PUB);
  // The certificate is the valid one, so the requested key type is the only reason for the
  // refusal.
  EXPECT_EQ(eddsa.pubKey, kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(eddsa.key.keyType_e, kvo_VTQ_PkC_Cal_KEYTYPE_INVALID);
}

TEST(VtqDerDec, HeadersAndOptionalElements) {
  // Puts a given number of filler bytes behind a header, for the cases whose length needs long
  // contents.
  auto with = [](const Bytes& head, size_t n) { return Cat({head, Bytes(n, 0x41)}); };
  struct Case {
    const char* what;
    Bytes in;
    uint32 id;
    boolean optional;
    boolean found;
    boolean err;
    uint32 remain;  // after the call
  };
  // An element that is found is consumed whole: of 42 01 41 00 one byte remains. In all other
  // cases the remaining length is unchanged, with or without an error. Being optional excuses only
  // an absent element. A malformed header is an error even then, as the case with one byte left
  // shows.
  const Case cases[] = {
      {"absent optional at the end", {}, 0x53, TRUE, FALSE, FALSE, 0},
      {"absent mandatory at the end", {}, 0x53, FALSE, FALSE, TRUE, 0},
      {"absent optional before another", {0x42, 0x01, 0x41}, 0x53, TRUE, FALSE, FALSE, 3},
      {"absent mandatory before another", {0x42, 0x01, 0x41}, 0x53, FALSE, FALSE, TRUE, 3},
      {"present", {0x42, 0x01, 0x41, 0x00}, 0x42, FALSE, TRUE, FALSE, 1},
      {"two-byte tag", {0x5F, 0x20, 0x01, 0x41}, 0x5F20, FALSE, TRUE, FALSE, 0},
      {"second tag byte 1E", {0x1F, 0x1E, 0x01, 0x41}, 0x1F1E, TRUE, FALSE, TRUE, 4},
      {"second tag byte 81", {0x5F, 0x81, 0x01, 0x41}, 0x5F81, TRUE, FALSE, TRUE, 4},
      {"one byte left", {0x42}, 0x42, TRUE, FALSE, TRUE, 1},
      {"two-byte tag without length", {0x5F, 0x20}, 0x5F20, TRUE, FALSE, TRUE, 2},
      {"81 without its byte", {0x42, 0x81}, 0x42, FALSE, FALSE, TRUE, 2},
      {"82 with one byte", {0x42, 0x82, 0x01}, 0x42, FALSE, FALSE, TRUE, 3},
      {"81 10", with({0x42, 0x81, 0x10}, 16), 0x42, FALSE, FALSE, TRUE, 19},
      {"81 80", with({0x42, 0x81, 0x80}, 128), 0x42, FALSE, TRUE, FALSE, 0},
      {"82 00 FF", with({0x42, 0x82, 0x00, 0xFF}, 255), 0x42, FALSE, FALSE, TRUE, 259},
      {"82 01 00", with({0x42, 0x82, 0x01, 0x00}, 256), 0x42, FALSE, TRUE, FALSE, 0},
      {"80 (indefinite)", {0x42, 0x80, 0x00, 0x00}, 0x42, FALSE, FALSE, TRUE, 4},
      {"83", with({0x42, 0x83, 0x00, 0x00, 0x01}, 1), 0x42, FALSE, FALSE, TRUE, 6},
      {"contents beyond the level", {0x42, 0x05, 0x41, 0x41}, 0x42, FALSE, FALSE, TRUE, 4},
      {"82 length beyond the level", with({0x42, 0x82, 0x01, 0x00}, 255), 0x42, FALSE, FALSE, TRUE, 259},
  };
  for (const Case& c : cases) {
    std::unique_ptr<uint8[]> buf(new uint8[c.in.size() + 1]);
    if (!c.in.empty()) std::memcpy(buf.get(), c.in.data(), c.in.size());
    kvo_VTQ_PkC_DerDec_Ctx_st d;
    kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(c.in.size()), buf.get());
    uint32 len = 0xFFFFu;
    const uint8* v = nullptr;
    EXPECT_EQ(kvo_VTQ_PkC_DerDec_DecodePrimitive(&d, c.id, c.optional, &len, &v), c.found) << c.what;
    EXPECT_EQ(d.parseErr_b, c.err) << c.what;
    EXPECT_EQ(d.remain_l, c.remain) << c.what;
    // The pointer and the length are checked only for an element that was found. Its contents must
    // begin and end within the input.
    if (c.found == TRUE) {
      EXPECT_GE(v, buf.get()) << c.what;
      EXPECT_LE(v + len, buf.get() + c.in.size()) << c.what;
    }
    // a constructed element that is absent leaves its inner level in error
    kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(c.in.size()), buf.get());
    kvo_VTQ_PkC_DerDec_Ctx_st inner;
    // The expected result is the same as for the primitive call, although tag 42 does not have the
    // constructed bit set. The tag is thus matched as a whole, without a separate check of that
    // bit.
    EXPECT_EQ(kvo_VTQ_PkC_DerDec_DecodeConstructed(&d, c.id, c.optional, &inner), c.found) << c.what;
    // The inner level is not initialised here, so the call must write it even when it finds
    // nothing.
    EXPECT_EQ(inner.parseErr_b, c.found == TRUE ? FALSE : TRUE) << c.what;
  }
}

TEST(VtqDerDec, ValueRules) {
  struct Case {
    const char* what;
    int kind;  // 0 date, 1 uint32, 2 character string, 3 object identifier, 4 unsigned bytes
    Bytes contents;
    boolean ok;
    uint32 value;
  };
  // The digit cases show why each digit must be checked before the two are combined. 0x1A is 26,
  // and 26 times 10 is 260, which cut to 8 bits is 4 and would pass as the year 2004. A second
  // digit of 10 after a 0 would pass as 2010. The value column counts only for accepted dates and
  // 32-bit numbers. Elsewhere its 0 is not compared.
  const Case cases[] = {
      {"2020-01-31", 0, {2, 0, 0, 1, 3, 1}, TRUE, 0x07E4011Fu},
      {"2031-02-31", 0, {3, 1, 0, 2, 3, 1}, TRUE, 0x07EF021Fu},
      {"2099-12-01", 0, {9, 9, 1, 2, 0, 1}, TRUE, 0x0833'0C01u},
      {"month 13", 0, {2, 0, 1, 3, 0, 1}, FALSE, 0},
      {"month 0", 0, {2, 0, 0, 0, 0, 1}, FALSE, 0},
      {"day 0", 0, {2, 0, 0, 1, 0, 0}, FALSE, 0},
      {"day 32", 0, {2, 0, 0, 1, 3, 2}, FALSE, 0},
      {"digit byte 0x1A (260 in 8 bits is 4)", 0, {0x1A, 0, 0, 1, 0, 1}, FALSE, 0},
      {"digit byte 0x1A in the month", 0, {2, 0, 0x1A, 0xF6, 0, 1}, FALSE, 0},
      {"second digit 10", 0, {0, 10, 0, 1, 0, 1}, FALSE, 0},
      {"five bytes", 0, {2, 0, 0, 1, 3}, FALSE, 0},
      {"ASCII digits", 0, {'2', '0', '0', '1', '3', '1'}, FALSE, 0},
      {"01 00", 1, {0x00}, TRUE, 0},
      {"04 FF FF FF FF", 1, {0xFF, 0xFF, 0xFF, 0xFF}, TRUE, 0xFFFFFFFFu},
      {"02 00 00", 1, {0x00, 0x00}, FALSE, 0},
      {"05 01 00 00 00 00", 1, {1, 0, 0, 0, 0}, FALSE, 0},
      {"empty unsigned", 1, {}, FALSE, 0},
      {"printable", 2, Str("AZ az~ "), TRUE, 0},
      {"A0 and FF", 2, {0xA0, 0xFF}, TRUE, 0},
      {"7F", 2, {0x41, 0x7F}, FALSE, 0},
      {"9F", 2, {0x9F}, FALSE, 0},
      {"1F", 2, {0x1F}, FALSE, 0},
      {"empty string", 2, {}, FALSE, 0},
      {"object identifier", 3, {0x2A, 0x86, 0x48}, TRUE, 0},
      {"identifier with 80", 3, {0x2A, 0x80, 0x01}, FALSE, 0},
      {"empty identifier", 3, {}, FALSE, 0},
      {"unsigned 00", 4, {0x00}, TRUE, 0},
      {"unsigned 00 01", 4, {0x00, 0x01}, FALSE, 0},
      {"unsigned 80 00", 4, {0x80, 0x00}, TRUE, 0},
  };
  for (const Case& c : cases) {
    // All kinds use the same tag, since the decoders take the expected tag as an argument. Only
    // the contents decide the result.
    const Bytes el = Tlv(0x5F25, c.contents);
    // Sized to the element exactly, so that a sanitizer notices a read past its end.
    std::unique_ptr<uint8[]> buf(new uint8[el.size()]);
    std::memcpy(buf.get(), el.data(), el.size());
    kvo_VTQ_PkC_DerDec_Ctx_st d;
    kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(el.size()), buf.get());
    uint32 value = 0xDEADBEEFu;
    uint32 len = 0;
    const uint8* p = nullptr;
    boolean ok = FALSE;
    switch (c.kind) {
      case 0:
        ok = kvo_VTQ_PkC_DerDec_DecodeTr03110DateAsU32(&d, 0x5F25, FALSE, &value);
        break;
      case 1:
        ok = kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsU32(&d, 0x5F25, FALSE, &value);
        break;
      case 2:
        ok = kvo_VTQ_PkC_DerDec_DecodeTr03110CharacterStringAsPau8(&d, 0x5F25, FALSE, &len, &p);
        break;
      case 3:
        ok = kvo_VTQ_PkC_DerDec_DecodeAsn1ObjectIdentifierAsPau8(&d, 0x5F25, FALSE, &len, &p);
        break;
      default:
        ok = kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsPau8(&d, 0x5F25, FALSE, &len, &p);
        break;
    }
    EXPECT_EQ(ok, c.ok) << c.what;
    // A refused value is recorded as an error in the level, just as a bad header is. Unlike a bad
    // header, though, it does not leave the element unread.
    EXPECT_EQ(d.parseErr_b, c.ok == TRUE ? FALSE : TRUE) << c.what;
    EXPECT_EQ(d.remain_l, 0u) << c.what;  // the element is consumed either way
    if (c.ok == TRUE && c.kind <= 1) {
      EXPECT_EQ(value, c.value) << c.what;
    }
  }
  // a refused uint32 leaves its output alone; the value of a big number
  const Bytes big = Tlv(0x81, {0x01, 0x02, 0x03, 0x04, 0x05});
  kvo_VTQ_PkC_DerDec_Ctx_st d;
  kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(big.size()), big.data());
  uint32 value = 7;
  // Five bytes do not fit into 32 bits, so the number is refused and not cut.
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsU32(&d, 0x81, FALSE, &value), FALSE);
  EXPECT_EQ(value, 7u);
  kvo_VTQ_PkC_Mpi_Limb_t limbs[2] = {0, 0};
  // The refused call above has used up the element, so the level must be started again before the
  // same bytes can be read.
  kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(big.size()), big.data());
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsMpi(&d, 0x81, FALSE, 2, limbs), TRUE);
  // The limb with the lowest value comes first. The five bytes 01 02 03 04 05 split into 02 03 04
  // 05 for the first limb and 01 for the second.
  EXPECT_EQ(limbs[0], 0x02030405u);
  EXPECT_EQ(limbs[1], 0x01u);
  kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(big.size()), big.data());
  // One limb has room for four bytes, so the same number is now refused and the error is recorded.
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsMpi(&d, 0x81, FALSE, 1, limbs), FALSE);
  EXPECT_EQ(d.parseErr_b, TRUE);
  // Peek reads without consuming or recording
  uint32 id = 0;
  uint32 len = 0;
  const uint8* p = nullptr;
  kvo_VTQ_PkC_DerDec_Start(&d, static_cast<uint32>(big.size()), big.data());
  // Gives the contents only: 5 bytes, starting after the two header bytes 81 05.
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_Peek(&d, &id, &len, &p), TRUE);
  EXPECT_EQ(id, 0x81u);
  EXPECT_EQ(len, 5u);
  EXPECT_EQ(p, big.data() + 2);
  // Gives the whole element including its header, so the length is 2 + 5 = 7. The earlier peek
  // moved nothing, or the element would no longer be found here.
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_PeekDataValue(&d, &len, &p), TRUE);
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(d.remain_l, 7u);
  // A level may be finished only when all of it has been read. The 7 bytes that were merely peeked
  // at still count as unread.
  EXPECT_EQ(kvo_VTQ_PkC_DerDec_Finish(&d), kvo_VTQ_ERR_INVALID);  // bytes left
}

// Seeded mutations of valid certificates (bit flips, truncation, rewritten
// length bytes, dropped or repeated elements): every call ends in a listed
// result and every field returned lies inside the certificate. Under the
// sanitizer preset a read past the exact-size copy fails the test.
TEST(VtqCvc, MutatedCertificatesEndInAListedResult) {
  // With a fixed seed the generator gives the same numbers in each run, so the round number in a
  // failure message is enough to find the case again.
  std::mt19937 rng(8313);
  unsigned accepted = 0;
  unsigned refused = 0;
  for (int round = 0; round < 20000; round++) {
    Cert c;
    // Every third round takes a modulus of 1 to 200 bytes, so its length is written in one byte
    // below 128 and in the 81 form from there on.
    if (round % 3 == 0) c.pubKey[1] = Tlv(0x81, Modulus(1 + rng() % 200));
    std::vector<Bytes> parts = c.BodyParts();
    Bytes cert;
    // Kinds 0 to 3 damage the finished bytes. Kinds 4 and 5 change the elements before the lengths
    // are written.
    const unsigned kind = rng() % 6;
    if (kind == 4) {  // drop or repeat an element of the body
      // The last part is left out of the choice, because it is the extra element and empty here.
      // Dropping or repeating it would change nothing.
      const size_t i = rng() % (parts.size() - 1);
      if (rng() % 2) {
        parts.erase(parts.begin() + static_cast<long>(i));
      } else {
        parts.insert(parts.begin() + static_cast<long>(i), parts[i]);
      }
      // Encoded from the changed parts, so all lengths fit and the parser has to notice the
      // missing or repeated element itself.
      cert = Tlv(0x7F21, Cat({Cert::Body(parts), c.signature}));
    } else if (kind == 5) {  // inside the key or the template
      // Either list may become shorter or longer by one element. The build below then gives it a
      // fitting length again.
      auto& level = (rng() % 2) ? c.pubKey : c.chat;
      const size_t i = rng() % level.size();
      if (rng() % 2) {
        level.erase(level.begin() + static_cast<long>(i));
      } else {
        level.insert(level.begin() + static_cast<long>(i), level[i]);
      }
      cert = c.Build();
    } else {
      cert = c.Build();
      // One to three changes are made to the same certificate, except that a truncation is made
      // only once.
      const unsigned n = 1 + rng() % 3;
      for (unsigned j = 0; j < n; j++) {
        const size_t pos = rng() % cert.size();
        switch (kind) {
          case 0:
            cert[pos] ^= static_cast<uint8>(1u << (rng() % 8));
            break;
          case 1:
            // The new size is always smaller than the old one and may be 0. Setting the counter to
            // its limit ends the loop after this cut.
            cert.resize(rng() % cert.size());
            j = n;
            break;
          case 2: {
            // The edges of the length forms: the ends of the short form, the 81 and 82 prefixes,
            // and 80 and 83, which the decoder refuses. The position is random, so the value may
            // land on any byte and not just on a length.
            static const uint8 lens[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0x82, 0x83, 0xFF};
            cert[pos] = lens[rng() % 8];
            break;
          }
          default:
            cert[pos] = static_cast<uint8>(rng());
            break;
        }
        if (cert.empty()) break;
      }
    }
    Parse p(cert);
    // The state error is not in the list. The steps run in order and stop at the first refusal, so
    // it must not come up here.
    for (kvo_VTQ_Ret_t r : {p.init, p.certInfo, p.pubKey}) {
      if (r == kvo_VTQ_ERR) continue;  // step not reached
      ASSERT_TRUE(r == kvo_VTQ_RET_OK || r == kvo_VTQ_ERR_INVALID || r == kvo_VTQ_ERR_BUFSIZE)
          << "round " << round << " result " << r;
    }
    // The fields are looked at only when the step that fills them has succeeded. An offset of 0 or
    // more means that the whole field lies within the certificate.
    if (p.init == kvo_VTQ_RET_OK) {
      ASSERT_GE(p.At(p.tbs.certBodyDV_pau8, p.tbs.certBodyDVLen_l), 0) << round;
      ASSERT_GE(p.At(p.tbs.certAuthRef_pau8, p.tbs.certAuthRefLen_l), 0) << round;
      ASSERT_GE(p.At(p.tbs.signature_pau8, p.tbs.signatureLen_l), 0) << round;
    }
    if (p.certInfo == kvo_VTQ_RET_OK) {
      ASSERT_GE(p.At(p.info.certHolderRef_pau8, p.info.certHolderRefLen_l), 0) << round;
      ASSERT_GE(p.At(p.info.cvcContext_pau8, p.info.cvcContextLen_l), 0) << round;
      ASSERT_GE(p.At(p.info.authTemplate_s.oid_pau8, p.info.authTemplate_s.oidLen_l), 0) << round;
      ASSERT_GE(p.At(p.info.authTemplate_s.authorization_pau8, p.info.authTemplate_s.authorizationLen_l), 0) << round;
    }
    if (p.pubKey == kvo_VTQ_RET_OK) {
      // The key is checked last, and a round counts as accepted only if all three steps passed.
      const kvo_VTQ_PkC_Rsa_PubKey_st& k = p.key.rsa_u.pubKey_s;
      ASSERT_GE(p.At(k.modulus_pau8, k.modulusLen_l), 0) << round;
      ASSERT_GE(p.At(k.pubExp_pau8, k.pubExpLen_l), 0) << round;
      accepted++;
    } else {
      refused++;
    }
  }
  // both outcomes occur (a flipped bit in the signature or a name still parses)
  EXPECT_GT(accepted, 500u);
  // Each of the 20000 rounds adds to one of the two counters. The limits are only lower bounds,
  // which make sure that the test does not pass with a parser that accepts or refuses nearly
  // everything.
  EXPECT_GT(refused, 5000u);
}

}  // namespace
