// The socket adaptor through its services and the TCP/IP callbacks, with
// this ECU's tables, the real router and recording fakes around.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "ComFakes.h"
#include "PduR.h"
#include "PduR_Types.h"
#include "SoAdFakes.h"
#include "SoAd_Prv.h"

namespace {

using soadfake::Of;

constexpr uint32 Ip(uint32 a, uint32 b, uint32 c, uint32 d) { return (a << 24) | (b << 16) | (c << 8) | d; }

TcpIp_SockAddrInetType Inet(uint32 addr, uint16 port) { return {TCPIP_AF_INET, {addr}, port}; }
TcpIp_SockAddrType* Sa(TcpIp_SockAddrInetType& a) { return reinterpret_cast<TcpIp_SockAddrType*>(&a); }

std::vector<uint8_t> Bytes(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}
std::vector<uint8_t> Header(uint32 id, uint32 len) {
  return {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id),
          uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)};
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<comfake::Det> SoAdDets() {
  std::vector<comfake::Det> out;
  for (const auto& d : comfake::Dets()) {
    if (d.module == SOAD_MODULE_ID) out.push_back(d);
  }
  return out;
}

class SoAdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comfake::Reset();
    soadfake::Reset();
    PduR_State = PDUR_UNINIT;
    PduR_Init(nullptr);
    SoAd_Init(nullptr);
  }
  static const SoAd_DyncSocConfigType_tst* Row(SoAd_SoConIdType c) { return soad::RowOf(c); }
  static SoAd_SoConModeType Mode(SoAd_SoConIdType c) {
    const auto* r = Row(c);
    return r == nullptr ? SOAD_SOCON_OFFLINE : r->socConMode_en;
  }
  static uint8 Sub(SoAd_SoConIdType c) {
    const auto* r = Row(c);
    return r == nullptr ? SOAD_SOCON_IDLE : r->socConSubMode_en;
  }
  static TcpIp_SocketIdType Sock(SoAd_SoConIdType c) { return Row(c)->socketHandleTcpIp_uo; }
  static std::pair<uint32, uint16> Remote(SoAd_SoConIdType c) {
    TcpIp_SockAddrInetType a = Inet(0, 0);
    EXPECT_EQ(SoAd_GetRemoteAddr(c, Sa(a)), E_OK);
    return {a.addr[0], a.port};
  }
  static void Assign(TcpIp_LocalAddrIdType id) { SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_ASSIGNED); }
  static void Rx(TcpIp_SocketIdType s, uint32 addr, uint16 port, std::vector<uint8_t> data) {
    TcpIp_SockAddrInetType from = Inet(addr, port);
    SoAd_RxIndication(s, Sa(from), data.data(), static_cast<uint16>(data.size()));
  }
  // Opens manual connections on an assigned address; one main function.
  static void Open(std::initializer_list<SoAd_SoConIdType> cs, TcpIp_LocalAddrIdType addr) {
    Assign(addr);
    for (auto c : cs) EXPECT_EQ(SoAd_OpenSoCon(c), E_OK);
    SoAd_MainFunction();
  }
  // The DoIP TCP server (group 0) listening on both connections, and a tester accepted.
  static TcpIp_SocketIdType AcceptOnDoIP(uint32 addr, uint16 port, TcpIp_SocketIdType s) {
    TcpIp_SockAddrInetType from = Inet(addr, port);
    EXPECT_EQ(SoAd_TcpAccepted(SoAd_GroupTcpIpSocketId_auo[0], s, Sa(from)), E_OK);
    return s;
  }
  static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ComRx() {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    for (const auto& c : comfake::CallsOf("Com_RxIndication")) out.emplace_back(c.id, c.data);
    return out;
  }
};

// ---- Opening -------------------------------------------------------------------

std::string Describe(const soadfake::Call& c) {
  std::string s = c.fn.substr(6) + " " + std::to_string(c.b);
  if (c.fn == "TcpIp_Bind" || c.fn == "TcpIp_TcpConnect") s += ":" + std::to_string(c.c);
  if (c.fn == "TcpIp_ChangeParameter") {
    for (auto b : c.data) s += " " + std::to_string(b);
  }
  return s;
}

