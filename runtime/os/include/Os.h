// The configured OS kernel: what the runtime and the ECU software call.
//
// One core, fixed-priority basic tasks that run to completion as function
// calls on the application thread of the virtual machine, category-2 ISRs
// entered through Os_ISRWrapper, one resource, three nesting interrupt locks,
// two software counters and one schedule table. Every object is a constant
// record pointing to its dynamic record; a handle is the address of the
// constant record.
#pragma once

#include "Os_Types.h"
#include "Std_Types.h"
#include "woboVM_Types.h"

extern "C" {

// ---------------------------------------------------------------------------
// Scalar types
typedef woboIntPriority Os_imaskType;
typedef uint32 Os_tpmaskType;
typedef uint32 Os_psetType;
typedef uint8 Os_ActivationCountType;
typedef uint32 Os_BiggestType;
typedef uint32 CoreIdType;
typedef uint8 AccessType;
typedef uint32 MemorySizeType;
typedef void* MemoryStartAddressType;
typedef uint8 ScheduleTableStatusType;
typedef void (*Os_EntryFunctionType)(void);

#define OSDEFAULTAPPMODE ((AppModeType)1u)

#define SCHEDULETABLE_STOPPED ((ScheduleTableStatusType)0u)
#define SCHEDULETABLE_NEXT ((ScheduleTableStatusType)1u)
#define SCHEDULETABLE_WAITING ((ScheduleTableStatusType)2u)
#define SCHEDULETABLE_RUNNING ((ScheduleTableStatusType)3u)
#define SCHEDULETABLE_RUNNING_AND_SYNCHRONOUS ((ScheduleTableStatusType)4u)

// Service ids passed to the error hook with an error.
#define OSServiceId_ActivateTask ((OSServiceIdType)1u)
#define OSServiceId_StartScheduleTableRel ((OSServiceIdType)62u)
#define OSServiceId_StopScheduleTable ((OSServiceIdType)67u)

// ---------------------------------------------------------------------------
// Records

// Time charged to a task, an ISR or idle, in stopwatch ticks.
typedef struct {
  Os_StopwatchTickType elapsed;     // the current or last run
  Os_StopwatchTickType previous;    // stopwatch when time was last charged
  Os_StopwatchTickType max;         // longest completed run
  Os_StopwatchTickType cumulative;  // total
} Os_MeterInfoType;

typedef struct {
  uint32 count;                             // number of starts
  Os_StopwatchTickType last_activation;     // stopwatch at the last accepted activation
  Os_MeterInfoType meter;
  boolean seen_activation;
  Os_ActivationCountType activation_count;  // pending, the running one included
} Os_TaskDynType;

struct Os_TaskFifoControl_s;

struct Os_TaskType {
  Os_TaskDynType* dynamic;
  Os_EntryFunctionType entry_function;
  Os_psetType pset;         // own ready bit
  Os_tpmaskType base_tpmask;
  Os_tpmaskType tpmask;     // running mask installed while the task runs
  Os_ActivationCountType activation_count;  // most pending activations
  const struct Os_TaskFifoControl_s* activation_fifo;  // null: priority of its own
};
typedef TaskType* TaskRefType;

// A FIFO group: a run of slots in Os_TaskFifo, read and write positions in
// Os_dyn_fifocontrol[dyn_index] and [dyn_index + 1].
typedef struct Os_TaskFifoControl_s {
  TaskType* start;
  TaskType* end;  // last slot of the run
  uint32 dyn_index;
  Os_tpmaskType base_tpmask;
} Os_TaskFifoControl;

typedef struct {
  uint32 count;  // number of runs
  Os_MeterInfoType meter;
} Os_ISRDynType;

struct Os_ISRType {
  Os_EntryFunctionType entry_function;
  Os_ISRDynType* dynamic;
  Os_imaskType imask;  // IPL of the body
};

typedef struct {
  const void* locker;     // task or ISR holding it
  uint32 saved_priority;  // IPL or running mask to restore
} Os_ResourceDynType;

struct Os_ResourceType {
  Os_ResourceDynType* dynamic;
  Os_tpmaskType tpmask;  // ceiling as a task mask
  Os_imaskType imask;    // ceiling as an IPL, 0 for a task-level resource
};

typedef struct {
  OSServiceIdType service_id;
  Os_BiggestType service_param1;
  Os_BiggestType service_param2;
  Os_BiggestType service_param3;
} Os_ErrorInformationType;

typedef struct {
  TickType value;
} Os_CounterDynType;

typedef struct {
  TickType maxallowedvalue;
  TickType ticksperbase;
  TickType mincycle;
} AlarmBaseType;

struct Os_CounterType {
  Os_CounterDynType* dynamic;
  StatusType (*advincr)(void);
  AlarmBaseType base;
};

typedef struct {
  TickType match;  // counter value of the next expiry point
  ScheduleTableType next;
  ScheduleTableStatusType state;
  uint32 config;   // position word: expiry point (low 10 bits), action index (from bit 10)
} Os_ScheduleTableDynType;

struct Os_ScheduleTableType {
  Os_ScheduleTableDynType* dynamic;
  CounterType counter;
  boolean repeat;
  uint32 config;  // position word of the first expiry point
  uint8 initial;  // ticks from the start to the first expiry point
};

// ---------------------------------------------------------------------------
// Configuration (tables in priority order, lowest first)
#define OS_NUM_TASKS 12u
#define OS_NUM_ISRS 8u
#define OS_NUM_FIFO_SLOTS 9u

extern const Os_TaskType Os_const_tasks0[OS_NUM_TASKS];
extern const TaskType Os_const_tasks[OS_NUM_TASKS];
extern const Os_TaskFifoControl Os_const_fifocontrol[2];
extern TaskType Os_TaskFifo[OS_NUM_FIFO_SLOTS];
extern TaskType* Os_dyn_fifocontrol[4];
extern const Os_ISRType Os_const_isrs[OS_NUM_ISRS];
extern const Os_ResourceType Os_const_resources[1];
extern const Os_CounterType Os_const_counters[2];
extern const Os_ScheduleTableType Os_const_scheduletables[1];

// The 32-entry interrupt vector table handed to the virtual machine.
extern const woboVectorTable Os_InterruptVectorTable;

// ---------------------------------------------------------------------------
// Kernel state (zero until Os_StartOS; read by debuggers and monitors)
extern Os_psetType Os_ReadyTasks;
extern Os_tpmaskType Os_RunningTPMask;
extern TaskType Os_RunningTask;
extern ISRType Os_RunningISR;
extern Os_MeterInfoType* Os_CurrentMeteredObject;
extern Os_MeterInfoType Os_IdleMeter;
extern AppModeType Os_CurrentAppMode;
extern uint32 Os_SuspendAllCount;
extern uint32 Os_SuspendAllImask;
extern uint32 Os_SuspendOSCount;
extern uint32 Os_SuspendOSImask;
extern uint32 Os_DisableAllCount;
extern uint32 Os_DisableAllImask;
extern boolean Os_InErrorHook;
extern boolean Os_InShutdownHook;
extern uint8 Os_OrtiApiID;
extern uint8 Os_OrtiLastError;
extern Os_ErrorInformationType Os_ErrorInformation;
extern sint32 Os_GetStackValueAdjust;
extern uint32 Os_ExtendedSP[1];

// ---------------------------------------------------------------------------
// Kernel services
StatusType Os_ActivateTask(TaskType task);
void Os_ActivateTaskKL(TaskType task);
StatusType Os_GetResource(ResourceType resource);
StatusType Os_ReleaseResource(ResourceType resource);
void Os_SuspendAllInterrupts(void);
void Os_ResumeAllInterrupts(void);
void Os_SuspendOSInterrupts(void);
void Os_ResumeOSInterrupts(void);
// Masks all interrupts; nothing undoes it (the assertion halt).
void Os_DisableAllInterrupts(void);
StatusType Os_GetTaskID(TaskRefType ref);
ISRType Os_GetISRID(void);
boolean Os_StartOS(AppModeType mode);
[[noreturn]] void Os_ShutdownOS(StatusType error);
void Os_ISRWrapper(woboAppTag tag, woboIntPriority level);
void Os_Dispatch(void);
void Os_ErrorLog(StatusType error, OSServiceIdType service, Os_BiggestType p1, Os_BiggestType p2,
                 Os_BiggestType p3);
uint32 Os_fsb(Os_tpmaskType mask);
boolean Os_IsTaskValid(TaskType task);
boolean Os_IsISRValid(ISRType isr);
uint32 Os_GetSP(void);
uint32 Os_GetStackValue(void);
void Os_ExtendStack(uint32 amount, CoreIdType core);
void Os_Cbk_InShutdown(void);

// Counters, schedule table, time metering
StatusType Os_IncrementCounter(CounterType counter);
StatusType Os_IncrementCounter_Rte_TickCounter(void);
StatusType Os_IncrementCounter_periodic_1msec_Counter(void);
StatusType Os_GetCounterValue(CounterType counter, TickType* value);
StatusType Os_GetElapsedCounterValue(CounterType counter, TickType* value, TickType* elapsed);
StatusType Os_StartScheduleTableRel(ScheduleTableType table, TickType offset);
StatusType Os_StopScheduleTable(ScheduleTableType table);
void Os_CounterRelativeStart(CounterType counter, TickType ticks, TickType* match);
void Os_PerformEP(ScheduleTableType table, Os_ScheduleTableDynType* dyn, TickType modulus);
StatusType Os_GetTaskActivationTime(TaskType task, Os_StopwatchTickType* time);
Os_StopwatchTickType Os_GetElapsedTime(void);
Os_StopwatchTickType Os_GetTaskElapsedTime(TaskType task);
Os_StopwatchTickType Os_GetISRElapsedTime(ISRType isr);
Os_StopwatchTickType Os_GetIdleElapsedTime(CoreIdType core);
StatusType Os_ResetTaskElapsedTime(TaskType task);
StatusType Os_ResetISRElapsedTime(ISRType isr);
StatusType Os_ResetIdleElapsedTime(CoreIdType core);

// ---------------------------------------------------------------------------
// Hooks and callbacks the kernel calls
void StartupHook(void);
void ShutdownHook(StatusType Error);
void ErrorHook(StatusType Error);
void Os_Cbk_TaskStart(TaskType task);
void Os_Cbk_TaskEnd(TaskType task);
void Os_Cbk_ISRStart(ISRType isr);
void Os_Cbk_ISREnd(ISRType isr);
Os_StopwatchTickType Os_Cbk_GetStopwatch(void);
AccessType Os_Cbk_CheckMemoryAccess(Os_ApplicationType Application, TaskType TaskID, ISRType ISRID,
                                    MemoryStartAddressType Address, MemorySizeType Size);
// The idle loop the ECU state manager enters after Os_StartOS returned 1.
boolean Os_Cbk_Idle(void);
// Core of the calling code.
CoreIdType Os_Get_CoreID(void);

// Target layer over the interrupt controller of the virtual machine.
void TargetEnableInterrupts(void);
void TargetEnableInterrupt(uint8 interruptNr);
void TargetDisableInterrupt(uint8 interruptNr);
void TargetClearPendingFlags(uint8 isrNumber);
woboEvent TargetGetPendingInterrupts(void);
woboUInt TargetReadClock(woboUInt desired_ticks_per_s);

// Category-1 trap handlers and the handler of the vectors without a use:
// each halts the application thread.
void ErrHdlr_SYSERR(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_HVTRAP(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_FETRAP(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_EITRAP0(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_EITRAP1(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_RIE(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_FPP_FPI(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_UCPOP(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_MIP_MDP_ITBE_DTLBE(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_PIE(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_DEBUG(woboAppTag tag, woboIntPriority oldIPL);
void ErrHdlr_MAE(woboAppTag tag, woboIntPriority oldIPL);
void IND_OXUNotImpIntp(woboAppTag tag, woboIntPriority oldIPL);

// ---------------------------------------------------------------------------
// Task bodies and ISR bodies
void Os_Entry_Cont_BswStart_10ms(void);
void Os_Entry_Cont_SBTLwiRte_10ms(void);
void Os_Entry_Os_Task_1000ms(void);
void Os_Entry_Os_Task_100ms(void);
void Os_Entry_Os_Task_25ms(void);
void Os_Entry_Os_Task_20ms(void);
void Os_Entry_Os_Task_10ms(void);
void Os_Entry_Cont_SBTLwiRte_MSE(void);
void Os_Entry_Os_Task_5ms(void);
void Os_Entry_Os_Task_2ms(void);
void Os_Entry_Os_Task_MSE(void);
void Os_Entry_Os_Task_Init(void);

void Os_Entry_oxu_oss_osinterrupt(void);
void Os_Entry_MCAN0I0(void);
void Os_Entry_MCAN1I0(void);
void Os_Entry_RLIN_Rx(void);
void Os_Entry_RLIN_Status(void);
void Os_Entry_RLIN_Tx(void);
void Os_Entry_FLX0LINE0(void);
void Os_Entry_FLX0TIMER0(void);

}  // extern "C"

// ---------------------------------------------------------------------------
// Handles of the configured objects
inline constexpr TaskType Cont_BswStart_10ms = &Os_const_tasks0[0];
inline constexpr TaskType Cont_SBTLwiRte_10ms = &Os_const_tasks0[1];
inline constexpr TaskType Os_Task_1000ms = &Os_const_tasks0[2];
inline constexpr TaskType Os_Task_100ms = &Os_const_tasks0[3];
inline constexpr TaskType Os_Task_25ms = &Os_const_tasks0[4];
inline constexpr TaskType Os_Task_20ms = &Os_const_tasks0[5];
inline constexpr TaskType Os_Task_10ms = &Os_const_tasks0[6];
inline constexpr TaskType Cont_SBTLwiRte_MSE = &Os_const_tasks0[7];
inline constexpr TaskType Os_Task_5ms = &Os_const_tasks0[8];
inline constexpr TaskType Os_Task_2ms = &Os_const_tasks0[9];
inline constexpr TaskType Os_Task_MSE = &Os_const_tasks0[10];
inline constexpr TaskType Os_Task_Init = &Os_const_tasks0[11];

inline constexpr ISRType oxu_oss_osinterrupt = &Os_const_isrs[0];
inline constexpr ISRType MCAN0I0 = &Os_const_isrs[1];
inline constexpr ISRType MCAN1I0 = &Os_const_isrs[2];
inline constexpr ISRType RLIN_Rx = &Os_const_isrs[3];
inline constexpr ISRType RLIN_Status = &Os_const_isrs[4];
inline constexpr ISRType RLIN_Tx = &Os_const_isrs[5];
inline constexpr ISRType FLX0LINE0 = &Os_const_isrs[6];
inline constexpr ISRType FLX0TIMER0 = &Os_const_isrs[7];

inline constexpr ResourceType RTE_RESOURCE = &Os_const_resources[0];

inline constexpr CounterType Rte_TickCounter = &Os_const_counters[0];
inline constexpr CounterType periodic_1msec_Counter = &Os_const_counters[1];

inline constexpr ScheduleTableType Rte_ScheduleTable = &Os_const_scheduletables[0];
