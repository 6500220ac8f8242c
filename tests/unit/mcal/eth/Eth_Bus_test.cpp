// The virtual Ethernet bus in-process, on controllers of its own (hardware
// ids 1 to 7): delivery within groups, the destination filter, buffers,
// the receive ring and the tool injections. The worker is not started; the
// tests make its passes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "EthFakes.h"
#include "Eth_Virtual.h"

namespace {

struct UpCallRecord {
  Eth_Hwp_Event event;
  uint8 bufIdx;
  bool hasData;
  Eth_Hwp_EventData data;
};

// Keyed by the context given to the controller, which Make sets to the hardware id. The map
// outlives each test, and looking up an id without events adds an empty list.
std::map<uint32, std::vector<UpCallRecord>>& Records() {
  static std::map<uint32, std::vector<UpCallRecord>> r;
  return r;
}

// The callback that every controller from Make reports through. The event data is copied by value,
// because the pointer is only relied on during the call; a null pointer leaves data zeroed and
// hasData false.
void Record(uint32 context, Eth_Hwp_Event event, Eth_Hwp_EventData* data, uint8 bufIdx) {
  UpCallRecord r{event, bufIdx, data != nullptr, {}};
  if (data != nullptr) r.data = *data;
  Records()[context].push_back(r);
}

std::vector<UpCallRecord> Of(uint32 hwId, Eth_Hwp_Event event) {
  std::vector<UpCallRecord> out;
  for (auto& r : Records()[hwId]) {
    if (r.event == event) out.push_back(r);
  }
  return out;
}

// With the default size of 1522 bytes and a 14-byte Ethernet header, the largest payload is 1522 -
// 14 = 1508 bytes, the limit the length tests probe.
Eth_ControllerConfigType Row(uint8 numBuffers = 6, uint16 size = 1522) {
  Eth_ControllerConfigType row{};
  row.NumRxBuffers = numBuffers;
  row.RxBufSize = size;
  row.NumTxBuffers = numBuffers;
  row.TxBufSize = size;
  return row;
}

const uint8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A controller of the bus, configured and active (context = hardware id).
std::unique_ptr<Eth_VirtualHw> Make(uint32 hwId, const Eth_ControllerConfigType& row = Row()) {
  auto hw = std::make_unique<Eth_VirtualHw>(&Record, hwId, hwId);
  hw->Configure(&row);
  // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
  EXPECT_EQ(hw->SetCtrlMode(ETH_MODE_ACTIVE), E_OK);
  return hw;
}

// Also returns the last address byte, the one in which the default addresses of the tests'
// controllers differ.
uint8 Addr(uint32 hwId, uint8* out) {
  Eth_DefaultPhyAddr(hwId, out);
  return out[5];
}

// Claims a buffer, fills the payload with its own index pattern and sends it.
Std_ReturnType Send(Eth_Hw& hw, const uint8* dst, uint16 length, Eth_FrameType type = 0x88B5, uint8 fill = 0x5A) {
  uint8 idx = 0xFF;
  Eth_DataType* buf = nullptr;
  uint16 len = length;
  if (hw.ProvideTxBuffer(&idx, &buf, &len) != BUFREQ_OK) return E_NOT_OK;
  // The fill stops at the 1508 bytes that a default buffer holds, while Tx still gets the full
  // length, so an oversized request does not write past the buffer.
  std::memset(buf, fill, length <= 1508u ? length : 1508u);
  return hw.Tx(idx, type, FALSE, length, dst, FALSE);
}

struct Polled {
  bool got;
  uint16 length;
  Eth_RxStatusType status;
  std::vector<uint8_t> frame;
};

Polled Poll(Eth_Hw& hw) {
  Eth_DataType* data = nullptr;
  uint16 len = 0;
  // A start value that is none of the expected states, so a status that Rx left untouched would
  // show up in a comparison.
  Eth_RxStatusType status = 0xEE;
  hw.Rx(0, &data, &len, &status, FALSE);
  Polled p{data != nullptr, len, status, {}};
  if (data != nullptr) {
    // The reported length leaves out the header but data points at its start, so 14 bytes more are
    // copied. In frame, bytes 0-5 are the destination, 6-11 the source, 12-13 the type, and the
    // payload starts at 14. The copy must come before the release, which gives the buffer back to
    // the ring.
    p.frame.assign(data, data + len + 14u);
    hw.ReleaseRxBuffer(0);
  }
  return p;
}

class EthBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ethfake::StartDevices();
    Records().clear();
  }
  // Frames accepted by Tx are delivered in here, so the tests send, make a pass and only then
  // poll.
  void Pass() { Eth_Virtual.ProcessControllers(); }
};

