// The device framework: a VirtualDevice describes itself in three texts,
// registers with the virtual-machine library under a name, and dispatches
// actions and polls through two tables of member-function handlers whose
// position is the action or event id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "woboVM_Types.h"

// The global uninterruptible section as a scope: while it is held no
// simulated interrupt is delivered on any core and no other thread enters
// it. It nests.
class VECUAutoLock {
 public:
  VECUAutoLock();
  ~VECUAutoLock();
  VECUAutoLock(const VECUAutoLock&) = delete;
  VECUAutoLock& operator=(const VECUAutoLock&) = delete;
};

// A value that travels as one 32-bit (or narrower) word.
template <class T>
inline constexpr bool kWord = std::is_arithmetic_v<T> || std::is_enum_v<T>;

class VirtualDevice;
using actionMemberCallback = woboErrType (VirtualDevice::*)(const woboAction&);
using eventCallback = woboErrType (VirtualDevice::*)(woboEvent&);

// Enables and raises a vector on the interrupt controller of a core.
void woboFireISR(unsigned vector, unsigned core);

class VirtualDevice {
 public:
  // ---- Description texts -------------------------------------------------
  class StringBuilder {
   public:
    explicit StringBuilder(std::size_t capacity);
    virtual ~StringBuilder();
    virtual const char* Content();
    void Append(const char* text);
    std::size_t Length() const { return length_; }
    std::size_t Capacity() const { return capacity_; }
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

   protected:
    void Reset();

   private:
    char* text_;
    std::size_t length_;
    std::size_t capacity_;
  };

  // Lines of "name=value" joined by "\n", no line feed after the last one.
  class OptList : public StringBuilder {
   public:
    explicit OptList(std::size_t capacity = 200) : StringBuilder(capacity) {}
    void Add(const char* name, const char* value);
    void Clear() { Reset(); }
    // Puts name=value in place of line n (from 0); n = -1 puts it first.
    // A line number beyond the last line appends the line.
    void Replace(int n, const char* name, const char* value);
  };

  struct Linkable {
    Linkable* next = nullptr;
    virtual ~Linkable() = default;
  };

  // Owns its elements.
  class List {
   public:
    List() = default;
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    Linkable* First() const { return head_; }
    void Append(Linkable* item);
    // Puts the item in place of element index (from 0); without such an
    // element nothing happens (and the item is released).
    void Replace(int index, Linkable* item);

   private:
    Linkable* head_ = nullptr;
    Linkable* tail_ = nullptr;
  };

  struct ParameterInfo : Linkable {
    ParameterInfo(const char* n, const char* i, const char* f) : name(n), info(i), format(f) {}
    const char* name;
    const char* info;
    const char* format;
  };
  using ParameterList = List;

  struct ActionInfo : Linkable {
    ActionInfo(const char* n, const char* d, const char* u) : name(n), description(d), usage(u) {}
    ActionInfo& In(const char* name, const char* description, const char* format);
    ParameterList in;
    const char* name;
    const char* description;
    const char* usage;
  };

  struct EventInfo : Linkable {
    EventInfo(const char* n, const char* d, const char* u) : name(n), description(d), usage(u) {}
    EventInfo& Out(const char* name, const char* description, const char* format);
    EventInfo& In(const char* name, const char* description, const char* format);
    ParameterList out;
    ParameterList in;
    const char* name;
    const char* description;
    const char* usage;
  };

  class ActionList : public OptList {
   public:
    ActionInfo& Add(const char* name, const char* description, const char* usage);
    // Replaces the declaration of action id (from 1); the handler table is
    // left alone.
    ActionInfo& Replace(int id, const char* name, const char* description, const char* usage);
    void UpdateInfo(OptList& info);
    const char* Content() override;

   private:
    List items_;
  };

  class EventList : public OptList {
   public:
    EventInfo& Add(const char* name, const char* description, const char* usage);
    EventInfo& Replace(int id, const char* name, const char* description, const char* usage);
    void UpdateInfo(OptList& info);
    const char* Content() override;

   private:
    List items_;
  };

  // ---- Device ------------------------------------------------------------
  VirtualDevice();
  virtual ~VirtualDevice();
  VirtualDevice(const VirtualDevice&) = delete;
  VirtualDevice& operator=(const VirtualDevice&) = delete;

  virtual woboDataLen GetPersistentDataSize() { return 0; }
  virtual woboByte* GetPersistentData() { return nullptr; }
  virtual void SetPersistentData(woboByte* data, woboDataLen size);
  virtual void GetDeviceInfo(OptList& info) = 0;
  virtual void GetDeviceActions(ActionList& actions) = 0;
  virtual void GetDeviceEvents(EventList& events) = 0;
  virtual void Starting() {}
  virtual void Stopping() {}
  virtual woboErrType EventHandler(woboEvent& event);

  void RegisterAs(const char* name);

  woboErrType ActionHandler(const woboAction& action);
  void AddActionHandler(actionMemberCallback handler);
  void AddEventHandler(eventCallback handler);
  template <class D>
  void AddActionHandler(woboErrType (D::*handler)(const woboAction&)) {
    AddActionHandler(static_cast<actionMemberCallback>(handler));
  }
  template <class D>
  void AddEventHandler(woboErrType (D::*handler)(woboEvent&)) {
    AddEventHandler(static_cast<eventCallback>(handler));
  }

