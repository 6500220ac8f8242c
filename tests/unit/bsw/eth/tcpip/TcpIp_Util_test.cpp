// The stack's helpers: Internet checksum, random source and byte order, with
// known values and against an independent Python reference.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "EthSM.h"
#include "TcpIp.h"

namespace {
// One error report as the stack made it: the service id and the error code. Det_ReportError
// appends each to dets in call order, so a test can compare the whole sequence of reports.
struct DetCall {
  uint8 sid;
  uint8 err;
};
std::vector<DetCall> dets;

// Runs the reference script through the shell and returns its standard output, one entry per line
// without the newline. A line of 64 characters or more would be split over several entries. If the
// process can't be started the result is empty, which the callers' size checks catch; a non-zero
// exit status fails the test here.
std::vector<std::string> RunReference(const std::string& args) {
  const std::string cmd = std::string(TCPIP_REF_PYTHON) + " " + TCPIP_REF_SCRIPT + " " + args;
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return lines;
  char buf[64];
  while (fgets(buf, sizeof buf, p) != nullptr) lines.emplace_back(buf, strcspn(buf, "\n"));
  EXPECT_EQ(pclose(p), 0) << cmd;
  return lines;
}

uint16 Sum(const std::vector<uint8>& d, const TcpIp_PseudoHdr_tst* ph = nullptr) {
  // A marker, so that a call returning E_OK without writing its result shows up as a wrong sum.
  uint16 out = 0xDEADu;
  static const uint8 none = 0u;  // an empty vector's data() is null
  EXPECT_EQ(TcpIp_OnesComplChkSum(d.empty() ? &none : d.data(), ph, static_cast<uint16>(d.size()), &out), E_OK);
  return out;
}

class TcpIpUtil : public ::testing::Test {
 protected:
  // dets outlives a single test, so reports from an earlier one must be dropped first.
  void SetUp() override { dets.clear(); }
};
}  // namespace

extern "C" {
// Has C linkage so that the stack's own calls resolve to it. Module and instance are checked on
// every report and therefore not stored.
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  EXPECT_EQ(m, 170u);
  EXPECT_EQ(i, 0u);
  dets.push_back({sid, err});
  return E_OK;
}
// Accepts every mode change and records nothing.
Std_ReturnType EthSM_TcpIpModeIndication(uint8, TcpIp_StateType) { return E_OK; }
}

TEST_F(TcpIpUtil, ChecksumOfKnownMessagesAndVerificationGivesZero) {
  std::vector<uint8> hdr = {0x45, 0x00, 0x00, 0x1C, 0x12, 0x35, 0x00, 0x00, 0x01, 0x11,
                            0x00, 0x00, 0xC0, 0xA8, 0x00, 0x01, 0xC0, 0xA8, 0x00, 0x02};
  // The words add up to 0x1D9B5, which folds to 0xD9B6; its complement is 0x2649.
  EXPECT_EQ(Sum(hdr), 0x2649u);
  // With the checksum in its field the words fold to 0xFFFF, whose complement is 0.
  TcpIp_WriteU16(&hdr[10], 0x2649u);
  EXPECT_EQ(Sum(hdr), 0u);
  EXPECT_EQ(Sum({0x01, 0x02, 0x03}), 0xFBFDu);  // odd last byte is a high byte
  EXPECT_EQ(Sum({}), 0xFFFFu);
  EXPECT_TRUE(dets.empty());
}

TEST_F(TcpIpUtil, PseudoHeaderOfAllOnesIsFoldedCompletely) {
  // All-ones addresses, the largest protocol and an all-0xFF message: every
  // partial sum carries beyond 16 bits.
  TcpIp_PseudoHdr_tst ph{};
  ph.ProtoType_en = 0xFFu;
  ph.LocalIPv4Addr_u32 = 0xFFFFFFFFu;
  ph.RemoteIPv4Addr_u32 = 0xFFFFFFFFu;
  std::vector<uint8> d(7, 0xFFu);
  // 4 x 0xFFFF + 7 + 0xFF and the data 3 x 0xFFFF + 0xFF00, all folded.
  uint32 s = 7u * 0xFFFFu + 7u + 0xFFu + 0xFF00u;
  while (s >> 16) s = (s & 0xFFFFu) + (s >> 16);
  // Here s starts as 0x7FFFF, folds to 0x10006 and only in a second pass to 7, so 0xFFF8 is
  // expected. A single fold would lose the last carry.
  EXPECT_EQ(Sum(d, &ph), static_cast<uint16>(~s));
}

