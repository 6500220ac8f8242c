// Unit tests of the crypto service frame and the primitive layer's hash,
// MAC, mode and block services. Every family runs on buffers at an address
// that is a multiple of 8 and at one that is 4 past it, so the area behind
// word 0 is reached through both alignment gaps.
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cal.h"
#include "Cpl.h"
#include "Cpl_Cfg.h"

namespace {

using Bytes = std::vector<uint8>;

// Decodes digit pairs, so "2b7e" gives 0x2B, 0x7E. A single digit left at the end is dropped, and
// the empty string gives no bytes.
Bytes H(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// A context buffer of exactly `bytes` bytes starting `shift` (0 or 4) bytes
// past an 8-byte boundary: the sanitizers catch any access beyond it.
class Buf {
 public:
  Buf(uint32 bytes, uint32 shift) {
    // The 8 extra bytes pay for rounding up to the boundary, which takes at most 7, so the shifted
    // context still fits in the block.
    raw_ = static_cast<uint8*>(std::malloc(bytes + shift + 8u));
    // Adding 7 and clearing the low three bits gives the next multiple of 8: an address ending in
    // 0x09 becomes 0x10. Shift 4 then ends in 0x14, which is aligned to 4 but not to 8.
    uintptr_t a = (reinterpret_cast<uintptr_t>(raw_) + 7u) & ~static_cast<uintptr_t>(7u);
    buf_ = reinterpret_cast<Cal_AlignType*>(a + shift);
    // Fills the context with a non-zero pattern so that missing initialisation in a Start is
    // likely to show. Word 0 is cleared afterwards, since a Start accepts no other value there.
    std::memset(buf_, 0xA5, bytes);
    buf_[0] = 0u;
  }
  // The block is freed through raw_, the pointer malloc gave; buf_ may point further in. The
  // deleted copies below keep a second object from freeing it again.
  ~Buf() { std::free(raw_); }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  Cal_AlignType* get() { return buf_; }

 private:
  uint8* raw_;
  Cal_AlignType* buf_;
};

// The record is cleared first, so the bytes behind a short key are zero. The copy has no bound of
// its own: k must not be longer than the record's 32 bytes.
Cal_SymKeyType Key(const Bytes& k) {
  Cal_SymKeyType key{};
  key.length = static_cast<uint32>(k.size());
  std::memcpy(key.data, k.data(), k.size());
  return key;
}

const uint32 kShifts[] = {0u, 4u};

// ---------------------------------------------------------------- frame

TEST(CalFrame, SizesCoverTheAreaAtEitherShift) {
  // The minimum sizes hold word 0, the largest gap (4 bytes) and the area.
  EXPECT_EQ(CAL_HASH_CONTEXT_BYTES, 8u + sizeof(kvo_VTQ_Hash_Cal_Ctx_ut));
  // The size is a multiple of 4, so a caller can declare the context as an array of whole words.
  EXPECT_EQ(CAL_MAC_CONTEXT_BYTES % 4u, 0u);
  for (uint32 shift : kShifts) {
    Buf b(CAL_HASH_CONTEXT_BYTES, shift);
    // The area starts at the first multiple of 8 behind word 0. At shift 0 word 0 ends 4 past a
    // boundary, so 4 bytes are skipped and the offset is 8; at shift 4 it ends on a boundary and
    // the offset is 4.
    const uintptr_t area = reinterpret_cast<uintptr_t>(Cpl_Area(b.get()));
    EXPECT_EQ(area % 8u, 0u);
    EXPECT_EQ(area - reinterpret_cast<uintptr_t>(b.get()), shift == 0u ? 8u : 4u);
  }
  Std_VersionInfoType v{};
  Cal_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 438u);
  EXPECT_EQ(v.sw_major_version, 0u);
  EXPECT_EQ(v.sw_minor_version, 2u);
  EXPECT_EQ(v.sw_patch_version, 0u);
}

// Every service refuses a null buffer, an address off a multiple of 4, a
// wrong state word, the first cfgId past its table and a null required
// pointer, and writes nothing in any of these cases.
TEST(CalFrame, RefusalsOfEveryServiceWriteNothing) {
  const Cal_SymKeyType key = Key(Bytes(16, 1));
  uint8 data[64] = {};
  uint8 out[64];
  uint32 len = 64;
  Cal_VerifyResultType ver = CAL_E_VER_OK;

  // One row per service. The lambdas capture nothing, so they convert to one common function
  // pointer type, and one loop can drive services with different parameters; each lambda leaves
  // the parameters it does not use unnamed.
  struct Service {
    const char* name;
    // This value goes into word 0 for the cases that test something else, so that the state word
    // is not the reason for their refusal.
    uint32 state;   // the accepted state
    uint32 badCfg;  // first cfgId past the table
    bool hasArg;    // takes a required pointer besides the buffer
    // Bit n stands for value n: 1u << 0 accepts only 0, 6 accepts 1 and 2, 5 accepts 0 and 2.
    // 0xFFFFFFFF marks an InitContext, which does not look at word 0.
    uint32 mask;    // word 0 values accepted (bit per value)
    // Calls the service; `nullArg` replaces the first required pointer
    // after the buffer with null.
    Cal_ReturnType (*call)(Cal_ConfigIdType, Cal_AlignType*, bool nullArg, const Cal_SymKeyType*, uint8*, uint8*,
                           uint32*, Cal_VerifyResultType*);
  };
// Yields null or the real pointer and works only where a parameter named nullArg is in scope. It
// is undefined again behind the table.
#define NUL(p) (nullArg ? nullptr : (p))
  const Service services[] = {
      {"HashStart", 0, 3, false, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*, uint8*, uint8*, uint32*,
                             Cal_VerifyResultType*) { return Cal_HashStart(c, b); }},
      {"HashUpdate", 1, 3, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d,
                              uint8*, uint32*, Cal_VerifyResultType*) { return Cal_HashUpdate(c, b, NUL(d), 4); }},
      {"HashFinish", 1, 3, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*,
                              uint8* o, uint32* l,
                              Cal_VerifyResultType*) { return Cal_HashFinish(c, b, NUL(o), l, FALSE); }},
      {"MacGenerateStart", 0, 2, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k, uint8*,
                                    uint8*, uint32*,
                                    Cal_VerifyResultType*) { return Cal_MacGenerateStart(c, b, NUL(k)); }},
      {"MacGenerateUpdate", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*,
                                     uint8* d, uint8*, uint32*,
                                     Cal_VerifyResultType*) { return Cal_MacGenerateUpdate(c, b, NUL(d), 4); }},
      {"MacGenerateFinish", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*,
                                     uint8* o, uint32* l, Cal_VerifyResultType*) {
         // Here the length pointer is the one replaced by null; the tag buffer stays valid.
         return Cal_MacGenerateFinish(c, b, o, NUL(l), TRUE);
       }},
      {"MacVerifyStart", 0, 2, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k, uint8*,
                                  uint8*, uint32*, Cal_VerifyResultType*) { return Cal_MacVerifyStart(c, b, NUL(k)); }},
      {"MacVerifyUpdate", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d,
                                   uint8*, uint32*,
                                   Cal_VerifyResultType*) { return Cal_MacVerifyUpdate(c, b, NUL(d), 4); }},
      {"MacVerifyFinish", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d,
                                   uint8*, uint32*, Cal_VerifyResultType* v) {
         return Cal_MacVerifyFinish(c, b, d, 16, NUL(v));
       }},
      {"SymEncryptStart", 0, 4, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k,
                                   uint8* d, uint8*, uint32*, Cal_VerifyResultType*) {
         // Encryption nulls the IV and decryption below nulls the key. The Updates and Finishes
         // split their pointers in the same way, so the two directions together cover more of them
         // than one row could.
         return Cal_SymEncryptStart(c, b, k, NUL(d), 16);
       }},
      {"SymEncryptUpdate", 1, 4, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d,
                                    uint8* o, uint32* l, Cal_VerifyResultType*) {
         return Cal_SymEncryptUpdate(c, b, d, 16, NUL(o), l);
       }},
      {"SymEncryptFinish", 1, 4, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*,
                                    uint8* o, uint32* l,
                                    Cal_VerifyResultType*) { return Cal_SymEncryptFinish(c, b, o, NUL(l)); }},
      {"SymDecryptStart", 0, 4, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k,
                                   uint8* d, uint8*, uint32*, Cal_VerifyResultType*) {
         // The counterpart of the encrypting Start: the key is null and the IV is valid.
         return Cal_SymDecryptStart(c, b, NUL(k), d, 16);
       }},
      {"SymDecryptUpdate", 1, 4, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d,
                                    uint8* o, uint32* l, Cal_VerifyResultType*) {
         return Cal_SymDecryptUpdate(c, b, NUL(d), 16, o, l);
       }},
      {"SymDecryptFinish", 1, 4, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*,
                                    uint8* o, uint32* l,
                                    Cal_VerifyResultType*) { return Cal_SymDecryptFinish(c, b, NUL(o), l); }},
      {"SymBlockEncryptStart", 0, 2, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k,
                                        uint8*, uint8*, uint32*,
                                        Cal_VerifyResultType*) { return Cal_SymBlockEncryptStart(c, b, NUL(k)); }},
      {"SymBlockEncryptUpdate", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*,
                                         uint8* d, uint8* o, uint32* l, Cal_VerifyResultType*) {
         // The block Update is tested with a null length here and with a null input in the
         // decrypting row.
         return Cal_SymBlockEncryptUpdate(c, b, d, 16, o, NUL(l));
       }},
      {"SymBlockEncryptFinish", 1, 2, false, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*, uint8*,
                                         uint8*, uint32*,
                                         Cal_VerifyResultType*) { return Cal_SymBlockEncryptFinish(c, b); }},
      {"SymBlockDecryptStart", 0, 2, true, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType* k,
                                        uint8*, uint8*, uint32*,
                                        Cal_VerifyResultType*) { return Cal_SymBlockDecryptStart(c, b, NUL(k)); }},
      {"SymBlockDecryptUpdate", 1, 2, true, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*,
                                         uint8* d, uint8* o, uint32* l, Cal_VerifyResultType*) {
         return Cal_SymBlockDecryptUpdate(c, b, NUL(d), 16, o, l);
       }},
      {"SymBlockDecryptFinish", 1, 2, false, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*, uint8*,
                                         uint8*, uint32*,
                                         Cal_VerifyResultType*) { return Cal_SymBlockDecryptFinish(c, b); }},
      {"RandomSeedStart", 0, 6, false, 1u << 0, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*,
                                                    uint8*, uint8*, uint32*,
                                                    Cal_VerifyResultType*) { return Cal_RandomSeedStart(c, b); }},
      {"RandomSeedUpdate", 1, 6, true, 6u, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*,
                                              uint8* d, uint8*, uint32*,
                                              Cal_VerifyResultType*) { return Cal_RandomSeedUpdate(c, b, NUL(d), 32); }},
      {"RandomSeedFinish", 1, 6, false, 1u << 1, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*,
                                                    uint8*, uint8*, uint32*,
                                                    Cal_VerifyResultType*) { return Cal_RandomSeedFinish(c, b); }},
      {"RandomGenerate", 0, 6, true, 5u, [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*,
                                            uint8*, uint8* o, uint32*,
                                            Cal_VerifyResultType*) { return Cal_RandomGenerate(c, b, NUL(o), 16); }},
      {"SignatureVerifyInitContext", 0, 6, true, 0xFFFFFFFFu,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType*) { return Cal_SignatureVerifyInitContext(c, b, NUL(d), 20); }},
      {"SignatureVerifyStart", 0, 6, true, 1u << 0,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*, uint8*, uint32*,
          Cal_VerifyResultType*) {
         // A zeroed key record is enough, because in the cases that run the call must be refused
         // for another reason. It is static so that the lambda needs no capture.
         static const Cal_AsymPublicKeyType pub{};
         return Cal_SignatureVerifyStart(c, b, NUL(&pub));
       }},
      {"SignatureVerifyUpdate", 1, 6, true, 6u,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType*) { return Cal_SignatureVerifyUpdate(c, b, NUL(d), 16); }},
      {"SignatureVerifyFinish", 1, 6, true, 1u << 1,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType* v) { return Cal_SignatureVerifyFinish(c, b, d, 16, NUL(v)); }},
      {"SignatureGenerateInitContext", 0, 6, true, 0xFFFFFFFFu,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType*) { return Cal_SignatureGenerateInitContext(c, b, NUL(d), 20); }},
      {"SignatureGenerateStart", 0, 6, true, 1u << 0,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*, uint8*, uint32*,
          Cal_VerifyResultType*) {
         static const Cal_AsymPrivateKeyType priv{};
         return Cal_SignatureGenerateStart(c, b, NUL(&priv));
       }},
      {"SignatureGenerateUpdate", 1, 6, true, 6u,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType*) { return Cal_SignatureGenerateUpdate(c, b, d, nullArg ? 0u : 1u); }},
      {"SignatureGenerateFinish", 1, 6, true, 1u << 1,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*, uint8* o, uint32* l,
          Cal_VerifyResultType*) { return Cal_SignatureGenerateFinish(c, b, NUL(o), l); }},
      {"CertificateParseStart", 0, 1, true, 1u << 0,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8*, uint8*, uint32*,
          Cal_VerifyResultType*) {
         static Cal_CertificateParseType res;
         return Cal_CertificateParseStart(c, b, NUL(&res));
       }},
      {"CertificateParseUpdate", 1, 1, true, 6u,
       [](Cal_ConfigIdType c, Cal_AlignType* b, bool nullArg, const Cal_SymKeyType*, uint8* d, uint8*, uint32*,
          Cal_VerifyResultType*) {
         static Cal_CertificateParseType res;
         // For this service nullArg stands for an empty input: the pointer stays valid and the
         // length becomes 0, which must be refused as well. The generating signature Update above
         // uses the same form.
         return Cal_CertificateParseUpdate(c, b, d, nullArg ? 0u : 16u, &res);
       }},
      {"CertificateParseFinish", 1, 1, false, 6u, [](Cal_ConfigIdType c, Cal_AlignType* b, bool, const Cal_SymKeyType*,
                                                     uint8*, uint8*, uint32*,
                                                     Cal_VerifyResultType*) { return Cal_CertificateParseFinish(c, b); }},
  };
