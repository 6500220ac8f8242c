// The ECU state manager's run, shutdown, target and wake-up services, and the
// start-up's own decisions, against recording fakes of its neighbours and of
// the project callouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "EcuM_Prv.h"
#include "Mcu.h"
#include "NvM.h"
#include "Os.h"
#include "Rte_Main.h"
#include "woboVM.h"
#include "Sd_ConfigTypes.h"

namespace {
// The fakes append to this log in call order, so one comparison checks which neighbours were
// called, with what arguments and in what sequence.
std::vector<std::string> calls;
// Counts suspend against resume calls. TearDown expects 0, so a path that leaves the interrupts
// suspended fails its test.
int lockDepth = 0;
const EcuM_ConfigType* variant = nullptr;  // what the variant choice returns
// Stays FALSE, so the faked Os_StartOS returns and EcuM_Init comes back to the suite.
boolean osStarts = FALSE;

void Rec(const std::string& s) { calls.push_back(s); }
// Pads to at least two digits, so 0x2 is logged as 0x02, while 0x100 would come out with three.
std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}
// Hands over the log and leaves it empty, so each expectation covers just the calls since the
// previous Take or clear.
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
// Thrown by the faked Os_ShutdownOS to get out of the shutdown path and back into the test.
struct ShutdownCalled {};
}  // namespace

extern "C" {
const Can_ConfigType Can_ConfigData = {};
const Sd_ConfigType Sd_ConfigSet = {};
// Logs module, service and error, in that order, and drops the instance: service 0x1A with error
// 0x10 from module 10 reads Det(10,0x1A,0x10).
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 s, uint8 e) {
  Rec("Det(" + std::to_string(m) + "," + Hex(s) + "," + Hex(e) + ")");
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) { --lockDepth; }
// Phase two runs inside this call, as it would from the OS start-up hook. Its entries therefore
// follow Os_StartOS in the log, before EcuM_Init returns.
boolean Os_StartOS(AppModeType mode) {
  Rec("Os_StartOS(" + std::to_string(mode) + ")");
  EcuM_StartupTwo();  // the start-up hook
  return osStarts;
}
boolean Os_Cbk_Idle(void) { return FALSE; }
void woboYield(uint32) {}
// Leaves by exception, so no code after this call in the shutdown sequence runs and the log ends
// with this entry.
void Os_ShutdownOS(StatusType e) {
  Rec("Os_ShutdownOS(" + Hex(e) + ")");
  throw ShutdownCalled{};
}
void SchM_Init(void) { Rec("SchM_Init"); }
void SchM_Deinit(void) { Rec("SchM_Deinit"); }
void BswM_Init(const BswM_ConfigType*) { Rec("BswM_Init"); }
void BswM_DeInit(void) { Rec("BswM_DeInit"); }
void BswM_EcuM_RequestedState(EcuM_StateType s, EcuM_RunStatusType r) {
  Rec("RequestedState(" + Hex(s) + "," + std::to_string(r) + ")");
}
void BswM_EcuM_CurrentWakeup(EcuM_WakeupSourceType s, EcuM_WakeupStatusType st) {
  Rec("CurrentWakeup(" + Hex(s) + "," + std::to_string(st) + ")");
}
void BswM_EcuM_CurrentState(EcuM_StateType s) { Rec("CurrentState(" + Hex(s) + ")"); }
void ComM_EcuM_WakeUpIndication(NetworkHandleType c) { Rec("ComM_WakeUp(" + std::to_string(c) + ")"); }
Std_ReturnType NvM_SetRamBlockStatus(NvM_BlockIdType b, boolean) {
  Rec("NvM_SetRamBlockStatus(" + std::to_string(b) + ")");
  return E_OK;
}
// A constant, so that whatever start-up derives from the reset reason is the same in each run.
Mcu_ResetType Mcu_GetResetReason(void) { return 1u; }

