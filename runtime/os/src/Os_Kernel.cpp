// The kernel: activation and dispatch, the interrupt entry, the resource, the
// nesting interrupt locks, start, shutdown and error logging.
//
// A task is a function call made by the dispatcher on the application thread;
// a preempting task runs nested inside the preempted one. Kernel data change
// only at the OS level (IPL 6), above every category-2 ISR.
#include <cstddef>
#include <cstdint>

#include "Os_Internal.h"

using namespace os;

extern "C" {

// Bit n stands for Os_const_tasks0[n] and a higher bit is a higher priority, so a plain integer
// comparison with Os_RunningTPMask decides on preemption. A bit stays set while its task runs,
// until the last pending activation has ended.
Os_psetType Os_ReadyTasks;
// The ready set must exceed this value to preempt. The running task's own bit is still in
// Os_ReadyTasks, so the mask has to cover that bit and those below it: with bit 3 running and bit
// 1 ready, 10 does not exceed 15, but bit 4 makes it 26 and does.
Os_tpmaskType Os_RunningTPMask;
TaskType Os_RunningTask;
ISRType Os_RunningISR;
// Meter that time is being charged to. Whoever switches it charges the old meter first and sets
// that meter's previous when switching back.
Os_MeterInfoType* Os_CurrentMeteredObject;
Os_MeterInfoType Os_IdleMeter;
AppModeType Os_CurrentAppMode;
// Each lock pairs a nesting depth with the IPL found by its outermost call; the saved IPL has a
// meaning only while the depth is not 0.
uint32 Os_SuspendAllCount;
uint32 Os_SuspendAllImask;
uint32 Os_SuspendOSCount;
uint32 Os_SuspendOSImask;
uint32 Os_DisableAllCount;
uint32 Os_DisableAllImask;
boolean Os_InErrorHook;
boolean Os_InShutdownHook;
uint8 Os_OrtiApiID;
uint8 Os_OrtiLastError;
Os_ErrorInformationType Os_ErrorInformation;
sint32 Os_GetStackValueAdjust;
uint32 Os_ExtendedSP[1];

}  // extern "C"

namespace {

// A FIFO owns two neighbouring entries of Os_dyn_fifocontrol: the read position at dyn_index and
// the write position right after it.
TaskType** FifoReadPosition(const Os_TaskFifoControl* fifo) {
  return &Os_dyn_fifocontrol[fifo->dyn_index];
}

TaskType** FifoWritePosition(const Os_TaskFifoControl* fifo) {
  return &Os_dyn_fifocontrol[fifo->dyn_index + 1u];
}

// The end pointer is the last usable slot, not one past it: with slots 0 to 2, slot 2 is followed
// by slot 0.
TaskType* FifoNext(const Os_TaskFifoControl* fifo, TaskType* slot) {
  return slot == fifo->end ? fifo->start : slot + 1;
}

// Steps 2 to 5 of an activation; the IPL is at the OS level.
StatusType Activate(TaskType task) {
  // The count includes the run in progress, so a task with a limit of 1 that activates itself gets
  // E_OS_LIMIT. The refusal comes before any change to the task's data.
  Os_TaskDynType* dyn = task->dynamic;
  if (dyn->activation_count == task->activation_count) {
    Os_ErrorLog(E_OS_LIMIT, OSServiceId_ActivateTask,
                static_cast<Os_BiggestType>(reinterpret_cast<std::uintptr_t>(task)), 0, 0);
    return E_OS_LIMIT;
  }
  dyn->seen_activation = TRUE;
  dyn->last_activation = Os_Cbk_GetStopwatch();
  ++dyn->activation_count;
  // Nothing tests for a full FIFO here: it needs room for the activation limits of all its tasks
  // together.
  if (const Os_TaskFifoControl* fifo = task->activation_fifo; fifo != nullptr) {
    TaskType** write = FifoWritePosition(fifo);
    **write = task;
    *write = FifoNext(fifo, *write);
  }
  Os_ReadyTasks |= task->pset;
  return E_OK;
}

[[noreturn]] void SpinForEver() {
  for (;;) {
    Os_Cbk_InShutdown();
    // Keeps the loop observable so that it is not optimised away.
    asm volatile("" ::: "memory");
  }
}

}  // namespace

