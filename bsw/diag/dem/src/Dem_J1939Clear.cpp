// The clear step of the J1939 client (DM3): the DTCs of a node whose status
// the filter takes are cleared one by one through the clear state machine,
// with its budget, resumed where it stopped.
#include "Dem_ClearPrv.h"

namespace {
// Walks the DTC ids mapped to one node and clears those whose status byte passes the filter. The
// position is kept in the shared clear machine, so a call that returns DEM_CLEAR_PENDING is
// repeated and goes on from there.
constexpr uint8 kSidJ1939NodeIterator = 228u;

void Dem_J1939DtcIdListIteratorNewFromJ1939NodeID(Dem_DtcIdListIterator2* it, uint8 node) {
  if (!Dem_J1939DcmIsNodeIdValid(node)) {
    Dem_DetReport(kSidJ1939NodeIterator, DEM_E_WRONG_CONFIGURATION);
    *it = {nullptr, nullptr};
    return;
  }
  const Dem_J1939NodeIDMapToDtcIdType& row = Dem_J1939NodeIDMapToDtcId[node];
  *it = {row.mappingTable, row.mappingTable + row.length};
}

inline boolean Dem_J1939DtcIdListIteratorIsValid(const Dem_DtcIdListIterator2* it) { return it->it != it->end; }

inline boolean Dem_Bit8IsBitSet(uint8 value, uint8 bit) { return ((value >> bit) & 1u) != 0u; }
inline boolean Dem_ISO14229ByteIsTestFailed(uint8 b) { return Dem_Bit8IsBitSet(b, 0u); }
inline boolean Dem_ISO14229ByteIsConfirmedDTC(uint8 b) { return Dem_Bit8IsBitSet(b, 3u); }
inline boolean Dem_ISO14229ByteIsWarningIndicatorRequested(uint8 b) { return Dem_Bit8IsBitSet(b, 7u); }

// Previously active means confirmed, but neither failed now nor requesting the warning indicator:
// 0x08 qualifies. Any other filter value selects the active ones, such as 0x09 or 0x88.
boolean Dem_J1939DcmClearFilterTakes(Dem_J1939DcmSetClearFilterType filter, Dem_UdsStatusByteType st) {
  if (filter == DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE) {
    return Dem_ISO14229ByteIsConfirmedDTC(st) && !Dem_ISO14229ByteIsTestFailed(st) &&
           !Dem_ISO14229ByteIsWarningIndicatorRequested(st);
  }
  return (Dem_ISO14229ByteIsTestFailed(st) && Dem_ISO14229ByteIsConfirmedDTC(st)) ||
         Dem_ISO14229ByteIsWarningIndicatorRequested(st);
}
}  // namespace

Dem_ReturnClearDTCType Dem_J1939DcmClearDTCBody(Dem_J1939DcmSetClearFilterType filter, uint8 node) {
  Dem_ClientClearMachineType* m = &Dem_ClientClearMachine;
  m->IsClearInterrupted = FALSE;
  m->NumberOfEventsProcessed = 0u;
  Dem_DtcIdListIterator2* it = &m->DtcIt2;
  // A list walked to its end is also rebuilt, so the next call starts from the first DTC.
  if (m->IsNewClearRequest || !Dem_J1939DtcIdListIteratorIsValid(it)) {
    Dem_J1939DtcIdListIteratorNewFromJ1939NodeID(it, node);
  }
  for (; Dem_J1939DtcIdListIteratorIsValid(it); ++it->it) {
    const Dem_DtcIdType dtc = *it->it;
    if (Dem_J1939DcmClearFilterTakes(filter, Dem_DtcStatusByteRetrieve(dtc))) {
      Dem_ClearSingleDTC(dtc, DEM_DTC_ORIGIN_PRIMARY_MEMORY, m);
      if (m->IsClearInterrupted) {
        // Returns before the iterator advances, so the interrupted DTC is taken up again by the
        // next call.
        return DEM_CLEAR_PENDING;
      }
    }
  }
  return m->IsClearInterrupted ? DEM_CLEAR_PENDING : DEM_CLEAR_OK;
}