void EcuM_AL_SetProgrammableInterrupts(void) {}
void EcuM_AL_DriverInitZero(void) { Rec("InitZero"); }
// Returns null until SetUpTestSuite assigns variant, which must therefore happen before EcuM_Init.
const EcuM_ConfigType* EcuM_DeterminePbConfiguration(void) { return variant; }
void EcuM_AL_DriverInitOne(const EcuM_ConfigType*) { Rec("InitOne"); }
void EcuM_SwitchOsAppMode(void) {}
void EcuM_ErrorHook(uint16 reason) { Rec("ErrorHook(" + Hex(reason) + ")"); }
void EcuM_OnGoOffOne(void) { Rec("OnGoOffOne"); }
void EcuM_OnGoOffTwo(void) { Rec("OnGoOffTwo"); }
void EcuM_AL_SwitchOff(void) { Rec("AL_SwitchOff"); }
void EcuM_AL_Reset(EcuM_ResetType r) { Rec("AL_Reset(" + std::to_string(r) + ")"); }
// Does nothing, so a pending source stays pending until a test validates it or its timeout runs
// out.
void EcuM_CheckValidation(EcuM_WakeupSourceType) {}
void EcuM_StartWakeupSources(EcuM_WakeupSourceType s) { Rec("StartWakeupSources(" + Hex(s) + ")"); }
void EcuM_StopWakeupSources(EcuM_WakeupSourceType s) { Rec("StopWakeupSources(" + Hex(s) + ")"); }
void EcuM_CheckWakeup(EcuM_WakeupSourceType) {}
}

namespace {

// The module keeps its state in globals and is started once for the whole suite, so requests, kill
// flags and wake-up masks must be put back by hand. The phase, the stored shutdown info and the
// boot target are not touched here; a test that changes the phase has to restore it itself.
void ResetRunState() {
  EcuM_Prv_userRUNReqStatus_ab[0] = EcuM_Prv_userPostRUNReqStatus_ab[0] = FALSE;
  EcuM_Prv_RunRequested_u8 = EcuM_Prv_Post_Run_Requested_u8 = ECUM_RUNSTATUS_RELEASED;
  EcuM_Prv_KillAllRUNRequests_b = EcuM_Prv_KillAllPostRUNRequests_b = FALSE;
  EcuM_Prv_flgGoDown_b = EcuM_Prv_flgShutdownInfoDoNotUpdate_b = FALSE;
  EcuM_Prv_dataPendingWakeupEvents_u32 = EcuM_Prv_dataValidatedWakeupEvents_u32 = 0u;
  EcuM_Prv_dataExpiredWakeupEvents_u32 = EcuM_Prv_dataPndWkpEventsInd_u32 = 0u;
  EcuM_Prv_dataValWkpEventsInd_u32 = EcuM_Prv_dataClrWkpEventsInd_u32 = 0u;
  EcuM_Prv_dataOldPendingWakeupEvents_u32 = 0u;
  // A count left over from an earlier test would shift the 300 cycles that the expiry test relies
  // on.
  EcuM_Prv_WkpSrcValidationTimeoutCtr_u16 = 0u;
  EcuM_Prv_dataSelectedShutdownTarget_st = {ECUM_SHUTDOWN_TARGET_OFF, 0u};
  EcuM_Prv_flgNvMReadStatus_b = FALSE;  // the read-all callback has not come
}

// Start-up through phase one and two as the process does it (the OS start
// is refused, so that EcuM_Init returns), then the first main function.
class EcuMTest : public ::testing::Test {
 protected:
  // Runs once, before the first test. The calls made too early come first because they can be
  // checked only while the module is uninitialised; the logs of the real start-up are kept in
  // statics for the first two tests to compare.
  static void SetUpTestSuite() {
    EcuM_StartupTwo();  // before EcuM_Init
    EXPECT_EQ(Take(), std::vector<std::string>{"Det(10,0x1A,0x10)"});
    EcuM_MainFunction();
    EXPECT_EQ(Take(), std::vector<std::string>{"Det(10,0x18,0x10)"});
    variant = EcuM_EcuMConfigurations_cpcast[0];
    EcuM_Init();
    startup = Take();
    // Saved here because SetUp clears the validated mask before each test body runs.
    validatedAtStart = EcuM_Prv_dataValidatedWakeupEvents_u32;
    // The log is not drained between this call and the main function, so a repeated phase two
    // would show up in firstMain.
    EcuM_StartupTwo();  // once only
    EcuM_MainFunction();
    firstMain = Take();
    EcuM_MainFunction();
    secondMain = Take();
  }
  void SetUp() override {
    ResetRunState();
    calls.clear();
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }
  static std::vector<std::string> startup, firstMain, secondMain;
  static EcuM_WakeupSourceType validatedAtStart;

