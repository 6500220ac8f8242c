// The Ethernet driver with its devices on the generated configuration: no
// mapping file beside the test program, so the controller runs on hardware
// id 0 of the virtual bus. The bus worker is not started; the tests make its
// passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "EthDevice.h"
#include "EthFakes.h"
#include "Eth_Implementation.h"
#include "Eth_Virtual.h"
#include "OwnProcess.h"

using namespace ethfake;

namespace {

const char kCtrl[] = "EthCtrlConfig_0";
const uint8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8 kOwn[6] = {0x01, 0x11, 0x22, 0x33, 0x44, 0x00};

std::vector<uint8_t> Arp() {
  // A request from 10.0.0.1 for 10.0.0.2, 28 bytes, padded to 46.
  std::vector<uint8_t> p = {0, 1, 8, 0, 6, 4, 0, 1, 0x01, 0x11, 0x22, 0x33, 0x44, 0x00, 10, 0, 0, 1,
                            0, 0, 0, 0, 0, 0, 10, 0, 0, 2};
  // 46 bytes is the smallest Ethernet payload; with the 14-byte header it gives the 60-byte frame
  // the transmit test expects.
  p.resize(46, 0);
  return p;
}

void Init() {
  // The driver cannot be de-initialised, so the first fixture test in the process initialises it
  // and the later ones reuse that state.
  if (Eth_CurrentConfigData != nullptr) return;
  StartDevices();
  Eth_Init(nullptr);
  ASSERT_NE(Eth_CurrentConfigData, nullptr);
}

class EthDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    Init();
    // The counters read "not available" until a test injects one.
    for (uint32 i = 0; i < ETH_ETHER_STATS_LIST_LENGTH; ++i) Eth_InjectEtherStats_Internal(0, i, 0xFFFFFFFFu);
    for (uint32 i = 0; i < ETH_DROP_COUNT_LIST_LENGTH; ++i) Eth_InjectDropCount_Internal(0, i, 0xFFFFFFFFu);
    // Cleared last, so that records made by the initialisation and the injections above do not
    // count in the test.
    Clear();
  }
  // The driver outlives each test, so the controller is put back to DOWN; the development error
  // cases rely on finding it not active.
  void TearDown() override {
    (void)Eth_SetControllerMode(0, ETH_MODE_DOWN);
  }
};

// A foreign configuration leaves the driver uninitialised; the driver has
// no de-initialisation, so the case runs in a process of its own.
TEST(EthDriverStart, ForeignConfigurationLeavesTheDriverUninitialised) {
  if (!unittest::InOwnProcess()) return;
  StartDevices();
  // The copy has the same contents at another address, so what the driver turns down here is the
  // pointer, not the values.
  const Eth_ConfigType foreign = Eth_ConfigData;
  Eth_Init(&foreign);
  EXPECT_EQ(Eth_CurrentConfigData, nullptr);
  EXPECT_EQ(Eth_SetControllerMode(0, ETH_MODE_ACTIVE), E_NOT_OK);
  const auto det = Calls("Det");
  ASSERT_EQ(det.size(), 2u);
  // Eth_Init (service 1) reports error 3 for the foreign pointer. The mode request (service 3)
  // then reports error 2, because the driver is still uninitialised. 88 is the driver's module id.
  EXPECT_EQ((std::vector<uint32_t>{det[0].a, det[0].c, det[0].d}), (std::vector<uint32_t>{88, 1, 3}));
  EXPECT_EQ((std::vector<uint32_t>{det[1].a, det[1].c, det[1].d}), (std::vector<uint32_t>{88, 3, 2}));
}

