// The FlexRay network management with this ECU's configuration (network 7,
// repetition cycle 4, ready sleep 149, repeat message 1), against recording
// fakes of the FlexRay interface (whose global time and NM vector the test
// sets), the router, the network-management interface and Det. Every
// neighbour call made inside an exclusive area, and every nested area,
// fails the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrNm_Prv.h"

namespace {
using Calls = std::vector<std::string>;
// Holds the recorded neighbour calls as text in the order they were made, so comparing with an
// expected list checks order as well as content. Take() empties it between steps.
Calls calls;
Calls dets;
// Above zero while the module is inside an exclusive area. A violation only sets lockFault, which
// stays set until TearDown checks it, so the failure appears at the end of the test and not at the
// offending call.
int lockDepth = 0;
bool lockFault = false;
bool timeValid = true;
uint8 cycle = 0u;
uint8 nmVector0 = 0u;

std::string N(int v) { return std::to_string(v); }
void Rec(const std::string& c) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(c);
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
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  // Entries read module, instance, service, error: "32,0,14,3" is module 32, instance 0, service
  // 14, error 3. They go to their own list, so Take() does not return them.
  dets.push_back(N(m) + "," + N(i) + "," + N(sid) + "," + N(err));
  return E_OK;
}
Std_ReturnType FrIf_GetGlobalTime(uint8, uint8* c, uint16* mt) {
  // A refused read leaves both outputs unwritten, so the module has to go by the return value.
  if (!timeValid) {
    return E_NOT_OK;
  }
  *c = cycle;
  *mt = 0u;
  return E_OK;
}
Std_ReturnType FrIf_GetNmVector(uint8, uint8* c, uint8* v) {
  *c = cycle;
  // Sets just the first vector byte and succeeds even while timeValid is false. The hardware vote
  // is therefore controlled separately from synchronisation.
  v[0] = nmVector0;
  return E_OK;
}
Std_ReturnType FrIf_Transmit(PduIdType id, const PduInfoType* info) {
  Rec("FrIf_Transmit(" + N(id) + "," + N(info->SduLength) + ")");
  // Refuses every request after recording it, so no confirmation follows unless a test calls
  // FrNm_TxConfirmation itself. The timeout test depends on this.
  return E_NOT_OK;
}
Std_ReturnType PduR_FrNmTriggerTransmit(PduIdType, PduInfoType* info) {
  // The pattern starts at 0xA0 with the first byte the router is asked for, which shows where the
  // module places router data in its buffer. This call is not recorded.
  for (uint8 i = 0u; i < info->SduLength; ++i) {
    info->SduDataPtr[i] = static_cast<uint8>(0xA0u + i);
  }
  return E_OK;
}
void PduR_FrNmTxConfirmation(PduIdType id) { Rec("PduR_FrNmTxConfirmation(" + N(id) + ")"); }
void Nm_StateChangeNotification(const NetworkHandleType n, const Nm_StateType from, const Nm_StateType to) {
  // Prints the old state before the new one as numbers. In the expected strings 1 is Bus Sleep, 3
  // Ready Sleep, 4 Normal Operation, 5 Repeat Message and 6 Synchronize.
  Rec("State(" + N(n) + "," + N(from) + "," + N(to) + ")");
}
void Nm_NetworkStartIndication(const NetworkHandleType n) { Rec("NetworkStartIndication(" + N(n) + ")"); }
void Nm_NetworkMode(const NetworkHandleType n) { Rec("NetworkMode(" + N(n) + ")"); }
void Nm_BusSleepMode(const NetworkHandleType n) { Rec("BusSleepMode(" + N(n) + ")"); }
void Nm_TxTimeoutException(const NetworkHandleType n) { Rec("TxTimeoutException(" + N(n) + ")"); }
void Nm_RemoteSleepIndication(const NetworkHandleType n) { Rec("RemoteSleepIndication(" + N(n) + ")"); }
void Nm_RemoteSleepCancellation(const NetworkHandleType n) { Rec("RemoteSleepCancellation(" + N(n) + ")"); }
void Nm_PduRxIndication(const NetworkHandleType n) { Rec("PduRxIndication(" + N(n) + ")"); }
}

