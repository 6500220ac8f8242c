// DoIP with this ECU's configuration against a fake socket adaptor that
// reports mode changes as the real one does (a wildcard remote given back
// turns an ONLINE connection to RECONNECT at once) and streams TCP as it
// does (a size query, then pieces of at most the offered size; what is not
// taken stays with the tester), and a fake router's DoIP side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dcm.h"
#include "DoIP_Prv.h"
#include "Os.h"
#include "PduR.h"
#include "Rte_DoIP.h"
#include "SoAd.h"

using Bytes = std::vector<uint8>;
using ::testing::Contains;
using ::testing::Not;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct Sent {
  PduIdType pdu;
  Bytes data;
};

// A routing-activation callback: counts calls, answers pending a number
// of times, then with its result and flag.
struct RaFake {
  int calls = 0;
  int pending = 0;
  Std_ReturnType ret = E_OK;
  boolean flag = TRUE;
};

// The router's DoIP side.
struct Router {
  BufReq_ReturnType sorResult = BUFREQ_OK;
  PduLengthType size = 4095;  // offered at the start and after each copy
  std::vector<std::string> events;  // "sor(0,2)", "rxind(0,0)", "txconf(0,0)"
  Bytes first;                      // the data shown at the start of reception
  Bytes rx;                         // the request's data as delivered
  Bytes tx;                         // the response to be pulled
  size_t txPos = 0;
};

struct Fake {
  std::vector<Sent> sent;
  std::vector<std::string> calls;  // "open(3)", "close(3)", "request(3,2)", "release(3)", "remote(4)"
  std::vector<std::pair<uint8, uint8>> det;
  std::map<SoAd_SoConIdType, SoAd_SoConModeType> mode;
  int refuseTransmit = 0;
  bool vinOk = true;
  bool gidOk = true;
  Bytes vin = Bytes{'W', 'V', 'E', 'C', 'U', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '4', '6'};
  // TCP: transmissions asked of the adaptor, the messages pulled per DoIP
  // connection, the bytes a tester sent that were not taken yet.
  std::vector<PduIdType> tpTx;
  bool refuseTpTransmit = false;
  size_t txChunk = 100000;
  std::map<PduIdType, std::vector<Bytes>> wire;
  std::map<PduIdType, Bytes> unacked;
  // Tarvo authentication and confirmation, Kestrum's, the test layer's.
  RaFake ra[6];
  Router router;
};
Fake g;

// Tx PDU -> socket connection, as in the socket adaptor's tables.
const std::map<PduIdType, SoAd_SoConIdType> kSoConOfTxPdu = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 2}};

