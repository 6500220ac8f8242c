// Unit tests of the primitive crypto library: factories and lookup, the core
// routines, AES, the four hashes, CMAC and the ECB/CBC modes with padding.
// The published vectors here are the small fixed ones; the full vector
// files and random data are compared with independent code in
// tests/system/oracle_vtq.py.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;

// Reads two hex digits per byte. The test i + 1 < size keeps the empty string at zero rounds
// without an unsigned wrap, and an odd last digit is dropped without notice, so vectors must be
// typed in full pairs.
Bytes H(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// The terminating zero of a C string is not part of the result: "abc" gives three bytes.
Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---------------------------------------------------------------- factories

TEST(VtqFactory, LookupAndFactoriesOfEveryFamily) {
  // id 0 finds nothing: the end row stops the scan before it is compared
  EXPECT_EQ(kvo_VTQ_Cal_FindDescrTabEntry(0u, 0x3FFFFFFFu, kvo_VTQ_Hash_Cal_descrTable_as), nullptr);
  // bits 30-31 of a request never match the masked rows
  EXPECT_EQ(kvo_VTQ_Cal_FindDescrTabEntry(0x40000028u, 0x3FFFFFFFu, kvo_VTQ_Hash_Cal_descrTable_as), nullptr);
  // Compares the address of the row, not its contents, so this pins the row with id 0x28 at index
  // 2. A row put in front of it means this index must change too.
  EXPECT_EQ(kvo_VTQ_Cal_FindDescrTabEntry(0x28u, 0x3FFFFFFFu, kvo_VTQ_Hash_Cal_descrTable_as),
            &kvo_VTQ_Hash_Cal_descrTable_as[2]);

  // One call of a factory. Both the return code and the descriptor left in the context are
  // checked, since a refused id must also leave a null descriptor.
  struct Case {
    const char* family;
    kvo_VTQ_Cal_Id_t id;
    kvo_VTQ_Ret_t ret;
    const void* descr;  // expected in the descriptor word
  };
  // The nae ids are sums of fields: 0x183 is padding 0x100, CBC 0x080 and cipher 0x003. 0x0C1 sets
  // both mode bits and 0x042 names cipher 2. The same bad cipher is ERR_UNSUPPORTED from the blkc
  // and mac factories but ERR_INVALID from the nae factory, so the codes are not interchangeable.
  // The drbg id 0x28028 is 0x28000 plus the hash id 0x28.
  const Case cases[] = {
      {"blkc", 0x1u, kvo_VTQ_RET_OK, &kvo_VTQ_Blkc_Aes128v21_calDescr_s},
      {"blkc", 0x3u, kvo_VTQ_RET_OK, &kvo_VTQ_Blkc_Aes256v21_calDescr_s},
      {"blkc", 0x2u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
      {"blkc", 0u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
      {"hash", 0x18u, kvo_VTQ_RET_OK, &kvo_VTQ_Hash_Ripemd160v20_calDescr_s},
      {"hash", 0x38u, kvo_VTQ_RET_OK, &kvo_VTQ_Hash_ShaTwo512v21_calDescr_s},
      {"hash", 0x40000028u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
      {"hash", 0x30u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
      {"mac", 0x1C01u, kvo_VTQ_RET_OK, &kvo_VTQ_Mac_CmacCalv00_calDescr_s},
      {"mac", 0x1C03u, kvo_VTQ_RET_OK, &kvo_VTQ_Mac_CmacCalv00_calDescr_s},
      {"mac", 0x1C02u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
      {"nae", 0x041u, kvo_VTQ_RET_OK, &kvo_VTQ_Nae_EcbCalv00_calDescr_s},
      {"nae", 0x183u, kvo_VTQ_RET_OK, &kvo_VTQ_Nae_CbcCalv00_calDescr_s},
      {"nae", 0x0C1u, kvo_VTQ_ERR_INVALID, nullptr},
      {"nae", 0x042u, kvo_VTQ_ERR_INVALID, nullptr},
      {"nae", 0u, kvo_VTQ_ERR_INVALID, nullptr},
      {"drbg", 0x28028u, kvo_VTQ_RET_OK, &kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s},
      {"drbg", 0x28030u, kvo_VTQ_ERR_UNSUPPORTED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.id));
    // The address of the case is neither null nor a descriptor, so a factory that leaves the word
    // alone fails in the accepted rows as well as in the refused ones.
    const void* dummy = &c;  // the factory must overwrite it
    kvo_VTQ_Ret_t r;
    // The descriptor pointers of the five families have different types. Taking them as const
    // void* lets one comparison after the branches serve them all.
    const void* word;
    if (std::string(c.family) == "blkc") {
      kvo_VTQ_Blkc_Cal_Ctx_ut x;
      x.descr_ps = static_cast<const kvo_VTQ_Blkc_Cal_Descr_st*>(dummy);
      r = kvo_VTQ_Blkc_Cal_Factory(&x, c.id);
      word = x.descr_ps;
    } else if (std::string(c.family) == "hash") {
      kvo_VTQ_Hash_Cal_Ctx_ut x;
      x.descr_ps = static_cast<const kvo_VTQ_Hash_Cal_Descr_st*>(dummy);
      r = kvo_VTQ_Hash_Cal_Factory(&x, c.id);
      word = x.descr_ps;
    } else if (std::string(c.family) == "mac") {
      kvo_VTQ_Mac_Cal_Ctx_ut x;
      x.descr_ps = static_cast<const kvo_VTQ_Mac_Cal_Descr_st*>(dummy);
      r = kvo_VTQ_Mac_Cal_Factory(&x, c.id);
      word = x.descr_ps;
    } else if (std::string(c.family) == "nae") {
      kvo_VTQ_Nae_Cal_Ctx_ut x;
      x.descr_ps = static_cast<const kvo_VTQ_Nae_Cal_Descr_st*>(dummy);
      r = kvo_VTQ_Nae_Cal_Factory(&x, c.id, nullptr);
      word = x.descr_ps;
    } else {
      // This branch takes every family name not matched above, so a new family needs its own
      // branch before it.
      kvo_VTQ_Drbg_Cal_Ctx_ut x;
      x.descr_ps = static_cast<const kvo_VTQ_Drbg_Cal_Descr_st*>(dummy);
      r = kvo_VTQ_Drbg_Cal_Factory(&x, c.id);
      word = x.descr_ps;
    }
    EXPECT_EQ(r, c.ret);
    EXPECT_EQ(word, c.descr);
  }
}

// A composite id is resolved in two steps: the factory finds the row of the mode or MAC, then
// initialises the nested cipher context from the low bits. The test reads the nested members
// directly to see the second step.
TEST(VtqFactory, CompositeIdsInitialiseTheirCipherAndPadding) {
  kvo_VTQ_Mac_Cal_Ctx_ut mac;
  ASSERT_EQ(kvo_VTQ_Mac_Cal_Factory(&mac, 0x1C03u), kvo_VTQ_RET_OK);
  EXPECT_EQ(mac.cmac_s.cbcmacCtx_s.blkcCtx_u.descr_ps, &kvo_VTQ_Blkc_Aes256v21_calDescr_s);
  // The key length follows the nested cipher, 32 bytes for AES-256, while the tag length is the
  // 16-byte cipher block whatever the key size.
  EXPECT_EQ(kvo_VTQ_Mac_Cal_GetKeyLen(&mac), 32u);
  EXPECT_EQ(kvo_VTQ_Mac_Cal_GetTagLen(&mac), 16u);

  kvo_VTQ_Nae_Cal_Ctx_ut nae;
  ASSERT_EQ(kvo_VTQ_Nae_Cal_Factory(&nae, 0x183u, nullptr), kvo_VTQ_RET_OK);
  EXPECT_EQ(nae.cbc_s.blkcCtx_u.descr_ps, &kvo_VTQ_Blkc_Aes256v21_calDescr_s);
  // The padding bits are stored where they stand in the id, not shifted down: 0x183 keeps 0x100,
  // and 0x241 below keeps 0x200.
  EXPECT_EQ(nae.cbc_s.paddingId, 0x100u);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_GetNonceLen(&nae), 16u);
  // The same context is set up again without being cleared. What the CBC setup left in the union
  // must not show through in the ECB one.
  ASSERT_EQ(kvo_VTQ_Nae_Cal_Factory(&nae, 0x241u, nullptr), kvo_VTQ_RET_OK);
  EXPECT_EQ(nae.ecb_s.blkcCtx_u.descr_ps, &kvo_VTQ_Blkc_Aes128v21_calDescr_s);
  EXPECT_EQ(nae.ecb_s.paddingId, 0x200u);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_GetNonceLen(&nae), 0u);
}

// The second stages with descriptors of the test's own: the random
// generator family has no row yet, and the mode factory's null Init.
kvo_VTQ_Cal_Id_t seenHashId = 0xFFFFFFFFu;
// Stands in the Init_pf slot and notes the hash id it is handed. The start value of seenHashId is
// no id used here, so a second stage that never calls Init is noticed.
kvo_VTQ_Ret_t TestDrbgInit(kvo_VTQ_Drbg_Cal_Ctx_ut*, const kvo_VTQ_Cal_Id_t hashId) {
  seenHashId = hashId;
  return kvo_VTQ_RET_OK;
}

// Factory2 takes a row that has already been found, so these cases reach it with local descriptors
// and without a lookup in the library's tables.
TEST(VtqFactory, SecondStagesWithoutInitAndReseed) {
  // The empty braces set the function pointers to null. Without them the null checks under test
  // would read indeterminate values.
  kvo_VTQ_Drbg_Cal_Descr_st bare{};
  kvo_VTQ_Drbg_Cal_Descr_st withInit{};
  withInit.Init_pf = TestDrbgInit;
  kvo_VTQ_Drbg_Cal_Ctx_ut drbg;
  const kvo_VTQ_Cal_DescrTabEntry_st noHash = {0x28000u, &bare};
  const kvo_VTQ_Cal_DescrTabEntry_st sha256 = {0x28028u, &bare};
  const kvo_VTQ_Cal_DescrTabEntry_st initRow = {0x28038u, &withInit};
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Factory2(&drbg, &noHash), kvo_VTQ_RET_OK);  // no Init and no hash: nothing to do
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_HasReseed(&drbg), FALSE);
  // With no reseed function in the descriptor the call must answer with an error and not jump
  // through a null pointer.
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Reseed(&drbg, 0, nullptr), kvo_VTQ_ERR_UNSUPPORTED);
  // Once the generator bits are cleared, 0x28028 leaves hash id 0x28, but there is no Init to take
  // it. That is an error, unlike the row 0x28000 above, which leaves 0.
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Factory2(&drbg, &sha256), kvo_VTQ_ERR_UNSUPPORTED);
  // The second stage stores the descriptor before it can fail, so a non-null descriptor alone does
  // not show success. A failed lookup, by contrast, leaves null.
  EXPECT_EQ(drbg.descr_ps, &bare);
  EXPECT_EQ(kvo_VTQ_Drbg_Cal_Factory2(&drbg, &initRow), kvo_VTQ_RET_OK);
  EXPECT_EQ(seenHashId, 0x38u);  // the generator bits cleared

  kvo_VTQ_Nae_Cal_Descr_st noInit{};
  const kvo_VTQ_Cal_DescrTabEntry_st naeRow = {0x081u, &noInit};
  kvo_VTQ_Nae_Cal_Ctx_ut nae;
  // A missing Init is always an error in this case of the mode factory, as a mode cannot work
  // without its cipher. The descriptor is stored here too.
  EXPECT_EQ(kvo_VTQ_Nae_Cal_Factory2(&nae, &naeRow, nullptr), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(nae.descr_ps, &noInit);
}

