// Client services and consumed event groups: FIND phases, OFFERs and their
// TTL, the server's address and the routes on the socket adaptor, the
// SUBSCRIBE/ACK exchange of the groups, and what address loss, socket loss
// and releases do to them. A peer at 10.3.0.50 offers the services.
#include <map>

#include "SdTest.h"

using namespace sdtest;
using sdfake::Calls;
using sdfake::CallsOf;

namespace {

// Plays a peer against the client side of the service discovery: its messages go in through
// Send(), main function steps run the timers, and results are read from sent messages, recorded
// calls and the admin tables. SetUp() assigns the address, so the next step is the first of the
// search. The usual path is to step past the FINDs, put connection 31 online, send an OFFER, step
// to get the SUBSCRIBE out and answer it with Ack(). Subscribed() runs that path and then clears
// the recordings, so a test sees just what it causes itself. A step is 10 ms, which makes a TTL of
// 3 s last 300 steps.
constexpr uint16_t kSrv1 = 25665;  // client 1, consumed group 3 (event group 1)

class SdClient : public SdTest {
 protected:
  void SetUp() override {
    SdTest::SetUp();
    Assign();
  }
  // The group's SUBSCRIBE is held back until its connection is online, so a test that expects one
  // has to call this as well as Offer().
  static void Online(uint8_t conn) { Sd_SoConModeChg(conn, SOAD_SOCON_ONLINE); }
  // The session id rises with every message and the flags stay 0xC0 (reboot and unicast bit set).
  // A lower id under a set reboot flag would count as a reboot of the peer, and its entries would
  // then be ignored.
  void Send(Msg m) {
    m.session = ++session_;
    m.flags = 0xC0;
    Rx(m);
  }
  // The defaults form an OFFER that client 1 accepts. A TTL of 0 turns it into a STOP OFFER, l4
  // 0x11 is UDP and 0x06 TCP, and n1 = 1 ties the single endpoint option to the entry.
  void Offer(uint16_t srv, uint32_t ttl = 3, uint32_t ep = kPeer, uint8_t l4 = 0x11, uint16_t port = 40000) {
    Entry e;
    e.type = 0x01;
    e.srv = srv;
    e.major = 1;
    e.ttl = ttl;
    e.n1 = 1;
    Msg m;
    m.entries = {e};
    m.options = {{0x04, ep, l4, port}};
    Send(m);
  }
  // An ACK (TTL non-zero) or NACK (TTL 0), with a multicast option when mc is given.
  void Ack(uint16_t srv, uint16_t eg, uint32_t ttl = 3, uint32_t mc = 0) {
    Entry e;
    e.type = 0x07;
    e.srv = srv;
    e.major = 1;
    e.ttl = ttl;
    e.eg = eg;
    Msg m;
    if (mc != 0) {
      e.n1 = 1;
      m.options = {{0x14, mc, 0x11, 40000}};
    }
    m.entries = {e};
    Send(m);
  }
  // The messages of the next n steps to one destination.
  std::vector<Msg> SentTo(uint32_t addr, int n = 1) {
    std::vector<Msg> out;
    // Messages to other destinations in these steps, such as FINDs to the multicast endpoint, are
    // left out of the result and cannot be fetched afterwards.
    for (int i = 0; i < n; ++i)
      for (const auto& s : StepSent())
        if (s.to.addr[0] == addr) out.push_back(Parse(s.pdu));
    return out;
  }
  // Steps of the next n in which a FIND of srv was sent.
  std::vector<int> FindSteps(uint16_t srv, int n) {
    std::vector<int> steps;
    // Steps count from 0 at the call, not from the start of the test. With FINDs due in steps 0, 4
    // and 12, a call made after five steps reports the last one as 7.
    for (int i = 0; i < n; ++i)
      for (const auto& s : StepSent())
        for (const Entry& e : Parse(s.pdu).entries)
          if (e.type == 0x00 && e.srv == srv) steps.push_back(i);
    return steps;
  }
  // Client 1 past its FINDs, OFFERed, group 3 subscribed and acknowledged.
  void Subscribed() {
    // Thirty steps cover the whole search of client 1, whose last FIND leaves in step 28, so no
    // FIND mixes with the messages a test looks at later.
    Step(30);
    Online(31);
    Offer(kSrv1);
    Step();
    Ack(kSrv1, 1);
    Step();
    // A failed ASSERT leaves just this helper, not the calling test. The test then goes on with
    // recordings that were not cleared, so later failures can be a result of this one.
    ASSERT_EQ(Sd_CnseEveGrAdminTable_ast[3].CnseEveGrCurrentSt_en, SD_CONSUMED_EVENTGROUP_AVAILABLE);
    sdfake::ClearCalls();
    sdfake::Transmitted().clear();
  }
  // A repeated SetUp() inside a test does not reset this, so the peer's ids go on rising from case
  // to case.
  uint16_t session_ = 0;
};

TEST_F(SdClient, InitReportsEveryClientAndGroupDown) {
  sdfake::ClearCalls();
  // Puts the module back in its state before initialisation, so that the reports recorded below
  // come from one complete Sd_Init().
  Sd_InitStatus_en = SD_STATE_UNINIT;
  Sd_Init(&Sd_ConfigSet);
  EXPECT_EQ(CallsOf("BswM_Client"), (std::vector<std::string>{"BswM_Client(0,0)", "BswM_Client(1,0)",
                                                               "BswM_Client(2,0)", "BswM_Client(3,0)"}));
  EXPECT_EQ(CallsOf("BswM_Group"), (std::vector<std::string>{"BswM_Group(0,0)", "BswM_Group(1,0)", "BswM_Group(2,0)",
                                                              "BswM_Group(3,0)", "BswM_Group(4,0)"}));
  // Groups count as requested from the start, which is why a test gets its SUBSCRIBE without
  // asking for the group first.
  for (const auto& g : Sd_CnseEveGrAdminTable_ast) EXPECT_EQ(g.CnseEveGrReqSt_en, SD_CONSUMED_EVENTGROUP_REQUESTED);
}

TEST_F(SdClient, FindsFollowTheirPhasesToTheMulticastEndpointThenStop) {
  std::map<uint16_t, std::vector<int>> steps;
  for (int i = 0; i < 400; ++i) {
    for (const auto& s : StepSent()) {
      for (const Entry& e : Parse(s.pdu).entries) {
        if (e.type != 0x00) continue;
        steps[e.srv].push_back(i);
        EXPECT_EQ(sdfake::Addr(s.to.addr[0], s.to.port), "239.0.0.1:30490");
      }
    }
  }
  // The gap doubles after each repetition: 3, 6 and 12 steps here, and 4, 8 and 16 for the other
  // three clients. The run of 400 steps shows that no FIND follows the third repetition.
  EXPECT_EQ(steps[33333], (std::vector<int>{0, 3, 9, 21}));
  for (uint16_t srv : {25665, 25648, 25624}) EXPECT_EQ(steps[srv], (std::vector<int>{0, 4, 12, 28})) << srv;
  // Released and requested again: the search starts over.
  Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_RELEASED);
  // This step lets the main function run once with the client released, before the new request
  // arrives.
  Step();
  Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_REQUESTED);
  Step();
  EXPECT_EQ(FindSteps(kSrv1, 40), (std::vector<int>{0, 4, 12, 28}));
}

