// The flash device: job events, tool-injected jobs served from the idle pass,
// the fault switches, and the hand-over of requests between the tool's thread
// and the idle handler.
#include <sstream>

#include "FlsDevice.h"
#include "FlsTestSupport.h"
#include "woboIdle.h"

namespace flstest {
namespace {

// Numbered from 1 in the order the device lists its actions. The list test below checks names and
// not numbers, so both must move together.
enum Action : woboActionID {
  kInjectWrite = 1,
  kInjectRead,
  kInjectErase,
  kInjectCompare,
  kInjectHardwareState,
  kInjectTimeoutError,
  kInjectVerifyError
};
// These ids are the prefixes in the strings that Trace() returns, so renumbering breaks every
// expected trace: "3:3 2:2" reads as CurrentJob 3, then Status 2.
enum Event : woboEventID {
  kResult = 1,
  kStatus,
  kCurrentJob,
  kInjectedResult,
  kInjectedStatus,
  kInjectedRead,
  kHardwareState,
  kTimeoutError,
  kVerifyError,
  kDem,
  kDet
};

// The injected result when the driver refuses the job at the call. A job that was accepted and
// failed later shows MEMIF_JOB_FAILED instead.
constexpr uint32_t kUnsuccessful = 6;
// At namespace scope so that a lambda without captures can pass it to a job that runs after the
// call.
uint8_t g_dummy[8];

class Device : public FlashTest {
 protected:
  // The drain comes before the base set-up, so a job left over from an earlier test cannot write
  // to the flash or raise events after that set-up has run.
  void SetUp() override {
    dev_ = IdOf("Fls");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the id of
    // a device that was not found.
    ASSERT_NE(dev_, 0xFFFF);
    Start(dev_);
    woboRunIdleHandlers();  // no request of an earlier test stays behind
    FlashTest::SetUp();
  }
  // A raise hook may capture a test's locals by reference, so it must not outlive the test.
  void TearDown() override { SetRaiseHook(nullptr); }

  // For the job actions WOBO_OK means that the request was taken, not that the job ran or
  // succeeded. That shows in the events of the next idle pass.
  woboErrType Act(Action id, const std::vector<uint8_t>& payload) { return ToolAction(dev_, id, payload); }

  // The payload is the address word followed by the data, with no length word: the device has to
  // derive the length from the payload size. Eight data bytes make a payload of 12.
  woboErrType InjectWrite(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> payload = Words({address});
    payload.insert(payload.end(), data.begin(), data.end());
    return Act(kInjectWrite, payload);
  }

  // Event ids and first words, as "id:value" in raise order; InjectedRead
  // shows its length instead.
  static std::string Trace() {
    std::ostringstream out;
    for (const Raised& r : RaisedEvents()) {
      // A blank follows each item, so an expected trace ends in one too. An injected read of 64
      // bytes appears as "6:64".
      out << r.event << ':' << (r.event == kInjectedRead ? r.payload.size() : r.Word()) << ' ';
    }
    return out.str();
  }

  // Returns copies in raise order, so they stay valid after ClearRecords(). The result is empty if
  // the event was not raised; callers use at(0) or check the size first.
  static std::vector<Raised> Of(Event id) {
    std::vector<Raised> out;
    for (const Raised& r : RaisedEvents()) {
      if (r.event == id) out.push_back(r);
    }
    return out;
  }

  // The bytes come back even when the device refuses the poll. Pass result to tell a refusal from
  // an empty answer.
  std::vector<uint8_t> Poll(Event id, const std::vector<uint8_t>& input = {}, woboErrType* result = nullptr) {
    std::vector<uint8_t> out;
    const woboErrType r = ToolPoll(dev_, id, input, out);
    if (result != nullptr) *result = r;
    return out;
  }

