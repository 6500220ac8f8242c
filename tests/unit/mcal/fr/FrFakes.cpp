/*
 * Keeps each error and event report made through the two C functions in lists under one mutex,
 * from which tests take copies until Clear empties them.
 */
#include "FrFakes.h"

#include <mutex>

#include "Dem_Types.h"
#include "FakeVm.h"
#include "Std_Types.h"

namespace frfake {
namespace {

struct State {
  std::mutex lock;
  std::vector<Report> det, dem;
};

State& S() {
  // Built on first use and never deleted, so reports made during static construction or
  // destruction still find it.
  static State* s = new State;
  return *s;
}

// The cluster and its callers exclude each other through the global
// section, as with the library.
struct SectionLocks {
  SectionLocks() { fakevm::SetGlobalSectionLock(true); }
};
// Priority 102 runs this before globals of default priority are constructed.
__attribute__((init_priority(102))) SectionLocks g_sectionLocks;

}  // namespace

std::vector<Report> DetReports() {
  std::lock_guard<std::mutex> l(S().lock);
  return S().det;
}

std::vector<Report> DemReports() {
  std::lock_guard<std::mutex> l(S().lock);
  return S().dem;
}

void Clear() {
  fakevm::ClearRecords();
  std::lock_guard<std::mutex> l(S().lock);
  S().det.clear();
  S().dem.clear();
}

}  // namespace frfake

extern "C" {

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  std::lock_guard<std::mutex> l(frfake::S().lock);
  frfake::S().det.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  std::lock_guard<std::mutex> l(frfake::S().lock);
  // Unused fields are zero so whole records compare equal: event 79 with status 1 is {79, 1, 0,
  // 0}.
  frfake::S().dem.push_back({EventId, EventStatus, 0, 0});
}

}  // extern "C"
