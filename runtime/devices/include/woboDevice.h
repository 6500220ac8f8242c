// The basic device base: registers in its constructor with three fixed texts,
// routes actions to OnAction and polls to AsyncGetState. The standard devices
// (clocks, counters, compare devices, sensors, actuators, IO) build on it.
#pragma once

#include <atomic>
#include <cstdint>

#include "woboSystemClock.h"
#include "woboVM_Types.h"

// Subclasses must supply Starting, Stopping, OnAction and AsyncGetState, while persistence is
// optional because the defaults offer zero bytes and ignore a restore. Action 0 does not reach
// OnAction: actionCallback turns it into the start, stop, save and restore commands, so a subclass
// numbers its own actions from 1.
class woboDevice {
 public:
  // The four text pointers are stored as they are, so the texts must outlive the device; Name()
  // hands the same pointer back.
  woboDevice(const char* name, const char* info, const char* events, const char* actions);
  virtual ~woboDevice() = default;
  // Registration passes the object's address as the callback instance. A copy would carry the same
  // id while callbacks still went to the original, hence no copying.
  woboDevice(const woboDevice&) = delete;
  woboDevice& operator=(const woboDevice&) = delete;

  // Size and data pointer describe one block and must agree. A subclass that saves state overrides
  // SetPersistentData as well, since this default drops the bytes it is given.
  virtual woboDataLen GetPersistentDataSize() { return 0; }
  virtual woboByte* GetPersistentData() { return nullptr; }
  virtual void SetPersistentData(woboByte*, woboDataLen) {}
  virtual void Starting() = 0;
  virtual void Stopping() = 0;
  // Runs on the save command, although its name speaks of reading; WriteToPersistentStorage is its
  // counterpart for restore.
  virtual void ReadFromPersistentStorage(woboDataLen* len, woboByte** addr);
  virtual void WriteToPersistentStorage(woboDataLen* len, woboByte** addr);
  virtual woboErrType OnAction(const woboAction* action) = 0;
  virtual woboErrType AsyncGetState(woboEvent* event) = 0;

  // Chooses the core and the interrupt controller that RaiseInterrupt uses. Both stay 0 until this
  // is called.
  void AssignCore(woboDevID core);
  woboErrType RaiseEvent(const woboEvent& event);
  static woboErrType GetState(woboDevID device, woboEvent& event);
  static woboErrType SendAction(woboDevID device, woboAction& action);
  woboErrType RaiseInterrupt(unsigned vector);
  static void SpawnThread(void (*function)());
  void PersistThroughReset(woboBoolean flag) { m_PersistThroughReset = flag; }
  void DataHasPersisted(woboBoolean flag) { m_DataHasPersisted = flag; }
  woboBoolean DataHasPersisted() const { return m_DataHasPersisted; }
  void SetID(woboDevID id) { m_ID = id; }
  woboDevID GetID() const { return m_ID; }
  const char* Name() const { return m_Name; }
  woboErrType OKAction(const woboAction*) { return WOBO_OK; }

 protected:
  // Fills event `id` through AsyncGetState and raises it.
  void RaiseState(woboEventID id);
  // A 4-byte value answer (length 4, embedded).
  static void Answer(woboEvent* event, uint32_t value);
  // The 32-bit value of an action; false when the payload is shorter.
  static bool ValueOf(const woboAction* action, uint32_t& value);

  // Holds 0xFFFF until the registration in the constructor returns the id. RaiseEvent sends under
  // this id.
  woboDevID m_ID = 0xFFFF;
  woboDevID m_CoreAssignment = 0;
  woboDevID m_ICUAssignment = 0;
  const char* m_Name;
  const char* m_Info;
  const char* m_Events;
  const char* m_Actions;
  woboBoolean m_PersistThroughReset = 0;
  woboBoolean m_DataHasPersisted = 0;
};

extern "C" {
// The instance must be the woboDevice pointer that was registered, not a pointer to another base
// of the same object.
woboErrType actionCallback(void* instance, const woboAction* action);
woboErrType stateCallback(void* instance, woboEvent* event);
}

class woboCompare;

// A 32-bit value that compare devices can watch. Compares link themselves into the chain in their
// constructors and nothing here unlinks them, so a compare must live as long as the value it
// watches can still change.
class woboComparable : public woboDevice {
 public:
  using woboDevice::woboDevice;
  virtual uint32_t Value() { return value_; }
  virtual void SetVal(unsigned value) = 0;
  // Offers the current value to the compares again without changing it, so a compare whose match
  // equals it fires once more.
  void CheckComparators();
  woboDataLen GetPersistentDataSize() override { return 4; }
  // Points straight at the live value. Subclasses that save more than the value gather their
  // fields in a buffer of their own instead.
  woboByte* GetPersistentData() override { return reinterpret_cast<woboByte*>(&value_); }