namespace {

constexpr PduIdType kDataPdu = 64u;  // kind 1: data PDU
constexpr PduIdType kVotePdu = 0u;   // kind 0: vote PDU

class FrNmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timeValid = true;
    cycle = 0u;
    nmVector0 = 0u;
    lockDepth = 0;
    lockFault = false;
    FrNm_Init(nullptr);
    // Drops whatever initialisation recorded, so a test's first Take() shows only its own effects.
    Take();
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault);
    EXPECT_EQ(lockDepth, 0);
  }
  static Calls Take() {
    Calls out;
    out.swap(calls);
    return out;
  }
  static Calls TakeDets() {
    Calls out;
    out.swap(dets);
    return out;
  }
  // One 5 ms task step at the given FlexRay cycle.
  static Calls Step(uint8 c) {
    // The cycle stays at this value after the step, and later direct calls such as
    // FrNm_MainFunctionTx_0 still see it.
    cycle = c;
    FrNm_MainFunction_0();
    return Take();
  }
  static Nm_StateType State() { return FrNm_RamData_s[0].State_e; }
  // Runs main functions through cycles 0..3 until the next repetition-cycle
  // end (cycle 3) and returns what that end did.
  static Calls NextEnd() {
    for (uint8 c = 0u; c < 3u; ++c) {
      // Also checks that nothing is notified between ends. A test that expects a call in cycles 0
      // to 2 must use Step instead.
      EXPECT_EQ(Step(c), Calls{}) << "cycle " << int(c);
    }
    return Step(3u);
  }
  static void Receive(PduIdType id, std::vector<uint8> bytes) {
    // The bytes are taken by value to give the PDU writable storage. That storage ends when
    // Receive returns, so tests read the data back through the module.
    PduInfoType info{bytes.data(), static_cast<PduLengthType>(bytes.size())};
    FrNm_RxIndication(id, &info);
  }
  // Requested, synchronised and through Repeat Message into Normal Operation.
  static void ToNormalOperation() {
    ASSERT_EQ(FrNm_NetworkRequest(7u), E_OK);
    Take();
    // The first end leads from Synchronize to Repeat Message, the second to Normal Operation,
    // because the repeat message time is one repetition cycle.
    NextEnd();
    NextEnd();
    ASSERT_EQ(State(), NM_STATE_NORMAL_OPERATION);
    Take();
  }
};

TEST_F(FrNmTest, RequestSynchronisesAndEntersNetworkAtRepetitionCycleEnds) {
  EXPECT_EQ(FrNm_NetworkRequest(7u), E_OK);
  EXPECT_EQ(Take(), Calls{"State(7,1,6)"});
  // Cycles 0..2 end no repetition cycle; cycle 3 does: (3 + 1) mod 4 = 0.
  EXPECT_EQ(NextEnd(), (Calls{"NetworkMode(7)", "State(7,6,5)"}));
  EXPECT_EQ(FrNm_RamData_s[0].Mode_e, NM_MODE_NETWORK);
  // One repetition cycle later, still requested: Normal Operation.
  EXPECT_EQ(NextEnd(), Calls{"State(7,5,4)"});
  // Released: Ready Sleep at the next end.
  EXPECT_EQ(FrNm_NetworkRelease(7u), E_OK);
  EXPECT_EQ(NextEnd(), Calls{"State(7,4,3)"});
  // The end that enters Ready Sleep loads the counter and does not count it down; counting starts
  // at the following end.
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 149u);
}

TEST_F(FrNmTest, UnsynchronisedClusterEndsNoRepetitionCycle) {
  FrNm_NetworkRequest(7u);
  Take();
  timeValid = false;
  // Cycles 3 and 7 would end a repetition cycle if the time could be read, so eight steps cover
  // two missed ends.
  for (uint8 c = 0u; c < 8u; ++c) {
    EXPECT_EQ(Step(c), Calls{});
  }
  EXPECT_EQ(State(), NM_STATE_SYNCHRONIZE);
}

