// Who holds the session: UDP bound only to a master whose CONNECT was
// accepted, a silent session ended (a silent TCP master losing its
// connection), a measuring one taken over, and TCP bytes never carried from
// one connection into the next.
#include "XcpTest.h"

using namespace xcptest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

constexpr PduIdType kTcp = 0u, kUdp = 1u;
constexpr uint8 kCanTl = 0u, kTcpTl = 1u, kUdpTl = 2u;
// The fakes give the TCP channel connection 45 and the UDP channel 46.
constexpr SoAd_SoConIdType kTcpCon = 45u, kUdpCon = 46u;
const std::string kUdpClose = "CloseSoCon(46,1)";
const std::string kTcpClose = "CloseSoCon(45,1)";
constexpr int kSilence = 3000;  // main-function calls without a packet that end a session
const Bytes kConnect{0xFF, 0x00}, kGetStatus{0xFD};

Bytes Group(const Bytes& packet) {
  return Cat({static_cast<uint8>(packet.size()), static_cast<uint8>(packet.size() >> 8), 0, 0}, packet);
}

void Rx(PduIdType id, Bytes pdu) {
  const PduInfoType info{pdu.data(), static_cast<PduLengthType>(pdu.size())};
  Xcp_SoAdIfRxIndication(id, &info);
}

// The packets sent on an Ethernet channel since the last call.
std::vector<Bytes> EthSent(int ch) {
  Xcp_EthMainFunctionTx();
  std::vector<Bytes> out;
  for (const Bytes& pdu : n.soAdPdus[ch]) {
    for (size_t r = 0; r + 4 <= pdu.size();) {
      const size_t len = pdu[r] | (pdu[r + 1] << 8);
      out.emplace_back(pdu.begin() + r + 4, pdu.begin() + r + 4 + len);
      r += 4 + len;
    }
  }
  n.soAdPdus[ch].clear();
  return out;
}

class SessionTest : public CanMaster {
 protected:
  static uint8 Bound() { return Xcp_GetConnectedTransportLayerId(0u); }
  // n main-function calls, each followed by the 2 ms pass and a CAN confirmation.
  static void Run(int calls) {
    for (int i = 0; i < calls; ++i) {
      Xcp_MainFunction();
      Xcp_EthMainFunctionTx();
      Xcp_CanIfTxConfirmation(0u);
    }
  }
  static void ConnectUdp() {
    Rx(kUdp, Group(kConnect));
    ASSERT_THAT(EthSent(1), ElementsAre(Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
    ASSERT_EQ(Bound(), kUdpTl);
  }
  // One DAQ list of one ODT on the 10 ms channel, started.
  static void StartDaq(uint8 (&value)[4]) {
    for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 1},
                                              {0xE2, 0, 0, 0, 0, 0}, WriteDaq(4, value),
                                              {0xE0, 0x00, 0, 0, 1, 0, 1, 0}})
      ASSERT_EQ(Ask(b), kOk) << static_cast<int>(b[0]);
    ASSERT_EQ(Ask({0xDE, 2, 0, 0}), (Bytes{0xFF, 0x00}));
    ASSERT_EQ(Ask({0xDD, 1}), kOk);
  }
};

// While no session is bound to UDP, a datagram that brings no accepted
// CONNECT ends with the connection closed (the socket adaptor then reopens
// it for any remote), so the sender does not keep it.
TEST_F(SessionTest, UdpIsHeldOnlyByAMasterWhoseConnectWasAccepted) {
  struct Case {
    const char* what;
    bool canSession;
    Bytes datagram;
  };
  Bytes cut = Group({0xFD, 1, 2, 3});
  cut.resize(6);
  const std::vector<Case> cases = {
      {"four garbage bytes", false, {0x02, 0x00, 0x00, 0x01}},
      {"LEN beyond the datagram", false, {0xDE, 0xAD, 0xBE, 0xEF}},
      {"a packet cut short", false, cut},
      {"LEN 0", false, {0, 0, 0, 0, 0xFF, 0x00}},
      {"a command other than CONNECT", false, Group(kGetStatus)},
      {"CONNECT while CAN holds the session", true, Group(kConnect)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    if (c.canSession) Connect();
    Rx(kUdp, c.datagram);
    EXPECT_THAT(EthSent(1), IsEmpty());
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kUdpClose));
    EXPECT_EQ(Bound(), c.canSession ? kCanTl : XCP_TL_NONE);
  }
}

