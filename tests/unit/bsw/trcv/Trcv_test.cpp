// The transceiver support with this ECU's tables: mode chains and their
// waits, mode read-back, the drivers' mappings, the serial status read with
// its time-outs, the stall guard of the waits and the service checks.
#include <gtest/gtest.h>

#include <utility>

#include "TrcvFakes.h"
#include "kvo_Trcv.h"

namespace {
using Pins = std::vector<std::pair<uint32, uint8>>;

class Trcv : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    fake::pins[152] = 1u;  // error pin idle high: the status word reads 0
    fake::pins[151] = 1u;  // wake pin idle high: no wake-up
    FrTrcv_Init();
    LinTrcv_Init();
    fake::writes.clear();
    fake::det.clear();
  }
  // Writes of the last n entries of the log (the tail is the mode chain;
  // the FlexRay chains begin with a status read's pulses on 149).
  static Pins Tail(std::size_t n) {
    Pins out;
    for (std::size_t i = fake::writes.size() > n ? fake::writes.size() - n : 0; i < fake::writes.size(); ++i) {
      out.emplace_back(fake::writes[i].pin, fake::writes[i].level);
    }
    return out;
  }
};

TEST_F(Trcv, ModeChainsWritePinsAndWait) {
  struct Case {
    uint8 trcv;
    uint8 mode;
    Pins chain;
    uint32 gapAfterFirstUs;  // minimum time between the chain's first and second write
  };
  // Each case starts from the mode the previous one left.
  const std::vector<Case> cases = {
      {0u, KVO_TRCV_TRCVMODE_NORMAL, {{150, 1}, {149, 1}}, 0u},
      {0u, KVO_TRCV_TRCVMODE_STANDBY, {{149, 0}, {150, 0}}, 60u},
      {0u, KVO_TRCV_TRCVMODE_RECEIVEONLY, {{149, 0}, {150, 1}, {150, 1}}, 0u},
      {0u, KVO_TRCV_TRCVMODE_SLEEP, {{149, 1}, {150, 0}}, 0u},
      {2u, KVO_TRCV_TRCVMODE_SLEEP, {{148, 0}}, 0u},
      {2u, KVO_TRCV_TRCVMODE_NORMAL, {{148, 1}}, 0u},
  };
  for (const Case& c : cases) {
    fake::writes.clear();
    EXPECT_EQ(kvo_Trcv_SetTransceiverMode(c.trcv, c.mode), E_OK) << int(c.mode);
    EXPECT_EQ(Tail(c.chain.size()), c.chain) << int(c.trcv) << " mode " << int(c.mode);
    if (c.gapAfterFirstUs != 0u && fake::writes.size() >= 2u) {
      const auto& w = fake::writes;
      EXPECT_GE(w[w.size() - 1].atUs - w[w.size() - 2].atUs, c.gapAfterFirstUs);
    }
    uint8 back = 0xFFu;
    EXPECT_EQ(kvo_Trcv_GetTransceiverMode(c.trcv, &back), E_OK);
    EXPECT_EQ(back, c.mode);
  }
  EXPECT_TRUE(fake::det.empty());
  EXPECT_EQ(fake::lockDepth, 0);
}

TEST_F(Trcv, ModeChangesKeepWaitInitApart) {
  ASSERT_EQ(kvo_Trcv_SetTransceiverMode(0u, KVO_TRCV_TRCVMODE_NORMAL), E_OK);
  const uint32 doneUs = fake::now / 80u;
  fake::writes.clear();
  ASSERT_EQ(kvo_Trcv_SetTransceiverMode(0u, KVO_TRCV_TRCVMODE_STANDBY), E_OK);
  // The status read before the chain and the chain itself start no sooner
  // than 80 µs after the last change.
  ASSERT_FALSE(fake::writes.empty());
  EXPECT_GE(fake::writes.front().atUs, doneUs + 80u);
  // Setting the mode the pins already show writes nothing.
  fake::writes.clear();
  EXPECT_EQ(kvo_Trcv_SetTransceiverMode(0u, KVO_TRCV_TRCVMODE_STANDBY), E_OK);
  EXPECT_TRUE(fake::writes.empty());
}

