// Run-time measurement over the OS meters. Every time is in stopwatch ticks
// and every difference of stopwatch values is taken modulo 2^32.
#include "kvo_Runtime.h"

#include <cstdint>

#include "Os.h"

namespace {

// Has two uses. Minima start from it, so the first real value replaces it, and a slot whose
// ctReentCalls_u32 holds it was fed by a task or ISR end instead of the driver.
constexpr uint32 kNone = 0xFFFFFFFFu;
// Trigger sets this bit in a result's re-entry count when a call was still open at the sample
// boundary. GenerateSample takes it out again.
constexpr uint32 kOpenBit = 0x80000000u;
constexpr uint16 kIsrFilter = 0x8000u;
constexpr uint8 kChecksumConstant = 0x5Au;
constexpr uint16 kVendorId = 0x7FFFu;  // the project-wide vendor id (docs/config-notes.md)
constexpr uint16 kModuleId = 255u;
constexpr unsigned kMainCallsPerMonitorSample = 10u;  // one monitor sample per second
constexpr unsigned kCalibrationCalls = 13u;           // empty calls on either side of the stamps
constexpr uint8 kLastTaskIndex = OS_NUM_TASKS - 1u;
constexpr uint8 kLastIsrIndex = OS_NUM_ISRS - 1u;
constexpr uint8 kCore = 0u;
// Signed like the slot ids, so that the -1 of SlotOfElement compares correctly against it.
constexpr sint8_least kSlots = static_cast<sint8_least>(KVO_RUNTIME_NUM_SLOTS);

// Ids are the low 32 bits of an address. They are only compared with each other here and never
// turned back into pointers.
uint32 IdOf(const void* object) { return static_cast<uint32>(reinterpret_cast<std::uintptr_t>(object)); }
uint32 IdOf(void (*function)(void)) { return static_cast<uint32>(reinterpret_cast<std::uintptr_t>(function)); }

// The address of the load array serves as the element id that selects idle time.
uint32 IdleElement() { return IdOf(&kvo_Runtime_MonSystemLoadPer64k_au16[0]); }

uint32 Now() { return Os_Cbk_GetStopwatch(); }

uint32 IdleNow() { return kvo_Runtime_GetIdleTime(kCore); }

// A running total, of which only the growth matters: a measurement saves it at its start and
// subtracts the saved value at its end.
uint32 Correction() { return kvo_Runtime_IntCorrStates_ast[kCore].tiActValue_u32; }

// a - b, or 0 when b is larger.
uint32 FlooredDifference(uint32 a, uint32 b) { return a > b ? a - b : 0u; }

// Two separate tests, no else: with min at kNone and max at 0, the first value has to set both.
void KeepMinMax(uint32 value, uint32& min, uint32& max) {
  if (value < min) min = value;
  if (value > max) max = value;
}

kvo_Runtime_InternalValues_tst& Slot(sint8_least id) {
  return kvo_Runtime_Internal_st.cores_ast[kCore].data_ast[id];
}

// tiCallBeginFree_u32 and intCorr_u32 keep their old values. The driver reads them only after a
// start in the new sample has written them, provided the depth is cleared as well.
void ResetSlot(kvo_Runtime_InternalValues_tst& d) {
  d.tiAccuRT_u32 = 0;
  d.tiMinRT_u32 = kNone;
  d.tiMaxRT_u32 = 0;
  d.tiAccuCD_u32 = 0;
  d.tiMinCD_u32 = kNone;
  d.tiMaxCD_u32 = 0;
  d.ctCallsRT_u32 = 0;
  d.ctReentCalls_u32 = 0;
  d.tiCallBegin_u32 = 0;
}

// A call that is open at this moment loses its depth, so its later end finds depth 0 and adds
// nothing to the new sample.
void ClearDepths() {
  for (uint32& depth : kvo_Runtime_DriverStates_ast[kCore].ctDepth_au32) depth = 0;
}

// The first slot whose element is id, or -1.
sint8_least SlotOfElement(uint32 id) {
  for (sint8_least s = 0; s < kSlots; ++s) {
    if (kvo_Runtime_Internal_st.input_ast[s].idElement_u32 == id) return s;
  }
  return -1;
}

// A slot fed by the monitor: the run time and the response time of one end.
void FeedSlot(sint8_least s, uint32 rt, uint32 response) {
  // The call-distance fields carry response times here. The kNone stored last tells GenerateSample
  // to average them over the calls instead of over the gaps between calls.
  kvo_Runtime_InternalValues_tst& d = Slot(s);
  d.tiAccuRT_u32 += rt;
  KeepMinMax(rt, d.tiMinRT_u32, d.tiMaxRT_u32);
  d.tiAccuCD_u32 += response;
  KeepMinMax(response, d.tiMinCD_u32, d.tiMaxCD_u32);
  ++d.ctCallsRT_u32;
  d.ctReentCalls_u32 = kNone;
}

// Statistics of one end of a monitored task or ISR.
template <class Monitoring>
void MonitorEnd(Monitoring& mon, uint32 rt) {
  mon.tiCurRT_u32 = rt;
  KeepMinMax(rt, mon.tiMinRT_u32, mon.tiMaxRT_u32);
  ++mon.ctCallsTotal_u32;
}

template <class Monitoring>
void MonitorAccumulate(Monitoring& mon, uint32 rt, uint32 now) {
  // Runs after MonitorEnd, because ctCallsTotal_u32 must already count this end. The run time is
  // added before the boundary test, so the run that crosses a boundary belongs to the sample it
  // closes.
  mon.internal_st.tiAccuRT_u32 += rt;
  // Tested for equality only, so the 8-bit sample number may wrap. An object that did not end for
  // several samples closes them all as one, with a span that covers them.
  if (mon.ctSampleProcessed_u8 == kvo_Runtime_MonSample_u8) return;
  // The first end after a monitor sample boundary closes the last sample.
  mon.ctCalls_u32 = mon.ctCallsTotal_u32 - mon.internal_st.ctBeginCalls_u32;
  if (mon.ctCalls_u32 != 0) mon.tiAvrgRT_u32 = mon.internal_st.tiAccuRT_u32 / mon.ctCalls_u32;
  // The load is the share of the span in 1/65536. With 8000000 ticks of run time in a span of
  // 80000000 it is 6553, about 10 %. The shift needs 64 bits, since 65536 ticks would already
  // overflow 32.
  const uint32 span = now - mon.internal_st.tiBeginFree_u32;
  uint64_t load = 0xFFFFu;
  if (span != 0) load = (static_cast<uint64_t>(mon.internal_st.tiAccuRT_u32) << 16) / span;
  // A full load would be 65536, which 16 bits cannot hold, so it is clipped to 65535. A span of 0
  // gives the same value.
  mon.loadPer64k_u16 = load > 0xFFFEu ? uint16{0xFFFFu} : static_cast<uint16>(load);
  mon.internal_st.tiAccuRT_u32 = 0;
  mon.internal_st.tiBeginFree_u32 = now;
  mon.internal_st.ctBeginCalls_u32 = mon.ctCallsTotal_u32;
  mon.ctSampleProcessed_u8 = kvo_Runtime_MonSample_u8;
}

// ---- Controller ------------------------------------------------------------

void (*volatile emptyCall)(void) = kvo_Runtime_EmptyFct;

// Calls f, measured by the slot whose element f is, if any.
void InstrumentedCall(void (*f)(void)) {
  // The slot is looked up once, before the call, so the start and the end reach the same slot.
  const sint8_least s = SlotOfElement(IdOf(f));
  if (s < 0) {
    f();
    return;
  }
  kvo_Runtime_DriverStartMeasure(s);
  f();
  kvo_Runtime_DriverEndMeasure(s);
}

// Relies on ControllerStart having put the empty function in slot 0 without a filter. Both calls
// are measured there, and half their sum is the driver's own overhead: 30 and 34 ticks give 32.
void Calibrate() {
  ClearDepths();
  InstrumentedCall(kvo_Runtime_EmptyFct);
  InstrumentedCall(kvo_Runtime_EmptyFct);
  kvo_Runtime_InternalCore_tst& core = kvo_Runtime_Internal_st.cores_ast[kCore];
  core.tiCalib_u32 = core.data_ast[0].tiAccuRT_u32 / 2u;
  // Otherwise the two calibration calls would count in the first sample.
  ResetSlot(core.data_ast[0]);
}

// Turns the tool's number into a handle that the context id can be compared with: 3 is the task at
// index 3, 0x8003 the ISR at index 3. Any number outside both ranges gives 0, which PassesFilter
// takes as no filter.
uint32 ResolveFilter(uint16 id) {
  if (id <= kLastTaskIndex) return IdOf(Os_const_tasks[id]);
  if (id >= kIsrFilter && id - kIsrFilter <= kLastIsrIndex) return IdOf(&Os_const_isrs[id - kIsrFilter]);
  return 0;
}

void Configure() {
  for (sint8_least s = 0; s < kSlots; ++s) {
    kvo_Runtime_InternalInput_tst& in = kvo_Runtime_Internal_st.input_ast[s];
    in.idTask_u32 = ResolveFilter(kvo_Runtime_Input_st.configs_ast[s].idTask_u16);
    // Saved before the new element overwrites it. Trigger still has to know what the closing
    // sample measured, while idElement_u32 already names the element of the next one.
    in.idElementLastSample_u32 = in.idElement_u32;
    in.idElement_u32 = kvo_Runtime_Input_st.configs_ast[s].idElement_u32;
  }
}

// Configure must have run, since the idle slots are recognised by their new element. In such a
// slot tiAccuRT_u32 is no sum but the idle meter's value at the start of the sample.
void TurnOn() {
  for (sint8_least s = 0; s < kSlots; ++s) {
    if (kvo_Runtime_Internal_st.input_ast[s].idElement_u32 == IdleElement()) Slot(s).tiAccuRT_u32 = IdleNow();
  }
  ClearDepths();
  kvo_Runtime_Internal_st.cores_ast[kCore].tiSampleBegin_u32 = Now();
}

// Copies the raw sums and restarts the slots while the caller holds interrupts off. The divisions
// are left to GenerateSample, which works on the copy with interrupts on again.
void Trigger() {
  kvo_Runtime_InternalCore_tst& core = kvo_Runtime_Internal_st.cores_ast[kCore];
  kvo_Runtime_OutputCore_tst& out = kvo_Runtime_Output_st.cores_ast[kCore];
  const uint32 now = Now();
  const uint32 idle = IdleNow();
  out.tiSampleDuration_u32 = now - core.tiSampleBegin_u32;
  // The same stamp ends one sample and begins the next, so no time is lost between them.
  core.tiSampleBegin_u32 = now;
  for (sint8_least s = 0; s < kSlots; ++s) {
    const kvo_Runtime_InternalInput_tst& in = kvo_Runtime_Internal_st.input_ast[s];
    kvo_Runtime_InternalValues_tst& d = core.data_ast[s];
    kvo_Runtime_Result_tst& r = out.results_ast[s];
    if (in.idElementLastSample_u32 == IdleElement()) {
      // The accumulator holds the idle meter at the sample start, so the difference is the idle
      // time of the sample. The minimum is still kNone, which makes GenerateSample pass this value
      // on without dividing or calibrating it.
      r.tiAvrgRT_u32 = idle - d.tiAccuRT_u32;
      r.ctCalls_u32 = 1;
    } else {
      r.tiAvrgRT_u32 = d.tiAccuRT_u32;
      r.ctCalls_u32 = d.ctCallsRT_u32;
    }
    // A non-zero begin time marks an open call. For a slot fed by the monitor the count is kNone,
    // which the added bit does not change.
    r.ctReentCalls_u32 = d.ctReentCalls_u32 | (d.tiCallBegin_u32 != 0 ? kOpenBit : 0u);
    r.tiMinRT_u32 = d.tiMinRT_u32;
    r.tiMaxRT_u32 = d.tiMaxRT_u32;
    r.tiAvrgCD_u32 = d.tiAccuCD_u32;
    r.tiMinCD_u32 = d.tiMinCD_u32;
    r.tiMaxCD_u32 = d.tiMaxCD_u32;
    ResetSlot(d);
    // Has to follow ResetSlot, which zeroes the accumulator. It asks for the new element, whereas
    // the result above went by the old one.
    if (in.idElement_u32 == IdleElement()) d.tiAccuRT_u32 = idle;
  }
  ClearDepths();
}

void GenerateSample() {
  const uint32 calib = kvo_Runtime_Internal_st.cores_ast[kCore].tiCalib_u32;
  for (kvo_Runtime_Result_tst& r : kvo_Runtime_Output_st.cores_ast[kCore].results_ast) {
    // Calibration applies per call, after the division: a sum of 1000 over 4 calls with an
    // overhead of 10 gives 240. Without a completed call the kNone minimum becomes 0 for the tool.
    if (r.ctCalls_u32 != 0 && r.tiMinRT_u32 != kNone) {
      r.tiAvrgRT_u32 = FlooredDifference(r.tiAvrgRT_u32 / r.ctCalls_u32, calib);
      r.tiMinRT_u32 = FlooredDifference(r.tiMinRT_u32, calib);
      r.tiMaxRT_u32 = FlooredDifference(r.tiMaxRT_u32, calib);
    } else {
      r.tiMinRT_u32 = 0;
    }
    // This test comes first because kNone also contains the open bit.
    if (r.ctReentCalls_u32 == kNone) {
      // Fed by the monitor: the call distance holds the response times.
      if (r.ctCalls_u32 != 0) r.tiAvrgCD_u32 /= r.ctCalls_u32;
      r.ctReentCalls_u32 = 0;
    } else {
      // The open call counts as one more: 0x80000002, two re-entries and an open call, becomes 3.
      // Adding this to the completed calls gives the number of starts.
      if ((r.ctReentCalls_u32 & kOpenBit) != 0) r.ctReentCalls_u32 = (r.ctReentCalls_u32 & ~kOpenBit) + 1u;
      r.ctCalls_u32 += r.ctReentCalls_u32;
      // n starts have n - 1 distances between them: a sum of 4000 over 5 calls gives 1000. With
      // two calls the sum already is the single distance.
      if (r.ctCalls_u32 > 2u) r.tiAvrgCD_u32 /= r.ctCalls_u32 - 1u;
    }
    if (r.tiMinCD_u32 == kNone) r.tiMinCD_u32 = 0;
  }
}

// Counts the main-function calls down to the next sample; 0 means the controller is off.
uint8 sampleDiv_u8 = 0;
// The period taken at the start. A different non-zero period from the tool takes effect only after
// it has switched the controller off and on again.
uint8 sampleTime_u8 = 0;

// Calibration needs the empty function in slot 0, so it runs before Configure brings in the tool's
// elements. TurnOn comes last, because it stamps the idle slots and the sample start for those
// elements.
void ControllerStart() {
  for (sint8_least s = 0; s < kSlots; ++s) {
    ResetSlot(Slot(s));
    kvo_Runtime_InternalInput_tst& in = kvo_Runtime_Internal_st.input_ast[s];
    in.idElement_u32 = s == 0 ? IdOf(kvo_Runtime_EmptyFct) : IdOf(kvo_Runtime_DriverPauseFunction);
    in.idTask_u32 = 0;
  }
  Os_SuspendAllInterrupts();
  Calibrate();
  Os_ResumeAllInterrupts();
  Configure();
  Os_SuspendAllInterrupts();
  TurnOn();
  Os_ResumeAllInterrupts();
  sampleTime_u8 = sampleDiv_u8 = kvo_Runtime_Input_st.tiSampleTime_u8;
  // The first sample waits until the tool has written 1 to ctTrigger_u8; its delivery then raises
  // the count to 2.
  kvo_Runtime_Output_st.ctSample_u8 = 1;
}

// The pause function as element keeps later task, ISR and section ends from finding a slot. The
// last results stay in the output, and a sample count of 0 shows that the controller is off.
void ControllerStop() {
  sampleTime_u8 = sampleDiv_u8 = 0;
  for (kvo_Runtime_InternalInput_tst& in : kvo_Runtime_Internal_st.input_ast) {
    in.idElement_u32 = IdOf(kvo_Runtime_DriverPauseFunction);
  }
  kvo_Runtime_Output_st.ctSample_u8 = 0;
}

void ControllerMainFunction() {
  const uint8 sampleTime = kvo_Runtime_Input_st.tiSampleTime_u8;
  if (sampleDiv_u8 == 0) {
    if (sampleTime != 0) ControllerStart();
    return;
  }
  if (sampleTime == 0) {
    ControllerStop();
    return;
  }
  if (--sampleDiv_u8 != 0) return;
  if (kvo_Runtime_Input_st.ctTrigger_u8 != kvo_Runtime_Output_st.ctSample_u8) {
    // Nothing is lost while waiting, because the sample just grows and tiSampleDuration_u32
    // reports its real length. With a period of 10, an acknowledgement two calls late gives a
    // sample over 12 calls.
    sampleDiv_u8 = 1;  // the tool has not taken the last sample: look again next time
    return;
  }
  sampleDiv_u8 = sampleTime_u8;
  Configure();
  Os_SuspendAllInterrupts();
  Trigger();
  Os_ResumeAllInterrupts();
  GenerateSample();
  // Raised last, so a tool that waits for a new count finds the results already finished.
  ++kvo_Runtime_Output_st.ctSample_u8;
}

// ---- Monitor ---------------------------------------------------------------

uint8 monitorDivider_u8 = 0;
uint8 loadInitFlagCopy_u8 = 0;

// Advances the sample number that the task and ISR statistics follow, then computes the system
// load since the previous call. The statistics are not touched here: each object closes its own
// sample at its next end.
void MonitorMainFunction() {
  if (++monitorDivider_u8 >= kMainCallsPerMonitorSample) {
    monitorDivider_u8 = 0;
    ++kvo_Runtime_MonSample_u8;
  }
  const uint32 idle = IdleNow();
  const uint32 now = Now();
  // A changed flag asks for a restart. This round then only takes new stamps, and the load is
  // computed again from the next call on.
  if (kvo_Runtime_MonSystemLoadInitFlag_u8 == loadInitFlagCopy_u8) {
    const uint32 span = now - kvo_Runtime_stopWatchStamp_au32[kCore];
    if (span == 0) return;  // no time has passed: nothing to compute
    // The idle share in 1/65536, in 64 bits because of the shift. 6000000 idle ticks out of
    // 8000000 give 49152, hence a load of 16384, or 25 %.
    const uint64_t idleShare =
        (static_cast<uint64_t>(idle - kvo_Runtime_idleStamp_au32[kCore]) << 16) / span;
    uint16 load;
    // The two ends are handled apart. A fully idle span gives a share of 65536 or more and would
    // make the subtraction wrap, while a share of 0 would give a load of 65536, which does not
    // fit.
    if (idleShare > 0xFFFFu) {
      load = 0;
    } else if (idleShare == 0) {
      load = 0xFFFFu;
    } else {
      load = static_cast<uint16>(0x10000u - idleShare);
    }
    kvo_Runtime_MonSystemLoadPer64k_au16[kCore] = load;
  } else {
    loadInitFlagCopy_u8 = kvo_Runtime_MonSystemLoadInitFlag_u8;
  }
  kvo_Runtime_idleStamp_au32[kCore] = idle;
  kvo_Runtime_stopWatchStamp_au32[kCore] = now;
}

// Must run before the first task or ISR end. The minima would otherwise stay at their static 0,
// and the lookup tables, also 0, would send every object to monitor entry 0.
void MonitorInit() {
  for (kvo_Runtime_TaskMonitoring_tst& m : kvo_Runtime_MonTask_ast) {
    m.tiMinRT_u32 = kNone;
    m.tiMinResponseT_u32 = kNone;
  }
  for (kvo_Runtime_IsrMonitoring_tst& m : kvo_Runtime_MonIsr_ast) m.tiMinRT_u32 = kNone;
  for (uint8& e : kvo_Runtime_MonTaskLookupTable_au8) e = KVO_RUNTIME_NOT_MONITORED;
  for (uint8& e : kvo_Runtime_MonIsrLookupTable_au8) e = KVO_RUNTIME_NOT_MONITORED;
  for (uint8 m = 0; m < KVO_RUNTIME_NUM_MON_TASKS; ++m) {
    // The tables lead from the OS index to the position in the monitor list, so an end finds its
    // statistics without a search of that list. A configured object the OS does not know is left
    // out.
    const uint8 index = kvo_Runtime_GetTaskIndex(kvo_Runtime_MonTaskList_ast[m].idTask);
    if (index != KVO_RUNTIME_NOT_MONITORED) kvo_Runtime_MonTaskLookupTable_au8[index] = m;
  }
  for (uint8 m = 0; m < KVO_RUNTIME_NUM_MON_ISRS; ++m) {
    const uint8 index = kvo_Runtime_GetIsrIndex(kvo_Runtime_MonIsrList_ast[m].idIsr);
    if (index != KVO_RUNTIME_NOT_MONITORED) kvo_Runtime_MonIsrLookupTable_au8[index] = m;
  }
}

// Two stopwatch stamps between empty calls: the overhead an interrupt adds
// to whatever it interrupts.
__attribute__((noinline)) void CalibrationPath(kvo_Runtime_IntCorrHelper_tst* helper) {
  // The calls go through a volatile pointer, so the compiler cannot drop them although the
  // function is empty.
  for (unsigned i = 0; i < kCalibrationCalls; ++i) emptyCall();
  helper->preEndTimeStamp_u32 = Now();
  helper->postStartTimeStamp_u32 = Now();
  for (unsigned i = 0; i < kCalibrationCalls; ++i) emptyCall();
}

void IntCorrCalibrate() {
  kvo_Runtime_IntCorrHelper_tst* helper = kvo_Runtime_IntCorrHelper_cast[kCore].helper_pst;
  const uint32 start = Now();
  CalibrationPath(helper);
  const uint32 end = Now();
  kvo_Runtime_IntCorrState_tst& state = kvo_Runtime_IntCorrStates_ast[kCore];
  // The time between the two stamps stays out, as it stands for the interrupt's own measured part.
  // Start 100, stamps 140 and 142 and end 180 give 40 before, 38 after and a correction of 78 per
  // ISR.
  state.tiCalibPre_u32 = helper->preEndTimeStamp_u32 - start;
  state.tiCalibPost_u32 = end - helper->postStartTimeStamp_u32;
  state.tiCorr_u32 = state.tiCalibPre_u32 + state.tiCalibPost_u32;
}

}  // namespace

