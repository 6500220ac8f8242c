// The service discovery's core, timers, server phases, event handlers and
// message builder with this ECU's tables.
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "SdTest.h"

using namespace sdtest;
using sdfake::Calls;
using sdfake::CallsOf;
using sdfake::Transmitted;

namespace {

// Checks the module from its smallest helpers up to whole exchanges: timers and random delays,
// initialisation, the OFFER phases of the servers, the shared socket connections, the answers to
// FINDs and the subscriptions of the event handlers. Most tests assign the address or go straight
// to the main phase, inject a peer's message with Rx() and read the messages of the next step.
// Time is counted in main function steps of 10 ms. Several tests write module variables such as
// socket states or session ids directly to reach a state quickly, and they address the tables by
// fixed indices.
TEST(SdHelpers, TimerExpiresAfterRoundedUpCyclesAndStoppedTimerKeepsItsFlag) {
  struct Case {
    uint32_t compare;
    int ticks;
  };
  // The cycle is 10, so a time of 35 takes 4 ticks and not 3: a timer may run long but never
  // short. A time of 0 still needs one tick before it expires.
  for (const Case c : {Case{0, 1}, Case{10, 1}, Case{30, 3}, Case{35, 4}, Case{1000, 100}}) {
    Sd_TmrType_tst t;
    Sd_HelpersTimerInit(&t, 10);
    Sd_HelpersTimerStart(&t, c.compare);
    int n = 0;
    while (t.TmrExpired == FALSE && n < 1000) {
      Sd_HelpersTimerTick(&t);
      ++n;
    }
    EXPECT_EQ(n, c.ticks) << c.compare;
  }
  Sd_TmrType_tst t;
  Sd_HelpersTimerInit(&t, 10);
  Sd_HelpersTimerStart(&t, 0);
  Sd_HelpersTimerTick(&t);
  Sd_HelpersTimerStop(&t);
  // A tick after the stop must not count on, and the expiry from before the stop has to stay
  // readable.
  const uint32_t counter = t.TmrCounter_u32;
  Sd_HelpersTimerTick(&t);
  EXPECT_EQ(t.TmrCounter_u32, counter);
  EXPECT_EQ(t.TmrExpired, TRUE);
}

TEST(SdHelpers, RandomValueDrawsOnlyForARangeAndStaysInIt) {
  sdfake::Reset();
  EXPECT_EQ(Sd_GetRandomValue(0, 0), 0u);
  EXPECT_EQ(Sd_GetRandomValue(10, 10), 10u);
  // A range whose upper bound lies below the lower one yields the lower bound, without a draw,
  // just like a range of one value.
  EXPECT_EQ(Sd_GetRandomValue(5, 3), 5u);
  EXPECT_TRUE(CallsOf("Random").empty());
  sdfake::SetRandom({0xFFFFFFFFu, 7u, 6u});
  EXPECT_EQ(Sd_GetRandomValue(0, 5), 0xFFFFFFFFu % 6u);
  // The draw is reduced to the width of the range and added to its start: 10 + 7 % 6 = 11.
  EXPECT_EQ(Sd_GetRandomValue(10, 15), 11u);
  // The width of the full range, 0xFFFFFFFF - 0 + 1, would wrap to 0 in 32 bits and cannot serve
  // as a divisor. The draw is expected back unchanged.
  EXPECT_EQ(Sd_GetRandomValue(0, 0xFFFFFFFFu), 6u);
}

TEST(SdInit, RefusesNullAndForeignSetsAndStaysUninitialised) {
  sdfake::Reset();
  Sd_InitStatus_en = SD_STATE_UNINIT;
  Sd_Init(nullptr);
  // The copy has the same content at another address and is refused with error 5, so the set is
  // recognised by its address and not by its values.
  const Sd_ConfigType copy = Sd_ConfigSet;
  Sd_Init(&copy);
  Sd_MainFunction();
  Sd_MainFunction();
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Det(171,0,1,2)", "Det(171,0,1,5)", "Det(171,0,6,1)", "Det(171,0,6,1)"}));
}

TEST_F(SdTest, SocketTableHasOneSlotPerDistinctConnection) {
  std::vector<int> ids;
  for (const auto& s : Sd_SockPar_ast) ids.push_back(s.SockConnId_uo);
  // The position in this list is the slot index that other tests use directly: connection 6 is
  // slot 0, 31 is slot 3, 33 is slot 5 and 41 is slot 13.
  EXPECT_EQ(ids, (std::vector<int>{6, 7, 8, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 9, 43}));
}

TEST_F(SdTest, InitOpensControlConnectionsAndRetriesAFailedOpeningEachCycle) {
  sdfake::Reset();
  // One refused remote address is enough to fail the whole opening. The next step then opens the
  // three control connections again, and once that has worked the flag stops further attempts.
  sdfake::Refuse("SetRemote", 1);
  Sd_Init(&Sd_ConfigSet);
  const std::vector<std::string> ctrl = {"Open(14)", "Open(16)", "Open(15)", "SetRemote(14,239.0.0.1:30490)"};
  EXPECT_EQ(CallsOf("Open(1"), (std::vector<std::string>{"Open(14)", "Open(16)", "Open(15)"}));
  EXPECT_EQ(Sd_isSockOpn_b, FALSE);
  sdfake::ClearCalls();
  Step();
  EXPECT_EQ(CallsOf("Open(1").size(), 3u);
  EXPECT_EQ(Sd_isSockOpn_b, TRUE);
  sdfake::ClearCalls();
  Step();
  EXPECT_TRUE(CallsOf("Open(1").empty());
}

TEST_F(SdTest, ServerAndClientStatesAreReportedAtInitAndServicesAreRequested) {
  sdfake::Reset();
  Sd_Init(&Sd_ConfigSet);
  // Counts each report instead of comparing the whole list, so the order among handlers, clients
  // and groups is left open here. Exactly one report per handle is required.
  for (int h = 0; h < 6; ++h)
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "BswM_Handler(" + std::to_string(h) + ",0)"), 1);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "BswM_Client(" + std::to_string(c) + ",0)"), 1);
  for (int g = 0; g < 5; ++g)
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "BswM_Group(" + std::to_string(g) + ",0)"), 1);
  for (const auto& a : Sd_SrvrSrvAdminTable_ast) EXPECT_EQ(a.SrvrReqSt_en, SD_SERVER_SERVICE_AVAILABLE);
  for (const auto& a : Sd_CnseEveGrAdminTable_ast) EXPECT_EQ(a.CnseEveGrReqSt_en, SD_CONSUMED_EVENTGROUP_REQUESTED);
}

