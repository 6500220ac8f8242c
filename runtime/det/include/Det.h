// Development error tracer: where every module reports a development error
// (a wrong argument, a service called before initialisation, an impossible
// state). The first reports are kept in a RAM buffer that debuggers and
// measurement tools read.
#pragma once

#include "Std_Types.h"

// No configuration is used.
typedef struct {
  uint8 Dummy;
} Det_ConfigType;

typedef struct {
  uint16 ModuleId;
  uint8 InstanceId;
  uint8 ApiId;
  uint8 ErrorId;
} Det_ErrorEntryBufferType;

#define DET_ERROR_BUFFER_SIZE 10u

extern "C" {
// The stored reports in arrival order, and the number of them (also the
// index of the next free entry).
extern Det_ErrorEntryBufferType Det_ErrorEntryBuffer[DET_ERROR_BUFFER_SIZE];
extern uint16 Det_BufferIndex_u16;
extern boolean Det_Initialized_b;

// Initialises the tracer when ConfigPtr is null; any other pointer is ignored.
void Det_Init(const Det_ConfigType* ConfigPtr);
// Restarts recording at entry 0; the buffer is not cleared.
void Det_Start(void);
// Records a development error; always E_OK, the caller is never stopped.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId);
// Run-time errors and transient faults are accepted and discarded.
Std_ReturnType Det_ReportRuntimeError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId,
                                      uint8 ErrorId);
Std_ReturnType Det_ReportTransientFault(uint16 ModuleId, uint8 InstanceId, uint8 ApiId,
                                        uint8 FaultId);
// Project hook: called with every report while the tracer is initialised.
void Det_ErrorSaver(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId);
}