TEST(VtqFactory, DescriptorHeadsCarryContextLengthsLabelsAndVersions) {
  EXPECT_EQ(kvo_VTQ_Blkc_Aes256v21_calDescr_s.genDescr_s.ctxLen_l, sizeof(kvo_VTQ_Blkc_Aes256v21_Ctx_st));
  EXPECT_EQ(kvo_VTQ_Nae_CbcCalv00_calDescr_s.genDescr_s.ctxLen_l, sizeof(kvo_VTQ_Nae_CbcCalv00_Ctx_st));
  // Callers allocate the union, so the largest hash context has to fit in it. The comparison is
  // not for equality because the union may be larger than one of its members.
  EXPECT_LE(kvo_VTQ_Hash_ShaTwo512v21_calDescr_s.genDescr_s.ctxLen_l, sizeof(kvo_VTQ_Hash_Cal_Ctx_ut));
  // The SHA-512 context counts its input in 64-bit words, which need this alignment inside the
  // union.
  EXPECT_EQ(alignof(kvo_VTQ_Hash_Cal_Ctx_ut), 8u);
  // labels and versions of the descriptor heads (the signature heads are in
  // VtqSig_test.cpp)
  struct Head {
    // The descriptors of the different families each contain a head of this one type, which lets a
    // single table cover them.
    const kvo_VTQ_Cal_Descr_st* d;
    const char* label;
    uint8 variant;
  };
  // The digits in brackets are the variant byte written in hex: "Aes128[21]" goes with 0x21, not
  // with decimal 21. Label and variant have to be changed together.
  const Head heads[] = {
      {&kvo_VTQ_Blkc_Aes128v21_calDescr_s.genDescr_s, "Aes128[21]", 0x21u},
      {&kvo_VTQ_Blkc_Aes256v21_calDescr_s.genDescr_s, "Aes256[21]", 0x21u},
      {&kvo_VTQ_Hash_Ripemd160v20_calDescr_s.genDescr_s, "Ripemd160[20]", 0x20u},
      {&kvo_VTQ_Hash_ShaOne160v21_calDescr_s.genDescr_s, "ShaOne160[21]", 0x21u},
      {&kvo_VTQ_Hash_ShaTwo256v21_calDescr_s.genDescr_s, "ShaTwo256[21]", 0x21u},
      {&kvo_VTQ_Hash_ShaTwo512v21_calDescr_s.genDescr_s, "ShaTwo512[21]", 0x21u},
      {&kvo_VTQ_Mac_CmacCalv00_calDescr_s.genDescr_s, "CMAC[00]", 0u},
      {&kvo_VTQ_Nae_EcbCalv00_calDescr_s.genDescr_s, "ECB[00]", 0u},
      {&kvo_VTQ_Nae_CbcCalv00_calDescr_s.genDescr_s, "CBC[00]", 0u},
      {&kvo_VTQ_Drbg_Sp800d90HashCalv01_calDescr_s.genDescr_s, "Sp800d90Hash[01]", 0x01u},
  };
  for (const Head& h : heads) {
    // Compares the characters, as the label in the descriptor and the literal here need not share
    // an address.
    EXPECT_STREQ(h.d->label_pac, h.label);
    EXPECT_EQ(h.d->variant_u8, h.variant) << h.label;
  }
}

// ---------------------------------------------------------------- core

