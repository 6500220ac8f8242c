// This ECU's OS configuration: twelve tasks, two FIFO groups, eight
// category-2 ISRs, the RTE resource, two counters, the RTE schedule table and
// the interrupt vector table.
#include <array>
#include <cstdint>

#include "Os_ExpiryTable.h"
#include "Os_Internal.h"
#include "Rte_Main.h"

namespace {

// The tables below are constant and hold only pointers to their changing state, which lives in
// these writable arrays. Each array is zeroed at start and has one element per entry of its table.
Os_TaskDynType taskDyn[OS_NUM_TASKS];
Os_ISRDynType isrDyn[OS_NUM_ISRS];
Os_ResourceDynType resourceDyn[1];
Os_CounterDynType counterDyn[2];
Os_ScheduleTableDynType tableDyn[1];

// The 1 takes the set's own type before the shift, so the result has that type's width: priority 7
// gives 0x80.
constexpr Os_psetType Bit(unsigned priority) { return Os_psetType{1} << priority; }
// Sets bits 0 up to and including the priority: for 3, (2 << 3) - 1 = 0xF.
constexpr Os_tpmaskType UpTo(unsigned priority) { return (Os_tpmaskType{2} << priority) - 1u; }

// Group 1 owns slots 0 to 2, group 2 slots 3 to 8.
constexpr const Os_TaskFifoControl* kGroup1 = &Os_const_fifocontrol[0];
constexpr const Os_TaskFifoControl* kGroup2 = &Os_const_fifocontrol[1];

// tpmask is passed in because it can reach above the task's own priority. A task in a FIFO group
// takes the mask of the group's highest member: Task(7) gets UpTo 0xFF but tpmask 0x1FF, which
// also covers priority 8. A task without a group passes the same value as UpTo(priority).
constexpr Os_TaskType Task(unsigned priority, Os_EntryFunctionType entry, Os_tpmaskType tpmask,
                           Os_ActivationCountType limit, const Os_TaskFifoControl* fifo) {
  // The priority also picks the state element, so two tasks must not share one.
  return Os_TaskType{&taskDyn[priority], entry, Bit(priority), UpTo(priority), tpmask, limit, fifo};
}

void EntryOsTick() {
  (void)Os_IncrementCounter_periodic_1msec_Counter();
  // Runs after the 1 ms counter has been advanced, so whatever it triggers already sees the new
  // count.
  Rte_TimerStimulation();
}

// Tag of a vector without an ISR: its index in the table, as a number.
#define OS_VECTOR_INDEX_TAG(index) reinterpret_cast<woboAppTag>(static_cast<std::uintptr_t>(index))

}  // namespace

