// Fixture and recording fakes for the unit tests of the event buffer, the
// DTC setting and the DTC state manager.
#pragma once

#include <functional>
#include <vector>

#include "DemFakes.h"

namespace partfake {
// A call into the event memory: 'F' failed, 'P' passed, 'U' unrobust; the
// event, the memory and the first byte of the environmental data handed on.
struct EvMemCall {
  char what;
  Dem_EventIdType id;
  uint16 memId;
  uint8 data0;
  bool operator==(const EvMemCall& o) const {
    return what == o.what && id == o.id && memId == o.memId && data0 == o.data0;
  }
};
extern std::vector<EvMemCall> evMem;
// Captures made so far; the n-th capture fills its buffer with n.
extern uint8 captureCount;
// Run once at the next call into the event memory.
extern std::function<void()> onEvMem;
}  // namespace partfake

class DemPartTest : public DemTest {
 protected:
  void SetUp() override;
};