  void Mains(int n) {
    for (int i = 0; i < n; ++i) EcuM_MainFunction();
  }
};
std::vector<std::string> EcuMTest::startup, EcuMTest::firstMain, EcuMTest::secondMain;
EcuM_WakeupSourceType EcuMTest::validatedAtStart;

TEST_F(EcuMTest, StartupRunsTheListsStartsTheOsAndPhaseTwoOnce) {
  // SchM_Init and BswM_Init stand behind Os_StartOS because the fake calls the start-up hook from
  // inside the OS start.
  EXPECT_EQ(startup, (std::vector<std::string>{"InitZero", "InitOne", "Os_StartOS(1)", "SchM_Init",
                                               "BswM_Init"}));
  EXPECT_EQ(validatedAtStart, 0x02u);
  EXPECT_EQ(EcuM_Qx_adrConfigPtr_st, &EcuM_Config_VPOSTBS_Variant_Master_Complexity1);
  // Reads the live phase, so this holds in whatever order the tests run only because the shutdown
  // test puts the phase back.
  EXPECT_EQ(EcuM_Prv_dataPresentPhase_u8, ECUM_PRV_PHASE_RUN);
}

TEST_F(EcuMTest, FirstMainReportsReleasesAndTheStartupWakeupThenNothing) {
  // Status 2 is the released state, as the request test shows when RUN is released. The wake-up
  // source 0x02 is the one found in validatedAtStart.
  EXPECT_EQ(firstMain, (std::vector<std::string>{"RequestedState(0x32,2)", "RequestedState(0x33,2)",
                                                 "CurrentWakeup(0x02,2)"}));
  EXPECT_TRUE(secondMain.empty());
}

TEST_F(EcuMTest, RunAndPostRunRequestsAreReportedOnChange) {
  // User 0 gets its request once. The repeat, the request of user 1 and the release of a POST_RUN
  // that was not requested are refused, each with its own error code.
  EXPECT_EQ(EcuM_RequestRUN(0u), E_OK);
  EXPECT_EQ(EcuM_RequestRUN(0u), E_NOT_OK);
  EXPECT_EQ(EcuM_RequestRUN(1u), E_NOT_OK);
  EXPECT_EQ(EcuM_ReleasePOST_RUN(0u), E_NOT_OK);
  // Two main functions give one RequestedState entry: the second finds the status unchanged and
  // stays silent.
  Mains(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Det(10,0x03,0x14)", "Det(10,0x03,0x13)",
                                              "Det(10,0x0B,0x15)", "RequestedState(0x32,1)"}));
  EXPECT_EQ(EcuM_ReleaseRUN(0u), E_OK);
  Mains(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"RequestedState(0x32,2)"});
  // After this call new requests are refused with a report, until ResetRunState clears the kill
  // flags for the next test.
  EcuM_Qx_KillAllRequests();
  EXPECT_EQ(EcuM_RequestPOST_RUN(0u), E_NOT_OK);
  EXPECT_EQ(Take(), std::vector<std::string>{"Det(10,0x0A,0xFF)"});
}

TEST_F(EcuMTest, GoDownOnlyForAllowedCallersThenShutdownInTheNextMain) {
  EXPECT_EQ(EcuM_GoDown(42u), E_NOT_OK);
  Mains(1);
  EXPECT_TRUE(Take().empty()) << "refused silently, the ECU keeps running";
  // Accepting the call shuts nothing down yet. It locks the shutdown target and cause, whose
  // selection is refused below with 0xFE, and a repeated GoDown is still accepted.
  EXPECT_EQ(EcuM_GoDown(0u), E_OK);
  EXPECT_EQ(EcuM_GoDown(0u), E_OK);
  EXPECT_EQ(EcuM_SelectShutdownTarget(ECUM_SHUTDOWN_TARGET_RESET, 0u), E_NOT_OK);
  EXPECT_EQ(EcuM_SelectShutdownCause(1u), E_NOT_OK);
  EXPECT_THROW(EcuM_MainFunction(), ShutdownCalled);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Det(10,0x06,0xFE)", "Det(10,0x1B,0xFE)", "OnGoOffOne",
                                              "BswM_DeInit", "SchM_Deinit", "Os_ShutdownOS(0x17)"}));
  // The shutdown was cut short by the exception and ResetRunState leaves the phase alone, so later
  // tests would otherwise not start in RUN.
  EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_RUN;
}

