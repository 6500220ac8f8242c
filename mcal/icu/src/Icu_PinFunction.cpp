/*
 * Runs each pin level through one chain: VirtualIcuPin stamps it with the shared tick count,
 * SetValue looks for an edge, and Measure acts on the configured mode. In signal measurement,
 * RecordEdge keeps the edge history and ComputeMeasurement derives times from it. Results land in
 * the channel record m_InternalData; the callback is called only for a notification or a wakeup,
 * so edge counts and signal measurements in normal mode have to be read from the record. The edge
 * flags describe the level just passed to SetValue and are valid only during that call.
 */
#include "Icu_PinFunction.h"

#include <atomic>
#include <vector>

#include "VirtualDevice.h"
#include "woboSystemClock.h"

namespace {

// The shared tick source, made by the first ICU function. One that a rate
// change replaces is kept, never freed: another thread may still read it.
std::atomic<woboCustomTickSource*> IcuTickSource{nullptr};

// Creates the source on first use without a lock. If two threads race, the loser's exchange fails
// and loads the winner's pointer into source, so the loser deletes its own object and both return
// the same one.
woboCustomTickSource* TickSource() {
  woboCustomTickSource* source = IcuTickSource.load();
  if (source == nullptr) {
    auto* fresh = new woboCustomTickSource(kIcu_DefaultTicksPerSecond);
    if (IcuTickSource.compare_exchange_strong(source, fresh)) return fresh;
    delete fresh;
  }
  return source;
}

}  // namespace

// ---- Icu_PinFunction --------------------------------------------------------------------

Icu_PinFunction::Icu_PinFunction(Port_PinType hwPinId, const char* name) : Port_PinFunction(hwPinId, name) {
  // The record starts all zero: the fields that only Configure sets read as
  // edge detection, low time, rising edge, idle and index 0 until then.
  ResetTimeParameters();
}

// Forgets the edge history, so the next edge counts as the first again and yields no measurement
// by itself. The pin level, edge count, time stamp and elapsed time are kept.
void Icu_PinFunction::ResetTimeParameters() {
  m_EdgeCurrent = NO_EDGE_FOUND;
  m_EdgePrevious = NO_EDGE_FOUND;
  m_Edge2ndPrevious = NO_EDGE_FOUND;
  m_StartEdge = NO_EDGE_FOUND;
  m_UpdateTime = false;
  m_PreviousRisingEdgeTime = 0;
  m_PreviousFallingEdgeTime = 0;
  m_RisingEdgeTime = 0;
  m_FallingEdgeTime = 0;
  m_InternalData.period_time = 0;
  m_InternalData.active_time = 0;
  m_ActiveTime = 0;
}

void Icu_PinFunction::Configure(Icu_Hwp_Callback callback, const Icu_Hwp_ConfigType* hwp_config) {
  m_Callback = callback;
  // A null configuration changes the callback alone. The enable flags and the normal or sleep mode
  // are not copied below either; they have their own setters.
  if (hwp_config == nullptr) return;
  m_InternalData.measurement_mode = hwp_config->measurement_mode;
  m_InternalData.activation_type = hwp_config->activation_type;
  m_InternalData.id = hwp_config->id;
  m_InternalData.index = hwp_config->index;
  m_InternalData.state = hwp_config->state;
  m_InternalData.signal_property = hwp_config->signal_property;
  m_InternalData.wakeup_capable = hwp_config->wakeup_capable;
}

void Icu_PinFunction::ActivationType(Icu_Hwp_ActivationType activation) {
  m_InternalData.activation_type = activation;
  ResetTimeParameters();
}

Icu_Hwp_InputStateType Icu_PinFunction::GetState(boolean fromAction) {
  const Icu_Hwp_InputStateType state = m_InternalData.state;
  if (fromAction == FALSE && state == ICU_HWP_ACTIVE) m_InternalData.state = ICU_HWP_IDLE;
  return state;
}

bool Icu_PinFunction::IsConfiguredEdge() const {
  switch (m_InternalData.activation_type) {
    case ICU_HWP_RISING_EDGE:
      return m_RisingEdge;
    case ICU_HWP_FALLING_EDGE:
      return m_FallingEdge;
    case ICU_HWP_BOTH_EDGES:
      return m_RisingEdge || m_FallingEdge;
    default:
      return false;
  }
}

