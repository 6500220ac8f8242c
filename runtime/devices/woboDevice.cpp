/*
 * Implements the standard devices and the chains that connect them. Calls from the library enter
 * through actionCallback and stateCallback, which hand them to the device's virtual methods. Time
 * enters through a clock's Tick: when its countdown runs out it ticks the first counter, the
 * counters pass the tick along, and a running counter offers its new value to a chain of compares,
 * which raise interrupts and events on a match. Constructors build these chains, so a clock must
 * exist before its counters and a watched value before its compares. Counter and limit changes
 * made through the setters hold VECUAutoLock while the compares run.
 */
#include "woboDevice.h"

#include <cstring>
#include <ctime>

#include "DeviceCommon.h"
#include "VirtualDevice.h"
#include "woboVM.h"

// ---- woboDevice ----------------------------------------------------------

woboDevice::woboDevice(const char* name, const char* info, const char* events, const char* actions)
    : m_Name(name), m_Info(info), m_Events(events), m_Actions(actions) {
  // Must come before the registration, which is a call into the library. Every device does this,
  // so whichever is constructed first brings the library in.
  woboLoadVM();
  // Inside this constructor the instance pointer has type woboDevice*, which is exactly what the
  // callbacks cast it back to.
  m_ID = woboRegisterVirtualDevice(name, info, events, actions, ::actionCallback, ::stateCallback, this);
}

void woboDevice::ReadFromPersistentStorage(woboDataLen* len, woboByte** addr) {
  devices::SavePersistent(*this, m_PersistThroughReset, len, addr);
}

void woboDevice::WriteToPersistentStorage(woboDataLen* len, woboByte** addr) {
  devices::RestorePersistent(*this, m_DataHasPersisted, len, addr);
}

void woboDevice::AssignCore(woboDevID core) {
  m_CoreAssignment = core;
  // Core 0 is paired with its own controller id; any other core gets 0 as the controller and is
  // told apart by the core number passed along with it in RaiseInterrupt.
  m_ICUAssignment = core == 0 ? WOBO_ICU_CORE0_ID : 0;
}

woboErrType woboDevice::RaiseEvent(const woboEvent& event) {
  // The library call takes a non-const pointer, so it is given a copy of the caller's event. The
  // copy is shallow: a data pointer in it still refers to the caller's buffer.
  woboEvent copy = event;
  return woboRaiseEvent(m_ID, &copy);
}

woboErrType woboDevice::GetState(woboDevID device, woboEvent& event) { return woboGetState(device, &event); }

woboErrType woboDevice::SendAction(woboDevID device, woboAction& action) { return woboSendAction(device, &action); }

woboErrType woboDevice::RaiseInterrupt(unsigned vector) {
  return devices::RaiseOnCoreIcu(m_ICUAssignment, m_CoreAssignment, vector);
}

void woboDevice::SpawnThread(void (*function)()) { (void)woboSpawnThread(function); }

void woboDevice::RaiseState(woboEventID id) {
  woboEvent e{};
  e.devID = m_ID;
  e.devEvent = id;
  // A refused poll raises nothing, which is how a woboIO without values stays silent. The event
  // starts zeroed, so polls that need an index cannot use this route; see woboIO::RaiseValue.
  if (AsyncGetState(&e) == WOBO_OK) (void)RaiseEvent(e);
}

void woboDevice::Answer(woboEvent* event, uint32_t value) {
  event->devEventLen = 4;
  // The null pointer tells that the value is in the embedded data. It must be cleared because a
  // polled event comes from the caller and may hold an old pointer.
  event->devEventData = nullptr;
  event->devEmbeddedData.uVal = value;
}

bool woboDevice::ValueOf(const woboAction* action, uint32_t& value) {
  return VirtualDevice::UnpackData(*action, &value, 4);
}

extern "C" woboErrType actionCallback(void* instance, const woboAction* action) {
  // The cast from void* does no pointer adjustment, so it is right just for a woboDevice*. A clock
  // has a second base class, and passing a pointer to that base would break here.
  auto* device = static_cast<woboDevice*>(instance);
  // Action 0 is the control channel; anything else belongs to the device.
  if (action->devAction != 0) return device->OnAction(action);
  woboControlPayload control;
  if (!devices::ReadControl(*action, control)) return WOBO_E_MALFORMED;
  switch (control.command) {
    case WOBO_CONTROL_START: device->Starting(); break;
    case WOBO_CONTROL_STOP: device->Stopping(); break;
    case WOBO_CONTROL_RESTORE: device->WriteToPersistentStorage(control.size, control.data); break;
    case WOBO_CONTROL_SAVE: device->ReadFromPersistentStorage(control.size, control.data); break;
    // Unknown control commands are accepted without effect, so the result is still WOBO_OK.
    default: break;
  }
  return WOBO_OK;
}