constexpr SoAd_SoConIdType kSoConAddress = 3;   // connection 0
constexpr SoAd_SoConIdType kSoConAnnounce = 2;  // connection 1
constexpr SoAd_SoConIdType kSoConAny = 4;       // connection 2
constexpr PduIdType kRxConn0 = 0, kRxAnnounce = 1, kRxAny = 2;
constexpr PduIdType kTxConn0 = 2, kTxAnnounce = 4, kTxAny = 3;

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 module, uint8, uint8 sid, uint8 error) {
  if (module == DOIP_MODULE_ID) g.det.emplace_back(sid, error);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}

Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr) {
  auto it = kSoConOfTxPdu.find(TxPduId);
  if (it == kSoConOfTxPdu.end()) return E_NOT_OK;
  *SoConIdPtr = it->second;
  return E_OK;
}
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType id) {
  g.calls.push_back("open(" + std::to_string(id) + ")");
  return E_OK;
}
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType id, boolean abort) {
  g.calls.push_back("close(" + std::to_string(id) + (abort ? ",abort)" : ")"));
  return E_OK;
}
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType id, TcpIp_IpAddrAssignmentType type,
                                            const TcpIp_SockAddrType*, uint8, const TcpIp_SockAddrType*) {
  g.calls.push_back("request(" + std::to_string(id) + "," + std::to_string(type) + ")");
  return E_OK;
}
Std_ReturnType SoAd_ReleaseIpAddrAssignment(SoAd_SoConIdType id) {
  g.calls.push_back("release(" + std::to_string(id) + ")");
  return E_OK;
}
Std_ReturnType SoAd_ReadDhcpHostNameOption(SoAd_SoConIdType, uint8*, uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_WriteDhcpHostNameOption(SoAd_SoConIdType, uint8, const uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_IfTransmit(PduIdType id, const PduInfoType* info) {
  if (g.refuseTransmit > 0) {
    --g.refuseTransmit;
    return E_NOT_OK;
  }
  g.sent.push_back({id, Bytes(info->SduDataPtr, info->SduDataPtr + info->SduLength)});
  return E_OK;
}
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* addr) {
  const auto* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(addr);
  g.calls.push_back("remote(" + std::to_string(id) + "," + std::to_string(in->addr[0]) + ":" +
                    std::to_string(in->port) + ")");
  if (g.mode[id] == SOAD_SOCON_ONLINE && (in->addr[0] == 0u || in->port == 0u)) {
    g.mode[id] = SOAD_SOCON_RECONNECT;
    DoIP_SoConModeChg(id, SOAD_SOCON_RECONNECT);
  }
  return E_OK;
}

Std_ReturnType Dcm_GetVin(uint8* vin) {
  if (!g.vinOk) return E_NOT_OK;
  std::memcpy(vin, g.vin.data(), 17);
  return E_OK;
}

Std_ReturnType Rte_Call_DoIP_CBGetGID_GetGID(uint8* data) {
  if (!g.gidOk) return E_NOT_OK;
  const uint8 gid[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(data, gid, 6);
  return E_OK;
}
Std_ReturnType Rte_Call_DoIP_CBGetPowerMode_GetPowerMode(DoIP_PowerStateType* state) {
  *state = 0u;
  return E_OK;
}
Std_ReturnType Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization(void) { return E_OK; }
#define RA_FAKE(name, idx, resType)                 \
  Std_ReturnType name(boolean* flag, const uint8*, resType) { \
    RaFake& f = g.ra[idx];                         \
    ++f.calls;                                     \
    if (f.pending > 0) {                           \
      --f.pending;                                 \
      return 0x10;                                 \
    }                                              \
    *flag = f.flag;                                \
    return f.ret;                                  \
  }
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication, 0, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation, 1, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication, 2, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation, 3, const uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication, 4, uint8*)
RA_FAKE(Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation, 5, uint8*)
#undef RA_FAKE

Std_ReturnType SoAd_TpTransmit(PduIdType id, const PduInfoType*) {
  if (g.refuseTpTransmit) return E_NOT_OK;
  g.tpTx.push_back(id);
  return E_OK;
}

BufReq_ReturnType PduR_DoIPStartOfReception(PduIdType id, PduInfoType* info, PduLengthType length,
                                            PduLengthType* size) {
  g.router.events.push_back("sor(" + std::to_string(id) + "," + std::to_string(length) + ")");
  g.router.first.assign(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  *size = g.router.size;
  return g.router.sorResult;
}
BufReq_ReturnType PduR_DoIPCopyRxData(PduIdType, PduInfoType* info, PduLengthType* size) {
  g.router.rx.insert(g.router.rx.end(), info->SduDataPtr, info->SduDataPtr + info->SduLength);
  *size = g.router.size;
  return BUFREQ_OK;
}
void PduR_DoIPRxIndication(PduIdType id, Std_ReturnType r) {
  g.router.events.push_back("rxind(" + std::to_string(id) + "," + std::to_string(r) + ")");
}
BufReq_ReturnType PduR_DoIPCopyTxData(PduIdType, PduInfoType* info, RetryInfoType*, PduLengthType* available) {
  Router& r = g.router;
  const size_t n = std::min<size_t>(info->SduLength, r.tx.size() - r.txPos);
  if (n != 0) std::memcpy(info->SduDataPtr, r.tx.data() + r.txPos, n);
  r.txPos += n;
  *available = static_cast<PduLengthType>(r.tx.size() - r.txPos);
  return BUFREQ_OK;
}
void PduR_DoIPTxConfirmation(PduIdType id, Std_ReturnType r) {
  g.router.events.push_back("txconf(" + std::to_string(id) + "," + std::to_string(r) + ")");
}
}

namespace {

Bytes Header(uint16 type, uint32 length, uint8 version = 0x02, uint8 inverse = 0xFD) {
  return {version,
          inverse,
          static_cast<uint8>(type >> 8),
          static_cast<uint8>(type),
          static_cast<uint8>(length >> 24),
          static_cast<uint8>(length >> 16),
          static_cast<uint8>(length >> 8),
          static_cast<uint8>(length)};
}

Bytes Message(uint16 type, const Bytes& payload) {
  Bytes m = Header(type, static_cast<uint32>(payload.size()));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

Bytes Nack(uint8 code) { return Message(0x0000, {code}); }

uint16 TypeOf(const Bytes& m) { return static_cast<uint16>((m[2] << 8) | m[3]); }

class DoIPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g = Fake{};
    DoIP_Init(nullptr);
  }

  // A socket connection changes mode as the socket adaptor reports it.
  void Mode(SoAd_SoConIdType id, SoAd_SoConModeType m) {
    g.mode[id] = m;
    DoIP_SoConModeChg(id, m);
  }

  void Cycles(int n) {
    for (int i = 0; i < n; ++i) DoIP_MainFunction();
  }

  // Line on, address assigned, every connection asked open; the wildcard
  // connection reports RECONNECT as the socket adaptor does at its opening.
  void Activate() {
    DoIP_ActivationLineSwitchActive();
    Cycles(1);
    DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
    Cycles(1);
    Mode(kSoConAny, SOAD_SOCON_RECONNECT);
    g.calls.clear();
  }

  // A tester's datagram on the wildcard connection: adopting its sender
  // brings the connection ONLINE just before the datagram is delivered.
  void FromTester(const Bytes& datagram) {
    if (g.mode[kSoConAny] != SOAD_SOCON_ONLINE) Mode(kSoConAny, SOAD_SOCON_ONLINE);
    Rx(kRxAny, datagram);
  }

  static void Rx(PduIdType id, const Bytes& datagram) {
    // Exactly the datagram's bytes on the heap: the sanitizers catch any read
    // beyond them.
    std::vector<uint8> copy(datagram);
    PduInfoType info{};
    info.SduDataPtr = copy.data();
    info.SduLength = static_cast<PduLengthType>(copy.size());
    DoIP_SoAdIfRxIndication(id, &info);
  }

  static std::vector<Sent> SentOn(PduIdType pdu) {
    std::vector<Sent> out;
    for (const Sent& s : g.sent) {
      if (s.pdu == pdu) out.push_back(s);
    }
    return out;
  }

  static Bytes Identification(const Bytes& vin, uint8 sync) {
    Bytes p(vin);
    p.insert(p.end(), {0x00, 0x01, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 0x00, sync});
    return Message(0x0004, p);
  }
};

TEST_F(DoIPTest, ActivationLineRequestsTheAddressOnceAndOpensOnlyOnceAssigned) {
  Cycles(3);
  EXPECT_TRUE(g.calls.empty());
  DoIP_ActivationLineSwitchActive();
  Cycles(3);
  EXPECT_THAT(g.calls, ElementsAre("request(3,2)", "request(3,3)"));
  g.calls.clear();
  // Another DoIP socket connection's report does not carry the address.
  DoIP_LocalIpAddrAssignmentChg(0, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(1);
  EXPECT_TRUE(g.calls.empty());
  DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(2);
  EXPECT_THAT(g.calls, ElementsAre("open(3)", "open(2)", "open(4)", "open(0)", "open(1)"));
  EXPECT_TRUE(g.det.empty());
}

TEST_F(DoIPTest, SwitchingOffClosesReleasesAndOnAgainRequestsAnew) {
  Activate();
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 2u);
  DoIP_ActivationLineSwitchInactive();
  Cycles(1);
  // Both open-requested and active connections are closed; the address stays
  // until no UDP connection is active.
  EXPECT_THAT(g.calls, ElementsAre("close(3,abort)", "close(2,abort)", "close(4,abort)", "close(0,abort)",
                                   "close(1,abort)", "release(3)"));
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  g.calls.clear();
  for (SoAd_SoConIdType id : {0, 1, 2, 3, 4}) Mode(id, SOAD_SOCON_OFFLINE);
  Cycles(2);
  EXPECT_TRUE(g.calls.empty());
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  // The address is still marked assigned (the release's report came while
  // the line was off), so the connections reopen at once.
  EXPECT_THAT(g.calls, ElementsAre("request(3,2)", "request(3,3)", "open(3)", "open(2)", "open(4)", "open(0)",
                                   "open(1)"));
  // Only the reports refused while the line was off.
  for (const auto& d : g.det) EXPECT_EQ(d.second, DOIP_E_ACTIVATION_LINE);
}

TEST_F(DoIPTest, ReconnectBeforeOnlineUncountsNothing) {
  Activate();  // the wildcard connection reported RECONNECT while open-requested
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAnnounce, SOAD_SOCON_RECONNECT);
  Mode(kSoConAnnounce, SOAD_SOCON_RECONNECT);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 2u);
  EXPECT_TRUE(g.det.empty());
}

