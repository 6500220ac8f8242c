// The flash driver: argument and state checks, job execution on the image,
// and the faults of the virtual flash.
#include <functional>

#include "FlsTestSupport.h"

namespace flstest {
namespace {

// Errors found while a job runs are reported under this id, whichever service started the job.
constexpr uint8_t kSidMain = FLS_SID_MAINFUNCTION;

// Builds the record expected for a driver error; the second field is the instance, 0 in every
// expected record.
DetCall Det(uint8_t api, uint8_t error) { return {FLS_MODULE_ID, 0, api, error}; }

class Driver : public FlashTest {};

// ---- Checks ---------------------------------------------------------------------

struct Refusal {
  const char* what;
  // Starts the service with bad arguments; the main function is not called, so the refusal must
  // come from the call itself.
  std::function<Std_ReturnType()> call;
  uint8_t api;
  uint8_t error;
};

// Global so that lambdas without captures can use it, and so that it outlives the jobs that refer
// to it.
uint8_t g_buffer[256];

TEST_F(Driver, RefusesRangesAndAlignmentsOutsideTheFlash) {
  // Sectors are 64 bytes and write pages 4. The flash holds 195584 bytes, so its window runs from
  // 0xFF200400 up to, but not including, 0xFF230000. In the wrapping read, 16 + 0xFFFFFFF0 is 0 in
  // 32 bits, so a plain end check would let it pass. Where address and data are both bad, the
  // address is reported.
  const Refusal cases[] = {
      {"erase off a sector", [] { return Fls_Erase(32, 64); }, FLS_SID_ERASE, FLS_E_PARAM_ADDRESS},
      {"erase ending off a sector", [] { return Fls_Erase(0, 96); }, FLS_SID_ERASE, FLS_E_PARAM_LENGTH},
      {"erase past the end", [] { return Fls_Erase(195520, 128); }, FLS_SID_ERASE, FLS_E_PARAM_LENGTH},
      {"erase at the flash end", [] { return Fls_Erase(FLS_TOTAL_SIZE, 64); }, FLS_SID_ERASE, FLS_E_PARAM_ADDRESS},
      {"erase past the window", [] { return Fls_Erase(0xFF230000u, 64); }, FLS_SID_ERASE, FLS_E_PARAM_ADDRESS},
      {"erase of nothing", [] { return Fls_Erase(0, 0); }, FLS_SID_ERASE, FLS_E_PARAM_LENGTH},
      {"write off a page", [] { return Fls_Write(2, g_buffer, 4); }, FLS_SID_WRITE, FLS_E_PARAM_ADDRESS},
      {"write ending off a page", [] { return Fls_Write(0, g_buffer, 6); }, FLS_SID_WRITE, FLS_E_PARAM_LENGTH},
      {"write of nothing", [] { return Fls_Write(0, g_buffer, 0); }, FLS_SID_WRITE, FLS_E_PARAM_LENGTH},
      {"write without data", [] { return Fls_Write(0, nullptr, 4); }, FLS_SID_WRITE, FLS_E_PARAM_DATA},
      {"write without data off a page", [] { return Fls_Write(2, nullptr, 4); }, FLS_SID_WRITE, FLS_E_PARAM_ADDRESS},
      {"read of nothing", [] { return Fls_Read(0, g_buffer, 0); }, FLS_SID_READ, FLS_E_PARAM_LENGTH},
      {"read wrapping around", [] { return Fls_Read(16, g_buffer, 0xFFFFFFF0u); }, FLS_SID_READ,
       FLS_E_PARAM_LENGTH},
      {"read past the window's end", [] { return Fls_Read(0xFF22FFFFu, g_buffer, 2); }, FLS_SID_READ,
       FLS_E_PARAM_LENGTH},
      {"read without buffer", [] { return Fls_Read(0, nullptr, 4); }, FLS_SID_READ, FLS_E_PARAM_DATA},
      {"compare of nothing", [] { return Fls_Compare(0, g_buffer, 0); }, FLS_SID_COMPARE, FLS_E_PARAM_LENGTH},
      {"compare without data", [] { return Fls_Compare(0, nullptr, 4); }, FLS_SID_COMPARE, FLS_E_PARAM_DATA},
      {"blank check of nothing", [] { return Fls_BlankCheck(0, 0); }, FLS_SID_BLANKCHECK, FLS_E_PARAM_LENGTH},
      {"blank check at the end", [] { return Fls_BlankCheck(FLS_TOTAL_SIZE, 1); }, FLS_SID_BLANKCHECK,
       FLS_E_PARAM_ADDRESS},
  };
  for (const Refusal& c : cases) {
    ClearRecords();
    EXPECT_EQ(c.call(), E_NOT_OK) << c.what;
    // Comparing the whole list also checks that one bad call reports one error.
    EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(c.api, c.error)}) << c.what;
    EXPECT_EQ(fls_hw.ErrorCode, c.error) << c.what;
    // A refused call must not look like a started job: the status stays idle and the earlier
    // result stays in place.
    EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE) << c.what;
    EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_OK) << c.what;
  }
}