extern "C" {

// ---- Data ------------------------------------------------------------------

const kvo_Runtime_CtrlInfo_tst kvo_Runtime_CtrlInfo_cst = {0x00ABCDEFu, 80000000u, 10u, 1u, 4u, 1u};
// Volatile because a tool changes it from outside the program, so each access has to read memory.
volatile kvo_Runtime_Input_tst kvo_Runtime_Input_st;
kvo_Runtime_Output_tst kvo_Runtime_Output_st;
uint32 kvo_Runtime_CtrlChecksum_u32;
kvo_Runtime_Internal_tst kvo_Runtime_Internal_st;
kvo_Runtime_DriverState_tst kvo_Runtime_DriverStates_ast[KVO_RUNTIME_NUM_CORES];
uint32 kvo_Runtime_MTCalibrate_u32;

kvo_Runtime_IntCorrState_tst kvo_Runtime_IntCorrStates_ast[KVO_RUNTIME_NUM_CORES];
kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableTask_ast[12];
kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableIsr_ast[8];
kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableCrossCoreInt_ast[KVO_RUNTIME_NUM_CORES];
kvo_Runtime_IntCorrHelper_tst kvo_Runtime_IntCorrHelper_ast[KVO_RUNTIME_NUM_CORES];
const kvo_Runtime_IntCorrHelperConst_tst kvo_Runtime_IntCorrHelper_cast[KVO_RUNTIME_NUM_CORES] = {
    {0x12345678u, &kvo_Runtime_IntCorrHelper_ast[0]}};

// The position in this list is also the index into kvo_Runtime_MonTask_ast. The null entry ends
// the list for a reader that does not know its length.
const kvo_Runtime_MonTaskCfg_tst kvo_Runtime_MonTaskList_ast[KVO_RUNTIME_NUM_MON_TASKS + 1u] = {
    {Os_Task_1000ms, Os_Entry_Os_Task_1000ms}, {Os_Task_100ms, Os_Entry_Os_Task_100ms},
    {Os_Task_25ms, Os_Entry_Os_Task_25ms},     {Os_Task_20ms, Os_Entry_Os_Task_20ms},
    {Os_Task_10ms, Os_Entry_Os_Task_10ms},     {Os_Task_5ms, Os_Entry_Os_Task_5ms},
    {Os_Task_2ms, Os_Entry_Os_Task_2ms},       {Os_Task_Init, Os_Entry_Os_Task_Init},
    {nullptr, nullptr},
};
const kvo_Runtime_MonIsrCfg_tst kvo_Runtime_MonIsrList_ast[KVO_RUNTIME_NUM_MON_ISRS + 1u] = {
    {MCAN1I0, Os_Entry_MCAN1I0},
    {FLX0LINE0, Os_Entry_FLX0LINE0},
    {FLX0TIMER0, Os_Entry_FLX0TIMER0},
    {oxu_oss_osinterrupt, Os_Entry_oxu_oss_osinterrupt},
    {RLIN_Rx, Os_Entry_RLIN_Rx},
    {RLIN_Tx, Os_Entry_RLIN_Tx},
    {RLIN_Status, Os_Entry_RLIN_Status},
    {nullptr, nullptr},
};
kvo_Runtime_TaskMonitoring_tst kvo_Runtime_MonTask_ast[KVO_RUNTIME_NUM_MON_TASKS];
kvo_Runtime_IsrMonitoring_tst kvo_Runtime_MonIsr_ast[KVO_RUNTIME_NUM_MON_ISRS];
uint8 kvo_Runtime_MonTaskLookupTable_au8[12];
uint8 kvo_Runtime_MonIsrLookupTable_au8[8];
uint8 kvo_Runtime_MonSample_u8;
uint16 kvo_Runtime_MonSystemLoadPer64k_au16[KVO_RUNTIME_NUM_CORES];
uint32 kvo_Runtime_idleStamp_au32[KVO_RUNTIME_NUM_CORES];
uint32 kvo_Runtime_stopWatchStamp_au32[KVO_RUNTIME_NUM_CORES];
uint8 kvo_Runtime_MonSystemLoadInitFlag_u8;
uint8 kvo_Runtime_Test_Error;

// ---- Life cycle ------------------------------------------------------------

void kvo_Runtime_PreOSInit(void) {
  if (kvo_Runtime_GetCoreID() != 0) return;
  MonitorInit();
  IntCorrCalibrate();
}

void kvo_Runtime_Init(void) {
  // The calibration value is subtracted by the very measurement that determines it, so it must be
  // 0 during both trial runs. Their average becomes the overhead.
  kvo_Runtime_MTCalibrate_u32 = 0;
  kvo_Runtime_MTValues_t record{};
  kvo_Runtime_MTStartMeasureUniversal(&record, nullptr);
  kvo_Runtime_MTEndMeasureUniversal(&record, nullptr);
  const uint32 first = record.tiActRT_u32;
  kvo_Runtime_MTStartMeasureUniversal(&record, nullptr);
  kvo_Runtime_MTEndMeasureUniversal(&record, nullptr);
  kvo_Runtime_MTCalibrate_u32 = (first + record.tiActRT_u32) / 2u;
  // Ties the addresses of the three tool records together, so a reader that has found them can
  // recompute the value and compare.
  kvo_Runtime_CtrlChecksum_u32 = (IdOf(&kvo_Runtime_CtrlInfo_cst) ^ IdOf(const_cast<kvo_Runtime_Input_tst*>(
                                                                          &kvo_Runtime_Input_st)) ^
                                  IdOf(&kvo_Runtime_Output_st)) ^
                                 kChecksumConstant;
}

void kvo_Runtime_MainFunction(void) {
  MonitorMainFunction();
  ControllerMainFunction();
}

// ---- OS callbacks ----------------------------------------------------------

void kvo_Runtime_TaskStart(TaskType task) {
  const uint8 i = kvo_Runtime_GetTaskIndex(task);
  if (i == KVO_RUNTIME_NOT_MONITORED) return;
  // TaskEnd needs this value to tell the overhead of interrupts during this task from what had
  // gathered before it.
  kvo_Runtime_IntCorrTableTask_ast[i].tiValue_u32 = Correction();
}

void kvo_Runtime_TaskEnd(TaskType task) {
  const uint8 i = kvo_Runtime_GetTaskIndex(task);
  if (i == KVO_RUNTIME_NOT_MONITORED) return;
  const uint32 now = Now();
  const uint32 saved = kvo_Runtime_IntCorrTableTask_ast[i].tiValue_u32;
  // The meter's run time less the interrupt overhead added since the start: 5000 elapsed with a
  // correction grown from 200 to 350 gives 4850.
  const uint32 rt = FlooredDifference(Os_CurrentMeteredObject->elapsed, Correction() - saved);
  // Counted from the activation, so waiting and preemption are included, unlike in the run time.
  const uint32 response = now - kvo_Runtime_GetActivationTime(task);
  const sint8_least s = SlotOfElement(IdOf(task));
  // A task outside the monitor list can still feed a controller slot, so the two lookups are
  // independent.
  const uint8 m = kvo_Runtime_MonTaskLookupTable_au8[i];
  if (m != KVO_RUNTIME_NOT_MONITORED) {
    kvo_Runtime_TaskMonitoring_tst& mon = kvo_Runtime_MonTask_ast[m];
    mon.tiCurResponseT_u32 = response;
    KeepMinMax(response, mon.tiMinResponseT_u32, mon.tiMaxResponseT_u32);
    MonitorEnd(mon, rt);
    if (s >= 0) FeedSlot(s, rt, response);
    MonitorAccumulate(mon, rt, now);
  } else if (s >= 0) {
    FeedSlot(s, rt, response);
  }
  // What the correction gathered while the task ran is not in the meter of
  // the object it preempted.
  kvo_Runtime_IntCorrStates_ast[kCore].tiActValue_u32 = saved;
}

void kvo_Runtime_IsrStart(ISRType isr) {
  const uint8 i = kvo_Runtime_GetIsrIndex(isr);
  if (i == KVO_RUNTIME_NOT_MONITORED) return;
  kvo_Runtime_IntCorrTableIsr_ast[i].tiValue_u32 = Correction();
}

void kvo_Runtime_IsrEnd(ISRType isr) {
  const uint8 i = kvo_Runtime_GetIsrIndex(isr);
  if (i == KVO_RUNTIME_NOT_MONITORED) return;
  const uint32 now = Now();
  const uint32 saved = kvo_Runtime_IntCorrTableIsr_ast[i].tiValue_u32;
  const uint32 rt = FlooredDifference(Os_CurrentMeteredObject->elapsed, Correction() - saved);
  const sint8_least s = SlotOfElement(IdOf(isr));
  const uint8 m = kvo_Runtime_MonIsrLookupTable_au8[i];
  if (m != KVO_RUNTIME_NOT_MONITORED) {
    kvo_Runtime_IsrMonitoring_tst& mon = kvo_Runtime_MonIsr_ast[m];
    MonitorEnd(mon, rt);
    if (s >= 0) FeedSlot(s, rt, 0);
    MonitorAccumulate(mon, rt, now);
  } else if (s >= 0) {
    FeedSlot(s, rt, 0);
  }
  // The interrupted object sees exactly one ISR overhead on top of its own value. What nested
  // interrupts added meanwhile is dropped: 200 saved and 78 per ISR give 278.
  kvo_Runtime_IntCorrStates_ast[kCore].tiActValue_u32 = saved + kvo_Runtime_IntCorrStates_ast[kCore].tiCorr_u32;
}

void kvo_Runtime_CrossCoreIntStart(void) {
  kvo_Runtime_IntCorrTableCrossCoreInt_ast[kCore].tiValue_u32 = Correction();
}

void kvo_Runtime_CrossCoreIntEnd(void) {
  // The same rule as at an ISR end, but no run time is recorded.
  kvo_Runtime_IntCorrStates_ast[kCore].tiActValue_u32 =
      kvo_Runtime_IntCorrTableCrossCoreInt_ast[kCore].tiValue_u32 + kvo_Runtime_IntCorrStates_ast[kCore].tiCorr_u32;
}

// Counting up instead of setting a flag means nobody has to clear it. MonitorMainFunction sees
// that the value differs from its copy.
void kvo_Runtime_MonSystemLoadInit(void) { ++kvo_Runtime_MonSystemLoadInitFlag_u8; }
void kvo_Runtime_MonCalcSystemLoad(void) {}
void kvo_Runtime_IntCorrMainFunction(void) {}

uint16 kvo_Runtime_GetSystemLoad(uint8_least coreId) {
  return coreId == 0 ? kvo_Runtime_MonSystemLoadPer64k_au16[kCore] : uint16{0};
}

void kvo_Runtime_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) return;
  *versioninfo = Std_VersionInfoType{kVendorId, kModuleId, 2, 2, 0};
}