TEST_F(EthDriver, WithoutMappingFileTheVirtualBusServesAndTheFileIsMissedOnce) {
  // The message dates from the initialisation, which may have run in an earlier test, so the log
  // has to survive the Clear in SetUp.
  const auto logged = Logged();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), std::string("ETH: EthCtrl_PhyAddrMap.txt file not found.\n")), 1);
  ASSERT_NE(Eth_ChannelHw[0], nullptr);
  EXPECT_STREQ(Eth_ChannelHw[0]->Name(), "VirtualEth0");
  uint8 addr[6] = {};
  Eth_GetPhysAddr(0, addr);
  EXPECT_EQ(0, std::memcmp(addr, kOwn, 6));
  // The device shows the configured state; the counters are not available.
  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(fakevm::IdOf(kCtrl), kEvState, nullptr, 0, out), WOBO_OK);
  EXPECT_EQ(fakevm::AsU32(out), ETH_STATE_INIT);
  ASSERT_EQ(fakevm::ToolPoll(fakevm::IdOf(kCtrl), kEvEtherStats, nullptr, 0, out), WOBO_OK);
  // 68 bytes are 17 counters of four bytes, each holding the 0xFFFFFFFF that SetUp injected.
  EXPECT_EQ(out, std::vector<uint8_t>(68, 0xFF));
  ASSERT_EQ(fakevm::ToolPoll(fakevm::IdOf(kCtrl), kEvParent, nullptr, 0, out), WOBO_OK);
  // The answer is a two-byte device id, low byte first. The fixed 0 holds as long as the id of
  // "Eth" is below 256.
  EXPECT_EQ(out, (std::vector<uint8_t>{static_cast<uint8_t>(fakevm::IdOf("Eth")), 0}));
}

TEST_F(EthDriver, InjectedFrameIsSentToTheBusAndReceivedBack) {
  ASSERT_EQ(Act(kCtrl, kInjectMode, Payload().U32(ETH_MODE_ACTIVE)), WOBO_OK);
  const auto arp = Arp();
  // The payload is buffer index 2, length 46 and the data. This only fills the buffer; the kTx
  // action after it names the same index to send it, with frame type, length and destination. The
  // two zero bytes after the address pad the payload to whole words.
  ASSERT_EQ(Act(kCtrl, kInjectFrame, Payload().U32(2).U32(46).Bytes(arp)), WOBO_OK);
  ASSERT_EQ(Act(kCtrl, kTx, Payload().U32(2).U32(0x0806).U32(46).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})),
            WOBO_OK);
  const auto fw = RaisedOf(kCtrl, kEvFrameWrite);
  ASSERT_EQ(fw.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>{fw[0].Word(0), fw[0].Word(1), fw[0].Word(2)}), (std::vector<uint32_t>{1, 2, 46}));
  const auto tx = RaisedOf(kCtrl, kEvTx);
  ASSERT_EQ(tx.size(), 1u);
  // 60 is the whole frame: 6 destination, 6 source, 2 type and 46 payload bytes.
  EXPECT_EQ((std::vector<uint32_t>{tx[0].Word(0), tx[0].Word(1), tx[0].Word(2)}), (std::vector<uint32_t>{2, 60, 1}));
  // Three words (12 bytes) come before the 60 frame bytes, so the destination starts at offset 12,
  // the source at 18 and the type at 24, high byte first.
  ASSERT_EQ(tx[0].payload.size(), 72u);
  EXPECT_EQ(0, std::memcmp(tx[0].payload.data() + 12, kBroadcast, 6));
  EXPECT_EQ(0, std::memcmp(tx[0].payload.data() + 18, kOwn, 6));
  EXPECT_EQ(tx[0].payload[24], 0x08);
  EXPECT_EQ(tx[0].payload[25], 0x06);

  // Makes the bus pass that the worker would make. It has to come between sending and receiving,
  // since it carries the frame back to the controller.
  Eth_Virtual.ProcessControllers();
  // Starts from a value that is no valid result, so a status left unwritten fails the check.
  Eth_RxStatusType status = 0xEE;
  Eth_Receive(0, &status);
  EXPECT_EQ(status, ETH_RECEIVED);
  const auto rx = Calls("Rx");
  ASSERT_EQ(rx.size(), 1u);
  // The upper layer gets controller 0, the frame type, the broadcast flag and the payload length
  // without the header, hence 46 and not 60.
  EXPECT_EQ((std::vector<uint32_t>{rx[0].a, rx[0].b, rx[0].c, rx[0].d}), (std::vector<uint32_t>{0, 0x0806, 1, 46}));
  EXPECT_EQ(rx[0].addr, std::vector<uint8_t>(kOwn, kOwn + 6));
  EXPECT_EQ(rx[0].data, arp);
  // The frame was raised as received from the network when the driver took it.
  const auto rxEvents = RaisedOf(kCtrl, kEvRx);
  ASSERT_EQ(rxEvents.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>{rxEvents[0].Word(0), rxEvents[0].Word(1), rxEvents[0].Word(2)}),
            (std::vector<uint32_t>{1, 60, 1}));
  // The one frame has been taken, so a second call reports nothing and must not hand it up again.
  Eth_Receive(0, &status);
  EXPECT_EQ(status, ETH_NOT_RECEIVED);
  EXPECT_EQ(Calls("Rx").size(), 1u);
}