// A packet refused before the datagram's CONNECT does not close the
// connection: the close would follow the binding and reopen the port for
// any sender while the session stays bound (answers then went out one
// request late, to whoever sent next).
TEST_F(SessionTest, APacketBeforeTheConnectInOneDatagramLeavesUdpToTheMaster) {
  const std::vector<std::pair<const char*, Bytes>> firsts = {
      {"GET_STATUS", kGetStatus}, {"SYNCH", {0xFC}}, {"a CONNECT of one byte", {0xFF}}};
  for (const auto& [what, first] : firsts) {
    SCOPED_TRACE(what);
    xcpfake::ResetAndInit();
    Rx(kUdp, Cat(Group(first), Group(kConnect)));
    EXPECT_THAT(EthSent(1), ElementsAre(Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("GetRemoteAddr(46)"));
    EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x50, 0x53)));
    EXPECT_EQ(Bound(), kUdpTl);
    for (int i = 0; i < 3; ++i) {  // answers in step
      Rx(kUdp, Group(kGetStatus));
      EXPECT_THAT(EthSent(1), ElementsAre(Bytes{0xFF, 0, 0, 0, 0, 0}));
      Run(10);
    }
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
    EXPECT_EQ(Bound(), kUdpTl);
  }
  // Without an accepted CONNECT the datagram still closes the connection, once.
  xcpfake::ResetAndInit();
  Connect();
  Rx(kUdp, Cat(Group(kGetStatus), Group(kConnect)));
  EXPECT_THAT(EthSent(1), IsEmpty());
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kUdpClose));
}

TEST_F(SessionTest, AnAcceptedUdpMasterKeepsTheConnection) {
  ConnectUdp();
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("GetRemoteAddr(46)"));
  Rx(kUdp, {0xDE, 0xAD, 0xBE, 0xEF});  // garbage from the master itself
  Rx(kUdp, Group({0x12}));             // not a command
  Rx(kUdp, Group(kGetStatus));
  EXPECT_EQ(EthSent(1).size(), 1u);
  EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  EXPECT_EQ(Bound(), kUdpTl);
  // A refused CONNECT (mode 1) binds only until its answer has left, as before.
  Rx(kUdp, Group({0xFF, 0x01}));
  EXPECT_THAT(EthSent(1), ElementsAre(Bytes{0xFE, 0x22}));
  Run(1);
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kUdpClose));
  EXPECT_EQ(Bound(), XCP_TL_NONE);
}

// A session whose master sent nothing for 30 s (3000 main-function calls)
// ends as after DISCONNECT, without an answer, on every transport layer.
TEST_F(SessionTest, ASilentSessionEndsWithoutAnAnswer) {
  struct Case {
    uint8 tl;
    std::vector<std::string> release;
  };
  for (const Case& c : std::vector<Case>{{kCanTl, {}}, {kTcpTl, {kTcpClose}}, {kUdpTl, {kUdpClose}}}) {
    SCOPED_TRACE(static_cast<int>(c.tl));
    xcpfake::ResetAndInit();
    if (c.tl == kCanTl) {
      Connect();
    } else {
      Rx(c.tl == kTcpTl ? kTcp : kUdp, Group(kConnect));
      ASSERT_EQ(EthSent(c.tl - 1).size(), 1u);
    }
    xcpfake::TakeCalls();
    Run(kSilence - 1);
    EXPECT_EQ(Bound(), c.tl);
    EXPECT_EQ(Xcp_GetState().XcpState_u8, XCP_STATE_CONNECTED);
    Run(1);
    EXPECT_EQ(Bound(), XCP_TL_NONE);
    EXPECT_EQ(Xcp_GetState().XcpState_u8, XCP_STATE_DISCONNECTED);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(EthSent(0), IsEmpty());
    EXPECT_THAT(EthSent(1), IsEmpty());
    EXPECT_EQ(xcpfake::TakeCalls(), c.release);
    EXPECT_EQ(Xcp_SoConData[0].RemoteIpAddr.port, Xcp_WildcardAddr.port);  // TCP: back to any remote
    // A master on another transport layer is served now.
    if (c.tl == kCanTl) {
      ConnectUdp();
    } else {
      Connect();
    }
  }
}

