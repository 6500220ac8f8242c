// The CAN transceiver driver through its services and through the device
// "CanTrcv" as a tool reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CanTrcv.h"
#include "CanTrcvDevice.h"
#include "CanTrcv_Hw.h"
#include "Dem_Types.h"
#include "EcuM.h"
#include "FakeVm.h"
#include "VirtualDevice.h"

namespace {

// Drives the transceiver driver from two sides, by calling its services and by sending tool
// actions and polls to its device, and checks that both tell the same story. The C functions the
// driver calls outwards are defined here as recorders that append to one mutex-guarded list, while
// fakevm keeps the events the device raises. The fixture starts the devices once, then initialises
// the driver and empties both records before each test. Tests that prepare a state through the
// driver call Clear again before the step they check, so that the preparation is not counted.
struct Call {
  std::string what;  // "Det", "Mode", "Wakeup", "Dem"
  // The callback's arguments in the order it passes them to Record. Slots it has no use for stay
  // 0, so the defaulted equality can compare whole calls inside an EXPECT_EQ on vectors.
  uint32_t a = 0, b = 0, c = 0;
  bool operator==(const Call&) const = default;
};

// Guards g_calls. The concurrency test changes the mode from two threads, so the recorders can be
// entered from both at once.
std::mutex g_lock;
std::vector<Call> g_calls;

void Record(Call c) {
  std::lock_guard<std::mutex> l(g_lock);
  g_calls.push_back(std::move(c));
}

// Copies the matching calls out under the lock, in the order they arrived. The copy stays valid
// after Clear, but the order between calls of different kinds is lost.
std::vector<Call> Calls(const std::string& what) {
  std::lock_guard<std::mutex> l(g_lock);
  std::vector<Call> out;
  for (auto& c : g_calls) {
    if (c.what == what) out.push_back(c);
  }
  return out;
}

// Device ids as a tool sees them.
enum : woboEventID { kEvDet = 1, kEvMode = 2, kEvWakeupMode = 3, kEvWakeupReason = 4, kEvDem = 5 };
enum : woboActionID { kActMode = 1, kActWakeupMode = 2, kActInjectWakeup = 3, kActInjectBusError = 4 };

woboDevID Dev() { return fakevm::IdOf("CanTrcv"); }

// Sends the record as two 32-bit words, transceiver first, and returns the device's answer code.
// Refusals show up in these tests as WOBO_E_MALFORMED.
woboErrType Act(woboActionID id, uint32_t trcv, uint32_t value) {
  const uint32_t record[2] = {trcv, value};
  return fakevm::ToolAction(Dev(), id, record, sizeof record);
}

// A poll's two words (transceiver, value); the answer code in result.
std::vector<uint32_t> Poll(woboEventID id, uint32_t trcv, woboErrType* result = nullptr) {
  std::vector<uint8_t> out;
  const woboErrType r = fakevm::ToolPoll(Dev(), id, &trcv, sizeof trcv, out);
  if (result != nullptr) *result = r;
  // The second word starts at byte 4. An answer shorter than 8 bytes gives 0 for it, which looks
  // like a real 0 unless the caller also asks for result.
  return {fakevm::AsU32(out), out.size() >= 8 ? fakevm::AsU32({out.begin() + 4, out.end()}) : 0u};
}

// The "DET" values raised so far: API position and error position.
std::vector<std::pair<uint32_t, uint32_t>> DetEvents() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // Word(1) is the service id plus one, because position 0 is no service. Word(2) is a position in
  // the error word list and not the CANTRCV_E_ code: 1 stands for an unknown transceiver, 3 for a
  // driver not initialised. Word(0) is left out, so comparing these pairs says nothing about it.
  for (auto& r : fakevm::RaisedOf(Dev(), kEvDet)) out.emplace_back(r.Word(1), r.Word(2));
  return out;
}

std::vector<uint32_t> RaisedValues(woboEventID id) {
  std::vector<uint32_t> out;
  for (auto& r : fakevm::RaisedOf(Dev(), id)) out.push_back(r.Word(1));
  return out;
}

class CanTrcvTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fakevm::SetGlobalSectionLock(true);
    // Device ids are taken to run without gaps from 2: with three devices the loop starts ids 2, 3
    // and 4.
    for (std::size_t i = 0; i < fakevm::DeviceCount(); ++i) {
      (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
    }
  }
  // Undoes what earlier tests leave behind: one switches partial networking off for a while,
  // another leaves the configuration pointer null and relies on this Init to set it again. Clear
  // comes last so that nothing from Init stays in the records.
  void SetUp() override {
    CanTrcv_PNActivation = PN_ENABLED;
    CanTrcv_Init(&CanTrcv_ConfigData);
    Clear();
  }
  // Empties the two records one after the other and not as one step, so call it only while no
  // other thread is using the driver.
  static void Clear() {
    fakevm::ClearRecords();
    std::lock_guard<std::mutex> l(g_lock);
    g_calls.clear();
  }
  static CanTrcv_TrcvModeType Mode() {
    // Starts from a value that no test expects as a mode, so a service that answered E_OK without
    // writing the mode would still fail the comparison.
    CanTrcv_TrcvModeType m = 0xFF;
    EXPECT_EQ(CanTrcv_GetOpMode(0, &m), E_OK);
    return m;
  }
};

}  // namespace

extern "C" {
// Module and instance are checked here for each report, which lets the tests compare only the
// service id and the error.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  EXPECT_EQ(ModuleId, CANTRCV_MODULE_ID);
  EXPECT_EQ(InstanceId, 0u);
  Record({"Det", ApiId, ErrorId, 0});
  return E_OK;
}
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  Record({"Dem", EventId, EventStatus, 0});
}
void CanIf_TrcvModeIndication(uint8 Transceiver, CanTrcv_TrcvModeType TransceiverMode) {
  Record({"Mode", Transceiver, TransceiverMode, 0});
}
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType sources) { Record({"Wakeup", sources, 0, 0}); }
}

// ---- Initialisation ------------------------------------------------------------------

TEST_F(CanTrcvTest, BeforeInitEveryModeServiceReportsUninit) {
  // The fixture has already run CanTrcv_Init, so the uninitialised state is brought back by
  // removing the configuration pointer.
  CanTrcv_CurrentConfigData = nullptr;
  // Real variables are passed, not null, so that the missing initialisation is the only error the
  // getters can report.
  CanTrcv_TrcvModeType mode;
  CanTrcv_TrcvWakeupReasonType reason;
  struct Case {
    const char* name;
    // One shared signature lets captureless lambdas sit in the table as plain function pointers;
    // each ignores the arguments its service does not take.
    Std_ReturnType (*call)(CanTrcv_TrcvModeType*, CanTrcv_TrcvWakeupReasonType*);
    uint8_t api;
  };
  const Case cases[] = {
      {"SetOpMode", [](auto, auto) { return CanTrcv_SetOpMode(0, CANTRCV_TRCVMODE_NORMAL); }, CANTRCV_SID_SETOPMODE},
      {"GetOpMode", [](auto m, auto) { return CanTrcv_GetOpMode(0, m); }, CANTRCV_SID_GETOPMODE},
      {"GetBusWuReason", [](auto, auto r) { return CanTrcv_GetBusWuReason(0, r); }, CANTRCV_SID_GETBUSWUREASON},
      {"SetWakeupMode", [](auto, auto) { return CanTrcv_SetWakeupMode(0, CANTRCV_WUMODE_ENABLE); },
       CANTRCV_SID_SETWAKEUPMODE},
      {"CheckWakeup", [](auto, auto) { return CanTrcv_CheckWakeup(0); }, CANTRCV_SID_CHECKWAKEUP},
      {"SetPNActivationState", [](auto, auto) { return CanTrcv_SetPNActivationState(PN_ENABLED); },
       CANTRCV_SID_SETPNACTIVATIONSTATE},
  };
  for (const auto& c : cases) {
    Clear();
    EXPECT_EQ(c.call(&mode, &reason), E_NOT_OK) << c.name;
    EXPECT_EQ(Calls("Det"), (std::vector<Call>{{"Det", c.api, CANTRCV_E_UNINIT, 0}})) << c.name;
    EXPECT_EQ(DetEvents(), (std::vector<std::pair<uint32_t, uint32_t>>{{c.api + 1u, 3u}})) << c.name;
  }
  // The device shows "None" for a transceiver it cannot read.
  EXPECT_EQ(Poll(kEvMode, 0), (std::vector<uint32_t>{0, 3}));
}