#undef NUL

  // Aligned to 8, so that good is a valid address and good plus 2 bytes is surely off a multiple
  // of 4. The fill and the comparison cover the whole array, including the words behind the
  // context's start.
  alignas(8) Cal_AlignType store[512 / 4 + 2];
  for (const Service& s : services) {
    SCOPED_TRACE(s.name);
    struct Case {
      const char* what;
      Cal_AlignType* buf;
      uint32 state;
      Cal_ConfigIdType cfg;
      bool nullArg;
    };
    Cal_AlignType* good = store;
    // Two bytes in, still inside the array: a service that wrote through this address in spite of
    // the check would change bytes that the comparison sees.
    Cal_AlignType* odd = reinterpret_cast<Cal_AlignType*>(reinterpret_cast<uint8*>(store) + 2);
    // The four state cases are the same for all services; the loop drops those that a service
    // accepts. The other cases break one condition each and keep the state word valid.
    const Case cases[] = {
        {"null buffer", nullptr, s.state, 0, false},
        {"address not a multiple of 4", odd, s.state, 0, false},
        {"state 0", good, 0u, 0, false},
        {"state 1", good, 1u, 0, false},
        {"state 2", good, 2u, 0, false},
        {"state 7", good, 7u, 0, false},
        {"cfgId past the table", good, s.state, static_cast<Cal_ConfigIdType>(s.badCfg), false},
        {"null argument", good, s.state, 0, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.nullArg && !s.hasArg) continue;
      // The shift binds tighter than the &, so this reads bit c.state of the mask. With mask 6,
      // state 2 gives 6 >> 2 = 1 and is skipped, while state 7 gives 0 and is run. The conditions
      // before it limit the skip to the state cases, so the cfgId and null argument cases always
      // reach the call.
      if (c.buf == good && c.cfg == 0 && !c.nullArg && (s.mask >> c.state & 1u) != 0u) continue;  // accepted
      std::memset(store, 0x5A, sizeof store);
      // Word 0 is set only when the case uses the good address; for the null and the odd address
      // the array keeps its plain filler.
      if (c.buf == good) good[0] = c.state;
      // The copy is taken after word 0 is set, so the comparison below also proves that a refusal
      // leaves the state word alone.
      std::vector<uint8> before(reinterpret_cast<uint8*>(store), reinterpret_cast<uint8*>(store) + sizeof store);
      std::memset(out, 0x33, sizeof out);
      // Length, verdict and output are set again for each case, so a value changed by one call
      // cannot hide in the next.
      len = 64;
      ver = CAL_E_VER_OK;
      EXPECT_EQ(s.call(c.cfg, c.buf, c.nullArg, &key, data, out, &len, &ver), CAL_E_NOT_OK);
      EXPECT_EQ(0, std::memcmp(before.data(), store, sizeof store));
      EXPECT_EQ(len, 64u);
      EXPECT_EQ(ver, CAL_E_VER_OK);
      EXPECT_EQ(out[0], 0x33);
    }
  }

  // The two state services: a misaligned address is refused as well.
  Cal_AlignType* odd = reinterpret_cast<Cal_AlignType*>(reinterpret_cast<uint8*>(store) + 2);
  EXPECT_EQ(Cal_InitServiceActivity(nullptr), CAL_E_NOT_OK);
  EXPECT_EQ(Cal_InitServiceActivity(odd), CAL_E_NOT_OK);
  // With word 0 at 2 the right answer for a good address is TRUE, so the two FALSE results below
  // come from the address checks alone.
  store[0] = 2u;
  EXPECT_EQ(Cal_ServiceCallAgain(odd), FALSE);
  EXPECT_EQ(Cal_ServiceCallAgain(nullptr), FALSE);
  EXPECT_EQ(Cal_ServiceCallAgain(store), TRUE);
  // Resets a pending operation: word 0 goes from 2 to 0, and ServiceCallAgain then answers FALSE.
  EXPECT_EQ(Cal_InitServiceActivity(store), CAL_E_OK);
  EXPECT_EQ(store[0], 0u);
  EXPECT_EQ(Cal_ServiceCallAgain(store), FALSE);
}

