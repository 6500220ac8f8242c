#include "MappedAccess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Two pages of a temporary file, mapped shared.
struct MappedFile {
  static constexpr std::size_t kSize = 8192;
  int fd = -1;
  uint8_t* bytes = nullptr;
  MappedFile() {
    std::string name = (std::filesystem::temp_directory_path() / "vecu_mapguard_XXXXXX").string();
    fd = mkstemp(name.data());
    unlink(name.c_str());
    EXPECT_EQ(ftruncate(fd, kSize), 0);
    bytes = static_cast<uint8_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  }
  ~MappedFile() {
    munmap(bytes, kSize);
    close(fd);
  }
};

TEST(MappedAccessTest, AnAccessBeyondATruncatedEndFailsInsteadOfFaulting) {
  MappedFile f;
  uint8_t out[16] = {};
  const uint8_t in[16] = {1, 2, 3};
  EXPECT_TRUE(vecu::CopyMapped(f.bytes + 4096, in, sizeof in));
  EXPECT_TRUE(vecu::CopyMapped(out, f.bytes + 4096, sizeof out));
  EXPECT_EQ(out[2], 3);

  ASSERT_EQ(ftruncate(f.fd, 4096), 0);  // the second page is gone
  EXPECT_TRUE(vecu::CopyMapped(out, f.bytes + 100, sizeof out)) << "the first page still reads";
  EXPECT_FALSE(vecu::CopyMapped(out, f.bytes + 4096, sizeof out));
  EXPECT_FALSE(vecu::CopyMapped(f.bytes + 4090, in, sizeof in)) << "a copy across the end";

  // An inner access that fails leaves the outer one guarded.
  bool inner = true;
  const bool outer = vecu::MappedAccess([&] {
    inner = vecu::CopyMapped(out, f.bytes + 5000, 1);
    volatile uint8_t v = f.bytes[6000];
    (void)v;
  });
  EXPECT_FALSE(inner);
  EXPECT_FALSE(outer);
  // Repeated faults on one thread keep being caught.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(vecu::CopyMapped(out, f.bytes + 4096 + i, 1));
}

TEST(MappedAccessTest, AnEmptyCopyNeedsNoBuffer) {
  MappedFile f;
  std::vector<uint8_t> none;  // data() of an empty vector may be null
  EXPECT_TRUE(vecu::CopyMapped(nullptr, f.bytes, 0));
  EXPECT_TRUE(vecu::CopyMapped(f.bytes, nullptr, 0));
  EXPECT_TRUE(vecu::CopyMapped(none.data(), f.bytes + 4096, none.size()));
}

// Ended by the fault: SIGBUS, or, in a sanitizer build, the sanitizer's own
// handler (the one that was there before), which reports and exits.
bool EndedByTheFault(int status) {
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGBUS;
  return WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3;
}

TEST(MappedAccessDeathTest, ABusErrorOutsideAGuardedAccessStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MappedFile f;
        uint8_t out = 0;
        (void)vecu::CopyMapped(&out, f.bytes, 1);  // the handler is in place
        if (ftruncate(f.fd, 0) != 0) std::exit(3);
        volatile uint8_t v = f.bytes[0];
        (void)v;
        std::exit(0);
      },
      EndedByTheFault, "");
}

}  // namespace
