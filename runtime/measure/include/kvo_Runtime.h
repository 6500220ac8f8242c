// Run-time measurement: run times of tasks, ISRs and instrumented code
// sections, response times of tasks and the system load, in stopwatch ticks
// (80 MHz, wrapping at 32 bits).
//
// - The monitor keeps statistics of the configured tasks and ISRs and the
//   system load continuously in RAM.
// - The controller measures up to four elements that a tool chooses through
//   kvo_Runtime_Input_st and delivers one sample per period in
//   kvo_Runtime_Output_st, each only after the tool has acknowledged the last.
// - The driver opens and closes controller measurements with a re-entry depth.
// - The universal measurement times a code section with a caller-owned record.
// - The interrupt correction subtracts the overhead of interrupts that hit a
//   measurement.
#pragma once

#include "Os_Types.h"
#include "Std_Types.h"

extern "C" {

#define KVO_RUNTIME_NUM_SLOTS 4u
#define KVO_RUNTIME_NUM_CORES 1u
#define KVO_RUNTIME_NUM_MON_TASKS 8u
#define KVO_RUNTIME_NUM_MON_ISRS 7u
#define KVO_RUNTIME_NOT_MONITORED 255u

// The control record tools read, by offset: the two words at 0 and 4, the
// four bytes at 8 to 11; 12 bytes without padding.
typedef struct {
  uint32 endiannessDetection_u32;
  uint32 ticksPerSecond_u32;
  uint8 samplesPerSecond_u8;
  uint8 protocolVersion_u8;
  uint8 concurrentMeasures_u8;
  uint8 numberOfCores_u8;
} kvo_Runtime_CtrlInfo_tst;

// ---- Tool interface --------------------------------------------------------
typedef struct {
  uint32 idElement_u32;  // element id: task or ISR record, section record, function, idle time
  uint16 idTask_u16;     // filter: task index 0..11, 0x8000 + ISR index 0..7, else none
} kvo_Runtime_InputConfig_tst;

typedef struct {
  kvo_Runtime_InputConfig_tst configs_ast[KVO_RUNTIME_NUM_SLOTS];
  uint8 tiSampleTime_u8;  // sample period in main-function calls, 0 = off
  uint8 ctTrigger_u8;     // the tool's acknowledge counter
} kvo_Runtime_Input_tst;

typedef struct {
  uint32 tiAvrgRT_u32;
  uint32 tiMinRT_u32;
  uint32 tiMaxRT_u32;
  uint32 tiAvrgCD_u32;
  uint32 tiMinCD_u32;
  uint32 tiMaxCD_u32;
  uint32 ctCalls_u32;
  uint32 ctReentCalls_u32;
} kvo_Runtime_Result_tst;

typedef struct {
  kvo_Runtime_Result_tst results_ast[KVO_RUNTIME_NUM_SLOTS];
  uint32 tiSampleDuration_u32;
} kvo_Runtime_OutputCore_tst;

typedef struct {
  kvo_Runtime_OutputCore_tst cores_ast[KVO_RUNTIME_NUM_CORES];
  uint8 ctSample_u8;
} kvo_Runtime_Output_tst;

// ---- Controller internals --------------------------------------------------
typedef struct {
  uint32 idElement_u32;
  uint32 idTask_u32;  // the filter as an OS handle, 0 for none
  uint32 idElementLastSample_u32;
} kvo_Runtime_InternalInput_tst;

typedef struct {
  uint32 tiAccuRT_u32;
  uint32 tiMinRT_u32;
  uint32 tiMaxRT_u32;
  uint32 ctCallsRT_u32;
  uint32 tiAccuCD_u32;
  uint32 tiMinCD_u32;
  uint32 tiMaxCD_u32;
  uint32 ctReentCalls_u32;
  uint32 tiCallBeginFree_u32;
  uint32 tiCallBegin_u32;
  uint32 intCorr_u32;
} kvo_Runtime_InternalValues_tst;

typedef struct {
  kvo_Runtime_InternalValues_tst data_ast[KVO_RUNTIME_NUM_SLOTS];
  uint32 tiSampleBegin_u32;
  uint32 tiCalib_u32;
} kvo_Runtime_InternalCore_tst;

typedef struct {
  kvo_Runtime_InternalInput_tst input_ast[KVO_RUNTIME_NUM_SLOTS];
  kvo_Runtime_InternalCore_tst cores_ast[KVO_RUNTIME_NUM_CORES];
} kvo_Runtime_Internal_tst;

typedef struct {
  uint32 ctDepth_au32[KVO_RUNTIME_NUM_SLOTS];
} kvo_Runtime_DriverState_tst;

// ---- Universal measurement -------------------------------------------------
typedef struct {
  uint32 tiActRT_u32;
  uint32 tiMinRT_u32;
  uint32 tiMaxRT_u32;
  uint32 tiActCD_u32;
  uint32 ctCalls_u32;
  uint32 tiCallBeginFree_u32;
  uint32 tiCallBegin_u32;
  uint32 intCorr_u32;
} kvo_Runtime_MTValues_t;

typedef struct {
  kvo_Runtime_MTValues_t data_st;
  uint32 ctReentCalls_u32;
  volatile uint32 contextID_u32;
} kvo_Runtime_MTValuesPerCore_tst;

// ---- Interrupt correction --------------------------------------------------
typedef struct {
  uint32 tiActValue_u32;  // running correction value
  uint32 tiCorr_u32;      // overhead added per ISR
  uint32 tiCalibPre_u32;
  uint32 tiCalibPost_u32;
} kvo_Runtime_IntCorrState_tst;

typedef struct {
  uint32 tiValue_u32;  // running value saved at the start of the object
} kvo_Runtime_IntCorrValue_tst;

typedef struct {
  uint32 nothing_u32;
  uint32 preEndTimeStamp_u32;
  uint32 postStartTimeStamp_u32;
} kvo_Runtime_IntCorrHelper_tst;

typedef struct {
  uint32 nothing_u32;
  kvo_Runtime_IntCorrHelper_tst* helper_pst;
} kvo_Runtime_IntCorrHelperConst_tst;

// ---- Monitor ---------------------------------------------------------------
typedef void (*kvo_Runtime_EntryFct_t)(void);

typedef struct {
  TaskType idTask;
  kvo_Runtime_EntryFct_t entryFct;
} kvo_Runtime_MonTaskCfg_tst;

typedef struct {
  ISRType idIsr;
  kvo_Runtime_EntryFct_t entryFct;
} kvo_Runtime_MonIsrCfg_tst;

typedef struct {
  uint32 tiAccuRT_u32;
  uint32 ctBeginCalls_u32;
  uint32 tiBeginFree_u32;
} kvo_Runtime_MonInternal_tst;

typedef struct {
  uint32 tiCurRT_u32;
  uint32 tiMinRT_u32;
  uint32 tiMaxRT_u32;
  uint32 tiCurResponseT_u32;
  uint32 tiMinResponseT_u32;
  uint32 tiMaxResponseT_u32;
  uint32 ctCallsTotal_u32;
  uint32 tiAvrgRT_u32;
  uint32 ctCalls_u32;
  kvo_Runtime_MonInternal_tst internal_st;
  uint16 loadPer64k_u16;
  uint8 ctSampleProcessed_u8;
} kvo_Runtime_TaskMonitoring_tst;

typedef struct {
  uint32 tiCurRT_u32;
  uint32 tiMinRT_u32;
  uint32 tiMaxRT_u32;
  uint32 ctCallsTotal_u32;
  uint32 tiAvrgRT_u32;
  uint32 ctCalls_u32;
  kvo_Runtime_MonInternal_tst internal_st;
  uint16 loadPer64k_u16;
  uint8 ctSampleProcessed_u8;
} kvo_Runtime_IsrMonitoring_tst;

// ---- Data ------------------------------------------------------------------
extern const kvo_Runtime_CtrlInfo_tst kvo_Runtime_CtrlInfo_cst;
extern volatile kvo_Runtime_Input_tst kvo_Runtime_Input_st;
extern kvo_Runtime_Output_tst kvo_Runtime_Output_st;
extern uint32 kvo_Runtime_CtrlChecksum_u32;
extern kvo_Runtime_Internal_tst kvo_Runtime_Internal_st;
extern kvo_Runtime_DriverState_tst kvo_Runtime_DriverStates_ast[KVO_RUNTIME_NUM_CORES];
extern uint32 kvo_Runtime_MTCalibrate_u32;

extern kvo_Runtime_IntCorrState_tst kvo_Runtime_IntCorrStates_ast[KVO_RUNTIME_NUM_CORES];
extern kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableTask_ast[12];
extern kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableIsr_ast[8];
extern kvo_Runtime_IntCorrValue_tst kvo_Runtime_IntCorrTableCrossCoreInt_ast[KVO_RUNTIME_NUM_CORES];
extern kvo_Runtime_IntCorrHelper_tst kvo_Runtime_IntCorrHelper_ast[KVO_RUNTIME_NUM_CORES];
extern const kvo_Runtime_IntCorrHelperConst_tst kvo_Runtime_IntCorrHelper_cast[KVO_RUNTIME_NUM_CORES];

extern const kvo_Runtime_MonTaskCfg_tst kvo_Runtime_MonTaskList_ast[KVO_RUNTIME_NUM_MON_TASKS + 1u];
extern const kvo_Runtime_MonIsrCfg_tst kvo_Runtime_MonIsrList_ast[KVO_RUNTIME_NUM_MON_ISRS + 1u];
extern kvo_Runtime_TaskMonitoring_tst kvo_Runtime_MonTask_ast[KVO_RUNTIME_NUM_MON_TASKS];
extern kvo_Runtime_IsrMonitoring_tst kvo_Runtime_MonIsr_ast[KVO_RUNTIME_NUM_MON_ISRS];
extern uint8 kvo_Runtime_MonTaskLookupTable_au8[12];
extern uint8 kvo_Runtime_MonIsrLookupTable_au8[8];
extern uint8 kvo_Runtime_MonSample_u8;
extern uint16 kvo_Runtime_MonSystemLoadPer64k_au16[KVO_RUNTIME_NUM_CORES];
extern uint32 kvo_Runtime_idleStamp_au32[KVO_RUNTIME_NUM_CORES];
extern uint32 kvo_Runtime_stopWatchStamp_au32[KVO_RUNTIME_NUM_CORES];
extern uint8 kvo_Runtime_MonSystemLoadInitFlag_u8;
// Non-zero once the OS error hook recorded an error. This system's error
// hook records nothing, so only a tool writing process memory sets it.
extern uint8 kvo_Runtime_Test_Error;

// ---- Services --------------------------------------------------------------
// Start-up, before the OS starts.
void kvo_Runtime_PreOSInit(void);
// From the initialisation task.
void kvo_Runtime_Init(void);
// The 100 ms cycle.
void kvo_Runtime_MainFunction(void);
// Called by the OS when a task or an ISR starts and ends (at the OS level).
void kvo_Runtime_TaskStart(TaskType task);
void kvo_Runtime_TaskEnd(TaskType task);
void kvo_Runtime_IsrStart(ISRType isr);
void kvo_Runtime_IsrEnd(ISRType isr);

uint16 kvo_Runtime_GetSystemLoad(uint8_least coreId);
void kvo_Runtime_GetVersionInfo(Std_VersionInfoType* versioninfo);

void kvo_Runtime_DriverStartMeasure(sint8_least id);
void kvo_Runtime_DriverEndMeasure(sint8_least id);
void kvo_Runtime_MTStartMeasureUniversal(kvo_Runtime_MTValues_t* pst, kvo_Runtime_MTValuesPerCore_tst* pReent);
void kvo_Runtime_MTEndMeasureUniversal(kvo_Runtime_MTValues_t* pst, kvo_Runtime_MTValuesPerCore_tst* pReent);

void kvo_Runtime_CrossCoreIntStart(void);
void kvo_Runtime_CrossCoreIntEnd(void);
void kvo_Runtime_MonSystemLoadInit(void);
void kvo_Runtime_MonCalcSystemLoad(void);
void kvo_Runtime_IntCorrMainFunction(void);

// Element ids that match nothing a tool measures.
void kvo_Runtime_EmptyFct(void);
void kvo_Runtime_DriverPauseFunction(void);

// Utilities.
Os_StopwatchTickType kvo_Runtime_GetStopwatch(void);
Os_StopwatchTickType kvo_Runtime_GetIdleTime(uint8_least core);
Os_StopwatchTickType kvo_Runtime_GetExecutionTimeSW(Os_StopwatchTickType stopwatch);
Os_StopwatchTickType kvo_Runtime_GetExecutionTime(void);
Os_StopwatchTickType kvo_Runtime_GetActivationTime(TaskType task);
boolean kvo_Runtime_CheckCurrentOSObject(uint32 id);
uint32 kvo_Runtime_GetCurrentContextID(void);
// Index of a task or ISR in Os_const_tasks / Os_const_isrs, 255 for none;
// and back (null for an index out of range).
uint8 kvo_Runtime_GetTaskIndex(TaskType task);
uint8 kvo_Runtime_GetIsrIndex(ISRType isr);
TaskType kvo_Runtime_GetTaskHandle(uint8 index);
ISRType kvo_Runtime_GetIsrHandle(uint8 index);
uint8 kvo_Runtime_GetCoreID(void);
}
