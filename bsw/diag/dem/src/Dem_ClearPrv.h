// Internal names of the clients (Dem_Client.cpp), the clear state machine
// (Dem_ClearDtc.cpp) and the J1939 clear (Dem_J1939Clear.cpp), shared with
// their unit test.
#pragma once

#include "Dem_Cfg_J1939.h"
#include "Dem_Clear.h"
#include "Dem_Prv.h"

// ---- clients ------------------------------------------------------------------
// Request word: high byte the sequence number, low byte bit 0 the cancel,
// bits 1 to 7 the machine asked. Result word: high byte the sequence number
// of the request answered, low byte the result code. A request is in
// progress while the two high bytes differ.
typedef uint16 Dem_ClientRequestType;
typedef uint16 Dem_ClientResultType;
// Selection word: bits 0 to 15 the DTC or group id, 16 to 23 the type, 24
// to 31 the result of the selection.
typedef uint32 Dem_ClientSelectionType;

#define DEM_CLIENT_STATE_NONE 0u
#define DEM_CLIENT_STATE_SELECTED 1u
#define DEM_CLIENT_STATE_REQUESTED 2u

#define DEM_CLIENT_REQUEST_CANCEL 0x01u
#define DEM_CLIENT_REQUEST_CLEAR 0x02u
#define DEM_CLIENT_REQUEST_NEXT 0x0100u

#define DEM_CLIENT_SELECTION_NONE 0u
#define DEM_CLIENT_SELECTION_ALL 1u
#define DEM_CLIENT_SELECTION_GROUP 2u
#define DEM_CLIENT_SELECTION_DTC 3u
#define DEM_CLIENT_SELECTION_VALID 0u
#define DEM_CLIENT_SELECTION_NOT_CALCULATED 4u

#define DEM_CLIENTS 3u

typedef struct {
  uint32 DTC;
  Dem_DTCFormatType DTCFormat;
  Dem_DTCOriginType DTCOrigin;
  Dem_J1939DcmSetClearFilterType J1939DTCTypeFilter;
  uint8 J1939node;
  uint8 client_state;
  Dem_ClientRequestType request;
  Dem_ClientResultType result;
  Dem_ClientSelectionType selection;
} Dem_ClientType;

extern Dem_ClientType Dem_Clients[DEM_CLIENTS];

inline boolean Dem_isClientIdValid(Dem_ClientIdType id) {
  return id == DEM_CLIENT_ID_DCM || id == DEM_CLIENT_ID_J1939;
}
inline uint8 Dem_ClientRequestSequence(Dem_ClientRequestType r) { return static_cast<uint8>(r >> 8u); }
inline boolean Dem_ClientIsRequestInProgress(const Dem_ClientType& c) {
  return (c.request >> 8u) != (c.result >> 8u);
}
inline uint8 Dem_ClientSelectionKind(Dem_ClientSelectionType s) { return static_cast<uint8>(s >> 16u); }
inline uint16 Dem_ClientSelectionId(Dem_ClientSelectionType s) { return static_cast<uint16>(s); }
inline uint8 Dem_ClientSelectionResult(Dem_ClientSelectionType s) { return static_cast<uint8>(s >> 24u); }
inline Dem_ClientSelectionType Dem_ClientSelectionMake(uint8 result, uint8 type, uint16 id) {
  return (static_cast<uint32>(result) << 24u) | (static_cast<uint32>(type) << 16u) | id;
}
// The answer (code) to the client's current request.
void Dem_ClientSetResult(Dem_ClientIdType id, uint8 code);
// Result byte 4: calculated again at the next request.
void Dem_ClientInvalidateSelection(Dem_ClientIdType id);
Dem_ReturnClearDTCType Dem_SelectJ1939Parameters(Dem_ClientIdType ClientId, Dem_J1939DcmSetClearFilterType filter,
                                                 uint8 node);
void Dem_ClientRequestDispatcher_calculateSelection(Dem_ClientIdType id);

// ---- clear state machine ------------------------------------------------------------
#define DEM_CLEAR_MACHINE_IDLE 0u
#define DEM_CLEAR_MACHINE_CLEARING 1u
#define DEM_CLEAR_MACHINE_FINISHING 2u
// Events cleared per Dem cycle.
#define DEM_CLEAR_EVENTS_PER_CYCLE 94u

typedef struct {
  uint16 it;
  uint16 end;
} Dem_DtcIdListIterator;
typedef struct {
  const Dem_DtcIdType* it;
  const Dem_DtcIdType* end;
} Dem_DtcIdListIterator2;

typedef struct {
  uint8 activeClient;
  uint8 machine_state;
  boolean IsNewClearRequest;
  boolean IsClearInterrupted;
  uint16 NumberOfEventsProcessed;
  Dem_DtcIdListIterator DtcIt;
  Dem_EventIdType EvtIt;
  Dem_EventIdListIterator EvtListIt;
  Dem_DtcIdListIterator2 DtcIt2;
} Dem_ClientClearMachineType;

extern Dem_ClientClearMachineType Dem_ClientClearMachine;
extern Dem_ReturnClearDTCType Dem_ClearResult;
extern Dem_EventIdType Dem_PendingClearEventId;

// State 1 starts a request of the client, 2 finishes, 0 ends it.
void Dem_ClientClearMachine_SetClientRequest(Dem_ClientIdType id, uint8 state);
Dem_ReturnClearDTCType Dem_ClearDTCBody(Dem_ClientSelectionType selection, Dem_DTCOriginType origin);
void Dem_ClearSingleDTC(Dem_DtcIdType dtcId, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine);
void Dem_ClearAllDTCs(Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine);
void Dem_DtcsClearDtcInGroup(uint8 groupId, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine);
// FALSE when the budget of this cycle is used up (the event is left as it is).
boolean Dem_ClearDTCsEvents(Dem_EventIdType id, Dem_DTCOriginType origin, Dem_ClientClearMachineType* machine);
// Removes the event's entry from the memory of the origin (primary, mirror).
void Dem_EvMemClearEventAndOrigin(Dem_EventIdType id, Dem_DTCOriginType origin);
void Dem_EvMemGenClearDtcByOccurrenceTime(Dem_DTCOriginType origin);
void Dem_EvMemGenClearOverflow(Dem_DTCOriginType origin);

// ---- J1939 clear -----------------------------------------------------------------------
inline boolean Dem_J1939DcmIsNodeIdValid(uint8 node) { return node < DEM_CFG_J1939_NODES; }
Dem_ReturnClearDTCType Dem_J1939DcmClearDTCBody(Dem_J1939DcmSetClearFilterType filter, uint8 node);
