// The ADC services and the conversion worker.
//
// The services run on the application thread, conversions and the handling
// of stop requests on the worker, which takes no lock: the services write the
// order counter, the sample counters' reset and the stop counters under the
// global lock, and the worker picks a stop up by comparing a unit's stop
// counters. Group states and counters shared with the worker are volatile.
#include "Adc.h"
#include "Adc_Worker.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Mcal_Device.h"
#include "Mcal_Event.h"
#include "Port_PinFunctions.h"
#include "Port_PinModel.h"
#include "VirtualDevice.h"
#include "mcal_log.h"
#include "woboSystemClock.h"
#include "woboVM.h"

namespace {

typedef uint64 Adc_OrderType;

// A start takes a group to RUNNING. Once its buffer is full it becomes PAUSED if a read is to
// start it over, or DONE if one filling was all. Callers see both as ADC_STREAM_COMPLETED.
enum Adc_ConversionStateType : uint32 { ADC_CONV_IDLE = 0, ADC_CONV_RUNNING = 1, ADC_CONV_PAUSED = 2, ADC_CONV_DONE = 3 };

struct Adc_HwUnitStateType;

// Run-time state of one group. The worker advances m_SampleCount and the reading services note in
// m_SampleSeen the count they last handed out, so a count of 3 with 2 seen means that a sample is
// waiting to be read.
struct Adc_GroupStateType {
  Adc_HwUnitStateType* m_HwUnit;
  const Adc_GroupConfigType* m_GroupConfig;
  Adc_ValueGroupType* m_Buffer;
  Adc_StreamNumSampleType m_SampleSeen;
  bool m_NotifyEnabled;
  // Taken from the global order counter at each start; among groups of equal priority the lower
  // number, the earlier start, is chosen.
  Adc_OrderType m_Order;
  volatile Adc_StreamNumSampleType m_SampleCount;
  volatile Adc_ConversionStateType m_ConvState;
  // Steps once per accepted sample of a group that has a notification. The interrupt handler only
  // tests it for being different from m_ConvReported, so wrapping round does no harm.
  volatile uint32 m_ConvCount;
  volatile uint32 m_ConvReported;
  volatile bool m_StopNow;
};

// Run-time state of one hardware unit. m_ActiveGroup belongs to the worker and stays set while its
// group is PAUSED, so a paused group keeps the unit. Unequal stop counters mean that a stop
// request is waiting.
struct Adc_HwUnitStateType {
  Adc_GroupStateType* m_Groups;
  uint32 m_NumGroups;
  Adc_GroupStateType* m_ActiveGroup;
  volatile uint32 m_StopCount;
  volatile uint32 m_StopDone;
};

// The units own the group arrays; the table only points into them, indexed by group id. A null
// table is what the services take as "not initialised".
Adc_HwUnitStateType* volatile Adc_HwUnitState = nullptr;
Adc_GroupStateType** volatile Adc_GroupState = nullptr;
uint32 Adc_NumHwUnits = 0;
Adc_GroupType Adc_HighestGroupId = 0;
Adc_OrderType Adc_OrderCounter = 0;

Mcal_Event Adc_ThreadEvent;
bool Adc_ThreadInit = false;
volatile bool Adc_ThreadRunning = false;
// Asks the worker to keep away from the unit and group tables; Adc_ThreadIsIdle is its answer.
volatile bool Adc_ThreadGoIdle = false;
volatile bool Adc_ThreadIsIdle = false;
volatile bool Adc_IrqRunning = false;
std::atomic<uint32> Adc_ClockLooks{0};
std::atomic<uint32> Adc_WaitsForWork{0};

// A service that gives the worker work records the master-clock millisecond
// at which it did so (with kWakeRequested set); the first request since the
// worker last took one is kept.
constexpr uint64 kWakeRequested = uint64{1} << 32;
// Zero means no request. The flag lies above the 32 bits of the millisecond, so a request made at
// millisecond 0 can still be told from none.
std::atomic<uint64> Adc_WakeRequest{0};

// Records the time before signalling, so that a worker woken by this signal already finds the
// request it has to account for.
void WakeWorker() {
  uint64 none = 0;
  (void)Adc_WakeRequest.compare_exchange_strong(none, kWakeRequested | woboSystemClock.TickCount());
  Adc_ThreadEvent.Signal();
}

void Adc_ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId) {
  // The driver has no device actions: every error goes to the tracer.
  (void)Mcal_ReportDetError(ADC_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                            static_cast<uint8>(errorId), FALSE);
  Adc_Device_RaiseDETError(instanceId, apiId, errorId);
}