TEST_F(EthBus, FramesStayInTheGroupOfFour) {
  auto h1 = Make(1), h4 = Make(4), h5 = Make(5), h7 = Make(7);
  for (auto* tx : {h1.get(), h4.get(), h5.get(), h7.get()}) ASSERT_EQ(Send(*tx, kBroadcast, 46), E_OK);
  Pass();
  // Every broadcast comes back to its sender and reaches the group, nothing
  // else. A ring that never runs empty gives 100 sources.
  auto sources = [&](Eth_Hw& hw) {
    std::vector<uint8_t> out;
    // Byte 11 is the last byte of the source address and equals the sender's hardware id here. The
    // expected lists also fix the order: a receiver finds 4, 5, 7 whichever of them it is, not its
    // own frame first.
    for (Polled p = Poll(hw); p.got && out.size() < 100u; p = Poll(hw)) out.push_back(p.frame[11]);
    return out;
  };
  EXPECT_EQ(sources(*h1), (std::vector<uint8_t>{1}));
  EXPECT_EQ(sources(*h4), (std::vector<uint8_t>{4, 5, 7}));
  EXPECT_EQ(sources(*h5), (std::vector<uint8_t>{4, 5, 7}));
  EXPECT_EQ(sources(*h7), (std::vector<uint8_t>{4, 5, 7}));
}

TEST_F(EthBus, DestinationFilterRulesInOrder) {
  uint8 own[6];
  Eth_DefaultPhyAddr(6, own);
  const uint8 other[6] = {0x02, 0, 0, 0, 0, 0x77};
  const uint8 multicast[6] = {0x01, 0x00, 0x5E, 0, 0, 1};
  const uint8 zero[6] = {};
  auto rx = Make(6);
  Eth_Bus_Controller& c = *Eth_Virtual.Controller(6);
  struct Case {
    const char* what;
    std::vector<const uint8*> add;
    const uint8* dst;
    bool accepted;
  } cases[] = {
      {"broadcast with an empty list", {}, kBroadcast, true},
      {"own address", {}, own, true},
      {"other unicast, empty list", {}, other, false},
      {"multicast not in the list", {}, multicast, false},
      {"multicast in the list", {multicast}, multicast, true},
      {"promiscuous: anything", {kBroadcast}, other, true},
      {"unicast mode: other refused although listed", {other, zero}, other, false},
      {"unicast mode: broadcast", {zero}, kBroadcast, true},
      {"unicast mode: own address", {zero}, own, true},
      {"unicast mode ends with promiscuous", {zero, kBroadcast}, other, true},
  };
  for (const Case& k : cases) {
    c.m_PhyAddrFilter = Eth_PhyAddr_Filter_Buffer{};
    // The order of the additions matters, because the zero and broadcast addresses change the
    // mode: zero followed by broadcast ends promiscuous, so a foreign unicast address is accepted.
    for (const uint8* a : k.add) rx->UpdatePhysAddrFilter(a, ETH_ADD_TO_FILTER);
    // The filter is asked directly, without sending a frame, so a failure points to the rules and
    // not to delivery.
    EXPECT_EQ(Eth_Bus_Driver::IsDstMacAddrValid(c, k.dst) != FALSE, k.accepted) << k.what;
  }
  // The filter belongs to the bus's controller 6, not to a local of this test, so it is left empty
  // for the next user of that id.
  c.m_PhyAddrFilter = Eth_PhyAddr_Filter_Buffer{};
}

