// A scripted Dem for the diagnostic manager's DTC services: a population of
// DTCs with status, severity and records, a DTC filter that answers pending
// for a set number of reads after it is set, a clear whose answers the test
// lists, the DTC setting, and the project's DTC callbacks.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Dcm.h"

namespace demfake {

struct Dtc {
  uint32 code;
  uint8 status;
  uint8 severity = 0x80u;
  uint8 unit = 0u;
  bool emission = false;
  bool mirror = false;
};

struct Filter {
  uint8 mask;
  uint8 kind;
  uint8 format;
  uint8 origin;
  uint8 withSeverity;
  uint8 severityMask;
};

struct Dem {
  std::vector<Dtc> dtcs;
  uint8 availability = 0xFFu;
  int filterPending = 0;      // reads answered pending after each set
  std::vector<Filter> filters;  // every filter set, in order
  // Records by (DTC, record number): snapshot records in their stored
  // format, extended data records as data bytes.
  std::map<std::pair<uint32, uint8>, std::vector<uint8>> snapshots;
  std::map<std::pair<uint32, uint8>, std::vector<uint8>> extended;
  bool recordsPending = false;  // the record readers answer pending for ever
  bool recordUpdateDisabled = false;
  // Clear: the answers of Dem_ClearDTC in turn, the last one repeated.
  std::vector<uint8> clearAnswers{0u};
  uint8 checkClearAnswer = 0u;
  int clearCalls = 0;
  int cancels = 0;
  std::vector<std::pair<uint32, uint8>> clears;  // DTC and format of each clear call
  bool dtcSettingOn = true;
  uint8 dtcSettingAnswer = 0u;
  // Project: whether DTC setting may stay off, and its notifications.
  Std_ReturnType modeRule = E_OK;
  std::vector<std::string> appl;
};

extern Dem dem;
void Reset();
// `n` DTCs 0x100001, 0x100002, ... with the given status.
std::vector<Dtc> Population(int n, uint8 status);

}  // namespace demfake