extern "C" woboErrType stateCallback(void* instance, woboEvent* event) {
  return static_cast<woboDevice*>(instance)->AsyncGetState(event);
}

// ---- Fixed texts ---------------------------------------------------------

namespace {
// The info texts describe a device, while the event and action texts carry the entries. The case
// numbers in OnAction and AsyncGetState follow the order of those entries, starting at 1, so a new
// entry belongs at the end or the cases must be renumbered.
const char kClockInfo[] =
    "Type=Clock\nVersion=5.5.8\nAction Interval=Set interval in ms (Raises Interval Event)\nAction Scale=Set the "
    "clock frequency scale factor (Raises Scale Event)\nAction Start=Start the clock (Raises Running Event)\nAction "
    "Stop=Stop the clock (Raises Running Event)\nEvent Interval=The clock interval in ms (Raise,Poll)\nEvent "
    "Scale=The frequency scale factor (Raise,Poll)\nEvent Running=The running state (Raise,Poll)\n";
const char kClockEvents[] =
    "Interval=%u ms{Interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u Divider{Divides the "
    "interval}\nRunning=%u:;0;1 State{1 when the clock is running}\n";
const char kClockActions[] =
    "Interval=%u ms{Set tick interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
    "Divider{Divides the interval}\nStart\nStop\n";
const char kAdaptiveClockInfo[] =
    "Type=Clock.Adaptive\nVersion=5.5.8\nAction Interval=Set interval in ms (Raises Interval Event)\nAction "
    "Scale=Set the clock frequency scale factor (Raises Scale Event)\nAction Start=Start the clock (Raises Running "
    "Event)\nAction Stop=Stop the clock (Raises Running Event)\nAction Adaptive=Select adaptive mode\nAction "
    "FreeRunning=Select free-running (normal) mode\nEvent Interval=The clock interval in ms (Raise,Poll)\nEvent "
    "Scale=The frequency scale factor (Raise,Poll)\nEvent Running=The running state (Raise,Poll)\n";
// The two mode actions come after the four of the plain clock. Actions 1 to 4 thus keep their
// numbers and can go to the base class, and the new ones are 5 and 6.
const char kAdaptiveClockActions[] =
    "Interval=%u ms{Set tick interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
    "Divider{Divides the interval}\nStart\nStop\nAdaptive\nFreeRunning\n";
const char kUpCounterInfo[] =
    "Type=Counter.Up\nVersion=5.5.8\nAction Minimum=Set the start value for the count\nAction Maximum=Set the "
    "maximum value for the count\nAction Set=Set the count value\nAction Start=Enable counting\nAction Stop=Disable "
    "counting\nAction Report=Causes the Set event to be raised (Raises Set Event)\nEvent Set=The value of the count "
    "when Report action is raised (Raise,Poll)\n";
// The _Parent entry is event 2, answered with the device id of the clock that drives the counter.
const char kCounterEvents[] = "Set=%u Count{Count value}\n_Parent=%u";
const char kCounterActions[] =
    "Minimum=%u Min{Minimum count value}\nMaximum=%u Max{Maximum count value}\nSet=%u Count{Count "
    "value}\nStart\nStop\nReport\n";
const char kCompareInfo[] =
    "Type=Compare\nVersion=5.5.8\nAction Match=Set the count value at which the match occurs (Raises Match "
    "Event)\nAction Vector=Specify the interrupt vector for the interrupt to raise on match\nEvent Match=The value "
    "at which the match occurred (Raise,Poll)\n";
const char kCompareEvents[] =
    "Match=%u Match{Value of count value when match occurs}\nInterruptCount=%u InterruptCount{Number of interrupts "
    "raised}\n_Parent=%u";
const char kCompareActions[] =
    "Match=%u Match{Value of count value when match occurs}\nVector=%u Vector{Interrupt vector}\n";
const char kSensorInfo[] =
    "Type=Sensor\nVersion=5.5.8\nAction Value=Set sensor value (Raises Value Event)\nAction Maximum=Set sensor value "
    "limit (Raises Maximum Event)\nEvent Value=Sensor value (Raise,Poll)\nEvent Maximum=Sensor value limit "
    "(Raise,Poll)\n";
// Used for events and actions alike, so entry 1 is the value and entry 2 the limit in both
// directions.
const char kSensorTexts[] = "Value=%u Value{Sensor value}\nMaximum=%u Max{Sensor maximum value}\n";
const char kToggleInfo[] =
    "Type=Sensor.ToggleSwitch\nVersion=5.5.8\nAction Position=Set the switch position (Raises Position "
    "Event)\nEvent Position=The switch position (Raise,Poll)\n";
const char kToggleTexts[] = "Position=%u:;0;1 Position{Switch position}\n";
const char kMultiwayInfo[] =
    "Type=Sensor.MultiwaySwitch\nVersion=5.5.8\nAction Value=Set switch value (Raises Value Event)\nAction "
    "Maximum=Set switch value limit (Raises Maximum Event)\nEvent Value=Switch value (Raise,Poll)\nEvent "
    "Maximum=Switch value limit (Raise,Poll)\n";
const char kMultiwayTexts[] = "Value=%u Value{Switch value}\nMaximum=%u Max{Switch maximum value}\n";
const char kActuatorInfo[] =
    "Type=Actuator\nVersion=5.5.8\nAction Value=Set actuator value (Raises Value Event)\nAction Maximum=Set actuator "
    "value limit (Raises Maximum Event)\nEvent Value=Actuator value (Raise,Poll)\nEvent Maximum=Actuator value "
    "limit (Raise,Poll)\n";
const char kActuatorTexts[] = "Value=%u Value{Actuator value}\nMaximum=%u Max{Actuator maximum value}\n";
// Joins adjacent string literals, so the type must be a literal and not a variable.
#define VECU_LIGHT_INFO(type)                                                                                   \
  "Type=" type                                                                                                  \
  "\nVersion=5.5.8\nAction Value=Set light value (Raises Value Event)\nAction Maximum=Set light value limit "   \
  "(Raises Maximum Event)\nEvent Value=Light value (Raise,Poll)\nEvent Maximum=Light value limit (Raise,Poll)\n"
const char kLightInfo[] = VECU_LIGHT_INFO("Actuator.Light");
const char kDimmableLightInfo[] = VECU_LIGHT_INFO("Actuator.DimmableLight");
const char kMultiColorLightInfo[] = VECU_LIGHT_INFO("Actuator.MultiColorLight");
#undef VECU_LIGHT_INFO
const char kIOInfo[] =
    "Type=IO\nVersion=5.5.8\nAction Value=Set a single value (Raises Value Event)\nAction Values=Set all values "
    "(Raises Values Event)\nAction GetValue=Get a single value (Raises Value Event)\nAction GetValues=Get all values "
    "(Raises Values Event)\nEvent Value=Read a single value (Raise,Poll)\nEvent Values=Read all values "
    "(Raise,Poll)\n";
const char kIOEvents[] =
    "Value=%u Index{Index of item},%u Value{Current value}(%u Index{Index of item})\nValues=%a Values{All values}\n";
const char kIOActions[] =
    "Value=%u Index{Index of item},%u Value{New value}\nValues=%a Values{All values}\nGetValue=%u Index{Index of "
    "item}\nGetValues\n";

// Returned by GetValue when there is no such item. An item may hold the same number, so it is a
// hint and no proof of a bad index.
constexpr uint32_t kBadValue = 0x0BADF00Du;
}  // namespace