TEST_F(SdClient, OfferDuringRepetitionEndsTheSearchAndTheGroupSubscribesOnceOnline) {
  // The repetition phase is still running after these five steps: without an OFFER, further FINDs
  // would follow in steps 12 and 28.
  EXPECT_EQ(FindSteps(kSrv1, 5), (std::vector<int>{0, 4}));
  sdfake::ClearCalls();
  Offer(kSrv1);
  EXPECT_TRUE(SentTo(kPeer).empty());  // connection 31 is not online yet
  EXPECT_EQ(CallsOf("BswM"), std::vector<std::string>{"BswM_Client(1,1)"});
  EXPECT_EQ(CallsOf("SetUnique"), std::vector<std::string>{"SetUnique(31,10.3.0.50:40000)"});
  Online(31);
  const auto msgs = SentTo(kPeer);
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_EQ(msgs[0].entries.size(), 1u);
  const Entry& e = msgs[0].entries[0];
  // The SUBSCRIBE carries the TTL of 3 and points at one option, which holds this ECU's own
  // endpoint, the place where the server is to send the events.
  EXPECT_EQ(std::vector<uint32_t>({e.type, e.srv, e.inst, e.major, e.ttl, e.counter, e.eg, e.n1, e.idx1}),
            std::vector<uint32_t>({0x06, kSrv1, 0, 1, 3, 0, 1, 1, 0}));
  ASSERT_EQ(msgs[0].options.size(), 1u);
  EXPECT_EQ(sdfake::Addr(msgs[0].options[0].addr, msgs[0].options[0].port), "10.3.0.16:40000");
  EXPECT_EQ(msgs[0].options[0].l4, 0x11);
  EXPECT_TRUE(FindSteps(kSrv1, 100).empty());
  sdfake::ClearCalls();
  Ack(kSrv1, 1);
  Step();
  // The group is reported available with the ACK and not already with the SUBSCRIBE. Its route 20
  // on connection 31 is enabled at the same moment.
  EXPECT_EQ(CallsOf("BswM"), std::vector<std::string>{"BswM_Group(3,1)"});
  EXPECT_EQ(CallsOf("EnableSpecific"), std::vector<std::string>{"EnableSpecific(20,31)"});
}