TEST_F(SessionTest, AMasterThatSpeaksEvery20sKeepsItsSession) {
  Connect();
  for (int i = 0; i < 6; ++i) {
    Run(2000);
    ASSERT_EQ(Ask(kGetStatus), (Bytes{0xFF, 0, 0, 0, 0, 0})) << i;
    // meanwhile a master on UDP is refused, and does not keep the connection
    Rx(kUdp, Group(kConnect));
    EXPECT_THAT(EthSent(1), IsEmpty());
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kUdpClose));
  }
  EXPECT_EQ(Bound(), kCanTl);
  EXPECT_THAT(xcpfake::TakeDet(), Contains(Pair(0x50, 0x50)));
  // Any packet counts, also one the protocol layer drops.
  Run(kSilence - 1);
  Send({0x12});
  Run(kSilence - 1);
  EXPECT_EQ(Bound(), kCanTl);
}

// A session with a running DAQ list goes on in silence (the master may only
// listen); once it has been silent for 30 s a master on another transport
// layer takes it over.
TEST_F(SessionTest, AMeasuringSessionGoesOnUntilAnotherMasterTakesOver) {
  static uint8 value[4] = {1, 2, 3, 4};
  Connect();
  StartDaq(value);
  Take();
  xcpfake::TakeDet();
  int dtos = 0;
  for (int i = 0; i < 2 * kSilence; ++i) {
    (void)Xcp_EventChannel(1u);
    Run(1);
    dtos += static_cast<int>(Take().size());
    if (i == kSilence - 2) {  // not yet silent long enough: refused
      Rx(kTcp, Group(kConnect));
      EXPECT_THAT(EthSent(0), IsEmpty());
      EXPECT_THAT(xcpfake::TakeDet(), ElementsAre(Pair(0x50, 0x50)));
    }
  }
  EXPECT_EQ(dtos, 2 * kSilence);
  EXPECT_EQ(Bound(), kCanTl);
  Rx(kTcp, Group(kConnect));
  EXPECT_THAT(EthSent(0), ElementsAre(Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
  EXPECT_EQ(Bound(), kTcpTl);
  EXPECT_EQ(Xcp_GetState().XcpState_u8, XCP_STATE_CONNECTED);
  // The old session's lists are stopped: nothing more on CAN, nothing on TCP.
  (void)Xcp_EventChannel(1u);
  Run(1);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_THAT(EthSent(0), IsEmpty());
  Rx(kTcp, Group(kGetStatus));
  EXPECT_THAT(EthSent(0), ElementsAre(Bytes{0xFF, 0, 0, 0, 0, 0}));
  // The CAN master is not served any more.
  EXPECT_THAT(Ask(kGetStatus), IsEmpty());
}

// The UDP transport layer is released once its waiting DTO has left.
TEST_F(SessionTest, ATakeoverReleasesUdpAfterItsWaitingPacket) {
  static uint8 value[4] = {5, 6, 7, 8};
  ConnectUdp();
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 1},
                                            {0xE2, 0, 0, 0, 0, 0}, WriteDaq(4, value), {0xE0, 0, 0, 0, 1, 0, 1, 0},
                                            {0xDE, 2, 0, 0}, {0xDD, 1}}) {
    Rx(kUdp, Group(b));
    ASSERT_EQ(EthSent(1).size(), 1u);
  }
  for (int i = 0; i < kSilence; ++i) {
    (void)Xcp_EventChannel(1u);
    Run(1);
  }
  EthSent(1);
  xcpfake::TakeCalls();
  (void)Xcp_EventChannel(1u);  // a DTO waits in the UDP transport layer
  Connect();                   // a CAN master takes over
  EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  Xcp_EthMainFunctionTx();  // the DTO leaves
  Xcp_MainFunction();
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kUdpClose));
  Run(10);
  EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  EXPECT_EQ(Ask(kGetStatus), (Bytes{0xFF, 0, 0, 0, 0, 0}));
}

// On CAN the transport layer is released before the DISCONNECT answer's
// confirmation comes; that confirmation no longer reaches the protocol
// layer, and the next session's first answer must not wait for it.
TEST_F(SessionTest, TheFirstAnswerOfTheNextSessionIsSentAtOnce) {
  Connect();
  Send({0xFE});
  EXPECT_THAT(Take(), ElementsAre(kOk));
  Xcp_MainFunction();  // released; the frame is not confirmed yet
  ASSERT_EQ(Bound(), XCP_TL_NONE);
  Xcp_CanIfTxConfirmation(0u);
  ConnectUdp();
  Rx(kUdp, Group({0xFE}));
  EXPECT_THAT(EthSent(1), ElementsAre(kOk));
  Xcp_MainFunction();
  Connect();
}