void Icu_PinFunction::SetValue(Icu_Hwp_ChannelValueType channel_val, uint32 time) {
  // The level is tracked before any mode test, so edges are still judged correctly after sleep. It
  // starts low: a first high level is a rising edge, a first low level is none.
  m_PreviousChannelValue = m_CurrentChannelValue;
  m_CurrentChannelValue = channel_val;
  m_RisingEdge = m_PreviousChannelValue == ICU_HWP_PIN_LOW && m_CurrentChannelValue == ICU_HWP_PIN_HIGH;
  m_FallingEdge = m_PreviousChannelValue == ICU_HWP_PIN_HIGH && m_CurrentChannelValue == ICU_HWP_PIN_LOW;
  if (!m_RisingEdge && !m_FallingEdge) return;
  if (m_InternalData.mode == ICU_HWP_MODE_NORMAL) {
    Measure(time);
  } else if (m_InternalData.mode == ICU_HWP_MODE_SLEEP) {
    // In sleep, an edge that cannot wake the channel is ignored entirely and does not enter the
    // measurements.
    if (m_InternalData.wakeup_capable == FALSE || !IsConfiguredEdge()) return;
    m_WakeupFlag = true;
    Measure(time);
  } else {
    return;
  }
  if (m_WakeupFlag || m_NotifyFlag) {
    // Without a callback the report goes nowhere.
    if (m_Callback != nullptr) {
      // The callback gets the live record, not a copy. In sleep it can arrive with wakeup TRUE and
      // notification FALSE, for example in edge counter mode, which sets no notify flag.
      m_Callback(&m_InternalData, m_InternalData.index, m_NotifyFlag ? TRUE : FALSE, m_WakeupFlag ? TRUE : FALSE);
    }
    // Cleared after each report, so that the next edge does not repeat it.
    m_WakeupFlag = false;
    m_NotifyFlag = false;
  }
}

void Icu_PinFunction::Measure(uint32 time) {
  switch (m_InternalData.measurement_mode) {
    case ICU_HWP_MODE_SIGNAL_EDGE_DETECT:
      if (m_InternalData.enable_edge_detection != FALSE && IsConfiguredEdge()) {
        m_InternalData.state = ICU_HWP_ACTIVE;
        m_NotifyFlag = true;
      }
      break;
    case ICU_HWP_MODE_SIGNAL_MEASUREMENT:
      // The activation is not tested here, because an active time needs the opposite edge as well.
      // The busy flag stays set until Publish delivers a result.
      if (m_InternalData.enable_signal_measurement != FALSE) {
        m_InternalData.IsIcuBusy = TRUE;
        RecordEdge(time);
      }
      break;
    case ICU_HWP_MODE_TIMESTAMP:
      if (IsConfiguredEdge()) {
        m_InternalData.time_stamp = time;
        m_NotifyFlag = true;
      }
      break;
    case ICU_HWP_MODE_EDGE_COUNTER:
      if (m_InternalData.enable_edge_count != FALSE && IsConfiguredEdge()) {
        m_InternalData.edge_count = m_InternalData.edge_count + 1u;
      }
      break;
    default:
      break;
  }
}

void Icu_PinFunction::RecordEdge(uint32 time) {
  // The history shifts by one edge before the new one is stored; ComputeMeasurement uses the
  // oldest entry to tell whether a full period has been seen.
  m_Edge2ndPrevious = m_EdgePrevious;
  m_EdgePrevious = m_EdgeCurrent;
  const bool first = m_EdgePrevious == NO_EDGE_FOUND;
  const bool both = m_InternalData.activation_type == ICU_HWP_BOTH_EDGES;
  if (m_RisingEdge) {
    // With both edges configured, whichever edge comes first becomes the start edge for active
    // time and period. With a single edge configured, the activation itself decides.
    if (first && both) m_StartEdge = RISING_EDGE;
    m_EdgeCurrent = RISING_EDGE;
    m_PreviousRisingEdgeTime = m_RisingEdgeTime;
    m_RisingEdgeTime = time;
  } else {
    if (first && both) m_StartEdge = FALLING_EDGE;
    m_EdgeCurrent = FALLING_EDGE;
    m_PreviousFallingEdgeTime = m_FallingEdgeTime;
    m_FallingEdgeTime = time;
  }
  // A single edge has no earlier time to be measured against.
  if (!first) ComputeMeasurement();
}

void Icu_PinFunction::Publish() {
  m_InternalData.state = ICU_HWP_ACTIVE;
  m_InternalData.IsIcuBusy = FALSE;
}

