// Transmit scaling: each period entry point with every gate open, per call
// and per send, beside the same number of bare Com_SendSignal calls with
// fixed values, in one run; and the scaling-factor computation per call in
// both directions. Com's send services are minimal fakes that read the value.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Com.h"
#include "ComScl_Appl.h"
#include "ComScl_Appl_Ports.h"
#include "Dem.h"
#include "Det.h"
#include "kvo_ComScl.h"

namespace {
// Being volatile, it forces each fake send to really read the value it is given and store a
// result.
volatile uint32 g_sink;
// Counts calls of all three send services below. It keeps growing during timed loops, but is read
// only by SendsOf, which zeroes it first.
unsigned g_sends;
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
uint8 Com_ReceiveSignal(Com_SignalIdType, void*) { return E_OK; }
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType) { return E_OK; }
void Com_ReceiveShadowSignal(Com_SignalIdType, void*) {}
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType, Dem_EventStatusType, Dem_DebugDataType, Dem_DebugDataType) {}
// Answers TRUE for every PDU and period, so no transmission is held back by the schedule.
boolean Com_IsTxScheduled(PduIdType, uint16) { return TRUE; }
// Reads just the first byte, which is valid for a signal of any width.
uint8 Com_SendSignal(Com_SignalIdType id, const void* p) {
  g_sink = g_sink + id + *static_cast<const uint8*>(p);
  ++g_sends;
  return E_OK;
}
// Shadow updates count as sends too: a group with three shadow signals and one group send adds
// four.
void Com_UpdateShadowSignal(Com_SignalIdType id, const void* p) {
  g_sink = g_sink + id + *static_cast<const uint8*>(p);
  ++g_sends;
}
uint8 Com_SendSignalGroup(Com_SignalGroupIdType id) {
  g_sink = g_sink + id;
  ++g_sends;
  return E_OK;
}
}

namespace {

struct Entry {
  const char* name;
  void (*fn)(void);
};
// The position in this table is the benchmark argument, so the DenseRange bounds at the end of the
// file must match its length.
const Entry kEntries[] = {{"5ms", Tx_Proc_5ms},
                          {"10ms", Tx_Proc_10ms},
                          {"20ms", Tx_Proc_20ms},
                          {"50ms", Tx_Proc_50ms},
                          {"100ms", Tx_Proc_100ms}};

// Makes one real call of the entry point to learn its number of sends; callers do this before
// their timed loop.
unsigned SendsOf(void (*fn)(void)) {
  g_sends = 0;
  fn();
  return g_sends;
}

void BM_TxProc(benchmark::State& state) {
  // Must precede the counting call below, which already runs the transmit code with these factors.
  std::memcpy(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors));
  const Entry& e = kEntries[state.range(0)];
  const unsigned sends = SendsOf(e.fn);
  for (auto _ : state) {
    e.fn();
    benchmark::ClobberMemory();
  }
  state.SetLabel(e.name);
  state.counters["sends"] = sends;
  // The rate is total sends per second, and inverting it gives seconds per send: 20 sends over
  // 1000 iterations in 1 ms are 20,000,000 per second, hence 50 ns. It presumes that every timed
  // call sends as often as the counted one.
  state.counters["per_send"] = benchmark::Counter(static_cast<double>(sends) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same number of sends as the entry point, each a fixed value.
void BM_BareSends(benchmark::State& state) {
  // The count comes from the entry point itself, so both benchmarks stay matched when its signals
  // change.
  const unsigned sends = SendsOf(kEntries[state.range(0)].fn);
  const uint32 value = 0x12345678u;
  for (auto _ : state) {
    for (unsigned i = 0; i < sends; ++i) {
      (void)Com_SendSignal(static_cast<Com_SignalIdType>(i), &value);
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(kEntries[state.range(0)].name);
  state.counters["sends"] = sends;
}

// Both directions use the same parameters, so their times compare directly.
const ComScl_Appl_Scl_AppParam_tst kApp{10.0f, 0.25f, 1.8f, 32.0f, 0u, 1u, 0u};
const ComScl_Appl_Scl_NetParam_tst kNet{-40.0f, 0.5f, 0.0f, -40.0f, 0.0f, 215.0f};

void BM_FactorsRx(benchmark::State& state) {
  ComScl_Appl_Scl_Factors_tst row[1];
  for (auto _ : state) {
    kvo_ComScl_getABCDFactors_Rx(row, &kApp, &kNet);
    benchmark::DoNotOptimize(row);
  }
}
void BM_FactorsTx(benchmark::State& state) {
  ComScl_Appl_Scl_Factors_tst row[1];
  for (auto _ : state) {
    kvo_ComScl_getABCDFactors_Tx(row, &kApp, &kNet);
    benchmark::DoNotOptimize(row);
  }
}

}  // namespace

// Both bounds are inclusive: 0 to 4 gives five runs, one per row of kEntries.
BENCHMARK(BM_TxProc)->DenseRange(0, 4);
BENCHMARK(BM_BareSends)->DenseRange(0, 4);
BENCHMARK(BM_FactorsRx);
BENCHMARK(BM_FactorsTx);
BENCHMARK_MAIN();