TEST_F(Trcv, ModeReadTables) {
  struct Case {
    uint8 p150, p149, p148;
    uint8 kvoFr, frTrcv, kvoLin, linTrcv;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, KVO_TRCV_TRCVMODE_STANDBY, FRTRCV_TRCVMODE_STANDBY, KVO_TRCV_TRCVMODE_SLEEP, LINTRCV_TRCV_MODE_SLEEP},
      {1, 0, 1, KVO_TRCV_TRCVMODE_RECEIVEONLY, FRTRCV_TRCVMODE_RECEIVEONLY, KVO_TRCV_TRCVMODE_NORMAL,
       LINTRCV_TRCV_MODE_NORMAL},
      {0, 1, 0, KVO_TRCV_TRCVMODE_SLEEP, FRTRCV_TRCVMODE_SLEEP, KVO_TRCV_TRCVMODE_SLEEP, LINTRCV_TRCV_MODE_SLEEP},
      {1, 1, 1, KVO_TRCV_TRCVMODE_NORMAL, FRTRCV_TRCVMODE_NORMAL, KVO_TRCV_TRCVMODE_NORMAL,
       LINTRCV_TRCV_MODE_NORMAL},
  };
  for (const Case& c : cases) {
    fake::pins[150] = c.p150;
    fake::pins[149] = c.p149;
    fake::pins[148] = c.p148;
    uint8 m = 0xFFu;
    EXPECT_EQ(kvo_Trcv_GetTransceiverMode(0u, &m), E_OK);
    EXPECT_EQ(m, c.kvoFr) << int(c.p150) << int(c.p149);
    EXPECT_EQ(FrTrcv_GetTransceiverMode(0u, &m), E_OK);
    EXPECT_EQ(m, c.frTrcv);
    EXPECT_EQ(kvo_Trcv_GetTransceiverMode(2u, &m), E_OK);
    EXPECT_EQ(m, c.kvoLin);
    EXPECT_EQ(LinTrcv_GetOpMode(0u, &m), E_OK);
    EXPECT_EQ(m, c.linTrcv);
  }
  EXPECT_EQ(fake::lockDepth, 0);
}

TEST_F(Trcv, StatusReadPulsesAndBitPairs) {
  fake::pins[152] = 0u;  // every sample shows the pairs' level
  uint32 status = 0u;
  ASSERT_EQ(kvo_Trcv_GetTransceiverError(0u, 0u, &status), E_OK);
  EXPECT_EQ(status, (1u << 0) | (1u << 11) | (1u << 17) | (1u << 18) | (1u << 21) | (1u << 16) | (1u << 14) |
                        (1u << 9) | (1u << 10) | (1u << 7) | (1u << 22) | (1u << 12));
  // 14 pulses on the clock pin 149, each its inverse and then its level again.
  const auto clk = fake::WritesTo(149);
  ASSERT_EQ(clk.size(), 28u);
  for (std::size_t i = 0; i < clk.size(); ++i) {
    EXPECT_EQ(clk[i].level, i % 2 == 0 ? 1u : 0u) << i;
  }
  EXPECT_EQ(fake::lockDepth, 0);

  // Only sample 5 low: bit 16 alone, which becomes the wake-up reason
  // (power-on for FrTrcv).
  fake::pins[152] = 1u;
  kvo_Trcv_ClearTransceiverWuReason(0u);
  int sample = 0;
  fake::onRead = [&](uint32 pin) {
    if (pin == 152u) {
      fake::pins[152] = sample++ == 5 ? 0u : 1u;
    }
  };
  ASSERT_EQ(kvo_Trcv_GetTransceiverError(0u, 0u, &status), E_OK);
  EXPECT_EQ(status, 1u << 16);
  uint8 reason = 0u;
  EXPECT_EQ(FrTrcv_GetTransceiverWUReason(0u, &reason), E_OK);
  EXPECT_EQ(reason, FRTRCV_WU_POWER_ON);
}