TEST_F(SoAdTest, AutomaticGroupsTakeASocketSetItBindAndListenOrConnect) {
  struct Case {
    TcpIp_LocalAddrIdType addr;
    SoAd_SoConIdType conn;
    std::vector<std::string> calls;  // on the connection's socket, in order
    SoAd_SoConModeType mode;
  };
  const Case cases[] = {
      // UDP, configured remote complete: online at once.
      {0, 5, {"GetSocket 2", "Bind 0:6864"}, SOAD_SOCON_ONLINE},
      // TCP client: Nagle on, connects to its remote.
      {0, 10, {"GetSocket 2", "ChangeParameter 2 1", "Bind 0:6857", "TcpConnect 2687551248:6857"},
       SOAD_SOCON_RECONNECT},
      // TCP server with priority 0 and a receive window of 0.
      {1, 18,
       {"GetSocket 2", "ChangeParameter 1 0", "ChangeParameter 2 1", "ChangeParameter 0 0 0", "Bind 1:6806",
        "TcpListen 1"},
       SOAD_SOCON_RECONNECT},
      // UDP group of two connections: one shared socket, priority 1.
      {3, 20, {"GetSocket 2", "ChangeParameter 1 1", "Bind 3:6000"}, SOAD_SOCON_ONLINE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("connection " + std::to_string(k.conn));
    SetUp();
    Assign(k.addr);
    SoAd_MainFunction();
    ASSERT_NE(Row(k.conn), nullptr);
    const TcpIp_SocketIdType s = Sock(k.conn);
    std::vector<std::string> seen;
    for (const auto& c : soadfake::Calls()) {
      if (c.a == s && c.fn.rfind("TcpIp_", 0) == 0) seen.push_back(Describe(c));
    }
    EXPECT_EQ(seen, k.calls);
    EXPECT_EQ(Mode(k.conn), k.mode);
  }
  // The second connection of the UDP group shares the socket.
  EXPECT_EQ(Sock(21), Sock(20));
  EXPECT_EQ(Of("TcpIp_GetSocket").size(), 4u);  // groups 7, 8, 11, 14 on address 3
}

TEST_F(SoAdTest, WithoutAnAssignedAddressAConnectionWaitsInReconnect) {
  ASSERT_EQ(SoAd_OpenSoCon(4), E_OK);
  SoAd_MainFunction();
  SoAd_MainFunction();
  EXPECT_EQ(Mode(4), SOAD_SOCON_RECONNECT);
  EXPECT_EQ(Sub(4), SOAD_SOCON_CLOSE);
  EXPECT_TRUE(Of("TcpIp_GetSocket").empty());
  Assign(3);
  ASSERT_EQ(SoAd_OpenSoCon(3), E_OK);
  SoAd_MainFunction();
  SoAd_MainFunction();
  // Connection 3 has a complete remote, 4 a wildcard; each change reported once.
  EXPECT_EQ(Mode(3), SOAD_SOCON_ONLINE);
  EXPECT_EQ(Mode(4), SOAD_SOCON_RECONNECT);
  EXPECT_EQ(Sub(4), SOAD_SOCON_BOUND);
  std::vector<std::pair<uint32_t, uint32_t>> modes;
  for (const auto& c : Of("DoIP_SoConModeChg")) modes.emplace_back(c.a, c.b);
  EXPECT_EQ(modes, (std::vector<std::pair<uint32_t, uint32_t>>{{4, SOAD_SOCON_RECONNECT}, {3, SOAD_SOCON_ONLINE}}));
  EXPECT_EQ(Sock(3), Sock(4));  // one socket for the group
  // The address-change callbacks of the DoIP connections were called on assignment.
  EXPECT_EQ(Of("DoIP_LocalIpAddrAssignmentChg").size(), 5u);
}

TEST_F(SoAdTest, ARefusedStepIsRetriedOnTheNextCycle) {
  struct Case {
    const char* refused;
    int times;
    SoAd_SoConIdType conn;
    TcpIp_LocalAddrIdType addr;
    uint8 after;  // submode once the retry succeeded
  };
  const Case cases[] = {
      // Groups 2, 5 and 6 on address 0 each meet a refused socket or bind once.
      {"TcpIp_GetSocket", 3, 5, 0, SOAD_SOCON_ACTIVE},
      {"TcpIp_Bind", 3, 5, 0, SOAD_SOCON_ACTIVE},
      {"TcpIp_TcpConnect", 1, 10, 0, SOAD_SOCON_TCPWAITFORREMOTE},
      {"TcpIp_TcpListen", 1, 11, 0, SOAD_SOCON_TCPWAITFORREMOTE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.refused);
    SetUp();
    soadfake::Refuse(k.refused, k.times);
    Assign(k.addr);
    SoAd_MainFunction();
    EXPECT_NE(Sub(k.conn), k.after);
    EXPECT_EQ(Mode(k.conn), SOAD_SOCON_RECONNECT);
    SoAd_MainFunction();
    SoAd_MainFunction();
    EXPECT_EQ(Sub(k.conn), k.after);
    // A socket once obtained is kept: never a second one for the connection.
    size_t mine = 0;
    for (const auto& c : Of("TcpIp_GetSocket")) mine += (c.a == Sock(k.conn)) ? 1u : 0u;
    EXPECT_EQ(mine, 1u);
  }
}

// ---- Accept and best match -------------------------------------------------------

TEST_F(SoAdTest, DoIPServerGivesTheTesterConnectionZeroAndOthersConnectionOne) {
  Open({0, 1}, 3);
  ASSERT_EQ(Sub(0), SOAD_SOCON_TCPWAITFORREMOTE);
  ASSERT_EQ(Sub(1), SOAD_SOCON_TCPWAITFORREMOTE);
  ASSERT_EQ(Sock(0), Sock(1));
  EXPECT_EQ(Of("TcpIp_TcpListen").at(0).b, 2u);
  const TcpIp_SocketIdType listen = Sock(0);
  struct Case {
    uint32 addr;
    uint16 port;
    TcpIp_SocketIdType sock;
    Std_ReturnType result;
    SoAd_SoConIdType conn;
  };
  const Case cases[] = {
      {Ip(10, 0, 0, 7), 40000, 5, E_OK, 1},         // any address: the wildcard connection
      {Ip(169, 254, 4, 16), 50001, 6, E_OK, 0},     // the tester: its own connection
      {Ip(10, 0, 0, 8), 40001, 7, E_NOT_OK, 0xFF},  // connection 1's remote is filled: no match
  };
  for (const Case& k : cases) {
    TcpIp_SockAddrInetType from = Inet(k.addr, k.port);
    EXPECT_EQ(SoAd_TcpAccepted(listen, k.sock, Sa(from)), k.result) << k.sock;
    if (k.result != E_OK) continue;
    EXPECT_EQ(Mode(k.conn), SOAD_SOCON_ONLINE);
    EXPECT_EQ(Sock(k.conn), k.sock);
    EXPECT_EQ(Remote(k.conn), std::make_pair(k.addr, k.port));
  }
  // The TP receptions were opened as the connections went online.
  EXPECT_EQ(Of("DoIP_SoAdTpStartOfReception").size(), 2u);
}

// DoIP closes a connection and opens it again at once: until the next main
// function the row is CLOSE and OFFLINE, and a tester accepted by TCP/IP in
// between is refused. The refusal must leave the row's wildcard as it was:
// with the refused tester's port kept, each connection would match only a
// connection that is gone, and the server would refuse every tester.
TEST_F(SoAdTest, ATesterRefusedWhileItsConnectionReopensLeavesTheWildcard) {
  Open({0, 1}, 3);
  const TcpIp_SocketIdType listen = Sock(0);
  struct Case {
    SoAd_SoConIdType conn;
    uint32 addr;  // a tester that lands on conn
    std::pair<uint32, uint16> configured;
  };
  const Case cases[] = {
      {0, Ip(169, 254, 4, 16), {Ip(169, 254, 4, 16), 0}},
      {1, Ip(169, 254, 4, 17), {0, 0}},
  };
  TcpIp_SocketIdType s = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.conn);
    TcpIp_SockAddrInetType first = Inet(k.addr, 50000);
    ASSERT_EQ(SoAd_TcpAccepted(listen, s, Sa(first)), E_OK);
    ASSERT_EQ(Sock(k.conn), s);
    ASSERT_EQ(SoAd_CloseSoCon(k.conn, TRUE), E_OK);
    SoAd_MainFunction();
    SoAd_TcpIpEvent(s, TCPIP_TCP_RESET);
    SoAd_MainFunction();
    ASSERT_EQ(Row(k.conn), nullptr);
    ASSERT_EQ(SoAd_OpenSoCon(k.conn), E_OK);
    ASSERT_EQ(Sub(k.conn), SOAD_SOCON_CLOSE);
    TcpIp_SockAddrInetType late = Inet(k.addr, 50001);
    EXPECT_EQ(SoAd_TcpAccepted(listen, static_cast<TcpIp_SocketIdType>(s + 1), Sa(late)), E_NOT_OK);
    EXPECT_EQ(Remote(k.conn), k.configured);
    SoAd_MainFunction();
    EXPECT_EQ(Sub(k.conn), SOAD_SOCON_TCPWAITFORREMOTE);
    EXPECT_EQ(Remote(k.conn), k.configured);
    s = static_cast<TcpIp_SocketIdType>(s + 2);
  }
  // Both connections take their next testers.
  for (const Case& k : cases) {
    TcpIp_SockAddrInetType next = Inet(k.addr, 50002);
    EXPECT_EQ(SoAd_TcpAccepted(listen, s, Sa(next)), E_OK) << k.conn;
    EXPECT_EQ(Sock(k.conn), s);
    EXPECT_EQ(Remote(k.conn), std::make_pair(k.addr, uint16{50002}));
    ++s;
  }
}