TEST_F(EthBus, FilterListUpdatesAndItsLimit) {
  auto hw = Make(6);
  Eth_Bus_Controller& c = *Eth_Virtual.Controller(6);
  c.m_PhyAddrFilter = Eth_PhyAddr_Filter_Buffer{};
  uint8 a[6] = {0x02, 0, 0, 0, 0, 0};
  for (uint8 i = 1; i <= 33; ++i) {
    a[5] = i;
    EXPECT_EQ(hw->UpdatePhysAddrFilter(a, ETH_ADD_TO_FILTER), E_OK);
  }
  // The 33rd is not added, but still reported.
  EXPECT_EQ(c.m_PhyAddrFilter.m_MacFilterIdx, 32u);
  const auto reports = Of(6, ETH_HWP_EVENT_UPDATE_FILTER);
  ASSERT_EQ(reports.size(), 33u);
  // Entry 31 of the last report is address 32, the last one that fitted; address 33 appears
  // nowhere in the list.
  EXPECT_EQ(reports.back().data.FilterList[31][5], 32u);
  // A full list can still shrink: the gap is closed, the last entry zeroed.
  a[5] = 2;
  // The list 1, 2, 3, ... 32 becomes 1, 3, ... 32: index 1 now holds 3, the count drops to 31 and
  // index 31 is zero.
  EXPECT_EQ(hw->UpdatePhysAddrFilter(a, ETH_REMOVE_FROM_FILTER), E_OK);
  EXPECT_EQ(c.m_PhyAddrFilter.m_MacFilterIdx, 31u);
  EXPECT_EQ(c.m_PhyAddrFilter.m_MacFilter[1][5], 3u);
  EXPECT_EQ(c.m_PhyAddrFilter.m_MacFilter[31][5], 0u);
  // Adding 00:..:00 clears the list into unicast mode, without a report.
  const uint8 zero[6] = {};
  Records().clear();
  EXPECT_EQ(hw->UpdatePhysAddrFilter(zero, ETH_ADD_TO_FILTER), E_OK);
  EXPECT_EQ(c.m_PhyAddrFilter.m_MacFilterIdx, 0u);
  EXPECT_TRUE(c.m_PhyAddrFilter.m_UnicastMode);
  EXPECT_TRUE(Of(6, ETH_HWP_EVENT_UPDATE_FILTER).empty());
  c.m_PhyAddrFilter = Eth_PhyAddr_Filter_Buffer{};
}

TEST_F(EthBus, TransmitBuffersAndLengths) {
  auto hw = Make(2);
  uint8 idx[7];
  Eth_DataType* buf = nullptr;
  uint16 len = 100;
  // Row gives six transmit buffers, so six claims succeed and the seventh is busy.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(hw->ProvideTxBuffer(&idx[i], &buf, &len), BUFREQ_OK) << i;
  EXPECT_EQ(hw->ProvideTxBuffer(&idx[6], &buf, &len), BUFREQ_E_BUSY);
  // Length 0 gives a buffer back; then it can be claimed again.
  EXPECT_EQ(hw->Tx(idx[0], 0x0800, FALSE, 0, kBroadcast, FALSE), E_OK);
  EXPECT_EQ(hw->ProvideTxBuffer(&idx[6], &buf, &len), BUFREQ_OK);
  EXPECT_EQ(idx[6], idx[0]);
  struct Case {
    uint16 length;
    Std_ReturnType result;
    Eth_Hwp_TxStatus status;
  } cases[] = {{1509, E_NOT_OK, ETH_HWP_TX_NOT_OK}, {65535, E_NOT_OK, ETH_HWP_TX_NOT_OK}, {1508, E_OK, ETH_HWP_TX_OK}};
  for (const Case& k : cases) {
    Records().clear();
    // k refers into the array, so the difference is the case number: the three cases use idx[1],
    // idx[2] and idx[3], each buffer once.
    const uint8 b = idx[1 + (&k - cases)];  // claimed above
    EXPECT_EQ(hw->Tx(b, 0x0800, FALSE, k.length, kBroadcast, FALSE), k.result) << k.length;
    const auto tx = Of(2, ETH_HWP_EVENT_TX);
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].data.frame.txStatus, k.status) << k.length;
    // The report normally includes the header, so 1508 gives 1522 and 1509 gives 1523. 65535 + 14
    // would not fit in 16 bits, and the length is then reported unchanged.
    EXPECT_EQ(tx[0].data.frame.length, k.length == 65535u ? 65535u : k.length + 14u) << k.length;
  }
  Pass();
  Polled p = Poll(*hw);
  ASSERT_TRUE(p.got);
  // The first frame in the ring is the one of 1508 bytes, so neither refused length got in ahead
  // of it.
  EXPECT_EQ(p.length, 1508u);
  int drained = 0;
  while (drained < 1000 && Poll(*hw).got) ++drained;
  ASSERT_LT(drained, 1000) << "the receive ring never ran empty";
  EXPECT_EQ(hw->SetCtrlMode(ETH_MODE_DOWN), E_OK);  // frees every buffer
}

