// Data acquisition on CAN: configuration, refusals, sampling, queues.
#include <cstring>

#include "XcpTest.h"
#include "kvo_OsCounters.h"

using namespace xcptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

alignas(4) uint8 g_word[8] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
uint16 g_small = 0xBEEF;

class DaqTest : public CanMaster {
 protected:
  // One list of one ODT with the given entries, bound to a channel, ready to start.
  void Configure(const std::vector<std::pair<const void*, uint8>>& entries, uint8 channel, uint8 prescaler,
                 uint8 mode = 0x00) {
    Connect();
    ASSERT_EQ(Ask({0xD6}), kOk);
    ASSERT_EQ(Ask({0xD5, 0, 1, 0}), kOk);
    ASSERT_EQ(Ask({0xD4, 0, 0, 0, 1}), kOk);
    ASSERT_EQ(Ask({0xD3, 0, 0, 0, 0, static_cast<uint8>(entries.size())}), kOk);
    ASSERT_EQ(Ask({0xE2, 0, 0, 0, 0, 0}), kOk);
    for (const auto& e : entries) ASSERT_EQ(Ask(WriteDaq(e.second, e.first)), kOk);
    ASSERT_EQ(Ask({0xE0, mode, 0, 0, channel, 0, prescaler, 0}), kOk);
  }
  void Start() {
    ASSERT_EQ(Ask({0xDE, 2, 0, 0}), (Bytes{0xFF, 0x00}));
    ASSERT_EQ(Ask({0xDD, 1}), kOk);
  }
  // Runs one 10 ms step of the event channel and confirms what was sent.
  std::vector<Bytes> Step10ms() {
    ++kvo_OsCounters_Cnt_10ms_u32;
    (void)Xcp_EventChannel(1u);
    auto frames = Take();
    for (size_t i = 0; i < frames.size(); ++i) Xcp_CanIfTxConfirmation(0u);
    auto more = Take();
    frames.insert(frames.end(), more.begin(), more.end());
    return frames;
  }
};

TEST_F(DaqTest, OneListOfOneEntryNeeds64BytesOnCan) {
  Configure({{&g_word[0], 4}}, 1, 1);
  Start();
  const Xcp_DaqConfig_t& d = Xcp_NoInit[0].DaqConfig;
  const uint8* base = d.DaqRamPtr_pu8;
  EXPECT_EQ(base, reinterpret_cast<uint8*>(Xcp_PLDaqRam_au32));
  EXPECT_EQ(reinterpret_cast<uint8*>(d.Odt_p) - base, 24);
  EXPECT_EQ(reinterpret_cast<uint8*>(d.OdtEntryAdr_p) - base, 32);
  EXPECT_EQ(d.OdtEntrySize_p - base, 36);
  EXPECT_EQ(reinterpret_cast<uint8*>(d.PriorityList_p) - base, 38);
  EXPECT_EQ(d.DaqQue_p - base, 40);
  EXPECT_EQ(d.DaqList_p[0].DaqListQue_u32, 40u);
  EXPECT_EQ(d.DaqList_p[0].DaqListQuePos.QueSize_u16, 3u);  // 3 slots of 8: ends at 64
  EXPECT_EQ(Xcp_GlobalNoInit.DaqRamSections[0].DaqRamFreeSize_u32, 1500u);
}