TEST_F(SdClient, WithoutRenewedOfferTheClientGoesDownAfterItsTtlAndTheGroupStopsItsSubscription) {
  Subscribed();  // the OFFER was taken two steps ago
  int down = -1;
  std::vector<Msg> last;
  // The count starts at 2 because Subscribed() used step 0 to take the OFFER and step 1 for the
  // ACK. The TTL of 3 s is 300 steps, so the client goes down in step 300.
  for (int i = 2; i < 400 && down < 0; ++i) {
    // Overwritten in each pass, so after the loop it holds the messages of the very step in which
    // the client went down. That proves the STOP SUBSCRIBE leaves in the same step.
    last = SentTo(kPeer);
    if (!CallsOf("BswM_Client(1,0)").empty()) down = i;
  }
  EXPECT_EQ(down, 300);
  EXPECT_EQ(CallsOf("BswM_Group"), std::vector<std::string>{"BswM_Group(3,0)"});
  ASSERT_EQ(last.size(), 1u);
  ASSERT_EQ(last[0].entries.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>({last[0].entries[0].type, last[0].entries[0].ttl, last[0].entries[0].eg}),
            std::vector<uint32_t>({0x06, 0, 1}));
  EXPECT_EQ(CallsOf("SetRemote(31"), std::vector<std::string>{"SetRemote(31,0.0.0.0:0)"});
  EXPECT_EQ(CallsOf("DisableSpecific(20"), std::vector<std::string>{"DisableSpecific(20,31)"});
  // A run-out TTL does not start a new search. The client waits for the next OFFER instead.
  EXPECT_TRUE(FindSteps(kSrv1, 300).empty());
}

TEST_F(SdClient, ARenewingOfferRestartsTheTtl) {
  Subscribed();
  Step(148);  // 150 steps after the first OFFER
  Offer(kSrv1);
  int down = -1;
  for (int i = 0; i < 400 && down < 0; ++i) {
    Step();
    if (!CallsOf("BswM_Client(1,0)").empty()) down = i;
  }
  // Counted from the second OFFER. Had the first TTL gone on, the client would have gone down
  // after about 150 steps.
  EXPECT_EQ(down, 300);
}

TEST_F(SdClient, StopOfferWithTheAcceptedEndpointEndsItAtOnceAndNoSearchFollows) {
  Subscribed();
  // Port 40001 differs from the accepted 40000, so this STOP OFFER belongs to another endpoint and
  // must not end the service in use.
  Offer(kSrv1, 0, kPeer, 0x11, 40001);  // another endpoint: ignored
  Step();
  EXPECT_TRUE(CallsOf("BswM").empty());
  Offer(kSrv1, 0);
  Step();
  EXPECT_EQ(CallsOf("BswM"), (std::vector<std::string>{"BswM_Client(1,0)", "BswM_Group(3,0)"}));
  EXPECT_EQ(CallsOf("DisableSpecific"), std::vector<std::string>{"DisableSpecific(20,31)"});
  EXPECT_TRUE(FindSteps(kSrv1, 400).empty());
}

TEST_F(SdClient, OfferWhileTheSubscribeWaitsForItsAckWithdrawsItInTheSameMessage) {
  Step(30);
  Online(31);
  Offer(kSrv1);
  ASSERT_EQ(SentTo(kPeer).size(), 1u);
  // The first SUBSCRIBE has not been acknowledged when this OFFER arrives, so the client withdraws
  // it and subscribes afresh.
  Offer(kSrv1);
  const auto msgs = SentTo(kPeer);
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_EQ(msgs[0].entries.size(), 2u);
  // The order matters: the withdrawal (TTL 0) comes before the new SUBSCRIBE (TTL 3), so a server
  // that reads the entries in sequence ends up with an active subscription.
  EXPECT_EQ(std::vector<uint32_t>({msgs[0].entries[0].type, msgs[0].entries[0].ttl, msgs[0].entries[1].type,
                                   msgs[0].entries[1].ttl}),
            std::vector<uint32_t>({0x06, 0, 0x06, 3}));
}