void SleepOneMs() {
  const timespec ms{0, 1000000};
  (void)nanosleep(&ms, nullptr);
}

// Derives the AUTOSAR status from the worker's state. A RUNNING group is COMPLETED only while it
// has an unread sample: with 2 samples taken and 1 seen it is COMPLETED, and after a read has set
// seen to 2 it is BUSY until the third arrives.
Adc_StatusType Adc_GetApiStatus(const Adc_GroupStateType* g) {
  switch (g->m_ConvState) {
    case ADC_CONV_RUNNING:
      return g->m_SampleSeen < g->m_SampleCount ? ADC_COMPLETED : ADC_BUSY;
    case ADC_CONV_PAUSED:
    case ADC_CONV_DONE:
      return ADC_STREAM_COMPLETED;
    default:
      return ADC_IDLE;
  }
}

// The group's state when the driver is initialised and the id is configured;
// otherwise the error is reported and the answer is null.
Adc_GroupStateType* Group(Adc_GroupType groupId, uint32 apiId) {
  Adc_GroupStateType** table = Adc_GroupState;
  if (table == nullptr) {
    Adc_ReportDETError(0, apiId, ADC_E_UNINIT);
    return nullptr;
  }
  // The table has a slot for each id up to the highest, and ids that no group uses hold null, so
  // both tests are needed.
  if (groupId > Adc_HighestGroupId || table[groupId] == nullptr) {
    Adc_ReportDETError(0, apiId, ADC_E_PARAM_GROUP);
    return nullptr;
  }
  return table[groupId];
}

bool RunningOrPaused(const Adc_GroupStateType& g) {
  return g.m_ConvState == ADC_CONV_RUNNING || g.m_ConvState == ADC_CONV_PAUSED;
}

// ---- Worker --------------------------------------------------------------------------------

bool WithinLimits(const Adc_ChannelConfigType& ch, Adc_ValueGroupType v) {
  // The low limit itself counts as under the range and the high limit as inside it. With limits
  // 100 and 200, BETWEEN accepts 101 to 200, UNDER_LOW accepts 100 and OVER_HIGH starts at 201.
  const Adc_ValueGroupType low = ch.MinValue;
  const Adc_ValueGroupType high = ch.MaxValue;
  switch (ch.RangeSelect) {
    case ADC_RANGE_UNDER_LOW:
      return v <= low;
    case ADC_RANGE_BETWEEN:
      return v > low && v <= high;
    case ADC_RANGE_OVER_HIGH:
      return v > high;
    case ADC_RANGE_NOT_UNDER_LOW:
      return v > low;
    case ADC_RANGE_NOT_BETWEEN:
      return v <= low || v > high;
    case ADC_RANGE_NOT_OVER_HIGH:
      return v <= high;
    default:
      return true;
  }
}

// Carries out the stop requests of one unit on the worker, between conversions, so that no group
// is set idle halfway through a sample. StopGroupConversion waits for the ADC_CONV_IDLE written
// here.
void HandleStops(Adc_HwUnitStateType& unit) {
  while (unit.m_StopDone != unit.m_StopCount) {
    // The counter is taken over before the groups are scanned. A stop that arrives during the scan
    // makes the counters differ again, and the loop makes another round instead of missing it.
    unit.m_StopDone = unit.m_StopCount;
    for (uint32 k = 0; k < unit.m_NumGroups; ++k) {
      Adc_GroupStateType& g = unit.m_Groups[k];
      if (!g.m_StopNow) continue;
      g.m_StopNow = false;
      g.m_ConvState = ADC_CONV_IDLE;
      if (unit.m_ActiveGroup == &g) unit.m_ActiveGroup = nullptr;
    }
  }
}