// A connection DoIP closes reports RECONNECT before its close is taken (the
// socket adaptor reopening it on its own), so DoIP opens it again at once;
// the close still counted then wins over that open and the socket adaptor
// releases the connection, OFFLINE. Whatever takes a connection OFFLINE,
// DoIP asks for it again.
TEST_F(DoIPTest, AConnectionReportedOfflineIsOpenedAgain) {
  Activate();
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  DoIP_ActivationLineSwitchInactive();
  Cycles(1);
  DoIP_ActivationLineSwitchActive();
  Mode(kSoConAddress, SOAD_SOCON_RECONNECT);  // the close requested, not yet taken
  g.calls.clear();
  Cycles(1);
  EXPECT_THAT(g.calls, Contains("open(3)"));
  g.calls.clear();
  Mode(kSoConAddress, SOAD_SOCON_OFFLINE);
  Cycles(1);
  EXPECT_THAT(g.calls, Contains("open(3)"));
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 1u);
  // A connection waiting in RECONNECT is the socket adaptor's to reopen: not asked again.
  g.calls.clear();
  Mode(kSoConAddress, SOAD_SOCON_RECONNECT);
  Cycles(1);
  EXPECT_THAT(g.calls, Not(Contains("open(3)")));
}

TEST_F(DoIPTest, NineAnnouncementsOneSecondApartThenNone) {
  Activate();
  Cycles(1);  // GID synchronisation triggered
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  std::vector<int> at;
  for (int cycle = 1; cycle <= 2000; ++cycle) {
    const size_t before = g.sent.size();
    Cycles(1);
    if (g.sent.size() != before) at.push_back(cycle);
  }
  EXPECT_THAT(at, ElementsAre(100, 200, 300, 400, 500, 600, 700, 800, 900));
  for (const Sent& s : g.sent) {
    EXPECT_EQ(s.pdu, kTxAnnounce);
    EXPECT_EQ(s.data, Identification(g.vin, 0x00));
  }
}

TEST_F(DoIPTest, AnnouncementFallsBackToConfiguredGidAndFilledVin) {
  g.vinOk = false;
  g.gidOk = false;
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  DoIP_LocalIpAddrAssignmentChg(kSoConAddress, TCPIP_IPADDR_STATE_ASSIGNED);
  Cycles(1);
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Cycles(100);
  ASSERT_EQ(g.sent.size(), 1u);
  Bytes expected = Identification(Bytes(17, 0xAA), 0x00);  // GID synchronised, VIN not ready
  std::fill(expected.begin() + 33, expected.begin() + 39, 0x55);
  EXPECT_EQ(g.sent[0].data, expected);
  // The VIN is asked again until the diagnostic manager has it.
  g.vinOk = true;
  Cycles(100);
  ASSERT_EQ(g.sent.size(), 2u);
  EXPECT_TRUE(std::equal(g.vin.begin(), g.vin.end(), g.sent[1].data.begin() + 8));
}

TEST_F(DoIPTest, RefusedTransmissionIsRetriedNextCycle) {
  Activate();
  Mode(kSoConAnnounce, SOAD_SOCON_ONLINE);
  Cycles(99);
  g.refuseTransmit = 3;
  Cycles(3);
  EXPECT_TRUE(g.sent.empty());
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  Cycles(97);
  EXPECT_EQ(g.sent.size(), 2u);  // the next one still on its tick
}

TEST_F(DoIPTest, WildcardConnectionAnswersEachTesterAndNeverAnnounces) {
  Activate();
  for (int tester = 0; tester < 2; ++tester) {
    FromTester(Header(0x0001, 0));
    int cycles = 0;
    while (g.sent.size() == static_cast<size_t>(tester) && cycles < 1000) {
      Cycles(1);
      ++cycles;
    }
    // Taken up by the first main function, answered at the tick 100 cycles
    // later.
    EXPECT_LE(cycles, 101);
    // The remote goes back to the wildcard in the cycle of the answer.
    EXPECT_EQ(g.calls.back(), "remote(4,0:0)");
    EXPECT_EQ(g.mode[kSoConAny], SOAD_SOCON_RECONNECT);
    EXPECT_EQ(DoIP_NumOfActiveUDPConnections, 0u);
  }
  Cycles(1500);
  ASSERT_EQ(g.sent.size(), 2u);
  for (const Sent& s : g.sent) {
    EXPECT_EQ(s.pdu, kTxAny);
    EXPECT_EQ(TypeOf(s.data), 0x0004);
  }
  EXPECT_TRUE(g.det.empty());
}

