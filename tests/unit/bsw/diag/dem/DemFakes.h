// Fakes around the diagnostic event manager under test and the fixture that
// starts every test from a freshly started module.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Dem_Prv.h"

namespace demfake {
// Development errors reported (service id, error id).
using Error = std::pair<uint8, uint8>;
extern std::vector<Error> errors;
// Results offered to the event buffer (event type, event id) and its answer.
extern std::vector<std::pair<uint8, Dem_EventIdType>> evBuff;
extern boolean evBuffTakes;
extern boolean reportingEnabled;
// The monitors' callback answer.
extern sint8 monitorFdc;
// Lock nesting, and a hook run at every outermost release.
extern int lockDepth;
extern std::function<void()> onUnlock;
}  // namespace demfake

class DemTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Pre-initialised and initialised, cycles 0 and 1 started and processed.
  static void StartUp();
  static void Main(int times = 1);
  static Dem_UdsStatusByteType Byte(Dem_EventIdType id) { return Dem_AllEventsStatusByte[id]; }
  static std::vector<demfake::Error> TakeErrors();
};