// ---- Driver ----------------------------------------------------------------

namespace {
bool PassesFilter(sint8_least id) {
  // The filter is compared with the running ISR or task, so a section shared by several tasks can
  // be measured in just one of them.
  const uint32 filter = kvo_Runtime_Internal_st.input_ast[id].idTask_u32;
  return filter == 0 || filter == kvo_Runtime_GetCurrentContextID();
}
}  // namespace

void kvo_Runtime_DriverStartMeasure(sint8_least id) {
  if (id < 0 || id >= kSlots || !PassesFilter(id)) return;
  Os_SuspendAllInterrupts();
  kvo_Runtime_InternalValues_tst& d = Slot(id);
  uint32& depth = kvo_Runtime_DriverStates_ast[kCore].ctDepth_au32[id];
  const uint32 t = Now();
  if (depth == 0) {
    // Without a completed call in this sample the last start may belong to an earlier one, so no
    // distance is taken.
    if (d.ctCallsRT_u32 != 0) {
      const uint32 cd = t - d.tiCallBeginFree_u32;
      d.tiAccuCD_u32 += cd;
      KeepMinMax(cd, d.tiMinCD_u32, d.tiMaxCD_u32);
    }
    d.tiCallBeginFree_u32 = t;
    d.intCorr_u32 = Correction();
    // The begin is in execution time, which leaves out preemption, while call distances use the
    // plain stopwatch.
    d.tiCallBegin_u32 = kvo_Runtime_GetExecutionTimeSW(t);
    depth = 1;
  } else {
    // A re-entry adds a distance and a count but no run time. Two nested starts bring the depth to
    // 2; the first end lowers it to 1, and the second measures the whole outer call.
    const uint32 cd = t - d.tiCallBeginFree_u32;
    d.tiAccuCD_u32 += cd;
    KeepMinMax(cd, d.tiMinCD_u32, d.tiMaxCD_u32);
    ++d.ctReentCalls_u32;
    d.tiCallBeginFree_u32 = t;
    ++depth;
  }
  Os_ResumeAllInterrupts();
}