TEST_F(CanTrcvTest, InitTakesOnlyItsOwnTableAndStartsNormalWithoutIndication) {
  // The copy has the same contents at another address. Init refuses it all the same, so it is the
  // pointer that counts and not the values.
  const CanTrcv_ConfigType other = CanTrcv_ConfigData;
  CanTrcv_Init(&other);
  EXPECT_EQ(Calls("Det"), (std::vector<Call>{{"Det", CANTRCV_SID_INIT, CANTRCV_E_PARAM_POINTER, 0}}));
  EXPECT_EQ(CanTrcv_GetInternalConfig(), &CanTrcv_ConfigData);

  // A re-init starts from fresh registers: normal, no wake-up reason held.
  ASSERT_EQ(CanTrcv_SetOpMode(0, CANTRCV_TRCVMODE_STANDBY), E_OK);
  ASSERT_EQ(CanTrcv_InjectWakeupReason(0, CANTRCV_WU_BY_BUS), E_OK);
  Clear();
  // Null is accepted in place of the driver's own table and reports no error, as the empty "Det"
  // list below confirms.
  CanTrcv_Init(nullptr);
  EXPECT_EQ(Mode(), CANTRCV_TRCVMODE_NORMAL);
  EXPECT_EQ(CanTrcv_CheckWakeup(0), E_NOT_OK);
  EXPECT_TRUE(Calls("Mode").empty());
  EXPECT_TRUE(Calls("Det").empty());
  const CanTrcv_InternalTestData* d = CanTrcv_GetTestData(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->WakeupMode, CANTRCV_WUMODE_ENABLE);
  // The wake flag is set straight after Init although no reason is held; it follows mode and
  // reason only once the main function has run.
  EXPECT_EQ(d->Wakeup, CANTRCV_FLAG_SET);
  EXPECT_EQ(d->PorFlag, CANTRCV_FLAG_SET);
  EXPECT_EQ(d->WufFlag, CANTRCV_FLAG_CLEARED);
  EXPECT_EQ(CanTrcv_GetTestData(1), nullptr);
}

// ---- Operating mode ------------------------------------------------------------------