TEST_F(SoAdTest, TheListenSocketPassesToAnotherConnectionAndClosesWithTheLast) {
  Open({0, 1}, 3);
  const TcpIp_SocketIdType listen = Sock(0);
  AcceptOnDoIP(Ip(169, 254, 4, 16), 50001, 6);  // connection 0 established
  // Connection 0 closes: its own socket only.
  ASSERT_EQ(SoAd_CloseSoCon(0, FALSE), E_OK);
  SoAd_MainFunction();
  ASSERT_EQ(Of("TcpIp_Close").size(), 1u);
  EXPECT_EQ(Of("TcpIp_Close")[0].a, 6u);
  SoAd_TcpIpEvent(6, TCPIP_TCP_CLOSED);
  SoAd_MainFunction();
  EXPECT_EQ(Mode(0), SOAD_SOCON_OFFLINE);
  EXPECT_EQ(Row(0), nullptr);
  // The listen socket now belongs to connection 1, which still listens.
  EXPECT_EQ(soad::RowOfSocket(listen), Row(1));
  EXPECT_EQ(Sub(1), SOAD_SOCON_TCPWAITFORREMOTE);
  // The last connection closes: the listen socket with it.
  ASSERT_EQ(SoAd_CloseSoCon(1, FALSE), E_OK);
  SoAd_MainFunction();
  ASSERT_EQ(Of("TcpIp_Close").size(), 2u);
  EXPECT_EQ(Of("TcpIp_Close")[1].a, listen);
  SoAd_TcpIpEvent(listen, TCPIP_TCP_CLOSED);
  SoAd_MainFunction();
  EXPECT_EQ(Row(1), nullptr);
  EXPECT_EQ(SoAd_GroupTcpIpSocketId_auo[0], 0xFFFFu);
  // Reopened, the group takes a new listen socket.
  Open({0}, 3);
  size_t tcpSockets = 0;
  for (const auto& c : Of("TcpIp_GetSocket")) tcpSockets += (c.c == TCPIP_IPPROTO_TCP) ? 1u : 0u;
  EXPECT_EQ(tcpSockets, 2u);
  EXPECT_NE(Sock(0), listen);
  EXPECT_EQ(Sub(0), SOAD_SOCON_TCPWAITFORREMOTE);
}

// Every TCP connection TCP/IP still holds belongs to the row that holds it:
// a connection nobody owns is never closed and keeps the group's port from
// a new listener.
void ExpectOwned(std::initializer_list<TcpIp_SocketIdType> sockets) {
  for (TcpIp_SocketIdType h : sockets) {
    const SoAd_DyncSocConfigType_tst* r = soad::RowOfSocket(h);
    ASSERT_NE(r, nullptr) << "socket " << h << " has no owner";
    EXPECT_EQ(r->socketHandleTcpIp_uo, h) << "socket " << h << " is mapped to a row that holds another";
  }
}