// ---------------------------------------------------------------- hash

TEST(CalHash, DigestRoomAndTruncation) {
  const Bytes abc = {'a', 'b', 'c'};
  const Bytes sha256 = H("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const Bytes sha1 = H("a9993e364706816aba3e25717850c26c9cd0d89d");
  // The three values are the digests of "abc" for rows 1, 0 and 2 in this order.
  const Bytes rmd = H("8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
  // room is the length passed in and lenAfter the length expected back. A null digest marks a case
  // in which Finish must fail.
  struct Case {
    Cal_ConfigIdType cfg;
    uint32 room;
    boolean trunc;
    Cal_ReturnType ret;
    uint32 lenAfter;
    const Bytes* digest;
  };
  // On success the length becomes the smaller of room and digest size: room 40 gives 32, and room
  // 20 with truncation gives 20. Without truncation room 20 is too small for row 1, and the length
  // stays 20.
  const Case cases[] = {
      {1, 32, FALSE, CAL_E_OK, 32, &sha256},           {1, 40, FALSE, CAL_E_OK, 32, &sha256},
      {1, 20, FALSE, CAL_E_SMALL_BUFFER, 20, nullptr}, {1, 20, TRUE, CAL_E_OK, 20, &sha256},
      {0, 20, FALSE, CAL_E_OK, 20, &sha1},             {0, 10, TRUE, CAL_E_OK, 10, &sha1},
      {2, 20, FALSE, CAL_E_OK, 20, &rmd},
  };
  for (uint32 shift : kShifts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " cfg " << c.cfg << " room " << c.room);
      Buf b(CAL_HASH_CONTEXT_BYTES, shift);
      ASSERT_EQ(Cal_InitServiceActivity(b.get()), CAL_E_OK);
      ASSERT_EQ(Cal_HashStart(c.cfg, b.get()), CAL_E_OK);
      EXPECT_EQ(b.get()[0], 1u);
      ASSERT_EQ(Cal_HashUpdate(c.cfg, b.get(), abc.data(), 0), CAL_E_OK);  // empty update changes nothing
      // The message arrives as "a" and "bc", so the digest must come out right across two Updates.
      ASSERT_EQ(Cal_HashUpdate(c.cfg, b.get(), abc.data(), 1), CAL_E_OK);
      ASSERT_EQ(Cal_HashUpdate(c.cfg, b.get(), abc.data() + 1, 2), CAL_E_OK);
      uint8 out[64];
      std::memset(out, 0xEE, sizeof out);
      uint32 len = c.room;
      EXPECT_EQ(Cal_HashFinish(c.cfg, b.get(), out, &len, c.trunc), c.ret);
      EXPECT_EQ(len, c.lenAfter);
      if (c.digest != nullptr) {
        // Only the first len bytes are compared, which for a truncated result is the start of the
        // full digest.
        EXPECT_EQ(Bytes(out, out + len), Bytes(c.digest->begin(), c.digest->begin() + len));
        // The filler right behind the result must survive. len is at most 32 here, so the index
        // stays inside the 64 bytes.
        EXPECT_EQ(out[len], 0xEE);
        EXPECT_EQ(b.get()[0], 0u);
      } else {
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(b.get()[0], 1u);  // a failed Finish leaves the operation active
      }
    }
  }
}

