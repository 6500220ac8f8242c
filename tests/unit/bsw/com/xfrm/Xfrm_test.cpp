// The transformers of this ECU's data elements: the end-to-end protect and
// check of profiles 2 and 6 with their state machines, the SOME/IP
// serialisers and deserialisers, the COM-based pair and the adapters' copy.
// The CRC bytes and the serialised form on the wire are checked against
// independent tools in tests/system/oracle_xfrm.py.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Xfrm_Cfg.h"
#include "kvo_Xfrm.h"

namespace {

using Bytes = std::vector<uint8>;

#define P02_PROTECT E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf
#define P02_CHECK E2EXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba
#define P06_PROTECT E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6
#define P06_CHECK E2EXf_Inv_LdCom_IC_Pilot_UC4_Prof6

using Xf = uint8 (*)(uint8*, uint16*, const uint8*, uint16);

// The result of one transformer call and what it wrote.
struct Out {
  uint8 code;
  Bytes bytes;
  uint16 length;
};

// Runs xf over input into an output buffer of exactly `room` bytes (so that
// a write beyond it shows under the address sanitizer), pre-set to 0xEE.
Out Call(Xf xf, const Bytes& input, size_t room) {
  Bytes out(room, 0xEEu);
  uint16 length = 0xEEEEu;
  const uint8 code = xf(out.data(), &length, input.empty() ? nullptr : input.data(), static_cast<uint16>(input.size()));
  return {code, out, length};
}

Bytes Serialised6(uint8 c8) {
  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf rec{1u, c8, 0x3456u, 0x789ABCDEu};
  Bytes out(16);
  uint16 length = 0u;
  EXPECT_EQ(SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(out.data(), &length, &rec), E_OK);
  EXPECT_EQ(length, 16u);
  return out;
}

class E2EXfTest : public ::testing::Test {
 protected:
  void SetUp() override { E2EXf_Init(nullptr); }
  void TearDown() override { E2EXf_DeInit(); }
};

TEST_F(E2EXfTest, EveryTransformerIsAHardErrorWhileUninitialised) {
  const Bytes eight(8, 1u), ten(10, 1u), sixteen = Serialised6(1), twentyOne(21, 1u);
  E2EXf_DeInit();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Call(P02_PROTECT, eight, 10).code, 0xFFu);
    EXPECT_EQ(Call(P02_CHECK, ten, 8).code, 0xFFu);
    EXPECT_EQ(Call(P06_PROTECT, sixteen, 21).code, 0xFFu);
    EXPECT_EQ(Call(P06_CHECK, twentyOne, 16).code, 0xFFu);
    EXPECT_EQ(Call(P06_CHECK, {}, 16).code, 0xFFu);
    E2EXf_Init(nullptr);
    EXPECT_EQ(Call(P02_PROTECT, eight, 10).code, 0x00u);
    E2EXf_DeInit();
  }
}

// Refused arguments: 0xFF and nothing written, the output length included.
TEST_F(E2EXfTest, RefusedArgumentsWriteNothing) {
  uint8 out[32];
  uint16 length = 0u;
  const uint8 in[32] = {};
  struct Case {
    const char* what;
    std::function<uint8()> call;
  } cases[] = {
      {"p02 protect null input", [&] { return P02_PROTECT(out, &length, nullptr, 8); }},
      {"p02 protect null output", [&] { return P02_PROTECT(nullptr, &length, in, 8); }},
      {"p02 protect null length", [&] { return P02_PROTECT(out, nullptr, in, 8); }},
      {"p02 protect 7 bytes", [&] { return P02_PROTECT(out, &length, in, 7); }},
      {"p02 protect 9 bytes", [&] { return P02_PROTECT(out, &length, in, 9); }},
      {"p02 protect nothing", [&] { return P02_PROTECT(out, &length, nullptr, 0); }},
      {"p02 check 9 bytes", [&] { return P02_CHECK(out, &length, in, 9); }},
      {"p02 check 11 bytes", [&] { return P02_CHECK(out, &length, in, 11); }},
      {"p02 check buffer of 0 bytes", [&] { return P02_CHECK(out, &length, in, 0); }},
      {"p02 check null length", [&] { return P02_CHECK(out, nullptr, in, 10); }},
      // The profile 6 protection takes the 16 bytes of its layout only.
      {"p06 protect 7 bytes", [&] { return P06_PROTECT(out, &length, in, 7); }},
      {"p06 protect 15 bytes", [&] { return P06_PROTECT(out, &length, in, 15); }},
      {"p06 protect 17 bytes", [&] { return P06_PROTECT(out, &length, in, 17); }},
      {"p06 protect 32 bytes", [&] { return P06_PROTECT(out, &length, in, 32); }},
      {"p06 protect nothing", [&] { return P06_PROTECT(out, &length, nullptr, 0); }},
      {"p06 check 12 bytes", [&] { return P06_CHECK(out, &length, in, 12); }},
      {"p06 check null input", [&] { return P06_CHECK(out, &length, nullptr, 21); }},
      {"p06 check null output", [&] { return P06_CHECK(nullptr, &length, in, 21); }},
  };
  for (const auto& c : cases) {
    std::memset(out, 0xEE, sizeof out);
    length = 0xEEEEu;
    EXPECT_EQ(c.call(), 0xFFu) << c.what;
    EXPECT_EQ(length, 0xEEEEu) << c.what;
    EXPECT_EQ(Bytes(out, out + sizeof out), Bytes(sizeof out, 0xEEu)) << c.what;
  }
}