TEST_F(SdClient, AnAckAfterTheWaitHasExpiredIsIgnored) {
  // The wait for the ACK lasts 300 steps. An ACK after 299 steps is in time and one after 301 is
  // too late.
  for (int wait : {299, 301}) {
    SetUp();
    Step(30);
    Online(31);
    Offer(kSrv1, 1000);  // the client's own TTL outlasts the wait
    ASSERT_EQ(SentTo(kPeer).size(), 1u);
    Step(wait);
    Ack(kSrv1, 1);
    Step();
    EXPECT_EQ(Sd_CnseEveGrAdminTable_ast[3].CnseEveGrCurrentSt_en,
              wait < 300 ? SD_CONSUMED_EVENTGROUP_AVAILABLE : SD_CONSUMED_EVENTGROUP_DOWN)
        << wait;
  }
}

TEST_F(SdClient, ANackLeavesTheGroupDown) {
  Step(30);
  Online(31);
  Offer(kSrv1);
  Step();
  sdfake::ClearCalls();
  Ack(kSrv1, 1, 0);
  Step(2);
  // The group was never reported available, so its refusal is not reported either. The route is
  // still disabled.
  EXPECT_TRUE(CallsOf("BswM").empty());
  EXPECT_EQ(CallsOf("DisableSpecific"), std::vector<std::string>{"DisableSpecific(20,31)"});
  EXPECT_EQ(Sd_CnseEveGrAdminTable_ast[3].Sd_SubscribeCnseEveGrTyp_st[1].SubscribeActv_b, FALSE);
}

TEST_F(SdClient, OffersOutsideTheSubnetOrNotUdpAreIgnored) {
  struct Case {
    uint32_t ep;
    uint8_t l4;
  };
  for (const Case c : {Case{Ip(10, 4, 0, 50), 0x11}, Case{kPeer, 0x06}, Case{Ip(10, 3, 255, 255), 0x11}}) {
    SetUp();
    Step(5);  // in the repetition phase
    // With the connection online, a wrongly accepted OFFER would show at once as a SUBSCRIBE to
    // the peer.
    Online(31);
    sdfake::ClearCalls();
    Offer(kSrv1, 3, c.ep, c.l4);
    EXPECT_TRUE(SentTo(kPeer, 3).empty());
    EXPECT_TRUE(CallsOf("BswM").empty());
    EXPECT_TRUE(CallsOf("SetUnique").empty());
    EXPECT_EQ(Sd_CnseEveGrAdminTable_ast[3].Sd_Entry_st[1].inUse_u8, SD_REC_IDLE);
    // Five steps ran before the OFFER and three in SentTo(), so this count starts at step 8 of the
    // search. The FINDs of steps 12 and 28 therefore appear as 4 and 20.
    EXPECT_EQ(FindSteps(kSrv1, 30), (std::vector<int>{4, 20})) << c.ep;  // the search goes on
  }
}

TEST_F(SdClient, TheServersAddressIsSetOnceAndResetByItsLastUserAndClient2RoutesWithAvailability) {
  Step(30);
  for (uint16_t srv : {25665, 25648, 25624}) Offer(srv);
  Step();
  // Three clients share connection 31. Each makes the call for itself, and the slot counts them as
  // users of the address.
  EXPECT_EQ(CallsOf("SetUnique"), std::vector<std::string>(3, "SetUnique(31,10.3.0.50:40000)"));
  EXPECT_EQ(CallsOf("EnableSpecific(17"), std::vector<std::string>{"EnableSpecific(17,31)"});
  EXPECT_EQ(Sd_SockPar_ast[Sd_SockSlotOf(31)].nrSockSetIp_u32, 3u);
  for (uint16_t srv : {25665, 25648, 25624}) Offer(srv);  // renewals set nothing again
  Step();
  EXPECT_EQ(CallsOf("SetUnique").size(), 3u);
  sdfake::ClearCalls();
  Offer(25648, 0);
  Step();
  EXPECT_EQ(CallsOf("DisableSpecific(17"), std::vector<std::string>{"DisableSpecific(17,31)"});
  Offer(25665, 0);
  Step();
  // Client 3 still uses the address here. Resetting it with the first or second STOP OFFER would
  // cut off the remaining users.
  EXPECT_TRUE(CallsOf("SetRemote(31").empty());
  Offer(25624, 0);
  Step();
  EXPECT_EQ(CallsOf("SetRemote(31"), std::vector<std::string>{"SetRemote(31,0.0.0.0:0)"});
  EXPECT_EQ(Sd_SockPar_ast[Sd_SockSlotOf(31)].nrSockSetIp_u32, 0u);
}