TEST_F(EthDriver, ServicesTransmitAndReceiveWithFrameTypesKept) {
  ASSERT_EQ(Eth_SetControllerMode(0, ETH_MODE_ACTIVE), E_OK);
  // Both types are above 0x7FFF, so a sign extension on the way through the driver would show in
  // the comparison below.
  for (Eth_FrameType type : {Eth_FrameType{0x88B5}, Eth_FrameType{0x86DD}}) {
    uint8 idx;
    Eth_DataType* buf;
    uint16 len = 100;
    ASSERT_EQ(Eth_ProvideTxBuffer(0, &idx, &buf, &len), BUFREQ_OK);
    std::memset(buf, 0xA5, 100);
    uint8 dst[6];
    // Sent to the controller's own address: the virtual bus returns the frame, and it arrives with
    // the broadcast flag 0.
    std::memcpy(dst, kOwn, 6);
    ASSERT_EQ(Eth_Transmit(0, idx, type, FALSE, 100, dst), E_OK);
  }
  Eth_Virtual.ProcessControllers();
  Eth_RxStatusType status;
  Eth_Receive(0, &status);
  // Each call takes one frame. The first one reports that another is waiting, and the second call
  // fetches it.
  EXPECT_EQ(status, ETH_RECEIVED_MORE_DATA_AVAILABLE);
  Eth_Receive(0, &status);
  const auto rx = Calls("Rx");
  ASSERT_EQ(rx.size(), 2u);
  EXPECT_EQ((std::vector<uint32_t>{rx[0].b, rx[0].c, rx[0].d}), (std::vector<uint32_t>{0x88B5, 0, 100}));
  EXPECT_EQ(rx[1].b, 0x86DDu);
  EXPECT_TRUE(Calls("Det").empty());
}

// The controller lends its six transmit buffers, each once, then none until
// one comes back.
TEST_F(EthDriver, LendsEveryConfiguredTransmitBufferThenIsBusy) {
  ASSERT_EQ(Eth_SetControllerMode(0, ETH_MODE_ACTIVE), E_OK);
  std::vector<uint8> lent;
  std::vector<Eth_DataType*> buffers;
  for (;;) {
    uint8 idx = 0xFF;
    Eth_DataType* buf = nullptr;
    // The length goes in by pointer and the driver may change it, so it is set anew for each
    // request.
    uint16 len = 1500;
    const BufReq_ReturnType r = Eth_ProvideTxBuffer(0, &idx, &buf, &len);
    if (r != BUFREQ_OK) {
      EXPECT_EQ(r, BUFREQ_E_BUSY);
      break;
    }
    // Ends the loop if the driver never reports busy.
    ASSERT_LT(lent.size(), 64u) << "lends without end";
    lent.push_back(idx);
    buffers.push_back(buf);
  }
  // Pins the order as well as the number: indices are lent from 0 upwards.
  EXPECT_EQ(lent, (std::vector<uint8>{0, 1, 2, 3, 4, 5}));
  // adjacent_find compares neighbours only, so the pointers are sorted first to bring equal ones
  // together.
  std::sort(buffers.begin(), buffers.end());
  EXPECT_EQ(std::adjacent_find(buffers.begin(), buffers.end()), buffers.end()) << "a buffer lent twice";
  EXPECT_TRUE(Calls("Det").empty());
}