// ---------------------------------------------------------------- MAC

// SP 800-38B, AES-128 example 3 (40-byte message) and example 2 (16 bytes).
const Bytes kMacKey = H("2b7e151628aed2a6abf7158809cf4f3c");
// The 64 bytes serve the MAC, mode and block tests, which take their messages from the front of
// it.
const Bytes kMsg64 = H(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad"
    "2b417be66c3710");

// Feeds msg to one MAC generation in pieces of the given sizes. The message length is the sum of
// splits, so {5, 11} authenticates 16 bytes, and the sum must not exceed msg. The service's result
// goes to ret for the caller to judge, because some rooms are meant to fail.
Bytes MacOf(Cal_ConfigIdType cfg, const Bytes& key, const Bytes& msg, const std::vector<uint32>& splits, uint32 shift,
            uint32 room, boolean trunc, Cal_ReturnType* ret) {
  Buf b(CAL_MAC_CONTEXT_BYTES, shift);
  const Cal_SymKeyType k = Key(key);
  EXPECT_EQ(Cal_MacGenerateStart(cfg, b.get(), &k), CAL_E_OK);
  size_t off = 0;
  for (uint32 n : splits) {
    EXPECT_EQ(Cal_MacGenerateUpdate(cfg, b.get(), msg.data() + off, n), CAL_E_OK);
    off += n;
  }
  // Zeroed, so the bytes returned after a refused Finish have a defined value. The size limits the
  // rooms a caller may ask for to 32.
  uint8 out[32] = {};
  uint32 len = room;
  *ret = Cal_MacGenerateFinish(cfg, b.get(), out, &len, trunc);
  EXPECT_EQ(len, room);  // the length variable is input only
  return Bytes(out, out + std::min<uint32>(room, 32));
}