extern "C" {

TaskType Os_TaskFifo[OS_NUM_FIFO_SLOTS];
TaskType* Os_dyn_fifocontrol[4];

// Each group has as many slots as its tasks' activation limits add up to: 1 + 1 + 1 = 3 for group
// 1 and 5 + 1 = 6 for group 2. Raising a limit in the task table needs more slots here, and the
// slots of group 2 move if group 1 grows.
const Os_TaskFifoControl Os_const_fifocontrol[2] = {
    {&Os_TaskFifo[0], &Os_TaskFifo[2], 0, 0x7u},
    {&Os_TaskFifo[3], &Os_TaskFifo[8], 2, 0x1FFu},
};

// Row n must hold the task of priority n, because the expiry actions name tasks by their index.
const Os_TaskType Os_const_tasks0[OS_NUM_TASKS] = {
    Task(0, Os_Entry_Cont_BswStart_10ms, 0x7u, 1, kGroup1),
    Task(1, Os_Entry_Cont_SBTLwiRte_10ms, 0x7u, 1, kGroup1),
    Task(2, Os_Entry_Os_Task_1000ms, 0x7u, 1, kGroup1),
    Task(3, Os_Entry_Os_Task_100ms, 0xFu, 1, nullptr),
    Task(4, Os_Entry_Os_Task_25ms, 0x1Fu, 1, nullptr),
    Task(5, Os_Entry_Os_Task_20ms, 0x3Fu, 1, nullptr),
    Task(6, Os_Entry_Os_Task_10ms, 0x7Fu, 1, nullptr),
    Task(7, Os_Entry_Cont_SBTLwiRte_MSE, 0x1FFu, 5, kGroup2),
    Task(8, Os_Entry_Os_Task_5ms, 0x1FFu, 1, kGroup2),
    Task(9, Os_Entry_Os_Task_2ms, 0x3FFu, 1, nullptr),
    Task(10, Os_Entry_Os_Task_MSE, 0x7FFu, 1, nullptr),
    Task(11, Os_Entry_Os_Task_Init, 0xFFFu, 1, nullptr),
};

// An action byte holds this index plus 1 in bits 1 to 4: 0x13 gives 9, so element 8, Os_Task_5ms.
const TaskType Os_const_tasks[OS_NUM_TASKS] = {
    &Os_const_tasks0[0], &Os_const_tasks0[1], &Os_const_tasks0[2],  &Os_const_tasks0[3],
    &Os_const_tasks0[4], &Os_const_tasks0[5], &Os_const_tasks0[6],  &Os_const_tasks0[7],
    &Os_const_tasks0[8], &Os_const_tasks0[9], &Os_const_tasks0[10], &Os_const_tasks0[11],
};

void Os_Entry_oxu_oss_osinterrupt(void) { EntryOsTick(); }
void Os_Entry_MCAN0I0(void) {}
void Os_Entry_MCAN1I0(void) {}
void Os_Entry_RLIN_Rx(void) {}
void Os_Entry_RLIN_Status(void) {}
void Os_Entry_RLIN_Tx(void) {}
void Os_Entry_FLX0LINE0(void) {}
void Os_Entry_FLX0TIMER0(void) {}

// The order here differs from the vector order: vector 1 is element 1, but vector 2 is element 0.
// The last value repeats the priority in the vector table, so change both together.
const Os_ISRType Os_const_isrs[OS_NUM_ISRS] = {
    {Os_Entry_oxu_oss_osinterrupt, &isrDyn[0], 2},
    {Os_Entry_MCAN0I0, &isrDyn[1], 4},
    {Os_Entry_MCAN1I0, &isrDyn[2], 4},
    {Os_Entry_RLIN_Rx, &isrDyn[3], 4},
    {Os_Entry_RLIN_Status, &isrDyn[4], 4},
    {Os_Entry_RLIN_Tx, &isrDyn[5], 4},
    {Os_Entry_FLX0LINE0, &isrDyn[6], 6},
    {Os_Entry_FLX0TIMER0, &isrDyn[7], 6},
};

const Os_ResourceType Os_const_resources[1] = {
    {&resourceDyn[0], 0x1u, 19},
};

// The first value in the inner braces is the highest count, the full 16-bit and 32-bit range. The
// OS tick advances element 1 directly.
const Os_CounterType Os_const_counters[2] = {
    {&counterDyn[0], Os_IncrementCounter_Rte_TickCounter, {65535u, 1u, 1u}},
    {&counterDyn[1], Os_IncrementCounter_periodic_1msec_Counter, {4294967295u, 1u, 1u}},
};

// The table runs on Rte_TickCounter, so its offsets count that counter's ticks.
const Os_ScheduleTableType Os_const_scheduletables[1] = {
    {&tableDyn[0], &Os_const_counters[0], TRUE, 0u, 0u},
};

// constinit makes the build fail if the table ever needed code at startup to fill it. After the
// nine actions of offset 0 come 0x15 for offset 2 (Os_Task_2ms alone, flagged as last), 0x15 for
// offset 4 and 0x13 for offset 5.
constinit const std::array<uint8, os::expiry::kActions + 1> Os_const_expiry_actions =
    os::expiry::kActionsTable;
// Starts 2, 2, 1, 1, 2, 2 for the points at offsets 0, 2, 4, 5, 6 and 8, and that pattern repeats
// every 10 ticks.
constinit const std::array<uint8, os::expiry::kPoints> Os_const_expiry_intervals =
    os::expiry::kIntervalsTable;

// Vector n is element n - 1. The ISR vectors are entered through the
// kernel with the ISR as tag; the traps (priorities 17 to 19) and the
// vectors without a use (32) lie above every OS lock.
const woboVectorTable Os_InterruptVectorTable = {
    WOBO_MAX_VECTORS,
    {
        {Os_ISRWrapper, 4, &Os_const_isrs[1]},  // 1 MCAN0I0
        {Os_ISRWrapper, 2, &Os_const_isrs[0]},  // 2 oxu_oss_osinterrupt, the OS tick
        {Os_ISRWrapper, 4, &Os_const_isrs[2]},  // 3 MCAN1I0
        {Os_ISRWrapper, 6, &Os_const_isrs[6]},  // 4 FLX0LINE0
        {Os_ISRWrapper, 4, &Os_const_isrs[5]},  // 5 RLIN_Tx
        {Os_ISRWrapper, 4, &Os_const_isrs[3]},  // 6 RLIN_Rx
        {Os_ISRWrapper, 4, &Os_const_isrs[4]},  // 7 RLIN_Status
        {Os_ISRWrapper, 6, &Os_const_isrs[7]},  // 8 FLX0TIMER0
        {ErrHdlr_SYSERR, 19, OS_VECTOR_INDEX_TAG(8)},
        {ErrHdlr_HVTRAP, 18, OS_VECTOR_INDEX_TAG(9)},
        {ErrHdlr_FETRAP, 18, OS_VECTOR_INDEX_TAG(10)},
        {ErrHdlr_EITRAP0, 17, OS_VECTOR_INDEX_TAG(11)},
        {ErrHdlr_EITRAP1, 17, OS_VECTOR_INDEX_TAG(12)},
        {ErrHdlr_RIE, 18, OS_VECTOR_INDEX_TAG(13)},
        {ErrHdlr_FPP_FPI, 17, OS_VECTOR_INDEX_TAG(14)},
        {ErrHdlr_UCPOP, 18, OS_VECTOR_INDEX_TAG(15)},
        {ErrHdlr_MIP_MDP_ITBE_DTLBE, 18, OS_VECTOR_INDEX_TAG(16)},
        {ErrHdlr_PIE, 18, OS_VECTOR_INDEX_TAG(17)},
        {ErrHdlr_DEBUG, 18, OS_VECTOR_INDEX_TAG(18)},
        {ErrHdlr_MAE, 18, OS_VECTOR_INDEX_TAG(19)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(20)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(21)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(22)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(23)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(24)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(25)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(26)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(27)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(28)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(29)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(30)},
        {IND_OXUNotImpIntp, 32, OS_VECTOR_INDEX_TAG(31)},
    },
};

}  // extern "C"