TEST(VtqCore, ByteStringRoutines) {
  // The expected value is exact: the routine has to return -1, 0 or 1, not just a number of the
  // right sign.
  struct CmpCase {
    const char* a;
    const char* b;
    int expect;
  };
  const CmpCase cmps[] = {
      {"00112233445566778899aabbccddeeff", "00112233445566778899aabbccddeeff", 0},
      {"01112233445566778899aabbccddeeff", "00112233445566778899aabbccddeeff", 1},   // first byte differs
      {"00112233445566778899aabbccddeefe", "00112233445566778899aabbccddeeff", -1},  // last byte differs
      {"0011ff", "001200", -1},  // the first difference decides, not a later larger one
      {"", "", 0},
  };
  for (const CmpCase& c : cmps) {
    const Bytes a = H(c.a), b = H(c.b);
    // Only one length is passed, so both strings of a case must be equally long. For the empty
    // pair the length is 0 and the pointers may be null.
    EXPECT_EQ(kvo_VTQ_Core_Au8Lib_Cmp(static_cast<uint32>(a.size()), a.data(), b.data()), c.expect) << c.a;
  }

  Bytes s = H("80000000000000000000000000000000");
  // Source and destination are the same buffer. The return value is the bit shifted out at the
  // front, here the only set bit, so zeros remain.
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_Shl1(16, s.data(), s.data()), 1u);
  EXPECT_EQ(s, Bytes(16, 0));
  // 40c0 is 0100 0000 1100 0000. Shifted left by one it is 1000 0001 1000 0000, or 8180: the top
  // bit of the second byte has moved into the first, and nothing falls out.
  s = H("40c0");
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_Shl1(2, s.data(), s.data()), 0u);
  EXPECT_EQ(s, H("8180"));

  // Compares a big-endian number with a small integer: 010000 is 65536 and so greater than 5,
  // although its last byte is smaller. The temporary vector lives until the end of the full
  // expression, which covers the call.
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_CmpI(3, H("000005").data(), 5), 0);
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_CmpI(3, H("010000").data(), 5), 1);
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_CmpI(3, H("000004").data(), 5), -1);
  // Counts from the highest set bit and skips leading zero bytes: 000100 is 256, which takes 9
  // bits. A zero value has length 0.
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_GetLenBits(3, H("000100").data()), 9u);
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_GetLenBits(2, H("0000").data()), 0u);
  // With length 0 the pointer must not be read.
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_GetLenBits(0, nullptr), 0u);
  // Bits are numbered from the top of the first byte. In 4001 bit 1 is the 0x40 of the first byte
  // and bit 15 the lowest bit of the second.
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_ExtractBit(H("4001").data(), 1), 1u);
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_ExtractBit(H("4001").data(), 15), 1u);
  EXPECT_EQ(kvo_VTQ_Core_Au8Lib_ExtractBit(H("4001").data(), 0), 0u);

  // Six bytes are one word and a half, so both conversions have to stop inside the second word.
  // Big-endian then takes its high bytes 05 06, little-endian its low bytes 08 07.
  const uint32 words[2] = {0x01020304u, 0x05060708u};
  Bytes out(6);
  kvo_VTQ_Core_Au8Lib_Au32H2B(6, out.data(), words);
  EXPECT_EQ(out, H("010203040506"));
  kvo_VTQ_Core_Au8Lib_Au32H2L(6, out.data(), words);
  EXPECT_EQ(out, H("040302010807"));
}

TEST(VtqCore, WordRoutines) {
  // The arguments are the lowest bit and the width: shifted right by 8 the word is 0xABCD12, and
  // its low 12 bits are 0xD12. The insertion below clears bits 4 to 11 in the same way.
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Extr(0xABCD1234u, 8, 12), 0xD12u);
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Ins(0xFFFFFFFFu, 0x0u, 4, 8), 0xFFFFF00Fu);
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Rol(0x80000001u, 1), 0x00000003u);
  // Counts are taken modulo 32, so 33 acts as 1 here and in the shift below. A plain C shift by 33
  // would be undefined for a 32-bit word.
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Ror(0x80000001u, 33), 0xC0000000u);
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Shl(1u, 33), 2u);
  // Here the count is in bytes, not bits: one step moves the top byte 0x11 to the bottom.
  EXPECT_EQ(kvo_VTQ_Core_BitOps_Rol8(0x11223344u, 1), 0x22334411u);
  EXPECT_EQ(kvo_VTQ_Core_BitOps_ExtrByte(0x11223344u, 3), 0x11u);
  EXPECT_EQ(kvo_VTQ_Core_BitOps_SwapBytes(0x11223344u), 0x44332211u);

  // Multi-word numbers hold the most significant word first. Adding 1 turns the last word from
  // 0xFFFFFFFF to 0 and carries into the first, which becomes 2, so no carry leaves the number.
  uint32 n[2] = {0x00000001u, 0xFFFFFFFFu};
  EXPECT_EQ(kvo_VTQ_Core_Au32Lib_AddI(2, n, n, 1u), 0u);
  EXPECT_EQ(n[0], 2u);
  EXPECT_EQ(n[1], 0u);
  uint32 m[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  EXPECT_EQ(kvo_VTQ_Core_Au32Lib_AddI(2, m, m, 1u), 1u);
  // The low words give 0x100000000, so 0 stays and 1 is carried. The high words then give 1 +
  // 0xFFFFFFFF + 1, so 1 stays and the routine returns a carry of 1.
  const uint32 a[2] = {0x1u, 0x80000000u}, b[2] = {0xFFFFFFFFu, 0x80000000u};
  uint32 sum[2];
  EXPECT_EQ(kvo_VTQ_Core_Au32Lib_Add(2, sum, a, b), 1u);
  EXPECT_EQ(sum[0], 1u);
  EXPECT_EQ(sum[1], 0u);

  Bytes be = H("000000ff");
  // The length counts 32-bit words although the number is a byte string: 1 means four bytes.
  EXPECT_EQ(kvo_VTQ_Core_Au32Lib_AddBEI(1, be.data(), be.data(), 1u), 0u);
  EXPECT_EQ(be, H("00000100"));
  // 0x100 minus 0x101 wraps to 0xffffffff, and the return value reports the borrow.
  EXPECT_EQ(kvo_VTQ_Core_Au32Lib_SubBEI(1, be.data(), be.data(), 0x101u), 1u);  // borrow out
  EXPECT_EQ(be, H("ffffffff"));

  // The same carry between words as above, with 64-bit words. The addend and the returned carry
  // are wrapped in the struct too, hence the .u64_u64 on the result.
  kvo_VTQ_u64_st w[2] = {{0u}, {~0ull}};
  EXPECT_EQ(kvo_VTQ_Core_Au64Lib_AddI(2, w, w, kvo_VTQ_u64_st{1u}).u64_u64, 0u);
  EXPECT_EQ(w[0].u64_u64, 1u);
  EXPECT_EQ(w[1].u64_u64, 0u);
}

// ---------------------------------------------------------------- AES