TEST(CalMac, RemainderSplitsAndTagRoom) {
  const Bytes tag16 = H("070a16b46b4d4144f79bdd9dd04a287c");
  const Bytes tag40 = H("dfa66747de9ae63030ca32611497c827");
  for (uint32 shift : kShifts) {
    Cal_ReturnType r;
    // The first 5 bytes do not fill a block and must be kept in the context until the next 11
    // complete it.
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {5, 11}, shift, 16, FALSE, &r), tag16);
    EXPECT_EQ(r, CAL_E_OK);
    // 32 bytes end on a block boundary. There the last block has to be treated as the last one,
    // although Update cannot know yet whether more data follow; both ways of splitting must agree.
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {5, 11, 16}, shift, 16, FALSE, &r),
              MacOf(0, kMacKey, kMsg64, {32}, shift, 16, FALSE, &r));
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {40}, shift, 16, FALSE, &r), tag40);
    // 1 + 2 + 3 + 4 + 5 + 6 + 7 + 12 = 40 bytes, with the block boundaries falling inside pieces.
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {1, 2, 3, 4, 5, 6, 7, 12}, shift, 16, FALSE, &r), tag40);
    // Empty Updates before the first data and on a block boundary change nothing: 16 + 17 + 7 is
    // again 40.
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {0, 16, 0, 17, 7}, shift, 16, FALSE, &r), tag40);
    // 5 + 10 bytes equal 15 bytes in one update
    const Bytes one15 = MacOf(0, kMacKey, kMsg64, {15}, shift, 16, FALSE, &r);
    EXPECT_EQ(MacOf(0, kMacKey, kMsg64, {5, 10}, shift, 16, FALSE, &r), one15);
    // rooms: 12 with truncation, 20 refused by the library, 4 as well, 12 without truncation small
    Bytes t = MacOf(0, kMacKey, kMsg64, {40}, shift, 12, TRUE, &r);
    EXPECT_EQ(r, CAL_E_OK);
    // A truncated tag is the start of the full one, here its first 12 bytes.
    EXPECT_EQ(t, Bytes(tag40.begin(), tag40.begin() + 12));
    MacOf(0, kMacKey, kMsg64, {40}, shift, 20, FALSE, &r);
    EXPECT_EQ(r, CAL_E_NOT_OK);
    MacOf(0, kMacKey, kMsg64, {40}, shift, 4, TRUE, &r);
    EXPECT_EQ(r, CAL_E_NOT_OK);
    MacOf(0, kMacKey, kMsg64, {40}, shift, 12, FALSE, &r);
    EXPECT_EQ(r, CAL_E_SMALL_BUFFER);
  }
}

