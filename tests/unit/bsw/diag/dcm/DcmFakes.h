// Recording fakes of the diagnostic manager's neighbours: the router's
// transmit entries, the communication manager, the mode manager, Det, the
// interrupt lock and the project callbacks, whose answers the test sets.
#pragma once

#include <string>
#include <vector>

#include "Dcm.h"

namespace dcmfake {

struct Project {
  Std_ReturnType startProtocol = E_OK;
  Std_ReturnType transmit = E_OK;
  Std_ReturnType cancelTransmit = E_OK;
  Dcm_EcuStartModeType startMode = DCM_WARM_START;
  Dcm_ProgConditionsType stored{};    // what Dcm_GetProgConditions hands over
  Dcm_ProgConditionsType written{};   // the last record given to Dcm_SetProgConditions
  Std_ReturnType setProgConditions = E_OK;
  // Security access: what the key functions answer, the seed bytes the seed
  // functions write (the first `seedWritten` of them), how often they ran.
  Std_ReturnType keyResult = E_OK;
  uint8 seed[3] = {0x11u, 0x22u, 0x33u};
  uint32 seedWritten = 3u;
  int seedCalls = 0;
  int keyCalls = 0;
  // What the seed functions answer, the NRC both write, and how many calls
  // answer pending before the result.
  Std_ReturnType seedResult = E_OK;
  Dcm_NegativeResponseCodeType seedKeyNrc = 0u;
  int pendingCalls = 0;
  // Routines: what the routine functions behind the glue answer, the NRC
  // they write and the block length they report.
  Std_ReturnType routineResult = E_OK;
  // What Dcm_GetActiveRid and Dcm_GetActiveIOCBIDid answered during the last
  // project confirmation (-1: E_NOT_OK).
  int ridAtConfirmation = -1;
  int didAtConfirmation = -1;
  uint8 routineNrc = 0u;
  uint16 routineBlockLength = 0u;
  // I/O control: what the project's control functions answer.
  Std_ReturnType iocbiResult = E_OK;
  // Communication control: the project's re-enable rule.
  Std_ReturnType reEnable = E_OK;
  // Memory pieces of dynamic DIDs: what a memory read answers (and how
  // often it answers pending first), the byte it fills the area with.
  uint8 readMemoryResult = 0u;
  int readMemoryPending = 0;
  uint8 memoryByte = 0x4Du;
};

extern Project project;
extern std::vector<std::string> calls;
// Transmissions asked for: router Tx PDU and length, in order.
struct Transmit {
  PduIdType pdu;
  PduLengthType length;
};
extern std::vector<Transmit> transmits;

void Reset();
std::vector<std::string> Take();
bool Called(const std::string& call);

}  // namespace dcmfake