extern "C" {

// Dispatches at once only if the caller was at task level. From an ISR the task just becomes
// ready, and Os_ISRWrapper runs it once the outermost ISR has ended.
StatusType Os_ActivateTask(TaskType task) {
  const Os_imaskType previous = RaiseToOsLevel();
  ApiEnter(kApiActivateTask);
  const StatusType result = Activate(task);
  if (result == E_OK && previous == kTaskLevel && Os_ReadyTasks > Os_RunningTPMask) {
    Os_Dispatch();
  }
  RestoreLevel(previous);
  ApiExit(kApiActivateTask);
  return result;
}

// For callers already at the OS level: it neither changes the IPL nor dispatches, and a refused
// activation shows only through Os_ErrorLog.
void Os_ActivateTaskKL(TaskType task) {
  ApiEnter(kApiActivateTask);
  (void)Activate(task);
  ApiExit(kApiActivateTask);
}

// Runs ready tasks until none exceeds the mask found on entry, then puts the preempted context
// back. Call it at the OS level with Os_ReadyTasks above Os_RunningTPMask; this also keeps the
// ready set from being 0, which Os_fsb can't take.
void Os_Dispatch(void) {
  Os_StopwatchTickType now = Os_Cbk_GetStopwatch();
  const Os_tpmaskType savedMask = Os_RunningTPMask;
  const TaskType savedTask = Os_RunningTask;
  Os_MeterInfoType* const savedMeter = Os_CurrentMeteredObject;
  Charge(savedMeter, now);

  do {
    TaskType task = &Os_const_tasks0[Os_fsb(Os_ReadyTasks)];
    // For tasks that share a FIFO, the highest bit only leads to the queue. The task at its head
    // runs, so they go in order of activation, whichever of them owns the bit.
    if (const Os_TaskFifoControl* fifo = task->activation_fifo; fifo != nullptr) {
      TaskType** read = FifoReadPosition(fifo);
      task = **read;
      *read = FifoNext(fifo, *read);
    }
    Os_TaskDynType* dyn = task->dynamic;
    Os_RunningTask = task;
    Os_RunningTPMask = task->tpmask;
    dyn->meter.elapsed = 0;
    dyn->meter.previous = now;
    Os_CurrentMeteredObject = &dyn->meter;
    ++dyn->count;

    Os_Cbk_TaskStart(task);
    (void)woboOSSetIPL(kTaskLevel);
    // The task runs at IPL 0, so interrupts and nested dispatches can happen inside this call; its
    // return ends the task.
    task->entry_function();
    (void)woboOSSetIPL(kOsLevel);

    now = Os_Cbk_GetStopwatch();
    ChargeRunEnd(&dyn->meter, now);
    Os_Cbk_TaskEnd(task);
    // Counted down only after the run. With two activations pending, the first pass leaves 1 and
    // the bit set, so the loop can pick the task again.
    if (--dyn->activation_count == 0) {
      Os_ReadyTasks &= ~task->pset;
    }
  } while (Os_ReadyTasks > savedMask);

  // Moves the preempted object's start mark past the nested runs, so that their time is not
  // charged to it as well.
  savedMeter->previous = now;
  Os_CurrentMeteredObject = savedMeter;
  Os_RunningTPMask = savedMask;
  Os_RunningTask = savedTask;
}

// Wraps each category-2 ISR: charges the interrupted object, runs the handler at the ISR's own
// IPL, then dispatches if task level was interrupted. The level argument is the IPL that was
// interrupted.
void Os_ISRWrapper(woboAppTag tag, woboIntPriority level) {
  const ISRType isr = static_cast<ISRType>(tag);
  (void)woboOSSetIPL(kOsLevel);
  Os_StopwatchTickType now = Os_Cbk_GetStopwatch();
  Os_MeterInfoType* const savedMeter = Os_CurrentMeteredObject;
  const ISRType savedIsr = Os_RunningISR;
  Charge(savedMeter, now);

  Os_ISRDynType* dyn = isr->dynamic;
  Os_RunningISR = isr;
  dyn->meter.previous = now;
  dyn->meter.elapsed = 0;
  Os_CurrentMeteredObject = &dyn->meter;

  Os_Cbk_ISRStart(isr);
  (void)woboOSSetIPL(isr->imask);
  ++dyn->count;
  isr->entry_function();
  (void)woboOSSetIPL(kOsLevel);

  now = Os_Cbk_GetStopwatch();
  ChargeRunEnd(&dyn->meter, now);
  Os_Cbk_ISREnd(isr);
  // Restored before the dispatch below, or tasks started there would see this ISR in Os_GetISRID
  // and be entered as ISR in a resource's locker.
  Os_RunningISR = savedIsr;

  if (level == kTaskLevel) {
    // Tasks readied by the ISR run here; their time is theirs, the rest of
    // this step is charged to idle rather than to the interrupted object.
    Os_IdleMeter.previous = now;
    Os_CurrentMeteredObject = &Os_IdleMeter;
    if (Os_ReadyTasks > Os_RunningTPMask) {
      Os_Dispatch();
    }
    now = Os_Cbk_GetStopwatch();
    Charge(Os_CurrentMeteredObject, now);
  }
  savedMeter->previous = now;
  Os_CurrentMeteredObject = savedMeter;
}

// A resource with an imask raises the IPL; one without raises the preemption threshold, and only
// for a caller at task level. The one saved_priority field holds the old value, so the resource
// must be released before it is taken again.
StatusType Os_GetResource(ResourceType resource) {
  const Os_imaskType previous = RaiseToOsLevel();
  ApiEnter(kApiGetResource);
  Os_ResourceDynType* dyn = resource->dynamic;
  Os_imaskType restore = previous;
  if (resource->imask != 0) {
    dyn->saved_priority = previous;
    if (resource->imask > restore) {
      restore = resource->imask;
    }
  } else {
    dyn->saved_priority = Os_RunningTPMask;
    if (previous == kTaskLevel && resource->tpmask > Os_RunningTPMask) {
      Os_RunningTPMask = resource->tpmask;
    }
  }
  dyn->locker = Os_RunningISR != nullptr ? static_cast<const void*>(Os_RunningISR)
                                         : static_cast<const void*>(Os_RunningTask);
  RestoreLevel(restore);
  ApiExit(kApiGetResource);
  return E_OK;
}

StatusType Os_ReleaseResource(ResourceType resource) {
  const Os_imaskType previous = RaiseToOsLevel();
  ApiEnter(kApiReleaseResource);
  Os_ResourceDynType* dyn = resource->dynamic;
  Os_imaskType restore = previous;
  if (resource->imask != 0) {
    restore = dyn->saved_priority;
  } else {
    Os_RunningTPMask = dyn->saved_priority;
  }
  dyn->locker = nullptr;
  // Tasks readied while the threshold was raised were held back, so they get their chance here,
  // before the IPL drops.
  if (restore == kTaskLevel && Os_ReadyTasks > Os_RunningTPMask) {
    Os_Dispatch();
  }
  RestoreLevel(restore);
  ApiExit(kApiReleaseResource);
  return E_OK;
}

// Only the outermost call saves the IPL. From IPL 0, two suspends leave depth 2 and a saved 0; the
// first resume keeps IPL 19, the second returns to 0.
void Os_SuspendAllInterrupts(void) {
  ApiEnter(kApiSuspendAllInterrupts);
  if (Os_SuspendAllCount == 0) {
    Os_SuspendAllImask = woboOSSetIPL(kAllMasked);
  }
  ++Os_SuspendAllCount;
  ApiExit(kApiSuspendAllInterrupts);
}

void Os_ResumeAllInterrupts(void) {
  ApiEnter(kApiResumeAllInterrupts);
  // A resume without a matching suspend changes nothing. As the saved IPL is set outright,
  // different locks have to be released in the reverse order of taking.
  if (Os_SuspendAllCount != 0 && --Os_SuspendAllCount == 0) {
    RestoreLevel(Os_SuspendAllImask);
  }
  ApiExit(kApiResumeAllInterrupts);
}

void Os_SuspendOSInterrupts(void) {
  ApiEnter(kApiSuspendOSInterrupts);
  if (Os_SuspendOSCount == 0) {
    // The saved IPL is stored only once raised: an ISR that comes before
    // the raise may take and release this lock itself.
    Os_SuspendOSImask = RaiseToOsLevel();
  }
  ++Os_SuspendOSCount;
  ApiExit(kApiSuspendOSInterrupts);
}

void Os_ResumeOSInterrupts(void) {
  ApiEnter(kApiResumeOSInterrupts);
  if (Os_SuspendOSCount != 0 && --Os_SuspendOSCount == 0) {
    RestoreLevel(Os_SuspendOSImask);
  }
  ApiExit(kApiResumeOSInterrupts);
}

void Os_DisableAllInterrupts(void) {
  ApiEnter(kApiDisableAllInterrupts);
  if (Os_DisableAllCount == 0) {
    Os_DisableAllImask = woboOSSetIPL(kAllMasked);
  }
  ++Os_DisableAllCount;
  ApiExit(kApiDisableAllInterrupts);
}

// Needs no raised IPL: a nested dispatch puts Os_RunningTask back before the caller goes on. In an
// ISR this gives the interrupted task, or nullptr if there was none.
StatusType Os_GetTaskID(TaskRefType ref) {
  ApiEnter(kApiGetTaskID);
  *ref = Os_RunningTask;
  ApiExit(kApiGetTaskID);
  return E_OK;
}

ISRType Os_GetISRID(void) {
  ApiEnter(kApiGetISRID);
  const ISRType isr = Os_RunningISR;
  ApiExit(kApiGetISRID);
  return isr;
}

// An error raised inside ErrorHook updates only Os_OrtiLastError: the hook is not entered again
// and the details it is reading stay as they are.
void Os_ErrorLog(StatusType error, OSServiceIdType service, Os_BiggestType p1, Os_BiggestType p2,
                 Os_BiggestType p3) {
  const Os_imaskType previous = RaiseToOsLevel();
  Os_OrtiLastError = error;
  if (!Os_InErrorHook) {
    Os_InErrorHook = TRUE;
    Os_ErrorInformation.service_id = service;
    Os_ErrorInformation.service_param1 = p1;
    Os_ErrorInformation.service_param2 = p2;
    Os_ErrorInformation.service_param3 = p3;
    ErrorHook(error);
    Os_InErrorHook = FALSE;
  }
  RestoreLevel(previous);
}

// Needs the OS level. Read and write position both go to the start of each FIFO, which makes it
// empty.
static void Os_StartOS_DataInit(uint32 stackAtStart) {
  Os_RunningTask = nullptr;
  Os_RunningISR = nullptr;
  Os_ReadyTasks = 0;
  Os_RunningTPMask = 0;
  Os_OrtiLastError = 0;
  Os_InErrorHook = FALSE;
  Os_IdleMeter.elapsed = 0;
  Os_IdleMeter.max = 0;
  Os_IdleMeter.previous = Os_Cbk_GetStopwatch();
  Os_CurrentMeteredObject = &Os_IdleMeter;
  // Makes up for the extra call depth of a measurement: with 1000 at the start and 960 here the
  // adjustment is 40, so a later reading of 760 is reported as 800.
  Os_GetStackValueAdjust = static_cast<sint32>(stackAtStart - Os_GetSP());
  for (const Os_TaskType& task : Os_const_tasks0) {
    *task.dynamic = Os_TaskDynType{};
  }
  for (const Os_ISRType& isr : Os_const_isrs) {
    *isr.dynamic = Os_ISRDynType{};
  }
  for (const Os_ResourceType& resource : Os_const_resources) {
    *resource.dynamic = Os_ResourceDynType{};
  }
  ResetCounterData();
  for (const Os_TaskFifoControl& fifo : Os_const_fifocontrol) {
    *FifoReadPosition(&fifo) = fifo.start;
    *FifoWritePosition(&fifo) = fifo.start;
  }
}

// Returns TRUE when the first round of tasks is done; the caller then goes on as the idle context,
// at task level and charged to Os_IdleMeter.
boolean Os_StartOS(AppModeType mode) {
  ApiEnter(kApiStartOS);
  (void)RaiseToOsLevel();
  if (Os_CurrentAppMode != 0) {
    return FALSE;
  }
  Os_StartOS_DataInit(Os_GetSP());
  Os_CurrentAppMode = mode;
  if (mode == 0) {
    return FALSE;
  }
  // StartupHook runs at the OS level, so activations made in it do not dispatch; those tasks wait
  // with the Init task for the dispatch below.
  Os_ActivateTaskKL(Os_Task_Init);
  StartupHook();
  if (Os_ReadyTasks > Os_RunningTPMask) {
    Os_Dispatch();
  }
  (void)woboOSSetIPL(kTaskLevel);
  ApiExit(kApiStartOS);
  return TRUE;
}

// Does not return. A shutdown requested from within ShutdownHook skips the hook and goes straight
// to the endless loop.
void Os_ShutdownOS(StatusType error) {
  ApiEnter(kApiShutdownOS);
  (void)RaiseToOsLevel();
  Os_RunningISR = nullptr;
  Os_RunningTask = nullptr;
  if (!Os_InShutdownHook) {
    Os_InShutdownHook = TRUE;
    ShutdownHook(error);
    Os_InShutdownHook = FALSE;
  }
  (void)woboOSSetIPL(kAllMasked);
  Os_CurrentAppMode = 0;
  SpinForEver();
}

void Os_Cbk_InShutdown(void) {}

// Index of the highest set bit: mask 10 has 28 leading zeros, which gives 3. The mask must not be
// 0, as __builtin_clz is undefined there.
uint32 Os_fsb(Os_tpmaskType mask) { return 31u - static_cast<uint32>(__builtin_clz(mask)); }

// Compares addresses without following the pointer, so nullptr or a stray value just gives FALSE.
boolean Os_IsTaskValid(TaskType task) {
  for (const Os_TaskType& t : Os_const_tasks0) {
    if (task == &t) {
      return TRUE;
    }
  }
  return FALSE;
}

boolean Os_IsISRValid(ISRType isr) {
  for (const Os_ISRType& i : Os_const_isrs) {
    if (isr == &i) {
      return TRUE;
    }
  }
  return FALSE;
}

// The stack grows downwards; the position is the low 32 bits of the address,
// which is all a 32-bit stack measurement can hold.
__attribute__((noinline)) uint32 Os_GetSP(void) {
  return static_cast<uint32>(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
}

uint32 Os_GetStackValue(void) {
  ApiEnter(kApiGetStackValue);
  const uint32 value = Os_GetSP() + static_cast<uint32>(Os_GetStackValueAdjust);
  ApiExit(kApiGetStackValue);
  return value;
}

// Keeps the lowest position asked for, with 0 meaning none yet: after 4800, a request that reaches
// 4900 changes nothing and one that reaches 4700 replaces it. Core numbers outside the array are
// ignored.
void Os_ExtendStack(uint32 amount, CoreIdType core) {
  if (core >= sizeof(Os_ExtendedSP) / sizeof(Os_ExtendedSP[0])) {
    return;
  }
  const uint32 position = Os_GetSP() - amount;
  if (Os_ExtendedSP[core] == 0 || position < Os_ExtendedSP[core]) {
    Os_ExtendedSP[core] = position;
  }
}

}  // extern "C"