TEST_F(Driver, AcceptsOffsetsAndWindowAddressesInsideTheFlash) {
  // The order matters: the blank check of bytes 1 to 3 passes because the first entry erased that
  // sector. Reads, compares and blank checks need no alignment, and offset 195583 is the last byte
  // of the flash.
  const std::function<Std_ReturnType()> accepted[] = {
      [] { return Fls_Erase(0xFF200400u, 64); },
      [] { return Fls_Erase(195520, 64); },
      [] { return Fls_Read(0xFF22FFFFu, g_buffer, 1); },
      [] { return Fls_Read(3, g_buffer, 5); },
      [] { return Fls_Compare(195583, g_buffer, 1); },
      [] { return Fls_BlankCheck(1, 3); },
      [] { return Fls_Write(0xFF200400u + 1024, g_buffer, 8); },
  };
  for (const auto& call : accepted) {
    EXPECT_EQ(call(), E_OK);
    EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_BUSY);
    EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_PENDING);
    // Finishes the job, as the next call would otherwise be refused as busy.
    Fls_MainFunction();
    EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE);
  }
  // Only the write, into a range never erased, failed its check.
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(kSidMain, FLS_E_VERIFY_ERASE_FAILED)});
}

TEST_F(Driver, RefusesEveryServiceBeforeInit) {
  Fls_SetInternalMemStatus(MEMIF_UNINIT);
  EXPECT_EQ(Fls_Erase(0, 64), E_NOT_OK);
  EXPECT_EQ(Fls_Write(0, g_buffer, 4), E_NOT_OK);
  EXPECT_EQ(Fls_Read(0, g_buffer, 4), E_NOT_OK);
  EXPECT_EQ(Fls_Compare(0, g_buffer, 4), E_NOT_OK);
  EXPECT_EQ(Fls_BlankCheck(0, 4), E_NOT_OK);
  // Without Init the result reads as failed, and asking for it is itself reported as an error.
  EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_FAILED);
  Fls_SetMode(MEMIF_MODE_FAST);
  Fls_Cancel_helper(FALSE);
  Fls_MainFunction();
  // Called twice to show that each call reports, not just the first.
  Fls_MainFunction();
  // The status can be read before Init without an error, so it has no entry in the list below.
  EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_UNINIT);
  // In the order of the calls above, since the records are compared as a sequence.
  const uint8_t sids[] = {FLS_SID_ERASE,   FLS_SID_WRITE,        FLS_SID_READ,    FLS_SID_COMPARE,
                          FLS_SID_BLANKCHECK, FLS_SID_GETJOBRESULT, FLS_SID_SETMODE, FLS_SID_CANCEL,
                          kSidMain,        kSidMain};
  std::vector<DetCall> expected;
  for (uint8_t sid : sids) expected.push_back(Det(sid, FLS_E_UNINIT));
  EXPECT_EQ(DetCalls(), expected);
  EXPECT_EQ(Fls_GetInternalMode(), MEMIF_MODE_SLOW);

  // No configuration is needed for the version.
  Std_VersionInfoType v{};
  Fls_GetVersionInfo_helper(&v, FALSE);
  EXPECT_EQ(v.vendorID, FLS_VENDOR_ID);
  EXPECT_EQ(v.moduleID, 92);
  // These three numbers make 1.0.38, the version the device test expects in the description; a
  // version change touches both tests.
  EXPECT_EQ(v.sw_major_version, 1);
  EXPECT_EQ(v.sw_minor_version, 0);
  EXPECT_EQ(v.sw_patch_version, 38);
}

