// Life cycle of the RTE and of the scheduler manager, the stimulation of the
// RTE tick counter, and the RTE library: activation of data-triggered
// runnables, queues and the byte copy.
#include "Os.h"
#include "Rte.h"
#include "Rte_Main.h"
#include "Rte_Mode.h"

namespace {

// The table starts one counter tick after the call; the AUTOSAR OS does not accept a relative
// offset of 0.
constexpr TickType kScheduleTableOffset = 1u;
constexpr uint16 kTickDividerReload = 1u;
constexpr uint8 kLostDataMark = RTE_E_LOST_DATA;
constexpr uint8 kLostDataKeepsOk = 128u;
constexpr Rte_TaskArrayIndex kCurrentTaskIndex = 11u;

// E_OS_LIMIT means that the task has already reached its activation limit. It is activated anyway,
// so the request counts as met.
bool Succeeded(StatusType status) { return status == E_OK || status == E_OS_LIMIT; }

// The lock of a queue follows its notification kind.
bool UsesResource(Rte_QCmnRefType q) {
  // The notification type also tells which extended record q really is, so a wrong type would make
  // the casts read foreign memory. Activations and mode switch entries without a task fall back to
  // the interrupt lock.
  switch (q->notification_type) {
    case RTE_WOWP:
    case RTE_TASK:
    case RTE_EV:
      return true;
    case RTE_ARE:
      return reinterpret_cast<const Rte_QREType*>(q)->re->task != nullptr;
    case RTE_MSI:
      return reinterpret_cast<const Rte_QMSIType*>(q)->task != nullptr;
    default:
      return false;
  }
}

// Lock and unlock must get the same flag, which is why the writer determines it once and keeps it.
void LockQueue(bool resource) {
  if (!resource) {
    Os_SuspendOSInterrupts();
    return;
  }
  // OSEK forbids taking an occupied resource again, so only the outermost lock takes it: a nested
  // call moves the count from 1 to 2 without an OS call.
  if (Rte_ResourceCount == 0u) {
    (void)Os_GetResource(RTE_RESOURCE);
  }
  ++Rte_ResourceCount;
}

void UnlockQueue(bool resource) {
  if (!resource) {
    Os_ResumeOSInterrupts();
    return;
  }
  // The count changes while the resource is still held. Going from 2 to 1 keeps it, going from 1
  // to 0 releases it.
  --Rte_ResourceCount;
  if (Rte_ResourceCount == 0u) {
    (void)Os_ReleaseResource(RTE_RESOURCE);
  }
}

// buffer_end lies one past the last byte. With 4-byte elements in a 12-byte buffer, position 8
// advances to 12, which is the end, and wraps to the start.
uint8* Advance(Rte_QCmnRefType q, uint8* position) {
  uint8* next = position + q->element_size;
  return next >= q->buffer_end ? q->buffer_start : next;
}

}  // namespace

