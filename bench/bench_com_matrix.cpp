// Com over this ECU's communication matrix (ComCfg) with the real PDU router
// and its configuration, every one of the 71 I-PDU groups started as at
// start-up (deadline monitoring running).
// Reception:
// - one Com_MainFunctionRx, nothing received;
// - received frames per second from PduR_CanIfRxIndication through Com to
//   the layer above: CAN receive handle 7 (Msg00_Rx, nine signals and the
//   signal adaptation layer's callout) and handle 41
//   (ComIPdu_SBTLwiRte_Can_Rx_0, eight signals, each notifying the RTE);
// - the same Msg00_Rx frame handed to Com_RxIndication directly, to show the
//   router's share of the path.
// Transmission, each with the counter lock and with the kernel's lock:
// - one Com_MainFunctionTx;
// - Com_SendSignal of a pending signal (only its exclusive area and packing)
//   and of a triggered one (sent through the router inside the call);
// - the interrupt lock alone, one suspend and resume.
// Com, its tables, the router with its tables and the signal adaptation
// layer are the real modules. The RTE's Com callbacks are stand-ins here that
// fetch the signal from Com as the RTE does, without its buffers and status
// (the real RTE needs the OS and the tasks). Com's exclusive areas lock
// interrupts with Os_Suspend/ResumeAllInterrupts; the link wraps them (and
// the OS-interrupt pair) so that a benchmark chooses between a nesting
// counter and the real kernel's functions, which set the interrupt level in
// the virtual-machine library loaded beside the program, as in the process.
// The other modules named by the routing and callback tables are their
// recording doubles (tests/support); entries of modules that no frame here
// reaches are left unresolved, as in the matrix consistency test.
//
// "bench_com_matrix --lock-loop N" sends the pending signal N times with the
// kernel's lock and nothing else, for counting system calls under strace.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "Com.h"
#include "Os.h"
#include "PduR.h"
#include "PduR_Cfg.h"
#include "Rte_Cbk.h"
#include "woboVM.h"

namespace {
uint32 g_lockDepth = 0u;
uint64 g_notifications = 0u;
bool g_kernelLock = false;  // the kernel's functions instead of the counter
uint64 g_locks = 0u;        // interrupt locks taken
}  // namespace

extern "C" {
void __real_Os_SuspendAllInterrupts(void);
void __real_Os_ResumeAllInterrupts(void);
void __real_Os_SuspendOSInterrupts(void);
void __real_Os_ResumeOSInterrupts(void);
void __wrap_Os_SuspendAllInterrupts(void) {
  ++g_locks;
  g_kernelLock ? __real_Os_SuspendAllInterrupts() : void(++g_lockDepth);
}
void __wrap_Os_ResumeAllInterrupts(void) { g_kernelLock ? __real_Os_ResumeAllInterrupts() : void(--g_lockDepth); }
void __wrap_Os_SuspendOSInterrupts(void) {
  ++g_locks;
  g_kernelLock ? __real_Os_SuspendOSInterrupts() : void(++g_lockDepth);
}
void __wrap_Os_ResumeOSInterrupts(void) { g_kernelLock ? __real_Os_ResumeOSInterrupts() : void(--g_lockDepth); }

#define BENCH_RTE_SIGNAL_CBK(suffix, id, buffer, lock) \
  void Rte_COMCbk_##suffix(void) {                     \
    uint64 value = 0u;                                 \
    (void)Com_ReceiveSignal(id, &value);               \
    benchmark::DoNotOptimize(value);                   \
    ++g_notifications;                                 \
  }
RTE_COM_SIGNAL_CALLBACKS(BENCH_RTE_SIGNAL_CBK)
#undef BENCH_RTE_SIGNAL_CBK
#define BENCH_RTE_COUNT(name) \
  void name(void) { ++g_notifications; }
#define BENCH_RTE_GROUP_CBK(suffix) BENCH_RTE_COUNT(Rte_COMCbk_##suffix)
RTE_COM_GROUP_CALLBACKS(BENCH_RTE_GROUP_CBK)
#undef BENCH_RTE_GROUP_CBK
#define BENCH_RTE_TOUT_CBK(suffix, buffer) BENCH_RTE_COUNT(Rte_COMCbkTOut_##suffix)
RTE_COM_TIMEOUT_CALLBACKS(BENCH_RTE_TOUT_CBK)
#undef BENCH_RTE_TOUT_CBK
BENCH_RTE_COUNT(Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0)
BENCH_RTE_COUNT(Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1)
BENCH_RTE_COUNT(Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0)
BENCH_RTE_COUNT(Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1)
RTE_COM_EMPTY_NOTIFICATIONS(BENCH_RTE_COUNT)
#undef BENCH_RTE_COUNT
}