TEST_F(EcuMTest, ShutdownTargetsCausesAndBootTargets) {
  // Target 1 refuses mode 3 but takes mode 2 below; target 0 is refused whatever its mode. For
  // target 2 the mode is ignored, so 7 passes and the stored mode stays 2.
  EXPECT_EQ(EcuM_SelectShutdownTarget(1u, 3u), E_NOT_OK);
  EXPECT_EQ(EcuM_SelectShutdownTarget(0u, 0u), E_NOT_OK);
  EXPECT_EQ(EcuM_SelectShutdownTarget(1u, 2u), E_OK);
  EXPECT_EQ(EcuM_SelectShutdownTarget(2u, 7u), E_OK);
  EXPECT_EQ(EcuM_Qx_dataShutdownInfo_st.ShutdownTarget, 2u);
  EXPECT_EQ(EcuM_Qx_dataShutdownInfo_st.mode, 2u) << "target off keeps the old mode";
  EcuM_ShutdownTargetType target = 0;
  EXPECT_EQ(EcuM_GetShutdownTarget(&target, nullptr), E_OK) << "no mode needed for off";
  EXPECT_EQ(target, 2u);
  EXPECT_EQ(EcuM_SelectShutdownCause(5u), E_NOT_OK);
  EXPECT_EQ(EcuM_SelectShutdownCause(4u), E_OK);
  EcuM_ShutdownCauseType cause = 0;
  EXPECT_EQ(EcuM_GetShutdownCause(&cause), E_OK);
  EXPECT_EQ(cause, 4u);
  // Starts at 9, a value the service does not return here, so the 1 read back must have been
  // written by it.
  EcuM_BootTargetType boot = 9;
  EXPECT_EQ(EcuM_GetBootTarget(&boot), E_OK);
  EXPECT_EQ(boot, 1u) << "nothing selected yet";
  EXPECT_EQ(EcuM_SelectBootTarget(3u), E_NOT_OK);
  EXPECT_EQ(EcuM_SelectBootTarget(0u), E_OK);
  EXPECT_EQ(EcuM_GetBootTarget(&boot), E_OK);
  EXPECT_EQ(boot, 0u);
  EcuM_ShutdownModeType mode = 0;
  EXPECT_EQ(EcuM_GetLastShutdownTarget(&target, &mode), E_NOT_OK) << "block 2 was not read";
  // Each of the two accepted target selections marks block 2 for writing. Selecting the cause and
  // the boot target marks nothing.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Det(10,0x06,0x16)", "Det(10,0x06,0x16)",
                                              "NvM_SetRamBlockStatus(2)", "NvM_SetRamBlockStatus(2)",
                                              "Det(10,0x1B,0x13)", "Det(10,0x12,0x13)",
                                              "Det(10,0x08,0x1A)"}));
}

TEST_F(EcuMTest, ReadAllCallbackKeepsThePreviousTargetAndStoresTheSelectedOne) {
  EcuM_Qx_dataShutdownInfo_st = {ECUM_SHUTDOWN_TARGET_RESET, 1u};  // as read from block 2
  EcuM_Prv_dataSelectedShutdownTarget_st = {ECUM_SHUTDOWN_TARGET_OFF, 0u};
  // Only job 12 with result 0 acts. Result 1 is refused, and job 19 is accepted without touching
  // the shutdown info.
  EXPECT_EQ(EcuM_Qx_NvMSingleBlockCallbackFunction(12u, 1u), E_NOT_OK);
  EXPECT_EQ(EcuM_Qx_NvMSingleBlockCallbackFunction(19u, 0u), E_OK);
  EXPECT_EQ(EcuM_Qx_dataShutdownInfo_st.ShutdownTarget, ECUM_SHUTDOWN_TARGET_RESET) << "unchanged";
  EXPECT_EQ(EcuM_Qx_NvMSingleBlockCallbackFunction(12u, 0u), E_OK);
  EXPECT_EQ(EcuM_Qx_dataShutdownInfo_st.ShutdownTarget, ECUM_SHUTDOWN_TARGET_OFF);
  EcuM_ShutdownTargetType target = 0;
  EcuM_ShutdownModeType mode = 0;
  // The info read from block 2, reset with mode 1, was saved before the selected target overwrote
  // it, so it is still available here as the last target.
  EXPECT_EQ(EcuM_GetLastShutdownTarget(&target, &mode), E_OK);
  EXPECT_EQ(target, ECUM_SHUTDOWN_TARGET_RESET);
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(Take(), std::vector<std::string>{"NvM_SetRamBlockStatus(2)"});
}