struct AesVector {
  // The id also fixes how long the key must be: 16 bytes for 0x1 and 32 for 0x3.
  kvo_VTQ_Cal_Id_t id;
  const char* key;
  const char* plain;
  const char* cipher;
};
const AesVector kAesVectors[] = {
    // FIPS 197 appendix C.1 and C.3
    {0x1u, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {0x3u, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(VtqAes, Fips197ExamplesBothWaysAndInPlace) {
  for (const AesVector& v : kAesVectors) {
    SCOPED_TRACE(v.id);
    kvo_VTQ_Blkc_Cal_Ctx_ut ctx;
    ASSERT_EQ(kvo_VTQ_Blkc_Cal_Factory(&ctx, v.id), kvo_VTQ_RET_OK);
    const Bytes key = H(v.key), plain = H(v.plain), cipher = H(v.cipher);
    // KeySchedule is given no key length and reads as many bytes as the cipher needs. This check
    // therefore has to come first, and it has to stop the test.
    ASSERT_EQ(kvo_VTQ_Blkc_Cal_GetKeyLen(&ctx), key.size());
    kvo_VTQ_Blkc_Cal_KeySchedule(&ctx, key.data());
    // word 0 of the schedule is the first four key bytes, little-endian
    EXPECT_EQ(ctx.aes128_s.keySchedule_au32[0], 0x03020100u);
    Bytes out(16);
    kvo_VTQ_Blkc_Cal_Encrypt(&ctx, plain.data(), out.data());
    EXPECT_EQ(out, cipher);
    // Decrypts the published ciphertext and not the output just produced, so errors in the two
    // directions cannot cancel out. One key schedule serves both directions.
    kvo_VTQ_Blkc_Cal_Decrypt(&ctx, cipher.data(), out.data());
    EXPECT_EQ(out, plain);
    Bytes inPlace = plain;
    // Input and output are the same block, so the cipher must have read the whole block before it
    // writes the first output byte.
    kvo_VTQ_Blkc_Cal_Encrypt(&ctx, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, cipher);
    kvo_VTQ_Blkc_Cal_Decrypt(&ctx, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, plain);
  }
}

TEST(VtqAes, DecryptionInvertsEncryptionForRandomKeysAndBlocks) {
  // The fixed seed makes each run use the same keys and blocks, so a failure can be repeated.
  std::mt19937 rng(197);
  for (kvo_VTQ_Cal_Id_t id : {0x1u, 0x3u}) {
    kvo_VTQ_Blkc_Cal_Ctx_ut ctx;
    ASSERT_EQ(kvo_VTQ_Blkc_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
    for (int i = 0; i < 50; i++) {
      Bytes key(kvo_VTQ_Blkc_Cal_GetKeyLen(&ctx)), block(16), c(16), p(16);
      for (auto& x : key) x = static_cast<uint8>(rng());
      for (auto& x : block) x = static_cast<uint8>(rng());
      // The context gets a new key 50 times after a single factory call, so nothing of the
      // previous schedule may remain in use.
      kvo_VTQ_Blkc_Cal_KeySchedule(&ctx, key.data());
      kvo_VTQ_Blkc_Cal_Encrypt(&ctx, block.data(), c.data());
      kvo_VTQ_Blkc_Cal_Decrypt(&ctx, c.data(), p.data());
      // Without this line a cipher that merely copied its input would pass the round trip.
      EXPECT_NE(c, block);
      EXPECT_EQ(p, block);
    }
  }
}

// ---------------------------------------------------------------- hashes

Bytes Digest(kvo_VTQ_Cal_Id_t id, const uint8* data, uint32 len) {
  // Hashes a message in one update and is the reference for the split tests. The calls must come
  // in this order: the factory sets the descriptor through which the others work, and Start resets
  // the state before any data.
  kvo_VTQ_Hash_Cal_Ctx_ut ctx;
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns one.
  EXPECT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
  kvo_VTQ_Hash_Cal_Start(&ctx);
  kvo_VTQ_Hash_Cal_Update(&ctx, len, data);
  Bytes out(kvo_VTQ_Hash_Cal_GetDigestLen(&ctx));
  EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, static_cast<uint32>(out.size()), out.data()), kvo_VTQ_RET_OK);
  return out;
}

// RIPEMD-160, SHA-1, SHA-256 and SHA-512, in this order. The random test below picks an index from
// 0 to 3, so a new entry needs a change there as well.
const kvo_VTQ_Cal_Id_t kHashIds[] = {0x18u, 0x08u, 0x28u, 0x38u};

TEST(VtqHash, PublishedDigestsOfTheEmptyMessageAndAbc) {
  struct Case {
    kvo_VTQ_Cal_Id_t id;
    const char* msg;
    const char* digest;
  };
  const Case cases[] = {
      {0x18u, "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {0x18u, "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {0x08u, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {0x08u, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {0x28u, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {0x28u, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {0x38u, "",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a8"
       "1a538327af927da3e"},
      {0x38u, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a9ac94fa54ca49f"},
  };
  for (const Case& c : cases) {
    const Bytes m = Ascii(c.msg);
    // For the empty message the update gets length 0 and a pointer that may be null, and the
    // digest must still be the published one.
    EXPECT_EQ(Digest(c.id, m.data(), static_cast<uint32>(m.size())), H(c.digest)) << c.id << " " << c.msg;
  }
}

TEST(VtqHash, RandomSplitsFromOddAddressesGiveTheOneUpdateDigest) {
  std::mt19937 rng(180);
  // Up to 300 bytes are read from offset 1, so the size leaves room beyond the last one.
  Bytes storage(320 + 16);
  for (auto& x : storage) x = static_cast<uint8>(rng());
  alignas(8) uint8 aligned[320];
  for (kvo_VTQ_Cal_Id_t id : kHashIds) {
    // Up to 300 bytes gives several blocks for both block sizes, 64 and 128 bytes, and each
    // position of the message end within a block.
    for (uint32 len = 0; len <= 300; len++) {
      std::memcpy(aligned, storage.data() + 1, len);
      const Bytes whole = Digest(id, aligned, len);
      const uint8* odd = storage.data() + 1;  // the same bytes at an odd address
      kvo_VTQ_Hash_Cal_Ctx_ut ctx;
      ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
      kvo_VTQ_Hash_Cal_Start(&ctx);
      uint32 done = 0;
      while (done < len) {
        // The draw is 0 to 139. Zero-length updates therefore occur and must change nothing, and a
        // piece can also be longer than a 128-byte block. A zero only costs another round of the
        // loop.
        const uint32 n = std::min<uint32>(len - done, rng() % 140);
        kvo_VTQ_Hash_Cal_Update(&ctx, n, odd + done);
        done += n;
      }
      Bytes split(whole.size());
      ASSERT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, static_cast<uint32>(split.size()), split.data()), kvo_VTQ_RET_OK);
      ASSERT_EQ(split, whole) << "id " << id << " length " << len;
    }
  }
}

TEST(VtqHash, PaddingBlockBoundaries) {
  // 55/56 bytes (64-byte blocks) and 111/112 (128-byte blocks): the digests of
  // "a" repeated, fed byte by byte, equal the one-update digests, which the
  // oracle test compares with hashlib; the known SHA-256/512 values pin both.
  const Bytes a56(56, 'a'), a112(112, 'a');
  // The padding needs one marker byte and an 8-byte length: 55 + 1 + 8 fills exactly 64 bytes,
  // while 56 runs into a second block. With 128-byte blocks the length takes 16 bytes, so the step
  // lies between 111 and 112.
  EXPECT_EQ(Digest(0x28u, a56.data(), 55), H("9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"));
  EXPECT_EQ(Digest(0x28u, a56.data(), 56), H("b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"));
  for (kvo_VTQ_Cal_Id_t id : kHashIds) {
    for (uint32 len : {55u, 56u, 111u, 112u}) {
      kvo_VTQ_Hash_Cal_Ctx_ut ctx;
      ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
      kvo_VTQ_Hash_Cal_Start(&ctx);
      // Single bytes can never form a whole block of input, so the data has to pass through the
      // buffer in the context, unlike in the single update it is compared with.
      for (uint32 i = 0; i < len; i++) kvo_VTQ_Hash_Cal_Update(&ctx, 1, a112.data() + i);
      Bytes out(kvo_VTQ_Hash_Cal_GetDigestLen(&ctx));
      ASSERT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, static_cast<uint32>(out.size()), out.data()), kvo_VTQ_RET_OK);
      EXPECT_EQ(out, Digest(id, a112.data(), len)) << id << " " << len;
    }
  }
}

TEST(VtqHash, AlignedDirectPathOnlyReadsItsInput) {
  // The memory is mapped writable first so that it can be filled, and made read-only before the
  // hashes see it. Protection works on whole pages, which is why the heap will not do here.
  const long page = sysconf(_SC_PAGESIZE);
  void* mem = mmap(nullptr, static_cast<size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* p = static_cast<uint8*>(mem);
  for (long i = 0; i < page; i++) p[i] = static_cast<uint8>(i * 7);
  // Taken while the page is still writable. 300 bytes hold whole blocks of both sizes and leave a
  // rest.
  Bytes copy(p, p + 300);
  ASSERT_EQ(mprotect(mem, static_cast<size_t>(page), PROT_READ), 0);
  for (kvo_VTQ_Cal_Id_t id : kHashIds) {
    // a write to the page would end the test with SIGSEGV
    EXPECT_EQ(Digest(id, p, 300), Digest(id, copy.data(), 300)) << id;
  }
  munmap(mem, static_cast<size_t>(page));
}

TEST(VtqHash, FinishLengthsAndCountLimits) {
  const Bytes abc = Ascii("abc");
  const Bytes full = Digest(0x08u, abc.data(), 3);
  kvo_VTQ_Hash_Cal_Ctx_ut ctx;
  ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, 0x08u), kvo_VTQ_RET_OK);
  kvo_VTQ_Hash_Cal_Start(&ctx);
  kvo_VTQ_Hash_Cal_Update(&ctx, 3, abc.data());
  // One byte more than a SHA-1 digest, filled with a marker that shows which bytes a Finish has
  // written.
  Bytes out(21, 0xEE);
  EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 21, out.data()), kvo_VTQ_ERR_INVALID);
  EXPECT_EQ(out, Bytes(21, 0xEE));  // nothing written, nothing changed
  // The refused call above must leave the context as it was, since this second Finish on it still
  // has to give the right digest. A shorter length yields the leading bytes of the full digest.
  EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 16, out.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Bytes(full.begin(), full.begin() + 16));
  EXPECT_EQ(out[16], 0xEE);

  // A byte count whose bit count does not fit the length field.
  for (kvo_VTQ_Cal_Id_t id : {0x18u, 0x08u, 0x28u}) {
    ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
    kvo_VTQ_Hash_Cal_Start(&ctx);
    // The counter is set by hand, as so much data cannot be hashed. Index 0 is the high word:
    // 0x20000000 times 2^32 is 2^61 bytes or 2^64 bits, one more than a 64-bit length field can
    // hold.
    ctx.b512L64_s.totalLen_au32[0] = 0x20000000u;  // 2^61 bytes
    EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 20, out.data()), kvo_VTQ_ERR_INPUT_LEN) << id;
    kvo_VTQ_Hash_Cal_Start(&ctx);
    // Start has cleared the low word, so the count is 0x1FFFFFFF00000000 bytes. Times 8 that is
    // 0xFFFFFFF800000000 bits, which still fits.
    ctx.b512L64_s.totalLen_au32[0] = 0x1FFFFFFFu;  // just below: accepted
    EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 20, out.data()), kvo_VTQ_RET_OK) << id;
    // a count that carries out of 64 bits is refused as well
    kvo_VTQ_Hash_Cal_Start(&ctx);
    // The count stands at 2^64 - 64, and the 64-byte update brings it round to 0. Finish would
    // take that for an empty message if the carry were not remembered.
    ctx.b512L64_s.totalLen_au32[0] = 0xFFFFFFFFu;
    ctx.b512L64_s.totalLen_au32[1] = 0xFFFFFFC0u;
    Bytes block(64, 0);
    kvo_VTQ_Hash_Cal_Update(&ctx, 64, block.data());
    EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 20, out.data()), kvo_VTQ_ERR_INPUT_LEN) << id;
  }
  ASSERT_EQ(kvo_VTQ_Hash_Cal_Factory(&ctx, 0x38u), kvo_VTQ_RET_OK);
  kvo_VTQ_Hash_Cal_Start(&ctx);
  // The high word of a 128-bit counter: 2^61 times 2^64 is 2^125 bytes, which makes 2^128 bits and
  // overflows the length field by one.
  ctx.b1024L128_s.totalLen_au64[0].u64_u64 = 1ull << 61;  // 2^125 bytes
  Bytes out64(64);
  EXPECT_EQ(kvo_VTQ_Hash_Cal_Finish(&ctx, 64, out64.data()), kvo_VTQ_ERR_INPUT_LEN);
}

