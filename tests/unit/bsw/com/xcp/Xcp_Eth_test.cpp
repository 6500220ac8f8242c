// XCP on Ethernet: the 4-byte header, several packets per PDU, TCP
// reassembly, packing in the 2 ms main function and the socket connections.
#include <cstring>
#include <memory>

#include "XcpTest.h"
#include "kvo_OsCounters.h"

using namespace xcptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Every packet a transport layer hands to the protocol layer, recorded on its way.
static std::vector<std::pair<uint8, Bytes>> g_received;
extern "C" void __real_Xcp_Receive(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId);
extern "C" void __wrap_Xcp_Receive(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId) {
  if (n.record) {
    g_received.emplace_back(XcpTransportLayerId,
                            Bytes(XcpPacketPtr->SduDataPtr, XcpPacketPtr->SduDataPtr + XcpPacketPtr->SduLength));
  }
  __real_Xcp_Receive(XcpPacketPtr, XcpTransportLayerId);
}

namespace {

constexpr PduIdType kTcp = 0u, kUdp = 1u;

Bytes Group(const Bytes& packet, uint16 ctr = 0) {
  Bytes out{static_cast<uint8>(packet.size()), static_cast<uint8>(packet.size() >> 8), static_cast<uint8>(ctr),
            static_cast<uint8>(ctr >> 8)};
  return Cat(out, packet);
}

// The PDU in a heap block of exactly its size, so a read past its end is seen.
void Rx(PduIdType id, const Bytes& pdu) {
  std::unique_ptr<uint8[]> exact(new uint8[pdu.size() + (pdu.empty() ? 1 : 0)]);
  if (!pdu.empty()) std::memcpy(exact.get(), pdu.data(), pdu.size());
  const PduInfoType info{exact.get(), static_cast<PduLengthType>(pdu.size())};
  Xcp_SoAdIfRxIndication(id, &info);
}

// The packets of the PDUs sent on a channel since the last call, as (CTR, packet).
std::vector<std::pair<uint16, Bytes>> SentPackets(int ch) {
  std::vector<std::pair<uint16, Bytes>> out;
  for (const Bytes& pdu : n.soAdPdus[ch]) {
    size_t r = 0;
    while (r + 4 <= pdu.size()) {
      const size_t len = pdu[r] | (pdu[r + 1] << 8);
      out.emplace_back(static_cast<uint16>(pdu[r + 2] | (pdu[r + 3] << 8)),
                       Bytes(pdu.begin() + r + 4, pdu.begin() + r + 4 + len));
      r += 4 + len;
    }
    EXPECT_EQ(r, pdu.size());
  }
  n.soAdPdus[ch].clear();
  return out;
}

class EthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xcpfake::ResetAndInit();
    g_received.clear();
  }
  void TearDown() override { EXPECT_EQ(n.lockDepth, 0); }
  static std::vector<std::pair<uint8, Bytes>> Received() {
    auto out = g_received;
    g_received.clear();
    return out;
  }
};

TEST_F(EthTest, InitOpensBothConnectionsForAnyPeer) {
  xcpfake::n = xcpfake::Neighbours{};
  Xcp_GlobalNoInit.InitStatus_u8 = 0u;
  Xcp_Init(&Xcp_Config);
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("SetRemoteAddr(45,0,65535)", "OpenSoCon(45)",
                                                "SetRemoteAddr(46,0,65535)", "OpenSoCon(46)"));
}

TEST_F(EthTest, OneDatagramCarriesSeveralPackets) {
  const Bytes a{0xFD, 0x01}, b{0xC0, 1, 2, 3, 4}, c{0xFC};
  Bytes cut = Group({0xFD, 1, 2, 3, 4, 5});
  cut.resize(7);  // runs past the end of the datagram
  Rx(kUdp, Cat(Cat(Cat(Group(a), Group(b)), Group(c)), cut));
  EXPECT_THAT(Received(), ElementsAre(Pair(2, a), Pair(2, b), Pair(2, c)));
}

