// The receive path: message checks, session slots, option handling and a
// seeded random-message run.
#include <random>

#include "SdTest.h"

using namespace sdtest;
using sdfake::Calls;
using sdfake::CallsOf;

namespace {

// Feeds messages into the receive indication and looks at what they leave behind: records of
// servers and clients, session slots, and the ACK or NACK sent in the next step. SetUp() first
// brings the servers to their main phase, since FINDs during the initial wait are not recorded.
// Tests that count FIND records do so before a step can answer them, and free the records
// themselves between cases. Tests of SUBSCRIBEs run one step and read the answer.
class SdRx : public SdTest {
 protected:
  void SetUp() override {
    SdTest::SetUp();
    ToMainPhase();
  }
  // The argument is an index into the server table, not a service id: index 1 is service 25666,
  // the one OneFind() asks for.
  int FindsRecorded(uint16_t srv) {
    int n = 0;
    for (const auto& e : Sd_SrvrSrvAdminTable_ast[srv].Sd_Entry_st)
      if (e.inUse_u8 != SD_REC_IDLE && e.ReceivedEntryType_u8 == 0x00) ++n;
    return n;
  }
  static Msg OneFind(uint16_t session = 1, uint8_t flags = 0xC0) {
    Msg m;
    m.session = session;
    m.flags = flags;
    m.entries = {Find(25666)};
    return m;
  }
};

TEST_F(SdRx, HeaderChecks) {
  struct Case {
    const char* what;
    uint8_t proto, iface, type, rc, flags;
    bool accepted;
  };
  const Case cases[] = {
      {"valid", 1, 1, 2, 0, 0xC0, true},       {"return code 0x04", 1, 1, 2, 4, 0xC0, true},
      {"return code 0x01", 1, 1, 2, 1, 0xC0, false}, {"protocol 2", 2, 1, 2, 0, 0xC0, false},
      {"interface 2", 1, 2, 2, 0, 0xC0, false}, {"type 0x80", 1, 1, 0x80, 0, 0xC0, false},
      {"unicast bit clear", 1, 1, 2, 0, 0x80, false},
  };
  uint16_t session = 1;
  for (const Case& c : cases) {
    Msg m = OneFind(session++, c.flags);
    const auto p = Build(m, c.proto, c.iface, c.type, c.rc);
    RxRaw(p);
    EXPECT_EQ(FindsRecorded(1), c.accepted ? 1 : 0) << c.what;
    for (auto& e : Sd_SrvrSrvAdminTable_ast[1].Sd_Entry_st) Sd_EntryIdle(&e);
  }
}

TEST_F(SdRx, LengthFieldsBeyondThePduDropTheMessage) {
  const auto good = Build(OneFind());
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // The entries length is at byte 12 and the single entry takes bytes 16 to 31, so the options
  // length lies at byte 32 and the PDU ends after it, at 36 bytes. A length of 1 there already
  // claims a byte that does not exist.
  const Case cases[] = {{"entries length past the end", 12, 1000}, {"options length past the end", 32, 1}};
  for (const Case& c : cases) {
    auto p = good;
    for (int i = 0; i < 4; ++i) p[c.at + i] = uint8_t(c.value >> (24 - 8 * i));
    RxRaw(p);
    EXPECT_EQ(FindsRecorded(1), 0) << c.what;
  }
  std::vector<uint8_t> tooLong(1447, 0);
  RxRaw(tooLong, Ip(10, 3, 0, 51));  // from another node: its reboot flag 0 would count as a reboot
  for (size_t n : {0, 5, 8}) RxRaw(std::vector<uint8_t>(good.begin(), good.begin() + n));
  EXPECT_EQ(FindsRecorded(1), 0);
  RxRaw(good);
  EXPECT_EQ(FindsRecorded(1), 1);
}

// A message of exactly the largest length is taken; one byte more is
// dropped, whatever it holds.
TEST_F(SdRx, AMessageOfTheLargestLengthIsTakenAndOneByteMoreIsNot) {
  struct Case {
    size_t length;
    bool accepted;
  };
  uint16_t session = 1;
  for (const Case c : {Case{1447, false}, Case{1446, true}}) {
    auto p = Build(OneFind(session++));
    p.resize(c.length, 0);  // bytes behind the options belong to no entry or option
    RxRaw(p);
    EXPECT_EQ(FindsRecorded(1), c.accepted ? 1 : 0) << c.length;
    for (auto& e : Sd_SrvrSrvAdminTable_ast[1].Sd_Entry_st) Sd_EntryIdle(&e);
  }
}

TEST_F(SdRx, SessionSlotsKeptOnlyByNodesWithMatchingEntriesOrFailedChecks) {
  Msg nothing;
  nothing.session = 1;
  nothing.flags = 0xC0;
  nothing.entries = {Find(4711)};
  Rx(nothing, Ip(10, 3, 0, 80));
  EXPECT_EQ(Sd_SesIdRebootDet_ast[1].inUse_b, FALSE);
  RxRaw(Build(OneFind(1, 0x80)), Ip(10, 3, 0, 81));  // fails the check, keeps a slot
  EXPECT_EQ(Sd_SesIdRebootDet_ast[1].inUse_b, TRUE);
  for (uint32_t n = 2; n <= 9; ++n) Rx(OneFind(1), Ip(10, 3, 0, 81 + n));
  for (uint32_t i = 1; i < SD_NUM_SES_SLOTS; ++i) EXPECT_EQ(Sd_SesIdRebootDet_ast[i].inUse_b, TRUE);
  // Frees the FIND records, so that the tenth node is turned away for want of a session slot and
  // not because the service has no free record.
  for (auto& e : Sd_SrvrSrvAdminTable_ast[1].Sd_Entry_st) Sd_EntryIdle(&e);
  Rx(OneFind(1), Ip(10, 3, 0, 99));  // a tenth node: ignored
  EXPECT_EQ(FindsRecorded(1), 0);
}

TEST_F(SdRx, OptionsAreCheckedBeforeASubscriptionIsAccepted) {
  struct Case {
    const char* what;
    std::vector<Option> options;
    uint8_t idx1, n1, idx2, n2;
    bool ack;
  };
  const Option udp = {0x04, kPeer, 0x11, 40001};
  const Option tcp = {0x04, kPeer, 0x06, 40001};
  // The four numbers are start and length of the first option run, then of the second. In the
  // third case run 1 takes option 0 (TCP) and run 2 takes option 1 (UDP). Acceptance needs a
  // usable UDP endpoint in either run and no second one that contradicts it.
  const Case cases[] = {
      {"one UDP option", {udp}, 0, 1, 0, 0, true},
      {"UDP option in the second run", {udp}, 0, 0, 0, 1, true},
      {"TCP and UDP runs with one address", {tcp, udp}, 0, 1, 1, 1, true},
      {"only TCP", {tcp}, 0, 1, 0, 0, false},
      {"two UDP options with different ports", {udp, {0x04, kPeer, 0x11, 40002}}, 0, 2, 0, 0, false},
      {"run past the collected options", {udp}, 0, 2, 0, 0, false},
      {"index past the options", {udp}, 3, 1, 0, 0, false},
      {"no option", {}, 0, 0, 0, 0, false},
      {"loopback endpoint", {{0x04, Ip(127, 0, 0, 1), 0x11, 40001}}, 0, 1, 0, 0, false},
      {"broadcast host part", {{0x04, Ip(10, 3, 255, 255), 0x11, 40001}}, 0, 1, 0, 0, false},
      {"multicast type", {{0x14, kPeer, 0x11, 40001}}, 0, 1, 0, 0, false},
  };
  uint16_t session = 1;
  for (const Case& c : cases) {
    Msg m = SubscribeMsg(25650, 5555, kPeer, 40001, session++);
    m.options = c.options;
    m.entries[0].idx1 = c.idx1;
    m.entries[0].n1 = c.n1;
    m.entries[0].idx2 = c.idx2;
    m.entries[0].n2 = c.n2;
    Rx(m);
    const auto sent = StepSent();
    ASSERT_EQ(sent.size(), 1u) << c.what;
    const Msg a = Parse(sent[0].pdu);
    ASSERT_EQ(a.entries.size(), 1u) << c.what;
    EXPECT_EQ(a.entries[0].ttl != 0, c.ack) << c.what;
    // Drops the subscription that an accepted case left in handler 4, so that the next case is
    // judged as a new subscriber and not as a renewal.
    Sd_SrvrDataFanOutCtrlDisable(4, 0);
  }
}

TEST_F(SdRx, OptionRunningPastTheOptionsArrayIsNotCollected) {
  auto p = Build(SubscribeMsg(25650, 5555, kPeer, 40001));
  // The option takes the last 12 bytes, and its length field leaves out the field itself and the
  // type, so 9 would be right. The low byte of that field lies 11 bytes before the end. A value of
  // 10 makes the option 13 bytes long with 12 left.
  p[p.size() - 11] = 10;  // option length 10: one byte past the array
  RxRaw(p);
  const auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Parse(sent[0].pdu).entries[0].ttl, 0u);  // no usable option: NACK
}