// DoIP refuses connection 0's stream, so the adaptor closes the connection
// itself, gracefully, and waits for the closed event while the tester still
// has data to acknowledge; connection 1 stays established. Cycles pass with
// the close request standing, then connection 1's tester leaves, or the
// listener ends: connection 0 keeps its socket until its own closed event,
// and no socket is left without its row.
TEST_F(SoAdTest, AServerConnectionClosingOnItsOwnSocketKeepsItToItsClosedEvent) {
  struct Case {
    const char* what;
    int cycles;  // main functions while connection 0 waits
    bool otherLeaves;  // else the listener ends
  };
  const Case cases[] = {
      {"cycles pass, then the other tester leaves", 2, true},
      {"the listener ends", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    soadfake::TcpEventsInClose(true);
    Open({0, 1}, 3);
    const TcpIp_SocketIdType listen = Sock(0);
    soadfake::SetStartOfReception(BUFREQ_E_NOT_OK);
    AcceptOnDoIP(Ip(169, 254, 4, 16), 50001, 6);
    soadfake::SetStartOfReception(BUFREQ_OK);
    AcceptOnDoIP(Ip(10, 0, 0, 7), 40000, 7);
    SoAd_MainFunction();
    ASSERT_EQ(Sub(0), SOAD_SOCON_WAITFORCLOSE);
    ASSERT_EQ(Mode(0), SOAD_SOCON_ONLINE);
    // The close already asked is not asked again, nor is the connection's
    // socket taken for the listener and handed to connection 1.
    for (int i = 0; i < k.cycles; ++i) SoAd_MainFunction();
    ASSERT_EQ(Of("TcpIp_Close").size(), 1u);
    ExpectOwned({6, 7});
    if (k.otherLeaves) {
      SoAd_TcpIpEvent(7, TCPIP_TCP_FIN_RECEIVED);
      SoAd_TcpIpEvent(7, TCPIP_TCP_CLOSED);
    } else {
      SoAd_TcpIpEvent(listen, TCPIP_TCP_CLOSED);
    }
    SoAd_MainFunction();
    EXPECT_EQ(Sub(0), SOAD_SOCON_WAITFORCLOSE);
    ExpectOwned({6});
    if (!k.otherLeaves) ExpectOwned({7});
    // The tester takes its data and the close completes: connection 0 reopens
    // and takes the next tester.
    SoAd_TcpIpEvent(6, TCPIP_TCP_CLOSED);
    SoAd_MainFunction();
    SoAd_MainFunction();
    EXPECT_EQ(Sub(0), SOAD_SOCON_TCPWAITFORREMOTE);
    AcceptOnDoIP(Ip(169, 254, 4, 16), 50002, 8);
    EXPECT_EQ(Mode(0), SOAD_SOCON_ONLINE);
    ExpectOwned({8});
    if (k.otherLeaves) {
      AcceptOnDoIP(Ip(10, 0, 0, 9), 40001, 9);
      EXPECT_EQ(Mode(1), SOAD_SOCON_ONLINE);
      ExpectOwned({9});
    } else {
      ExpectOwned({7});
    }
  }
}

// DoIP refuses connection 0's stream, so the adaptor closes it gracefully;
// DoIP then closes the connection itself, with an abort. The abort reaches
// TCP/IP (its reset ends the connection at once, no TIME_WAIT) and the
// connection is released; a graceful close asked instead leaves the close
// under way to its closed event. Dropped, the abort left the connection and
// DoIP's connection waiting for TCP's TIME_WAIT (240 s).
TEST_F(SoAdTest, AnAbortAskedWhileAGracefulCloseIsUnderWayEndsTheConnectionAtOnce) {
  for (const boolean abort : {TRUE, FALSE}) {
    SCOPED_TRACE(abort ? "abort" : "graceful");
    SetUp();
    soadfake::TcpEventsInClose(true);
    Open({0, 1}, 3);
    soadfake::SetStartOfReception(BUFREQ_E_NOT_OK);
    AcceptOnDoIP(Ip(169, 254, 4, 16), 50001, 6);
    soadfake::SetStartOfReception(BUFREQ_OK);
    SoAd_MainFunction();
    ASSERT_EQ(Sub(0), SOAD_SOCON_WAITFORCLOSE);
    ASSERT_EQ(Of("TcpIp_Close").size(), 1u);
    ASSERT_EQ(Of("TcpIp_Close")[0].b, uint32_t{FALSE});
    ASSERT_EQ(SoAd_CloseSoCon(0, abort), E_OK);
    SoAd_MainFunction();
    SoAd_MainFunction();
    const std::vector<soadfake::Call> closes = Of("TcpIp_Close");
    if (abort) {
      ASSERT_EQ(closes.size(), 2u);
      EXPECT_EQ(closes[1].a, 6u);
      EXPECT_EQ(closes[1].b, uint32_t{TRUE});
      EXPECT_EQ(Row(0), nullptr);
      EXPECT_EQ(Mode(0), SOAD_SOCON_OFFLINE);
    } else {
      EXPECT_EQ(closes.size(), 1u);
      EXPECT_EQ(Sub(0), SOAD_SOCON_WAITFORCLOSE);
      SoAd_TcpIpEvent(6, TCPIP_TCP_CLOSED);
      SoAd_MainFunction();
      EXPECT_EQ(Row(0), nullptr);
    }
    // The listener stayed with connection 1; connection 0, opened again,
    // takes the next tester.
    ExpectOwned({SoAd_GroupTcpIpSocketId_auo[0]});
    ASSERT_EQ(SoAd_OpenSoCon(0), E_OK);
    SoAd_MainFunction();
    AcceptOnDoIP(Ip(169, 254, 4, 16), 50002, 8);
    EXPECT_EQ(Mode(0), SOAD_SOCON_ONLINE);
  }
}

// Both testers' connections end by a reset while DoIP's close of connection
// 1 waits for the next cycle: connection 1 is ready to close, its socket gone.
// The listener must not pass to it (released on the next cycle, it would
// take the listener's ownership along and leave the group waiting for a
// usable owner for good: both connections offline, every tester refused
// after its handshake).
TEST_F(SoAdTest, TheListenerNeverPassesToAConnectionReadyToClose) {
  soadfake::TcpEventsInClose(true);
  Open({0, 1}, 3);
  AcceptOnDoIP(Ip(169, 254, 4, 16), 50001, 6);
  AcceptOnDoIP(Ip(10, 0, 0, 7), 40000, 7);
  ASSERT_EQ(SoAd_CloseSoCon(1, TRUE), E_OK);
  SoAd_TcpIpEvent(7, TCPIP_TCP_RESET);
  ASSERT_EQ(Sub(1), SOAD_SOCON_READYTOCLOSE);
  SoAd_TcpIpEvent(6, TCPIP_TCP_RESET);
  SoAd_MainFunction();
  ASSERT_EQ(Row(1), nullptr);
  ASSERT_EQ(SoAd_OpenSoCon(1), E_OK);  // DoIP opens its connection again
  SoAd_MainFunction();
  SoAd_MainFunction();
  EXPECT_EQ(Sub(0), SOAD_SOCON_TCPWAITFORREMOTE);
  EXPECT_EQ(Sub(1), SOAD_SOCON_TCPWAITFORREMOTE);
  ASSERT_NE(SoAd_GroupTcpIpSocketId_auo[0], 0xFFFFu);
  EXPECT_EQ(soad::RowOfSocket(SoAd_GroupTcpIpSocketId_auo[0])->socketHandleTcpIp_uo, SoAd_GroupTcpIpSocketId_auo[0]);
  AcceptOnDoIP(Ip(169, 254, 4, 16), 50002, 8);
  AcceptOnDoIP(Ip(10, 0, 0, 9), 40001, 9);
  EXPECT_EQ(Mode(0), SOAD_SOCON_ONLINE);
  EXPECT_EQ(Mode(1), SOAD_SOCON_ONLINE);
}

TEST_F(SoAdTest, CloseAndOpenInOneCycleCloseWinsAndOpenWhileClosingReopens) {
  Open({3}, 3);
  ASSERT_EQ(Mode(3), SOAD_SOCON_ONLINE);
  ASSERT_EQ(SoAd_CloseSoCon(3, FALSE), E_OK);
  ASSERT_EQ(SoAd_OpenSoCon(3), E_OK);  // counts equal: the close wins
  SoAd_MainFunction();  // the UDP closed event comes inside TcpIp_Close
  EXPECT_EQ(Mode(3), SOAD_SOCON_OFFLINE);
  EXPECT_EQ(Row(3), nullptr);
  EXPECT_EQ(SoAd_GroupTcpIpSocketId_auo[1], 0xFFFFu);

  Open({0, 1}, 3);
  const TcpIp_SocketIdType s = AcceptOnDoIP(Ip(169, 254, 4, 16), 50001, 6);
  ASSERT_EQ(SoAd_CloseSoCon(0, FALSE), E_OK);
  SoAd_MainFunction();
  ASSERT_EQ(Sub(0), SOAD_SOCON_WAITFORCLOSE);
  ASSERT_EQ(SoAd_OpenSoCon(0), E_OK);
  SoAd_TcpIpEvent(s, TCPIP_TCP_CLOSED);
  SoAd_MainFunction();
  EXPECT_EQ(Mode(0), SOAD_SOCON_RECONNECT);
  SoAd_MainFunction();
  // Back on the group's listen socket, waiting for the tester.
  EXPECT_EQ(Sub(0), SOAD_SOCON_TCPWAITFORREMOTE);
  EXPECT_EQ(Sock(0), Sock(1));
}

// ---- Reception -------------------------------------------------------------------

TEST_F(SoAdTest, ADatagramFillsTheWildcardOfTheDiscoveryConnection) {
  struct Case {
    bool routed;
    SoAd_SoConModeType mode;
    std::pair<uint32, uint16> remote;
    size_t delivered;
  };
  const Case cases[] = {
      {true, SOAD_SOCON_ONLINE, {Ip(10, 0, 0, 5), 50000}, 1},
      {false, SOAD_SOCON_RECONNECT, {0u, 0u}, 0},  // nothing reached DoIP: back to the wildcard
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.routed);
    SetUp();
    Open({2, 3, 4}, 3);
    ASSERT_EQ(Sub(4), SOAD_SOCON_BOUND);
    if (!k.routed) {
      ASSERT_EQ(SoAd_DisableSpecificRouting(1, 4), E_OK);
    }
    Rx(Sock(4), Ip(10, 0, 0, 5), 50000, Bytes(12));
    EXPECT_EQ(Mode(4), k.mode);
    EXPECT_EQ(Sub(4), k.routed ? SOAD_SOCON_ACTIVE : SOAD_SOCON_BOUND);
    EXPECT_EQ(Remote(4), k.remote);
    const auto got = Of("DoIP_SoAdIfRxIndication");
    ASSERT_EQ(got.size(), k.delivered);
    if (k.delivered != 0u) {
      EXPECT_EQ(got[0].a, 2u);
      EXPECT_EQ(got[0].data, Bytes(12));
    }
  }
}