  woboErrType ActionZero(const woboAction& action);
  woboErrType EventZero(woboEvent&) { return WOBO_OK; }
  woboErrType NullAction(const woboAction&) { return WOBO_OK; }
  woboErrType NullEvent(woboEvent&) { return WOBO_OK; }

  // Raising (nothing happens while the device is not started).
  void Raise(eventCallback handler, woboEvent& event);
  void Raise(eventCallback handler);
  template <class D>
  void Raise(woboErrType (D::*handler)(woboEvent&)) {
    Raise(static_cast<eventCallback>(handler));
  }
  template <class D>
  void Raise(woboErrType (D::*handler)(woboEvent&), woboEvent& event) {
    Raise(static_cast<eventCallback>(handler), event);
  }
  template <class D, class T>
  void Raise(woboErrType (D::*handler)(woboEvent&), T value) {
    woboEvent event{};
    event.devID = id_;
    SetValue(event, value);
    Raise(static_cast<eventCallback>(handler), event);
  }
  void Raise(woboEvent& event);

  // Payload functions. UnpackData answers false, and copies nothing, when
  // the record cannot fill size bytes: a payload shorter than size, or a
  // long payload without a data pointer.
  static bool UnpackData(const woboAction& action, void* destination, unsigned size);
  static bool UnpackData(const woboEvent& event, void* destination, unsigned size);
  template <class T>
  static bool UnpackData(const woboAction& action, T& destination) {
    return UnpackData(action, &destination, sizeof(T));
  }
  template <class T>
  static bool UnpackData(const woboEvent& event, T& destination) {
    return UnpackData(event, &destination, sizeof(T));
  }
  static void PackData(woboEvent& event, void* source, int length);
  template <class T>
  static void PackData(woboEvent& event, T& source) {
    PackData(event, &source, static_cast<int>(sizeof(T)));
  }
  static void SetValue(woboEvent& event, const void* source, unsigned length);
  template <class T>
    requires(kWord<T>)
  static void SetValue(woboEvent& event, T value) {
    static_assert(sizeof(T) <= 8, "one value travels embedded");
    event.devEventLen = static_cast<woboDataLen>(sizeof(T));
    event.devEventData = nullptr;
    if (sizeof(T) < 4) std::memset(event.devEmbeddedData.bVal, 0, 4);
    std::memcpy(event.devEmbeddedData.bVal, &value, sizeof(T));
  }
  template <class A, class B>
    requires(kWord<A> && kWord<B>)
  static void SetValue(woboEvent& event, A a, B b) {
    const uint32_t v[2] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
    event.devEventLen = 8;
    event.devEventData = nullptr;
    std::memcpy(event.devEmbeddedData.bVal, v, sizeof v);
  }
  template <class A, class B, class C>
    requires(kWord<A> && kWord<B> && kWord<C>)
  static void SetValue(woboEvent& event, A a, B b, C c) {
    const uint32_t v[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    event.devEventLen = 12;
    event.devEventData = nullptr;
    std::memcpy(event.devEmbeddedData.bVal, v, sizeof v);
  }
  static woboUInt UnsignedValueFor(const woboAction& action) { return action.devEmbeddedData.uVal; }
  static woboUInt UnsignedValueFor(const woboEvent& event) { return event.devEmbeddedData.uVal; }

  static woboErrType SendAction(woboDevID device, woboActionID action, woboAction& record);
  woboErrType RaiseInterrupt(unsigned vector);
  static void SpawnThread(void (*function)());
  void AssignCore(woboDevID core);

  void PersistThroughReset(int flag) { persistThroughReset_ = flag ? 1u : 0u; }
  woboBoolean DataHasPersisted() const { return dataHasPersisted_; }
  void DataHasPersisted(int flag) { dataHasPersisted_ = flag ? 1u : 0u; }
  void ReadFromPersistentStorage(woboDataLen* size, woboByte** data);
  void WriteToPersistentStorage(woboDataLen* size, woboByte** data);

  static void LockDevice();
  static void ReleaseDevice();

  woboDevID GetID() const { return id_; }
  void SetID(woboDevID id) { id_ = id; }
  const char* Name() const { return name_; }
  bool IsStarted() const { return started_; }
  unsigned ActionCount() const { return actionCount_; }
  unsigned EventCount() const { return eventCount_; }
  unsigned ActionCapacity() const { return actionCapacity_; }
  unsigned EventCapacity() const { return eventCapacity_; }

 private:
  woboDevID id_ = 0xFFFF;
  woboDevID core_ = 0;
  woboDevID icu_ = 0;
  char* name_ = nullptr;
  woboBoolean persistThroughReset_ = 0;
  woboBoolean dataHasPersisted_ = 0;
  unsigned actionCapacity_ = 16;
  unsigned eventCapacity_ = 16;
  unsigned actionCount_ = 1;
  unsigned eventCount_ = 1;
  volatile bool started_ = false;
  actionMemberCallback* actions_ = nullptr;
  eventCallback* events_ = nullptr;
};

extern "C" {
woboErrType VirtualDeviceActionCallback(void* tag, const woboAction* action);
woboErrType VirtualDeviceStateCallback(void* tag, woboEvent* event);
}