TEST(CalMac, VerifyAndKeyRefusal) {
  const Bytes tag40 = H("dfa66747de9ae63030ca32611497c827");
  for (uint32 shift : kShifts) {
    // Takes the values -1, 4, 9 and 14. The first leaves the tag as it is and must verify; the
    // others change one bit in a byte at different places in the tag.
    for (int flip = -1; flip < 16; flip += 5) {
      Buf b(CAL_MAC_CONTEXT_BYTES, shift);
      const Cal_SymKeyType k = Key(kMacKey);
      ASSERT_EQ(Cal_MacVerifyStart(0, b.get(), &k), CAL_E_OK);
      // 7 and 33 bytes make the 40-byte message, with a partial block carried over between the
      // calls.
      ASSERT_EQ(Cal_MacVerifyUpdate(0, b.get(), kMsg64.data(), 7), CAL_E_OK);
      ASSERT_EQ(Cal_MacVerifyUpdate(0, b.get(), kMsg64.data() + 7, 33), CAL_E_OK);
      Bytes tag = tag40;
      if (flip >= 0) tag[flip] ^= 0x01;
      Cal_VerifyResultType v = CAL_E_VER_OK;
      // A wrong tag is not a failed service: Finish returns CAL_E_OK in all four rounds and
      // reports the mismatch through v. Since v starts as CAL_E_VER_OK, the flipped tags also
      // prove that it is written.
      EXPECT_EQ(Cal_MacVerifyFinish(0, b.get(), tag.data(), 16, &v), CAL_E_OK);
      EXPECT_EQ(v, flip < 0 ? CAL_E_VER_OK : CAL_E_VER_NOT_OK);
      EXPECT_EQ(b.get()[0], 0u);
    }
    // keys of the wrong length, including one past the record's 32 bytes
    for (uint32 len : {0u, 15u, 32u, 33u, 0xFFFFFFFFu}) {
      Buf b(CAL_MAC_CONTEXT_BYTES, shift);
      Cal_SymKeyType k = Key(kMacKey);
      // Only the length changes; the data stay those of the 16-byte key. 32 fits the record but
      // not row 0, and the larger values would lead past the record if they were used for a copy.
      k.length = len;
      EXPECT_EQ(Cal_MacGenerateStart(0, b.get(), &k), CAL_E_NOT_OK) << len;
      EXPECT_EQ(b.get()[0], 0u);
    }
  }
}

// ---------------------------------------------------------------- modes

// SP 800-38A F.2.1 (CBC-AES128) key, IV and the first two blocks.
const Bytes kAesKey = kMacKey;
const Bytes kIv = H("000102030405060708090a0b0c0d0e0f");

// One symmetric direction: start, an update per split, finish.
struct SymDirection {
  decltype(&Cal_SymEncryptStart) start;
  decltype(&Cal_SymEncryptUpdate) update;
  decltype(&Cal_SymEncryptFinish) finish;
};
constexpr SymDirection kEncrypt{Cal_SymEncryptStart, Cal_SymEncryptUpdate, Cal_SymEncryptFinish};
constexpr SymDirection kDecrypt{Cal_SymDecryptStart, Cal_SymDecryptUpdate, Cal_SymDecryptFinish};

// Runs Start, one Update per split and Finish, and joins the outputs. A result therefore depends
// on the splits only if a service handles its kept remainder wrongly. The IV is the same for all
// calls, so what Encrypt produced can go straight to Decrypt.
Bytes RunSym(const SymDirection& dir, Cal_ConfigIdType cfg, const Bytes& key, const Bytes& in,
             const std::vector<uint32>& splits, uint32 shift, Cal_ReturnType* finish) {
  Buf b(CAL_SYM_CONTEXT_BYTES, shift);
  const Cal_SymKeyType k = Key(key);
  EXPECT_EQ(dir.start(cfg, b.get(), &k, kIv.data(), 16), CAL_E_OK);
  Bytes out;
  size_t off = 0;
  for (uint32 n : splits) {
    Bytes o(n + 16);
    // Update wants more room than the input is long, because bytes kept from an earlier call can
    // complete a further block. 16 extra bytes satisfy it for any split.
    uint32 len = n + 16;
    EXPECT_EQ(dir.update(cfg, b.get(), in.data() + off, n, o.data(), &len), CAL_E_OK);
    // len now holds the bytes written, which can be fewer than n, or 0 while a block is still
    // incomplete.
    out.insert(out.end(), o.begin(), o.begin() + len);
    off += n;
  }
  Bytes o(16);
  // Finish writes at most one block, so 16 bytes of room suffice in both directions.
  uint32 len = 16;
  *finish = dir.finish(cfg, b.get(), o.data(), &len);
  out.insert(out.end(), o.begin(), o.begin() + len);
  return out;
}

