// The Ethernet interface with this ECU's six VLAN controllers, against
// recording fakes of the driver, the transceiver driver, the state manager,
// the frame owner and Det.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Eth.h"
#include "EthIf.h"
#include "EthIf_Cfg.h"
#include "EthSM.h"
#include "EthTrcv.h"
#include "OwnProcess.h"
#include "TcpIp.h"

namespace {
using Calls = std::vector<std::string>;
Calls calls;

template <typename... T>
void Rec(const char* name, T... args) {
  std::string s = name;
  s += "(";
  const char* sep = "";
  ((s += sep, s += std::to_string(static_cast<unsigned>(args)), sep = ","), ...);
  calls.push_back(s + ")");
}
Calls Take() {
  Calls out;
  out.swap(calls);
  return out;
}
std::string Det(int sid, int err) { return "Det(" + std::to_string(sid) + "," + std::to_string(err) + ")"; }

// What the fakes answer.
Std_ReturnType ethAnswer = E_OK;
Std_ReturnType trcvAnswer = E_OK;
EthTrcv_LinkStateType linkState = ETHTRCV_LINK_STATE_DOWN;
Std_ReturnType linkAnswer = E_OK;
std::vector<Eth_RxStatusType> rxAnswers;  // consumed front first; then NOT_RECEIVED
uint8 txBuffer[1522];
uint16 driverGrant = 1508u;

// What the owner received.
struct Rx {
  uint8 ctrl;
  Eth_FrameType type;
  boolean broadcast;
  const uint8* src;
  const uint8* data;
  uint16 len;
};
std::vector<Rx> received;
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  EXPECT_EQ(m, 65u);
  EXPECT_EQ(i, 0u);
  calls.push_back(Det(sid, err));
  return E_OK;
}
Std_ReturnType Eth_ControllerInit(uint8 c, uint8 cfg) {
  Rec("Eth_ControllerInit", c, cfg);
  return ethAnswer;
}
Std_ReturnType Eth_SetControllerMode(uint8 c, Eth_ModeType m) {
  Rec("Eth_SetControllerMode", c, m);
  return ethAnswer;
}
void Eth_GetPhysAddr(uint8 c, uint8* p) {
  Rec("Eth_GetPhysAddr", c);
  std::memcpy(p, "\x02\0\0\0\x2a\x10", 6);
}
Std_ReturnType Eth_UpdatePhysAddrFilter(uint8 c, const uint8*, Eth_FilterActionType a) {
  Rec("Eth_UpdatePhysAddrFilter", c, a);
  return ethAnswer;
}
BufReq_ReturnType Eth_ProvideTxBuffer(uint8 c, uint8* idx, Eth_DataType** buf, uint16* len) {
  Rec("Eth_ProvideTxBuffer", c, *len);
  if (*len > driverGrant) {
    *len = driverGrant;
    return BUFREQ_E_OVFL;
  }
  *idx = 3u;
  *buf = txBuffer + 14;
  *len = driverGrant;
  return BUFREQ_OK;
}
Std_ReturnType Eth_Transmit(uint8 c, uint8 idx, Eth_FrameType type, boolean conf, uint16 len, uint8*) {
  Rec("Eth_Transmit", c, idx, type, conf, len);
  return ethAnswer;
}
void Eth_Receive(uint8 c, Eth_RxStatusType* status) {
  Rec("Eth_Receive", c);
  if (rxAnswers.empty()) {
    *status = ETH_NOT_RECEIVED;
  } else {
    *status = rxAnswers.front();
    rxAnswers.erase(rxAnswers.begin());
  }
}
void Eth_TxConfirmation(uint8 c) { Rec("Eth_TxConfirmation", c); }
Std_ReturnType EthTrcv_TransceiverInit(uint8 t, uint8 cfg) {
  Rec("EthTrcv_TransceiverInit", t, cfg);
  return trcvAnswer;
}
Std_ReturnType EthTrcv_SetTransceiverMode(uint8 t, EthTrcv_ModeType m) {
  Rec("EthTrcv_SetTransceiverMode", t, m);
  return trcvAnswer;
}
Std_ReturnType EthTrcv_GetTransceiverMode(uint8 t, EthTrcv_ModeType* m) {
  Rec("EthTrcv_GetTransceiverMode", t);
  *m = ETHTRCV_MODE_ACTIVE;
  return trcvAnswer;
}
Std_ReturnType EthTrcv_GetLinkState(uint8 t, EthTrcv_LinkStateType* l) {
  Rec("EthTrcv_GetLinkState", t);
  if (linkAnswer == E_OK) *l = linkState;
  return linkAnswer;
}
void EthSM_TrcvModeIndication(uint8 c, EthTrcv_ModeType m) { Rec("EthSM_TrcvModeIndication", c, m); }
void EthSM_TrcvLinkStateChg(uint8 c, EthTrcv_LinkStateType l) { Rec("EthSM_TrcvLinkStateChg", c, l); }
void TcpIp_RxIndication(uint8 c, Eth_FrameType t, boolean b, uint8* src, uint8* data, uint16 len) {
  received.push_back({c, t, b, src, data, len});
}
}

