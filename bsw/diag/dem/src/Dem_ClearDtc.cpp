// The one clear state machine of all clients. It runs in the Dem main
// function: one clear step a cycle with a budget of events, resumed where
// the budget stopped it; then it waits until the NVRAM blocks the clear
// emptied are written, and answers the client.
#include <cstring>

#include "Dem_ClearPrv.h"

// Carries out one clear at a time for the active client. Dem_ClearMainFunction calls a clear body
// each cycle while the machine is clearing, and the body walks all events, the DTCs of a group or
// the events of one DTC. The iterators in Dem_ClientClearMachine keep their place between cycles,
// and IsClearInterrupted tells the callers that the budget ran out. Once the walk is complete the
// machine waits for NVRAM, then stores the result for the client and becomes idle.
Dem_ClientClearMachineType Dem_ClientClearMachine;
Dem_ReturnClearDTCType Dem_ClearResult;
Dem_EventIdType Dem_PendingClearEventId;

namespace {
// Every event may be cleared in this ECU.
constexpr boolean Dem_EvtClearEventAllowed(Dem_EventIdType) { return TRUE; }

// The end of a clear over primary memory: status bytes and indicator
// attributes are written as cleared.
void Dem_ClearMarkEventBlocks() {
  Dem_NvMClearBlockByWrite(DEM_NVM_ID_EVENT_STATUS);
  Dem_NvMClearBlockByWrite(DEM_NVM_ID_INDICATOR);
}
}  // namespace

// Id 0 stands for no event being cleared, so it is never reported as pending. The answer is TRUE
// only during the calls Dem_ClearDTCsEvents makes for that event.
boolean Dem_IsPendingClearEvent(Dem_EventIdType id) { return id != 0u && id == Dem_PendingClearEventId; }

void Dem_ClientClearMachine_SetClientRequest(Dem_ClientIdType id, uint8 state) {
  Dem_ClientClearMachineType& m = Dem_ClientClearMachine;
  switch (state) {
    case DEM_CLEAR_MACHINE_CLEARING:
      // Makes the first clear step start its iterators anew instead of resuming where the previous
      // request left them.
      m.IsNewClearRequest = TRUE;
      m.activeClient = id;
      // Reset for each request, so that a write failure of an earlier clear does not turn this one
      // into a memory error.
      Dem_NvMAnyClearFailed = FALSE;
      m.machine_state = DEM_CLEAR_MACHINE_CLEARING;
      break;
    case DEM_CLEAR_MACHINE_FINISHING:
      m.machine_state = DEM_CLEAR_MACHINE_FINISHING;
      break;
    case DEM_CLEAR_MACHINE_IDLE:
      // Forces the DTC selection to be worked out again for the next request; activeClient 0 then
      // frees the machine for either client.
      Dem_ClientInvalidateSelection(id);
      m.activeClient = 0u;
      m.machine_state = DEM_CLEAR_MACHINE_IDLE;
      break;
    default:
      break;
  }
}

void Dem_ClearMainFunction(void) {
  Dem_ClientClearMachineType& m = Dem_ClientClearMachine;
  if (m.machine_state == DEM_CLEAR_MACHINE_IDLE || !Dem_isClientIdValid(m.activeClient)) {
    return;
  }
  const Dem_ClientIdType id = m.activeClient;
  const Dem_ClientType& c = Dem_Clients[id];
  // Looked at in both working states, so a cancel also ends the wait for NVRAM. Events already
  // cleared stay cleared.
  if ((c.request & DEM_CLIENT_REQUEST_CANCEL) != 0u) {
    Dem_ClientSetResult(id, DEM_CLEAR_FAILED);
    Dem_ClientClearMachine_SetClientRequest(id, DEM_CLEAR_MACHINE_IDLE);
    return;
  }
  if (m.machine_state == DEM_CLEAR_MACHINE_CLEARING) {
    Dem_ClearResult = (id == DEM_CLIENT_ID_J1939) ? Dem_J1939DcmClearDTCBody(c.J1939DTCTypeFilter, c.J1939node)
                                                  : Dem_ClearDTCBody(c.selection, c.DTCOrigin);
    // Reset only after the body has run: all DTCs of a group visited in the first step still need
    // to see it as TRUE.
    m.IsNewClearRequest = FALSE;
    if (Dem_ClearResult != DEM_CLEAR_PENDING) {
      Dem_ClientClearMachine_SetClientRequest(id, DEM_CLEAR_MACHINE_FINISHING);
    }
  }
  // Tested again rather than with else, so a clear with nothing left to write is answered in the
  // same cycle.
  if (m.machine_state == DEM_CLEAR_MACHINE_FINISHING) {
    // Only a successful clear waits for its blocks; any other result is passed on at once.
    if (Dem_ClearResult == DEM_CLEAR_OK && Dem_NvMIsClearPending()) {
      return;
    }
    if (Dem_NvMAnyClearFailed) {
      Dem_ClearResult = DEM_CLEAR_MEMORY_ERROR;
    }
    // The result goes in before the machine is released, while id is still the active client.
    Dem_ClientSetResult(id, Dem_ClearResult);
    Dem_ClientClearMachine_SetClientRequest(id, DEM_CLEAR_MACHINE_IDLE);
  }
}

