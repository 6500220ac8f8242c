// CAN transport protocol: one consecutive frame received (CanTp_RxIndication
// into the unit tests' fake upper layer, which copies the data) and one built
// (CanTp_TriggerTransmit with the fake sender's copy), each beside a bare
// copy of the 7 data bytes a CF carries.
#include <benchmark/benchmark.h>

#include <cstring>

#include "CanTpFakes.h"

namespace {

uint8 frame[8];

void BareCopy(benchmark::State& state) {
  uint8 src[8] = {0x21, 1, 2, 3, 4, 5, 6, 7};
  uint8 dst[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    std::memcpy(dst, src + 1, 7);
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BareCopy);

void Receive(PduIdType pdu, uint8* bytes, PduLengthType n) {
  PduInfoType info{bytes, n};
  CanTp_RxIndication(pdu, &info);
}

// A 4095-byte reception on 0x740 waiting for its first CF.
void OpenReception() {
  uint8 ff[8] = {0x1F, 0xFF, 0, 1, 2, 3, 4, 5};
  Receive(0, ff, 8);
  CanTp_MainFunction();  // the flow control is requested ...
  PduInfoType fc{frame, 8};
  (void)CanTp_TriggerTransmit(0, &fc);  // ... built ...
  CanTp_TxConfirmation(0);              // ... and confirmed
}

void ConsecutiveFrameReceived(benchmark::State& state) {
  tpfake::Reset();
  tpfake::up.record = false;
  CanTp_Init(nullptr);
  OpenReception();
  uint8 cf[8] = {0x21, 1, 2, 3, 4, 5, 6, 7};
  for (auto _ : state) {
    Receive(0, cf, 8);
    cf[0] = static_cast<uint8>(0x20u | ((cf[0] + 1u) & 0x0Fu));
    if (CanTp_SubState[0] == CANTP_IDLE) {  // all 584 CFs in: the next reception (amortised)
      OpenReception();
      cf[0] = 0x21;
    }
  }
}
BENCHMARK(ConsecutiveFrameReceived);

void ConsecutiveFrameBuilt(benchmark::State& state) {
  tpfake::Reset();
  tpfake::up.record = false;
  CanTp_Init(nullptr);
  PduInfoType request{nullptr, 4095};
  (void)CanTp_Transmit(0, &request);
  CanTp_MainFunction();
  PduInfoType ff{frame, 8};
  (void)CanTp_TriggerTransmit(0, &ff);
  CanTp_TxConfirmation(0);
  uint8 fc[3] = {0x30, 0x00, 0x00};
  Receive(0, fc, 3);
  CanTp_MainFunction();  // the first CF is requested: its frame may be fetched
  for (auto _ : state) {
    PduInfoType info{frame, 8};
    benchmark::DoNotOptimize(CanTp_TriggerTransmit(0, &info));
    benchmark::ClobberMemory();
    tpfake::up.txPos = 0;
  }
}
BENCHMARK(ConsecutiveFrameBuilt);

}  // namespace

BENCHMARK_MAIN();