namespace {

// Before any EthIf_Init, which no process can take back: in a process of its own.
TEST(EthIfUninit, OnlyTheGeneratedConfigurationIsAccepted) {
  if (!unittest::InOwnProcess()) return;
  static const EthIf_ConfigType other = EthIf_ConfigSet;
  EthIf_Init(&other);
  EXPECT_EQ(Take(), Calls{Det(1, 5)});
  Eth_ModeType mode = 0u;
  EXPECT_EQ(EthIf_GetControllerMode(0u, &mode), E_NOT_OK);
  EthIf_MainFunctionRx();
  uint8 src[6] = {};
  uint8 data[46] = {};
  EthIf_RxIndication(0u, 0x0806u, TRUE, src, data, 46u);
  EXPECT_EQ(Take(), (Calls{Det(4, 3), Det(0x20, 3), Det(0x10, 3)}));
  EXPECT_TRUE(received.empty());
}

class EthIfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ethAnswer = trcvAnswer = linkAnswer = E_OK;
    linkState = ETHTRCV_LINK_STATE_DOWN;
    rxAnswers.clear();
    received.clear();
    driverGrant = 1508u;
    EthIf_Init(nullptr);  // the compiled-in configuration
    calls.clear();
  }
  static void Activate(std::initializer_list<uint8> ctrls) {
    for (uint8 c : ctrls) {
      ASSERT_EQ(EthIf_ControllerInit(c, 0u), E_OK);
      ASSERT_EQ(EthIf_SetControllerMode(c, ETH_MODE_ACTIVE), E_OK);
    }
    calls.clear();
  }
  // Brings the controllers' transceiver state to WAIT_TRCV_LINK.
  static void TrcvUp(std::initializer_list<uint8> ctrls) {
    for (uint8 c : ctrls) ASSERT_EQ(EthIf_SetTransceiverMode(c, ETHTRCV_MODE_ACTIVE), E_OK);
    EthIf_TrcvModeIndication(0u, ETHTRCV_MODE_ACTIVE);
    calls.clear();
  }
};

TEST_F(EthIfTest, SharedDriverControllerIsSwitchedByTheFirstAndTheLast) {
  for (uint8 c = 0u; c < ETHIF_NUM_CTRL; ++c) {
    ASSERT_EQ(EthIf_ControllerInit(c, 0u), E_OK);
    ASSERT_EQ(EthIf_SetControllerMode(c, ETH_MODE_ACTIVE), E_OK);
  }
  EXPECT_EQ(Take(), (Calls{"Eth_ControllerInit(0,0)", "Eth_SetControllerMode(0,1)"}));
  // Releasing network 1 keeps the driver controller active for the others.
  for (uint8 c = 1u; c < ETHIF_NUM_CTRL; ++c) ASSERT_EQ(EthIf_SetControllerMode(c, ETH_MODE_DOWN), E_OK);
  EXPECT_EQ(Take(), Calls{});
  Eth_ModeType mode = 7u;
  ASSERT_EQ(EthIf_GetControllerMode(1u, &mode), E_OK);
  EXPECT_EQ(mode, ETH_MODE_DOWN);
  EthIf_MainFunctionTx();
  EXPECT_EQ(Take(), Calls{"Eth_TxConfirmation(0)"});

  // The last one switches it off and back to UNINIT: the next start
  // initialises it again.
  ASSERT_EQ(EthIf_SetControllerMode(0u, ETH_MODE_DOWN), E_OK);
  EthIf_MainFunctionTx();
  EXPECT_EQ(Take(), Calls{"Eth_SetControllerMode(0,0)"});
  EXPECT_EQ(EthIf_SetControllerMode(2u, ETH_MODE_ACTIVE), E_NOT_OK);  // UNINIT: no report
  ASSERT_EQ(EthIf_ControllerInit(2u, 0u), E_OK);
  ASSERT_EQ(EthIf_SetControllerMode(2u, ETH_MODE_ACTIVE), E_OK);
  EXPECT_EQ(Take(), (Calls{"Eth_ControllerInit(0,0)", "Eth_SetControllerMode(0,1)"}));

  // A refused driver leaves the states as they were.
  ethAnswer = E_NOT_OK;
  EXPECT_EQ(EthIf_SetControllerMode(2u, ETH_MODE_DOWN), E_NOT_OK);
  ASSERT_EQ(EthIf_GetControllerMode(2u, &mode), E_OK);
  EXPECT_EQ(mode, ETH_MODE_ACTIVE);
}