  woboDevID dev_ = 0xFFFF;
};

TEST_F(Device, DescribesItsActionsAndEventsInIdOrder) {
  const std::string info = InfoOf("Fls");
  // Cuts the text before the first action line, so this check covers the header alone.
  EXPECT_EQ(info.substr(0, info.find("\nAction ")),
            "Type=Fls\nDescription=Implementation of AUTOSAR Flash Virtual Device\nVersion=1.0.38");
  // Keeps the part of each line before its '=', with a blank after each name, so the order counts
  // as well as the names.
  auto names = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out += line.substr(0, line.find('=')) + ' ';
    return out;
  };
  EXPECT_EQ(names(ActionsOf("Fls")),
            "InjectWrite InjectRead InjectErase InjectCompare InjectHardwareState InjectTimeoutError "
            "InjectVerifyError ");
  EXPECT_EQ(names(EventsOf("Fls")),
            "Result Status CurrentJob InjectedResult InjectedStatus InjectedRead HardwareState TimeoutError "
            "VerifyError DEM DET ");
  // The order of the options fixes the numbers a payload uses: WRITE is 0 and COMPARE is 3, Off is
  // 0 and On is 1.
  EXPECT_NE(EventsOf("Fls").find("TimeoutError=Off|On TimeoutState{Gets the Injected Time out Error state}"
                                 "(WRITE|READ|ERASE|COMPARE Jobs{Job for which the Timeout state needs to be "
                                 "checked})\n"),
            std::string::npos);
}

TEST_F(Device, ShowsTheEcuJobsAndReportsUnchangedValuesOncePerJob) {
  ASSERT_EQ(Fls_Erase(0, 64), E_OK);
  Fls_MainFunction();
  // CurrentJob ERASE, Busy/Pending, then (from the main function) Idle/OK.
  EXPECT_EQ(Trace(), "3:3 2:2 1:2 2:1 1:0 ");
  ClearRecords();
  // Nothing has changed since the last report, so a second report raises no event.
  Fls_Device_UpdateJob();
  EXPECT_EQ(Trace(), "");
  // A blank check does not start a new report.
  ASSERT_EQ(Fls_BlankCheck(0, 64), E_OK);
  Fls_MainFunction();
  EXPECT_EQ(Trace(), "2:2 1:2 2:1 1:0 ");
  ClearRecords();
  ASSERT_EQ(Fls_BlankCheck(0, 64), E_OK);
  // The accepted call itself raises Busy and Pending; Idle and OK wait for the main function.
  EXPECT_EQ(Trace(), "2:2 1:2 ");
  Fls_MainFunction();
  EXPECT_EQ(Poll(kResult), Words({0}));
  EXPECT_EQ(Poll(kStatus), Words({1}));
  // Still 3, the erase: the blank checks since then have not replaced the job shown.
  EXPECT_EQ(Poll(kCurrentJob), Words({3}));
}

TEST_F(Device, ShowsDevelopmentErrorsWithItsOwnApiNumbers) {
  // api holds the device's own number for the service, which is not the driver's FLS_SID value.
  struct Case {
    std::function<void()> call;
    uint32_t api, error;
  };
  const Case cases[] = {
      {[] { (void)Fls_Erase(32, 64); }, 2, FLS_E_PARAM_ADDRESS},
      {[] { Fls_GetVersionInfo_helper(nullptr, FALSE); }, 12, FLS_E_PARAM_POINTER},
      {[] {
         (void)Fls_Write(0, g_dummy, 4);
         // The write is accepted; the error appears here, when the main function finds the target
         // unerased. It therefore carries 7, the main function's number.
         Fls_MainFunction();
       },
       7, FLS_E_VERIFY_ERASE_FAILED},
      {[] { (void)Fls_BlankCheck(0, 0); }, 11, FLS_E_PARAM_LENGTH},
  };
  for (const Case& c : cases) {
    ClearRecords();
    c.call();
    // Fatal, because the next line indexes the first element.
    ASSERT_EQ(Of(kDet).size(), 1u);
    EXPECT_EQ(Of(kDet)[0].payload, Words({0, c.api, c.error}));
    EXPECT_EQ(Poll(kDet), Words({0, c.api, c.error}));
  }
}

TEST_F(Device, InjectedWriteRunsOnTheIdlePass) {
  // The action takes a window address here. The start of the data flash is offset 0 of the image,
  // which the file check below relies on.
  ASSERT_EQ(Act(kInjectErase, Words({FLS_DATA_FLASH_START, 64})), WOBO_OK);
  EXPECT_EQ(Trace(), "");  // nothing runs in the action
  woboRunIdleHandlers();
  // The driver's own events come first, then the three injected ones: 64 bytes of data, result 0
  // (OK) and status 1 (idle).
  EXPECT_EQ(Trace(), "3:3 2:2 1:2 2:1 1:0 6:64 4:0 5:1 ");
  EXPECT_EQ(FileBytes(0, 64), Filled(64, 0x15));

  ClearRecords();
  const std::vector<uint8_t> data{9, 8, 7, 6, 5, 4, 3, 2};
  ASSERT_EQ(InjectWrite(8, data), WOBO_OK);
  woboRunIdleHandlers();
  EXPECT_EQ(Trace(), "3:1 2:2 1:2 2:1 1:0 6:8 4:0 5:1 ");
  EXPECT_EQ(Of(kInjectedRead)[0].payload, data);
  EXPECT_EQ(FileBytes(8, 8), data);
  EXPECT_EQ(Poll(kInjectedRead), data);

  ClearRecords();
  ASSERT_EQ(Act(kInjectRead, Words({10, 4})), WOBO_OK);
  woboRunIdleHandlers();
  // Address 10 is two bytes into the data written at 8, so four bytes from there are 7, 6, 5, 4.
  EXPECT_EQ(Of(kInjectedRead)[0].payload, (std::vector<uint8_t>{7, 6, 5, 4}));

  ClearRecords();
  // Unlike a write, a compare carries an explicit length word between the address and the data.
  std::vector<uint8_t> compare = Words({8, 8});
  compare.insert(compare.end(), data.begin(), data.end());
  compare.back() ^= 0xFF;
  ASSERT_EQ(Act(kInjectCompare, compare), WOBO_OK);
  woboRunIdleHandlers();
  EXPECT_EQ(Of(kInjectedResult)[0].Word(), MEMIF_BLOCK_INCONSISTENT);
  // A compare that found a difference hands no data back to the tool.
  EXPECT_TRUE(Of(kInjectedRead).empty());
  EXPECT_TRUE(DetCalls().empty());
}

TEST_F(Device, InjectedJobFailuresShowOnlyOnTheDevice) {
  // Accepted, then failed by the main function: the target was never erased.
  ASSERT_EQ(InjectWrite(0, {1, 2, 3, 4}), WOBO_OK);
  woboRunIdleHandlers();
  EXPECT_EQ(Of(kDet).at(0).payload, Words({0, 7, FLS_E_VERIFY_ERASE_FAILED}));
  EXPECT_EQ(Of(kInjectedResult).at(0).Word(), MEMIF_JOB_FAILED);

  // Refused by the driver.
  ClearRecords();
  // The device takes a zero length and leaves the refusal to the driver, so the error shows after
  // the idle pass and not in the action's answer.
  ASSERT_EQ(Act(kInjectRead, Words({0, 0})), WOBO_OK);
  woboRunIdleHandlers();
  EXPECT_EQ(Of(kDet).at(0).payload, Words({0, 8, FLS_E_PARAM_LENGTH}));
  EXPECT_EQ(Of(kInjectedResult).at(0).Word(), kUnsuccessful);
  // The refused job never started, so the status stays idle.
  EXPECT_EQ(Of(kInjectedStatus).at(0).Word(), MEMIF_IDLE);

  // Refused before Init.
  ClearRecords();
  Fls_SetInternalMemStatus(MEMIF_UNINIT);
  ASSERT_EQ(Act(kInjectErase, Words({0, 64})), WOBO_OK);
  woboRunIdleHandlers();
  EXPECT_EQ(Of(kDet).at(0).payload, Words({0, 2, FLS_E_UNINIT}));
  EXPECT_EQ(Of(kInjectedResult).at(0).Word(), kUnsuccessful);
  EXPECT_EQ(Of(kInjectedStatus).at(0).Word(), MEMIF_UNINIT);
  EXPECT_TRUE(Of(kInjectedRead).empty());

  EXPECT_TRUE(DetCalls().empty());
}

TEST_F(Device, FaultSwitchesActAtOnceAndAnswerPolls) {
  ASSERT_EQ(Act(kInjectHardwareState, Words({1})), WOBO_OK);
  EXPECT_EQ(Poll(kHardwareState), Words({1}));
  ASSERT_EQ(Fls_Erase(0, 64), E_OK);
  Fls_MainFunction();
  // The device shows its own numbers for DEM event 42 and status failed, while the DEM itself
  // receives the original ones.
  EXPECT_EQ(Of(kDem).at(0).payload, Words({1, 2}));
  EXPECT_EQ(DemCalls(), (std::vector<DemCall>{{42, DEM_EVENT_STATUS_FAILED}}));
  EXPECT_EQ(Trace().find("4:"), std::string::npos);  // not an injected job

  // Job numbers depend on the setting: erase is 2 for a timeout but 0 for a verify error, where 1
  // is the write.
  ASSERT_EQ(Act(kInjectTimeoutError, Words({2, 1})), WOBO_OK);
  EXPECT_EQ(Fls_InternalEraseTimeoutErrorState(), 1);
  EXPECT_EQ(Poll(kTimeoutError, Words({2})), Words({1}));
  EXPECT_EQ(Poll(kTimeoutError, Words({0})), Words({0}));
  ASSERT_EQ(Act(kInjectVerifyError, Words({1, 1})), WOBO_OK);
  EXPECT_EQ(Fls_InternalWriteVerifyErrorState(), 1);
  EXPECT_EQ(Poll(kVerifyError, Words({1})), Words({1}));

  // Jobs outside the lists: the action is ignored, the poll refused.
  ASSERT_EQ(Act(kInjectTimeoutError, Words({4, 1})), WOBO_OK);
  ASSERT_EQ(Act(kInjectVerifyError, Words({2, 1})), WOBO_OK);
  woboErrType result = 0;
  Poll(kTimeoutError, Words({4}), &result);
  EXPECT_EQ(result, WOBO_E_MALFORMED);
  Poll(kVerifyError, Words({2}), &result);
  EXPECT_EQ(result, WOBO_E_MALFORMED);
  // The erase timeout and write verify switches are still on from above and are left out of the
  // sum. Zero shows that the ignored actions reached none of the others.
  EXPECT_EQ(Fls_InternalWriteTimeoutErrorState() + Fls_InternalReadTimeoutErrorState() +
                Fls_InternalCompareTimeoutErrorState() + Fls_InternalEraseVerifyErrorState(),
            0);
}

// Each "Job" value of the timeout and verification settings reaches its own
// switch of the virtual flash, and the poll of that job answers it.
TEST_F(Device, FaultSwitchesByJobReachTheirOwnSwitch) {
  struct Switch {
    Action set;
    Event poll;
    uint32_t job;
    int (*state)(void);
  };
  const Switch switches[] = {
      {kInjectTimeoutError, kTimeoutError, 0, Fls_InternalWriteTimeoutErrorState},
      {kInjectTimeoutError, kTimeoutError, 1, Fls_InternalReadTimeoutErrorState},
      {kInjectTimeoutError, kTimeoutError, 2, Fls_InternalEraseTimeoutErrorState},
      {kInjectTimeoutError, kTimeoutError, 3, Fls_InternalCompareTimeoutErrorState},
      {kInjectVerifyError, kVerifyError, 0, Fls_InternalEraseVerifyErrorState},
      {kInjectVerifyError, kVerifyError, 1, Fls_InternalWriteVerifyErrorState},
  };
  for (const Switch& on : switches) {
    ASSERT_EQ(Act(on.set, Words({on.job, 1})), WOBO_OK) << on.job;
    for (const Switch& other : switches) {
      // Both references point into the same array, so comparing addresses identifies the entry
      // that was switched on.
      const uint32_t expected = &other == &on ? 1u : 0u;
      EXPECT_EQ(static_cast<uint32_t>(other.state()), expected) << on.set << "/" << on.job << " " << other.job;
      EXPECT_EQ(Poll(other.poll, Words({other.job})), Words({expected})) << on.set << "/" << on.job;
    }
    // Switched off before the next round, which expects every switch but its own to be 0.
    ASSERT_EQ(Act(on.set, Words({on.job, 0})), WOBO_OK);
    EXPECT_EQ(on.state(), 0) << on.set << "/" << on.job;
  }
}

TEST_F(Device, DemEventTranslatesEventsAndStatus) {
  const struct {
    uint16_t event;
    uint8_t status;
    // A known status is shown as its value plus one, and an unknown event or status as 0. So {42,
    // 1} gives {1, 2} and {7, 9} gives {0, 0}.
    uint32_t shownEvent, shownStatus;
  } cases[] = {{42, 1, 1, 2}, {43, 0, 2, 1}, {101, 3, 3, 4}, {100, 2, 4, 3}, {7, 9, 0, 0}};
  for (const auto& c : cases) {
    ClearRecords();
    Fls_Device_UpdateDem(c.event, c.status);
    EXPECT_EQ(Of(kDem).at(0).payload, Words({c.shownEvent, c.shownStatus}));
    EXPECT_EQ(DemCalls(), (std::vector<DemCall>{{c.event, c.status}}));
  }
}

TEST_F(Device, RefusesInjectedLengthsItCannotCarry) {
  std::vector<uint8_t> shortCompare = Words({0, 8});
  // Eight bytes of address and length, then seven data bytes where the length word promises eight.
  shortCompare.resize(8 + 7);
  std::vector<uint8_t> bigWrite = Words({0});
  // Four bytes beyond the limit, so the length is still a multiple of the four-byte write page and
  // the size is what gets it refused.
  bigWrite.resize(4 + FlsDevice::kMaxJobData + 4);
  const struct {
    Action action;
    std::vector<uint8_t> payload;
  } cases[] = {
      {kInjectWrite, {0, 0, 0}},                               // no room for the address
      {kInjectWrite, bigWrite},                                // more than an event carries
      {kInjectRead, Words({0})},                               // no length
      {kInjectRead, Words({0, FlsDevice::kMaxJobData + 1})},   // more than an event carries
      {kInjectRead, Words({0, 0xFFFFFFFFu})},                  // a negative length
      {kInjectErase, Words({0})},                              // no length
      {kInjectCompare, Words({0})},                            // no length
      {kInjectCompare, shortCompare},                          // fewer data than the length
      {kInjectHardwareState, {}},                              // no value
      {kInjectTimeoutError, Words({0})},                       // no state
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Act(c.action, c.payload), WOBO_E_MALFORMED) << c.action << " with " << c.payload.size() << " bytes";
  }
  // An idle pass without events shows that no refused request was left waiting.
  woboRunIdleHandlers();
  EXPECT_EQ(Trace(), "");
}

