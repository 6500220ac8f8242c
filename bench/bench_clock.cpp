// Cost of one master-clock tick with 1, 10 and 50 subscribers (directed
// mode: the tick runs on the calling thread). The virtual machine is the
// recording stand-in of the unit tests, so only the clock's own work counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "woboSystemClock.h"

namespace {

struct Sink : woboSystemClockSubscriber {
  void Tick() override { benchmark::DoNotOptimize(++ticks); }
  unsigned ticks = 0;
};

void BM_MasterTick(benchmark::State& state) {
  std::vector<std::unique_ptr<Sink>> subs;
  for (int i = 0; i < state.range(0); ++i) {
    subs.push_back(std::make_unique<Sink>());
    woboSystemClock.Subscribe(subs.back().get());
  }
  woboSystemClock.Manual(0);
  for (auto _ : state) woboSystemClock.Tick();
  woboSystemClock.Auto();
  for (auto& s : subs) woboSystemClock.Unsubscribe(s.get());
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MasterTick)->Arg(1)->Arg(10)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