Dem_ReturnClearDTCType Dem_ClearDTCBody(Dem_ClientSelectionType selection, Dem_DTCOriginType origin) {
  Dem_ClientClearMachineType* m = &Dem_ClientClearMachine;
  // The budget counts per cycle, so the count and the interrupted mark start fresh at each step
  // while the iterators stay.
  m->IsClearInterrupted = FALSE;
  m->NumberOfEventsProcessed = 0u;
  switch (Dem_ClientSelectionKind(selection)) {
    case DEM_CLIENT_SELECTION_ALL:
      Dem_ClearAllDTCs(origin, m);
      if (m->IsClearInterrupted) {
        return DEM_CLEAR_PENDING;
      }
      // Occurrence order and overflow belong to a memory as a whole, so they are reset only when
      // all its DTCs are cleared, and only once the walk is complete.
      Dem_EvMemGenClearDtcByOccurrenceTime(origin);
      Dem_EvMemGenClearOverflow(origin);
      return DEM_CLEAR_OK;
    case DEM_CLIENT_SELECTION_GROUP:
      Dem_DtcsClearDtcInGroup(static_cast<uint8>(Dem_ClientSelectionId(selection)), origin, m);
      break;
    case DEM_CLIENT_SELECTION_DTC:
      Dem_ClearSingleDTC(Dem_ClientSelectionId(selection), origin, m);
      break;
    default:
      return DEM_CLEAR_WRONG_DTC;
  }
  return m->IsClearInterrupted ? DEM_CLEAR_PENDING : DEM_CLEAR_OK;
}

void Dem_ClearAllDTCs(Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine) {
  if (machine->IsNewClearRequest) {
    machine->EvtIt = 1u;
  }
  // Mirror memory only loses its entries: event status is not touched, and the walk runs to the
  // end in one cycle without using the budget.
  if (origin == DEM_DTC_ORIGIN_MIRROR_MEMORY) {
    for (; Dem_isEventIdValid(machine->EvtIt); ++machine->EvtIt) {
      Dem_EvMemClearEventAndOrigin(machine->EvtIt, origin);
    }
    return;
  }
  // With 200 events that all count, the steps clear 94, 94 and 12. An interrupted step leaves
  // EvtIt on the event not yet cleared, which is the first one of the next cycle.
  for (; Dem_isEventIdValid(machine->EvtIt); ++machine->EvtIt) {
    if (!Dem_ClearDTCsEvents(machine->EvtIt, origin, machine)) {
      return;
    }
  }
  Dem_ClearMarkEventBlocks();
  Dem_NodeRecheckOnClear();
  Dem_StoCoTriggerGoodCheck();
}

