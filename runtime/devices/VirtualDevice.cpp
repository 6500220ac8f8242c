/*
 * Turns a device object into something the virtual-machine library can call. RegisterAs collects
 * the device's declarations, renders them into the info, event and action texts and registers them
 * with the object itself as tag. The library's calls come back through the two C callbacks at the
 * end, which recover the object from the tag and dispatch by id through its handler tables.
 * Declarations and handlers are matched by position alone, so both must be added in the same
 * order. Entry 0 of the action table serves the control commands, which also switch raising on and
 * off.
 */
#include "VirtualDevice.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "DeviceCommon.h"
#include "woboVM.h"

VECUAutoLock::VECUAutoLock() { woboEnterGlobalUninterruptibleSection(); }
VECUAutoLock::~VECUAutoLock() { woboLeaveGlobalUninterruptibleSection(); }

// ---- StringBuilder / OptList ---------------------------------------------

VirtualDevice::StringBuilder::StringBuilder(std::size_t capacity)
    : text_(new char[capacity < 1 ? 1 : capacity]), length_(0), capacity_(capacity < 1 ? 1 : capacity) {
  text_[0] = '\0';
}

VirtualDevice::StringBuilder::~StringBuilder() { delete[] text_; }

const char* VirtualDevice::StringBuilder::Content() { return text_; }

// Room is needed for the old text, the new text and one terminator. With capacity 60, length 50
// and 20 new characters, 71 exceeds 60, so the buffer grows to 60 + 2 * 21 = 102. Growth may move
// the text, so a pointer from an earlier Content call must not be kept across an Append.
void VirtualDevice::StringBuilder::Append(const char* text) {
  const std::size_t add = std::strlen(text);
  if (length_ + add + 1 > capacity_) {
    const std::size_t capacity = capacity_ + 2 * (add + 1);
    char* grown = new char[capacity];
    std::memcpy(grown, text_, length_ + 1);
    delete[] text_;
    text_ = grown;
    capacity_ = capacity;
  }
  std::memcpy(text_ + length_, text, add + 1);
  length_ += add;
}

void VirtualDevice::StringBuilder::Reset() {
  length_ = 0;
  text_[0] = '\0';
}

void VirtualDevice::OptList::Add(const char* name, const char* value) {
  // The separator goes before each line but the first, which keeps the text free of a trailing
  // line feed.
  if (Length() != 0) Append("\n");
  Append(name);
  if (value != nullptr) {
    Append("=");
    Append(value);
  }
}

void VirtualDevice::OptList::Replace(int n, const char* name, const char* value) {
  // Rebuild the text line by line from a copy.
  const std::size_t len = Length();
  char* old = new char[len + 1];
  // The qualified call reads the stored text directly; the virtual Content of the derived lists
  // would clear and rebuild it.
  std::memcpy(old, StringBuilder::Content(), len + 1);
  Clear();
  bool placed = false;
  auto put = [&](const char* line_name, const char* line_value) { Add(line_name, line_value); };
  // No line number matches a negative n, so the new line is placed first here and the loop then
  // copies all old lines behind it.
  if (n < 0) {
    put(name, value);
    placed = true;
  }
  if (len != 0) {
    int line = 0;
    char* p = old;
    for (;;) {
      char* end = std::strchr(p, '\n');
      if (end != nullptr) *end = '\0';
      if (line == n) {
        put(name, value);
        placed = true;
      } else {
        // The old line already contains its "=value" part, so it goes in whole as the name.
        put(p, nullptr);
      }
      ++line;
      if (end == nullptr) break;
      p = end + 1;
    }
  }
  // Reached with nothing placed when n lies past the last line or the text was empty. For two
  // lines and n = 5 the new line becomes the third.
  if (!placed) put(name, value);
  delete[] old;
}

// ---- List ----------------------------------------------------------------

VirtualDevice::List::~List() {
  Linkable* p = head_;
  while (p != nullptr) {
    // The successor must be read before the element that holds it is deleted.
    Linkable* next = p->next;
    delete p;
    p = next;
  }
}

void VirtualDevice::List::Append(Linkable* item) {
  item->next = nullptr;
  if (tail_ == nullptr) {
    head_ = tail_ = item;
  } else {
    tail_->next = item;
    tail_ = item;
  }
}