TEST_F(SdRx, OfferIsRecordedForItsClientAndFillsItsTtl) {
  Msg m;
  m.session = 1;
  m.flags = 0xC0;
  Entry offer;
  offer.type = 0x01;
  offer.srv = 25665;
  offer.inst = 0;
  offer.major = 1;
  offer.ttl = 3;
  offer.minor = 0;
  offer.n1 = 1;
  m.entries = {offer};
  m.options = {{0x04, Ip(10, 3, 0, 60), 0x11, 40000}};
  Rx(m, Ip(10, 3, 0, 60));
  const auto& c = Sd_ClntSrvAdminTable_ast[1];
  // No step has run yet: reception alone fills the record, the TTL and the session slot. The
  // client's state follows in the main function.
  EXPECT_EQ(c.Sd_Entry_st.inUse_u8, SD_REC_READY);
  EXPECT_EQ(c.Sd_Entry_st.ReceivedEntryType_u8, 0x01);
  EXPECT_EQ(c.Sd_Entry_st.SubscribersEndpoints_ast.Ipv4Address_u32, Ip(10, 3, 0, 60));
  EXPECT_EQ(c.TTLCounter_u32, 3u);
  EXPECT_EQ(Sd_SesIdRebootDet_ast[1].inUse_b, TRUE);
  // The searching client takes it in its next step.
  Step();
  EXPECT_EQ(c.TTLPhase_en, SD_TTL_RUNNING);
  EXPECT_EQ(c.ClntCurrentSt_en, SD_CLIENT_SERVICE_AVAILABLE);
}

