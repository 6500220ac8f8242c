// Development error tracer: keeps the first reports in Det_ErrorEntryBuffer
// and hands every report to the project hook.
#include "Det.h"

#include "Os.h"
#include "kvo_BswSrv.h"

extern "C" {

Det_ErrorEntryBufferType Det_ErrorEntryBuffer[DET_ERROR_BUFFER_SIZE];
uint16 Det_BufferIndex_u16 = 0;
boolean Det_Initialized_b = FALSE;

// Clearing the buffer, resetting the index and setting the flag share one interrupt lock, so an
// interrupting report cannot land in a half-reset buffer. A second call discards the earlier
// reports.
void Det_Init(const Det_ConfigType* ConfigPtr) {
  if (ConfigPtr != NULL_PTR) {
    return;
  }
  Os_SuspendAllInterrupts();
  (void)kvo_BswSrv_MemSet(Det_ErrorEntryBuffer, 0, sizeof(Det_ErrorEntryBuffer));
  Det_BufferIndex_u16 = 0;
  Det_Initialized_b = TRUE;
  Os_ResumeAllInterrupts();
}

// Old entries stay in memory, so only those below Det_BufferIndex_u16 belong to the current
// recording.
void Det_Start(void) {
  Os_SuspendAllInterrupts();
  Det_BufferIndex_u16 = 0;
  Os_ResumeAllInterrupts();
}

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  if (Det_Initialized_b == FALSE) {
    return E_OK;
  }
  // Called outside the interrupt lock, and also for reports that no longer fit the buffer.
  Det_ErrorSaver(ModuleId, InstanceId, ApiId, ErrorId);

  // Choosing the entry and advancing the index must not be interrupted, or two reports could take
  // the same entry.
  Os_SuspendAllInterrupts();
  // The index stops at 10, so an eleventh report leaves the first ten untouched.
  if (Det_BufferIndex_u16 < DET_ERROR_BUFFER_SIZE) {
    Det_ErrorEntryBufferType& entry = Det_ErrorEntryBuffer[Det_BufferIndex_u16];
    entry.ModuleId = ModuleId;
    entry.InstanceId = InstanceId;
    entry.ApiId = ApiId;
    entry.ErrorId = ErrorId;
    ++Det_BufferIndex_u16;
  }
  Os_ResumeAllInterrupts();
  return E_OK;
}

Std_ReturnType Det_ReportRuntimeError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId,
                                      uint8 ErrorId) {
  (void)ModuleId;
  (void)InstanceId;
  (void)ApiId;
  (void)ErrorId;
  return E_OK;
}

Std_ReturnType Det_ReportTransientFault(uint16 ModuleId, uint8 InstanceId, uint8 ApiId,
                                        uint8 FaultId) {
  (void)ModuleId;
  (void)InstanceId;
  (void)ApiId;
  (void)FaultId;
  return E_OK;
}

}  // extern "C"