TEST_F(SoAdTest, HeaderDatagramsAreSplitAndCheckedAgainstTheirLength) {
  const auto pdu1 = Cat({Header(0x64030001u, 4), Bytes(4, 0x10)});
  const auto pdu2 = Cat({Header(0x64030002u, 6), Bytes(6, 0x20)});
  struct Case {
    const char* name;
    std::vector<uint8_t> datagram;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> com;  // Com handle, data
    std::vector<comfake::Det> dets;
  };
  const comfake::Det lengthError{SOAD_MODULE_ID, 0, SOAD_SID_RXINDICATION, SOAD_E_INV_ARG};
  const Case cases[] = {
      {"two PDUs in order", Cat({pdu1, pdu2}), {{107, Bytes(4, 0x10)}, {108, Bytes(6, 0x20)}}, {}},
      {"length 10 with 6 bytes", Cat({pdu1, Header(0x64030002u, 10), Bytes(6)}), {{107, Bytes(4, 0x10)}},
       {lengthError}},
      {"length 0xFFFFFFF8", Cat({Header(0x64030001u, 0xFFFFFFF8u), Bytes(6)}), {}, {lengthError}},
      {"length 0", Cat({Header(0x64030001u, 0), pdu2}), {}, {lengthError}},
      {"trailing 5 bytes", Cat({pdu2, Bytes(5)}), {{108, Bytes(6, 0x20)}}, {lengthError}},
      {"unknown header id skipped", Cat({Header(0x64039999u, 3), Bytes(3), pdu2}), {{108, Bytes(6, 0x20)}},
       {{SOAD_MODULE_ID, 0, SOAD_SID_RXINDICATION, SOAD_E_INV_PDUHEADER_ID}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    Open({22}, 7);
    ASSERT_EQ(Mode(22), SOAD_SOCON_ONLINE);
    comfake::Reset();
    Rx(Sock(22), Ip(10, 3, 0, 12), 1201, k.datagram);
    EXPECT_EQ(ComRx(), k.com);
    EXPECT_EQ(SoAdDets(), k.dets);
  }
}

TEST_F(SoAdTest, TheAcceptanceFilterDropsOtherSenders) {
  Open({22}, 7);
  Rx(Sock(22), Ip(10, 3, 0, 13), 1201, Cat({Header(0x64030001u, 4), Bytes(4)}));
  Rx(Sock(22), Ip(10, 3, 0, 12), 1202, Cat({Header(0x64030001u, 4), Bytes(4)}));
  EXPECT_TRUE(ComRx().empty());
  EXPECT_EQ(Remote(22), std::make_pair(Ip(10, 3, 0, 12), uint16(1201)));
}

TEST_F(SoAdTest, ATcpStreamTakesWhatTheUpperLayerHasRoomFor) {
  Open({0, 1}, 3);
  soadfake::SetRxBufferOffers({512, 0});
  const TcpIp_SocketIdType s = AcceptOnDoIP(Ip(10, 0, 0, 7), 40000, 5);
  ASSERT_EQ(Row(1)->tpReceptionOngoing_b, TRUE);
  Rx(s, Ip(10, 0, 0, 7), 40000, Bytes(600));
  EXPECT_EQ(soadfake::RxCopied(), Bytes(512));
  const auto received = Of("TcpIp_TcpReceived");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].a, s);
  EXPECT_EQ(received[0].b, 512u);
  EXPECT_EQ(Mode(1), SOAD_SOCON_ONLINE);
}

