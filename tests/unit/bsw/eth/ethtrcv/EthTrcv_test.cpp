// The transceiver driver with this ECU's PHY-less table, against recording
// fakes of the Ethernet interface and Det. A neighbour call made under the
// interrupt lock, or a nested lock, fails the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EthTrcv.h"
#include "EthTrcv_Cfg.h"
#include "OwnProcess.h"

namespace {
std::vector<std::string> calls;
int lockDepth = 0;
bool lockFault = false;

void Rec(const std::string& s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(s);
}
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
using Calls = std::vector<std::string>;
std::string Det(int inst, int sid, int err) {
  return "Det(" + std::to_string(inst) + "," + std::to_string(sid) + "," + std::to_string(err) + ")";
}
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }
void EthIf_TrcvModeIndication(uint8 t, EthTrcv_ModeType m) {
  Rec("Ind(" + std::to_string(t) + "," + std::to_string(m) + ")");
}
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  EXPECT_EQ(m, 73u);
  Rec(Det(i, sid, err));
  return E_OK;
}
}

namespace {

// Before EthTrcv_Init, which no process can take back: in a process of its own.
TEST(EthTrcvUninit, ServicesBeforeInitAreReported) {
  if (!unittest::InOwnProcess()) return;
  calls.clear();
  EXPECT_EQ(EthTrcv_TransceiverInit(0u, 0u), E_NOT_OK);
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{Det(0, 2, 2)});
}

class EthTrcvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    lockDepth = 0;
    lockFault = false;
    EthTrcv_Init(&EthTrcv_Config);
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault);
    EXPECT_EQ(lockDepth, 0);
  }
};

TEST_F(EthTrcvTest, ModeFollowsRequestInOneMainFunctionAndIsIndicatedOnce) {
  ASSERT_EQ(EthTrcv_TransceiverInit(0u, 0u), E_OK);
  EthTrcv_LinkStateType link = 7u;
  EthTrcv_BaudRateType baud = 7u;
  EthTrcv_DuplexModeType duplex = 7u;
  // Nothing known before the first main sequence: refused without a report.
  EXPECT_EQ(EthTrcv_GetLinkState(0u, &link), E_NOT_OK);
  EXPECT_EQ(EthTrcv_GetBaudRate(0u, &baud), E_NOT_OK);
  EXPECT_EQ(EthTrcv_GetDuplexMode(0u, &duplex), E_NOT_OK);
  EXPECT_EQ(link, 7u);
  EXPECT_EQ(Take(), Calls{});

  // The first main function finds DOWN requested and DOWN current: no change.
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{});
  ASSERT_EQ(EthTrcv_GetLinkState(0u, &link), E_OK);
  EXPECT_EQ(link, ETHTRCV_LINK_STATE_DOWN);

  ASSERT_EQ(EthTrcv_SetTransceiverMode(0u, ETHTRCV_MODE_ACTIVE), E_OK);
  EthTrcv_ModeType mode = 7u;
  ASSERT_EQ(EthTrcv_GetTransceiverMode(0u, &mode), E_OK);
  EXPECT_EQ(mode, ETHTRCV_MODE_DOWN);  // applied by the main sequence only
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{"Ind(0,1)"});
  ASSERT_EQ(EthTrcv_GetTransceiverMode(0u, &mode), E_OK);
  EXPECT_EQ(mode, ETHTRCV_MODE_ACTIVE);
  ASSERT_EQ(EthTrcv_GetLinkState(0u, &link), E_OK);
  EXPECT_EQ(link, ETHTRCV_LINK_STATE_ACTIVE);
  for (int i = 0; i < 20; ++i) {  // also well past the busy limit of the processor
    EthTrcv_MainFunction();
  }
  EXPECT_EQ(Take(), Calls{});
  // No step of this table finds a baud rate or duplex mode.
  EXPECT_EQ(EthTrcv_GetBaudRate(0u, &baud), E_NOT_OK);
  EXPECT_EQ(EthTrcv_GetDuplexMode(0u, &duplex), E_NOT_OK);

  ASSERT_EQ(EthTrcv_SetTransceiverMode(0u, ETHTRCV_MODE_DOWN), E_OK);
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{"Ind(0,0)"});
  ASSERT_EQ(EthTrcv_GetLinkState(0u, &link), E_OK);
  EXPECT_EQ(link, ETHTRCV_LINK_STATE_DOWN);
}