TEST_F(DoIPTest, IdentificationByEidAndVinAnsweredInTheNextCycleOrNever) {
  Activate();
  struct Case {
    Bytes request;
    bool answered;
  } cases[] = {
      {Message(0x0002, {0, 0, 0, 0, 0, 1}), true},
      {Message(0x0002, {0, 0, 0, 0, 0, 2}), false},
      {Message(0x0003, g.vin), true},
      {Message(0x0003, Bytes(17, 'X')), false},
  };
  for (const Case& c : cases) {
    g.sent.clear();
    g.calls.clear();
    FromTester(c.request);
    Cycles(1);
    if (c.answered) {
      ASSERT_EQ(g.sent.size(), 1u);
      EXPECT_EQ(g.sent[0].data, Identification(g.vin, 0x00));
    } else {
      EXPECT_TRUE(g.sent.empty());
    }
    // Answered or not, the tester is let go in the same cycle.
    EXPECT_THAT(g.calls, ElementsAre("remote(4,0:0)"));
  }
}

TEST_F(DoIPTest, EntityStatusAndPowerMode) {
  Activate();
  FromTester(Header(0x4001, 0));
  Cycles(1);
  FromTester(Header(0x4003, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 2u);
  EXPECT_EQ(g.sent[0].data, Message(0x4002, {1, 2, 0, 0x00, 0x00, 0x0F, 0xFF}));
  EXPECT_EQ(g.sent[1].data, Message(0x4004, {0}));
}

TEST_F(DoIPTest, HeaderNegativeAcknowledges) {
  Activate();
  struct Case {
    const char* what;
    Bytes datagram;
    std::vector<Bytes> answers;  // in order of sending
  } cases[] = {
      {"default version on identification", Header(0x0001, 0, 0xFF, 0x00), {Identification(g.vin, 0x00)}},
      {"default version on entity status", Header(0x4001, 0, 0xFF, 0x00), {Nack(0x00)}},
      {"inverse version wrong", Header(0x4001, 0, 0x02, 0xFC), {Nack(0x00)}},
      {"routing activation on UDP", Message(0x0005, Bytes(7, 0)), {Nack(0x01)}},
      {"diagnostic message on UDP", Message(0x8001, Bytes(6, 0)), {Nack(0x01)}},
      {"payload length 4096", Header(0x4001, 4096), {Nack(0x02)}},
      {"identification with a payload", Message(0x0001, {0}), {Nack(0x04)}},
      {"EID of 5 bytes", Message(0x0002, Bytes(5, 0)), {Nack(0x04)}},
      {"7-byte datagram", Bytes{0x02, 0xFD, 0x00, 0x01, 0x00, 0x00, 0x00}, {Nack(0x00)}},
      {"another entity's announcement", Identification(Bytes(17, 'Z'), 0x00), {Nack(0x03)}},
      {"two requests in one datagram",
       [] {
         Bytes two = Header(0x4001, 0);
         Bytes second = Header(0x4003, 0);
         two.insert(two.end(), second.begin(), second.end());
         return two;
       }(),
       {Nack(0x03), Message(0x4002, {1, 2, 0, 0, 0, 0x0F, 0xFF})}},
      {"header announces more than the datagram holds",
       [] {
         Bytes d = Header(0x0002, 6);
         d.insert(d.end(), {0, 0});
         return d;
       }(),
       {Nack(0x04)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.sent.clear();
    FromTester(c.datagram);
    Cycles(101);
    std::vector<Bytes> got;
    for (const Sent& s : g.sent) got.push_back(s.data);
    EXPECT_THAT(got, ElementsAreArray(c.answers));
    EXPECT_EQ(g.mode[kSoConAny], SOAD_SOCON_RECONNECT);
  }
}

TEST_F(DoIPTest, RequestDuringTheAnnouncementPhaseIsOutOfMemory) {
  Activate();
  Mode(kSoConAddress, SOAD_SOCON_ONLINE);
  Rx(kRxConn0, Header(0x4001, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  EXPECT_EQ(g.sent[0].pdu, kTxConn0);
  EXPECT_EQ(g.sent[0].data, Nack(0x03));
}

TEST_F(DoIPTest, DatagramsIgnoredUntilLineAddressAndConnection) {
  Rx(kRxAny, Header(0x4001, 0));  // not initialised is the only error before
  EXPECT_THAT(g.det, ElementsAre(std::make_pair(uint8{DOIP_SOADIFRXINDICATION_SID}, uint8{DOIP_E_ACTIVATION_LINE})));
  DoIP_ActivationLineSwitchActive();
  Cycles(1);
  Mode(kSoConAny, SOAD_SOCON_ONLINE);  // address not yet assigned
  Rx(kRxAny, Header(0x4001, 0));
  Rx(kRxAnnounce, Header(0x4001, 0));  // connection not active
  Cycles(5);
  EXPECT_TRUE(g.sent.empty());
  Rx(3, Header(0x4001, 0));  // a TCP connection's id
  EXPECT_EQ(g.det.back(), std::make_pair(uint8{DOIP_SOADIFRXINDICATION_SID}, uint8{DOIP_E_INVALID_PDU_SDU_ID}));
}

TEST_F(DoIPTest, EntityStatusCountsOpenTcpConnections) {
  Activate();
  Mode(0, SOAD_SOCON_ONLINE);
  FromTester(Header(0x4001, 0));
  Cycles(1);
  ASSERT_EQ(g.sent.size(), 1u);
  EXPECT_EQ(g.sent[0].data[10], 1u);  // one TCP connection open
  Mode(0, SOAD_SOCON_RECONNECT);
  EXPECT_EQ(DoIP_NumOfActiveTCPConnections, 0u);
}

// The TCP side: connection 3 on socket connection 0, connection 4 on 1.
class DoIPTcpTest : public DoIPTest {
 protected:
  static constexpr PduIdType kConnA = 3, kConnB = 4;
  static SoAd_SoConIdType SoConOf(PduIdType conn) { return conn == kConnA ? 0 : 1; }

  void SetUp() override {
    DoIPTest::SetUp();
    g.ra[4].ret = E_NOT_OK;  // the test layer's type refuses, as in the ECU
    g.ra[5].ret = E_NOT_OK;
    Activate();
  }

  // The adaptor brings a connection online and opens its stream.
  void Connect(PduIdType conn) {
    Mode(SoConOf(conn), SOAD_SOCON_ONLINE);
    PduLengthType size = 0;
    ASSERT_EQ(DoIP_SoAdTpStartOfReception(conn, nullptr, 0, &size), BUFREQ_OK);
    EXPECT_EQ(size, 4103u);
  }

  // The tester sends bytes as one segment; the adaptor hands over what
  // DoIP offers room for, the rest waits with the tester. False when DoIP
  // refused a piece (the adaptor would tear the connection down).
  bool Send(PduIdType conn, const Bytes& bytes) {
    Bytes& pending = g.unacked[conn];
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    return Resend(conn);
  }
  bool Resend(PduIdType conn) {
    Bytes& pending = g.unacked[conn];
    PduInfoType query{nullptr, 0};
    PduLengthType room = 0;
    if (DoIP_SoAdTpCopyRxData(conn, &query, &room) != BUFREQ_OK) return false;
    size_t taken = 0;
    while (taken < pending.size()) {
      const size_t chunk = std::min<size_t>(room, pending.size() - taken);
      if (chunk == 0) break;
      Bytes piece(pending.begin() + static_cast<long>(taken), pending.begin() + static_cast<long>(taken + chunk));
      PduInfoType info{piece.data(), static_cast<PduLengthType>(chunk)};
      if (DoIP_SoAdTpCopyRxData(conn, &info, &room) != BUFREQ_OK) return false;
      taken += chunk;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(taken));
    return true;
  }
  // One piece exactly as given (no size query first).
  static BufReq_ReturnType Piece(PduIdType conn, Bytes bytes, PduLengthType* room) {
    PduInfoType info{bytes.data(), static_cast<PduLengthType>(bytes.size())};
    return DoIP_SoAdTpCopyRxData(conn, &info, room);
  }

  // The adaptor's main function: pulls what DoIP handed over and confirms
  // it at once, as this ECU's DoIP group does.
  void Flush() {
    // Bounded: a transmission that re-queues itself for ever fails the case.
    for (int passes = 0; !g.tpTx.empty(); ++passes) {
      ASSERT_LT(passes, 1000) << "transmissions never stop";
      const PduIdType tx = g.tpTx.front();
      g.tpTx.erase(g.tpTx.begin());
      const PduIdType conn = tx == 0 ? kConnA : kConnB;
      PduInfoType query{nullptr, 0};
      PduLengthType available = 0;
      ASSERT_EQ(DoIP_SoAdTpCopyTxData(conn, &query, nullptr, &available), BUFREQ_OK);
      const size_t total = available;
      Bytes msg;
      while (msg.size() < total) {
        Bytes chunk(std::min(g.txChunk, total - msg.size()));
        PduInfoType info{chunk.data(), static_cast<PduLengthType>(chunk.size())};
        ASSERT_EQ(DoIP_SoAdTpCopyTxData(conn, &info, nullptr, &available), BUFREQ_OK);
        msg.insert(msg.end(), chunk.begin(), chunk.end());
      }
      g.wire[conn].push_back(msg);
      DoIP_SoAdTpTxConfirmation(conn, E_OK);
    }
  }
  // Task cycles: DoIP's main function, then the adaptor's.
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      DoIP_MainFunction();
      Flush();
    }
  }

  static std::vector<Bytes> Take(PduIdType conn) {
    std::vector<Bytes> out;
    out.swap(g.wire[conn]);
    return out;
  }
  static bool Closed(PduIdType conn) {
    const std::string c = "close(" + std::to_string(SoConOf(conn)) + ",abort)";
    return std::find(g.calls.begin(), g.calls.end(), c) != g.calls.end();
  }

  static Bytes RaRequest(uint16 sa, uint8 type, bool oem = false) {
    Bytes p = {static_cast<uint8>(sa >> 8), static_cast<uint8>(sa), type, 0, 0, 0, 0};
    if (oem) p.insert(p.end(), {0xA1, 0xA2, 0xA3, 0xA4});
    return Message(0x0005, p);
  }
  static Bytes RaResponse(uint16 sa, uint8 code) {
    return Message(0x0006, {static_cast<uint8>(sa >> 8), static_cast<uint8>(sa), 0x00, 0x01, code, 0, 0, 0, 0, 0, 0,
                            0, 0});
  }
  static Bytes Diag(uint16 sa, uint16 ta, const Bytes& data) {
    Bytes p = {static_cast<uint8>(sa >> 8), static_cast<uint8>(sa), static_cast<uint8>(ta >> 8),
               static_cast<uint8>(ta)};
    p.insert(p.end(), data.begin(), data.end());
    return Message(0x8001, p);
  }
  static Bytes DiagAck(uint16 type, uint16 ta, uint16 sa, uint8 code, const Bytes& echo) {
    Bytes p = {static_cast<uint8>(ta >> 8), static_cast<uint8>(ta), static_cast<uint8>(sa >> 8),
               static_cast<uint8>(sa), code};
    p.insert(p.end(), echo.begin(), echo.end());
    return Message(type, p);
  }

  // Connected and routing activated for the tester.
  void Activated(PduIdType conn, uint16 sa, uint8 type) {
    Connect(conn);
    ASSERT_TRUE(Send(conn, RaRequest(sa, type)));
    Run(1);
    ASSERT_THAT(Take(conn), ElementsAre(RaResponse(sa, 0x10)));
  }
};

TEST_F(DoIPTcpTest, RoutingActivationResponses) {
  struct Case {
    uint16 sa;
    uint8 type;
    uint8 code;
    bool closes;
  } cases[] = {
      {0x0001, 0x01, 0x10, false},  // both project callbacks grant
      {0x0002, 0x02, 0x10, false},
      {0x0001, 0x02, 0x06, true},   // type of another tester
      {0x0E80, 0x01, 0x00, true},   // unknown source address
      {0x0E00, 0xFF, 0x04, false},  // the test layer's authentication refuses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sa);
    SetUp();
    Connect(kConnA);
    ASSERT_TRUE(Send(kConnA, RaRequest(c.sa, c.type)));
    Run(1);
    EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(c.sa, c.code)));
    EXPECT_EQ(Closed(kConnA), c.closes);
  }
}

TEST_F(DoIPTcpTest, RepeatedActivationRunsNoCallbackAnotherTesterIsRefused) {
  Connect(kConnA);
  ASSERT_TRUE(Send(kConnA, RaRequest(0x0001, 0x01, true)));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0001, 0x10)));
  EXPECT_EQ(g.ra[0].calls, 1);
  EXPECT_EQ(g.ra[1].calls, 1);
  ASSERT_TRUE(Send(kConnA, RaRequest(0x0001, 0x01)));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0001, 0x10)));
  EXPECT_EQ(g.ra[0].calls, 1);
  EXPECT_EQ(g.ra[1].calls, 1);
  // Another tester on the activated connection.
  ASSERT_TRUE(Send(kConnA, RaRequest(0x0002, 0x02)));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0002, 0x02)));
  EXPECT_TRUE(Closed(kConnA));
}

