// The Fee's and MemIf's services against the real flash driver and store on
// a fresh image (the flash layout itself is checked by the image reader in
// tests/system/test_fee.py): development errors, one order per slot, the
// job results, the combined status and the change counter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Crc.h"
#include "Fee.h"
#include "FlsFakes.h"
#include "Fls_FakeHW.h"
#include "MemIf.h"
#include "OwnProcess.h"

// Every flash read the Fee asks for passes here: counted, and refused when
// its length is the one the test picked (a read of the data of one block's
// copy), as often as the test says; compares can be refused too.
namespace {
int g_reads = 0;
Fls_LengthType g_refuseLength = 0;
int g_refusals = 0;                   // < 0: without end
int g_refused = 0;
bool g_refuseCompares = false;         // every program step then fails its verification
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
Std_ReturnType __real_Fls_Read(Fls_AddressType a, uint8* d, Fls_LengthType n);
Std_ReturnType __wrap_Fls_Read(Fls_AddressType a, uint8* d, Fls_LengthType n) {
  ++g_reads;
  if (n == g_refuseLength && g_refusals != 0) {
    if (g_refusals > 0) --g_refusals;
    ++g_refused;
    return E_NOT_OK;
  }
  return __real_Fls_Read(a, d, n);
}
Std_ReturnType __real_Fls_Compare(Fls_AddressType a, const uint8* d, Fls_LengthType n);
Std_ReturnType __wrap_Fls_Compare(Fls_AddressType a, const uint8* d, Fls_LengthType n) {
  return g_refuseCompares ? E_NOT_OK : __real_Fls_Compare(a, d, n);
}
}

namespace {

using flstest::DetCall;

MemIf_JobResultType Wait() {
  for (int i = 0; i < 1000000 && Fee_GetJobResult() == MEMIF_JOB_PENDING; ++i) MemIf_Qx_MainFunction();
  return Fee_GetJobResult();
}

class FeeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fls_Init(nullptr);
    std::vector<uint8> zero(FLS_TOTAL_SIZE, 0x00);
    fls_hw.Store().memcpy(0, zero.data(), FLS_TOTAL_SIZE);
    Fee_Init();
    flstest::ClearRecords();
    g_reads = g_refused = g_refusals = 0;
    g_refuseLength = 0;
    g_refuseCompares = false;
  }
};

// The data behind the two bytes kept in the header, of a 48-byte block.
constexpr Fls_LengthType kDataOf48 = 46u;

// Before Fee_Init, which no process can take back: in a process of its own.
TEST(FeeUninit, ServicesReportNotInitialised) {
  if (!unittest::InOwnProcess()) return;
  uint8 buf[48] = {};
  EXPECT_EQ(Fee_Read(0, 0, buf, 1), E_NOT_OK);
  EXPECT_EQ(Fee_Write(0, buf), E_NOT_OK);
  EXPECT_EQ(Fee_InvalidateBlock(0), E_NOT_OK);
  EXPECT_EQ(Fee_Qx_BlockMaintenance(0), E_NOT_OK);
  EXPECT_EQ(Fee_GetJobResult(), MEMIF_JOB_FAILED);
  EXPECT_EQ(Fee_Qx_GetAdapterJobResult(), MEMIF_JOB_FAILED);
  EXPECT_EQ(Fee_GetStatus(), MEMIF_UNINIT);
  EXPECT_EQ(MemIf_Qx_GetStatus(), MEMIF_IDLE);
  const std::vector<DetCall> want = {{21, 0, 5, 1}, {21, 0, 2, 1}, {21, 0, 1, 1},
                                     {21, 0, 8, 1}, {21, 0, 4, 1}, {21, 0, 9, 1}};
  EXPECT_EQ(flstest::DetCalls(), want);
}