TEST_F(TcpIpUtil, ChecksumMatchesReferenceOverRandomMessages) {
  // The fixed seed gives the same messages in every run, so a failing case can be repeated.
  std::mt19937 gen(41);
  std::string path = (std::filesystem::temp_directory_path() / "tcpip_ref_XXXXXX").string();
  // mkstemp replaces the X's in place, so path holds the real file name from here on.
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  std::vector<uint16> ours;
  // Lengths up to the largest one the 16-bit length allows, odd and even,
  // with and without the pseudo header.
  const std::vector<uint32> lengths = {0, 1, 2, 19, 20, 575, 576, 1479, 1480, 65534, 65535};
  for (uint32 len : lengths) {
    // Case numbers in failure messages follow this order: case 13 is length 576 (index 6) with the
    // pseudo header.
    for (int withPh = 0; withPh < 2; ++withPh) {
      std::vector<uint8> d(len);
      // Setting the high four bits makes the words large, so the sums carry often.
      for (auto& b : d) b = static_cast<uint8>(gen() | (withPh ? 0xF0u : 0u));
      TcpIp_PseudoHdr_tst ph{};
      ph.ProtoType_en = withPh ? TCPIP_IPPROTO_UDP : 0u;
      ph.LocalIPv4Addr_u32 = gen();
      ph.RemoteIPv4Addr_u32 = gen();
      ours.push_back(Sum(d, withPh ? &ph : nullptr));
      std::string hex;
      char two[3];
      for (uint8 b : d) {
        snprintf(two, sizeof two, "%02x", b);
        hex += two;
      }
      // The dash keeps the first field present for an empty message.
      fprintf(f, "%s", hex.empty() ? "-" : hex.c_str());
      if (withPh) fprintf(f, " %u %u %u", ph.ProtoType_en, ph.LocalIPv4Addr_u32, ph.RemoteIPv4Addr_u32);
      fprintf(f, "\n");
    }
  }
  // Closing flushes the buffered lines, which must happen before the script reads the file.
  fclose(f);
  const std::vector<std::string> ref = RunReference("sum " + path);
  unlink(path.c_str());
  ASSERT_EQ(ref.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(std::to_string(ours[i]), ref[i]) << "case " << i;
}

TEST_F(TcpIpUtil, RandomSequenceRestartsAtInitAndMatchesReference) {
  TcpIp_Init(nullptr);
  EXPECT_EQ(TcpIp_RandNumXor64(), 865075375u);
  EXPECT_EQ(TcpIp_RandNumXor64(), 1420827049u);
  EXPECT_EQ(TcpIp_RandNumXor64(), 864072539u);
  // Three numbers have been drawn, so the generator must restart to line up with the reference's
  // first one.
  TcpIp_Init(nullptr);
  const std::vector<std::string> ref = RunReference("rand 2000");
  ASSERT_EQ(ref.size(), 2000u);
  for (const std::string& r : ref) ASSERT_EQ(std::to_string(TcpIp_RandNumXor64()), r);
}

TEST_F(TcpIpUtil, ByteOrderAndCopy) {
  uint8 b[4] = {};
  TcpIp_WriteU32(b, 0xA0B1C2D3u);
  EXPECT_EQ(b[0], 0xA0u);
  EXPECT_EQ(b[3], 0xD3u);
  uint32 v32 = 0u;
  TcpIp_ReadU32(b, &v32);
  EXPECT_EQ(v32, 0xA0B1C2D3u);
  TcpIp_WriteU16(b, 0xBEEFu);
  uint16 v16 = 0u;
  TcpIp_ReadU16(b, &v16);
  EXPECT_EQ(v16, 0xBEEFu);
  EXPECT_EQ(b[0], 0xBEu);
  // This expectation holds on a little-endian host, where the conversion swaps the bytes.
  EXPECT_EQ(TcpIp_HostToNet_U32(0x01020304u), 0x04030201u);

  const uint8 src[3] = {1, 2, 3};
  // The fourth byte shows that the copy stops after three.
  uint8 dst[4] = {9, 9, 9, 9};
  EXPECT_EQ(TcpIp_MemCopy(src, dst, 3u), BUFREQ_OK);
  EXPECT_EQ(dst[2], 3u);
  EXPECT_EQ(dst[3], 9u);
  EXPECT_TRUE(dets.empty());
}

TEST_F(TcpIpUtil, RefusedArgumentsReportAndTouchNothing) {
  uint8 b[4] = {7, 7, 7, 7};
  uint16 out = 0x1234u;
  uint16 v16 = 0x5555u;
  uint32 v32 = 0x5555u;
  EXPECT_EQ(TcpIp_OnesComplChkSum(nullptr, nullptr, 4u, &out), E_NOT_OK);
  EXPECT_EQ(TcpIp_OnesComplChkSum(b, nullptr, 4u, nullptr), E_NOT_OK);
  EXPECT_EQ(out, 0x1234u);
  EXPECT_EQ(TcpIp_MemCopy(b, b + 2, 0u), BUFREQ_E_NOT_OK);
  EXPECT_EQ(TcpIp_MemCopy(nullptr, b, 2u), BUFREQ_E_NOT_OK);
  TcpIp_ReadU16(nullptr, &v16);
  TcpIp_ReadU32(b, nullptr);
  TcpIp_WriteU16(nullptr, 1u);
  TcpIp_WriteU32(nullptr, 1u);
  EXPECT_EQ(v16, 0x5555u);
  EXPECT_EQ(v32, 0x5555u);
  // One entry per refused call above, in the same order: null pointers report 2, the copy of
  // length 0 reports 3. The read and write helpers' results aren't checked, so these reports and
  // the unchanged values are the evidence of refusal.
  const std::vector<std::pair<int, int>> want = {{0x1A, 2}, {0x1A, 2}, {0x31, 3}, {0x31, 2},
                                                 {0x32, 2}, {0x33, 2}, {0x34, 2}, {0x35, 2}};
  ASSERT_EQ(dets.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(dets[i].sid, want[i].first) << i;
    EXPECT_EQ(dets[i].err, want[i].second) << i;
  }
}