TEST_F(DoIPTcpTest, PendingAuthenticationIsPolledUntilGranted) {
  g.ra[0].pending = 3;
  Connect(kConnA);
  ASSERT_TRUE(Send(kConnA, RaRequest(0x0001, 0x01)));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0001, 0x11)));
  Run(1);
  EXPECT_TRUE(Take(kConnA).empty());
  Run(2);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0001, 0x10)));
  EXPECT_EQ(g.ra[0].calls, 4);
  EXPECT_FALSE(Closed(kConnA));
}

TEST_F(DoIPTcpTest, SameTesterOnSecondConnectionAnsweredThroughAliveCheck) {
  Activated(kConnA, 0x0001, 0x01);
  Connect(kConnB);
  ASSERT_TRUE(Send(kConnB, RaRequest(0x0001, 0x01)));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(Header(0x0007, 0)));
  EXPECT_TRUE(Take(kConnB).empty());
  // The first tester is alive: the second connection gets 0x03 and closes.
  ASSERT_TRUE(Send(kConnA, Message(0x0008, {0x00, 0x01})));
  Run(2);  // the response is handled after the routing activation step
  EXPECT_THAT(Take(kConnB), ElementsAre(RaResponse(0x0001, 0x03)));
  EXPECT_TRUE(Closed(kConnB));
  EXPECT_FALSE(Closed(kConnA));
}