void kvo_Runtime_DriverEndMeasure(sint8_least id) {
  if (id < 0 || id >= kSlots || !PassesFilter(id)) return;
  Os_SuspendAllInterrupts();
  kvo_Runtime_InternalValues_tst& d = Slot(id);
  uint32& depth = kvo_Runtime_DriverStates_ast[kCore].ctDepth_au32[id];
  // At depth 0 the start fell into an earlier sample or never came, and the end is ignored.
  if (depth == 1) {
    const uint32 span = kvo_Runtime_GetExecutionTime() - d.tiCallBegin_u32;
    const uint32 rt = FlooredDifference(span, Correction() - d.intCorr_u32);
    d.tiCallBegin_u32 = 0;
    d.tiAccuRT_u32 += rt;
    KeepMinMax(rt, d.tiMinRT_u32, d.tiMaxRT_u32);
    ++d.ctCallsRT_u32;
    depth = 0;
  } else if (depth > 1) {
    --depth;
  }
  Os_ResumeAllInterrupts();
}

// ---- Universal measurement -------------------------------------------------

void kvo_Runtime_MTStartMeasureUniversal(kvo_Runtime_MTValues_t* pst, kvo_Runtime_MTValuesPerCore_tst* pReent) {
  kvo_Runtime_MTValues_t* record = pst;
  if (pReent != nullptr) {
    // The controller's start comes before the re-entry test, so a slot also counts calls that the
    // record itself turns away.
    const sint8_least s = SlotOfElement(IdOf(pReent));
    if (s >= 0) kvo_Runtime_DriverStartMeasure(s);
    // A non-zero context means that a call still owns the record. This one is only counted,
    // leaving the owner's begin time intact.
    if (pReent->contextID_u32 != 0) {
      Os_SuspendAllInterrupts();
      ++pReent->ctReentCalls_u32;
      Os_ResumeAllInterrupts();
      return;
    }
    pReent->contextID_u32 = kvo_Runtime_GetCurrentContextID();
    record = &pReent->data_st;
  } else {
    if (pst == nullptr) return;
    const sint8_least s = SlotOfElement(IdOf(pst));
    if (s >= 0) kvo_Runtime_DriverStartMeasure(s);
  }
  Os_SuspendAllInterrupts();
  const uint32 t = Now();
  record->intCorr_u32 = Correction();
  const uint32 execution = kvo_Runtime_GetExecutionTimeSW(t);
  // On the first use of a zeroed record there is no earlier start to take a distance from, and the
  // minimum needs its start value.
  if (record->tiCallBegin_u32 != 0) {
    record->tiActCD_u32 = t - record->tiCallBeginFree_u32;
  } else {
    record->tiMinRT_u32 = kNone;
  }
  record->tiCallBegin_u32 = execution;
  record->tiCallBeginFree_u32 = t;
  ++record->ctCalls_u32;
  Os_ResumeAllInterrupts();
}

