// The CAN interface's report of a frame shorter than configured: marks the
// PDU's flag byte (and those of its signal groups) with a DLC error, which
// also holds back the PDU's timeout report until the next timeout callback.
#include "ComScl_Appl.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"

namespace {

constexpr uint8 kDlcMarks = COMSCL_APPL_FLAG_DLC_PENDING | COMSCL_APPL_FLAG_RECEIVED | COMSCL_APPL_FLAG_DLC;
constexpr uint8 kDlcOk = 0u;       // CANIF_DLC_OK
constexpr uint8 kDlcFailed = 1u;   // CANIF_DLC_E_FAILED
constexpr uint8 kDlcEnvData = 8u;  // the configured length
constexpr uint8 kNoEntry = 0xFFu;

// The CAN interface's receive PDU ids 54 to 80, by PDU of the layer.
struct DlcEntry {
  PduIdType canIfRxPduId;
  uint8 pdu;
  uint8 firstGroup;  // kNoEntry: none
  uint8 groupCount;
  Dem_EventIdType event;  // 0: none
};

constexpr DlcEntry kDlcTable[] = {
    {54u, 0u, kNoEntry, 0u, 0u},  {55u, 1u, kNoEntry, 0u, 0u},   {56u, 2u, 0u, 1u, 66u},
    {57u, 3u, kNoEntry, 0u, 0u},  {58u, 4u, kNoEntry, 0u, 0u},   {59u, 5u, kNoEntry, 0u, 71u},
    {60u, 6u, kNoEntry, 0u, 0u},  {61u, 7u, kNoEntry, 0u, 0u},   {62u, 8u, kNoEntry, 0u, 0u},
    {63u, 11u, kNoEntry, 0u, 0u}, {64u, 16u, kNoEntry, 0u, 0u},  {65u, 17u, kNoEntry, 0u, 0u},
    {66u, 20u, kNoEntry, 0u, 0u}, {67u, 21u, kNoEntry, 0u, 0u},  {68u, 22u, kNoEntry, 0u, 0u},
    {69u, 23u, kNoEntry, 0u, 0u}, {70u, 24u, 2u, 1u, 0u},        {71u, 25u, 3u, 4u, 0u},
    {72u, 26u, kNoEntry, 0u, 0u}, {73u, 9u, kNoEntry, 0u, 0u},   {74u, 10u, kNoEntry, 0u, 0u},
    {75u, 12u, kNoEntry, 0u, 22u}, {76u, 13u, kNoEntry, 0u, 0u}, {77u, 14u, 1u, 1u, 0u},
    {78u, 15u, kNoEntry, 0u, 0u}, {79u, 18u, kNoEntry, 0u, 0u},  {80u, 19u, kNoEntry, 0u, 0u},
};

constexpr PduIdType kFirstId = 54u;
constexpr PduIdType kLastId = 80u;
static_assert(sizeof(kDlcTable) / sizeof(kDlcTable[0]) == kLastId - kFirstId + 1u, "27 CAN PDUs");

const DlcEntry* Find(PduIdType id) {
  for (const DlcEntry& e : kDlcTable) {
    if (e.canIfRxPduId == id) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

extern "C" uint8 ComScl_Appl_DlcErrorNotification(PduIdType CanRxPduId, uint8 CanDlc) {
  const DlcEntry* entry = Find(CanRxPduId);
  if (entry == nullptr) {
    return kDlcOk;
  }
  if (entry->event != 0u) {
    Dem_ReportErrorStatusWithEnvData(entry->event, DEM_EVENT_STATUS_PREFAILED, kDlcEnvData, CanDlc);
  }
  ComScl_Appl_RxPduFlags_au8[entry->pdu] = static_cast<uint8>(ComScl_Appl_RxPduFlags_au8[entry->pdu] | kDlcMarks);
  for (uint8 g = 0u; g < entry->groupCount; ++g) {
    const uint8 group = static_cast<uint8>(entry->firstGroup + g);
    ComScl_Appl_RxSigGrpFlags_au8[group] = static_cast<uint8>(ComScl_Appl_RxSigGrpFlags_au8[group] | kDlcMarks);
  }
  return kDlcFailed;
}
