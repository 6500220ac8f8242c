// The flash image: creation, extension, exclusive use, persistence, and the
// order in which jobs write it.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "FlsTestSupport.h"

namespace flstest {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSize = FLS_TOTAL_SIZE;

// A fresh folder below the test's working directory.
std::string FreshDir(const char* name) {
  const fs::path p = fs::path(WorkDir()) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

uint64_t FileSize(const std::string& path) { return fs::file_size(path); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Runs f in a child process; its exit status as waitpid reports it.
template <class F>
int InChild(F f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    f();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(FlashImage, NewFileHoldsZeroBytesOfTheFlashSize) {
  const std::string path = FreshDir("new") + "/vecu_mcal_fls.bin";
  NonVolatileStore store(path.c_str(), kSize);
  ASSERT_TRUE(store.Exists());
  EXPECT_EQ(FileSize(path), kSize);
  EXPECT_EQ(FileBytes(0, kSize, path), Filled(kSize, 0x00));
}

TEST(FlashImage, ShorterFileIsExtendedWithZerosAndLongerFileKeepsItsTail) {
  const std::string dir = FreshDir("sizes");
  const std::string shorter = dir + "/short.bin";
  WriteFile(shorter, Filled(100, 0xAB));
  {
    NonVolatileStore store(shorter.c_str(), kSize);
    ASSERT_TRUE(store.Exists());
    EXPECT_EQ(store.peek(99), 0xAB);
    EXPECT_EQ(store.peek(100), 0x00);
  }
  EXPECT_EQ(FileSize(shorter), kSize);
  EXPECT_EQ(FileBytes(0, 100, shorter), Filled(100, 0xAB));
  EXPECT_EQ(FileBytes(100, kSize - 100, shorter), Filled(kSize - 100, 0x00));

  const std::string longer = dir + "/long.bin";
  WriteFile(longer, Filled(kSize + 10, 0xCD));
  {
    NonVolatileStore store(longer.c_str(), kSize);
    ASSERT_TRUE(store.Exists());
    store.memset(0, 0x15, kSize);
    store.Flush(0, kSize);
  }
  EXPECT_EQ(FileSize(longer), kSize + 10);
  EXPECT_EQ(FileBytes(kSize - 1, 11, longer), (std::vector<uint8_t>{0x15, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD,
                                                                    0xCD, 0xCD, 0xCD}));
}

TEST(FlashImage, IsNotShared) {
  const std::string path = FreshDir("shared") + "/vecu_mcal_fls.bin";
  {
    NonVolatileStore first(path.c_str(), kSize);
    ASSERT_TRUE(first.Exists());
    // Another process, and another opener in this one, are refused.
    const int status = InChild([&] { ::_exit(NonVolatileStore(path.c_str(), kSize).Exists() ? 1 : 0); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(NonVolatileStore(path.c_str(), kSize).Exists());
  }
  EXPECT_TRUE(NonVolatileStore(path.c_str(), kSize).Exists());
}

TEST(FlashImage, CannotExistWithoutAFileOrASize) {
  EXPECT_FALSE(NonVolatileStore((WorkDir() + "/missing-dir/vecu_mcal_fls.bin").c_str(), kSize).Exists());
  EXPECT_FALSE(NonVolatileStore(FreshDir("dir-as-image").c_str(), kSize).Exists());
  EXPECT_FALSE(NonVolatileStore((FreshDir("empty") + "/x.bin").c_str(), 0).Exists());
}

TEST(FlashImage, WrittenBytesSurviveTheStore) {
  const std::string path = FreshDir("persist") + "/vecu_mcal_fls.bin";
  const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
  {
    NonVolatileStore store(path.c_str(), kSize);
    ASSERT_TRUE(store.Exists());
    store.memcpy(4096, data.data(), 8);
    store.Flush(4096, 8);
    EXPECT_EQ(FileBytes(4096, 8, path), data);
  }
  NonVolatileStore again(path.c_str(), kSize);
  ASSERT_TRUE(again.Exists());
  std::vector<uint8_t> back(8);
  again.memcpy(back.data(), 4096, 8);
  EXPECT_EQ(back, data);
}

// The range check a verify or a compare makes: every byte counts, wherever it
// falls among the chunks the store reads, and bytes past a cut end read 0.
TEST(FlashImage, HoldsComparesEveryByteOfTheRange) {
  const std::string path = FreshDir("holds") + "/vecu_mcal_fls.bin";
  NonVolatileStore store(path.c_str(), kSize);
  ASSERT_TRUE(store.Exists());
  constexpr unsigned kStart = 4093;  // across a page end as well
  constexpr unsigned kLength = 600;
  std::vector<uint8_t> data(kLength);
  for (unsigned i = 0; i < kLength; ++i) data[i] = static_cast<uint8_t>(i * 7u + 1u);
  store.memcpy(kStart, data.data(), kLength);
  EXPECT_TRUE(store.Holds(kStart, data.data(), 0, kLength));
  EXPECT_TRUE(store.Holds(kStart, data.data(), 0, 0));
  for (const unsigned at : {0u, 1u, 255u, 256u, 257u, 511u, 512u, kLength - 1u}) {
    std::vector<uint8_t> other = data;
    other[at] ^= 0x80u;
    EXPECT_FALSE(store.Holds(kStart, other.data(), 0, kLength)) << "data differing at " << at;
    EXPECT_TRUE(store.Holds(kStart, other.data(), 0, at)) << "the range before " << at;

    store.memset(kStart, 0xFF, kLength);
    store.poke(kStart + at, 0xFE);
    EXPECT_FALSE(store.Holds(kStart, nullptr, 0xFF, kLength)) << "value differing at " << at;
    EXPECT_TRUE(store.Holds(kStart + at + 1u, nullptr, 0xFF, kLength - at - 1u)) << "the range after " << at;
    store.memcpy(kStart, data.data(), kLength);
  }
  EXPECT_FALSE(store.TakeFault());

  // Truncated under the store at a page end: from the cut on every byte
  // reads 0.
  constexpr unsigned kCut = 46u * 4096u;
  store.memset(kCut, 0, 200);
  store.memset(kCut - 100, 0xFF, 100);
  fs::resize_file(path, kCut);
  EXPECT_TRUE(store.Holds(kCut - 100, nullptr, 0xFF, 100));
  EXPECT_FALSE(store.TakeFault());
  EXPECT_FALSE(store.Holds(kCut - 100, nullptr, 0xFF, 300));
  EXPECT_TRUE(store.Holds(kCut, nullptr, 0x00, 200));
  EXPECT_TRUE(store.TakeFault());
}

// The process's own flash lives in the working directory; a virtual flash
// built elsewhere gets its own image there.
class PrivateFlash {
 public:
  explicit PrivateFlash(const std::string& dir) {
    const std::string here = fs::current_path().string();
    fs::current_path(dir);
    hw_ = new Fls_FakeHW(kSize, 0x15, 1);
    fs::current_path(here);
  }
  ~PrivateFlash() { delete hw_; }
  Fls_FakeHW& operator*() { return *hw_; }
  Fls_FakeHW* operator->() { return hw_; }

 private:
  Fls_FakeHW* hw_;
};

int g_endCalls = 0;
int g_errorCalls = 0;
const Fls_ConfigType kNotifyingConfig = {[] { ++g_endCalls; }, [] { ++g_errorCalls; }, Fls_SectorList, 1u,
                                         MEMIF_MODE_FAST};

TEST(VirtualFlash, StaysUninitialisedWithoutItsImage) {
  const std::string dir = FreshDir("blocked");
  fs::create_directory(dir + "/vecu_mcal_fls.bin");  // cannot be opened as a file
  PrivateFlash hw(dir);
  hw->Init(&kNotifyingConfig);
  EXPECT_EQ(hw->GetStatus(), MEMIF_UNINIT);
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_FAILED);
}

TEST(VirtualFlash, NotifiesJobEndsAndCancels) {
  PrivateFlash hw(FreshDir("notify"));
  hw->Init(&kNotifyingConfig);
  ASSERT_EQ(hw->GetStatus(), MEMIF_IDLE);
  EXPECT_EQ(hw->Mode, MEMIF_MODE_FAST);
  g_endCalls = g_errorCalls = 0;

  hw->Erase(0, 64);
  hw->MainFunction(TRUE);
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_OK);
  EXPECT_EQ(g_endCalls, 1);

  const std::vector<uint8_t> other(64, 0x77);
  hw->Compare(0, other.data(), 64);
  hw->MainFunction(TRUE);
  EXPECT_EQ(hw->GetJobResult(), MEMIF_BLOCK_INCONSISTENT);
  EXPECT_EQ(g_errorCalls, 1);

  // A cancel without a job keeps the result and still notifies.
  hw->Erase(0, 64);
  hw->MainFunction(TRUE);
  hw->Cancel();
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_OK);
  EXPECT_EQ(g_errorCalls, 2);

  hw->Erase(0, 64);
  hw->Cancel();
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_CANCELED);
  EXPECT_EQ(hw->GetStatus(), MEMIF_IDLE);
  hw->MainFunction(TRUE);  // nothing left to run
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_CANCELED);
  EXPECT_EQ(g_errorCalls, 3);
  EXPECT_EQ(g_endCalls, 2);
}

// Every job that ends notifies once: the end notification when it succeeded,
// the error notification when a check or a fault failed it.
TEST(VirtualFlash, EachJobEndNotifiesByItsResult) {
  PrivateFlash hw(FreshDir("notify-each"));
  hw->Init(&kNotifyingConfig);
  ASSERT_EQ(hw->GetStatus(), MEMIF_IDLE);
  const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> back(8);
  struct Step {
    const char* what;
    std::function<void()> start;
    MemIf_JobResultType result;
  };
  const Step steps[] = {
      {"write into the unerased image", [&] { hw->Write(0, data.data(), 8); }, MEMIF_JOB_FAILED},
      {"blank check of the unerased image", [&] { hw->BlankCheck(0, 64); }, MEMIF_JOB_FAILED},
      {"erase", [&] { hw->Erase(0, 64); }, MEMIF_JOB_OK},
      {"blank check of the erased sector", [&] { hw->BlankCheck(0, 64); }, MEMIF_JOB_OK},
      {"write", [&] { hw->Write(0, data.data(), 8); }, MEMIF_JOB_OK},
      {"read", [&] { hw->Read(0, back.data(), 8); }, MEMIF_JOB_OK},
      {"compare of equal data", [&] { hw->Compare(0, data.data(), 8); }, MEMIF_JOB_OK},
      {"blank check of the written sector", [&] { hw->BlankCheck(0, 64); }, MEMIF_JOB_FAILED},
      {"write with its verify fault",
       [&] {
         hw->WriteVerifyError = 1;
         hw->Write(8, data.data(), 8);
       },
       MEMIF_JOB_FAILED},
      {"erase with its timeout fault",
       [&] {
         hw->WriteVerifyError = 0;
         hw->EraseTimeoutError = 1;
         hw->Erase(0, 64);
       },
       MEMIF_JOB_FAILED},
      {"erase on faulty hardware",
       [&] {
         hw->EraseTimeoutError = 0;
         hw->HardwareError = 1;
         hw->Erase(0, 64);
       },
       MEMIF_JOB_FAILED},
  };
  for (const Step& step : steps) {
    g_endCalls = g_errorCalls = 0;
    step.start();
    hw->MainFunction(TRUE);
    EXPECT_EQ(hw->GetJobResult(), step.result) << step.what;
    EXPECT_EQ(hw->GetStatus(), MEMIF_IDLE) << step.what;
    EXPECT_EQ(g_endCalls, step.result == MEMIF_JOB_OK ? 1 : 0) << step.what;
    EXPECT_EQ(g_errorCalls, step.result == MEMIF_JOB_OK ? 0 : 1) << step.what;
  }
  EXPECT_EQ(back, data);
}

// Another process truncating the image fails the next job, with the job's
// production error, instead of ending the process with SIGBUS; the image
// restored to its size serves again.
TEST(VirtualFlash, AnImageTruncatedUnderItFailsTheJob) {
  const std::string dir = FreshDir("truncated");
  PrivateFlash hw(dir);
  hw->Init(&kNotifyingConfig);
  ASSERT_EQ(hw->GetStatus(), MEMIF_IDLE);
  const std::string image = dir + "/vecu_mcal_fls.bin";
  std::vector<uint8_t> buffer(8, 0xEE);
  struct Case {
    const char* what;
    std::function<void()> start;
    uint16_t demEvent;
  };
  const Case cases[] = {
      {"erase", [&] { hw->Erase(kSize - 64, 64); }, 42},
      {"write", [&] { hw->Write(kSize - 8, buffer.data(), 8); }, 43},
      {"read", [&] { hw->Read(kSize - 8, buffer.data(), 8); }, 101},
      {"compare", [&] { hw->Compare(kSize - 8, buffer.data(), 8); }, 100},
      {"blank check", [&] { hw->BlankCheck(kSize - 8, 8); }, 101},
  };
  fs::resize_file(image, 0);
  for (const Case& c : cases) {
    ClearRecords();
    g_endCalls = g_errorCalls = 0;
    c.start();
    hw->MainFunction(TRUE);
    EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_FAILED) << c.what;
    EXPECT_EQ(hw->GetStatus(), MEMIF_IDLE) << c.what;
    EXPECT_EQ(g_errorCalls, 1) << c.what;
    EXPECT_EQ(DemCalls(), (std::vector<DemCall>{{c.demEvent, DEM_EVENT_STATUS_FAILED}})) << c.what;
  }
  EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xEE)) << "the failed read left the buffer alone";

  // Cut between the check and the access: the store's own guard catches it.
  NonVolatileStore& store = hw->Store();
  uint8_t back[4] = {9, 9, 9, 9};
  store.memcpy(back, kSize - 4, 4);
  EXPECT_EQ(back[0], 0) << "bytes beyond the end read 0";
  store.poke(kSize - 1, 1);
  EXPECT_TRUE(store.TakeFault());
  EXPECT_FALSE(store.TakeFault()) << "taken once";

  fs::resize_file(image, kSize);
  hw->Erase(kSize - 64, 64);
  hw->MainFunction(TRUE);
  EXPECT_EQ(hw->GetJobResult(), MEMIF_JOB_OK);
}