TEST_F(FrNmTest, ReadySleepReachesBusSleepAtTheHundredAndFiftiethEnd) {
  ToNormalOperation();
  FrNm_NetworkRelease(7u);
  ASSERT_EQ(NextEnd(), Calls{"State(7,4,3)"});
  // These 149 ends count from 149 down to 0 without a notification. The 150th end finds the
  // counter at 0 and leaves for Bus Sleep.
  for (int end = 1; end < 150; ++end) {
    ASSERT_EQ(NextEnd(), Calls{}) << "end " << end;
  }
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 0u);
  EXPECT_EQ(NextEnd(), (Calls{"State(7,3,1)", "BusSleepMode(7)"}));
  EXPECT_EQ(FrNm_RamData_s[0].Mode_e, NM_MODE_BUS_SLEEP);
}

TEST_F(FrNmTest, VoteInReadySleepReloadsTheCounter) {
  ToNormalOperation();
  FrNm_NetworkRelease(7u);
  NextEnd();
  for (int end = 0; end < 10; ++end) {
    NextEnd();
  }
  // Ten ends after entry without a vote: 149 - 10 = 139.
  ASSERT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 139u);
  // A received vote PDU and, separately, the hardware vote each reload 149.
  Receive(kVotePdu, {0x80u});
  EXPECT_EQ(Take(), Calls{"PduRxIndication(7)"});
  NextEnd();
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 149u);
  // The received vote counted for one end only, so this end counts down again, from 149 to 148.
  NextEnd();
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 148u);
  nmVector0 = 0x80u;
  NextEnd();
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 149u);
  EXPECT_EQ(State(), NM_STATE_READY_SLEEP);
}