namespace {

constexpr Com_IpduGroupIdType kNumIpduGroups = 71u;
constexpr PduIdType kCanIfRxMsg00 = 7u;     // routed to Com 59 (Msg00_Rx)
constexpr PduIdType kCanIfRxRteCan0 = 41u;  // routed to Com 20 (ComIPdu_SBTLwiRte_Can_Rx_0)
constexpr PduIdType kComRxMsg00 = 59u;
constexpr Com_SignalIdType kPendingSignal = 64u;    // Msg51 (0x65), periodic 50 ms; 8 bits
constexpr Com_SignalIdType kTriggeredSignal = 204u;  // ComIPdu_SBTLwiRte_Can_Tx_0 (0x470), direct; 8 bits

void StartAll() {
  PduR_Init(&PduR_GlobalPBConfig);
  Com_Init(nullptr);
  Com_IpduGroupVector groups;
  Com_ClearIpduGroupVector(groups);
  for (Com_IpduGroupIdType g = 0u; g < kNumIpduGroups; ++g) Com_SetIpduGroup(groups, g, TRUE);
  Com_IpduGroupControl(groups, TRUE);
}

// One receive main function over all 130 Rx I-PDUs with every group started.
void BM_MainFunctionRxAllGroups(benchmark::State& state) {
  StartAll();
  for (auto _ : state) Com_MainFunctionRx();
}
BENCHMARK(BM_MainFunctionRxAllGroups);

// A frame from the CAN interface's indication to the router's upper-layer
// call, Com's unpacking and its callout and notifications.
void RouterToNotification(benchmark::State& state, PduIdType canIfId) {
  StartAll();
  uint8 frame[8] = {0x5A, 0x13, 0x77, 0x02, 0xC4, 0x3E, 0x81, 0x09};
  const PduInfoType info = {frame, 8u};
  const uint64 before = g_notifications;
  for (auto _ : state) {
    ++frame[7];
    PduR_CanIfRxIndication(canIfId, &info);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rte_notifications_per_frame"] =
      static_cast<double>(g_notifications - before) / static_cast<double>(state.iterations());
}
void BM_PduRToNotification_Msg00(benchmark::State& state) { RouterToNotification(state, kCanIfRxMsg00); }
BENCHMARK(BM_PduRToNotification_Msg00);
void BM_PduRToNotification_RteCanRx0(benchmark::State& state) { RouterToNotification(state, kCanIfRxRteCan0); }
BENCHMARK(BM_PduRToNotification_RteCanRx0);

// The Msg00_Rx frame without the router.
void BM_ComRxIndication_Msg00(benchmark::State& state) {
  StartAll();
  uint8 frame[8] = {0x5A, 0x13, 0x77, 0x02, 0xC4, 0x3E, 0x81, 0x09};
  const PduInfoType info = {frame, 8u};
  for (auto _ : state) {
    ++frame[7];
    Com_RxIndication(kComRxMsg00, &info);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComRxIndication_Msg00);

// Argument 0: the counter lock; 1: the kernel's lock.
void UseKernelLock(benchmark::State& state) {
  g_kernelLock = state.range(0) != 0;
  state.SetLabel(g_kernelLock ? "kernel lock" : "counter lock");
}

// Ends a benchmark of UseKernelLock: the counter lock again, and the locks
// taken per iteration.
void EndKernelLock(benchmark::State& state, uint64 locksBefore) {
  g_kernelLock = false;
  state.counters["locks_per_call"] =
      static_cast<double>(g_locks - locksBefore) / static_cast<double>(state.iterations());
}

// One transmit main function over all Tx I-PDUs with every group started:
// cycles, repetitions and deadlines counted down, due I-PDUs sent through
// the router.
void BM_MainFunctionTxAllGroups(benchmark::State& state) {
  UseKernelLock(state);
  StartAll();
  const uint64 locks = g_locks;
  for (auto _ : state) Com_MainFunctionTx();
  EndKernelLock(state, locks);
}
BENCHMARK(BM_MainFunctionTxAllGroups)->Arg(0)->Arg(1);

void SendSignal(benchmark::State& state, Com_SignalIdType signal) {
  UseKernelLock(state);
  StartAll();
  uint64 value = 0u;
  const uint64 locks = g_locks;
  for (auto _ : state) {
    ++value;
    if (Com_SendSignal(signal, &value) != E_OK) state.SkipWithError("Com_SendSignal refused");
  }
  state.SetItemsProcessed(state.iterations());
  EndKernelLock(state, locks);
}
void BM_SendSignal_Pending(benchmark::State& state) { SendSignal(state, kPendingSignal); }
BENCHMARK(BM_SendSignal_Pending)->Arg(0)->Arg(1);
void BM_SendSignal_Triggered(benchmark::State& state) { SendSignal(state, kTriggeredSignal); }
BENCHMARK(BM_SendSignal_Triggered)->Arg(0)->Arg(1);

// The exclusive area alone: one suspend and resume of all interrupts.
void BM_InterruptLock(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    __wrap_Os_SuspendAllInterrupts();
    __wrap_Os_ResumeAllInterrupts();
    benchmark::ClobberMemory();
  }
  g_kernelLock = false;
}
BENCHMARK(BM_InterruptLock)->Arg(0)->Arg(1);

// N sends of the pending signal with the kernel's lock.
int LockLoop(long count) {
  StartAll();
  g_kernelLock = true;
  uint64 value = 0u;
  for (long i = 0; i < count; ++i) {
    ++value;
    if (Com_SendSignal(kPendingSignal, &value) != E_OK) return 1;
  }
  return woboOSGetIPL() == 0 ? 0 : 1;  // every lock was released
}

}  // namespace

int main(int argc, char** argv) {
  // The kernel's lock acts on the library's interrupt level.
  woboLoadVM();
  if (argc == 3 && std::strcmp(argv[1], "--lock-loop") == 0) return LockLoop(std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