// ---------------------------------------------------------------- CMAC

Bytes Mac(kvo_VTQ_Cal_Id_t id, const Bytes& key, const Bytes& msg, uint32 tagLen, bool byteByByte,
          kvo_VTQ_Ret_t expect = kvo_VTQ_RET_OK) {
  // Computes a tag from a fresh context. The key is set before Start, and Start is told the total
  // message length in advance. The expect parameter lets the same path check the refused tag
  // lengths.
  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  EXPECT_EQ(kvo_VTQ_Mac_Cal_Factory(&ctx, id), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Mac_Cal_SetupKey(&ctx, static_cast<uint32>(key.size()), key.data()), kvo_VTQ_RET_OK);
  kvo_VTQ_Mac_Cal_Start(&ctx, static_cast<uint32>(msg.size()));
  if (byteByByte) {
    // An empty message gets no update at all on this path, but one update of length 0 on the
    // other. Both must give the same tag.
    for (uint8 b : msg) kvo_VTQ_Mac_Cal_Update(&ctx, 1, &b);
  } else {
    kvo_VTQ_Mac_Cal_Update(&ctx, static_cast<uint32>(msg.size()), msg.data());
  }
  // The extra marker byte lies just behind the requested length and is checked after Finish.
  Bytes tag(tagLen + 1, 0xEE);
  // TRUE asks Finish to write the tag; with FALSE it compares the given tag. When an error is
  // expected, the returned bytes mean nothing and the callers ignore them.
  EXPECT_EQ(kvo_VTQ_Mac_Cal_Finish(&ctx, tagLen, tag.data(), TRUE), expect);
  EXPECT_EQ(tag[tagLen], 0xEE);  // never more than the asked length
  tag.resize(tagLen);
  return tag;
}

const std::string kMsg64 =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2"
    "b417be66c3710";

