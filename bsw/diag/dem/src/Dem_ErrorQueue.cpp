// The queue of results reported between pre-initialisation and
// initialisation (and after a shutdown): one entry per event, its latest
// qualified result; processed at initialisation.
#include "Dem_Prv.h"

Dem_ErrorQueueType Dem_ErrorQueue[DEM_CFG_ERROR_QUEUE_SIZE];
Dem_RingBuffer Dem_ErrorQueue_Handler;
Dem_ErrorQueueControlType Dem_ErrorQueueControl;

namespace {

// The ring keeps one slot free: it is empty when the slot after the last
// removed one is the next to fill, full when the next to fill is the last
// removed one.
uint16 Next(uint16 i) { return static_cast<uint16>((i + 1u) % Dem_ErrorQueue_Handler.end); }
boolean IsEmpty() { return Next(Dem_ErrorQueue_Handler.lastEmptyLoc) == Dem_ErrorQueue_Handler.nextEmptyLoc; }
boolean IsFull() { return Dem_ErrorQueue_Handler.lastEmptyLoc == Dem_ErrorQueue_Handler.nextEmptyLoc; }

}  // namespace

void Dem_PreInitErrorQueue(void) {
  Dem_ErrorQueue_Handler.end = DEM_CFG_ERROR_QUEUE_SIZE;
  Dem_ErrorQueue_Handler.lastEmptyLoc = DEM_CFG_ERROR_QUEUE_SIZE - 1u;
  Dem_ErrorQueue_Handler.nextEmptyLoc = 0u;
}

void Dem_ReportErrorStatusEnableQueue(void) {
  Dem_Lock();
  if (!Dem_ErrorQueueControl.isQueueEnabled) {
    Dem_ErrorQueueControl.isQueueEnabled = TRUE;
    Dem_ErrorQueueControl.overflowcounter = 0u;
  }
  Dem_Unlock();
}

// Caller holds the lock.
void Dem_ReportErrorStatusEnqueue(Dem_EventIdType id, Dem_EventStatusType status) {
  for (uint16 i = Next(Dem_ErrorQueue_Handler.lastEmptyLoc); i != Dem_ErrorQueue_Handler.nextEmptyLoc; i = Next(i)) {
    if (Dem_ErrorQueue[i].EventId == id) {
      Dem_ErrorQueue[i].EventStatus = status;
      return;
    }
  }
  if (IsFull()) {
    ++Dem_ErrorQueueControl.overflowcounter;
    Dem_DetReport(DEM_SID_ERRORQUEUE, Dem_ErrorQueueControl.overflowcounter);
    return;
  }
  Dem_ErrorQueue[Dem_ErrorQueue_Handler.nextEmptyLoc] = Dem_ErrorQueueType{status, id};
  Dem_ErrorQueue_Handler.nextEmptyLoc = Next(Dem_ErrorQueue_Handler.nextEmptyLoc);
}

void Dem_ReportErrorStatusDisableQueue(void) {
  while (Dem_ErrorQueueControl.isQueueEnabled) {
    Dem_Lock();
    if (IsEmpty()) {
      Dem_ErrorQueueControl.isQueueEnabled = FALSE;
      Dem_ErrorQueueControl.overflowcounter = 0u;
      Dem_Unlock();
      return;
    }
    Dem_ErrorQueue_Handler.lastEmptyLoc = Next(Dem_ErrorQueue_Handler.lastEmptyLoc);
    const Dem_ErrorQueueType entry = Dem_ErrorQueue[Dem_ErrorQueue_Handler.lastEmptyLoc];
    Dem_Unlock();
    if (Dem_isOperationCycleStarted(Dem_EvtGetOperationCycleId(entry.EventId))) {
      Dem_EvtProcessPassedAndFailed(entry.EventId, entry.EventStatus);
    } else {
      Dem_Lock();
      Dem_EvtRequestResetFailureFilter(entry.EventId, TRUE);
      Dem_Unlock();
    }
    if (Dem_DistMemIsReportFailedNecessary(entry.EventId, entry.EventStatus)) {
      Dem_DistMemReportFailed(entry.EventId);
    }
  }
}