TEST_F(SoAdTest, ReceptionRefusesBadArguments) {
  Open({22}, 7);
  uint8 buf[8] = {};
  TcpIp_SockAddrInetType ok = Inet(Ip(10, 3, 0, 12), 1201);
  struct Case {
    TcpIp_SocketIdType sock;
    TcpIp_SockAddrInetType from;
    uint8* buf;
    uint16 len;
    uint8 error;
  };
  const Case cases[] = {
      {200, ok, buf, 8, SOAD_E_INV_SOCKETID},
      {Sock(22), ok, nullptr, 8, SOAD_E_PARAM_POINTER},
      {Sock(22), ok, buf, 0, SOAD_E_INV_ARG},
      {Sock(22), Inet(0, 1201), buf, 8, SOAD_E_INV_ARG},
      {Sock(22), Inet(Ip(10, 3, 0, 12), 0), buf, 8, SOAD_E_INV_ARG},
      {Sock(22), Inet(Ip(10, 3, 0, 12), 0xFFFF), buf, 8, SOAD_E_INV_ARG},
      {Sock(22), {3u, {Ip(10, 3, 0, 12)}, 1201}, buf, 8, SOAD_E_INV_ARG},
  };
  for (const Case& k : cases) {
    comfake::Reset();
    TcpIp_SockAddrInetType from = k.from;
    SoAd_RxIndication(k.sock, Sa(from), k.buf, k.len);
    EXPECT_EQ(SoAdDets(), (std::vector<comfake::Det>{{SOAD_MODULE_ID, 0, SOAD_SID_RXINDICATION, k.error}}))
        << "case " << (&k - cases);
    EXPECT_TRUE(ComRx().empty());
  }
}

// ---- Transmission ------------------------------------------------------------------

TEST_F(SoAdTest, AnInterfacePduOnAHeaderGroupCarriesItsHeader) {
  Open({23}, 7);
  const auto data = Bytes(20);
  const PduInfoType info = {const_cast<uint8*>(data.data()), 20};
  ASSERT_EQ(SoAd_IfTransmit(18, &info), E_OK);
  const auto sent = Of("TcpIp_UdpTransmit");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].b, Ip(10, 3, 0, 15));
  EXPECT_EQ(sent[0].c, 1202u);
  EXPECT_EQ(sent[0].data, Cat({{0x64, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x14}, data}));
  // The confirmation follows in the next main function, through the router to Com.
  EXPECT_TRUE(comfake::CallsOf("Com_TxConfirmation").empty());
  SoAd_MainFunction();
  ASSERT_EQ(comfake::CallsOf("Com_TxConfirmation").size(), 1u);
  EXPECT_EQ(comfake::CallsOf("Com_TxConfirmation")[0].id, 47u);
  SoAd_MainFunction();
  EXPECT_EQ(comfake::CallsOf("Com_TxConfirmation").size(), 1u);
}

TEST_F(SoAdTest, AFanOutPduLeavesOnEveryEnabledConnection) {
  Open({6, 7, 8}, 3);
  for (SoAd_SoConIdType c : {7, 8}) {
    TcpIp_SockAddrInetType to = Inet(Ip(160, 48, 199, 2), static_cast<uint16>(20000 + c - 6));
    ASSERT_EQ(SoAd_SetRemoteAddr(c, Sa(to)), E_OK);
  }
  const auto data = Bytes(10);
  const PduInfoType info = {const_cast<uint8*>(data.data()), 10};
  // Routing group 4 starts disabled: nothing leaves.
  EXPECT_EQ(SoAd_IfTransmit(6, &info), E_NOT_OK);
  EXPECT_TRUE(Of("TcpIp_UdpTransmit").empty());
  ASSERT_EQ(SoAd_EnableRouting(4), E_OK);
  EXPECT_EQ(SoAd_IfTransmit(6, &info), E_OK);
  const auto sent = Of("TcpIp_UdpTransmit");
  ASSERT_EQ(sent.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].c, 20000u + i);
    EXPECT_EQ(sent[i].data, Cat({Header(0x3039000Bu, 10), data}));
  }
}

TEST_F(SoAdTest, AnInterfacePduOverTcpIsBusyUntilAcknowledged) {
  Assign(0);
  SoAd_MainFunction();
  const TcpIp_SocketIdType s = Sock(10);
  SoAd_TcpConnected(s);
  ASSERT_EQ(Mode(10), SOAD_SOCON_ONLINE);
  const auto data = Bytes(100);
  const PduInfoType info = {const_cast<uint8*>(data.data()), 100};
  soadfake::SetCopyChunk(30);
  ASSERT_EQ(SoAd_IfTransmit(9, &info), E_OK);
  ASSERT_EQ(Of("TcpIp_TcpTransmit").size(), 1u);
  EXPECT_EQ(Of("TcpIp_TcpTransmit")[0].data, data);
  EXPECT_EQ(Row(10)->idxTxPduTable_uo, 9u);
  SoAd_TxConfirmation(s, 60);
  EXPECT_TRUE(comfake::CallsOf("Com_TxConfirmation").empty());
  EXPECT_EQ(Row(10)->idxTxPduTable_uo, 9u);
  // The same PDU again is accepted while its bytes are outstanding.
  ASSERT_EQ(SoAd_IfTransmit(9, &info), E_OK);
  SoAd_TxConfirmation(s, 40);
  EXPECT_TRUE(comfake::CallsOf("Com_TxConfirmation").empty());
  SoAd_TxConfirmation(s, 100);
  ASSERT_EQ(comfake::CallsOf("Com_TxConfirmation").size(), 1u);
  EXPECT_EQ(comfake::CallsOf("Com_TxConfirmation")[0].id, 83u);
  EXPECT_EQ(Row(10)->idxTxPduTable_uo, 0xFFFFu);
}