// Picks the group with the highest priority and, among equals, the one started first. Priorities
// 2, 5 and 5 with orders 1, 7 and 4 give the third group. PAUSED groups compete as well; null
// means that none is running or paused.
Adc_GroupStateType* ChooseGroup(Adc_HwUnitStateType& unit) {
  Adc_GroupStateType* best = nullptr;
  for (uint32 k = 0; k < unit.m_NumGroups; ++k) {
    Adc_GroupStateType& g = unit.m_Groups[k];
    if (!RunningOrPaused(g)) continue;
    if (best == nullptr || g.m_GroupConfig->Priority > best->m_GroupConfig->Priority ||
        (g.m_GroupConfig->Priority == best->m_GroupConfig->Priority && g.m_Order < best->m_Order)) {
      best = &g;
    }
  }
  return best;
}

// One sample of the group; true when every channel found in ADC mode passed its limits.
bool Convert(Adc_GroupStateType& g) {
  const Adc_GroupConfigType& cfg = *g.m_GroupConfig;
  const Adc_StreamNumSampleType sample = g.m_SampleCount;
  Adc_ValueGroupType* buffer = g.m_Buffer;
  // Without a buffer, or with all samples taken, there is no slot to write to; this keeps the
  // index below inside the buffer.
  if (buffer == nullptr || sample >= cfg.NumSamples) return false;
  bool passed = true;
  for (uint32 i = 0; i < cfg.NumChannels; ++i) {
    const Adc_ChannelConfigType& ch = *cfg.Channels[i];
    // A channel whose pin has no ADC function stores 0 and is not checked against its limits.
    Adc_ValueGroupType value = 0;
    Port_PinFunction* fn = nullptr;
    if (Port_GetPinFunction(ch.Id, PORT_PIN_MODE_ADC, fn) == PORT_INTERFACE_OK && fn != nullptr) {
      value = static_cast<Adc_PinFunction*>(fn)->GetChannelValue();
      // One failure decides the result, but the loop goes on so that the remaining channels of
      // this sample are still stored.
      if (passed) passed = WithinLimits(ch, value);
    }
    // Samples of one channel lie side by side. With 4 samples per channel, sample 1 of channel 2
    // goes to index 2 × 4 + 1 = 9.
    buffer[i * cfg.NumSamples + sample] = value;
  }
  Adc_Device_UpdateValues(cfg.Index, cfg.NumSamples, buffer + sample);
  // A rejected sample is not counted, so the next pass overwrites the same slot. The device has
  // been given its values all the same.
  if (passed) g.m_SampleCount = sample + 1u;
  return passed;
}

// Runs after each accepted sample and decides what a full buffer leads to. In single access,
// continuous conversion pauses and the other mode is done; in streaming access, a circular buffer
// pauses and the other kind is done.
void UpdateStatus(Adc_HwUnitStateType& unit, Adc_GroupStateType& g) {
  const Adc_GroupConfigType& cfg = *g.m_GroupConfig;
  if (g.m_SampleCount == cfg.NumSamples) {
    const bool paused = cfg.AccessMode == ADC_ACCESS_MODE_SINGLE ? cfg.ConversionMode == ADC_CONV_MODE_CONTINUOUS
                                                                 : cfg.StreamingMode == ADC_STREAM_BUFFER_CIRCULAR;
    g.m_ConvState = paused ? ADC_CONV_PAUSED : ADC_CONV_DONE;
    // Only a finished group gives up the unit. A paused one keeps it, so that the read which
    // restarts it finds it still chosen.
    if (!paused) unit.m_ActiveGroup = nullptr;
  }
  if (cfg.Notification != nullptr) {
    g.m_ConvCount = g.m_ConvCount + 1u;
    Adc_Device_RaiseIrq();
  }
}

}  // namespace