TEST_F(Trcv, StatusReadTimeouts) {
  uint32 status = 0u;
  // Held up 30 µs after the third pulse: beyond the inner time-out, so the
  // read starts over and gives 3 + 14 pulses.
  int sample = 0;
  fake::onRead = [&](uint32 pin) {
    if (pin == 152u && ++sample == 4) {
      fake::now += 30u * 80u;
    }
  };
  EXPECT_EQ(kvo_Trcv_GetTransceiverError(0u, 0u, &status), E_OK);
  EXPECT_EQ(fake::WritesTo(149).size(), 34u);

  // Held up 600 µs: the outer time-out ends the read.
  fake::writes.clear();
  sample = 0;
  fake::onRead = [&](uint32 pin) {
    if (pin == 152u && ++sample == 4) {
      fake::now += 600u * 80u;
    }
  };
  EXPECT_EQ(kvo_Trcv_GetTransceiverError(0u, 0u, &status), E_NOT_OK);
  EXPECT_EQ(fake::WritesTo(149).size(), 6u);
  EXPECT_EQ(fake::lockDepth, 0);
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(Trcv, StalledClockEndsWaitWithOneReport) {
  fake::step = 0u;
  kvo_Trcv_WaitUs(kvo_Trcv_Now(), 10u);
  EXPECT_EQ(fake::det, std::vector<std::string>{"(249,0,16,48)"});
  // A moving clock ends the wait by time, silently, after at least the wait.
  fake::det.clear();
  fake::step = 80u;
  const uint32 start = kvo_Trcv_Now();
  kvo_Trcv_WaitUs(start, 10u);
  EXPECT_GE(fake::now - start, 10u * 80u);
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(Trcv, WakeupReasonMappings) {
  // The LIN transceiver left SLEEP (pin 148 low) for NORMAL at init without
  // a reason: woken internally.
  uint8 r = 0xFFu;
  EXPECT_EQ(LinTrcv_GetBusWuReason(0u, &r), E_OK);
  EXPECT_EQ(r, LINIF_TRCV_WU_INTERNALLY);

  // A status read turns bits 16-18 into the reason when none is stored:
  // sample 5 sets bit 16 (1), sample 2 bit 17 (2), sample 3 bit 18 (4).
  struct Case {
    uint32 lowSamples;  // samples (bit per index) at which the error pin is low
    uint8 kvo, fr, lin;
  };
  const std::vector<Case> cases = {
      {1u << 5, 1u, FRTRCV_WU_POWER_ON, LINIF_TRCV_WU_POWER_ON},
      {(1u << 5) | (1u << 2), 3u, FRTRCV_WU_BY_PIN, LINIF_TRCV_WU_NOT_SUPPORTED},
      {1u << 2, 2u, FRTRCV_WU_BY_PIN, LINIF_TRCV_WU_BY_PIN},
      {1u << 3, 4u, FRTRCV_WU_BY_BUS, LINIF_TRCV_WU_BY_BUS},
      {(1u << 3) | (1u << 2) | (1u << 5), 7u, FRTRCV_WU_BY_BUS, LINIF_TRCV_WU_NOT_SUPPORTED},
      {0u, 0u, FRTRCV_WU_NOT_SUPPORTED, LINIF_TRCV_WU_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    for (uint8 trcv : {uint8{0u}, uint8{2u}}) {
      const uint32 errorPin = trcv == 0u ? 152u : 148u;
      kvo_Trcv_ClearTransceiverWuReason(trcv);
      // On the LIN row one pin is clock and error pin: the clock's level is
      // read first.
      int sample = trcv == 0u ? 0 : -1;
      fake::onRead = [&](uint32 pin) {
        if (pin == errorPin) {
          const int i = sample++;
          fake::pins[pin] = i >= 0 && ((c.lowSamples >> i) & 1u) != 0u ? 0u : 1u;
        }
      };
      uint32 status = 0u;
      ASSERT_EQ(kvo_Trcv_GetTransceiverError(trcv, 0u, &status), E_OK);
      fake::onRead = nullptr;
      r = 0xFFu;
      EXPECT_EQ(kvo_Trcv_GetTransceiverWUReason(trcv, &r), E_OK);
      EXPECT_EQ(r, c.kvo) << int(trcv);
      if (trcv == 0u) {
        EXPECT_EQ(FrTrcv_GetTransceiverWUReason(0u, &r), E_OK);
        EXPECT_EQ(r, c.fr) << int(c.kvo);
      } else {
        EXPECT_EQ(LinTrcv_GetBusWuReason(0u, &r), E_OK);
        EXPECT_EQ(r, c.lin) << int(c.kvo);
      }
    }
  }
}

// Leaving SLEEP for NORMAL or RECEIVEONLY with no reason stored is a wake-up
// from inside (16); the reason service reports it until a hook of the new
// mode's chain finds a better one. The CAN transceiver's RECEIVEONLY chain
// has no hook, the LIN transceiver's chains none at all; on the FlexRay
// transceiver the status read of hook 3 replaces it with the status word's
// reason bits.
TEST_F(Trcv, LeavingSleepWithoutAReasonReportsAnInternalWakeup) {
  kvo_Trcv_Init(1u);  // the CAN transceiver has no driver of its own here
  struct Case {
    const char* name;
    uint8 trcv, to;
    uint32 lowSamples;  // FlexRay: status-read samples at which the error pin is low
    uint8 reason;
  };
  const std::vector<Case> cases = {
      {"CAN to RECEIVEONLY", 1u, KVO_TRCV_TRCVMODE_RECEIVEONLY, 0u, KVO_TRCV_WU_INTERNALLY},
      {"CAN to STANDBY", 1u, KVO_TRCV_TRCVMODE_STANDBY, 0u, KVO_TRCV_WU_NOT_SUPPORTED},  // no wake-up
      {"LIN to NORMAL", 2u, KVO_TRCV_TRCVMODE_NORMAL, 0u, KVO_TRCV_WU_INTERNALLY},
      {"FlexRay to NORMAL, bit 17", 0u, KVO_TRCV_TRCVMODE_NORMAL, 1u << 2, KVO_TRCV_WU_BY_PIN},
      {"FlexRay to RECEIVEONLY, clear", 0u, KVO_TRCV_TRCVMODE_RECEIVEONLY, 0u, KVO_TRCV_WU_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(kvo_Trcv_SetTransceiverMode(c.trcv, KVO_TRCV_TRCVMODE_SLEEP), E_OK);
    uint8 m = 0xFFu;
    ASSERT_EQ(kvo_Trcv_GetTransceiverMode(c.trcv, &m), E_OK);
    ASSERT_EQ(m, KVO_TRCV_TRCVMODE_SLEEP);
    int sample = 0;
    fake::onRead = [&](uint32 pin) {
      if (pin == 152u) {
        const int i = sample++;
        fake::pins[pin] = ((c.lowSamples >> i) & 1u) != 0u ? 0u : 1u;
      }
    };
    ASSERT_EQ(kvo_Trcv_SetTransceiverMode(c.trcv, c.to), E_OK);
    fake::onRead = nullptr;
    ASSERT_EQ(kvo_Trcv_GetTransceiverMode(c.trcv, &m), E_OK);
    EXPECT_EQ(m, c.to);
    uint8 r = 0xFFu;
    EXPECT_EQ(kvo_Trcv_GetTransceiverWUReason(c.trcv, &r), E_OK);
    EXPECT_EQ(r, c.reason);
  }
  uint8 r = 0xFFu;
  EXPECT_EQ(LinTrcv_GetBusWuReason(0u, &r), E_OK);
  EXPECT_EQ(r, LINIF_TRCV_WU_INTERNALLY);
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(Trcv, FlexRayWakePinReportsWakeupOnce) {
  ASSERT_EQ(FrTrcv_SetTransceiverMode(0u, FRTRCV_TRCVMODE_NORMAL), E_OK);
  ASSERT_EQ(FrTrcv_SetTransceiverMode(0u, FRTRCV_TRCVMODE_STANDBY), E_OK);
  fake::pins[151] = 0u;
  FrTrcv_MainFunction();
  EXPECT_EQ(fake::wakeups, std::vector<uint32>{0x40u});
  // The detection was cleared with the report; the pin back high gives none.
  fake::pins[151] = 1u;
  FrTrcv_MainFunction();
  EXPECT_EQ(fake::wakeups.size(), 1u);
  // In NORMAL the wake pin is not looked at.
  ASSERT_EQ(FrTrcv_SetTransceiverMode(0u, FRTRCV_TRCVMODE_NORMAL), E_OK);
  fake::pins[151] = 0u;
  FrTrcv_MainFunction();
  EXPECT_EQ(fake::wakeups.size(), 1u);
}

TEST_F(Trcv, ServiceChecks) {
  uint8 m = 0u;
  uint32 s = 0u;
  struct Case {
    const char* name;
    std::function<Std_ReturnType()> call;
    Std_ReturnType result;
    std::vector<std::string> det;
  };
  const std::vector<Case> cases = {
      {"kvo init 3", [] { kvo_Trcv_Init(3u); return E_OK; }, E_OK, {"(249,3,0,1)"}},
      {"kvo set mode 3", [] { return kvo_Trcv_SetTransceiverMode(3u, 0u); }, E_NOT_OK, {"(249,3,1,1)"}},
      {"kvo set mode UNDEF", [] { return kvo_Trcv_SetTransceiverMode(0u, 4u); }, E_NOT_OK, {}},
      {"kvo get mode NULL", [] { return kvo_Trcv_GetTransceiverMode(0u, nullptr); }, E_NOT_OK, {"(249,0,2,2)"}},
      {"kvo clear wake-up 7", [] { return kvo_Trcv_ClearTransceiverWakeup(7u); }, E_NOT_OK, {"(249,7,7,1)"}},
      {"kvo status 3", [&] { return kvo_Trcv_GetTransceiverError(3u, 0u, &s); }, E_NOT_OK, {"(249,3,10,1)"}},
      {"kvo status NULL", [] { return kvo_Trcv_GetTransceiverError(0u, 0u, nullptr); }, E_NOT_OK,
       {"(249,0,10,2)"}},
      {"kvo error pin NULL", [] { return kvo_Trcv_GetErrorPin(0u, nullptr); }, E_NOT_OK, {"(249,0,17,2)"}},
      {"kvo branches", [] { return kvo_Trcv_EnableTransceiverBranch(0u, 0u); }, E_OK, {}},
      {"FrTrcv mode 5", [] { return FrTrcv_SetTransceiverMode(0u, 5u); }, E_NOT_OK, {"(71,0,1,33)"}},
      {"FrTrcv mode 0", [] { return FrTrcv_SetTransceiverMode(0u, 0u); }, E_NOT_OK, {"(71,0,1,33)"}},
      {"FrTrcv get mode 1", [&] { return FrTrcv_GetTransceiverMode(1u, &m); }, E_NOT_OK, {"(71,1,5,1)"}},
      {"FrTrcv get mode NULL", [] { return FrTrcv_GetTransceiverMode(0u, nullptr); }, E_NOT_OK, {"(71,0,5,21)"}},
      {"FrTrcv reason NULL", [] { return FrTrcv_GetTransceiverWUReason(0u, nullptr); }, E_NOT_OK,
       {"(71,0,6,21)"}},
      {"FrTrcv status NULL", [] { return FrTrcv_GetTransceiverError(0u, 0u, nullptr); }, E_NOT_OK,
       {"(71,0,8,21)"}},
      {"FrTrcv clear 2", [] { return FrTrcv_ClearTransceiverWakeup(2u); }, E_NOT_OK, {"(71,2,12,1)"}},
      {"FrTrcv branch", [] { return FrTrcv_DisableTransceiverBranch(0u, 1u); }, E_OK, {}},
      {"LinTrcv network 1", [] { return LinTrcv_SetOpMode(1u, 0u); }, E_NOT_OK, {"(64,1,1,1)"}},
      {"LinTrcv get NULL", [] { return LinTrcv_GetOpMode(0u, nullptr); }, E_NOT_OK, {"(64,0,2,2)"}},
      {"LinTrcv reason NULL", [] { return LinTrcv_GetBusWuReason(0u, nullptr); }, E_NOT_OK, {"(64,0,3,2)"}},
      {"LinTrcv wake-up mode 3", [] { return LinTrcv_SetWakeupMode(0u, 3u); }, E_NOT_OK, {"(64,0,5,35)"}},
      {"LinTrcv wake-up mode 1", [] { return LinTrcv_SetWakeupMode(0u, 1u); }, E_OK, {}},
      {"LinTrcv wake-up clear", [] { return LinTrcv_SetWakeupMode(0u, 2u); }, E_OK, {}},
  };
  for (const Case& c : cases) {
    fake::det.clear();
    fake::writes.clear();
    EXPECT_EQ(c.call(), c.result) << c.name;
    EXPECT_EQ(fake::det, c.det) << c.name;
    EXPECT_TRUE(fake::writes.empty()) << c.name;
  }
}

TEST_F(Trcv, LinStandbyAndSleepRequestsDriveThePinLow) {
  fake::pins[148] = 1u;
  for (uint8 mode : {LINTRCV_TRCV_MODE_STANDBY, LINTRCV_TRCV_MODE_SLEEP}) {
    ASSERT_EQ(LinTrcv_SetOpMode(0u, LINTRCV_TRCV_MODE_NORMAL), E_OK);
    EXPECT_EQ(fake::pins[148], 1u);
    ASSERT_EQ(LinTrcv_SetOpMode(0u, mode), E_OK);
    EXPECT_EQ(fake::pins[148], 0u);
    uint8 m = 0xFFu;
    ASSERT_EQ(LinTrcv_GetOpMode(0u, &m), E_OK);
    EXPECT_EQ(m, LINTRCV_TRCV_MODE_SLEEP);  // one pin cannot tell STANDBY from SLEEP
  }
}
}  // namespace