TEST(VtqCmac, PublishedExamplesInOneUpdateAndByteByByte) {
  const Bytes k128 = H("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes k256 = H("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  struct Case {
    kvo_VTQ_Cal_Id_t id;
    size_t len;
    const char* tag;
  };
  // CMAC treats a full last block and a partial one with different subkeys. Lengths 16 and 64 end
  // on a full block. Length 40 leaves 8 bytes over, and the empty message counts as partial.
  const Case cases[] = {
      {0x1C01u, 0, "bb1d6929e95937287fa37d129b756746"},  {0x1C01u, 16, "070a16b46b4d4144f79bdd9dd04a287c"},
      {0x1C01u, 40, "dfa66747de9ae63030ca32611497c827"}, {0x1C01u, 64, "51f0bebf7e3b9d92fc49741779363cfe"},
      {0x1C03u, 0, "028962f61b7bf89efc6b551f4667d983"},  {0x1C03u, 16, "28a7023f452e8f82bd4bf28d8c37c35c"},
      {0x1C03u, 40, "aaf3d8f1de5640c232f5b169b9c911e6"}, {0x1C03u, 64, "e1992190549f6ed5696a2c056c315410"},
  };
  const Bytes msg = H(kMsg64);
  for (const Case& c : cases) {
    const Bytes m(msg.begin(), msg.begin() + static_cast<long>(c.len));
    const Bytes& key = (c.id == 0x1C01u) ? k128 : k256;
    EXPECT_EQ(Mac(c.id, key, m, 16, false), H(c.tag)) << c.id << " " << c.len;
    EXPECT_EQ(Mac(c.id, key, m, 16, true), H(c.tag)) << c.id << " " << c.len << " byte by byte";
  }
}

TEST(VtqCmac, TagLengthsKeyLengthAndVerification) {
  const Bytes key = H("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes msg = H("6bc1bee22e409f96e93d7e117393172a");
  const Bytes full = H("070a16b46b4d4144f79bdd9dd04a287c");
  // A shorter tag is the beginning of the full one. 8 to 16 bytes are accepted; the two calls
  // below show that too short and too long give different error codes.
  for (uint32 len = 8; len <= 16; len++) EXPECT_EQ(Mac(0x1C01u, key, msg, len, false), Bytes(full.begin(), full.begin() + len));
  Mac(0x1C01u, key, msg, 7, false, kvo_VTQ_ERR_TAG_LEN);
  Mac(0x1C01u, key, msg, 17, false, kvo_VTQ_ERR_INVALID);

  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  ASSERT_EQ(kvo_VTQ_Mac_Cal_Factory(&ctx, 0x1C01u), kvo_VTQ_RET_OK);
  ASSERT_EQ(kvo_VTQ_Mac_Cal_SetupKey(&ctx, 16, key.data()), kvo_VTQ_RET_OK);
  // The key is set only once, outside. Each Start must begin a new message under it, even after a
  // failed verification. The tag is taken by value because Finish has a non-const pointer for both
  // directions.
  auto verify = [&](Bytes tag) {
    kvo_VTQ_Mac_Cal_Start(&ctx, 16);
    kvo_VTQ_Mac_Cal_Update(&ctx, 16, msg.data());
    return kvo_VTQ_Mac_Cal_Finish(&ctx, static_cast<uint32>(tag.size()), tag.data(), FALSE);
  };
  // Verification covers only the bytes passed in, so the first 12 bytes of a correct tag are
  // enough.
  EXPECT_EQ(verify(Bytes(full.begin(), full.begin() + 12)), kvo_VTQ_RET_OK);
  // Steps of 9 move both the byte and the bit within it: 0 is byte 0 bit 0, 9 is byte 1 bit 1, 126
  // is byte 15 bit 6. A comparison that stops early or masks bits would accept one of these tags.
  for (size_t bit = 0; bit < 128; bit += 9) {
    Bytes bad = full;
    bad[bit / 8] ^= static_cast<uint8>(1u << (bit % 8));
    EXPECT_EQ(verify(bad), kvo_VTQ_ERR_VERIFICATION_FAIL) << bit;
  }
  Bytes lastBit = full;
  // The lowest bit of the last byte, which the steps of 9 do not reach.
  lastBit[15] ^= 0x01;
  EXPECT_EQ(verify(lastBit), kvo_VTQ_ERR_VERIFICATION_FAIL);

  ASSERT_EQ(kvo_VTQ_Mac_Cal_Factory(&ctx, 0x1C03u), kvo_VTQ_RET_OK);
  // The wanted length comes from the cipher in the id: the key that fits 0x1C01 is too short for
  // 0x1C03.
  EXPECT_EQ(kvo_VTQ_Mac_Cal_SetupKey(&ctx, 16, key.data()), kvo_VTQ_ERR_KEY_LEN);
}

// ---------------------------------------------------------------- modes

struct ModeRun {
  // The return code is that of the finish call. The bytes are those of update and finish together,
  // so after a refusal the output of the update can still be there.
  kvo_VTQ_Ret_t ret;
  Bytes out;
};

// Whole blocks in one update, the rest in the finish.
ModeRun Encrypt(kvo_VTQ_Cal_Id_t id, const Bytes& key, const Bytes& iv, const Bytes& in) {
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  EXPECT_EQ(kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_SetupKey(&ctx, static_cast<uint32>(key.size()), key.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_EncryptStart(&ctx, static_cast<uint32>(iv.size()), iv.data(), 0), kvo_VTQ_RET_OK);
  const auto n = static_cast<uint32>(in.size());
  // For 20 bytes this is 16, and the remaining 4 go to the finish. The finish always gets fewer
  // than 16 bytes, as it demands.
  const uint32 whole = n - n % 16;
  // Padding adds at most one block, so 16 spare bytes are enough.
  Bytes out(n + 16);
  uint32 a = 0, b = 0;
  kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, whole, in.data(), &a, out.data());
  EXPECT_EQ(a, whole);
  // The update and the finish each report their own count. The finish has to write behind the
  // first output, and the result is cut to the sum.
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, n - whole, in.data() + whole, &b, out.data() + a);
  out.resize(a + b);
  return {r, out};
}

ModeRun Decrypt(kvo_VTQ_Cal_Id_t id, const Bytes& key, const Bytes& iv, const Bytes& in) {
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  EXPECT_EQ(kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_SetupKey(&ctx, static_cast<uint32>(key.size()), key.data()), kvo_VTQ_RET_OK);
  EXPECT_EQ(kvo_VTQ_Nae_Cal_DecryptStart(&ctx, static_cast<uint32>(iv.size()), iv.data(), 0), kvo_VTQ_RET_OK);
  // The marker fill makes bytes that were counted but not written stand out in a comparison.
  Bytes out(in.size() + 16, 0xEE);
  uint32 a = 0, b = 0;
  kvo_VTQ_Nae_Cal_DecryptUpdate(&ctx, static_cast<uint32>(in.size()), in.data(), &a, out.data());
  // The whole ciphertext went into the update. With padding the last block is held back there, and
  // this call without input releases it after the padding check.
  const kvo_VTQ_Ret_t r = kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 0, nullptr, &b, out.data() + a);
  out.resize(a + b);
  return {r, out};
}

// A single AES block without any mode or padding. It gives the expected blocks of the mode tests,
// and also builds ECB ciphertexts with a chosen last plain block.
Bytes AesBlock(kvo_VTQ_Cal_Id_t id, const Bytes& key, const Bytes& block) {
  kvo_VTQ_Blkc_Cal_Ctx_ut c;
  EXPECT_EQ(kvo_VTQ_Blkc_Cal_Factory(&c, id), kvo_VTQ_RET_OK);
  kvo_VTQ_Blkc_Cal_KeySchedule(&c, key.data());
  Bytes out(16);
  kvo_VTQ_Blkc_Cal_Encrypt(&c, block.data(), out.data());
  return out;
}