TEST_F(FeeTest, ParameterChecksInTheirOrder) {
  uint8 buf[64] = {};
  struct Case {
    const char* what;
    Std_ReturnType r;
    DetCall det;
  };
  const Case cases[] = {
      {"null buffer before block number", Fee_Read(51, 0, nullptr, 1), {21, 0, 5, 4}},
      {"block number", Fee_Read(51, 0, buf, 1), {21, 0, 5, 2}},
      {"offset", Fee_Read(0, 48, buf, 1), {21, 0, 5, 3}},
      {"offset + length", Fee_Read(0, 0, buf, 49), {21, 0, 5, 5}},
      {"write null", Fee_Write(0, nullptr), {21, 0, 2, 4}},
      {"write block number", Fee_Write(51, buf), {21, 0, 2, 2}},
      {"invalidate block number", Fee_InvalidateBlock(51), {21, 0, 1, 2}},
      {"maintenance block number", Fee_Qx_BlockMaintenance(51), {21, 0, 8, 2}},
  };
  const std::vector<DetCall> calls = flstest::DetCalls();
  ASSERT_EQ(calls.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].r, E_NOT_OK) << cases[i].what;
    EXPECT_EQ(calls[i], cases[i].det) << cases[i].what;
  }
  EXPECT_EQ(Fee_EraseImmediateBlock(0), E_NOT_OK);
  EXPECT_EQ(Fee_Qx_VarLenRead(0, 0, buf, 1), E_NOT_OK);
  EXPECT_EQ(Fee_Qx_VarLenWrite(0, buf, 1), E_NOT_OK);
  EXPECT_EQ(Fee_Qx_GetMigrationResult(0), 0u);
}

TEST_F(FeeTest, OneOrderPerSlotAndTheStatusWhileItRuns) {
  uint8 data[48];
  for (uint8 i = 0; i < 48; ++i) data[i] = static_cast<uint8>(i + 1);
  ASSERT_EQ(Fee_Write(0, data), E_OK);
  EXPECT_EQ(Fee_GetJobResult(), MEMIF_JOB_PENDING);
  EXPECT_EQ(Fee_Write(3, data), E_NOT_OK) << "every block uses slot 1";
  EXPECT_EQ(Fee_Read(0, 0, data, 1), E_NOT_OK);
  MemIf_Qx_MainFunction();
  EXPECT_EQ(Fee_GetStatus(), MEMIF_BUSY);
  EXPECT_EQ(MemIf_Qx_GetStatus(), MEMIF_BUSY);
  EXPECT_EQ(Wait(), MEMIF_JOB_OK);
  EXPECT_EQ(Fee_GetStatus(), MEMIF_IDLE);

  uint8 back[10] = {};
  ASSERT_EQ(Fee_Read(0, 20, back, 10), E_OK);
  EXPECT_EQ(Wait(), MEMIF_JOB_OK);
  for (uint8 i = 0; i < 10; ++i) EXPECT_EQ(back[i], 21 + i);
  for (const DetCall& c : flstest::DetCalls()) EXPECT_NE(c.module, 21u) << "the Fee reported an error";
}

// The Fee's own work (here the background erase of the new image) keeps
// MemIf busy as a job does: a shutdown that waits for MemIf to go idle must
// not stop in the middle of an erase.
TEST_F(FeeTest, MemIfIsBusyWhileTheFeeWorksInternally) {
  Fee_Qx_EndInit();
  for (int i = 0; i < 1000 && Fee_GetStatus() != MEMIF_BUSY_INTERNAL; ++i) MemIf_Qx_MainFunction();
  ASSERT_EQ(Fee_GetStatus(), MEMIF_BUSY_INTERNAL) << "no background erase began";
  EXPECT_EQ(MemIf_Qx_GetStatus(), MEMIF_BUSY);
}

// The flash offset of the newest copy of block 0's header (the last one in
// flash order after writes into one sector), or -1.
long NewestHeaderOfBlock0() {
  const uint16 id = Fee_BlockProperties_st[0].BlockPersistentId_u16;
  long found = -1;
  for (unsigned int a = 0; a + 16u <= FLS_TOTAL_SIZE; a += 8u) {
    auto& s = fls_hw.Store();
    if (s.peek(a) == 0xA5 && s.peek(a + 1) == 0x3C && s.peek(a + 2) == 0x96 && s.peek(a + 4) == (id >> 8) &&
        s.peek(a + 5) == (id & 0xFF)) {
      found = static_cast<long>(a);
    }
  }
  return found;
}

