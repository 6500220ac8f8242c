/*
 * Checks the runtime measurement module on a running kernel with a fake clock. The tests put
 * bodies into the task map, activate tasks, and let those bodies advance the clock, so expected
 * run and response times can be worked out by hand. kvo_Runtime_MainFunction then moves samples
 * on, and the results are read from the module's global records. Because these globals outlive a
 * test, the fixture brings them back to a known state before it starts the kernel and initialises
 * the module.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FakeVm.h"
#include "MeasureNeighbours.h"
#include "Os.h"
#include "kvo_Runtime.h"

namespace {

using measurefakes::bodies;

// These are keys into bodies and must match the indices the fake task entries pass to Run.
constexpr unsigned kTask10ms = 6;
constexpr unsigned kTask2ms = 9;
constexpr unsigned kMon10ms = 4;  // monitor index of Os_Task_10ms
constexpr uint32_t kIdleElement = 0;

// Keeps the low 32 bits of an address, the width of the id fields it is compared with or stored
// in.
uint32_t IdOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Tools read the control record by offset: two 32-bit words, then four
// bytes, 12 bytes in all. A field widened by mistake moves the ones after it.
static_assert(sizeof(kvo_Runtime_CtrlInfo_tst) == 12);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, endiannessDetection_u32) == 0);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, ticksPerSecond_u32) == 4);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, samplesPerSecond_u8) == 8);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, protocolVersion_u8) == 9);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, concurrentMeasures_u8) == 10);
static_assert(offsetof(kvo_Runtime_CtrlInfo_tst, numberOfCores_u8) == 11);

// Simulated work: the clock moves by exactly this many ticks, charged to whatever is running at
// that moment.
void Spend(uint32_t ticks) { fakevm::vm.now += ticks; }

class MeasureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bodies.clear();
    measurefakes::tickBody = nullptr;
    fakevm::Reset();
    fakevm::vm.now = 1000;
    // The input is volatile, so the cast is needed for memset. Clearing it also sets the sample
    // time to 0, which the controller stop below relies on.
    std::memset(const_cast<kvo_Runtime_Input_tst*>(&kvo_Runtime_Input_st), 0, sizeof kvo_Runtime_Input_st);
    std::memset(&kvo_Runtime_Output_st, 0, sizeof kvo_Runtime_Output_st);
    std::memset(kvo_Runtime_MonTask_ast, 0, sizeof kvo_Runtime_MonTask_ast);
    std::memset(kvo_Runtime_IntCorrStates_ast, 0, sizeof kvo_Runtime_IntCorrStates_ast);
    // The monitor divides the main function calls by ten, with a count of
    // its own that an earlier test left anywhere: call until a sample begins,
    // so that every test counts from the same place.
    const uint8 sample = kvo_Runtime_MonSample_u8;
    for (int i = 0; i < 10 && kvo_Runtime_MonSample_u8 == sample; ++i) kvo_Runtime_MainFunction();
    ASSERT_NE(sample, kvo_Runtime_MonSample_u8) << "no monitor sample in ten main function calls";
    kvo_Runtime_MonSample_u8 = 0;
    // Off: a call with the sample time 0 stops a controller left running.
    kvo_Runtime_MainFunction();
    Os_CurrentAppMode = 0;
    Os_SuspendAllCount = 0;
    // The order matters: the records are cleared and the controller stopped first, then the
    // module's early init runs, then the kernel starts, and kvo_Runtime_Init comes last.
    kvo_Runtime_PreOSInit();
    ASSERT_TRUE(Os_StartOS(OSDEFAULTAPPMODE));
    kvo_Runtime_Init();
  }

  // Gives the 10 ms task a known response time. It is activated from the 2 ms task, which keeps
  // the processor for wait ticks more, so the response time is wait + run while the run time is
  // run alone. With 500 and 800 that is 1300 and 800.
  static void Run10msAfter(uint32_t wait, uint32_t run) {
    bodies[kTask10ms] = [run] { Spend(run); };
    bodies[kTask2ms] = [wait] {
      ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));  // lower priority: runs after this one
      Spend(wait);
    };
    ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_2ms));
  }

  static kvo_Runtime_TaskMonitoring_tst& Mon10ms() { return kvo_Runtime_MonTask_ast[kMon10ms]; }
  static volatile kvo_Runtime_Input_tst& Input() { return kvo_Runtime_Input_st; }
  // A result slot has the same index as the configs_ast entry that asked for it.
  static kvo_Runtime_Result_tst& Result(unsigned slot) { return kvo_Runtime_Output_st.cores_ast[0].results_ast[slot]; }
};

TEST_F(MeasureTest, InitialisationFillsTheLookupTablesAndTheChecksum) {
  EXPECT_EQ(kMon10ms, kvo_Runtime_MonTaskLookupTable_au8[kTask10ms]);
  EXPECT_EQ(KVO_RUNTIME_NOT_MONITORED, kvo_Runtime_MonTaskLookupTable_au8[0]);  // Cont_BswStart_10ms
  EXPECT_EQ(3u, kvo_Runtime_MonIsrLookupTable_au8[0]);                          // the OS tick ISR
  EXPECT_EQ(KVO_RUNTIME_NOT_MONITORED, kvo_Runtime_MonIsrLookupTable_au8[1]);   // MCAN0I0
  // The minimum starts at the largest value, so the first measured time replaces it.
  EXPECT_EQ(0xFFFFFFFFu, kvo_Runtime_MonTask_ast[0].tiMinResponseT_u32);
  // The three addresses, with the module's constant in the low byte.
  const uint32_t addresses = IdOf(&kvo_Runtime_CtrlInfo_cst) ^
                             IdOf(const_cast<kvo_Runtime_Input_tst*>(&kvo_Runtime_Input_st)) ^
                             IdOf(&kvo_Runtime_Output_st);
  // XOR with the same addresses cancels them out of the checksum. What is left must not be zero
  // and must fit in the low byte.
  EXPECT_NE(0u, addresses ^ kvo_Runtime_CtrlChecksum_u32);
  EXPECT_GT(0x100u, addresses ^ kvo_Runtime_CtrlChecksum_u32);
  Std_VersionInfoType v{};
  kvo_Runtime_GetVersionInfo(&v);
  EXPECT_EQ(255u, v.moduleID);
  EXPECT_EQ(2u, v.sw_major_version);
  EXPECT_EQ(2u, v.sw_minor_version);
}

TEST_F(MeasureTest, MonitorKeepsRunAndResponseTimesOfEachEnd) {
  Run10msAfter(500, 800);
  // The second run is shorter in both times, so the current and minimum values come from it (300
  // and 100 + 300 = 400) and the maxima stay with the first (800 and 500 + 800 = 1300).
  Run10msAfter(100, 300);
  const kvo_Runtime_TaskMonitoring_tst& mon = Mon10ms();
  EXPECT_EQ(300u, mon.tiCurRT_u32);
  EXPECT_EQ(300u, mon.tiMinRT_u32);
  EXPECT_EQ(800u, mon.tiMaxRT_u32);
  EXPECT_EQ(400u, mon.tiCurResponseT_u32);
  EXPECT_EQ(400u, mon.tiMinResponseT_u32);
  EXPECT_EQ(1300u, mon.tiMaxResponseT_u32);
  EXPECT_EQ(2u, mon.ctCallsTotal_u32);
}

TEST_F(MeasureTest, InterruptsAreLeftOutOfTheRunTime) {
  kvo_Runtime_IntCorrStates_ast[0].tiCorr_u32 = 30;  // overhead of one interrupt entry
  measurefakes::tickBody = [] { Spend(200); };
  bodies[kTask10ms] = [] {
    Spend(400);
    // The task spans 400 + 200 + 400 = 1000 ticks. Taking off the interrupt's own 200 and the 30
    // of entry overhead leaves 770.
    fakevm::Raise(2);  // the OS tick preempts the task
    Spend(400);
  };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
  EXPECT_EQ(800u - 30u, Mon10ms().tiCurRT_u32);
  EXPECT_EQ(1u, kvo_Runtime_MonIsr_ast[3].ctCallsTotal_u32);
  EXPECT_EQ(200u, kvo_Runtime_MonIsr_ast[3].tiCurRT_u32);
  // The correction gathered inside the task is dropped at its end.
  EXPECT_EQ(0u, kvo_Runtime_IntCorrStates_ast[0].tiActValue_u32);
}

TEST_F(MeasureTest, TheFirstEndAfterASampleBoundaryClosesTheSample) {
  Run10msAfter(0, 800);
  Run10msAfter(0, 800);
  // Finished calls are only accumulated so far; the published count stays 0 until a sample closes.
  EXPECT_EQ(0u, Mon10ms().ctCalls_u32);
  for (int i = 0; i < 10; ++i) kvo_Runtime_MainFunction();
  ASSERT_EQ(1u, kvo_Runtime_MonSample_u8);
  Spend(1000);
  // This end is the first to see the new sample number. Its own 400 ticks still belong to the
  // closing sample: 800 + 800 + 400 = 2000 over 3 calls, an average of 666 in integer division.
  Run10msAfter(0, 400);
  EXPECT_EQ(3u, Mon10ms().ctCalls_u32);
  EXPECT_EQ(2000u / 3u, Mon10ms().tiAvrgRT_u32);
  const uint32_t span = fakevm::vm.now;  // since the start of the monitor (stamp 0)
  // The load is a share in 1/65536 units: 2000 busy ticks in a span of 4000 would give 32768.
  EXPECT_EQ(static_cast<uint16_t>((2000ull << 16) / span), Mon10ms().loadPer64k_u16);
  Run10msAfter(0, 400);  // only accumulates
  EXPECT_EQ(3u, Mon10ms().ctCalls_u32);
  EXPECT_EQ(400u, Mon10ms().internal_st.tiAccuRT_u32);
}

// Each case is a window of 8000000 ticks between two main function calls, with idle time spent
// outside any task and busy time inside one. A quarter busy gives 0x4000. Full load gives 0xFFFF,
// since 0x10000 does not fit in 16 bits.
TEST_F(MeasureTest, SystemLoadFollowsTheIdleShare) {
  struct Case {
    uint32_t idle, busy;
    uint16_t load;
  } cases[] = {{8000000, 0, 0}, {0, 8000000, 0xFFFF}, {4000000, 4000000, 0x8000}, {6000000, 2000000, 0x4000}};
  kvo_Runtime_MainFunction();  // stamps
  for (const Case& c : cases) {
    Spend(c.idle);
    bodies[kTask10ms] = [&c] { Spend(c.busy); };
    if (c.busy != 0) {
      ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
    }
    kvo_Runtime_MainFunction();
    EXPECT_EQ(c.load, kvo_Runtime_GetSystemLoad(0)) << c.idle << "/" << c.busy;
  }
  EXPECT_EQ(0u, kvo_Runtime_GetSystemLoad(1));
}

// The first main function call with a sample time opens sample 1. Results appear, and sample 2
// opens, only once ctTrigger_u8 has been set to the number of the open sample.
TEST_F(MeasureTest, ControllerSamplesOnlyAfterTheToolAcknowledged) {
  Input().configs_ast[0].idElement_u32 = IdOf(Os_Task_10ms);
  Input().configs_ast[0].idTask_u16 = 0xFFFF;
  // The address of the system load value selects the idle time as the measured element, where slot
  // 0 names a task.
  Input().configs_ast[1].idElement_u32 = IdOf(&kvo_Runtime_MonSystemLoadPer64k_au16[kIdleElement]);
  Input().configs_ast[1].idTask_u16 = 0xFFFF;
  Input().tiSampleTime_u8 = 1;
  kvo_Runtime_MainFunction();
  EXPECT_EQ(1u, kvo_Runtime_Output_st.ctSample_u8);
  // Taken right after the sample opened, so the reported duration can be compared exactly.
  const uint32_t begin = fakevm::vm.now;

  Run10msAfter(500, 800);
  Spend(10000);  // idle
  Run10msAfter(100, 1200);
  kvo_Runtime_MainFunction();  // not acknowledged: nothing changes
  EXPECT_EQ(1u, kvo_Runtime_Output_st.ctSample_u8);
  EXPECT_EQ(0u, Result(0).ctCalls_u32);

  Spend(2000);  // idle
  Input().ctTrigger_u8 = 1;
  kvo_Runtime_MainFunction();
  EXPECT_EQ(2u, kvo_Runtime_Output_st.ctSample_u8);
  EXPECT_EQ(fakevm::vm.now - begin, kvo_Runtime_Output_st.cores_ast[0].tiSampleDuration_u32);
  const uint32_t calib = kvo_Runtime_Internal_st.cores_ast[0].tiCalib_u32;
  EXPECT_EQ(2u, Result(0).ctCalls_u32);
  // Run times are published less the calibration value: (800 + 1200) / 2 = 1000 before it is taken
  // off.
  EXPECT_EQ(1000u - calib, Result(0).tiAvrgRT_u32);
  EXPECT_EQ(800u - calib, Result(0).tiMinRT_u32);
  EXPECT_EQ(1200u - calib, Result(0).tiMaxRT_u32);
  // Both activations respond after 1300 ticks, 500 + 800 and 100 + 1200, and no calibration is
  // taken off here.
  EXPECT_EQ((1300u + 1300u) / 2u, Result(0).tiAvrgCD_u32);  // response times
  EXPECT_EQ(0u, Result(0).ctReentCalls_u32);
  EXPECT_EQ(1u, Result(1).ctCalls_u32);
  // 10000 + 2000 idle ticks, counted as one call and without calibration. The refused main
  // function call in between did not split them.
  EXPECT_EQ(12000u, Result(1).tiAvrgRT_u32);  // idle ticks of the sample
  EXPECT_EQ(0u, Result(1).tiMinRT_u32);

  Input().tiSampleTime_u8 = 0;
  kvo_Runtime_MainFunction();
  EXPECT_EQ(0u, kvo_Runtime_Output_st.ctSample_u8);
}

TEST_F(MeasureTest, DriverMeasuresInstrumentedSectionsWithReEntries) {
  Input().configs_ast[2].idElement_u32 = 0x1234;
  // The filter ties the slot to one task, so the 7777 ticks measured from the 2 ms task must not
  // show up in the results.
  Input().configs_ast[2].idTask_u16 = kTask10ms;  // only inside Os_Task_10ms
  Input().tiSampleTime_u8 = 1;
  kvo_Runtime_MainFunction();
  bodies[kTask10ms] = [] {
    kvo_Runtime_DriverStartMeasure(2);
    Spend(100);
    kvo_Runtime_DriverStartMeasure(2);  // re-entry
    Spend(50);
    kvo_Runtime_DriverEndMeasure(2);
    kvo_Runtime_DriverEndMeasure(2);
  };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
  bodies[kTask2ms] = [] {
    kvo_Runtime_DriverStartMeasure(2);  // filtered out
    Spend(7777);
    kvo_Runtime_DriverEndMeasure(2);
  };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_2ms));
  Input().ctTrigger_u8 = 1;
  kvo_Runtime_MainFunction();
  EXPECT_EQ(2u, Result(2).ctCalls_u32);  // one call and one re-entry
  // The outer section lasts 100 + 50 ticks. The re-entry raises the call count but adds no time
  // and does not halve the average.
  EXPECT_EQ(150u, Result(2).tiAvrgRT_u32 + kvo_Runtime_Internal_st.cores_ast[0].tiCalib_u32);
  // For an instrumented section this is the distance between starts: 100 ticks pass from the first
  // start to the re-entry.
  EXPECT_EQ(100u, Result(2).tiMaxCD_u32);
}

TEST_F(MeasureTest, UniversalEndFromAnotherContextRecordsNothing) {
  // Static storage lets the lambdas without captures use both records, and keeps the shared one
  // open between the two task activations.
  static kvo_Runtime_MTValuesPerCore_tst shared{};
  static kvo_Runtime_MTValues_t single{};
  bodies[kTask10ms] = [] {
    kvo_Runtime_MTStartMeasureUniversal(&single, nullptr);
    Spend(640);
    kvo_Runtime_MTEndMeasureUniversal(&single, nullptr);
    // Started here and deliberately not ended, so the record still carries this task's id when the
    // body returns.
    kvo_Runtime_MTStartMeasureUniversal(nullptr, &shared);
    Spend(90);
  };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
  EXPECT_EQ(640u - kvo_Runtime_MTCalibrate_u32, single.tiActRT_u32);
  EXPECT_EQ(1u, single.ctCalls_u32);
  // The end comes from the 2 ms task, whose id differs from the stored one. It must neither record
  // a time nor clear the id.
  bodies[kTask2ms] = [] { kvo_Runtime_MTEndMeasureUniversal(nullptr, &shared); };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_2ms));
  EXPECT_EQ(0u, shared.data_st.tiActRT_u32);
  EXPECT_EQ(IdOf(Os_Task_10ms), shared.contextID_u32);  // still open
}

}  // namespace
