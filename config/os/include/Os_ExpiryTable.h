// The expiry tables of Rte_ScheduleTable, generated at compile time from
// their rule: over a period of 1000 ticks there is an expiry point at every
// offset that is a multiple of 2 or of 5; at offset t every periodic task
// whose period divides t is activated, in a fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace os::expiry {

inline constexpr uint32_t kPeriod = 1000;

struct PeriodicTask {
  uint8_t index;    // index in Os_const_tasks (priority order)
  uint32_t period;  // ticks
};

// Activation order at a shared expiry point.
inline constexpr std::array<PeriodicTask, 9> kOrder = {{
    {0, 10},    // Cont_BswStart_10ms
    {1, 10},    // Cont_SBTLwiRte_10ms
    {2, 1000},  // Os_Task_1000ms
    {3, 100},   // Os_Task_100ms
    {6, 10},    // Os_Task_10ms
    {5, 20},    // Os_Task_20ms
    {4, 25},    // Os_Task_25ms
    {9, 2},     // Os_Task_2ms
    {8, 5},     // Os_Task_5ms
}};

constexpr bool IsExpiryPoint(uint32_t t) { return t % 2 == 0 || t % 5 == 0; }

constexpr std::size_t CountPoints() {
  std::size_t n = 0;
  for (uint32_t t = 0; t < kPeriod; ++t) {
    n += IsExpiryPoint(t) ? 1 : 0;
  }
  return n;
}

constexpr std::size_t CountActions() {
  std::size_t n = 0;
  for (uint32_t t = 0; t < kPeriod; ++t) {
    for (const PeriodicTask& task : kOrder) {
      n += t % task.period == 0 ? 1 : 0;
    }
  }
  return n;
}

inline constexpr std::size_t kPoints = CountPoints();
inline constexpr std::size_t kActions = CountActions();

// Action byte: bits 1 to 4 the task number (index + 1), bit 0 set on the
// last action of an expiry point; the last point's last action is not
// flagged and is followed by the end marker 0.
constexpr std::array<uint8_t, kActions + 1> MakeActions() {
  std::array<uint8_t, kActions + 1> out{};
  std::size_t n = 0;
  for (uint32_t t = 0; t < kPeriod; ++t) {
    if (!IsExpiryPoint(t)) {
      continue;
    }
    std::size_t first = n;
    for (const PeriodicTask& task : kOrder) {
      if (t % task.period == 0) {
        out[n++] = static_cast<uint8_t>((task.index + 1u) << 1);
      }
    }
    const bool lastPoint = n == kActions;
    if (n > first && !lastPoint) {
      out[n - 1] = static_cast<uint8_t>(out[n - 1] | 1u);
    }
  }
  out[n] = 0;  // end of the table
  return out;
}

// Ticks from each expiry point to the next, the last one to offset 0 of the
// next cycle.
constexpr std::array<uint8_t, kPoints> MakeIntervals() {
  std::array<uint8_t, kPoints> out{};
  std::size_t n = 0;
  for (uint32_t t = 0; t < kPeriod; ++t) {
    if (!IsExpiryPoint(t)) {
      continue;
    }
    uint32_t next = t + 1;
    while (!IsExpiryPoint(next % kPeriod)) {
      ++next;
    }
    out[n++] = static_cast<uint8_t>(next - t);
  }
  return out;
}

inline constexpr auto kActionsTable = MakeActions();
inline constexpr auto kIntervalsTable = MakeIntervals();

// Activations of one task over one period, read back from the tables.
constexpr std::size_t ActivationsOf(uint8_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; kActionsTable[i] != 0; ++i) {
    n += ((kActionsTable[i] >> 1) & 0x0F) == index + 1u ? 1 : 0;
  }
  return n;
}

constexpr uint32_t SumOfIntervals() {
  uint32_t sum = 0;
  for (uint8_t v : kIntervalsTable) {
    sum += v;
  }
  return sum;
}

constexpr std::size_t FlaggedPoints() {
  std::size_t n = 0;
  for (std::size_t i = 0; kActionsTable[i] != 0; ++i) {
    n += (kActionsTable[i] & 1u) != 0 ? 1 : 0;
  }
  return n;
}

static_assert(kPoints == 600, "600 expiry points per cycle");
static_assert(kActions == 1101, "1101 actions per cycle");
static_assert(kActionsTable.size() == 1102, "1102 used action bytes with the end marker");
static_assert(SumOfIntervals() == kPeriod, "the intervals add up to one period");
static_assert(FlaggedPoints() == kPoints - 1, "every point but the last ends with a flag");
static_assert(kIntervalsTable[kPoints - 1] == 2, "offset 998 to offset 0 of the next cycle");
static_assert(ActivationsOf(9) == 500 && ActivationsOf(8) == 200, "2 ms and 5 ms tasks");
static_assert(ActivationsOf(0) == 100 && ActivationsOf(1) == 100 && ActivationsOf(6) == 100,
              "10 ms tasks");
static_assert(ActivationsOf(5) == 50 && ActivationsOf(4) == 40, "20 ms and 25 ms tasks");
static_assert(ActivationsOf(3) == 10 && ActivationsOf(2) == 1, "100 ms and 1000 ms tasks");
static_assert(kActionsTable[0] == (1u << 1) && kActionsTable[8] == ((9u << 1) | 1u),
              "offset 0 activates all nine, Cont_BswStart_10ms first and Os_Task_5ms last");

}  // namespace os::expiry

extern "C" {
// One byte per action, the actions of all expiry points in expiry order,
// then the end marker; one byte per expiry point: ticks to the next one.
extern const std::array<uint8_t, os::expiry::kActions + 1> Os_const_expiry_actions;
extern const std::array<uint8_t, os::expiry::kPoints> Os_const_expiry_intervals;
}