void Dem_ClearSingleDTC(Dem_DtcIdType dtcId, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine) {
  // In a group clear the iterator is still valid only if the last step stopped inside this DTC,
  // which is then resumed. After a finished DTC it is exhausted, so the next DTC gets its own
  // list.
  if (machine->IsNewClearRequest || !Dem_EventIdListIteratorIsValid(&machine->EvtListIt)) {
    machine->EvtListIt = Dem_EventIdListIteratorNewFromDtcId(dtcId);
  }
  Dem_EventIdListIterator* it = &machine->EvtListIt;
  if (origin == DEM_DTC_ORIGIN_MIRROR_MEMORY) {
    for (; Dem_EventIdListIteratorIsValid(it); Dem_EventIdListIteratorNext(it)) {
      Dem_EvMemClearEventAndOrigin(Dem_EventIdListIteratorCurrent(it), origin);
    }
    return;
  }
  for (; Dem_EventIdListIteratorIsValid(it); Dem_EventIdListIteratorNext(it)) {
    if (!Dem_ClearDTCsEvents(Dem_EventIdListIteratorCurrent(it), origin, machine)) {
      return;
    }
  }
  Dem_ClearMarkEventBlocks();
}

void Dem_DtcsClearDtcInGroup(uint8 groupId, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine) {
  if (machine->IsNewClearRequest) {
    Dem_DtcIdType first = 0u;
    Dem_DtcIdType last = 0u;
    if (!Dem_DtcIdListIteratorNewFromDtcGroup(&first, &last, groupId)) {
      // An empty range makes later steps do nothing as well; the clear then ends as DEM_CLEAR_OK.
      machine->DtcIt = {0u, 0u};
      return;
    }
    // The end is exclusive: DTC ids 5 to 7 give {5, 8}.
    machine->DtcIt = {first, static_cast<uint16>(last + 1u)};
  }
  for (; machine->DtcIt.it < machine->DtcIt.end; ++machine->DtcIt.it) {
    Dem_ClearSingleDTC(machine->DtcIt.it, origin, machine);
    // Leaves before the increment, so the next cycle comes back to the same DTC.
    if (machine->IsClearInterrupted) {
      return;
    }
  }
}

boolean Dem_ClearDTCsEvents(Dem_EventIdType id, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine) {
  if (!Dem_EvtClearEventAllowed(id)) {
    return TRUE;
  }
  // Events without a DTC are cleared along with primary memory.
  const boolean withoutDtcInPrimary = origin == DEM_DTC_ORIGIN_PRIMARY_MEMORY && !Dem_EventIdIsDtcAssigned(id);
  if (!Dem_EventUsesOrigin(id, origin) && !withoutDtcInPrimary) {
    return TRUE;
  }
  // Checked after the skips above, so only events that are really cleared use up the budget.
  if (machine->NumberOfEventsProcessed >= DEM_CLEAR_EVENTS_PER_CYCLE) {
    machine->IsClearInterrupted = TRUE;
    return FALSE;
  }
  ++machine->NumberOfEventsProcessed;
  Dem_PendingClearEventId = id;
  Dem_EvBuffClear(id);
  Dem_EvMemClearEventAndOrigin(id, origin);
  Dem_ClearEvent(id);
  Dem_PendingClearEventId = 0u;
  return TRUE;
}

void Dem_EvMemClearEventAndOrigin(Dem_EventIdType id, Dem_DTCOriginType origin) {
  const uint8 memId = Dem_EvMemGetMemIdForDTCOrigin(origin);
  // An origin without a memory is ignored silently.
  if (memId != DEM_EVMEM_INVALID_MEMID) {
    Dem_EvMemClearEvent(id, memId);
  }
}

void Dem_EvMemGenClearDtcByOccurrenceTime(Dem_DTCOriginType origin) {
  if (origin != DEM_DTC_ORIGIN_PRIMARY_MEMORY) {
    return;
  }
  // The lock keeps others that take it from seeing the list partly zeroed.
  Dem_Lock();
  std::memset(Dem_GenericNvData.DtcIdsByOccurrenceTime, 0, sizeof Dem_GenericNvData.DtcIdsByOccurrenceTime);
  Dem_Unlock();
  Dem_NvMClearBlockByWrite(DEM_NVM_ID_GENERIC);
}

void Dem_EvMemGenClearOverflow(Dem_DTCOriginType origin) {
  // Keeps the index within the five flags.
  if (origin < DEM_DTC_ORIGIN_COUNT) {
    Dem_GenericNvData.Overflow[origin] = FALSE;
    Dem_NvMClearBlockByWrite(DEM_NVM_ID_GENERIC);
  }
}