// ---- Value devices -------------------------------------------------------

void woboComparable::PassToCompares(uint32_t value) {
  // Calls the first compare; NewValue then walks the rest of the chain itself.
  if (compares_ != nullptr) compares_->NewValue(value);
}

void woboComparable::CheckComparators() { PassToCompares(value_); }

woboCounter::woboCounter(const char* name, const char* info, woboBaseClock& clock)
    : woboComparable(name, info, kCounterEvents, kCounterActions), clock_(clock) {
  // Pushes this counter in front, so the counter constructed last is ticked first.
  next_ = clock.counters_;
  clock.counters_ = this;
}

void woboCounter::SetVal(unsigned value) {
  VECUAutoLock lock;
  value_ = value;
  // A value out of range becomes the minimum and is not clamped to the nearer bound: with a range
  // of 10 to 20, setting 25 gives 10.
  if (value_ < min_ || value_ > max_) value_ = min_;
  // A stopped counter takes the new value without telling its compares, so presetting it cannot
  // cause an interrupt.
  if (running_) PassToCompares(value_);
}

void woboCounter::SetMin(uint32_t min) {
  VECUAutoLock lock;
  min_ = min;
  // The value moves just when the new minimum has put it out of range: 5 in 0 to 20 becomes 8
  // after SetMin(8), and 12 would have stayed.
  if (value_ < min_ || value_ > max_) {
    value_ = min_;
    if (running_) PassToCompares(value_);
  }
}