bool Adc_WorkerPass() {
  Adc_HwUnitStateType* units = Adc_HwUnitState;
  if (units == nullptr) return false;
  bool converted = false;
  for (uint32 u = 0; u < Adc_NumHwUnits; ++u) {
    Adc_HwUnitStateType& unit = units[u];
    if (unit.m_ActiveGroup == nullptr) unit.m_ActiveGroup = ChooseGroup(unit);
    Adc_GroupStateType* g = unit.m_ActiveGroup;
    // A PAUSED active group ends up here: it holds the unit but takes no samples until a read sets
    // it RUNNING.
    if (g == nullptr || g->m_ConvState != ADC_CONV_RUNNING) continue;
    converted = true;
    if (Convert(*g)) UpdateStatus(unit, *g);
  }
  return converted;
}

uint32 Adc_WorkerClockLooks() { return Adc_ClockLooks.load(); }
uint32 Adc_WorkerWaitsForWork() { return Adc_WaitsForWork.load(); }

namespace {

// Leaves out PAUSED groups on purpose: they need a read before there is work, and that read wakes
// the worker.
bool AnyRunning(const Adc_HwUnitStateType* units) {
  for (uint32 u = 0; u < Adc_NumHwUnits; ++u) {
    for (uint32 k = 0; k < units[u].m_NumGroups; ++k) {
      if (units[u].m_Groups[k].m_ConvState == ADC_CONV_RUNNING) return true;
    }
  }
  return false;
}

// Waits for work, handles stops, then makes one pass per millisecond of the master clock for as
// long as a group is RUNNING. It starts out idle and falls back to waiting when told to, when
// there are no units or when nothing runs.
void Adc_WorkerThread() {
  auto* wait = new woboThreadWait(1000);
  (void)wait->WaitForTicks(1);
  Adc_ThreadRunning = true;
  bool idle = true;
  uint32 owed = 0;  // milliseconds that passed between a request and the wake-up
  while (woboIsAppFinished() == 0) {
    if (idle) {
      Adc_WaitsForWork.fetch_add(1);
      Adc_ThreadEvent.Wait();
    }
    // Taken on every round: a request made while the worker is awake is met
    // by the passes it still makes; only one made while it waited counts below.
    const uint64 request = Adc_WakeRequest.exchange(0);
    // Tested before the tables are touched, since DeInit frees them once it has seen the answer.
    if (Adc_ThreadGoIdle) {
      Adc_ThreadIsIdle = true;
      idle = true;
      continue;
    }
    Adc_HwUnitStateType* units = Adc_HwUnitState;
    if (units == nullptr) {
      idle = true;
      continue;
    }
    if (idle) {
      // The wait keeps counting milliseconds while the worker waits for work:
      // start it afresh, so that those are not taken as milliseconds owed to
      // the groups started now. One that passed since the request still counts.
      delete wait;
      wait = new woboThreadWait(1000);
      // A request at millisecond 100 met at 102 leaves 2 owed. The unsigned 32-bit difference also
      // holds when the clock wraps round between the two.
      owed = (request & kWakeRequested) != 0u ? woboSystemClock.TickCount() - static_cast<uint32>(request) : 0u;
      idle = false;
    }
    for (uint32 u = 0; u < Adc_NumHwUnits; ++u) HandleStops(units[u]);
    if (!AnyRunning(units)) {
      // Nothing to convert (done, paused or stopped): wait for work without
      // spending a millisecond on it.
      idle = true;
      continue;
    }
    // Each owed millisecond gives one pass at once, without asking the clock; after that the
    // passes follow the clock again.
    if (owed != 0u) {
      --owed;
    } else if (wait->WaitForTicks(1) == 0) {
      Adc_ClockLooks.fetch_add(1);
      // A directed clock that has not moved yet: look again in about a millisecond.
      SleepOneMs();
      continue;
    }
    (void)Adc_WorkerPass();
    Adc_ClockLooks.fetch_add(1);
  }
  delete wait;
  Adc_ThreadRunning = false;
}

void Adc_Teardown() {
  // The worker ends once the application has finished.
  while (Adc_ThreadRunning && woboIsAppFinished() != 0) {
    // Signalled on every round, because the worker may be blocked in its wait and can only see the
    // end of the application after waking.
    Adc_ThreadEvent.Signal();
    SleepOneMs();
  }
}

// After a read: a paused group starts over, a done one becomes idle.
void RestartOrIdle(Adc_GroupStateType& g) {
  if (g.m_ConvState == ADC_CONV_PAUSED) {
    {
      VECUAutoLock lock;
      // The counters go back before the state turns RUNNING; otherwise the worker could find the
      // buffer still full and take no sample.
      g.m_SampleSeen = 0;
      g.m_SampleCount = 0;
    }
    g.m_ConvState = ADC_CONV_RUNNING;
    WakeWorker();
  } else if (g.m_ConvState == ADC_CONV_DONE) {
    g.m_ConvState = ADC_CONV_IDLE;
  }
}

void SetNotification(Adc_GroupType groupId, bool on, uint32 apiId) {
  Adc_GroupStateType* g = Group(groupId, apiId);
  if (g == nullptr) return;
  if (g->m_GroupConfig->Notification == nullptr) {
    Adc_ReportDETError(0, apiId, ADC_E_NOTIF_CAPABILITY);
    return;
  }
  g->m_NotifyEnabled = on;
}

}  // namespace

