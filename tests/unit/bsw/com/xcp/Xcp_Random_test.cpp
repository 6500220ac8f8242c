// Seeded random packets on both receive entries, interleaved with the
// cyclic work and confirmations. Run under the sanitizers, it shows that no
// received byte leads to a read or write outside what the slave may touch.
#include <cstring>
#include <random>

#include "XcpTest.h"

using namespace xcptest;

namespace {

// The only static data the random masters may point at.
alignas(4) uint8 g_scratch[64 * 1024];

class RandomPackets : public ::testing::TestWithParam<uint32> {
 protected:
  void SetUp() override { xcpfake::ResetAndInit(); }
};

uint32 AddressFor(std::mt19937& rng, bool writes) {
  switch (rng() % (writes ? 2u : 4u)) {
    case 0:
      return static_cast<uint32>(reinterpret_cast<uintptr_t>(g_scratch)) + rng() % 16384u;
    case 1:
      return rng() % 0x10000u;  // never mapped
    case 2:
      return Xcp_MemWindowEnd() - rng() % 8u;  // straddles the end of the static data
    default:
      return 0xF0000000u | rng();  // far above
  }
}

// Addresses carried in a command point into the scratch area or outside the
// static data, never at the test's own variables.
void PlaceAddresses(Bytes& p, std::mt19937& rng) {
  auto put = [&](size_t at) {
    if (p.size() >= at + 4) {
      const uint32 a = AddressFor(rng, p[0] == 0xEDu || p[0] == 0xF6u);
      for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8>(a >> (8 * i));
    }
  };
  switch (p[0]) {
    case 0xF6: case 0xF4: case 0xED: case 0xE1:
      put(4);
      break;
    case 0xC7:
      for (size_t at = 4; at + 4 <= p.size(); at += 8) put(at);
      break;
    default:
      break;
  }
}

Bytes RandomPacket(std::mt19937& rng, size_t maxLen) {
  Bytes p(1 + rng() % maxLen);
  for (auto& b : p) b = static_cast<uint8>(rng());
  if (rng() % 8u != 0u) p[0] = static_cast<uint8>(0xC0u + rng() % 64u);
  if (rng() % 16u == 0u) p = {0xFF, 0x00};
  PlaceAddresses(p, rng);
  return p;
}

// A DAQ configuration with random shapes, so that lists run among the noise.
void PlayDaqScript(std::mt19937& rng) {
  auto send = [](Bytes b) {
    const PduInfoType info{b.data(), static_cast<PduLengthType>(b.size())};
    Xcp_CanIfRxIndication(0u, &info);
    Xcp_CanIfTxConfirmation(0u);
  };
  const uint8 tl = Xcp_GetConnectedTransportLayerId(0u);
  if (tl == 1u || tl == 2u) {  // release the Ethernet master first
    Bytes disconnect{1, 0, 0, 0, 0xFE};
    const PduInfoType info{disconnect.data(), 5u};
    Xcp_SoAdIfRxIndication(static_cast<PduIdType>(tl - 1u), &info);
    Xcp_EthMainFunctionTx();
    Xcp_MainFunction();
  }
  const uint8 lists = static_cast<uint8>(1u + rng() % 3u);
  send({0xFF, 0x00});
  send({0xD6});
  send({0xD5, 0, lists, 0});
  for (uint8 l = 0; l < lists; ++l) send({0xD4, 0, l, 0, static_cast<uint8>(1u + rng() % 2u)});
  for (uint8 l = 0; l < lists; ++l)
    for (uint8 o = 0; o < 2; ++o) send({0xD3, 0, l, 0, o, static_cast<uint8>(1u + rng() % 2u)});
  for (uint8 l = 0; l < lists; ++l)
    for (uint8 o = 0; o < 2; ++o) {
      send({0xE2, 0, l, 0, o, 0});
      for (int e = 0; e < 2; ++e) send(Cat({0xE1, 0, static_cast<uint8>(1u + rng() % 3u), 0}, Le32(Adr(g_scratch) + rng() % 64u)));
    }
  for (uint8 l = 0; l < lists; ++l) {
    send({0xE0, static_cast<uint8>(rng() % 2u ? 0x10 : 0x00), l, 0, static_cast<uint8>(rng() % 4u), 0,
          static_cast<uint8>(1u + rng() % 3u), static_cast<uint8>(rng())});
    send({0xDE, 2, l, 0});
  }
  send({0xDD, 1});
}

TEST_P(RandomPackets, NeitherReceiveEntryReachesBeyondItsBounds) {
  std::mt19937 rng(GetParam());
  n.record = false;
  const uint32 scratch = static_cast<uint32>(reinterpret_cast<uintptr_t>(g_scratch));
  const uint32 windowStart = Xcp_MemWindowStart(), windowEnd = Xcp_MemWindowEnd();
  uint32& mta = Xcp_NoInit[0].Session.Mta;
  auto keepMtaOffTheTest = [&] {
    if (mta >= windowStart && mta < windowEnd && (mta < scratch || mta >= scratch + 32768u)) {
      mta = scratch;
    }
  };
  for (int step = 0; step < 50000; ++step) {
    keepMtaOffTheTest();
    const uint32 what = rng() % 16u;
    if (what < 6u) {  // CAN frame, classic or FD length
      Bytes p = RandomPacket(rng, rng() % 4u == 0u ? 64u : 8u);
      if (rng() % 32u == 0u) p.clear();
      const PduInfoType info{p.data(), static_cast<PduLengthType>(p.size())};
      Xcp_CanIfRxIndication(static_cast<PduIdType>(rng() % 32u == 0u ? 1u : 0u), &info);
    } else if (what < 12u) {  // Ethernet PDU of groups, some of them cut or lying
      Bytes pdu;
      const size_t groups = rng() % 4u;
      for (size_t g = 0; g < groups; ++g) {
        const Bytes p = RandomPacket(rng, rng() % 4u == 0u ? 240u : 50u);
        uint16 len = static_cast<uint16>(p.size());
        if (rng() % 8u == 0u) len = static_cast<uint16>(rng());
        pdu.insert(pdu.end(), {static_cast<uint8>(len), static_cast<uint8>(len >> 8), 0, 0});
        pdu.insert(pdu.end(), p.begin(), p.end());
      }
      if (!pdu.empty() && rng() % 3u == 0u) pdu.resize(rng() % pdu.size());
      if (rng() % 64u == 0u) pdu.resize(1400u + rng() % 300u, static_cast<uint8>(rng()));
      std::unique_ptr<uint8[]> exact(new uint8[pdu.size() + 1]);
      if (!pdu.empty()) std::memcpy(exact.get(), pdu.data(), pdu.size());
      const PduInfoType info{exact.get(), static_cast<PduLengthType>(pdu.size())};
      Xcp_SoAdIfRxIndication(static_cast<PduIdType>(rng() % 32u == 0u ? 2u : rng() % 2u), &info);
    } else if (what == 12u) {
      Xcp_CanIfTxConfirmation(0u);
      if (rng() % 16u == 0u) PlayDaqScript(rng);
    } else if (what == 13u) {
      Xcp_EthMainFunctionTx();
    } else if (what == 14u) {
      Xcp_MainFunction();
      Xcp_EventChannel_10_ms();
    } else {
      Xcp_EventChannel_2_ms();
      Xcp_EventChannel_100_ms();
    }
    ASSERT_EQ(n.lockDepth, 0) << "step " << step;
    keepMtaOffTheTest();  // block transfers advance it
  }
  // The packets got past the transport layers into the command handlers and the DAQ lists.
  const Xcp_Debug_t& dbg = Xcp_Cleared[0].Debug;
  EXPECT_GT(dbg.Xcp_Debug_SendResCtr, 2000u);
  EXPECT_GT(dbg.Xcp_Debug_SendDaqCtr, 50u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPackets, ::testing::Values(1u, 51u, 0xC0FFEEu));

}  // namespace