TEST_F(SoAdTest, AnUnacknowledgedInterfacePduOverTcpBlocksAnotherPdu) {
  // This ECU sends one PDU per TCP connection: a copy of its tables where Tx
  // PDU 10 (own pending slot) goes to connection 10 as well.
  static SoAd_TxPduConfigType_tst tx[SOAD_NUM_TX_PDUS];
  static SoAd_ConfigType cfg;
  std::memcpy(tx, SoAd_ConfigSet.SoAd_TxPduConfig_cpst, sizeof tx);
  tx[10].PduRouteDestConf_cpst = tx[9].PduRouteDestConf_cpst;
  cfg = SoAd_ConfigSet;
  cfg.SoAd_TxPduConfig_cpst = tx;
  SoAd_Init(&cfg);
  Assign(0);
  SoAd_MainFunction();
  const TcpIp_SocketIdType s = Sock(10);
  SoAd_TcpConnected(s);
  const auto data = Bytes(50);
  const PduInfoType info = {const_cast<uint8*>(data.data()), 50};
  ASSERT_EQ(SoAd_IfTransmit(9, &info), E_OK);
  EXPECT_EQ(SoAd_IfTransmit(10, &info), E_NOT_OK);
  SoAd_TxConfirmation(s, 49);
  EXPECT_EQ(SoAd_IfTransmit(10, &info), E_NOT_OK);
  SoAd_TxConfirmation(s, 1);
  EXPECT_EQ(comfake::CallsOf("Com_TxConfirmation").size(), 1u);
  EXPECT_EQ(SoAd_IfTransmit(10, &info), E_OK);
  EXPECT_EQ(Of("TcpIp_TcpTransmit").size(), 2u);
  SoAd_Init(nullptr);
}

TEST_F(SoAdTest, ATpResponseOnTheDoIPGroupIsConfirmedWhenCopied) {
  Open({0, 1}, 3);
  const TcpIp_SocketIdType s = AcceptOnDoIP(Ip(10, 0, 0, 7), 40000, 5);
  const auto response = Bytes(1000);
  soadfake::SetTxData(response);
  soadfake::SetCopyChunk(400);
  const PduInfoType info = {nullptr, 1000};
  ASSERT_EQ(SoAd_TpTransmit(1, &info), E_OK);
  EXPECT_TRUE(Of("TcpIp_TcpTransmit").empty());
  SoAd_MainFunction();
  const auto sent = Of("TcpIp_TcpTransmit");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].a, s);
  EXPECT_EQ(sent[0].b, 1000u);
  EXPECT_EQ(sent[0].data, response);
  EXPECT_EQ(Of("DoIP_SoAdTpCopyTxData").size(), 3u);
  const auto conf = Of("DoIP_SoAdTpTxConfirmation");
  ASSERT_EQ(conf.size(), 1u);
  EXPECT_EQ(conf[0].a, 4u);
  EXPECT_EQ(conf[0].b, E_OK);
  // Acknowledgements later change nothing.
  SoAd_TxConfirmation(s, 1000);
  EXPECT_EQ(Of("DoIP_SoAdTpTxConfirmation").size(), 1u);
  EXPECT_EQ(Row(1)->tpTransmissionOnGoing_b, FALSE);
}

TEST_F(SoAdTest, TransmissionRefusals) {
  Open({23}, 7);
  const auto data = Bytes(30);
  const PduInfoType ok = {const_cast<uint8*>(data.data()), 20};
  const PduInfoType tooLong = {const_cast<uint8*>(data.data()), 23};
  const PduInfoType noData = {nullptr, 20};
  struct Case {
    PduIdType id;
    const PduInfoType* info;
    uint8 error;  // 0: none reported
  };
  const Case cases[] = {
      {19, &tooLong, SOAD_E_INV_ARG},  // Tx PDU 19 holds 22 bytes
      {18, &noData, SOAD_E_INV_ARG},
      {0, &ok, SOAD_E_INV_ARG},        // a TP PDU
      {46, &ok, SOAD_E_INV_PDUID},
      {18, nullptr, SOAD_E_PARAM_POINTER},
      {21, &ok, 0},                    // connection 26 never opened
  };
  for (const Case& k : cases) {
    comfake::Reset();
    EXPECT_EQ(SoAd_IfTransmit(k.id, k.info), E_NOT_OK) << "case " << (&k - cases);
    std::vector<comfake::Det> want;
    if (k.error != 0u) want.push_back({SOAD_MODULE_ID, 0, SOAD_SID_IFTRANSMIT, k.error});
    EXPECT_EQ(SoAdDets(), want) << "case " << (&k - cases);
  }
  EXPECT_TRUE(Of("TcpIp_UdpTransmit").empty());
}

// ---- Routing groups -------------------------------------------------------------------

TEST_F(SoAdTest, RoutingGroupsStartAsConfigured) {
  const std::set<int> disabled = {4, 5, 6, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28, 29};
  for (SoAd_RoutingGroupIdType g = 0; g < 34; ++g) {
    const auto& m = SoAd_ConfigSet.SoAd_RoutingGroupSoConStructMap_cpst[g];
    for (uint16 i = 0; i < m.numOfSoConIdMapped_uo; ++i) {
      EXPECT_EQ(m.routingGrpSoConMap_pst[i].rg_status_b, disabled.count(g) ? FALSE : TRUE) << "group " << g;
    }
  }
}