// ---- Services ------------------------------------------------------------------------------

void Adc_Impl_Init(const Adc_ConfigType* configPtr) {
  // Null selects the built-in configuration. Any other pointer must be the address of that same
  // configuration.
  if (configPtr != nullptr && configPtr != &Adc_ConfigData) {
    Adc_ReportDETError(0, ADC_SID_INIT, ADC_E_PARAM_CONFIG);
    return;
  }
  if (Adc_GroupState != nullptr) {
    Adc_ReportDETError(0, ADC_SID_INIT, ADC_E_ALREADY_INITIALIZED);
    return;
  }
  // The worker is created by the first initialisation only. It outlives DeInit, and later calls
  // use it again.
  if (!Adc_ThreadInit) {
    if (!Adc_ThreadEvent.Create()) {
      mcal_error("ADC", "CreateEvent() failed");
      return;
    }
    // Set before the thread exists, so that the worker leaves the tables alone until they have
    // been published below.
    Adc_ThreadGoIdle = true;
    Adc_ThreadRunning = false;
    if (woboSpawnThread(&Adc_WorkerThread) != 0) {
      mcal_error("ADC", "worker thread not started");
      return;
    }
    while (!Adc_ThreadRunning) woboYield(0);
    (void)std::atexit(&Adc_Teardown);
    Adc_ThreadInit = true;
  }
  const Adc_ConfigType& cfg = Adc_ConfigData;
  auto* units = new Adc_HwUnitStateType[cfg.NumHwUnits]();
  // Indexed by id, hence one entry more than the highest id: 6 entries for a highest id of 5. The
  // trailing parentheses set them to null, which marks ids without a group.
  auto** table = new Adc_GroupStateType*[cfg.HighestGroupId + 1u]();
  for (uint32 u = 0; u < cfg.NumHwUnits; ++u) {
    const Adc_HwUnitConfigType& unitCfg = cfg.HwUnits[u];
    units[u].m_Groups = new Adc_GroupStateType[unitCfg.NumGroups]();
    units[u].m_NumGroups = unitCfg.NumGroups;
    for (uint32 k = 0; k < unitCfg.NumGroups; ++k) {
      Adc_GroupStateType& g = units[u].m_Groups[k];
      g.m_HwUnit = &units[u];
      g.m_GroupConfig = &unitCfg.Groups[k];
      if (unitCfg.Groups[k].Id <= cfg.HighestGroupId) table[unitCfg.Groups[k].Id] = &g;
    }
  }
  {
    VECUAutoLock lock;
    // The tables are complete before they are published, and they appear under the lock that
    // GetGroupStatusQuiet holds while it reads them.
    Adc_NumHwUnits = cfg.NumHwUnits;
    Adc_HighestGroupId = cfg.HighestGroupId;
    Adc_HwUnitState = units;
    Adc_GroupState = table;
  }
  Adc_ThreadGoIdle = false;
  Adc_Device_RaiseStatus(TRUE);
}

