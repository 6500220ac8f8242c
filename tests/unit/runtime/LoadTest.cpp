// Loading the real library from the folder named by WOBO-OS-ROOT: the entry
// points come from that file, the time base starts at the load and a second
// load changes nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "woboVM.h"
#include "woboVMLoader.h"

namespace {

TEST(Load, FromWoboOsRootOnceWithTheTimeBaseReadAtLoad) {
  ASSERT_EQ(setenv("WOBO-OS-ROOT", VECU_LIBRARY_DIR, 1), 0);
  ASSERT_EQ(unsetenv("OXU-OS-ROOT"), 0);

  woboLoadVM();
  const woboUInt first = woboReadHPTime(1000);
  EXPECT_LE(first, 50u);

  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(woboloader::entries.DLL_RegisterVirtualDevice), &info), 0);
  EXPECT_EQ(std::string(info.dli_fname), std::string(VECU_LIBRARY_DIR) + "/libwoboVM.so");
  EXPECT_NE(woboloader::entries.DLL_CoreCount, nullptr);

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto table = woboloader::entries.DLL_SendAction;
  woboLoadVM();
  EXPECT_EQ(woboloader::entries.DLL_SendAction, table);

  const woboUInt later = woboReadHPTime(1000);
  EXPECT_GE(later, first + 300);
  EXPECT_LT(later, first + 300 + 5000);
  const woboUInt cycles = woboReadHPCycles();
  EXPECT_GE(cycles, 300000000u);
}

}  // namespace