TEST_F(EthBus, RequestForAnUnclaimedBufferIsRefused) {
  auto hw = Make(2);
  Records().clear();
  // Buffer 3 is a valid index but was never claimed. The refusal is still reported once, and the
  // pass after it delivers nothing.
  EXPECT_EQ(hw->Tx(3, 0x0800, FALSE, 46, kBroadcast, FALSE), E_NOT_OK);
  const auto tx = Of(2, ETH_HWP_EVENT_TX);
  ASSERT_EQ(tx.size(), 1u);
  EXPECT_EQ(tx[0].data.frame.txStatus, ETH_HWP_TX_NOT_OK);
  Pass();
  EXPECT_FALSE(Poll(*hw).got);
}

TEST_F(EthBus, ThreeFramesArePolledInOrder) {
  auto hw = Make(3);
  for (uint8 i = 1; i <= 3; ++i) ASSERT_EQ(Send(*hw, kBroadcast, 46, 0x0800, i), E_OK);
  Pass();
  // The status tells whether more frames wait behind the one returned: two polls say more, the
  // third takes the last frame, and the fourth finds the ring empty.
  const Eth_RxStatusType expected[] = {ETH_RECEIVED_MORE_DATA_AVAILABLE, ETH_RECEIVED_MORE_DATA_AVAILABLE,
                                       ETH_RECEIVED, ETH_NOT_RECEIVED};
  for (int i = 0; i < 4; ++i) {
    Polled p = Poll(*hw);
    EXPECT_EQ(p.status, expected[i]) << i;
    EXPECT_EQ(p.got, i < 3) << i;
    if (p.got) {
      EXPECT_EQ(p.frame[14], i + 1) << "in sending order";
      EXPECT_EQ(p.length, 46u);
    }
  }
}

TEST_F(EthBus, ReceiveRingKeepsOrderAcrossItsEnd) {
  auto hw = Make(3);
  // Store 4, take 2, store 4 more (wrapping), take all: 3..8 in order after 1, 2.
  uint8 next = 1;
  std::vector<uint8_t> got;
  auto send = [&](int n) {
    // A failed ASSERT leaves only the lambda, not the test, so the later steps still run.
    for (int i = 0; i < n; ++i) ASSERT_EQ(Send(*hw, kBroadcast, 46, 0x0800, next++), E_OK);
    Pass();
  };
  auto take = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Polled p = Poll(*hw);
      ASSERT_TRUE(p.got);
      got.push_back(p.frame[14]);
    }
  };
  send(4);
  take(2);
  // 4 - 2 + 4 = 6 frames now wait, exactly the number of receive buffers, so the ring is full and
  // part of this batch lies beyond its end, back at the start.
  send(4);
  take(6);
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(Poll(*hw).got);
}

