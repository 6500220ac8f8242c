// The clients that clear diagnostic information: the diagnostic
// communication manager (1) and the J1939 diagnostics (2). A client selects
// what to clear, then requests; the dispatcher in the Dem main function
// checks the selection and hands the request to the clear state machine,
// and the client's next call collects the answer.
//
// The handshake needs no lock: the services write only a client's request
// word and state, the Dem main function only its result and selection.
#include "Dem_ClearPrv.h"

// Holds the requests of both clients and turns them into work for the clear machine. A selection
// service stores the parameters, Dem_ClientClear raises the sequence number in the request word,
// and the dispatcher checks the request and starts the machine or answers it directly. The answer
// carries the same sequence number, which is how the client's next call sees that it is done.
// Client ids index the array directly, and id 0 means no client.
Dem_ClientType Dem_Clients[DEM_CLIENTS];

namespace {
// Service ids for Dem_DetReport. Dem_ClientSelect reports kSidSelectDTC for both selection
// services, while Dem_ClientClear gets the id from its caller.
constexpr uint8 kSidSelectDTC = 0xB7u;
constexpr uint8 kSidClearDTC = 0x23u;
constexpr uint8 kSidJ1939ClearDTC = 0x95u;

// Origin 0 is stored as secondary memory. Comparisons with the stored origin must use this mapping
// too, or a repeated call with origin 0 would look like a new selection and cancel its own
// request.
Dem_DTCOriginType StoredOrigin(Dem_DTCOriginType origin) {
  return origin == 0u ? Dem_DTCOriginType{DEM_DTC_ORIGIN_SECONDARY_MEMORY} : origin;
}

// Stores what a selection service was given, by the rules of the client
// states; `store` writes the client's parameters.
template <typename Store>
Dem_ReturnClearDTCType Dem_ClientSelect(Dem_ClientIdType id, Store store) {
  Dem_ClientType& c = Dem_Clients[id];
  const boolean inProgress = Dem_ClientIsRequestInProgress(c);
  switch (c.client_state) {
    case DEM_CLIENT_STATE_NONE:
      // After a cancel the old parameters stay until the Dem main function has answered, since the
      // machine may still be reading them.
      if (inProgress) {
        return DEM_CLEAR_BUSY;
      }
      store(c);
      c.client_state = DEM_CLIENT_STATE_SELECTED;
      return DEM_CLEAR_OK;
    case DEM_CLIENT_STATE_SELECTED:
      // SELECTED is entered only when no request is running, so this means that the client data
      // are inconsistent.
      if (inProgress) {
        Dem_DetReport(kSidSelectDTC, DEM_E_WRONG_CONFIGURATION);
        return DEM_CLEAR_BUSY;
      }
      store(c);
      return DEM_CLEAR_OK;
    // Request 0x0102 becomes 0x0203: next sequence number, clear bit kept, cancel bit added. The
    // new parameters are not stored yet, so the caller has to select again.
    default:
      // A new selection cancels the running request.
      c.request = static_cast<Dem_ClientRequestType>(c.request + DEM_CLIENT_REQUEST_NEXT + DEM_CLIENT_REQUEST_CANCEL);
      c.client_state = DEM_CLIENT_STATE_NONE;
      return DEM_CLEAR_BUSY;
  }
}

// Starts a request for the clear machine, reports its progress, or hands
// out its answer once.
Dem_ReturnClearDTCType Dem_ClientClear(Dem_ClientIdType id, uint8 sid) {
  Dem_ClientType& c = Dem_Clients[id];
  if (c.client_state == DEM_CLIENT_STATE_SELECTED) {
    // Clears the old low byte, including a cancel bit, and counts up: 0x0203 becomes 0x0302. After
    // 0xFF the sequence number wraps to 0, which does no harm because it is only compared for
    // equality.
    c.request = static_cast<Dem_ClientRequestType>(((c.request & 0xFF00u) + DEM_CLIENT_REQUEST_NEXT) |
                                                   DEM_CLIENT_REQUEST_CLEAR);
    c.client_state = DEM_CLIENT_STATE_REQUESTED;
    return DEM_CLEAR_PENDING;
  }
  if (c.client_state != DEM_CLIENT_STATE_NONE && c.client_state != DEM_CLIENT_STATE_REQUESTED) {
    Dem_DetReport(sid, DEM_E_WRONG_CONFIGURATION);
    return DEM_CLEAR_FAILED;
  }
  // With request 0x0302 the client waits until the high byte of the result is 0x03 as well.
  if (Dem_ClientIsRequestInProgress(c)) {
    return DEM_CLEAR_PENDING;
  }
  // The answer is given once; a further call with the same parameters starts a new clear.
  c.client_state = DEM_CLIENT_STATE_SELECTED;
  return static_cast<Dem_ReturnClearDTCType>(c.result & 0xFFu);
}
}  // namespace