TEST_F(SdTest, SetStateServicesRefuseWrongArguments) {
  struct Case {
    Std_ReturnType (*fn)(uint16, uint8);
    uint16_t handle;
    uint8_t state;
    std::string det;
  };
  // The last number in the error text tells the reason: 3 for a state that does not exist, 4 for a
  // handle outside the table. Handles 4 and 5 are the first ones past four services and five
  // groups.
  const Case cases[] = {
      {Sd_ServerServiceSetState, 0, 2, "Det(171,0,7,3)"},  {Sd_ServerServiceSetState, 4, 1, "Det(171,0,7,4)"},
      {Sd_ClientServiceSetState, 0, 2, "Det(171,0,8,3)"},  {Sd_ClientServiceSetState, 4, 1, "Det(171,0,8,4)"},
      {Sd_ConsumedEventGroupSetState, 0, 2, "Det(171,0,9,3)"}, {Sd_ConsumedEventGroupSetState, 5, 1, "Det(171,0,9,4)"},
  };
  for (const Case& c : cases) {
    sdfake::ClearCalls();
    EXPECT_EQ(c.fn(c.handle, c.state), E_NOT_OK);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.det});
  }
  // A consumed group of a released client cannot be requested.
  EXPECT_EQ(Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_RELEASED), E_OK);
  sdfake::ClearCalls();
  // This refusal is an ordinary answer and not a wrong argument, so no error is reported, unlike
  // in the cases above.
  EXPECT_EQ(Sd_ConsumedEventGroupSetState(3, SD_CONSUMED_EVENTGROUP_REQUESTED), E_NOT_OK);
  EXPECT_TRUE(Calls().empty());
  Sd_InitStatus_en = SD_STATE_UNINIT;
  EXPECT_EQ(Sd_ServerServiceSetState(0, 1), E_NOT_OK);
  EXPECT_EQ(Calls().back(), "Det(171,0,7,1)");
}

TEST_F(SdTest, FirstStepAfterAddressOffersAllFourServicesToTheMulticastEndpoint) {
  Assign();
  const auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), "239.0.0.1:30490");
  const std::vector<uint8_t>& p = sent[0].pdu;
  // Bytes 2 and 3 hold the session id, which starts at 1, and byte 8 the flags with reboot and
  // unicast bit set. The message ends its fixed part with three reserved bytes.
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 12),
            (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 2, 0, 0xC0, 0, 0, 0}));
  const Msg m = Parse(p);
  // The servers' OFFERs, then the clients' FINDs (no option; TTL of the client's timer set).
  ASSERT_EQ(m.entries.size(), 8u);
  const uint16_t clients[] = {33333, 25665, 25648, 25624};
  for (int i = 0; i < 4; ++i) {
    const Entry& f = m.entries[4 + i];
    // A FIND refers to no option, so both run lengths have to be 0. Client 0 differs from the
    // others in its TTL of 1000.
    EXPECT_EQ(std::vector<uint32_t>({f.type, f.srv, f.inst, f.major, f.minor, f.ttl, uint32_t(f.n1 + f.n2)}),
              std::vector<uint32_t>({0x00, clients[i], 0, 1, 0, i == 0 ? 1000u : 3u, 0}));
  }
  const uint16_t ids[] = {12345, 25666, 25650, 25628};
  const uint32_t ttls[] = {1000, 3, 3, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.entries[i].type, 0x01);
    EXPECT_EQ(m.entries[i].srv, ids[i]);
    EXPECT_EQ(m.entries[i].inst, 0);
    EXPECT_EQ(m.entries[i].major, 1);
    EXPECT_EQ(m.entries[i].minor, 0u);
    EXPECT_EQ(m.entries[i].ttl, ttls[i]);
    EXPECT_EQ(m.entries[i].n1, 1);
    EXPECT_EQ(m.entries[i].n2, 0);
    // Servers 1 to 3 share one endpoint, and the builder stores it once. Their entries all point
    // to option 1, which is why four OFFERs need just two options.
    EXPECT_EQ(m.entries[i].idx1, i == 0 ? 0 : 1);
  }
  ASSERT_EQ(m.options.size(), 2u);
  EXPECT_EQ(sdfake::Addr(m.options[0].addr, m.options[0].port), "160.48.199.30:10000");
  EXPECT_EQ(sdfake::Addr(m.options[1].addr, m.options[1].port), "10.3.0.16:40000");
  EXPECT_EQ(m.options[1].l4, 0x11);
  // The transmit connection's remote address is reset after the transmission.
  EXPECT_EQ(sdfake::Addr(sdfake::Remote(14).addr[0], sdfake::Remote(14).port), "0.0.0.0:0");
}