TEST_F(EthIfTest, TransceiverIsSharedAndModeChangesReachEveryController) {
  ASSERT_EQ(EthIf_TransceiverInit(0u, 0u), E_OK);
  ASSERT_EQ(EthIf_TransceiverInit(0u, 0u), E_OK);  // once only
  ASSERT_EQ(EthIf_SetTransceiverMode(1u, ETHTRCV_MODE_ACTIVE), E_OK);
  // The second joins the first while it waits for the transceiver.
  ASSERT_EQ(EthIf_SetTransceiverMode(2u, ETHTRCV_MODE_ACTIVE), E_OK);
  ASSERT_EQ(EthIf_SetTransceiverMode(2u, ETHTRCV_MODE_ACTIVE), E_OK);
  EXPECT_EQ(Take(), (Calls{"EthTrcv_TransceiverInit(0,0)", "EthTrcv_SetTransceiverMode(0,1)"}));
  EthIf_TrcvModeIndication(0u, ETHTRCV_MODE_ACTIVE);
  EXPECT_EQ(Take(), (Calls{"EthSM_TrcvModeIndication(1,1)", "EthSM_TrcvModeIndication(2,1)"}));
  // A third joins a transceiver already active at once; asking again repeats
  // the indication.
  ASSERT_EQ(EthIf_SetTransceiverMode(3u, ETHTRCV_MODE_ACTIVE), E_OK);
  ASSERT_EQ(EthIf_SetTransceiverMode(3u, ETHTRCV_MODE_ACTIVE), E_OK);
  EXPECT_EQ(Take(), (Calls{"EthSM_TrcvModeIndication(3,1)", "EthSM_TrcvModeIndication(3,1)"}));

  // DOWN while siblings still use it: only indicated back; the last one asks
  // the transceiver, then waits for it.
  ASSERT_EQ(EthIf_SetTransceiverMode(1u, ETHTRCV_MODE_DOWN), E_OK);
  ASSERT_EQ(EthIf_SetTransceiverMode(3u, ETHTRCV_MODE_DOWN), E_OK);
  ASSERT_EQ(EthIf_SetTransceiverMode(2u, ETHTRCV_MODE_DOWN), E_OK);
  ASSERT_EQ(EthIf_SetTransceiverMode(2u, ETHTRCV_MODE_DOWN), E_OK);  // already waiting: nothing
  EXPECT_EQ(Take(), (Calls{"EthSM_TrcvModeIndication(1,0)", "EthSM_TrcvModeIndication(3,0)",
                           "EthTrcv_SetTransceiverMode(0,0)"}));
  // While one waits for DOWN: a sibling's ACTIVE is refused without a
  // report, its own ACTIVE is error 5.
  EXPECT_EQ(EthIf_SetTransceiverMode(1u, ETHTRCV_MODE_ACTIVE), E_NOT_OK);
  EXPECT_EQ(EthIf_SetTransceiverMode(2u, ETHTRCV_MODE_ACTIVE), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(6, 5)});
  // The DOWN indication: every controller not yet down, the transceiver
  // asked down once and initialised again by the next start.
  EthIf_TrcvModeIndication(0u, ETHTRCV_MODE_DOWN);
  EXPECT_EQ(Take(), (Calls{"EthSM_TrcvModeIndication(2,0)", "EthTrcv_SetTransceiverMode(0,0)"}));
  ASSERT_EQ(EthIf_TransceiverInit(0u, 0u), E_OK);
  EXPECT_EQ(Take(), Calls{"EthTrcv_TransceiverInit(0,0)"});
  // DOWN in DOWN is indicated back at once.
  ASSERT_EQ(EthIf_SetTransceiverMode(4u, ETHTRCV_MODE_DOWN), E_OK);
  EXPECT_EQ(Take(), Calls{"EthSM_TrcvModeIndication(4,0)"});
}