TEST_F(SdClient, ARefusedServerAddressIsTriedAgainWithTheNextOffer) {
  Step(30);
  // Just the first call is refused. Client 2 then keeps its route disabled and its address flag
  // clear, so the next OFFER tries again where a plain renewal would set nothing.
  sdfake::Refuse("SetUnique", 1);
  Offer(25648);
  Step();
  EXPECT_EQ(CallsOf("SetUnique").size(), 1u);
  EXPECT_TRUE(CallsOf("EnableSpecific(17").empty());
  EXPECT_EQ(Sd_ClntSrvAdminTable_ast[2].Sd_ClntSrv_HdlTyp_st.RemIpAddrSet_b, FALSE);
  Offer(25648);
  Step();
  EXPECT_EQ(CallsOf("SetUnique").size(), 2u);
  EXPECT_EQ(CallsOf("EnableSpecific(17"), std::vector<std::string>{"EnableSpecific(17,31)"});
}

TEST_F(SdClient, AnAckWithAMulticastOptionOpensTheGroupsMulticastPath) {
  struct Case {
    uint32_t mc;
    bool refuse;
    std::vector<std::string> up;
  };
  const Case cases[] = {
      // The discovery's own group is joined already.
      {kMcast, false, {"Open(43)", "SetRemote(43,10.3.0.50:40000)", "EnableSpecific(21,43)"}},
      {Ip(239, 0, 0, 5), false,
       {"RequestIpAddr(43,1,239.0.0.5:40000,0,0.0.0.0:0)", "Open(43)", "SetRemote(43,10.3.0.50:40000)",
        "EnableSpecific(21,43)"}},
      // A refused join leaves the multicast path down; unicast events still come.
      {Ip(239, 0, 0, 5), true, {"RequestIpAddr(43,1,239.0.0.5:40000,0,0.0.0.0:0)"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Step(30);
    Online(31);
    Offer(kSrv1);
    Step();
    sdfake::ClearCalls();
    if (c.refuse) sdfake::Refuse("RequestIpAddr", 1);
    Ack(kSrv1, 1, 3, c.mc);
    Step();
    std::vector<std::string> up;
    // The filter keeps the calls that contain 43 in the order they were made, across different
    // functions, because the order is part of the check: join if needed, open, set the remote
    // address, then enable the route.
    for (const auto& call : Calls())
      if (call.find("43") != std::string::npos) up.push_back(call);
    EXPECT_EQ(up, c.up) << c.mc;
    EXPECT_EQ(CallsOf("EnableSpecific(20"), std::vector<std::string>{"EnableSpecific(20,31)"});
    // Releasing the group takes the path down again and withdraws the subscription.
    sdfake::ClearCalls();
    Sd_ConsumedEventGroupSetState(3, SD_CONSUMED_EVENTGROUP_RELEASED);
    const auto msgs = SentTo(kPeer);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].entries[0].ttl, 0u);
    std::vector<std::string> down;
    for (const auto& call : Calls())
      if (call.find("43") != std::string::npos) down.push_back(call);
    // The path is taken down in reverse: route, remote address, connection. After a refused join
    // nothing was opened, so nothing may be undone.
    EXPECT_EQ(down, c.refuse ? std::vector<std::string>{}
                             : (std::vector<std::string>{"DisableSpecific(21,43)", "SetRemote(43,0.0.0.0:0)",
                                                          "Close(43,0)"}))
        << c.mc;
  }
}