TEST_F(EthTest, LengthIsReadOnlyWhereItLiesInThePdu) {
  const Bytes a{0xFD, 0x01};
  for (size_t tail = 0; tail < 4; ++tail) {
    SCOPED_TRACE(tail);
    Rx(kUdp, Cat(Group(a), Bytes(tail, 0x01)));  // 0 to 3 bytes of a further header
    EXPECT_THAT(Received(), ElementsAre(Pair(2, a)));
  }
  Rx(kUdp, Cat(Cat(Group(a), {0, 0, 0, 0}), Group(a)));  // LEN 0 ends the datagram
  EXPECT_THAT(Received(), ElementsAre(Pair(2, a)));
  Rx(kUdp, {});
  Rx(kUdp, {0x05});
  EXPECT_THAT(Received(), IsEmpty());
}

TEST_F(EthTest, APduIsReadUpTo1404Bytes) {
  const Bytes big(1396, 0xC0);
  for (PduIdType id : {kUdp, kTcp}) {
    SCOPED_TRACE(id);
    Rx(id, Cat(Group(big), Group({0xFD, 1, 2, 3})));  // the second ends at 1408
    const auto got = Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second.size(), 1396u);
  }
}

TEST_F(EthTest, TcpReassemblesAPacketSplitAcrossPdus) {
  const Bytes x{0xF6, 0, 0, 0, 1, 2, 3, 4}, y{0xFD};
  const Bytes stream = Cat(Cat(Group(x), Group(y)), Group(x));
  for (size_t cut : {1u, 2u, 3u, 6u, 11u, 12u, 13u}) {  // in a header, in the data, between packets
    SCOPED_TRACE(cut);
    xcpfake::ResetAndInit();
    Rx(kTcp, Bytes(stream.begin(), stream.begin() + cut));
    Rx(kTcp, Bytes(stream.begin() + cut, stream.end()));
    EXPECT_THAT(Received(), ElementsAre(Pair(1, x), Pair(1, y), Pair(1, x)));
    EXPECT_THAT(xcpfake::TakeDet(), ::testing::Each(Pair(0x50, 0x53)));  // unconnected: no reassembly error
  }
}

TEST_F(EthTest, TcpDropsAPacketAnnouncingMoreThan200Bytes) {
  // 0xFFFC and above would wrap to a small total with the header added
  for (uint16 len : {201u, 0xFFFCu, 0xFFFFu}) {
    SCOPED_TRACE(len);
    xcpfake::ResetAndInit();
    Bytes first{static_cast<uint8>(len), static_cast<uint8>(len >> 8), 0, 0};
    first.resize(100, 0xC0);
    Rx(kTcp, first);
    EXPECT_THAT(xcpfake::TakeDet(), IsEmpty());
    Rx(kTcp, Bytes(1400, 0xC1));
    EXPECT_THAT(Received(), IsEmpty());
    EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x03, 0x62)));
  }
  for (uint8 high : {0x00u, 0xFFu}) {  // only the low byte of LEN came first
    xcpfake::ResetAndInit();
    Rx(kTcp, {0xFF});
    Rx(kTcp, {high, 0xC0, 0xC0});
    EXPECT_THAT(Received(), IsEmpty());
    EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x03, 0x62)));
  }
}

TEST_F(EthTest, PacketsHandedOverTogetherShareOnePdu) {
  Bytes p(200, 0xAB);
  const PduInfoType packet{p.data(), 200u};
  n.soAdResult = E_NOT_OK;  // the PDU fills while the socket adaptor refuses it
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(Xcp_EthTransmit(&packet, 2u, 0xFFu), E_OK) << i;
    EXPECT_EQ(Xcp_EthTransmit(&packet, 2u, 0xFFu), E_NOT_OK);  // one waits at a time
    Xcp_EthMainFunctionTx();
  }
  EXPECT_EQ(Xcp_TransportLayerEthData[1].Xcp_EthDataPacket.SduLength, 6u * 204u);
  EXPECT_NE(Xcp_TransportLayerEthData[1].TxPacketPtr.SduLength, 0u);  // the seventh does not fit
  n.soAdResult = E_OK;
  Xcp_EthMainFunctionTx();
  ASSERT_EQ(n.soAdPdus[1].size(), 2u);
  EXPECT_EQ(n.soAdPdus[1][0].size(), 6u * 204u);
  const auto sent = SentPackets(1);
  ASSERT_EQ(sent.size(), 7u);
  for (uint16 i = 0; i < 7; ++i) EXPECT_EQ(sent[i].first, i);
  EXPECT_THAT(xcpfake::TakeDet(), ::testing::Each(Pair(0x51, 0xA0)));
}