// The mode matrix, through the service and through the "Mode" action: an
// accepted change is indicated once to the CAN interface and raised once as
// "Mode"; a refusal reports its error (to the tracer only from the service)
// and changes nothing.
TEST_F(CanTrcvTest, ModeMatrixThroughServiceAndAction) {
  struct Case {
    CanTrcv_TrcvModeType from, request;
    uint8_t error;  // 0: accepted
  };
  // Sleep can be entered only from standby, and left only to normal. Asking for the mode already
  // held is accepted and still counts as a change to be indicated. The last row asks for 3, which
  // is no mode at all.
  const Case cases[] = {
      {CANTRCV_TRCVMODE_NORMAL, CANTRCV_TRCVMODE_NORMAL, 0},
      {CANTRCV_TRCVMODE_NORMAL, CANTRCV_TRCVMODE_STANDBY, 0},
      {CANTRCV_TRCVMODE_NORMAL, CANTRCV_TRCVMODE_SLEEP, CANTRCV_E_TRCV_NOT_STANDBY},
      {CANTRCV_TRCVMODE_STANDBY, CANTRCV_TRCVMODE_NORMAL, 0},
      {CANTRCV_TRCVMODE_STANDBY, CANTRCV_TRCVMODE_STANDBY, 0},
      {CANTRCV_TRCVMODE_STANDBY, CANTRCV_TRCVMODE_SLEEP, 0},
      {CANTRCV_TRCVMODE_SLEEP, CANTRCV_TRCVMODE_NORMAL, 0},
      {CANTRCV_TRCVMODE_SLEEP, CANTRCV_TRCVMODE_STANDBY, CANTRCV_E_TRCV_NOT_NORMAL},
      {CANTRCV_TRCVMODE_SLEEP, CANTRCV_TRCVMODE_SLEEP, 0},
      {CANTRCV_TRCVMODE_NORMAL, 3, CANTRCV_E_PARAM_TRCV_OPMODE},
  };
  // Positions of the errors in the "DET" event's word list.
  auto errorPosition = [](uint8_t error) -> uint32_t {
    // Every error other than the two named falls through to 7, which fits only the invalid mode
    // request in this table. A row with a further error needs its own branch here.
    return error == CANTRCV_E_TRCV_NOT_STANDBY ? 4 : error == CANTRCV_E_TRCV_NOT_NORMAL ? 5 : 7;
  };
  for (bool byAction : {false, true}) {
    for (const auto& c : cases) {
      const std::string what = std::string(byAction ? "action " : "service ") + std::to_string(c.from) + "->" +
                               std::to_string(c.request);
      CanTrcv_Init(nullptr);
      // The start mode is reached by permitted steps: for sleep that is normal, standby, sleep,
      // since going from normal to sleep directly is refused.
      if (c.from != CANTRCV_TRCVMODE_NORMAL) {
        ASSERT_EQ(CanTrcv_SetOpMode(0, CANTRCV_TRCVMODE_STANDBY), E_OK);
      }
      if (c.from == CANTRCV_TRCVMODE_SLEEP) {
        ASSERT_EQ(CanTrcv_SetOpMode(0, CANTRCV_TRCVMODE_SLEEP), E_OK);
      }
      // Drops the indications and events of the preparation, so that exactly one of each can be
      // expected from the request itself.
      Clear();
      if (byAction) {
        EXPECT_EQ(Act(kActMode, 0, c.request), c.error == 0 ? WOBO_OK : WOBO_E_MALFORMED) << what;
      } else {
        EXPECT_EQ(CanTrcv_SetOpMode(0, c.request), c.error == 0 ? E_OK : E_NOT_OK) << what;
      }
      if (c.error == 0) {
        EXPECT_EQ(Mode(), c.request) << what;
        EXPECT_EQ(Calls("Mode"), (std::vector<Call>{{"Mode", 0, c.request, 0}})) << what;
        EXPECT_EQ(RaisedValues(kEvMode), (std::vector<uint32_t>{c.request})) << what;
        EXPECT_TRUE(DetEvents().empty()) << what;
      } else {
        EXPECT_EQ(Mode(), c.from) << what;
        EXPECT_TRUE(Calls("Mode").empty()) << what;
        EXPECT_TRUE(RaisedValues(kEvMode).empty()) << what;
        EXPECT_EQ(DetEvents(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {CANTRCV_SID_SETOPMODE + 1u, errorPosition(c.error)}}))
            << what;
        const auto det = Calls("Det");
        if (byAction) {
          EXPECT_TRUE(det.empty()) << what;
        } else {
          EXPECT_EQ(det, (std::vector<Call>{{"Det", CANTRCV_SID_SETOPMODE, c.error, 0}})) << what;
        }
      }
    }
  }
}