TEST_F(SdTest, OffersRepeatWithGrowingGapsThenCyclicallyWithConsecutiveSessions) {
  Assign();
  // OFFERs and FINDs are collected under their service ids. The servers' and the clients' ids
  // differ, so the FINDs do not disturb the lists compared below.
  std::map<uint16_t, std::vector<int>> steps;
  std::vector<uint16_t> sessions;
  for (int i = 0; i < 700; ++i) {
    for (const auto& s : StepSent()) {
      const Msg m = Parse(s.pdu);
      sessions.push_back(m.session);
      for (const Entry& e : m.entries) steps[e.srv].push_back(i);
    }
  }
  // The gaps double during the repetitions, 3, 6 and 12 steps, and the cyclic period of 100 steps
  // counts from the last repetition: 21, 121, 221.
  EXPECT_EQ(steps[12345], (std::vector<int>{0, 3, 9, 21, 121, 221, 321, 421, 521, 621}));
  for (uint16_t srv : {25666, 25650, 25628})
    EXPECT_EQ(steps[srv], (std::vector<int>{0, 4, 12, 28, 128, 228, 328, 428, 528, 628})) << srv;
  // Services that send in different steps still draw from one session counter, because they share
  // the multicast destination. Steps without a message use up no id.
  for (size_t i = 0; i < sessions.size(); ++i) EXPECT_EQ(sessions[i], i + 1);
}

TEST_F(SdTest, NothingIsSentAndNoSessionUsedWhileTheAddressIsUnassigned) {
  Step(50);
  EXPECT_TRUE(CallsOf("Transmit").empty());
  ToMainPhase();
  Sd_LocalIpAddrAssignmentChg(14, TCPIP_IPADDR_STATE_UNASSIGNED);
  Step(200);
  EXPECT_TRUE(CallsOf("Transmit").empty());
  EXPECT_EQ(CallsOf("Close(31").size(), 1u);  // the last user closes the shared connection
  // A pending OFFER whose transmission fails keeps its session id.
  const uint16_t before = Sd_SesIdRebootDet_ast[0].LocSesId_u16;
  Assign();
  sdfake::Refuse("Transmit", 1);
  Step();
  EXPECT_EQ(Sd_SesIdRebootDet_ast[0].LocSesId_u16, before);
  const auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Parse(sent[0].pdu).session, before);
  // The failed step loses no entry: the requests stay pending until a transmission has succeeded.
  EXPECT_EQ(Parse(sent[0].pdu).entries.size(), 8u);  // four OFFERs, four FINDs
}

TEST_F(SdTest, AddressLossOrOnHoldStopsServersWithoutStopOffer) {
  for (uint8_t state : {TCPIP_IPADDR_STATE_UNASSIGNED, TCPIP_IPADDR_STATE_ONHOLD}) {
    SetUp();
    ToMainPhase();
    Sd_LocalIpAddrAssignmentChg(14, state);
    // The servers are down on return from the call, without a step. No STOP OFFER can follow, as
    // there is no address left to send from.
    for (const auto& a : Sd_SrvrSrvAdminTable_ast) EXPECT_EQ(a.ComPhase_en, SD_COM_DOWN_PHASE);
    Step(3);
    EXPECT_TRUE(Transmitted().empty());
  }
  sdfake::ClearCalls();
  // Connection 13 is none of the module's transmit connections and gives error 4. The value 4 in
  // the next call is no valid address state and gives error 3.
  Sd_LocalIpAddrAssignmentChg(13, TCPIP_IPADDR_STATE_ASSIGNED);
  Sd_LocalIpAddrAssignmentChg(14, 4);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Det(171,0,5,4)", "Det(171,0,5,3)"}));
}

TEST_F(SdTest, SharedConnectionsOpenOnceAndCloseWithTheirLastUser) {
  Assign();
  EXPECT_EQ(CallsOf("Open(31)").size(), 1u);
  EXPECT_EQ(CallsOf("Open(41)").size(), 1u);
  EXPECT_EQ(CallsOf("Open(6)").size(), 1u);
  // Connection 31: three servers and three clients; 41 also two handlers.
  EXPECT_EQ(Sd_SockPar_ast[3].nrSockOpen_u32, 6u);
  // Three servers, three clients and two event handlers make 8 users. The counter has to reach 0
  // before the connection is closed, so every open needs its matching close.
  EXPECT_EQ(Sd_SockPar_ast[13].nrSockOpen_u32, 8u);
  EXPECT_EQ(CallsOf("EnableRouting"), std::vector<std::string>{"EnableRouting(19)"});
  Step(30);
  sdfake::ClearCalls();
  Sd_ServerServiceSetState(1, SD_SERVER_SERVICE_DOWN);
  Sd_ServerServiceSetState(2, SD_SERVER_SERVICE_DOWN);
  const auto sent = StepSent();
  EXPECT_TRUE(CallsOf("Close(").empty());
  ASSERT_EQ(sent.size(), 1u);
  const Msg m = Parse(sent[0].pdu);
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_EQ(m.entries[0].srv, 25666);
  EXPECT_EQ(m.entries[0].ttl, 0u);
  // The STOP OFFER still carries its endpoint option. A receiver compares the endpoint, as the
  // clients of this module do, to see which offer has ended.
  EXPECT_EQ(m.entries[0].n1, 1);
  EXPECT_EQ(CallsOf("DisableRouting"), std::vector<std::string>{"DisableRouting(19)"});
  Sd_ServerServiceSetState(3, SD_SERVER_SERVICE_DOWN);
  Step();
  EXPECT_TRUE(CallsOf("Close(31").empty());  // the clients still use it
  for (uint16_t h : {1, 2, 3}) Sd_ClientServiceSetState(h, SD_CLIENT_SERVICE_RELEASED);
  Step();
  EXPECT_EQ(CallsOf("Close(31,0)").size(), 1u);
  EXPECT_EQ(CallsOf("Close(41,0)").size(), 1u);
  // Server 0 and client 0 were left running, and connection 6 stays open.
  EXPECT_EQ(CallsOf("Close(6").size(), 0u);
}