// Refuses while a group is running or paused, so such groups must be stopped first; a DONE group
// does not stand in the way. The tables are freed only after the worker has reported itself idle.
void Adc_Impl_DeInit() {
  Adc_GroupStateType** table = Adc_GroupState;
  if (table == nullptr) {
    Adc_ReportDETError(0, ADC_SID_DEINIT, ADC_E_UNINIT);
    return;
  }
  for (Adc_GroupType id = 0; id <= Adc_HighestGroupId; ++id) {
    if (table[id] != nullptr && RunningOrPaused(*table[id])) {
      Adc_ReportDETError(0, ADC_SID_DEINIT, ADC_E_BUSY);
      return;
    }
  }
  // The old answer is cleared before the question is put; one left from an earlier DeInit would
  // otherwise end the wait below too soon.
  Adc_ThreadIsIdle = false;
  Adc_ThreadGoIdle = true;
  WakeWorker();
  while (!Adc_ThreadIsIdle || Adc_IrqRunning) woboYield(1);
  Adc_HwUnitStateType* units = Adc_HwUnitState;
  uint32 numUnits = 0;
  {
    VECUAutoLock lock;
    numUnits = Adc_NumHwUnits;
    // Taken out of sight under the lock before the memory is freed, so a status poll holding the
    // lock finds either the whole table or null.
    Adc_GroupState = nullptr;
    Adc_HwUnitState = nullptr;
  }
  for (uint32 u = 0; u < numUnits; ++u) delete[] units[u].m_Groups;
  delete[] units;
  delete[] table;
  Adc_Device_RaiseStatus(FALSE);
}