// After an edge: works out the active time (from the start edge to the other
// edge) and the period (between two start edges) and publishes what the
// configured measurement needs: low, high or active time, the period, or
// period and active time together for the duty cycle.
void Icu_PinFunction::ComputeMeasurement() {
  const Icu_Hwp_ActivationType activation = m_InternalData.activation_type;
  // Example with rising activation and edges rising at 100, falling at 130 and rising at 200: the
  // falling edge gives an active time of 30, and the second rising edge gives a period of 100.
  const bool fromRising = activation == ICU_HWP_RISING_EDGE || m_StartEdge == RISING_EDGE;
  const bool fromFalling = activation == ICU_HWP_FALLING_EDGE || m_StartEdge == FALLING_EDGE;

  bool activeAvailable = false;
  uint32 active = 0;
  if (m_FallingEdge && fromRising) {
    activeAvailable = true;
    active = TimeDifference(m_RisingEdgeTime, m_FallingEdgeTime);
  } else if (m_RisingEdge && fromFalling) {
    activeAvailable = true;
    active = TimeDifference(m_FallingEdgeTime, m_RisingEdgeTime);
  }
  bool periodAvailable = false;
  uint32 period = 0;
  // A period needs two earlier edges. Without them the previous time of the same direction would
  // still be the 0 from the reset.
  if (m_Edge2ndPrevious != NO_EDGE_FOUND) {
    if (m_RisingEdge && fromRising) {
      periodAvailable = true;
      period = TimeDifference(m_PreviousRisingEdgeTime, m_RisingEdgeTime);
    } else if (m_FallingEdge && fromFalling) {
      periodAvailable = true;
      period = TimeDifference(m_PreviousFallingEdgeTime, m_FallingEdgeTime);
    }
  }

  switch (m_InternalData.signal_property) {
    case ICU_HWP_LOW_TIME:
      // Low and high time depend only on the direction of the edge, not on the activation: falling
      // at 40 and rising at 65 gives a low time of 25.
      if (m_RisingEdge) {
        m_InternalData.elapsed_time = TimeDifference(m_FallingEdgeTime, m_RisingEdgeTime);
        Publish();
      }
      break;
    case ICU_HWP_HIGH_TIME:
      if (m_FallingEdge) {
        m_InternalData.elapsed_time = TimeDifference(m_RisingEdgeTime, m_FallingEdgeTime);
        Publish();
      }
      break;
    case ICU_HWP_ACTIVE_TIME:
      m_UpdateTime = activeAvailable;
      if (activeAvailable) {
        m_InternalData.elapsed_time = active;
        Publish();
      }
      break;
    case ICU_HWP_PERIOD_TIME:
      m_UpdateTime = periodAvailable;
      if (periodAvailable) {
        m_InternalData.elapsed_time = period;
        Publish();
      }
      break;
    case ICU_HWP_DUTY_CYCLE:
      m_UpdateTime = periodAvailable;
      if (periodAvailable) {
        m_InternalData.period_time = period;
        // Uses the active time saved at the opposite edge within the period that has just ended.
        // In the example above, 30 is published together with the period of 100, a duty cycle of
        // 30 percent.
        m_InternalData.active_time = m_ActiveTime;
        Publish();
      }
      if (activeAvailable) {
        m_UpdateTime = true;
        // Held back here until the period completes, so the record does not pair a new active time
        // with an old period.
        m_ActiveTime = active;
      }
      break;
    default:
      break;
  }
}

// ---- VirtualIcuPin ---------------------------------------------------------------------

VirtualIcuPin::VirtualIcuPin(Port_Pin* pin, Port_PinType hwPinId, const char* name)
    : Icu_PinFunction(hwPinId, name), m_Pin(pin) {
  (void)m_Pin;
  (void)TickSource();
}

void VirtualIcuPin::SetChannelValue(Icu_Hwp_ChannelValueType channel_val) {
  SetValue(channel_val, GetIcuTickCount());
}

void VirtualIcuPin::Icu_UpdateTicksPerSecond(uint32 ticks_per_second) {
  // The replaced source is retired: a reader may still hold it.
  static auto* retired = new std::vector<woboCustomTickSource*>;
  // The exchange is atomic, so readers see either the old or the new source; the lock below guards
  // only the retired list. Recorded edge times are not converted to the new rate.
  woboCustomTickSource* old = IcuTickSource.exchange(new woboCustomTickSource(ticks_per_second));
  VECUAutoLock lock;
  if (old != nullptr) retired->push_back(old);
}

// Narrowed to 32 bits. TimeDifference still works across the wrap, since 0xFFFFFFF0 to 0x10 gives
// 32, as long as an interval stays below 2^31 ticks, about 59 hours at the default rate.
uint32 VirtualIcuPin::GetIcuTickCount() { return static_cast<uint32>(TickSource()->TickCount()); }