// Takes ownership of item in every case. A successful replacement deletes the old element, so
// references to it become invalid.
void VirtualDevice::List::Replace(int index, Linkable* item) {
  Linkable* prev = nullptr;
  Linkable* p = head_;
  for (int i = 0; p != nullptr && i < index; ++i) {
    prev = p;
    p = p->next;
  }
  if (index < 0 || p == nullptr) {
    delete item;
    return;
  }
  item->next = p->next;
  if (prev == nullptr) head_ = item; else prev->next = item;
  // When the last element is replaced, the tail must follow, or the next Append would write to the
  // deleted element.
  if (tail_ == p) tail_ = item;
  delete p;
}

// ---- Declarations --------------------------------------------------------

VirtualDevice::ActionInfo& VirtualDevice::ActionInfo::In(const char* n, const char* d, const char* f) {
  // Only the pointers are stored, so the three strings must outlive the declaration. Returning the
  // object lets calls be chained, and their order is the order in the text.
  in.Append(new ParameterInfo(n, d, f));
  return *this;
}

VirtualDevice::EventInfo& VirtualDevice::EventInfo::Out(const char* n, const char* d, const char* f) {
  out.Append(new ParameterInfo(n, d, f));
  return *this;
}

VirtualDevice::EventInfo& VirtualDevice::EventInfo::In(const char* n, const char* d, const char* f) {
  in.Append(new ParameterInfo(n, d, f));
  return *this;
}

namespace {

// "format name{description}" joined by ",".
void AppendParameters(VirtualDevice::StringBuilder& text, const VirtualDevice::ParameterList& list) {
  bool first = true;
  for (auto* l = list.First(); l != nullptr; l = l->next) {
    auto* p = static_cast<VirtualDevice::ParameterInfo*>(l);
    if (!first) text.Append(",");
    first = false;
    text.Append(p->format);
    text.Append(" ");
    text.Append(p->name);
    text.Append("{");
    text.Append(p->info);
    text.Append("}");
  }
}

// The info value: description, then " (usage)" when there is a usage.
void InfoLine(VirtualDevice::OptList& info, const char* key, const char* name, const char* description,
              const char* usage) {
  VirtualDevice::StringBuilder k(60);
  k.Append(key);
  k.Append(name);
  VirtualDevice::StringBuilder v(60);
  v.Append(description != nullptr ? description : "");
  if (usage != nullptr && usage[0] != '\0') {
    v.Append(" (");
    v.Append(usage);
    v.Append(")");
  }
  info.Add(k.Content(), v.Content());
}

// Puts a fresh declaration in place of declaration id (from 1). Without such
// a declaration it is kept at the end, so the caller's chained declarations
// stay valid.
template <class Info>
Info& ReplaceDeclaration(VirtualDevice::List& items, int id, Info* fresh) {
  int count = 0;
  for (auto* l = items.First(); l != nullptr; l = l->next) ++count;
  // The range is checked here because List::Replace would delete fresh, leaving the returned
  // reference dangling. With three declarations, id 2 replaces index 1 and id 4 is appended.
  if (id < 1 || id > count) {
    items.Append(fresh);
  } else {
    items.Replace(id - 1, fresh);
  }
  return *fresh;
}

}  // namespace

VirtualDevice::ActionInfo& VirtualDevice::ActionList::Add(const char* name, const char* description,
                                                          const char* usage) {
  // The list owns the declaration; the returned reference stays valid until it is replaced or the
  // list is destroyed.
  auto* a = new ActionInfo(name, description, usage);
  items_.Append(a);
  return *a;
}

VirtualDevice::ActionInfo& VirtualDevice::ActionList::Replace(int id, const char* name, const char* description,
                                                              const char* usage) {
  return ReplaceDeclaration(items_, id, new ActionInfo(name, description, usage));
}

void VirtualDevice::ActionList::UpdateInfo(OptList& info) {
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* a = static_cast<ActionInfo*>(l);
    InfoLine(info, "Action ", a->name, a->description, a->usage);
  }
}