 protected:
  friend class woboCompare;
  void PassToCompares(uint32_t value);
  uint32_t value_ = 0;
  woboCompare* compares_ = nullptr;
};

class woboBaseClock;

// A value kept between a minimum and a maximum and moved by a clock. The clock ticks just the head
// of its chain, and the up and down counters pass the tick on through TickNext; a new subclass
// must do the same in Tick, or the counters behind it stand still.
class woboCounter : public woboComparable {
 public:
  // The clock must be constructed first, because this constructor writes the clock's chain head,
  // which the clock's own initialiser would otherwise set back to null.
  woboCounter(const char* name, const char* info, woboBaseClock& clock);
  virtual void Tick() = 0;
  void SetVal(unsigned value) override;
  void SetMin(uint32_t min);
  void SetMax(uint32_t max);
  uint32_t Min() const { return min_; }
  uint32_t Max() const { return max_; }
  void Start() { running_ = true; }
  void Stop() { running_ = false; }
  bool IsRunning() const { return running_; }
  void Starting() override {}
  void Stopping() override {}
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return 12; }
  woboByte* GetPersistentData() override;
  void SetPersistentData(woboByte* addr, woboDataLen len) override;

 protected:
  friend class woboBaseClock;
  void TickNext();
  uint32_t min_ = 0;
  uint32_t max_ = 0xFFFFFFFFu;
  // Atomic because Tick tests it before taking the lock, while Start and Stop change it without
  // the lock.
  std::atomic<bool> running_{false};
  woboBaseClock& clock_;
  woboCounter* next_ = nullptr;
  // A member and not a local, so that the pointer from GetPersistentData stays valid after the
  // call. The next call overwrites it.
  uint32_t persist_[3] = {0, 0, 0};
};

class woboUpCounter : public woboCounter {
 public:
  woboUpCounter(const char* name, woboBaseClock& clock);
  woboUpCounter(const char* name, const char* info, woboBaseClock& clock) : woboCounter(name, info, clock) {}
  void Tick() override;
};

// No texts of its own: the maker supplies the info text.
class woboDownCounter : public woboCounter {
 public:
  woboDownCounter(const char* name, const char* info, woboBaseClock& clock) : woboCounter(name, info, clock) {}
  void Tick() override;
};

// Fires when the watched value equals the match value exactly. A value that jumps over the match,
// say from 4 to 6 with a match of 5, does not fire.
class woboCompare : public woboDevice {
 public:
  woboCompare(const char* name, woboComparable& watched, unsigned match, unsigned vector);
  void SetMatch(uint32_t match) { match_ = match; }
  uint32_t GetMatch() const { return match_; }
  void SetVector(uint32_t vector) { vector_ = vector; }
  uint32_t InterruptCount() const { return interrupts_.load(); }
  void NewValue(uint32_t value);
  void Starting() override {}
  void Stopping() override {}
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return 4; }
  woboByte* GetPersistentData() override { return reinterpret_cast<woboByte*>(&match_); }
  void SetPersistentData(woboByte* addr, woboDataLen len) override;

 private:
  friend class woboComparable;
  woboComparable& watched_;
  woboCompare* next_ = nullptr;
  uint32_t match_;
  // Zero means that no interrupt is raised on a match; the Match event is raised all the same.
  uint32_t vector_;
  // Counts interrupts raised and not matches, so it stands still while the vector is 0. A restore
  // sets it back to 0.
  std::atomic<uint32_t> interrupts_{0};
};

// Sensors and actuators behave alike: a value up to a limit.
class woboLimitedValue : public woboComparable {
 public:
  // The same text serves as event list and as action list, so both number their entries alike.
  woboLimitedValue(const char* name, const char* info, const char* texts, uint32_t limit, bool limitFirst);
  void SetVal(unsigned value) override;
  void SetMax(uint32_t max);
  uint32_t Max() const { return limit_; }
  void Starting() override {}
  void Stopping() override {}
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return 8; }
  woboByte* GetPersistentData() override;
  void SetPersistentData(woboByte* addr, woboDataLen len) override;

 private:
  uint32_t limit_;
  // Affects just the layout of the saved block: limit before value when true, value before limit
  // when false.
  bool limitFirst_;
  uint32_t persist_[2] = {0, 0};
};

