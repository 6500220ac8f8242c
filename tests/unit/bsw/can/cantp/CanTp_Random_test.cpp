// Seeded random frames of every kind and length 0-8 on every PDU, mixed with
// transmit requests, cancellations, fetches into buffers of every size,
// confirmations, main functions and random upper-layer answers, so that every
// channel state meets every frame. Buffers have their exact sizes, so the
// sanitizer preset catches any access outside them. Invariants: every
// transfer the router was told of ends exactly once, never more data is
// copied than the upper layer announced, a fetched frame fits its buffer,
// and with the bus quiet every channel comes back to idle.
#include <map>
#include <random>
#include <sstream>

#include "CanTpTest.h"

namespace {

struct Transfers {
  std::map<int, PduLengthType> rxOpen;  // router Rx handle -> announced length
  std::map<int, PduLengthType> rxCopied;
  std::map<int, bool> txOpen;  // router Tx handle
  int ended = 0;

  // Checks the calls recorded since the last step against the open transfers.
  void Check(BufReq_ReturnType startResult) {
    for (const std::string& c : tpfake::Take()) {
      std::string name = c.substr(0, c.find('('));
      int a = 0, b = 0;
      char sep;
      std::istringstream(c.substr(c.find('(') + 1)) >> a >> sep >> b;
      if (name == "Start") {
        ASSERT_EQ(rxOpen.count(a), 0u) << "a reception starts over an open one: " << c;
        if (startResult == BUFREQ_OK || startResult == BUFREQ_E_OVFL) {
          rxOpen[a] = static_cast<PduLengthType>(b);
          rxCopied[a] = 0;
        }
      } else if (name == "CopyRx") {
        ASSERT_EQ(rxOpen.count(a), 1u) << c;
        rxCopied[a] = static_cast<PduLengthType>(rxCopied[a] + b);
        ASSERT_LE(rxCopied[a], rxOpen[a]) << "more data than announced: " << c;
      } else if (name == "RxInd") {
        ASSERT_EQ(rxOpen.erase(a), 1u) << "an end without an open reception: " << c;
        ++ended;
      } else if (name == "TxConf") {
        ASSERT_TRUE(txOpen[a]) << "an end without an open transmission: " << c;
        txOpen[a] = false;
        ++ended;
      }
    }
  }
};

BufReq_ReturnType Pick(std::mt19937& rng, std::initializer_list<BufReq_ReturnType> choices) {
  return *(choices.begin() + rng() % choices.size());
}

TEST_F(CanTpTest, SeededRandomFramesKeepEveryTransferWhole) {
  int endedTotal = 0;
  std::map<int, int> statesMet;  // channel state a frame met -> frames
  for (const uint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    tpfake::Reset();
    CanTp_Init(nullptr);
    Transfers t;
    for (int step = 0; step < 20000 && !HasFatalFailure(); ++step) {
      auto& up = tpfake::up;
      up.startResult = Pick(rng, {BUFREQ_OK, BUFREQ_OK, BUFREQ_OK, BUFREQ_E_NOT_OK, BUFREQ_E_BUSY, BUFREQ_E_OVFL});
      up.copyRxResult = Pick(rng, {BUFREQ_OK, BUFREQ_OK, BUFREQ_OK, BUFREQ_OK, BUFREQ_E_NOT_OK, BUFREQ_E_BUSY});
      up.copyTxResult = Pick(rng, {BUFREQ_OK, BUFREQ_OK, BUFREQ_OK, BUFREQ_E_BUSY, BUFREQ_E_NOT_OK});
      up.window = rng() % 4 == 0 ? static_cast<PduLengthType>(rng() % 30) : 0xFFFFu;
      up.txAvailable = rng() % 4 == 0 ? static_cast<PduLengthType>(rng() % 10) : 0xFFFFu;
      up.canIfResult = rng() % 10 == 0 ? E_NOT_OK : E_OK;
      const uint32 action = rng() % 100;
      if (action < 40) {
        const PduIdType pdu = static_cast<PduIdType>(rng() % 7);
        const size_t len = rng() % 9;
        Bytes frame(len);
        for (auto& b : frame) {
          b = static_cast<uint8>(rng());
        }
        if (len > 0) {
          const uint32 kind = rng() % 6;
          const int ch = pdu < 6 ? CanTp_RxSdu[CanTp_RxPdu[pdu].RxSduId].ChannelId : 0;
          if (kind < 4) {
            frame[0] = static_cast<uint8>((kind << 4) | (frame[0] & 0x0Fu));
          }
          if (kind == 1 && len > 1) {  // first frames of short SDUs, so that receptions progress
            frame[0] = 0x10;
            frame[1] = static_cast<uint8>(8 + rng() % 40);
          }
          if (kind == 2) {
            frame[0] = static_cast<uint8>(0x20u | (rng() % 4 == 0 ? rng() % 16 : Channel(ch).SN));
          }
          if (kind == 3 && len > 1) {
            frame[1] = static_cast<uint8>(rng() % 4);
          }
        }
        if (pdu < 6) {
          ++statesMet[State(CanTp_RxSdu[CanTp_RxPdu[pdu].RxSduId].ChannelId)];
        }
        Frame(pdu, frame);
      } else if (action < 60) {
        Main(1 + static_cast<int>(rng() % 3));
      } else if (action < 80) {
        const PduIdType slot = static_cast<PduIdType>(rng() % 5);
        const PduLengthType size = static_cast<PduLengthType>(rng() % 11);
        if (rng() % 2 == 0) {
          std::unique_ptr<uint8[]> buf(new uint8[size]);
          PduInfoType info{buf.get(), size};
          if (CanTp_TriggerTransmit(slot, &info) == E_OK) {
            ASSERT_LE(info.SduLength, size);
            ASSERT_GT(info.SduLength, 0u);
          }
        }
        CanTp_TxConfirmation(slot);
      } else if (action < 92) {
        const PduIdType sdu = static_cast<PduIdType>(rng() % 5);
        PduInfoType info{nullptr, static_cast<PduLengthType>(rng() % 200)};
        t.Check(up.startResult);
        if (CanTp_Transmit(sdu, &info) == E_OK) {
          const int handle = CanTp_TxSdu[sdu].PduRPduHandleId;
          ASSERT_FALSE(t.txOpen[handle]);
          t.txOpen[handle] = true;
        }
      } else {
        (void)CanTp_CancelTransmit(static_cast<PduIdType>(rng() % 5));
      }
      t.Check(up.startResult);
      for (int ch = 0; ch < 4; ++ch) {
        ASSERT_LE(State(ch), CANTP_RX_WAIT_CF);
      }
    }
    // The bus falls quiet and the upper layers take everything: every frame
    // awaited is confirmed, and every transfer ends.
    tpfake::up = tpfake::UpperLayer{};
    for (int i = 0; i < 3000; ++i) {
      for (PduIdType slot = 0; slot < 4; ++slot) {
        CanTp_TxConfirmation(slot);
      }
      Main();
      t.Check(BUFREQ_OK);
    }
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_EQ(State(ch), CANTP_IDLE) << ch;
    }
    EXPECT_TRUE(t.rxOpen.empty());
    for (const auto& [handle, open] : t.txOpen) {
      EXPECT_FALSE(open) << handle;
    }
    endedTotal += t.ended;
  }
  EXPECT_GT(endedTotal, 1000);  // the run did reach the ends of transfers
  // State 5 lasts only while a first or single frame is being handed up.
  for (int state = 0; state <= static_cast<int>(CANTP_RX_WAIT_CF); ++state) {
    if (state == CANTP_RX_REQUEST_ACCEPTED) {
      continue;
    }
    EXPECT_GT(statesMet[state], 10) << "no frames met channel state " << state;
  }
}

}  // namespace
