// Recording fakes of Com's neighbours: the tracer, the OS interrupt lock and
// the PDU router's transmit entry. Each test matrix source includes this file
// once, so that every program built on a matrix has the fakes.
#pragma once

#include "ComTestEnv.h"
#include "Det.h"
#include "Os.h"

extern "C" {

// The router's transmit entry as the module calls it.
Std_ReturnType PduR_ComTransmit(PduIdType id, const PduInfoType* ptr);

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  comtest::detReports.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}

void Os_SuspendAllInterrupts(void) {
  ++comtest::lockDepth;
  comtest::maxLockDepth = std::max(comtest::maxLockDepth, comtest::lockDepth);
}

void Os_ResumeAllInterrupts(void) { --comtest::lockDepth; }

Std_ReturnType PduR_ComTransmit(PduIdType id, const PduInfoType* ptr) {
  using namespace comtest;
  transmits.push_back({id, std::vector<uint8>(ptr->SduDataPtr, ptr->SduDataPtr + ptr->SduLength), lockDepth});
  calls.push_back({"PduR_ComTransmit", lockDepth});
  return pdurResult;
}

}  // extern "C"

