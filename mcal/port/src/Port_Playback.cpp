/*
 * Feeds queued values to pins, tick by tick. Each pin with data has a record in a linked list, and
 * each record has a queue whose head is the item in use. Adding data appends an item and passes
 * the head's value to the pin function at once; after that Tick advances the records of pins in
 * playback mode and passes on the new value. Records belong to pin ids, not to function objects,
 * so they survive a mode change. Changes to the list and the queues are made under the VECU lock.
 */
#include "Port_Playback.h"

#include <algorithm>
#include <atomic>

#include "VirtualDevice.h"
#include "vecu_init_order.h"

namespace {

// One queued item: a single value, or a sequence with its own copy of the values.
struct Port_PlaybackDataType {
  Port_PlaybackDataType(uint32 correlator, uint32 value) : m_Correlator(correlator), m_Value(value) {}
  Port_PlaybackDataType(uint32 correlator, uint32 interval, uint32 length, const uint32* values)
      : m_Correlator(correlator), m_IsSequence(true), m_Interval(interval), m_Length(length),
        m_Values(new uint32[length]) {
    std::copy(values, values + length, m_Values);
  }
  ~Port_PlaybackDataType() { delete[] m_Values; }
  Port_PlaybackDataType(const Port_PlaybackDataType&) = delete;
  Port_PlaybackDataType& operator=(const Port_PlaybackDataType&) = delete;

  Port_PlaybackDataType* m_Next = nullptr;
  uint32 m_Correlator;
  bool m_IsSequence = false;
  // Set on the first read, so the callback runs once per item and not again when a sequence
  // repeats.
  bool m_InUse = false;
  uint32 m_Value = 0;
  uint32 m_Interval = 0;
  uint32 m_IntervalPos = 0;
  uint32 m_Length = 0;
  uint32 m_Pos = 0;
  uint32* m_Values = nullptr;
};

// The playback record of one pin.
struct Port_PinPlaybackType {
  Port_PinPlaybackType(Port_PinType pinId, Port_NewDataCallbackType callback)
      : m_PinId(pinId), m_NewDataCallback(callback) {}
  ~Port_PinPlaybackType() {
    while (m_Head != nullptr) {
      Port_PlaybackDataType* next = m_Head->m_Next;
      delete m_Head;
      m_Head = next;
    }
  }
  Port_PinPlaybackType(const Port_PinPlaybackType&) = delete;
  Port_PinPlaybackType& operator=(const Port_PinPlaybackType&) = delete;

  // A single value at the tail is replaced by whatever comes next; a
  // sequence stays and the item queues behind it.
  void Append(Port_PlaybackDataType* item) {
    item->m_Next = nullptr;
    if (m_Head == nullptr) {
      m_Head = m_Tail = item;
      return;
    }
    if (m_Tail->m_IsSequence) {
      m_Tail->m_Next = item;
      m_Tail = item;
      return;
    }
    Port_PlaybackDataType* replaced = m_Tail;
    if (m_Head == replaced) {
      m_Head = item;
    } else {
      // The links run forward only, so the item before the tail has to be found from the head.
      Port_PlaybackDataType* before = m_Head;
      while (before->m_Next != replaced) before = before->m_Next;
      before->m_Next = item;
    }
    m_Tail = item;
    delete replaced;
  }

  // The value in use; the first read of an item tells the callback.
  uint32 CurrentValue() {
    if (m_Head == nullptr) return 0;
    if (!m_Head->m_InUse) {
      m_Head->m_InUse = true;
      if (m_NewDataCallback != nullptr) m_NewDataCallback(m_PinId);
    }
    return m_Head->m_IsSequence ? m_Head->m_Values[m_Head->m_Pos] : m_Head->m_Value;
  }

  // One system tick: a sequence at the head moves on after its interval,
  // and at its end gives way to the next item or starts again.
  void Advance() {
    Port_PlaybackDataType* head = m_Head;
    if (head == nullptr || !head->m_IsSequence) return;
    if (++head->m_IntervalPos != head->m_Interval) return;
    if (++head->m_Pos == head->m_Length) {
      if (head->m_Next != nullptr) {
        // The tail needs no update: an item with a successor is not the tail.
        m_Head = head->m_Next;
        delete head;
        head = m_Head;
      }
      head->m_Pos = 0;
    }
    head->m_IntervalPos = 0;
  }

