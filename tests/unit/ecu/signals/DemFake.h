// A recording diagnostic event manager for the signal layer's tests: every
// report, with its debug data, in the order it was made.
#pragma once

#include <vector>

#include "Dem.h"

namespace demfake {

struct Report {
  Dem_EventIdType event;
  Dem_EventStatusType status;
  uint8 debug0;
  uint8 debug1;
  bool operator==(const Report&) const = default;
};

// The reports made so far; a test clears it where it starts counting.
extern std::vector<Report> g_reports;

constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PREPASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_PREFAILED;

}  // namespace demfake