// Runs single transitions of the connection states on slot 0, with the state and the user count
// written directly before each one. Events come from the module's own open and close requests or
// from the socket adaptor's mode callback, and the mode matters for the callback.
TEST_F(SdTest, SocketSlotStateMachine) {
  struct Case {
    Sd_SoConMode_ten from;
    uint32_t open;
    uint8_t mode;
    Sd_SoConMode_ten event, to;
    bool master;
  };
  // A lost connection ends in one of two states, depending on its users: without any it goes to
  // SD_SOCON_CLOSELL to be closed, with users left to SD_SOCON_ERRORLL to be opened again. While
  // it is still opening, the first RECONNECT is tolerated and the second counts as a loss.
  const Case cases[] = {
      {SD_SOCON_INIT, 0, SOAD_SOCON_OFFLINE, SD_SOCON_OPENUL, SD_SOCON_OPENUL, false},
      {SD_SOCON_ERRORLL, 1, SOAD_SOCON_OFFLINE, SD_SOCON_OPENUL, SD_SOCON_OPENUL, false},
      {SD_SOCON_INIT, 0, SOAD_SOCON_ONLINE, SD_SOCON_CBKLL, SD_SOCON_INIT, false},
      {SD_SOCON_OPENUL, 1, SOAD_SOCON_ONLINE, SD_SOCON_CBKLL, SD_SOCON_OPEN, false},
      {SD_SOCON_OPENUL, 0, SOAD_SOCON_RECONNECT, SD_SOCON_CBKLL, SD_SOCON_RECONNECTLL, false},
      {SD_SOCON_OPENUL, 1, SOAD_SOCON_OFFLINE, SD_SOCON_CLOSEUL, SD_SOCON_INIT, false},
      {SD_SOCON_RECONNECTLL, 0, SOAD_SOCON_ONLINE, SD_SOCON_CBKLL, SD_SOCON_OPEN, false},
      {SD_SOCON_RECONNECTLL, 0, SOAD_SOCON_RECONNECT, SD_SOCON_CBKLL, SD_SOCON_CLOSELL, true},
      {SD_SOCON_OPEN, 0, SOAD_SOCON_RECONNECT, SD_SOCON_CBKLL, SD_SOCON_CLOSELL, true},
      {SD_SOCON_OPEN, 2, SOAD_SOCON_RECONNECT, SD_SOCON_CBKLL, SD_SOCON_ERRORLL, true},
      {SD_SOCON_OPEN, 1, SOAD_SOCON_OFFLINE, SD_SOCON_CLOSEUL, SD_SOCON_CLOSEUL, false},
      {SD_SOCON_OPEN, 1, SOAD_SOCON_OFFLINE, SD_SOCON_CBKLL, SD_SOCON_OPEN, false},
      {SD_SOCON_CLOSEUL, 0, SOAD_SOCON_OFFLINE, SD_SOCON_CBKLL, SD_SOCON_INIT, false},
      {SD_SOCON_CLOSELL, 0, SOAD_SOCON_OFFLINE, SD_SOCON_CBKLL, SD_SOCON_INIT, false},
      {SD_SOCON_CLOSELL, 0, SOAD_SOCON_ONLINE, SD_SOCON_CBKLL, SD_SOCON_CLOSELL, false},
  };
  for (const Case& c : cases) {
    Sd_SockPar_ast[0].SockState_en = c.from;
    Sd_SockPar_ast[0].nrSockOpen_u32 = c.open;
    // Cleared for each case, so that it shows whether this one transition asks the main function
    // to act. It has to be set just for the losses that need a close or a reopen.
    Sd_Masterflag_b = FALSE;
    Sd_SoConStMac(0, c.mode, c.event);
    EXPECT_EQ(Sd_SockPar_ast[0].SockState_en, c.to) << c.from << "," << int(c.mode) << "," << c.event;
    EXPECT_EQ(Sd_Masterflag_b == TRUE, c.master) << c.from;
  }
  // Mode changes come from the socket adaptor; an unknown connection is ignored.
  Sd_SockPar_ast[0].SockState_en = SD_SOCON_OPENUL;
  Sd_SoConModeChg(6, SOAD_SOCON_ONLINE);
  EXPECT_EQ(Sd_SockPar_ast[0].SockState_en, SD_SOCON_OPEN);
  sdfake::ClearCalls();
  // Other modules' connections also change their mode, so an unknown id is passed over without an
  // error report.
  Sd_SoConModeChg(77, SOAD_SOCON_ONLINE);
  EXPECT_TRUE(Calls().empty());
}

// A failed reopen early in the walk is retried although a later slot's
// reopen succeeds.
TEST_F(SdTest, FailedReopenIsRetriedUntilEveryReopenOfTheWalkSucceeded) {
  Sd_SockPar_ast[0].SockState_en = SD_SOCON_ERRORLL;  // connection 6
  Sd_SockPar_ast[5].SockState_en = SD_SOCON_ERRORLL;  // connection 33
  Sd_Masterflag_b = TRUE;
  sdfake::Refuse("Open", 1);
  Step();
  EXPECT_EQ(CallsOf("Open("), (std::vector<std::string>{"Open(6)", "Open(33)"}));
  EXPECT_EQ(Sd_SockPar_ast[0].SockState_en, SD_SOCON_ERRORLL);
  EXPECT_EQ(Sd_SockPar_ast[5].SockState_en, SD_SOCON_OPENUL);
  // The success of connection 33 must not clear the flag, or the main function would no longer
  // walk the slots and connection 6 would stay in its error state.
  EXPECT_EQ(Sd_Masterflag_b, TRUE);
  sdfake::ClearCalls();
  Step();
  // Connection 33 is already opening and is left alone in the second walk.
  EXPECT_EQ(CallsOf("Open("), std::vector<std::string>{"Open(6)"});
  EXPECT_EQ(Sd_SockPar_ast[0].SockState_en, SD_SOCON_OPENUL);
  EXPECT_EQ(Sd_Masterflag_b, FALSE);
  // A lost connection is closed with abort.
  Sd_SockPar_ast[1].SockState_en = SD_SOCON_CLOSELL;
  Sd_Masterflag_b = TRUE;
  sdfake::ClearCalls();
  Step();
  EXPECT_EQ(CallsOf("Close("), std::vector<std::string>{"Close(7,1)"});
}

