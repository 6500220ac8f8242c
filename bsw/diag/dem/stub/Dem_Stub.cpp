// Stand-in for the diagnostic event manager until it lands: its main function
// does nothing. Monitor reports are kept in a small ring (the last 64, with
// their environment data), so that tests and tools can read what the
// monitors reported from the process's memory.
#include "Dem.h"
#include "vecu_Stub.h"

extern "C" {
// One report: event id, status, the two environment data bytes.
typedef struct {
  Dem_EventIdType EventId;
  Dem_EventStatusType EventStatus;
  Dem_DebugDataType Debug0;
  Dem_DebugDataType Debug1;
} Dem_StubReportType;

#define DEM_STUB_REPORTS 64u
Dem_StubReportType Dem_StubReports[DEM_STUB_REPORTS];
// Number of reports so far; the next one goes to entry count % 64.
uint32 Dem_StubReportCount;
}

namespace {
void Keep(Dem_EventIdType EventId, Dem_EventStatusType EventStatus, Dem_DebugDataType debug0,
          Dem_DebugDataType debug1) {
  Dem_StubReportType& r = Dem_StubReports[Dem_StubReportCount % DEM_STUB_REPORTS];
  r.EventId = EventId;
  r.EventStatus = EventStatus;
  r.Debug0 = debug0;
  r.Debug1 = debug1;
  ++Dem_StubReportCount;
}
}  // namespace

extern "C" void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  VECU_STUB_RECORD();
  Keep(EventId, EventStatus, 0u, 0u);
}

extern "C" void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                                 Dem_DebugDataType debug0, Dem_DebugDataType debug1) {
  VECU_STUB_RECORD();
  Keep(EventId, EventStatus, debug0, debug1);
}

VECU_STUB_VOID(Dem_MainFunction)
VECU_STUB_IGNORE(Dem_PreInit, const Dem_ConfigType*)
VECU_STUB_VOID(Dem_Init)
VECU_STUB_ANSWER(Std_ReturnType, Dem_SetOperationCycleState, E_NOT_OK, uint8, Dem_OperationCycleStateType)
VECU_STUB_VOID(Dem_Shutdown)
