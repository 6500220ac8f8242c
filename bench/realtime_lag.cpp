// Measures a running ECU's 1 ms OS counter from outside, beside a plain timer
// loop in the same process: bench/realtime_lag.py starts it.
//
//   realtime_lag PID ADDRESS SECONDS
//
// A poller thread (real-time class where the process may take one) reads
// the 32-bit counter at ADDRESS in PID's memory every 20 us and notes when
// each count was first seen. A second thread at the ordinary class runs a
// plain loop on absolute 1 ms deadlines (clock_nanosleep, TIMER_ABSTIME) and
// notes its wake times. Both run for SECONDS. For each, the lateness of
// count k is its time minus k ms, less the smallest such difference (the
// grid through the earliest count); printed: counts per s, lateness p50, p99
// and max, and for the counter the lag of the ECU's time behind the wall
// clock at the end (elapsed ms since the first count seen, less counts).
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntil(int64_t ns) {
  const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

struct Series {
  std::vector<int64_t> times;  // times[k]: when count k (from the first) was reached
};

void Report(const char* name, const Series& s, int64_t endNs, bool lag) {
  const auto& t = s.times;
  if (t.size() < 100) {
    std::printf("%s: too few counts (%zu)\n", name, t.size());
    return;
  }
  int64_t origin = t[0];
  for (std::size_t k = 0; k < t.size(); ++k) origin = std::min(origin, t[k] - static_cast<int64_t>(k) * 1000000);
  std::vector<double> late;
  late.reserve(t.size());
  for (std::size_t k = 0; k < t.size(); ++k) {
    late.push_back(static_cast<double>(t[k] - static_cast<int64_t>(k) * 1000000 - origin) / 1000.0);
  }
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  const double seconds = static_cast<double>(t.back() - t.front()) / 1e9;
  std::printf("%s counts_per_s %.1f late_p50_us %.1f late_p99_us %.1f late_max_us %.1f", name,
              static_cast<double>(t.size() - 1) / seconds, at(0.5), at(0.99), sorted.back());
  if (lag) {
    const double elapsedMs = static_cast<double>(endNs - t.front()) / 1e6;
    std::printf(" end_lag_ms %.2f", elapsedMs - static_cast<double>(t.size() - 1));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: realtime_lag PID ADDRESS SECONDS\n");
    return 2;
  }
  const std::string mem = std::string("/proc/") + argv[1] + "/mem";
  const off_t address = static_cast<off_t>(std::strtoull(argv[2], nullptr, 0));
  const int64_t runNs = static_cast<int64_t>(std::atof(argv[3]) * 1e9);
  const int fd = open(mem.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(mem.c_str());
    return 1;
  }
  const int64_t start = NowNs() + 5000000;
  const int64_t end = start + runNs;
  Series counter, plain;
  counter.times.reserve(static_cast<std::size_t>(runNs / 1000000) + 4096);
  plain.times.reserve(static_cast<std::size_t>(runNs / 1000000) + 16);

  std::thread plainLoop([&] {
    int64_t next = start;
    while (next <= end) {
      SleepUntil(next);
      plain.times.push_back(NowNs());
      next += 1000000;
    }
  });

  std::thread poller([&] {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    SleepUntil(start);
    uint32_t last = 0;
    bool seen = false;
    for (int64_t now = NowNs(); now <= end; now = NowNs()) {
      uint32_t value = 0;
      if (pread(fd, &value, sizeof value, address) != static_cast<ssize_t>(sizeof value)) break;
      if (!seen) {
        last = value;
        seen = true;
        // The first count: the next change, so that its time is an edge.
      } else if (value != last) {
        const uint32_t steps = value - last;
        if (counter.times.empty()) {
          counter.times.push_back(now);
        } else {
          for (uint32_t i = 0; i < steps; ++i) counter.times.push_back(now);
        }
        last = value;
      }
      SleepUntil(NowNs() + 20000);
    }
  });
  plainLoop.join();
  poller.join();
  const int64_t stop = std::min(NowNs(), end);
  Report("ecu", counter, stop, true);
  Report("plain", plain, stop, true);
  return 0;
}
