// Com reception over this ECU's communication matrix (ComCfg) with the real
// PDU router and its configuration, every one of the 71 I-PDU groups started
// as at start-up (deadline monitoring running):
// - one Com_MainFunctionRx, nothing received;
// - received frames per second from PduR_CanIfRxIndication through Com to
//   the layer above: CAN receive handle 7 (Msg00_Rx, nine signals and the
//   signal adaptation layer's callout) and handle 41
//   (ComIPdu_SBTLwiRte_Can_Rx_0, eight signals, each notifying the RTE);
// - the same Msg00_Rx frame handed to Com_RxIndication directly, to show the
//   router's share of the path.
// Com, its tables, the router with its tables and the signal adaptation
// layer are the real modules. The RTE's Com callbacks are stand-ins here that
// fetch the signal from Com as the RTE does, without its buffers and status
// (the real RTE needs the OS and the tasks); the interrupt lock is a nesting
// counter, as the kernel's is a level change without a system call. The
// other modules named by the routing and callback tables are their stubs;
// entries of modules that no frame here reaches are left unresolved, as in
// the matrix consistency test.
#include <benchmark/benchmark.h>

#include "Com.h"
#include "Os.h"
#include "PduR.h"
#include "PduR_Cfg.h"
#include "Rte_Cbk.h"

namespace {
uint32 g_lockDepth = 0u;
uint64 g_notifications = 0u;
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
void Os_SuspendOSInterrupts(void) { ++g_lockDepth; }
void Os_ResumeOSInterrupts(void) { --g_lockDepth; }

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

}  // namespace

BENCHMARK_MAIN();