class woboSensor : public woboLimitedValue {
 public:
  explicit woboSensor(const char* name);
  woboSensor(const char* name, const char* info, const char* texts, uint32_t limit)
      : woboLimitedValue(name, info, texts, limit, false) {}
};
class woboSensorToggleSwitch : public woboSensor {
 public:
  explicit woboSensorToggleSwitch(const char* name);
};
class woboSensorMultiwaySwitch : public woboSensor {
 public:
  // The count becomes the highest accepted value, so a count of 4 allows 0 to 4.
  woboSensorMultiwaySwitch(const char* name, uint32_t count);
};
class woboActuator : public woboLimitedValue {
 public:
  explicit woboActuator(const char* name);
  woboActuator(const char* name, const char* info, uint32_t limit);
};
class woboActuatorLight : public woboActuator {
 public:
  explicit woboActuatorLight(const char* name);
};
class woboActuatorDimmableLight : public woboActuator {
 public:
  woboActuatorDimmableLight(const char* name, uint32_t count);
};
class woboActuatorMultiColorLight : public woboActuator {
 public:
  woboActuatorMultiColorLight(const char* name, uint32_t count);
};

// An array of 32-bit items that exists from Starting, or from a restore, until Stopping. Without
// the array, writes are ignored, reads give a marker value and polls are refused.
class woboIO : public woboDevice {
 public:
  woboIO(const char* name, unsigned count);
  woboIO(const char* name, const char* info, const char* events, const char* actions, unsigned count);
  ~woboIO() override;
  void Init(unsigned count);
  void SetValue(unsigned index, uint32_t value);
  void SetValues(unsigned index, const uint32_t* values, unsigned count);
  uint32_t GetValue(unsigned index);
  uint32_t* GetValues() { return values_; }
  void Starting() override;
  void Stopping() override;
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return static_cast<woboDataLen>(4 * count_); }
  woboByte* GetPersistentData() override { return reinterpret_cast<woboByte*>(values_); }
  void SetPersistentData(woboByte* addr, woboDataLen len) override;

 private:
  void RaiseValue(uint32_t index);
  unsigned count_;
  uint32_t* values_ = nullptr;
};

// Divides the ticks of the system clock by a reload count and drives its counters at that slower
// rate. Subclasses decide in ResetClock how the reload count is computed and when to subscribe.
class woboBaseClock : public woboDevice, public woboSystemClockSubscriber {
 public:
  woboBaseClock(const char* name, const char* info, const char* events, const char* actions, unsigned interval);
  ~woboBaseClock() override;
  virtual void initialize_clock() = 0;
  // Must leave running_ set, as Start relies on it for that and would otherwise reset the clock on
  // each call.
  virtual void ResetClock() = 0;
  void Tick() override;
  virtual void Start();
  virtual void Stop() {}
  void SetInterval(unsigned ms);
  void SetScale(unsigned multiplier, unsigned divider);
  unsigned Interval() const { return interval_; }
  bool IsRunning() const { return running_; }
  uint32_t Reload() const { return reload_; }
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return 12; }
  woboByte* GetPersistentData() override;
  void SetPersistentData(woboByte* addr, woboDataLen len) override;

 protected:
  friend class woboCounter;
  void TickCounters();
  woboCounter* counters_ = nullptr;
  unsigned interval_;
  unsigned multiplier_ = 1;
  unsigned divider_ = 1;
  std::atomic<bool> running_{false};
  // Reload and countdown are atomic because Tick works on them without taking the lock, while
  // ResetClock may store new ones.
  std::atomic<uint32_t> reload_{1};
  std::atomic<uint32_t> countdown_{1};
  uint32_t persist_[3] = {0, 0, 0};
};

class woboClock : public woboBaseClock {
 public:
  woboClock(const char* name, unsigned interval, bool unused = false);
  woboClock(const char* name, const char* info, const char* events, const char* actions, unsigned interval)
      : woboBaseClock(name, info, events, actions, interval) {}
  void initialize_clock() override;
  void ResetClock() override;
  void Starting() override { ResetClock(); }
  void Stopping() override;
  void Stop() override;
};

// In free-running mode it follows the system clock like its base. In adaptive mode it ignores
// those ticks and advances by InjectTick.
class woboAdaptiveClock : public woboClock {
 public:
  woboAdaptiveClock(const char* name, unsigned interval, bool unused = false);
  woboErrType OnAction(const woboAction* action) override;
  void Tick() override;
  // Returns 0 in free-running mode, where the tick is not taken, and 1 in adaptive mode, even if
  // the clock is stopped and nothing was counted.
  int InjectTick();
  bool IsFreeRunning() const { return freeRunning_; }

 private:
  void CountDown();
  std::atomic<bool> freeRunning_{true};
};

// Waits for the end of the application (started by the master clock's first
// subscription).
void DebugProtector();