TEST_F(EthBus, FullReceiveSideReportsAndTheSenderGoesOn) {
  auto tx = Make(4), rx = Make(5);
  uint8 dst[6];
  Addr(5, dst);
  // Six frames fill the receiver; the next six are refused there (NOT_OK),
  // and the sender's buffers are free again each time.
  for (int i = 0; i < 12; ++i) {
    // The sender has only six transmit buffers, so the seventh Send could not succeed if a refused
    // frame kept its buffer.
    ASSERT_EQ(Send(*tx, dst, 46), E_OK) << i;
    Pass();
  }
  const auto refused = Of(5, ETH_HWP_EVENT_RX_INDICATION);
  // The six stored frames raise no receive indication until they are polled, so only the refused
  // ones are counted here.
  ASSERT_EQ(refused.size(), 6u);
  EXPECT_EQ(refused[0].data.frame.rxStatus, ETH_HWP_RX_NOT_OK);
  // A destination that does not take frames (DOWN) does not block the sender.
  EXPECT_EQ(rx->SetCtrlMode(ETH_MODE_DOWN), E_OK);
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(Send(*tx, dst, 46), E_OK) << i;
    Pass();
  }
  // With confirmation requested a delivered buffer waits for it.
  uint8 idx;
  Eth_DataType* buf;
  uint16 len = 46;
  ASSERT_EQ(tx->ProvideTxBuffer(&idx, &buf, &len), BUFREQ_OK);
  ASSERT_EQ(tx->Tx(idx, 0x0800, TRUE, 46, dst, FALSE), E_OK);
  EXPECT_FALSE(tx->TxConfirmation(idx)) << "not sent yet";
  Pass();
  // A confirmation is given once: the first query after the pass takes it, and the second finds
  // nothing.
  EXPECT_TRUE(tx->TxConfirmation(idx));
  EXPECT_FALSE(tx->TxConfirmation(idx));
}

TEST_F(EthBus, ToolInjections) {
  auto hw = Make(3);
  // A payload above 1500 bytes is refused: the tool's buffer holds no more.
  std::vector<uint8_t> payload(1508, 0x11);
  struct Case {
    uint8 buf;
    uint16 length;
    BufReq_ReturnType result;
  } cases[] = {{0, 46, BUFREQ_OK}, {0, 46, BUFREQ_E_BUSY}, {1, 1500, BUFREQ_OK}, {2, 1501, BUFREQ_E_NOT_OK},
               {6, 46, BUFREQ_E_NOT_OK}};
  // The cases build on each other: the second is busy only because the first still holds buffer 0.
  // Index 6 is the first beyond the six buffers. Each attempt, accepted or not, raises exactly one
  // event with its result.
  for (const Case& k : cases) {
    Records().clear();
    EXPECT_EQ(hw->InjectFrame(k.buf, payload.data(), k.length), k.result) << k.length;
    const auto w = Of(3, ETH_HWP_EVENT_FRAME_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].data.bufStatus, k.result);
  }
  // A received frame shorter than its header is refused.
  std::vector<uint8_t> frame(60, 0);
  std::memset(frame.data(), 0xFF, 6);
  struct RxCase {
    uint16 length;
    bool stored;
    Eth_Hwp_RxStatus status;
  } rx[] = {{13, false, ETH_HWP_RX_NOT_OK}, {14, true, ETH_HWP_RX_OK}, {1523, false, ETH_HWP_RX_NOT_OK}};
  // Grown to the longest case before the loop, so an injection of 1523 bytes has that many bytes
  // behind its pointer. The three lengths are one below the header size, exactly a header with an
  // empty payload, and one above the 1522-byte receive buffer.
  frame.resize(1523);
  for (const RxCase& k : rx) {
    Records().clear();
    hw->InjectRx(k.length, frame.data());
    const auto ind = Of(3, ETH_HWP_EVENT_RX_INDICATION);
    if (k.stored) {
      // Storing is silent; the indication comes when the frame is polled, and fromAction marks it
      // as injected by the tool.
      EXPECT_TRUE(ind.empty());
      Polled p = Poll(*hw);
      ASSERT_TRUE(p.got);
      EXPECT_EQ(p.length, k.length - 14u);
      const auto after = Of(3, ETH_HWP_EVENT_RX_INDICATION);
      ASSERT_EQ(after.size(), 1u);
      EXPECT_TRUE(after[0].data.fromAction);
    } else {
      ASSERT_EQ(ind.size(), 1u) << k.length;
      EXPECT_EQ(ind[0].data.frame.rxStatus, k.status);
      EXPECT_EQ(ind[0].data.frame.length, k.length);
    }
  }
  // Transceiver registers: 0 until written, 254 is the last, 255 is refused,
  // transceiver 15 is nothing.
  uint16 v = 7;
  // v starts at 7, so the 0 shows that an unwritten register is really returned. At the end v is
  // set to 7 again, and transceiver 15 answers E_OK but leaves it alone.
  EXPECT_EQ(hw->ReadMii(3, 17, &v), E_OK);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(hw->WriteMii(14, 254, 0xBEEF), E_OK);
  EXPECT_EQ(hw->ReadMii(14, 254, &v), E_OK);
  EXPECT_EQ(v, 0xBEEF);
  EXPECT_EQ(hw->ReadMii(14, 253, &v), E_OK);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(hw->ReadMii(0, 0, &v), E_OK);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(hw->WriteMii(14, 255, 1), E_NOT_OK);
  v = 7;
  EXPECT_EQ(hw->ReadMii(15, 0, &v), E_OK);
  EXPECT_EQ(v, 7u);
}