Bytes Encrypt(Cal_ConfigIdType cfg, const Bytes& key, const Bytes& in, const std::vector<uint32>& splits,
              uint32 shift, Cal_ReturnType* finish) {
  return RunSym(kEncrypt, cfg, key, in, splits, shift, finish);
}

Bytes Decrypt(Cal_ConfigIdType cfg, const Bytes& key, const Bytes& in, const std::vector<uint32>& splits,
              uint32 shift, Cal_ReturnType* finish) {
  return RunSym(kDecrypt, cfg, key, in, splits, shift, finish);
}

TEST(CalSym, CbcWithPaddingInSplits) {
  const Bytes cbc2 = H("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  for (uint32 shift : kShifts) {
    Cal_ReturnType r;
    // 32 bytes: two blocks of the published example, then a full pad block
    Bytes c = Encrypt(1, kAesKey, Bytes(kMsg64.begin(), kMsg64.begin() + 32), {3, 20, 9}, shift, &r);
    EXPECT_EQ(r, CAL_E_OK);
    ASSERT_EQ(c.size(), 48u);
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 32), cbc2);
    // 1 + 30 + 17 = 48 cuts the ciphertext at other places than the encryption did. Decryption
    // removes the pad block and returns the 32 message bytes.
    EXPECT_EQ(Decrypt(1, kAesKey, c, {1, 30, 17}, shift, &r), Bytes(kMsg64.begin(), kMsg64.begin() + 32));
    EXPECT_EQ(r, CAL_E_OK);
    // random lengths and splits both ways on the AES-256 row
    std::mt19937 rng(85 + shift);
    const Bytes key256(32, 0x42);
    for (int i = 0; i < 50; ++i) {
      // Lengths run from 0 to 99. Length 0 leaves the split list empty, and the operation consists
      // of Start and Finish alone.
      Bytes msg(rng() % 100);
      for (auto& x : msg) x = static_cast<uint8>(rng());
      std::vector<uint32> splits;
      for (uint32 left = static_cast<uint32>(msg.size()); left > 0;) {
        // A piece can have length 0, which puts empty Updates between others; left then stays the
        // same and the loop draws again. The minimum keeps the last piece from running past the
        // message.
        uint32 n = std::min<uint32>(left, rng() % 40);
        splits.push_back(n);
        left -= n;
      }
      Bytes ct = Encrypt(3, key256, msg, splits, shift, &r);
      ASSERT_EQ(r, CAL_E_OK);
      // Padding adds 1 to 16 bytes: a message of 33 bytes gives 48, one of 32 also gives 48, and
      // an empty one gives 16.
      EXPECT_EQ(ct.size(), (msg.size() / 16 + 1) * 16);
      // A single Update over the whole message must give the same ciphertext as the random pieces.
      EXPECT_EQ(ct, Encrypt(3, key256, msg, {static_cast<uint32>(msg.size())}, shift, &r));
      EXPECT_EQ(Decrypt(3, key256, ct, {static_cast<uint32>(ct.size())}, shift, &r), msg);
    }
  }
}