// A packet cut short when its TCP connection ends is not completed by the
// next connection's bytes.
TEST_F(SessionTest, ATcpConnectionsModeChangeDropsItsPartialPacket) {
  for (SoAd_SoConModeType mode : {SOAD_SOCON_OFFLINE, SOAD_SOCON_RECONNECT, SOAD_SOCON_ONLINE}) {
    // cut inside the data (two of six bytes) and inside the header
    for (const Bytes& piece : {Bytes{0x06, 0x00, 0x00, 0x00, 0xF2, 0xBF}, Bytes{0x06, 0x00, 0x00}}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << piece.size() << " bytes");
      xcpfake::ResetAndInit();
      Rx(kTcp, piece);
      Xcp_SoConModeChg(kTcpCon, mode);
      if (mode == SOAD_SOCON_OFFLINE) {  // after the slave's own close: opened again
        EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("SetRemoteAddr(45,0,65535)", "OpenSoCon(45)"));
      } else {
        EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
      }
      Rx(kTcp, Group(kConnect));
      EXPECT_THAT(EthSent(0), ElementsAre(Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
    }
  }
  // The UDP connection's mode changes leave a pending TCP piece alone.
  xcpfake::ResetAndInit();
  Rx(kTcp, {0x02, 0x00, 0x00, 0x00, 0xFF});
  Xcp_SoConModeChg(kUdpCon, SOAD_SOCON_ONLINE);
  Rx(kTcp, {0x00});
  EXPECT_THAT(EthSent(0), ElementsAre(Bytes{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01}));
}

// The TCP server holds one connection: a master that went silent loses
// it, so that the next master's connection is taken. The release after
// DISCONNECT keeps the connection, and the end of the master's connection
// (replaced by a new one) ends its session at once; a connection left
// without a session is closed when it has held none for as long.
TEST_F(SessionTest, ASilentTcpMasterLosesItsConnection) {
  struct Case {
    const char* what;
    std::vector<SoAd_SoConModeType> afterConnect;  // mode changes of connection 45
    bool disconnect;
    uint8 boundUntilTheClose;
  };
  const std::vector<Case> cases = {
      {"silent", {}, false, kTcpTl},
      {"DISCONNECT", {}, true, XCP_TL_NONE},
      {"silent after its connection was replaced", {SOAD_SOCON_RECONNECT, SOAD_SOCON_ONLINE}, false, XCP_TL_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);  // accepted
    Rx(kTcp, Group(kConnect));
    ASSERT_EQ(EthSent(0).size(), 1u);
    for (SoAd_SoConModeType m : c.afterConnect) Xcp_SoConModeChg(kTcpCon, m);
    if (c.disconnect) {
      Rx(kTcp, Group({0xFE}));
      EXPECT_THAT(EthSent(0), ElementsAre(kOk));
    }
    xcpfake::TakeCalls();
    Run(kSilence - 1);
    EXPECT_EQ(Bound(), c.boundUntilTheClose);
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
    Run(1);
    EXPECT_EQ(Bound(), XCP_TL_NONE);
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kTcpClose));
    Run(kSilence);  // closed once
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  }
  // A silent session with a running list on TCP, taken over from CAN.
  static uint8 value[4] = {9, 8, 7, 6};
  xcpfake::ResetAndInit();
  Rx(kTcp, Group(kConnect));
  ASSERT_EQ(EthSent(0).size(), 1u);
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 1},
                                            {0xE2, 0, 0, 0, 0, 0}, WriteDaq(4, value), {0xE0, 0, 0, 0, 1, 0, 1, 0},
                                            {0xDE, 2, 0, 0}, {0xDD, 1}}) {
    Rx(kTcp, Group(b));
    ASSERT_EQ(EthSent(0).size(), 1u);
  }
  Run(kSilence);
  EXPECT_EQ(Bound(), kTcpTl);
  xcpfake::TakeCalls();
  Connect();
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kTcpClose));
  // The close ends in OFFLINE, after which the server listens for any master.
  Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_OFFLINE);
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("SetRemoteAddr(45,0,65535)", "OpenSoCon(45)"));
}