TEST_F(E2EXfTest, Profile2ProtectCountsInByteOneAndKeepsTheData) {
  const Bytes data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  for (uint8 counter = 0u; counter < 18u; ++counter) {
    const Out o = Call(P02_PROTECT, data, 10);
    ASSERT_EQ(o.code, 0x00u);
    EXPECT_EQ(o.length, 10u);
    EXPECT_EQ(o.bytes[1], 0xF0u | (counter % 16u)) << int(counter);
    EXPECT_EQ(Bytes(o.bytes.begin() + 2, o.bytes.end()), data);
  }
}

// The receiver's results along a stream: nothing received, the first frame
// (initial counter), frames in sequence, a corrupted one, a repetition.
TEST_F(E2EXfTest, Profile2CheckFollowsTheStateMachine) {
  std::vector<Bytes> sent;
  for (int i = 0; i < 4; ++i) sent.push_back(Call(P02_PROTECT, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8>(i)}, 10).bytes);
  Bytes corrupted = sent[2];
  corrupted[4] ^= 0x01u;
  const struct {
    const char* what;
    Bytes frame;
    uint8 result;
  } steps[] = {
      {"no data yet", {}, 0x25},           // NONEWDATA, NODATA
      {"first frame", sent[0], 0x32},      // WRONGSEQUENCE (initial), INIT
      {"in sequence", sent[1], 0x00},      // OK, VALID
      {"wrong CRC", corrupted, 0x43},      // ERROR, INVALID
      {"in sequence again", sent[2], 0x00},   // OK, VALID
      {"repeated", sent[2], 0x41},         // REPEATED, INVALID (no OK in the window)
  };
  for (const auto& s : steps) {
    const Out o = Call(P02_CHECK, s.frame, 8);
    if (s.frame.empty()) {
      EXPECT_EQ(o.code, s.result) << s.what;
      EXPECT_EQ(o.length, 0u) << s.what;
      EXPECT_EQ(o.bytes, Bytes(8, 0xEEu)) << s.what;
      continue;
    }
    EXPECT_EQ(o.code, s.result) << s.what;
    EXPECT_EQ(o.length, 8u) << s.what;
    // The data bytes are delivered whatever the verdict.
    EXPECT_EQ(o.bytes, Bytes(s.frame.begin() + 2, s.frame.end())) << s.what;
  }
}

// The header is stripped in place: the output may start where the input does.
TEST_F(E2EXfTest, ChecksStripTheirHeaderInPlace) {
  Bytes frame = Call(P02_PROTECT, {9, 8, 7, 6, 5, 4, 3, 2}, 10).bytes;
  uint16 length = 0u;
  EXPECT_EQ(P02_CHECK(frame.data(), &length, frame.data(), 10), 0x32u);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + length), (Bytes{9, 8, 7, 6, 5, 4, 3, 2}));

  const Bytes serialised = Serialised6(7);
  Bytes pdu = Call(P06_PROTECT, serialised, 21).bytes;
  EXPECT_EQ(P06_CHECK(pdu.data(), &length, pdu.data(), 21) & 0x0Fu, 0x00u);
  EXPECT_EQ(Bytes(pdu.begin(), pdu.begin() + length), serialised);
}