TEST(CalSym, RoomRemainderAndBadPadding) {
  for (uint32 shift : kShifts) {
    Buf b(CAL_SYM_CONTEXT_BYTES, shift);
    const Cal_SymKeyType k = Key(kAesKey);
    ASSERT_EQ(Cal_SymEncryptStart(1, b.get(), &k, kIv.data(), 16), CAL_E_OK);
    uint8 out[64];
    uint32 len = 20;  // room equal to the input: refused although 16 would do
    EXPECT_EQ(Cal_SymEncryptUpdate(1, b.get(), kMsg64.data(), 20, out, &len), CAL_E_SMALL_BUFFER);
    EXPECT_EQ(len, 20u);
    // 20 + 16 = 36 is enough. One block is written, and the 4 bytes left over wait in the context
    // for Finish.
    len = 36;
    EXPECT_EQ(Cal_SymEncryptUpdate(1, b.get(), kMsg64.data(), 20, out, &len), CAL_E_OK);
    EXPECT_EQ(len, 16u);
    // One byte short of the pad block. The refusal keeps the operation active, so the same Finish
    // works in the next call with 16.
    len = 15;
    EXPECT_EQ(Cal_SymEncryptFinish(1, b.get(), out + 16, &len), CAL_E_SMALL_BUFFER);
    len = 16;
    EXPECT_EQ(Cal_SymEncryptFinish(1, b.get(), out + 16, &len), CAL_E_OK);
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(b.get()[0], 0u);

    // a last block whose pad byte exceeds the block length
    Bytes ct(out, out + 32);
    Cal_ReturnType r;
    // The second block holds the 4 bytes left over and 12 pad bytes of value 12, so 32 bytes
    // decrypt to 20.
    EXPECT_EQ(Decrypt(1, kAesKey, ct, {32}, shift, &r), Bytes(kMsg64.begin(), kMsg64.begin() + 20));
    EXPECT_EQ(r, CAL_E_OK);
    // In CBC a changed ciphertext byte flips the same bits at the same place of the next plaintext
    // block. Byte 15 hits the last pad byte, and 0x0C ^ 0x80 = 0x8C is 140, more than the 16 a pad
    // can have.
    ct[15] ^= 0x80;  // changes the last plaintext byte through the chaining: pad 0x0C ^ 0x80
    Decrypt(1, kAesKey, ct, {32}, shift, &r);
    EXPECT_EQ(r, CAL_E_NOT_OK);

    // ECB ignores the IV's length; the first block is the published one
    ASSERT_EQ(Cal_InitServiceActivity(b.get()), CAL_E_OK);
    ASSERT_EQ(Cal_SymEncryptStart(0, b.get(), &k, kIv.data(), 0), CAL_E_OK);
    len = 40;
    EXPECT_EQ(Cal_SymEncryptUpdate(0, b.get(), kMsg64.data(), 20, out, &len), CAL_E_OK);
    // Row 0 also keeps the 4 bytes beyond the whole block and writes 16.
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(Bytes(out, out + 16), H("3ad77bb40d7a3660a89ecaf32466ef97"));
    // wrong key length
    ASSERT_EQ(Cal_InitServiceActivity(b.get()), CAL_E_OK);
    Cal_SymKeyType k24 = Key(Bytes(24, 1));
    EXPECT_EQ(Cal_SymEncryptStart(3, b.get(), &k24, kIv.data(), 16), CAL_E_NOT_OK);
    // Far beyond the record: the length must be refused before it is used to read key bytes. Row 1
    // takes 16.
    k24.length = 1000;
    EXPECT_EQ(Cal_SymDecryptStart(1, b.get(), &k24, kIv.data(), 16), CAL_E_NOT_OK);
    EXPECT_EQ(b.get()[0], 0u);
  }
}

// ---------------------------------------------------------------- blocks

TEST(CalBlock, WholeBlocksOnlyAndKeyLength) {
  // The first 16 bytes are the block that the ECB row of the mode services gives above, since key
  // and input are the same.
  const Bytes ecb2 = H("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf");
  for (uint32 shift : kShifts) {
    Buf b(CAL_SYMBLOCK_CONTEXT_BYTES, shift);
    const Cal_SymKeyType k = Key(kAesKey);
    ASSERT_EQ(Cal_SymBlockEncryptStart(0, b.get(), &k), CAL_E_OK);
    uint8 out[48];
    std::memset(out, 0xEE, sizeof out);
    // The room must cover the whole input: 39 is refused for 40 bytes although only 32 would be
    // written.
    uint32 len = 39;
    EXPECT_EQ(Cal_SymBlockEncryptUpdate(0, b.get(), kMsg64.data(), 40, out, &len), CAL_E_SMALL_BUFFER);
    len = 40;
    EXPECT_EQ(Cal_SymBlockEncryptUpdate(0, b.get(), kMsg64.data(), 40, out, &len), CAL_E_OK);
    // 40 bytes hold two whole blocks. The other 8 do not appear in the output, and Finish has no
    // output buffer through which they could follow later.
    EXPECT_EQ(len, 32u);
    EXPECT_EQ(Bytes(out, out + 32), ecb2);
    // The byte behind the second block still has its filler, so nothing of a third block was
    // written.
    EXPECT_EQ(out[32], 0xEE);
    EXPECT_EQ(Cal_SymBlockEncryptFinish(0, b.get()), CAL_E_OK);
    EXPECT_EQ(b.get()[0], 0u);

    // The same buffer serves the other direction at once, because Finish left word 0 at 0.
    ASSERT_EQ(Cal_SymBlockDecryptStart(0, b.get(), &k), CAL_E_OK);
    uint8 back[32];
    // Room equal to the input is enough here, unlike in the mode services, since no bytes are
    // carried over from one Update to the next.
    len = 32;
    EXPECT_EQ(Cal_SymBlockDecryptUpdate(0, b.get(), out, 32, back, &len), CAL_E_OK);
    EXPECT_EQ(Bytes(back, back + 32), Bytes(kMsg64.begin(), kMsg64.begin() + 32));
    EXPECT_EQ(Cal_SymBlockDecryptFinish(0, b.get()), CAL_E_OK);

    // 24 bytes do not match row 1 in either direction. Both refusals leave word 0 at 0, so no
    // reset is needed between the two Starts.
    const Cal_SymKeyType k24 = Key(Bytes(24, 7));
    EXPECT_EQ(Cal_SymBlockEncryptStart(1, b.get(), &k24), CAL_E_NOT_OK);
    EXPECT_EQ(Cal_SymBlockDecryptStart(1, b.get(), &k24), CAL_E_NOT_OK);
    EXPECT_EQ(b.get()[0], 0u);
  }
}

}  // namespace
