/*
 * Answers the Dem's C interface for the DTC service tests out of the one global `dem`, which a
 * test fills beforehand and reads back afterwards. Setting a DTC filter collects pointers to the
 * matching DTCs, and the count and next-element reads then work on that selection. Snapshot
 * records are walked separately, by an iterator into `dem.snapshots`. Because both point into
 * `dem`, its DTCs and snapshots must be in place before a filter is set and stay unchanged while
 * it is read. State outlives a test, so Reset has to run between tests.
 */
#include "DemFake.h"

#include <algorithm>
#include <cstring>

#include "Dcm_Dtc.h"
#include "Dem.h"
#include "Dem_Clear.h"
#include "Dem_DtcInfo.h"

namespace demfake {
Dem dem;
namespace {
size_t s_next = 0u;                           // the filter's read position
std::vector<const Dtc*> s_matching;           // what the last filter takes
// Loaded from `dem.filterPending` by each accepted filter and used up by the count and
// next-element reads together.
int s_pendingLeft = 0;
// Reset does not touch this iterator: Dem_SetFreezeFrameRecordFilter has to run before the first
// Dem_GetNextFilteredRecord.
std::map<std::pair<uint32, uint8>, std::vector<uint8>>::const_iterator s_record;
size_t s_clearTurn = 0u;

// The pointer refers to the element inside `dem.dtcs` and dies when that vector grows or is
// replaced. With duplicate codes the first entry wins.
const Dtc* Find(uint32 code) {
  for (const Dtc& d : dem.dtcs) {
    if (d.code == code) {
      return &d;
    }
  }
  return nullptr;
}
// Each call uses up one pending answer: with 2 left, two reads are put off and the third gets
// through.
bool Pending() {
  if (s_pendingLeft > 0) {
    --s_pendingLeft;
    return true;
  }
  return false;
}
}  // namespace

// The selection is cleared along with `dem`, since its pointers refer to the old population.
void Reset() {
  dem = Dem{};
  s_next = 0u;
  s_matching.clear();
  s_pendingLeft = 0;
  s_clearTurn = 0u;
}

std::vector<Dtc> Population(int n, uint8 status) {
  std::vector<Dtc> out;
  for (int i = 1; i <= n; ++i) {
    // The other fields keep their defaults: severity 0x80, unit 0, neither emission-related nor in
    // the mirror memory.
    out.push_back({static_cast<uint32>(0x100000 + i), status});
  }
  return out;
}
}  // namespace demfake

using demfake::dem;