// Rebuilds the text from the declarations on each call, so repeated calls do not accumulate lines.
// The result points into this object and lasts only until the text is next changed or the object
// is destroyed.
const char* VirtualDevice::ActionList::Content() {
  Clear();
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* a = static_cast<ActionInfo*>(l);
    if (a->in.First() == nullptr) {
      // Qualified because this class's own Add declares a new action instead of writing a text
      // line.
      OptList::Add(a->name, nullptr);
    } else {
      StringBuilder params(60);
      AppendParameters(params, a->in);
      OptList::Add(a->name, params.Content());
    }
  }
  return StringBuilder::Content();
}

VirtualDevice::EventInfo& VirtualDevice::EventList::Add(const char* name, const char* description,
                                                        const char* usage) {
  auto* e = new EventInfo(name, description, usage);
  items_.Append(e);
  return *e;
}

VirtualDevice::EventInfo& VirtualDevice::EventList::Replace(int id, const char* name, const char* description,
                                                            const char* usage) {
  return ReplaceDeclaration(items_, id, new EventInfo(name, description, usage));
}

void VirtualDevice::EventList::UpdateInfo(OptList& info) {
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* e = static_cast<EventInfo*>(l);
    InfoLine(info, "Event ", e->name, e->description, e->usage);
  }
}

// Output parameters come first and input parameters follow in parentheses, as in "Read=%d
// x{value}(%d y{index})". An event with inputs only has just the parenthesised part after the
// equals sign.
const char* VirtualDevice::EventList::Content() {
  Clear();
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* e = static_cast<EventInfo*>(l);
    if (e->out.First() == nullptr && e->in.First() == nullptr) {
      OptList::Add(e->name, nullptr);
      continue;
    }
    StringBuilder params(60);
    AppendParameters(params, e->out);
    if (e->in.First() != nullptr) {
      params.Append("(");
      AppendParameters(params, e->in);
      params.Append(")");
    }
    OptList::Add(e->name, params.Content());
  }
  return StringBuilder::Content();
}

// ---- Device --------------------------------------------------------------

VirtualDevice::VirtualDevice()
    : actions_(new actionMemberCallback[16]()), events_(new eventCallback[16]()) {
  actions_[0] = &VirtualDevice::ActionZero;
  events_[0] = &VirtualDevice::EventZero;
}

VirtualDevice::~VirtualDevice() {
  delete[] name_;
  delete[] actions_;
  delete[] events_;
}

void VirtualDevice::SetPersistentData(woboByte*, woboDataLen) {}

void VirtualDevice::RegisterAs(const char* name) {
  OptList info;
  ActionList actions;
  EventList events;
  woboLoadVM();
  delete[] name_;
  const std::size_t len = std::strlen(name);
  name_ = new char[len + 1];
  std::memcpy(name_, name, len + 1);
  // The device's own lines come first in the info text; the action and event lines are appended by
  // UpdateInfo below.
  GetDeviceInfo(info);
  GetDeviceActions(actions);
  GetDeviceEvents(events);
  actions.UpdateInfo(info);
  events.UpdateInfo(info);
  const char* actionsText = actions.Content();
  const char* eventsText = events.Content();
  // The event text precedes the action text, and as both are plain character pointers the compiler
  // would not notice a swap. The texts live in the local lists, which are destroyed when this
  // method returns.
  id_ = woboRegisterVirtualDevice(name_, info.Content(), eventsText, actionsText, VirtualDeviceActionCallback,
                                  VirtualDeviceStateCallback, this);
}

woboErrType VirtualDevice::ActionHandler(const woboAction& action) {
  const unsigned id = action.devAction;
  // An id past the last handler and an entry registered as null get the same answer.
  if (id >= actionCount_ || actions_[id] == nullptr) return WOBO_E_NO_HANDLER;
  return (this->*actions_[id])(action);
}

woboErrType VirtualDevice::EventHandler(woboEvent& event) {
  const unsigned id = event.devEvent;
  if (id >= eventCount_ || events_[id] == nullptr) return WOBO_E_NO_HANDLER;
  return (this->*events_[id])(event);
}

namespace {
// Appends to a handler table, doubling it when it is full.
template <class Handler>
void AppendHandler(Handler*& table, unsigned& count, unsigned& capacity, Handler handler) {
  if (count == capacity) {
    auto* grown = new Handler[2 * capacity]();
    for (unsigned i = 0; i < count; ++i) grown[i] = table[i];
    delete[] table;
    table = grown;
    capacity *= 2;
  }
  table[count++] = handler;
}
}  // namespace