// An OFFER of client 1 from 10.3.0.60 with one endpoint option.
Msg OfferOfClient1(uint32_t ttl) {
  Msg m;
  m.session = 1;
  m.flags = 0xC0;
  Entry offer;
  offer.type = 0x01;
  offer.srv = 25665;
  offer.major = 1;
  offer.ttl = ttl;
  offer.n1 = 1;
  m.entries = {offer};
  m.options = {{0x04, Ip(10, 3, 0, 60), 0x11, 40000}};
  return m;
}

TEST_F(SdRx, TheTtlKeepsAllItsTwentyFourBits) {
  Rx(OfferOfClient1(0xFFFFFFu), Ip(10, 3, 0, 60));
  EXPECT_EQ(Sd_ClntSrvAdminTable_ast[1].TTLCounter_u32, 0xFFFFFFu);
  EXPECT_EQ(Sd_ClntSrvAdminTable_ast[1].Sd_Entry_st.TTLCounter_u32, 0xFFFFFFu);
}

TEST_F(SdRx, AnOptionThatOverrunsTheOptionsArrayIsDroppedWithItsEntry) {
  // The options array ends 1 to 3 bytes before the option does (and the PDU with it).
  for (uint32_t cut = 1; cut <= 3; ++cut) {
    SCOPED_TRACE(cut);
    Sd_ClntSrvAdminTable_ast[1].Sd_Entry_st.inUse_u8 = SD_REC_IDLE;
    std::vector<uint8_t> p = Build(OfferOfClient1(3));
    p.resize(p.size() - cut);
    // Byte 35 is the low byte of the options length, which is shortened together with the PDU. The
    // two then agree, and just the option itself runs over: at cut 1 it needs 12 bytes and the
    // array has 11.
    p[16 + 16 + 3] = uint8_t(12u - cut);
    RxRaw(p, Ip(10, 3, 0, 60));
    EXPECT_EQ(Sd_ClntSrvAdminTable_ast[1].Sd_Entry_st.inUse_u8, SD_REC_IDLE);
  }
  // The whole option is taken.
  RxRaw(Build(OfferOfClient1(3)), Ip(10, 3, 0, 60));
  EXPECT_EQ(Sd_ClntSrvAdminTable_ast[1].Sd_Entry_st.inUse_u8, SD_REC_READY);
}

TEST_F(SdRx, ErrorsOfTheIndication) {
  // The PDU id is checked before the pointer: id 7 with a null pointer gives error 4, while id 1
  // gets as far as the pointer and gives error 2.
  Sd_RxIndication(7, nullptr);
  Sd_RxIndication(1, nullptr);
  EXPECT_EQ(CallsOf("Det"), (std::vector<std::string>{"Det(171,0,66,4)", "Det(171,0,66,2)"}));
  sdfake::Refuse("GetRemote", 1);
  RxRaw(Build(OneFind()));
  EXPECT_EQ(FindsRecorded(1), 0);
}

// Random messages, valid-looking and not, never make the module read or
// write outside its buffers (run under the sanitizers) and it keeps working.
TEST_F(SdRx, SeededRandomMessages) {
  std::mt19937 rng(4242);
  const auto base = Build(SubscribeMsg(25666, 1, kPeer, 40001));
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> p;
    if (i % 2 == 0) {
      p.resize(rng() % 200);
      for (auto& b : p) b = uint8_t(rng());
      if (p.size() > 8) {
        // Sets the header bytes and the unicast bit to accepted values and leaves the reboot bit
        // random, so that random content reaches the parsing behind the header checks.
        p[4] = 1, p[5] = 1, p[6] = 2, p[7] = 0, p[8] = uint8_t(0x40 | (rng() & 0x80));
      }
    } else {
      p = base;
      const int flips = 1 + int(rng() % 6);
      for (int f = 0; f < flips; ++f) p[rng() % p.size()] = uint8_t(rng());
      p.resize(p.size() - rng() % 4);
    }
    // Twelve sender addresses are more than the nine slots for peers, so the run also covers full
    // session slots. Stepping in every seventh pass lets records pile up in between.
    RxRaw(p, Ip(10, 3, 0, uint32_t(rng() % 12)), (rng() & 1) != 0, uint16_t(rng()));
    if (i % 7 == 0) Sd_MainFunction();
  }
  Sd_MainFunction();
  SUCCEED();
}

}  // namespace