  Port_PinPlaybackType* m_Next = nullptr;
  Port_PinType m_PinId;
  Port_NewDataCallbackType m_NewDataCallback;
  Port_PlaybackDataType* m_Head = nullptr;
  Port_PlaybackDataType* m_Tail = nullptr;
};

// Read without the lock only to skip an empty tick.
std::atomic<Port_PinPlaybackType*> Port_PlaybackData{nullptr};

// Call this with the lock held, and keep it while using the result, since clearing a pin deletes
// its record.
Port_PinPlaybackType* FindRecord(Port_PinType pinId) {
  for (Port_PinPlaybackType* r = Port_PlaybackData.load(); r != nullptr; r = r->m_Next) {
    if (r->m_PinId == pinId) return r;
  }
  return nullptr;
}

}  // namespace

VECU_INIT_ORDER(VECU_INIT_PIN_PLAYBACK) Port_TickerType Port_Ticker;

bool Port_Helper_AddPlaybackData(Port_PinType pinId, Port_NewDataCallbackType callback, bool isSequence,
                                 uint32 correlator, uint32 interval, uint32 value, uint32 seqLength,
                                 const uint32* seqValues) {
  // An interval of 0 would never match the counter in Advance, which is incremented before the
  // comparison, and an empty sequence has no value to read.
  if (isSequence && (interval == 0u || seqLength == 0u || seqValues == nullptr)) return false;
  Port_PinFunction* function = Port_GetPinFunction(pinId);
  if (function == nullptr) return false;
  auto* item = isSequence ? new Port_PlaybackDataType(correlator, interval, seqLength, seqValues)
                          : new Port_PlaybackDataType(correlator, value);
  VECUAutoLock lock;
  Port_PinPlaybackType* record = FindRecord(pinId);
  if (record == nullptr) {
    // The callback is stored only when the record is created; later calls for the same pin keep
    // the first one.
    record = new Port_PinPlaybackType(pinId, callback);
    record->m_Next = Port_PlaybackData.load();
    Port_PlaybackData.store(record);
  }
  record->Append(item);
  // The function may have been replaced by a mode change meanwhile.
  function = Port_GetPinFunction(pinId);
  // This is the head's value, not necessarily the one just added: behind a running sequence the
  // pin keeps the sequence's current value.
  const uint32 current = record->CurrentValue();
  if (function != nullptr) function->SetPlaybackValue(current);
  return true;
}

// Succeeds for any pin with a function, even if no data were queued, and sets its playback value
// to 0 in each case.
bool Port_Helper_ClearPlaybackData(Port_PinType pinId) {
  if (Port_GetPinFunction(pinId) == nullptr) return false;
  VECUAutoLock lock;
  Port_PinPlaybackType* previous = nullptr;
  for (Port_PinPlaybackType* r = Port_PlaybackData.load(); r != nullptr; previous = r, r = r->m_Next) {
    if (r->m_PinId != pinId) continue;
    if (previous == nullptr) {
      Port_PlaybackData.store(r->m_Next);
    } else {
      previous->m_Next = r->m_Next;
    }
    delete r;
    break;
  }
  Port_PinFunction* function = Port_GetPinFunction(pinId);
  if (function != nullptr) function->SetPlaybackValue(0u);
  return true;
}

// Returns 0 when the pin has no data, which looks the same as an item queued with correlator 0.
uint32 Port_Helper_GetPlaybackCorrelator(Port_PinType pinId) {
  if (Port_PlaybackData.load() == nullptr) return 0u;
  VECUAutoLock lock;
  const Port_PinPlaybackType* record = FindRecord(pinId);
  return record != nullptr && record->m_Head != nullptr ? record->m_Head->m_Correlator : 0u;
}

// Empties the list for all pins but, unlike clearing one pin, does not reset the values the pin
// functions already hold.
void Port_Helper_DropPlaybackData() {
  VECUAutoLock lock;
  Port_PinPlaybackType* r = Port_PlaybackData.exchange(nullptr);
  while (r != nullptr) {
    Port_PinPlaybackType* next = r->m_Next;
    delete r;
    r = next;
  }
}

bool Port_HasPlaybackData() { return Port_PlaybackData.load() != nullptr; }

void Port_TickerType::Start() {
  // Repeated starts must not subscribe twice, or each system tick would advance the sequences two
  // steps.
  if (m_Subscribed) return;
  m_Subscribed = true;
  woboSystemClock.Subscribe(this);
}

void Port_TickerType::Tick() {
  if (Port_PlaybackData.load() == nullptr) return;
  VECUAutoLock lock;
  for (Port_PinPlaybackType* r = Port_PlaybackData.load(); r != nullptr; r = r->m_Next) {
    Port_PinFunction* function = Port_GetPinFunction(r->m_PinId);
    // A pin out of playback keeps its place in the sequence, because its counters are not
    // advanced.
    if (function == nullptr || !function->InPlayback()) continue;
    r->Advance();
    function->SetPlaybackValue(r->CurrentValue());
  }
}