TEST_F(EthIfTest, TransceiverRequestsOutOfTurnAreRefused) {
  struct Case {
    const char* what;
    Std_ReturnType (*call)();
    Std_ReturnType result;
    Calls calls;
  };
  ASSERT_EQ(EthIf_SetTransceiverMode(0u, ETHTRCV_MODE_ACTIVE), E_OK);  // now WAIT_TRCV_ACTIVE
  calls.clear();
  const Case cases[] = {
      {"DOWN while waiting for ACTIVE", [] { return EthIf_SetTransceiverMode(0u, ETHTRCV_MODE_DOWN); }, E_NOT_OK,
       {Det(6, 5)}},
      {"unknown mode", [] { return EthIf_SetTransceiverMode(0u, 2u); }, E_NOT_OK, {}},
      {"controller 6", [] { return EthIf_SetTransceiverMode(6u, ETHTRCV_MODE_ACTIVE); }, E_NOT_OK, {Det(6, 1)}},
      {"transceiver 1", [] { return EthIf_TransceiverInit(1u, 0u); }, E_NOT_OK, {Det(5, 2)}},
      {"null mode", [] { return EthIf_GetTransceiverMode(0u, nullptr); }, E_NOT_OK, {Det(7, 4)}},
      {"null controller mode", [] { return EthIf_GetControllerMode(0u, nullptr); }, E_NOT_OK, {Det(4, 4)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(Take(), c.calls) << c.what;
  }
  // An ACTIVE indication nobody waits for is error 5 and changes nothing.
  EthIf_Init(nullptr);
  EthIf_TrcvModeIndication(0u, ETHTRCV_MODE_ACTIVE);
  EthIf_TrcvModeIndication(1u, ETHTRCV_MODE_ACTIVE);
  EXPECT_EQ(Take(), (Calls{Det(0x0F, 5), Det(0x0F, 2)}));
}

TEST_F(EthIfTest, LinkChangesReachTheStateManagerAtTheTenthMainFunction) {
  TrcvUp({1u, 2u});
  linkState = ETHTRCV_LINK_STATE_ACTIVE;
  for (int i = 0; i < 9; ++i) EthIf_MainFunctionRx();
  EXPECT_EQ(Take(), Calls{});  // the driver controller is not active: nothing received
  EthIf_MainFunctionRx();
  EXPECT_EQ(Take(), (Calls{"EthTrcv_GetLinkState(0)", "EthSM_TrcvLinkStateChg(1,1)",
                           "EthSM_TrcvLinkStateChg(2,1)"}));
  for (int i = 0; i < 10; ++i) EthIf_MainFunctionRx();
  EXPECT_EQ(Take(), Calls{"EthTrcv_GetLinkState(0)"});  // no change, no indication
  linkState = ETHTRCV_LINK_STATE_DOWN;
  for (int i = 0; i < 10; ++i) EthIf_MainFunctionRx();
  EXPECT_EQ(Take(), (Calls{"EthTrcv_GetLinkState(0)", "EthSM_TrcvLinkStateChg(1,0)",
                           "EthSM_TrcvLinkStateChg(2,0)"}));
  // A link state the transceiver cannot give yet is no change.
  linkState = ETHTRCV_LINK_STATE_ACTIVE;
  linkAnswer = E_NOT_OK;
  for (int i = 0; i < 10; ++i) EthIf_MainFunctionRx();
  EXPECT_EQ(Take(), Calls{"EthTrcv_GetLinkState(0)"});
}

TEST_F(EthIfTest, AtMostFiveFramesPerControllerAndCall) {
  Activate({1u});
  struct Case {
    std::vector<Eth_RxStatusType> answers;
    size_t receives;
  };
  const auto more = ETH_RECEIVED_MORE_DATA_AVAILABLE;
  const Case cases[] = {
      {{more, more, more, more, more, more, more}, 5u},
      {{more, ETH_RECEIVED, more}, 2u},
      {{ETH_NOT_RECEIVED, more}, 1u},
      {{ETH_RECEIVED_FRAMES_LOST, more}, 1u},
  };
  for (const Case& c : cases) {
    rxAnswers = c.answers;
    EthIf_MainFunctionRx();
    EXPECT_EQ(Take(), Calls(c.receives, "Eth_Receive(0)")) << c.answers.size();
  }
}

TEST_F(EthIfTest, ReceivedFramesGoToTheirControllerAndOwner) {
  Activate({0u, 1u, 2u});
  uint8 frame[64] = {};
  uint8* const data = frame + 14;
  uint8 src[6] = {2, 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    Eth_FrameType type;
    uint8 tag[4];
    uint16 len;
    int ctrl;  // -1: dropped
    Eth_FrameType ownerType;
    long offset;  // of the owner's pointer from data
    uint16 ownerLen;
  };
  const Case cases[] = {
      {"untagged ARP", 0x0806u, {}, 46u, 1, 0x0806u, 0, 46u},
      {"VLAN 82 IPv4", 0x8100u, {0x00, 82, 0x08, 0x00}, 50u, 0, 0x0800u, 4, 46u},
      {"VLAN 73, priority and DEI ignored", 0x8100u, {0xF0, 73, 0x08, 0x06}, 50u, 2, 0x0806u, 4, 46u},
      {"VLAN 5: no controller", 0x8100u, {0x00, 5, 0x08, 0x06}, 50u, -1, 0, 0, 0},
      {"VLAN 1: controller not active", 0x8100u, {0x00, 1, 0x08, 0x06}, 50u, -1, 0, 0, 0},
      {"EtherType without an owner", 0x86DDu, {}, 46u, -1, 0, 0, 0},
      {"tag shorter than 4 bytes", 0x8100u, {0x00, 73, 0x08}, 3u, -1, 0, 0, 0},
      {"empty tagged frame", 0x8100u, {}, 0u, -1, 0, 0, 0},
      {"just a tag", 0x8100u, {0x00, 73, 0x08, 0x06}, 4u, 2, 0x0806u, 4, 0u},
  };
  for (const Case& c : cases) {
    received.clear();
    std::memcpy(data, c.tag, 4);
    EthIf_RxIndication(0u, c.type, TRUE, src, data, c.len);
    EXPECT_EQ(Take(), Calls{}) << c.what;
    if (c.ctrl < 0) {
      EXPECT_TRUE(received.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(received.size(), 1u) << c.what;
    const Rx& r = received[0];
    EXPECT_EQ(r.ctrl, c.ctrl) << c.what;
    EXPECT_EQ(r.type, c.ownerType) << c.what;
    EXPECT_EQ(r.broadcast, TRUE) << c.what;
    EXPECT_EQ(r.src, src) << c.what;
    EXPECT_EQ(r.data - data, c.offset) << c.what;
    EXPECT_EQ(r.len, c.ownerLen) << c.what;
  }
  // Arguments the driver got wrong are reported.
  received.clear();
  EthIf_RxIndication(1u, 0x0806u, FALSE, src, data, 46u);
  EthIf_RxIndication(0u, 0x0806u, FALSE, src, nullptr, 46u);
  EthIf_RxIndication(0u, 0x0806u, FALSE, nullptr, data, 46u);
  EXPECT_EQ(Take(), (Calls{Det(0x10, 1), Det(0x10, 4), Det(0x10, 4)}));
  EXPECT_TRUE(received.empty());
}

TEST_F(EthIfTest, TaggedBufferCarriesTheTagAndTransmitSendsTheVlanType) {
  Activate({1u, 2u});
  uint8 idx = 0u;
  uint8* buf = nullptr;
  uint16 len = 100u;
  ASSERT_EQ(EthIf_ProvideTxBuffer(2u, 0x88B5u, 5u, &idx, &buf, &len), BUFREQ_OK);
  EXPECT_EQ(Take(), Calls{"Eth_ProvideTxBuffer(0,104)"});
  EXPECT_EQ(idx, 3u);
  EXPECT_EQ(buf, txBuffer + 18);
  EXPECT_EQ(len, 1450u);  // the driver's grant less the tag, limited to the MTU
  const uint8 tag[4] = {0xA0, 73, 0x88, 0xB5};
  EXPECT_EQ(std::memcmp(txBuffer + 14, tag, 4), 0);
  uint8 dst[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(EthIf_Transmit(2u, idx, 0x88B5u, FALSE, 1450u, dst), E_OK);
  EXPECT_EQ(Take(), Calls{"Eth_Transmit(0,3,33024,0,1454)"});

  // Untagged: the driver's buffer as it is.
  len = 46u;
  ASSERT_EQ(EthIf_ProvideTxBuffer(1u, 0x0806u, 0u, &idx, &buf, &len), BUFREQ_OK);
  EXPECT_EQ(buf, txBuffer + 14);
  EXPECT_EQ(len, 1450u);
  ASSERT_EQ(EthIf_Transmit(1u, idx, 0x0806u, TRUE, 46u, dst), E_OK);
  EXPECT_EQ(Take(), (Calls{"Eth_ProvideTxBuffer(0,46)", "Eth_Transmit(0,3,2054,1,46)"}));

  // A driver that grants less: its overflow answer less the tag.
  driverGrant = 2u;
  len = 10u;
  EXPECT_EQ(EthIf_ProvideTxBuffer(2u, 0x0800u, 0u, &idx, &buf, &len), BUFREQ_E_OVFL);
  EXPECT_EQ(len, 0u);
  calls.clear();
}

TEST_F(EthIfTest, MtuAndModeLimitTheFramePaths) {
  Activate({1u, 2u});
  uint8 idx = 0u;
  uint8* buf = nullptr;
  uint16 len = 0u;
  uint8 dst[6] = {};
  struct Case {
    uint8 ctrl;
    uint16 asked;
    uint16 answer;
  };
  // One byte above the MTU: the MTU back, the driver not asked.
  for (const Case& c : {Case{1u, 1451u, 1450u}, Case{2u, 1451u, 1450u}, Case{2u, 0xFFFFu, 1450u}}) {
    len = c.asked;
    EXPECT_EQ(EthIf_ProvideTxBuffer(c.ctrl, 0x0800u, 0u, &idx, &buf, &len), BUFREQ_E_OVFL) << int(c.ctrl);
    EXPECT_EQ(len, c.answer);
  }
  EXPECT_EQ(Take(), Calls{});
  // Above the MTU the buffer goes back to the driver unsent; the MTU itself is allowed.
  EXPECT_EQ(EthIf_Transmit(2u, 4u, 0x0800u, FALSE, 1451u, dst), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{"Eth_Transmit(0,4,2048,0,0)"});
  EXPECT_EQ(EthIf_Transmit(1u, 4u, 0x0800u, FALSE, 1450u, dst), E_OK);
  // Length 0 is the release, passed through as it is.
  EXPECT_EQ(EthIf_Transmit(2u, 4u, 0x0800u, FALSE, 0u, dst), E_OK);
  EXPECT_EQ(Take(), (Calls{"Eth_Transmit(0,4,2048,0,1450)", "Eth_Transmit(0,4,2048,0,0)"}));
  // A controller that is not active: no buffer, a transmit releases it.
  len = 46u;
  EXPECT_EQ(EthIf_ProvideTxBuffer(0u, 0x0800u, 0u, &idx, &buf, &len), BUFREQ_E_NOT_OK);
  ethAnswer = E_OK;
  EXPECT_EQ(EthIf_Transmit(0u, 4u, 0x0800u, FALSE, 46u, dst), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{"Eth_Transmit(0,4,2048,0,0)"});
  // Argument errors.
  EXPECT_EQ(EthIf_ProvideTxBuffer(2u, 0x0800u, 8u, &idx, &buf, &len), BUFREQ_E_NOT_OK);
  EXPECT_EQ(EthIf_ProvideTxBuffer(6u, 0x0800u, 0u, &idx, &buf, &len), BUFREQ_E_NOT_OK);
  EXPECT_EQ(EthIf_ProvideTxBuffer(2u, 0x0800u, 0u, &idx, nullptr, &len), BUFREQ_E_NOT_OK);
  EXPECT_EQ(EthIf_Transmit(2u, 4u, 0x0800u, FALSE, 46u, nullptr), E_NOT_OK);
  EXPECT_EQ(Take(), (Calls{Det(9, 5), Det(9, 1), Det(9, 4), Det(10, 4)}));
}

TEST_F(EthIfTest, AddressServicesGoToTheDriverController) {
  uint8 mac[6] = {};
  EthIf_GetPhysAddr(5u, mac);
  EXPECT_EQ(std::memcmp(mac, "\x02\0\0\0\x2a\x10", 6), 0);
  EXPECT_EQ(EthIf_UpdatePhysAddrFilter(3u, mac, ETH_REMOVE_FROM_FILTER), E_OK);
  EthIf_GetPhysAddr(0u, nullptr);
  Std_VersionInfoType v = {};
  EthIf_GetVersionInfo(&v);
  EXPECT_EQ(Take(), (Calls{"Eth_GetPhysAddr(0)", "Eth_UpdatePhysAddrFilter(0,1)", Det(8, 4)}));
  EXPECT_EQ(v.moduleID, 65u);
  EXPECT_EQ(v.sw_major_version, 3u);
}

}  // namespace