TEST_F(Driver, RefusesASecondJobWhileOneIsPending) {
  const std::vector<uint8_t> data(8, 0x11);
  ASSERT_EQ(EraseNow(0, 64), MEMIF_JOB_OK);
  ASSERT_EQ(Fls_Write(0, data.data(), 8), E_OK);
  EXPECT_EQ(Fls_Write(8, data.data(), 8), E_NOT_OK);
  EXPECT_EQ(Fls_Erase(64, 64), E_NOT_OK);
  // Init during a job is refused too; had it reset the driver, the pending write would be lost.
  Fls_Init(nullptr);
  Fls_SetMode(MEMIF_MODE_FAST);
  EXPECT_EQ(DetCalls(), (std::vector<DetCall>{Det(FLS_SID_WRITE, FLS_E_BUSY), Det(FLS_SID_ERASE, FLS_E_BUSY),
                                              Det(FLS_SID_INIT, FLS_E_BUSY), Det(FLS_SID_SETMODE, FLS_E_BUSY)}));
  // The first job is still the one that runs.
  EXPECT_EQ(Run(), MEMIF_JOB_OK);
  // The second half still holds the erase value, so the refused write at offset 8 left no trace.
  EXPECT_EQ(FileBytes(0, 16), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x15, 0x15,
                                                    0x15, 0x15, 0x15, 0x15, 0x15, 0x15}));
  Fls_SetMode(MEMIF_MODE_FAST);
  EXPECT_EQ(Fls_GetInternalMode(), MEMIF_MODE_FAST);
}

TEST_F(Driver, InitTakesOnlyItsOwnConfiguration) {
  // Equal in content but at another address: Init has to tell configurations apart by pointer.
  const Fls_ConfigType other = FlsConfigData[0];
  // Moves the mode away from its value after Init, so a refused Init that still reset it would be
  // noticed.
  Fls_SetMode(MEMIF_MODE_FAST);
  Fls_Init(&other);
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(FLS_SID_INIT, FLS_E_PARAM_CONFIG)});
  EXPECT_EQ(Fls_GetInternalMode(), MEMIF_MODE_FAST);
  // The cast gives both list elements the same type, without which the list could not be deduced.
  // Null is accepted and selects the built-in configuration.
  for (const Fls_ConfigType* config : {static_cast<const Fls_ConfigType*>(nullptr), &FlsConfigData[0]}) {
    Fls_SetInternalMemStatus(MEMIF_UNINIT);
    Fls_Init(config);
    EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE);
    EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_OK);
    EXPECT_EQ(Fls_GetInternalConfig(), &FlsConfigData[0]);
    EXPECT_EQ(Fls_GetInternalMode(), MEMIF_MODE_SLOW);
  }
  Std_VersionInfoType* none = nullptr;
  Fls_GetVersionInfo_helper(none, FALSE);
  EXPECT_EQ(DetCalls().back(), Det(FLS_SID_GETVERSIONINFO, FLS_E_PARAM_POINTER));
}

TEST_F(Driver, ToolCallsReportOnlyToTheDevice) {
  // The last argument marks a call from the tool. The error is still kept in ErrorCode but is not
  // reported to the DET.
  EXPECT_EQ(Fls_Erase_helper(32, 64, TRUE), E_NOT_OK);
  EXPECT_TRUE(DetCalls().empty());
  EXPECT_EQ(fls_hw.ErrorCode, FLS_E_PARAM_ADDRESS);
}

// ---- Jobs ------------------------------------------------------------------------