TEST_F(DaqTest, ConfigurationRefusals) {
  struct Case {
    const char* what;
    std::vector<Bytes> setup;
    Bytes req;
    Bytes answer;
  };
  const std::vector<Case> cases = {
      {"ALLOC_DAQ before FREE_DAQ", {}, {0xD5, 0, 1, 0}, {0xFE, 0x29}},
      {"ALLOC_DAQ beyond the DAQ memory", {{0xD6}}, {0xD5, 0, 9, 0}, {0xFE, 0x30}},
      {"ALLOC_ODT of 253", {{0xD6}, {0xD5, 0, 1, 0}}, {0xD4, 0, 0, 0, 253}, {0xFE, 0x22}},
      {"ALLOC_ODT of an unknown list", {{0xD6}, {0xD5, 0, 1, 0}}, {0xD4, 0, 1, 0, 1}, {0xFE, 0x22}},
      {"ALLOC_ODT twice", {{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}}, {0xD4, 0, 0, 0, 1}, {0xFE, 0x29}},
      {"ALLOC_ODT_ENTRY beyond the DAQ memory",
       {{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}}, {0xD3, 0, 0, 0, 0, 200}, {0xFE, 0x30}},
      {"SET_DAQ_LIST_MODE with PID off", {{0xD6}, {0xD5, 0, 1, 0}}, {0xE0, 0x20, 0, 0, 1, 0, 1, 0}, {0xFE, 0x27}},
      {"SET_DAQ_LIST_MODE for stimulation", {{0xD6}, {0xD5, 0, 1, 0}}, {0xE0, 0x02, 0, 0, 1, 0, 1, 0}, {0xFE, 0x27}},
      {"SET_DAQ_LIST_MODE with prescaler 0", {{0xD6}, {0xD5, 0, 1, 0}}, {0xE0, 0, 0, 0, 1, 0, 0, 0}, {0xFE, 0x22}},
      {"SET_DAQ_LIST_MODE twice",
       {{0xD6}, {0xD5, 0, 1, 0}, {0xE0, 0, 0, 0, 1, 0, 1, 0}}, {0xE0, 0, 0, 0, 1, 0, 1, 0}, {0xFE, 0x29}},
      {"WRITE_DAQ before SET_DAQ_PTR", {{0xD6}}, WriteDaq(2, &g_small), {0xFE, 0x23}},
      {"START_STOP_SYNCH before any configuration", {}, {0xDD, 1}, {0xFE, 0x29}},
      {"START_STOP_DAQ_LIST with mode 3", {}, {0xDE, 3, 0, 0}, {0xFE, 0x27}},
      {"CLEAR_DAQ_LIST", {}, {0xE3, 0, 0, 0}, {0xFE, 0x22}},
      {"WRITE_DAQ_MULTIPLE on CAN", {}, {0xC7, 0, 0, 0, 0, 0, 0, 0}, {0xFE, 0x20}},
      {"GET_DAQ_EVENT_INFO of channel 3", {}, {0xD7, 0, 3, 0}, {0xFE, 0x22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    xcpfake::ResetAndInit();
    Connect();
    for (const Bytes& s : c.setup) ASSERT_EQ(Ask(s), kOk);
    EXPECT_EQ(Ask(c.req), c.answer);
  }
}

TEST_F(DaqTest, SetDaqPtrAfterRefusedAllocationsAnswersOutOfRange) {
  // every allocation refused: no list, no ODT, no entry arrays behind the pointers
  Connect();
  ASSERT_EQ(Ask({0xD6}), kOk);
  EXPECT_EQ(Ask({0xD5, 0, 0xFF, 0}), (Bytes{0xFE, 0x30}));
  EXPECT_EQ(Ask({0xD4, 0, 0xFF, 0xFF, 0}), (Bytes{0xFE, 0x22}));
  EXPECT_EQ(Ask({0xD3, 0, 0xFF, 0xFF, 1, 1}), (Bytes{0xFE, 0x22}));
  EXPECT_EQ(Ask({0xE2, 0, 0xFF, 0xFF, 1, 0xFF}), (Bytes{0xFE, 0x22}));
  EXPECT_EQ(Ask({0xE2, 0, 0, 0, 0, 0}), (Bytes{0xFE, 0x22}));
}

TEST_F(DaqTest, AnOdtLongerThanTheDtoFailsAtTheStart) {
  Configure({{&g_word[0], 4}}, 1, 1, 0x10);  // 1 + 4 timestamp + 4 > 8
  EXPECT_EQ(Ask({0xDE, 2, 0, 0}), (Bytes{0xFE, 0x2A}));
  EXPECT_EQ(Ask({0xDD, 1}), (Bytes{0xFE, 0x2A}));
}

TEST_F(DaqTest, WriteDaqOutsideStaticDataStoresNothing) {
  Connect();
  for (const Bytes& b : std::vector<Bytes>{{0xD6}, {0xD5, 0, 1, 0}, {0xD4, 0, 0, 0, 1}, {0xD3, 0, 0, 0, 0, 1},
                                            {0xE2, 0, 0, 0, 0, 0}})
    ASSERT_EQ(Ask(b), kOk);
  EXPECT_EQ(Ask(WriteDaq(4, reinterpret_cast<const void*>(0x1000))), (Bytes{0xFE, 0x24}));
  EXPECT_EQ(Xcp_NoInit[0].DaqConfig.DaqList_p[0].Flags_u8 & XCP_DAQLIST_FLAG_PROTECTED, XCP_DAQLIST_FLAG_PROTECTED);
  EXPECT_EQ(Ask(Cat({0xE1, 0xFF, 2, 0}, Le32(Xcp_MemWindowEnd() - 1u))),
            (Bytes{0xFE, 0x24}));
  EXPECT_EQ(Ask({0xDB}), (Bytes{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));  // the entry is still empty
}

TEST_F(DaqTest, ARunningListSendsOneDtoPerEventUntilStopped) {
  kvo_OsCounters_Cnt_10ms_u32 = 100u;
  Configure({{&kvo_OsCounters_Cnt_10ms_u32, 4}}, 1, 1);
  Start();
  EXPECT_EQ(Ask({0xFD}), (Bytes{0xFF, 0x40, 0x00, 0x00, 0x00, 0x00}));
  for (uint32 i = 1; i <= 3; ++i) {
    const uint32 v = 100u + i;
    EXPECT_THAT(Step10ms(), ElementsAre(Bytes{0x00, static_cast<uint8>(v), 0, 0, 0})) << i;
  }
  (void)Xcp_EventChannel(0u);  // other channels sample nothing
  (void)Xcp_EventChannel(2u);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_EQ(Ask({0xDD, 0}), kOk);
  EXPECT_THAT(Step10ms(), IsEmpty());
  EXPECT_EQ(Ask({0xFD}), (Bytes{0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(DaqTest, PrescalerThreeSamplesEveryThirdEventFromTheFirst) {
  Configure({{&kvo_OsCounters_Cnt_10ms_u32, 1}}, 1, 3);
  Start();
  std::vector<size_t> sent;
  for (int i = 0; i < 7; ++i) sent.push_back(Step10ms().size());
  EXPECT_THAT(sent, ElementsAre(1, 0, 0, 1, 0, 0, 1));
}

TEST_F(DaqTest, TheCacheFollowsTheWordLastRead) {
  // 4 bytes from an address ending in 2, then 1 byte at the start of that word
  Configure({{&g_word[2], 4}, {&g_word[0], 1}}, 1, 1);
  Start();
  EXPECT_THAT(Step10ms(), ElementsAre(Bytes{0x00, 0x12, 0x13, 0x14, 0x15, 0x10}));
}

TEST_F(DaqTest, AFullQueueLosesTheWholeSampleAndSendsTheOverloadEvent) {
  Configure({{&g_small, 2}}, 1, 1);
  Start();
  (void)Xcp_EventChannel(1u);  // sent at once; the path stays busy
  ASSERT_EQ(Take().size(), 1u);
  (void)Xcp_EventChannel(1u);
  (void)Xcp_EventChannel(1u);  // two samples queued in three slots
  EXPECT_EQ(Xcp_EventChannel(1u).status_u8, 3u);
  EXPECT_THAT(Take(), IsEmpty());
  Xcp_CanIfTxConfirmation(0u);  // the event goes before the queued samples
  EXPECT_THAT(Take(), ElementsAre(Bytes{0xFD, 0x06}));
  for (int i = 0; i < 2; ++i) {
    Xcp_CanIfTxConfirmation(0u);
    EXPECT_THAT(Take(), ElementsAre(Bytes{0x00, 0xEF, 0xBE}));
  }
  Xcp_CanIfTxConfirmation(0u);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(DaqTest, OnlyTheLowestRunningListOfAChannelIsSampled) {
  Connect();
  for (const Bytes& b : std::vector<Bytes>{
           {0xD6}, {0xD5, 0, 2, 0}, {0xD4, 0, 0, 0, 1}, {0xD4, 0, 1, 0, 1}, {0xD3, 0, 0, 0, 0, 1},
           {0xD3, 0, 1, 0, 0, 1}, {0xE2, 0, 0, 0, 0, 0}, WriteDaq(1, &g_word[1]), {0xE2, 0, 1, 0, 0, 0},
           WriteDaq(1, &g_word[2]), {0xE0, 0, 0, 0, 1, 0, 1, 0}, {0xE0, 0, 1, 0, 1, 0, 1, 0}})
    ASSERT_EQ(Ask(b), kOk);
  EXPECT_EQ(Ask({0xDE, 2, 1, 0}), (Bytes{0xFF, 0x01}));  // absolute identification: first PID 1
  EXPECT_EQ(Ask({0xDE, 2, 0, 0}), (Bytes{0xFF, 0x00}));
  EXPECT_EQ(Ask({0xDD, 1}), kOk);
  EXPECT_THAT(Step10ms(), ElementsAre(Bytes{0x00, 0x11}));
}

TEST_F(DaqTest, StoppingBeforeTheFirstStartKeepsTheConfigurationWaiting) {
  Configure({{&g_small, 2}}, 1, 1);
  EXPECT_EQ(Ask({0xDE, 0, 0, 0}), (Bytes{0xFF, 0x00}));  // stop before anything was laid out
  EXPECT_EQ(Ask({0xDE, 1, 0, 0}), (Bytes{0xFF, 0x00}));
  EXPECT_THAT(Step10ms(), ElementsAre(Bytes{0x00, 0xEF, 0xBE}));
}

TEST_F(DaqTest, ASecondAllocDaqReusesTheShareItHolds) {
  Connect();
  ASSERT_EQ(Ask({0xD6}), kOk);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Ask({0xD5, 0, 1, 0}), kOk);
  EXPECT_EQ(Xcp_GlobalNoInit.DaqRamSections[0].DaqRamFreeSize_u32, 1500u);
  ASSERT_EQ(Ask({0xD6}), kOk);
  EXPECT_EQ(Xcp_GlobalNoInit.DaqRamSections[0].DaqRamFreeSize_u32, 1700u);
}

TEST_F(DaqTest, InformationCommands) {
  kvo_OsCounters_Cnt_10ms_u32 = 0x01020304u;
  Connect();
  Xcp_MainFunction();  // refreshes the timestamp
  EXPECT_EQ(Ask({0xDA}), (Bytes{0xFF, 0x93, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x20}));
  EXPECT_EQ(Ask({0xD9}), (Bytes{0xFF, 0x01, 0xFF, 0x01, 0xFF, 0x74, 0x01, 0x00}));
  EXPECT_EQ(Ask({0xD7, 0, 2, 0}), (Bytes{0xFF, 0x04, 0x01, 0x00, 100, 6, 5}));
  EXPECT_EQ(Ask({0xDC}), (Bytes{0xFF, 0, 0, 0, 0x04, 0x03, 0x02, 0x01}));
}

}  // namespace
