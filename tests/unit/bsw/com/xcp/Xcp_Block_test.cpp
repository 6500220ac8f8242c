// Block upload and block download share the remaining count: whatever order
// a master sends UPLOAD, DOWNLOAD, DOWNLOAD_NEXT and DOWNLOAD_MAX in, the
// collected block stays inside its buffer and the slave's state beside it
// keeps its values.
#include <cstring>
#include <string>

#include "XcpTest.h"

using namespace xcptest;
using ::testing::ElementsAre;

namespace {

alignas(4) uint8 g_area[4096];  // where the memory transfer address points

constexpr uint8 kPayload = 0xA5u;

const Xcp_Mem_t& MemState() { return Xcp_Cleared[0].Mem; }

// The block download's bytes never exceed the buffer; a block upload leaves
// nothing counted as received.
::testing::AssertionResult BlockFitsBuffer() {
  const Xcp_Mem_t& m = MemState();
  if (m.ReceivedSize_u8 + m.RemainingSize_u8 > sizeof(m.DownloadBuffer_au8)) {
    return ::testing::AssertionFailure() << "received " << int(m.ReceivedSize_u8) << " + remaining "
                                         << int(m.RemainingSize_u8);
  }
  return ::testing::AssertionSuccess();
}

// The counters that follow the buffer move by the few packets of one
// command, never by a payload written over them.
struct DebugCanary {
  Xcp_Debug_t before = Xcp_Cleared[0].Debug;
  ::testing::AssertionResult Intact() const {
    const uint16* b = reinterpret_cast<const uint16*>(&before);
    const uint16* a = reinterpret_cast<const uint16*>(&Xcp_Cleared[0].Debug);
    for (size_t i = 0; i < sizeof(Xcp_Debug_t) / sizeof(uint16); ++i) {
      if (static_cast<uint16>(a[i] - b[i]) > 1000u) {
        return ::testing::AssertionFailure() << "debug counter " << i << " went from " << b[i] << " to " << a[i];
      }
    }
    return ::testing::AssertionSuccess();
  }
};

class BlockTest : public CanMaster {
 protected:
  void SetUp() override {
    CanMaster::SetUp();
    std::memset(g_area, 0, sizeof g_area);
  }
  static Bytes Next(uint8 count) { return {0xEF, count, kPayload, kPayload, kPayload, kPayload, kPayload, kPayload}; }
  // DOWNLOAD_NEXT naming the count the slave expects, as a master reading
  // the sequence errors would.
  static Bytes NextAsExpected() { return Next(MemState().RemainingSize_u8); }
  // Drives a running block download up to its last packet.
  static void FillToLastPacket() {
    for (int i = 0; i < 64 && MemState().RemainingSize_u8 > 6u; ++i) Ask(NextAsExpected());
  }
  // A command whose answers are not looked at (a block upload may be
  // sending meanwhile).
  static void Fire(Bytes req) {
    Send(std::move(req));
    Take();
  }
  // Confirms every frame until the slave sends nothing more; the frames.
  static std::vector<Bytes> Drain() {
    std::vector<Bytes> all;
    for (int i = 0; i < 100; ++i) {
      Xcp_CanIfTxConfirmation(0u);
      Xcp_MainFunction();
      for (Bytes& f : Take()) all.push_back(std::move(f));
    }
    return all;
  }
};

// The interleaving a hostile master uses: a block download collected almost
// to its end, an UPLOAD that sets the shared count anew, then DOWNLOAD_NEXT
// naming that count, over and over.
TEST_F(BlockTest, DownloadNextAfterAnUploadIsASequenceError) {
  Connect();
  ASSERT_EQ(Ask(SetMta(g_area)), kOk);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    Ask({0xF0, 255, kPayload, kPayload, kPayload, kPayload, kPayload, kPayload});
    FillToLastPacket();
    ASSERT_EQ(MemState().ReceivedSize_u8, 252u);
    Fire({0xF5, 200});  // the block download is given up; the upload runs
    for (int k = 0; k < 4; ++k) {
      const DebugCanary canary;
      Fire(NextAsExpected());  // names the upload's remaining count
      EXPECT_TRUE(canary.Intact());
      EXPECT_TRUE(BlockFitsBuffer());
    }
    EXPECT_THAT(Drain(), ::testing::Contains(Bytes{0xFE, 0x29, 0x00}));
    ASSERT_EQ(Ask(SetMta(g_area)), kOk);
  }
  // Nothing of the abandoned blocks reached memory; a new block still works.
  EXPECT_EQ(g_area[0], 0u);
  Ask({0xF0, 8, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Ask({0xEF, 2, 7, 8}), kOk);
  EXPECT_THAT(Bytes(g_area, g_area + 9), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 0));
}