void Dem_ClientSetResult(Dem_ClientIdType id, uint8 code) {
  Dem_ClientType& c = Dem_Clients[id];
  // Copies the sequence number of the request, which ends the "in progress" condition.
  c.result = static_cast<Dem_ClientResultType>((c.request & 0xFF00u) | code);
}

void Dem_ClientInvalidateSelection(Dem_ClientIdType id) {
  Dem_ClientType& c = Dem_Clients[id];
  // Only the top byte changes: 0x00030005 becomes 0x04030005.
  c.selection = (c.selection & 0x00FFFFFFu) | (static_cast<uint32>(DEM_CLIENT_SELECTION_NOT_CALCULATED) << 24u);
}

Dem_ReturnClearDTCType Dem_SelectJ1939Parameters(Dem_ClientIdType ClientId, Dem_J1939DcmSetClearFilterType filter,
                                                 uint8 node) {
  if (!Dem_isClientIdValid(ClientId)) {
    return DEM_CLEAR_WRONG_DTC;
  }
  return Dem_ClientSelect(ClientId, [&](Dem_ClientType& c) {
    c.J1939DTCTypeFilter = filter;
    c.J1939node = node;
  });
}

void Dem_ClientRequestDispatcher_calculateSelection(Dem_ClientIdType id) {
  Dem_ClientType& c = Dem_Clients[id];
  // A selection is worked out once per request and kept while the machine runs over several
  // cycles.
  if (Dem_ClientSelectionResult(c.selection) != DEM_CLIENT_SELECTION_NOT_CALCULATED) {
    return;
  }
  Dem_DTCOriginType origin = c.DTCOrigin;
  uint8 type = DEM_CLIENT_SELECTION_NONE;
  uint16 index = 0u;
  uint8 result = DEM_CLEAR_WRONG_DTC;
  // The tests go from the widest choice to the narrowest. All DTCs give 0x00010000, group 2 gives
  // 0x00020002 and DTC id 5 gives 0x00030005. The DTC format matters only for a single DTC.
  if (!Dem_EvMemIsDtcOriginValid(&origin)) {
    result = DEM_CLEAR_WRONG_DTCORIGIN;
  } else if (c.DTC == DEM_DTC_GROUP_ALL_DTCS) {
    type = DEM_CLIENT_SELECTION_ALL;
    result = DEM_CLIENT_SELECTION_VALID;
  } else if (const uint8 group = Dem_DtcGroupIdFromDtcGroupCode(c.DTC); group != 0u) {
    type = DEM_CLIENT_SELECTION_GROUP;
    index = group;
    result = DEM_CLIENT_SELECTION_VALID;
  } else if (const Dem_DtcIdType dtc = Dem_DtcIdFromDtcCode(c.DTC);
             Dem_isDtcIdValid(dtc) && c.DTCFormat != DEM_DTC_FORMAT_OBD) {
    type = DEM_CLIENT_SELECTION_DTC;
    index = dtc;
    result = DEM_CLIENT_SELECTION_VALID;
  }
  c.selection = Dem_ClientSelectionMake(result, type, index);
}