TEST_F(SdTest, SessionWrapsFrom0xFFFFTo1AndClearsTheRebootFlag) {
  Assign();
  // Writing the counter directly saves sending 65534 messages before the wrap.
  Sd_SesIdRebootDet_ast[0].LocSesId_u16 = 0xFFFF;
  auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Parse(sent[0].pdu).session, 0xFFFF);
  EXPECT_EQ(Parse(sent[0].pdu).flags, 0xC0);
  // The next message is the first repetition of service 12345 in step 3, so the two silent steps
  // before it are skipped.
  Step(2);
  sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  // The id 0 is left out. The reboot bit 0x80 goes with the wrap, since a receiver would otherwise
  // take the step from 0xFFFF down to 1 for a reboot.
  EXPECT_EQ(Parse(sent[0].pdu).session, 1);
  EXPECT_EQ(Parse(sent[0].pdu).flags, 0x40);
}

TEST_F(SdTest, PendingRequestsForOneDestinationLeaveAsSeveralMessagesInOneStep) {
  ToMainPhase();
  // Three FINDs of one node fill the three records of service 25666.
  Msg m;
  m.session = 1;
  m.flags = 0xC0;
  m.entries = {Find(25666), Find(25666), Find(25666)};
  Rx(m);
  const auto sent = StepSent();
  // Answers to several pending requests are not merged: each of the three records gives a message
  // of its own. The ids 1 to 3 belong to this destination and start apart from the multicast
  // session.
  ASSERT_EQ(sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sdfake::Addr(sent[i].to.addr[0], sent[i].to.port), "10.3.0.50:30490");
    EXPECT_EQ(Parse(sent[i].pdu).session, i + 1);
    ASSERT_EQ(Parse(sent[i].pdu).entries.size(), 1u);
  }
}

TEST_F(SdTest, FindsAreAnsweredByUnicastWildcardsAndTheMulticastEndpointLateInThePeriod) {
  ToMainPhase();
  Msg m;
  m.session = 1;
  m.flags = 0xC0;
  m.entries = {Find(25666)};
  Rx(m);
  auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), "10.3.0.50:30490");
  Msg o = Parse(sent[0].pdu);
  EXPECT_EQ(o.session, 1);
  ASSERT_EQ(o.entries.size(), 1u);
  EXPECT_EQ(o.entries[0].srv, 25666);
  EXPECT_EQ(o.entries[0].ttl, 3u);
  ASSERT_EQ(o.options.size(), 1u);
  EXPECT_EQ(sdfake::Addr(o.options[0].addr, o.options[0].port), "10.3.0.16:40000");

  // Late in the period a unicast FIND is still answered to its sender.
  Step(60);
  Transmitted().clear();
  m.session = 2;
  // The wildcards 0xFFFF for the service and 0xFF for the major version match all four servers,
  // whose OFFERs share one message.
  m.entries = {Find(0xFFFF, 0xFF)};
  Rx(m);
  sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to.addr[0], kPeer);
  EXPECT_EQ(Parse(sent[0].pdu).entries.size(), 4u);

  // The cyclic period is 100 steps: a multicast FIND early in it is
  // answered to the sender, one late in it to the multicast endpoint.
  Step(45);
  // The last argument of Rx() marks the message as received by multicast. Just for such FINDs does
  // the place in the cyclic period decide where the answer goes.
  m.session = 3;
  m.entries = {Find(25650)};
  Rx(m, kPeer, false);
  sent = StepSent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), "10.3.0.50:30490");
  Step(50);
  m.session = 4;
  Rx(m, kPeer, false);
  sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), "239.0.0.1:30490");
}

TEST_F(SdTest, FindDuringTheInitialWaitIsNotRecorded) {
  Assign();
  Msg m;
  m.session = 1;
  m.flags = 0xC0;
  m.entries = {Find(25666)};
  // The message arrives before the first step, while the servers still wait. Their first OFFER
  // goes to everyone anyway, so the sender loses nothing.
  Rx(m);
  for (const auto& e : Sd_SrvrSrvAdminTable_ast[1].Sd_Entry_st) EXPECT_EQ(e.inUse_u8, SD_REC_IDLE);
  const auto sent = StepSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to.addr[0], kMcast);
}

// Only once more than half of the cyclic period has passed does the answer
// to a multicast FIND go to the multicast endpoint: handled exactly half the
// period (50 steps of 10 ms) after the cyclic OFFER it still goes to its
// sender, one step later to the multicast endpoint.
TEST_F(SdTest, AMulticastFindAtExactlyHalfThePeriodIsStillAnsweredToItsSender) {
  ToMainPhase();
  // Finds the start of a period. The destination rules out unicast answers to a FIND, and the TTL
  // rules out a STOP OFFER.
  auto cyclicOffer = [](const std::vector<sdfake::Sent>& sent) {
    for (const sdfake::Sent& s : sent) {
      if (s.to.addr[0] != kMcast) continue;
      for (const Entry& e : Parse(s.pdu).entries)
        if (e.type == 0x01 && e.srv == 25650 && e.ttl != 0) return true;
    }
    return false;
  };
  struct Case {
    int step;  // main function, counted from the OFFER's, that handles the FIND
    uint32_t to;
  };
  uint16_t session = 1;
  for (const Case c : {Case{50, kPeer}, Case{51, kMcast}}) {
    // The counter includes the step run by the loop condition itself. One period of 100 steps is
    // enough to meet a cyclic OFFER, and the bound keeps a missing one from hanging the test.
    int steps = 1;
    while (!cyclicOffer(StepSent()) && steps <= 100) ++steps;
    ASSERT_LE(steps, 100) << "no cyclic OFFER";
    // The step of the OFFER is number 0. For case 50, 49 steps run here and the StepSent() after
    // the FIND is the fiftieth.
    Step(c.step - 1);
    Msg m;
    m.session = session++;
    m.flags = 0xC0;
    m.entries = {Find(25650)};
    Rx(m, kPeer, false);
    const auto sent = StepSent();
    ASSERT_EQ(sent.size(), 1u) << c.step;
    EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), sdfake::Addr(c.to, kSdPort)) << c.step;
    const Msg o = Parse(sent[0].pdu);
    ASSERT_EQ(o.entries.size(), 1u);
    EXPECT_EQ(o.entries[0].srv, 25650);
  }
}