TEST_F(DoIPTcpTest, SilentFirstConnectionClosedAfterHundredCyclesSecondActivated) {
  Activated(kConnA, 0x0001, 0x01);
  Connect(kConnB);
  ASSERT_TRUE(Send(kConnB, RaRequest(0x0001, 0x01)));
  Run(1);  // alive check sent and confirmed: its 100 cycles start
  EXPECT_THAT(Take(kConnA), ElementsAre(Header(0x0007, 0)));
  Run(99);
  EXPECT_FALSE(Closed(kConnA));
  Run(1);
  EXPECT_TRUE(Closed(kConnA));
  Mode(SoConOf(kConnA), SOAD_SOCON_OFFLINE);
  Run(1);
  EXPECT_THAT(Take(kConnB), ElementsAre(RaResponse(0x0001, 0x10)));
}

TEST_F(DoIPTcpTest, InactivityClosesAfter12000CyclesFromOpeningOrLastTransmission) {
  Connect(kConnA);
  Run(11999);
  EXPECT_FALSE(Closed(kConnA));
  Run(1);
  EXPECT_TRUE(Closed(kConnA));

  SetUp();
  Activated(kConnA, 0x0001, 0x01);  // the response's confirmation restarts it
  Run(5000);
  ASSERT_TRUE(Send(kConnA, Diag(0x0001, 0xFFF1, {0x3E, 0x00})));
  Run(1);  // the acknowledge goes out: 12000 from here
  EXPECT_EQ(Take(kConnA).size(), 1u);
  Run(11999);
  EXPECT_FALSE(Closed(kConnA));
  Run(1);
  EXPECT_TRUE(Closed(kConnA));
}