void VirtualDevice::AddActionHandler(actionMemberCallback handler) {
  AppendHandler(actions_, actionCount_, actionCapacity_, handler);
}

void VirtualDevice::AddEventHandler(eventCallback handler) {
  AppendHandler(events_, eventCount_, eventCapacity_, handler);
}

// The control record is a local copy, but its size and data members are pointers, so a save still
// writes to the variables they point to. Unknown commands are answered with WOBO_OK.
woboErrType VirtualDevice::ActionZero(const woboAction& action) {
  woboControlPayload control;
  if (!devices::ReadControl(action, control)) return WOBO_E_MALFORMED;
  switch (control.command) {
    case WOBO_CONTROL_START:
      // The flag is set only after Starting returns, so events raised inside Starting are dropped.
      Starting();
      started_ = true;
      break;
    case WOBO_CONTROL_STOP:
      // Cleared first, so events raised inside Stopping are dropped as well.
      started_ = false;
      Stopping();
      break;
    case WOBO_CONTROL_RESTORE:
      WriteToPersistentStorage(control.size, control.data);
      break;
    case WOBO_CONTROL_SAVE:
      ReadFromPersistentStorage(control.size, control.data);
      break;
    default:
      break;
  }
  return WOBO_OK;
}

// The handler's position in the table supplies the event id; a handler registered twice raises
// under the lower one, and an unregistered handler raises nothing. The handler runs before the
// event is sent, so it can still fill in or change the payload, and its result is ignored.
void VirtualDevice::Raise(eventCallback handler, woboEvent& event) {
  if (!started_) return;
  for (unsigned i = 0; i < eventCount_; ++i) {
    if (events_[i] == handler) {
      event.devEvent = static_cast<woboEventID>(i);
      (void)(this->*handler)(event);
      (void)woboRaiseEvent(id_, &event);
      return;
    }
  }
}

void VirtualDevice::Raise(eventCallback handler) {
  woboEvent event{};
  event.devID = id_;
  Raise(handler, event);
}

// No handler runs here and no id is looked up, so the caller must have set devEvent.
void VirtualDevice::Raise(woboEvent& event) {
  if (!started_) return;
  (void)woboRaiseEvent(id_, &event);
}

namespace {
// A short value is read from the embedded bytes, a longer one through the
// data pointer.
bool Unpack(woboDataLen len, const woboByte* embedded, const woboByte* data, void* destination, unsigned size) {
  if (len < size) return false;
  const woboByte* source = size <= WOBO_EMBED_SIZE ? embedded : data;
  // The embedded bytes are an array inside the record and never null, so this check concerns the
  // data pointer.
  if (source == nullptr) return false;
  std::memcpy(destination, source, size);
  return true;
}
}  // namespace

bool VirtualDevice::UnpackData(const woboAction& action, void* destination, unsigned size) {
  return Unpack(action.devActionLen, action.devEmbeddedData.bVal, action.devActionData, destination, size);
}

bool VirtualDevice::UnpackData(const woboEvent& event, void* destination, unsigned size) {
  return Unpack(event.devEventLen, event.devEmbeddedData.bVal, event.devEventData, destination, size);
}

void VirtualDevice::PackData(woboEvent& event, void* source, int length) {
  event.devEventLen = static_cast<woboDataLen>(length);
  if (length > static_cast<int>(WOBO_EMBED_SIZE)) {
    // Only the address is stored, so a long source must stay valid for as long as the event's data
    // is used.
    event.devEventData = static_cast<woboByte*>(source);
  } else {
    event.devEventData = nullptr;
    if (length > 0) std::memcpy(event.devEmbeddedData.bVal, source, static_cast<std::size_t>(length));
  }
}