// A job killed half way leaves the bytes before the point of death written and
// those after it untouched. The child process runs the job with one page of
// the image made read-only, and dies on it.
class InterruptedJob : public FlashTest {
 protected:
  static constexpr uint32_t kPage = 4096;

  // Runs job in a child with the page at offset `wall` read-only.
  static void RunKilledAt(uint32_t wall, const std::function<void()>& job) {
    const int status = InChild([&] {
      ::signal(SIGSEGV, SIG_DFL);
      uint8_t* image = reinterpret_cast<uint8_t*>(Fls_BaseAddress());
      if (::mprotect(image + wall, kPage, PROT_READ) != 0) ::_exit(3);
      job();
      ::_exit(4);  // the job got past the wall
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  }
};

TEST_F(InterruptedJob, EraseLeavesAnErasedPrefix) {
  const uint32_t wall = 20 * kPage;
  RunKilledAt(wall, [] {
    (void)Fls_Erase(0, FLS_TOTAL_SIZE);
    Fls_MainFunction();
  });
  EXPECT_EQ(FileBytes(0, wall), Filled(wall, 0x15));
  EXPECT_EQ(FileBytes(wall, FLS_TOTAL_SIZE - wall), Filled(FLS_TOTAL_SIZE - wall, 0x00));
}

TEST_F(InterruptedJob, WriteLeavesAWrittenPrefix) {
  ASSERT_EQ(EraseNow(0, FLS_TOTAL_SIZE), MEMIF_JOB_OK);
  const uint32_t start = 10 * kPage + 64;
  const uint32_t wall = 14 * kPage;
  std::vector<uint8_t> data(40000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  RunKilledAt(wall, [&] {
    (void)Fls_Write(start, data.data(), static_cast<uint32_t>(data.size()));
    Fls_MainFunction();
  });
  EXPECT_EQ(FileBytes(start, wall - start), std::vector<uint8_t>(data.begin(), data.begin() + (wall - start)));
  const uint32_t end = start + static_cast<uint32_t>(data.size());
  EXPECT_EQ(FileBytes(wall, end - wall), Filled(end - wall, 0x15));
}

// The test cut: the store kills its process after a given number of bytes or
// completed 8-byte pages, counted over every store; the file keeps exactly
// the bytes before the cut.
TEST(FlashImage, TheCutKillsAfterItsBytesOrPages) {
  struct Case {
    const char* what;
    const char* env;  // set before the store is made, or null: SetCut
    unsigned long long bytes, pages;
    uint32_t kept;  // bytes of the two stores (3..27, 27..51) that reach the file
  };
  const Case cases[] = {
      {"bytes inside the first store", nullptr, 5, 0, 5},
      {"bytes at the end of the first store", nullptr, 24, 0, 24},
      {"bytes in the second store", nullptr, 30, 0, 30},
      {"first page end (offset 7)", nullptr, 0, 1, 5},
      {"page ends counted across stores", nullptr, 0, 4, 29},
      {"the earlier of both", nullptr, 7, 4, 7},
      {"from the environment, bytes", "VECU_FLS_CUT_BYTES=9", 0, 0, 9},
      {"from the environment, pages", "VECU_FLS_CUT_PAGES=2", 0, 0, 13},
  };
  const std::string path = FreshDir("cut") + "/image.bin";
  for (const Case& c : cases) {
    fs::remove(path);
    const int status = InChild([&] {
      if (c.env != nullptr) ::putenv(const_cast<char*>(c.env));
      NonVolatileStore store(path.c_str(), 64);
      if (c.env == nullptr) store.SetCut(c.bytes, c.pages);
      store.memset(3, 0x15, 24);
      const std::vector<uint8_t> src = Filled(24, 0xA7);
      store.memcpy(27, src.data(), 24);
      ::_exit(0);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ": exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL) << c.what;
    std::vector<uint8_t> want(64, 0x00);
    for (uint32_t i = 0; i < c.kept; ++i) want[3 + i] = i < 24 ? 0x15 : 0xA7;
    EXPECT_EQ(FileBytes(0, 64, path), want) << c.what;
  }
  // Off: nothing is cut.
  fs::remove(path);
  const int status = InChild([&] {
    NonVolatileStore store(path.c_str(), 64);
    store.memset(0, 0x15, 64);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileBytes(0, 64, path), Filled(64, 0x15));
}

}  // namespace
}  // namespace flstest