TEST_F(DoIPTcpTest, DiagnosticRequestAcknowledgedThenIndicated) {
  Activated(kConnA, 0x0001, 0x01);
  ASSERT_TRUE(Send(kConnA, {0x02, 0xFD, 0x80, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0xFF, 0xF1, 0x22, 0xF1}));
  EXPECT_THAT(g.router.events, ElementsAre("sor(0,2)"));
  EXPECT_THAT(g.router.first, ElementsAre(0x22, 0xF1));
  EXPECT_THAT(g.router.rx, ElementsAre(0x22, 0xF1));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(Bytes{0x02, 0xFD, 0x80, 0x02, 0x00, 0x00, 0x00, 0x06, 0xFF, 0xF1, 0x00,
                                              0x01, 0x00, 0x22}));
  // Indicated once the acknowledge has gone.
  EXPECT_THAT(g.router.events, ElementsAre("sor(0,2)", "rxind(0,0)"));
  // The response: 12 header bytes from DoIP, the data from the router,
  // pulled in pieces and confirmed once.
  g.router.tx = Bytes(3000, 0x5A);
  g.router.tx[0] = 0x62;
  g.txChunk = 700;
  PduInfoType info{nullptr, 3000};
  ASSERT_EQ(DoIP_TpTransmit(0, &info), E_OK);
  EXPECT_EQ(DoIP_TpTransmit(0, &info), E_NOT_OK);  // still being sent
  Flush();
  const auto wire = Take(kConnA);
  ASSERT_EQ(wire.size(), 1u);
  Bytes expected = {0x02, 0xFD, 0x80, 0x01, 0x00, 0x00, 0x0B, 0xBC, 0xFF, 0xF1, 0x00, 0x01};  // 3004
  expected.insert(expected.end(), g.router.tx.begin(), g.router.tx.end());
  EXPECT_EQ(wire[0], expected);
  EXPECT_THAT(g.router.events, ElementsAre("sor(0,2)", "rxind(0,0)", "txconf(0,0)"));
  EXPECT_EQ(DoIP_TpTransmit(0, &info), E_OK);  // free again
}

TEST_F(DoIPTcpTest, DiagnosticAcknowledgeCodes) {
  struct Case {
    uint16 sa, ta;
    Bytes data;
    BufReq_ReturnType router;
    Bytes ack;
    bool closes;
    const char* routerEvents;
  } cases[] = {
      // Tester 0x0002 echoes two bytes.
      {0x0002, 0xFFF2, {0x3E, 0x00, 0x11}, BUFREQ_OK, DiagAck(0x8002, 0xFFF2, 0x0002, 0x00, {0x3E, 0x00}), false,
       "sor(1,3) rxind(1,0)"},
      // A target not configured for the tester: the connection stays.
      {0x0001, 0x0F00, {0x3E, 0x00}, BUFREQ_OK, DiagAck(0x8003, 0x0F00, 0x0001, 0x03, {0x3E}), false, ""},
      // A source that did not activate routing here: closed once sent.
      {0x0E00, 0x0F00, {0x3E, 0x00}, BUFREQ_OK, DiagAck(0x8003, 0x0F00, 0x0E00, 0x02, {0x3E}), true, ""},
      // The router refuses.
      {0x0001, 0xFFF1, {0x3E, 0x00}, BUFREQ_E_NOT_OK, DiagAck(0x8003, 0xFFF1, 0x0001, 0x08, {0x3E}), false,
       "sor(0,2) rxind(0,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routerEvents);
    SetUp();
    g.router.sorResult = c.router;
    Activated(kConnA, c.sa == 0x0002 ? 0x0002 : 0x0001, c.sa == 0x0002 ? 0x02 : 0x01);
    ASSERT_TRUE(Send(kConnA, Diag(c.sa, c.ta, c.data)));
    Run(1);
    EXPECT_THAT(Take(kConnA), ElementsAre(c.ack));
    std::string events;
    for (const auto& e : g.router.events) events += (events.empty() ? "" : " ") + e;
    EXPECT_EQ(events, c.routerEvents);
    EXPECT_EQ(Closed(kConnA), c.closes);
    if (!c.closes) {
      // The next message on the stream is served.
      ASSERT_TRUE(Send(kConnA, RaRequest(c.sa == 0x0002 ? 0x0002 : 0x0001, c.sa == 0x0002 ? 0x02 : 0x01)));
      Run(1);
      EXPECT_EQ(Take(kConnA).size(), 1u);
    }
  }
}

// The stream is read as a stream: message boundaries need not follow the
// tester's segments.
TEST_F(DoIPTcpTest, MessagesCoalescedOrSplitAcrossSegments) {
  Activated(kConnA, 0x0001, 0x01);
  // Two alive check responses in one segment.
  PduLengthType room = 0;
  Bytes two = Message(0x0008, {0x00, 0x01});
  const Bytes second = two;
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(Piece(kConnA, two, &room), BUFREQ_OK);
  EXPECT_EQ(room, 8u);  // ready for the next header
  Run(1);
  EXPECT_FALSE(Closed(kConnA));

  // A routing activation request split after 5 bytes.
  SetUp();
  Connect(kConnA);
  const Bytes ra = RaRequest(0x0001, 0x01);
  EXPECT_EQ(Piece(kConnA, Bytes(ra.begin(), ra.begin() + 5), &room), BUFREQ_OK);
  EXPECT_EQ(room, 3u);
  EXPECT_EQ(Piece(kConnA, Bytes(ra.begin() + 5, ra.end()), &room), BUFREQ_OK);
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(RaResponse(0x0001, 0x10)));

  // A diagnostic message whose header and data come in separate segments,
  // longer than a segment: the router gets it whole.
  Bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>(i);
  data[0] = 0x2E;
  const Bytes msg = Diag(0x0001, 0xFFF1, data);
  EXPECT_EQ(Piece(kConnA, Bytes(msg.begin(), msg.begin() + 8), &room), BUFREQ_OK);
  EXPECT_EQ(room, 12u);  // addresses and the first data bytes
  ASSERT_TRUE(Send(kConnA, Bytes(msg.begin() + 8, msg.begin() + 1408)));
  ASSERT_TRUE(Send(kConnA, Bytes(msg.begin() + 1408, msg.end())));
  EXPECT_EQ(g.router.rx, data);
  EXPECT_THAT(g.router.events, ElementsAre("sor(0,3000)"));
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(DiagAck(0x8002, 0xFFF1, 0x0001, 0x00, {0x2E})));
}