TEST_F(Device, ServesTheLatestRequestAndKeepsOneThatArrivesDuringAJob) {
  ASSERT_EQ(EraseNow(0, 128), MEMIF_JOB_OK);
  ClearRecords();
  // A later request before the idle pass replaces the earlier one.
  ASSERT_EQ(InjectWrite(0, {1, 1, 1, 1}), WOBO_OK);
  ASSERT_EQ(InjectWrite(64, {2, 2, 2, 2}), WOBO_OK);

  // While the job runs, a tool sends another request with other data.
  int depthDuringJob = -1;
  bool sent = false;
  SetRaiseHook([&](const Raised& r) {
    if (r.event == kCurrentJob && !sent) {
      // Set before the injection, so events raised from within it cannot send the request again.
      sent = true;
      depthDuringJob = CoreSectionDepth();
      // Longer than the four-byte request being served and with other contents, so a buffer or
      // length shared between the two would show in the image.
      EXPECT_EQ(InjectWrite(96, {3, 3, 3, 3, 3, 3, 3, 3}), WOBO_OK);
    }
  });
  woboRunIdleHandlers();
  SetRaiseHook(nullptr);
  EXPECT_EQ(depthDuringJob, 1);  // no task can preempt the injected job
  EXPECT_EQ(FileBytes(0, 4), Filled(4, 0x15));
  // Four bytes of 2 and then erased flash: the running job kept its own data and length.
  EXPECT_EQ(FileBytes(64, 8), (std::vector<uint8_t>{2, 2, 2, 2, 0x15, 0x15, 0x15, 0x15}));
  EXPECT_EQ(Of(kInjectedRead).at(0).payload, Filled(4, 2));
  EXPECT_EQ(FileBytes(96, 8), Filled(8, 0x15));

  ClearRecords();
  woboRunIdleHandlers();
  EXPECT_EQ(FileBytes(96, 8), Filled(8, 3));
  EXPECT_EQ(Of(kInjectedResult).at(0).Word(), MEMIF_JOB_OK);
  ClearRecords();
  // A served request is gone, so a further pass has nothing to run.
  woboRunIdleHandlers();
  EXPECT_EQ(Trace(), "");
}

}  // namespace
}  // namespace flstest