// ---- Event handlers -------------------------------------------------------------------

class SdSubscribe : public SdTest {
 protected:
  // The node is the sender of the message and the endpoint is the address in its option. They are
  // separate because the ACK goes to the sender while the events go to the endpoint.
  std::vector<sdfake::Sent> Sub(uint16_t srv, uint16_t eg, uint32_t node, uint32_t endpoint, uint16_t port,
                                uint16_t session = 1, uint32_t ttl = 3, uint16_t counter = 0) {
    Rx(SubscribeMsg(srv, eg, endpoint, port, session, ttl, counter), node);
    return StepSent();
  }
  // Returns a value, so it cannot use ASSERT. With no entry it gives back a default one, and the
  // caller's own checks then fail without reading past the vector.
  static Entry OnlyEntry(const sdfake::Sent& s) {
    const Msg m = Parse(s.pdu);
    EXPECT_EQ(m.entries.size(), 1u);
    return m.entries.empty() ? Entry{} : m.entries[0];
  }
};

TEST_F(SdSubscribe, SubscribersGetUnicastRoutesThenMulticastAtTheThresholdAndBack) {
  ToMainPhase();
  // The first subscriber is below the threshold: its ACK has no option, and its events go by
  // unicast over connection 31. The counter 0x0A has to come back as it was sent.
  auto sent = Sub(25666, 1, Ip(10, 3, 0, 50), Ip(10, 3, 0, 50), 40001, 1, 3, 0x0A);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sdfake::Addr(sent[0].to.addr[0], sent[0].to.port), "10.3.0.50:30490");
  Msg m = Parse(sent[0].pdu);
  EXPECT_EQ(m.session, 1);
  ASSERT_EQ(m.entries.size(), 1u);
  EXPECT_EQ(m.entries[0].type, 0x07);
  EXPECT_EQ(m.entries[0].ttl, 3u);
  EXPECT_EQ(m.entries[0].counter, 0x0A);
  EXPECT_EQ(m.entries[0].eg, 1);
  EXPECT_EQ(m.entries[0].n1, 0);
  EXPECT_TRUE(m.options.empty());
  EXPECT_EQ(CallsOf("SetUnique"), std::vector<std::string>{"SetUnique(31,10.3.0.50:40001)"});
  EXPECT_EQ(CallsOf("EnableSpecific"), std::vector<std::string>{"EnableSpecific(22,31)"});
  EXPECT_EQ(CallsOf("Transmit"), std::vector<std::string>{"Transmit(13)"});
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "BswM_Handler(3,1)"), Calls().end());
  EXPECT_EQ(Sd_SockPar_ast[3].nrSockSetIp_u32, 1u);
  sdfake::ClearCalls();
  // The current values follow one step after the ACK.
  Step();
  EXPECT_EQ(CallsOf("GroupTransmit"), std::vector<std::string>{"GroupTransmit(22,31)"});

  sdfake::ClearCalls();
  sent = Sub(25666, 1, Ip(10, 3, 0, 51), Ip(10, 3, 0, 51), 40001);
  ASSERT_EQ(sent.size(), 1u);
  m = Parse(sent[0].pdu);
  ASSERT_EQ(m.entries.size(), 1u);
  EXPECT_EQ(m.entries[0].type, 0x07);
  EXPECT_EQ(m.entries[0].n1, 1);
  ASSERT_EQ(m.options.size(), 1u);
  EXPECT_EQ(m.options[0].type, 0x14);
  EXPECT_EQ(sdfake::Addr(m.options[0].addr, m.options[0].port), "239.0.0.1:40000");
  // The second subscriber takes connection 32 and reaches the threshold. Its own unicast route and
  // the multicast route 23 are both enabled in this step, and the unicast routes are removed after
  // the values have been sent.
  EXPECT_EQ(CallsOf("EnableSpecific"), (std::vector<std::string>{"EnableSpecific(22,32)", "EnableSpecific(23,41)"}));
  // The unicast routes go once events go by multicast; the new subscriber
  // still gets its one transmission of the current values first.
  sdfake::ClearCalls();
  Step(2);
  EXPECT_EQ(CallsOf("DisableSpecific"), (std::vector<std::string>{"DisableSpecific(22,31)", "DisableSpecific(22,32)"}));
  EXPECT_EQ(CallsOf("GroupTransmit"), std::vector<std::string>{"GroupTransmit(22,32)"});

  // One leaves: the multicast route goes, the other's unicast route comes back.
  sdfake::ClearCalls();
  Msg stop = SubscribeMsg(25666, 1, Ip(10, 3, 0, 51), 40001, 2, 0);
  Rx(stop, Ip(10, 3, 0, 51));
  Step();
  EXPECT_EQ(CallsOf("DisableSpecific"), std::vector<std::string>{"DisableSpecific(23,41)"});
  // The subscriber that stays lost its unicast route when multicast began. Without enabling it
  // again, that node would get no more events once the multicast route is gone.
  EXPECT_EQ(CallsOf("EnableSpecific"), std::vector<std::string>{"EnableSpecific(22,31)"});
  EXPECT_EQ(CallsOf("SetRemote(32"), std::vector<std::string>{"SetRemote(32,0.0.0.0:0)"});
  EXPECT_EQ(Sd_EveHdlrAdminTable_ast[3].Sd_cntsUdpSubscriptions_u32, 1u);
  EXPECT_EQ(Sd_EveHdlrAdminTable_ast[3].Sd_MulticastEvents_b, FALSE);
}