void VirtualDevice::SetValue(woboEvent& event, const void* source, unsigned length) {
  event.devEventLen = static_cast<woboDataLen>(length);
  if (length > WOBO_EMBED_SIZE) {
    event.devEventData = static_cast<woboByte*>(const_cast<void*>(source));
    return;
  }
  event.devEventData = nullptr;
  // Clears the bytes a short value leaves unwritten, so that reading the whole first word gives no
  // leftovers. A single byte 5 is stored as 05 00 00 00.
  if (length <= 3) std::memset(event.devEmbeddedData.bVal, 0, 4);
  if (length > 0) std::memcpy(event.devEmbeddedData.bVal, source, length);
}

// Overwrites the address fields of the caller's record; the payload and its length must already be
// set.
woboErrType VirtualDevice::SendAction(woboDevID device, woboActionID action, woboAction& record) {
  record.devID = device;
  record.devAction = action;
  return woboSendAction(device, &record);
}

woboErrType VirtualDevice::RaiseInterrupt(unsigned vector) { return devices::RaiseOnCoreIcu(icu_, core_, vector); }

void VirtualDevice::SpawnThread(void (*function)()) { (void)woboSpawnThread(function); }

void VirtualDevice::AssignCore(woboDevID core) {
  core_ = core;
  // Zero means not looked up yet, so the first RaiseInterrupt finds the controller of the new
  // core. Keeping the old value would send interrupts to the previous core's controller.
  icu_ = core == 0 ? WOBO_ICU_CORE0_ID : 0;
}

// Serves the save command: despite the name, data flows from the device to the library. The
// library receives the address that GetPersistentData returns, not a copy.
void VirtualDevice::ReadFromPersistentStorage(woboDataLen* size, woboByte** data) {
  devices::SavePersistent(*this, persistThroughReset_, size, data);
}

void VirtualDevice::WriteToPersistentStorage(woboDataLen* size, woboByte** data) {
  // The persisted flag is set before SetPersistentData runs, so an override can already query
  // DataHasPersisted.
  devices::RestorePersistent(*this, dataHasPersisted_, size, data);
}

// Enters the same global section as VECUAutoLock, so it holds off more than this device. Each call
// needs its own ReleaseDevice on every path.
void VirtualDevice::LockDevice() { woboEnterGlobalUninterruptibleSection(); }
void VirtualDevice::ReleaseDevice() { woboLeaveGlobalUninterruptibleSection(); }

void woboFireISR(unsigned vector, unsigned core) {
  const woboDevID icu = Os_ICUForCore[core < 1 ? core : 0];
  woboAction a{};
  a.devActionLen = 4;
  a.devEmbeddedData.uVal = vector;
  a.devID = icu;
  a.devAction = WOBO_ICU_ACTION_ENABLE;
  (void)woboSendAction(icu, &a);
  // The same record is sent again with only the action changed, after the vector has been enabled.
  // RaiseInterrupt, in contrast, raises without enabling.
  a.devAction = WOBO_ICU_ACTION_RAISE;
  (void)woboSendAction(icu, &a);
}

// ---- Shared with woboDevice --------------------------------------------------

bool devices::ReadControl(const woboAction& action, woboControlPayload& control) {
  if (action.devActionData == nullptr || action.devActionLen < sizeof(woboControlPayload)) return false;
  // Copying the bytes avoids relying on the payload's alignment.
  std::memcpy(&control, action.devActionData, sizeof control);
  return true;
}

woboErrType devices::RaiseOnCoreIcu(woboDevID& icu, woboDevID core, unsigned vector) {
  // icu refers to the caller's variable, so the lookup result is stored there and later raises
  // skip this call.
  if (icu == 0) icu = woboGetCoreICUID(core);
  woboAction a{};
  a.devID = icu;
  a.devAction = WOBO_ICU_ACTION_RAISE;
  a.devActionLen = 4;
  a.devEmbeddedData.uVal = vector;
  return woboSendAction(icu, &a);
}

extern "C" {
woboErrType VirtualDeviceActionCallback(void* tag, const woboAction* action) {
  // RegisterAs passed the tag as a VirtualDevice pointer, so the cast back must name exactly that
  // type and not a derived class.
  return static_cast<VirtualDevice*>(tag)->ActionHandler(*action);
}

woboErrType VirtualDeviceStateCallback(void* tag, woboEvent* event) {
  // EventHandler is virtual, so a device that overrides it receives these polls before any table
  // lookup.
  return static_cast<VirtualDevice*>(tag)->EventHandler(*event);
}
}