// On zeroed client data the cancel stores a selection and so takes both clients to SELECTED. The
// invalidation is needed because a zeroed selection word reads as valid but has no kind, and the
// clear would end with DEM_CLEAR_WRONG_DTC.
void Dem_ClearDtcInit(void) {
  Dem_DcmCancelOperation();
  Dem_ClientInvalidateSelection(DEM_CLIENT_ID_DCM);
}

void Dem_ClientRequestDispatcher_main(void) {
  // Client 1 comes first: if both ask in the same cycle while the machine is idle, client 1 gets
  // it and client 2 is answered DEM_CLEAR_BUSY.
  for (Dem_ClientIdType id = DEM_CLIENT_ID_DCM; id <= DEM_CLIENT_ID_J1939; ++id) {
    Dem_ClientType& c = Dem_Clients[id];
    if (!Dem_ClientIsRequestInProgress(c)) {
      continue;
    }
    // One copy, so that the cancel and clear tests below judge the same request word.
    const Dem_ClientRequestType request = c.request;
    const boolean machineWorksForClient = Dem_ClientClearMachine.activeClient == id;
    // A cancelled request the machine is working on is left to Dem_ClearMainFunction, which also
    // has to release the machine.
    if ((request & DEM_CLIENT_REQUEST_CANCEL) != 0u && !machineWorksForClient) {
      Dem_ClientSetResult(id, DEM_CLEAR_FAILED);
      continue;
    }
    // Only client 1 clears by DTC selection; for client 2 the machine reads the filter and node
    // directly.
    if (id == DEM_CLIENT_ID_DCM) {
      Dem_ClientRequestDispatcher_calculateSelection(id);
      const uint8 selected = Dem_ClientSelectionResult(c.selection);
      if (selected != DEM_CLIENT_SELECTION_VALID) {
        // Apart from the valid and not-calculated marks, the selection result is itself a clear
        // return code and can be passed on as the answer.
        Dem_ClientSetResult(id, selected);
        Dem_ClientInvalidateSelection(id);
        continue;
      }
    }
    // The mask leaves out the cancel bit, so only the requested operation is compared.
    if ((request & 0xFEu) != DEM_CLIENT_REQUEST_CLEAR) {
      continue;
    }
    if (Dem_ClientClearMachine.activeClient == 0u) {
      Dem_ClientClearMachine_SetClientRequest(id, DEM_CLEAR_MACHINE_CLEARING);
    } else if (!machineWorksForClient) {
      Dem_ClientSetResult(id, DEM_CLEAR_BUSY);
      // The selection was made for this request only: the next one may
      // name other DTCs with the same call.
      if (id == DEM_CLIENT_ID_DCM) {
        Dem_ClientInvalidateSelection(id);
      }
    }
  }
}

extern "C" {

Dem_ReturnClearDTCType Dem_SelectDTC(Dem_ClientIdType ClientId, uint32 DTC, Dem_DTCFormatType DTCFormat,
                                     Dem_DTCOriginType DTCOrigin) {
  if (!Dem_isClientIdValid(ClientId)) {
    return DEM_CLEAR_WRONG_DTC;
  }
  return Dem_ClientSelect(ClientId, [&](Dem_ClientType& c) {
    c.DTC = DTC;
    c.DTCFormat = DTCFormat;
    c.DTCOrigin = StoredOrigin(DTCOrigin);
  });
}

Dem_ReturnClearDTCType Dem_ClearDTC_4_3(Dem_ClientIdType ClientId) {
  if (!Dem_isClientIdValid(ClientId)) {
    return DEM_CLEAR_WRONG_DTC;
  }
  return Dem_ClientClear(ClientId, kSidClearDTC);
}

Dem_ReturnClearDTCType Dem_ClearDTC(uint32 DTC, Dem_DTCFormatType DTCFormat, Dem_DTCOriginType DTCOrigin) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSidClearDTC, DEM_E_UNINIT);
    return DEM_CLEAR_FAILED;
  }
  const Dem_ClientType& c = Dem_Clients[DEM_CLIENT_ID_DCM];
  // Repeated calls with the same arguments only poll. Changed arguments during a running request
  // cancel it, and the caller gets DEM_CLEAR_BUSY.
  if (c.DTC != DTC || c.DTCFormat != DTCFormat || c.DTCOrigin != StoredOrigin(DTCOrigin)) {
    const Dem_ReturnClearDTCType selected = Dem_SelectDTC(DEM_CLIENT_ID_DCM, DTC, DTCFormat, DTCOrigin);
    if (selected != DEM_CLEAR_OK) {
      return selected;
    }
  }
  return Dem_ClearDTC_4_3(DEM_CLIENT_ID_DCM);
}