TEST_F(SoAdTest, DisablingServiceDiscoveryStopsItBothWaysAndASpecificEnableReopensOneConnection) {
  Assign(5);
  Open({14, 15, 16}, 7);
  TcpIp_SockAddrInetType multicast = Inet(Ip(239, 0, 0, 1), 30490);
  ASSERT_EQ(SoAd_SetRemoteAddr(14, Sa(multicast)), E_OK);
  const auto sdMessage = Cat({Header(0xFFFF8100u, 4), Bytes(4)});
  const auto data = Bytes(16);
  const PduInfoType offer = {const_cast<uint8*>(data.data()), 16};
  struct Step {
    const char* name;
    std::function<void()> act;
    size_t sent;                    // transmissions of Tx PDU 13 on connection 14
    std::vector<uint32_t> received;  // service-discovery handles that got the messages
  };
  const Step steps[] = {
      {"as configured", [] {}, 1, {1, 0}},
      {"group 13 disabled", [] { EXPECT_EQ(SoAd_DisableRouting(13), E_OK); }, 0, {}},
      {"re-enabled on connection 15", [] { EXPECT_EQ(SoAd_EnableSpecificRouting(13, 15), E_OK); }, 0, {1}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    st.act();
    soadfake::Reset();
    (void)SoAd_IfTransmit(13, &offer);
    Rx(Sock(15), Ip(10, 3, 0, 77), 30490, sdMessage);
    Rx(Sock(16), Ip(10, 3, 0, 77), 30490, sdMessage);
    EXPECT_EQ(Of("TcpIp_UdpTransmit").size(), st.sent);
    std::vector<uint32_t> got;
    for (const auto& c : Of("Sd_RxIndication")) got.push_back(c.a);
    EXPECT_EQ(got, st.received);
  }
  EXPECT_EQ(SoAd_EnableSpecificRouting(13, 17), E_NOT_OK);  // not a member
}

// ---- Safety and the small services ------------------------------------------------------

TEST_F(SoAdTest, RemoteAddressServicesRefuseTheDhcpPortsAndAutomaticGroups) {
  struct Case {
    SoAd_SoConIdType conn;
    uint16 port;
    Std_ReturnType result;
  };
  const Case cases[] = {{45, 67, E_NOT_OK}, {45, 68, E_NOT_OK}, {45, 5555, E_OK}, {5, 5555, E_NOT_OK}};
  for (const Case& k : cases) {
    TcpIp_SockAddrInetType a = Inet(Ip(10, 0, 0, 1), k.port);
    EXPECT_EQ(SoAd_SetRemoteAddr(k.conn, Sa(a)), k.result) << k.port;
    SoAd_SoConIdType assigned = 0xFF;
    if (k.conn == 45) {
      EXPECT_EQ(SoAd_SetUniqueRemoteAddr(k.conn, Sa(a), &assigned), k.result) << k.port;
    }
  }
  // A port of 0xFFFF with a real address stands for any port.
  TcpIp_SockAddrInetType any = Inet(Ip(10, 0, 0, 1), 0xFFFF);
  EXPECT_EQ(SoAd_SetRemoteAddr(45, Sa(any)), E_OK);
  EXPECT_EQ(any.port, 0u);
  EXPECT_EQ(Remote(45), std::make_pair(Ip(10, 0, 0, 1), uint16(0)));
}

TEST_F(SoAdTest, TriggerTransmissionSendsNothingBeyondTheStagingBuffer) {
  // This ECU configures no trigger-transmit function: a copy of its tables with one.
  static const SoAd_IfTriggerTransmitFct triggers[2] = {nullptr, soadfake::TriggerTransmit};
  static SoAd_ConfigType cfg;
  cfg = SoAd_ConfigSet;
  cfg.SoAd_IfTriggerTransmitCallbacks_cpst = triggers;
  SoAd_Init(&cfg);
  Open({23, 24}, 7);
  struct Case {
    uint16 length;
    size_t sent;
  };
  // Tx PDUs 18 and 19 on connection 23, 20 on connection 24, all with the header.
  const Case cases[] = {{20, 3}, {1604, 3}, {1605, 0}, {0, 0}};
  for (const Case& k : cases) {
    soadfake::Reset();
    soadfake::SetTriggerLength(k.length);
    ASSERT_EQ(SoAd_IfRoutingGroupTransmit(30), E_OK);
    SoAd_MainFunction();
    const auto sent = Of("TcpIp_UdpTransmit");
    EXPECT_EQ(sent.size(), k.sent) << k.length;
    const auto h = Header(0, k.length);
    for (const auto& s : sent) {
      ASSERT_EQ(s.data.size(), k.length + 8u);
      EXPECT_EQ(std::vector<uint8_t>(s.data.begin() + 4, s.data.begin() + 8),
                std::vector<uint8_t>(h.begin() + 4, h.end()));
    }
  }
  SoAd_Init(nullptr);
  EXPECT_EQ(SoAd_IfRoutingGroupTransmit(13), E_NOT_OK);  // not triggerable
  EXPECT_EQ(SoAdDets().back().api, SOAD_SID_IFROUTINGGROUPTRANSMIT);
}

TEST_F(SoAdTest, InitialisationAndSmallServices) {
  SoAd_ConfigType broken = SoAd_ConfigSet;
  broken.SoAd_RxPduConfig_cpst = nullptr;
  comfake::Reset();
  SoAd_Init(&broken);
  const PduInfoType info = {nullptr, 0};
  EXPECT_EQ(SoAd_IfTransmit(5, &info), E_NOT_OK);
  EXPECT_EQ(SoAdDets(), (std::vector<comfake::Det>{{SOAD_MODULE_ID, 0, SOAD_SID_INIT, SOAD_E_INIT_FAILED},
                                                   {SOAD_MODULE_ID, 0, SOAD_SID_IFTRANSMIT, SOAD_E_NOTINIT}}));
  SoAd_Init(nullptr);
  Std_VersionInfoType v = {};
  SoAd_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 56u);
  EXPECT_EQ(v.sw_major_version, 3u);
  SoAd_SoConIdType c = 0xFF;
  EXPECT_EQ(SoAd_GetSoConId(11, &c), E_OK);  // group 7 has one connection
  EXPECT_EQ(c, 12u);
  EXPECT_EQ(SoAd_GetSoConId(6, &c), E_NOT_OK);  // three destinations
  TcpIp_SockAddrInetType local = Inet(0, 0);
  EXPECT_EQ(SoAd_GetLocalAddr(45, Sa(local), nullptr, nullptr), E_NOT_OK);  // never opened
  EXPECT_EQ(local.addr[0], Ip(160, 48, 199, 30));
  Open({45}, 3);
  EXPECT_EQ(SoAd_GetLocalAddr(45, Sa(local), nullptr, nullptr), E_OK);
  EXPECT_EQ(local.port, 37000u);
}

}  // namespace