// Two copies of block 0, the newest damaged where only one check sees it:
// the read after a restart delivers the older copy.
TEST_F(FeeTest, ADamagedNewestCopyIsPassedOverForTheOlderOne) {
  struct Case {
    const char* what;
    unsigned int offset;  // from the newest header
    uint8 flip;
  };
  const Case cases[] = {
      {"data byte behind the header (data CRC)", 16u + 10u, 0x01u},
      {"status byte of the header (header CRC only)", 3u, 0x04u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint8 older[48], newer[48];
    for (uint8 i = 0; i < 48; ++i) {
      older[i] = static_cast<uint8>(0x40 + i);
      newer[i] = static_cast<uint8>(0x80 + i);
    }
    ASSERT_EQ(Fee_Write(0, older), E_OK);
    ASSERT_EQ(Wait(), MEMIF_JOB_OK);
    const long first = NewestHeaderOfBlock0();
    ASSERT_EQ(Fee_Write(0, newer), E_OK);
    ASSERT_EQ(Wait(), MEMIF_JOB_OK);
    const long newest = NewestHeaderOfBlock0();
    ASSERT_GT(newest, first);
    const unsigned int at = static_cast<unsigned int>(newest) + c.offset;
    const uint8 b = static_cast<uint8>(fls_hw.Store().peek(at) ^ c.flip);
    fls_hw.Store().memcpy(at, &b, 1);
    Fee_Init();
    uint8 back[48] = {};
    ASSERT_EQ(Fee_Read(0, 0, back, 48), E_OK);
    EXPECT_EQ(Wait(), MEMIF_JOB_OK);
    EXPECT_EQ(0, std::memcmp(back, older, 48));
  }
}

TEST_F(FeeTest, ReadResultsOfAbsentAndInvalidatedBlocks) {
  uint8 buf[48] = {};
  ASSERT_EQ(Fee_Read(0, 0, buf, 48), E_OK);
  EXPECT_EQ(Wait(), MEMIF_BLOCK_INCONSISTENT);
  ASSERT_EQ(Fee_InvalidateBlock(0), E_OK);
  EXPECT_EQ(Wait(), MEMIF_JOB_OK);
  ASSERT_EQ(Fee_Read(0, 0, buf, 48), E_OK);
  EXPECT_EQ(Wait(), MEMIF_BLOCK_INVALID);
}

TEST_F(FeeTest, ChangeCounterBeyondTheFirstEight) {
  // The new image is erased in the background only after the end of init.
  for (int i = 0; i < 1000; ++i) MemIf_Qx_MainFunction();
  EXPECT_EQ(fls_hw.Store().peek(0), 0x00);
  Fee_Qx_EndInit();
  for (int i = 0; i < 20000; ++i) MemIf_Qx_MainFunction();
  EXPECT_EQ(fls_hw.Store().peek(0), 0xCA);
  EXPECT_EQ(Fee_Qx_GetSectChngCnt(), 0u) << "eight erased markers: counter 8";
  // A second erased marker with counter 20 in sector 3 makes it the youngest.
  uint8 m[8] = {0xCA, 0xFE, 0x01, 0x00, 0x00, 0x14, 0, 0};
  const uint8 sum[6] = {0xFE, 0xCA, 0x01, 0x00, 0x00, 0x14};
  const uint16 crc = Crc_CalculateCRC16(sum, 6, 0xCAFEu, FALSE);
  m[6] = static_cast<uint8>(crc >> 8);
  m[7] = static_cast<uint8>(crc);
  fls_hw.Store().memcpy(3u * 24448u + 8u, m, 8);
  Fee_Init();
  EXPECT_EQ(Fee_Qx_GetSectChngCnt(), 12u);
}

// A read that fails while the newest copy's checksum is checked fails the
// job: the fault may clear within the job, and an older copy must not come
// back as the block's data.
TEST_F(FeeTest, AReadFailureDuringTheChecksumCheckFailsTheJob) {
  uint8 older[48], newer[48], back[48] = {};
  std::memset(older, 0x11, sizeof older);
  std::memset(newer, 0x22, sizeof newer);
  ASSERT_EQ(Fee_Write(0, older), E_OK);
  ASSERT_EQ(Wait(), MEMIF_JOB_OK);
  ASSERT_EQ(Fee_Write(0, newer), E_OK);
  ASSERT_EQ(Wait(), MEMIF_JOB_OK);
  g_refuseLength = kDataOf48;
  g_refusals = 1;  // the first data read of the job
  ASSERT_EQ(Fee_Read(0, 0, back, 48), E_OK);
  EXPECT_EQ(Wait(), MEMIF_JOB_FAILED);
  EXPECT_EQ(g_refused, 1);
  EXPECT_NE(back[0], 0x11u);
  ASSERT_EQ(Fee_Read(0, 0, back, 48), E_OK);
  EXPECT_EQ(Wait(), MEMIF_JOB_OK);
  EXPECT_EQ(std::vector<uint8>(back, back + 48), std::vector<uint8>(newer, newer + 48));
}

// A soft reorganisation that cannot place a block (here: nothing written
// verifies) is not started again at every idle main function, but once a
// job has changed the flash. One that cannot read a block's copy is tried
// again at the next idle call (the read fault may pass; the system test of
// the image shows it).
TEST_F(FeeTest, ASoftReorganisationThatCannotPlaceABlockWaitsForAChange) {
  Fee_Qx_EndInit();
  for (int i = 0; i < 20000; ++i) MemIf_Qx_MainFunction();  // the zero image is erased
  uint8 small[48];
  std::memset(small, 0x5A, sizeof small);
  ASSERT_EQ(Fee_Write(0, small), E_OK);  // block 0 lives in the oldest sector
  ASSERT_EQ(Wait(), MEMIF_JOB_OK);
  // Fill the flash with block 10 until idle calls start the reorganisation,
  // which then finds no write verifying.
  std::vector<uint8> big(2050);
  bool started = false;
  for (int n = 0; n < 200 && !started; ++n) {
    big[0] = static_cast<uint8>(n);
    g_refuseCompares = false;
    ASSERT_EQ(Fee_Write(10, big.data()), E_OK);
    ASSERT_EQ(Wait(), MEMIF_JOB_OK) << n;
    g_refuseCompares = true;
    g_reads = 0;
    for (int i = 0; i < 50; ++i) MemIf_Qx_MainFunction();
    started = g_reads > 0;
  }
  ASSERT_TRUE(started) << "the flash never filled up to the soft reorganisation";
  for (int i = 0; i < 100; ++i) MemIf_Qx_MainFunction();
  g_reads = 0;
  for (int i = 0; i < 1000; ++i) MemIf_Qx_MainFunction();
  EXPECT_EQ(g_reads, 0) << "the failed reorganisation ran again while nothing changed";
  EXPECT_EQ(Fee_GetStatus(), MEMIF_IDLE);

  g_refuseCompares = false;  // the fault is gone; a write changes the flash
  ASSERT_EQ(Fee_Write(10, big.data()), E_OK);
  ASSERT_EQ(Wait(), MEMIF_JOB_OK);
  g_reads = 0;
  for (int i = 0; i < 5000; ++i) MemIf_Qx_MainFunction();
  EXPECT_GT(g_reads, 0) << "the reorganisation did not try again";
  uint8 back[48] = {};
  ASSERT_EQ(Fee_Read(0, 0, back, 48), E_OK);
  EXPECT_EQ(Wait(), MEMIF_JOB_OK);
  EXPECT_EQ(back[47], 0x5Au);
}

// The sector layout in the flash store: 12 marker slots, then the data area.
constexpr unsigned int kSectorSize = 24448u;
constexpr unsigned int kMarkerArea = 96u;

// The write sector after sequential writes on a zero image: the last one
// that carries a marker.
unsigned int WriteSector() {
  unsigned int k = 0;
  for (unsigned int s = 0; s < FEE_NUM_FLASH_BANKS; ++s) {
    if (fls_hw.Store().peek(s * kSectorSize) == 0xCA) k = s;
  }
  return k;
}

// The bytes left behind the write position of sector k, read from the flash:
// the erased tail, rounded down to whole pages (a copy's padding is erased
// too, its last data byte never is here).
unsigned int FreeInSector(unsigned int k) {
  const unsigned int start = k * kSectorSize + kMarkerArea;
  unsigned int end = (k + 1u) * kSectorSize;
  while (end > start && fls_hw.Store().peek(end - 1u) == 0x15) --end;
  end = start + ((end - start + 7u) & ~7u);
  return (k + 1u) * kSectorSize - end;
}

std::vector<uint8> Markers() {
  std::vector<uint8> m;
  for (unsigned int s = 0; s < FEE_NUM_FLASH_BANKS; ++s) {
    for (unsigned int i = 0; i < kMarkerArea; ++i) m.push_back(fls_hw.Store().peek(s * kSectorSize + i));
  }
  return m;
}

// A write that leaves exactly the write threshold free (24456 bytes: the
// rest of the write sector plus the one still unused sector behind it) goes
// in place; 8 bytes less start a reorganisation, which hands the oldest
// sector over to the erase before the block is written.
TEST_F(FeeTest, WriteAtTheSpaceThresholdStaysInPlace) {
  struct Case {
    const char* what;
    unsigned int left;  // free bytes in the write sector before the write of block 0
    bool reorganises;
  };
  // Block 0 (48 bytes) asks for 48 + 16 bytes and the threshold, the unused
  // last sector holds 24352: 48 + 16 + 24456 - 24352 = 168 in the write sector.
  const Case cases[] = {
      {"exactly length + threshold left", 168u, false},
      {"8 bytes less", 160u, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint8 n = 0;  // every write changes the data, so that none is skipped as unchanged
    auto write = [&n](uint16 idx, std::size_t len) {
      std::vector<uint8> d(len, static_cast<uint8>(0x40 + (n++ & 0x3F)));
      d.back() = 0xEE;
      ASSERT_EQ(Fee_Write(idx, d.data()), E_OK);
      ASSERT_EQ(Wait(), MEMIF_JOB_OK);
    };
    // Sectors 0 to 5 full, the write sector 6 filled by the 2064-byte copies
    // of block 10 while they still pass the space check, then to 64..127
    // bytes above the target with block 0's 64-byte copies.
    for (int i = 0; i < 200 && !(WriteSector() == 6u && FreeInSector(6) < 2170u + 2064u); ++i) write(10, 2050);
    ASSERT_EQ(WriteSector(), 6u);
    for (int i = 0; i < 1000 && FreeInSector(6) >= c.left + 128u; ++i) write(0, 48);
    // The rest in copies of 16 (block 2) and 24 bytes (block 7).
    for (int i = 0; i < 1000 && FreeInSector(6) - c.left >= 24u && FreeInSector(6) - c.left != 32u; ++i) write(7, 6);
    for (int i = 0; i < 1000 && FreeInSector(6) > c.left; ++i) write(2, 2);
    ASSERT_EQ(FreeInSector(6), c.left);
    ASSERT_EQ(fls_hw.Store().peek(7u * kSectorSize), 0x00) << "the last sector is still unused";

    const std::vector<uint8> before = Markers();
    const long at = static_cast<long>(7u * kSectorSize - c.left);
    write(0, 48);
    EXPECT_EQ(Markers() != before, c.reorganises) << "the sector markers";
    if (!c.reorganises) {
      EXPECT_EQ(NewestHeaderOfBlock0(), at) << "the copy lies at the write position";
      EXPECT_EQ(FreeInSector(6), c.left - 64u);
    }
    uint8 back[48] = {};
    ASSERT_EQ(Fee_Read(0, 0, back, 48), E_OK);
    EXPECT_EQ(Wait(), MEMIF_JOB_OK);
    EXPECT_EQ(back[0], static_cast<uint8>(0x40 + ((n - 1) & 0x3F)));
    EXPECT_EQ(back[47], 0xEEu);
  }
}

TEST(MemIf, VersionAndBlankCheckAdapter) {
  Std_VersionInfoType v{};
  MemIf_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 22u);
  EXPECT_EQ(v.sw_major_version, 10u);
  EXPECT_EQ(v.sw_minor_version, 0u);
  EXPECT_EQ(v.sw_patch_version, 0u);
  Fls_Init(nullptr);
  std::vector<uint8> erased(64, 0x15);
  fls_hw.Store().memcpy(0, erased.data(), 64);
  ASSERT_EQ(Fls_Qx_BlankCheck(0xFF200400u, nullptr, 64), E_OK);
  Fls_MainFunction();
  EXPECT_EQ(Fls_GetJobResult(), MEMIF_JOB_OK);
}

}  // namespace
