#include "VirtualDevice.h"

#include <cstdlib>
#include <cstring>
#include <new>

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
  std::memcpy(old, StringBuilder::Content(), len + 1);
  Clear();
  bool placed = false;
  auto put = [&](const char* line_name, const char* line_value) { Add(line_name, line_value); };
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
        put(p, nullptr);
      }
      ++line;
      if (end == nullptr) break;
      p = end + 1;
    }
  }
  if (!placed) put(name, value);
  delete[] old;
}

// ---- List ----------------------------------------------------------------

VirtualDevice::List::~List() {
  Linkable* p = head_;
  while (p != nullptr) {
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
  if (tail_ == p) tail_ = item;
  delete p;
}

// ---- Declarations --------------------------------------------------------

VirtualDevice::ActionInfo& VirtualDevice::ActionInfo::In(const char* n, const char* d, const char* f) {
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

}  // namespace

VirtualDevice::ActionInfo& VirtualDevice::ActionList::Add(const char* name, const char* description,
                                                          const char* usage) {
  auto* a = new ActionInfo(name, description, usage);
  items_.Append(a);
  return *a;
}

VirtualDevice::ActionInfo& VirtualDevice::ActionList::Replace(int id, const char* name, const char* description,
                                                              const char* usage) {
  auto* a = new ActionInfo(name, description, usage);
  int count = 0;
  for (auto* l = items_.First(); l != nullptr; l = l->next) ++count;
  if (id < 1 || id > count) {
    // No such declaration: the fresh one is kept at the end so the caller's
    // chained declarations stay valid.
    items_.Append(a);
    return *a;
  }
  items_.Replace(id - 1, a);
  return *a;
}

void VirtualDevice::ActionList::UpdateInfo(OptList& info) {
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* a = static_cast<ActionInfo*>(l);
    InfoLine(info, "Action ", a->name, a->description, a->usage);
  }
}

const char* VirtualDevice::ActionList::Content() {
  Clear();
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* a = static_cast<ActionInfo*>(l);
    if (a->in.First() == nullptr) {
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
  auto* e = new EventInfo(name, description, usage);
  int count = 0;
  for (auto* l = items_.First(); l != nullptr; l = l->next) ++count;
  if (id < 1 || id > count) {
    items_.Append(e);
    return *e;
  }
  items_.Replace(id - 1, e);
  return *e;
}

void VirtualDevice::EventList::UpdateInfo(OptList& info) {
  for (auto* l = items_.First(); l != nullptr; l = l->next) {
    auto* e = static_cast<EventInfo*>(l);
    InfoLine(info, "Event ", e->name, e->description, e->usage);
  }
}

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
  GetDeviceInfo(info);
  GetDeviceActions(actions);
  GetDeviceEvents(events);
  actions.UpdateInfo(info);
  events.UpdateInfo(info);
  const char* actionsText = actions.Content();
  const char* eventsText = events.Content();
  id_ = woboRegisterVirtualDevice(name_, info.Content(), eventsText, actionsText, VirtualDeviceActionCallback,
                                  VirtualDeviceStateCallback, this);
}

woboErrType VirtualDevice::ActionHandler(const woboAction& action) {
  const unsigned id = action.devAction;
  if (id >= actionCount_ || actions_[id] == nullptr) return WOBO_E_NO_HANDLER;
  return (this->*actions_[id])(action);
}

woboErrType VirtualDevice::EventHandler(woboEvent& event) {
  const unsigned id = event.devEvent;
  if (id >= eventCount_ || events_[id] == nullptr) return WOBO_E_NO_HANDLER;
  return (this->*events_[id])(event);
}

void VirtualDevice::AddActionHandler(actionMemberCallback handler) {
  if (actionCount_ == actionCapacity_) {
    auto* grown = new actionMemberCallback[2 * actionCapacity_]();
    for (unsigned i = 0; i < actionCount_; ++i) grown[i] = actions_[i];
    delete[] actions_;
    actions_ = grown;
    actionCapacity_ *= 2;
  }
  actions_[actionCount_++] = handler;
}