TEST_F(FrNmTest, DataPduInBusSleepStartsTheNetwork) {
  // Away from an end: only the indication, the state stays Bus Sleep.
  Receive(kDataPdu, {0x01u, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(Take(), Calls{"PduRxIndication(7)"});
  // The start indication comes from the main function, not from the reception itself, which gave
  // just PduRxIndication.
  EXPECT_EQ(Step(1u), Calls{"NetworkStartIndication(7)"});
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
  // At an end: straight into Repeat Message, notified from Synchronize.
  Receive(kDataPdu, {0u, 1, 2, 3, 4, 5, 6, 7});
  Take();
  EXPECT_EQ(Step(3u), (Calls{"NetworkStartIndication(7)", "NetworkMode(7)", "State(7,6,5)"}));
  EXPECT_EQ(State(), NM_STATE_REPEAT_MESSAGE);
  // User data is the PDU without its first byte: 8 - 1 = 7 bytes, so user[0] is PDU byte 1 and
  // user[6] is byte 7.
  uint8 user[7] = {};
  ASSERT_EQ(FrNm_GetUserData(7u, user), E_OK);
  EXPECT_EQ(user[0], 1u);
  EXPECT_EQ(user[6], 7u);
}

TEST_F(FrNmTest, ShortPduIsTakenOnlyAsFarAsItGoes) {
  uint8 pdu[8] = {};
  FrNm_GetPduData(7u, pdu);
  Receive(kDataPdu, {0x00u, 0x11u, 0x22u});
  ASSERT_EQ(FrNm_GetPduData(7u, pdu), E_OK);
  EXPECT_EQ(pdu[2], 0x22u);
  EXPECT_EQ(pdu[3], 0u);  // untouched by the 3-byte PDU
  uint8 none = 0xFFu;
  // The pointer is valid and only the length is zero, so this is accepted without a Det report and
  // the bytes stored before remain.
  PduInfoType empty{&none, 0u};
  FrNm_RxIndication(kDataPdu, &empty);
  ASSERT_EQ(FrNm_GetPduData(7u, pdu), E_OK);
  EXPECT_EQ(pdu[1], 0x11u);
  EXPECT_TRUE(TakeDets().empty());
}

TEST_F(FrNmTest, SyncLossFallsBackToSynchronize) {
  ToNormalOperation();
  EXPECT_EQ(Step(1u), Calls{});
  timeValid = false;
  FrNm_SyncLossProc_0();
  EXPECT_EQ(Take(), Calls{"State(7,4,6)"});
  EXPECT_EQ(FrNm_RamData_s[0].Mode_e, NM_MODE_SYNCHRONIZE);
  timeValid = true;
  EXPECT_EQ(NextEnd(), (Calls{"NetworkMode(7)", "State(7,6,5)"}));
}

TEST_F(FrNmTest, RefusedVoteTimesOutEvery2001Calls) {
  ToNormalOperation();
  int timeouts = 0;
  int transmits = 0;
  int firstTimeout = 0;
  // 4002 is twice 2001, which leaves room for exactly two expiries. The cycle wraps at 64 as on
  // the bus.
  for (int call = 1; call <= 4002; ++call) {
    cycle = static_cast<uint8>(call % 64);
    FrNm_MainFunctionTx_0();
    for (const std::string& c : Take()) {
      if (c == "TxTimeoutException(7)") {
        timeouts += 1;
        firstTimeout = firstTimeout == 0 ? call : firstTimeout;
      } else if (c == "FrIf_Transmit(255,8)") {
        transmits += 1;
      }
    }
  }
  // The vote timer started in Synchronize; its first expiry falls within the
  // first 2001 calls here, the next one exactly 2001 calls later.
  EXPECT_EQ(timeouts, 2);
  EXPECT_LE(firstTimeout, 2001);
  // Calls 3, 7, ... 3999 hit a sending cycle, which makes 1000. Refused requests are not repeated
  // in the cycles between.
  EXPECT_EQ(transmits, 4002 / 4);  // (cycle + 1) mod 4 = 0 once in four
  const uint8* tx = FrNm_RamData_s[0].TxBuffer_au8;
  EXPECT_EQ(tx[0], 0u);
  // Byte 0 belongs to the module and the router fills bytes 1 to 7, hence 0xA0 at index 1 and 0xA6
  // at index 7.
  EXPECT_EQ(tx[1], 0xA0u);
  EXPECT_EQ(tx[7], 0xA6u);
}

TEST_F(FrNmTest, ConfirmationStopsTheVoteTimeout) {
  ToNormalOperation();
  // NextEnd left the cycle at 3, which is a sending cycle, so this call requests a transmission
  // before the confirmation arrives.
  FrNm_MainFunctionTx_0();
  FrNm_TxConfirmation(kDataPdu);
  EXPECT_EQ(FrNm_RamData_s[0].ctMsgTimeoutCnt_Vote_u16, FRNM_STOPPED);
  Calls c = Take();
  // Only the last entry is compared because the transmit request was recorded before it. Data PDU
  // 64 is confirmed to the router under its own id 0.
  EXPECT_EQ(c.back(), "PduR_FrNmTxConfirmation(0)");
}

TEST_F(FrNmTest, StartupErrorWithoutRequestSendsSynchronizeToBusSleep) {
  FrNm_PassiveStartUp(7u);
  Take();
  FrNm_StartupError(7u);
  EXPECT_EQ(Take(), (Calls{"State(7,6,1)", "BusSleepMode(7)"}));
  // Requested: the error is kept until release.
  FrNm_NetworkRequest(7u);
  FrNm_StartupError(7u);
  Take();
  EXPECT_EQ(State(), NM_STATE_SYNCHRONIZE);
  FrNm_NetworkRelease(7u);
  // The release itself carries out the kept error; no main function runs in between.
  EXPECT_EQ(Take(), (Calls{"State(7,6,1)", "BusSleepMode(7)"}));
}

TEST_F(FrNmTest, ServiceErrors) {
  Nm_StateType s = 0u;
  Nm_ModeType m = 0u;
  EXPECT_EQ(FrNm_GetState(7u, nullptr, nullptr), E_NOT_OK);
  // Each null pointer is reported separately, so one call can leave two entries. The next call
  // likewise reports both the unknown network and the null mode pointer.
  EXPECT_EQ(TakeDets(), (Calls{"32,0,14,3", "32,0,14,3"}));
  EXPECT_EQ(FrNm_GetState(8u, &s, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{"32,0,14,2", "32,0,14,3"}));
  Receive(1u, {0u});
  EXPECT_EQ(TakeDets(), Calls{"32,0,66,4"});
  FrNm_RxIndication(1u, nullptr);
  EXPECT_EQ(TakeDets(), (Calls{"32,0,66,4", "32,0,66,3"}));
  EXPECT_EQ(FrNm_NetworkRequest(3u), E_NOT_OK);  // maps to no channel
  EXPECT_EQ(TakeDets(), Calls{"32,0,2,2"});
  EXPECT_EQ(FrNm_PassiveStartUp(7u), E_OK);
  EXPECT_EQ(FrNm_PassiveStartUp(7u), NM_E_NOT_EXECUTED);
  EXPECT_EQ(FrNm_DisableCommunication(7u), NM_E_NOT_EXECUTED);  // not in mode Network
  EXPECT_EQ(FrNm_GetState(7u, &s, &m), E_OK);
  EXPECT_EQ(s, NM_STATE_SYNCHRONIZE);
  EXPECT_EQ(m, NM_MODE_SYNCHRONIZE);
  EXPECT_TRUE(TakeDets().empty());
  // Refused without a Det report: the next TakeDets() below lists only the uninitialised calls.
  EXPECT_EQ(FrNm_Transmit(0u, nullptr), E_NOT_OK);
  Take();

  // Written straight into the module's RAM to imitate a module before FrNm_Init. The next SetUp
  // initialises it again.
  FrNm_RamData_s[0].State_e = NM_STATE_UNINIT;
  FrNm_MainFunction_0();
  FrNm_MainFunctionTx_0();
  FrNm_SyncLossProc_0();
  EXPECT_EQ(FrNm_NetworkRequest(7u), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{"32,0,240,1", "32,0,241,1", "32,0,242,1", "32,0,2,1"}));
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(FrNmTest, VersionInfoNamesTheModuleAlsoBeforeInit) {
  FrNm_RamData_s[0].State_e = NM_STATE_UNINIT;
  Std_VersionInfoType v;
  // The fill pattern exposes a version field that the service leaves unwritten.
  std::memset(&v, 0xEE, sizeof v);
  FrNm_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 32u);
  EXPECT_EQ((std::vector<int>{v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{3, 0, 0}));
  FrNm_GetVersionInfo(nullptr);
  EXPECT_EQ(TakeDets(), Calls{"32,0,15,3"});
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(FrNmTest, DisabledCommunicationHoldsReadySleepAndStopsTransmission) {
  ToNormalOperation();
  FrNm_NetworkRelease(7u);
  NextEnd();
  ASSERT_EQ(FrNm_DisableCommunication(7u), E_OK);
  NextEnd();
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 149u);
  // Cycle 3 would normally send, so the empty call list proves that transmission is off and not
  // merely that no sending was due.
  cycle = 3u;
  FrNm_MainFunctionTx_0();
  EXPECT_EQ(Take(), Calls{});
  ASSERT_EQ(FrNm_EnableCommunication(7u), E_OK);
  EXPECT_EQ(FrNm_EnableCommunication(7u), NM_E_NOT_EXECUTED);
  NextEnd();
  // Counting resumes from the held value: 149 - 1 = 148.
  EXPECT_EQ(FrNm_RamData_s[0].ctReadySleepCnt_u16, 148u);
}

TEST_F(FrNmTest, RemoteSleepIndicatedAfterSilenceAndCancelledByAVote) {
  ToNormalOperation();
  // Starts as TRUE so that the FALSE below must have been written by the service.
  boolean ind = TRUE;
  ASSERT_EQ(FrNm_CheckRemoteSleepIndication(7u, &ind), E_OK);
  EXPECT_EQ(ind, FALSE);
  int calls2000 = 0;
  // The limit of 3000 keeps the loop from running forever if the indication never comes.
  while (FrNm_RamData_s[0].stRemoteSleepInd == FALSE && calls2000 < 3000) {
    Step(static_cast<uint8>(calls2000 % 3));  // never an end
    ++calls2000;
  }
  // One call more than the reload value of 2000 that the end of this test reads back.
  EXPECT_EQ(calls2000, 2001);
  ASSERT_EQ(FrNm_CheckRemoteSleepIndication(7u, &ind), E_OK);
  EXPECT_EQ(ind, TRUE);
  Take();
  Receive(kVotePdu, {0x80u});
  // The vote cancels within the reception itself, before the PDU is indicated, and restarts the
  // silence counter.
  EXPECT_EQ(Take(), (Calls{"RemoteSleepCancellation(7)", "PduRxIndication(7)"}));
  EXPECT_EQ(FrNm_RamData_s[0].ctRemoteSleepIndCnt_u16, 2000u);
}

}  // namespace