void kvo_Runtime_MTEndMeasureUniversal(kvo_Runtime_MTValues_t* pst, kvo_Runtime_MTValuesPerCore_tst* pReent) {
  if (pReent == nullptr && pst == nullptr) return;
  Os_SuspendAllInterrupts();
  // The times are taken before the slot lookup and the driver's end, so that work stays out of the
  // run time. The start does it the other way round, driver first and stamp last.
  const uint32 execution = kvo_Runtime_GetExecutionTime();
  const uint32 correction = Correction();
  Os_ResumeAllInterrupts();
  const sint8_least s = pReent != nullptr ? SlotOfElement(IdOf(pReent)) : SlotOfElement(IdOf(pst));
  if (s >= 0) kvo_Runtime_DriverEndMeasure(s);
  kvo_Runtime_MTValues_t* record = pst;
  if (pReent != nullptr) {
    // Only the context that claimed the record may close it; the end of a call that was merely
    // counted in another context stops here.
    if (pReent->contextID_u32 != kvo_Runtime_GetCurrentContextID()) return;
    record = &pReent->data_st;
  }
  // Two overheads come off: interrupts since the start and the measurement itself. A difference of
  // 500 with 78 and 22 gives 400.
  const uint32 corr = (correction - record->intCorr_u32) + kvo_Runtime_MTCalibrate_u32;
  record->tiActRT_u32 = FlooredDifference(execution - record->tiCallBegin_u32, corr);
  KeepMinMax(record->tiActRT_u32, record->tiMinRT_u32, record->tiMaxRT_u32);
  // Released after the last write, so the next owner does not meet a half-updated record.
  if (pReent != nullptr) pReent->contextID_u32 = 0;
}