TEST_F(EthTrcvTest, ServicesBeforeTransceiverInitAndWrongArgumentsAreReported) {
  EthTrcv_ModeType mode = 0u;
  EthTrcv_LinkStateType link = 0u;
  struct Case {
    const char* what;
    Std_ReturnType (*call)(EthTrcv_ModeType*, EthTrcv_LinkStateType*);
    std::string det;
  };
  const Case beforeTrcvInit[] = {
      {"set mode", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_SetTransceiverMode(0u, 1u); },
       Det(0, 3, 2)},
      {"get mode", [](EthTrcv_ModeType* m, EthTrcv_LinkStateType*) { return EthTrcv_GetTransceiverMode(0u, m); },
       Det(0, 4, 2)},
      {"auto-negotiation", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_StartAutoNegotiation(0u); },
       Det(0, 5, 2)},
      {"link", [](EthTrcv_ModeType*, EthTrcv_LinkStateType* l) { return EthTrcv_GetLinkState(0u, l); },
       Det(0, 6, 2)},
  };
  for (const Case& c : beforeTrcvInit) {
    EXPECT_EQ(c.call(&mode, &link), E_NOT_OK) << c.what;
    EXPECT_EQ(Take(), Calls{c.det}) << c.what;
  }
  // The main function has nothing to run for a transceiver not yet active.
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{});

  // Only configuration index 0 exists: reported with the index as instance,
  // yet the transceiver is active afterwards.
  EXPECT_EQ(EthTrcv_TransceiverInit(0u, 1u), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(1, 2, 6)});
  EXPECT_EQ(EthTrcv_SetTransceiverMode(0u, ETHTRCV_MODE_ACTIVE), E_OK);

  const Case active[] = {
      {"transceiver 1", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_SetTransceiverMode(1u, 1u); },
       Det(1, 3, 1)},
      {"init of transceiver 1",
       [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_TransceiverInit(1u, 0u); }, Det(1, 2, 1)},
      {"null mode", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_GetTransceiverMode(0u, nullptr); },
       Det(0, 4, 3)},
      {"null link", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_GetLinkState(0u, nullptr); },
       Det(0, 6, 3)},
      {"null baud", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_GetBaudRate(0u, nullptr); },
       Det(0, 7, 3)},
      {"null duplex", [](EthTrcv_ModeType*, EthTrcv_LinkStateType*) { return EthTrcv_GetDuplexMode(0u, nullptr); },
       Det(0, 8, 3)},
  };
  for (const Case& c : active) {
    EXPECT_EQ(c.call(&mode, &link), E_NOT_OK) << c.what;
    EXPECT_EQ(Take(), Calls{c.det}) << c.what;
  }
  // Auto-negotiation is enabled in the set in use and has no step in this table.
  EXPECT_EQ(EthTrcv_StartAutoNegotiation(0u), E_OK);
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{"Ind(0,1)"});
}

TEST_F(EthTrcvTest, RegisterIndicationsWithoutARunningSequenceAreRefused) {
  ASSERT_EQ(EthTrcv_TransceiverInit(0u, 0u), E_OK);
  // The init sequence ran at once and freed the processor.
  EthTrcv_WriteMiiIndication(0u, 31u, 0u);
  EXPECT_EQ(Take(), Calls{Det(1, 10, 11)});
  // A read indication goes on after the busy error; at the position where the
  // init sequence ended (row 1) the register 5 is a mismatch.
  EthTrcv_ReadMiiIndication(0u, 31u, 5u, 0x1234u);
  EXPECT_EQ(Take(), (Calls{Det(1, 9, 11), Det(1, 9, 13)}));
  // The main sequence still runs normally afterwards.
  ASSERT_EQ(EthTrcv_SetTransceiverMode(0u, ETHTRCV_MODE_ACTIVE), E_OK);
  EthTrcv_MainFunction();
  EXPECT_EQ(Take(), Calls{"Ind(0,1)"});
}

}  // namespace
