// Loading the real library from the folder named by WOBO-OS-ROOT: the entry
// points come from that file, the time base starts at the load and a second
// load changes nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "woboVM.h"
#include "woboVMLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds and nanoseconds of a span of the test's own clock.
int64_t Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }
int64_t Ns(Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); }

// The time base is compared with spans the test measures on the same
// monotonic clock around each read, so a slow or loaded host widens the
// bounds instead of failing them.
TEST(Load, FromWoboOsRootOnceWithTheTimeBaseReadAtLoad) {
  ASSERT_EQ(setenv("WOBO-OS-ROOT", VECU_LIBRARY_DIR, 1), 0);
  ASSERT_EQ(unsetenv("OXU-OS-ROOT"), 0);

  const Clock::time_point beforeLoad = Clock::now();
  woboLoadVM();
  const Clock::time_point loaded = Clock::now();
  const woboUInt first = woboReadHPTime(1000);
  const Clock::time_point afterFirst = Clock::now();
  // Read at the load: no more than the span from before the load to after the read.
  EXPECT_LE(static_cast<int64_t>(first), Ms(afterFirst - beforeLoad) + 1);

  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(woboloader::entries.DLL_RegisterVirtualDevice), &info), 0);
  EXPECT_EQ(std::string(info.dli_fname), std::string(VECU_LIBRARY_DIR) + "/libwoboVM.so");
  EXPECT_NE(woboloader::entries.DLL_CoreCount, nullptr);

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto table = woboloader::entries.DLL_SendAction;
  woboLoadVM();
  EXPECT_EQ(woboloader::entries.DLL_SendAction, table);

  const Clock::time_point beforeLater = Clock::now();
  const woboUInt later = woboReadHPTime(1000);
  const woboUInt cycles = woboReadHPCycles();
  const Clock::time_point afterLater = Clock::now();
  // The second load did not restart the time base: the time since the load
  // lies between the spans from the end and from the start of the load.
  EXPECT_GE(static_cast<int64_t>(later), Ms(beforeLater - loaded) - 1);
  EXPECT_LE(static_cast<int64_t>(later), Ms(afterLater - beforeLoad) + 1);
  EXPECT_GE(later, first + 300);
  // The low 32 bits of the nanoseconds since the load, compared modulo 2^32
  // (they wrap every 4.29 s).
  const int64_t lowest = Ns(beforeLater - loaded);
  const int64_t width = Ns(afterLater - beforeLoad) - lowest;
  if (width < (int64_t{1} << 32)) {  // otherwise every 32-bit value is possible
    EXPECT_LE(static_cast<uint32_t>(cycles - static_cast<uint32_t>(lowest)), static_cast<uint32_t>(width))
        << cycles << " not in " << lowest << " + " << width << " modulo 2^32";
  }
}

}  // namespace