void kvo_Runtime_EmptyFct(void) {}
void kvo_Runtime_DriverPauseFunction(void) {}

// ---- Utilities -------------------------------------------------------------

Os_StopwatchTickType kvo_Runtime_GetStopwatch(void) { return Os_Cbk_GetStopwatch(); }

Os_StopwatchTickType kvo_Runtime_GetIdleTime(uint8_least core) {
  (void)core;
  return Os_GetIdleElapsedTime(0xFFu);
}

Os_StopwatchTickType kvo_Runtime_GetExecutionTimeSW(Os_StopwatchTickType stopwatch) {
  const Os_MeterInfoType* meter = Os_CurrentMeteredObject;
  // Without a metered object the plain stopwatch is returned, and differences become elapsed time.
  if (meter == nullptr) return stopwatch;
  // The meter's sum plus the ticks since its last stamp: stopwatch 1000, previous 900 and elapsed
  // 300 give 400.
  return stopwatch + meter->elapsed - meter->previous;
}

Os_StopwatchTickType kvo_Runtime_GetExecutionTime(void) { return kvo_Runtime_GetExecutionTimeSW(Now()); }

Os_StopwatchTickType kvo_Runtime_GetActivationTime(TaskType task) {
  Os_StopwatchTickType time = 0;
  (void)Os_GetTaskActivationTime(task, &time);
  return time;
}