// Keeps the caller's pointer for later conversions. No size is passed: the buffer must hold
// channels × samples values, 32 for 8 channels of 4 samples, and must stay valid while the group
// converts.
Std_ReturnType Adc_Impl_SetupResultBuffer(Adc_GroupType groupId, Adc_ValueGroupType* dataBufferPtr) {
  Adc_GroupStateType* g = Group(groupId, ADC_SID_SETUP_RESULT_BUFFER);
  if (g == nullptr) return E_NOT_OK;
  if (dataBufferPtr == nullptr) {
    Adc_ReportDETError(0, ADC_SID_SETUP_RESULT_BUFFER, ADC_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (Adc_GetApiStatus(g) != ADC_IDLE) {
    Adc_ReportDETError(0, ADC_SID_SETUP_RESULT_BUFFER, ADC_E_BUSY);
    return E_NOT_OK;
  }
  g->m_Buffer = dataBufferPtr;
  return E_OK;
}

void Adc_Impl_StartGroupConversion(Adc_GroupType groupId) {
  Adc_GroupStateType* g = Group(groupId, ADC_SID_START_GROUP_CONVERSION);
  if (g == nullptr) return;
  if (g->m_Buffer == nullptr) {
    Adc_ReportDETError(0, ADC_SID_START_GROUP_CONVERSION, ADC_E_BUFFER_UNINIT);
    return;
  }
  const Adc_HwUnitStateType& unit = *g->m_HwUnit;
  // A unit serves one group at a time. The loop includes the group itself, so starting it twice is
  // refused as well, whereas a DONE group may be started again without a read.
  for (uint32 k = 0; k < unit.m_NumGroups; ++k) {
    if (RunningOrPaused(unit.m_Groups[k])) {
      Adc_ReportDETError(0, ADC_SID_START_GROUP_CONVERSION, ADC_E_BUSY);
      return;
    }
  }
  {
    VECUAutoLock lock;
    g->m_Order = ++Adc_OrderCounter;
    g->m_SampleSeen = 0;
    g->m_SampleCount = 0;
  }
  // Comes after the counters and order are set, because the worker may begin to convert as soon as
  // it sees this state.
  g->m_ConvState = ADC_CONV_RUNNING;
  WakeWorker();
}

// Blocks until the worker has set the group idle, after which no further sample is written to its
// buffer until the next start.
void Adc_Impl_StopGroupConversion(Adc_GroupType groupId) {
  Adc_GroupStateType* g = Group(groupId, ADC_SID_STOP_GROUP_CONVERSION);
  if (g == nullptr) return;
  if (Adc_GetApiStatus(g) == ADC_IDLE) {
    Adc_ReportDETError(0, ADC_SID_STOP_GROUP_CONVERSION, ADC_E_IDLE);
    return;
  }
  g->m_NotifyEnabled = false;
  // The worker has already let go of a finished group, so no request to it is needed.
  if (g->m_ConvState == ADC_CONV_DONE) {
    g->m_ConvState = ADC_CONV_IDLE;
    return;
  }
  // The flag must be set before the counter moves: the worker scans the flags only after it has
  // seen the counter change.
  g->m_StopNow = true;
  {
    VECUAutoLock lock;
    g->m_HwUnit->m_StopCount = g->m_HwUnit->m_StopCount + 1u;
  }
  WakeWorker();
  while (g->m_ConvState != ADC_CONV_IDLE) woboYield(0);
}

// Copies the latest sample, one value per channel, and marks all samples up to it as seen. A
// paused group then starts over and a done one becomes idle; a running one just goes on.
Std_ReturnType Adc_Impl_ReadGroup(Adc_GroupType groupId, Adc_ValueGroupType* dataBufferPtr) {
  Adc_GroupStateType* g = Group(groupId, ADC_SID_READ_GROUP);
  if (g == nullptr || dataBufferPtr == nullptr) return E_NOT_OK;
  const Adc_StatusType status = Adc_GetApiStatus(g);
  if (status == ADC_IDLE) {
    Adc_ReportDETError(0, ADC_SID_READ_GROUP, ADC_E_IDLE);
    return E_NOT_OK;
  }
  if (status == ADC_BUSY) return E_NOT_OK;
  const Adc_GroupConfigType& cfg = *g->m_GroupConfig;
  const Adc_StreamNumSampleType count = g->m_SampleCount;
  // With 4 samples per channel and 3 taken, channel 1 is read from index 1 × 4 + 2 = 6. The count
  // is at least 1 here, as IDLE and BUSY have been turned away.
  for (uint32 i = 0; i < cfg.NumChannels; ++i) dataBufferPtr[i] = g->m_Buffer[i * cfg.NumSamples + (count - 1u)];
  g->m_SampleSeen = count;
  RestartOrIdle(*g);
  return E_OK;
}

// Hands out a pointer into the group's own buffer instead of copying. It points to the latest
// sample of the first channel, and the other channels follow at steps of the configured number of
// samples. The result is the number of samples taken; 0 goes with a null pointer.
Adc_StreamNumSampleType Adc_Impl_GetStreamLastPointer(Adc_GroupType groupId, Adc_ValueGroupType** ptrToSamplePtr) {
  if (ptrToSamplePtr == nullptr) return 0;
  *ptrToSamplePtr = nullptr;
  Adc_GroupStateType* g = Group(groupId, ADC_SID_GET_STREAM_LAST_POINTER);
  if (g == nullptr) return 0;
  const Adc_StatusType status = Adc_GetApiStatus(g);
  if (status == ADC_IDLE) {
    Adc_ReportDETError(0, ADC_SID_GET_STREAM_LAST_POINTER, ADC_E_IDLE);
    return 0;
  }
  if (status == ADC_BUSY) return 0;
  const Adc_StreamNumSampleType count = g->m_SampleCount;
  *ptrToSamplePtr = g->m_Buffer + count - 1u;
  g->m_SampleSeen = count;
  RestartOrIdle(*g);
  return count;
}

void Adc_Impl_EnableGroupNotification(Adc_GroupType groupId) {
  SetNotification(groupId, true, ADC_SID_ENABLE_GROUP_NOTIFICATION);
}

void Adc_Impl_DisableGroupNotification(Adc_GroupType groupId) {
  SetNotification(groupId, false, ADC_SID_DISABLE_GROUP_NOTIFICATION);
}

Adc_StatusType Adc_Impl_GetGroupStatus(Adc_GroupType groupId) {
  Adc_GroupStateType* g = Group(groupId, ADC_SID_GET_GROUP_STATUS);
  return g != nullptr ? Adc_GetApiStatus(g) : ADC_IDLE;
}

// For the device's polls: reports no development error and answers ADC_IDLE for an uninitialised
// driver or unknown group. The lock is held throughout, as DeInit withdraws the table under it.
Adc_StatusType Adc_Impl_GetGroupStatusQuiet(Adc_GroupType groupId) {
  VECUAutoLock lock;
  Adc_GroupStateType** table = Adc_GroupState;
  if (table == nullptr || groupId > Adc_HighestGroupId || table[groupId] == nullptr) return ADC_IDLE;
  return Adc_GetApiStatus(table[groupId]);
}

void Adc_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    Adc_ReportDETError(0, ADC_SID_GET_VERSION_INFO, ADC_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = ADC_VENDOR_ID;
  versioninfo->moduleID = ADC_MODULE_ID;
  versioninfo->sw_major_version = ADC_SW_MAJOR_VERSION;
  versioninfo->sw_minor_version = ADC_SW_MINOR_VERSION;
  versioninfo->sw_patch_version = ADC_SW_PATCH_VERSION;
}

// Calls the notification of each group that has new samples. The running flag is raised before the
// table is read, because DeInit waits while it is set.
void Adc_Impl_Irq() {
  Adc_IrqRunning = true;
  Adc_GroupStateType** table = Adc_GroupState;
  if (table != nullptr) {
    for (Adc_GroupType id = 0; id <= Adc_HighestGroupId; ++id) {
      Adc_GroupStateType* g = table[id];
      if (g == nullptr || g->m_GroupConfig->Notification == nullptr) continue;
      // Several samples since the last look give one call: 3 unreported ones are taken over
      // together. A sample that arrives during the callback causes another round.
      while (g->m_ConvReported != g->m_ConvCount) {
        g->m_ConvReported = g->m_ConvCount;
        const Adc_StatusType s = Adc_GetApiStatus(g);
        if (g->m_NotifyEnabled && (s == ADC_COMPLETED || s == ADC_STREAM_COMPLETED)) g->m_GroupConfig->Notification();
      }
    }
  }
  Adc_IrqRunning = false;
}

extern "C" {
void Adc_Init(const Adc_ConfigType* ConfigPtr) { Adc_Impl_Init(ConfigPtr); }
void Adc_DeInit(void) { Adc_Impl_DeInit(); }
Std_ReturnType Adc_SetupResultBuffer(Adc_GroupType Group, Adc_ValueGroupType* DataBufferPtr) {
  return Adc_Impl_SetupResultBuffer(Group, DataBufferPtr);
}
Std_ReturnType Adc_ReadGroup(Adc_GroupType Group, Adc_ValueGroupType* DataBufferPtr) {
  return Adc_Impl_ReadGroup(Group, DataBufferPtr);
}
Adc_StatusType Adc_GetGroupStatus(Adc_GroupType Group) { return Adc_Impl_GetGroupStatus(Group); }
Adc_StreamNumSampleType Adc_GetStreamLastPointer(Adc_GroupType Group, Adc_ValueGroupType** PtrToSamplePtr) {
  return Adc_Impl_GetStreamLastPointer(Group, PtrToSamplePtr);
}
void Adc_GetVersionInfo(Std_VersionInfoType* versioninfo) { Adc_Impl_GetVersionInfo(versioninfo); }
void Os_Entry_Adc_IrqHandler(void) { Adc_Impl_Irq(); }
}