void woboCounter::SetMax(uint32_t max) {
  VECUAutoLock lock;
  max_ = max;
  // Lowering the maximum below the value restarts at the minimum: 5 in 0 to 20 becomes 0, not 4,
  // after SetMax(4).
  if (value_ < min_ || value_ > max_) {
    value_ = min_;
    if (running_) PassToCompares(value_);
  }
}

void woboCounter::TickNext() {
  if (next_ != nullptr) next_->Tick();
}

woboErrType woboCounter::OnAction(const woboAction* action) {
  uint32_t v = 0;
  switch (action->devAction) {
    case 1:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetMin(v);
      return WOBO_OK;
    case 2:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetMax(v);
      return WOBO_OK;
    case 3:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetVal(v);
      return WOBO_OK;
    case 4: running_ = true; return WOBO_OK;
    case 5: running_ = false; return WOBO_OK;
    // Report is what makes a counter raise its Set event; ticks and SetVal do not raise it.
    case 6: RaiseState(1); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboErrType woboCounter::AsyncGetState(woboEvent* event) {
  switch (event->devEvent) {
    case 1: Answer(event, value_); return WOBO_OK;
    case 2: Answer(event, clock_.GetID()); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboByte* woboCounter::GetPersistentData() {
  // The order value, minimum, maximum is the saved format that SetPersistentData reads back.
  persist_[0] = value_;
  persist_[1] = min_;
  persist_[2] = max_;
  return reinterpret_cast<woboByte*>(persist_);
}

void woboCounter::SetPersistentData(woboByte* addr, woboDataLen len) {
  if (addr == nullptr || len < 12) return;
  uint32_t v[3];
  std::memcpy(v, addr, sizeof v);
  SetVal(v[0]);
  VECUAutoLock lock;
  min_ = v[1];
  max_ = v[2];
}

woboUpCounter::woboUpCounter(const char* name, woboBaseClock& clock) : woboCounter(name, kUpCounterInfo, clock) {}

void woboUpCounter::Tick() {
  if (running_) {
    VECUAutoLock lock;
    // Wraps after the maximum itself has been shown, so a range of 0 to 3 runs 0, 1, 2, 3, 0 and
    // has a period of four ticks. Testing before adding also keeps a maximum of 0xFFFFFFFF from
    // overflowing.
    value_ = value_ == max_ ? min_ : value_ + 1;
    PassToCompares(value_);
  }
  // Outside the condition, so a stopped counter still passes the tick on, and outside the lock's
  // scope, so each counter takes the lock for itself.
  TickNext();
}

void woboDownCounter::Tick() {
  if (running_) {
    VECUAutoLock lock;
    // The mirror of the up counter: a range of 0 to 3 runs 3, 2, 1, 0, 3. The test for the minimum
    // comes first, so 0 is not decremented.
    value_ = value_ == min_ ? max_ : value_ - 1;
    PassToCompares(value_);
  }
  TickNext();
}

woboCompare::woboCompare(const char* name, woboComparable& watched, unsigned match, unsigned vector)
    : woboDevice(name, kCompareInfo, kCompareEvents, kCompareActions),
      watched_(watched),
      match_(match),
      vector_(vector) {
  // Pushes this compare in front, so the compare constructed last sees a new value first.
  next_ = watched.compares_;
  watched.compares_ = this;
}

void woboCompare::NewValue(uint32_t value) {
  // The event is filled before the interrupt is raised, and from the parameter, so it reports the
  // matching value even if an interrupt handler changes the counter or the match.
  if (value == match_) {
    woboEvent e{};
    e.devID = m_ID;
    e.devEvent = 1;
    Answer(&e, value);
    if (vector_ != 0) {
      // On the application thread the global uninterruptible section is left around the interrupt
      // and entered again afterwards. The caller must therefore be inside that section, and state
      // it guards may have changed when NewValue returns. Other threads raise the interrupt
      // directly.
      if (woboIsAppThread()) {
        woboLeaveGlobalUninterruptibleSection();
        // Counted before the interrupt is raised, so a handler that polls InterruptCount finds its
        // own interrupt included.
        interrupts_.fetch_add(1);
        (void)RaiseInterrupt(vector_);
        woboEnterGlobalUninterruptibleSection();
      } else {
        interrupts_.fetch_add(1);
        (void)RaiseInterrupt(vector_);
      }
    }
    (void)RaiseEvent(e);
  }
  // Runs whether or not this compare matched, so several compares with the same match value all
  // fire.
  if (next_ != nullptr) next_->NewValue(value);
}

woboErrType woboCompare::OnAction(const woboAction* action) {
  uint32_t v = 0;
  switch (action->devAction) {
    case 1:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      match_ = v;
      return WOBO_OK;
    case 2:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      vector_ = v;
      return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboErrType woboCompare::AsyncGetState(woboEvent* event) {
  switch (event->devEvent) {
    case 1: Answer(event, match_); return WOBO_OK;
    case 2: Answer(event, interrupts_.load()); return WOBO_OK;
    case 3: Answer(event, watched_.GetID()); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

void woboCompare::SetPersistentData(woboByte* addr, woboDataLen len) {
  if (addr == nullptr || len < 4) return;
  std::memcpy(&match_, addr, 4);
  // The count is not part of the saved block, so it starts again from 0 after a restore.
  interrupts_.store(0);
}

// ---- Sensors and actuators -----------------------------------------------

woboLimitedValue::woboLimitedValue(const char* name, const char* info, const char* texts, uint32_t limit,
                                   bool limitFirst)
    : woboComparable(name, info, texts, texts), limit_(limit), limitFirst_(limitFirst) {}

void woboLimitedValue::SetVal(unsigned value) {
  // A value above the limit is dropped, with no event and no error: the action still answers
  // WOBO_OK. The limit itself is accepted.
  if (value > limit_) return;
  VECUAutoLock lock;
  value_ = value;
  // The value must be stored first, because RaiseState reads it back through AsyncGetState.
  // Setting the same value again raises the event again.
  RaiseState(1);
  PassToCompares(value);
}

void woboLimitedValue::SetMax(uint32_t max) {
  VECUAutoLock lock;
  limit_ = max;
  // A limit below the current value resets the value to 0 and does not clamp it: 8 with a new
  // limit of 5 becomes 0. The Value event then goes out before the Maximum event.
  if (max < value_) {
    value_ = 0;
    RaiseState(1);
    PassToCompares(0);
  }
  RaiseState(2);
}

woboErrType woboLimitedValue::OnAction(const woboAction* action) {
  uint32_t v = 0;
  switch (action->devAction) {
    case 1:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetVal(v);
      return WOBO_OK;
    case 2:
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetMax(v);
      return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboErrType woboLimitedValue::AsyncGetState(woboEvent* event) {
  switch (event->devEvent) {
    case 1: Answer(event, value_); return WOBO_OK;
    case 2: Answer(event, limit_); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboByte* woboLimitedValue::GetPersistentData() {
  // With value 5 and limit 10, a sensor saves {5, 10} and an actuator {10, 5}. SetPersistentData
  // uses the same flag, so the two must change together.
  persist_[limitFirst_ ? 1 : 0] = value_;
  persist_[limitFirst_ ? 0 : 1] = limit_;
  return reinterpret_cast<woboByte*>(persist_);
}

void woboLimitedValue::SetPersistentData(woboByte* addr, woboDataLen len) {
  if (addr == nullptr || len < 8) return;
  uint32_t v[2];
  std::memcpy(v, addr, sizeof v);
  // Written straight to the fields, so a restore raises no event and reaches no compare.
  value_ = v[limitFirst_ ? 1 : 0];
  limit_ = v[limitFirst_ ? 0 : 1];
}

woboSensor::woboSensor(const char* name) : woboLimitedValue(name, kSensorInfo, kSensorTexts, 0xFFFFFFFFu, false) {}
// A limit of 1 leaves 0 and 1 as the two positions.
woboSensorToggleSwitch::woboSensorToggleSwitch(const char* name) : woboSensor(name, kToggleInfo, kToggleTexts, 1) {}
woboSensorMultiwaySwitch::woboSensorMultiwaySwitch(const char* name, uint32_t count)
    : woboSensor(name, kMultiwayInfo, kMultiwayTexts, count) {}
woboActuator::woboActuator(const char* name)
    : woboLimitedValue(name, kActuatorInfo, kActuatorTexts, 0xFFFFFFFFu, true) {}
// Gives the lights their own info text while they share the actuator's event and action texts.
woboActuator::woboActuator(const char* name, const char* info, uint32_t limit)
    : woboLimitedValue(name, info, kActuatorTexts, limit, true) {}
woboActuatorLight::woboActuatorLight(const char* name) : woboActuator(name, kLightInfo, 1) {}
woboActuatorDimmableLight::woboActuatorDimmableLight(const char* name, uint32_t count)
    : woboActuator(name, kDimmableLightInfo, count) {}
woboActuatorMultiColorLight::woboActuatorMultiColorLight(const char* name, uint32_t count)
    : woboActuator(name, kMultiColorLightInfo, count) {}

// ---- IO ------------------------------------------------------------------

woboIO::woboIO(const char* name, unsigned count) : woboDevice(name, kIOInfo, kIOEvents, kIOActions), count_(count) {}
woboIO::woboIO(const char* name, const char* info, const char* events, const char* actions, unsigned count)
    : woboDevice(name, info, events, actions), count_(count) {}
woboIO::~woboIO() { delete[] values_; }

void woboIO::Init(unsigned count) {
  count_ = count;
  values_ = nullptr;  // forgotten, as the owner may still refer to it
}

void woboIO::SetValue(unsigned index, uint32_t value) {
  if (values_ != nullptr && index < count_) values_[index] = value;
}

void woboIO::SetValues(unsigned index, const uint32_t* values, unsigned count) {
  // Testing the index first keeps the subtraction from wrapping, and subtracting avoids an
  // overflow in index plus count. With 8 items, index 6 and count 3 fail because just 2 are left.
  // A range that does not fit is dropped whole.
  if (values_ != nullptr && index <= count_ && count <= count_ - index) {
    std::memcpy(values_ + index, values, 4u * count);
  }
}

uint32_t woboIO::GetValue(unsigned index) {
  return values_ != nullptr && index < count_ ? values_[index] : kBadValue;
}

void woboIO::Starting() {
  // Values already there, for example from a restore, are kept. New ones start at zero through the
  // trailing parentheses, and a count of 0 still gets one element, so the pointer is not null
  // while the device runs.
  if (values_ == nullptr) values_ = new uint32_t[count_ == 0 ? 1 : count_]();
}

void woboIO::Stopping() {
  delete[] values_;
  // The null pointer marks the device as stopped for the other methods, and it lets the next
  // Starting allocate afresh.
  values_ = nullptr;
}

void woboIO::RaiseValue(uint32_t index) {
  woboEvent e{};
  e.devID = m_ID;
  e.devEvent = 1;
  e.devEventLen = 4;
  // The index travels in the embedded data, where AsyncGetState looks for it before it overwrites
  // it with the answer.
  e.devEmbeddedData.uVal = index;
  if (AsyncGetState(&e) == WOBO_OK) (void)RaiseEvent(e);
}

woboErrType woboIO::OnAction(const woboAction* action) {
  switch (action->devAction) {
    case 1: {
      uint32_t v[2];
      if (!VirtualDevice::UnpackData(*action, v, 8)) return WOBO_E_MALFORMED;
      SetValue(v[0], v[1]);
      // Raised even if the index was out of range; the event then carries that index with the
      // marker value.
      RaiseValue(v[0]);
      return WOBO_OK;
    }
    case 2: {
      // Whole items count: a payload of 10 bytes gives 2 items and the last 2 bytes are ignored.
      const unsigned k = action->devActionLen / 4u;
      const woboByte* src = action->devActionData;
      // A short payload may lie in the action itself, which shows as a null data pointer and a
      // length that fits the embedded area.
      if (src == nullptr && action->devActionLen <= WOBO_EMBED_SIZE) src = action->devEmbeddedData.bVal;
      // Fewer items than the device has replace just the first ones; more than it has change
      // nothing. The Values event below follows in both cases.
      if (values_ != nullptr && k <= count_ && src != nullptr) std::memcpy(values_, src, 4u * k);
      RaiseState(2);
      return WOBO_OK;
    }
    case 3: {
      uint32_t index = 0;
      if (!ValueOf(action, index)) return WOBO_E_MALFORMED;
      RaiseValue(index);
      return WOBO_OK;
    }
    case 4: RaiseState(2); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboErrType woboIO::AsyncGetState(woboEvent* event) {
  // Also keeps RaiseState and RaiseValue silent while the device has no values.
  if (values_ == nullptr) return WOBO_E_NO_HANDLER;
  switch (event->devEvent) {
    case 1: {
      // Must be read before the copy below, which writes index and value over the same embedded
      // bytes.
      const uint32_t index = event->devEmbeddedData.uVal;
      const uint32_t v[2] = {index, GetValue(index)};
      event->devEventLen = 8;
      event->devEventData = nullptr;
      std::memcpy(event->devEmbeddedData.bVal, v, sizeof v);
      return WOBO_OK;
    }
    case 2:
      VirtualDevice::PackData(*event, values_, static_cast<int>(4 * count_));
      return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

void woboIO::SetPersistentData(woboByte* addr, woboDataLen len) {
  if (addr == nullptr) return;
  delete[] values_;
  // The device takes its size from the saved block and not from its constructor: 16 bytes make it
  // a device of 4 items.
  count_ = len / 4u;
  values_ = new uint32_t[count_ == 0 ? 1 : count_]();
  std::memcpy(values_, addr, 4u * count_);
}

// ---- Clocks --------------------------------------------------------------

woboBaseClock::woboBaseClock(const char* name, const char* info, const char* events, const char* actions,
                             unsigned interval)
    : woboDevice(name, info, events, actions), interval_(interval) {}

// Keeps the system clock from ticking an object that is gone.
woboBaseClock::~woboBaseClock() { woboSystemClock.Unsubscribe(this); }

void woboBaseClock::TickCounters() {
  if (counters_ != nullptr) counters_->Tick();
}

void woboBaseClock::Tick() {
  // fetch_sub returns the count before the decrement, so with a reload of 3 the old values are 3,
  // 2 and 1, and the third tick drives the counters. A reload of 1 drives them on every tick.
  if (countdown_.fetch_sub(1) <= 1) {
    countdown_.store(reload_.load());
    TickCounters();
  }
}

void woboBaseClock::Start() {
  VECUAutoLock lock;
  // Starting a running clock does nothing and raises no event. ResetClock is what sets running_.
  if (!running_) {
    ResetClock();
    woboEvent e{};
    e.devID = m_ID;
    e.devEvent = 3;
    Answer(&e, 1);
    (void)RaiseEvent(e);
  }
}

void woboBaseClock::SetInterval(unsigned ms) {
  woboEvent e{};
  {
    // The event is filled under the lock, so it reports the interval in force, but it is raised
    // after the lock is released. It goes out even if the interval did not change.
    VECUAutoLock lock;
    if (ms != interval_) {
      interval_ = ms;
      // Restarts the countdown from the full new period, so the part of the old period already
      // counted is lost. A stopped clock picks up the interval when it is started.
      if (running_) ResetClock();
    }
    e.devID = m_ID;
    e.devEvent = 1;
    Answer(&e, interval_);
  }
  (void)RaiseEvent(e);
}

void woboBaseClock::SetScale(unsigned multiplier, unsigned divider) {
  woboEvent e{};
  {
    VECUAutoLock lock;
    // A zero in either factor is ignored, which keeps the stored divider usable. The event then
    // reports the factors still in force.
    if (multiplier != 0 && divider != 0 && (multiplier != multiplier_ || divider != divider_)) {
      multiplier_ = multiplier;
      divider_ = divider;
      if (running_) ResetClock();
    }
    e.devID = m_ID;
    e.devEvent = 2;
    VirtualDevice::SetValue(e, multiplier_, divider_);
  }
  (void)RaiseEvent(e);
}

woboErrType woboBaseClock::OnAction(const woboAction* action) {
  switch (action->devAction) {
    case 1: {
      uint32_t v = 0;
      if (!ValueOf(action, v)) return WOBO_E_MALFORMED;
      SetInterval(v);
      return WOBO_OK;
    }
    case 2: {
      uint32_t v[2];
      if (!VirtualDevice::UnpackData(*action, v, 8)) return WOBO_E_MALFORMED;
      SetScale(v[0], v[1]);
      return WOBO_OK;
    }
    case 3: Start(); return WOBO_OK;
    case 4: Stop(); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboErrType woboBaseClock::AsyncGetState(woboEvent* event) {
  switch (event->devEvent) {
    case 1: Answer(event, interval_); return WOBO_OK;
    case 2: VirtualDevice::SetValue(*event, multiplier_, divider_); return WOBO_OK;
    case 3: Answer(event, running_ ? 1u : 0u); return WOBO_OK;
    default: return WOBO_E_NO_HANDLER;
  }
}

woboByte* woboBaseClock::GetPersistentData() {
  persist_[0] = interval_;
  persist_[1] = multiplier_;
  persist_[2] = divider_;
  return reinterpret_cast<woboByte*>(persist_);
}

void woboBaseClock::SetPersistentData(woboByte* addr, woboDataLen len) {
  if (addr == nullptr || len < 12) return;
  uint32_t v[3];
  std::memcpy(v, addr, sizeof v);
  // Restored settings do not touch a countdown under way; they take effect at the next ResetClock,
  // such as the one in Starting.
  interval_ = v[0];
  multiplier_ = v[1];
  divider_ = v[2];
}

woboClock::woboClock(const char* name, unsigned interval, bool)
    : woboBaseClock(name, kClockInfo, kClockEvents, kClockActions, interval) {}

void woboClock::initialize_clock() {
  // Forgets the chain of counters, so counters attached earlier are no longer ticked by this
  // clock.
  counters_ = nullptr;
  multiplier_ = 1;
  divider_ = 1;
  running_ = false;
}

void woboClock::ResetClock() {
  // Leaves the subscriber list first, so that a reset of a running clock does not subscribe it
  // twice and no tick meets half-updated counts.
  if (IsSubscribed()) woboSystemClock.Unsubscribe(this);
  // Multiplied in 64 bits so that the product cannot overflow, then divided with the remainder
  // dropped: interval 10, multiplier 3 and divider 4 give 30 / 4 = 7 ticks. A divider of 0, which
  // a restore could bring in, counts as 1.
  uint32_t reload = static_cast<uint32_t>((static_cast<uint64_t>(multiplier_) * interval_) / (divider_ ? divider_ : 1));
  // An interval of 0, or a quotient that rounds down to 0, becomes the shortest period of one
  // tick.
  if (reload == 0) reload = 1;
  reload_.store(reload);
  countdown_.store(reload);
  running_ = true;
  // Last, so that the first tick finds the new countdown in place.
  woboSystemClock.Subscribe(this);
}

void woboClock::Stopping() {
  // Unlike Stop, this raises no Running event.
  woboSystemClock.Unsubscribe(this);
  running_ = false;
}

void woboClock::Stop() {
  VECUAutoLock lock;
  // A second Stop raises no event, as just the change from running to stopped is reported.
  if (running_) {
    woboSystemClock.Unsubscribe(this);
    running_ = false;
    woboEvent e{};
    e.devID = m_ID;
    e.devEvent = 3;
    Answer(&e, 0);
    (void)RaiseEvent(e);
  }
}

woboAdaptiveClock::woboAdaptiveClock(const char* name, unsigned interval, bool)
    : woboClock(name, kAdaptiveClockInfo, kClockEvents, kAdaptiveClockActions, interval) {}

woboErrType woboAdaptiveClock::OnAction(const woboAction* action) {
  switch (action->devAction) {
    // Changing the mode leaves the subscription and the countdown alone, so counting goes on from
    // where it was.
    case 5: freeRunning_ = false; return WOBO_OK;
    case 6: freeRunning_ = true; return WOBO_OK;
    default: return woboClock::OnAction(action);
  }
}

// Names the base class to get past the override below, which would drop the tick in adaptive mode.
void woboAdaptiveClock::CountDown() { woboBaseClock::Tick(); }

void woboAdaptiveClock::Tick() {
  if (freeRunning_) CountDown();
}

int woboAdaptiveClock::InjectTick() {
  // Injected ticks are refused here, as the system clock is already driving the countdown and they
  // would make it run too fast.
  if (freeRunning_) return 0;
  if (!running_) return 1;
  CountDown();
  return 1;
}

void DebugProtector() {
  // Polls every 100 ms (100 * 1000 * 1000 ns). A signal may end a sleep early, which just brings
  // the next check forward.
  while (!woboIsAppFinished()) {
    const timespec ts{0, 100 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}