TEST_F(Driver, EraseWriteReadCompareAndBlankCheckWorkOnTheImageFile) {
  ASSERT_EQ(EraseNow(0xFF200400u + 128, 64), MEMIF_JOB_OK);
  // Reads eight bytes on either side of the erased sector, so an erase that ran over its bounds
  // would show as 0x15 in place of 0x00.
  EXPECT_EQ(FileBytes(120, 80), [] {
    std::vector<uint8_t> v(80, 0x00);
    std::fill(v.begin() + 8, v.begin() + 72, 0x15);
    return v;
  }());
  EXPECT_EQ(Fls_BlankCheck(128, 64), E_OK);
  EXPECT_EQ(Run(), MEMIF_JOB_OK);

  const std::vector<uint8_t> data{0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
  ASSERT_EQ(WriteNow(136, data), MEMIF_JOB_OK);
  // Four erased bytes on each side show that the write stayed within its eight.
  EXPECT_EQ(FileBytes(132, 16), (std::vector<uint8_t>{0x15, 0x15, 0x15, 0x15, 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03,
                                                      0x04, 0x15, 0x15, 0x15, 0x15}));

  std::vector<uint8_t> back(6, 0);
  // The driver fills this buffer when the job runs, so it must live until Run() returns. Offset
  // 137 is one past the data's start and need not be aligned.
  ASSERT_EQ(Fls_Read(137, back.data(), 6), E_OK);
  EXPECT_EQ(back, std::vector<uint8_t>(6, 0));  // nothing happens before the main function
  EXPECT_EQ(Run(), MEMIF_JOB_OK);
  EXPECT_EQ(back, (std::vector<uint8_t>{0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03}));

  ASSERT_EQ(Fls_Compare(136, data.data(), 8), E_OK);
  EXPECT_EQ(Run(), MEMIF_JOB_OK);
  std::vector<uint8_t> differs = data;
  // The last byte differs, so a compare that stops early would miss it.
  differs[7] ^= 1;
  ASSERT_EQ(Fls_Compare(136, differs.data(), 8), E_OK);
  EXPECT_EQ(Run(), MEMIF_BLOCK_INCONSISTENT);
  // A mismatch is a job result and not a development error.
  EXPECT_TRUE(DetCalls().empty());

  // The call is accepted although the sector now holds data; the check fails when the job runs.
  EXPECT_EQ(Fls_BlankCheck(128, 64), E_OK);
  EXPECT_EQ(Run(), MEMIF_JOB_FAILED);
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(kSidMain, FLS_E_VERIFY_ERASE_FAILED)});
  EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE);
}

TEST_F(Driver, WriteIntoAnUnerasedRangeChangesNothing) {
  const std::vector<uint8_t> data(8, 0x42);
  EXPECT_EQ(WriteNow(64, data), MEMIF_JOB_FAILED);
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(kSidMain, FLS_E_VERIFY_ERASE_FAILED)});
  EXPECT_EQ(FileBytes(64, 8), Filled(8, 0x00));
  // One byte not erased is enough.
  ASSERT_EQ(EraseNow(64, 64), MEMIF_JOB_OK);
  // Changes the mapped image directly, behind the driver. Offset 71 is the last byte of the range
  // to be written, so the erase check must reach its end.
  reinterpret_cast<uint8_t*>(Fls_BaseAddress())[71] = 0x14;
  EXPECT_EQ(WriteNow(64, data), MEMIF_JOB_FAILED);
  // The check covers the full range before the first byte is written, so a failed write leaves no
  // partial data.
  EXPECT_EQ(FileBytes(64, 8), (std::vector<uint8_t>{0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x14}));
}

TEST_F(Driver, CancelDropsThePendingJob) {
  ASSERT_EQ(Fls_Erase(0, 64), E_OK);
  Fls_Cancel_helper(FALSE);
  EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_CANCELED);
  EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE);
  // With the job cancelled, the main function has nothing to run and the image stays as it was.
  Fls_MainFunction();
  EXPECT_EQ(FileBytes(0, 64), Filled(64, 0x00));
  ASSERT_EQ(EraseNow(0, 64), MEMIF_JOB_OK);
  // With no job pending, a cancel leaves the last result as it is.
  Fls_Cancel_helper(FALSE);
  EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_OK);
  EXPECT_TRUE(DetCalls().empty());
}

// ---- Faults ----------------------------------------------------------------------