const Bytes kKey128 = H("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kKey256 = H("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kIv = H("000102030405060708090a0b0c0d0e0f");

TEST(VtqModes, PublishedExamplesWithoutPaddingAddNoBlock) {
  struct Case {
    kvo_VTQ_Cal_Id_t id;
    const char* cipher;
  };
  // the four 64-byte examples of ECB and CBC with AES-128 and AES-256
  const Case cases[] = {
      {0x041u,
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f"
       "8223207104725dd4"},
      {0x043u,
       "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff"
       "067d8d8f9e24ecc7"},
      {0x081u,
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09"
       "120eca307586e1a7"},
      {0x083u,
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fc"
       "da6c19078c6a9d1b"},
  };
  const Bytes plain = H(kMsg64);
  for (const Case& c : cases) {
    const Bytes& key = (c.id & 0x3u) == 0x3u ? kKey256 : kKey128;
    // The IV is passed for ECB as well, which has a nonce length of 0: extra bytes are accepted
    // and must not alter the published result.
    const ModeRun e = Encrypt(c.id, key, kIv, plain);
    EXPECT_EQ(e.ret, kvo_VTQ_RET_OK);
    // The comparison includes the length: 64 bytes in must give exactly 64 out.
    EXPECT_EQ(e.out, H(c.cipher)) << c.id;
    const ModeRun d = Decrypt(c.id, key, kIv, H(c.cipher));
    EXPECT_EQ(d.ret, kvo_VTQ_RET_OK);
    EXPECT_EQ(d.out, plain) << c.id;
  }
}

TEST(VtqModes, PaddingOfTheLastBlock) {
  const Bytes p16 = H("6bc1bee22e409f96e93d7e117393172a");
  // PKCS#7 over a whole block: a second block of sixteen 0x10
  const ModeRun e = Encrypt(0x181u, kKey128, kIv, p16);
  ASSERT_EQ(e.ret, kvo_VTQ_RET_OK);
  ASSERT_EQ(e.out.size(), 32u);
  Bytes chained(16);
  // CBC xors the plain block with the previous cipher block before it encrypts. The padding block
  // is sixteen 0x10, so its cipher input is the first cipher block with each byte xored with 0x10.
  for (int i = 0; i < 16; i++) chained[i] = static_cast<uint8>(e.out[i] ^ 0x10);
  EXPECT_EQ(Bytes(e.out.begin() + 16, e.out.end()), AesBlock(0x1u, kKey128, chained));
  const ModeRun d = Decrypt(0x181u, kKey128, kIv, e.out);
  EXPECT_EQ(d.ret, kvo_VTQ_RET_OK);
  EXPECT_EQ(d.out, p16);

  // no padding over 20 bytes: the last 4 bytes and 12 zeros; all 32 come back
  const Bytes p20 = H("000102030405060708090a0b0c0d0e0f10111213");
  const ModeRun e20 = Encrypt(0x041u, kKey128, {}, p20);
  ASSERT_EQ(e20.out.size(), 32u);
  EXPECT_EQ(Bytes(e20.out.begin() + 16, e20.out.end()), AesBlock(0x1u, kKey128, H("10111213000000000000000000000000")));
  Bytes zeroFilled = p20;
  zeroFilled.resize(32, 0);
  // Without padding nothing marks the end of the data, so the fill zeros cannot be told from plain
  // text. A caller has to keep the true length, here 20, elsewhere.
  EXPECT_EQ(Decrypt(0x041u, kKey128, {}, e20.out).out, zeroFilled);

  // zeros and a length byte: 13 bytes get two zeros and 3
  const Bytes p13 = H("000102030405060708090a0b0c");
  const ModeRun e13 = Encrypt(0x241u, kKey128, {}, p13);
  ASSERT_EQ(e13.out.size(), 16u);
  EXPECT_EQ(e13.out, AesBlock(0x1u, kKey128, H("000102030405060708090a0b0c000003")));
  const ModeRun d13 = Decrypt(0x241u, kKey128, {}, e13.out);
  EXPECT_EQ(d13.out, p13);

  // padding 0x300 is refused when encrypting
  EXPECT_EQ(Encrypt(0x381u, kKey128, kIv, p13).ret, kvo_VTQ_ERR_UNSUPPORTED);
}

TEST(VtqModes, PaddingCheckOnDecryption) {
  // a last plain byte 0x11 is more than a block: refused, nothing returned
  const ModeRun bad = Decrypt(0x141u, kKey128, {}, AesBlock(0x1u, kKey128, H("00000000000000000000000000000011")));
  // The padding byte may be at most 16. 0x11 is 17, the first value that is too large.
  EXPECT_EQ(bad.ret, kvo_VTQ_ERR_PADDING);
  EXPECT_TRUE(bad.out.empty());
  // only the last byte is looked at; 0 removes nothing
  const Bytes zeroLast = H("0102030405060708090a0b0c0d0e0f00");
  // 0x141 is ECB, so the decrypted block is exactly the one given to AesBlock and the padding byte
  // can be chosen freely.
  const ModeRun keep = Decrypt(0x141u, kKey128, {}, AesBlock(0x1u, kKey128, zeroLast));
  EXPECT_EQ(keep.ret, kvo_VTQ_RET_OK);
  EXPECT_EQ(keep.out, zeroLast);
  // a last byte 3 removes three bytes whatever the two before it hold
  const Bytes inconsistent = H("ffffffffffffffffffffffff05070303");
  EXPECT_EQ(Decrypt(0x141u, kKey128, {}, AesBlock(0x1u, kKey128, inconsistent)).out,
            Bytes(inconsistent.begin(), inconsistent.begin() + 13));
  // CBC over two blocks whose last plain byte exceeds the block: the first
  // block comes out of the update, the finish refuses and returns nothing
  for (const kvo_VTQ_Cal_Id_t id : {0x181u, 0x281u, 0x183u}) {
    // 0x11 is the smallest value that is too large. 0x80 and 0xFF have the top bit set and would
    // pass as negative numbers if the byte were compared as signed.
    for (const uint8 pad : {uint8{0x11}, uint8{0x80}, uint8{0xFF}}) {
      SCOPED_TRACE(testing::Message() << std::hex << id << " pad " << int(pad));
      const Bytes& key = (id & 0x3u) == 0x3u ? kKey256 : kKey128;
      Bytes plain = H(kMsg64);
      plain.resize(32);
      plain[31] = pad;
      // Takes only the cipher bits of the id and adds CBC without padding, so 0x183 becomes 0x083.
      // The chosen last byte then goes into the ciphertext as it is, where the padding ids would
      // append a block.
      const ModeRun e = Encrypt(0x080u | (id & 0x3u), key, kIv, plain);  // no padding added
      ASSERT_EQ(e.out.size(), 32u);
      const ModeRun d = Decrypt(id, key, kIv, e.out);
      EXPECT_EQ(d.ret, kvo_VTQ_ERR_PADDING);
      EXPECT_EQ(d.out, Bytes(plain.begin(), plain.begin() + 16));
    }
  }
}

TEST(VtqModes, HeldBlockLengthsAndStartErrors) {
  // The same sequence in ECB and CBC, on one context throughout: each refused call has to leave it
  // usable for the calls that follow.
  for (kvo_VTQ_Cal_Id_t id : {0x141u, 0x181u}) {
    SCOPED_TRACE(id);
    kvo_VTQ_Nae_Cal_Ctx_ut ctx;
    ASSERT_EQ(kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr), kvo_VTQ_RET_OK);
    EXPECT_EQ(kvo_VTQ_Nae_Cal_SetupKey(&ctx, 32, kKey256.data()), kvo_VTQ_ERR_KEY_LEN);
    ASSERT_EQ(kvo_VTQ_Nae_Cal_SetupKey(&ctx, 16, kKey128.data()), kvo_VTQ_RET_OK);
    if (id == 0x181u) {
      // CBC needs a 16-byte IV. ECB has a nonce length of 0, so there is no length that is too
      // short for it.
      EXPECT_EQ(kvo_VTQ_Nae_Cal_DecryptStart(&ctx, 15, kIv.data(), 0), kvo_VTQ_ERR_INVALID);
    }
    ASSERT_EQ(kvo_VTQ_Nae_Cal_DecryptStart(&ctx, 16, kIv.data(), 0), kvo_VTQ_RET_OK);

    Bytes out(48, 0xEE);
    // A start value that no call here produces, so the zero after the update must have been
    // written by the call.
    uint32 len = 99;
    // no block held yet
    EXPECT_EQ(kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 0, nullptr, &len, out.data()), kvo_VTQ_ERR_INPUT_LEN);
    const ModeRun e = Encrypt(id, kKey128, kIv, H("000102030405060708090a0b0c0d0e"));  // 15 bytes: one block
    ASSERT_EQ(e.out.size(), 16u);
    kvo_VTQ_Nae_Cal_DecryptUpdate(&ctx, 16, e.out.data(), &len, out.data());
    EXPECT_EQ(len, 0u);                    // the block is held for the finish
    EXPECT_EQ(out, Bytes(48, 0xEE));
    // When decrypting, a finish takes no input of its own. The refusal must keep the held block,
    // because the next call still has to return it.
    EXPECT_EQ(kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 16, e.out.data(), &len, out.data()), kvo_VTQ_ERR_INPUT_LEN);
    EXPECT_EQ(out, Bytes(48, 0xEE));
    EXPECT_EQ(kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, 0, nullptr, &len, out.data()), kvo_VTQ_RET_OK);
    // One byte of padding is removed from the 16-byte block.
    EXPECT_EQ(len, 15u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 15), H("000102030405060708090a0b0c0d0e"));

    // The context changes from decrypting to encrypting with a new start alone, and the key from
    // above stays set.
    ASSERT_EQ(kvo_VTQ_Nae_Cal_EncryptStart(&ctx, 16, kIv.data(), 0), kvo_VTQ_RET_OK);
    std::fill(out.begin(), out.end(), 0xEE);
    // The finish of an encryption takes at most 15 bytes, as whole blocks belong in an update. The
    // length still holds 15 from before, so the zero below shows that the refused call sets it.
    EXPECT_EQ(kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, 16, kIv.data(), &len, out.data()), kvo_VTQ_ERR_INPUT_LEN);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(out, Bytes(48, 0xEE));
  }
}

TEST(VtqModes, UpdatesTakeOnlyWholeBlocks) {
  // A trailing part of a block in an update is neither processed nor counted.
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  ASSERT_EQ(kvo_VTQ_Nae_Cal_Factory(&ctx, 0x081u, nullptr), kvo_VTQ_RET_OK);
  ASSERT_EQ(kvo_VTQ_Nae_Cal_SetupKey(&ctx, 16, kKey128.data()), kvo_VTQ_RET_OK);
  ASSERT_EQ(kvo_VTQ_Nae_Cal_EncryptStart(&ctx, 16, kIv.data(), 0), kvo_VTQ_RET_OK);
  const Bytes in(20, 0x5A);
  Bytes out(32, 0xEE);
  uint32 len = 0;
  // Of 20 bytes 16 are processed. The other 4 are not stored in the context either, so the caller
  // has to pass them again, for example to the finish.
  kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, 20, in.data(), &len, out.data());
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(16, 0xEE));
}

