// Pin playback: a tool plays values into a pin function, either single
// values or sequences that advance with the master clock. Each pin with
// playback data has a record with a queue of items; the head item's current
// value is stored as the function's playback value, which the function
// reports instead of its own while it is in playback.
//
// A single value is replaced by whatever is queued next; a sequence holds
// each value for its interval of system ticks, is played to its end before
// the next item takes over, and repeats while nothing is queued behind it.
// A record advances only while its pin's function is in playback.
//
// The list, the queues and the functions' playback fields change only under
// the global lock. The new-data callback runs with the lock held.
#pragma once

#include "Port_PinModel.h"
#include "woboSystemClock.h"

typedef void (*Port_NewDataCallbackType)(Port_PinType pinId);

// Queues an item for the pin (creating its record on first use) and stores
// the record's current value as the function's playback value. A sequence
// with interval 0, length 0 or no values, and a pin without a function, are
// refused. The sequence's values are copied.
bool Port_Helper_AddPlaybackData(Port_PinType pinId, Port_NewDataCallbackType callback, bool isSequence,
                                 uint32 correlator, uint32 interval, uint32 value, uint32 seqLength,
                                 const uint32* seqValues);
// Drops the pin's record and sets its playback value to 0; the function's
// playback mode stays. False without a function.
bool Port_Helper_ClearPlaybackData(Port_PinType pinId);
// The correlator of the item in use for the pin, 0 when there is none.
uint32 Port_Helper_GetPlaybackCorrelator(Port_PinType pinId);
// Drops every record (Port_Init).
void Port_Helper_DropPlaybackData();
// Whether any record exists.
bool Port_HasPlaybackData();

// Advances the records of pins in playback on every system tick.
class Port_TickerType : public woboSystemClockSubscriber {
 public:
  // Subscribes to the master clock the first time only.
  void Start();
  void Tick() override;

 private:
  bool m_Subscribed = false;
};

extern Port_TickerType Port_Ticker;