TEST_F(SdSubscribe, EachEventHandlerOfAServiceAcknowledgesItsOwnGroup) {
  ToMainPhase();
  // Every event handler of the table, each in a message of its own; service
  // 12345 has three, on 160.48.199.0/24, whose connections take remote ports
  // 20001 and 20002.
  struct Case {
    uint16_t srv, eg, handler;
    uint32_t endpoint;
    uint16_t port;
  };
  // The endpoints of service 12345 must lie in its own subnet, while the messages still come from
  // the peer, so each ACK is expected there and not at the endpoint.
  const Case cases[] = {
      {12345, 11, 0, Ip(160, 48, 199, 50), 20001}, {12345, 12, 1, Ip(160, 48, 199, 50), 20001},
      {12345, 13, 2, Ip(160, 48, 199, 50), 20001}, {25666, 1, 3, kPeer, 40001},
      {25650, 5555, 4, kPeer, 40001},              {25628, 1, 5, kPeer, 40001},
  };
  uint16_t session = 1;
  for (const Case& c : cases) {
    const auto sent = Sub(c.srv, c.eg, kPeer, c.endpoint, c.port, session++, 3, 0x21);
    ASSERT_EQ(sent.size(), 1u) << c.srv << "/" << c.eg;
    const Entry e = OnlyEntry(sent[0]);
    EXPECT_EQ(std::make_tuple(e.type, e.srv, e.eg, e.ttl, e.counter), std::make_tuple(0x07, c.srv, c.eg, 3u, 0x21))
        << c.srv << "/" << c.eg;
    EXPECT_EQ(Sd_EveHdlrAdminTable_ast[c.handler].Sd_SubscribeHnd_st[0].SubscribeActv_b, TRUE) << c.handler;
  }
  // Two groups of one service in one message, sharing the endpoint option:
  // an ACK for each.
  Msg m = SubscribeMsg(12345, 12, Ip(160, 48, 199, 51), 20002, session++);
  m.entries.push_back(Subscribe(12345, 13));
  Rx(m);
  // The two ACKs may leave in one message or in two, so the entries are gathered over all messages
  // and sorted before the comparison.
  std::vector<std::pair<int, uint32_t>> acked;
  for (const auto& s : StepSent())
    for (const Entry& e : Parse(s.pdu).entries) acked.emplace_back(e.eg, e.ttl);
  std::sort(acked.begin(), acked.end());
  EXPECT_EQ(acked, (std::vector<std::pair<int, uint32_t>>{{12, 3u}, {13, 3u}}));
  // The first subscriber of each group still holds place 0, so the new endpoint lands in place 1.
  EXPECT_EQ(Sd_EveHdlrAdminTable_ast[1].Sd_SubscribeHnd_st[1].SubscribeActv_b, TRUE);
  EXPECT_EQ(Sd_EveHdlrAdminTable_ast[2].Sd_SubscribeHnd_st[1].SubscribeActv_b, TRUE);
}

TEST_F(SdSubscribe, RefusedSubscriptionsAreNackedRepeatingTheirIds) {
  ToMainPhase();
  // Fills the three places of handler 3 with nodes 60 to 62. The fourth subscriber in the table
  // below is then refused for lack of room although its endpoint is valid.
  for (uint8_t i = 0; i < 3; ++i) Sub(25666, 1, Ip(10, 3, 0, 60 + i), Ip(10, 3, 0, 60 + i), 40001);
  struct Case {
    const char* what;
    uint16_t srv, eg;
    uint32_t endpoint;
  };
  const Case cases[] = {
      {"fourth subscriber", 25666, 1, Ip(10, 3, 0, 70)},
      {"endpoint in another subnet", 25650, 5555, Ip(10, 4, 0, 50)},
      {"unknown event group", 12345, 99, Ip(10, 3, 0, 50)},
  };
  uint16_t session = 1;
  for (const Case& c : cases) {
    const auto sent = Sub(c.srv, c.eg, kPeer, c.endpoint, 40001, session++, 3, 0x1234);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(sent[0].to.addr[0], kPeer);
    const Entry e = OnlyEntry(sent[0]);
    EXPECT_EQ(e.type, 0x07) << c.what;
    EXPECT_EQ(e.ttl, 0u) << c.what;
    EXPECT_EQ(e.srv, c.srv) << c.what;
    EXPECT_EQ(e.inst, 0) << c.what;
    EXPECT_EQ(e.major, 1) << c.what;
    // The NACK repeats the counter and the ids of the request, so that the sender can tell which
    // of its subscriptions was refused.
    EXPECT_EQ(e.counter, 0x1234) << c.what;
    EXPECT_EQ(e.eg, c.eg) << c.what;
    EXPECT_EQ(e.n1, 0) << c.what;
  }
}

TEST_F(SdSubscribe, RenewalKeepsTheLargerTtlAndAThreeSecondSubscriberExpiresInThe301stStep) {
  ToMainPhase();
  Rx(SubscribeMsg(25650, 5555, kPeer, 40001, 1, 3));
  int step = 0;
  while (CallsOf("SetRemote(31,0.0.0.0").empty() && step < 1000) {
    Step();
    ++step;
    // Taking over this TTL of 1 s would end the subscription near step 151. The one taken in step
    // 1 runs for 300 more steps and ends in step 301.
    if (step == 50) Rx(SubscribeMsg(25650, 5555, kPeer, 40001, 2, 1));  // smaller TTL: ignored
  }
  EXPECT_EQ(step, 301);  // the renewal with the smaller TTL changed nothing
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "BswM_Handler(4,0)"), Calls().end());
}