TEST_F(E2EXfTest, Profile6ProtectPutsItsHeaderBehindTheSomeIpHeader) {
  const Bytes serialised = Serialised6(0x12);
  const Out o = Call(P06_PROTECT, serialised, 21);
  ASSERT_EQ(o.code, 0x00u);
  EXPECT_EQ(o.length, 21u);
  EXPECT_EQ(Bytes(o.bytes.begin(), o.bytes.begin() + 8), Bytes(serialised.begin(), serialised.begin() + 8));
  EXPECT_EQ(Bytes(o.bytes.begin() + 13, o.bytes.end()), Bytes(serialised.begin() + 8, serialised.end()));
  // Length 21 = 0x0015, each byte bit-reversed; counter 0.
  EXPECT_EQ(o.bytes[10], 0x00u);
  EXPECT_EQ(o.bytes[11], 0xA8u);
  EXPECT_EQ(o.bytes[12], 0x00u);
  EXPECT_EQ(Call(P06_PROTECT, serialised, 21).bytes[12], 0x80u);  // counter 1
}

// With room to spare in the output, a datagram longer than the layout still
// delivers its 16 bytes only and leaves the rest of the buffer alone. It runs
// before the stream below, which a longer delivery would crash.
TEST_F(E2EXfTest, Profile6CheckOfALongDatagramWritesOnlyTheLayout) {
  Bytes tooLong = Call(P06_PROTECT, Serialised6(0), 21).bytes;
  tooLong.resize(40, 0x5Au);
  const Out o = Call(P06_CHECK, tooLong, 64);
  EXPECT_EQ(o.length, 16u);
  EXPECT_EQ(Bytes(o.bytes.begin(), o.bytes.begin() + 16), Serialised6(0));
  EXPECT_EQ(Bytes(o.bytes.begin() + 16, o.bytes.end()), Bytes(48, 0xEEu));
}

// The receiver's results along a stream; every frame that gets past the
// entry checks delivers at most the 16 bytes of its layout.
TEST_F(E2EXfTest, Profile6CheckFollowsTheStateMachineAndDeliversAtMost16Bytes) {
  std::vector<Bytes> sent;
  for (uint8 i = 0; i < 3; ++i) sent.push_back(Call(P06_PROTECT, Serialised6(i), 21).bytes);
  Bytes wrongCrc = sent[1];
  wrongCrc[8] ^= 0x01u;
  Bytes shortDelivered(sent[2].begin(), sent[2].begin() + 8);
  shortDelivered.push_back(sent[2][13]);
  Bytes tooLong = sent[2];
  tooLong.resize(40, 0x5Au);  // a datagram longer than the layout
  const struct {
    const char* what;
    Bytes frame;
    uint8 result;
    Bytes delivered;
  } steps[] = {
      {"no data yet", {}, 0x25, {}},
      {"first frame", sent[0], 0x30, Serialised6(0)},   // OK, INIT
      {"wrong CRC", wrongCrc, 0x33, Serialised6(1)},     // ERROR, INIT
      {"in sequence", sent[1], 0x00, Serialised6(1)},    // OK, VALID
      {"too long", tooLong, 0x43, Serialised6(2)},       // ERROR, INVALID
      {"too short", Bytes(sent[2].begin(), sent[2].begin() + 14), 0x43, shortDelivered},
  };
  for (const auto& s : steps) {
    const Out o = Call(P06_CHECK, s.frame, s.delivered.empty() ? 1 : s.delivered.size());
    EXPECT_EQ(o.code, s.result) << s.what;
    EXPECT_EQ(o.length, s.delivered.size()) << s.what;
    if (!s.delivered.empty()) {
      EXPECT_EQ(o.bytes, s.delivered) << s.what;
    }
  }
}

TEST(SomeIpXfTest, SerialisesHeaderAndMembersLeastSignificantByteFirst) {
  EXPECT_EQ(Serialised6(0x12), (Bytes{0, 0, 0, 0, 1, 1, 1, 0, 0x01, 0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78}));

  REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o rec{0x1234, 1,  0, 1,  0,  1,  0,    1,    0,
                                                         1,      0,  1, 0,  1,  0x7E, 0x03, 0x0C, 0xC3};
  Bytes out(26, 0xEEu);
  uint16 length = 0u;
  EXPECT_EQ(SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(out.data(), &length, &rec), E_OK);
  EXPECT_EQ(length, 26u);
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 1, 1, 1, 0, 0x34, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0x7E, 0x03, 0x0C,
                        0xC3}));

  REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o back{};
  back.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = 0xFFFFu;
  EXPECT_EQ(SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(out.data(), length, &back), E_OK);
  EXPECT_EQ(back.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2, 0x34u);  // only the low byte travels
  Bytes again(26, 0u);
  EXPECT_EQ(SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(again.data(), &length, &back), E_OK);
  EXPECT_EQ(again, out);  // every member back in its place

  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf six{};
  const Bytes s6 = Serialised6(0x12);
  EXPECT_EQ(SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(s6.data(), 16, &six), E_OK);
  EXPECT_EQ(six.BP_BC_01BitToggle_3, 1u);
  EXPECT_EQ(six.BP_BC_08BitCounter_3, 0x12u);
  EXPECT_EQ(six.BP_BC_16BitCounter_3, 0x3456u);
  EXPECT_EQ(six.BP_BC_32BitCounter_3, 0x789ABCDEu);
}

