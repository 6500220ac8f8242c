// Tick jitter of the master clock in automatic mode: runs the real timer
// thread for a while (10 s by default, first argument in seconds) and reports
// p50, p99 and max of the deviation of each tick from the 1 ms grid and of
// each interval from 1 ms. Run by hand; not part of CI.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FakeVm.h"
#include "woboSystemClock.h"

namespace {

struct Recorder : woboSystemClockSubscriber {
  explicit Recorder(std::size_t n) { times.reserve(n); }
  void Tick() override {
    if (times.size() < times.capacity()) times.push_back(woboSystemClockNowNs());
  }
  std::vector<uint64_t> times;
};

void Report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))]; };
  std::printf("%-28s p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", what, at(0.5), at(0.99), v.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const bool realTime = argc > 2 && argv[2][0] == 'r';
  fakevm::SetRunSpawned(true);
  fakevm::UseRealTime(true);
  woboSystemClock.FavourFixedInterval(!realTime);
  Recorder rec(static_cast<std::size_t>(seconds) * 1000u + 10u);
  woboSystemClock.Subscribe(&rec);  // starts the timer thread
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  fakevm::SetAppFinished(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto& t = rec.times;
  if (t.size() < 100) {
    std::printf("too few ticks: %zu\n", t.size());
    return 1;
  }
  // The grid is the least-squares-free simple one: first tick plus k ms.
  std::vector<double> grid, interval;
  for (std::size_t k = 1; k < t.size(); ++k) {
    const double ideal = static_cast<double>(t[0]) + 1e6 * static_cast<double>(k);
    grid.push_back(std::abs(static_cast<double>(t[k]) - ideal) / 1000.0);
    interval.push_back(std::abs(static_cast<double>(t[k] - t[k - 1]) - 1e6) / 1000.0);
  }
  std::printf("strategy %s, %d s, %zu ticks (%.1f per s)\n", realTime ? "RealTime" : "FixedInterval", seconds,
              t.size(), static_cast<double>(t.size()) / seconds);
  Report("deviation from the 1 ms grid", grid);
  Report("interval deviation from 1 ms", interval);
  std::fflush(stdout);
  std::_Exit(0);
}