TEST_F(Driver, HardwareErrorFailsEveryJobWithItsProductionError) {
  // The fill value reveals a failed read that touched the buffer.
  std::vector<uint8_t> buffer(8, 0xEE);
  struct Case {
    std::function<Std_ReturnType()> start;
    // 0 stands for a job that reports no production error, which here is the blank check.
    uint16_t demEvent;
  };
  const Case cases[] = {
      {[] { return Fls_Erase(0, 64); }, 42},
      {[&] { return Fls_Write(0, buffer.data(), 8); }, 43},
      {[&] { return Fls_Read(0, buffer.data(), 8); }, 101},
      {[&] { return Fls_Compare(0, buffer.data(), 8); }, 100},
      {[] { return Fls_BlankCheck(0, 8); }, 0},
  };
  Fls_InjectHardwareError(1);
  for (const Case& c : cases) {
    ClearRecords();
    // The fault does not affect acceptance; it strikes when the main function runs the job.
    ASSERT_EQ(c.start(), E_OK);
    EXPECT_EQ(Run(), MEMIF_JOB_FAILED);
    EXPECT_EQ(Fls_GetStatus_helper(), MEMIF_IDLE);
    EXPECT_TRUE(DetCalls().empty());
    if (c.demEvent != 0) {
      EXPECT_EQ(DemCalls(), (std::vector<DemCall>{{c.demEvent, DEM_EVENT_STATUS_FAILED}}));
    } else {
      EXPECT_TRUE(DemCalls().empty());
    }
  }
  EXPECT_EQ(buffer, Filled(8, 0xEE));
  EXPECT_EQ(FileBytes(0, 64), Filled(64, 0x00));
  // The switches outlive Init.
  Fls_Init(nullptr);
  EXPECT_EQ(Fls_InternalHardwareErrorState(), 1);
}

TEST_F(Driver, VerifyFaultsCorruptTheFirstByte) {
  Fls_InjectEraseVerifyError(1);
  EXPECT_EQ(EraseNow(0, 64), MEMIF_JOB_FAILED);
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(kSidMain, FLS_E_VERIFY_ERASE_FAILED)});
  std::vector<uint8_t> expected(64, 0x15);
  // The fault leaves the first byte one higher than it should be: 0x15 becomes 0x16 here, and 0x30
  // becomes 0x31 in the write below.
  expected[0] = 0x16;
  EXPECT_EQ(FileBytes(0, 64), expected);

  // Must be off before the next erase, which has to succeed so that the write gets as far as its
  // own verification.
  Fls_InjectEraseVerifyError(0);
  Fls_InjectWriteVerifyError(1);
  ClearRecords();
  ASSERT_EQ(EraseNow(64, 64), MEMIF_JOB_OK);
  EXPECT_EQ(WriteNow(64, {0x30, 0x31, 0x32, 0x33}), MEMIF_JOB_FAILED);
  EXPECT_EQ(DetCalls(), std::vector<DetCall>{Det(kSidMain, FLS_E_VERIFY_WRITE_FAILED)});
  EXPECT_EQ(FileBytes(64, 5), (std::vector<uint8_t>{0x31, 0x31, 0x32, 0x33, 0x15}));
}

TEST_F(Driver, TimeoutFaultsFailTheirJobs) {
  Fls_InjectEraseTimeoutError(1);
  EXPECT_EQ(EraseNow(0, 64), MEMIF_JOB_FAILED);
  EXPECT_EQ(FileBytes(0, 64), Filled(64, 0x15));  // erased all the same

  Fls_InjectEraseTimeoutError(0);
  Fls_InjectWriteTimeoutError(1);
  // The sector is erased although its job failed, so the timeout, and not the erase check, fails
  // this write.
  EXPECT_EQ(WriteNow(0, {1, 2, 3, 4}), MEMIF_JOB_FAILED);
  EXPECT_EQ(FileBytes(0, 4), Filled(4, 0x15));  // nothing written

  // The write switch stays on; each switch affects its own kind of job, so it does not disturb the
  // read.
  Fls_InjectReadTimeoutError(1);
  std::vector<uint8_t> buffer(4, 0xAA);
  ASSERT_EQ(Fls_Read(0, buffer.data(), 4), E_OK);
  EXPECT_EQ(Run(), MEMIF_JOB_FAILED);
  EXPECT_EQ(buffer, Filled(4, 0xAA));

  Fls_InjectCompareTimeoutError(1);
  ASSERT_EQ(Fls_Compare(0, buffer.data(), 4), E_OK);
  EXPECT_EQ(Run(), MEMIF_JOB_FAILED);

  // The records were not cleared in between, so there is one timeout for each of the four jobs.
  EXPECT_EQ(DetCalls(), std::vector<DetCall>(4, Det(kSidMain, FLS_E_TIMEOUT)));
  EXPECT_TRUE(DemCalls().empty());
}

}  // namespace
}  // namespace flstest