// A TCP master that stopped reading: the socket adaptor refuses every PDU,
// so after enough answers one waits in the transport layer and the release
// of the session has to wait for it.
void StickATcpPacket() {
  n.soAdResult = E_NOT_OK;
  for (int i = 0; i < 400; ++i) {
    Rx(kTcp, Group(kGetStatus));
    Xcp_EthMainFunctionTx();
  }
  ASSERT_NE(Xcp_TransportLayerEthData[0].TxPacketPtr.SduLength, 0u);
}

// One DAQ list of one ODT on the 10 ms channel, started by the TCP master.
void StartTcpDaq(uint8 (&value)[4]) {
  for (const Bytes& b : std::vector<Bytes>{{0xD6},
                                           {0xD5, 0, 1, 0},
                                           {0xD4, 0, 0, 0, 1},
                                           {0xD3, 0, 0, 0, 0, 1},
                                           {0xE2, 0, 0, 0, 0, 0},
                                           WriteDaq(4, value),
                                           {0xE0, 0, 0, 0, 1, 0, 1, 0},
                                           {0xDE, 2, 0, 0},
                                           {0xDD, 1}}) {
    Rx(kTcp, Group(b));
    ASSERT_EQ(EthSent(0).size(), 1u);
  }
}

const Bytes kConnectAnswer{0xFF, 0x05, 0x40, 0x32, 0xC8, 0x00, 0x01, 0x01};

// The close decided when a master went silent (or was taken over) belongs
// to that master's connection: when the release has to wait, a CONNECT of
// the same master on it cancels the close (its later DISCONNECT keeps the
// connection), and a connection accepted meanwhile is not closed for it.
TEST_F(SessionTest, AReleaseThatWaitsClosesOnlyTheConnectionItWasDecidedFor) {
  static uint8 value[4] = {3, 1, 4, 1};
  struct Case {
    const char* what;
    bool measuring;  // a running list; the CAN master takes over, then leaves
    bool reconnect;  // the master comes back with CONNECT on its connection
  };
  const std::vector<Case> cases = {
      {"silent, then CONNECT and DISCONNECT on the same connection", false, true},
      {"taken over, then CONNECT and DISCONNECT on the same connection", true, true},
      {"silent, then the connection replaced by a new one", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
    Rx(kTcp, Group(kConnect));
    ASSERT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
    if (c.measuring) {
      ASSERT_NO_FATAL_FAILURE(StartTcpDaq(value));
    }
    ASSERT_NO_FATAL_FAILURE(StickATcpPacket());
    xcpfake::TakeCalls();
    Run(kSilence);
    if (c.measuring) {
      ASSERT_EQ(Bound(), kTcpTl);
      Connect();  // the CAN master takes over; the TCP release waits
      ASSERT_EQ(Ask({0xFE}), kOk);
      Run(1);
      ASSERT_EQ(Bound(), XCP_TL_NONE);
    } else {
      ASSERT_EQ(Bound(), kTcpTl);  // ended in silence; the release waits
    }
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
    if (c.reconnect) {
      Rx(kTcp, Group(kConnect));
      n.soAdResult = E_OK;
      Run(2);
      EthSent(0);
      xcpfake::TakeCalls();
      ASSERT_EQ(Bound(), kTcpTl);
      Rx(kTcp, Group({0xFE}));
      EXPECT_THAT(EthSent(0), ElementsAre(kOk));
      Run(10);
      EXPECT_EQ(Bound(), XCP_TL_NONE);
      EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());  // DISCONNECT keeps the connection
      Rx(kTcp, Group(kConnect));
      EXPECT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
    } else {
      // The master's connection ends and the next one is accepted before
      // the packet could leave.
      Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_RECONNECT);
      Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
      n.soAdResult = E_OK;
      Run(10);
      EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
      EXPECT_THAT(EthSent(0), IsEmpty()) << "the old connection's answers sent on the new one";
      Rx(kTcp, Group(kConnect));
      EXPECT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
    }
    EXPECT_EQ(Bound(), kTcpTl);
  }
}

// After a silent master's connection was closed and the server opened
// again, the next master's DISCONNECT keeps its connection.
TEST_F(SessionTest, AfterASilentCloseTheNextMastersDisconnectKeepsItsConnection) {
  Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
  Rx(kTcp, Group(kConnect));
  ASSERT_EQ(EthSent(0).size(), 1u);
  xcpfake::TakeCalls();
  Run(kSilence);
  ASSERT_THAT(xcpfake::TakeCalls(), ElementsAre(kTcpClose));
  Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_OFFLINE);
  Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);  // the next master
  xcpfake::TakeCalls();
  Rx(kTcp, Group(kConnect));
  EXPECT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
  Rx(kTcp, Group({0xFE}));
  EXPECT_THAT(EthSent(0), ElementsAre(kOk));
  Run(10);
  EXPECT_EQ(Bound(), XCP_TL_NONE);
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("GetRemoteAddr(45)"));
  Rx(kTcp, Group(kConnect));
  EXPECT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
}