TEST_F(EcuMTest, SourcesWithoutValidationAreValidatedAtOnce) {
  // Source 0x20 skips the pending state. The next main function reports it with status 2 and wakes
  // channel 3, whereas 0x100 and the empty mask are refused with 0x17.
  EcuM_SetWakeupEvent(0x20u);
  EXPECT_EQ(EcuM_GetValidatedWakeupEvents(), 0x20u);
  Mains(1);
  EcuM_SetWakeupEvent(0x100u);
  EcuM_SetWakeupEvent(0u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"CurrentWakeup(0x20,2)", "ComM_WakeUp(3)",
                                              "Det(10,0x0C,0x17)", "Det(10,0x0C,0x17)"}));
}

TEST_F(EcuMTest, PendingSourceExpiresAfter300CyclesAndStaysExpiredUntilCleared) {
  EcuM_SetWakeupEvent(0x40u);
  Mains(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"CurrentWakeup(0x40,1)", "StartWakeupSources(0x40)"}));
  // One main function has already run, so these make 300 and the source is still pending without
  // any new report.
  Mains(299);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(EcuM_GetPendingWakeupEvents(), 0x40u);
  Mains(1);  // the 301st main function finds the counter at 0
  EXPECT_EQ(Take(), (std::vector<std::string>{"CurrentWakeup(0x40,3)", "StopWakeupSources(0x40)"}));
  EXPECT_EQ(EcuM_GetExpiredWakeupEvents(), 0x40u);
  EXPECT_EQ(EcuM_GetPendingWakeupEvents(), 0u);
  EcuM_SetWakeupEvent(0x40u);
  EXPECT_EQ(EcuM_GetPendingWakeupEvents(), 0u) << "expired: no effect until cleared";
  // Clearing removes the expired mark and is itself reported, with status 0, by the next main
  // function. Only then does setting the source make it pending again.
  EcuM_ClearWakeupEvent(0x40u);
  Mains(1);
  EXPECT_EQ(Take(), std::vector<std::string>{"CurrentWakeup(0x40,0)"});
  EcuM_SetWakeupEvent(0x40u);
  EXPECT_EQ(EcuM_GetPendingWakeupEvents(), 0x40u);
}

TEST_F(EcuMTest, ValidationInRunKeepsOnlySourcesWithAChannel) {
  // Sets sources 0x40 and 0x80 together; only the first is validated below, so the second must
  // remain pending.
  EcuM_SetWakeupEvent(0xC0u);
  Take();
  EcuM_ValidateWakeupEvent(0x40u);
  // Both entries are there without a main function having run: validation in RUN tells ComM and
  // BswM from within the call.
  EXPECT_EQ(Take(), (std::vector<std::string>{"ComM_WakeUp(7)", "CurrentWakeup(0x40,2)"}));
  EXPECT_EQ(EcuM_GetValidatedWakeupEvents(), 0x40u);
  EXPECT_EQ(EcuM_GetPendingWakeupEvents(), 0x80u);
}

TEST_F(EcuMTest, VariantCheckCallsTheHookPerDifferingByte) {
  // A copy, so the generated configuration stays intact while hash bytes are altered.
  EcuM_ConfigType changed = EcuM_Config_VPOSTBS_Variant_Slave_Complexity4;
  EcuM_Prv_CheckConfiguration(&EcuM_Config_VPOSTBS_Variant_Slave_Complexity4);
  EXPECT_TRUE(Take().empty()) << "the generated fingerprints match";
  // The first, last and a middle byte differ, by one bit, the top bit and all bits. The hook gets
  // 0x31 once, then 0x18 three times, so it counts bytes and not bits.
  changed.PostBuildHash[0] ^= 1u;
  changed.PostBuildHash[15] ^= 0x80u;
  changed.PostBuildHash[7] ^= 0xFFu;
  EcuM_Prv_CheckConfiguration(&changed);
  EXPECT_EQ(Take(), (std::vector<std::string>{"ErrorHook(0x31)", "ErrorHook(0x18)", "ErrorHook(0x18)",
                                              "ErrorHook(0x18)"}));
  EcuM_Prv_CheckConfiguration(nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"ErrorHook(0x30)"});
}

TEST_F(EcuMTest, StateAndVersionServices) {
  EcuM_SetState(0x32u);
  EcuM_SetState(0x20u);
  EcuM_Qx_CurrentState();
  Std_VersionInfoType v{};
  EcuM_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 10u);
  EXPECT_EQ(v.sw_major_version, 2u);
  // Two SetState calls leave one report, so one of the two states is accepted silently.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Det(10,0x2B,0x16)", "CurrentState(0x10)"}));
}

}  // namespace