extern "C" {
Std_ReturnType Dem_GetDTCStatusAvailabilityMask(uint8* mask) {
  *mask = dem.availability;
  return E_OK;
}
uint8 Dem_GetTranslationType(void) { return 2u; }

Dem_ReturnGetStatusOfDTCType Dem_GetStatusOfDTC(uint32 DTC, Dem_DTCKindType, Dem_DTCOriginType origin,
                                                Dem_UdsStatusByteType* status) {
  const demfake::Dtc* d = demfake::Find(DTC);
  // Only the mirror memory narrows the lookup; with another origin a known DTC is found whatever
  // its flags. The status is left unwritten on refusal.
  if (d == nullptr || (origin == DEM_DTC_ORIGIN_MIRROR_MEMORY && !d->mirror)) {
    return DEM_STATUS_WRONG_DTC;
  }
  *status = d->status;
  return DEM_STATUS_OK;
}
Std_ReturnType Dem_GetSeverityOfDTC(uint32 DTC, uint8* severity) {
  const demfake::Dtc* d = demfake::Find(DTC);
  if (d == nullptr) {
    return E_NOT_OK;
  }
  *severity = d->severity;
  return E_OK;
}
Std_ReturnType Dem_GetFunctionalUnitOfDTC(uint32 DTC, uint8* unit) {
  const demfake::Dtc* d = demfake::Find(DTC);
  if (d == nullptr) {
    return E_NOT_OK;
  }
  *unit = d->unit;
  return E_OK;
}

// The filter refuses the OBD format and the permanent memory, as the Dem does.
Dem_ReturnSetFilterType Dem_SetDTCFilter(uint8 mask, Dem_DTCKindType kind, Dem_DTCFormatType format,
                                         Dem_DTCOriginType origin, Dem_FilterWithSeverityType withSeverity,
                                         Dem_DTCSeverityType severityMask, Dem_FilterForFDCType) {
  // Recorded before the checks, so a refused filter shows up in the list too. A refusal leaves the
  // earlier selection, read position and pending count as they were.
  dem.filters.push_back({mask, kind, format, origin, withSeverity, severityMask});
  if (format != DEM_DTC_FORMAT_UDS || origin > DEM_DTC_ORIGIN_MIRROR_MEMORY) {
    return DEM_WRONG_FILTER;
  }
  demfake::s_matching.clear();
  for (const demfake::Dtc& d : dem.dtcs) {
    // A zero mask takes every status; otherwise one shared bit is enough, so mask 0x09 takes a DTC
    // with status 0x08.
    const bool statusOk = mask == 0u || (d.status & mask) != 0u;
    const bool kindOk = kind == DEM_DTC_KIND_ALL_DTCS || d.emission;
    // The primary memory holds the whole population, mirrored DTCs included.
    const bool originOk = origin == DEM_DTC_ORIGIN_PRIMARY_MEMORY || d.mirror;
    const bool severityOk = withSeverity != DEM_FILTER_WITH_SEVERITY_YES || (d.severity & severityMask) != 0u;
    if (statusOk && kindOk && originOk && severityOk) {
      demfake::s_matching.push_back(&d);
    }
  }
  demfake::s_next = 0u;
  demfake::s_pendingLeft = dem.filterPending;
  return DEM_FILTER_ACCEPTED;
}
// Counting does not move the read position, but it draws on the same pending answers: with
// `filterPending` 1, a first count is pending, and the next-element reads after it are not.
Dem_ReturnGetNumberOfFilteredDTCType Dem_GetNumberOfFilteredDTC(uint16* n) {
  if (demfake::Pending()) {
    return DEM_NUMBER_PENDING;
  }
  *n = static_cast<uint16>(demfake::s_matching.size());
  return DEM_NUMBER_OK;
}
Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTCAndSeverity(uint32* DTC, Dem_UdsStatusByteType* status,
                                                                   Dem_DTCSeverityType* severity, uint8* unit) {
  if (demfake::Pending()) {
    return DEM_FILTERED_PENDING;
  }
  // Past the end the answer repeats on further calls and the outputs stay untouched.
  if (demfake::s_next >= demfake::s_matching.size()) {
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  const demfake::Dtc* d = demfake::s_matching[demfake::s_next++];
  *DTC = d->code;
  *status = d->status;
  *severity = d->severity;
  *unit = d->unit;
  return DEM_FILTERED_OK;
}
Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTC(uint32* DTC, Dem_UdsStatusByteType* status) {
  Dem_DTCSeverityType severity = 0u;
  uint8 unit = 0u;
  return Dem_GetNextFilteredDTCAndSeverity(DTC, status, &severity, &unit);
}

Dem_ReturnDisableDTCRecordUpdateType Dem_DisableDTCRecordUpdate(uint32, Dem_DTCOriginType) {
  dem.recordUpdateDisabled = true;
  return DEM_DISABLE_DTCRECUP_OK;
}
Std_ReturnType Dem_EnableDTCRecordUpdate(void) {
  dem.recordUpdateDisabled = false;
  return E_OK;
}

namespace {
// Serves both record readers. On entry `*size` is the room at `dest`, on success the bytes copied:
// a 6-byte record offered 4 bytes gives the wrong-buffer-size answer and copies nothing. Pending
// is checked first, so it hides an unknown DTC or number.
uint8 ReadRecord(const std::map<std::pair<uint32, uint8>, std::vector<uint8>>& records, uint32 DTC, uint8 number,
                 uint8* dest, uint16* size) {
  if (dem.recordsPending) {
    return DEM_RECORD_PENDING;
  }
  if (demfake::Find(DTC) == nullptr) {
    return DEM_RECORD_WRONG_DTC;
  }
  // The number must match exactly; 0xFF is no wildcard here, unlike in
  // Dem_GetSizeOfFreezeFrameByDTC.
  const auto it = records.find({DTC, number});
  if (it == records.end()) {
    return DEM_RECORD_WRONG_NUMBER;
  }
  if (it->second.size() > *size) {
    return DEM_RECORD_WRONG_BUFFERSIZE;
  }
  std::memcpy(dest, it->second.data(), it->second.size());
  *size = static_cast<uint16>(it->second.size());
  return DEM_RECORD_OK;
}
}  // namespace

Dem_ReturnGetExtendedDataRecordByDTCType Dem_GetExtendedDataRecordByDTC(uint32 DTC, Dem_DTCKindType,
                                                                        Dem_DTCOriginType, uint8 number, uint8* dest,
                                                                        uint16* size) {
  return ReadRecord(dem.extended, DTC, number, dest, size);
}
Dem_ReturnGetFreezeFrameDataByDTCType Dem_GetFreezeFrameDataByDTC(uint32 DTC, Dem_DTCKindType, Dem_DTCOriginType,
                                                                  uint8 number, uint8* dest, uint16* size) {
  return ReadRecord(dem.snapshots, DTC, number, dest, size);
}
Dem_ReturnGetSizeOfDataByDTCType Dem_GetSizeOfFreezeFrameByDTC(uint32 DTC, Dem_DTCKindType, Dem_DTCOriginType,
                                                               uint8 number, uint16* size) {
  if (demfake::Find(DTC) == nullptr) {
    return DEM_GETSIZEBYDTC_WRONG_DTC;
  }
  *size = 0u;
  bool found = false;
  for (const auto& [key, bytes] : dem.snapshots) {
    // 0xFF adds up all snapshots of the DTC: records of 6 and 8 bytes give 14.
    if (key.first == DTC && (number == 0xFFu || key.second == number)) {
      *size = static_cast<uint16>(*size + bytes.size());
      found = true;
    }
  }
  // A DTC without snapshots is still OK for 0xFF, with size 0; a single number that is not stored
  // is refused.
  return found || number == 0xFFu ? DEM_GETSIZEBYDTC_OK : DEM_GETSIZEBYDTC_WRONG_RECNUM;
}
Dem_ReturnSetFilterType Dem_SetFreezeFrameRecordFilter(Dem_DTCFormatType, uint16* n) {
  *n = static_cast<uint16>(dem.snapshots.size());
  // Map order makes the walk run by DTC, then by record number.
  demfake::s_record = dem.snapshots.begin();
  return DEM_FILTER_ACCEPTED;
}
Dem_ReturnGetNextFilteredElementType Dem_GetNextFilteredRecord(uint32* DTC, uint8* number) {
  if (demfake::s_record == dem.snapshots.end()) {
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  *DTC = demfake::s_record->first.first;
  *number = demfake::s_record->first.second;
  ++demfake::s_record;
  return DEM_FILTERED_OK;
}

Dem_ReturnClearDTCType Dem_DcmCheckClearParameter(uint32, Dem_DTCFormatType, Dem_DTCOriginType) {
  return dem.checkClearAnswer;
}
Dem_ReturnClearDTCType Dem_ClearDTC(uint32 DTC, Dem_DTCFormatType format, Dem_DTCOriginType) {
  ++dem.clearCalls;
  dem.clears.emplace_back(DTC, format);
  // With two answers listed, the first call gets the first and all later calls the second. The
  // list must hold at least one entry, or the subtraction wraps and the index runs out of range.
  const size_t turn = std::min(demfake::s_clearTurn++, dem.clearAnswers.size() - 1u);
  const uint8 r = dem.clearAnswers[turn];
  if (r == DEM_CLEAR_OK) {
    // A successful clear changes every DTC, whichever one was asked for. A selection made earlier
    // keeps its members but reads the new status.
    for (demfake::Dtc& d : dem.dtcs) {
      d.status = 0x50u;
    }
  }
  return r;
}
void Dem_DcmCancelOperation(void) { ++dem.cancels; }

Dem_ReturnControlDTCSettingType Dem_DisableDTCSetting(Dem_DTCGroupType, Dem_DTCKindType) {
  // The setting changes only if the scripted answer is OK, so a refused request leaves
  // `dtcSettingOn` as it was.
  if (dem.dtcSettingAnswer == DEM_CONTROL_DTC_SETTING_OK) {
    dem.dtcSettingOn = false;
  }
  return dem.dtcSettingAnswer;
}
Dem_ReturnControlDTCSettingType Dem_EnableDTCSetting(Dem_DTCGroupType, Dem_DTCKindType) {
  if (dem.dtcSettingAnswer == DEM_CONTROL_DTC_SETTING_OK) {
    dem.dtcSettingOn = true;
  }
  return dem.dtcSettingAnswer;
}

// The project's side.
Std_ReturnType DcmAppl_DcmDspPidData_33_ReadPressure(uint8*) { return E_NOT_OK; }
Std_ReturnType DcmAppl_OBD_Mode04(void) { return E_OK; }
Std_ReturnType DcmAppl_DisableDTCSetting(Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
// Shares one log with DcmAppl_DcmControlDtcSettingEnableStatus, so a test can check the order of
// the two notifications.
void DcmAppl_EnableDTCSetting(uint8 r) { dem.appl.push_back("EnableDTCSetting(" + std::to_string(r) + ")"); }
void DcmAppl_DcmControlDtcSettingEnableStatus(boolean on) {
  dem.appl.push_back(std::string("EnableStatus(") + (on ? "1" : "0") + ")");
}
Std_ReturnType DcmAppl_UserDTCSettingEnableModeRuleService(void) { return dem.modeRule; }
}