extern "C" {

boolean Rte_Initialized = FALSE;
boolean SchM_Initialized = FALSE;
uint16 Rte_ResourceCount = 0u;

// The task pointer is null, so Rte_ActivateRE only sets the activation count for these containers
// and starts no task.
#define RTE_DEFINE_CONTAINER(name) \
  const Rte_REContainerType Rte_RE_CONTAINER_##name = {nullptr, &Rte_ActCount_##name};
RTE_RE_CONTAINERS(RTE_DEFINE_CONTAINER)
#undef RTE_DEFINE_CONTAINER

Std_ReturnType Rte_Start(void) {
  // The order matters: the initial mode switches are queued and their tasks activated before the
  // schedule table starts.
  Rte_Initialized = TRUE;
  Rte_IModeInit();
  return Os_StartScheduleTableRel(Rte_ScheduleTable, kScheduleTableOffset) == E_OK ? RTE_E_OK : RTE_E_LIMIT;
}

Std_ReturnType Rte_Stop(void) {
  Rte_Initialized = FALSE;
  return Os_StopScheduleTable(Rte_ScheduleTable) == E_OK ? RTE_E_OK : RTE_E_LIMIT;
}

void SchM_Init(void) {
  if (SchM_Initialized == FALSE) {
    SchM_Initialized = TRUE;
  }
}

void SchM_Deinit(void) {
  if (SchM_Initialized == TRUE) {
    SchM_Initialized = FALSE;
  }
}

void Rte_TimerStimulation(void) {
  // With a reload of 1, every call brings the divider to 0 and advances the counter; a reload of 5
  // would do so on every fifth call. A reload of 0 would wrap to 65535 on the decrement.
  static uint16 divider = kTickDividerReload;
  --divider;
  if (divider == 0u) {
    divider = kTickDividerReload;
    (void)Os_IncrementCounter(Rte_TickCounter);
  }
}

// The count is set to 1, not incremented, so activations that arrive before it is consumed merge
// into one. It is set before the task is activated, because that task may run at once.
Std_ReturnType Rte_ActivateRE(Rte_REContainerRefType c) {
  if (c->acnt != nullptr) {
    *c->acnt = 1u;
  }
  if (c->task != nullptr && !Succeeded(Os_ActivateTask(c->task))) {
    return RTE_E_INVALID;
  }
  return RTE_E_OK;
}

Std_ReturnType Rte_WriteQueue(Rte_QCmnRefType q, Rte_ConstDataPtr data) {
  const bool resource = UsesResource(q);
  Rte_QDynType* d = q->dynamic;
  Std_ReturnType result = RTE_E_OK;
  LockQueue(resource);
  // A full queue keeps its old elements and drops the new one. The mark tells the next reader of
  // the loss.
  if (d->used == q->queue_size) {
    d->lost_data = kLostDataMark;
    result = RTE_E_LIMIT;
  } else {
    uint8* const oldIn = d->in;
    if (q->copy == TRUE) {
      Rte_memcpy(d->in, data, q->element_size);
    } else {
      // Without copying, the queue stores the pointer itself, so the data must outlive the entry
      // and element_size must equal the size of a pointer.
      Rte_memcpy(d->in, &data, static_cast<uint16>(sizeof(data)));
    }
    d->in = Advance(q, d->in);
    ++d->used;
    bool activated = true;
    if (q->notification_type == RTE_TASK) {
      activated = Succeeded(Os_ActivateTask(reinterpret_cast<const Rte_QTaskType*>(q)->task));
    } else if (q->notification_type == RTE_ARE) {
      activated = Rte_ActivateRE(reinterpret_cast<const Rte_QREType*>(q)->re) == RTE_E_OK;
    }
    // If the consumer could not be activated, the entry is taken back. Its bytes stay in the slot,
    // but the next write overwrites them.
    if (!activated) {
      d->in = oldIn;
      --d->used;
      result = RTE_E_INVALID;
    }
  }
  UnlockQueue(resource);
  return result;
}

Std_ReturnType Rte_ReadQueue(Rte_QCmnRefType q, Rte_VarDataPtr data) {
  Rte_QDynType* d = q->dynamic;
  Std_ReturnType result = RTE_E_OK;
  Os_SuspendOSInterrupts();
  if (d->used == 0u) {
    // With this mark, reading an empty queue returns 128 instead of RTE_E_NO_DATA, and data stays
    // untouched.
    if (d->lost_data != kLostDataKeepsOk) {
      result = RTE_E_NO_DATA;
    }
  } else {
    Rte_memcpy(data, d->out, q->element_size);
    d->out = Advance(q, d->out);
    --d->used;
  }
  Os_ResumeOSInterrupts();
  // The loss is merged into this read's status and then cleared, so it is reported once.
  result = static_cast<Std_ReturnType>(result | d->lost_data);
  d->lost_data = 0u;
  return result;
}

// Copies forward byte by byte, so a destination that overlaps the source at a higher address would
// read bytes already overwritten. Length 0 copies nothing.
void Rte_memcpy(void* dst, const void* src, uint16 length) {
  auto* to = static_cast<uint8*>(dst);
  const auto* from = static_cast<const uint8*>(src);
  for (uint16 i = 0u; i < length; ++i) {
    to[i] = from[i];
  }
}

void Rte_MainFunction(void) {}

Std_ReturnType Rte_SetEvent(Rte_WaitableDatum* datum, Rte_EventType event) {
  (void)datum;
  (void)event;
  return RTE_E_OK;
}

Std_ReturnType Rte_WaitWithTimeout(Rte_WaitableDatum* datum, Rte_EventType event, const TickType timeout) {
  (void)datum;
  (void)event;
  (void)timeout;
  return RTE_E_OK;
}

void Rte_DecrementWaitingCount(Rte_WaitableDatum* datum, Rte_TaskArrayIndex idx, Rte_EventType event) {
  (void)datum;
  (void)idx;
  (void)event;
}

Rte_TaskArrayIndex Rte_GetCurrentTaskIndex(TaskType* taskRef) {
  (void)taskRef;
  return kCurrentTaskIndex;
}

}  // extern "C"