// A master on the UDP channel; every answer is taken from the packed PDU.
class UdpMaster : public EthTest {
 protected:
  PduIdType rx_ = kUdp;
  int ch_ = 1;
  Bytes Ask(const Bytes& req) {
    Rx(rx_, Group(req));
    Xcp_EthMainFunctionTx();
    const auto sent = SentPackets(ch_);
    EXPECT_LE(sent.size(), 1u);
    return sent.empty() ? Bytes{} : sent[0].second;
  }
};

TEST_F(UdpMaster, ConnectAnswersWithTheEthernetSizes) {
  EXPECT_EQ(Ask({0xFF, 0x00}), (Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("GetRemoteAddr(46)"));
  EXPECT_EQ(Xcp_SoConData[1].RemoteIpAddr.addr[0], n.master.addr[0]);
  EXPECT_EQ(Ask({0xDA}), (Bytes{0xFF, 0x83, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0xE0}));
}

TEST_F(UdpMaster, ASampleOfSeveralOdtsLeavesInOneDatagramWithConsecutiveCounters) {
  static uint8 values[3] = {0x31, 0x32, 0x33};
  ASSERT_EQ(Ask({0xFF, 0x00}).size(), 8u);
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 3}})
    ASSERT_EQ(Ask(b), Bytes{0xFF});
  for (uint8 o = 0; o < 3; ++o) ASSERT_EQ(Ask({0xD3, 0, 0, 0, o, 1}), Bytes{0xFF});
  for (uint8 o = 0; o < 3; ++o) {
    ASSERT_EQ(Ask({0xE2, 0, 0, 0, o, 0}), Bytes{0xFF});
    ASSERT_EQ(Ask(WriteDaq(1, &values[o])), Bytes{0xFF});
  }
  ASSERT_EQ(Ask({0xE0, 0x10, 0, 0, 0, 0, 1, 0}), Bytes{0xFF});  // timestamp asked for: UDP has none
  ASSERT_EQ(Ask({0xDE, 2, 0, 0}), (Bytes{0xFF, 0x00}));
  ASSERT_EQ(Ask({0xDD, 1}), Bytes{0xFF});
  const uint16 ctr = Xcp_EthCtr_u16[1];
  (void)Xcp_EventChannel(0u);
  Xcp_EthMainFunctionTx();
  ASSERT_EQ(n.soAdPdus[1].size(), 1u);
  EXPECT_THAT(SentPackets(1), ElementsAre(Pair(ctr, Bytes{0, 0, 0, 0, 0x31}), Pair(ctr + 1, Bytes{1, 0, 0, 0, 0x32}),
                                          Pair(ctr + 2, Bytes{2, 0, 0, 0, 0x33})));
}

TEST_F(UdpMaster, WriteDaqMultipleKeepsTheEntriesBeforeOneOutsideStaticData) {
  static uint8 values[2] = {0x41, 0x42};
  ASSERT_EQ(Ask({0xFF, 0x00}).size(), 8u);
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 3},
                                            {0xE2, 0, 0, 0, 0, 0}})
    ASSERT_EQ(Ask(b), Bytes{0xFF});
  // elements: bit offset, size, address, extension, one unused byte
  auto element = [](uint8 size, uint32 address) { return Cat(Cat({0xFF, size}, Le32(address)), {0, 0}); };
  const Bytes req = Cat(Cat(Cat({0xC7, 3}, element(1, Adr(&values[0]))), element(4, 0x1000u)),
                        element(1, Adr(&values[1])));
  EXPECT_EQ(Ask(req), (Bytes{0xFE, 0x24}));
  EXPECT_NE(Xcp_NoInit[0].DaqConfig.DaqList_p[0].Flags_u8 & XCP_DAQLIST_FLAG_PROTECTED, 0u);
  ASSERT_EQ(Ask({0xE2, 0, 0, 0, 0, 0}), Bytes{0xFF});
  EXPECT_EQ(Ask({0xDB}), Cat({0xFF, 0xFF, 1, 0}, Le32(&values[0])));  // the element before stays
  EXPECT_EQ(Ask({0xDB}), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));     // nothing stored from the refused one on
  EXPECT_EQ(Ask({0xDB}), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
}