TEST_F(SdClient, SocketLossMakesTheClientAndItsGroupsDown) {
  Subscribed();
  // Takes the slot index and not the connection id. The reports are there on return, without a
  // main function step.
  Sd_ClntServStRst(Sd_SockSlotOf(31));
  EXPECT_EQ(CallsOf("BswM"), (std::vector<std::string>{"BswM_Client(1,0)", "BswM_Group(3,0)"}));
  EXPECT_EQ(CallsOf("DisableSpecific"), std::vector<std::string>{"DisableSpecific(20,31)"});
  EXPECT_EQ(Sd_SockPar_ast[Sd_SockSlotOf(31)].nrSockSetIp_u32, 0u);
  // The next OFFER brings both back.
  Offer(kSrv1);
  Step();
  Ack(kSrv1, 1);
  Step();
  EXPECT_EQ(Sd_ClntSrvAdminTable_ast[1].ClntCurrentSt_en, SD_CLIENT_SERVICE_AVAILABLE);
  EXPECT_EQ(Sd_CnseEveGrAdminTable_ast[3].CnseEveGrCurrentSt_en, SD_CONSUMED_EVENTGROUP_AVAILABLE);
}

TEST_F(SdClient, AnOfferWhileReleasedStartsItsTtlAndARequestWithinItNeedsNoSearch) {
  for (int wait : {100, 310}) {
    SetUp();
    Step(30);
    Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_RELEASED);
    Step();
    sdfake::ClearCalls();
    Offer(kSrv1);
    Step(wait);
    EXPECT_TRUE(CallsOf("BswM").empty());
    Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_REQUESTED);
    // The OFFER taken while released still has 200 of its 300 steps left after a wait of 100, so
    // the request can use its endpoint at once. After 310 steps it has run out and the client must
    // search, with its first FIND one step later than after an address assignment.
    if (wait < 300) {
      EXPECT_TRUE(FindSteps(kSrv1, 50).empty());
      EXPECT_EQ(CallsOf("BswM"), std::vector<std::string>{"BswM_Client(1,1)"});
      EXPECT_EQ(CallsOf("SetUnique"), std::vector<std::string>{"SetUnique(31,10.3.0.50:40000)"});
    } else {
      EXPECT_EQ(FindSteps(kSrv1, 50), (std::vector<int>{1, 5, 13, 29}));
      EXPECT_TRUE(CallsOf("BswM").empty());
    }
  }
}

TEST_F(SdClient, AddressLossAndReleaseTakeClientsAndGroupsDown) {
  Subscribed();
  // Everything checked below happens inside this call, before the main function runs again.
  Sd_LocalIpAddrAssignmentChg(14, TCPIP_IPADDR_STATE_UNASSIGNED);
  EXPECT_EQ(CallsOf("BswM"), (std::vector<std::string>{"BswM_Client(1,0)", "BswM_Group(3,0)"}));
  EXPECT_EQ(CallsOf("SetRemote(31"), std::vector<std::string>{"SetRemote(31,0.0.0.0:0)"});
  EXPECT_EQ(CallsOf("DisableSpecific(20"), std::vector<std::string>{"DisableSpecific(20,31)"});
  for (const auto& a : Sd_ClntSrvAdminTable_ast) EXPECT_EQ(a.ComPhase_en, SD_COM_DOWN_PHASE);
  Sd_SoConModeChg(31, SOAD_SOCON_OFFLINE);  // the socket adaptor closed it
  Assign();
  EXPECT_EQ(FindSteps(kSrv1, 5), (std::vector<int>{0, 4}));
  Online(31);  // reopened with the address
  // Released while its group is available: STOP SUBSCRIBE, both down, the group released.
  Step(30);
  Offer(kSrv1);
  Step();
  Ack(kSrv1, 1);
  Step();
  sdfake::ClearCalls();
  Sd_ClientServiceSetState(1, SD_CLIENT_SERVICE_RELEASED);
  const auto msgs = SentTo(kPeer);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>({msgs[0].entries[0].type, msgs[0].entries[0].ttl}), std::vector<uint32_t>({0x06, 0}));
  EXPECT_EQ(CallsOf("BswM"), (std::vector<std::string>{"BswM_Client(1,0)", "BswM_Group(3,0)"}));
  EXPECT_EQ(Sd_CnseEveGrAdminTable_ast[3].CnseEveGrReqSt_en, SD_CONSUMED_EVENTGROUP_RELEASED);
  // A group cannot be requested while its client is released, and the client's release has
  // released the group too.
  EXPECT_EQ(Sd_ConsumedEventGroupSetState(3, SD_CONSUMED_EVENTGROUP_REQUESTED), E_NOT_OK);
}

}  // namespace