// Deserialiser answers, for both elements: length first, then protocol
// version, interface version and message type; nothing is read on a refusal.
TEST(SomeIpXfTest, DeserialisersRefuseInTheirOrder) {
  struct Element {
    const char* name;
    uint16 size;
    std::function<uint8(const uint8*, uint16, bool*)> inv;  // sets *touched if the record changed
  } elements[] = {
      {"Prof6", 16,
       [](const uint8* b, uint16 n, bool* touched) {
         REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf r, before;
         std::memset(&r, 0, sizeof r);  // padding included
         std::memset(&before, 0, sizeof before);
         const uint8 code = SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(b, n, &r);
         *touched = std::memcmp(&r, &before, sizeof r) != 0;
         return code;
       }},
      {"UC2_00", 26,
       [](const uint8* b, uint16 n, bool* touched) {
         REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o r, before;
         std::memset(&r, 0, sizeof r);  // padding included
         std::memset(&before, 0, sizeof before);
         const uint8 code = SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(b, n, &r);
         *touched = std::memcmp(&r, &before, sizeof r) != 0;
         return code;
       }},
  };
  for (const auto& e : elements) {
    Bytes good(40, 0x01u);
    good[0] = good[1] = good[2] = good[3] = good[7] = 0u;
    auto with = [&](size_t at, uint8 v) {
      Bytes b = good;
      b[at] = v;
      return b;
    };
    const struct {
      const char* what;
      const uint8* buffer;
      uint16 length;
      uint8 code;
      bool reads;
    } cases[] = {
        {"nothing", nullptr, 0, E_OK, false},
        {"null with a length", nullptr, e.size, 0x89, false},
        {"one byte short", good.data(), static_cast<uint16>(e.size - 1), 0x89, false},
        {"exact", good.data(), e.size, E_OK, true},
        {"longer", good.data(), 40, E_OK, true},
    };
    for (const auto& c : cases) {
      bool touched = false;
      EXPECT_EQ(e.inv(c.buffer, c.length, &touched), c.code) << e.name << " " << c.what;
      EXPECT_EQ(touched, c.reads) << e.name << " " << c.what;
    }
    const struct {
      size_t at;
      uint8 value;
      uint8 code;
    } fields[] = {{4, 2, 0x87}, {5, 2, 0x88}, {6, 2, 0x8A}, {6, 0x80, 0x8A}};
    for (const auto& f : fields) {
      const Bytes bad = with(f.at, f.value);
      bool touched = false;
      EXPECT_EQ(e.inv(bad.data(), e.size, &touched), f.code) << e.name << " byte " << f.at;
      EXPECT_FALSE(touched);
    }
    Bytes both = with(4, 2);
    both[5] = 2;
    bool touched = false;
    EXPECT_EQ(e.inv(both.data(), e.size, &touched), 0x87) << e.name;
    EXPECT_EQ(e.inv(both.data(), static_cast<uint16>(e.size - 1), &touched), 0x89) << e.name;
  }
}

using TxRec = REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl;
using RxRec = REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl;

Bytes ComSerialise(const TxRec& rec, Bytes buffer = Bytes(8, 0u)) {
  uint16 length = 0u;
  EXPECT_EQ(ComXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(buffer.data(), &length, &rec), E_OK);
  EXPECT_EQ(length, 8u);
  return buffer;
}