void VirtualDevice::AddEventHandler(eventCallback handler) {
  if (eventCount_ == eventCapacity_) {
    auto* grown = new eventCallback[2 * eventCapacity_]();
    for (unsigned i = 0; i < eventCount_; ++i) grown[i] = events_[i];
    delete[] events_;
    events_ = grown;
    eventCapacity_ *= 2;
  }
  events_[eventCount_++] = handler;
}

woboErrType VirtualDevice::ActionZero(const woboAction& action) {
  // The control record carries pointers; it is read only when the whole
  // record is there.
  if (action.devActionData == nullptr || action.devActionLen < sizeof(woboControlPayload)) {
    return WOBO_E_MALFORMED;
  }
  woboControlPayload control;
  std::memcpy(&control, action.devActionData, sizeof control);
  switch (control.command) {
    case WOBO_CONTROL_START:
      Starting();
      started_ = true;
      break;
    case WOBO_CONTROL_STOP:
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

void VirtualDevice::Raise(woboEvent& event) {
  if (!started_) return;
  (void)woboRaiseEvent(id_, &event);
}

bool VirtualDevice::UnpackData(const woboAction& action, void* destination, unsigned size) {
  if (action.devActionLen < size) return false;
  if (size <= WOBO_EMBED_SIZE) {
    std::memcpy(destination, action.devEmbeddedData.bVal, size);
    return true;
  }
  if (action.devActionData == nullptr) return false;
  std::memcpy(destination, action.devActionData, size);
  return true;
}

bool VirtualDevice::UnpackData(const woboEvent& event, void* destination, unsigned size) {
  if (event.devEventLen < size) return false;
  if (size <= WOBO_EMBED_SIZE) {
    std::memcpy(destination, event.devEmbeddedData.bVal, size);
    return true;
  }
  if (event.devEventData == nullptr) return false;
  std::memcpy(destination, event.devEventData, size);
  return true;
}

void VirtualDevice::PackData(woboEvent& event, void* source, int length) {
  event.devEventLen = static_cast<woboDataLen>(length);
  if (length > static_cast<int>(WOBO_EMBED_SIZE)) {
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
  if (length <= 3) std::memset(event.devEmbeddedData.bVal, 0, 4);
  if (length > 0) std::memcpy(event.devEmbeddedData.bVal, source, length);
}

woboErrType VirtualDevice::SendAction(woboDevID device, woboActionID action, woboAction& record) {
  record.devID = device;
  record.devAction = action;
  return woboSendAction(device, &record);
}

woboErrType VirtualDevice::RaiseInterrupt(unsigned vector) {
  if (icu_ == 0) icu_ = woboGetCoreICUID(core_);
  woboAction a{};
  a.devID = icu_;
  a.devAction = WOBO_ICU_ACTION_RAISE;
  a.devActionLen = 4;
  a.devEmbeddedData.uVal = vector;
  return woboSendAction(icu_, &a);
}

void VirtualDevice::SpawnThread(void (*function)()) { (void)woboSpawnThread(function); }

void VirtualDevice::AssignCore(woboDevID core) {
  core_ = core;
  icu_ = core == 0 ? WOBO_ICU_CORE0_ID : 0;
}

void VirtualDevice::ReadFromPersistentStorage(woboDataLen* size, woboByte** data) {
  if (!persistThroughReset_ || size == nullptr || data == nullptr) return;
  *size = GetPersistentDataSize();
  *data = GetPersistentData();
}

void VirtualDevice::WriteToPersistentStorage(woboDataLen* size, woboByte** data) {
  if (size == nullptr || data == nullptr || *size == 0) return;
  dataHasPersisted_ = 1;
  SetPersistentData(*data, *size);
}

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
  a.devAction = WOBO_ICU_ACTION_RAISE;
  (void)woboSendAction(icu, &a);
}

extern "C" {
woboErrType VirtualDeviceActionCallback(void* tag, const woboAction* action) {
  return static_cast<VirtualDevice*>(tag)->ActionHandler(*action);
}

woboErrType VirtualDeviceStateCallback(void* tag, woboEvent* event) {
  return static_cast<VirtualDevice*>(tag)->EventHandler(*event);
}
}
