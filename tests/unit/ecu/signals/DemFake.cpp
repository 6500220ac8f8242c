/*
 * Both reporting functions append to one shared list, and the variant without debug data stores
 * zeros, so tests can compare whole entries in order.
 */
#include "DemFake.h"

namespace demfake {
std::vector<Report> g_reports;
}

using demfake::g_reports;

extern "C" {
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  g_reports.push_back({EventId, EventStatus, 0u, 0u});
}
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                      Dem_DebugDataType debug0, Dem_DebugDataType debug1) {
  g_reports.push_back({EventId, EventStatus, debug0, debug1});
}
}