TEST_F(EthBus, RefusingDestinationsTakeNothing) {
  auto tx = Make(4), rx = Make(7);
  uint8 dst[6];
  Addr(7, dst);
  struct Case {
    const char* what;
    void (*set)(Eth_Hw&);
    void (*reset)(Eth_Hw&);
  } cases[] = {
      {"frame error", [](Eth_Hw& h) { h.InjectFrameError(ETH_ERR_CRC); },
       [](Eth_Hw& h) { h.InjectFrameError(ETH_ERR_NORMAL); }},
      {"cable error", [](Eth_Hw& h) { h.SetHwState(ETH_HARDWARE_CABLE_ERROR); },
       [](Eth_Hw& h) { h.SetHwState(ETH_HARDWARE_STATE_NORMAL); }},
      {"mode down", [](Eth_Hw& h) { h.SetCtrlMode(ETH_MODE_DOWN); },
       [](Eth_Hw& h) { h.SetCtrlMode(ETH_MODE_ACTIVE); }},
  };
  for (const Case& k : cases) {
    k.set(*rx);
    // Cleared after the state is set, so that events raised by the change itself do not count as a
    // reaction to the frame.
    Records().clear();
    ASSERT_EQ(Send(*tx, dst, 46), E_OK) << k.what;
    Pass();
    // These three states refuse without any event at all, unlike dropping below, which raises one
    // indication.
    EXPECT_TRUE(Records()[7].empty()) << k.what;
    k.reset(*rx);
    // Polled only after the controller is back to normal, when a frame that had been stored in
    // spite of the state would come out.
    EXPECT_FALSE(Poll(*rx).got) << k.what;
  }
  // Dropping: reported DROPPED, nothing stored.
  rx->DropRx(TRUE);
  Records().clear();
  ASSERT_EQ(Send(*tx, dst, 46), E_OK);
  Pass();
  const auto ind = Of(7, ETH_HWP_EVENT_RX_INDICATION);
  ASSERT_EQ(ind.size(), 1u);
  EXPECT_EQ(ind[0].data.frame.rxStatus, ETH_HWP_RX_DROPPED);
  rx->DropRx(FALSE);
  // Ending the drop does not bring the dropped frame back.
  EXPECT_FALSE(Poll(*rx).got);
}

}  // namespace