// The development errors: (service, error) in the tracer unless a tool
// caused them, and always the "DET" event with its list positions.
TEST_F(EthDriver, DevelopmentErrors) {
  uint8 dst[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Eth_RxStatusType status;
  uint8 idx;
  Eth_DataType* buf;
  uint16 len;
  struct Case {
    const char* what;
    // The lambdas capture nothing, which lets them convert to this plain function pointer;
    // everything they need comes in as arguments.
    void (*call)(uint8* dst, Eth_RxStatusType* s, uint8* idx, Eth_DataType** buf, uint16* len);
    // service is the number given to the tracer, api the position in the event's list. They agree
    // up to 13, then part: service 18 is position 14 and service 19 is position 15.
    uint32_t ctrl, service, error, api;
  } cases[] = {
      {"id 1", [](uint8*, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_SetControllerMode(1, 1); }, 1, 3,
       1, 3},
      {"BufIdx 6", [](uint8* d, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_Transmit(0, 6, 0x800, 0, 46, d); },
       0, 10, 4, 10},
      {"null destination beats BufIdx",
       [](uint8*, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_Transmit(0, 6, 0x800, 0, 46, nullptr); }, 0,
       10, 3, 10},
      {"receive while DOWN", [](uint8*, Eth_RxStatusType* s, uint8*, Eth_DataType**, uint16*) { Eth_Receive(0, s); },
       0, 11, 5, 11},
      {"confirmation while DOWN", [](uint8*, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_TxConfirmation(0); },
       0, 12, 5, 12},
      {"buffer with a null length pointer",
       [](uint8*, Eth_RxStatusType*, uint8* i, Eth_DataType** b, uint16*) { Eth_ProvideTxBuffer(0, i, b, nullptr); }, 0,
       9, 3, 9},
      {"version info", [](uint8*, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_GetVersionInfo(nullptr); },
       0, 13, 3, 13},
      {"filter without address",
       [](uint8*, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_UpdatePhysAddrFilter(0, nullptr, 0); }, 0,
       18, 3, 14},
      {"set address of id 7",
       [](uint8* d, Eth_RxStatusType*, uint8*, Eth_DataType**, uint16*) { Eth_SetPhysAddr(7, d); }, 7, 19, 1, 15},
  };
  // The controller is not active here, yet buffer index 6 gives error 4 and not the mode error 5,
  // and a null destination with the same index gives 3. So the pointer is checked before the
  // index, and the index before the mode.
  for (const Case& k : cases) {
    Clear();
    k.call(dst, &status, &idx, &buf, &len);
    const auto det = Calls("Det");
    ASSERT_EQ(det.size(), 1u) << k.what;
    EXPECT_EQ((std::vector<uint32_t>{det[0].a, det[0].b, det[0].c, det[0].d}),
              (std::vector<uint32_t>{88, 0, k.service, k.error}))
        << k.what;
    const auto ev = RaisedOf("Eth", kEvDet);
    ASSERT_EQ(ev.size(), 1u) << k.what;
    EXPECT_EQ((std::vector<uint32_t>{ev[0].Word(0), ev[0].Word(1), ev[0].Word(2), ev[0].Word(3)}),
              (std::vector<uint32_t>{k.ctrl, 0, k.api, k.error}))
        << k.what;
  }
  // The same fault from a tool action: only the event.
  Clear();
  // Index 6 is one past the last buffer, 5. The action itself still returns WOBO_OK, since its
  // payload is well formed; the fault shows in the event alone.
  ASSERT_EQ(Act(kCtrl, kTx, Payload().U32(6).U32(0x0800).U32(46).Bytes({1, 2, 3, 4, 5, 6, 0, 0})), WOBO_OK);
  EXPECT_TRUE(Calls("Det").empty());
  const auto ev = RaisedOf("Eth", kEvDet);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].Word(2), 10u);
  EXPECT_EQ(ev[0].Word(3), ETH_E_INV_PARAM);
}