// ---------------------------------------------------------------- random calls

// Seeded random ids, key and IV lengths, splits and lengths 0 to 300 through
// every family, in calling order. Under the sanitizer preset any read or
// write outside the caller's buffers ends the test.
TEST(VtqRandomCalls, EveryLengthIsCheckedBeforeBytesAreTouched) {
  std::mt19937 rng(4711);
  // Gives a number from 0 to n - 1, so pick(301) can yield 300. The argument must not be 0.
  auto pick = [&](uint32 n) { return static_cast<uint32>(rng() % n); };
  // The vector has exactly the requested size, so that a sanitizer can notice a read just one byte
  // too far.
  auto bytes = [&](uint32 n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8>(rng());
    return b;
  };
  // The two modes with the four padding values and both ciphers, and then three odd ids, of which
  // 0x0C1 and 0x042 are refused in the factory test.
  const kvo_VTQ_Cal_Id_t naeIds[] = {0x041, 0x141, 0x241, 0x341, 0x081, 0x181, 0x281, 0x381, 0x043, 0x143,
                                     0x243, 0x343, 0x083, 0x183, 0x283, 0x383, 0x0C1, 0x042, 0x400};
  for (int round = 0; round < 3000; round++) {
    const uint32 len = pick(301);
    const Bytes data = bytes(len);
    switch (round % 3) {
      case 0: {
        // One draw in five is any number below 0x40 and is mostly refused; the others are one of
        // the four known hashes.
        const kvo_VTQ_Cal_Id_t id = (pick(5) == 0) ? pick(0x40) : kHashIds[pick(4)];
        kvo_VTQ_Hash_Cal_Ctx_ut ctx;
        // The break leaves the switch, so a refused id simply ends the round.
        if (kvo_VTQ_Hash_Cal_Factory(&ctx, id) != kvo_VTQ_RET_OK) break;
        kvo_VTQ_Hash_Cal_Start(&ctx);
        for (uint32 done = 0; done < len;) {
          const uint32 n = std::min(len - done, pick(200));
          kvo_VTQ_Hash_Cal_Update(&ctx, n, data.data() + done);
          done += n;
        }
        const uint32 dlen = pick(80);
        Bytes d(dlen);
        const kvo_VTQ_Ret_t r = kvo_VTQ_Hash_Cal_Finish(&ctx, dlen, d.data());
        // Lengths up to 79 go past the longest digest of 64 bytes. Any length up to the digest
        // length is accepted, including 0.
        EXPECT_EQ(r, dlen <= kvo_VTQ_Hash_Cal_GetDigestLen(&ctx) ? kvo_VTQ_RET_OK : kvo_VTQ_ERR_INVALID);
        break;
      }
      case 1: {
        const kvo_VTQ_Cal_Id_t id = 0x1C00u | pick(5);
        kvo_VTQ_Mac_Cal_Ctx_ut ctx;
        if (kvo_VTQ_Mac_Cal_Factory(&ctx, id) != kvo_VTQ_RET_OK) break;
        // One time in three the length is random from 0 to 39, which can still be the right one.
        // That is why the check below is made only after a refusal.
        const uint32 klen = pick(3) == 0 ? pick(40) : kvo_VTQ_Mac_Cal_GetKeyLen(&ctx);
        const Bytes key = bytes(klen);
        if (kvo_VTQ_Mac_Cal_SetupKey(&ctx, klen, key.data()) != kvo_VTQ_RET_OK) {
          EXPECT_NE(klen, kvo_VTQ_Mac_Cal_GetKeyLen(&ctx));
          break;
        }
        kvo_VTQ_Mac_Cal_Start(&ctx, len);
        for (uint32 done = 0; done < len;) {
          const uint32 n = std::min(len - done, pick(40));
          kvo_VTQ_Mac_Cal_Update(&ctx, n, data.data() + done);
          done += n;
        }
        const uint32 tlen = pick(24);
        Bytes tag = bytes(tlen);
        // Generating or verifying is also drawn at random. A random tag will hardly ever verify,
        // so only the length errors, which hold in both directions, are checked.
        const kvo_VTQ_Ret_t r = kvo_VTQ_Mac_Cal_Finish(&ctx, tlen, tag.data(), pick(2) ? TRUE : FALSE);
        if (tlen < 8) {
          EXPECT_EQ(r, kvo_VTQ_ERR_TAG_LEN);
        }
        if (tlen > 16) {
          EXPECT_EQ(r, kvo_VTQ_ERR_INVALID);
        }
        break;
      }
      default: {
        const kvo_VTQ_Cal_Id_t id = naeIds[pick(sizeof naeIds / sizeof naeIds[0])];
        kvo_VTQ_Nae_Cal_Ctx_ut ctx;
        if (kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr) != kvo_VTQ_RET_OK) break;
        const uint32 klen = pick(3) == 0 ? pick(40) : kvo_VTQ_Nae_Cal_GetKeyLen(&ctx);
        const Bytes key = bytes(klen);
        if (kvo_VTQ_Nae_Cal_SetupKey(&ctx, klen, key.data()) != kvo_VTQ_RET_OK) break;
        const uint32 ivlen = pick(3) == 0 ? pick(20) : 16;
        const Bytes iv = bytes(ivlen);
        const bool enc = pick(2) != 0;
        const kvo_VTQ_Ret_t s = enc ? kvo_VTQ_Nae_Cal_EncryptStart(&ctx, ivlen, iv.data(), len)
                                    : kvo_VTQ_Nae_Cal_DecryptStart(&ctx, ivlen, iv.data(), len);
        if (s != kvo_VTQ_RET_OK) {
          // Only an IV that is too short may be refused. Longer ones, up to 19 bytes here, are
          // accepted, and a start must not fail for any other reason in these rounds.
          EXPECT_LT(ivlen, kvo_VTQ_Nae_Cal_GetNonceLen(&ctx));
          break;
        }
        // Room for the whole input and one final block. The assertions on the reported counts
        // below keep written within this size.
        Bytes out(len + 16);
        uint32 done = 0, written = 0;
        while (done < len) {  // splits of any length, whole blocks or not
          const uint32 n = std::min(len - done, pick(70));
          uint32 o = 0;
          if (enc) {
            kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, n, data.data() + done, &o, out.data() + written);
          } else {
            kvo_VTQ_Nae_Cal_DecryptUpdate(&ctx, n, data.data() + done, &o, out.data() + written);
          }
          // Must hold on each call, even when an update releases a block held from an earlier one.
          // It stops the test because written sets the position of the next output.
          ASSERT_LE(o, n);
          written += o;
          done += n;
        }
        const uint32 rest = pick(20);
        const Bytes tail = bytes(rest);
        uint32 o = 0;
        const kvo_VTQ_Ret_t r = enc ? kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, rest, tail.data(), &o, out.data() + written)
                                    : kvo_VTQ_Nae_Cal_DecryptFinish(&ctx, rest, tail.data(), &o, out.data() + written);
        // A finish returns one block at most, which is the 16 bytes added to the buffer.
        ASSERT_LE(o, 16u);
        // The code for a shorter rest is left open, since it depends on the padding: 0x300, for
        // instance, is refused with another error.
        if (enc && rest >= 16) {
          EXPECT_EQ(r, kvo_VTQ_ERR_INPUT_LEN);
        }
        if (!enc && rest != 0) {
          EXPECT_EQ(r, kvo_VTQ_ERR_INPUT_LEN);
        }
        break;
      }
    }
  }
}

}  // namespace
