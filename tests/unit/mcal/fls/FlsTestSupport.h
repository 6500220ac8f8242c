// Shared fixture of the flash tests: the process's virtual flash, back to a
// fresh state (driver initialised, no job, faults off, image all 0x00) before
// every test, with the neighbours' records cleared.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlsFakes.h"
#include "Fls_FakeHW.h"
#include "Fls_Implementation.h"

namespace flstest {

// Bytes of the image file, read through a descriptor of its own (not through
// the driver's mapping).
inline std::vector<uint8_t> FileBytes(uint32_t offset, uint32_t length, const std::string& path = "vecu_mcal_fls.bin") {
  std::vector<uint8_t> out(length);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::pread(fd, out.data(), length, offset);
  ::close(fd);
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

inline std::vector<uint8_t> Filled(uint32_t length, uint8_t value) { return std::vector<uint8_t>(length, value); }

inline void ResetFaults() {
  Fls_InjectHardwareError(0);
  Fls_InjectEraseVerifyError(0);
  Fls_InjectWriteVerifyError(0);
  Fls_InjectReadTimeoutError(0);
  Fls_InjectWriteTimeoutError(0);
  Fls_InjectCompareTimeoutError(0);
  Fls_InjectEraseTimeoutError(0);
}

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFaults();
    if (Fls_InternalMemStatus() == MEMIF_UNINIT) Fls_Init(nullptr);
    if (Fls_InternalMemStatus() == MEMIF_BUSY) Fls_Cancel_helper(TRUE);
    Fls_Init(nullptr);
    uint8_t* image = reinterpret_cast<uint8_t*>(Fls_BaseAddress());
    for (uint32_t i = 0; i < FLS_TOTAL_SIZE; ++i) image[i] = 0;
    ClearRecords();
  }

  // Executes the accepted job; its result.
  static MemIf_JobResultType Run() {
    Fls_MainFunction();
    return Fls_GetJobResult();
  }

  static MemIf_JobResultType EraseNow(uint32_t offset, uint32_t length) {
    if (Fls_Erase(offset, length) != E_OK) return MEMIF_JOB_FAILED;
    return Run();
  }

  static MemIf_JobResultType WriteNow(uint32_t offset, const std::vector<uint8_t>& data) {
    if (Fls_Write(offset, data.data(), static_cast<uint32_t>(data.size())) != E_OK) return MEMIF_JOB_FAILED;
    return Run();
  }
};

}  // namespace flstest
