// The project's read functions of the environmental data elements, and the
// readers of the event-memory entry a record is read from. The vehicle
// signals behind the placeholders do not exist on this ECU: they give no
// value, and their bytes are stored as 0xFF filler.
#include <cstring>

#include "Dem.h"
#include "Dem_Cfg.h"
#include "StbM.h"

namespace {
// Seconds and nanoseconds of time base 0 as the time service gives them
// (zero when it has none), least significant byte first.
void WriteTimeStamp(uint8* buffer, bool seconds) {
  StbM_TimeStampType ts{};
  StbM_UserDataType ud{};
  (void)StbM_GetCurrentTime(0u, &ts, &ud);
  const uint32 v = seconds ? ts.seconds : ts.nanoseconds;
  for (uint8 i = 0u; i < 4u; ++i) {
    buffer[i] = static_cast<uint8>(v >> (8u * i));
  }
}
}  // namespace

extern "C" {

Std_ReturnType YWQ_DemReadVehicleSpeed(uint8*) { return E_NOT_OK; }
Std_ReturnType YWQ_DemReadIgnitionCycles(uint8*) { return E_NOT_OK; }
Std_ReturnType YWQ_DemReadMilage(uint8*) { return E_NOT_OK; }
Std_ReturnType YWQ_DemReadTemperaturOut(uint8*) { return E_NOT_OK; }
Std_ReturnType YWQ_DemReadTemperaturEngine(uint8*) { return E_NOT_OK; }
Std_ReturnType YWQ_DemReadOccurenceCounter(uint8*) { return E_NOT_OK; }

Std_ReturnType YWQ_DemReadTimeStampSeconds(uint8* Buffer) {
  WriteTimeStamp(Buffer, true);
  return E_OK;
}

Std_ReturnType YWQ_DemReadTimeStampNanoSeconds(uint8* Buffer) {
  WriteTimeStamp(Buffer, false);
  return E_OK;
}

}  // extern "C"

Std_ReturnType Dem_ReadOccCtr(uint8* Buffer, const Dem_InternalEnvData* internalData) {
  const Dem_EvMemEventMemoryType* rec = internalData->evMemLocation;
  Buffer[0] = (rec != nullptr) ? rec->OccurrenceCounter : 0u;
  return E_OK;
}

// The aging counter is reported as stored.
Std_ReturnType Dem_ReadAgingCtr(uint8* Buffer, const Dem_InternalEnvData* internalData) {
  const Dem_EvMemEventMemoryType* rec = internalData->evMemLocation;
  Buffer[0] = (rec != nullptr) ? rec->AgingCounter : 0u;
  return E_OK;
}

Std_ReturnType Dem_ReadEventStatusByte(uint8* Buffer, const Dem_InternalEnvData* internalData) {
  return Dem_GetEventStatus(internalData->eventId, Buffer);
}