TEST_F(CanTrcvTest, UnknownTransceiverAndShortRecords) {
  EXPECT_EQ(CanTrcv_SetOpMode(1, CANTRCV_TRCVMODE_STANDBY), E_NOT_OK);
  EXPECT_EQ(Calls("Det"), (std::vector<Call>{{"Det", CANTRCV_SID_SETOPMODE, CANTRCV_E_INVALID_TRANSCEIVER, 0}}));
  Clear();
  EXPECT_EQ(Act(kActMode, 1, CANTRCV_TRCVMODE_STANDBY), WOBO_E_MALFORMED);
  // Position 2 is CANTRCV_SID_SETOPMODE plus one, and 1 is the unknown transceiver. The tool's
  // refusal raises the event but does not reach the tracer.
  EXPECT_EQ(DetEvents(), (std::vector<std::pair<uint32_t, uint32_t>>{{2u, 1u}}));
  EXPECT_TRUE(Calls("Det").empty());
  // Ids beyond the services' byte and short records change nothing.
  EXPECT_EQ(Act(kActMode, 0x100, CANTRCV_TRCVMODE_STANDBY), WOBO_E_MALFORMED);
  // Four bytes hold only the transceiver word; the requested mode is missing.
  const uint32_t shortRecord = 0;
  EXPECT_EQ(fakevm::ToolAction(Dev(), kActMode, &shortRecord, sizeof shortRecord), WOBO_E_MALFORMED);
  std::vector<uint8_t> out;
  EXPECT_EQ(fakevm::ToolPoll(Dev(), kEvMode, nullptr, 0, out), WOBO_E_MALFORMED);
  // Were 0x100 cut down to one byte it would become 0, the real transceiver, and the mode would
  // now be standby.
  EXPECT_EQ(Mode(), CANTRCV_TRCVMODE_NORMAL);
  // Polling an unknown transceiver still answers: it echoes the id and gives a filler value, 3 for
  // the two modes and 0 for the reason.
  EXPECT_EQ(Poll(kEvMode, 1), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(Poll(kEvWakeupMode, 7), (std::vector<uint32_t>{7, 3}));
  EXPECT_EQ(Poll(kEvWakeupReason, 7), (std::vector<uint32_t>{7, 0}));
}

// ---- Wake-up -------------------------------------------------------------------------

TEST_F(CanTrcvTest, WakeupHeldUntilCleared) {
  EXPECT_EQ(CanTrcv_CheckWakeup(0), E_NOT_OK);
  EXPECT_TRUE(Calls("Det").empty());
  EXPECT_TRUE(Calls("Wakeup").empty());

  ASSERT_EQ(Act(kActInjectWakeup, 0, 1), WOBO_OK);  // "Bus"
  // Checked twice to show that reading the reason does not use it up: each check notifies EcuM
  // again.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(CanTrcv_CheckWakeup(0), E_OK);
  EXPECT_EQ(Calls("Wakeup"), (std::vector<Call>{{"Wakeup", 0x20, 0, 0}, {"Wakeup", 0x20, 0, 0}}));
  // One event per check and none for the injection itself. The value is the injected position 1
  // plus one.
  EXPECT_EQ(RaisedValues(kEvWakeupReason), (std::vector<uint32_t>{2, 2}));  // "Bus"
  EXPECT_EQ(Poll(kEvWakeupReason, 0), (std::vector<uint32_t>{0, 2}));

  // "Clear" is DISABLE: the reason stays; "Disable" is CLEAR: it goes.
  ASSERT_EQ(Act(kActWakeupMode, 0, 1), WOBO_OK);
  EXPECT_EQ(Poll(kEvWakeupMode, 0), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(CanTrcv_CheckWakeup(0), E_OK);
  ASSERT_EQ(Act(kActWakeupMode, 0, 2), WOBO_OK);
  EXPECT_EQ(Poll(kEvWakeupMode, 0), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(RaisedValues(kEvWakeupMode), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(CanTrcv_CheckWakeup(0), E_NOT_OK);
  EXPECT_EQ(CanTrcv_GetTestData(0)->Wakeup, CANTRCV_FLAG_CLEARED);

  // Each injected word reads back as the same word (event value = position + 1).
  for (uint32_t word = 0; word <= 7; ++word) {
    // No clearing between rounds: a newly injected reason replaces the one held.
    ASSERT_EQ(Act(kActInjectWakeup, 0, word), WOBO_OK);
    EXPECT_EQ(Poll(kEvWakeupReason, 0), (std::vector<uint32_t>{0, word + 1})) << word;
  }
  EXPECT_EQ(Act(kActInjectWakeup, 0, 8), WOBO_E_MALFORMED);
  EXPECT_EQ(Act(kActInjectWakeup, 1, 0), WOBO_E_MALFORMED);
}

TEST_F(CanTrcvTest, WakeupModeErrorsAndMainFunctionWakeFlag) {
  EXPECT_EQ(CanTrcv_SetWakeupMode(0, 3), E_NOT_OK);
  EXPECT_EQ(Calls("Det"), (std::vector<Call>{{"Det", CANTRCV_SID_SETWAKEUPMODE, CANTRCV_E_PARAM_TRCV_WAKEUP_MODE, 0}}));
  EXPECT_EQ(DetEvents(), (std::vector<std::pair<uint32_t, uint32_t>>{{6u, 6u}}));
  EXPECT_EQ(Act(kActWakeupMode, 0, 3), WOBO_E_MALFORMED);

  // The wake flag follows the main function: set only in a low-power mode
  // with a reason held.
  ASSERT_EQ(CanTrcv_InjectWakeupReason(0, CANTRCV_WU_BY_BUS), E_OK);
  CanTrcv_MainFunction_helper();
  // A reason is held, but the transceiver is in normal mode, so the main function clears the flag
  // that Init had left set.
  EXPECT_EQ(CanTrcv_GetTestData(0)->Wakeup, CANTRCV_FLAG_CLEARED);
  ASSERT_EQ(CanTrcv_SetOpMode(0, CANTRCV_TRCVMODE_STANDBY), E_OK);
  CanTrcv_MainFunction_helper();
  // The reason outlived the change to standby, and now both conditions hold.
  EXPECT_EQ(CanTrcv_GetTestData(0)->Wakeup, CANTRCV_FLAG_SET);
  EXPECT_EQ(CanTrcv_GetTestData(0)->MainFunctionCount, 2u);
}

TEST_F(CanTrcvTest, PartialNetworkServicesSilentWhileDisabled) {
  uint32 sys = 0;
  CanTrcv_TrcvFlagStateType flag = 0;
  ASSERT_EQ(CanTrcv_SetPNActivationState(PN_DISABLED), E_OK);
  // Transceiver 9 and the null pointers are wrong on purpose. No error is reported for them, so
  // the activation state must be tested before the arguments.
  EXPECT_EQ(CanTrcv_GetTrcvSystemData_helper(9, nullptr, FALSE), E_NOT_OK);
  EXPECT_EQ(CanTrcv_ClearTrcvWufFlag_helper(9, FALSE), E_NOT_OK);
  EXPECT_EQ(CanTrcv_ReadTrcvTimeoutFlag_helper(9, nullptr, FALSE), E_NOT_OK);
  EXPECT_EQ(CanTrcv_ClearTrcvTimeoutFlag_helper(9, FALSE), E_NOT_OK);
  EXPECT_EQ(CanTrcv_ReadTrcvSilenceFlag_helper(9, nullptr, FALSE), E_NOT_OK);
  EXPECT_TRUE(Calls("Det").empty());
  EXPECT_TRUE(DetEvents().empty());

  ASSERT_EQ(CanTrcv_SetPNActivationState(PN_ENABLED), E_OK);
  EXPECT_EQ(CanTrcv_GetTrcvSystemData_helper(0, &sys, FALSE), E_OK);
  EXPECT_EQ(sys, 0x8000u);
  EXPECT_EQ(CanTrcv_ReadTrcvSilenceFlag_helper(0, &flag, FALSE), E_OK);
  // The same null pointer is reported now that partial networking is on, and it is the only error
  // expected in the list at the end.
  EXPECT_EQ(CanTrcv_ReadTrcvTimeoutFlag_helper(0, nullptr, FALSE), E_NOT_OK);
  EXPECT_EQ(CanTrcv_ClearTrcvWufFlag_helper(0, FALSE), E_OK);
  EXPECT_EQ(Mode(), CANTRCV_TRCVMODE_STANDBY);  // cleared outside sleep: standby
  EXPECT_EQ(Calls("Det"), (std::vector<Call>{{"Det", CANTRCV_SID_READTRCVTIMEOUTFLAG, CANTRCV_E_PARAM_POINTER, 0}}));
}

// This ECU's transceiver has no production event; with one, the
// diagnostics report the bus error that "InjectBusError" set or cleared.
TEST_F(CanTrcvTest, BusErrorActionShowsInDiagnostics) {
  CanTrcv_ChannelConfigType channel = CanTrcv_ConfigData.channel_info[0];
  channel.DemEventId = 5;
  // Points at the local channel copy, so the driver must not keep this table beyond the test.
  // Between the two assignments of CanTrcv_CurrentConfigData only EXPECT checks are used, as a
  // failing ASSERT would return before the pointer is put back.
  const CanTrcv_ConfigType withEvent = {1, &channel};
  CanTrcv_MainFunctionDiagnostics_helper();
  EXPECT_TRUE(Calls("Dem").empty());
  // Set directly because CanTrcv_Init refuses any table but its own.
  CanTrcv_CurrentConfigData = &withEvent;

  EXPECT_EQ(Act(kActInjectBusError, 0, 0), WOBO_OK);  // "True"
  CanTrcv_MainFunctionDiagnostics_helper();
  EXPECT_EQ(Act(kActInjectBusError, 0, 2), WOBO_OK);  // no such word: nothing changes
  CanTrcv_MainFunctionDiagnostics_helper();
  EXPECT_EQ(Act(kActInjectBusError, 0, 1), WOBO_OK);  // "False"
  CanTrcv_MainFunctionDiagnostics_helper();
  EXPECT_EQ(Act(kActInjectBusError, 1, 0), WOBO_E_MALFORMED);
  CanTrcv_CurrentConfigData = &CanTrcv_ConfigData;

  EXPECT_EQ(Calls("Dem"), (std::vector<Call>{{"Dem", 5, DEM_EVENT_STATUS_FAILED, 0},
                                             {"Dem", 5, DEM_EVENT_STATUS_FAILED, 0},
                                             {"Dem", 5, DEM_EVENT_STATUS_PASSED, 0}}));
  std::vector<uint32_t> dem;
  for (auto& r : fakevm::RaisedOf(Dev(), kEvDem)) dem.push_back(r.Word(1));
  // The event's word list has None at 0, which puts PASSED at 1 and FAILED at 2.
  EXPECT_EQ(dem, (std::vector<uint32_t>{2, 2, 1}));  // FAILED, FAILED, PASSED
  // The first run, made before an event was configured, is counted too: one plus three.
  EXPECT_EQ(CanTrcv_GetTestData(0)->DiagnosticsCount, 4u);
}

// ---- Concurrency ---------------------------------------------------------------------

// The application thread and the tool thread change the mode at once: every
// change is indicated and raised in the order it was made, so the CAN
// interface's indications and the "Mode" events tell the same story.
TEST_F(CanTrcvTest, ConcurrentModeChangesStayInOrder) {
  constexpr int kRounds = 2000;
  std::thread tool([] {
    for (int i = 0; i < kRounds; ++i) {
      (void)Act(kActMode, 0, (i & 1) != 0 ? CANTRCV_TRCVMODE_NORMAL : CANTRCV_TRCVMODE_STANDBY);
    }
  });
  // Which requests are accepted depends on how the threads interleave: sleep is refused if the
  // tool has just set normal, for example. Results are therefore ignored, and only the two records
  // are compared with each other.
  for (int i = 0; i < kRounds; ++i) {
    (void)CanTrcv_SetOpMode(0, (i & 1) != 0 ? CANTRCV_TRCVMODE_SLEEP : CANTRCV_TRCVMODE_STANDBY);
  }
  // Both threads must be finished before the records are read, otherwise one could hold a change
  // the other does not show yet.
  tool.join();
  std::vector<uint32_t> indicated;
  for (auto& c : Calls("Mode")) indicated.push_back(c.b);
  EXPECT_EQ(RaisedValues(kEvMode), indicated);
  // Stops the test before back() is called on an empty vector, and keeps two empty records from
  // passing as equal.
  ASSERT_FALSE(indicated.empty());
  EXPECT_EQ(Mode(), indicated.back());
}