Dem_ReturnClearDTCType Dem_DcmCheckClearParameter(uint32 DTC, Dem_DTCFormatType DTCFormat,
                                                  Dem_DTCOriginType DTCOrigin) {
  if (!Dem_EvMemIsDtcOriginValid(&DTCOrigin)) {
    return DEM_CLEAR_WRONG_DTCORIGIN;
  }
  if (DTCFormat == DEM_DTC_FORMAT_UDS &&
      (DTC == DEM_DTC_GROUP_ALL_DTCS || Dem_DtcGroupIdFromDtcGroupCode(DTC) != 0u ||
       Dem_isDtcIdValid(Dem_DtcIdFromDtcCode(DTC)))) {
    return DEM_CLEAR_OK;
  }
  return DEM_CLEAR_WRONG_DTC;
}

// A client with a running request has it cancelled. Otherwise the placeholder parameters are
// stored, so the next Dem_ClearDTC finds a difference and selects anew.
void Dem_DcmCancelOperation(void) {
  for (Dem_ClientIdType id = DEM_CLIENT_ID_DCM; id <= DEM_CLIENT_ID_J1939; ++id) {
    (void)Dem_SelectDTC(id, DEM_CLIENT_NO_DTC, DEM_CLIENT_NO_FORMAT, 0u);
  }
}

Dem_ReturnClearDTCType Dem_J1939DcmClearDTC_4_3(Dem_J1939DcmSetClearFilterType DTCTypeFilter, uint8 node,
                                                Dem_ClientIdType ClientId) {
  if (!Dem_isClientIdValid(ClientId)) {
    return DEM_CLEAR_WRONG_DTC;
  }
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    // Before the first initialisation no client is set up: the request
    // would be answered as done without a clear.
    Dem_DetReport(kSidJ1939ClearDTC, DEM_E_UNINIT);
    return DEM_CLEAR_FAILED;
  }
  if ((DTCTypeFilter != DEM_J1939DTC_CLEAR_ALL && DTCTypeFilter != DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE) ||
      !Dem_J1939DcmIsNodeIdValid(node)) {
    return DEM_CLEAR_FAILED;
  }
  const Dem_ClientType& c = Dem_Clients[ClientId];
  // Zeroed data already match filter 0 and node 0; such a first call needs no selection because
  // initialisation has left the client in SELECTED.
  if (c.J1939DTCTypeFilter != DTCTypeFilter || c.J1939node != node) {
    const Dem_ReturnClearDTCType selected = Dem_SelectJ1939Parameters(ClientId, DTCTypeFilter, node);
    if (selected != DEM_CLEAR_OK) {
      return selected;
    }
  }
  return Dem_ClientClear(ClientId, kSidJ1939ClearDTC);
}

Dem_ReturnClearDTCType Dem_J1939DcmClearDTC(Dem_J1939DcmSetClearFilterType DTCTypeFilter, uint8 node) {
  return Dem_J1939DcmClearDTC_4_3(DTCTypeFilter, node, DEM_CLIENT_ID_J1939);
}

}  // extern "C"