TEST_F(SdSubscribe, HandlerWithTriggerSendsCurrentValuesOncePerNewSubscriberAndOtherNever) {
  ToMainPhase();
  Sub(25650, 5555, kPeer, kPeer, 40001);
  Sub(25650, 5555, Ip(10, 3, 0, 51), Ip(10, 3, 0, 51), 40001);
  Sub(25628, 1, kPeer, kPeer, 40002, 3);
  // More steps than needed, to show that the values are sent once per subscriber and not again.
  // Handler 5 takes a subscriber as well but sends nothing.
  Step(5);
  EXPECT_EQ(CallsOf("GroupTransmit"), (std::vector<std::string>{"GroupTransmit(22,31)", "GroupTransmit(22,32)"}));
}

TEST_F(SdSubscribe, RebootOfANodeDropsItsSubscriptionsAndIgnoresItsEntries) {
  ToMainPhase();
  Sub(25666, 1, kPeer, kPeer, 40001, 5);
  sdfake::ClearCalls();
  // The id falls from 5 to 2 while the reboot flag stays set, which marks the node as restarted.
  // What it subscribed to before is dropped.
  Msg m = SubscribeMsg(25650, 5555, kPeer, 40001, 2);
  m.flags = 0xC0;
  m.entries.push_back(Find(25666));
  Rx(m);
  for (const auto& e : Sd_SrvrSrvAdminTable_ast[1].Sd_Entry_st) EXPECT_EQ(e.inUse_u8, SD_REC_IDLE);
  for (const auto& e : Sd_EveHdlrAdminTable_ast[4].Sd_Entry_st) EXPECT_EQ(e.inUse_u8, SD_REC_IDLE);
  const auto sent = StepSent();
  // The entries of the message that reveals the reboot are ignored too, so the node gets neither
  // an ACK nor a NACK nor an OFFER.
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(CallsOf("DisableSpecific"), std::vector<std::string>{"DisableSpecific(22,31)"});
  EXPECT_EQ(Sd_EveHdlrAdminTable_ast[3].Sd_cntsUdpSubscriptions_u32, 0u);
  EXPECT_EQ(Calls().back(), "BswM_Handler(3,0)");
}

// A node keeps a reboot flag and a session id for each channel it sends on:
// only a change on the same channel is a reboot. Each case is one node; each
// step a unicast SUBSCRIBE or a FIND on one channel, then the node's
// subscriptions to event group 25666/1 counted after the next main function.
TEST_F(SdSubscribe, RebootIsDetectedPerChannel) {
  ToMainPhase();
  // This local type hides the fixture's Step(), which is why the loop below runs the main function
  // through StepSent().
  struct Step {
    bool unicast, subscribe;
    uint8_t flags;
    uint16_t session;
    int subscribedAfter;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  constexpr bool U = true, M = false, SUB = true, FIND = false;
  const Case cases[] = {
      {"unicast flag clear, then a multicast FIND with the flag set: no reboot",
       {{U, SUB, 0x40, 1, 1}, {M, FIND, 0xC0, 1, 1}, {U, SUB, 0x40, 2, 1}}},
      {"unicast flag clear then set, nothing heard by multicast: reboot",
       {{U, SUB, 0x40, 1, 1}, {U, FIND, 0xC0, 2, 0}}},
      {"multicast flag clear then set while unicast stays set: reboot",
       {{M, FIND, 0x40, 1, 0}, {U, SUB, 0xC0, 1, 1}, {U, FIND, 0xC0, 2, 1}, {M, FIND, 0xC0, 2, 0}}},
      {"a lower session id on the other channel: no reboot", {{U, SUB, 0xC0, 10, 1}, {M, FIND, 0xC0, 2, 1}}},
  };
  uint32_t node = Ip(10, 3, 0, 70);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new address for each case gives it a fresh history of flags and session ids.
    ++node;
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(++n);
      Msg m;
      if (s.subscribe) {
        m = SubscribeMsg(25666, 1, node, 40001, s.session);
      } else {
        m.session = s.session;
        m.entries = {Find(25666)};
      }
      m.flags = s.flags;
      Rx(m, node, s.unicast);
      StepSent();
      // Counts by address, because subscriptions that earlier cases left active are still in the
      // table.
      int subscribed = 0;
      for (const auto& h : Sd_EveHdlrAdminTable_ast[3].Sd_SubscribeHnd_st)
        if (h.SubscribeActv_b == TRUE && h.TcpIpRemoteAddr_st.addr[0] == node) ++subscribed;
      EXPECT_EQ(subscribed, s.subscribedAfter);
    }
  }
}

TEST_F(SdTest, StartUpRequestsChannelsRoutingNotificationsAndServices) {
  Sd_BswM_Stubs_start();
  const std::vector<std::string> head(Calls().begin(), Calls().begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{"ComM_Request(8,2)", "ComM_Allowed(0,1)", "ComM_Request(9,2)",
                                            "ComM_Allowed(1,1)", "ComM_Request(10,2)", "ComM_Allowed(2,1)",
                                            "EnableRoutingConsumerNotifications()"}));
  // The service requests leave no recorded call, so they are checked in the admin tables instead.
  EXPECT_EQ(Calls().size(), 7u);
  for (const auto& a : Sd_SrvrSrvAdminTable_ast) EXPECT_EQ(a.SrvrReqSt_en, SD_SERVER_SERVICE_AVAILABLE);
  for (const auto& a : Sd_ClntSrvAdminTable_ast) EXPECT_EQ(a.ClntReqSt_en, SD_CLIENT_SERVICE_REQUESTED);
}

TEST_F(SdTest, VersionInfo) {
  Std_VersionInfoType v = {};
  Sd_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 171);
  EXPECT_EQ(v.sw_major_version, 2);
  EXPECT_EQ(v.sw_minor_version, 3);
  Sd_GetVersionInfo(nullptr);
  EXPECT_EQ(Calls().back(), "Det(171,0,2,2)");
}

}  // namespace
