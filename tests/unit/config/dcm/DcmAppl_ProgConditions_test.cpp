// The reset-surviving record in its file: written whole, read back once,
// and refused (a zero record) when its size or check value is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DcmAppl_Project.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh working directory, so that the record file, which the tests name only
// through DcmAppl_ProgConditionsFile, cannot be left over from another test when that name is
// relative.
class ProgConditionsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // mkdtemp writes the chosen name over the six X characters in place, so it needs a writable
    // buffer.
    std::string tmpl = (fs::temp_directory_path() / "dcm-progcond-XXXXXX").string();
    // When this fails, gtest skips the test body but still runs TearDown, with dir_ empty.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, and restores the process-wide working directory for
    // later tests.
    fs::current_path(old_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  static std::vector<uint8> FileBytes() {
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream f(DcmAppl_ProgConditionsFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::vector<uint8>& bytes) {
    // Opening truncates an earlier file, and the destructor flushes and closes it, so the bytes
    // are on file when the caller reads on.
    std::ofstream f(DcmAppl_ProgConditionsFile, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Dcm_ProgConditionsType Sample() {
    Dcm_ProgConditionsType r{};
    r.ProtocolId = 0x03u;
    r.Sid = 0x50u;
    r.SubFncId = 0x02u;
    r.StoreType = DCM_WARMRESPONSE_TYPE;
    r.SessionLevel = 0x01u;
    r.ReqResLen = 6u;
    r.NumWaitPend = 1u;
    r.ReqResBuf[1] = 0x28u;
    r.ReqResBuf[2] = 0x01u;
    r.ReqResBuf[3] = 0x90u;
    r.TesterSourceAddr = 0x1234u;
    // The bytes differ from each other, so a swapped byte order shows.
    r.ElapsedTime = 0x01020304u;
    r.ResponseRequired = TRUE;
    return r;
  }

 private:
  fs::path old_;
  fs::path dir_;
};

TEST_F(ProgConditionsFile, RecordSurvivesOnceAndIsGoneAfterReading) {
  const Dcm_ProgConditionsType w = Sample();
  ASSERT_EQ(Dcm_SetProgConditions(DCM_INITIAL, &w), E_OK);
  const std::vector<uint8> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), DCMAPPL_PROGCOND_FILE_SIZE);
  EXPECT_FALSE(fs::exists(std::string(DcmAppl_ProgConditionsFile) + ".tmp"));
  // Fields big-endian, as documented.
  EXPECT_EQ(std::vector<uint8>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8>{0x03, 0x50, 0x02, 0x03, 0x01, 0x00, 0x06, 0x01}));
  // TesterSourceAddr 0x1234 fills bytes 16 and 17, and ElapsedTime 0x01020304 bytes 18 to 21.
  EXPECT_EQ(std::vector<uint8>(bytes.begin() + 16, bytes.begin() + 22),
            (std::vector<uint8>{0x12, 0x34, 0x01, 0x02, 0x03, 0x04}));

  Dcm_ProgConditionsType r{};
  EXPECT_EQ(Dcm_GetProgConditions(&r), DCM_WARM_START);
  uint8 got[DCMAPPL_PROGCOND_FILE_SIZE];
  // Encoding the record again compares it with the file byte for byte, without touching padding in
  // the struct.
  DcmAppl_EncodeProgConditions(r, got);
  EXPECT_EQ(std::vector<uint8>(got, got + sizeof got), bytes);
  EXPECT_FALSE(fs::exists(DcmAppl_ProgConditionsFile));
  // No file: a zero record.
  r.StoreType = 3u;
  // StoreType was just set to 3, so the zero below must come from this call.
  EXPECT_EQ(Dcm_GetProgConditions(&r), DCM_WARM_START);
  EXPECT_EQ(r.StoreType, DCM_NO_STORE);
  EXPECT_EQ(r.ReqResLen, 0u);
}

TEST_F(ProgConditionsFile, DamagedFilesGiveAZeroRecordAndAreRemoved) {
  const Dcm_ProgConditionsType w = Sample();
  uint8 good[DCMAPPL_PROGCOND_FILE_SIZE];
  DcmAppl_EncodeProgConditions(w, good);
  std::vector<std::vector<uint8>> damaged;
  damaged.emplace_back(good, good + sizeof good - 1u);   // short
  damaged.emplace_back(good, good + sizeof good);
  damaged.back().push_back(0u);                         // long
  damaged.emplace_back(good, good + sizeof good);
  // Byte 6 is the low byte of ReqResLen, 6 in the sample.
  damaged.back()[6] = 200u;                             // changed without its check value
  damaged.emplace_back(good, good + sizeof good);
  damaged.back()[sizeof good - 1u] ^= 0x01u;            // check value
  damaged.emplace_back();                               // empty
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteFile(damaged[i]);
    // Starts as the full sample, so a call that leaves the record alone fails the zero checks.
    Dcm_ProgConditionsType r = w;
    EXPECT_EQ(Dcm_GetProgConditions(&r), DCM_WARM_START) << i;
    EXPECT_EQ(r.StoreType, DCM_NO_STORE) << i;
    EXPECT_EQ(r.ReqResLen, 0u) << i;
    EXPECT_FALSE(fs::exists(DcmAppl_ProgConditionsFile)) << i;
  }
}

TEST_F(ProgConditionsFile, StoreThatCannotWriteFails) {
  // A directory of that name cannot be opened as a file for writing.
  fs::create_directory(std::string(DcmAppl_ProgConditionsFile) + ".tmp");  // the temporary name is taken
  const Dcm_ProgConditionsType w = Sample();
  EXPECT_EQ(Dcm_SetProgConditions(DCM_INITIAL, &w), E_NOT_OK);
  EXPECT_FALSE(fs::exists(DcmAppl_ProgConditionsFile));
}

}  // namespace