TEST_F(DoIPTcpTest, StreamWaitsWhileAnAnswerIsPending) {
  Activated(kConnA, 0x0001, 0x01);
  // A request and the next one in one segment: the second waits unacknowledged
  // until the first one's acknowledge has gone, then is served.
  Bytes both = Diag(0x0001, 0xFFF1, {0x3E, 0x00});
  const Bytes next = Diag(0x0001, 0xFFF1, {0x22, 0xF1, 0x90});
  both.insert(both.end(), next.begin(), next.end());
  ASSERT_TRUE(Send(kConnA, both));
  EXPECT_EQ(g.unacked[kConnA], next);
  ASSERT_TRUE(Resend(kConnA));  // the tester's retransmission: still waiting
  EXPECT_EQ(g.unacked[kConnA], next);
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(DiagAck(0x8002, 0xFFF1, 0x0001, 0x00, {0x3E})));
  ASSERT_TRUE(Resend(kConnA));
  EXPECT_TRUE(g.unacked[kConnA].empty());
  Run(1);
  EXPECT_THAT(Take(kConnA), ElementsAre(DiagAck(0x8002, 0xFFF1, 0x0001, 0x00, {0x22})));
  // More than was offered cannot be taken while an answer waits.
  ASSERT_TRUE(Send(kConnA, Diag(0x0001, 0xFFF1, {0x3E, 0x00})));
  PduLengthType room = 0;
  EXPECT_EQ(Piece(kConnA, Header(0x0008, 2), &room), BUFREQ_E_NOT_OK);
}

TEST_F(DoIPTcpTest, HeaderNegativeAcknowledgesAreSent) {
  struct Case {
    Bytes message;
    uint8 code;
    bool closes;
  } cases[] = {
      {Header(0x0005, 7, 0x03, 0xFC), 0x00, true},
      {Header(0x4001, 0), 0x01, false},
      {Message(0x0005, Bytes(4096 - 0, 0x77)), 0x02, false},  // its payload skipped
      {Message(0x8001, {0x00, 0x01, 0xFF, 0xF1}), 0x04, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    Activated(kConnA, 0x0001, 0x01);
    Bytes stream = c.message;
    const Bytes alive = Message(0x0008, {0x00, 0x01});
    stream.insert(stream.end(), alive.begin(), alive.end());
    ASSERT_TRUE(Send(kConnA, stream));
    Run(1);
    EXPECT_THAT(Take(kConnA), ElementsAre(Nack(c.code)));
    EXPECT_EQ(Closed(kConnA), c.closes);
    if (!c.closes) {
      // The message behind it is served: it waited for the NACK.
      EXPECT_EQ(g.unacked[kConnA], alive);
      ASSERT_TRUE(Resend(kConnA));
      EXPECT_TRUE(g.unacked[kConnA].empty());
    }
  }
}

TEST_F(DoIPTcpTest, ClosingEndsTheRequestAndTheResponseForTheRouter) {
  Activated(kConnA, 0x0001, 0x01);
  const Bytes msg = Diag(0x0001, 0xFFF1, Bytes(100, 0x31));
  ASSERT_TRUE(Send(kConnA, Bytes(msg.begin(), msg.begin() + 50)));
  Mode(SoConOf(kConnA), SOAD_SOCON_RECONNECT);
  EXPECT_THAT(g.router.events, ElementsAre("sor(0,100)", "rxind(0,1)"));
  // A response handed to the adaptor and not yet pulled.
  g.router.events.clear();
  Mode(SoConOf(kConnA), SOAD_SOCON_ONLINE);
  ASSERT_TRUE(Send(kConnA, RaRequest(0x0001, 0x01)));
  Run(1);
  g.router.tx = {0x7E, 0x00};
  PduInfoType info{nullptr, 2};
  ASSERT_EQ(DoIP_TpTransmit(0, &info), E_OK);
  Mode(SoConOf(kConnA), SOAD_SOCON_RECONNECT);
  EXPECT_THAT(g.router.events, ElementsAre("txconf(0,1)"));
  EXPECT_EQ(DoIP_TpTransmit(0, &info), E_NOT_OK);  // no routing any more
}

TEST_F(DoIPTcpTest, ServiceChecks) {
  uint8 bytes[4] = {};
  PduInfoType info{bytes, 4};
  PduLengthType size = 0;
  g.det.clear();
  EXPECT_EQ(DoIP_SoAdTpStartOfReception(3, nullptr, 5, &size), BUFREQ_E_NOT_OK);
  EXPECT_EQ(DoIP_SoAdTpStartOfReception(1, nullptr, 0, &size), BUFREQ_E_NOT_OK);  // a UDP connection
  EXPECT_EQ(DoIP_TpTransmit(7, &info), E_NOT_OK);
  EXPECT_EQ(DoIP_TpTransmit(0, &info), E_NOT_OK);  // no routing on any connection
  EXPECT_EQ(DoIP_TpCancelTransmit(0), E_NOT_OK);
  EXPECT_EQ(DoIP_TpCancelReceive(0), E_NOT_OK);
  EXPECT_EQ(DoIP_SoAdTpCopyTxData(3, &info, reinterpret_cast<RetryInfoType*>(&size), &size), BUFREQ_E_NOT_OK);
  using D = std::pair<uint8, uint8>;
  EXPECT_THAT(g.det, ElementsAre(D{0x46, 0x04}, D{0x46, 0x03}, D{0x03, 0x03}, D{0x04, 0xFD}, D{0x05, 0xFD},
                                 D{0x43, 0x04}));
}

TEST(DoIPVersion, VersionInfo) {
  Std_VersionInfoType v{};
  DoIP_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 173u);
  EXPECT_EQ(v.sw_major_version, 2u);
}

}  // namespace