TEST_F(EthDriver, ActionPayloadsAreCheckedBeforeUse) {
  struct Case {
    woboActionID action;
    // The lengths sit at the edge of what each action needs. kInjectFrame takes two words, so 7
    // fails and 8 passes; kTx takes three words and a six-byte address, so 17 fails and 18 passes.
    std::size_t length;  // bytes sent
    woboErrType result;
  } cases[] = {
      {kDropTransmit, 3, WOBO_E_MALFORMED}, {kInjectFrame, 7, WOBO_E_MALFORMED}, {kInjectFrame, 8, WOBO_OK},
      {kTx, 17, WOBO_E_MALFORMED},          {kTx, 18, WOBO_OK},                  {kInjectRx, 3, WOBO_E_MALFORMED},
      {kPhysicalAddress, 5, WOBO_E_MALFORMED}, {kUpdateFilterList, 9, WOBO_E_MALFORMED},
      {kInjectDropCount, 7, WOBO_E_MALFORMED},
  };
  const std::vector<uint8_t> zeros(32, 0);
  for (const Case& k : cases) {
    Payload p;
    // All bytes are zero, so the accepted cases carry index 0 and length 0. The long cast gives
    // the iterator a signed offset.
    p.Bytes(std::vector<uint8_t>(zeros.begin(), zeros.begin() + static_cast<long>(k.length)));
    EXPECT_EQ(Act(kCtrl, k.action, p), k.result) << k.action << " " << k.length;
  }
  // A Length above what the payload carries takes no byte beyond it, and
  // above 1500 the injection is refused.
  ASSERT_EQ(Act(kCtrl, kInjectMode, Payload().U32(ETH_MODE_ACTIVE)), WOBO_OK);
  Clear();
  ASSERT_EQ(Act(kCtrl, kInjectFrame, Payload().U32(0).U32(2000).Bytes({1, 2, 3})), WOBO_OK);
  // 0x10000 + 10 would become 10 if it were cut to 16 bits, and would then pass the 1500 limit.
  ASSERT_EQ(Act(kCtrl, kInjectFrame, Payload().U32(0).U32(0x10000u + 10u).Bytes({1, 2, 3})), WOBO_OK);
  const auto fw = RaisedOf(kCtrl, kEvFrameWrite);
  ASSERT_EQ(fw.size(), 2u);
  EXPECT_EQ(fw[0].Word(0), 2u) << "NotOk";
  // 12 bytes of words and a data area of 1500, although 2000 bytes were asked for and three were
  // sent.
  EXPECT_EQ(fw[0].payload.size(), 1512u);
  EXPECT_EQ(fw[1].Word(0), 2u) << "a length above 65535 does not wrap into range";
  // InjectRx of 2000 bytes is refused as longer than the receive buffer.
  Clear();
  ASSERT_EQ(Act(kCtrl, kInjectRx, Payload().U32(2000).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), WOBO_OK);
  const auto rx = RaisedOf(kCtrl, kEvRx);
  ASSERT_EQ(rx.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>{rx[0].Word(0), rx[0].Word(1), rx[0].Word(2)}), (std::vector<uint32_t>{2, 2000, 2}));
  // 12 bytes of words and 1522 frame bytes; the length word still shows the 2000 that was asked
  // for.
  EXPECT_EQ(rx[0].payload.size(), 1534u);
}