TEST_F(UdpMaster, WriteDaqMultipleStopsAtTheEndOfItsOdt) {
  static uint8 values[3] = {0x51, 0x52, 0x53};
  ASSERT_EQ(Ask({0xFF, 0x00}).size(), 8u);
  // ODT 0 of two entries, ODT 1 of one behind it.
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 2}, {0xD3, 0, 0, 0, 0, 2},
                                            {0xD3, 0, 0, 0, 1, 1}, {0xE2, 0, 0, 0, 0, 0}})
    ASSERT_EQ(Ask(b), Bytes{0xFF});
  auto element = [](uint8 size, const void* p) { return Cat(Cat({0xFF, size}, Le32(p)), {0, 0}); };
  const Bytes req =
      Cat(Cat(Cat({0xC7, 3}, element(1, &values[0])), element(1, &values[1])), element(1, &values[2]));
  EXPECT_EQ(Ask(req), (Bytes{0xFE, 0x23}));  // ERR_WRITE_PROTECTED
  ASSERT_EQ(Ask({0xE2, 0, 0, 0, 0, 0}), Bytes{0xFF});
  EXPECT_EQ(Ask({0xDB}), Cat({0xFF, 0xFF, 1, 0}, Le32(&values[0])));
  EXPECT_EQ(Ask({0xDB}), Cat({0xFF, 0xFF, 1, 0}, Le32(&values[1])));
  ASSERT_EQ(Ask({0xE2, 0, 0, 0, 1, 0}), Bytes{0xFF});
  EXPECT_EQ(Ask({0xDB}), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));  // the next ODT is left as it was
}

TEST_F(UdpMaster, DisconnectClosesTheConnectionOnceTheResponseIsPacked) {
  ASSERT_EQ(Ask({0xFF, 0x00}).size(), 8u);
  xcpfake::TakeCalls();
  Rx(kUdp, Group({0xFE}));
  Xcp_MainFunction();  // the response still waits to be packed
  EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  Xcp_EthMainFunctionTx();
  EXPECT_THAT(SentPackets(1), ElementsAre(Pair(1, Bytes{0xFF})));
  Xcp_MainFunction();
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("CloseSoCon(46,1)"));
  Xcp_SoConModeChg(46u, SOAD_SOCON_OFFLINE);  // only the UDP connection is opened again
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("SetRemoteAddr(46,0,65535)", "OpenSoCon(46)"));
  EXPECT_EQ(Ask({0xFF, 0x00}).size(), 8u);  // a master may connect again
}

class TcpMaster : public UdpMaster {
 protected:
  void SetUp() override {
    UdpMaster::SetUp();
    rx_ = kTcp;
    ch_ = 0;
  }
};

TEST_F(TcpMaster, DtosCarryAFourByteTimestampAndTheWholeDaqMemoryIsUsable) {
  static uint16 value = 0x5A5A;
  kvo_OsCounters_Cnt_10ms_u32 = 0x0A0B0C0Du;
  ASSERT_EQ(Ask({0xFF, 0x00}), (Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
  ASSERT_EQ(Ask({0xD6}), Bytes{0xFF});
  ASSERT_EQ(Ask({0xD5, 0, 1, 0}), Bytes{0xFF});
  ASSERT_EQ(Ask({0xD5, 0, 1, 0}), Bytes{0xFF});  // keeps the 1700 bytes it holds
  for (const Bytes& b : std::vector<Bytes>{{0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 1}, {0xE2, 0, 0, 0, 0, 0},
                                            WriteDaq(2, &value), {0xE0, 0x10, 0, 0, 0, 0, 1, 0}})
    ASSERT_EQ(Ask(b), Bytes{0xFF}) << static_cast<int>(b[0]);
  EXPECT_EQ(Ask({0xDE, 1, 0, 0}), (Bytes{0xFF, 0x00}));
  (void)Xcp_EventChannel(0u);
  Xcp_EthMainFunctionTx();
  EXPECT_THAT(SentPackets(0), ElementsAre(Pair(::testing::_, Bytes{0, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x5A, 0x5A})));
}

}  // namespace