boolean kvo_Runtime_CheckCurrentOSObject(uint32 id) { return id == kvo_Runtime_GetCurrentContextID() ? TRUE : FALSE; }

uint32 kvo_Runtime_GetCurrentContextID(void) {
  // The ISR takes precedence, so code running in an interrupt is not attributed to the task
  // beneath it.
  if (Os_RunningISR != nullptr) return IdOf(Os_RunningISR);
  return IdOf(Os_RunningTask);
}

uint8 kvo_Runtime_GetTaskIndex(TaskType task) {
  for (uint8 i = 0; i < OS_NUM_TASKS; ++i) {
    if (Os_const_tasks[i] == task) return i;
  }
  // Equal to the lookup tables' empty mark, so callers test for one value in both cases.
  return KVO_RUNTIME_NOT_MONITORED;
}

uint8 kvo_Runtime_GetIsrIndex(ISRType isr) {
  for (uint8 i = 0; i < OS_NUM_ISRS; ++i) {
    // An ISR handle is the address of its table entry, whereas the task table stores the handles
    // themselves.
    if (&Os_const_isrs[i] == isr) return i;
  }
  return KVO_RUNTIME_NOT_MONITORED;
}

TaskType kvo_Runtime_GetTaskHandle(uint8 index) { return index < OS_NUM_TASKS ? Os_const_tasks[index] : nullptr; }

ISRType kvo_Runtime_GetIsrHandle(uint8 index) { return index < OS_NUM_ISRS ? &Os_const_isrs[index] : nullptr; }

uint8 kvo_Runtime_GetCoreID(void) { return 0; }

}  // extern "C"