TEST_F(EthDriver, CountersAndFilterReachTheDevice) {
  // Index 0 stands for no counter, so index 1 lands in word 0 of the event. Word 1 keeps the value
  // injected by SetUp.
  ASSERT_EQ(Act(kCtrl, kInjectDropCount, Payload().U32(1).U32(5)), WOBO_OK);
  auto ev = RaisedOf(kCtrl, kEvDropCount);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].Word(0), 5u);
  EXPECT_EQ(ev[0].Word(1), 0xFFFFFFFFu);
  Clear();
  ASSERT_EQ(Act(kCtrl, kInjectDropCount, Payload().U32(0).U32(9)), WOBO_OK);  // None: refused, list unchanged
  ev = RaisedOf(kCtrl, kEvDropCount);
  // A refused injection still raises the event, with the 5 from before in place.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].Word(0), 5u);
  ASSERT_EQ(Act(kCtrl, kInjectEtherStats, Payload().U32(17).U32(42)), WOBO_OK);
  // Indices start at 1 here too: 17 is the last counter and lands in word 16.
  EXPECT_EQ(RaisedOf(kCtrl, kEvEtherStats).back().Word(16), 42u);
  ASSERT_EQ(Act(kCtrl, kUpdateFilterList, Payload().U32(0).Bytes({1, 0, 0x5E, 0, 0, 1, 0, 0})), WOBO_OK);
  ASSERT_EQ(Act(kCtrl, kUpdateFilterList, Payload().U32(2).Bytes({1, 0, 0x5E, 0, 0, 2, 0, 0})), WOBO_OK);
  const auto fl = RaisedOf(kCtrl, kEvFilterList);
  ASSERT_EQ(fl.size(), 1u) << "Action 2 does nothing";
  // 192 bytes have room for 32 six-byte addresses; byte 5 is the last byte of the first one.
  EXPECT_EQ(fl[0].payload.size(), 192u);
  EXPECT_EQ(fl[0].payload[5], 1u);
  // Takes the address out of the filter again, as the driver's state lasts into the next test. The
  // frame error is set back to 0 below for the same reason.
  ASSERT_EQ(Act(kCtrl, kUpdateFilterList, Payload().U32(1).Bytes({1, 0, 0x5E, 0, 0, 1, 0, 0})), WOBO_OK);
  ASSERT_EQ(Act(kCtrl, kInjectFrameError, Payload().U32(2)), WOBO_OK);
  EXPECT_EQ(RaisedOf(kCtrl, kEvFrameError).back().Word(0), 2u);
  ASSERT_EQ(Act(kCtrl, kInjectFrameError, Payload().U32(0)), WOBO_OK);
}

TEST_F(EthDriver, VersionInformation) {
  // Zeroed first, so a field the driver does not write reads 0 instead of whatever was on the
  // stack.
  Std_VersionInfoType v{};
  Eth_GetVersionInfo(&v);
  EXPECT_EQ((std::vector<unsigned>{v.vendorID, v.moduleID, v.sw_major_version, v.sw_minor_version,
                                   v.sw_patch_version}),
            (std::vector<unsigned>{0x7FFF, 88, 1, 0, 38}));
}

TEST_F(EthDriver, ModeChangeIsIndicatedByTheMainFunctionOnce) {
  ASSERT_EQ(Eth_SetControllerMode(0, ETH_MODE_ACTIVE), E_OK);
  Eth_MainFunction();
  // The second pass finds no change left to report, so one indication is all that may be recorded.
  Eth_MainFunction();
  const auto mode = Calls("Mode");
  ASSERT_EQ(mode.size(), 1u);
  EXPECT_EQ(mode[0].b, ETH_MODE_ACTIVE);
  EXPECT_EQ(RaisedOf(kCtrl, kEvMode).back().Word(0), 1u);
}

}  // namespace