// Every sequence of up to five steps from the commands that touch the
// shared count, each followed by the invariant checks.
TEST_F(BlockTest, EverySequenceOfBlockCommandsStaysInsideTheBuffer) {
  struct Step {
    char code;
    void (*run)();
  };
  static const Step kSteps[] = {
      {'U', [] { Fire({0xF5, 200}); }},                                                     // block upload
      {'u', [] { Fire({0xF5, 3}); }},                                                       // single upload
      {'D', [] { Fire({0xF0, 255, kPayload, kPayload, kPayload, kPayload, kPayload, kPayload}); }},  // block
      {'d', [] { Fire({0xF0, 3, kPayload, kPayload, kPayload}); }},                         // single download
      {'N', [] { Fire(NextAsExpected()); }},
      {'F', [] {
         for (int i = 0; i < 64 && MemState().RemainingSize_u8 > 6u; ++i) Fire(NextAsExpected());
       }},
      {'M', [] { Fire({0xEE, kPayload, kPayload, kPayload, kPayload, kPayload, kPayload, kPayload}); }},
      {'C', [] { (void)Drain(); }},  // confirmations: a block upload sends its rest
  };
  constexpr size_t kKinds = sizeof(kSteps) / sizeof(kSteps[0]);
  constexpr int kLength = 5;
  size_t total = 1;
  for (int i = 0; i < kLength; ++i) total *= kKinds;
  int failures = 0;
  for (size_t seq = 0; seq < total && failures < 5; ++seq) {
    xcpfake::ResetAndInit();
    std::memset(g_area, 0, sizeof g_area);
    Connect();
    Ask(SetMta(g_area));
    std::string done;
    size_t rest = seq;
    for (int i = 0; i < kLength; ++i, rest /= kKinds) {
      const Step& s = kSteps[rest % kKinds];
      done += s.code;
      const DebugCanary canary;
      s.run();
      const auto fits = BlockFitsBuffer();
      const auto intact = canary.Intact();
      if (!fits || !intact) {
        ADD_FAILURE() << done << ": " << (fits ? intact.message() : fits.message());
        ++failures;
        break;
      }
    }
    // The writes stayed within what the commands of the sequence may write.
    EXPECT_LE(Xcp_NoInit[0].Session.Mta - Adr(g_area), sizeof g_area);
  }
}

// The same interleaving packed into one datagram on the UDP channel, where
// a packet may carry 48 bytes of a block.
TEST_F(BlockTest, OneDatagramCannotReachTheSessionState) {
  auto group = [](const Bytes& p) {
    return Cat({static_cast<uint8>(p.size()), static_cast<uint8>(p.size() >> 8), 0, 0}, p);
  };
  auto rx = [](const Bytes& pdu) {
    const PduInfoType info{const_cast<uint8*>(pdu.data()), static_cast<PduLengthType>(pdu.size())};
    Xcp_SoAdIfRxIndication(1u, &info);
    Xcp_EthMainFunctionTx();
    n.soAdPdus[1].clear();
  };
  rx(group({0xFF, 0x00}));
  ASSERT_EQ(Xcp_GetConnectedTransportLayerId(0u), 2u);
  const Bytes block(48, kPayload);
  auto next = [&](uint8 count) { return group(Cat({0xEF, count}, block)); };
  Bytes pdu = Cat(group(SetMta(g_area)), group(Cat({0xF0, 255}, block)));
  // remaining after each packet of 48: 207, 159, 111, 63, 15
  for (uint8 count : {207, 159, 111, 63}) pdu = Cat(pdu, next(count));
  pdu = Cat(pdu, group({0xF5, 200}));  // leaves 151 to upload
  for (int i = 0; i < 5; ++i) pdu = Cat(pdu, next(151));
  const Xcp_NoInit_t before = Xcp_NoInit[0];
  const DebugCanary canary;
  rx(pdu);
  EXPECT_TRUE(canary.Intact());
  EXPECT_TRUE(BlockFitsBuffer());
  EXPECT_EQ(Xcp_NoInit[0].Session.MaxCto_u8, before.Session.MaxCto_u8);
  EXPECT_EQ(Xcp_NoInit[0].DaqConfig.DaqState_en, before.DaqConfig.DaqState_en);
  EXPECT_EQ(Xcp_NoInit[0].DaqConfig.DaqRamPtr_pu8, before.DaqConfig.DaqRamPtr_pu8);
  EXPECT_EQ(Xcp_GetConnectedTransportLayerId(0u), 2u);
  EXPECT_EQ(g_area[0], 0u);  // the abandoned block was never written
  EXPECT_THAT(xcpfake::TakeDet(), ::testing::IsEmpty());
}

}  // namespace