TEST(ComXfTest, SerialiserLayout) {
  const struct {
    const char* what;
    TxRec rec;
    Bytes before, after;
  } cases[] = {
      {"counter cut to 4 bits", {0, 0, 0, 0, 0, 0, 0x1F}, Bytes(8, 0), {0, 0x0F, 0, 0, 0, 0, 0, 0}},
      {"every field",
       {0xA5, 0x2, 0x1, 0x2A, 0xF1E2D3C4B5ull, 0x3, 0x9},
       Bytes(8, 0),
       {0xA5, 0x69, 0xAB, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1}},
      // 2- and 4-bit fields masked; the top fields fall off their byte.
      {"too wide values", {0, 0x7, 0x5, 0xFF, 0, 0x6, 0}, Bytes(8, 0), {0, 0x70, 0xFE, 0, 0, 0, 0, 0}},
      // Bytes 1, 2, 3 and 7 keep the bits the buffer had, 0 and 4-6 do not.
      {"buffer not zeroed", {0, 0, 0, 0, 0, 0, 0}, Bytes(8, 0x81), {0, 0x81, 0x81, 0x81, 0, 0, 0, 0x81}},
  };
  for (const auto& c : cases) EXPECT_EQ(ComSerialise(c.rec, c.before), c.after) << c.what;
}

// Every field comes back in its counterpart of the same place in the record:
// a record copied from the received one goes out as it came in.
TEST(ComXfTest, InverseReadsTheLayoutBackIntoThePairedFields) {
  const TxRec tx{0xA5, 0x2, 0x1, 0x2A, 0xF1E2D3C4B5ull, 0x3, 0x9};
  const Bytes bytes = ComSerialise(tx);
  RxRec rx{};
  EXPECT_EQ(ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(bytes.data(), 8, &rx), E_OK);
  EXPECT_EQ(rx.CRC_IC_Pilot_UC4_Prof2, 0xA5u);
  EXPECT_EQ(rx.SQC_IC_Pilot_UC4_Prof2, 0x9u);
  EXPECT_EQ(rx.Generic_Signal21, 0x2u);  // sent as Generic_Signal16
  EXPECT_EQ(rx.Generic_Signal22, 0x1u);  // Generic_Signal17
  EXPECT_EQ(rx.Generic_Signal25, 0x3u);  // Generic_Signal20
  EXPECT_EQ(rx.Generic_Signal23_Rsrvd, 0x2Au);
  EXPECT_EQ(rx.Generic_Signal24_Rsrvd, 0xF1E2D3C4B5ull);

  // Received bytes, deserialised, copied byte for byte into the sent record
  // and serialised: the same bytes.
  for (const Bytes& in : {Bytes{0x5C, 0xB7, 0x9E, 0x01, 0x23, 0x45, 0x67, 0x89}, Bytes{0, 0x10, 0x01, 0, 0, 0, 0, 0},
                          Bytes{0, 0x20, 0x02, 0, 0, 0, 0, 0}, Bytes(8, 0xFF)}) {
    RxRec received{};
    EXPECT_EQ(ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(in.data(), 8, &received), E_OK);
    TxRec sent;
    static_assert(sizeof sent == sizeof received);
    std::memcpy(&sent, &received, sizeof sent);
    EXPECT_EQ(ComSerialise(sent), in);
  }

  // Short or missing buffers are not read; nothing received is no error.
  const struct {
    const uint8* buffer;
    uint16 length;
    uint8 result;
  } refusals[] = {{nullptr, 0, E_OK}, {nullptr, 8, E_NOT_OK}, {bytes.data(), 7, E_NOT_OK}, {bytes.data(), 0, E_NOT_OK}};
  for (const auto& r : refusals) {
    RxRec untouched, before;
    std::memset(&untouched, 0x5A, sizeof untouched);
    std::memcpy(&before, &untouched, sizeof before);
    EXPECT_EQ(ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(r.buffer, r.length, &untouched), r.result);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0) << r.length;
  }
}

// Every alignment of source and destination and every length up to 26 copies
// exactly the bytes asked for.
TEST(XfrmMemCopyTest, CopiesEveryAlignmentAndLength) {
  alignas(8) uint8 src[40];
  alignas(8) uint8 dst[40];
  for (size_t i = 0; i < sizeof src; ++i) src[i] = static_cast<uint8>(i * 7u + 1u);
  for (uint32 from = 0; from < 4; ++from) {
    for (uint32 to = 0; to < 4; ++to) {
      for (uint32 n = 0; n <= 26; ++n) {
        std::memset(dst, 0xEE, sizeof dst);
        EXPECT_EQ(kvo_Xfrm_MemCopy(dst + to, src + from, n), dst + to);
        Bytes want(sizeof dst, 0xEEu);
        std::memcpy(want.data() + to, src + from, n);
        EXPECT_EQ(Bytes(dst, dst + sizeof dst), want) << from << " " << to << " " << n;
      }
    }
  }
}

}  // namespace