// The session ends with the TCP connection that carries it (the master
// closed it without DISCONNECT, or TCP gave up on it): its lists stop and
// the next connection is served only after its own CONNECT.
TEST_F(SessionTest, ASessionEndsWithItsTcpConnection) {
  static uint8 value[4] = {2, 7, 1, 8};
  for (SoAd_SoConModeType end : {SOAD_SOCON_RECONNECT, SOAD_SOCON_OFFLINE}) {
    for (bool measuring : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(end) << (measuring ? ", measuring" : ""));
      xcpfake::ResetAndInit();
      Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
      Rx(kTcp, Group(kConnect));
      ASSERT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
      if (measuring) {
        ASSERT_NO_FATAL_FAILURE(StartTcpDaq(value));
      }
      Xcp_SoConModeChg(kTcpCon, end);
      EXPECT_EQ(Bound(), XCP_TL_NONE);
      EXPECT_EQ(Xcp_GetState().XcpState_u8, XCP_STATE_DISCONNECTED);
      Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);  // another client, from any address
      xcpfake::TakeCalls();
      (void)Xcp_EventChannel(1u);
      Run(1);
      Rx(kTcp, Group(kGetStatus));
      Rx(kTcp, Group({0xF4, 4, 0, 0, 0, 0, 0, 0}));
      EXPECT_THAT(EthSent(0), IsEmpty());  // no answer, no DTO
      EXPECT_EQ(Bound(), XCP_TL_NONE);
      Rx(kTcp, Group(kConnect));
      EXPECT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
      Rx(kTcp, Group(kGetStatus));
      EXPECT_THAT(EthSent(0), ElementsAre(Bytes{0xFF, 0, 0, 0, 0, 0}));  // no list running
      xcpfake::TakeCalls();
      Run(10);
      EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());  // the new master keeps its connection
    }
  }
}

// A TCP connection that holds no session (nothing sent, no CONNECT, or
// after DISCONNECT) keeps the one-connection server from other masters for
// 30 s of ECU time at most: then it is closed and the server reopened.
TEST_F(SessionTest, ATcpConnectionWithoutASessionIsClosedAfter30s) {
  struct Case {
    const char* what;
    std::vector<Bytes> packets;  // after the accept
  };
  const std::vector<Case> cases = {
      {"nothing sent", {}},
      {"only commands other than CONNECT", {kGetStatus, {0x12}}},
      {"CONNECT and DISCONNECT", {kConnect, {0xFE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
    for (const Bytes& p : c.packets) Rx(kTcp, Group(p));
    EthSent(0);
    xcpfake::TakeCalls();
    // Packets of its own do not prolong it.
    for (int i = 0; i < 3; ++i) {
      Run(kSilence / 3 - 1);
      Rx(kTcp, Group(kGetStatus));
      EXPECT_THAT(EthSent(0), IsEmpty());
    }
    Run(2);
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
    Run(1);
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kTcpClose));
    Run(kSilence);
    EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());  // once
    Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_OFFLINE);
    EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre("SetRemoteAddr(45,0,65535)", "OpenSoCon(45)"));
  }
  // A session keeps its connection as long as it lasts; without one the
  // 30 s start again when it ends.
  xcpfake::ResetAndInit();
  Xcp_SoConModeChg(kTcpCon, SOAD_SOCON_ONLINE);
  Run(kSilence - 10);
  Rx(kTcp, Group(kConnect));
  ASSERT_THAT(EthSent(0), ElementsAre(kConnectAnswer));
  for (int i = 0; i < 3; ++i) {
    Run(kSilence - 10);
    Rx(kTcp, Group(kGetStatus));
    EXPECT_EQ(EthSent(0).size(), 1u);
  }
  Rx(kTcp, Group({0xFE}));
  EthSent(0);
  xcpfake::TakeCalls();
  Run(kSilence - 1);
  EXPECT_THAT(xcpfake::TakeCalls(), IsEmpty());
  Run(1);
  EXPECT_THAT(xcpfake::TakeCalls(), ElementsAre(kTcpClose));
}

}  // namespace
